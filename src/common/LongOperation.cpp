#include "common/LongOperation.h"

#include <QCoreApplication>

bool LongOperationGate::tryBegin(const QString &name)
{
    if (isBusy() || name.isEmpty())
        return false;
    m_current = name;
    Q_EMIT busyChanged(true);
    return true;
}

void LongOperationGate::end(const QString &name)
{
    if (m_current != name || name.isEmpty())
        return;
    m_current.clear();
    Q_EMIT busyChanged(false);
}

QString LongOperationGate::busyMessage() const
{
    return BusyMessage(m_current);
}

QString LongOperationGate::BusyMessage(const QString &name)
{
    // Each operation's name is marked for translation in this context where it is defined.
    const QByteArray source = name.toUtf8();
    return QCoreApplication::translate("LongOperationGate", "%1 is running: wait until it has finished")
        .arg(QCoreApplication::translate("LongOperationGate", source.constData()));
}
