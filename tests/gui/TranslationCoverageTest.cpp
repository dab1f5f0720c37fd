// Every text the windows show is German once German is chosen, except the fixed captions.
#include "Controls.h"
#include "TestText.h"
#include "app/ui/QRVNUnit.h"
#include "common/HttpClient.h"
#include "common/LineFile.h"
#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/ui/Ribbon.h"
#include "common/ui/TaskDialog.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "net/NeighbourTable.h"
#include "ports/ManagementPorts.h"
#include "reports/ReportController.h"
#include "reports/ReportFile.h"
#include "reports/ui/CompareReportsDialog.h"
#include "reports/ui/QRVNFileUnit.h"
#include "reports/ui/ReportDialogs.h"
#include "scan/IcmpEcho.h"
#include "scan/ScanController.h"
#include "settings/Languages.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/Retranslator.h"
#include "sharing/VersionHelper.h"
#include "summaries/ui/AddressSpace.h"
#include "summaries/ui/StatisticsUnit.h"
#include "summaries/ui/WhatChanged.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace net;
using namespace ports;
using namespace reports;
using namespace scan;
using namespace settings;
using namespace sharing;

namespace {

// Texts that read the same in German.
const QStringList SameInGerman = {
    s("OK"),       s("Port"),     s("&Port"),     s("Ports"),  s("Status"),   s("Name"),    s("Hosts"),   s("Gateway"),
    s("Blog"),     s("Quorvane"), s("MAC"),       s("IP"),     s("Ping"),     s("Timeout"), s("Server"),  s("Version"),
    s("Name: %1"), s("MAC: %1"),  s("Hosts: %1"), s("%1: %2"), s("Download"), s("Online"),  s("Offline"), s("QRVN"),
    s("MAC OUI"),  s("Host"),     s("CSV"),       s("JSON"),   s("Details"),
};

// The host list's column captions are keys: they stay as they are wherever they are shown.
const QStringList ColumnCaptions = {Column::Default, Column::Status, Column::DeviceIp,   Column::Dns,
                                    Column::Time,    Column::Ttl,    Column::DeviceType, Column::SubType,
                                    Column::Ports,   Column::Mac,    Column::MacOui};

// Controls whose texts are the fixed captions and keys: column captions, device types, theme and
// language names, the history of networks, the network box.
const QStringList FixedObjects = {
    s("IPList"),           s("VisibleColumnsCheckGroup"),
    s("HistoryPopup"),     s("DeviceTypeMenu"),
    s("ComputerPopup"),    s("ServerPopup"),
    s("VoIPPopUp"),        s("SwitchPopup"),
    s("MediaPopUp"),       s("WiFiPopup"),
    s("OtherPopUp"),       s("VirtualPopUp"),
    s("IPEdit"),           s("ThemeComboBox"),
    s("LanguageComboBox"),
};

// Walks from the object up through every parent, so a control inside a fixed one, such as an item
// under IPList, is skipped too; true as soon as one link is named in FixedObjects or has a true
// qrvnKeepText property, false once the chain ends, and false at once for a null object.
bool fixed(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (FixedObjects.contains(object->objectName()) || object->property("qrvnKeepText").toBool())
            return true;
    }
    return false;
}

// One slot per shown text: "object/kind", so English and German texts of the same place meet.
using Texts = QMap<QString, QString>;

// A window built once is known by its objects' addresses; a dialog built anew for each opening
// by the objects' places in it, which are the same in every build.
QString Place(const QObject *object, qsizetype position, bool byPosition)
{
    // With byPosition the place is the object's index in the list collect walks, e.g. 7 gives "7";
    // otherwise it is the object's address, which matches only when the same object is read before
    // and after the switch.
    return byPosition ? QString::number(position) : QString::asprintf("%p", static_cast<const void *>(object));
}

// Keys each text as place/objectName/kind; a second text under the same key replaces the first,
// since QMap::insert overwrites.
void add(Texts &texts, const QString &place, const QObject *object, const QString &kind, const QString &text)
{
    // Numbers, addresses and the like are no words to translate.
    static const QRegularExpression word(s("[A-Za-z]{2,}"));
    if (!text.contains(word))
        return;
    texts.insert(place + QLatin1Char('/') + object->objectName() + QLatin1Char('/') + kind, text);
}

