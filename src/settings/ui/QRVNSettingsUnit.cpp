/*
 * Builds and runs the options window: a frameless window with its own title bar over five tab
 * pages, whose controls edit the shared OptionsStore. Each control writes its own field through
 * OptionsStore::update. Every store change comes back through showOptions, which redraws all
 * controls with their signals blocked so nothing is written twice. Check boxes and spin boxes are
 * matched to option fields through OptionTable by object name, so the pages must be built before
 * the form binds or shows them. The port page shows a sorted copy of the stored port list, with
 * each row tagged by its entry's position in the stored list; removal and sorting work through
 * those positions.
 */
#include "settings/ui/QRVNSettingsUnit.h"

#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Palette.h"
#include "common/ui/Ribbon.h"
#include "common/ui/ThemedStyle.h"
#include "devices/DeviceTypes.h"
#include "devices/MacLibrary.h"
#include "devices/ui/MACLibraryList.h"
#include "history/PasswordFile.h"
#include "mac/OuiDownload.h"
#include "ports/ManagementPorts.h"
#include "scan/SweepEngine.h"
#include "settings/OptionTable.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/Retranslator.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace settings;

namespace {

// The object name set here is what flagBoxes matches against OptionTable rows. For a box that a
// row names, the initial state holds only until showOptions sets the stored value.
QCheckBox *check(const char *name, const QString &caption, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(on);
    return box;
}

QGroupBox *group(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A grouped list: one top-level group item holding the entries.
QTreeWidget *groupedList(const char *name, const QStringList &columns, const QString &groupCaption, QWidget *parent)
{
    // The single top-level item is the parent every row hangs under. showPorts and RemovePortClick
    // reach it as topLevelItem(0), so it must stay the only top-level item.
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(true);
    list->setAlternatingRowColors(true);
    list->setAccessibleName(groupCaption);
    auto *groupItem = new QTreeWidgetItem(list, {groupCaption});
    groupItem->setFirstColumnSpanned(true);
    QFont bold = groupItem->font(0);
    bold.setBold(true);
    groupItem->setFont(0, bold);
    // Enabled but not selectable, so extended selection and the Remove action never pick up the
    // group row itself.
    groupItem->setFlags(Qt::ItemIsEnabled);
    groupItem->setExpanded(true);
    return list;
}

} // namespace

TQRVNOptionsForm::TQRVNOptionsForm(OptionsStore &options, Session &session, MacLibrary &macLibrary, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_options(options), m_session(session),
      m_macLibrary(macLibrary)
{
    common::InitQuorvaneResources();
    setObjectName(QStringLiteral("QRVNOptionsForm"));
    setWindowTitle(QStringLiteral("QRVN Options"));
    // Closing or hiding this window does not end the program, even when it is the last window
    // shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The @-prefixed words stand for theme colours. The object names in the sheet must match the
    // ones the page builders set.
    common::SetThemedStyleSheet(
        this,
        QStringLiteral("TQRVNOptionsForm { background: @frame; }"
                       "#OptionsPager::pane { background: @page; border: none; }"
                       "#GeneralPage, #DeviceTypesPage, #PortScannerPage, #MACLibraryPage, #HistoryPage"
                       " { background: @page; color: @pageText; }"
                       "#OptionsPager > QTabBar { background: @frame; }"
                       "#OptionsPager > QTabBar::tab { color: @onFrameText; background: transparent;"
                       " border: none; padding: 4px 12px 5px 12px; margin-left: 2px; }"
                       "#OptionsPager > QTabBar::tab:selected { background: @selectedTab; color: @selectedTabText; }"
                       "#OptionsPager > QTabBar::tab:disabled { color: @frameDisabled; }"
                       "#OptionsPager > QTabBar::tab:hover:!selected:!disabled"
                       " { background: @frameHover; }"));

    auto *layout = new QVBoxLayout(this);
    // A one-pixel margin on the left, right and bottom lets the @frame background show as a border
    // around the pages.
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);

    OptionsHeader = new RibbonTitleBar(this);
    OptionsHeader->setObjectName(QStringLiteral("OptionsHeader"));
    OptionsHeader->setTitle(QStringLiteral("QRVN Options"));
    OptionsHeader->minimizeButton()->hide();
    OptionsHeader->maximizeButton()->hide();
    common::SetThemedStyleSheet(
        OptionsHeader,
        QStringLiteral(
            "#OptionsHeader { background: @frame; } #RibbonTitle { color: @onFrameText; font-weight: 600; }"
            "QToolButton { border: none; background: transparent; }"
            " QToolButton:focus { background: @frameHover; } QToolButton:hover { background: @closeHover; }"));
    // The close button and Escape both hide the window rather than destroy it, so the form and its
    // state survive until it is next shown.
    connect(OptionsHeader->closeButton(), &QToolButton::clicked, this, &QWidget::hide);
    layout->addWidget(OptionsHeader);

    OptionsPager = new QTabWidget(this);
    OptionsPager->setObjectName(QStringLiteral("OptionsPager"));
    OptionsPager->setDocumentMode(true);
    OptionsPager->setAccessibleName(QStringLiteral("QRVN Options"));
    // The pages are built before anything looks up their controls. numberBoxes and flagBoxes find
    // controls by object name, and the connections below dereference the member pointers the
    // builders set.
    GeneralPage = buildGeneralPage();
    DeviceTypesPage = buildDeviceTypesPage();
    PortScannerPage = buildPortScannerPage();
    MACLibraryPage = buildMACLibraryPage();
    HistoryPage = buildHistoryPage();
    OptionsPager->addTab(GeneralPage, QStringLiteral("General"));
    OptionsPager->addTab(DeviceTypesPage, QStringLiteral("Device Types"));
    OptionsPager->addTab(PortScannerPage, QStringLiteral("Port Scanner"));
    OptionsPager->addTab(MACLibraryPage, QStringLiteral("MAC Library"));
    OptionsPager->addTab(HistoryPage, QStringLiteral("History"));
    // The Device Types tab is shown but cannot be opened.
    OptionsPager->setTabEnabled(OptionsPager->indexOf(DeviceTypesPage), false);
    layout->addWidget(OptionsPager, 1);
    // RefreshCheck exists only once buildGeneralPage has run, so focus is handed to it from here.
    setFocusProxy(RefreshCheck);

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);

