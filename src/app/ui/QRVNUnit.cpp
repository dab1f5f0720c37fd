/*
 * The main window builds its workbench first, then its application menu, ribbon, host list and
 * status bar, and attaches itself (with the report dialogs) as the views every controller reports
 * to and asks through. Commands, ribbon switches, the host menu, the history windows and the
 * sharing commands are then wired, most of them through runCommand so that a thrown error ends in
 * the error box and not in the event loop. FormCreate fills the columns, applies the settings
 * file, puts the local network into the network box and starts gateway discovery; the first
 * activation queues the reopening of the network's stored report. Closing writes the settings file
 * and the MAC library, and the destructor detaches the views before the workbench's controllers
 * go.
 */
#include "app/ui/QRVNUnit.h"

#include "common/HttpClient.h"
#include "common/LongOperation.h"
#include "common/ProgramDirectory.h"
#include "common/QrvnError.h"
#include "common/ServerNames.h"
#include "common/Session.h"
#include "common/SmallIcons.h"
#include "common/TaskbarProgress.h"
#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/FramelessWindow.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "common/ui/StatusLabel.h"
#include "common/ui/TaskDialog.h"
#include "common/ui/ThemedStyle.h"
#include "devices/MacLibrary.h"
#include "devices/ui/MainIPListMenu.h"
#include "history/DatabaseLocation.h"
#include "history/HistoryController.h"
#include "history/ui/DeviceHistoryDialog.h"
#include "history/ui/DevicesWindow.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "mac/OuiDownload.h"
#include "reports/ReportController.h"
#include "reports/ui/CompareReportsDialog.h"
#include "reports/ui/FileDropTarget.h"
#include "reports/ui/ReportDialogs.h"
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"
#include "scan/NetworkText.h"
#include "settings/OptionTable.h"
#include "settings/Options.h"
#include "settings/ui/ThemeLooks.h"
#include "sharing/ui/SharingController.h"
#include "summaries/ui/WhatChanged.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QWindow>

using namespace app;

namespace {

// A push button only as large as its text: it shares a narrow ribbon row with a small button.
class CompactButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Width is the text's advance plus two average character widths plus 4 pixels, height the font
    // height plus 8: a text 26 pixels wide in a font whose average character is 6 pixels asks for
    // 26 + 12 + 4 = 42.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 2 * metrics.averageCharWidth() + 4, metrics.height() + 8};
    }
    // The minimum equals the preferred size, so a crowded ribbon row cannot squeeze the button
    // below its text.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Fixed width of the "Status" caption panel, the leftmost of the three status panels.
constexpr int StatusCaptionWidth = 80;
// With a status bar 700 pixels wide the text panel gets 700 - 208 = 492 pixels.
constexpr int StatusTextMargin = 208; // status text panel = status bar width - this
// The progress panel takes what is left right of the text panel, up to this width; in the
// 700-pixel example that is 700 - 80 - 492 = 128.
constexpr int ProgressPanelWidth = 384;
// Space kept between the change indicator's right edge and the ribbon's right edge.
constexpr int IndicatorRightGap = 26;
// Gateway discovery takes one echo of up to 4 s and a neighbour lookup; the stored report of the
// network waits that long for the MAC that names it, no longer.
constexpr std::chrono::milliseconds GatewayWaitForReopen{6000};

