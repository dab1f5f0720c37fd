/*
 * Builds the right-click menu for host rows and sends its items to host-list operations on the row
 * remembered at the right click. The constructor creates each item through a helper that routes
 * its triggered signal to MainIPListMenuItemClick. It then adds a button bar holding Report Title
 * and Remove IP, and creates the device type submenu. IPListRowRightClick has to run before any
 * action: it stores the row, points the type menu at it and sets whether the suggestion item is
 * enabled. Every action runs inside common::RunCommand with the menu's parent widget. The item
 * actions first check the stored row with IsClassifiableRow.
 */
#include "devices/ui/MainIPListMenu.h"

#include "common/SmallIcons.h"
#include "common/ui/ErrorBox.h"
#include "devices/ui/MacAssociationDialog.h"
#include "hostlist/HostList.h"
#include "hostlist/NameOps.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

using namespace devices;

MainIPListMenu::MainIPListMenu(HostListModel &model, MacLibrary &library, const SmallIconProvider &icons,
                               StatusTextSink status, QWidget *parent)
    : StickyMenu(parent), m_model(model), m_library(library), m_status(std::move(status))
{
    // Calling an empty std::function throws std::bad_function_call, so a no-op sink lets the code
    // below call m_status without checking it.
    if (!m_status)
        m_status = [](const QString &) {};
    setObjectName(QStringLiteral("MainIPListMenu"));
    setAccessibleName(QStringLiteral("Host"));
    // Without an icon provider, every entry gets an empty icon instead of calling an empty
    // function.
    const auto icon = [&icons](int index) { return icons ? icons(index) : QIcon(); };
    // Every item built here shares one dispatcher, and MainIPListMenuItemClick tells them apart by
    // comparing the captured action pointer with the member pointers.
    const auto item = [this, &icon](const char *name, int image, const char *caption) {
        QAction *action = addAction(icon(image), QString::fromUtf8(caption));
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, [this, action] { MainIPListMenuItemClick(action); });
        return action;
    };
    DeviceTypeItem = item("DeviceType", SmallIcon::DeviceTypeItem, "Device Type");
    CleanType = item("CleanType", SmallIcon::Remove, "Clean Type");
    ConfirmSuggestedType = item("ConfirmSuggestedType", SmallIcon::DeviceTypeItem, "Confirm suggested type");
    addSeparator();
    AddToMACLibrary = item("AddToMACLibrary", SmallIcon::AddToMacLibrary, "Add to MAC Library");
    // Device History is built without the dispatcher, so triggering it does nothing in this class.
    DeviceHistory = addAction(icon(SmallIcon::Time), tr("Device History…"));
    DeviceHistory->setObjectName(QStringLiteral("DeviceHistory"));
    DeviceHistory->setEnabled(false);
    addSeparator();
    CopyToClipboard = item("CopyToClipboard", SmallIcon::Copy, "Copy to Clipboard");

    // These two actions are never added as menu items. They appear only as buttons in the bar,
    // which copies their text, icon and enabled state.
    ReportTitle = new QAction(icon(SmallIcon::ReportTitle), QStringLiteral("Report Title"), this);
    ReportTitle->setObjectName(QStringLiteral("ReportTitle"));
    ReportTitle->setEnabled(false); // until reports can be titled
    RemoveIP = new QAction(icon(SmallIcon::Remove), QStringLiteral("Remove IP"), this);
    RemoveIP->setObjectName(QStringLiteral("RemoveIP"));
    connect(RemoveIP, &QAction::triggered, this, &MainIPListMenu::RemoveIPClick);
    addButtonBar({ReportTitle, RemoveIP});

    // The type menu belongs to the same parent as this menu when there is one, and otherwise to
    // this menu.
    m_typeMenu = new DeviceTypeMenu(model, icons, parent ? parent : this);
}

void MainIPListMenu::IPListRowRightClick(int group, int row, int column, const QPoint &globalPos)
{
    m_selected = {group, row, column};
    m_typeMenu->setTarget(group, row);
    // The suggestion is only looked up for a row inside the model's current bounds. For example,
    // group 2 in a model with 2 groups gives exists == false, and the item is disabled.
    const bool exists = group >= 0 && group < m_model.groupCount() && row >= 0 && row < m_model.groupRowCount(group);
    ConfirmSuggestedType->setEnabled(exists && m_model.shownSuggestion(group, row).has_value());
    // With no groups the menu does not open, but the row and the type menu's target have still
    // been updated.
    if (m_model.groupCount() > 0)
        popup(globalPos - QPoint(0, 40));
}

void MainIPListMenu::MainIPListMenuItemClick(QAction *item)
{
    common::RunCommand(parentWidget(), [this, item] {
        // The action works on a copy of the row taken at its start.
        const hostlist::SelectedHostRow at = m_selected;
        // On a row that fails IsClassifiableRow, every item does nothing.
        if (!hostlist::IsClassifiableRow(m_model, at.group, at.row))
            return;
        if (item == CleanType) {
            hostlist::CleanDeviceType(m_model, at.group, at.row);
        } else if (item == ConfirmSuggestedType) {
            hostlist::ConfirmSuggestedType(m_model, at.group, at.row);
        } else if (item == DeviceTypeItem) {
            // The type menu's target was already set by the right click, so here it only has to
            // open.
            m_typeMenu->showAtCursor();
        } else if (item == AddToMACLibrary) {
            // Adding a host whose type is only suggested confirms the suggestion.
            hostlist::ConfirmSuggestedType(m_model, at.group, at.row);
            const hostlist::HostClassification host = hostlist::ReadHostClassification(m_model, at.group, at.row);
            // The check comes after the confirmation, so a type that was only suggested counts. A
            // host showing a suggested "Printer" is confirmed as "Printer" and then added.
            if (host.deviceType.isEmpty()) {
                m_status(QCoreApplication::translate("MainIPListMenu", "Add to Library Failed, Device Type is empty"));
                return;
            }
            AddToMacLibrary(parentWidget(), m_library, host.mac, host.deviceType, host.subType);
            // This status is shown for every result of AddToMacLibrary, including Unchanged.
            m_status(QCoreApplication::translate("MainIPListMenu", "Add to Library Finished"));
        } else if (item == CopyToClipboard) {
            // The copied text is the cell in the column recorded at the right click.
            QGuiApplication::clipboard()->setText(hostlist::HostCellText(m_model, at.group, at.row, at.column));
        }
    });
}

void MainIPListMenu::RemoveIPClick()
{
    // Remove IP goes straight to RemoveHostRow with the stored row, inside the same RunCommand
    // wrapper as the items.
    common::RunCommand(parentWidget(), [this] { hostlist::RemoveHostRow(m_model, m_selected.group, m_selected.row); });
}
