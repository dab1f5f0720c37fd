#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// Host names of addresses by reverse DNS, looked up asynchronously; each answer arrives on the
// object's thread as it comes, so the sweep never waits for them.
class ReverseLookup : public QObject
{
    Q_OBJECT

public:
    // Starts a lookup of `address`; later calls `done` on `context`'s thread with the name,
    // empty when there is none. Returns an id for abort.
    using Lookup =
        std::function<int(const QString &address, QObject *context, std::function<void(const QString &)> done)>;
    using Abort = std::function<void(int id)>;

    ReverseLookup(Lookup lookup, Abort abort, QObject *parent = nullptr);
    ~ReverseLookup() override;

    // Looks up every address once; a previous run is abandoned and reports nothing more.
    void start(const QStringList &addresses);
    void cancel();
    bool isRunning() const { return !m_pending.isEmpty(); }

Q_SIGNALS:
    void resolved(const QString &address, const QString &name);
    void finished();

private:
    void answer(quint64 generation, const QString &address, const QString &name);

    Lookup m_lookup;
    Abort m_abort;
    quint64 m_generation = 0;
    QHash<QString, int> m_pending; // address -> lookup id
};

namespace scan {

// The resolver's reverse lookup (QHostInfo) and its abort.
ReverseLookup::Lookup SystemReverseLookup();
ReverseLookup::Abort SystemReverseAbort();

} // namespace scan
