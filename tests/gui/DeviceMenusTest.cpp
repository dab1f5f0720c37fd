/*
 * Drives the host menu (MainIPListMenu), its device type menu and that menu's subtype StickyMenus
 * with real mouse and keyboard events over a three-row host list, then checks the cells, the open
 * popups, the MAC library, and the errors, status texts and notices reported. SetUp fills group 0
 * and builds the menu with an icon source by index and a sink for status texts; a presenter
 * collects error boxes instead of showing them. Most tests first open the host menu on a row with
 * rightClick, because the menus act on the row of the latest right click. TearDown closes any
 * popups still open before destroying the menu, and clears the presenter and the dialog responder
 * so no callback outlives its test.
 */
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/TaskDialog.h"
#include "devices/MacLibrary.h"
#include "devices/ui/DeviceTypeMenu.h"
#include "devices/ui/MainIPListMenu.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/NameOps.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QPixmap>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace common;
using namespace devices;
using namespace hostlist;
using namespace names;

namespace {

// The MAC that SetUp gives row 0: n = 1 is padded by arg(n, 2, 10, '0') to "01".
const QString MacOne = QStringLiteral("00-1A-2B-3C-4D-01");

// One small icon per position, told apart by their cache keys.
QList<QIcon> makeIcons()
{
    // Thirty-five icons because the host menu takes index 34; each hue step of 10 (0 to 340) gives
    // every pixmap its own colour.
    QList<QIcon> icons;
    for (int i = 0; i < 35; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(QColor::fromHsv(i * 10, 200, 200));
        icons.append(QIcon(pixmap));
    }
    return icons;
}

// Exact text match; nullptr when no action matches, which click turns into a failed assertion.
QAction *itemNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A null menu counts as not shown, so checks on a menu that is absent fail plainly instead of
// crashing.
bool shown(QWidget *menu)
{
    return menu && menu->isVisible();
}

class DeviceMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Error boxes would be modal; collecting their messages keeps tests running and lets them
        // compare the exact texts.
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
        // The first group, so it is group 0, which cell() and rightClick() always use.
        const int g = model.addGroup(s("Device IP"));
        for (int n = 1; n <= 3; ++n) {
            HostRow row(kHostRowCells);
            row[1] = QStringLiteral("192.0.2.%1").arg(n);
            row[2] = QStringLiteral("host%1.example").arg(n);
            row[8] = QStringLiteral("00-1A-2B-3C-4D-%1").arg(n, 2, 10, QLatin1Char('0'));
            const int i = model.appendRow(g);
            model.appendCells(g, i, row);
        }
        // The parent window is shown so the menus' popups get exposed windows that QTest can wait
        // for and click.
        window.resize(400, 300);
        window.show();
        // QList::value gives a null QIcon for an index outside the 35, so a wrong index shows up
        // as a missing icon.
        menu = std::make_unique<MainIPListMenu>(
            model, library, [this](int i) { return icons.value(i); },
            [this](const QString &text) { statuses.append(text); }, &window);
        // A fixed cursor makes subtype menus and showAtCursor open at (300, 300) on every run.
        menu->typeMenu()->setCursorProvider([] { return QPoint(300, 300); });
    }

    void TearDown() override
    {
        // Re-queried after each close, because closing the top popup makes the one below it
        // active; stops when none is left.
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        menu.reset();
        SetErrorBoxPresenter(nullptr);
        // The responder in AddToLibraryOutcomes captures locals by reference, so it must not
        // remain installed for the next test.
        TaskDialog::setResponder(nullptr);
    }

    DeviceTypeMenu *typeMenu() const { return menu->typeMenu(); }
    // Subtype menus are looked up by objectName, such as "ComputerPopup" or "OtherPopUp".
    StickyMenu *subtypeMenu(const char *name) const { return typeMenu()->subtypeMenu(s(name)); }
    QString cell(int row, const QString &column) const { return model.cell(0, row, column); }

    // A right click on a row's cell in the column with this caption.
    void rightClick(int row, const QString &column, QPoint at = QPoint(200, 200))
    {
        // The caption becomes the model's column index. An ASSERT in a helper returns only from
        // the helper, so the test itself goes on.
        menu->IPListRowRightClick(0, row, model.ColumnIndex(column), at);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    }

    void click(QMenu *target, const QString &text)
    {
        ASSERT_TRUE(shown(target)) << text.toStdString();
        QAction *action = itemNamed(target, text);
        ASSERT_TRUE(action) << text.toStdString();
        // Clicking at the action's centre goes through the menu's own mouse handling, as a user's
        // click would, rather than calling QAction::trigger.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->actionGeometry(action).center());
    }

    void clickButton(StickyMenu *target, const QString &text)
    {
        ASSERT_TRUE(shown(target)) << text.toStdString();
        for (QToolButton *button : target->barButtons()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        // Reached only when no bar button carries this text.
        FAIL() << "no button " << text.toStdString();
    }

    // A click as the window system delivers it: to the popup on top first.
    void clickThroughWindow(QWidget *target, QPoint pos)
    {
        // Press and release go to the QWindow, not the widget, so Qt routes them through whichever
        // popup is on top, just as real input would.
        QWindow *window = target->window()->windowHandle();
        ASSERT_TRUE(window);
        // QWindow events take top-level coordinates, so the point is mapped from the target into
        // its window.
        const QPoint at = target->mapTo(target->window(), pos);
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }

    // Host menu on a row, then its "Device Type" item.
    void openTypeMenu(int row)
    {
        rightClick(row, Column::Dns);
        click(menu.get(), s("Device Type"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(typeMenu()));
    }

    QList<QIcon> icons = makeIcons();
    HostListModel model;
    MacLibrary library;
    QWidget window;
    QStringList statuses;
    QStringList errors;
    std::unique_ptr<MainIPListMenu> menu;
};

TEST_F(DeviceMenusTest, TypeThenSubtypeAtTheCursor)
{
    rightClick(1, Column::Dns, QPoint(200, 200));
    // Both positions are fixed: the host menu opens 40 pixels above the click, and the type menu
    // opens at (260, 260), not at the cursor provider's (300, 300).
    EXPECT_EQ(menu->pos(), QPoint(200, 160));
    click(menu.get(), s("Device Type"));
    EXPECT_FALSE(shown(menu.get()));
    ASSERT_TRUE(shown(typeMenu()));
    EXPECT_EQ(typeMenu()->pos(), QPoint(260, 260));

    click(typeMenu(), s("Computer"));
    EXPECT_EQ(cell(1, Column::DeviceType), s("Computer")); // written before any subtype
    EXPECT_TRUE(shown(typeMenu()));
    ASSERT_TRUE(shown(subtypeMenu("ComputerPopup")));
    EXPECT_EQ(subtypeMenu("ComputerPopup")->pos(), QPoint(300, 300));

    click(subtypeMenu("ComputerPopup"), s("Laptop"));
    EXPECT_EQ(cell(1, Column::DeviceType), s("Computer"));
    EXPECT_EQ(cell(1, Column::SubType), s("Laptop"));
    // Choosing a subtype closes both menus; row 0's empty type shows that only the clicked row was
    // written.
    EXPECT_FALSE(shown(typeMenu()));
    EXPECT_FALSE(shown(subtypeMenu("ComputerPopup")));
    EXPECT_EQ(cell(0, Column::DeviceType), QString());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DeviceMenusTest, TypesWithoutSubtypesCloseTheMenuAndOpenNone)
{
    // Both types run on the same row, and SubType is set to Laptop again on each pass, so the test
    // checks that these types leave an existing subtype unchanged.
    for (const char *type : {"Router", "Printer"}) {
        model.setCell(0, 0, Column::SubType, s("Laptop"));
        openTypeMenu(0);
        click(typeMenu(), s(type));
        EXPECT_EQ(cell(0, Column::DeviceType), s(type));
        EXPECT_EQ(cell(0, Column::SubType), s("Laptop"));
        EXPECT_FALSE(shown(typeMenu())) << type;
        // No subtype menu of any type may be open after a type that has none.
        for (StickyMenu *sub : typeMenu()->subtypeMenus())
            EXPECT_FALSE(shown(sub)) << type << " " << sub->objectName().toStdString();
    }
}

TEST_F(DeviceMenusTest, SubNotebookLeavesItsSubtypeMenuOpen)
{
    openTypeMenu(0);
    click(typeMenu(), s("Computer"));
    // SubNotebook is the one subtype here that closes the type menu but keeps its own menu open
    // for a second choice.
    click(subtypeMenu("ComputerPopup"), s("SubNotebook"));
    EXPECT_EQ(cell(0, Column::SubType), s("SubNotebook"));
    EXPECT_FALSE(shown(typeMenu()));
    ASSERT_TRUE(shown(subtypeMenu("ComputerPopup")));

    // The second choice, PC, replaces SubNotebook and closes the menu.
    click(subtypeMenu("ComputerPopup"), s("PC"));
    EXPECT_EQ(cell(0, Column::SubType), s("PC"));
    EXPECT_FALSE(shown(subtypeMenu("ComputerPopup")));
}

TEST_F(DeviceMenusTest, DoneClosesAndLaterTypeReplacesEarlierOne)
{
    openTypeMenu(0);
    // Bar button 0 is "Done"; the keyboard test reaches it after the eleven type items.
    QToolButton *done = typeMenu()->barButtons().at(0);
    QWidget *bar = done->parentWidget();
    // A point 3 pixels inside the bar's right edge, halfway down, expressed in type menu
    // coordinates.
    const QPoint besideDone = bar->mapTo(typeMenu(), QPoint(bar->width() - 3, bar->height() / 2));
    // Guards the test itself: the point must miss Done, so the click lands on the bar's
    // background.
    ASSERT_FALSE(done->geometry().contains(bar->mapFrom(typeMenu(), besideDone)));
    clickThroughWindow(typeMenu(), besideDone); // between the buttons: nothing
    EXPECT_TRUE(shown(typeMenu()));

    click(typeMenu(), s("Other")); // the item without an icon
    EXPECT_EQ(cell(0, Column::DeviceType), s("Other"));
    // Picking a type writes it at once and opens that type's subtype menu on top.
    ASSERT_TRUE(shown(subtypeMenu("OtherPopUp")));
    // A click on the type menu, as the window system delivers it, closes the subtype menu on
    // top and reaches the type menu.
    clickThroughWindow(typeMenu(), typeMenu()->actionGeometry(itemNamed(typeMenu(), s("Server"))).center());
    EXPECT_EQ(cell(0, Column::DeviceType), s("Server"));
    EXPECT_FALSE(shown(subtypeMenu("OtherPopUp")));
    EXPECT_TRUE(shown(subtypeMenu("ServerPopup")));

    // Done, clicked while the Server subtype menu is open, closes both menus. Server stays, and
    // SubType stays empty because no subtype was chosen.
    clickThroughWindow(typeMenu(), done->mapTo(typeMenu(), done->rect().center()));
    EXPECT_FALSE(shown(subtypeMenu("ServerPopup")));
    EXPECT_FALSE(shown(typeMenu()));
    EXPECT_EQ(cell(0, Column::DeviceType), s("Server"));
    EXPECT_EQ(cell(0, Column::SubType), QString());
}

TEST_F(DeviceMenusTest, RemoveInTheTypeMenuDeletesTheRow)
{
    openTypeMenu(1);
    click(typeMenu(), s("Remove"));
    EXPECT_FALSE(shown(typeMenu()));
    ASSERT_EQ(model.groupRowCount(0), 2);
    EXPECT_EQ(cell(0, Column::DeviceIp), s("192.0.2.1"));
    EXPECT_EQ(cell(1, Column::DeviceIp), s("192.0.2.3"));
}

TEST_F(DeviceMenusTest, RemoveIPThenAnActionOnTheVanishedRowReportsIndexOutOfBounds)
{
    rightClick(2, Column::Dns);
    // "Remove IP" is a bar button, not an item; it deletes row 2.
    clickButton(menu.get(), s("Remove IP"));
    EXPECT_FALSE(shown(menu.get()));
    ASSERT_EQ(model.groupRowCount(0), 2);
    // Snapshot taken to prove the refused actions below leave every row untouched.
    const QList<HostRow> rows = model.group(0).rows;

    // The menu opened again without a new right click still names the removed position.
    menu->popup(QPoint(200, 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    click(menu.get(), s("Clean Type"));
    // Exactly one message, so the refusal reported once and did nothing else.
    EXPECT_EQ(errors, QStringList{s("Index out of bounds")});
    EXPECT_EQ(model.group(0).rows, rows);
    // A refused action must not leave the model inside an update.
    EXPECT_FALSE(model.isUpdating());

    // A type click aimed at the vanished row is refused the same way and closes its menus.
    typeMenu()->showAtCursor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(typeMenu()));
    click(typeMenu(), s("Computer"));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.last(), s("Index out of bounds"));
    EXPECT_FALSE(shown(typeMenu()));
    EXPECT_FALSE(shown(subtypeMenu("ComputerPopup")));
    EXPECT_EQ(model.group(0).rows, rows);

    // The list stays usable.
    openTypeMenu(0);
    click(typeMenu(), s("Router"));
    EXPECT_EQ(cell(0, Column::DeviceType), s("Router"));
}

TEST_F(DeviceMenusTest, CopyToClipboardTakesTheClickedCell)
{
    for (const QString &column : {QString(Column::Dns), QString(Column::Mac)}) {
        rightClick(1, column);
        click(menu.get(), s("Copy to Clipboard"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), cell(1, column));
    }
    // The loop ends on the Mac column, so the clipboard holds row 1's MAC from SetUp.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s("00-1A-2B-3C-4D-02"));
}

TEST_F(DeviceMenusTest, CleanTypeThenAddToLibraryIsRefused)
{
    model.setCell(0, 0, Column::DeviceType, s("Printer"));
    model.setCell(0, 0, Column::SubType, s("Laser"));
    rightClick(0, Column::Dns);
    // Clean Type clears only the type; the Laser subtype stays.
    click(menu.get(), s("Clean Type"));
    EXPECT_EQ(cell(0, Column::DeviceType), QString());
    EXPECT_EQ(cell(0, Column::SubType), s("Laser"));

    rightClick(0, Column::Dns);
    click(menu.get(), s("Add to MAC Library"));
    // An empty type refuses the addition: a status text, and no library entry.
    EXPECT_EQ(statuses, QStringList{s("Add to Library Failed, Device Type is empty")});
    EXPECT_EQ(library.count(), 0);
}

// "Confirm suggested type" is there while the row shows a suggestion and makes it the row's type;
// adding a host whose type is only suggested to the MAC library confirms it too.
TEST_F(DeviceMenusTest, ASuggestedTypeIsConfirmedFromTheMenuOrByAddingItToTheLibrary)
{
    HostNames printer;
    printer.services = {s("_ipp._tcp")};
    for (int n : {1, 2}) {
        printer.address = QStringLiteral("192.0.2.%1").arg(n);
        ApplyDeviceNames(model, {printer});
    }
    rightClick(2, Column::Dns);
    EXPECT_FALSE(menu->ConfirmSuggestedType->isEnabled());
    // Closed before the next right click so that one opens a fresh popup.
    menu->close();

    rightClick(0, Column::Dns);
    ASSERT_TRUE(menu->ConfirmSuggestedType->isEnabled());
    click(menu.get(), s("Confirm suggested type"));
    EXPECT_EQ(cell(0, Column::DeviceType), s("Printer"));
    rightClick(0, Column::Dns);
    // Once the suggestion is confirmed there is nothing left to confirm.
    EXPECT_FALSE(menu->ConfirmSuggestedType->isEnabled());
    menu->close();

    rightClick(1, Column::Dns);
    // Adding a row whose type is only suggested writes that type into the row and stores it with
    // the row's MAC and an empty subtype.
    click(menu.get(), s("Add to MAC Library"));
    EXPECT_EQ(cell(1, Column::DeviceType), s("Printer"));
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.entries().first(), (MacLibraryEntry{s("00-1A-2B-3C-4D-02"), s("Printer"), QString()}));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DeviceMenusTest, AddToLibraryOutcomesWithTheirNoticesAndDialog)
{
    // Pre-seeded with row 0's MAC as a Printer, so row 0 hits an existing entry while row 1 is
    // new.
    library.setEntries({{MacOne, s("Printer"), QString()}});
    model.setCell(0, 1, Column::DeviceType, s("Router"));
    // The notice history is not cleared between tests, so counts are taken relative to this
    // baseline.
    const qsizetype notices = NotifyToast::history().size();
    const auto lastNotice = []() -> QString {
        return NotifyToast::history().last().title + u'|' + NotifyToast::history().last().text;
    };

    // New MAC: at the top, notice.
    rightClick(1, Column::Dns);
    click(menu.get(), s("Add to MAC Library"));
    // The new entry goes first, and the seeded entry moves to index 1.
    EXPECT_EQ(library.entries(), (QList<QStringList>{{s("00-1A-2B-3C-4D-02"), s("Router"), QString()},
                                                     {MacOne, s("Printer"), QString()}}));
    EXPECT_EQ(lastNotice(), s("MAC Library|MAC Association finished"));
    EXPECT_EQ(statuses.last(), s("Add to Library Finished"));

    // Same type, another subtype: nothing, no notice, yet "Finished".
    model.setCell(0, 1, Column::SubType, s("Edge"));
    rightClick(1, Column::Dns);
    click(menu.get(), s("Add to MAC Library"));
    EXPECT_EQ(library.entry(0).at(2), QString());
    EXPECT_EQ(NotifyToast::history().size(), notices + 1);
    EXPECT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses.last(), s("Add to Library Finished"));

    // Another type: the dialog; Cancel keeps the entry, Update Entry changes it in place.
    model.setCell(0, 0, Column::DeviceType, s("Computer"));
    model.setCell(0, 0, Column::SubType, s("Laptop"));
    QStringList seen;
    // Read by reference on every call, so changing it below switches the answer to the next
    // dialog.
    int answer = TaskDialog::CancelResult;
    // Stands in for the modal dialog: it records the dialog's texts, checks its icons and buttons,
    // and returns the chosen result.
    TaskDialog::setResponder([&](TaskDialog &box) {
        seen = {box.objectName(),
                box.title(),
                box.instruction(),
                box.content(),
                box.customButtons().join(u'|'),
                box.expandControlText(),
                box.collapseControlText(),
                box.expandedText()};
        EXPECT_EQ(box.icon(), TaskDialog::Question);
        EXPECT_EQ(box.footerIcon(), TaskDialog::Information);
        EXPECT_TRUE(box.commonButtons() & TaskDialog::CancelButton);
        return answer;
    });
    rightClick(0, Column::Dns);
    click(menu.get(), s("Add to MAC Library"));
    // The expanded text uses \r\n line breaks and lists the current association before the new
    // one; the only custom button is "Update Entry".
    EXPECT_EQ(seen, (QStringList{s("UpdateMACLibraryDlg"), s("MAC Association already exists"),
                                 s("Would you like to update the entry?"),
                                 s("You can update the MAC Association or discard the change by selecting cancel."),
                                 s("Update Entry"), s("Show More information"), s("Hide information"),
                                 s("Current Association\r\nMAC: 00-1A-2B-3C-4D-01\r\nDevice Type: Printer\r\n"
                                   "Sub Type: \r\n\r\nNew Association\r\nMAC: 00-1A-2B-3C-4D-01\r\n"
                                   "Device Type: Computer\r\nSub Type: Laptop")}));
    // Cancel leaves index 1 exactly as seeded.
    EXPECT_EQ(library.entry(1), (QStringList{MacOne, s("Printer"), QString()}));
    EXPECT_EQ(lastNotice(), s("MAC Library|MAC Association unchanged"));

    // The first custom result stands for "Update Entry", the dialog's one custom button.
    answer = TaskDialog::FirstCustomResult;
    rightClick(0, Column::Dns);
    click(menu.get(), s("Add to MAC Library"));
    // The update changes the entry in place: it stays at index 1 and the count stays 2.
    EXPECT_EQ(library.entry(1), (QStringList{MacOne, s("Computer"), s("Laptop")}));
    EXPECT_EQ(lastNotice(), s("MAC Library|MAC Association Updated"));
    EXPECT_EQ(library.count(), 2);
    EXPECT_EQ(statuses.last(), s("Add to Library Finished"));
}

