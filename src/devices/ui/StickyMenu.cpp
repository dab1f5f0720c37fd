/*
 * Extends QMenu so that chosen items can be triggered without closing it, and adds an optional row
 * of tool buttons under the items. A child menu can also hand presses on its owner menu over to
 * that owner. Stickiness is a dynamic property on each QAction, so any action can be marked
 * without subclassing. The bar is a private widget inside a QWidgetAction; its buttons copy their
 * actions and, when clicked, close the menu before triggering. Mouse release and Return/Enter are
 * intercepted for sticky items. Other keys go to QMenu, and then syncBarFocus moves focus into or
 * out of the bar, depending on whether the bar action is active.
 */
#include "devices/ui/StickyMenu.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Name of the dynamic property that marks an action sticky. Only setSticky and isSticky read or
// write it.
constexpr char StickyProperty[] = "quorvaneSticky";

// The row of buttons under the items. Its buttons would treat arrow keys as focus moves of the
// whole menu, so the bar takes their keys: Left and Right move between the buttons, Return,
// Enter and Space click, every other key goes to the menu (Up and Down back to the items).
class ButtonBar : public QWidget
{
public:
    explicit ButtonBar(QMenu *menu) : QWidget(menu), m_menu(menu)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 5);
        layout->setSpacing(4);
        // The stretch stays last, so buttons inserted before it pack to the left of the bar.
        layout->addStretch(1);
    }

    void addButton(QToolButton *button)
    {
        auto *row = static_cast<QHBoxLayout *>(layout());
        // With two buttons the layout holds button, button, stretch (count 3), so a third button
        // goes in at index 2, still ahead of the stretch.
        row->insertWidget(row->count() - 1, button); // before the closing stretch
        // The bar filters its own buttons' events; this is how eventFilter below sees their key
        // presses.
        button->installEventFilter(this);
    }

protected:
    // The bar reaches the menu's edges, where the menu draws its frame: its shade keeps off them.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(1, 0, -1, -1), palette().color(QPalette::AlternateBase));
    }

    // A click between the buttons is no click on an item: the menu stays.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QToolButton *>(watched);
        // Only key presses on the bar's tool buttons are handled here; every other event is
        // filtered as usual.
        if (!button || event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const QList<QToolButton *> buttons = enabledButtons();
            // The index wraps around the enabled buttons. With three buttons and focus on the last
            // (at 2), Right gives (2+1+3)%3 = 0, the first; Left from the first gives (0-1+3)%3 =
            // 2. Adding the size keeps the sum from going negative.
            const int at = int(buttons.indexOf(button));
            const int step = key->key() == Qt::Key_Left ? -1 : 1;
            if (!buttons.isEmpty())
                buttons.at((at + step + int(buttons.size())) % int(buttons.size()))->setFocus(Qt::TabFocusReason);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // Auto-repeats are ignored, so holding the key down clicks once.
            if (!key->isAutoRepeat())
                button->click();
            return true;
        default:
            // The same event is sent to the menu, so Up, Down and Escape act as they do on items.
            // Returning true keeps the button from also handling the key.
            QCoreApplication::sendEvent(m_menu, event);
            return true;
        }
    }

private:
    QList<QToolButton *> enabledButtons() const
    {
        QList<QToolButton *> buttons;
        // The list is rebuilt on each key press, so a button enabled or disabled since the last
        // one counts correctly.
        for (QToolButton *b : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (b->isEnabled())
                buttons.append(b);
        }
        return buttons;
    }

    QMenu *m_menu;
};

} // namespace

StickyMenu::StickyMenu(QWidget *parent) : QMenu(parent)
{
}

void StickyMenu::setSticky(QAction *action, bool sticky)
{
    action->setProperty(StickyProperty, sticky);
}

bool StickyMenu::isSticky(const QAction *action)
{
    // A null action counts as not sticky, so callers can pass the result of activeAction() or
    // actionAt() straight in.
    return action && action->property(StickyProperty).toBool();
}