void collect(Texts &texts, QObject *root, bool byPosition = false)
{
    // The root and all its descendants in one list; with byPosition the two builds must list their
    // objects in the same order for the index keys to meet.
    QList<QObject *> objects = root->findChildren<QObject *>();
    objects.prepend(root);
    for (qsizetype position = 0; position < objects.size(); ++position) {
        QObject *object = objects.at(position);
        if (fixed(object))
            continue;
        // Shadows the free add so each call below gets its place from the current position without
        // repeating it.
        const auto add = [&](Texts &into, const QObject *of, const QString &kind, const QString &text) {
            ::add(into, Place(of, position, byPosition), of, kind, text);
        };
        if (auto *action = qobject_cast<QAction *>(object)) {
            if (action->isSeparator())
                continue;
            add(texts, action, s("text"), action->text());
            // The tool tip is kept only when it differs from the text both with and without
            // ampersands, e.g. text "&Save" with tip "Save" is skipped as a repeat of the text.
            if (action->toolTip() != action->text() &&
                action->toolTip() != QString(action->text()).remove(QLatin1Char('&')))
                add(texts, action, s("toolTip"), action->toolTip());
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            continue;
        add(texts, widget, s("windowTitle"), widget->windowTitle());
        add(texts, widget, s("accessibleName"), widget->accessibleName());
        // Widgets carrying a hintTitle property have their hint read through HintTitle and
        // HintNotes instead of the plain tool tip.
        if (widget->property("hintTitle").isValid()) {
            add(texts, widget, s("hintTitle"), HintTitle(widget));
            add(texts, widget, s("hintNotes"), HintNotes(widget));
        } else {
            add(texts, widget, s("toolTip"), widget->toolTip());
        }
        // Only the first type that matches is read, so a widget is taken as a button before it
        // could be taken as a label or anything further down.
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(texts, button, s("text"), button->text());
        else if (auto *label = qobject_cast<QLabel *>(widget))
            add(texts, label, s("text"), label->text());
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            add(texts, edit, s("placeholder"), edit->placeholderText());
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            add(texts, group, s("title"), group->title());
        else if (auto *menu = qobject_cast<QMenu *>(widget))
            add(texts, menu, s("title"), menu->title());
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            // Each tab gets its own kind, tab0, tab1 and so on, so texts at the same index are
            // compared.
            for (int i = 0; i < tabs->count(); ++i)
                add(texts, tabs, s("tab%1").arg(i), tabs->tabText(i));
        } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
            for (int c = 0; c < tree->columnCount(); ++c)
                add(texts, tree, s("header%1").arg(c), tree->headerItem()->text(c));
            // The What changed list words each row's kind, and the row of an empty list; the
            // rest of its cells, as every other list's, are the hosts' own data.
            if (tree->objectName() == s("WhatChangedList")) {
                for (int r = 0; r < tree->topLevelItemCount(); ++r) {
                    const QTreeWidgetItem *row = tree->topLevelItem(r);
                    // The row's own word is in column 0; when that is empty, as for the row of an
                    // empty list, column 3 is read instead.
                    add(texts, tree, s("row%1").arg(r), row->text(0).isEmpty() ? row->text(3) : row->text(0));
                }
            }
        }
    }
}

// One change of each kind, and none: every text the What changed window builds for its rows.
const QList<QList<HostChange>> ChangeLists = [] {
    // after differs from before only in type and moved only in address, so each change kind has
    // exactly one reason to be worded; the first list holds one change of each kind and the
    // second, empty list makes the window word its no-changes row.
    HostSnapshot before{s("192.0.2.10"), s("00-11-22-33-44-01"), s("Acme"), s("Router"), QString(), QString()};
    HostSnapshot after = before;
    after.type = s("Switch");
    HostSnapshot moved = before;
    moved.address = s("192.0.2.11");
    return QList<QList<HostChange>>{
        {{HostChange::New, {}, after, {}},
         {HostChange::Gone, before, {}, {}},
         {HostChange::Moved, before, moved, {}},
         {HostChange::Changed, before, after, {Column::DeviceType}}},
        {},
    };
}();

