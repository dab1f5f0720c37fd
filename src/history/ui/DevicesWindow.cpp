/*
 * A top-level window listing every device seen on one network. The rows are held in a
 * DeviceInventoryModel behind a DeviceInventoryFilter, which applies the filter text and the "new
 * in the last N days" limit before the table shows them. showNetwork sets the network and calls
 * reload, which asks the HistoryReader for the inventory. inventoryRead may arrive more than once:
 * incomplete answers only replace the rows, while the complete one also sets m_readOk and
 * m_message. showCount turns those into the status line.
 */
#include "history/ui/DevicesWindow.h"

#include "history/DeviceInventoryModel.h"
#include "history/HistoryReader.h"

#include "common/ui/StatusLabel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace history;

namespace {

// More rows than a window shows at once.
constexpr int FirstPage = 100;

} // namespace

QString history::MissingHistoryText(const DatabaseLocation &location)
{
    // Translated in the DevicesWindow context; the device history dialog shows the same text.
    return QCoreApplication::translate("DevicesWindow", "No scan has been recorded yet: there is no history at %1.")
        .arg(location.displayName());
}

DevicesWindow::DevicesWindow(DatabaseLocation location, QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("DevicesWindow"));
    setWindowTitle(tr("Devices"));
    // This window does not count among the windows whose closing ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_reader = new HistoryReader(std::move(location), this);
    m_model = new DeviceInventoryModel(this);
    m_filter = new DeviceInventoryFilter(this);
    // The table is given the filter, never the model itself, so sorting and filtering both go
    // through the filter.
    m_filter->setSourceModel(m_model);

    DevicesHeading = new QLabel(this);
    DevicesHeading->setObjectName(QStringLiteral("DevicesHeading"));
    QFont bold = DevicesHeading->font();
    bold.setBold(true);
    DevicesHeading->setFont(bold);

    DevicesFilter = new QLineEdit(this);
    DevicesFilter->setObjectName(QStringLiteral("DevicesFilter"));
    DevicesFilter->setAccessibleName(tr("Filter"));
    DevicesFilter->setPlaceholderText(tr("Text in any column"));
    DevicesFilter->setClearButtonEnabled(true);
    auto *filterLabel = new QLabel(tr("&Filter:"), this);
    filterLabel->setBuddy(DevicesFilter);

    DevicesNewOnly = new QCheckBox(tr("&New in the last"), this);
    DevicesNewOnly->setObjectName(QStringLiteral("DevicesNewOnly"));
    DevicesNewDays = new QSpinBox(this);
    DevicesNewDays->setObjectName(QStringLiteral("DevicesNewDays"));
    // From 1 to 3650 days, 7 by default. The box stays disabled until the check box is ticked.
    DevicesNewDays->setRange(1, 3650);
    DevicesNewDays->setValue(7);
    DevicesNewDays->setSuffix(tr(" days"));
    DevicesNewDays->setAccessibleName(tr("Number of days"));
    DevicesNewDays->setEnabled(false);

    DevicesTable = new QTableView(this);
    DevicesTable->setObjectName(QStringLiteral("DevicesTable"));
    DevicesTable->setAccessibleName(tr("Devices"));
    DevicesTable->setModel(m_filter);
    DevicesTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    DevicesTable->setSelectionMode(QAbstractItemView::SingleSelection);
    DevicesTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DevicesTable->setAlternatingRowColors(true);
    DevicesTable->setWordWrap(false);
    // Tab leaves the table for the next control instead of walking its cells (the arrows do).
    DevicesTable->setTabKeyNavigation(false);
    DevicesTable->verticalHeader()->hide();
    DevicesTable->horizontalHeader()->setStretchLastSection(true);
    // Fixed widths: fitting columns to their contents would measure every one of thousands of rows.
    const int widths[DeviceInventoryModel::ColumnCount] = {130, 170, 200, 170, 110, 110, 125, 125, 60};
    for (int c = 0; c < DeviceInventoryModel::ColumnCount; ++c)
        DevicesTable->setColumnWidth(c, widths[c]);
    DevicesTable->setSortingEnabled(true);
    // Starts with the most recently seen devices at the top.
    DevicesTable->sortByColumn(DeviceInventoryModel::LastSeen, Qt::DescendingOrder);

    DevicesStatus = new StatusLabel(this);
    DevicesStatus->setObjectName(QStringLiteral("DevicesStatus"));
    DevicesStatus->setWordWrap(true);
    DevicesStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(DevicesFilter, 1);
    filters->addSpacing(12);
    filters->addWidget(DevicesNewOnly);
    filters->addWidget(DevicesNewDays);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(DevicesHeading);
    layout->addLayout(filters);
    layout->addWidget(DevicesTable, 1);
    layout->addWidget(DevicesStatus);
    setTabOrder(DevicesFilter, DevicesNewOnly);
    setTabOrder(DevicesNewOnly, DevicesNewDays);
    setTabOrder(DevicesNewDays, DevicesTable);
    resize(1000, 520);

    // Each change of filter text updates the count shown.
    connect(DevicesFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setText(text);
        showCount();
    });
    connect(DevicesNewOnly, &QCheckBox::toggled, this, [this](bool on) {
        DevicesNewDays->setEnabled(on);
        // Unticked passes 0, which is what the window sends for no day limit.
        m_filter->setNewWithinDays(on ? DevicesNewDays->value() : 0);
        showCount();
    });
    // A changed number is ignored while unticked; ticking the box later reads the current value.
    connect(DevicesNewDays, &QSpinBox::valueChanged, this, [this](int days) {
        if (!DevicesNewOnly->isChecked())
            return;
        m_filter->setNewWithinDays(days);
        showCount();
    });
    connect(m_reader, &HistoryReader::inventoryRead, this, &DevicesWindow::showRead);

    // Esc closes (hides) the window, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // close hides the window without deleting it, so showNetwork can bring it back.
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