// The three status panels side by side, at the widths the window gives them.
class StatusPanels : public QWidget
{
public:
    // The three panels become children of this widget, which places them by hand rather than
    // through a layout; ignoring the horizontal hint lets the status bar give it the whole width.
    StatusPanels(QWidget *caption, QWidget *text, QWidget *progress, QWidget *parent)
        : QWidget(parent), m_caption(caption), m_text(text), m_progress(progress)
    {
        // Reparenting here is why buildStatusBar can create the panels without a parent.
        caption->setParent(this);
        text->setParent(this);
        progress->setParent(this);
        // Horizontally Ignored, vertically Fixed: the status bar decides the width, the height
        // stays the bar's.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // A negative width (a status bar narrower than StatusTextMargin) clamps to 0; the panels are
    // placed again at once.
    void setTextWidth(int width)
    {
        m_textWidth = qMax(0, width);
        place();
    }

    // Only the caption's width is asked for; the rest comes from whatever width the status bar
    // hands over.
    QSize sizeHint() const override { return QSize(StatusCaptionWidth, TNetworkScannerForm::StatusBarHeight); }
    QSize minimumSizeHint() const override { return QSize(0, TNetworkScannerForm::StatusBarHeight); }

protected:
    // Each resize re-places the panels, since the progress panel's width depends on the widget's
    // own width.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // Caption at 0, text panel after it at m_textWidth, progress panel after that with the
    // remaining width clamped to 0..ProgressPanelWidth; when the window narrows, the progress
    // panel shrinks to nothing before the text panel does.
    void place()
    {
        const int h = height();
        m_caption->setGeometry(0, 0, StatusCaptionWidth, h);
        m_text->setGeometry(StatusCaptionWidth, 0, m_textWidth, h);
        const int left = StatusCaptionWidth + m_textWidth;
        // qBound keeps the progress panel from getting a negative width when caption and text
        // already overrun the widget.
        m_progress->setGeometry(left, 0, qBound(0, width() - left, ProgressPanelWidth), h);
    }

    QWidget *m_caption;
    QWidget *m_text;
    QWidget *m_progress;
    // Used until the first FormResize sets the width from the status bar.
    int m_textWidth = 300;
};

// Icons are read from the Qt resource system by name: "scan" gives ":/icons/scan.svg".
QIcon resourceIcon(const char *name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// Each action is a child of the list object and named after its command, so it can be found again
// with findChildren; an empty key sequence leaves the action without a shortcut.
QAction *makeAction(QObject *list, const char *name, const QString &caption, const QIcon &icon = {},
                    const QKeySequence &shortcut = {})
{
    auto *action = new QAction(icon, caption, list);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The buddy makes the label's mnemonic, when it has one, move focus to the switch beside it.
QLabel *switchLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

// Widgets go side by side with no margins and 4 pixels between them; the trailing stretch keeps
// them at the row's left edge.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (auto *w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return box;
}

} // namespace

TNetworkScannerForm::TNetworkScannerForm(Engines engines, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // The workbench comes first and whole: everything the window's pieces reach exists before
    // any of them is built, so they may be built in any order.
    m_bench = new Workbench(std::move(engines), common::ProgramDirectory(), this);
    // Resources load before any icon is requested from them.
    common::InitQuorvaneResources();
    // Hint timing lives in the application style; it goes in before any control is built, since a
    // style change re-polishes every widget.
    common::ApplyHintDelays();
    setObjectName(QStringLiteral("NetworkScannerForm"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(resourceIcon("app"));
    common::SetThemedStyleSheet(this, QStringLiteral("TNetworkScannerForm { background: @frame; }"));
    // The resizer asks FormCanResize at each drag, so dragging an edge is refused while the window
    // is shaded.
    m_resizer = new FramelessResizer(this, [this] { return FormCanResize(); });
    m_taskbar = new TaskbarProgress(this);
    // The small icons must be loaded before the menu and ribbon are built: several of their
    // actions and buttons take smallIcon(...) at creation.
    loadSmallIcons();

    // The application menu comes before the ribbon because the ribbon's MainMenuButton is given
    // AdvPreviewMenu1 when it is built.
    buildApplicationMenu();
    buildRibbon();
    buildHostList();
    buildStatusBar();

    // The About box is built once here; Help_AboutExecute only updates its footer before showing
    // it.
    AboutDialog = new TaskDialog(this);
    AboutDialog->setObjectName(QStringLiteral("AboutDialog"));
    AboutDialog->setTitle(QStringLiteral("Quorvane"));
    AboutDialog->setIcon(TaskDialog::Information);
    AboutDialog->setInstruction(QStringLiteral("Quorvane"));
    AboutDialog->setContent(
        QStringLiteral("Quorvane, does a fast ping scan of the network and shows all the equipment that responds.\n"
                       "Supports Windows 2000, XP, VISTA and Windows 7(RC1)"));
    AboutDialog->setFooterIcon(TaskDialog::Information);
    AboutDialog->setExpandedText(tr("Quorvane is built with Qt, libcurl and libcap.\n"
                                    "Its icons are drawn for Quorvane."));
    AboutDialog->setExpandControlText(QStringLiteral("Show More information"));
    AboutDialog->setCollapseControlText(QStringLiteral("Hide information"));
    AboutDialog->setCommonButtons(TaskDialog::OkButton);

    // The report dialogs answer the report controller's questions in place of the window itself.
    m_reportDialogs = new ReportDialogs(this);
    // The window is the front end of every controller: once its controls exist it answers them.
    m_bench->attach(Workbench::Views{this, this, this, this, m_reportDialogs,
                                     [this] {
                                         // The visible columns are read when a report asks for
                                         // them, not when attached, so a column hidden later is
                                         // left out of that report; indices are host-list
                                         // positions.
                                         QList<int> shown;
                                         for (int c = 0; c < m_bench->hostList().columnTotal(); ++c)
                                             if (!IPList->isColumnHidden(c))
                                                 shown.append(c);
                                         return shown;
                                     },
                                     this});
    // Files dropped on the window arrive through this target's filesDropped signal, which
    // connectReports wires.
    FileDragnDrop = new FileDropTarget(this);

    // connectDeviceClassification creates m_hostMenu, which connectHistoryViews uses later;
    // connectReports comes before connectCompareReports so that, for each reportsMenuChanged, the
    // menu is rebuilt before the "Compare with" entry is appended.
    connectCommands();
    connectOptions();
    connectDeviceClassification();
    connectSharing();
    connectPortScan();
    connectMac();
    connectReports();
    connectCompareReports();
    connectPresentation();
    connectHistoryViews();

    // The design size is set before FormCreate so its closing FormResize lays out the status
    // panels and indicator at that width.
    resize(DesignWidth, DesignHeight);
    FormCreate();
}

TNetworkScannerForm::~TNetworkScannerForm()
{
    // The controllers outlive this window's own part by a moment: they report to nobody then.
    m_bench->detach();
}

// A null window is allowed: showSecondaryWindow then does nothing for "Options".
void TNetworkScannerForm::setOptionsWindow(QWidget *options)
{
    m_optionsWindow = options;
}

// The Statistics and Address Map buttons are enabled only for a window actually handed in;
// buildMainPage leaves them disabled.
void TNetworkScannerForm::setSummaryWindows(QWidget *statistics, QWidget *addressMap)
{
    m_statisticsWindow = statistics;
    m_addressMapWindow = addressMap;
    StatisticsButton->setEnabled(statistics != nullptr);
    AdvGlowButton1->setEnabled(addressMap != nullptr);
}

// --- Construction ---------------------------------------------------------------------------

void TNetworkScannerForm::loadSmallIcons()
{
    // Clearing first keeps the list at exactly SmallIcon::Count entries if it is loaded again.
    m_smallIcons.clear();
    for (int i = 0; i < SmallIcon::Count; ++i) {
        // The index is written with two digits, zero padded: index 7 reads ":/icons/small/07.svg".
        const QString path = QStringLiteral(":/icons/small/%1.svg").arg(i, 2, 10, QLatin1Char('0'));
        // A missing file still takes its slot as a null icon, so every later index keeps its
        // position.
        m_smallIcons.append(QFile::exists(path) ? QIcon(path) : QIcon());
    }
}

QIcon TNetworkScannerForm::smallIcon(int index) const
{
    // QList::value returns a default (null) icon for an index outside the list instead of failing.
    return m_smallIcons.value(index);
}

void TNetworkScannerForm::buildApplicationMenu()
{
    // A plain QObject groups the menu's actions as its children, so they can be collected in one
    // findChildren call at the end of this method.
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));
    Menu_Save = makeAction(ActionList1, "Menu_Save", tr("Save"), resourceIcon("save"),
                           QKeySequence(Qt::CTRL | Qt::Key_S));
    Menu_SaveAs = makeAction(ActionList1, "Menu_SaveAs", tr("Save As..."), resourceIcon("saveas"),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Ctrl+O opens a report file, as desktop programs do; "Options" moves to Ctrl+, for it.
    Menu_Open = makeAction(ActionList1, "Menu_Open", tr("Open Report..."), resourceIcon("reports"),
                           QKeySequence(Qt::CTRL | Qt::Key_O));
    Scan_Network = makeAction(ActionList1, "Scan_Network", tr("Network"), resourceIcon("scan"),
                              QKeySequence(Qt::Key_F5));
    Scan_Ports = makeAction(ActionList1, "Scan_Ports", tr("Ports"), smallIcon(SmallIcon::Ports));
    Scan_MAC = makeAction(ActionList1, "Scan_MAC", tr("Scan MAC Address"), smallIcon(SmallIcon::Mac));
    Menu_Print = makeAction(ActionList1, "Menu_Print", tr("Print"), resourceIcon("print"));
    Menu_PrinterSetup = makeAction(ActionList1, "Menu_PrinterSetup", tr("Printer Setup..."));
    Send_eMail = makeAction(ActionList1, "Send_eMail", tr("eMail"), resourceIcon("email"),
                            QKeySequence(Qt::CTRL | Qt::Key_E));
    Option_Options = makeAction(ActionList1, "Option_Options", tr("Options"), resourceIcon("options"),
                                QKeySequence(Qt::CTRL | Qt::Key_Comma));
    Help_Help = makeAction(ActionList1, "Help_Help", tr("Help"), resourceIcon("help"));
    Help_About = makeAction(ActionList1, "Help_About", tr("About..."), resourceIcon("about"));
    Link_WIKI = makeAction(ActionList1, "Link_WIKI", tr("WiKi"), resourceIcon("web"));
    Link_Product = makeAction(ActionList1, "Link_Product", tr("Product Page"), resourceIcon("web"));
    Link_Blog = makeAction(ActionList1, "Link_Blog", tr("Blog"), resourceIcon("web"));
    CheckVersion = makeAction(ActionList1, "CheckVersion", tr("Check Version"), resourceIcon("version"));
    for (auto *link : {Link_WIKI, Link_Product, Link_Blog})
        link->setToolTip(tr("Will open in the default browser"));

    // Commands whose work is not in the program yet stay visible but cannot be chosen.
    for (auto *pending : {Scan_Ports, Scan_MAC, Menu_Print, Menu_PrinterSetup, Send_eMail, CheckVersion})
        pending->setEnabled(false);

    // Scan_Ports, Scan_MAC, Send_eMail and CheckVersion are enabled again by connectPortScan,
    // connectMac and connectSharing; Print and Printer Setup stay disabled in the shown code.
    AdvPreviewMenu1 = new QMenu(this);
    AdvPreviewMenu1->setObjectName(QStringLiteral("AdvPreviewMenu1"));
    common::SetMenuHints(AdvPreviewMenu1);
    // Without this, Qt could merge a separator next to a section heading, and "Options" and "Check
    // Version" would lose the rules that set them apart.
    AdvPreviewMenu1->setSeparatorsCollapsible(false);
    AdvPreviewMenu1->addSection(tr("File"));
    AdvPreviewMenu1->addActions({Menu_Open, Menu_Save, Menu_SaveAs});
    AdvPreviewMenu1->addSection(tr("Scan"));
    AdvPreviewMenu1->addActions({Scan_Network, Scan_Ports, Scan_MAC});
    AdvPreviewMenu1->addSection(tr("Print"));
    AdvPreviewMenu1->addActions({Menu_Print, Menu_PrinterSetup});
    AdvPreviewMenu1->addSection(tr("Send"));
    AdvPreviewMenu1->addAction(Send_eMail);
    // "Options" and "Check Version" are entries by themselves: a rule sets them apart, no heading.
    AdvPreviewMenu1->addSeparator();
    AdvPreviewMenu1->addAction(Option_Options);
    AdvPreviewMenu1->addSection(tr("Help"));
    AdvPreviewMenu1->addActions({Help_Help, Help_About});
    AdvPreviewMenu1->addSection(tr("Web Links"));
    AdvPreviewMenu1->addActions({Link_WIKI, Link_Product, Link_Blog});
    AdvPreviewMenu1->addSeparator();
    AdvPreviewMenu1->addAction(CheckVersion);
    AdvPreviewMenu1->addSeparator();
    // The Exit action is created by the menu and owned by it, not by ActionList1, so the loop
    // below that adds the list's actions to the window leaves it out.
    ExitButton = AdvPreviewMenu1->addAction(resourceIcon("exit"), tr("Exit"));
    ExitButton->setObjectName(QStringLiteral("ExitButton"));

    // Shortcuts work while the menu is closed.
    for (auto *action : ActionList1->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
        addAction(action);
}

void TNetworkScannerForm::buildRibbon()
{
    // The window has no system frame, so the ribbon's own title bar, with its minimize, maximize
    // and close buttons, takes the place of one.
    ToolBarPager = new Ribbon(this);
    ToolBarPager->titleBar()->setTitle(windowTitle());
    setMenuWidget(ToolBarPager);

    MainMenuButton = new QToolButton(ToolBarPager->titleBar());
    MainMenuButton->setObjectName(QStringLiteral("MainMenuButton"));
    MainMenuButton->setIcon(resourceIcon("app"));
    MainMenuButton->setIconSize(QSize(20, 20));
    MainMenuButton->setFixedSize(34, 28);
    MainMenuButton->setText(tr("Application Menu"));
    MainMenuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    MainMenuButton->setAccessibleName(tr("Application Menu"));
    MainMenuButton->setFocusPolicy(Qt::StrongFocus);
    MainMenuButton->setMenu(AdvPreviewMenu1);
    // InstantPopup opens the menu on a plain click; the button has no action of its own.
    MainMenuButton->setPopupMode(QToolButton::InstantPopup);
    // The notes start empty; setGatewayHint later fills them with the gateway's address and MAC
    // while keeping this title.
    common::SetTitleNotesHint(MainMenuButton, QStringLiteral("Quorvane"), QString());
    ToolBarPager->titleBar()->leftArea()->addWidget(MainMenuButton);
    ToolBarPager->titleBar()->leftArea()->addSpacing(6);

    // Each quick-access toggle is checkable, so its click handler reads isChecked() after the
    // state has already flipped.
    auto quickToggle = [this](const char *name, const char *icon, const QString &title, const QString &notes) {
        auto *b = new QToolButton(ToolBarPager->titleBar());
        b->setObjectName(QLatin1String(name));
        b->setIcon(resourceIcon(icon));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(28, 28);
        b->setCheckable(true);
        b->setText(title);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setFocusPolicy(Qt::StrongFocus);
        common::SetTitleNotesHint(b, title, notes);
        ToolBarPager->titleBar()->leftArea()->addWidget(b);
        return b;
    };
    StayOnTopButton = quickToggle("StayOnTopButton", "pin", QStringLiteral("Stay On Top"),
                                  QStringLiteral("Keep the main windows on top of all other windows"));
    LockButton = quickToggle("LockButton", "lock", QStringLiteral("Lock Position"),
                             QStringLiteral("Lock window possition"));
    ShadowButton = quickToggle("ShadowButton", "shade", QStringLiteral("Shadow"),
                               QStringLiteral("You can select shadow style from options."));

    // "QRVN" is the main page's caption only until a report title replaces it through
    // showReportTitle.
    MainPage = ToolBarPager->addPage(QStringLiteral("MainPage"), QStringLiteral("QRVN"));
    ViewsPage = ToolBarPager->addPage(QStringLiteral("ViewsPage"), QStringLiteral("Views"));
    buildMainPage();
    buildViewsPage();

    // The indicator belongs to the ribbon but to no layout: FormResize positions it by hand on the
    // tab row, and raise keeps it above the pages.
    StatusIndicator = new ChangeIndicator(QStringLiteral("StatusIndicator"), QStringLiteral("IP List has changed"),
                                          ToolBarPager);
    StatusIndicator->setText(QStringLiteral("0"));
    StatusIndicator->setFixedHeight(17);
    StatusIndicator->setMinimumWidth(28);
    StatusIndicator->raise();
    // The indicator says how much changed; its menu (right click, or the menu key) says what.
    auto *whatChanged = new QAction(tr("What changed..."), StatusIndicator);
    whatChanged->setObjectName(QStringLiteral("WhatChangedAction"));
    StatusIndicator->addAction(whatChanged);
    StatusIndicator->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(whatChanged, &QAction::triggered, this, [this] { runCommand([this] { WhatChangedExecute(); }); });
    // The indicator's position depends on the ribbon's width and on its own width, so both changes
    // re-run FormResize.
    connect(ToolBarPager, &Ribbon::resized, this, [this] { FormResize(); });
    connect(StatusIndicator, &ChangeIndicator::textChanged, this, [this] { FormResize(); });

    auto *titleBar = ToolBarPager->titleBar();
    connect(titleBar->minimizeButton(), &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(titleBar->maximizeButton(), &QToolButton::clicked, this, [this] { toggleMaximized(); });
    connect(titleBar, &RibbonTitleBar::maximizeRequested, this, [this] { toggleMaximized(); });
    // close() goes through closeEvent and FormClose, which write the settings file and the MAC
    // library; the application menu's Exit does not.
    connect(titleBar->closeButton(), &QToolButton::clicked, this, [this] { close(); });
}

void TNetworkScannerForm::buildMainPage()
{
    // Network
    RibbonGroup *network = ToolBarPager->addGroup(MainPage, QStringLiteral("Network"));
    IPEdit = new QLineEdit(network);
    IPEdit->setObjectName(QStringLiteral("IPEdit"));
    IPEdit->setPlaceholderText(QStringLiteral("Enter network to scan"));
    IPEdit->setAlignment(Qt::AlignCenter);
    IPEdit->setFixedWidth(132);
    IPEdit->setAccessibleName(QStringLiteral("Network"));
    auto *ipLabel = new QLabel(tr("&Network"), network);
    ipLabel->setObjectName(QStringLiteral("IPEditLabel"));
    ipLabel->setBuddy(IPEdit);
    // Entries are appended by addHistoryEntry; its triggered signal is wired in connectCommands.
    HistoryPopup = new QMenu(this);
    HistoryPopup->setObjectName(QStringLiteral("HistoryPopup"));
    AdvGlowMenuButton3 = new RibbonButton(QStringLiteral("AdvGlowMenuButton3"), QStringLiteral("History"),
                                          resourceIcon("history"), RibbonButton::Small, network);
    AdvGlowMenuButton3->setDropDownMenu(HistoryPopup);
    // Stop sits under the network box, beside History and next to Scan Network: the ribbon has no
    // room for another large button.
    StopButton = new CompactButton(QStringLiteral("Stop"), network);
    StopButton->setObjectName(QStringLiteral("StopButton"));
    StopButton->setAccessibleName(QStringLiteral("Stop"));
    common::SetTitleNotesHint(StopButton, QStringLiteral("Stop"),
                              QStringLiteral("Stop the running scan and keep the hosts found"),
                              QKeySequence(Qt::Key_Escape));
    StopButton->setEnabled(false);
    auto *historyRow = new QWidget(network);
    auto *historyLayout = new QHBoxLayout(historyRow);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->setSpacing(4);
    historyLayout->addWidget(AdvGlowMenuButton3);
    historyLayout->addStretch(1);
    historyLayout->addWidget(StopButton);
    // The column stacks the label, the network box and the History/Stop row one under the other.
    network->addColumn({ipLabel, IPEdit, historyRow});

    // Actions
    RibbonGroup *actions = ToolBarPager->addGroup(MainPage, QStringLiteral("Actions"));
    NetworkScannerButton = new RibbonButton(QStringLiteral("NetworkScannerButton"), QStringLiteral("Scan Network"),
                                            resourceIcon("scan"), RibbonButton::Large, actions);
    common::SetTitleNotesHint(NetworkScannerButton, QStringLiteral("Scan Network"),
                              QStringLiteral("Start the network scan"), QKeySequence(Qt::Key_F5));
    actions->addWidget(NetworkScannerButton);

    DiscoverPopupMenu = new QMenu(this);
    DiscoverPopupMenu->setObjectName(QStringLiteral("DiscoverPopupMenu"));
    // Disabled here and enabled by connectPortScan once its command is wired.
    ManagementPortScanner = DiscoverPopupMenu->addAction(smallIcon(SmallIcon::Ports),
                                                         QStringLiteral("Management Port Scanner"));
    ManagementPortScanner->setObjectName(QStringLiteral("ManagementPortScanner"));
    ManagementPortScanner->setEnabled(false);
    RetrieveMACAddresses = DiscoverPopupMenu->addAction(smallIcon(SmallIcon::Mac),
                                                        QStringLiteral("Retrieve MAC Addresses"));
    RetrieveMACAddresses->setObjectName(QStringLiteral("RetrieveMACAddresses"));
    RetrieveMACAddresses->setEnabled(false);
    AdvGlowMenuButton2 = new RibbonButton(QStringLiteral("AdvGlowMenuButton2"), QStringLiteral("Discover"),
                                          resourceIcon("discover"), RibbonButton::Large, actions);
    AdvGlowMenuButton2->setDropDownMenu(DiscoverPopupMenu);
    common::SetTitleNotesHint(AdvGlowMenuButton2, QStringLiteral("Discover"),
                              QStringLiteral("Discover Network Information"));
    actions->addWidget(AdvGlowMenuButton2);

    // The initial checked states given here are replaced by the option store's values in
    // connectOptions.
    MACSlider = new RibbonSwitch(QStringLiteral("MACSlider"), QStringLiteral("Resolve MAC Addresses"), true, actions);
    PortSlider = new RibbonSwitch(QStringLiteral("PortSlider"), QStringLiteral("Port Scan"), false, actions);
    ReverseLookupSlider = new RibbonSwitch(QStringLiteral("ReverseLookupSlider"), QStringLiteral("Reverse DNS Lookup"),
                                           false, actions);
    // Each switch sits in a row with a label that shows the switch's hint title and focuses the
    // switch through its buddy.
    QList<QWidget *> switchRows;
    for (auto *s : {MACSlider, PortSlider, ReverseLookupSlider})
        switchRows.append(row(actions, {s, switchLabel(common::HintTitle(s), s, actions)}));
    actions->addColumn(switchRows);

    // Report Management
    RibbonGroup *reports = ToolBarPager->addGroup(MainPage, QStringLiteral("Report Management"));
    // The report items are filled in by setReportsMenu whenever the report controller announces a
    // new list.
    ReportsPopUp = new QMenu(this);
    ReportsPopUp->setObjectName(QStringLiteral("ReportsPopUp"));
    ReportsPopUpButton = new RibbonButton(QStringLiteral("ReportsPopUpButton"), QStringLiteral("Reports"),
                                          resourceIcon("reports"), RibbonButton::Small, reports);
    ReportsPopUpButton->setDropDownMenu(ReportsPopUp);
    StatisticsButton = new RibbonButton(QStringLiteral("StatisticsButton"), QStringLiteral("Statistics"),
                                        resourceIcon("statistics"), RibbonButton::Small, reports);
    AdvGlowButton1 = new RibbonButton(QStringLiteral("AdvGlowButton1"), QStringLiteral("Address Map"),
                                      resourceIcon("map"), RibbonButton::Small, reports);
    reports->addColumn({ReportsPopUpButton, StatisticsButton, AdvGlowButton1});
    ReportDetailsButton = new RibbonButton(QStringLiteral("ReportDetailsButton"), QStringLiteral("Report Details"),
                                           resourceIcon("details"), RibbonButton::Small, reports);
    SetReportTitleButton = new RibbonButton(QStringLiteral("SetReportTitleButton"), QStringLiteral("Set Report Title"),
                                            smallIcon(SmallIcon::ReportTitle), RibbonButton::Small, reports);
    // Ctrl+D is also bound to DevicesExecute, by a shortcut made in connectHistoryViews.
    DevicesButton = new RibbonButton(QStringLiteral("DevicesButton"), tr("Devices"), resourceIcon("devices"),
                                     RibbonButton::Small, reports);
    common::SetTitleNotesHint(DevicesButton, tr("Devices"), tr("Every device seen on this network, and since when"),
                              QKeySequence(Qt::CTRL | Qt::Key_D));
    reports->addColumn({ReportDetailsButton, SetReportTitleButton, DevicesButton});
    // Statistics and Address Map remain disabled until setSummaryWindows receives the matching
    // windows.
    for (auto *pending : {StatisticsButton, AdvGlowButton1})
        pending->setEnabled(false);
}

void TNetworkScannerForm::buildViewsPage()
{
    RibbonGroup *view = ToolBarPager->addGroup(ViewsPage, QStringLiteral("View Options"));
    GroupByPopUp = new QMenu(this);
    GroupByPopUp->setObjectName(QStringLiteral("GroupByPopUp"));
    GroupByDefault = GroupByPopUp->addAction(QStringLiteral("Default"));
    GroupByDefault->setObjectName(QStringLiteral("GroupByDefault"));
    GroupByType = GroupByPopUp->addAction(smallIcon(SmallIcon::DeviceType), QStringLiteral("Device Type"));
    GroupByType->setObjectName(QStringLiteral("GroupByType"));
    GroupByVendor = GroupByPopUp->addAction(smallIcon(SmallIcon::Mac), QStringLiteral("MAC OUI"));
    GroupByVendor->setObjectName(QStringLiteral("GroupByVendor"));
    GroupButton = new RibbonButton(QStringLiteral("GroupButton"), QStringLiteral("Group By"), resourceIcon("groupby"),
                                   RibbonButton::Large, view);
    GroupButton->setDropDownMenu(GroupByPopUp);
    view->addWidget(GroupButton);

    SecondLinePopUp = new QMenu(this);
    SecondLinePopUp->setObjectName(QStringLiteral("SecondLinePopUp"));
    DeviceType1 = SecondLinePopUp->addAction(smallIcon(SmallIcon::DeviceType), QStringLiteral("Device Type"));
    DeviceType1->setObjectName(QStringLiteral("DeviceType1"));
    MACAddress1 = SecondLinePopUp->addAction(smallIcon(SmallIcon::Mac), QStringLiteral("MAC Address"));
    MACAddress1->setObjectName(QStringLiteral("MACAddress1"));
    MACOUI1 = SecondLinePopUp->addAction(smallIcon(SmallIcon::Mac), QStringLiteral("MAC OUI"));
    MACOUI1->setObjectName(QStringLiteral("MACOUI1"));
    None1 = SecondLinePopUp->addAction(QStringLiteral("None"));
    None1->setObjectName(QStringLiteral("None1"));
    SecondLineButton = new RibbonButton(QStringLiteral("SecondLineButton"), QStringLiteral("Column as Note"),
                                        resourceIcon("note"), RibbonButton::Large, view);
    SecondLineButton->setDropDownMenu(SecondLinePopUp);
    view->addWidget(SecondLineButton);
    // The grouping and second-line choices are shown but cannot be chosen in the shown code.
    for (auto *pending : {GroupByDefault, GroupByType, GroupByVendor, DeviceType1, MACAddress1, MACOUI1, None1})
        pending->setEnabled(false);

    RibbonGroup *columns = ToolBarPager->addGroup(ViewsPage, QStringLiteral("Visible Columns"));
    VisibleColumnsCheckGroup = new CheckGroup(QStringLiteral("VisibleColumnsCheckGroup"),
                                              QStringLiteral("Visible Columns"), 3, columns);
    // The visible-columns group is filled in FormCreate once the columns exist; it is shown
    // disabled.
    VisibleColumnsCheckGroup->setEnabled(false);
    columns->addWidget(VisibleColumnsCheckGroup);
}

void TNetworkScannerForm::buildHostList()
{
    IPList = new HostListView(this);
    IPList->setObjectName(QStringLiteral("IPList"));
    IPList->setAccessibleName(tr("Host list"));
    IPList->setFrameShape(QFrame::NoFrame);
    // The view shows the workbench's host list, the same model every controller writes to.
    IPList->setHostModel(&m_bench->hostList());
    common::SetViewHints(IPList);
    setCentralWidget(IPList);
}

void TNetworkScannerForm::buildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setFixedHeight(StatusBarHeight);
    StatusBar->setContentsMargins(0, 0, 0, 0);
    // The object names given to the panels below (StatusPanel0, 1 and 2) are what these selectors
    // style.
    common::SetThemedStyleSheet(
        StatusBar,
        QStringLiteral(
            "QStatusBar { background: @statusBar; } QStatusBar::item { border: none; }"
            "#StatusPanel0 { background: @frame; color: @onFrameText; padding-left: 6px; }"
            "#StatusPanel1 { background: @statusText; color: @pageText; padding-left: 6px; }"
            "#StatusPanel2 { background: @progressTrack; color: @onFrameText; border: none; text-align: center; }"
            "#StatusPanel2::chunk { background: @progressChunk; }"));

    // Created without a parent: StatusPanels reparents caption, text and progress bar when it is
    // built.
    m_statusCaption = new QLabel(QStringLiteral("Status"));
    m_statusCaption->setObjectName(QStringLiteral("StatusPanel0"));
    // The caption panel is named by its text "Status"; the text panel by the message it shows.
    m_statusText = new StatusLabel;
    m_statusText->setObjectName(QStringLiteral("StatusPanel1"));
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("StatusPanel2"));
    m_progress->setAccessibleName(tr("Progress"));
    m_progress->setMinimum(0);
    // The bar starts with range 0..100 and value 0; "%p%" shows the position as a percentage of
    // the range.
    m_progress->setMaximum(m_progressMaximum);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    m_progress->setFormat(QStringLiteral("%p%"));
    auto *panels = new StatusPanels(m_statusCaption, m_statusText, m_progress, StatusBar);
    m_statusPanels = panels;
    // Stretch 1 gives the panels every pixel of the status bar, which StatusPanels then divides.
    StatusBar->addWidget(panels, 1);
    setStatusBar(StatusBar);
}

void TNetworkScannerForm::connectCommands()
{
    // Each command runs inside runCommand, so a QrvnError thrown in it ends in the error box.
    connect(Option_Options, &QAction::triggered, this, [this] { runCommand([this] { Option_OptionsExecute(); }); });
    connect(StatisticsButton, &QToolButton::clicked, this,
            [this] { runCommand([this] { showSecondaryWindow(m_statisticsWindow); }); });
    connect(AdvGlowButton1, &QToolButton::clicked, this,
            [this] { runCommand([this] { showSecondaryWindow(m_addressMapWindow); }); });
    connect(Help_Help, &QAction::triggered, this, [this] { runCommand([this] { Help_HelpExecute(); }); });
    connect(Help_About, &QAction::triggered, this, [this] { runCommand([this] { Help_AboutExecute(); }); });
    connect(Link_WIKI, &QAction::triggered, this,
            [this] { runCommand([this] { OpenWebPage(ServerNames::WikiUrl); }); });
    connect(Link_Product, &QAction::triggered, this,
            [this] { runCommand([this] { OpenWebPage(ServerNames::ProductUrl); }); });
    connect(Link_Blog, &QAction::triggered, this,
            [this] { runCommand([this] { OpenWebPage(ServerNames::BlogUrl); }); });
    connect(ExitButton, &QAction::triggered, this, [this] { runCommand([this] { ExitButtonClick(); }); });
    connect(StayOnTopButton, &QToolButton::clicked, this, [this] { runCommand([this] { StayOnTopButtonClick(); }); });
    connect(LockButton, &QToolButton::clicked, this, [this] { runCommand([this] { LockButtonClick(); }); });
    connect(ShadowButton, &QToolButton::clicked, this, [this] { runCommand([this] { ShadowButtonClick(); }); });
    connect(HistoryPopup, &QMenu::triggered, this,
            [this](QAction *entry) { runCommand([this, entry] { HistoryEntryClick(entry); }); });
    connect(NetworkScannerButton, &QToolButton::clicked, this,
            [this] { runCommand([this] { m_bench->scan().scanNetwork(); }); });
    connect(Scan_Network, &QAction::triggered, this, [this] { runCommand([this] { m_bench->scan().scanNetwork(); }); });
    // Stop is not wrapped in runCommand and reaches the scan controller directly.
    connect(StopButton, &QPushButton::clicked, this, [this] { m_bench->scan().stop(); });
    // The scan controller's running state drives the Stop button: enabled while a scan runs,
    // disabled otherwise.
    connect(&m_bench->scan(), &ScanController::runningChanged, StopButton, &QPushButton::setEnabled);
    // Esc stops a running scan; a menu or dialog that is open takes its Esc first.
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc clicks Stop only while it is enabled, so outside a scan the key does nothing here.
    connect(stop, &QShortcut::activated, StopButton, [this] {
        if (StopButton->isEnabled())
            StopButton->click();
    });
    // Enter in the network box scans the network typed there.
    connect(IPEdit, &QLineEdit::returnPressed, this, [this] { runCommand([this] { m_bench->scan().scanNetwork(); }); });
    connect(Menu_Open, &QAction::triggered, this, [this] { runCommand([this] { Menu_OpenExecute(); }); });
    connect(StatusIndicator, &ChangeIndicator::doubleClicked, this,
            [this] { runCommand([this] { StatusIndicatorDblClick(); }); });

    // Keyboard: F1 opens the help the hints point to; Alt+F the application menu; Alt+Q / Alt+V the pages.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 triggers the same action as the menu's Help entry, so it goes through that action's
    // connection and its runCommand.
    connect(help, &QShortcut::activated, Help_Help, &QAction::trigger);
    auto *appMenu = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
    connect(appMenu, &QShortcut::activated, MainMenuButton, &QToolButton::showMenu);
    auto *mainPage = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Q), this);
    connect(mainPage, &QShortcut::activated, this, [this] {
        // The tab bar takes focus after the page switch, so the arrow keys can move between pages
        // from there.
        ToolBarPager->pager()->setCurrentWidget(MainPage);
        ToolBarPager->pager()->tabBar()->setFocus(Qt::ShortcutFocusReason);
    });
    auto *viewsPage = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_V), this);
    connect(viewsPage, &QShortcut::activated, this, [this] {
        ToolBarPager->pager()->setCurrentWidget(ViewsPage);
        ToolBarPager->pager()->tabBar()->setFocus(Qt::ShortcutFocusReason);
    });
}

