// Themes and languages: every window follows at once; keys keep their texts.
#include "app/ui/QRVNUnit.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "common/ui/TaskDialog.h"
#include "common/ui/ThemedStyle.h"
#include "devices/ui/DeviceTypeMenu.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Languages.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/Retranslator.h"
#include "settings/ui/ThemeLooks.h"

#include "Controls.h"
#include "QtPrinters.h"
#include "TestText.h"
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <QSet>

#include <cmath>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace settings;

namespace {

// Engines whose scan reports a fixed local address; every Program is built with them.
Engines fakeEngines()
{
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    return engines;
}

struct Program
{
    // main is declared before options, so it is built first, and its options, session and MAC
    // library exist when the options window takes them. setOptionsWindow then links the two
    // windows.
    Program() : main(fakeEngines()), options(main.options(), main.session(), main.macLibrary())
    {
        main.setOptionsWindow(&options);
    }
    TNetworkScannerForm main;
    TQRVNOptionsForm options;
};

struct RestoreDesignTheme
{
    // Puts the design theme back when the test ends, since a theme applies to the whole
    // application.
    ~RestoreDesignTheme() { ApplyTheme(DesignTheme); }
};

struct RestoreDesignLanguage
{
    // When the test ends, switches back to the language with no translation file, the one index 0
    // selects.
    ~RestoreDesignLanguage() { SwitchLanguage(QString()); }
};

// WCAG contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Converts an sRGB channel to linear light: values up to 0.03928 are divided by 12.92, and
        // higher ones are raised to the 2.4 power.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Each luminance gets 0.05 added and the larger is divided by the smaller, so the ratio is
    // never below 1. Worked: white gives 1.0 + 0.05 and black 0 + 0.05, so 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

QString baseStyleName()
{
    // The application style may be a proxy around another style; the name compared is that of the
    // style underneath, lower-cased.
    auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
    return (proxy ? proxy->baseStyle() : QApplication::style())->name().toLower();
}

QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // An object without an accessible interface yields an empty name.
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The label a screen reader reads for a control (its "labelled by" relation).
QString labelOf(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return {};
    const auto labels = iface->relations(QAccessible::Label);
    // Each relation pairs the related interface with the relation kind. The first label's name is
    // used, or an empty string when there is no label.
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// A translation directory holding the German translation the build made.
QString copyGerman(const QTemporaryDir &dir)
{
    const QString built = QDir(QStringLiteral(QRVN_TRANSLATIONS_DIR)).filePath(s("de.lng"));
    const QString copy = QDir(dir.path()).filePath(s("de.lng"));
    // QFile::copy does not overwrite, so an existing target or a missing built file both give an
    // empty result, which the callers treat as failure.
    return QFile::copy(built, copy) ? copy : QString();
}

} // namespace

TEST(Themes, EveryEntryIsItsOwnLookOnEveryWindow)
{
    RestoreDesignTheme restore;
    Program p;
    TaskDialog dialog(&p.main);
    // Twelve entries, so ApplyTheme(12) further down is one past the last.
    ASSERT_EQ(p.options.ThemeComboBox->count(), 12);
    EXPECT_TRUE(p.options.ThemeComboBox->isEnabled());
    QSet<QString> frames;
    QSet<QString> pages;
    // Entry 0 last: the list starts on it.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}) {
        EXPECT_EQ(p.options.ThemeComboBox->itemText(i), QString(Themes[i].caption));
        // Selecting the entry is what stores it in the options and applies it. Setting the index
        // already current emits no change, which is why entry 0 comes last.
        p.options.ThemeComboBox->setCurrentIndex(i);
        EXPECT_EQ(p.main.options().options().theme, i);
        EXPECT_EQ(AppliedTheme(), i);
        const ThemeLook look = LookOfTheme(i);
        const QString frame = look.colours.frame.name();
        frames.insert(frame);
        pages.insert(look.colours.page.name());
        // The main window, the options window and a dialog all draw from the theme in force.
        EXPECT_TRUE(p.main.styleSheet().contains(frame)) << i;
        EXPECT_TRUE(p.options.styleSheet().contains(frame)) << i;
        EXPECT_TRUE(Ctl<Ribbon>(p.main, "ToolBarPager")->styleSheet().contains(frame)) << i;
        QString instruction;
        // The instruction label is the one whose style sheet begins with a colour; if several do,
        // the last one found wins.
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->styleSheet().startsWith(s("color:")))
                instruction = label->styleSheet();
        }
        EXPECT_EQ(instruction, s("color: ") + look.colours.instruction.name() + s(";")) << i;
        if (i != DesignTheme) {
            EXPECT_EQ(QApplication::palette().color(QPalette::Window), look.colours.page) << i;
            // The host list takes the theme's colours and keeps its selection colour without focus.
            const QPalette list = Ctl<HostListView>(p.main, "IPList")->palette();
            EXPECT_EQ(list.color(QPalette::Base), look.palette.color(QPalette::Base)) << i;
            EXPECT_EQ(list.color(QPalette::Active, QPalette::Highlight), look.palette.color(QPalette::Highlight)) << i;
            EXPECT_EQ(list.color(QPalette::Inactive, QPalette::Highlight), look.palette.color(QPalette::Highlight))
                << i;
        }
        // Text stays readable on its background in every theme.
        const QPalette palette = QApplication::palette();
        EXPECT_GE(contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)), 4.5) << i;
        EXPECT_GE(contrast(palette.color(QPalette::Text), palette.color(QPalette::Base)), 4.5) << i;
        EXPECT_GE(contrast(look.colours.onFrameText, look.colours.frame), 4.5) << i;
    }
    // Eleven entries are visited and at least ten distinct colours are required, so at most one
    // pair of entries may share a frame or page colour.
    EXPECT_GE(frames.size(), 10);
    EXPECT_GE(pages.size(), 10);

    // "Terminal": the plain style, square corners and the strongest contrast.
    p.options.ThemeComboBox->setCurrentIndex(TerminalTheme);
    EXPECT_EQ(baseStyleName(), s("windows"));
    EXPECT_EQ(CurrentColours().radius, 0);
    const QPalette terminal = QApplication::palette();
    // 15 is far above the 4.5 that the other themes must reach.
    EXPECT_GE(contrast(terminal.color(QPalette::WindowText), terminal.color(QPalette::Window)), 15.0);
    EXPECT_GE(contrast(terminal.color(QPalette::HighlightedText), terminal.color(QPalette::Highlight)), 15.0);
    // The hint timing survives every theme.
    EXPECT_TRUE(qobject_cast<RibbonStyle *>(QApplication::style()));

    // An index outside the list changes nothing.
    p.main.options().update([](QrvnOptions &o) { o.theme = -1; });
    EXPECT_EQ(AppliedTheme(), TerminalTheme);
    // The combo box follows the stored value, even though that value selects no entry.
    EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), -1);
    EXPECT_FALSE(ApplyTheme(12));

    // A window made later takes the theme in force.
    TQRVNOptionsForm later(p.main.options(), p.main.session(), p.main.macLibrary());
    // The new window's style sheet already carries the Terminal frame colour.
    EXPECT_TRUE(later.styleSheet().contains(LookOfTheme(TerminalTheme).colours.frame.name()));

    // The design look comes back whole.
    ApplyTheme(DesignTheme);
    EXPECT_EQ(CurrentColours().frame, DesignColours().frame);
    EXPECT_TRUE(p.main.styleSheet().contains(s("#2b579a")));
    EXPECT_EQ(baseStyleName(), s("fusion"));
}

