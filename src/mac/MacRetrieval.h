#pragma once
#include "common/NamedWorker.h"
#include "mac/OuiList.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace mac {

// MAC texts for many addresses at once; blocks until every address has one (NoMacText for those
// that did not resolve). The program hands in ResolveMacs over the system's tables: one table
// read, every missing neighbour asked at once, one bounded wait for all of them.
using MacResolver = std::function<QHash<QString, QString>(const QStringList &addresses)>;

// What one retrieval asks: the host rows' addresses as they stood when it started, and where
// the vendor list is read from (empty for none).
struct MacRetrievalRequest
{
    QStringList addresses;
    QString ouiListPath;
};

struct MacRetrievalResult
{
    QStringList addresses;        // as requested
    QHash<QString, QString> macs; // address -> MAC text, one for every requested address
    OuiIndex vendors;             // the vendor list as it was read for this retrieval
};

} // namespace mac
Q_DECLARE_METATYPE(mac::MacRetrievalResult)

// The lookups of one MAC retrieval on two worker threads it owns: the neighbour resolution
// ("qrvn-mac") and, at the same time, the vendor list read ("qrvn-mac-oui"); the two parts meet
// on the thread that started it and come back as one `finished`. One retrieval at a time.
class MacRetrieval : public QObject
{
    Q_OBJECT

public:
    explicit MacRetrieval(mac::MacResolver resolver, QObject *parent = nullptr);
    // Waits for a running retrieval (its wait is bounded); nothing is reported after that.
    ~MacRetrieval() override;

    // False when one is still running or there is no resolver; otherwise starts and returns.
    bool start(const mac::MacRetrievalRequest &request);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const mac::MacRetrievalResult &result);

private:
    void partDone(quint64 run);

    mac::MacResolver m_resolver;
    NamedWorker m_lookup{"qrvn-mac"};
    NamedWorker m_vendorRead{"qrvn-mac-oui"};
    bool m_running = false;
    quint64 m_run = 0;
    int m_partsLeft = 0;
    mac::MacRetrievalResult m_result; // filled as the parts come back
};