    // Keeps the level label in step while the slider moves. showOptions blocks the slider's
    // signals, so it calls updateLevelLabel itself.
    connect(MACOUILevel, &QSlider::valueChanged, this, [this] { updateLevelLabel(); });
    // showOptions runs before bindControls, so filling the controls with stored values cannot
    // reach the store through any binding.
    showOptions(m_options.options());
    bindControls();
    loadMacLibrary();
    // The shading uses "Full Shadow" when it starts: changing it meanwhile would mean nothing.
    FullShadowCheck->setEnabled(!m_session.isShaded());
    connect(&m_session, &Session::shadedChanged, this, [this](bool shaded) { FullShadowCheck->setEnabled(!shaded); });
    // Runs after binding, but fillLanguages blocks the combo's signals, so the initial selection
    // does not switch the language.
    fillLanguages(TranslationDirectory(QCoreApplication::applicationDirPath()));

    resize(DesignWidth, DesignHeight);
}

// The spin boxes of the option table's numbers.
QList<QPair<QSpinBox *, int QrvnOptions::*>> TQRVNOptionsForm::numberBoxes() const
{
    QList<QPair<QSpinBox *, int QrvnOptions::*>> boxes;
    // Walks OptionTable in order and keeps the rows that carry an int member pointer and whose
    // object name matches a spin box. Rows without such a widget are skipped without notice. The
    // search runs anew at each call.
    for (const OptionRow &row : OptionTable) {
        if (!row.number)
            continue;
        // findChild searches all descendants, so boxes inside group boxes on any page are found.
        if (auto *box = findChild<QSpinBox *>(QLatin1String(row.objectName)))
            boxes.append({box, row.number});
    }
    return boxes;
}

// The check boxes of the option table's flags; the other flags are shown elsewhere (the ribbon).
QList<QPair<QCheckBox *, bool QrvnOptions::*>> TQRVNOptionsForm::flagBoxes() const
{
    QList<QPair<QCheckBox *, bool QrvnOptions::*>> boxes;
    // Same walk as numberBoxes, for rows with a bool member pointer and a matching check box.
    for (const OptionRow &row : OptionTable) {
        if (!row.flag)
            continue;
        if (auto *box = findChild<QCheckBox *>(QLatin1String(row.objectName)))
            boxes.append({box, row.flag});
    }
    return boxes;
}

// The wait's floor and factor mean something only with the adaptive wait on.
void TQRVNOptionsForm::showAdaptiveWait()
{
    AdaptiveFloorSpin->setEnabled(AdaptiveWaitCheck->isChecked());
    AdaptiveFactorSpin->setEnabled(AdaptiveWaitCheck->isChecked());
}

void TQRVNOptionsForm::bindControls()
{
    // Each lambda copies its member pointer in the init-capture, so the pointer stays valid after
    // the loop, and it writes that one field through update. The store's changed signal then
    // redraws the whole form through showOptions.
    for (const auto &[box, field] : flagBoxes()) {
        connect(box, &QCheckBox::toggled, this,
                [this, field = field](bool on) { m_options.update([&](QrvnOptions &o) { o.*field = on; }); });
    }
    for (const auto &[box, field] : numberBoxes()) {
        connect(box, &QSpinBox::valueChanged, this,
                [this, field = field](int value) { m_options.update([&](QrvnOptions &o) { o.*field = value; }); });
    }
    connect(AdaptiveWaitCheck, &QCheckBox::toggled, this, [this] { showAdaptiveWait(); });
    // The slider writes the level on every step, including while it is being dragged.
    connect(MACOUILevel, &QSlider::valueChanged, this,
            [this](int level) { m_options.update([&](QrvnOptions &o) { o.vendorGroupingLevel = level; }); });
    // Only the index is stored; no theme is applied from this form.
    connect(ThemeComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_options.update([&](QrvnOptions &o) { o.theme = index; }); });
    connect(LanguageComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { LanguageComboBoxChange(index); });
    // A text goes into the store when its editing ends, not at every key: the database opens
    // once, at the next scan, with the whole text.
    // The database field shows no password: one typed into it is taken, else the password field's,
    // else the one the database had.
    connect(HistoryDatabaseEdit, &QLineEdit::editingFinished, this, [this] {
        m_options.update([&](QrvnOptions &o) {
            const QString text = HistoryDatabaseEdit->text().trimmed();
            // DatabaseTextWithoutPassword changes the text only when the text holds a password, so
            // a difference means the user typed a password into the database field.
            if (history::DatabaseTextWithoutPassword(text) != text)
                o.historyDatabase = text;
            else if (!HistoryPasswordEdit->text().isEmpty())
                o.historyDatabase = history::DatabaseTextWithPassword(text, HistoryPasswordEdit->text());
            else
                o.historyDatabase = history::DatabaseTextWithPassword(
                    text, history::ParseDatabaseLocation(o.historyDatabase).location.password);
        });
    });
    connect(HistoryPasswordEdit, &QLineEdit::editingFinished, this, [this] {
        // An empty field stands for the placeholder's "unchanged": the stored password stays as it
        // is.
        if (HistoryPasswordEdit->text().isEmpty())
            return;
        m_options.update([&](QrvnOptions &o) {
            // The password is joined to the stored database text, not to what the database edit
            // currently holds.
            o.historyDatabase = history::DatabaseTextWithPassword(o.historyDatabase, HistoryPasswordEdit->text());
        });
    });
    // These fields store their text trimmed, and only when editing ends.
    const QList<QPair<QLineEdit *, QString QrvnOptions::*>> texts = {
        {SiteNameEdit, &QrvnOptions::siteName}, {AlertAddressEdit, &QrvnOptions::alertEmailAddress}};
    for (const auto &[edit, field] : texts) {
        connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, field = field] {
            m_options.update([&](QrvnOptions &o) { o.*field = edit->text().trimmed(); });
        });
    }
    connect(KeepDaysSpin, &QSpinBox::valueChanged, this,
            [this](int days) { m_options.update([&](QrvnOptions &o) { o.keepDays = days; }); });
    // Every store change, including those this form makes, redraws every control.
    connect(&m_options, &OptionsStore::changed, this, [this](const QrvnOptions &now) { showOptions(now); });
}