TEST(Languages, ListedFromTheTranslationFilesBesideTheProgram)
{
    Program p;
    QTemporaryDir dir;
    ASSERT_FALSE(copyGerman(dir).isEmpty());
    // Lists the built-in English first, then one entry per translation file in the directory, here
    // Deutsch for de.lng.
    p.options.fillLanguages(dir.path());
    ASSERT_EQ(p.options.LanguageComboBox->count(), 2);
    EXPECT_EQ(p.options.LanguageComboBox->itemText(0), s("English"));
    EXPECT_EQ(p.options.LanguageComboBox->itemText(1), s("Deutsch"));
    EXPECT_EQ(p.options.LanguageComboBox->currentIndex(), 0);
    EXPECT_TRUE(p.options.LanguageComboBox->isEnabled());
    // A screen reader names each list by its label.
    EXPECT_EQ(labelOf(p.options.LanguageComboBox), s("Language"));
    EXPECT_EQ(labelOf(p.options.ThemeComboBox), s("Theme"));
    // Both lists must be reachable with the Tab key.
    EXPECT_TRUE(p.options.ThemeComboBox->focusPolicy() & Qt::TabFocus);
    EXPECT_TRUE(p.options.LanguageComboBox->focusPolicy() & Qt::TabFocus);
}

TEST(Languages, SwitchingChangesEveryWindowButNotTheKeys)
{
    RestoreDesignLanguage restore;
    Program p;
    TNetworkScannerForm &w = p.main;
    HostListModel &model = w.hostList();
    const int g = model.addGroup(s("Device IP"));
    model.appendCells(g, model.appendRow(g), QStringList(kHostRowCells, QString()));
    w.addHistoryEntry(s("192.0.2.0"));
    // A device type menu parented to the main window, with an icon provider that returns empty
    // icons, so its entries can be checked as keys.
    DeviceTypeMenu types(
        model, [](int) { return QIcon(); }, &w);
    QTemporaryDir dir;
    ASSERT_FALSE(copyGerman(dir).isEmpty());
    p.options.fillLanguages(dir.path());

    auto *scan = Ctl<RibbonButton>(w, "NetworkScannerButton");
    QTabWidget *pages = Ctl<Ribbon>(w, "ToolBarPager")->pager();
    auto *entries = Ctl<CheckGroup>(w, "VisibleColumnsCheckGroup");
    auto *view = Ctl<HostListView>(w, "IPList");
    // Texts that must follow the language: captions, hints, accessible names, tab and header
    // texts, placeholders and labels from both windows.
    const auto texts = [&] {
        return QStringList{scan->text(),
                           HintTitle(scan),
                           HintNotes(scan),
                           accessibleName(scan),
                           pages->tabText(1),
                           Ctl<QAction>(w, "Option_Options")->text(),
                           Ctl<QAction>(w, "Link_WIKI")->toolTip(),
                           Ctl<RibbonSwitch>(w, "MACSlider")->onCaption(),
                           Ctl<QLineEdit>(w, "IPEdit")->placeholderText(),
                           p.options.RefreshCheck->text(),
                           p.options.OptionsPager->tabText(0),
                           p.options.PortList->headerItem()->text(1),
                           p.options.OptionsHeader->title(),
                           labelOf(p.options.ThemeComboBox),
                           p.options.OUIPresentLabel->text(),
                           p.options.MACOUILevelLabel->text()};
    };
    // What never changes: column captions (on screen and as visible-column entries), theme
    // entries, the History menu, the language names, device types, the network box.
    const auto keys = [&] {
        // Column captions come from the view's model, as they are shown on screen.
        QStringList k;
        for (int c = 0; c < model.columnTotal(); ++c)
            k << view->model()->headerData(c, Qt::Horizontal).toString();
        for (int i = 0; i < entries->count(); ++i)
            k << entries->itemText(i);
        for (int i = 0; i < p.options.ThemeComboBox->count(); ++i)
            k << p.options.ThemeComboBox->itemText(i);
        for (QAction *a : Ctl<QMenu>(w, "HistoryPopup")->actions())
            k << a->text();
        for (QAction *a : types.actions())
            k << a->text();
        for (StickyMenu *menu : types.subtypeMenus()) {
            for (QAction *a : menu->actions())
                k << a->text();
        }
        k << p.options.LanguageComboBox->itemText(0) << p.options.LanguageComboBox->itemText(1)
          << Ctl<QLineEdit>(w, "IPEdit")->text();
        return k;
    };
    // Captured in English before any switch, for comparison after switching back.
    const QStringList english = texts();
    const QStringList keysBefore = keys();
    ASSERT_TRUE(keysBefore.contains(s("Remove"))); // translated elsewhere, kept in the type menu

    p.options.LanguageComboBox->setCurrentIndex(1);
    // Choosing Deutsch loads its file, stores index 1 in the options and retranslates both windows
    // at once.
    EXPECT_EQ(CurrentLanguageFile(), p.options.languages().at(1).file);
    EXPECT_EQ(w.options().options().language, 1);
    EXPECT_EQ(texts(),
              QStringList({s("Netzwerk scannen"), s("Netzwerk scannen"), s("Den Netzwerk-Scan starten"),
                           s("Netzwerk scannen"), s("Ansichten"), s("Optionen"), s("Wird im Standardbrowser geöffnet"),
                           s("Ein"), s("Zu scannendes Netzwerk eingeben"), s("Liste immer neu aufbauen"),
                           s("Allgemein"), s("Beschreibung"), s("QRVN-Optionen"), s("Design"),
                           s("OUI-Liste nicht vorhanden"), s("Stufe: 3")}));
    // The F1 help line is only part of the tooltip, so only containment is checked.
    EXPECT_TRUE(scan->toolTip().contains(s("Drücken Sie F1 für weitere Hilfe.")));
    EXPECT_EQ(keys(), keysBefore);

    // A window shown for the first time after the switch follows it.
    TaskDialog question(&w);
    question.setCommonButtons(TaskDialog::OkButton | TaskDialog::CancelButton);
    question.show();
    // CancelResult names the Cancel button, which shows its German caption here.
    EXPECT_EQ(question.button(TaskDialog::CancelResult)->text(), s("Abbrechen"));
    question.hide();

    // A text the program sets meanwhile is its own and stays through the next switch.
    w.setStatusText(s("Scan Finished - 3 Devices Found"));
    // Switching back restores every translated text but leaves the status text the program set.
    p.options.LanguageComboBox->setCurrentIndex(0);
    // English has no file.
    EXPECT_EQ(CurrentLanguageFile(), QString());
    EXPECT_EQ(w.options().options().language, 0);
    EXPECT_EQ(texts(), english);
    EXPECT_FALSE(scan->toolTip().contains(s("Drücken")));
    EXPECT_EQ(keys(), keysBefore);
    EXPECT_EQ(w.statusText(), s("Scan Finished - 3 Devices Found"));
}

TEST(Languages, AFileThatDoesNotLoadChangesNothing)
{
    RestoreDesignLanguage restore;
    Program p;
    QTemporaryDir dir;
    QFile broken(QDir(dir.path()).filePath(s("fr.lng")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a translation");
    broken.close();
    // Files are listed without being loaded, so the broken file still gives a second entry.
    p.options.fillLanguages(dir.path());
    ASSERT_EQ(p.options.LanguageComboBox->count(), 2);
    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    // Selecting the entry tries to load the file, which fails and reports exactly one error naming
    // it.
    p.options.LanguageComboBox->setCurrentIndex(1);
    SetErrorBoxPresenter(nullptr);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first(), s("Cannot load the translation ") + broken.fileName());
    // After the failure, the combo box is back on English, no file is loaded, the stored language
    // stays 0, and the button text is still English.
    EXPECT_EQ(p.options.LanguageComboBox->currentIndex(), 0);
    EXPECT_EQ(CurrentLanguageFile(), QString());
    EXPECT_EQ(p.main.options().options().language, 0);
    EXPECT_EQ(Ctl<RibbonButton>(p.main, "NetworkScannerButton")->text(), s("Scan Network"));
}
