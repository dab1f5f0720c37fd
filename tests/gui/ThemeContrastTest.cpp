// Every theme reads: text, tabs, headers and enabled buttons measured on the rendered windows.
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"
#include "common/ui/ThemedStyle.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/ThemeLooks.h"

#include "Controls.h"
#include "TestText.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusVariant>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace settings;

namespace {

// Undoes the global changes these tests make, the desktop scheme source and the applied theme,
// when the test ends. This also happens on the early return of a failed ASSERT.
struct RestoreDesignTheme
{
    ~RestoreDesignTheme()
    {
        SetDesktopSchemeSource(nullptr);
        ApplyTheme(DesignTheme);
    }
};

// The contrast of what is drawn in `area` of `picture`: its most frequent colour is the background,
// the pixel that stands out most from it the text.
struct Reading
{
    double ratio = 1;
    QColor text;
    QColor background;
};

Reading read(const QImage &picture, const QRect &area)
{
    // Only the part of the area inside the picture is read. An area wholly outside gives no
    // pixels, so ratio stays 1 and the check fails.
    const QRect inside = area.intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    Reading r;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The comparison is strictly greater, so among colours tied for most pixels, the first one
        // met in hash order becomes the background.
        if (it.value() > most) {
            most = it.value();
            r.background = QColor::fromRgb(it.key());
        }
    }
    // Starting from the background with ratio 1 means a one-colour area reads as having no text.
    // Example: 80 white and 20 black pixels give a white background and black text at
    // ContrastRatio(black, white). A single darkest anti-aliased pixel is enough to set the text
    // colour.
    r.text = r.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = ContrastRatio(QColor::fromRgb(it.key()), r.background);
        if (ratio > r.ratio) {
            r.ratio = ratio;
            r.text = QColor::fromRgb(it.key());
        }
    }
    return r;
}

// One text on screen: where it is drawn, in the coordinates of the window's picture.
struct Text
{
    QString what;
    QRect area;
};

