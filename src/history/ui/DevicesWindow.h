#pragma once
#include "history/DatabaseLocation.h"

#include <QWidget>

#include <optional>

class DeviceInventoryFilter;
class DeviceInventoryModel;
class HistoryReader;
class QCheckBox;
class QLabel;
class StatusLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
namespace history {

struct InventoryRead;

} // namespace history

namespace history {

// What the windows of the history say when its file does not exist yet.
QString MissingHistoryText(const DatabaseLocation &location);

} // namespace history

// The Devices view: every device the history has seen on one network, one row each (first and
// last seen, number of scans, addresses and names used, vendor, type), with a text filter over
// every column and "new in the last N days". The history is read on a worker (HistoryReader);
// until it answers the window says "Loading…", and it says why when there is nothing to show
// (no history yet, a newer one, one that cannot be opened). Closing hides it; Esc closes.
class DevicesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit DevicesWindow(history::DatabaseLocation location, QWidget *parent = nullptr);
    ~DevicesWindow() override;

    // Where the next read looks, and which site's devices it lists (none: every site's).
    void setLocation(const history::DatabaseLocation &location);
    void setSite(const std::optional<QString> &site);

    // Shows the devices of `network` (the network box's text): shows the window, brings it to
    // the front with the keyboard in the filter, and reads the history again.
    void showNetwork(const QString &network);
    // Reads the history again for the network shown; the rows shown stay until it answers.
    void reload();
    QString network() const { return m_network; }
    bool isLoading() const;

    DeviceInventoryModel &model() const { return *m_model; }
    DeviceInventoryFilter &filter() const { return *m_filter; }

    // Controls (objectName = member name).
    QLabel *DevicesHeading = nullptr;
    QLineEdit *DevicesFilter = nullptr;
    QCheckBox *DevicesNewOnly = nullptr;
    QSpinBox *DevicesNewDays = nullptr;
    QTableView *DevicesTable = nullptr;
    StatusLabel *DevicesStatus = nullptr; // announced to assistive technology at each change

Q_SIGNALS:
    // The first rows of a read are in the table (the rest may follow).
    void rowsShown();
    // A read has been shown: its rows are in the table, or its message in the status line.
    void loaded();

private:
    void showRead(const history::InventoryRead &read);
    void showCount();

    DeviceInventoryModel *m_model = nullptr;
    DeviceInventoryFilter *m_filter = nullptr;
    HistoryReader *m_reader = nullptr;
    QString m_network;
    std::optional<QString> m_site;
    QString m_message; // the last read's message (error or warning); empty when none
    bool m_readOk = false;
};