// Shows the store's values without echoing them back into it.
void TQRVNOptionsForm::showOptions(const QrvnOptions &o)
{
    // Each QSignalBlocker lives only for one widget's update, so setting the stored value does not
    // fire that widget's binding and write the value back.
    for (const auto &[box, field] : flagBoxes()) {
        const QSignalBlocker block(box);
        box->setChecked(o.*field);
    }
    for (const auto &[box, field] : numberBoxes()) {
        const QSignalBlocker block(box);
        box->setValue(o.*field);
    }
    // Runs after the adaptive-wait box is set, because it reads that box's state; with signals
    // blocked, the box's toggled handler did not run.
    showAdaptiveWait();
    {
        const QSignalBlocker block(MACOUILevel);
        MACOUILevel->setValue(o.vendorGroupingLevel);
    }
    updateLevelLabel();
    {
        const QSignalBlocker block(ThemeComboBox);
        // An index outside the list shows no entry selected.
        ThemeComboBox->setCurrentIndex(o.theme >= 0 && o.theme < ThemeComboBox->count() ? o.theme : -1);
    }
    // The database edit shows the stored text without its password; the password field is never
    // filled from the store.
    for (const auto &[edit, text] :
         {std::pair{HistoryDatabaseEdit, history::DatabaseTextWithoutPassword(o.historyDatabase)},
          std::pair{SiteNameEdit, o.siteName}, std::pair{AlertAddressEdit, o.alertEmailAddress}}) {
        const QSignalBlocker block(edit);
        // setText runs only when the trimmed text differs. QLineEdit::setText moves the cursor and
        // clears undo history, so an edit whose trimmed text already matches, such as one with
        // trailing spaces, is left as typed.
        if (edit->text().trimmed() != text)
            edit->setText(text);
    }
    {
        const QSignalBlocker block(KeepDaysSpin);
        KeepDaysSpin->setValue(o.keepDays);
    }
    AlertAddressEdit->setEnabled(o.alertByEmail);
    // Kept so that showVendorListState can retranslate the label on a language change without the
    // options at hand.
    m_vendorListPresent = o.vendorListPresent;
    showVendorListState();
    // The port list is rebuilt on every store change.
    showPorts(o.managementPorts);
}

void TQRVNOptionsForm::showPorts(const QList<ports::PortEntry> &ports)
{
    // Rows are shown in order while the list keeps the order the scan walks: each row remembers
    // its entry's position there.
    QList<ports::PortEntry> sorted = ports;
    // With no column chosen (negative), the rows show ascending by column 0, which matches the
    // header's initial indicator.
    ports::SortPortEntries(sorted, m_portSortColumn >= 0 ? m_portSortColumn : 0,
                           m_portSortColumn >= 0 && m_portSortDescending);
    // taken marks stored positions already given to a row, so equal entries get distinct
    // positions. For stored [A, B, A] sorted to [A, A, B], the rows get positions 0, 2 and 1.
    QList<bool> taken(ports.size(), false);
    auto positionOf = [&](const ports::PortEntry &entry) {
        for (qsizetype i = 0; i < ports.size(); ++i) {
            if (!taken[i] && ports.at(i) == entry) {
                taken[i] = true;
                return i;
            }
        }
        return qsizetype(-1);
    };

    QTreeWidgetItem *group = PortList->topLevelItem(0);
    // The selection is remembered by port text because the items are about to be deleted. After
    // the rebuild, every row whose port matches a remembered one is selected again.
    const QStringList selected = [&] {
        QStringList texts;
        for (const QTreeWidgetItem *item : PortList->selectedItems())
            texts.append(item->text(0));
        return texts;
    }();
    // takeChildren detaches the old rows and qDeleteAll frees them; the group item itself stays.
    qDeleteAll(group->takeChildren());
    for (const ports::PortEntry &entry : std::as_const(sorted)) {
        auto *item = new QTreeWidgetItem(group, {entry.value(0), entry.value(1)});
        // The stored-list position that RemovePortClick uses to drop entries.
        item->setData(0, Qt::UserRole, qlonglong(positionOf(entry)));
        item->setSelected(selected.contains(entry.value(0)));
    }
    group->setExpanded(true);
    // The removal controls follow the restored selection.
    updatePortActions();
}

