// The main window's list presentation ("Views" page) and its settings file: read at start-up,
// written at close.
#include "app/ui/QRVNUnit.h"

#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "history/PasswordFile.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/ThemeLooks.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>

#include <algorithm>

void TNetworkScannerForm::connectPresentation()
{
    m_presentation = new HostListPresentation(IPList, &m_bench->hostList(), this);

    // The menus show which grouping and which note line are in force.
    auto *groupBy = new QActionGroup(GroupByPopUp);
    auto *note = new QActionGroup(SecondLinePopUp);
    for (auto *entry : {GroupByDefault, GroupByType, GroupByVendor})
        groupBy->addAction(entry);
    for (auto *entry : {DeviceType1, MACAddress1, MACOUI1, None1})
        note->addAction(entry);
    for (auto *entry : {GroupByDefault, GroupByType, GroupByVendor, DeviceType1, MACAddress1, MACOUI1, None1}) {
        entry->setCheckable(true);
        entry->setEnabled(true);
    }
    GroupByDefault->setChecked(true);
    None1->setChecked(true);

    const QList<QPair<QAction *, QLatin1String>> groupings = {
        {GroupByDefault, Column::Default}, {GroupByType, Column::DeviceType}, {GroupByVendor, Column::MacOui}};
    for (const auto &[entry, caption] : groupings) {
        connect(entry, &QAction::triggered, this, [this, caption = caption] {
            runCommand([&] { m_presentation->setGroupColumn(m_bench->hostList().ColumnIndex(caption)); });
        });
    }
    connect(m_presentation, &HostListPresentation::groupColumnChanged, this, [this, groupings](int column) {
        for (const auto &[entry, caption] : groupings)
            entry->setChecked(m_bench->hostList().ColumnIndex(caption) == column);
    });

    const QList<QPair<QAction *, QLatin1String>> notes = {
        {DeviceType1, Column::DeviceType}, {MACAddress1, Column::Mac}, {MACOUI1, Column::MacOui}};
    for (const auto &[entry, caption] : notes) {
        connect(entry, &QAction::triggered, this, [this, caption = caption] {
            runCommand([&] { m_presentation->setNoteColumn(m_bench->hostList().ColumnIndex(caption)); });
        });
    }
    connect(None1, &QAction::triggered, this, [this] { runCommand([this] { m_presentation->noteOff(); }); });
    connect(m_presentation, &HostListPresentation::noteChanged, this, [this, notes](bool on, int column) {
        for (const auto &[entry, caption] : notes)
            entry->setChecked(on && m_bench->hostList().ColumnIndex(caption) == column);
        None1->setChecked(!on);
    });

    VisibleColumnsCheckGroup->setEnabled(true);
    connect(VisibleColumnsCheckGroup, &CheckGroup::itemClicked, this,
            [this] { runCommand([this] { VisibleColumnsCheckGroupClick(); }); });
    // The entries show what is visible, whoever changed it ("Show Ports", a MAC retrieval, a grouping).
    connect(m_presentation, &HostListPresentation::columnsChanged, this, &TNetworkScannerForm::showVisibleColumns);

    // The header's own menu: the same entries, and a fit of every column to what it holds.
    HeaderPopup = new QMenu(this);
    HeaderPopup->setObjectName(QStringLiteral("HeaderPopup"));
    HeaderPopup->setAccessibleName(tr("Columns"));
    FitColumnsAction = new QAction(tr("Fit columns to contents"), this);
    FitColumnsAction->setObjectName(QStringLiteral("FitColumnsAction"));
    connect(FitColumnsAction, &QAction::triggered, this,
            [this] { runCommand([this] { m_presentation->fitColumnsToContents(); }); });
    QHeaderView *header = IPList->header();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint &at) { showHeaderPopup(header->mapToGlobal(at)); });
}

void TNetworkScannerForm::showHeaderPopup(const QPoint &globalPos)
{
    HeaderPopup->clear();
    for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i) {
        QCheckBox *box = VisibleColumnsCheckGroup->item(i);
        QAction *entry = HeaderPopup->addAction(box->text());
        entry->setCheckable(true);
        entry->setChecked(box->isChecked());
        entry->setEnabled(box->isEnabled());
        connect(entry, &QAction::triggered, box, &QCheckBox::click);
    }
    HeaderPopup->addSeparator();
    HeaderPopup->addAction(FitColumnsAction);
    HeaderPopup->popup(globalPos);
}

// Every entry, "Status" included, shows or hides the column it names. Columns to show go first,
// so that the list never passes through a state without columns.
void TNetworkScannerForm::VisibleColumnsCheckGroupClick()
{
    // Read first: each change sets the entries back to what is visible.
    QList<std::pair<int, bool>> wanted;
    for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i) {
        const int column = m_bench->hostList().ColumnIndex(VisibleColumnsCheckGroup->itemText(i));
        if (column > 0)
            wanted.append({column, VisibleColumnsCheckGroup->isChecked(i)});
    }
    for (const bool show : {true, false}) {
        for (const auto &[column, on] : std::as_const(wanted))
            if (on == show)
                m_presentation->setColumnWanted(column, on);
    }
    showVisibleColumns();
}

// Each entry is ticked when its column is wanted; the entry of the last column shown cannot be
// unticked.
void TNetworkScannerForm::showVisibleColumns()
{
    const bool lastShown = m_presentation->shownColumnCount() <= 1;
    for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i) {
        const int column = m_bench->hostList().ColumnIndex(VisibleColumnsCheckGroup->itemText(i));
        const bool wanted = column > 0 && m_presentation->isColumnWanted(column);
        {
            const QSignalBlocker block(VisibleColumnsCheckGroup->item(i));
            VisibleColumnsCheckGroup->setChecked(i, wanted);
        }
        VisibleColumnsCheckGroup->item(i)->setEnabled(!(lastShown && m_presentation->isColumnShown(column)));
    }
}

