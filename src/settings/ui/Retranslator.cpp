/*
 * Retranslates widget trees by keeping two dynamic properties beside each user text:
 * "qrvnSource.<key>" holds the text it was built with and "qrvnShown.<key>" holds the text last
 * shown. The built text is then looked up in the installed translator. SwitchLanguage swaps a
 * single static translator, retranslates every top-level window before it returns, and then
 * flushes the queued LanguageChange events. From the first switch on, an application-wide event
 * filter also retranslates a window on each LanguageChange, and on each Show while a translation
 * file is in force. Objects named in KeptObjects, or flagged with qrvnKeepText, are skipped
 * together with everything inside them.
 */
#include "settings/ui/Retranslator.h"

#include "common/ui/Ribbon.h"
#include "settings/Languages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTranslator>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace settings;

namespace {

// Objects whose texts are keys elsewhere in the program: they keep them in every language.
const char *const KeptObjects[] = {
    "IPList",        "VisibleColumnsCheckGroup",
    "HistoryPopup",  "DeviceTypeMenu",
    "ComputerPopup", "ServerPopup",
    "VoIPPopUp",     "SwitchPopup",
    "MediaPopUp",    "WiFiPopup",
    "OtherPopUp",    "VirtualPopUp",
};

std::unique_ptr<QTranslator> &installed()
{
    // The translator is owned here, and the application holds only a raw pointer to it, so
    // SwitchLanguage removes it from the application before replacing this pointer.
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString &currentFile()
{
    // An empty value means the design language; the event filter also uses it to decide whether a
    // newly shown window needs retranslating.
    static QString file;
    return file;
}

bool kept(const QObject *object)
{
    // The flag is checked first, so any object can opt out whatever its name.
    if (object->property("qrvnKeepText").toBool())
        return true;
    const QString name = object->objectName();
    if (name.isEmpty())
        return false;
    for (const char *keptName : KeptObjects) {
        if (name == QLatin1String(keptName))
            return true;
    }
    return false;
}

QString translated(const QString &source)
{
    if (source.isEmpty())
        return source;
    const QByteArray key = source.toUtf8();
    // The built text itself is the lookup key; when no translation matches, Qt returns the key
    // unchanged, so the design language needs no translator.
    return QCoreApplication::translate(TranslationContext, key.constData());
}

// One user text of an object: the text it was built with is kept beside it, with the text last
// shown, so that a text the program changed since then is taken as the new built text.
void retranslateText(QObject *object, const QByteArray &key, const QString &current,
                     const std::function<void(const QString &)> &show)
{
    const QByteArray sourceKey = "qrvnSource." + key;
    const QByteArray shownKey = "qrvnShown." + key;
    const QVariant source = object->property(sourceKey.constData());
    const QVariant shown = object->property(shownKey.constData());
    // Example: built "Scan" shown as "Scannen"; on the next switch current is "Scannen", which
    // equals shown, so "Scan" stays the built text. If the program has since set "Stop", shown
    // differs from current and "Stop" becomes the new built text. On the first call there is no
    // stored source, so current is taken as built.
    const QString built = source.isValid() && shown.toString() == current ? source.toString() : current;
    const QString text = translated(built);
    object->setProperty(sourceKey.constData(), built);
    object->setProperty(shownKey.constData(), text);
    // The text is set only when it differs, so an unchanged text is never set again.
    if (text != current)
        show(text);
}

void retranslateProperty(QObject *object, const char *name)
{
    const QString current = object->property(name).toString();
    retranslateText(object, name, current, [&](const QString &text) { object->setProperty(name, text); });
}

void retranslateWidget(QWidget *widget)
{
    const bool hinted = widget->property("hintTitle").isValid();
    if (hinted) {
        const QString title = common::HintTitle(widget);
        const QString notes = common::HintNotes(widget);
        // A hint with no notes whose tooltip equals its title is rebuilt as a plain hint; any
        // other hint is rebuilt with its title and notes.
        const bool plain = notes.isEmpty() && widget->toolTip() == title;
        QString newTitle = title;
        QString newNotes = notes;
        retranslateText(widget, "hintTitle", title, [&](const QString &text) { newTitle = text; });
        retranslateText(widget, "hintNotes", notes, [&](const QString &text) { newNotes = text; });
        // The hint's footer is translated by the setter itself.
        if (plain)
            common::SetPlainHint(widget, newTitle);
        else
            common::SetTitleNotesHint(widget, newTitle, newNotes);
    } else {
        retranslateProperty(widget, "toolTip");
        retranslateProperty(widget, "accessibleDescription");
    }
    // These four properties are handled for every widget, whatever its class.
    for (const char *name : {"windowTitle", "statusTip", "whatsThis", "accessibleName"})
        retranslateProperty(widget, name);

    // The caption property depends on the class, and only the first matching branch runs.
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QLabel *>(widget))
        retranslateProperty(widget, "text");
    else if (qobject_cast<QLineEdit *>(widget))
        retranslateProperty(widget, "placeholderText");
    else if (qobject_cast<QGroupBox *>(widget) || qobject_cast<QMenu *>(widget))
        retranslateProperty(widget, "title");

    if (auto *toggle = qobject_cast<RibbonSwitch *>(widget)) {
        QString on = toggle->onCaption();
        QString off = toggle->offCaption();
        retranslateText(toggle, "onCaption", on, [&](const QString &text) { on = text; });
        retranslateText(toggle, "offCaption", off, [&](const QString &text) { off = text; });
        // The setter runs only when at least one caption changed.
        if (on != toggle->onCaption() || off != toggle->offCaption())
            toggle->setStateCaptions(on, off);
    }
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            retranslateText(tabs, "tab" + QByteArray::number(i), tabs->tabText(i),
                            [&](const QString &text) { tabs->setTabText(i, text); });
            retranslateText(tabs, "tabTip" + QByteArray::number(i), tabs->tabToolTip(i),
                            [&](const QString &text) { tabs->setTabToolTip(i, text); });
        }
    }
    if (auto *tree = qobject_cast<QTreeWidget *>(widget)) {
        QTreeWidgetItem *header = tree->headerItem();
        // headerItem can be null, which ends the loop at once.
        for (int c = 0; header && c < header->columnCount(); ++c) {
            retranslateText(tree, "header" + QByteArray::number(c), header->text(c),
                            [&](const QString &text) { header->setText(c, text); });
        }
    }
}

