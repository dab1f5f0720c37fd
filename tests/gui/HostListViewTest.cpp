/*
 * Checks HostListView against a HostListModel that the fixture fills with two groups, attaches,
 * shows and waits to be exposed before each test acts. The tests drive the view the way a user
 * would: header clicks, key presses, context-menu events and accessibility queries. What the view
 * paints is checked by rendering it into RecordingDevice, whose engine keeps each drawn text with
 * its boldness and pen colour. ReversingProxy and identity proxies set between model and view
 * check that display positions are turned back into host-list group and row numbers.
 */
#include "hostlist/ui/HostListView.h"

#include "hostlist/ui/HostListAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

#include <gtest/gtest.h>

#include "TestText.h"

using namespace hostlist;

namespace {

// Records every text a widget draws, with its font weight and pen colour.
struct DrawnText
{
    // Holds the text exactly as the painter handed it over; findText matches by prefix, so a
    // lookup needs only the start of it.
    QString text;
    bool bold;
    QColor colour;
};

// Paint engine that draws nothing and only records text items. It claims every feature so QPainter
// passes calls straight to it instead of emulating them.
class RecordingEngine : public QPaintEngine
{
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // Returning true from begin and end lets the painter run on this engine with no real surface
    // behind it.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Only the pen is tracked, so a recorded colour is the pen of the latest DirtyPen update
    // before the text was drawn.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
    }
    // Pixmaps, polygons and paths are dropped because only text matters to the checks.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    // Stores the text, whether its font is bold, and the colour of the current pen.
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        texts.append({item.text(), item.font().bold(), m_pen.color()});
    }
    Type type() const override { return QPaintEngine::User; }

    // Public so drawnTexts can read it through the device once painting has ended.
    QList<DrawnText> texts;

private:
    QPen m_pen;
};

// Paint device of a fixed size whose only engine is the recorder, so widget->render sends
// everything there.
class RecordingDevice : public QPaintDevice
{
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    // paintEngine is const but must return a non-const engine, which is why the engine member is
    // mutable.
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    // Reports a 32-bit, 96 dpi surface at pixel ratio 1, so the widget lays out as it would on a
    // standard screen. Millimetres come from pixels / 96 * 25.4, written as *254/960: a 700-pixel
    // width gives 177800/960 = 185 mm with integer division.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the scale constant itself, which is how QPaintDevice expresses a
            // ratio of exactly 1.
            return int(devicePixelRatioFScale());
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        default:
            return 96; // dots per inch, colour count
        }
    }

private:
    QSize m_size;
};

// The device matches the widget's size so the whole widget is rendered. The painter is ended
// before the list is read, and the list is returned by value because the device is local.
QList<DrawnText> drawnTexts(QWidget *widget)
{
    RecordingDevice device(widget->size());
    QPainter painter(&device);
    widget->render(&painter);
    painter.end();
    return device.engine.texts;
}

// Returns the first recorded text that starts with prefix, pointing into texts, or nullptr when
// none matches.
const DrawnText *findText(const QList<DrawnText> &texts, const QString &prefix)
{
    for (const DrawnText &t : texts) {
        if (t.text.startsWith(prefix))
            return &t;
    }
    return nullptr;
}

