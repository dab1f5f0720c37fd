/*
 * Shows the address map in a tool window as a fixed grid of 22 rows by 12 columns. The constructor
 * builds the grid and gives every host number an unlisted item, so later refreshes only restyle
 * existing items. Each show that is not a restore from minimised centres the window over its
 * owner's window. That same show then reloads the cells from the host list through FormShow.
 */
#include "summaries/AddressSpace.h"

#include "common/ErrorBox.h"
#include "common/Ribbon.h"
#include "hostlist/HostList.h"
#include "summaries/AddressMap.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TAddressSpaceForm::TAddressSpaceForm(const HostListModel &hosts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_hosts(hosts)
{
    setObjectName(QStringLiteral("AddressSpaceForm"));
    setWindowTitle(QStringLiteral("Address Space"));
    // Closing this tool window does not count towards quitting the application when the last
    // window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    AddressSpaceGrid = new QTableWidget(AddressMapRows, AddressMapColumns, this);
    AddressSpaceGrid->setObjectName(QStringLiteral("AddressSpaceGrid"));
    AddressSpaceGrid->setAccessibleName(QStringLiteral("Address Space"));
    SetViewHints(AddressSpaceGrid);
    AddressSpaceGrid->horizontalHeader()->hide();
    AddressSpaceGrid->verticalHeader()->hide();
    for (QHeaderView *header : {AddressSpaceGrid->horizontalHeader(), AddressSpaceGrid->verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    AddressSpaceGrid->horizontalHeader()->setDefaultSectionSize(CellWidth);
    AddressSpaceGrid->verticalHeader()->setDefaultSectionSize(CellHeight);
    AddressSpaceGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddressSpaceGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddressSpaceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddressSpaceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int frame = 2 * AddressSpaceGrid->frameWidth();
    // The size is exact, 12 cells of CellWidth plus the frame on both sides, so with the scroll
    // bars off no cell is cut and no space is left over.
    AddressSpaceGrid->setFixedSize(AddressMapColumns * CellWidth + frame, AddressMapRows * CellHeight + frame);
    // Every number has its item from the start (grey until the first show); the last 10 cells of
    // the last column stay without one.
    const HostListModel noHosts;
    showCells(AddressMapCells(noHosts));

    auto *layout = new QVBoxLayout(this);
    // The fixed grid fills most of the design size; the layout only centres it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(AddressSpaceGrid, 0, Qt::AlignCenter);
    resize(DesignWidth, DesignHeight);
}

void TAddressSpaceForm::showEvent(QShowEvent *event)
{
    // A spontaneous show is the window system restoring a minimised window: not a show from
    // hidden.
    if (!event->spontaneous()) {
        if (QWidget *owner = parentWidget()) {
            QRect frame = frameGeometry();
            // Centred on the owner's top-level window, not on the parent widget itself.
            frame.moveCenter(owner->window()->frameGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    }
    QWidget::showEvent(event);
}

void TAddressSpaceForm::FormShow()
{
    // AddressMapCells throws on a last octet that is not a decimal number, so the refresh is
    // handed to RunCommand with this form as parent instead of running bare.
    RunCommand(this, [this] { showCells(AddressMapCells(m_hosts)); });
}

void TAddressSpaceForm::showCells(const QList<AddressCell> &cells)
{
    QStringList listed;
    QFont bold = AddressSpaceGrid->font();
    bold.setBold(true);
    for (const AddressCell &cell : cells) {
        // Items are reused between refreshes: one created for a number keeps its text and flags,
        // and only its styling changes below.
        QTableWidgetItem *item = AddressSpaceGrid->item(cell.row, cell.column);
        if (!item) {
            item = new QTableWidgetItem(QString::number(cell.host));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            AddressSpaceGrid->setItem(cell.row, cell.column, item);
        }
        // Colour is not the only sign: a screen reader hears whether the number is listed.
        const QString state = cell.listed ? tr("in the host list") : tr("not in the host list");
        item->setForeground(cell.listed ? listedText() : freeText());
        // An empty QVariant clears the background and the font, so a number no longer listed loses
        // the highlight of an earlier refresh.
        item->setData(Qt::BackgroundRole, cell.listed ? QVariant(QBrush(listedBackground())) : QVariant());
        item->setData(Qt::FontRole, cell.listed ? QVariant(bold) : QVariant());
        item->setData(Qt::AccessibleTextRole, QString(QString::number(cell.host) + QStringLiteral(", ") + state));
        item->setToolTip(state);
        if (cell.listed)
            listed.append(QString::number(cell.host));
    }
    // listed follows the cells' host order, so with 3 and 7 listed the description names them as
    // 3, 7 under the plural form for two.
    AddressSpaceGrid->setAccessibleDescription(
        listed.isEmpty() ? tr("No address of the network is in the host list.")
                         : tr("%n address(es) in the host list: %1", nullptr, int(listed.size()))
                               .arg(listed.join(QStringLiteral(", "))));
}
