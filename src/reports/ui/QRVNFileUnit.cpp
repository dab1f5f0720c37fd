/*
 * A frameless window for saving reports. It holds a folder tree and a file list over two separate
 * file-system models, a file name box, three format choices and a Save button. The tree's current
 * folder sets the file list's root. Clicking a file copies its name into the name box. Save joins
 * the folder, the name and the chosen format's extension, and hands that path to the matching
 * ReportController save call. The controller's saveDialogRequested signal shows the window through
 * showFor. Close, Escape and a finished save only hide it, so the folder, name and format stay for
 * the next showing.
 */
#include "reports/ui/QRVNFileUnit.h"

#include "common/Names.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Palette.h"
#include "common/ui/Ribbon.h"
#include "reports/ReportController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

TFileSaveAsForm::TFileSaveAsForm(ReportController &reports, QWidget *anchor, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_reports(reports), m_anchor(anchor)
{
    common::InitQuorvaneResources();
    setObjectName(QStringLiteral("FileSaveAsForm"));
    setWindowTitle(QStringLiteral("File Save As"));
    // Closing this window never counts toward quitting the application, even when no other window
    // is visible.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The frame colour covers the window and the tab strip, and the page colour covers the pane
    // and the page. The selected tab takes the page colour with frame-coloured text.
    setStyleSheet(QStringLiteral("TFileSaveAsForm { background: %1; }"
                                 "#FileSaveAsPager::pane { background: %2; border: none; }"
                                 "#FileNamePage { background: %2; color: %3; }"
                                 "#FileSaveAsPager > QTabBar { background: %1; }"
                                 "#FileSaveAsPager > QTabBar::tab { color: %4; background: transparent; border: none;"
                                 " padding: 4px 12px 5px 12px; margin-left: 2px; }"
                                 "#FileSaveAsPager > QTabBar::tab:selected { background: %2; color: %1; }")
                      .arg(Palette::Frame, Palette::Page, Palette::PageText, Palette::OnFrameText));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->setSpacing(0);

    FileSaveAsHeader = new RibbonTitleBar(this);
    FileSaveAsHeader->setObjectName(QStringLiteral("FileSaveAsHeader"));
    FileSaveAsHeader->setTitle(QStringLiteral("File Save As"));
    // Only the close button is left, and it hides the window rather than closing it.
    FileSaveAsHeader->minimizeButton()->hide();
    FileSaveAsHeader->maximizeButton()->hide();
    FileSaveAsHeader->setStyleSheet(
        QStringLiteral("#FileSaveAsHeader { background: %1; } #RibbonTitle { color: %2; font-weight: 600; }"
                       "QToolButton { border: none; background: transparent; } QToolButton:focus { background: %3; }"
                       "QToolButton:hover { background: %4; }")
            .arg(Palette::Frame, Palette::OnFrameText, Palette::FrameHover, Palette::CloseHover));
    connect(FileSaveAsHeader->closeButton(), &QToolButton::clicked, this, &QWidget::hide);
    layout->addWidget(FileSaveAsHeader);

    FileSaveAsPager = new QTabWidget(this);
    FileSaveAsPager->setObjectName(QStringLiteral("FileSaveAsPager"));
    FileSaveAsPager->setDocumentMode(true);
    FileSaveAsPager->setAccessibleName(QStringLiteral("File Save As"));
    auto *page = new QWidget(FileSaveAsPager);
    page->setObjectName(QStringLiteral("FileNamePage"));
    // "&&" shows a literal "&" in the tab text instead of making a mnemonic.
    FileSaveAsPager->addTab(page, QStringLiteral("File name && Position"));
    layout->addWidget(FileSaveAsPager, 1);

    // Folder bar: every folder, hidden ones included.
    m_folders = new QFileSystemModel(this);
    // Hidden and System make the tree list dot-folders and special directories too. NoDotAndDotDot
    // drops the "." and ".." entries, so the tree never loops back on itself.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    m_folders->setRootPath(QDir::rootPath());
    ExplorerTreeview = new QTreeView(page);
    ExplorerTreeview->setObjectName(QStringLiteral("ExplorerTreeview"));
    ExplorerTreeview->setModel(m_folders);
    // The tree starts at the file system root; FormCreate then moves the selection to the storage
    // directory.
    ExplorerTreeview->setRootIndex(m_folders->index(QDir::rootPath()));
    // Only column 0, the name, stays visible; size, type and date are hidden along with the
    // header.
    for (int c = 1; c < m_folders->columnCount(); ++c)
        ExplorerTreeview->hideColumn(c);
    ExplorerTreeview->header()->hide();
    ExplorerTreeview->setAccessibleName(QStringLiteral("Folders"));
    auto *foldersLabel = new QLabel(QStringLiteral("F&olders"), page);
    foldersLabel->setBuddy(ExplorerTreeview);

    // File list: every file of the selected folder, of every kind.
    m_files = new QFileSystemModel(this);
    // No Dirs flag and no name filter: the list holds every file of the folder, whatever its
    // extension, and no subfolders.
    m_files->setFilter(QDir::Files | QDir::Hidden | QDir::System);
    FileListBoxEx1 = new QListView(page);
    FileListBoxEx1->setObjectName(QStringLiteral("FileListBoxEx1"));
    FileListBoxEx1->setModel(m_files);
    FileListBoxEx1->setAccessibleName(QStringLiteral("Files"));
    auto *filesLabel = new QLabel(QStringLiteral("F&iles"), page);
    filesLabel->setBuddy(FileListBoxEx1);

    FileNameEdit = new QLineEdit(page);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setAlignment(Qt::AlignCenter);
    FileNameEdit->setAccessibleName(QStringLiteral("Filename"));
    auto *nameLabel = new QLabel(QStringLiteral("&Filename"), page);
    nameLabel->setBuddy(FileNameEdit);

    SaveAsFormatCheck = new QGroupBox(QStringLiteral("File Format"), page);
    SaveAsFormatCheck->setObjectName(QStringLiteral("SaveAsFormatCheck"));
    QrvnFormatRadio = new QRadioButton(QStringLiteral("QRVN Format"), SaveAsFormatCheck);
    QrvnFormatRadio->setObjectName(QStringLiteral("QrvnFormatRadio"));
    // QRVN is checked at start; the three radios share the group box, so exactly one stays
    // checked.
    QrvnFormatRadio->setChecked(true);
    CsvFormatRadio = new QRadioButton(QStringLiteral("CSV"), SaveAsFormatCheck);
    CsvFormatRadio->setObjectName(QStringLiteral("CsvFormatRadio"));
    JsonFormatRadio = new QRadioButton(QStringLiteral("JSON"), SaveAsFormatCheck);
    JsonFormatRadio->setObjectName(QStringLiteral("JsonFormatRadio"));
    auto *formats = new QVBoxLayout(SaveAsFormatCheck);
    formats->addWidget(QrvnFormatRadio);
    formats->addWidget(CsvFormatRadio);
    formats->addWidget(JsonFormatRadio);

    FileNameButton = new QPushButton(QStringLiteral("Save"), page);
    FileNameButton->setObjectName(QStringLiteral("FileNameButton"));
    FileNameButton->setDefault(true);

    auto *browse = new QHBoxLayout;
    auto *foldersColumn = new QVBoxLayout;
    foldersColumn->addWidget(foldersLabel);
    foldersColumn->addWidget(ExplorerTreeview, 1);
    auto *filesColumn = new QVBoxLayout;
    filesColumn->addWidget(filesLabel);
    filesColumn->addWidget(FileListBoxEx1, 1);
    browse->addLayout(foldersColumn, 1);
    browse->addLayout(filesColumn, 1);
    auto *bottom = new QHBoxLayout;
    auto *nameColumn = new QVBoxLayout;
    nameColumn->addWidget(nameLabel);
    nameColumn->addWidget(FileNameEdit);
    nameColumn->addStretch(1);
    bottom->addLayout(nameColumn, 1);
    bottom->addWidget(SaveAsFormatCheck);
    bottom->addWidget(FileNameButton, 0, Qt::AlignBottom);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(browse, 1);
    pageLayout->addLayout(bottom);

    // Tab goes round: close button, page tab, folders, files, name, format, "Save".
    const QList<QWidget *> order = {FileSaveAsHeader->closeButton(),
                                    FileSaveAsPager->findChild<QTabBar *>(),
                                    ExplorerTreeview,
                                    FileListBoxEx1,
                                    FileNameEdit,
                                    QrvnFormatRadio,
                                    CsvFormatRadio,
                                    JsonFormatRadio,
                                    FileNameButton};
    // Chains the list pairwise, so focus moves through it in this order.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // Focus given to the window goes to the name box.
    setFocusProxy(FileNameEdit);

    // currentChanged fires for keyboard moves as well as clicks, so the file list follows either.
    connect(ExplorerTreeview->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { ExplorerTreeviewSelect(); });
    connect(FileListBoxEx1, &QListView::clicked, this, &TFileSaveAsForm::FileListBoxEx1Click);
    // clicked and activated both fill the name, whether the file is picked by mouse or by
    // keyboard.
    connect(FileListBoxEx1, &QListView::activated, this, &TFileSaveAsForm::FileListBoxEx1Click);
    connect(FileNameButton, &QPushButton::clicked, this, &TFileSaveAsForm::FileNameButtonClick);
    // Return in the name box acts exactly as the Save button.
    connect(FileNameEdit, &QLineEdit::returnPressed, FileNameButton, &QPushButton::click);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::hide);
    connect(&m_reports, &ReportController::saveDialogRequested, this, &TFileSaveAsForm::showFor);

    resize(DesignWidth, DesignHeight);
    // Runs last, because it needs the tree and the file list built above.
    FormCreate();
}

