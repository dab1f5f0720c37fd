#pragma once
#include "devices/ui/DeviceTypeMenu.h"
#include "hostlist/HostListOps.h"

#include <QString>

#include <functional>

class MacLibrary;

namespace devices {

// Sets the status bar's status text.
using StatusTextSink = std::function<void(const QString &)>;

} // namespace devices

// The host menu `MainIPListMenu`, opened by a right click on a host row. Items "Device Type",
// "Clean Type", "Confirm suggested type" (enabled while the row shows a suggested type),
// "Add to MAC Library" (which confirms a suggested type first), "Copy to Clipboard"; a button bar
// "Report Title" and "Remove IP". Every item and button closes the menu. The row acted on is remembered at the
// right click as source positions of the host list and found again at each action; a row that
// no longer exists gives "Index out of bounds" in the error box and changes nothing.
//
// "Report Title" starts disabled: the main window connects ReportTitle's triggered() to its
// report title command and enables it. "Device History…" likewise: the history is the window's.
class MainIPListMenu : public StickyMenu
{
    Q_OBJECT

public:
    MainIPListMenu(HostListModel &model, MacLibrary &library, const devices::SmallIconProvider &icons,
                   devices::StatusTextSink status, QWidget *parent = nullptr);

    // A right click on a host row: remembers the row (source group and row) and the clicked
    // model column, then shows the menu at `globalPos` moved 40 pixels up when the list holds
    // a group.
    void IPListRowRightClick(int group, int row, int column, const QPoint &globalPos);
    hostlist::SelectedHostRow selectedRow() const { return m_selected; }

    DeviceTypeMenu *typeMenu() const { return m_typeMenu; }

    QAction *ReportTitle = nullptr;
    QAction *RemoveIP = nullptr;
    QAction *DeviceTypeItem = nullptr;
    QAction *CleanType = nullptr;
    QAction *ConfirmSuggestedType = nullptr;
    QAction *AddToMACLibrary = nullptr;
    QAction *DeviceHistory = nullptr;
    QAction *CopyToClipboard = nullptr;

    void MainIPListMenuItemClick(QAction *item);
    void RemoveIPClick();

private:
    HostListModel &m_model;
    MacLibrary &m_library;
    devices::StatusTextSink m_status;
    DeviceTypeMenu *m_typeMenu = nullptr;
    hostlist::SelectedHostRow m_selected;
};