// Reports: saving, the Reports menu, title, details and files dropped on the window.
void TNetworkScannerForm::connectReports()
{
    // The report commands call the workbench's report controller directly; its questions come back
    // through the attached ReportDialogs.
    ReportController *reports = &m_bench->reports();
    connect(Menu_Save, &QAction::triggered, this,
            [this, reports] { runCommand([reports] { reports->Menu_SaveExecute(); }); });
    connect(Menu_SaveAs, &QAction::triggered, this,
            [this, reports] { runCommand([reports] { reports->Menu_SaveAsExecute(); }); });
    // The menu's triggered signal fires for every item, including "Compare with", which has its
    // own connection and no report name in its data, so it is skipped here.
    connect(ReportsPopUp, &QMenu::triggered, this, [this, reports](QAction *item) {
        if (item == CompareReportsAction)
            return;
        // The name comes from the item's data, not its text, whose "&" signs have been doubled for
        // display.
        const QString name = item->data().toString();
        runCommand([reports, name] { reports->ReportsMenuItemClick(name); });
    });
    connect(ReportDetailsButton, &QToolButton::clicked, this,
            [this, reports] { runCommand([reports] { reports->ReportDetailsButtonClick(); }); });
    // SetReportTitle wraps itself in runCommand, so it is connected directly here.
    connect(SetReportTitleButton, &QToolButton::clicked, this, [this] { SetReportTitle(); });
    connect(FileDragnDrop, &FileDropTarget::filesDropped, this, [this, reports](const QStringList &paths) {
        runCommand([reports, paths] { reports->FileDragnDropDrop(paths); });
    });
    // Each new report list rebuilds the menu; connectCompareReports adds a second slot on the same
    // signal that runs after this one.
    connect(reports, &ReportController::reportsMenuChanged, this, &TNetworkScannerForm::setReportsMenu);
    connect(reports, &ReportController::reopenDue, this,
            [this, reports] { runCommand([reports] { reports->reopenNetworkReport(); }); });
    connect(reports, &ReportController::titleShown, this, &TNetworkScannerForm::showReportTitle);
}

