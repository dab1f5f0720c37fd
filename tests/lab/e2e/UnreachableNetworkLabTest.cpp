// A network the router has no route to: it answers every request with "Destination Net
// Unreachable", and no host may be listed for that, in the window or on the command line.
#include "LabManifest.h"

#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "net/Interfaces.h"
#include "scan/IcmpEcho.h"
#include "settings/Options.h"

#include "../../gui/Controls.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace net;
using namespace scan;
using namespace settings;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The unreachable network's .0 address, e.g. 198.18.0.0.
QString UnreachableNetwork(const LabManifest &lab)
{
    return lab.env.value(s("UNREACHABLE_NETWORK")).section(u'/', 0, 0);
}

TEST(UnreachableNetworkLab, WindowAndCommandLineListNoHost)
{
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QString network = UnreachableNetwork(lab);
    ASSERT_EQ(network, s("198.18.0.0"));
    const QString router = lab.env.value(s("GATEWAY"));

    // The lab's premise: the router says the network cannot be reached.
    {
        IcmpEchoClient client(SystemInterfaces());
        client.setAnswers(EchoAnswers::ReplyOrError);
        client.setTimeout(1000);
        const EchoResult r = client.ping(s("198.18.0.1"));
        ASSERT_TRUE(r.replied) << r.errorText.toStdString();
        ASSERT_EQ(r.fromAddress, router);
        ASSERT_EQ(r.icmpType, 3);
        ASSERT_EQ(r.icmpCode, 0);
    }

    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    struct RestoreErrorBox
    {
        ~RestoreErrorBox() { SetErrorBoxPresenter(nullptr); }
    } restore;

    QTemporaryDir windowDir;
    ASSERT_TRUE(windowDir.isValid());
    ASSERT_TRUE(QFile::copy(lab.env.value(s("OUI_FILE")), windowDir.filePath(s("qrvnoui.txt"))));
    {
        const ProgramDirectoryOverride directory(windowDir.path());
        TNetworkScannerForm w(Engines::real());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.session().gatewayAddress().isEmpty(); }, 15000));
        ASSERT_TRUE(Ctl<RibbonSwitch>(w, "MACSlider")->isChecked());
        // Two sweeps, so an answer left over from the first cannot count in the second either.
        w.options().update([](QrvnOptions &o) { o.thorough = true; });
        // The router sends at most a few errors at once and earns one more a second: a user
        // scans a while after start, when its budget is full (right after the gateway's TTL-1
        // echo it is empty, and the errors would not come at all).
        QTest::qWait(5500);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            Ctl<QLineEdit>(w, "IPEdit")->setText(network);
            QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
            ASSERT_TRUE(w.longOperations().isBusy()) << qPrintable(errors.join(u'\n'));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.longOperations().isBusy(); }, 60000));
            EXPECT_EQ(columnOf(w.hostList(), s("Device IP")), QStringList()) << "attempt " << attempt;
            EXPECT_EQ(w.statusText(), s("Scan Finished - 0 Devices Found")) << "attempt " << attempt;
            QTest::qWait(5500);
        }
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
    }

    // The command line, as cron runs it.
    QTemporaryDir cliDir;
    ASSERT_TRUE(cliDir.isValid());
    const QString program = cliDir.filePath(s("quorvane"));
    ASSERT_TRUE(QFile::copy(s(QRVN_BINARY), program));
    ASSERT_TRUE(QFile::copy(lab.env.value(s("OUI_FILE")), cliDir.filePath(s("qrvnoui.txt"))));
    const QString output = cliDir.filePath(s("unreachable.json"));
    QProcess cli;
    QProcessEnvironment cron;
    cron.insert(s("PATH"), s("/usr/bin:/bin"));
    cron.insert(s("HOME"), cliDir.path());
    cli.setProcessEnvironment(cron);
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(program, {s("--scan"), network, s("--mac"), s("--format"), s("json"), s("--output"), output});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject top = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_EQ(top.value(s("network")).toString(), network);
    EXPECT_TRUE(top.value(s("hosts")).isArray());
    EXPECT_EQ(top.value(s("hosts")).toArray().size(), 0) << QJsonDocument(top).toJson().toStdString();
}

} // namespace
