#pragma once
#include <QPointer>
#include <QWidget>

class QFileSystemModel;
class QGroupBox;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeView;
class ReportController;
class RibbonTitleBar;

// The report save dialog: a window of its own, created at start-up, shown by "Save As..." and by
// the "Save As..." answer of the file-exists question, hidden (not destroyed) when closed. It
// keeps its folder, file name and format between showings; only "Save As..." resets the name.
class TFileSaveAsForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 560;
    static constexpr int DesignHeight = 420;

    // `anchor` is the window the dialog is centred on when it appears.
    explicit TFileSaveAsForm(ReportController &reports, QWidget *anchor = nullptr, QWidget *parent = nullptr);

    // The folder the report goes to, as the folder bar has it selected (no trailing '/').
    QString selectedFolder() const;
    // Selects `path` in the folder bar; the file list follows.
    void selectFolder(const QString &path);

    // Shown by the controller's request: with presetName the file name box takes `name`.
    void showFor(bool presetName, const QString &name);

    void FormCreate();
    void ExplorerTreeviewSelect();
    void FileListBoxEx1Click(const QModelIndex &index);
    void FileNameButtonClick();

    RibbonTitleBar *FileSaveAsHeader = nullptr;
    QTabWidget *FileSaveAsPager = nullptr;
    QTreeView *ExplorerTreeview = nullptr;
    QListView *FileListBoxEx1 = nullptr;
    QLineEdit *FileNameEdit = nullptr;
    QGroupBox *SaveAsFormatCheck = nullptr;
    QRadioButton *QrvnFormatRadio = nullptr;
    QRadioButton *CsvFormatRadio = nullptr;
    QRadioButton *JsonFormatRadio = nullptr;
    QPushButton *FileNameButton = nullptr;

private:
    ReportController &m_reports;
    QPointer<QWidget> m_anchor;
    QFileSystemModel *m_folders = nullptr;
    QFileSystemModel *m_files = nullptr;
};
