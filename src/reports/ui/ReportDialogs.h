#pragma once
#include "reports/ReportController.h"

#include <QObject>

class QWidget;
class TaskDialog;

// The report questions as task dialogs of the main window: the file-exists question, the
// "Report Error" box, the report preview of a drop, the title box and the details box. Each is
// created once, a child of the window (objectName FileExistsDialog, ReportErrorDlg, DragDropDlg,
// ReportTitleDlg, ReportDetailsDlg), and centred on it when shown.
class ReportDialogs : public QObject, public ReportQuestions
{
    Q_OBJECT

public:
    explicit ReportDialogs(QWidget *window);

    FileExists askFileExists() override;
    void showReportError(const QString &content) override;
    DropChoice askDrop(const DropPreview &preview) override;
    TitleAnswer askTitle(const QString &currentTitle) override;
    void showDetails(const Details &details) override;
    void notify(const QString &title, const QString &text) override;

    TaskDialog *FileExistsDialog = nullptr;
    TaskDialog *ReportErrorDlg = nullptr;
    TaskDialog *DragDropDlg = nullptr;
    TaskDialog *ReportTitleDlg = nullptr;
    TaskDialog *ReportDetailsDlg = nullptr;
};
