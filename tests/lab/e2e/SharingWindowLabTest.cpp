// "eMail" and "Check Version" of the real main window with the real engines, against the lab's
// DNS, SMTP and update servers.
#include "LabManifest.h"

#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "common/CommaText.h"
#include "common/LongOperation.h"
#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "common/ui/TaskDialog.h"
#include "hostlist/HostList.h"
#include "sharing/VersionHelper.h"
#include "sharing/ui/SharingController.h"
#include "sharing/ui/eMailDialog.h"

#include "../../gui/Controls.h"
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace sharing;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Error boxes are collected for the whole test by SetUp's presenter; it captures the fixture,
// which lives as long as the test.
class SharingWindowLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lab = LabManifest::load();
        // An empty UPDATE_HOST means the lab's values are missing; the fatal failure keeps the
        // test body from running.
        ASSERT_FALSE(lab.env.value(s("UPDATE_HOST")).isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors << message; });
    }
    void TearDown() override
    {
        TaskDialog::setResponder(nullptr);
        SetErrorBoxPresenter(nullptr);
    }

    QStringList spoolEntries() const
    {
        return QDir(lab.env.value(s("SMTP_SPOOL"))).entryList({s("*.json")}, QDir::Files);
    }

    LabManifest lab;
    QStringList errors;
};

