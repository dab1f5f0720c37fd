// Every text the windows show is German once German is chosen, except the fixed captions.
#include "Controls.h"
#include "TestText.h"
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"
#include "settings/Languages.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/Retranslator.h"
#include "summaries/ui/AddressSpace.h"
#include "summaries/ui/StatisticsUnit.h"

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

namespace {

// Texts that read the same in German.
const QStringList SameInGerman = {
    s("OK"),      s("Port"),    s("&Port"),    s("Ports"),   s("Status"),    s("Name"),   s("Hosts"),
    s("Gateway"), s("Blog"),    s("Quorvane"), s("MAC"),     s("IP"),        s("Ping"),   s("Timeout"),
    s("Server"),  s("Version"), s("Name: %1"), s("MAC: %1"), s("Hosts: %1"), s("%1: %2"), s("Download"),
    s("Online"),  s("Offline"), s("QRVN"),     s("MAC OUI"), s("Host"),
};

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

void add(Texts &texts, const QObject *object, const QString &kind, const QString &text)
{
    // Numbers, addresses and the like are no words to translate.
    static const QRegularExpression word(s("[A-Za-z]{2,}"));
    if (!text.contains(word))
        return;
    const QString key = QString::asprintf("%p/", static_cast<const void *>(object)) + object->objectName() +
                        QLatin1Char('/') + kind;
    texts.insert(key, text);
}

void collect(Texts &texts, QObject *root)
{
    QList<QObject *> objects = root->findChildren<QObject *>();
    objects.prepend(root);
    for (QObject *object : objects) {
        if (fixed(object))
            continue;
        if (auto *action = qobject_cast<QAction *>(object)) {
            if (action->isSeparator())
                continue;
            add(texts, action, s("text"), action->text());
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
        if (widget->property("hintTitle").isValid()) {
            add(texts, widget, s("hintTitle"), HintTitle(widget));
            add(texts, widget, s("hintNotes"), HintNotes(widget));
        } else {
            add(texts, widget, s("toolTip"), widget->toolTip());
        }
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
            for (int i = 0; i < tabs->count(); ++i)
                add(texts, tabs, s("tab%1").arg(i), tabs->tabText(i));
        } else if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
            for (int c = 0; c < tree->columnCount(); ++c)
                add(texts, tree, s("header%1").arg(c), tree->headerItem()->text(c));
        }
    }
}

struct RestoreDesignLanguage
{
    ~RestoreDesignLanguage() { SwitchLanguage(QString()); }
};

} // namespace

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

    QTemporaryDir dir;
    const QString built = QDir(QStringLiteral(QRVN_TRANSLATIONS_DIR)).filePath(s("de.lng"));
    ASSERT_TRUE(QFile::copy(built, QDir(dir.path()).filePath(s("de.lng"))));
    options.fillLanguages(dir.path());
    ASSERT_EQ(options.LanguageComboBox->itemText(1), s("Deutsch"));

    const QList<QWidget *> windows = {&main, &options, &statistics, &map};
    Texts english;
    for (QWidget *window : windows)
        collect(english, window);
    ASSERT_GT(english.size(), 50);

    options.LanguageComboBox->setCurrentIndex(1);
    ASSERT_EQ(CurrentLanguageFile(), options.languages().at(1).file);
    Texts german;
    for (QWidget *window : windows)
        collect(german, window);

    QStringList untranslated;
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        if (german.value(it.key()) == it.value() && !SameInGerman.contains(it.value()))
            untranslated << it.key() + s(": \"") + it.value() + QLatin1Char('"');
    }
    EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(QLatin1Char('\n')).toStdString();
}