QWidget *TQRVNOptionsForm::buildHistoryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("HistoryPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setVerticalSpacing(6);

    RecordScansCheck = check("RecordScansCheck", QStringLiteral("Record every scan"), true, page);
    RecordScansCheck->setToolTip(QStringLiteral("Keep every finished scan in the history database: when each device "
                                                "was first and last seen, its addresses and names."));
    RecordScansCheck->setAccessibleDescription(RecordScansCheck->toolTip());

    // A line edit with its label as buddy (Alt+letter) and the label's words as its accessible name.
    auto edit = [&](const char *name, const QString &label, const QString &accessible, int row) {
        auto *field = new QLineEdit(page);
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(accessible);
        auto *caption = new QLabel(label, page);
        caption->setBuddy(field);
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row, 1);
        return field;
    };
    // The check box spans both columns; rows 1 to 7 put a caption in column 0 and its field in
    // column 1.
    grid->addWidget(RecordScansCheck, 0, 0, 1, 2);
    HistoryDatabaseEdit = edit("HistoryDatabaseEdit", QStringLiteral("&Database"), QStringLiteral("Database"), 1);
    HistoryDatabaseEdit->setPlaceholderText(QStringLiteral("QRVNHistory.sqlite in the program folder"));
    HistoryDatabaseEdit->setToolTip(QStringLiteral("A file, or postgresql://user@host/database to share one "
                                                   "inventory between sites; empty: the file shown."));
    HistoryDatabaseEdit->setAccessibleDescription(HistoryDatabaseEdit->toolTip());
    HistoryPasswordEdit = edit("HistoryPasswordEdit", QStringLiteral("&Password"), QStringLiteral("Password"), 2);
    // The field is never filled back from the store, and its placeholder tells the user that an
    // empty field keeps the stored password.
    HistoryPasswordEdit->setEchoMode(QLineEdit::Password);
    HistoryPasswordEdit->setPlaceholderText(QStringLiteral("unchanged"));
    HistoryPasswordEdit->setToolTip(QStringLiteral("The PostgreSQL database's password. It is kept in PostgreSQL's "
                                                   "password file (PGPASSFILE or ~/.pgpass), never in the settings."));
    HistoryPasswordEdit->setAccessibleDescription(HistoryPasswordEdit->toolTip());
    SiteNameEdit = edit("SiteNameEdit", QStringLiteral("&Site name"), QStringLiteral("Site name"), 3);

    KeepDaysSpin = new QSpinBox(page);
    KeepDaysSpin->setObjectName(QStringLiteral("KeepDaysSpin"));
    // The minimum, 0, shows as the special value text "forever".
    KeepDaysSpin->setRange(0, 36500);
    KeepDaysSpin->setSpecialValueText(QStringLiteral("forever"));
    KeepDaysSpin->setAccessibleName(QStringLiteral("Keep scans for (days)"));
    auto *keepLabel = new QLabel(QStringLiteral("&Keep scans for (days)"), page);
    keepLabel->setBuddy(KeepDaysSpin);
    grid->addWidget(keepLabel, 4, 0);
    grid->addWidget(KeepDaysSpin, 4, 1, Qt::AlignLeft);

    NewDevicesAlertCheck = check("NewDevicesAlertCheck", QStringLiteral("Tell me about new devices"), false, page);
    NewDevicesAlertCheck->setToolTip(QStringLiteral("A desktop notification when a scan finds a device never seen "
                                                    "on that network before."));
    NewDevicesAlertCheck->setAccessibleDescription(NewDevicesAlertCheck->toolTip());
    NewDevicesMailCheck = check("NewDevicesMailCheck", QStringLiteral("Send an e-mail about new devices"), false, page);
    grid->addWidget(NewDevicesAlertCheck, 5, 0, 1, 2);
    grid->addWidget(NewDevicesMailCheck, 6, 0, 1, 2);
    AlertAddressEdit = edit("AlertAddressEdit", QStringLiteral("&E-mail address"),
                            QStringLiteral("E-mail address for alerts"), 7);
    // Column 1 takes the spare width and row 8, below the last field, takes the spare height, so
    // the fields keep to the top.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
    // The tab order follows the rows from top to bottom.
    QWidget::setTabOrder(RecordScansCheck, HistoryDatabaseEdit);
    QWidget::setTabOrder(HistoryDatabaseEdit, HistoryPasswordEdit);
    QWidget::setTabOrder(HistoryPasswordEdit, SiteNameEdit);
    QWidget::setTabOrder(SiteNameEdit, KeepDaysSpin);
    QWidget::setTabOrder(KeepDaysSpin, NewDevicesAlertCheck);
    QWidget::setTabOrder(NewDevicesAlertCheck, NewDevicesMailCheck);
    QWidget::setTabOrder(NewDevicesMailCheck, AlertAddressEdit);
    return page;
}