QRect inWindow(const QWidget *widget, const QRect &rect)
{
    // grab() of the window is in window coordinates, so each rectangle is moved there from its
    // widget's own coordinates while keeping its size.
    return QRect(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
}

// The caption of a button beside or under its icon.
QRect captionArea(const QToolButton *button)
{
    // Insets by 2 pixels, then cuts away the icon and a 5 pixel gap. With a 32 pixel icon drawn
    // above the text, the caption starts 39 pixels below the button's top.
    const QRect r = button->rect().adjusted(2, 2, -2, -2);
    if (button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        return r.adjusted(0, button->iconSize().height() + 5, 0, 0);
    return r.adjusted(button->iconSize().width() + 5, 0, 0, 0);
}

QRect checkBoxText(const QCheckBox *box)
{
    // The indicator width plus the label spacing, both taken from the box's style, give where the
    // label text begins; one more pixel keeps the indicator's edge out of the area.
    const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    return box->rect().adjusted(indicator + 1, 1, -1, -1);
}

QList<Text> mainWindowTexts(TNetworkScannerForm &w)
{
    QList<Text> texts;
    auto *ribbon = Ctl<Ribbon>(w, "ToolBarPager");
    QTabBar *tabs = ribbon->pager()->tabBar();
    // Every ribbon tab is read, slightly inset so the tab's border is not taken for the text.
    for (int i = 0; i < tabs->count(); ++i)
        texts.append({s("ribbon tab ") + tabs->tabText(i), inWindow(tabs, tabs->tabRect(i).adjusted(2, 1, -2, -1))});
    texts.append({s("title"),
                  inWindow(ribbon->titleBar(), ribbon->titleBar()->findChild<QLabel *>(s("RibbonTitle"))->geometry())});
    QWidget *page = ribbon->pager()->currentWidget();
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append({s("label ") + label->text(), inWindow(label, label->rect())});
    }
    for (RibbonButton *b : page->findChildren<RibbonButton *>()) {
        if (b->isVisible() && b->isEnabled())
            texts.append({s("button ") + b->text(), inWindow(b, captionArea(b))});
    }
    for (QCheckBox *box : page->findChildren<QCheckBox *>()) {
        if (box->isVisible() && box->isEnabled())
            texts.append({s("entry ") + box->text(), inWindow(box, checkBoxText(box))});
    }
    auto *edit = Ctl<QLineEdit>(w, "IPEdit");
    if (edit->isVisible())
        texts.append({s("network box"), inWindow(edit, edit->rect().adjusted(3, 3, -3, -3))});

    auto *view = Ctl<HostListView>(w, "IPList");
    QHeaderView *header = view->header();
    for (int c = 1; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // Right of the header image.
        const QRect section(header->sectionViewportPosition(c) + 22, 1, header->sectionSize(c) - 24,
                            header->height() - 2);
        // A 100 pixel section becomes an area 76 pixels wide starting 22 pixels in, leaving 2
        // pixels at its right. A section of 28 pixels or less leaves 4 or fewer and is skipped.
        if (section.width() > 4)
            texts.append({s("header ") + w.hostList().ColumnCaption(c), inWindow(header->viewport(), section)});
    }
    QAbstractItemModel *shown = view->model();
    for (int g = 0; g < shown->rowCount(); ++g) {
        const QModelIndex group = shown->index(g, 0);
        // A group row is read from column 1's cell out to the viewport's right edge less 2 pixels.
        QRect row = view->visualRect(group.siblingAtColumn(1));
        row.setLeft(row.left() + 22); // right of the fold arrow
        row.setRight(view->viewport()->width() - 2);
        texts.append({s("group header ") + group.data().toString(), inWindow(view->viewport(), row)});
        for (int i = 0; i < shown->rowCount(group); ++i) {
            // Each host row is judged by its DeviceIp cell, found through the host list's column
            // mapping.
            const QRect cell = view->visualRect(shown->index(i, w.hostList().ColumnIndex(Column::DeviceIp), group));
            texts.append(
                {s("host row ") + QString::number(i), inWindow(view->viewport(), cell.adjusted(1, 1, -1, -1))});
        }
    }
    auto *bar = Ctl<QStatusBar>(w, "StatusBar");
    // All three status panels, the progress panel included, are read inset by 1 pixel.
    for (const char *panel : {"StatusPanel0", "StatusPanel1", "StatusPanel2"}) {
        auto *p = Ctl<QWidget>(*bar, panel);
        texts.append({s(panel), inWindow(p, p->rect().adjusted(1, 1, -1, -1))});
    }
    return texts;
}

QList<Text> optionsTexts(TQRVNOptionsForm &o)
{
    QList<Text> texts;
    QTabBar *tabs = o.OptionsPager->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
        // Disabled tabs are left out.
        if (tabs->isTabEnabled(i))
            texts.append(
                {s("options tab ") + tabs->tabText(i), inWindow(tabs, tabs->tabRect(i).adjusted(2, 1, -2, -1))});
    }
    for (QCheckBox *box : o.GeneralPage->findChildren<QCheckBox *>()) {
        if (box->isVisible() && box->isEnabled())
            texts.append({s("option ") + box->text(), inWindow(box, checkBoxText(box))});
    }
    for (QGroupBox *group : o.GeneralPage->findChildren<QGroupBox *>()) {
        // Asks the style for the label rectangle, using an option built as for painting the group
        // box, so the area matches where the style draws the title.
        QStyleOptionGroupBox opt;
        opt.initFrom(group);
        opt.text = group->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opt.lineWidth = 1;
        const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
        texts.append({s("group ") + group->title(), inWindow(group, label)});
    }
    for (QLabel *label : o.GeneralPage->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append({s("options label ") + label->text(), inWindow(label, label->rect())});
    }
    return texts;
}

void fillList(TNetworkScannerForm &w)
{
    HostListModel &m = w.hostList();
    const int g = m.addGroup(s("Device IP"));
    for (const char *ip : {"192.0.2.1", "192.0.2.20"}) {
        const int i = m.appendRow(g);
        m.appendCells(g, i, QStringList(kHostRowCells, QString()));
        m.setCell(g, i, Column::DeviceIp, s(ip));
        // Only the .1 host gets a type, so grouping by device type later yields one group with a
        // type and one without.
        m.setCell(g, i, Column::DeviceType, s(ip).endsWith(s(".1")) ? s("Router") : QString());
        m.setCell(g, i, Column::MacOui, s("Acme Networks"));
    }
}

// One pass of the contrast check: the theme index, the desktop scheme reported while the theme is
// applied, and the name printed on failure. The System theme appears twice, so the index alone
// does not identify a pass.
struct Theme
{
    int index;
    DesktopScheme desktop; // what the desktop says (for "System")
    const char *name;
};

void expectReadable(const QImage &picture, const QList<Text> &texts, const char *theme)
{
    for (const Text &t : texts) {
        const Reading r = read(picture, t.area);
        // Each text must reach a ratio of at least 4.5. A failure prints the theme, the text and
        // both colours found.
        EXPECT_GE(r.ratio, 4.5) << theme << ": " << t.what.toStdString() << " " << r.text.name().toStdString() << " on "
                                << r.background.name().toStdString();
    }
}

} // namespace

