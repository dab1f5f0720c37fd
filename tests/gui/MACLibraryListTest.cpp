/*
 * Exercises the MAC library list, a tree widget with one "Library" group item whose children
 * mirror the entries of the MacLibrary passed to it. Each test builds a library of three entries,
 * shows the list over it and collects error boxes in a list instead of showing them. The list
 * follows later changes to the library. Its Remove command deletes the entry at a position
 * remembered from the last right click or menu key, so what gets removed depends on which event
 * came before.
 */
#include "devices/ui/MACLibraryList.h"
#include "common/ui/ErrorBox.h"
#include "devices/MacLibrary.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace common;
using namespace devices;

namespace {

QStringList shownRow(const QTreeWidgetItem *item)
{
    // Only the first three columns are read, which is why the four-field entry shows as three.
    return {item->text(0), item->text(1), item->text(2)};
}

QList<QStringList> shownRows(const MACLibraryList &list)
{
    QList<QStringList> rows;
    for (int i = 0; i < list.groupItem()->childCount(); ++i)
        rows.append(shownRow(list.groupItem()->child(i)));
    return rows;
}

class MACLibraryListTest : public ::testing::Test
{
protected:
    // Error boxes go into errors so a failure can be checked without a modal dialog. The three
    // entries have three fields with an empty third, four fields, and only a MAC, covering both
    // short and long entries.
    void SetUp() override
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
        library.setEntries({{s("00-00-00-00-00-01"), s("Router"), QString()},
                            {s("00-00-00-00-00-02"), s("Server"), s("Web"), s("Server")},
                            {s("00-00-00-00-00-03")}});
        // Created with new and deleted in TearDown, which also closes any popup a test has left
        // open.
        list = new MACLibraryList(library);
        list->resize(500, 300);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    }

    void TearDown() override
    {
        list->MACLibPopUp->close();
        delete list;
        // The presenter lambda captures this, so it is removed before the fixture is destroyed.
        SetErrorBoxPresenter(nullptr);
    }

    // A right click at a point of the list's viewport, then "Remove" from the menu it opens.
    void rightClickAt(QPoint pos)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &event);
        // A fatal assertion in this helper only returns from the helper; the test body goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->MACLibPopUp));
    }
    void rightClickEntry(int position)
    {
        rightClickAt(list->visualItemRect(list->groupItem()->child(position)).center());
    }
    void chooseRemove()
    {
        QMenu *menu = list->MACLibPopUp;
        // Clicks at the centre of the Remove entry's own rectangle inside the open popup.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(list->Remove).center());
    }
    QStringList macs() const
    {
        QStringList result;
        // Field 0 of each entry is its MAC, so the result shows which entries remain, in library
        // order.
        for (const MacLibraryEntry &entry : library.entries())
            result.append(entry.value(0));
        return result;
    }

    MacLibrary library;
    MACLibraryList *list = nullptr;
    QStringList errors;
};

TEST_F(MACLibraryListTest, ShowsTheLibraryGroupWithThreeColumns)
{
    EXPECT_EQ(list->objectName(), s("MACLibraryList"));
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->groupItem()->text(0), s("Library"));
    QStringList headers;
    for (int c = 0; c < list->columnCount(); ++c)
        headers.append(list->headerItem()->text(c));
    EXPECT_EQ(headers, (QStringList{s("MAC"), s("Device Type"), s("Sub Type")}));
    // Only the first two column widths are fixed by the test.
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(list->columnWidth(1), 190);
    // Fields as far as they go: the fourth is not shown, missing ones are empty.
    EXPECT_EQ(shownRows(*list), (QList<QStringList>{{s("00-00-00-00-00-01"), s("Router"), QString()},
                                                    {s("00-00-00-00-00-02"), s("Server"), s("Web")},
                                                    {s("00-00-00-00-00-03"), QString(), QString()}}));
}

TEST_F(MACLibraryListTest, FollowsAssociationsUpdatesAndLoads)
{
    library.associate(s("00-00-00-00-00-09"), s("Media"), s("TV"));
    // The new association appears first, so the entries become those ending 09, 01, 02 and 03, and
    // position 1 in updateEntry is the one ending 01.
    EXPECT_EQ(shownRow(list->groupItem()->child(0)), (QStringList{s("00-00-00-00-00-09"), s("Media"), s("TV")}));
    library.updateEntry(1, s("Switch"), s("Smart Switch"));
    EXPECT_EQ(shownRow(list->groupItem()->child(1)),
              (QStringList{s("00-00-00-00-00-01"), s("Switch"), s("Smart Switch")}));
    library.setEntries({});
    // Clearing the library empties the group but keeps the group item itself.
    EXPECT_EQ(list->groupItem()->childCount(), 0);
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(MACLibraryListTest, RemoveUsesTheRememberedPosition)
{
    // Before any right click on an entry, and after one on empty space, it is the first entry.
    rightClickAt(QPoint(10, list->viewport()->height() - 5));
    chooseRemove();
    EXPECT_EQ(macs(), (QStringList{s("00-00-00-00-00-02"), s("00-00-00-00-00-03")}));

    rightClickEntry(1);
    // Trace: the first Remove left the entries ending 02 and 03; position 1 is the one ending 03,
    // so only 02 remains.
    EXPECT_EQ(list->rememberedPosition(), 1);
    chooseRemove();
    EXPECT_EQ(macs(), QStringList{s("00-00-00-00-00-02")});
    EXPECT_EQ(shownRows(*list).size(), 1);

    // The position is kept; it now lies beyond the entries.
    rightClickAt(QPoint(10, list->viewport()->height() - 5));
    chooseRemove();
    // Position 1 is now past the single remaining entry, so Remove reports an error through the
    // captured presenter and removes nothing.
    EXPECT_EQ(errors, QStringList{s("Index out of bounds")});
    EXPECT_EQ(macs(), QStringList{s("00-00-00-00-00-02")});
}

TEST_F(MACLibraryListTest, MenuKeyRemembersTheCurrentEntry)
{
    list->setFocus();
    list->setCurrentItem(list->groupItem()->child(2));
    // A keyboard context event carries no useful position; the list takes the current item, index
    // 2, instead.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), list->viewport()->mapToGlobal(QPoint()));
    QApplication::sendEvent(list->viewport(), &event);
    EXPECT_EQ(list->rememberedPosition(), 2);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->MACLibPopUp));
    QTest::keyClick(list->MACLibPopUp, Qt::Key_Down);
    // One Down makes Remove the active entry, so Return removes the third entry, the one ending
    // 03.
    EXPECT_EQ(list->MACLibPopUp->activeAction(), list->Remove);
    QTest::keyClick(list->MACLibPopUp, Qt::Key_Return);
    EXPECT_EQ(macs(), (QStringList{s("00-00-00-00-00-01"), s("00-00-00-00-00-02")}));
}

} // namespace