void TFileSaveAsForm::FormCreate()
{
    // The folder bar starts at the report storage directory, where "Save" puts reports too.
    const QString storage = m_reports.storageDirectory();
    // An empty storage directory starts the folder bar at the root instead.
    selectFolder(storage.isEmpty() ? QDir::rootPath() : storage);
}

QString TFileSaveAsForm::selectedFolder() const
{
    const QModelIndex current = ExplorerTreeview->currentIndex();
    // With nothing selected, the file system root stands in.
    return current.isValid() ? m_folders->filePath(current) : QDir::rootPath();
}

void TFileSaveAsForm::selectFolder(const QString &path)
{
    // cleanPath makes "/home/u/reports/" into "/home/u/reports", the form the model uses. A path
    // the model gives no valid index for leaves the selection unchanged.
    const QModelIndex index = m_folders->index(QDir::cleanPath(path));
    if (!index.isValid())
        return;
    // Every ancestor is expanded so the selected folder is visible in the tree.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ExplorerTreeview->expand(up);
    ExplorerTreeview->setCurrentIndex(index);
    ExplorerTreeview->scrollTo(index);
    // Called explicitly because setting the same current index again emits no currentChanged, and
    // the file list must still follow.
    ExplorerTreeviewSelect();
}

void TFileSaveAsForm::ExplorerTreeviewSelect()
{
    const QString folder = selectedFolder();
    // setRootPath returns that folder's index in the file model, and it becomes the list's root.
    FileListBoxEx1->setRootIndex(m_files->setRootPath(folder));
}

