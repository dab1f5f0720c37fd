/*
 * Builds the address map window: a fixed-size grid of numbered cells, a network chooser row that
 * stays hidden until the host list spans several /24 networks, and a colour legend. A
 * non-spontaneous show centres the window on its parent and calls FormShow, which takes the cells
 * of the whole list or of the chosen network and hands them to showCells. showCells restyles the
 * reused cell items, and chooseCell turns a chosen cell's stored address into hostChosen.
 */
#include "summaries/ui/AddressSpace.h"

#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "common/ui/ThemedStyle.h"
#include "hostlist/HostList.h"
#include "summaries/AddressMap.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace summaries;

namespace {
constexpr int AddressRole = Qt::UserRole + 1; // the "Device IP" a listed cell stands for
}

TAddressSpaceForm::TAddressSpaceForm(const HostListModel &hosts, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_hosts(hosts)
{
    setObjectName(QStringLiteral("AddressSpaceForm"));
    setWindowTitle(QStringLiteral("Address Space"));
    setAttribute(Qt::WA_QuitOnClose, false);

    AddressSpaceGrid = new QTableWidget(AddressMapRows, AddressMapColumns, this);
    AddressSpaceGrid->setObjectName(QStringLiteral("AddressSpaceGrid"));
    AddressSpaceGrid->setAccessibleName(QStringLiteral("Address Space"));
    common::SetViewHints(AddressSpaceGrid);
    AddressSpaceGrid->horizontalHeader()->hide();
    AddressSpaceGrid->verticalHeader()->hide();
    // Fixed sections with a minimum of 1 pixel let the default sizes below set every column to
    // CellWidth and every row to CellHeight, whatever minimum the style would impose.
    for (QHeaderView *header : {AddressSpaceGrid->horizontalHeader(), AddressSpaceGrid->verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    AddressSpaceGrid->horizontalHeader()->setDefaultSectionSize(CellWidth);
    AddressSpaceGrid->verticalHeader()->setDefaultSectionSize(CellHeight);
    // With scroll bars off, the fixed size below must hold every cell: the cells plus the frame on
    // both sides, so with a frame width of 1 the grid is 2 pixels wider and taller than its cells.
    AddressSpaceGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddressSpaceGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AddressSpaceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AddressSpaceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int frame = 2 * AddressSpaceGrid->frameWidth();
    AddressSpaceGrid->setFixedSize(AddressMapColumns * CellWidth + frame, AddressMapRows * CellHeight + frame);
    // Every number has its item from the start (grey until the first show); the last 10 cells of
    // the last column stay without one.
    const HostListModel noHosts;
    showCells(AddressMapCells(noHosts));

    // Both paths end in chooseCell, which ignores cells that carry no address.
    connect(AddressSpaceGrid, &QTableWidget::cellDoubleClicked, this, &TAddressSpaceForm::chooseCell);
    connect(AddressSpaceGrid, &QAbstractItemView::activated, this,
            [this](const QModelIndex &index) { chooseCell(index.row(), index.column()); });

    MapNetworkRow = new QWidget(this);
    MapNetworkRow->setObjectName(QStringLiteral("MapNetworkRow"));
    auto *networkRow = new QHBoxLayout(MapNetworkRow);
    networkRow->setContentsMargins(6, 4, 6, 4);
    auto *networkLabel = new QLabel(tr("&Network:"), MapNetworkRow);
    MapNetworkSelector = new QComboBox(MapNetworkRow);
    MapNetworkSelector->setObjectName(QStringLiteral("MapNetworkSelector"));
    MapNetworkSelector->setAccessibleName(tr("Network"));
    MapNetworkSelector->setAccessibleDescription(tr("The /24 network the map shows"));
    MapNetworkSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    networkLabel->setBuddy(MapNetworkSelector);
    networkRow->addWidget(networkLabel);
    networkRow->addWidget(MapNetworkSelector, 1);
    MapNetworkRow->hide();
    setTabOrder(MapNetworkSelector, AddressSpaceGrid);
    // QComboBox::activated fires only on a user's choice, not on the clear, addItem and
    // setCurrentIndex calls in FormShow, so FormShow redraws the grid itself.
    connect(MapNetworkSelector, &QComboBox::activated, this,
            [this] { common::RunCommand(this, [this] { showChosenNetwork(); }); });

    Legend = new QWidget(this);
    Legend->setObjectName(QStringLiteral("AddressSpaceLegend"));
    auto *legendRow = new QHBoxLayout(Legend);
    legendRow->setContentsMargins(6, 2, 6, 4);
    legendRow->setSpacing(10);
    // Each key is text colour, background and caption; the invalid QColor of the last key gives it
    // no fill and normal weight, like a cell that is not listed.
    const QList<std::tuple<QColor, QColor, QString>> keys = {
        {listedText(), listedBackground(), tr("In the host list")},
        {thisPcText(), thisPcBackground(), tr("This PC")},
        {gatewayText(), gatewayBackground(), tr("Gateway")},
        {freeText(), QColor(), tr("Not in the list")},
    };
    for (const auto &[text, background, caption] : keys) {
        auto *key = new QLabel(caption, Legend);
        key->setAlignment(Qt::AlignCenter);
        key->setContentsMargins(6, 1, 6, 1);
        QPalette look = key->palette();
        look.setColor(QPalette::WindowText, text);
        if (background.isValid()) {
            look.setColor(QPalette::Window, background);
            key->setAutoFillBackground(true);
            QFont bold = key->font();
            bold.setBold(true);
            key->setFont(bold);
        }
        key->setPalette(look);
        legendRow->addWidget(key);
    }
    legendRow->addStretch(1);
    Legend->setAccessibleName(tr("Legend"));

    auto *layout = new QVBoxLayout(this);
    // The fixed grid fills most of the design size; the layout only centres it. The legend adds
    // its own height below.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(MapNetworkRow);
    layout->addWidget(AddressSpaceGrid, 0, Qt::AlignCenter);
    layout->addWidget(Legend);
    // The legend lies under the grid, so its height is added to the design height; the network row
    // is hidden here and adds nothing.
    resize(DesignWidth, DesignHeight + Legend->sizeHint().height());
    // Esc closes (hides) the window, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut makes Esc work whichever child of this window has focus.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TAddressSpaceForm::showEvent(QShowEvent *event)
{
    // A spontaneous show is the window system restoring a minimised window: not a show from
    // hidden.
    if (!event->spontaneous()) {
        // Centring frame on frame and moving by the frame's top-left places the whole decorated
        // window in the middle of the parent's top-level window, even when the parent is a child
        // widget.
        if (QWidget *owner = parentWidget()) {
            QRect frame = frameGeometry();
            frame.moveCenter(owner->window()->frameGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
    }
    QWidget::showEvent(event);
}

void TAddressSpaceForm::FormShow()
{
    common::RunCommand(this, [this] {
        const QList<MapNetwork> networks = AddressMapNetworks(m_hosts);
        if (networks.size() <= 1) {
            // One /24 (or none): the map as it has always been, by last octet.
            const QList<AddressCell> cells = AddressMapCells(m_hosts);
            MapNetworkRow->hide();
            // Clearing here means a later multi-network show finds no earlier choice and starts at
            // the first network.
            MapNetworkSelector->clear();
            showCells(cells);
            return;
        }
        const QVariant before = MapNetworkSelector->currentData();
        MapNetworkSelector->clear();
        for (const MapNetwork &network : networks) {
            const QString entry = network.hosts == 1 ? tr("%1/24 — 1 host").arg(network.text())
                                                     : tr("%1/24 — %2 hosts").arg(network.text()).arg(network.hosts);
            MapNetworkSelector->addItem(entry, network.base);
        }
        // findData gives -1 when the earlier network no longer has hosts or the selector was
        // empty, and qMax turns that into index 0; otherwise the earlier choice stays on show.
        MapNetworkSelector->setCurrentIndex(qMax(0, MapNetworkSelector->findData(before)));
        MapNetworkRow->show();
        showChosenNetwork();
    });
}

void TAddressSpaceForm::showChosenNetwork()
{
    // currentIndex is -1 while the selector is empty, and the grid then keeps what it shows.
    if (MapNetworkSelector->currentIndex() >= 0)
        showCells(AddressMapCells(m_hosts, MapNetworkSelector->currentData().toUInt()));
}

void TAddressSpaceForm::chooseCell(int row, int column)
{
    // A cell without an item, such as an unlisted cell past the 254th, or with an empty stored
    // address, emits nothing.
    const QTableWidgetItem *item = AddressSpaceGrid->item(row, column);
    const QString address = item ? item->data(AddressRole).toString() : QString();
    if (!address.isEmpty())
        Q_EMIT hostChosen(address);
}

void TAddressSpaceForm::showCells(const QList<AddressCell> &cells)
{
    QStringList listed;
    QFont bold = AddressSpaceGrid->font();
    bold.setBold(true);
    // The cells after 254 (a range's .255 and .0) exist only while listed.
    for (int row = AddressMapHosts - (AddressMapColumns - 1) * AddressMapRows; row < AddressMapRows; ++row)
        delete AddressSpaceGrid->takeItem(row, AddressMapColumns - 1);
    for (const AddressCell &cell : cells) {
        QTableWidgetItem *item = AddressSpaceGrid->item(cell.row, cell.column);
        if (!item) {
            item = new QTableWidgetItem(QString::number(cell.host));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            AddressSpaceGrid->setItem(cell.row, cell.column, item);
        }
        // Colour is not the only sign: a screen reader hears whether the number is listed, and
        // the hint names the host.
        const QPalette grid = AddressSpaceGrid->palette();
        QColor text = common::ReadableOn(grid.color(QPalette::Base), freeText(), grid.color(QPalette::Text));
        QColor background;
        QString state = tr("not in the host list");
        // This PC and the gateway take their own colours ahead of the general listed ones, and
        // their names join the spoken state.
        if (cell.listed) {
            text = cell.mark == AddressCell::ThisPc    ? thisPcText()
                   : cell.mark == AddressCell::Gateway ? gatewayText()
                                                       : listedText();
            background = cell.mark == AddressCell::ThisPc    ? thisPcBackground()
                         : cell.mark == AddressCell::Gateway ? gatewayBackground()
                                                             : listedBackground();
            state = tr("in the host list");
            if (cell.mark == AddressCell::ThisPc)
                state += QStringLiteral(", ") + tr("This PC");
            else if (cell.mark == AddressCell::Gateway)
                state += QStringLiteral(", ") + tr("Gateway");
        }
        item->setForeground(text);
        // Items are reused between calls, so an empty QVariant removes the role and a number no
        // longer listed falls back to the grid's background and font.
        item->setData(Qt::BackgroundRole, background.isValid() ? QVariant(QBrush(background)) : QVariant());
        item->setData(Qt::FontRole, cell.listed ? QVariant(bold) : QVariant());
        const QString hint = AddressCellHint(cell);
        QString spoken = QString::number(cell.host) + QStringLiteral(", ") + state;
        // The hint's first line is dropped and the rest joined by commas: a hint of lines first,
        // second and third adds ", second, third".
        if (cell.listed && hint.contains(QLatin1Char('\n')))
            spoken += QStringLiteral(", ") +
                      hint.section(QLatin1Char('\n'), 1).replace(QLatin1Char('\n'), QStringLiteral(", "));
        item->setData(Qt::AccessibleTextRole, spoken);
        // Rewritten on every call, so chooseCell reports the address of the network now on show.
        item->setData(AddressRole, cell.address);
        item->setToolTip(hint);
        if (cell.listed)
            listed.append(QString::number(cell.host));
    }
    // With numbers 1, 5 and 9 listed this reads "3 address(es) in the host list: 1, 5, 9", the
    // plural chosen by %n.
    AddressSpaceGrid->setAccessibleDescription(
        listed.isEmpty() ? tr("No address of the network is in the host list.")
                         : tr("%n address(es) in the host list: %1", nullptr, int(listed.size()))
                               .arg(listed.join(QStringLiteral(", "))));
}
