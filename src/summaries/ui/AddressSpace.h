#pragma once
#include <QColor>
#include <QList>
#include <QWidget>

namespace summaries {

struct AddressCell;

} // namespace summaries
class HostListModel;
class QComboBox;
class QTableWidget;

// The address map window: created at start-up, shown by "Address Map", hidden (not destroyed)
// when closed. Each show from hidden refills the grid from the host list and centres the window
// on its parent; a show while visible changes nothing. A list whose hosts lie in more than one
// /24 network is shown one /24 at a time, chosen above the grid (the one chosen before, while it
// still has hosts, else the first); with one /24 the choice is hidden.
class TAddressSpaceForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 431;
    static constexpr int DesignHeight = 498;
    static constexpr int CellWidth = 35;
    static constexpr int CellHeight = 22;

    // A listed number: bold green on light green; any other: grey on the grid's background.
    // This PC and the gateway are listed numbers of their own colours.
    static QColor listedText() { return QColor(0x00, 0x80, 0x00); }
    static QColor listedBackground() { return QColor(0xD9, 0xFF, 0xD9); }
    // Grey that still reads on white (on a dark grid, the grid's text colour takes over).
    static QColor freeText() { return QColor(0x6E, 0x6E, 0x6E); }
    static QColor thisPcText() { return QColor(0x1F, 0x4E, 0x8C); }
    static QColor thisPcBackground() { return QColor(0xD9, 0xE8, 0xFF); }
    static QColor gatewayText() { return QColor(0x8A, 0x4B, 0x00); }
    static QColor gatewayBackground() { return QColor(0xFF, 0xE6, 0xC2); }

    // Pass the main window as parent: the map stays above it and is centred on it when shown.
    explicit TAddressSpaceForm(const HostListModel &hosts, QWidget *parent = nullptr);

    // Fills the 254 cells. An error (a "Device IP" whose last octet is no number) goes to the
    // error box and leaves the grid as it was.
    void FormShow();

    // The /24 on show when the list spans several; its item data is the network's .0 address
    // (host byte order).
    QComboBox *MapNetworkSelector = nullptr;
    QWidget *MapNetworkRow = nullptr;
    QTableWidget *AddressSpaceGrid = nullptr;
    // What each colour means, under the grid.
    QWidget *Legend = nullptr;

Q_SIGNALS:
    // A double click (or Enter) on a listed number: the "Device IP" of its row.
    void hostChosen(const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showCells(const QList<summaries::AddressCell> &cells);
    void showChosenNetwork();
    void chooseCell(int row, int column);

    const HostListModel &m_hosts;
};
