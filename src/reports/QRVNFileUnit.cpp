#include "reports/QRVNFileUnit.h"

TFileSaveAsForm::TFileSaveAsForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FileSaveAsForm"));
    setWindowTitle(QStringLiteral("File Save As"));
    setAttribute(Qt::WA_QuitOnClose, false);
}
