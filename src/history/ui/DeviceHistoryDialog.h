#pragma once
#include "history/DatabaseLocation.h"
#include "history/HistoryReader.h"

#include <QDialog>

class QLabel;
class StatusLabel;
class QTableWidget;

// "Device History": every recorded sighting of the device a host row is (scan time, address,
// name, MAC), oldest first, read on a worker. A heading says which device and since when; the
// status line says "Loading…", or why there is nothing to show. Modeless; Esc or "Close" hides it.
class DeviceHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column { Time, Address, Name, Mac, ColumnCount };

    explicit DeviceHistoryDialog(history::DatabaseLocation location, QWidget *parent = nullptr);

    void setLocation(const history::DatabaseLocation &location);
    // Shows the history of `host`: shows the dialog in front and reads the history.
    void showHost(const history::HostOfNetwork &host);
    bool isLoading() const;

    // Controls (objectName = member name).
    QLabel *DeviceHistoryHeading = nullptr;
    QTableWidget *DeviceHistoryList = nullptr;
    StatusLabel *DeviceHistoryStatus = nullptr; // announced to assistive technology at each change

Q_SIGNALS:
    void loaded();

private:
    void showRead(const history::DeviceHistoryRead &read);

    HistoryReader *m_reader = nullptr;
    history::HostOfNetwork m_host;
};
