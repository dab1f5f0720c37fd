// MAC addresses and vendors on the lab LAN with the real engines, and the vendor list download
// from the lab's update server, compared with the lab's manifest and served files.
#include "LabManifest.h"

#include "app/ui/QRVNUnit.h"
#include "common/CurlHttp.h"
#include "common/HttpClient.h"
#include "common/LongOperation.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "mac/MacLookup.h"
#include "mac/MacRetrieval.h"
#include "mac/OuiDownload.h"
#include "net/HardwareAddress.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"
#include "scan/IPUtils.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "../../gui/Controls.h"
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace mac;
using namespace net;
using namespace scan;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// Puts a file back as it was when the scope ends (or removes it when there was none).
struct RestoreFile
{
    explicit RestoreFile(QString path) : path(std::move(path)), existed(QFile::exists(this->path))
    {
        if (existed)
            bytes = FileBytes(this->path);
    }
    ~RestoreFile()
    {
        QFile::remove(path);
        if (existed) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
    }
    QString path;
    bool existed;
    QByteArray bytes;
};

class MacLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CurlReady);
        lab = LabManifest::load();
        ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
        ASSERT_EQ(LocalAddress(), env("WORKSTATION")) << "not running inside the lab's workstation namespace";
    }
    QString env(const char *key) const { return lab.env.value(QString::fromLatin1(key)); }
    LabManifest lab;
};

// The engine alone: every live address (those that drop echo requests too: they answer ARP)
// gets its true MAC, this computer its own interface's, and dead addresses the failure text
// after one bounded wait shared by all of them.
TEST_F(MacLab, EngineGivesEveryLiveHostItsMacAndDeadOnesZerosAfterOneWait)
{
    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    MacRetrieval retrieval([system](const QStringList &addresses) { return ResolveMacs(addresses, system); });
    MacRetrievalRequest request;
    QHash<QString, QString> expected;
    for (const LabHost &h : lab.hosts) {
        request.addresses.append(h.address);
        expected.insert(h.address, h.mac);
    }
    int dead = 0;
    for (int n = 254; n >= 1 && dead < 10; --n) {
        const QString a = s("192.0.2.%1").arg(n);
        if (!expected.contains(a)) {
            request.addresses.append(a);
            expected.insert(a, QString::fromLatin1(NoMacText));
            ++dead;
        }
    }
    request.ouiListPath = env("OUI_FILE");
    QSignalSpy finished(&retrieval, &MacRetrieval::finished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(retrieval.start(request));
    ASSERT_TRUE(finished.wait(15000));
    const qint64 elapsed = clock.elapsed();
    const MacRetrievalResult result = finished.first().first().value<MacRetrievalResult>();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(result.macs.value(it.key()), it.value()) << qPrintable(it.key());
    // Ten dead neighbours cost one wait of about 3 s, not ten.
    EXPECT_LT(elapsed, 9000);
    // The vendor list came with it, read once.
    ASSERT_TRUE(result.vendors.isUsable());
    for (const LabHost &h : lab.hosts)
        EXPECT_EQ(result.vendors.vendorOf(h.mac).value_or(QString()), h.vendor) << qPrintable(h.address);
}

// The program as the user runs it: "Get MAC OUI List" in the options window fetches the lab's
// list, then a scan with "Resolve MAC Addresses" on fills every row's MAC and vendor.
TEST_F(MacLab, DownloadedListAndScanGiveEveryHostItsMacAndVendor)
{
    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    struct RestoreErrorBox
    {
        ~RestoreErrorBox() { SetErrorBoxPresenter(nullptr); }
    } restoreErrorBox;

    // No list before the program starts: its presence is taken at start.
    const RestoreFile restoreList(ProgramDirectory() + s("qrvnoui.txt"));
    QFile::remove(restoreList.path);
    TNetworkScannerForm w(Engines::real());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&o);
    o.setOuiDownload(&w.workbench().ouiDownload());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Not Present"));

    QSignalSpy downloaded(&w.workbench().ouiDownload(), &OuiDownloadController::downloadFinished);
    QTest::mouseClick(o.GetUOIListButton, Qt::LeftButton);
    ASSERT_TRUE(downloaded.wait(60000)) << qPrintable(errors.join(u'\n'));
    ASSERT_TRUE(downloaded.first().first().toBool()) << qPrintable(NotifyToast::history().last().text);
    const QByteArray served = FileBytes(env("OUI_FILE"));
    EXPECT_TRUE(FileBytes(restoreList.path) == served);
    EXPECT_EQ(w.statusText(), s("MAC OUI List Finished"));
    EXPECT_EQ(w.progressMaximum(), served.size());
    EXPECT_EQ(w.progressPosition(), served.size());
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Present"));
    EXPECT_TRUE(o.GetMACManufacturers->isChecked());

    ASSERT_TRUE(Ctl<RibbonSwitch>(w, "MACSlider")->isChecked());
    QSignalSpy retrieved(&w.macController(), &MacController::retrievalFinished);
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(retrieved.wait(30000)) << qPrintable(errors.join(u'\n'));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));

    const HostListModel &list = w.hostList();
    const QStringList addresses = columnOf(list, s("Device IP"));
    const QStringList macs = columnOf(list, s("MAC"));
    const QStringList vendors = columnOf(list, s("MAC OUI"));
    EXPECT_EQ(addresses, lab.echoingAddresses());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const auto host = std::find_if(lab.hosts.begin(), lab.hosts.end(),
                                       [&](const LabHost &h) { return h.address == addresses[i]; });
        ASSERT_NE(host, lab.hosts.end()) << qPrintable(addresses[i]);
        EXPECT_EQ(macs[i], host->mac) << qPrintable(addresses[i]);
        EXPECT_EQ(vendors[i], host->vendor) << qPrintable(addresses[i]);
    }
    EXPECT_FALSE(w.longOperations().isBusy());

    // The same hosts with lines a hand-made list may hold appended: a later line for a prefix
    // wins, a tab and leading spaces are kept, a vendor is cut at 120 characters, an 8-character
    // line empties the cell, a lower-case prefix matches nothing.
    const QString longVendor = QString(120, u'L') + s("0123456789");
    QByteArray tricky = served;
    tricky += "C8-0E-14 Later line wins\r\n";
    tricky += "06-1A-2B\t  Tab and two spaces\r\n";
    tricky += "02-00-00 First of two\r\n02-00-00 Second of two\r\n";
    tricky += "12-34-56 " + longVendor.toUtf8() + "\r\n";
    tricky += "02-C0-FF\r\n";
    tricky += "0a-00-00 lower case\r\n";
    {
        QFile f(restoreList.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tricky);
    }
    const QHash<QString, QString> trickyVendors = {
        {env("GATEWAY"), s("Later line wins")}, {s("192.0.2.42"), s("  Tab and two spaces")},
        {s("192.0.2.5"), s("Second of two")},   {s("192.0.2.240"), QString(120, u'L')},
        {s("192.0.2.200"), QString()},          {s("192.0.2.101"), QString()},
    };
    for (auto it = trickyVendors.cbegin(); it != trickyVendors.cend(); ++it)
        ASSERT_TRUE(addresses.contains(it.key())) << qPrintable(it.key()) << " is not in the lab's list any more";
    QSignalSpy again(&w.macController(), &MacController::retrievalFinished);
    Ctl<QAction>(w, "RetrieveMACAddresses")->trigger();
    ASSERT_TRUE(again.wait(30000));
    const QStringList trickyColumn = columnOf(list, s("MAC OUI"));
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString want = trickyVendors.contains(addresses[i]) ? trickyVendors.value(addresses[i]) : vendors[i];
        EXPECT_EQ(trickyColumn[i], want) << qPrintable(addresses[i]);
    }
    EXPECT_EQ(columnOf(list, s("MAC")), macs);
}