void TFileSaveAsForm::FileListBoxEx1Click(const QModelIndex &index)
{
    // Takes the whole file name as listed, extension included. Save still appends the chosen
    // format's extension.
    if (index.isValid())
        FileNameEdit->setText(m_files->fileName(index));
}

void TFileSaveAsForm::showFor(bool presetName, const QString &name)
{
    // Without presetName the name from the previous showing stays in the box.
    if (presetName)
        FileNameEdit->setText(name);
    // Centred only when the window appears. An already visible window stays where it is, and a
    // destroyed anchor clears the QPointer and skips centring.
    if (!isVisible() && m_anchor)
        move(m_anchor->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    FileNameEdit->setFocus(Qt::OtherFocusReason);
}

void TFileSaveAsForm::FileNameButtonClick()
{
    QString folder = selectedFolder();
    // selectedFolder has no trailing "/" except for the root "/" itself. Appending only when
    // missing gives "/home/u/" + name, never "//".
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = FileNameEdit->text();
    // IsValidName refuses "/" and "\": the file can only go into the folder chosen above.
    if (!common::IsValidName(name)) {
        common::Notify(QCoreApplication::translate("QRVNFileUnit", "Invalid User Input"),
                       QCoreApplication::translate("QRVNFileUnit", "Please provide a valid filename"));
        return;
    }
    auto outcome = ReportController::SaveOutcome::NotWritten;
    // outcome starts as NotWritten and is set only inside the lambda that RunCommand is given.
    common::RunCommand(this, [&] {
        // The checks run QRVN, then JSON; CSV is what remains when neither of those is checked.
        if (QrvnFormatRadio->isChecked())
            outcome = m_reports.SaveReport(folder + name + QStringLiteral(".qrvn"));
        else if (JsonFormatRadio->isChecked())
            outcome = m_reports.SaveJson(folder + name + QStringLiteral(".json"));
        else
            outcome = m_reports.SaveCsv(folder + name + QStringLiteral(".csv"));
    });
    // "Save As..." in the file-exists question asks for another name: the dialog stays for it.
    if (outcome != ReportController::SaveOutcome::AnotherName)
        hide();
}