void TNetworkScannerForm::SetReportTitle()
{
    runCommand([this] { m_bench->reports().SetReportTitle(); });
}

void TNetworkScannerForm::setReportsMenu(const QStringList &names)
{
    // Clearing removes "Compare with" too; it is owned by the window, so it survives and is
    // appended again by the slot connectCompareReports connects.
    ReportsPopUp->clear();
    for (const QString &name : names) {
        // Captions are shown exactly: a "&" is not a keyboard accelerator.
        QString caption = name;
        auto *item = ReportsPopUp->addAction(smallIcon(SmallIcon::Report),
                                             caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The raw name is kept in the data for ReportsMenuItemClick.
        item->setData(name);
    }
}

void TNetworkScannerForm::showReportTitle(const QString &title)
{
    // A report without a title keeps the page's design caption: a tab needs a name to be reached.
    QString caption = title.isEmpty() ? QStringLiteral("QRVN") : title;
    // Only the main page's tab is renamed; "&" signs are doubled for the same reason as in the
    // Reports menu.
    ToolBarPager->pager()->setTabText(ToolBarPager->pager()->indexOf(MainPage),
                                      caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

// The ribbon's switches of the option table.
QList<QPair<RibbonSwitch *, bool settings::QrvnOptions::*>> TNetworkScannerForm::optionSwitches() const
{
    // Rows without a flag, and rows whose object name matches no switch among this window's
    // children, are left out; each pair links a switch to the option field it stands for.
    QList<QPair<RibbonSwitch *, bool settings::QrvnOptions::*>> switches;
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (!row.flag)
            continue;
        if (auto *sw = findChild<RibbonSwitch *>(QLatin1String(row.objectName)))
            switches.append({sw, row.flag});
    }
    return switches;
}

// The ribbon's switches are options: they write the store, and show what it holds.
void TNetworkScannerForm::connectOptions()
{
    // Each switch first shows the store's value, then writes every toggle back through the store's
    // update.
    for (const auto &[sw, field] : optionSwitches()) {
        sw->setChecked(m_bench->options().options().*field);
        // The init-capture copies the pointer to member into the lambda, since a structured
        // binding is captured that way here.
        connect(sw, &QAbstractButton::toggled, this, [this, field = field](bool on) {
            m_bench->options().update([&](settings::QrvnOptions &o) { o.*field = on; });
        });
    }
    // Changes from anywhere (this window, the options window) come back through optionsChanged,
    // which sets the switches again.
    connect(&m_bench->options(), &OptionsStore::changed, this, &TNetworkScannerForm::optionsChanged);
}

// A right click on a host row opens the host menu on that row: the view reports host-list
// positions whatever proxy orders the display, so the clicked row is the row acted on.
void TNetworkScannerForm::connectDeviceClassification()
{
    // The host menu gets the small icons and the status text through callbacks rather than a
    // pointer to this window.
    m_hostMenu = new MainIPListMenu(
        m_bench->hostList(), m_bench->macLibrary(), [this](int index) { return smallIcon(index); },
        [this](const QString &text) { setStatusText(text); }, this);
    connect(IPList, &HostListView::hostRowRightClicked, m_hostMenu, &MainIPListMenu::IPListRowRightClick);
    // The host menu's "Report Title" button asks as "Set Report Title" does.
    connect(m_hostMenu->ReportTitle, &QAction::triggered, this, [this] { SetReportTitle(); });
    // The host menu's Report Title entry is enabled once it has a handler.
    m_hostMenu->ReportTitle->setEnabled(true);
}

// The history's windows read the default history file of the program directory.
void TNetworkScannerForm::connectHistoryViews()
{
    // The button and the Ctrl+D shortcut both run DevicesExecute through runCommand.
    connect(DevicesButton, &QToolButton::clicked, this, [this] { runCommand([this] { DevicesExecute(); }); });
    auto *devices = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), this);
    connect(devices, &QShortcut::activated, this, [this] { runCommand([this] { DevicesExecute(); }); });
    connect(m_hostMenu->DeviceHistory, &QAction::triggered, this,
            [this] { runCommand([this] { DeviceHistoryExecute(); }); });
    // Device History is enabled once it is connected to DeviceHistoryExecute.
    m_hostMenu->DeviceHistory->setEnabled(true);
}

