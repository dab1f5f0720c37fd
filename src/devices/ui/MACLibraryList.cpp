/*
 * Shows the library's entries as children of one bold "Library" group and follows its four
 * signals: a reset rebuilds every child, while an insert, change or remove touches only the child
 * at the given position, which relies on child index always equalling entry position. The context
 * menu remembers the entry under the mouse or the current item, and "Remove" deletes that position
 * in the library, whose signal then removes the row.
 */
#include "devices/ui/MACLibraryList.h"

#include "common/ui/ErrorBox.h"
#include "devices/MacLibrary.h"

#include <QContextMenuEvent>
#include <QMenu>

using namespace devices;

namespace {
// MAC, type and subtype; fields after the third are never shown.
constexpr int ShownFields = 3;
}

MACLibraryList::MACLibraryList(MacLibrary &library, QWidget *parent) : QTreeWidget(parent), m_library(library)
{
    setObjectName(QStringLiteral("MACLibraryList"));
    setAccessibleName(QStringLiteral("Library"));
    setHeaderLabels({QStringLiteral("MAC"), QStringLiteral("Device Type"), QStringLiteral("Sub Type")});
    setColumnWidth(0, 120);
    setColumnWidth(1, 190);
    setRootIsDecorated(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);

    m_group = new QTreeWidgetItem(this, {QStringLiteral("Library")});
    m_group->setFirstColumnSpanned(true);
    QFont bold = m_group->font(0);
    bold.setBold(true);
    m_group->setFont(0, bold);
    // Enabled but not selectable, so only an entry can become the single selection.
    m_group->setFlags(Qt::ItemIsEnabled);
    m_group->setExpanded(true);

    MACLibPopUp = new QMenu(this);
    MACLibPopUp->setObjectName(QStringLiteral("MACLibPopUp"));
    Remove = MACLibPopUp->addAction(QStringLiteral("Remove"));
    Remove->setObjectName(QStringLiteral("MACLibraryRemove"));
    connect(Remove, &QAction::triggered, this, &MACLibraryList::RemoveClick);

    connect(&m_library, &MacLibrary::entriesReset, this, &MACLibraryList::rebuild);
    connect(&m_library, &MacLibrary::entryInserted, this, [this](int position) {
        auto *item = new QTreeWidgetItem;
        // fill() reads the entry from the library at this position, which already holds it when
        // the signal arrives.
        m_group->insertChild(position, item);
        fill(item, position);
    });
    connect(&m_library, &MacLibrary::entryChanged, this,
            [this](int position) { fill(m_group->child(position), position); });
    // Detached, then freed; later children move up one, just as the library's entries do.
    connect(&m_library, &MacLibrary::entryRemoved, this, [this](int position) { delete m_group->takeChild(position); });
    rebuild();
}

void MACLibraryList::fill(QTreeWidgetItem *item, int position)
{
    const MacLibraryEntry &entry = m_library.entry(position);
    for (int column = 0; column < ShownFields; ++column)
        item->setText(column, MacLibrary::field(entry, column));
}

void MACLibraryList::rebuild()
{
    // All old items are detached and freed before the new ones are added in one batch.
    qDeleteAll(m_group->takeChildren());
    QList<QTreeWidgetItem *> items;
    for (int position = 0; position < m_library.count(); ++position) {
        auto *item = new QTreeWidgetItem;
        fill(item, position);
        items.append(item);
    }
    m_group->addChildren(items);
}

void MACLibraryList::MACLibraryListRightClick(QTreeWidgetItem *item)
{
    // The group item itself or a click on no item leaves the remembered position as it was.
    if (item && item->parent() == m_group)
        m_position = m_group->indexOfChild(item);
}

void MACLibraryList::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    QTreeWidgetItem *item = nullptr;
    QPoint globalPos = event->globalPos();
    // The mouse uses the item under the pointer; the keyboard uses the current item and opens the
    // menu at its bottom-left, or at the event's position when there is none.
    if (event->reason() == QContextMenuEvent::Mouse) {
        item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    } else {
        item = currentItem();
        if (item)
            globalPos = viewport()->mapToGlobal(visualItemRect(item).bottomLeft());
    }
    MACLibraryListRightClick(item);
    MACLibPopUp->popup(globalPos);
}

void MACLibraryList::RemoveClick()
{
    // A remembered position still in range removes whatever entry sits there now; one past the end
    // makes removeEntry throw, which RunCommand reports.
    common::RunCommand(this, [this] { m_library.removeEntry(m_position); });
}