QWidget *TQRVNOptionsForm::buildGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("GeneralPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(10, 8, 10, 8);
    columns->setSpacing(10);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    RefreshCheck = check("RefreshCheck", QStringLiteral("Always Refresh List"), false, page);
    TimeScanCheck = check("TimeScanCheck", QStringLiteral("Scan Every 1 Minute"), false, page);
    ThoroughCheck = check("ThoroughCheck", QStringLiteral("Thorough Scan"), false, page);
    AltScanCheck = check("AltScanCheck", QStringLiteral("Alternate Port Scan Method"), false, page);
    AlwaysScanPortsCheck = check("AlwaysScanPortsCheck", QStringLiteral("Always Scan Ports"), false, page);
    ExitButtonCheck = check("ExitButtonCheck", QStringLiteral("Exit Button Terminates Application"), false, page);
    ArpOnlyCheck = check("ArpOnlyCheck", QStringLiteral("List hosts that ignore ping"), false, page);
    ArpOnlyCheck->setToolTip(QStringLiteral("After a scan, also list the hosts of this network that answered ARP "
                                            "but not ping; their Time reads \"ARP only\"."));
    ArpOnlyCheck->setAccessibleDescription(ArpOnlyCheck->toolTip());
    DeviceNamesCheck = check("DeviceNamesCheck", QStringLiteral("Ask devices for their names"), true, page);
    DeviceNamesCheck->setToolTip(QStringLiteral("After a scan, ask the hosts for the names they give themselves "
                                                "(mDNS, NetBIOS, UPnP) and suggest their device types."));
    DeviceNamesCheck->setAccessibleDescription(DeviceNamesCheck->toolTip());
    for (auto *box : {RefreshCheck, TimeScanCheck, ThoroughCheck, AltScanCheck, AlwaysScanPortsCheck, ExitButtonCheck,
                      ArpOnlyCheck, DeviceNamesCheck})
        left->addWidget(box);

    // The sweep's pace and its wait for answers.
    SweepGroup = group("SweepGroup", QStringLiteral("Sweep"), page);
    auto *sweep = new QGridLayout(SweepGroup);
    sweep->setVerticalSpacing(3);
    // Sweep spin boxes are children of SweepGroup; their object names are what numberBoxes matches
    // against OptionTable.
    auto spin = [this](const char *name, int low, int high, int step, const QString &accessibleName) {
        auto *box = new QSpinBox(SweepGroup);
        box->setObjectName(QLatin1String(name));
        box->setRange(low, high);
        box->setSingleStep(step);
        box->setAccessibleName(accessibleName);
        return box;
    };
    // Bounded by SweepOptions' MinRate and MaxRate, and stepping 1000 at a time.
    SweepRateSpin = spin("SweepRateSpin", scan::SweepOptions::MinRate, scan::SweepOptions::MaxRate, 1000,
                         QStringLiteral("Echo requests per second"));
    auto *rateLabel = new QLabel(tr("Echo &requests per second"), SweepGroup);
    rateLabel->setBuddy(SweepRateSpin);
    AdaptiveWaitCheck = check("AdaptiveWaitCheck", QStringLiteral("Adaptive wait"), false, SweepGroup);
    AdaptiveWaitCheck->setToolTip(QStringLiteral("Wait for the remaining addresses only a multiple of the slowest "
                                                 "answer seen, rather than the full time-out."));
    AdaptiveWaitCheck->setAccessibleDescription(AdaptiveWaitCheck->toolTip());
    // The floor can go no higher than the echo client's default time-out.
    AdaptiveFloorSpin = spin("AdaptiveFloorSpin", 0, IcmpEchoClient::DefaultTimeoutMs, 100,
                             QStringLiteral("Wait at least (ms)"));
    auto *floorLabel = new QLabel(tr("Wait at &least (ms)"), SweepGroup);
    floorLabel->setBuddy(AdaptiveFloorSpin);
    AdaptiveFactorSpin = spin("AdaptiveFactorSpin", 1, scan::SweepOptions::MaxAdaptiveFactor, 1,
                              QStringLiteral("Times the slowest answer"));
    auto *factorLabel = new QLabel(tr("&Times the slowest answer"), SweepGroup);
    factorLabel->setBuddy(AdaptiveFactorSpin);
    sweep->addWidget(rateLabel, 0, 0);
    sweep->addWidget(SweepRateSpin, 0, 1);
    sweep->addWidget(AdaptiveWaitCheck, 1, 0, 1, 2);
    sweep->addWidget(floorLabel, 2, 0);
    sweep->addWidget(AdaptiveFloorSpin, 2, 1);
    sweep->addWidget(factorLabel, 3, 0);
    sweep->addWidget(AdaptiveFactorSpin, 3, 1);
    left->addSpacing(4);
    left->addWidget(SweepGroup);

    MACGroup = group("MACGroup", QStringLiteral("MAC"), page);
    auto *macLayout = new QVBoxLayout(MACGroup);
    GetMACManufacturers = check("GetMACManufacturers", QStringLiteral("Resolve Manufacturer's"), false, MACGroup);
    OUIPresentLabel = new QLabel(QStringLiteral("OUI List Not Present"), MACGroup);
    OUIPresentLabel->setObjectName(QStringLiteral("OUIPresentLabel"));
    // Texts this window makes itself are translated here, at every change of language.
    OUIPresentLabel->setProperty("qrvnKeepText", true);
    // Stays disabled until setOuiDownload hands the form a download controller.
    GetUOIListButton = new QPushButton(QStringLiteral("Get MAC OUI List"), MACGroup);
    GetUOIListButton->setObjectName(QStringLiteral("GetUOIListButton"));
    GetUOIListButton->setEnabled(false);
    macLayout->addWidget(GetMACManufacturers);
    macLayout->addWidget(OUIPresentLabel);
    macLayout->addWidget(GetUOIListButton, 0, Qt::AlignLeft);
    left->addSpacing(4);
    left->addWidget(MACGroup);
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    AppearanceGroup = group("AppearanceGroup", QStringLiteral("Appearance"), page);
    auto *appearance = new QGridLayout(AppearanceGroup);
    appearance->setVerticalSpacing(3);
    ThemeComboBox = new QComboBox(AppearanceGroup);
    ThemeComboBox->setObjectName(QStringLiteral("ThemeComboBox"));
    // Filled from Themes in list order, so a combo index equals a theme index and is stored as
    // o.theme unchanged.
    for (const ThemeEntry &theme : Themes)
        ThemeComboBox->addItem(theme.caption);
    // Set before bindControls connects the combo, so this selection writes nothing; showOptions
    // later shows the stored theme.
    ThemeComboBox->setCurrentIndex(0);
    auto *themeLabel = new QLabel(tr("&Theme"), AppearanceGroup);
    themeLabel->setBuddy(ThemeComboBox);
    ThemeComboBox->setAccessibleName(QStringLiteral("Theme"));
    SubTypesCheckBox = check("SubTypesCheckBox", QStringLiteral("Show Subtypes"), false, AppearanceGroup);
    FullShadowCheck = check("FullShadowCheck", QStringLiteral("Full Shadow"), false, AppearanceGroup);
    removeoldresults = check("removeoldresults", QStringLiteral("Do not remove results of a previous scan"), true,
                             AppearanceGroup);
    ShowPortsCheck = check("ShowPortsCheck", QStringLiteral("Show Ports"), false, AppearanceGroup);
    appearance->addWidget(themeLabel, 0, 0);
    appearance->addWidget(ThemeComboBox, 0, 1);
    appearance->addWidget(SubTypesCheckBox, 1, 0, 1, 2);
    appearance->addWidget(FullShadowCheck, 2, 0, 1, 2);
    appearance->addWidget(removeoldresults, 3, 0, 1, 2);
    appearance->addWidget(ShowPortsCheck, 4, 0, 1, 2);
    appearance->setColumnStretch(1, 1);
    right->addWidget(AppearanceGroup);

    MACOUIGroupingGroup = group("MACOUIGroupingGroup", QStringLiteral("MAC OUI Grouping"), page);
    MACOUIGroupingGroup->setToolTip(QStringLiteral("The higher the level the most manufacturer names will be grouped. "
                                                   "The algorithm used is the Levenshtein distance."));
    MACOUIGroupingGroup->setToolTipDuration(common::HintHideTime);
    MACOUIGroupingGroup->setAccessibleDescription(MACOUIGroupingGroup->toolTip());
    auto *grouping = new QGridLayout(MACOUIGroupingGroup);
    grouping->setVerticalSpacing(3);
    MACOUIGrouping = check("MACOUIGrouping", QStringLiteral("Activate Grouping"), false, MACOUIGroupingGroup);
    MACOUILevel = new QSlider(Qt::Horizontal, MACOUIGroupingGroup);
    MACOUILevel->setObjectName(QStringLiteral("MACOUILevel"));
    // Levels run from 0 to 10, one per page step; the start value 3 holds until showOptions sets
    // the stored level.
    MACOUILevel->setRange(0, 10);
    MACOUILevel->setValue(3);
    MACOUILevel->setPageStep(1);
    MACOUILevel->setTickPosition(QSlider::TicksBelow);
    MACOUILevelLabel = new QLabel(MACOUIGroupingGroup);
    MACOUILevelLabel->setObjectName(QStringLiteral("MACOUILevelLabel"));
    MACOUILevelLabel->setProperty("qrvnKeepText", true);
    MACOUILevel->setProperty("qrvnKeepText", true);
    MACOUILevelLabel->setMinimumWidth(55);
    grouping->addWidget(MACOUIGrouping, 0, 0, 1, 2);
    grouping->addWidget(MACOUILevel, 1, 0);
    grouping->addWidget(MACOUILevelLabel, 1, 1);
    right->addWidget(MACOUIGroupingGroup);
    // Needs both the slider and its label, so it runs after both exist; the label then reads
    // "Level: 3" before translation.
    updateLevelLabel();

    auto *languageRow = new QHBoxLayout;
    LanguageComboBox = new QComboBox(page);
    LanguageComboBox->setObjectName(QStringLiteral("LanguageComboBox"));
    LanguageComboBox->setAccessibleName(QStringLiteral("Language"));
    auto *languageLabel = new QLabel(tr("&Language"), page);
    languageLabel->setBuddy(LanguageComboBox);
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(LanguageComboBox, 1);
    right->addLayout(languageRow);
    right->addStretch(1);
    columns->addLayout(right, 1);
    return page;
}