// The network box's text as a scan records it (any address of the network names it).
QString TNetworkScannerForm::historyNetwork() const
{
    // Written the one way a scan records it, a range too.
    const scan::RangeCheck check = scan::CheckScanText(networkText().trimmed());
    // Text that CheckScanText accepts is replaced by its normalised form, so the history key
    // matches what a scan recorded; anything else is passed on trimmed.
    return check.ok ? check.text : networkText().trimmed();
}

history::DatabaseLocation TNetworkScannerForm::historyLocation() const
{
    // A text the options cannot read leaves the default file: the options window said why.
    const history::LocationResult where = m_bench->history().location();
    // When the option's location cannot be resolved, the history file in the program directory is
    // used instead.
    if (where.ok)
        return where.location;
    history::DatabaseLocation fallback;
    fallback.path = history::DefaultHistoryPath(programDirectory());
    return fallback;
}

DevicesWindow *TNetworkScannerForm::devicesWindow() const
{
    return m_devicesWindow;
}

DeviceHistoryDialog *TNetworkScannerForm::deviceHistoryDialog() const
{
    return m_deviceHistory;
}

void TNetworkScannerForm::DevicesExecute()
{
    // Where the history option points now: it may have changed since the window was made.
    const history::DatabaseLocation location = historyLocation();
    // The window is made once and reused; its location and site are set again at each opening,
    // since the options may have changed since.
    if (!m_devicesWindow)
        m_devicesWindow = new DevicesWindow(location, this);
    m_devicesWindow->setLocation(location);
    const QString site = m_bench->options().options().siteName.trimmed();
    // An empty or all-blank site name is passed on as no site.
    m_devicesWindow->setSite(site.isEmpty() ? std::nullopt : std::optional<QString>(site));
    m_devicesWindow->showNetwork(historyNetwork());
}