TEST(ThemeContrast, EveryThemeReadsOnEveryWindow)
{
    RestoreDesignTheme restore;
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    TNetworkScannerForm w(std::move(engines));
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    fillList(w);
    w.setStatusText(s("Scan Finished - 2 Devices Found"));
    w.presentation().setGroupColumn(w.hostList().ColumnIndex(Column::DeviceType)); // a group without a type too
    w.resize(1000, 650);
    w.show();
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));

    QList<Theme> themes;
    // System is checked once per desktop scheme, because it resolves to different colours for
    // each. Every other theme is checked once with an Unknown desktop.
    for (int i = 0; i < int(Themes.size()); ++i) {
        if (i == SystemTheme) {
            themes.append({i, DesktopScheme::Light, "System (light desktop)"});
            themes.append({i, DesktopScheme::Dark, "System (dark desktop)"});
        } else {
            themes.append({i, DesktopScheme::Unknown, Themes[i].caption.data()});
        }
    }
    auto *pager = Ctl<Ribbon>(w, "ToolBarPager")->pager();
    for (const Theme &theme : themes) {
        // The scheme is captured by value and the source is set before ApplyTheme, so System
        // resolves against it.
        SetDesktopSchemeSource([scheme = theme.desktop] { return scheme; });
        ASSERT_TRUE(ApplyTheme(theme.index));
        for (QWidget *page : {Ctl<QWidget>(w, "MainPage"), Ctl<QWidget>(w, "ViewsPage")}) {
            pager->setCurrentWidget(page);
            // The progress panel's percentage on its empty track, then on its filled part.
            w.setProgressMaximum(10);
            w.setProgressPosition(page == Ctl<QWidget>(w, "MainPage") ? 0 : 10);
            // Lets style sheets, palettes and the progress change reach the widgets and repaint
            // them before the window is grabbed.
            QCoreApplication::processEvents();
            expectReadable(w.grab().toImage(), mainWindowTexts(w), theme.name);
        }
        // Returns to the first ribbon page and the first options tab before the options window is
        // read.
        pager->setCurrentIndex(0);
        o.OptionsPager->setCurrentIndex(0);
        QCoreApplication::processEvents();
        expectReadable(o.grab().toImage(), optionsTexts(o), theme.name);
    }
}

// "System" follows the desktop: dark on a dark desktop, light on a light one, and a switch while
// the program runs reaches every window.
TEST(ThemeContrast, SystemFollowsTheDesktopWhileRunning)
{
    RestoreDesignTheme restore;
    // The source reads desktop by reference, so changing the variable later changes what the
    // program sees.
    DesktopScheme desktop = DesktopScheme::Dark;
    SetDesktopSchemeSource([&desktop] { return desktop; });
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    TNetworkScannerForm w(std::move(engines));
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    EXPECT_EQ(o.ThemeComboBox->itemText(SystemTheme), s("System"));
    o.ThemeComboBox->setCurrentIndex(SystemTheme);
    // Choosing the entry in the combo box applies it at once.
    EXPECT_EQ(AppliedTheme(), SystemTheme);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
    EXPECT_LT(CurrentColours().page.lightness(), 100);

    // The desktop turns light: Qt tells every window of the theme change.
    desktop = DesktopScheme::Light;
    QEvent change(QEvent::ThemeChange);
    // Only the main window gets the event; the check that follows is on the application palette,
    // which every window draws from.
    QCoreApplication::sendEvent(&w, &change);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return QApplication::palette().color(QPalette::Window).lightness() > 200; }, 2000));
    EXPECT_EQ(CurrentColours().frame, DesignColours().frame);
    EXPECT_EQ(AppliedTheme(), SystemTheme);

    // Another theme no longer follows the desktop.
    o.ThemeComboBox->setCurrentIndex(3);
    desktop = DesktopScheme::Dark;
    QCoreApplication::sendEvent(&w, &change);
    // A short wait gives any late re-apply the chance to happen before checking that theme 3
    // stayed.
    QTest::qWait(50);
    EXPECT_EQ(AppliedTheme(), 3);
    EXPECT_EQ(CurrentColours().frame, LookOfTheme(3).colours.frame);
}

// The desktop portal's answer comes wrapped in variants: 1 is dark, 2 light, 0 no preference.
TEST(ThemeContrast, PortalColourSchemeValues)
{
    const auto wrapped = [](uint value) {
        // The value is wrapped twice in QDBusVariant, and a bare uint is also accepted, so the
        // unwrapping must handle both depths.
        return QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(value)))));
    };
    EXPECT_EQ(SchemeOfPortalValue(wrapped(1)), DesktopScheme::Dark);
    EXPECT_EQ(SchemeOfPortalValue(wrapped(2)), DesktopScheme::Light);
    EXPECT_EQ(SchemeOfPortalValue(wrapped(0)), DesktopScheme::Unknown);
    EXPECT_EQ(SchemeOfPortalValue(QVariant(1u)), DesktopScheme::Dark);
    // A string is not read as a scheme, even when it says dark.
    EXPECT_EQ(SchemeOfPortalValue(QVariant(s("dark"))), DesktopScheme::Unknown);
}
