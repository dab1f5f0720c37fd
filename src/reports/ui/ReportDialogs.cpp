/*
 * Builds the report questions and messages once, as five TaskDialogs parented to the main window.
 * Each ReportQuestions call fills the matching dialog with that call's texts, runs it with execute
 * and maps the result onto the caller's enum. Custom buttons get results counting up from
 * TaskDialog::FirstCustomResult in the order they are added, and the switch statements rely on
 * that order. The dialogs are reused from call to call, so every text that varies is set again on
 * each call.
 */
#include "reports/ui/ReportDialogs.h"

#include "common/ui/Notify.h"
#include "common/ui/TaskDialog.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

using namespace reports;

namespace {

// The dialog is a child of `window`, which owns it. The object name lets it be found by name.
TaskDialog *makeDialog(QWidget *window, const char *name, const QString &title, TaskDialog::Icon icon)
{
    auto *dialog = new TaskDialog(window);
    dialog->setObjectName(QLatin1String(name));
    dialog->setTitle(title);
    dialog->setIcon(icon);
    return dialog;
}

void setDetailsToggle(TaskDialog *dialog)
{
    // Captions of the control that shows and hides the expanded text.
    dialog->setExpandControlText(QStringLiteral("Show More information"));
    dialog->setCollapseControlText(QStringLiteral("Hide information"));
}

// A custom button whose caption changes from one showing to the next; a screen reader reads
// what is shown.
void setButtonCaption(TaskDialog *dialog, int answer, const QString &caption)
{
    // A null button, meaning no button for that result, leaves everything unchanged.
    if (QPushButton *button = dialog->button(answer)) {
        button->setText(caption);
        button->setAccessibleName(caption);
    }
}

} // namespace

// Parented to the window, so this object goes away with it, as the dialogs do.
ReportDialogs::ReportDialogs(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("ReportDialogs"));

    FileExistsDialog = makeDialog(window, "FileExistsDialog", QStringLiteral("File already exists"),
                                  TaskDialog::Question);
    FileExistsDialog->setInstruction(QCoreApplication::translate("ReportDialogs", "Select what you would like to do"));
    FileExistsDialog->setContent(
        QCoreApplication::translate("ReportDialogs", "A Report with the same file name already exists."));
    // Added order fixes the results: "Save As..." is FirstCustomResult and "Save" is
    // FirstCustomResult + 1, as askFileExists expects.
    FileExistsDialog->addButton(QStringLiteral("Save As..."));
    FileExistsDialog->addButton(QStringLiteral("Save"));
    FileExistsDialog->setCommonButtons(TaskDialog::CancelButton);

    ReportErrorDlg = makeDialog(window, "ReportErrorDlg", QStringLiteral("Report Error"), TaskDialog::Error);
    ReportErrorDlg->setInstruction(ReportErrorInstruction);
    ReportErrorDlg->setCommonButtons(TaskDialog::OkButton);

    DragDropDlg = makeDialog(window, "DragDropDlg", QStringLiteral("What would you like to do with this report?"),
                             TaskDialog::Information);
    DragDropDlg->setContent(
        QCoreApplication::translate("ReportDialogs", "You can copy it to the predefined storage or just view it."));
    DragDropDlg->setFooter(QStringLiteral("Reports:"));
    DragDropDlg->setFooterIcon(TaskDialog::Information);
    // Starting captions only; askDrop replaces both on every showing.
    DragDropDlg->addButton(QStringLiteral("Copy to Storage"));
    DragDropDlg->addButton(QStringLiteral("View"));
    DragDropDlg->setCommonButtons(TaskDialog::CancelButton);
    setDetailsToggle(DragDropDlg);

    ReportTitleDlg = makeDialog(window, "ReportTitleDlg", QStringLiteral("Set Report Title"), TaskDialog::Question);
    ReportTitleDlg->setInstruction(QCoreApplication::translate("ReportDialogs", "Report Title"));
    ReportTitleDlg->setContent(QCoreApplication::translate("ReportDialogs", "Type the title of this report"));
    ReportTitleDlg->setInputEnabled(true);
    // The input line is looked up by its object name to give it a name for screen readers. If no
    // such child exists, it stays unnamed.
    if (auto *input = ReportTitleDlg->findChild<QLineEdit *>(QStringLiteral("TaskDialogInput")))
        input->setAccessibleName(QStringLiteral("Report Title"));
    // The only custom button here, so choosing it returns FirstCustomResult.
    ReportTitleDlg->addButton(QStringLiteral("Use Workgroup/Domain name"));
    ReportTitleDlg->setCommonButtons(TaskDialog::OkButton | TaskDialog::CancelButton);

    ReportDetailsDlg = makeDialog(window, "ReportDetailsDlg", QStringLiteral("Report Details"),
                                  TaskDialog::Information);
    ReportDetailsDlg->setFooterIcon(TaskDialog::Information);
    ReportDetailsDlg->setCommonButtons(TaskDialog::OkButton);
    setDetailsToggle(ReportDetailsDlg);
}