void TNetworkScannerForm::DeviceHistoryExecute()
{
    // The row last chosen through the host menu gives the IP and MAC cells the dialog looks up.
    const hostlist::SelectedHostRow at = m_hostMenu->selectedRow();
    history::HostOfNetwork host;
    host.network = historyNetwork();
    host.address = m_bench->hostList().cell(at.group, at.row, Column::DeviceIp);
    host.mac = m_bench->hostList().cell(at.group, at.row, Column::Mac);
    const history::DatabaseLocation location = historyLocation();
    // Like the devices window, the dialog is made once and has its location refreshed at each use.
    if (!m_deviceHistory)
        m_deviceHistory = new DeviceHistoryDialog(location, this);
    m_deviceHistory->setLocation(location);
    m_deviceHistory->showHost(host);
}

void TNetworkScannerForm::optionsChanged(const settings::QrvnOptions &now, const settings::QrvnOptions &before)
{
    for (const auto &[sw, field] : optionSwitches()) {
        // The blocker keeps setChecked from emitting toggled, which would write the store again
        // from inside its own change notification.
        const QSignalBlocker block(sw);
        sw->setChecked(now.*field);
    }
    // "Show Ports" shows or hides the column at position 4 ("Time") when it changes; at start-up
    // every column is shown whatever it holds.
    if (now.showPorts != before.showPorts)
        m_presentation->setColumnWanted(4, now.showPorts);
    // "Show Subtypes" shows or hides the "Sub Type" column the same way.
    if (now.showSubtypes != before.showSubtypes)
        m_presentation->setColumnWanted(m_bench->hostList().ColumnIndex(Column::SubType), now.showSubtypes);
    // The theme is applied only when it actually changed, not at every option change.
    if (now.theme != before.theme)
        settings::ApplyTheme(now.theme);
}

// "eMail" and "Check Version": the sharing controller owns both commands and their dialogs. Each
// is available when its engine was handed in.
void TNetworkScannerForm::connectSharing()
{
    // The sharing controller reads the host list and uses this window; its e-mail and version
    // commands exist only when the sharing engine provides them.
    m_sharingController = new SharingController(m_bench->engines().sharing, m_bench->hostList(), *this, this);
    // The e-mail's title line: the current report's title, read when the command runs.
    m_sharingController->setReportTitleSource([this] { return m_bench->reports().current().title; });
    // The menu entries follow what the controller can do, replacing the disabled state
    // buildApplicationMenu set.
    Send_eMail->setEnabled(m_sharingController->canSendEmail());
    CheckVersion->setEnabled(m_sharingController->canCheckVersion());
    connect(Send_eMail, &QAction::triggered, this,
            [this] { runCommand([this] { m_sharingController->Send_eMailExecute(); }); });
    connect(CheckVersion, &QAction::triggered, this,
            [this] { runCommand([this] { m_sharingController->CheckVersionExecute(); }); });
}

// --- MAC addresses and vendors ----------------------------------------------------------------

void TNetworkScannerForm::connectMac()
{
    // The Discover menu entry and the application menu entry run the same MAC retrieval.
    for (QAction *retrieve : {RetrieveMACAddresses, Scan_MAC}) {
        retrieve->setEnabled(true);
        connect(retrieve, &QAction::triggered, this,
                [this] { runCommand([this] { m_bench->mac().retrieveMacAddresses(); }); });
    }
}

void TNetworkScannerForm::showColumn(const QString &caption)
{
    // A caption the host list does not know gives -1, and nothing is shown.
    const int column = m_bench->hostList().ColumnIndex(caption);
    if (column >= 0)
        m_presentation->setColumnWanted(column, true);
}

// Tab moves through the window in reading order: application button, quick-access bar, pages and
// their controls, change indicator, host list, caption buttons.
void TNetworkScannerForm::setTabOrderOfControls()
{
    // The order follows the ribbon from left to right, then the visible-columns checkboxes, the
    // change indicator, the host list and the caption buttons.
    QList<QWidget *> order = {MainMenuButton,
                              StayOnTopButton,
                              LockButton,
                              ShadowButton,
                              ToolBarPager->pager()->tabBar(),
                              IPEdit,
                              AdvGlowMenuButton3,
                              StopButton,
                              NetworkScannerButton,
                              AdvGlowMenuButton2,
                              MACSlider,
                              PortSlider,
                              ReverseLookupSlider,
                              ReportsPopUpButton,
                              StatisticsButton,
                              AdvGlowButton1,
                              ReportDetailsButton,
                              SetReportTitleButton,
                              DevicesButton,
                              GroupButton,
                              SecondLineButton};
    // The checkboxes exist only after FormCreate has filled the group, which is why this runs from
    // FormCreate and not from the constructor.
    for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i)
        order.append(VisibleColumnsCheckGroup->item(i));
    order += {StatusIndicator, IPList, ToolBarPager->titleBar()->minimizeButton(),
              ToolBarPager->titleBar()->maximizeButton(), ToolBarPager->titleBar()->closeButton()};
    // Consecutive pairs are chained: setTabOrder(a, b), then (b, c), and so on to the last widget.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void TNetworkScannerForm::runCommand(const std::function<void()> &fn)
{
    // The shared RunCommand runs fn and turns what it throws into the error box owned by this
    // window.
    common::RunCommand(this, fn);
}

// --- Start-up, activation, resize, close ----------------------------------------------------

