/*
 * Keeps the run's options; update edits a copy and hands it to set, which emits changed only when
 * the new value differs from the current one.
 */
#include "settings/Options.h"

using namespace settings;

OptionsStore::OptionsStore(QObject *parent) : QObject(parent)
{
}

OptionsStore::OptionsStore(const QrvnOptions &initial, QObject *parent) : QObject(parent), m_options(initial)
{
}

void OptionsStore::set(const QrvnOptions &options)
{
    if (options == m_options)
        return;
    // Kept before the assignment so that listeners receive the old value alongside the new one.
    const QrvnOptions before = m_options;
    m_options = options;
    Q_EMIT changed(m_options, before);
}

void OptionsStore::update(const std::function<void(QrvnOptions &)> &change)
{
    QrvnOptions next = m_options;
    change(next);
    set(next);
}
