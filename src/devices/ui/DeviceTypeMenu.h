#pragma once
#include "devices/ui/StickyMenu.h"

#include <QIcon>
#include <QList>
#include <QPoint>

#include <functional>

class HostListModel;

namespace devices {

// The main window's small icon list: the icon at a position (a null icon for none).
using SmallIconProvider = std::function<QIcon(int)>;
// Where the mouse cursor is, in global coordinates (QCursor::pos(); tests hand in their own).
using CursorProvider = std::function<QPoint()>;

} // namespace devices

// The type menu `DeviceTypeMenu` and its eight subtype menus (`ComputerPopup`, `ServerPopup`,
// ...), filled from DeviceTypes(). A type is written into the target row at once; a type with
// subtypes keeps the type menu open and opens its subtype menu at the cursor; a subtype click
// writes "Sub Type" and closes the type menu. "Router", "Printer", "Remove" and "Done" close
// the type menu; every subtype but "SubNotebook" closes its subtype menu.
class DeviceTypeMenu : public StickyMenu
{
    Q_OBJECT

public:
    DeviceTypeMenu(HostListModel &model, const devices::SmallIconProvider &icons, QWidget *parent = nullptr);

    // The host row (source group and row) the clicks act on; fixed when the host menu opens.
    void setTarget(int group, int row);
    // Shows the type menu at the cursor moved 40 pixels left and 40 up.
    void showAtCursor();
    void setCursorProvider(devices::CursorProvider cursor);

    // The items in menu order (ten types, then "Remove"), and the "Done" button's action.
    QList<QAction *> typeItems() const { return m_typeItems; }
    QAction *Done = nullptr;
    StickyMenu *subtypeMenu(const QString &objectName) const;
    QList<StickyMenu *> subtypeMenus() const { return m_subtypeMenus; }

    // Click handlers, given the clicked item's position in its menu.
    void DeviceTypeMenuItemClick(int position);
    void SubTypeMenuItemClick(StickyMenu *menu, int position);

private:
    void closeAll();

    HostListModel &m_model;
    devices::CursorProvider m_cursor;
    QList<QAction *> m_typeItems;
    QList<StickyMenu *> m_subtypeMenus;
    int m_group = 0;
    int m_row = 0;
};