QWidget *TQRVNOptionsForm::buildDeviceTypesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("DeviceTypesPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    DeviceTypesTree = new QTreeWidget(page);
    DeviceTypesTree->setObjectName(QStringLiteral("DeviceTypesTree"));
    DeviceTypesTree->setHeaderLabels({QStringLiteral("Device Type")});
    DeviceTypesTree->setAccessibleName(QStringLiteral("Device Types"));
    // One top-level item per device type, with that type's subtypes as its children.
    for (const devices::DeviceType &type : devices::DeviceTypes()) {
        auto *item = new QTreeWidgetItem(DeviceTypesTree, {type.caption});
        for (const devices::DeviceSubtype &subtype : type.subtypes)
            new QTreeWidgetItem(item, {subtype.caption});
    }
    layout->addWidget(DeviceTypesTree);
    return page;
}

QWidget *TQRVNOptionsForm::buildPortScannerPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PortScannerPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    PortList = groupedList("PortList", {QStringLiteral("Port"), QStringLiteral("Description")},
                           QStringLiteral("Management Ports"), page);
    PortList->setColumnWidth(0, 90);
    // Extended selection lets several ports be removed at once.
    PortList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Until the user sorts by a column, the page shows the ports by number.
    PortList->header()->setSortIndicatorShown(true);
    PortList->header()->setSortIndicator(0, Qt::AscendingOrder);
    RemovePortAction = new QAction(tr("Remove"), PortList);
    RemovePortAction->setObjectName(QStringLiteral("RemovePortAction"));
    // WidgetShortcut limits Delete to the port list itself, so the key still deletes text in the
    // line edits.
    RemovePortAction->setShortcut(QKeySequence::Delete);
    RemovePortAction->setShortcutContext(Qt::WidgetShortcut);
    RemovePortAction->setToolTip(tr("Remove the selected ports from the list"));
    connect(RemovePortAction, &QAction::triggered, this, [this] { RemovePortClick(); });
    PortList->addAction(RemovePortAction);
    // ActionsContextMenu shows the widget's actions, here Remove, on a right click.
    PortList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(PortList, &QTreeWidget::itemSelectionChanged, this, [this] { updatePortActions(); });
    layout->addWidget(PortList, 1);

    auto *entry = new QHBoxLayout;
    PortEdit = new QLineEdit(page);
    PortEdit->setObjectName(QStringLiteral("PortEdit"));
    PortEdit->setPlaceholderText(QStringLiteral("Port Number"));
    PortEdit->setAccessibleName(QStringLiteral("Port"));
    PortEdit->setMaximumWidth(90);
    auto *portLabel = new QLabel(tr("&Port"), page);
    portLabel->setBuddy(PortEdit);
    DescriptionEdit = new QLineEdit(page);
    DescriptionEdit->setObjectName(QStringLiteral("DescriptionEdit"));
    DescriptionEdit->setPlaceholderText(QStringLiteral("Port Description"));
    DescriptionEdit->setAccessibleName(QStringLiteral("Description"));
    auto *descriptionLabel = new QLabel(tr("&Description"), page);
    descriptionLabel->setBuddy(DescriptionEdit);
    AddPortButton = new QPushButton(QStringLiteral("Add Port"), page);
    AddPortButton->setObjectName(QStringLiteral("AddPortButton"));
    connect(AddPortButton, &QPushButton::clicked, this, [this] { AddPortButtonClick(); });
    RemovePortButton = new QPushButton(tr("Remove Port"), page);
    RemovePortButton->setObjectName(QStringLiteral("RemovePortButton"));
    RemovePortButton->setAccessibleName(tr("Remove Port"));
    RemovePortButton->setToolTip(tr("Remove the selected ports from the list (Del)"));
    RemovePortButton->setAccessibleDescription(RemovePortButton->toolTip());
    // The button only triggers the action, so both share one removal path and one enabled state.
    connect(RemovePortButton, &QPushButton::clicked, RemovePortAction, &QAction::trigger);
    // Return in either box adds the port, as the button does.
    connect(PortEdit, &QLineEdit::returnPressed, this, [this] { AddPortButtonClick(); });
    connect(DescriptionEdit, &QLineEdit::returnPressed, this, [this] { AddPortButtonClick(); });
    // A header click sorts the stored list itself through PortListHeaderClick, not just the view.
    PortList->header()->setSectionsClickable(true);
    connect(PortList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { PortListHeaderClick(column); });
    entry->addWidget(portLabel);
    entry->addWidget(PortEdit);
    entry->addSpacing(8);
    entry->addWidget(descriptionLabel);
    entry->addWidget(DescriptionEdit, 1);
    entry->addWidget(AddPortButton);
    entry->addWidget(RemovePortButton);
    layout->addLayout(entry);
    setTabOrder(PortList, PortEdit);
    setTabOrder(PortEdit, DescriptionEdit);
    setTabOrder(DescriptionEdit, AddPortButton);
    setTabOrder(AddPortButton, RemovePortButton);
    // Sets the starting state: nothing is selected yet, so both removal controls start disabled.
    updatePortActions();
    return page;
}