void TNetworkScannerForm::placeForFirstStart(bool keepPosition)
{
    QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect area = on->availableGeometry();
    resize(QSize(FirstStartWidth, FirstStartHeight).boundedTo(area.size()));
    if (keepPosition)
        return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void TNetworkScannerForm::applySettings(const settings::SettingsFileRead &file)
{
    if (!file.error.isEmpty())
        setStatusText(file.error);

    settings::StoredSettings stored = settings::ReadSettings(
        file.lines, settings::OptionsBeforeTheFile(m_bench->options().options(), m_bench->engines().settings));

    for (const QString &caption : std::as_const(stored.history))
        addHistoryEntry(caption);
    if (stored.position) {
        // A place on no screen (another monitor layout, a hand-edited file) is left to the system.
        const QRect wanted(*stored.position, stored.clientSize.value_or(size()));
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (std::any_of(screens.cbegin(), screens.cend(),
                        [&](const QScreen *screen) { return screen->availableGeometry().intersects(wanted); }))
            move(*stored.position);
        else
            stored.problems.append(QStringLiteral("lines 10 and 11: (%1, %2) is on no screen")
                                       .arg(stored.position->x())
                                       .arg(stored.position->y()));
    }
    if (stored.clientSize)
        resize(*stored.clientSize);
    else
        placeForFirstStart(stored.position.has_value() && pos() == *stored.position);
    // Line 14 names the columns that are visible; the others are hidden. A line that names no
    // entry would leave no column: every column stays visible.
    const auto isEntry = [this](const QString &caption) {
        for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i)
            if (VisibleColumnsCheckGroup->itemText(i) == caption)
                return true;
        return false;
    };
    if (stored.columns && std::any_of(stored.columns->cbegin(), stored.columns->cend(),
                                      [&](const settings::ColumnSetting &column) { return isEntry(column.caption); })) {
        for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i) {
            const QString caption = VisibleColumnsCheckGroup->itemText(i);
            VisibleColumnsCheckGroup->setChecked(
                i, std::any_of(stored.columns->cbegin(), stored.columns->cend(),
                               [&](const settings::ColumnSetting &column) { return column.caption == caption; }));
        }
        VisibleColumnsCheckGroupClick();
        for (const settings::ColumnSetting &column : std::as_const(*stored.columns)) {
            if (isEntry(column.caption) && column.width)
                m_presentation->setColumnWidth(m_bench->hostList().ColumnIndex(column.caption), *column.width);
        }
    }

    const int themeBefore = m_bench->options().options().theme;
    m_bench->options().set(stored.options);
    // The entry the theme list shows is the look from the start, on the first run too (a changed
    // entry was applied by the store's change just now). A window given no settings directory
    // keeps the look it was designed in.
    if (!m_bench->engines().settings.directory.isEmpty() && stored.options.theme == themeBefore)
        settings::ApplyTheme(stored.options.theme);

    // A remote desktop session gets the plain high-contrast theme, whatever the file says. The
    // system bus may be slow to tell: start-up goes on, and the look changes when it answers,
    // unless the user has chosen a theme by then.
    if (m_bench->engines().settings.remoteSession) {
        const int themeOfTheFile = stored.options.theme;
        m_bench->engines().settings.remoteSession(this, [this, themeOfTheFile](bool remote) {
            if (!remote || m_bench->options().options().theme != themeOfTheFile)
                return;
            if (themeOfTheFile == settings::TerminalTheme)
                settings::ApplyTheme(settings::TerminalTheme);
            else
                m_bench->options().update([](settings::QrvnOptions &o) { o.theme = settings::TerminalTheme; });
        });
    }

    if (!stored.problems.isEmpty()) {
        common::Notify(QCoreApplication::translate("TNetworkScannerForm", "Invalid User Input"),
                       QCoreApplication::translate("TNetworkScannerForm", "%1 kept the defaults of %2")
                           .arg(QLatin1String(settings::SettingsFileName), stored.problems.join(QStringLiteral("; "))));
    }
}

void TNetworkScannerForm::saveSettingsFile()
{
    if (m_bench->engines().settings.directory.isEmpty())
        return;
    settings::StoredSettings stored;
    stored.history = historyEntries();
    stored.options = m_bench->options().options();
    // A maximised window keeps its normal place; a shaded one the height it unshades to.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    stored.position = isMaximized() ? normal.topLeft() : pos();
    QSize client = normal.size();
    if (m_bench->session().isShaded())
        client.setHeight(m_rememberedHeight - (frameGeometry().height() - height()));
    stored.clientSize = client;
    QList<settings::ColumnSetting> columns;
    for (int i = 0; i < VisibleColumnsCheckGroup->count(); ++i) {
        if (!VisibleColumnsCheckGroup->isChecked(i))
            continue;
        const QString caption = VisibleColumnsCheckGroup->itemText(i);
        columns.append({caption, m_presentation->storedColumnWidth(m_bench->hostList().ColumnIndex(caption))});
    }
    stored.columns = columns;
    // The settings file keeps the database without its password whether or not the password
    // file takes it: a refusal is shown after the settings are written.
    const QString passwordError = history::StoreDatabasePassword(stored.options.historyDatabase);
    const QString error = settings::WriteSettingsFile(m_bench->engines().settings.directory,
                                                      settings::WriteSettings(stored));
    if (!error.isEmpty())
        throw QrvnError(passwordError.isEmpty() ? error : error + QLatin1Char(' ') + passwordError);
    if (!passwordError.isEmpty())
        throw QrvnError(passwordError);
}