TEST_F(DeviceMenusTest, ItemsCarryTheirCaptionsAndIcons)
{
    // Identifies an icon by its QIcon cache key; -1 when it matches none, as for a null icon.
    const auto iconIndex = [this](const QIcon &icon) {
        for (int i = 0; i < icons.size(); ++i) {
            if (icons.at(i).cacheKey() == icon.cacheKey())
                return i;
        }
        return -1;
    };
    QStringList typeCaptions;
    QList<int> typeIcons;
    for (QAction *item : typeMenu()->typeItems()) {
        typeCaptions.append(item->text());
        typeIcons.append(iconIndex(item->icon()));
    }
    EXPECT_EQ(typeCaptions, (QStringList{s("Computer"), s("Server"), s("Router"), s("VoIP"), s("Switch"), s("Media"),
                                         s("Printer"), s("WiFi"), s("Other"), s("Virtualized"), s("Remove")}));
    // Eleven indices for eleven captions. "Other" is the one type without an icon (-1), and
    // "Remove" shares index 31 with Clean Type and Remove IP.
    EXPECT_EQ(typeIcons, (QList<int>{9, 8, 17, 4, 10, 7, 18, 16, -1, 1, 31}));
    EXPECT_TRUE(typeMenu()->typeItems().at(8)->icon().isNull());

    QStringList subtypeMenus;
    for (StickyMenu *sub : typeMenu()->subtypeMenus()) {
        subtypeMenus.append(sub->objectName());
        // Subtype items carry captions only.
        for (QAction *item : sub->actions())
            EXPECT_TRUE(item->icon().isNull());
    }
    // Eight subtype menus: Router, Printer and Remove have none, which is why choosing them opens
    // nothing.
    EXPECT_EQ(subtypeMenus, (QStringList{s("ComputerPopup"), s("ServerPopup"), s("VoIPPopUp"), s("SwitchPopup"),
                                         s("MediaPopUp"), s("WiFiPopup"), s("OtherPopUp"), s("VirtualPopUp")}));

    EXPECT_EQ(iconIndex(menu->DeviceTypeItem->icon()), 1);
    EXPECT_EQ(iconIndex(menu->CleanType->icon()), 31);
    EXPECT_EQ(iconIndex(menu->AddToMACLibrary->icon()), 33);
    EXPECT_EQ(iconIndex(menu->CopyToClipboard->icon()), 34);
    EXPECT_EQ(iconIndex(menu->ReportTitle->icon()), 25);
    EXPECT_EQ(iconIndex(menu->RemoveIP->icon()), 31);
}

