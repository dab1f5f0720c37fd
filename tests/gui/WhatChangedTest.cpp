/*
 * Tests the dialog that lists what changed between two host lists. CompareHosts turns an old and a
 * new snapshot list into changes, and showChanges fills the tree with them. The Copy button puts
 * the same rows on the clipboard as text. The test also checks the list's accessible name and
 * description, and that showing an empty change list leaves a single placeholder row.
 */
#include "summaries/ui/WhatChanged.h"

#include "Controls.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "QtPrinters.h"

using namespace hostlist;

namespace {

// Only the address and MAC are set; the other four snapshot fields stay default.
HostSnapshot H(const char *ip, const char *mac)
{
    return HostSnapshot{QString::fromLatin1(ip), QString::fromLatin1(mac), {}, {}, {}, {}};
}

TEST(WhatChanged, ListsEveryChangeAndCopiesTheSameText)
{
    WhatChangedDialog dialog;
    const QList<HostChange> changes = CompareHosts({H("192.0.2.5", "00-11-22-33-44-55"), H("192.0.2.9", "")},
                                                   {H("192.0.2.7", "00-11-22-33-44-55"), H("192.0.2.8", "")});
    dialog.showChanges(QStringLiteral("Since the last scan"), changes);
    auto *list = Ctl<QTreeWidget>(dialog, "WhatChangedList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QStringList kinds = {list->topLevelItem(0)->text(0), list->topLevelItem(1)->text(0),
                               list->topLevelItem(2)->text(0)};
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("New"), QStringLiteral("Gone"), QStringLiteral("Moved")}));
    EXPECT_EQ(list->topLevelItem(2)->text(1), QStringLiteral("192.0.2.5 -> 192.0.2.7"));

    Ctl<QPushButton>(dialog, "WhatChangedCopy")->click();
    // The title comes first, then one "kind: detail" line per row, and a move adds its MAC in
    // brackets.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Since the last scan\nNew: 192.0.2.8\nGone: "
                                                                   "192.0.2.9\nMoved: 192.0.2.5 -> 192.0.2.7 "
                                                                   "(00-11-22-33-44-55)"));
    // A screen reader reaches the list by its title and hears what was compared.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("What changed"));
    EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Since the last scan"));

    // Showing again replaces the rows rather than adding to them.
    dialog.showChanges(QStringLiteral("Since the last scan"), {});
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The placeholder sits in column 3, not in the kind column.
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("No changes"));
}

} // namespace
