/*
 * Builds the type menu and a separate StickyMenu for each type with subtypes, and turns their
 * clicks into writes on the host list model for the row chosen by setTarget. Each item is
 * connected to a lambda holding its position, and the handler reads the caption back from that
 * position. Each write runs inside common::RunCommand; if it throws, every menu is closed before
 * the exception goes on. The cursor provider decides where menus open.
 */
#include "devices/ui/DeviceTypeMenu.h"

#include "common/SmallIcons.h"
#include "common/ui/ErrorBox.h"
#include "devices/DeviceTypes.h"
#include "hostlist/HostListOps.h"

#include <QCursor>

using namespace devices;

DeviceTypeMenu::DeviceTypeMenu(HostListModel &model, const SmallIconProvider &icons, QWidget *parent)
    : StickyMenu(parent), m_model(model), m_cursor([] { return QCursor::pos(); })
{
    setObjectName(QStringLiteral("DeviceTypeMenu"));
    setAccessibleName(QStringLiteral("Device Type"));
    // A negative icon position or an empty provider gives a null icon, so the item shows its
    // caption alone.
    const auto iconAt = [&icons](int index) { return index >= 0 && icons ? icons(index) : QIcon(); };

    for (const DeviceType &type : DeviceTypes()) {
        QAction *item = addAction(iconAt(type.icon), type.caption);
        item->setObjectName(type.caption + QStringLiteral("Item"));
        // A sticky item leaves the type menu open after a click, so a type's subtype menu can open
        // while the type menu stays up.
        setSticky(item, !type.closesMenu);
        m_typeItems.append(item);
        if (type.subtypeMenu.isEmpty())
            continue;
        // A window of its own beside the type menu, not a submenu: both stay open together.
        auto *sub = new StickyMenu(this);
        // subtypeMenu() later finds this menu by this name, which is the table's subtypeMenu text.
        sub->setObjectName(type.subtypeMenu);
        sub->setAccessibleName(type.caption);
        sub->setOwnerMenu(this);
        for (const DeviceSubtype &subtype : type.subtypes) {
            QAction *subItem = sub->addAction(subtype.caption);
            setSticky(subItem, !subtype.closesMenu);
            // The index of the item just added among the menu's actions; SubTypeMenuItemClick
            // reads the caption back from it, so the action list must not change after
            // construction.
            const int position = int(sub->actions().size()) - 1;
            connect(subItem, &QAction::triggered, this, [this, sub, position] { SubTypeMenuItemClick(sub, position); });
        }
        m_subtypeMenus.append(sub);
    }
    // Appended after the ten types, so it sits at typeItems().size() - 1 and the loop below
    // connects it like any type.
    QAction *remove = addAction(iconAt(SmallIcon::Remove), QLatin1String(RemoveTypeCaption));
    remove->setObjectName(QStringLiteral("RemoveItem"));
    m_typeItems.append(remove);
    for (int position = 0; position < m_typeItems.size(); ++position)
        connect(m_typeItems.at(position), &QAction::triggered, this,
                [this, position] { DeviceTypeMenuItemClick(position); });

    Done = new QAction(QStringLiteral("Done"), this);
    Done->setObjectName(QStringLiteral("Done"));
    addButtonBar({Done}); // the bar closes the menu; "Done" does nothing else
}

void DeviceTypeMenu::setTarget(int group, int row)
{
    m_group = group;
    m_row = row;
}

void DeviceTypeMenu::setCursorProvider(CursorProvider cursor)
{
    m_cursor = std::move(cursor);
}

void DeviceTypeMenu::showAtCursor()
{
    // The cursor ends up 40 pixels inside the menu's top-left corner: a cursor at (500, 300) opens
    // the menu at (460, 260).
    popup(m_cursor() - QPoint(40, 40));
}

StickyMenu *DeviceTypeMenu::subtypeMenu(const QString &objectName) const
{
    for (StickyMenu *menu : m_subtypeMenus) {
        if (menu->objectName() == objectName)
            return menu;
    }
    return nullptr;
}

void DeviceTypeMenu::closeAll()
{
    for (StickyMenu *menu : std::as_const(m_subtypeMenus))
        menu->close();
    close();
}

void DeviceTypeMenu::DeviceTypeMenuItemClick(int position)
{
    common::RunCommand(parentWidget(), [this, position] {
        // The caption comes from the clicked item, so the last item passes "Remove" to
        // ApplyDeviceType like a type name.
        const QString caption = m_typeItems.at(position)->text();
        hostlist::DeviceTypeClick done;
        try {
            done = hostlist::ApplyDeviceType(m_model, m_group, m_row, caption);
        } catch (...) {
            closeAll(); // the error box must not open under a menu that holds the mouse
            throw;
        }
        const DeviceType *type = FindDeviceType(caption);
        // Only a written type with a subtype menu goes on; "Remove", "Router", "Printer" and any
        // click that wrote nothing stop here, leaving the menu's own close setting to decide.
        if (done != hostlist::DeviceTypeClick::Written || !type || type->subtypeMenu.isEmpty())
            return;
        // Opens at the cursor itself, without the type menu's offset.
        subtypeMenu(type->subtypeMenu)->popup(m_cursor());
    });
}

void DeviceTypeMenu::SubTypeMenuItemClick(StickyMenu *menu, int position)
{
    common::RunCommand(parentWidget(), [this, menu, position] {
        try {
            // The caption is read from the subtype menu by the position fixed at construction.
            hostlist::ApplySubType(m_model, m_group, m_row, menu->actions().at(position)->text());
        } catch (...) {
            closeAll();
            throw;
        }
        close(); // the subtype menu closes by its own item setting
    });
}