TEST_F(DeviceMenusTest, ReportTitleWaitsUntilEnabledAndConnected)
{
    int asked = 0;
    // Counts triggers to show that the bar button fires the action exactly once.
    QObject::connect(menu->ReportTitle, &QAction::triggered, &window, [&asked] { ++asked; });
    rightClick(0, Column::Dns);
    // The host menu bar holds Report Title and then Remove IP.
    ASSERT_EQ(menu->barButtons().size(), 2);
    QToolButton *title = menu->barButtons().at(0);
    EXPECT_EQ(title->text(), s("Report Title"));
    // The button follows its action, which starts disabled.
    EXPECT_FALSE(title->isEnabled());
    menu->close();

    menu->ReportTitle->setEnabled(true);
    rightClick(0, Column::Dns);
    // The same button object picks up the action's new state when the menu next opens.
    EXPECT_TRUE(title->isEnabled());
    clickButton(menu.get(), s("Report Title"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shown(menu.get()));
    // Report Title only triggers its action; no row is removed.
    EXPECT_EQ(model.groupRowCount(0), 3);
}

TEST_F(DeviceMenusTest, KeyboardReachesItemsSubtypesAndButtonBars)
{
    rightClick(0, Column::Dns);
    // The first Down selects the first item, "Device Type".
    QTest::keyClick(menu.get(), Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), menu->DeviceTypeItem);
    QTest::keyClick(menu.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(typeMenu()));

    QTest::keyClick(typeMenu(), Qt::Key_Down);
    EXPECT_EQ(typeMenu()->activeAction()->text(), s("Computer"));
    // Return on a type writes it and keeps the type menu open for the subtype.
    QTest::keyClick(typeMenu(), Qt::Key_Return);
    EXPECT_EQ(cell(0, Column::DeviceType), s("Computer"));
    EXPECT_TRUE(shown(typeMenu()));
    StickyMenu *computer = subtypeMenu("ComputerPopup");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(computer));
    // Two Downs select the second subtype, Laptop.
    QTest::keyClick(computer, Qt::Key_Down);
    QTest::keyClick(computer, Qt::Key_Down);
    QTest::keyClick(computer, Qt::Key_Return);
    EXPECT_EQ(cell(0, Column::SubType), s("Laptop"));
    EXPECT_FALSE(shown(typeMenu()));
    EXPECT_FALSE(shown(computer));

    // "Done" is the step after the last item.
    typeMenu()->showAtCursor();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(typeMenu()));
    // Eleven Downs cross the eleven type items, and the twelfth moves focus to Done. Keys follow
    // the focus widget because focus leaves the menu for the button.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : typeMenu(), Qt::Key_Down);
    QToolButton *done = typeMenu()->barButtons().at(0);
    EXPECT_TRUE(done->hasFocus());
    QTest::keyClick(done, Qt::Key_Return);
    EXPECT_FALSE(shown(typeMenu()));
    EXPECT_EQ(cell(0, Column::DeviceType), s("Computer"));

    // The host menu's bar: Up from the first item wraps to it, Right moves to "Remove IP".
    menu->ReportTitle->setEnabled(true);
    rightClick(2, Column::Dns);
    QTest::keyClick(menu.get(), Qt::Key_Up);
    QToolButton *reportTitle = menu->barButtons().at(0);
    QToolButton *removeIp = menu->barButtons().at(1);
    EXPECT_TRUE(reportTitle->hasFocus());
    QTest::keyClick(reportTitle, Qt::Key_Right);
    EXPECT_TRUE(removeIp->hasFocus());
    QTest::keyClick(removeIp, Qt::Key_Up); // back among the items: Return acts on an item again
    // Up from the bar lands on the last item, Copy to Clipboard.
    EXPECT_EQ(menu->activeAction(), menu->CopyToClipboard);
    EXPECT_FALSE(removeIp->hasFocus());
    // From the last item, Down moves to the bar's first button, Right moves on to Remove IP, and
    // Return removes row 2.
    QTest::keyClick(menu.get(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(removeIp, Qt::Key_Return);
    EXPECT_EQ(model.groupRowCount(0), 2);
    EXPECT_FALSE(shown(menu.get()));
}

TEST_F(DeviceMenusTest, AccessibleNamesEqualVisibleTexts)
{
    QList<QMenu *> menus = {menu.get(), typeMenu()};
    for (StickyMenu *sub : typeMenu()->subtypeMenus())
        menus.append(sub);
    for (QMenu *m : menus) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(m);
        ASSERT_TRUE(iface);
        // One accessible child per action, so child i matches action i.
        ASSERT_EQ(iface->childCount(), m->actions().size());
        int items = 0;
        for (int i = 0; i < iface->childCount(); ++i) {
            const QAction *action = m->actions().at(i);
            // Separators and embedded widgets such as the button bars carry no item text, so they
            // are skipped.
            if (action->isSeparator() || qobject_cast<const QWidgetAction *>(action))
                continue;
            EXPECT_EQ(iface->child(i)->text(QAccessible::Name), action->text()) << m->objectName().toStdString();
            ++items;
        }
        // Each menu must have at least one real item to check.
        EXPECT_GT(items, 0) << m->objectName().toStdString();
    }
    // Both the host menu and the type menu are used as StickyMenus here, since both have button
    // bars.
    for (StickyMenu *m : {static_cast<StickyMenu *>(menu.get()), static_cast<StickyMenu *>(typeMenu())}) {
        for (QToolButton *button : m->barButtons()) {
            EXPECT_FALSE(button->text().isEmpty());
            EXPECT_EQ(button->accessibleName(), button->text());
            // Bar buttons must be reachable with Tab, not only with the mouse.
            EXPECT_NE(button->focusPolicy() & Qt::TabFocus, 0);
        }
    }
}

} // namespace
