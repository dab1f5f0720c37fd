#include "app/QRVNUnit.h"
#include "mac/OuiDownload.h"
#include "reports/QRVNFileUnit.h"
#include "settings/QRVNSettingsUnit.h"
#include "summaries/AddressSpace.h"
#include "summaries/StatisticsUnit.h"

#include <QApplication>
#include <QFont>
#include <curl/curl.h>

int main(int argc, char **argv)
{
    // libcurl's global state is set up once, before any thread exists.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int result = 0;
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

        // The main window is created first: closing it ends the program.
        TNetworkScannerForm mainForm(Engines::real());
        TQRVNOptionsForm optionsForm(mainForm.options(), mainForm.session(), mainForm.macLibrary());
        mainForm.setOptionsWindow(&optionsForm);
        optionsForm.setOuiDownload(&mainForm.ouiDownload());
        TFileSaveAsForm fileSaveAsForm(mainForm.reportController(), &mainForm);
        TStatisticsForm statisticsForm(mainForm.hostList(), mainForm.options());
        TAddressSpaceForm addressSpaceForm(mainForm.hostList(), &mainForm);
        mainForm.setSummaryWindows(&statisticsForm, &addressSpaceForm);
        mainForm.show();
        result = app.exec();
    }
    curl_global_cleanup();
    return result;
}
