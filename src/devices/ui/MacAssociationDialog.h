#pragma once
#include "devices/MacLibrary.h"

class QWidget;
class TaskDialog;

namespace devices {

// Fills the task dialog `UpdateMACLibraryDlg`: an association exists with another device type;
// "Update Entry" (answer 100) or "Cancel" (2, also closing), details comparing both.
void FillUpdateMACLibraryDlg(TaskDialog &dialog, const MacLibraryEntry &current, const QString &mac,
                             const QString &deviceType, const QString &subType);

enum class MacAssociationResult { Added, SameType, Updated, Unchanged };

// "Add to MAC Library" for one host: the association against the library; a new entry gives the
// notice "MAC Association finished"; the same type changes nothing and says nothing; another
// type asks with `UpdateMACLibraryDlg` (modal) and gives "MAC Association Updated" or
// "MAC Association unchanged". Notices have the title "MAC Library".
MacAssociationResult AddToMacLibrary(QWidget *parent, MacLibrary &library, const QString &mac,
                                     const QString &deviceType, const QString &subType);

} // namespace devices