// A list as the sweep leaves it (group "Device IP"), plus a second group.
class HostListViewTest : public ::testing::Test
{
protected:
    // ASSERT_TRUE on exposure ends the test when the window never appears, so no later click or
    // render runs against an unlaid-out view.
    void SetUp() override
    {
        // The addresses are out of order and share first characters, so sorting and type-ahead
        // give results that tell orders apart.
        fill(0, s("Device IP"), {s("10.0.0.1"), s("20.0.0.2"), s("10.0.0.3"), s("30.0.0.4")});
        fill(1, s("Other"), {s("40.0.0.9")});
        view.setHostModel(&model);
        view.resize(700, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // g must be the index addGroup returns for caption, so groups are filled in the order they are
    // added. Each row is first padded to kHostRowCells empty cells, then gets its address and a
    // MAC of "MAC-" plus the address.
    void fill(int g, const QString &caption, const QStringList &addresses)
    {
        model.addGroup(caption);
        for (const QString &address : addresses) {
            const int i = model.appendRow(g);
            model.appendCells(g, i, QStringList(kHostRowCells, QString()));
            model.setCell(g, i, s("Device IP"), address);
            model.setCell(g, i, s("MAC"), s("MAC-") + address);
        }
    }

    // Host rows are children of their group's column-0 index.
    QModelIndex host(int g, int i, int column) { return model.index(i, column, model.index(g, 0)); }

    // Reads the model in its own row order, so the sort tests see rows actually reordered in the
    // model, not only in the view.
    QStringList addresses(int g)
    {
        QStringList result;
        for (int i = 0; i < model.groupRowCount(g); ++i)
            result.append(model.cell(g, i, s("Device IP")));
        return result;
    }

    // Clicks the middle of a section. sectionViewportPosition already accounts for horizontal
    // scrolling, and the point is in the header viewport's coordinates.
    void clickHeader(int section)
    {
        QHeaderView *header = view.header();
        const QPoint pos(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                         header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, pos);
    }

    // The model is declared before the view, so the view is destroyed first and never outlives the
    // model it shows.
    HostListModel model;
    HostListView view;
};

// Column 0 is hidden and every other section starts 50 pixels wide. Group rows span the row, start
// expanded and are 34 pixels tall, while host rows are shorter.
TEST_F(HostListViewTest, GroupRowsAndColumns)
{
    EXPECT_TRUE(view.isColumnHidden(0));
    for (int column = 1; column < model.columnTotal(); ++column)
        EXPECT_EQ(view.header()->sectionSize(column), 50) << column;
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));

    for (int g = 0; g < 2; ++g) {
        EXPECT_TRUE(view.isFirstColumnSpanned(g, {})) << g;
        EXPECT_TRUE(view.isExpanded(model.index(g, 0))) << g;
        EXPECT_EQ(view.visualRect(model.index(g, 1)).height(), 34) << g;
    }
    EXPECT_LT(view.visualRect(host(0, 0, 2)).height(), 34);

    const QList<DrawnText> texts = drawnTexts(view.viewport());
    const DrawnText *title = findText(texts, s("Device IP (4)"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->bold);
    ASSERT_NE(findText(texts, s("Other (1)")), nullptr);
    const DrawnText *cell = findText(texts, s("10.0"));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->bold);

    // The fold arrow at the left of a group row folds it; a rebuilt list keeps the fold.
    const QRect otherRow = view.visualRect(model.index(1, 1));
    // Group rows are addressed at column 1 because column 0 is hidden.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(otherRow.left() + 5, otherRow.center().y()));
    EXPECT_FALSE(view.isExpanded(model.index(1, 0)));
    {
        // The batch ends at the closing brace. The checks below show that ending it keeps the fold
        // states, the spans, the hidden column and the section widths.
        HostListUpdate update(model);
        model.appendCells(0, model.appendRow(0), {QString(), s("10.0.0.5")});
    }
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    EXPECT_FALSE(view.isExpanded(model.index(1, 0)));
    EXPECT_TRUE(view.isFirstColumnSpanned(1, {}));
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_EQ(view.header()->sectionSize(3), 50);

    // A group added without a batch must get its span and expansion too.
    const int third = model.addGroup(s("Third")); // outside a batch
    EXPECT_TRUE(view.isFirstColumnSpanned(third, {}));
    EXPECT_TRUE(view.isExpanded(model.index(third, 0)));
}