DevicesWindow::~DevicesWindow() = default;

void DevicesWindow::setLocation(const DatabaseLocation &location)
{
    m_reader->setLocation(location);
}

void DevicesWindow::setSite(const std::optional<QString> &site)
{
    m_site = site;
}

bool DevicesWindow::isLoading() const
{
    return m_reader->isReading();
}

void DevicesWindow::showNetwork(const QString &network)
{
    const QString trimmed = network.trimmed();
    // For the same network (after trimming), the rows stay until the new ones replace them.
    if (trimmed != m_network) {
        // Another network's rows would mislead while the new ones load.
        m_model->setDevices({});
        m_network = trimmed;
    }
    setWindowTitle(m_network.isEmpty() ? tr("Devices") : tr("Devices of %1").arg(m_network));
    DevicesHeading->setText(m_network.isEmpty() ? tr("No network is chosen")
                                                : tr("Every device seen on %1").arg(m_network));
    show();
    raise();
    activateWindow();
    DevicesFilter->setFocus(Qt::OtherFocusReason);
    // The window reloads on every call, even for the same network, so showing it again refreshes
    // the rows.
    reload();
}

void DevicesWindow::reload()
{
    // With no network there is no read. m_readOk is false, so showCount keeps this message, and
    // loaded is emitted at once so nothing waits for a read.
    if (m_network.isEmpty()) {
        m_readOk = false;
        m_message = tr("Type a network in the network box to see its devices.");
        DevicesStatus->showMessage(m_message);
        Q_EMIT loaded();
        return;
    }
    DevicesStatus->showMessage(tr("Loading…"));
    InventoryRequest request;
    request.network = m_network;
    request.site = m_site;
    // The first screenful comes first, so the window fills at once however many devices follow.
    m_reader->readInventory(request, FirstPage);
}

void DevicesWindow::showRead(const InventoryRead &read)
{
    // An incomplete answer only replaces the rows. m_readOk and m_message stay as they were, and
    // the status keeps "Loading…".
    if (!read.complete) {
        m_model->setDevices(read.devices);
        m_filter->setNewWithinDays(DevicesNewOnly->isChecked() ? DevicesNewDays->value() : 0);
        Q_EMIT rowsShown();
        return;
    }
    // On success m_message holds the read's warning, which may be empty.
    m_readOk = read.ok;
    if (read.missing)
        m_message = MissingHistoryText(m_reader->location());
    else if (!read.ok)
        m_message = read.error;
    else
        m_message = read.warning;
    // A failed read empties the table: rows from before would look like the history's answer.
    m_model->setDevices(read.ok ? read.devices : QVector<DeviceSummary>());
    // "New in the last N days" counts from the moment the rows arrived.
    m_filter->setNewWithinDays(DevicesNewOnly->isChecked() ? DevicesNewDays->value() : 0);
    showCount();
    // A complete read signals rowsShown only when it brought rows; each incomplete page signals it
    // too.
    if (read.ok && !read.devices.isEmpty())
        Q_EMIT rowsShown();
    Q_EMIT loaded();
}

void DevicesWindow::showCount()
{
    // While a read is pending, the status stays "Loading…" instead of counting rows from an
    // incomplete read.
    if (isLoading())
        return;
    if (!m_readOk) {
        DevicesStatus->showMessage(m_message);
        return;
    }
    // total counts the model's rows and shown counts those left by the filter. For example, 250
    // and 12 give "Devices shown: 12 of 250".
    const int total = m_model->rowCount();
    const int shown = m_filter->rowCount();
    QString text;
    if (total == 0)
        text = tr("No device of %1 has been recorded yet.").arg(m_network);
    else if (shown == total)
        text = tr("Devices: %1").arg(total);
    else
        text = tr("Devices shown: %1 of %2").arg(shown).arg(total);
    // A read warning follows the count.
    if (!m_message.isEmpty())
        text += QLatin1Char(' ') + m_message;
    DevicesStatus->showMessage(text);
}
