#pragma once
#include "app/Engines.h"
#include "app/Workbench.h"
#include "common/StatusSink.h"
#include "mac/MacController.h"
#include "ports/PortScanController.h"
#include "scan/ScanController.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class CheckGroup;
class ChangeIndicator;
namespace history {
struct DatabaseLocation;
} // namespace history
class DeviceHistoryDialog;
class DevicesWindow;
class FileDropTarget;
class FramelessResizer;
class HostListPresentation;
class HostListModel;
class HostListView;
class HttpClient;
class LongOperationGate;
class MacLibrary;
class MainIPListMenu;
class MacController;
class MacLibrary;
class OuiDownloadController;
class OptionsStore;
class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QStatusBar;
class QPushButton;
class QToolButton;
class ReportController;
class ReportDialogs;
class Ribbon;
class RibbonButton;
class RibbonSwitch;
class Session;
class SharingController;
class StatusLabel;
class TaskDialog;
class WhatChangedDialog;
namespace hostlist {
struct HostChange;
} // namespace hostlist
class TaskbarProgress;
namespace settings {
struct QrvnOptions;
} // namespace settings

// The main window: the ribbon, the host list and the status bar. It is a front end of a workbench
// of its own (the host list, the options, the state of the run and the controllers), built
// before anything else: it builds its controls, hands each command to the workbench's controller
// that owns it and is the view of every controller. Its controls are its own: tests find them
// by objectName.
class TNetworkScannerForm : public QMainWindow,
                            public StatusSink,
                            private ScanView,
                            private MacView,
                            private PortScanView,
                            private HistoryView
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 700;
    static constexpr int DesignHeight = 550;
    // A first start (no stored size) opens at this size, within the screen's free area, centred.
    static constexpr int FirstStartWidth = 1000;
    static constexpr int FirstStartHeight = 650;
    static constexpr int StatusBarHeight = 19;
    static constexpr int ShadedHeight = 165;
    static constexpr int FullShadedHeight = 56;

    explicit TNetworkScannerForm(app::Engines engines, QWidget *parent = nullptr);
    ~TNetworkScannerForm() override;

    // The options window, shown by "Options"; created right after this one.
    void setOptionsWindow(QWidget *options);
    // The statistics window and the address map, shown by "Statistics" and "Address Map".
    void setSummaryWindows(QWidget *statistics, QWidget *addressMap);

    // The core of the run: what the secondary windows are built from.
    Workbench &workbench() const { return *m_bench; }
    // Short ways into the workbench, which the window tests use.
    HostListModel &hostList() const { return m_bench->hostList(); }
    OptionsStore &options() const { return m_bench->options(); }
    Session &session() const { return m_bench->session(); }
    LongOperationGate &longOperations() const { return m_bench->gate(); }
    ScanController &scanController() const { return m_bench->scan(); }
    MacLibrary &macLibrary() const { return m_bench->macLibrary(); }
    PortScanController &portScanController() const { return m_bench->ports(); }
    MacController &macController() const { return m_bench->mac(); }
    ReportController &reportController() const { return m_bench->reports(); }

    SharingController &sharingController() const { return *m_sharingController; }
    HostListPresentation &presentation() const { return *m_presentation; }
    QString programVersion() const { return m_programVersion; }
    QString programDirectory() const { return m_bench->programDirectory(); }

    // The main window's small icon list (16 x 16); an index without a picture gives a null icon.
    QIcon smallIcon(int index) const;
    const QList<QIcon> &smallIcons() const { return m_smallIcons; }

    // StatusSink: panel 1 shows the last message (only ever replaced); panel 2 is the progress
    // bar, whose position a new maximum keeps (within range).
    void setStatusText(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setTaskbarProgress(int maximum, int position) override;
    QString statusText() const;
    int progressMaximum() const;
    int progressPosition() const;

    QStringList historyEntries() const override;
    void addHistoryEntry(const QString &caption) override;

    // Asks for a new report title: "Set Report Title" and the host menu's "Report Title" button.
    void SetReportTitle();

    // Where the history option points (the default file when its text cannot be read).
    history::DatabaseLocation historyLocation() const;
    // The Devices view and the host menu's device history, once opened (null before).
    DevicesWindow *devicesWindow() const;
    DeviceHistoryDialog *deviceHistoryDialog() const;

    // Selects the row whose "Device IP" is `address` (the address map's double click) and brings
    // the window to the front; nothing when no row has it.
    void selectHost(const QString &address);

    bool isShaded() const;
    // Resize permission: refused while shaded.
    bool FormCanResize() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // ScanView (notify and showError serve the MAC and port views too)
    QString networkText() const override;
    void setNetworkText(const QString &text) override;
    void setChangeIndicator(const QString &text) override;
    void setGatewayHint(const QString &address, const QString &mac) override;
    void notify(const QString &title, const QString &text) override;
    void showError(const QString &message) override;
    // HistoryView: the error box, as for the scan (said once per kind of failure).
    void showHistoryError(const QString &message) override { showError(message); }
    bool isWaitingForUser() const override;
    // MacView: shows a host-list column.
    void showColumn(const QString &caption) override;
    // PortScanView
    void showPortsColumn() override;

    void buildRibbon();
    void buildMainPage();
    void buildViewsPage();
    void buildApplicationMenu();
    void buildStatusBar();
    void buildHostList();
    void loadSmallIcons();
    void connectCommands();
    void connectOptions();
    QList<QPair<RibbonSwitch *, bool settings::QrvnOptions::*>> optionSwitches() const;
    void connectDeviceClassification();
    void connectSharing();
    void connectPortScan();
    void connectMac();
    void connectReports();
    void setReportsMenu(const QStringList &names);
    void showReportTitle(const QString &title);
    void connectPresentation();
    // "Devices" (ribbon, Ctrl+D) and the host menu's "Device History…".
    void connectHistoryViews();
    void DevicesExecute();
    QString historyNetwork() const;
    void DeviceHistoryExecute();
    void setTabOrderOfControls();
    // Runs a handler through the top-level error box.
    void runCommand(const std::function<void()> &fn);

    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormClose();
    void SaveMacLibrary();
    // Settings file: read first at start-up, applied after the columns exist, written at close.
    void applySettings(const settings::SettingsFileRead &file);
    void saveSettingsFile();
    void VisibleColumnsCheckGroupClick();
    void showVisibleColumns();
    void showHeaderPopup(const QPoint &globalPos);
    // Size and place of a start without a stored size; the stored place is kept when asked.
    void placeForFirstStart(bool keepPosition);

    void Option_OptionsExecute();
    // "Open Report...": a report file chosen in a file dialog, taken as a dropped one.
    void Menu_OpenExecute();
    // Shows a secondary window, centred on this one when it was hidden.
    void showSecondaryWindow(QWidget *window);
    void Help_HelpExecute();
    void Help_AboutExecute();
    void OpenWebPage(const char *url);
    void ExitButtonClick();
    void StayOnTopButtonClick();
    void LockButtonClick();
    void ShadowButtonClick();
    void HistoryEntryClick(QAction *entry);
    void StatusIndicatorDblClick();
    // "What changed": the list now against the list as the last scan found it.
    void WhatChangedExecute();
    // "Compare with…" in the Reports menu: two reports of one network in the "What changed" view.
    void connectCompareReports();
    void CompareReportsExecute();
    void showWhatChanged(const QString &heading, const QList<hostlist::HostChange> &changes);
    void optionsChanged(const settings::QrvnOptions &now, const settings::QrvnOptions &before);
    void toggleMaximized();

    // --- Controls (objectName = member name) -----------------------------------------------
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
    QPushButton *StopButton = nullptr;          // ends a running scan (Esc too)
    RibbonButton *AdvGlowMenuButton2 = nullptr; // "Discover"
    QMenu *DiscoverPopupMenu = nullptr;
    QAction *ManagementPortScanner = nullptr;
    QAction *RetrieveMACAddresses = nullptr;
    RibbonSwitch *MACSlider = nullptr;
    RibbonSwitch *PortSlider = nullptr;
    RibbonSwitch *ReverseLookupSlider = nullptr;
    RibbonButton *ReportsPopUpButton = nullptr;
    QMenu *ReportsPopUp = nullptr;
    QAction *CompareReportsAction = nullptr; // "Compare with…", after the stored reports
    RibbonButton *StatisticsButton = nullptr;
    RibbonButton *ReportDetailsButton = nullptr;
    RibbonButton *SetReportTitleButton = nullptr;
    RibbonButton *DevicesButton = nullptr;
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
    QMenu *HeaderPopup = nullptr; // the host list header's menu
    QAction *FitColumnsAction = nullptr;

    HostListView *IPList = nullptr;
    QStatusBar *StatusBar = nullptr;
    TaskDialog *AboutDialog = nullptr;
    WhatChangedDialog *WhatChanged = nullptr;
    QFileDialog *OpenReportDialog = nullptr;

    // Actions of the application menu, children of ActionList1 (objectName = action name).
    QObject *ActionList1 = nullptr;
    QAction *Menu_Open = nullptr;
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

    Workbench *m_bench = nullptr;
    MainIPListMenu *m_hostMenu = nullptr; // the host menu of a right click on a host row
    SharingController *m_sharingController = nullptr;
    ReportDialogs *m_reportDialogs = nullptr;
    FileDropTarget *FileDragnDrop = nullptr;
    TaskbarProgress *m_taskbar = nullptr;
    HostListPresentation *m_presentation = nullptr;
    FramelessResizer *m_resizer = nullptr;
    QPointer<QWidget> m_optionsWindow;
    QPointer<QWidget> m_statisticsWindow;
    QPointer<QWidget> m_addressMapWindow;
    QPointer<DevicesWindow> m_devicesWindow;
    QPointer<DeviceHistoryDialog> m_deviceHistory;
    QList<QIcon> m_smallIcons;
    QWidget *m_statusPanels = nullptr;
    QLabel *m_statusCaption = nullptr;
    StatusLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
    QString m_programVersion;
    bool m_firstActivation = true;
    int m_rememberedHeight = 0;
    bool m_shadedFromMaximized = false;
    int m_progressMaximum = 100;
};
