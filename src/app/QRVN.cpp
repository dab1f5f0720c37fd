#include "app/CommandLine.h"
#include "app/HeadlessScan.h"
#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "mac/OuiDownload.h"
#include "net/Interfaces.h"
#include "reports/ui/QRVNFileUnit.h"
#include "scan/IcmpSocket.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "summaries/ui/AddressSpace.h"
#include "summaries/ui/StatisticsUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <curl/curl.h>

#include <cstdio>

using namespace app;

namespace {

int RunWindow(int argc, char **argv, const std::shared_ptr<SharedIcmpSocket> &icmp)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The windows are designed in an 8 point font; a larger desktop font is kept.
    QFont designFont = QApplication::font();
    if (designFont.pointSizeF() > 0 && designFont.pointSizeF() <= 10) {
        designFont.setPointSize(8);
        QApplication::setFont(designFont);
    }

    // The main window is created first: closing it ends the program. Its workbench is the core of
    // the run; the secondary windows are built from it.
    TNetworkScannerForm mainForm(Engines::real(icmp));
    Workbench &bench = mainForm.workbench();
    TQRVNOptionsForm optionsForm(bench.options(), bench.session(), bench.macLibrary());
    mainForm.setOptionsWindow(&optionsForm);
    optionsForm.setOuiDownload(&bench.ouiDownload());
    TFileSaveAsForm fileSaveAsForm(bench.reports(), &mainForm);
    TStatisticsForm statisticsForm(bench.hostList(), bench.options());
    TAddressSpaceForm addressSpaceForm(bench.hostList(), &mainForm);
    mainForm.setSummaryWindows(&statisticsForm, &addressSpaceForm);
    QObject::connect(&addressSpaceForm, &TAddressSpaceForm::hostChosen, &mainForm, &TNetworkScannerForm::selectHost);
    mainForm.show();
    return app.exec();
}

// A scan for scripts: no display is needed or touched.
int RunCommandLineScan(int argc, char **argv, const std::shared_ptr<SharedIcmpSocket> &icmp)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    return RunCommandLine(QCoreApplication::arguments().mid(1), [icmp] { return Engines::real(icmp); });
}

} // namespace

int main(int argc, char **argv)
{
    // The one step that may need CAP_NET_RAW (installed as cap_net_raw+p) comes first: the ICMP
    // socket of the whole run. Then the capability is given up for good, before any thread,
    // library set-up or plugin (QT_PLUGIN_PATH, -platformpluginpath, -plugin are the user's to
    // choose) can run code in this process.
    const std::shared_ptr<SharedIcmpSocket> icmp = SharedIcmpSocket::open(net::SystemInterfaces());
    const QString dropped = scan::DropNetRaw();
    if (!dropped.isEmpty()) {
        std::fprintf(stderr, "quorvane: %s\n", dropped.toLocal8Bit().constData());
        return 1;
    }

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // libcurl's global state is set up once, before any thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const int result = WantsCommandLine(arguments) ? RunCommandLineScan(argc, argv, icmp) : RunWindow(argc, argv, icmp);
    curl_global_cleanup();
    return result;
}
