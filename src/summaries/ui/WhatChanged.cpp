/*
 * Presents a list of host changes in a dialog with a heading, a four-column list, and Copy and
 * Close buttons. showChanges fills the list and also stores the heading plus the changes as text
 * in m_text. The Copy button writes m_text to the clipboard, so what is copied is always the text
 * from the last showChanges call.
 */
#include "summaries/ui/WhatChanged.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Maps a change kind to its translated label; any value outside the four cases gets an empty
// string.
QString KindText(hostlist::HostChange::Kind kind)
{
    switch (kind) {
    case hostlist::HostChange::New:
        return WhatChangedDialog::tr("New");
    case hostlist::HostChange::Gone:
        return WhatChangedDialog::tr("Gone");
    case hostlist::HostChange::Moved:
        return WhatChangedDialog::tr("Moved");
    case hostlist::HostChange::Changed:
        return WhatChangedDialog::tr("Changed");
    }
    return QString();
}

} // namespace

WhatChangedDialog::WhatChangedDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatChangedDialog"));
    setWindowTitle(QStringLiteral("What changed"));
    resize(560, 340);
    auto *layout = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("WhatChangedHeading"));
    m_heading->setWordWrap(true);
    layout->addWidget(m_heading);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("WhatChangedList"));
    m_list->setHeaderLabels(
        {QStringLiteral("Change"), QStringLiteral("Device IP"), QStringLiteral("MAC"), QStringLiteral("Details")});
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 70);
    m_list->setColumnWidth(1, 150);
    m_list->setColumnWidth(2, 130);
    m_list->setAccessibleName(windowTitle());
    m_heading->setBuddy(m_list);
    layout->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The copy lambda reads m_text when clicked, not when connected, so it follows later
    // showChanges calls.
    m_copy = buttons->addButton(QStringLiteral("&Copy to Clipboard"), QDialogButtonBox::ActionRole);
    m_copy->setObjectName(QStringLiteral("WhatChangedCopy"));
    connect(m_copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_text); });
    // The Close button emits rejected, which closes the dialog through reject().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void WhatChangedDialog::showChanges(const QString &heading, const QList<hostlist::HostChange> &changes)
{
    m_heading->setText(heading);
    m_list->setAccessibleDescription(heading);
    m_list->clear();
    // Line k is paired with change k below; QStringList::value gives an empty string if there are
    // fewer lines than changes.
    const QStringList lines = hostlist::ChangesAsText(changes).split(QLatin1Char('\n'));
    for (qsizetype k = 0; k < changes.size(); ++k) {
        const hostlist::HostChange &c = changes[k];
        // A gone host has only its before snapshot to show; every other kind shows the after
        // snapshot.
        const hostlist::HostSnapshot &host = c.kind == hostlist::HostChange::Gone ? c.before : c.after;
        const QString address = c.kind == hostlist::HostChange::Moved
                                    ? c.before.address + QStringLiteral(" -> ") + c.after.address
                                    : host.address;
        // The details are the text line without its kind, so the list and the copy agree.
        QString details = lines.value(k);
        // The +2 skips the colon and the character after it, for example the space in "Kind:
        // details".
        details = details.mid(details.indexOf(QLatin1Char(':')) + 2);
        new QTreeWidgetItem(m_list, {KindText(c.kind), address, host.mac, details});
    }
    if (changes.isEmpty())
        new QTreeWidgetItem(m_list, {QString(), QString(), QString(), tr("No changes")});
    m_text = heading + QLatin1Char('\n') + hostlist::ChangesAsText(changes);
    // The first row is selected, or the placeholder row when there are no changes.
    m_list->setCurrentItem(m_list->topLevelItem(0));
}
