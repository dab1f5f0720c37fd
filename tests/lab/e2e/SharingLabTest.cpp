// The MX resolver and the e-mail of the host list against the lab's DNS and SMTP servers.
#include "LabManifest.h"

#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "hostlist/HostList.h"
#include "sharing/Email.h"
#include "sharing/MXResolver.h"
#include "sharing/MailDelivery.h"
#include "sharing/ui/eMailDialog.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace common;
using namespace sharing;

namespace {

// Turns a UTF-8 literal into a QString; the short name keeps the long lists of cells and keys
// below readable.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Each test reads the lab's manifest again; its env values name the mail domains, their MX
// entries, the DNS server and the SMTP spool directory.
class SharingLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lab = LabManifest::load();
        // An empty MAIL_DOMAIN means no lab values were loaded, and a fatal failure in SetUp keeps
        // the test body from running against servers that are not there.
        ASSERT_FALSE(lab.env.value(s("MAIL_DOMAIN")).isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    }
    // The responder and the error box presenter are static hooks whose lambdas capture locals of a
    // test body, so they are cleared before those locals are gone and before the next test runs.
    void TearDown() override
    {
        TaskDialog::setResponder(nullptr);
        SetErrorBoxPresenter(nullptr);
    }

    // "mx1.quorvane.test:10:198.51.100.25,..." -> the host names, in answer order.
    QStringList mxNames(const QString &key) const
    {
        QStringList names;
        for (const QString &entry : lab.env.value(key).split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << entry.section(QLatin1Char(':'), 0, 0);
        return names;
    }
    QString mxAddress(const QString &key, int i) const
    {
        return lab.env.value(key).split(QLatin1Char(',')).value(i).section(QLatin1Char(':'), 2, 2);
    }

    QStringList spoolEntries() const
    {
        // The spool may already hold messages from earlier runs, so tests compare the names before
        // and after a send to find the one file it added.
        return QDir(lab.env.value(s("SMTP_SPOOL"))).entryList({s("*.json")}, QDir::Files);
    }

    LabManifest lab;
};

} // namespace

TEST_F(SharingLab, MxHostsOfTheMailDomainsInAnswerOrder)
{
    // For each domain the expected names come from the key with "_MX" appended, so the resolver
    // must keep the order in which the manifest lists them.
    for (const char *key : {"MAIL_DOMAIN", "MAIL_DOMAIN_REVERSED"}) {
        const QString domain = lab.env.value(s(key));
        const TMXResolver resolver(domain, SystemMxResolverConfig());
        EXPECT_EQ(resolver.server(), lab.env.value(s("DNS_SERVER"))) << key;
        EXPECT_EQ(resolver.Hosts().toStringList(), mxNames(s(key) + s("_MX"))) << key;
    }
    // For a domain with no MX records the resolver holds no host, and Get(0) gives an empty
    // string.
    const TMXResolver none(s("nomx.quorvane.test"), SystemMxResolverConfig());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.Get(0), QString());
}

