/*
 * Shows self-deleting toast boxes, stacked at the centre of the screen. Each NotifyToast adds its
 * title and text to a history capped at HistoryLimit, bumps a running count and joins the
 * process-wide list of shown boxes. It fades in, then fades out after DisplayTime or on a click,
 * and closes. On deletion it leaves the list, and the remaining boxes are stacked again.
 */
#include "common/ui/Notify.h"

#include "common/ui/ThemedStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

using namespace common;

namespace {

constexpr int ShadowWidth = 3; // the edge shadow below and right of the card
constexpr int StackGap = 6;
constexpr int RollTime = 200;

// Function-local statics shared by every toast. The shown list holds QPointers, so a deleted box
// reads as null.
QList<NotifyToast::Entry> &historyList()
{
    static QList<NotifyToast::Entry> list;
    return list;
}

qint64 &shownTotal()
{
    static qint64 total = 0;
    return total;
}

QList<QPointer<NotifyToast>> &shownList()
{
    static QList<QPointer<NotifyToast>> list;
    return list;
}

// Screen readers announce the box as an alert with its title as name and its text as description.
class AccessibleToast : public QAccessibleWidget
{
public:
    explicit AccessibleToast(QWidget *w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override
    {
        auto *toast = static_cast<NotifyToast *>(widget());
        if (t == QAccessible::Name)
            return toast->title();
        if (t == QAccessible::Description)
            return toast->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *toastAccessibleFactory(const QString &className, QObject *object)
{
    // Only a NotifyToast widget gets the alert interface; null leaves every other object to the
    // default handling.
    if (className == QLatin1String("NotifyToast") && object && object->isWidgetType())
        return new AccessibleToast(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void common::Notify(const QString &title, const QString &text)
{
    auto *toast = new NotifyToast(title, text);
    Q_UNUSED(toast); // owns itself: deleted when it closes
}

NotifyToast::NotifyToast(const QString &title, const QString &text)
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(title), m_text(text)
{
    // The static's initialiser runs only once, so only the first toast installs the factory.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(toastAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setObjectName(QStringLiteral("UserMessage"));
    // The box deletes itself on close and never quits the application, so Notify keeps no pointer
    // to it. It shows without activating, so the focused window keeps the keyboard.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // An opaque box with a drawn edge shadow: a translucent window would show black corners
    // wherever the desktop does not composite.
    auto *outer = new QVBoxLayout(this);
    // The right and bottom margins leave a strip of the toast's own background beside the card,
    // and that strip is the edge shadow.
    outer->setContentsMargins(0, 0, ShadowWidth, ShadowWidth);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("NotifyCard"));
    SetThemedStyleSheet(this, QStringLiteral("NotifyToast { background: @toastBack; }"
                                             "#NotifyCard { background: @base; border: 1px solid @toastBorder;"
                                             " border-left: 4px solid @frame; }"
                                             "#NotifyCard QLabel { color: @toastText; }"));
    outer->addWidget(card);

    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 10, 16, 12);
    m_label = new QLabel(card);
    // Rich text allows the rule between title and text. contentOf escapes both, so any markup in
    // them shows as typed.
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(content());
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(260);
    m_label->setMaximumWidth(420);
    inner->addWidget(m_label);

    QList<Entry> &history = historyList();
    // The oldest entry goes first, so the history never grows past HistoryLimit.
    if (history.size() >= HistoryLimit)
        history.removeFirst();
    history.append({title, text});
    ++shownTotal();
    shownList().append(this);

    // The box is sized before restack, which reads every box's height. Opacity is set to 0 before
    // show, so the box never flashes at full strength.
    adjustSize();
    restack();
    setWindowOpacity(0.0);
    show();
    auto *rollIn = new QPropertyAnimation(this, "windowOpacity", this);
    rollIn->setDuration(RollTime);
    rollIn->setStartValue(0.0);
    rollIn->setEndValue(1.0);
    rollIn->start(QAbstractAnimation::DeleteWhenStopped);

    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    QTimer::singleShot(DisplayTime, this, &NotifyToast::rollOut);
}

NotifyToast::~NotifyToast()
{
    // Removing this box before restack keeps the box being deleted out of the new layout.
    shownList().removeAll(this);
    restack();
}

QString NotifyToast::content() const
{
    return contentOf(m_title, m_text);
}

QString NotifyToast::contentOf(const QString &title, const QString &text)
{
    return title.toHtmlEscaped() + QStringLiteral("<br /><hr /><br />") + text.toHtmlEscaped();
}

const QList<NotifyToast::Entry> &NotifyToast::history()
{
    return historyList();
}

qint64 NotifyToast::shownCount()
{
    return shownTotal();
}

QList<NotifyToast *> NotifyToast::visibleToasts()
{
    QList<NotifyToast *> result;
    // A box that is already fading out counts as gone.
    for (const auto &t : shownList())
        if (t && !t->m_closing)
            result.append(t);
    return result;
}

void NotifyToast::mousePressEvent(QMouseEvent *event)
{
    // A click dismisses the box early; it never waits for one.
    QFrame::mousePressEvent(event);
    rollOut();
}

void NotifyToast::rollOut()
{
    // The guard stops a click and the timer from starting two fades. Starting from the current
    // opacity lets a click during the fade-in fade out smoothly.
    if (m_closing)
        return;
    m_closing = true;
    auto *anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(RollTime);
    anim->setStartValue(windowOpacity());
    anim->setEndValue(0.0);
    connect(anim, &QPropertyAnimation::finished, this, &QWidget::close);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

// Centres the column of boxes on the screen, oldest on top.
void NotifyToast::restack()
{
    QList<NotifyToast *> toasts;
    for (const auto &t : shownList())
        if (t)
            toasts.append(t);
    if (toasts.isEmpty())
        return;
    QScreen *screen = QApplication::activeWindow() ? QApplication::activeWindow()->screen()
                                                   : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int total = 0;
    for (auto *t : toasts)
        total += t->height() + StackGap;
    // Centres the whole column. Boxes 80 and 60 high give a total of 152, so the first box's top
    // is 76 above the centre and the second's is 86 below that. A column taller than the area
    // starts at the area's top.
    int y = area.center().y() - total / 2;
    y = qMax(area.top(), y);
    for (auto *t : toasts) {
        t->move(area.center().x() - t->width() / 2, y);
        y += t->height() + StackGap;
    }
}