void TQRVNOptionsForm::AddPortButtonClick()
{
    // AddPort gets the current stored list and both raw texts. Its outcome carries either the new
    // list or a title and message explaining why nothing was added.
    ports::AddPortOutcome outcome = ports::AddPort(m_options.options().managementPorts, PortEdit->text(),
                                                   DescriptionEdit->text());
    if (!outcome.added) {
        // A refused entry changes nothing, and the typed texts stay in place for correction.
        common::Notify(outcome.title, outcome.message);
        return;
    }
    // A list the user sorted stays sorted; otherwise the new entry stays at the top.
    ports::SortPortEntries(outcome.ports, m_portSortColumn, m_portSortDescending);
    // The store's change signal redraws the list through showOptions.
    m_options.update([&](QrvnOptions &o) { o.managementPorts = outcome.ports; });
}

void TQRVNOptionsForm::updatePortActions()
{
    // Returns early until both removal controls exist.
    if (!RemovePortAction || !RemovePortButton)
        return;
    const bool any = !PortList->selectedItems().isEmpty();
    RemovePortAction->setEnabled(any);
    RemovePortButton->setEnabled(any);
}

// Removes the selected entries; the row below the last removed one takes the selection, so the
// Delete key can walk down the list.
void TQRVNOptionsForm::RemovePortClick()
{
    const QList<QTreeWidgetItem *> selected = PortList->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem *group = PortList->topLevelItem(0);
    QSet<qsizetype> positions;
    int below = -1;
    // Positions come from each row's UserRole, so removal works on the stored order whatever the
    // display order. below ends one past the lowest selected row on screen: with rows 2 and 4
    // selected, it is 5.
    for (QTreeWidgetItem *item : selected) {
        positions.insert(item->data(0, Qt::UserRole).toLongLong());
        below = std::max(below, group->indexOfChild(item) + 1);
    }
    const QTreeWidgetItem *next = below < group->childCount() ? group->child(below) : nullptr;
    // The following row is remembered by its port text, because the update below rebuilds every
    // row and frees the items.
    const QString nextPort = next ? next->text(0) : QString();
    QList<ports::PortEntry> ports;
    const QList<ports::PortEntry> &now = m_options.options().managementPorts;
    // Keeps the stored entries whose positions were not selected, in their stored order.
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (!positions.contains(i))
            ports.append(now.at(i));
    }
    // Cleared first so that showPorts, which rebuilds after the update, restores no earlier
    // selection by port text.
    PortList->clearSelection();
    m_options.update([&](QrvnOptions &o) { o.managementPorts = ports; });
    // Else the row above the first removed one: the list keeps a selection while it has rows.
    QTreeWidgetItem *focus = nullptr;
    // When several rows share that port text, the last match wins.
    for (int i = 0; i < group->childCount() && !nextPort.isEmpty(); ++i)
        if (group->child(i)->text(0) == nextPort)
            focus = group->child(i);
    if (!focus && group->childCount() > 0)
        focus = group->child(group->childCount() - 1);
    if (focus) {
        PortList->setCurrentItem(focus);
        focus->setSelected(true);
    }
}

