/*
 * A modeless dialog listing every recorded sighting of one device. showHost stores the host, sets
 * the heading, clears the table, shows "Loading…" and asks the HistoryReader for the device's
 * history. The reader answers through deviceHistoryRead, which reaches showRead. showRead fills
 * the table or explains why there is nothing, then emits loaded. m_host is kept between the two
 * calls because showRead names the host when the history has no record of it. setLocation changes
 * only where later reads go.
 */
#include "history/ui/DeviceHistoryDialog.h"

#include "history/DeviceInventoryModel.h"
#include "history/HistoryDatabase.h"
#include "history/ui/DevicesWindow.h"

#include "common/ui/StatusLabel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace history;

namespace {

// Said, not left blank: a blank cell reads as nothing at all.
QString MacText(const QString &mac)
{
    // An empty key shows as "none". The text is translated in the DeviceInventoryModel context, so
    // it shares that model's translation.
    const QString key = DeviceMacKey(mac);
    return key.isEmpty() ? QCoreApplication::translate("DeviceInventoryModel", "none") : key;
}

} // namespace

DeviceHistoryDialog::DeviceHistoryDialog(DatabaseLocation location, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DeviceHistoryDialog"));
    setWindowTitle(tr("Device History"));
    setModal(false);
    // The reader is parented to the dialog and deleted with it.
    m_reader = new HistoryReader(std::move(location), this);

    DeviceHistoryHeading = new QLabel(this);
    DeviceHistoryHeading->setObjectName(QStringLiteral("DeviceHistoryHeading"));
    DeviceHistoryHeading->setWordWrap(true);
    DeviceHistoryHeading->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Starts empty, with one column for each Column value before ColumnCount.
    DeviceHistoryList = new QTableWidget(0, ColumnCount, this);
    DeviceHistoryList->setObjectName(QStringLiteral("DeviceHistoryList"));
    DeviceHistoryList->setAccessibleName(tr("Sightings"));
    DeviceHistoryList->setHorizontalHeaderLabels({tr("Scan Time"), tr("Address"), tr("Name"), tr("MAC Address")});
    DeviceHistoryList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DeviceHistoryList->setSelectionMode(QAbstractItemView::SingleSelection);
    DeviceHistoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DeviceHistoryList->setAlternatingRowColors(true);
    DeviceHistoryList->setWordWrap(false);
    DeviceHistoryList->setTabKeyNavigation(false);
    DeviceHistoryList->verticalHeader()->hide();
    DeviceHistoryList->horizontalHeader()->setStretchLastSection(true);
    // The widths follow the Column order Time, Address, Name, Mac; the MAC column also stretches
    // to fill the rest.
    const int widths[ColumnCount] = {130, 120, 200, 130};
    for (int c = 0; c < ColumnCount; ++c)
        DeviceHistoryList->setColumnWidth(c, widths[c]);

    DeviceHistoryStatus = new StatusLabel(this);
    DeviceHistoryStatus->setObjectName(QStringLiteral("DeviceHistoryStatus"));
    DeviceHistoryStatus->setWordWrap(true);
    DeviceHistoryStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("DeviceHistoryButtons"));
    // Close goes through reject, which hides the modeless dialog without deleting it, so it can be
    // shown again.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DeviceHistoryHeading);
    layout->addWidget(DeviceHistoryList, 1);
    layout->addWidget(DeviceHistoryStatus);
    layout->addWidget(buttons);
    // Tab moves from the table straight to Close.
    setTabOrder(DeviceHistoryList, buttons->button(QDialogButtonBox::Close));
    resize(640, 380);

    connect(m_reader, &HistoryReader::deviceHistoryRead, this, &DeviceHistoryDialog::showRead);
}

void DeviceHistoryDialog::setLocation(const DatabaseLocation &location)
{
    m_reader->setLocation(location);
}

bool DeviceHistoryDialog::isLoading() const
{
    return m_reader->isReading();
}

void DeviceHistoryDialog::showHost(const HostOfNetwork &host)
{
    // Must be set before the read starts, because showRead uses it for the network and the
    // not-found message.
    m_host = host;
    const QString mac = DeviceMacKey(host.mac);
    // The MAC follows the address in parentheses only when DeviceMacKey gives one.
    const QString who = mac.isEmpty() ? host.address : QStringLiteral("%1 (%2)").arg(host.address, mac);
    setWindowTitle(tr("Device History of %1").arg(host.address));
    DeviceHistoryHeading->setText(tr("Device %1 on %2").arg(who, host.network));
    // Clears an earlier host's rows, so they never show while the new ones load.
    DeviceHistoryList->setRowCount(0);
    DeviceHistoryStatus->showMessage(tr("Loading…"));
    show();
    raise();
    activateWindow();
    DeviceHistoryList->setFocus(Qt::OtherFocusReason);
    // The read starts only after the dialog is in front.
    m_reader->readDeviceHistory(host);
}

void DeviceHistoryDialog::showRead(const DeviceHistoryRead &read)
{
    // Every answer clears the table first. The checks run in order: missing history, failed read,
    // unknown device, then rows.
    DeviceHistoryList->setRowCount(0);
    if (read.missing) {
        DeviceHistoryStatus->showMessage(MissingHistoryText(m_reader->location()));
    } else if (!read.ok) {
        DeviceHistoryStatus->showMessage(read.error);
    } else if (!read.found) {
        DeviceHistoryStatus->showMessage(
            tr("The history has no record of %1 on %2 yet.").arg(m_host.address, m_host.network));
    } else {
        const DeviceSummary &device = read.device;
        // The device is named by its MAC when it has one, else by its address.
        const QString who = device.mac.isEmpty() ? device.address : device.mac;
        // The first arg fills %1 to %4 with strings, and a second arg fills %5 with the scan
        // count.
        DeviceHistoryHeading->setText(tr("Device %1 on %2: first seen %3, last seen %4, scans: %5")
                                          .arg(who, m_host.network, DeviceInventoryModel::timeText(device.firstSeen),
                                               DeviceInventoryModel::timeText(device.lastSeen))
                                          .arg(device.scanCount));
        // The row count is set once before filling, so the table is not grown item by item.
        DeviceHistoryList->setRowCount(int(read.sightings.size()));
        for (int row = 0; row < read.sightings.size(); ++row) {
            const DeviceSighting &sighting = read.sightings.at(row);
            const QString cells[ColumnCount] = {DeviceInventoryModel::timeText(sighting.time), sighting.host.address,
                                                sighting.host.name, MacText(sighting.host.mac)};
            for (int column = 0; column < ColumnCount; ++column)
                DeviceHistoryList->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        // A read warning is added after the count, in the same status line.
        QString status = tr("Sightings: %1").arg(read.sightings.size());
        if (!read.warning.isEmpty())
            status += QLatin1Char(' ') + read.warning;
        DeviceHistoryStatus->showMessage(status);
        // The last row becomes current, so keyboard navigation starts there.
        if (DeviceHistoryList->rowCount() > 0)
            DeviceHistoryList->setCurrentCell(DeviceHistoryList->rowCount() - 1, 0);
    }
    // Q_EMIT expands to nothing, so the call starts in the column of the "else if" above.
    Q_EMIT loaded(); // NOLINT(readability-misleading-indentation)
}
