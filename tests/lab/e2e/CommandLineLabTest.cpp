// The command line's scan of the lab, run as cron would run it, against the window's scan of
// the same lab and against the lab's manifest.
#include "LabManifest.h"

#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "net/HardwareAddress.h"

#include "../../gui/Controls.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace net;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One host as both sides can say it: the cells the JSON carries, in the list's wording.
QString HostLine(const QStringList &cells)
{
    return cells.join(u'|');
}

QString JsonText(const QJsonValue &v)
{
    if (v.isNull())
        return QString();
    if (v.isDouble())
        return QString::number(v.toInt());
    if (v.isArray()) {
        QStringList ports;
        for (const QJsonValue p : v.toArray())
            ports.append(QString::number(p.toInt()));
        return ports.join(u',');
    }
    return v.toString();
}

TEST(CommandLineLab, CronStyleJsonScanEqualsTheWindowsScanAndTheLab)
{
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QString vendorList = lab.env.value(s("OUI_FILE"));
    ASSERT_TRUE(QFile::exists(vendorList));

    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    struct RestoreErrorBox
    {
        ~RestoreErrorBox() { SetErrorBoxPresenter(nullptr); }
    } restore;

    // The window, in a program directory of its own holding the lab's vendor list.
    QTemporaryDir windowDir;
    ASSERT_TRUE(windowDir.isValid());
    ASSERT_TRUE(QFile::copy(vendorList, windowDir.filePath(s("qrvnoui.txt"))));
    QHash<QString, QString> byWindow;
    {
        const ProgramDirectoryOverride directory(windowDir.path());
        TNetworkScannerForm w(Engines::real());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The gateway is known before the scan, as the command line waits for it too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().gatewayAddress().isEmpty(); }, 15000));
        ASSERT_TRUE(Ctl<RibbonSwitch>(w, "MACSlider")->isChecked());
        Ctl<RibbonSwitch>(w, "PortSlider")->click();
        Ctl<RibbonSwitch>(w, "ReverseLookupSlider")->click();
        QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
        ASSERT_TRUE(w.longOperations().isBusy()) << qPrintable(errors.join(u'\n'));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !w.longOperations().isBusy() && !w.portScanController().isStepPending() &&
                       !w.scanController().isResolvingNames() && !w.workbench().isFollowingScan();
            },
            120000));
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
        const HostListModel &list = w.hostList();
        for (int i = 0; i < list.groupRowCount(0); ++i) {
            const auto cell = [&](const char *caption) { return list.cell(0, i, s(caption)); };
            byWindow.insert(cell("Device IP"),
                            HostLine({cell("DNS"), cell("TTL"), cell("Status"), cell("Device Type"), cell("Sub Type"),
                                      cell("Ports"), cell("MAC") == s(NoMacText) ? QString() : cell("MAC"),
                                      cell("MAC OUI")}));
        }
    }

    // The command line: its own copy of the program and vendor list, no terminal, no display,
    // the bare environment cron gives.
    QTemporaryDir cliDir;
    ASSERT_TRUE(cliDir.isValid());
    const QString program = cliDir.filePath(s("quorvane"));
    ASSERT_TRUE(QFile::copy(s(QRVN_BINARY), program));
    ASSERT_TRUE(QFile::copy(vendorList, cliDir.filePath(s("qrvnoui.txt"))));
    const QString output = cliDir.filePath(s("lan.json"));
    QProcess cli;
    QProcessEnvironment cron;
    cron.insert(s("PATH"), s("/usr/bin:/bin"));
    cron.insert(s("HOME"), cliDir.path());
    cli.setProcessEnvironment(cron);
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(program, {s("--scan"), s("192.0.2.0"), s("--mac"), s("--ports"), s("--dns"), s("--format"), s("json"),
                        s("--output"), output});
    ASSERT_TRUE(cli.waitForFinished(180000));
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());

    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QJsonParseError parseError;
    const QJsonObject top = QJsonDocument::fromJson(written.readAll(), &parseError).object();
    ASSERT_EQ(parseError.error, QJsonParseError::NoError) << parseError.errorString().toStdString();
    EXPECT_EQ(top.value(s("network")).toString(), s("192.0.2.0"));
    QHash<QString, QString> byCli;
    QHash<QString, QJsonObject> cliHosts;
    QStringList cliAddresses;
    for (const QJsonValue value : top.value(s("hosts")).toArray()) {
        const QJsonObject h = value.toObject();
        const QString address = h.value(s("address")).toString();
        cliAddresses.append(address);
        cliHosts.insert(address, h);
        EXPECT_EQ(h.value(s("found")).toString(), s("echo")) << qPrintable(address);
        EXPECT_TRUE(h.value(s("time_ms")).isDouble()) << qPrintable(address);
        byCli.insert(address, HostLine({JsonText(h.value(s("name"))), JsonText(h.value(s("ttl"))),
                                        JsonText(h.value(s("status"))), JsonText(h.value(s("type"))),
                                        JsonText(h.value(s("subtype"))), JsonText(h.value(s("ports"))),
                                        JsonText(h.value(s("mac"))), JsonText(h.value(s("vendor")))}));
    }

    // The lab's truth: every host that answers echo, with its name (a PTR name, else the one the
    // device gives itself), MAC and vendor, the gateway and this computer marked.
    const QList<LabNames> deviceNames = LabNames::load();
    ASSERT_FALSE(deviceNames.isEmpty());
    EXPECT_EQ(cliAddresses, lab.echoingAddresses());
    for (const LabHost &host : lab.hosts) {
        if (host.role == s("echo-silent"))
            continue;
        const QStringList cells = byCli.value(host.address).split(u'|');
        ASSERT_EQ(cells.size(), 8) << qPrintable(host.address);
        EXPECT_EQ(cells.at(0), ExpectedShownName(lab, deviceNames, host.address)) << qPrintable(host.address);
        EXPECT_EQ(cells.at(6), host.mac) << qPrintable(host.address);
        EXPECT_EQ(cells.at(7), host.vendor) << qPrintable(host.address);
    }
    // Every name a device announces is in the JSON with its source, a PTR name is the one shown,
    // and the type its announcements suggest is there while no type is set.
    for (const LabHost &host : lab.hosts) {
        if (host.role == s("echo-silent"))
            continue;
        const QJsonObject h = cliHosts.value(host.address);
        QStringList names;
        for (const QJsonValue v : h.value(s("names")).toArray())
            names << v.toObject().value(s("source")).toString() + u':' + v.toObject().value(s("name")).toString();
        const std::string where = QString(host.address + u' ' + names.join(u',')).toStdString();
        QString suggestion = s("-");
        QString bestSource;
        int bestRank = 99;
        for (const LabNames &n : deviceNames) {
            if (n.address != host.address)
                continue;
            EXPECT_TRUE(names.contains(QString(n.source() + u':' + n.foundName()))) << where;
            suggestion = n.suggestion;
            if (n.rank() < bestRank) {
                bestRank = n.rank();
                bestSource = n.source();
            }
        }
        if (!host.ptr.isEmpty() && host.ptr != s("-"))
            bestSource = s("DNS");
        EXPECT_EQ(JsonText(h.value(s("name_source"))), bestSource) << where;
        const QString type = JsonText(h.value(s("suggested_type")));
        const QString subtype = JsonText(h.value(s("suggested_subtype")));
        EXPECT_EQ(type.isEmpty()      ? s("-")
                  : subtype.isEmpty() ? type
                                      : QString(type + u'/' + subtype),
                  suggestion)
            << where;
    }
    EXPECT_EQ(byCli.value(lab.env.value(s("GATEWAY"))).section(u'|', 2, 2), s("Gateway"));
    EXPECT_EQ(byCli.value(lab.env.value(s("WORKSTATION"))).section(u'|', 2, 2), s("This PC"));
    // And the window's list, cell for cell; a difference names its host.
    EXPECT_EQ(byCli.size(), byWindow.size());
    QStringList addresses = byCli.keys() + byWindow.keys();
    addresses.removeDuplicates();
    for (const QString &address : addresses)
        EXPECT_EQ(byCli.value(address, s("(not listed)")), byWindow.value(address, s("(not listed)")))
            << qPrintable(address) << " (name|ttl|status|type|subtype|ports|mac|vendor)";
}

} // namespace