// Switching with an empty path returns to the design language; as a destructor it runs even when
// an ASSERT ends the test early, so later tests start in English.
struct RestoreDesignLanguage
{
    ~RestoreDesignLanguage() { SwitchLanguage(QString()); }
};

} // namespace

// Builds the windows once, reads their texts in English, switches to German through the options
// window's language box and reads them again; since the windows persist, the keys are object
// addresses and each English text meets its German counterpart.
TEST(Translation, EveryWindowTextHasAGermanEntry)
{
    RestoreDesignLanguage restore;
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    TNetworkScannerForm main(engines);
    TQRVNOptionsForm options(main.options(), main.session(), main.macLibrary());
    main.setOptionsWindow(&options);
    TStatisticsForm statistics(main.hostList(), main.options(), &main);
    TAddressSpaceForm map(main.hostList(), &main);
    TFileSaveAsForm save(main.reportController(), &main);
    // One dialog per entry of ChangeLists, paired by index: dialog 0 gets the four changes, dialog
    // 1 the empty list.
    QList<WhatChangedDialog *> changes;
    for (int k = 0; k < ChangeLists.size(); ++k)
        changes.append(new WhatChangedDialog(&main));
    // The window builds its rows when it is shown, in the language then in force.
    const auto showChanges = [&changes] {
        for (int k = 0; k < changes.size(); ++k)
            changes[k]->showChanges(s("192.0.2.0"), ChangeLists[k]);
    };

    QTemporaryDir dir;
    const QString built = QDir(QStringLiteral(QRVN_TRANSLATIONS_DIR)).filePath(s("de.lng"));
    // With only the built German file in a fresh folder, the language box lists it at index 1,
    // which the next assertion confirms before the test relies on it.
    ASSERT_TRUE(QFile::copy(built, QDir(dir.path()).filePath(s("de.lng"))));
    options.fillLanguages(dir.path());
    ASSERT_EQ(options.LanguageComboBox->itemText(1), s("Deutsch"));

    QList<QWidget *> windows = {&main, &options, &statistics, &map, &save};
    for (WhatChangedDialog *dialog : changes)
        windows.append(dialog);
    showChanges();
    Texts english;
    for (QWidget *window : windows)
        collect(english, window);
    // Guards against a collection that found almost nothing and would pass the comparison
    // trivially.
    ASSERT_GT(english.size(), 50);

    // Choosing the item is what switches the language; the check below confirms the file in force
    // is the one that item stands for.
    options.LanguageComboBox->setCurrentIndex(1);
    ASSERT_EQ(CurrentLanguageFile(), options.languages().at(1).file);
    // The changes windows build their rows at showing, so they must be shown again to be worded in
    // German.
    showChanges();
    Texts german;
    for (QWidget *window : windows)
        collect(german, window);

    QStringList untranslated;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // A missing German key yields an empty string, which never equals a stored English text,
        // so only texts that stayed the same are flagged, and only when they are not listed as the
        // same in German or as column captions.
        if (german.value(it.key()) == it.value() && !SameInGerman.contains(it.value()) &&
            !ColumnCaptions.contains(it.value()))
            untranslated << it.key() + s(": \"") + it.value() + QLatin1Char('"');
    }
    // The failure message lists each untranslated place as key: "text", one per line.
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
}

namespace {

QString GermanFile()
{
    // The same built German file the window test copies, used here directly as a language path.
    return QDir(QStringLiteral(QRVN_TRANSLATIONS_DIR)).filePath(s("de.lng"));
}

} // namespace

// A refused request names the operation that holds the gate in the language of the rest of the text.
TEST(Translation, BusyTextsNameTheOperationInTheLanguageInForce)
{
    RestoreDesignLanguage restore;
    // Each operation name is checked in turn: in English the busy text is the name followed by the
    // fixed phrase.
    const QStringList names = {QString::fromLatin1(ScanController::OperationName),
                               QString::fromLatin1(MacController::OperationName), ReportController::LoadOperation};
    for (const QString &name : names)
        EXPECT_EQ(LongOperationGate::BusyMessage(name), name + s(" is running: wait until it has finished"));

    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    for (const QString &name : names) {
        const QString busy = LongOperationGate::BusyMessage(name);
        // In German neither the English name nor the English phrase may appear, so the name must
        // have been translated along with the sentence.
        EXPECT_FALSE(busy.contains(name)) << busy.toStdString();
        EXPECT_FALSE(busy.contains(s("is running"))) << busy.toStdString();
    }
}

