#pragma once
#include <QList>
#include <QMenu>

class QToolButton;
class QWidgetAction;

// A pop-up menu whose items may leave it open. A click, Return or Enter on a sticky item
// triggers it and the menu stays on show; every other item closes the menu as a QMenu does.
// An optional button bar under the items holds one button per action: a click (or Return,
// Enter, Space once the bar has the keyboard) closes the menu, then triggers the action.
// Up and Down reach the bar like an item; Left and Right move between its buttons.
class StickyMenu : public QMenu
{
    Q_OBJECT

public:
    explicit StickyMenu(QWidget *parent = nullptr);

    static void setSticky(QAction *action, bool sticky);
    static bool isSticky(const QAction *action);

    // Adds the button bar (once) with buttons that mirror the actions' text, icon and enabled
    // state; each button's objectName is its action's objectName + "Button".
    void addButtonBar(const QList<QAction *> &actions);
    QList<QToolButton *> barButtons() const { return m_barButtons; }
    QWidgetAction *buttonBarAction() const { return m_barAction; }

    // The menu this one is opened beside (a subtype menu's type menu). A press on it closes
    // this menu and acts there at once, as a press on a parent menu does from a submenu; a
    // popup on top would otherwise swallow the press that closes it.
    void setOwnerMenu(StickyMenu *owner) { m_owner = owner; }
    // Acts as a click at this point would: a sticky item triggers, any other item closes the
    // menu and triggers, a bar button clicks. Returns whether something was there.
    bool activateAt(const QPoint &pos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncBarFocus();
    bool passToOwner(QMouseEvent *event);

    QWidgetAction *m_barAction = nullptr;
    QList<QToolButton *> m_barButtons;
    StickyMenu *m_owner = nullptr;
    bool m_pressedInside = false; // a release only counts after a press in this menu
};