void TNetworkScannerForm::FormCreate()
{
    // The settings list comes first; it is applied once the columns it names exist.
    const settings::SettingsFileRead settingsFile = settings::ReadSettingsFile(m_bench->engines().settings.directory);
    // The program version is read once here; the About box reads it again when shown.
    m_programVersion = common::GetProgramVersion();
    ToolBarPager->pager()->setCurrentIndex(0);
    m_firstActivation = true;

    // Host list columns, and one visible-columns entry per column except the grouping column.
    m_bench->hostList().setColumns(hostlist::StandardColumns());
    // Any earlier entries are removed so each FormCreate starts from an empty group.
    while (VisibleColumnsCheckGroup->count() > 0)
        VisibleColumnsCheckGroup->removeItem(0);
    for (int i = 0; i < m_bench->hostList().columnTotal(); ++i)
        VisibleColumnsCheckGroup->addItem(m_bench->hostList().ColumnCaption(i));
    // The first entry, the grouping column, is removed: checkbox i then stands for host-list
    // column i + 1.
    VisibleColumnsCheckGroup->removeItem(0);
    showVisibleColumns();
    setTabOrderOfControls();

    // The settings file was read before anything else but is applied only now, once the columns it
    // names exist.
    applySettings(settingsFile);

    // The header draws its icons from the same small icon list the menus use.
    IPList->setHeaderIcons(m_smallIcons);

    // Without a local-address callback the network is derived from an empty string.
    IPEdit->setText(
        scan::NetworkOf(m_bench->engines().scan.localAddress ? m_bench->engines().scan.localAddress() : QString()));
    // The session keeps the starting network text and starts with no report loaded.
    m_bench->session().setStartupNetwork(IPEdit->text());
    m_bench->session().setReportLoaded(false);
    // Start-up does not wait for the gateway: it arrives through the event loop.
    m_bench->scan().startGatewayDiscovery();
    m_bench->reports().RefreshReportsMenu();

    // The first layout of the status panels and the change indicator happens here, with the window
    // at its design size.
    FormResize();
}

bool TNetworkScannerForm::event(QEvent *e)
{
    // Every activation passes through here, but FormActivate acts only on the first.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TNetworkScannerForm::FormActivate()
{
    if (!m_firstActivation)
        return;
    // The flag is cleared before the queued call, so later activations do not queue another
    // reopen.
    m_firstActivation = false;
    // The stored report of this network opens after the activation has been handled (its load
    // may ask the user), and once the gateway's MAC that names it is known.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The report controller waits while gateway discovery runs, at most
            // GatewayWaitForReopen, before reopening the stored report of the network.
            m_bench->reports().awaitGatewayForReopen([this] { return m_bench->scan().isDiscoveringGateway(); },
                                                     GatewayWaitForReopen);
        },
        Qt::QueuedConnection);
}

void TNetworkScannerForm::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The Qt base resize runs first, so the status bar has its new width when FormResize reads it.
    FormResize();
}

void TNetworkScannerForm::FormResize()
{
    // The cast is to StatusPanels, the only widget buildStatusBar stores here; before
    // buildStatusBar the pointer is null and the status panels are skipped.
    if (auto *panels = static_cast<StatusPanels *>(m_statusPanels))
        panels->setTextWidth(StatusBar->width() - StatusTextMargin);
    if (StatusIndicator) {
        StatusIndicator->adjustSize();
        // Centred on the tab row: a row at 30 that is 24 pixels high with a 17-pixel indicator
        // gives 30 + (24 - 17) / 2 = 33, since integer division drops the half.
        const int top = ToolBarPager->tabRowTop() + (ToolBarPager->tabRowHeight() - StatusIndicator->height()) / 2;
        // Right-aligned on the ribbon: width 700 with a 28-pixel indicator places it at 700 - 28 -
        // 26 = 646.
        StatusIndicator->move(ToolBarPager->width() - StatusIndicator->width() - IndicatorRightGap, top);
    }
}

bool TNetworkScannerForm::isShaded() const
{
    // The shaded state is kept by the workbench's session, not by the window.
    return m_bench->session().isShaded();
}

bool TNetworkScannerForm::FormCanResize() const
{
    return !m_bench->session().isShaded();
}

void TNetworkScannerForm::closeEvent(QCloseEvent *e)
{
    FormClose();
    // The close is always accepted: failed writes in FormClose are shown but never stop the window
    // from closing.
    e->accept();
}

void TNetworkScannerForm::FormClose()
{
    // The settings file first, then the MAC library. A write that fails is shown and the close
    // goes on: neither failure stops the other write.
    runCommand([this] { saveSettingsFile(); });
    // SaveMacLibrary is not wrapped in runCommand: it shows its own error box from the error text
    // returned by save().
    SaveMacLibrary();
}

// Written at every close, changed or not. A failure is shown and the close goes on; the old
// file stays as it was.
void TNetworkScannerForm::SaveMacLibrary()
{
    // An empty returned string means the file was written.
    const QString error = m_bench->macLibrary().save(MacLibrary::filePath(m_bench->programDirectory()));
    if (!error.isEmpty())
        common::ShowErrorBox(this, error);
}

void TNetworkScannerForm::toggleMaximized()
{
    // A shaded window can be neither maximised nor restored from the title bar.
    if (!FormCanResize())
        return;
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

// --- Status bar -----------------------------------------------------------------------------

void TNetworkScannerForm::setStatusText(const QString &text)
{
    // Each message replaces the one before; the text panel keeps no list.
    m_statusText->showMessage(text);
}

QString TNetworkScannerForm::statusText() const
{
    return m_statusText->text();
}

void TNetworkScannerForm::setProgressMaximum(int maximum)
{
    // QProgressBar clears itself when its value falls outside a new range; the bar keeps showing
    // where the last operation ended instead.
    // A maximum of 0 would turn the bar into a busy indicator; it shows an empty bar instead.
    m_progressMaximum = qMax(0, maximum);
    // The current value is read before the range changes; it is then clamped to the new maximum.
    // For example, position 80 under a new maximum of 50 becomes 50, and under a new maximum of 0
    // the range is 0..1 and the value 0.
    const int position = m_progress->value();
    m_progress->setRange(0, qMax(1, m_progressMaximum));
    m_progress->setValue(qBound(0, position, m_progressMaximum));
}

void TNetworkScannerForm::setProgressPosition(int position)
{
    // The clamp uses the stored maximum, not the bar's range: with a maximum of 0 the bar's range
    // is 0..1 but the position stays at 0.
    m_progress->setValue(qBound(0, position, m_progressMaximum));
}

int TNetworkScannerForm::progressMaximum() const
{
    return m_progressMaximum;
}

int TNetworkScannerForm::progressPosition() const
{
    return m_progress->value();
}

void TNetworkScannerForm::setTaskbarProgress(int maximum, int position)
{
    // The maximum is always passed on; a negative position leaves the taskbar's position as it
    // was.
    m_taskbar->setMaximum(maximum);
    if (position >= 0)
        m_taskbar->setPosition(position);
}

// --- Window commands ------------------------------------------------------------------------

void TNetworkScannerForm::addHistoryEntry(const QString &caption)
{
    QString shown = caption;
    // The shown text has "&" doubled so it is not taken as an accelerator; the data keeps the
    // caption as written.
    auto *entry = HistoryPopup->addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    entry->setData(caption);
}

QStringList TNetworkScannerForm::historyEntries() const
{
    QStringList captions;
    // Captions come from the entries' data, so they read as written, without the doubled "&".
    for (auto *entry : HistoryPopup->actions())
        captions.append(entry->data().toString());
    return captions;
}

void TNetworkScannerForm::selectHost(const QString &address)
{
    const int column = m_bench->hostList().ColumnIndex(Column::DeviceIp);
    // A DeviceIp column at position 0, or one the host list does not know (-1), leaves the
    // selection unchanged.
    if (column < 1)
        return;
    for (int g = 0; g < m_bench->hostList().groupCount(); ++g) {
        for (int i = 0; i < m_bench->hostList().groupRowCount(g); ++i) {
            const hostlist::HostRow &cells = m_bench->hostList().row(g, i);
            // The address is compared with the row's cell at column - 1.
            if (cells.value(column - 1) != address)
                continue;
            // The host-list index is mapped to the view's own index; a row the view does not show
            // gives an invalid index, and the search stops there without selecting anything.
            const QModelIndex shown = IPList->fromHostIndex(
                m_bench->hostList().index(i, column, m_bench->hostList().index(g, 0)));
            if (!shown.isValid())
                return;
            IPList->setCurrentIndex(shown);
            IPList->scrollTo(shown);
            // Only the first matching row is selected; the window is brought forward and the list
            // takes focus.
            raise();
            activateWindow();
            IPList->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TNetworkScannerForm::HistoryEntryClick(QAction *entry)
{
    // The chosen entry only fills the network box; the scan starts when the user asks for it.
    IPEdit->setText(entry->data().toString());
}

// --- What the scan shows ---------------------------------------------------------------------

QString TNetworkScannerForm::networkText() const
{
    return IPEdit->text();
}

void TNetworkScannerForm::setNetworkText(const QString &text)
{
    IPEdit->setText(text);
}

void TNetworkScannerForm::setChangeIndicator(const QString &text)
{
    // The indicator is made visible whenever a scan sets its text.
    StatusIndicator->setVisible(true);
    StatusIndicator->setText(text);
}

void TNetworkScannerForm::setGatewayHint(const QString &address, const QString &mac)
{
    // The hint keeps the button's current title and replaces only its notes with the gateway text.
    common::SetTitleNotesHint(MainMenuButton, common::HintTitle(MainMenuButton), scan::GatewayHintText(address, mac));
}

void TNetworkScannerForm::notify(const QString &title, const QString &text)
{
    common::Notify(title, text);
}

void TNetworkScannerForm::showError(const QString &message)
{
    common::ShowErrorBox(this, message);
}

bool TNetworkScannerForm::isWaitingForUser() const
{
    // Any open modal widget anywhere in the application counts as waiting for the user.
    return QApplication::activeModalWidget() != nullptr;
}

void TNetworkScannerForm::WhatChangedExecute()
{
    // Until the scan has ended (the hosts that ignore ping are decided after the sweep) the list
    // holds only part of its changes.
    if (m_bench->scan().isRunning()) {
        // While a scan runs, the gate's busy message goes to the status text and no comparison is
        // shown.
        setStatusText(m_bench->gate().busyMessage());
        return;
    }
    // The hosts as they were when the last scan started are compared with a snapshot of the list
    // as it is now.
    showWhatChanged(tr("Since the last scan started"),
                    hostlist::CompareHosts(m_bench->scan().hostsBeforeLastScan(),
                                           hostlist::SnapshotOf(m_bench->hostList())));
}

void TNetworkScannerForm::showWhatChanged(const QString &heading, const QList<hostlist::HostChange> &changes)
{
    // One dialog is made and reused; both the change indicator and report comparison fill it.
    if (!WhatChanged)
        WhatChanged = new WhatChangedDialog(this);
    WhatChanged->showChanges(heading, changes);
    WhatChanged->show();
    WhatChanged->raise();
    WhatChanged->activateWindow();
}

// "Compare with…" follows the stored reports in the Reports menu, which is rebuilt after every
// save: it is put back each time the report items are.
void TNetworkScannerForm::connectCompareReports()
{
    // Disabled until a report list with at least one name arrives.
    CompareReportsAction = new QAction(QStringLiteral("Compare with\u2026"), this);
    CompareReportsAction->setObjectName(QStringLiteral("CompareReportsAction"));
    CompareReportsAction->setEnabled(false);
    // Runs after setReportsMenu for the same signal, so the separator and the entry land below the
    // report items just added.
    connect(&m_bench->reports(), &ReportController::reportsMenuChanged, this, [this](const QStringList &names) {
        ReportsPopUp->addSeparator();
        ReportsPopUp->addAction(CompareReportsAction);
        CompareReportsAction->setEnabled(!names.isEmpty());
    });
    connect(CompareReportsAction, &QAction::triggered, this,
            [this] { runCommand([this] { CompareReportsExecute(); }); });
}

void TNetworkScannerForm::CompareReportsExecute()
{
    // The comparer reads stored reports from the storage directory, and gets the list on show,
    // with the network box's text, through a callback called when the comparison needs it.
    auto comparer = std::make_unique<ReportComparer>(m_bench->reports().storageDirectory(), [this] {
        return reports::ListOnShowForComparison(m_bench->hostList(), IPEdit->text());
    });
    auto *dialog = new CompareReportsDialog(std::move(comparer), this);
    // The dialog deletes itself when closed, so each "Compare with" builds a fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A report that cannot be read, or a pair of two networks, shows the error box and leaves
    // the list and the files as they were.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        runCommand([this, dialog] {
            const reports::ReportComparison result = dialog->comparison();
            // The error is thrown so that runCommand shows it in the error box; the list and the
            // files are left untouched.
            if (!result.error.isEmpty())
                throw QrvnError(result.error);
            showWhatChanged(result.heading, result.changes);
        });
    });
    // open() shows the dialog window-modally and returns at once; the result arrives through
    // accepted.
    dialog->open();
}