TEST_F(HostListViewTest, HeaderClickSortsAndSecondClickReverses)
{
    EXPECT_EQ(model.sortColumn(), -1); // nothing sorted at start-up
    EXPECT_FALSE(view.header()->isSortIndicatorShown());
    // Row 1 is made current so the descending sort below can show it moving.
    view.setCurrentIndex(host(0, 1, 2)); // 20.0.0.2

    clickHeader(2);
    EXPECT_EQ(model.sortColumn(), 2);
    // The expected ascending order equals the fill order, and the descending order below is its
    // exact reverse.
    EXPECT_EQ(addresses(0), (QStringList{s("10.0.0.1"), s("20.0.0.2"), s("10.0.0.3"), s("30.0.0.4")}));
    EXPECT_TRUE(view.header()->isSortIndicatorShown());

    clickHeader(2);
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(addresses(0), (QStringList{s("30.0.0.4"), s("10.0.0.3"), s("20.0.0.2"), s("10.0.0.1")}));
    EXPECT_EQ(view.currentRowInGroup(), 2); // the selection follows its row

    clickHeader(model.ColumnIndex(s("MAC"))); // another column starts ascending
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(addresses(0), (QStringList{s("10.0.0.1"), s("10.0.0.3"), s("20.0.0.2"), s("30.0.0.4")}));
    EXPECT_EQ(view.header()->sortIndicatorSection(), model.ColumnIndex(s("MAC")));
    EXPECT_EQ(model.groupCount(), 2);
    EXPECT_EQ(model.group(1).caption, s("Other"));
}

TEST_F(HostListViewTest, TypingSelectsNextRowByFirstCharacter)
{
    view.setFocus();
    struct Step
    {
        char key;
        int group;
        int row;
    };
    // Each key alone: a second "1" moves on instead of searching for "11".
    const Step steps[] = {{'1', 0, 0}, {'1', 0, 2}, {'3', 0, 3}, {'4', 1, 0}, {'1', 0, 0}, {'9', 0, 0}};
    for (const Step &step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.currentGroup(), step.group) << step.key;
        EXPECT_EQ(view.currentRowInGroup(), step.row) << step.key;
        // The row must be selected as well as current.
        EXPECT_TRUE(view.selectionModel()->isRowSelected(step.row, model.index(step.group, 0))) << step.key;
    }
}

TEST_F(HostListViewTest, RightClickReportsRowAndColumn)
{
    // The signal's arguments are group, row in group, column and the global point.
    QSignalSpy spy(&view, &HostListView::hostRowRightClicked);
    const int column = model.ColumnIndex(s("MAC"));
    const QPoint pos = view.visualRect(host(0, 2, column)).center();
    const QPoint global = view.viewport()->mapToGlobal(pos);
    QContextMenuEvent onHost(QContextMenuEvent::Mouse, pos, global);
    QApplication::sendEvent(view.viewport(), &onHost);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 2);
    EXPECT_EQ(spy.at(0).at(2).toInt(), column);
    EXPECT_EQ(spy.at(0).at(3).toPoint(), global);
    // A right-click also makes the clicked row current.
    EXPECT_EQ(view.currentRowInGroup(), 2);

    const QPoint groupPos = view.visualRect(model.index(1, 1)).center();
    QContextMenuEvent onGroup(QContextMenuEvent::Mouse, groupPos, view.viewport()->mapToGlobal(groupPos));
    QApplication::sendEvent(view.viewport(), &onGroup);
    // A right-click on a group row emits nothing, so the count stays 1.
    EXPECT_EQ(spy.count(), 1);

    // The menu key reports the current row.
    view.setCurrentIndex(host(1, 0, 2));
    // A keyboard context event carries no useful position, so the view reports its current index,
    // here group 1, row 0, column 2.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(), view.mapToGlobal(QPoint()));
    QApplication::sendEvent(&view, &byKey);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 0);
    EXPECT_EQ(spy.at(1).at(2).toInt(), 2);
}

// Shows every level in reverse: groups and the rows inside them, so that no display position
// equals its host-list position.
class ReversingProxy : public QSortFilterProxyModel
{
public:
    ReversingProxy()
    {
        setDynamicSortFilter(true);
        sort(0, Qt::DescendingOrder);
    }

protected:
    // Only source row numbers are compared, never cell data.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override { return left.row() < right.row(); }
};

