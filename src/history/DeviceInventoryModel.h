#pragma once
#include "history/HistoryTypes.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSortFilterProxyModel>

// A network's devices as a table, one row per device, for the Devices view. Every cell has its
// text (DisplayRole: what is shown and what a screen reader reads) and a value to sort by
// (SortRole: times and counts as such). The texts are made once, when the devices are set: a
// filter or a sort over thousands of rows reads them many times.
class DeviceInventoryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Mac, Addresses, Names, Vendor, DeviceType, SubType, FirstSeen, LastSeen, Scans, ColumnCount };
    static constexpr int SortRole = Qt::UserRole;
    // How times are shown: local time, to the minute.
    static QString timeText(const QDateTime &time);

    using QAbstractTableModel::QAbstractTableModel;

    void setDevices(QVector<history::DeviceSummary> devices);
    const QVector<history::DeviceSummary> &devices() const { return m_devices; }
    const history::DeviceSummary &device(int row) const { return m_devices.at(row); }
    // The text of a cell, as DisplayRole gives it.
    const QString &cellText(int row, int column) const { return m_texts.at(row * ColumnCount + column); }
    // Every cell of a row in lower case, for the text filter.
    const QString &searchText(int row) const { return m_search.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<history::DeviceSummary> m_devices;
    QVector<QString> m_texts;  // row-major, ColumnCount per row
    QVector<QString> m_search; // one per row
};

// The rows of a DeviceInventoryModel that the view's filters let through: a text found in any
// cell (letter case ignored) and, when asked, only devices first seen within the last N days.
// Sorts times and counts by their values.
class DeviceInventoryFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DeviceInventoryFilter(QObject *parent = nullptr);

    void setText(const QString &text);
    // 0: every device; N > 0: first seen at or after `now` minus N days.
    void setNewWithinDays(int days);
    // The time "now" means for setNewWithinDays; an invalid one: the clock at each change.
    void setNow(const QDateTime &now);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void refilter();

    QString m_text; // lower case
    int m_days = 0;
    QDateTime m_fixedNow;
    QDateTime m_since; // the first-seen bound while m_days > 0
};