void TNetworkScannerForm::StatusIndicatorDblClick()
{
    // A double click starts a new gateway discovery; its result arrives later, as at start-up.
    m_bench->scan().startGatewayDiscovery();
}

void TNetworkScannerForm::Option_OptionsExecute()
{
    showSecondaryWindow(m_optionsWindow);
}

void TNetworkScannerForm::showSecondaryWindow(QWidget *window)
{
    if (!window)
        return;
    // A hidden window is centred on this one before it shows; one already visible keeps the place
    // the user gave it.
    if (!window->isVisible())
        window->move(frameGeometry().center() - window->rect().center());
    window->show();
    window->raise();
    window->activateWindow();
}

// A report chosen here is taken as a report dropped on the window is.
void TNetworkScannerForm::Menu_OpenExecute()
{
    // The file dialog is made once and reused; its fileSelected connection is made only at that
    // first creation.
    if (!OpenReportDialog) {
        OpenReportDialog = new QFileDialog(this, tr("Open Report"));
        OpenReportDialog->setObjectName(QStringLiteral("OpenReportDialog"));
        OpenReportDialog->setFileMode(QFileDialog::ExistingFile);
        OpenReportDialog->setAcceptMode(QFileDialog::AcceptOpen);
        OpenReportDialog->setNameFilters({tr("Reports (*.qrvn)"), tr("All files (*)")});
        connect(OpenReportDialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
            runCommand([this, path] { m_bench->reports().FileDragnDropDrop({path}); });
        });
    }
    // The directory is reset at each opening, so the dialog always starts in the report storage
    // directory.
    OpenReportDialog->setDirectory(m_bench->reports().storageDirectory());
    OpenReportDialog->open();
}

void TNetworkScannerForm::Help_HelpExecute()
{
    OpenWebPage(ServerNames::HelpUrl);
}

void TNetworkScannerForm::OpenWebPage(const char *url)
{
    // The URL constants are Latin-1 text and are opened with the desktop's default handler.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(url)));
}

void TNetworkScannerForm::Help_AboutExecute()
{
    // The version is read again at each showing and put into the footer.
    AboutDialog->setFooter(tr("Version: ") + common::GetProgramVersion());
    AboutDialog->execute();
}

void TNetworkScannerForm::ExitButtonClick()
{
    // Ends the program at once: nothing is written on this path.
    QCoreApplication::exit(0);
}

void TNetworkScannerForm::StayOnTopButtonClick()
{
    // Changing a window flag hides the window, so a window that was visible is shown again
    // afterwards.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTopButton->isChecked());
    if (wasVisible)
        show();
}

void TNetworkScannerForm::LockButtonClick()
{
    // The title bar refuses to move the window while the lock button is checked.
    ToolBarPager->titleBar()->setMoveLocked(LockButton->isChecked());
}

void TNetworkScannerForm::ShadowButtonClick()
{
    // Shading happens only when the button turns on while not shaded, unshading only when it turns
    // off while shaded, so a repeated state does nothing.
    if (ShadowButton->isChecked() && !m_bench->session().isShaded()) {
        // A maximised window is shaded at its normal size and maximised again when unshaded. The
        // window system reports the normal size only after it has restored it, so it is taken from
        // the normal geometry Qt keeps.
        m_shadedFromMaximized = isMaximized();
        const QSize size = m_shadedFromMaximized ? normalGeometry().size() : this->size();
        if (m_shadedFromMaximized)
            showNormal();
        // The remembered height includes the frame: a client height of 550 with 30 pixels of frame
        // is stored as 580, and unshading subtracts the same frame again.
        m_rememberedHeight = size.height() + (frameGeometry().height() - height());
        // The fixed size keeps the width and uses the full-shadow height or the normal shaded
        // height, depending on the option.
        setFixedSize(size.width(), m_bench->options().options().fullShadow ? FullShadedHeight : ShadedHeight);
        m_bench->session().setShaded(true);
    } else if (!ShadowButton->isChecked() && m_bench->session().isShaded()) {
        m_bench->session().setShaded(false);
        // Clearing both limits removes the fixed size that shading set, before the old height is
        // restored.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width(), m_rememberedHeight - (frameGeometry().height() - height()));
        // A window shaded from maximised is maximised again once its normal height is back.
        if (m_shadedFromMaximized)
            showMaximized();
        m_shadedFromMaximized = false;
    }
}

// --- Management port scan ---------------------------------------------------------------------

void TNetworkScannerForm::connectPortScan()
{
    // The Discover menu entry and the application menu's Ports entry run the same management port
    // scan.
    for (QAction *command : {ManagementPortScanner, Scan_Ports}) {
        command->setEnabled(true);
        connect(command, &QAction::triggered, this,
                [this] { runCommand([this] { m_bench->ports().ManagementPortScannerClick(); }); });
    }
}

void TNetworkScannerForm::showPortsColumn()
{
    // The ports column is shown through the same lookup by caption that showColumn uses for the
    // MAC controller.
    showColumn(Column::Ports);
}