void StickyMenu::addButtonBar(const QList<QAction *> &actions)
{
    // A second call is ignored, together with its actions.
    if (m_barAction)
        return;
    auto *bar = new ButtonBar(this);
    bar->setObjectName(QStringLiteral("ButtonBar"));
    for (QAction *action : actions) {
        auto *button = new QToolButton(bar);
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // Strong focus lets a button take the keyboard, which the bar's event filter relies on.
        button->setFocusPolicy(Qt::StrongFocus);
        const auto mirror = [button, action] {
            button->setText(action->text());
            button->setIcon(action->icon());
            button->setEnabled(action->isEnabled());
            button->setAccessibleName(action->text());
        };
        mirror();
        // The connection uses the button as context, so later changes to the action, such as
        // enabling it, reach the button, and the connection ends with the button.
        connect(action, &QAction::changed, button, mirror);
        // The menu goes first, so a dialog the action opens is not covered by it.
        connect(button, &QToolButton::clicked, this, [this, action] {
            close();
            action->trigger();
        });
        bar->addButton(button);
        m_barButtons.append(button);
    }
    // The bar joins the menu as a single action, which is what lets Up and Down make it the active
    // entry.
    m_barAction = new QWidgetAction(this);
    m_barAction->setDefaultWidget(bar);
    addAction(m_barAction);
}

void StickyMenu::syncBarFocus()
{
    if (!m_barAction)
        return;
    QWidget *bar = m_barAction->defaultWidget();
    if (activeAction() != m_barAction) {
        // Keys must reach the menu again, not a button left with the focus.
        if (bar->isAncestorOf(focusWidget()))
            setFocus(Qt::OtherFocusReason);
        return;
    }
    // When the bar becomes active and none of its buttons has focus, the first enabled button gets
    // it; if all are disabled, focus stays where it was.
    if (bar->isAncestorOf(focusWidget()))
        return;
    for (QToolButton *button : std::as_const(m_barButtons)) {
        if (button->isEnabled()) {
            button->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool StickyMenu::activateAt(const QPoint &pos)
{
    // A press on a disabled bar button still counts as handled, so nothing under it acts.
    if (auto *button = qobject_cast<QToolButton *>(childAt(pos))) {
        if (button->isEnabled())
            button->click();
        return true;
    }
    QAction *action = actionAt(pos);
    // The bar action itself is refused, so a point inside the bar but between buttons activates
    // nothing.
    if (!action || action->isSeparator() || !action->isEnabled() || action == m_barAction)
        return false;
    // A non-sticky action closes the menu before it triggers, the same order as the bar buttons
    // use.
    if (!isSticky(action))
        close();
    action->trigger();
    return true;
}

bool StickyMenu::passToOwner(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    // The press is handed over only when the owner is visible, the press lies outside this menu,
    // and it falls within the owner's geometry. The global point is used because the owner is a
    // separate pop-up.
    if (!m_owner || !m_owner->isVisible() || rect().contains(event->position().toPoint()) ||
        !m_owner->geometry().contains(global))
        return false;
    close();
    // This menu closes first; then the global point is mapped into the owner's coordinates and
    // acted on there.
    m_owner->activateAt(m_owner->mapFromGlobal(global));
    event->accept();
    return true;
}

void StickyMenu::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && passToOwner(event))
        return;
    // Remembers whether the press began inside, so a release after dragging in from outside does
    // not trigger a sticky item.
    m_pressedInside = rect().contains(event->position().toPoint());
    QMenu::mousePressEvent(event);
}

void StickyMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read and reset in one step, so each press allows at most one sticky trigger on
    // release.
    const bool pressed = std::exchange(m_pressedInside, false);
    QAction *action = actionAt(event->position().toPoint());
    // A sticky item is triggered here, and the release never reaches QMenu, which would close the
    // menu.
    if (pressed && event->button() == Qt::LeftButton && isSticky(action) && action->isEnabled()) {
        event->accept();
        action->trigger();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void StickyMenu::keyPressEvent(QKeyEvent *event)
{
    QAction *action = activeAction();
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isSticky(action) && action->isEnabled()) {
        event->accept();
        action->trigger();
        return;
    }
    QMenu::keyPressEvent(event);
    // QMenu has just moved the active action, so keyboard focus is moved to follow it.
    syncBarFocus();
}

void StickyMenu::hideEvent(QHideEvent *event)
{
    // Cleared so that a press before hiding cannot count toward a release after the menu shows
    // again.
    m_pressedInside = false;
    QMenu::hideEvent(event);
}
