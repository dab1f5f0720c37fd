#include "summaries/AddressSpace.h"

TAddressSpaceForm::TAddressSpaceForm(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("AddressSpaceForm"));
    setWindowTitle(QStringLiteral("Address Space"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(DesignWidth, DesignHeight);
}