// Ctrl+E and other key presses reach only the active window, so this shows the window, activates
// it and waits until it really is active.
void activate(TNetworkScannerForm &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

TEST_F(SharingWindowLab, VersionCheckJudgesEachAnswerOfTheUpdateServer)
{
    // The "same" cases serve list files that carry the version of the tree the lab was built from,
    // so that version must be the program's own.
    ASSERT_EQ(lab.env.value(s("VERSION_PROGRAM")), GetProgramVersion())
        << "the lab was brought up from a tree of another version: bring it up again";
    const QString update = s("http://") + lab.env.value(s("UPDATE_HOST"));
    const QString variants = update + lab.env.value(s("VERSION_VARIANTS_PATH"));
    const QString realPath = lab.env.value(s("VERSION_URL_PATH"));
    const QString newest = lab.env.value(s("VERSION_NEWEST"));
    const QString own = GetProgramVersion();
    const QString newer = s("There is a newer version available.");
    const QString same = s("You have the most recent version.");
    const QString older = s("You are probably running an Alpha/BETA version.");

    struct Case
    {
        QString name;
        // A case that overrides the URL replaces the program's version list URL in a fresh set of
        // engines.
        QString url;   // empty: the program's own URL, untouched
        QString found; // the dialog's version, empty when no dialog may show
        QString verdict;
        // With a trailing "*", the case checks only the start of the text, since the rest varies.
        QString notice; // the notice's text, or its start when it ends in "*"
    };
    // Three redirections still reach the real list, while six end in an error notice. The 401
    // answer's body is expected to be read as the list all the same. An unknown host is expected
    // to give an Error:404 notice with more text after it.
    const QList<Case> cases = {
        {s("the real list"), QString(), newest, newer, {}},
        {s("same"), variants + s("/same.rev"), own, same, {}},
        {s("same, LF line ends"), variants + s("/same-lf.rev"), own, same, {}},
        {s("older"), variants + s("/older.rev"), s("0.0.0.0"), older, {}},
        {s("wrong product name"), variants + s("/wrong-product.rev"), {}, {}, {}},
        {s("no version line"), variants + s("/no-version.rev"), {}, {}, {}},
        {s("missing file"), update + s("/UpdateManager/Version/missing.rev"), {}, {}, s("Error:404=Not Found")},
        {s("server error"), update + s("/status/500"), {}, {}, s("Error:500=Internal Server Error")},
        {s("401 with the list as body"),
         update + s("/auth") + lab.env.value(s("VERSION_VARIANTS_PATH")) + s("/same.rev"),
         own,
         same,
         {}},
        {s("three redirections"), update + s("/redirect/3") + realPath, newest, newer, {}},
        {s("six redirections"), update + s("/redirect/6") + realPath, {}, {}, s("Error:404=*")},
        {s("unknown host"), s("http://nothing.quorvane.test") + realPath, {}, {}, s("Error:404=*")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A new set of engines and a new window for each case, so one case's URL does not carry
        // over to the next.
        Engines engines = Engines::real();
        if (!c.url.isEmpty())
            engines.sharing.versionListUrl = c.url;
        TNetworkScannerForm w(engines);
        QStringList shown;
        // Records the object name and the three texts of whatever dialog the check shows, so an
        // empty list means no dialog was shown.
        TaskDialog::setResponder([&](TaskDialog &box) {
            shown = {box.objectName(), box.instruction(), box.content(), box.footer()};
            return TaskDialog::OkResult;
        });
        // The toast counter only grows, so each case compares against the value it had before the
        // check.
        const qint64 notices = NotifyToast::shownCount();
        QSignalSpy finished(&w.sharingController(), &SharingController::versionCheckFinished);
        Ctl<QAction>(w, "CheckVersion")->trigger();
        ASSERT_TRUE(finished.wait(30000));

        if (c.found.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << qPrintable(shown.join(s(" | ")));
        } else {
            EXPECT_EQ(shown,
                      QStringList({s("VersionDlg"), s("Found: v") + c.found, c.verdict, s("Current Version: ") + own}));
        }
        if (c.notice.isEmpty()) {
            EXPECT_EQ(NotifyToast::shownCount(), notices);
        } else {
            ASSERT_EQ(NotifyToast::shownCount(), notices + 1);
            EXPECT_EQ(NotifyToast::history().last().title, s("Error retrieving Version List"));
            const QString text = NotifyToast::history().last().text;
            // For "Error:404=*" (11 characters), the text must start with the 10-character prefix
            // and have at least 12 characters, so it needs at least two characters after the
            // prefix.
            if (c.notice.endsWith(QLatin1Char('*')))
                EXPECT_TRUE(text.startsWith(c.notice.chopped(1)) && text.size() > c.notice.size()) << qPrintable(text);
            else
                EXPECT_EQ(text, c.notice);
        }
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
        // The responder captures this iteration's local list, which ends with the iteration, so it
        // is cleared before the next window is built.
        TaskDialog::setResponder(nullptr);
    }

    // The program's own request, as the server logged it.
    QFile log(lab.env.value(s("HTTP_LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QJsonObject request;
    // The server logs one JSON object per line. Lines that are not JSON give empty objects and
    // never match, and because later matches overwrite earlier ones, the last request for the real
    // path wins.
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(s("path")).toString() == realPath)
            request = entry;
    }
    EXPECT_EQ(request.value(s("requestline")).toString(), s("GET ") + realPath + s(" HTTP/1.0"));
    QStringList headers;
    // Each logged header is a two-element array of name and value.
    for (const QJsonValue h : request.value(s("headers")).toArray())
        headers << h.toArray().at(0).toString() + s(": ") + h.toArray().at(1).toString();
    EXPECT_TRUE(headers.contains(s("User-Agent: Mozilla/4.0 (compatible; ICS)"))) << qPrintable(headers.join(s("\n")));
    EXPECT_TRUE(headers.contains(s("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*")));
}

TEST_F(SharingWindowLab, ScannedListArrivesWholeByCtrlE)
{
    TNetworkScannerForm w(Engines::real());
    activate(w);
    QSignalSpy scanned(&w.scanController(), &ScanController::scanFinished);
    // Clicking the ribbon button starts a real scan of the lab LAN.
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(scanned.wait(15000)) << qPrintable(errors.join(QLatin1Char('\n')));
    // The MAC retrieval and the devices' names follow the sweep; the list is whole once both ended.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w.longOperations().isBusy() && !w.workbench().isFollowingScan(); }, 15000));
    const QStringList addresses = lab.echoingAddresses();
    // The window's IP column must list exactly the hosts that answer echo, in the manifest's
    // order.
    ASSERT_EQ(columnOf(w.hostList(), s("Device IP")), addresses);

    const QString recipient = s("lab-admin@") + lab.env.value(s("MAIL_DOMAIN"));
    QString asked;
    // Recording the object name shows which prompt Ctrl+E opened. The check right after the key
    // press expects that prompt to have been answered during the press itself.
    TaskDialog::setResponder([&](TaskDialog &box) {
        asked = box.objectName();
        box.setInputText(recipient);
        return TaskDialog::OkResult;
    });
    const QStringList before = spoolEntries();
    QSignalSpy delivered(w.sharingController().emailDialog(), &eMailDialog::deliveryFinished);
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(asked, s("eMailDialog"));
    ASSERT_TRUE(delivered.wait(60000));
    const auto result = delivered.at(0).at(0).value<MailResult>();
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));

    QStringList added = spoolEntries();
    for (const QString &old : before)
        added.removeAll(old);
    ASSERT_EQ(added.size(), 1);
    const QString spool = lab.env.value(s("SMTP_SPOOL")) + QLatin1Char('/');
    QFile json(spool + added.at(0));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QJsonObject envelope = QJsonDocument::fromJson(json.readAll()).object();
    EXPECT_EQ(envelope.value(s("rcpt_tos")).toArray(), QJsonArray({recipient}));
    // The first exchanger of the mail domain in answer order took it.
    EXPECT_EQ(envelope.value(s("server")).toString(),
              lab.env.value(s("MAIL_DOMAIN_MX")).section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 2, 2));

    QFile eml(spool + QString(added.at(0)).replace(s(".json"), s(".eml")));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const QByteArray message = eml.readAll();
    const qsizetype bodyStart = message.indexOf("\r\n\r\n");
    ASSERT_GT(bodyStart, 0);
    EXPECT_TRUE(message.left(bodyStart + 2)
                    .contains(QByteArray("\r\nSubject: qRVN v" + GetProgramVersion().toUtf8() + " Report\r\n")));
    const QByteArray body = message.mid(bodyStart + 4);
    // The last CR LF is cut off before splitting, so "a\r\nb\r\n" gives ["a", "b"] and no empty
    // last line.
    ASSERT_TRUE(body.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(body.chopped(2)).split(s("\r\n"));
    // Two lines come before the rows: the program line and the report title line.
    ASSERT_EQ(lines.size(), 2 + addresses.size());
    EXPECT_EQ(lines.at(0), s("qRVN,") + GetProgramVersion());
    EXPECT_EQ(lines.at(1), QString()); // no report title yet
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        // Each row line is parsed back into cells; cell 1 is the IP address, and the whole list of
        // cells must match the window's row.
        const QStringList fields = FromCommaText(lines.at(2 + i));
        EXPECT_EQ(fields.value(1), addresses.at(i)) << i;
        // Every cell of the window's row, as the list holds it.
        EXPECT_EQ(fields, w.hostList().row(0, int(i))) << qPrintable(lines.at(2 + i));
    }
}