void retranslateAction(QAction *action)
{
    // An action's tip follows its text unless it was given one of its own.
    QString plainText = action->text();
    // Ampersands are stripped because Qt derives a default tooltip from the text without
    // mnemonics. Example: text "&Scan" with tip "Scan" is not an own tip, so only the text is
    // retranslated and the tip follows it.
    plainText.remove(QLatin1Char('&'));
    const bool ownTip = action->toolTip() != plainText;
    retranslateProperty(action, "text");
    if (ownTip)
        retranslateProperty(action, "toolTip");
    retranslateProperty(action, "statusTip");
}

void retranslateObject(QObject *object)
{
    // Returning before the children loop makes a kept object's whole subtree keep its texts.
    if (kept(object))
        return;
    if (object->isWidgetType())
        retranslateWidget(static_cast<QWidget *>(object));
    else if (auto *action = qobject_cast<QAction *>(object))
        retranslateAction(action);
    const QObjectList children = object->children();
    for (QObject *child : children)
        retranslateObject(child);
}

// Every window follows a LanguageChange, including windows built after the switch (at their
// first showing).
class LanguageFollower : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool change = event->type() == QEvent::LanguageChange;
        // This catches windows built after a switch; in the design language their built texts are
        // already correct, and repeated showings change nothing because the stored shown text
        // already matches.
        const bool firstShow = event->type() == QEvent::Show && !currentFile().isEmpty();
        if ((change || firstShow) && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            RetranslateTree(watched);
        // Returning false lets every event go on to its target.
        return false;
    }
};

void followLanguageChanges()
{
    static LanguageFollower *follower = nullptr;
    // The filter is installed only once; parented to qApp, it lives as long as the application.
    if (follower)
        return;
    follower = new LanguageFollower(qApp);
    qApp->installEventFilter(follower);
}

} // namespace

bool settings::SwitchLanguage(const QString &file)
{
    // Asking again for the language in force does no work and reports success.
    if (file == currentFile())
        return true;
    std::unique_ptr<QTranslator> next;
    if (!file.isEmpty()) {
        next = std::make_unique<QTranslator>();
        // A failed load returns before anything is touched, so the old translator stays installed.
        if (!next->load(file))
            return false;
    }
    followLanguageChanges();
    // The old translator is removed before the unique_ptr is reassigned, because reassigning
    // deletes it.
    if (installed())
        QCoreApplication::removeTranslator(installed().get());
    installed() = std::move(next);
    currentFile() = file;
    if (installed())
        QCoreApplication::installTranslator(installed().get());
    // Every window now, not at the next turn of the event loop.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        RetranslateTree(window);
    // This delivers, now, the LanguageChange events queued by removing and installing translators.
    // The windows retranslated above already match, so the filter's second pass sets nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    return true;
}

QString settings::CurrentLanguageFile()
{
    return currentFile();
}

void settings::RetranslateTree(QObject *root)
{
    // A null root is ignored.
    if (root)
        retranslateObject(root);
}