TEST_F(HostListViewTest, WorksThroughAProxyChain)
{
    ReversingProxy reversing;
    reversing.setSourceModel(&model);
    QIdentityProxyModel top;
    top.setSourceModel(&reversing);
    // The view is given the top of the chain, yet hostModel must reach through both proxies to the
    // host list.
    view.setModel(&top);
    EXPECT_EQ(view.hostModel(), &model);
    const auto shown = [&](int g, int i, int column) { return top.index(i, column, top.index(g, 0)); };
    ASSERT_EQ(shown(1, 0, 2).data().toString(), s("30.0.0.4")); // display: "Other" first, rows reversed

    // Group rows look as they do without a proxy.
    EXPECT_TRUE(view.isColumnHidden(0));
    for (int g = 0; g < 2; ++g) {
        EXPECT_TRUE(view.isFirstColumnSpanned(g, {})) << g;
        EXPECT_TRUE(view.isExpanded(top.index(g, 0))) << g;
        EXPECT_EQ(view.visualRect(top.index(g, 1)).height(), 34) << g;
    }
    const QList<DrawnText> texts = drawnTexts(view.viewport());
    const DrawnText *title = findText(texts, s("Device IP (4)"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->bold);
    EXPECT_NE(findText(texts, s("Other (1)")), nullptr);

    // The right-clicked row is the row acted on: the report names the host-list row under the mouse.
    QSignalSpy spy(&view, &HostListView::hostRowRightClicked);
    const int mac = model.ColumnIndex(s("MAC"));
    struct Click
    {
        int shownGroup, shownRow, group, row;
    };
    // Each entry is shown position, then host position: shown (1,0) is host (0,3), shown (1,3) is
    // host (0,0), and shown (0,0) is host (1,0).
    const Click clicks[] = {{1, 0, 0, 3}, {1, 3, 0, 0}, {0, 0, 1, 0}};
    for (const Click &c : clicks) {
        const QPoint pos = view.visualRect(shown(c.shownGroup, c.shownRow, mac)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view.viewport(), &event);
        ASSERT_EQ(spy.count(), 1) << c.shownGroup << "/" << c.shownRow;
        const QList<QVariant> report = spy.takeFirst();
        EXPECT_EQ(report.at(0).toInt(), c.group);
        EXPECT_EQ(report.at(1).toInt(), c.row);
        EXPECT_EQ(report.at(2).toInt(), mac);
        // The reported host cell must hold the same MAC that is displayed at the clicked spot.
        EXPECT_EQ(model.cell(c.group, c.row, s("MAC")), shown(c.shownGroup, c.shownRow, mac).data().toString());
        EXPECT_EQ(view.currentGroup(), c.group);
        EXPECT_EQ(view.currentRowInGroup(), c.row);
    }

    // Type-ahead walks the rows in display order and reports host-list positions.
    view.setCurrentIndex({});
    view.setFocus();
    struct Step
    {
        char key;
        int group, row;
    };
    const Step steps[] = {{'1', 0, 2}, {'1', 0, 0}, {'4', 1, 0}, {'3', 0, 3}, {'2', 0, 1}};
    for (const Step &step : steps) {
        QTest::keyClick(&view, step.key);
        EXPECT_EQ(view.currentGroup(), step.group) << step.key;
        EXPECT_EQ(view.currentRowInGroup(), step.row) << step.key;
    }

    // A proxy that gets its source after it was shown still leads to the host list.
    QIdentityProxyModel late;
    view.setModel(&late);
    // A proxy with no source leads nowhere, so hostModel is nullptr.
    EXPECT_EQ(view.hostModel(), nullptr);
    late.setSourceModel(&model);
    EXPECT_EQ(view.hostModel(), &model);
    EXPECT_TRUE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isFirstColumnSpanned(1, {}));
    // late is an identity proxy, so positions match one to one in both directions.
    EXPECT_EQ(view.toHostIndex(late.index(1, 2)), model.index(1, 2));
    EXPECT_EQ(view.fromHostIndex(host(0, 1, 2)), late.index(1, 2, late.index(0, 0)));
}