// Errors that lower layers word and the window shows: the same English as ever in the design
// language, German once German is chosen.
TEST(Translation, LowerLayerErrorsFollowTheLanguage)
{
    RestoreDesignLanguage restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = QDir(dir.path()).filePath(s("missing.txt"));
    // Each case labels a lower layer, produces its error text on demand, and holds the exact
    // English expected before the switch.
    struct Case
    {
        const char *what;
        std::function<QString()> text;
        QString english;
    };
    const QList<Case> cases = {
        {"file read", [&] { return ReadLineFile(missing).error; },
         s("Cannot read ") + missing + s(": No such file or directory")},
        {"file write", [&] { return WriteLineFile(dir.path(), {s("x")}); },
         s("Cannot write ") + dir.path() + s(": it is a folder")},
        {"neighbour table", [] { return ParseNeighbourMessages(QByteArray("\x01\x02", 2), 1, 100).error; },
         s("Truncated netlink message at byte 0")},
        {"echo address", [] { return IcmpEchoClient(nullptr).ping(s("no-address")).errorText; },
         s("'no-address' is not an IPv4 address")},
        {"echo not permitted", [] { return IcmpNotPermittedMessage().section(u':', 0, 0); },
         s("ICMP is not permitted for this user")},
        {"HTTP client",
         [] {
             // A client with a default transport throws QrvnError on get; its message is returned,
             // and an empty string is returned if nothing is thrown, which fails the English
             // comparison.
             HttpClient client{HttpTransport()};
             try {
                 client.get(HttpRequest());
             } catch (const QrvnError &e) {
                 return e.message();
             }
             return QString();
         },
         s("This program was built without an HTTP transport.")},
        {"what changed", [] { return ChangesAsText({}); }, s("No changes")},
        {"report file", [] { return ReportStructureError({}, s("a.qrvn")); },
         s("Cannot load a.qrvn: a report has at least four lines (version, title and dates, columns, notes); this "
           "file has 0")},
        {"port entry", [] { return AddPort({}, s("port"), QString()).message; },
         s("Enter a port number from 1 to 65535")},
        {"version check", [] { return VersionVerdictText(1); }, s("There is a newer version available.")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.text(), c.english) << c.what;

    // After the switch each text must be present and differ from its English, so a case returning
    // an empty error cannot pass as translated.
    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    for (const Case &c : cases) {
        const QString german = c.text();
        EXPECT_FALSE(german.isEmpty()) << c.what;
        EXPECT_NE(german, c.english) << c.what;
    }
}

// A box built once at start-up words its details toggle in the language in force when it is
// toggled, not in the one it was built in.
TEST(Translation, DetailsToggleOfAStandingBoxFollowsTheLanguage)
{
    RestoreDesignLanguage restore;
    QWidget window;
    ReportDialogs dialogs(&window);
    // The drag-and-drop box is built once with the dialogs; only its expanded state changes below,
    // and the toggle caption is read after each change.
    TaskDialog *box = dialogs.DragDropDlg;
    box->setExpandedText(s("Created on: 12/13/26"));
    box->setExpanded(true);
    EXPECT_EQ(box->toggleCaption(), s("Hide information"));

    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    // Collapsing and expanding after the switch must give German captions for both states, showing
    // the caption is worded at toggle time.
    box->setExpanded(false);
    EXPECT_EQ(box->toggleCaption(), s("Weitere Informationen anzeigen"));
    box->setExpanded(true);
    EXPECT_EQ(box->toggleCaption(), s("Informationen ausblenden"));

    // Back in the design language the next toggle words in English again, so nothing stays cached
    // from German.
    ASSERT_TRUE(SwitchLanguage(QString()));
    box->setExpanded(false);
    EXPECT_EQ(box->toggleCaption(), s("Show More information"));
}

// The compare dialog is built anew at each opening, in the language then in force.
TEST(Translation, CompareDialogIsBuiltInTheLanguageInForce)
{
    RestoreDesignLanguage restore;
    QTemporaryDir storage;
    ASSERT_TRUE(storage.isValid());
    const auto build = [&storage] {
        // Each call builds a fresh dialog; the temporary unique_ptr lives until the end of the
        // collect statement and is destroyed after its texts are read.
        return std::make_unique<CompareReportsDialog>(
            std::make_unique<ReportComparer>(storage.path(), [] { return ComparedReport(); }));
    };
    Texts english;
    // Keys by position, because the two builds have different addresses but the same object order.
    collect(english, build().get(), true);
    ASSERT_GT(english.size(), 3);

    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    Texts german;
    collect(german, build().get(), true);

    QStringList untranslated;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        // Unlike the window test, column captions are not excused here; only texts that read the
        // same in German are.
        if (german.value(it.key()) == it.value() && !SameInGerman.contains(it.value()))
            untranslated << it.key() + s(": \"") + it.value() + QLatin1Char('"');
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
}

// The statistics are worded when they are computed, at each showing of their window; so is the
// empty group of a window that has nothing to count yet.
TEST(Translation, StatisticsRowsFollowTheLanguage)
{
    RestoreDesignLanguage restore;
    HostListModel hosts;
    OptionsStore options;
    TStatisticsForm form(hosts, options);
    const auto firstGroup = [&form] {
        // Reads the group text of the first top-level row.
        return form.StatisticsList->topLevelItem(0)->text(TStatisticsForm::GroupColumn);
    };
    // With no hosts the first group reads "Statistics" in English and something else in German,
    // both recomputed by FormShow.
    form.FormShow();
    EXPECT_EQ(firstGroup(), s("Statistics"));
    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    form.FormShow();
    EXPECT_NE(firstGroup(), s("Statistics"));
    // Back to English before adding a host, so the item checks start from the design language.
    ASSERT_TRUE(SwitchLanguage(QString()));

    hosts.addGroup(s("Device IP"));
    // One row with kHostRowCells empty cells in group 0, which gives the statistics items to word,
    // among them "Undefined".
    hosts.appendCells(0, hosts.appendRow(0), QStringList(kHostRowCells, QString()));
    // Gathers the item column of every child of every group, so the check does not depend on which
    // group holds an item.
    const auto items = [&form] {
        QStringList shown;
        const QTreeWidget *list = form.StatisticsList;
        for (int g = 0; g < list->topLevelItemCount(); ++g) {
            for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i)
                shown << list->topLevelItem(g)->child(i)->text(TStatisticsForm::ItemColumn);
        }
        return shown;
    };
    const QStringList english = {s("Number of IP's Found"), s("Undefined")};
    form.FormShow();
    for (const QString &text : english)
        EXPECT_TRUE(items().contains(text)) << text.toStdString();

    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    form.FormShow();
    for (const QString &text : english)
        EXPECT_FALSE(items().contains(text)) << text.toStdString();
}