struct RecordingWindow : StatusSink, MacView
{
    QStringList texts;
    QList<int> maxima;
    QStringList notices;
    QStringList errors;
    void setStatusText(const QString &t) override { texts.append(t); }
    void setProgressMaximum(int m) override { maxima.append(m); }
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
    void showColumn(const QString &) override {}
    void notify(const QString &title, const QString &text) override { notices.append(title + u'|' + text); }
    void showError(const QString &message) override { errors.append(message); }
};

// Every way a download can end, against the real server: a whole list replaces the old one;
// anything else leaves the old one as it was, with a notice.
TEST_F(MacLab, DownloadReplacesTheListOnlyWithAWholeAnswer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + u'/';
    const QString listPath = program + s("qrvnoui.txt");
    const QByteArray old = "Old list\r\n00-1A-2B Acme\r\n";
    const QByteArray served = FileBytes(env("OUI_FILE"));
    const QString oui = env("OUI_URL_PATH");
    const QString downNotice = s("Error in Downloading the list|");

    const struct
    {
        QString url;
        qint64 cap;
        bool stored;
        QString notice; // its start
    } cases[] = {
        {UpdateServerUrl(oui), 32 << 20, true, QString()},
        {UpdateServerUrl(s("/redirect/5") + oui), 32 << 20, true, QString()},
        {UpdateServerUrl(s("/redirect/6") + oui), 32 << 20, false, downNotice},
        {UpdateServerUrl(s("/UpdateManager/Addon/no-such-list.txt")), 32 << 20, false,
         downNotice + s("Error:404=Not Found")},
        {UpdateServerUrl(s("/truncated") + oui), 32 << 20, false, downNotice},
        {UpdateServerUrl(s("/huge/40")), 32 << 20, false, downNotice + s("The server's answer is larger than")},
        // The update server's address with nothing listening: the server is down.
        {s("http://%1:81%2").arg(env("HTTP_SERVER"), oui), 32 << 20, false, downNotice},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        QFile::remove(listPath);
        {
            QFile f(listPath);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        RecordingWindow window;
        HostListModel list;
        LongOperationGate gate;
        OptionsStore options;
        Session session;
        MacLibrary library;
        HttpClient http(CurlHttpGet);
        OuiDownloadController download(
            http, ControllerContext{list, gate, window, options, session, library, [program] { return program; }},
            window);
        download.setSource(c.url, c.cap);
        QSignalSpy done(&download, &OuiDownloadController::downloadFinished);
        download.download();
        ASSERT_TRUE(done.wait(60000));
        EXPECT_EQ(done.first().first().toBool(), c.stored);
        EXPECT_EQ(window.texts.last(), s("MAC OUI List Finished"));
        if (c.stored) {
            EXPECT_TRUE(FileBytes(listPath) == served);
            EXPECT_TRUE(window.notices.isEmpty()) << qPrintable(window.notices.join(u'\n'));
            EXPECT_EQ(window.maxima, QList<int>{int(served.size())});
            EXPECT_EQ(window.texts.at(window.texts.size() - 2), OuiDownloadedText(served.size()));
        } else {
            EXPECT_TRUE(FileBytes(listPath) == old);
            ASSERT_EQ(window.notices.size(), 1);
            EXPECT_TRUE(window.notices.first().startsWith(c.notice)) << qPrintable(window.notices.first());
            EXPECT_GT(window.notices.first().size(), downNotice.size()) << "a notice without words";
        }
        EXPECT_TRUE(window.errors.isEmpty());
        // No temporary file of a write is left beside the list.
        EXPECT_EQ(QDir(program).entryList(QDir::Files), QStringList{s("qrvnoui.txt")});
    }
}

} // namespace