ReportQuestions::FileExists ReportDialogs::askFileExists()
{
    switch (FileExistsDialog->execute()) {
    case TaskDialog::FirstCustomResult:
        return FileExists::SaveAs;
    case TaskDialog::FirstCustomResult + 1:
        return FileExists::Save;
    default:
        // Cancel, closing the dialog or any other result answers Cancel, so nothing is written.
        return FileExists::Cancel;
    }
}

void ReportDialogs::showReportError(const QString &content)
{
    ReportErrorDlg->setContent(content);
    ReportErrorDlg->execute();
}

ReportQuestions::DropChoice ReportDialogs::askDrop(const DropPreview &preview)
{
    setButtonCaption(DragDropDlg, TaskDialog::FirstCustomResult, preview.firstButton);
    setButtonCaption(DragDropDlg, TaskDialog::FirstCustomResult + 1, preview.secondButton);
    DragDropDlg->setInstruction(preview.instruction);
    DragDropDlg->setExpandedText(preview.details);
    // The content is rebuilt from the fixed text each time, so the refused lines of an earlier
    // drop never pile up.
    QString content = QCoreApplication::translate("ReportDialogs",
                                                  "You can copy it to the predefined storage or just view it.");
    // Files dropped with the report that will not be taken, and why, before the user chooses.
    if (!preview.refused.isEmpty())
        content += QStringLiteral("\n\n") + tr("Not taken:") + u'\n' + preview.refused.join(u'\n');
    DragDropDlg->setContent(content);
    switch (DragDropDlg->execute()) {
    case TaskDialog::FirstCustomResult:
        return DropChoice::First;
    case TaskDialog::FirstCustomResult + 1:
        return DropChoice::Second;
    default:
        return DropChoice::Cancel;
    }
}

ReportQuestions::TitleAnswer ReportDialogs::askTitle(const QString &currentTitle)
{
    // The input starts with the current title, so OK without typing keeps it.
    ReportTitleDlg->setInputText(currentTitle);
    TitleAnswer answer;
    switch (ReportTitleDlg->execute()) {
    case TaskDialog::OkResult:
        answer.kind = TitleAnswer::Ok;
        // Only OK reads the input; UseWorkgroup and Cancel leave the text empty.
        answer.text = ReportTitleDlg->inputText();
        break;
    case TaskDialog::FirstCustomResult:
        answer.kind = TitleAnswer::UseWorkgroup;
        break;
    default:
        answer.kind = TitleAnswer::Cancel;
        break;
    }
    return answer;
}

void ReportDialogs::showDetails(const Details &details)
{
    // All four texts are set on every call, so nothing from the previous showing remains.
    ReportDetailsDlg->setInstruction(details.instruction);
    ReportDetailsDlg->setContent(details.content);
    ReportDetailsDlg->setExpandedText(details.details);
    ReportDetailsDlg->setFooter(details.footer);
    ReportDetailsDlg->execute();
}

void ReportDialogs::notify(const QString &title, const QString &text)
{
    common::Notify(title, text);
}