// The report details box is filled when it opens: its labels are in the language then in force.
TEST(Translation, ReportDetailsAreWordedInTheLanguageInForce)
{
    RestoreDesignLanguage restore;
    struct RestoreResponder
    {
        ~RestoreResponder() { TaskDialog::setResponder({}); }
    } responder;
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    TNetworkScannerForm main(engines);
    QString shown;
    // The responder stands in for showing the box: it joins its four text parts into shown and
    // answers OK.
    TaskDialog::setResponder([&shown](TaskDialog &box) {
        shown = QStringList{box.instruction(), box.content(), box.expandedText(), box.footer()}.join(u'\n');
        return int(TaskDialog::OkResult);
    });
    const QStringList labels = {s("Report Title: "),          s("Created on: "),     s("Last Updated: "),
                                s("Report Header Version: "), s("SHA1 Signature: "), s("Report Version: ")};
    Ctl<RibbonButton>(main, "ReportDetailsButton")->click();
    for (const QString &label : labels)
        EXPECT_TRUE(shown.contains(label)) << label.toStdString();

    ASSERT_TRUE(SwitchLanguage(GermanFile()));
    shown.clear();
    Ctl<RibbonButton>(main, "ReportDetailsButton")->click();
    // Makes sure the box was shown again, so the absence checks below cannot pass on an empty
    // string.
    ASSERT_FALSE(shown.isEmpty());
    for (const QString &label : labels)
        EXPECT_FALSE(shown.contains(label)) << label.toStdString();
}