TEST_F(HostListViewTest, RebuiltListDropsTheArrowAndSortsAscendingAgain)
{
    const int mac = model.ColumnIndex(s("MAC"));
    // The first click sorts ascending and the second reverses it.
    clickHeader(mac);
    clickHeader(mac);
    ASSERT_EQ(model.sortOrder(), Qt::DescendingOrder);
    ASSERT_TRUE(view.header()->isSortIndicatorShown());

    // A rescan rebuilds the list in address order, which is not the order of the arrow.
    {
        HostListUpdate batch(model);
        model.clear();
        // After clear the first group added is index 0 again, which fill requires.
        fill(0, s("Device IP"), {s("10.0.0.1"), s("10.0.0.2"), s("10.0.0.3")});
    }
    EXPECT_EQ(model.sortColumn(), -1);
    EXPECT_FALSE(view.header()->isSortIndicatorShown());

    clickHeader(mac);
    EXPECT_EQ(model.sortColumn(), mac);
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Here the MAC order and the address order are the same.
    EXPECT_EQ(addresses(0), (QStringList{s("10.0.0.1"), s("10.0.0.2"), s("10.0.0.3")}));
}

// Assistive technology meets the columns the user sees, by the captions the user sees: the hidden
// grouping column "Default" and columns switched off are not announced.
TEST_F(HostListViewTest, AccessibleTreeHoldsOnlyShownColumns)
{
    // DNS is switched off, so it must drop out of the accessible columns.
    view.setColumnHidden(model.ColumnIndex(s("DNS")), true);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface *table = list->tableInterface();
    ASSERT_NE(table, nullptr);

    const QStringList shownCaptions = {s("Status"),   s("Device IP"), s("Time"), s("TTL"),    s("Device Type"),
                                       s("Sub Type"), s("Ports"),     s("MAC"),  s("MAC OUI")};
    const int columns = int(shownCaptions.size());
    ASSERT_EQ(table->columnCount(), columns);
    ASSERT_EQ(table->rowCount(), 7); // two group rows, five host rows
    // The header row plus seven table rows, each with one child per shown column.
    ASSERT_EQ(list->childCount(), (7 + 1) * columns);
    QStringList headers;
    for (int n = 0; n < list->childCount(); ++n) {
        QAccessibleInterface *child = list->child(n);
        ASSERT_NE(child, nullptr) << n;
        // Each child's reported index must round-trip to its position.
        EXPECT_EQ(list->indexOfChild(child), n);
        if (child->role() == QAccessible::ColumnHeader)
            headers.append(child->text(QAccessible::Name));
    }
    EXPECT_EQ(headers, shownCaptions);
    for (int c = 0; c < columns; ++c)
        EXPECT_EQ(table->columnDescription(c), shownCaptions.at(c)) << c;

    struct Expected
    {
        int row;
        const char *caption;
        const char *text;
    };
    // Rows 1 to 4 are group 0's hosts and row 5 is "Other". The first and last shown columns of a
    // group row both carry the group caption.
    const Expected cells[] = {
        {0, "Status", "Device IP (4)"}, {1, "Device IP", "10.0.0.1"}, {4, "MAC", "MAC-30.0.0.4"},
        {5, "MAC OUI", "Other (1)"},    {6, "Device IP", "40.0.0.9"},
    };
    for (const Expected &e : cells) {
        const int column = int(shownCaptions.indexOf(s(e.caption)));
        QAccessibleInterface *cell = table->cellAt(e.row, column);
        ASSERT_NE(cell, nullptr) << e.text;
        EXPECT_EQ(cell->text(QAccessible::Name), s(e.text));
        QAccessibleTableCellInterface *place = cell->tableCellInterface();
        ASSERT_NE(place, nullptr) << e.text;
        EXPECT_EQ(place->rowIndex(), e.row) << e.text;
        EXPECT_EQ(place->columnIndex(), column) << e.text;
        const QList<QAccessibleInterface *> header = place->columnHeaderCells();
        ASSERT_EQ(header.size(), 1) << e.text;
        EXPECT_EQ(header.first()->text(QAccessible::Name), s(e.caption));
    }

    // Focus announcements name the cell the user is on.
    view.setFocus();
    view.setCurrentIndex(host(0, 3, model.ColumnIndex(s("MAC"))));
    // hostListAccessibleChild turns a model index into the child number of its cell. The hidden
    // "Default" cell has none and gives -1.
    QAccessibleInterface *focused = list->child(hostListAccessibleChild(&view, view.currentIndex()));
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), s("MAC-30.0.0.4"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);
    EXPECT_EQ(hostListAccessibleChild(&view, model.index(0, 0)), -1); // the hidden "Default" cell

    // A folded group hides its rows; a column switched on again is announced again.
    view.collapse(model.index(0, 0));
    view.setColumnHidden(model.ColumnIndex(s("DNS")), false);
    // Folding group 0 leaves its group row, the "Other" group row and 40.0.0.9.
    EXPECT_EQ(table->rowCount(), 3);
    ASSERT_EQ(table->columnCount(), columns + 1);
    // Header cells come first among the children, so child 2 is the third shown column, DNS once
    // more.
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), s("DNS"));
    EXPECT_EQ(table->cellAt(2, 1)->text(QAccessible::Name), s("40.0.0.9"));
    EXPECT_TRUE(table->cellAt(0, 0)->state().expandable);
    EXPECT_FALSE(table->cellAt(0, 0)->state().expanded);
}

