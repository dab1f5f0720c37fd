#pragma once
#include <QColor>
#include <QList>
#include <QWidget>

struct AddressCell;
class HostListModel;
class QTableWidget;

// The address map window: created at start-up, shown by "Address Map", hidden (not destroyed)
// when closed. Each show from hidden refills the grid from the host list and centres the window
// on its parent; a show while visible changes nothing.
class TAddressSpaceForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 431;
    static constexpr int DesignHeight = 498;
    static constexpr int CellWidth = 35;
    static constexpr int CellHeight = 22;

    // A listed number: bold green on light green; any other: grey on the grid's background.
    static QColor listedText() { return QColor(0x00, 0x80, 0x00); }
    static QColor listedBackground() { return QColor(0xD9, 0xFF, 0xD9); }
    static QColor freeText() { return QColor(0x80, 0x80, 0x80); }

    // Pass the main window as parent: the map stays above it and is centred on it when shown.
    explicit TAddressSpaceForm(const HostListModel &hosts, QWidget *parent = nullptr);

    // Fills the 254 cells. An error (a "Device IP" whose last octet is no number) goes to the
    // error box and leaves the grid as it was.
    void FormShow();

    QTableWidget *AddressSpaceGrid = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCells(const QList<AddressCell> &cells);

    const HostListModel &m_hosts;
};
