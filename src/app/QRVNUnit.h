#pragma once
#include "app/Engines.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class CheckGroup;
class ChangeIndicator;
class GatewayDiscovery;
class HostListModel;
class HostListView;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;
class NetworkScan;
class ReverseLookup;
class Ribbon;
class RibbonButton;
class RibbonSwitch;
class TaskDialog;
class TaskbarProgress;
class TQRVNOptionsForm;

// The main window: ribbon, host list and status bar. It owns the host list and the state that
// lives for the whole run, and every command of the program runs from here.
//
// Controls are public so that commands and the other windows read them at the moment they need
// them (nothing caches an option).
class TNetworkScannerForm : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 700;
    static constexpr int DesignHeight = 550;
    static constexpr int StatusBarHeight = 19;
    static constexpr int ShadedHeight = 165;
    static constexpr int FullShadedHeight = 56;
    static constexpr int SmallIconCount = 35;

    explicit TNetworkScannerForm(Engines engines, QWidget *parent = nullptr);
    ~TNetworkScannerForm() override;

    // The options window, created right after this one; shading and "Options" use it.
    void setOptionsForm(TQRVNOptionsForm *options);
    TQRVNOptionsForm *optionsForm() const;

    const Engines &engines() const { return m_engines; }
    HostListModel &hostList() const { return *m_hostList; }
    QString programVersion() const { return m_programVersion; }
    QString programDirectory() const { return m_programDirectory; }
    // The network text put into the network box at start-up.
    QString startupNetwork() const { return m_startupNetwork; }
    // The default gateway and its MAC text: empty until a gateway discovery has completed.
    QString gatewayAddress() const { return m_gatewayAddress; }
    QString gatewayMac() const { return m_gatewayMac; }
    // Set once a report has been loaded, and never cleared: from then on scans may merge.
    bool reportLoaded = false;

    // The engines built from `engines()`; null when that engine was not given.
    NetworkScan *networkScan() const { return m_scan; }
    GatewayDiscovery *gatewayDiscovery() const { return m_gatewayDiscovery; }
    ReverseLookup *reverseLookup() const { return m_reverseLookup; }
    TaskbarProgress *taskbarProgress() const { return m_taskbar; }

    // The main window's small icon list (16 x 16); an index without a picture gives a null icon.
    QIcon smallIcon(int index) const;
    const QList<QIcon> &smallIcons() const { return m_smallIcons; }

    // Status bar: panel 1 shows the last message (only ever replaced); panel 2 is the progress bar,
    // whose maximum an operation sets when it starts and whose position it advances. The position
    // is never reset: a new maximum keeps it (within range).
    void setStatusText(const QString &text);
    QString statusText() const;
    void setProgressMaximum(int maximum);
    void setProgressPosition(int position);
    int progressMaximum() const;
    int progressPosition() const;

    // History menu: appends an entry; choosing it puts its caption into the network box.
    void addHistoryEntry(const QString &caption);
    QStringList historyEntries() const;

    bool isShaded() const { return m_shaded; }
    // Resize permission: refused while shaded.
    bool FormCanResize() const;

    // Starts a scan of the network box's network ("Scan Network", Scan_Network and each tick of
    // Timer1). A scan already running refuses it with a status message; bad input is notified;
    // other refusals throw QrvnError for the error box.
    void NetworkScannerButtonClick();
    // Starts gateway discovery and returns at once; the gateway arrives later.
    void StartGatewayDiscovery();

    // --- Controls -------------------------------------------------------------------------
    Ribbon *ToolBarPager = nullptr;
    QWidget *MainPage = nullptr;
    QWidget *ViewsPage = nullptr;
    QToolButton *MainMenuButton = nullptr;
    QMenu *AdvPreviewMenu1 = nullptr;
    QToolButton *StayOnTopButton = nullptr;
    QToolButton *LockButton = nullptr;
    QToolButton *ShadowButton = nullptr;
    ChangeIndicator *StatusIndicator = nullptr;

    QLineEdit *IPEdit = nullptr;
    RibbonButton *AdvGlowMenuButton3 = nullptr; // "History"
    QMenu *HistoryPopup = nullptr;
    RibbonButton *NetworkScannerButton = nullptr;
    RibbonButton *AdvGlowMenuButton2 = nullptr; // "Discover"
    QMenu *DiscoverPopupMenu = nullptr;
    QAction *ManagementPortScanner = nullptr;
    QAction *RetrieveMACAddresses = nullptr;
    RibbonSwitch *MACSlider = nullptr;
    RibbonSwitch *PortSlider = nullptr;
    RibbonSwitch *ReverseLookupSlider = nullptr;
    RibbonButton *ReportsPopUpButton = nullptr;
    QMenu *ReportsPopUp = nullptr;
    RibbonButton *StatisticsButton = nullptr;
    RibbonButton *ReportDetailsButton = nullptr;
    RibbonButton *SetReportTitleButton = nullptr;
    RibbonButton *AdvGlowButton1 = nullptr; // "Address Map"

    RibbonButton *GroupButton = nullptr;
    QMenu *GroupByPopUp = nullptr;
    QAction *GroupByDefault = nullptr;
    QAction *GroupByType = nullptr;
    QAction *GroupByVendor = nullptr;
    RibbonButton *SecondLineButton = nullptr;
    QMenu *SecondLinePopUp = nullptr;
    QAction *DeviceType1 = nullptr;
    QAction *MACAddress1 = nullptr;
    QAction *MACOUI1 = nullptr;
    QAction *None1 = nullptr;
    CheckGroup *VisibleColumnsCheckGroup = nullptr;

    HostListView *IPList = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer *Timer1 = nullptr;
    TaskDialog *AboutDialog = nullptr;

    // Actions of the application menu, children of ActionList1 (objectName = action name).
    QObject *ActionList1 = nullptr;
    QAction *Menu_Save = nullptr;
    QAction *Menu_SaveAs = nullptr;
    QAction *Scan_Network = nullptr;
    QAction *Scan_Ports = nullptr;
    QAction *Scan_MAC = nullptr;
    QAction *Menu_Print = nullptr;
    QAction *Menu_PrinterSetup = nullptr;
    QAction *Send_eMail = nullptr;
    QAction *Option_Options = nullptr;
    QAction *Help_Help = nullptr;
    QAction *Help_About = nullptr;
    QAction *Link_WIKI = nullptr;
    QAction *Link_Product = nullptr;
    QAction *Link_Blog = nullptr;
    QAction *CheckVersion = nullptr;
    QAction *ExitButton = nullptr; // the application menu's "Exit" button

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildRibbon();
    void buildMainPage();
    void buildViewsPage();
    void buildApplicationMenu();
    void buildStatusBar();
    void buildHostList();
    void loadSmallIcons();
    void connectCommands();
    void connectEngines();
    void setTabOrderOfControls();
    // Runs a handler through the top-level error box.
    void runCommand(const std::function<void()> &fn);

    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormClose();

    void Option_OptionsExecute();
    void Help_HelpExecute();
    void Help_AboutExecute();
    void OpenWebPage(const char *url);
    void ExitButtonClick();
    void StayOnTopButtonClick();
    void LockButtonClick();
    void ShadowButtonClick();
    void HistoryEntryClick(QAction *entry);
    void Timer1Timer();
    void StatusIndicatorDblClick();
    ScanRequest scanRequest() const;
    void ScanFinished(const QString &changeIndicator);
    void ScanFailed(const QString &message);
    void GatewayDiscoveryFinished(const QString &address, const QString &mac);
    void toggleMaximized();
    Qt::Edges edgesAt(const QPoint &pos) const;

    Engines m_engines;
    HostListModel *m_hostList = nullptr;
    QPointer<TQRVNOptionsForm> m_options;
    QList<QIcon> m_smallIcons;
    QWidget *m_statusPanels = nullptr;
    QLabel *m_statusCaption = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
    QString m_programVersion;
    QString m_programDirectory;
    QString m_startupNetwork;
    QString m_gatewayAddress;
    QString m_gatewayMac;
    NetworkScan *m_scan = nullptr;
    GatewayDiscovery *m_gatewayDiscovery = nullptr;
    ReverseLookup *m_reverseLookup = nullptr;
    TaskbarProgress *m_taskbar = nullptr;
    bool m_firstActivation = true;
    bool m_shaded = false;
    int m_rememberedHeight = 0;
    int m_progressMaximum = 100;
};