TEST_F(SharingLab, HostListArrivesWholeAtTheFirstMailExchanger)
{
    HostListModel list;
    list.addGroup(s("Default"));
    // Rows of different lengths, with empty cells and a name starting with a dot, so the body must
    // be built from the cells as the list holds them.
    const QList<QStringList> rows = {
        {s("Gateway"), s("192.0.2.1"), s("router.lan"), s("1"), s("64"), s("Router"), QString(), s("22,80"),
         s("00-1A-2B-3C-4D-5E"), s("Acme Networks"), QString(), QString(), QString()},
        {QString(), s("192.0.2.7"), QString(), s("2"), s("128")},
        {s("This PC"), s("192.0.2.9"), s(".dot-first"), s("0"), s("64")},
    };
    for (const QStringList &cells : rows)
        list.appendCells(0, list.appendRow(0), cells);

    MailDelivery engine(SystemMailDeliveryConfig());
    QWidget owner;
    eMailDialog dialog(&engine, &owner);
    QStringList errors;
    // Error boxes are collected here, not shown, so a failed delivery shows up as text instead of
    // a modal box that would block the test.
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors << message; });
    const QString recipient = s("lab-admin@") + lab.env.value(s("MAIL_DOMAIN"));
    // Answers the recipient prompt and presses OK without showing any dialog.
    TaskDialog::setResponder([&](TaskDialog &box) {
        box.setInputText(recipient);
        return TaskDialog::OkResult;
    });
    const QStringList before = spoolEntries();
    QSignalSpy finished(&dialog, &eMailDialog::deliveryFinished);
    dialog.Send_eMailExecute(list, s("Lab office"));
    ASSERT_TRUE(finished.wait(60000));
    const auto result = finished.at(0).at(0).value<MailResult>();
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_TRUE(errors.isEmpty());
    // The delivery must have used the first MX host in answer order.
    EXPECT_EQ(result.mailHost, mxNames(s("MAIL_DOMAIN_MX")).value(0));

    QStringList added = spoolEntries();
    for (const QString &old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1);
    const QString spool = lab.env.value(s("SMTP_SPOOL")) + QLatin1Char('/');
    QFile json(spool + added.at(0));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject envelope = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(envelope.value(s("server")).toString(), mxAddress(s("MAIL_DOMAIN_MX"), 0));
    EXPECT_EQ(envelope.value(s("rcpt_tos")).toArray(), QJsonArray({recipient}));
    EXPECT_EQ(envelope.value(s("mail_from")).toString(), ReportSenderAddress(QSysInfo::machineHostName()));

    QFile eml(spool + QString(added.at(0)).replace(s(".json"), s(".eml")));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const QByteArray message = eml.readAll();
    // The headers end at the first blank line; everything after its four bytes is the body.
    const qsizetype bodyStart = message.indexOf("\r\n\r\n");
    ASSERT_GT(bodyStart, 0);
    // Keeping the last header's CR LF lets each header check below require a CR LF after its
    // value.
    const QByteArray headers = message.left(bodyStart + 2);
    EXPECT_TRUE(headers.contains(QByteArray("\r\nSubject: qRVN v" + GetProgramVersion().toUtf8() + " Report\r\n")))
        << headers.constData();
    EXPECT_TRUE(headers.contains(
        QByteArray("From: QRVN Report <" + ReportSenderAddress(QSysInfo::machineHostName()).toUtf8() + ">\r\n")));
    EXPECT_TRUE(headers.contains(QByteArray("\r\nTo: " + recipient.toUtf8() + "\r\n")));
    // The server undoes the dot-stuffing: the body arrives as composed, every line in CR LF.
    const QByteArray body = message.mid(bodyStart + 4);
    QByteArray expected;
    for (const QString &line : EmailBodyLines(list, s("Lab office"), GetProgramVersion()))
        expected += line.toUtf8() + "\r\n";
    EXPECT_EQ(body, expected);
    // Two lines come before the rows, and there are three rows, which makes 5 line ends.
    EXPECT_EQ(body.count("\r\n"), 5);
}

TEST_F(SharingLab, DomainWithoutMailExchangerShowsTheErrorBox)
{
    HostListModel list;
    list.addGroup(s("Default"));
    list.appendCells(0, list.appendRow(0), {QString(), s("192.0.2.7")});
    MailDelivery engine(SystemMailDeliveryConfig());
    eMailDialog dialog(&engine);
    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors << message; });
    TaskDialog::setResponder([](TaskDialog &box) {
        box.setInputText(s("someone@nomx.quorvane.test"));
        return TaskDialog::OkResult;
    });
    const QStringList before = spoolEntries();
    QSignalSpy finished(&dialog, &eMailDialog::deliveryFinished);
    dialog.Send_eMailExecute(list, QString());
    ASSERT_TRUE(finished.wait(60000));
    // Exactly one error box, naming the domain in quotes, and no new file in the spool: nothing
    // was sent.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).contains(s("\"nomx.quorvane.test\""))) << qPrintable(errors.at(0));
    EXPECT_EQ(spoolEntries(), before);
}