// The list is what the scan walks and the settings store: sorting it reorders the entries.
void TQRVNOptionsForm::PortListHeaderClick(int column)
{
    // Clicking the sorted column again flips the direction, and any other column starts ascending.
    // Clicking column 1 twice gives descending; clicking column 0 next gives ascending.
    m_portSortDescending = column == m_portSortColumn && !m_portSortDescending;
    m_portSortColumn = column;
    PortList->header()->setSortIndicatorShown(true);
    PortList->header()->setSortIndicator(column, m_portSortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QList<ports::PortEntry> ports = m_options.options().managementPorts;
    ports::SortPortEntries(ports, column, m_portSortDescending);
    m_options.update([&](QrvnOptions &o) { o.managementPorts = ports; });
    showPorts(m_options.options().managementPorts); // the display order changes even if the list does not
}

QWidget *TQRVNOptionsForm::buildMACLibraryPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("MACLibraryPage"));
    page->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    // The leading :: names the class, since the member of the same name hides it inside this
    // class.
    MACLibraryList = new ::MACLibraryList(m_macLibrary, page);
    layout->addWidget(MACLibraryList);
    return page;
}

// A missing or empty file gives an empty library. A file that cannot be read is reported and
// left alone: the library will not overwrite it at close.
void TQRVNOptionsForm::loadMacLibrary()
{
    // An empty return means the load succeeded.
    const QString error = m_macLibrary.load(MacLibrary::filePath(common::ProgramDirectory()));
    if (!error.isEmpty())
        common::ShowErrorBox(this, error);
}

void TQRVNOptionsForm::setOuiDownload(OuiDownloadController *download)
{
    // Without a controller, the button stays disabled and unconnected.
    if (!download)
        return;
    // The label follows the options alone: the download writes the presence there.
    connect(GetUOIListButton, &QPushButton::clicked, this,
            [this, download] { common::RunCommand(this, [download] { download->download(); }); });
    GetUOIListButton->setEnabled(true);
}

void TQRVNOptionsForm::changeEvent(QEvent *event)
{
    // Base handling runs first. On a language change, the texts built here with
    // QCoreApplication::translate are then rebuilt in the new language.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        updateLevelLabel();
        showVendorListState();
    }
}

void TQRVNOptionsForm::showVendorListState()
{
    OUIPresentLabel->setText(m_vendorListPresent
                                 ? QCoreApplication::translate(TranslationContext, "OUI List Present")
                                 : QCoreApplication::translate(TranslationContext, "OUI List Not Present"));
}

void TQRVNOptionsForm::updateLevelLabel()
{
    MACOUILevelLabel->setText(QCoreApplication::translate(TranslationContext, "Level: %1").arg(MACOUILevel->value()));
    // The slider's accessible name follows the label, so assistive tools announce the current
    // level.
    MACOUILevel->setAccessibleName(MACOUILevelLabel->text());
}

void TQRVNOptionsForm::fillLanguages(const QString &directory)
{
    m_languages = FindLanguages(directory);
    // Blocked so that clearing and refilling the combo does not call LanguageComboBoxChange and
    // switch the language.
    const QSignalBlocker block(LanguageComboBox);
    LanguageComboBox->clear();
    for (const LanguageEntry &language : std::as_const(m_languages))
        LanguageComboBox->addItem(language.name);
    // The first entry is selected; the stored language index is not read here.
    LanguageComboBox->setCurrentIndex(0);
}

void TQRVNOptionsForm::LanguageComboBoxChange(int index)
{
    // Clamps the index into the list, so the -1 of an emptied combo maps to entry 0.
    const int entry = qBound(0, index, int(m_languages.size()) - 1);
    const QString file = m_languages.value(entry).file;
    // Choosing the language already in force does nothing.
    if (file == CurrentLanguageFile())
        return;
    if (!SwitchLanguage(file)) {
        // The list goes back to the language still in force.
        int inForce = 0;
        // Finds the entry of the language in force: entry 0 if none matches, the last one if
        // several do.
        for (int i = 0; i < m_languages.size(); ++i) {
            if (m_languages.at(i).file == CurrentLanguageFile())
                inForce = i;
        }
        // Blocked so that moving the selection back does not re-enter this method.
        const QSignalBlocker block(LanguageComboBox);
        LanguageComboBox->setCurrentIndex(inForce);
        common::ShowErrorBox(
            this, QCoreApplication::translate("TQRVNOptionsForm", "Cannot load the translation %1").arg(file));
        return;
    }
    // Only a successful switch is stored, as the entry's position in the list.
    m_options.update([&](QrvnOptions &o) { o.language = entry; });
}
