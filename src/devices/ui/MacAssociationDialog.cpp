/*
 * Adds a MAC-to-device-type association to the library and, when the library already holds a
 * different type for that MAC, asks the user whether to overwrite it. AddToMacLibrary calls
 * library.associate first, and the outcome decides what follows: a notice for a new entry, nothing
 * for the same type, or the dialog for a conflict. For a conflict, FillUpdateMACLibraryDlg sets up
 * the dialog and it runs modally. Only the "Update Entry" answer calls updateEntry, at the
 * position that associate returned; any other answer leaves the library as it was.
 */
#include "devices/ui/MacAssociationDialog.h"
#include <QCoreApplication>

#include "common/ui/Notify.h"
#include "common/ui/TaskDialog.h"

using namespace devices;

namespace {
// Every notice in this file uses this title, translated in the same context as the dialog texts.
QString noticeTitle()
{
    return QCoreApplication::translate("MacAssociationDialog", "MAC Library");
}
} // namespace

void devices::FillUpdateMACLibraryDlg(TaskDialog &dialog, const MacLibraryEntry &current, const QString &mac,
                                      const QString &deviceType, const QString &subType)
{
    dialog.setObjectName(QStringLiteral("UpdateMACLibraryDlg"));
    dialog.setTitle(QCoreApplication::translate("MacAssociationDialog", "MAC Association already exists"));
    dialog.setInstruction(QCoreApplication::translate("MacAssociationDialog", "Would you like to update the entry?"));
    dialog.setContent(QCoreApplication::translate(
        "MacAssociationDialog", "You can update the MAC Association or discard the change by selecting cancel."));
    dialog.setIcon(TaskDialog::Question);
    dialog.setFooterIcon(TaskDialog::Information);
    dialog.addButton(QCoreApplication::translate("MacAssociationDialog", "Update Entry"));
    dialog.setCommonButtons(TaskDialog::CancelButton);
    dialog.setExpandControlText(QCoreApplication::translate("MacAssociationDialog", "Show More information"));
    dialog.setCollapseControlText(QCoreApplication::translate("MacAssociationDialog", "Hide information"));
    // The hidden details come from MacAssociationDetails with both the existing entry and the new
    // values, so the user can compare them before choosing.
    dialog.setExpandedText(MacAssociationDetails(current, mac, deviceType, subType));
}

MacAssociationResult devices::AddToMacLibrary(QWidget *parent, MacLibrary &library, const QString &mac,
                                              const QString &deviceType, const QString &subType)
{
    const MacAssociation association = library.associate(mac, deviceType, subType);
    switch (association.outcome) {
    case MacAssociationOutcome::Added:
        common::Notify(noticeTitle(), QCoreApplication::translate("MacAssociationDialog", "MAC Association finished"));
        return MacAssociationResult::Added;
    case MacAssociationOutcome::SameType:
        return MacAssociationResult::SameType;
    case MacAssociationOutcome::Conflict:
        // Only a conflict leaves the switch; the other outcomes have already returned.
        break;
    }
    TaskDialog dialog(parent);
    FillUpdateMACLibraryDlg(dialog, association.current, mac, deviceType, subType);
    // The one added custom button is the first custom result, so Cancel or closing the dialog
    // gives some other value and counts as no.
    if (dialog.execute() == TaskDialog::FirstCustomResult) {
        // The entry at association.position is updated, which is the entry that associate matched,
        // not the result of a new lookup by MAC.
        library.updateEntry(association.position, deviceType, subType);
        common::Notify(noticeTitle(), QCoreApplication::translate("MacAssociationDialog", "MAC Association Updated"));
        return MacAssociationResult::Updated;
    }
    common::Notify(noticeTitle(), QCoreApplication::translate("MacAssociationDialog", "MAC Association unchanged"));
    return MacAssociationResult::Unchanged;
}
