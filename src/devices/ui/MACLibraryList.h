#pragma once
#include <QTreeWidget>

class MacLibrary;
class QMenu;

// The MAC library on the options window's "MAC Library" page: one group "Library" holding the
// entries top to bottom, columns "MAC" (120 px), "Device Type" (190 px) and "Sub Type"; fields
// beyond the third are not shown. It follows every change of the library.
//
// Context menu `MACLibPopUp` with "Remove": a right click (or the menu key) on an entry
// remembers its position (0 until then); a right click elsewhere keeps the remembered one.
// "Remove" deletes the entry at the remembered position; a position beyond the entries gives
// "Index out of bounds" in the error box.
class MACLibraryList : public QTreeWidget
{
    Q_OBJECT

public:
    explicit MACLibraryList(MacLibrary &library, QWidget *parent = nullptr);

    QTreeWidgetItem *groupItem() const { return m_group; }
    int rememberedPosition() const { return m_position; }

    QMenu *MACLibPopUp = nullptr;
    QAction *Remove = nullptr;

    void MACLibraryListRightClick(QTreeWidgetItem *item);
    void RemoveClick();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void rebuild();
    void fill(QTreeWidgetItem *item, int position);

    MacLibrary &m_library;
    QTreeWidgetItem *m_group = nullptr;
    int m_position = 0;
};