TEST_F(HostListViewTest, HeaderImagesFromIconList)
{
    QList<QIcon> icons;
    // Thirty-three icons give indices 0 to 32; only 24 (green) and 28 (red) have visible pixels.
    for (int n = 0; n <= 32; ++n) {
        QPixmap pixmap(16, 16);
        pixmap.fill(n == 28 ? Qt::red : n == 24 ? Qt::green : Qt::transparent);
        icons.append(QIcon(pixmap));
    }
    view.setHeaderIcons(icons);
    QHeaderView *header = view.header();
    // The sections are widened so an icon has room beside the caption.
    header->resizeSection(1, 80);
    header->resizeSection(2, 80);
    header->resizeSection(3, 80);
    const QImage image = header->grab().toImage();
    // Scans every pixel of the grabbed header within the section's x range for an exact colour.
    const auto sectionHas = [&](int section, QColor colour) {
        const int left = header->sectionViewportPosition(section);
        for (int x = left; x < left + header->sectionSize(section); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y) == colour)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(sectionHas(1, Qt::green)); // "Status": image 24
    EXPECT_TRUE(sectionHas(2, Qt::red));   // "Device IP": image 28
    EXPECT_FALSE(sectionHas(3, Qt::red));  // "DNS": none
    EXPECT_FALSE(sectionHas(3, Qt::green));
}

TEST_F(HostListViewTest, NoteLineShowsColumnInBlue)
{
    const int rowHeight = view.visualRect(host(0, 0, 2)).height();
    view.setNoteColumn(model.ColumnIndex(s("MAC")));
    view.setNoteLineVisible(true);
    QApplication::processEvents(); // the delayed layout
    // The note line doubles host rows while group rows stay 34 pixels tall.
    EXPECT_EQ(view.visualRect(host(0, 0, 2)).height(), 2 * rowHeight);
    EXPECT_EQ(view.visualRect(model.index(0, 1)).height(), 34);

    const DrawnText *note = findText(drawnTexts(view.viewport()), s("MAC-10.0.0.1"));
    ASSERT_NE(note, nullptr);
    // The note text is drawn with a blue pen.
    EXPECT_EQ(note->colour, QColor(Qt::blue));
    EXPECT_EQ(model.row(0, 0).size(), kHostRowCells); // the rows themselves stay as they were

    view.setNoteLineVisible(false);
    QApplication::processEvents();
    // Hiding the note line restores the first height and stops drawing the note.
    EXPECT_EQ(view.visualRect(host(0, 0, 2)).height(), rowHeight);
    EXPECT_EQ(findText(drawnTexts(view.viewport()), s("MAC-10.0.0.1")), nullptr);
}

TEST_F(HostListViewTest, SelectionColoursAndAccessibility)
{
    const QPalette p = view.palette();
    // Inactive highlight colours equal the active ones, so a selection looks the same when the
    // view loses focus.
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
    EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText),
              p.color(QPalette::Active, QPalette::HighlightedText));

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->text(QAccessible::Name), s("Host list"));
    QStringList texts;
    for (int c = 0; c < list->childCount(); ++c)
        texts.append(list->child(c)->text(QAccessible::Name));
    // A group caption with its count and a host cell are both among the list's accessible
    // children.
    EXPECT_TRUE(texts.contains(s("Device IP (4)"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(s("30.0.0.4"))) << texts.join(u'|').toStdString();
}

} // namespace
