#include "mac/MacRetrieval.h"

#include "common/LineFile.h"
#include "net/HardwareAddress.h"

#include <QMetaObject>

#include <exception>
#include <system_error>

MacRetrieval::MacRetrieval(MacResolver resolver, QObject *parent) : QObject(parent), m_resolver(std::move(resolver))
{
    qRegisterMetaType<MacRetrievalResult>();
}

MacRetrieval::~MacRetrieval()
{
    if (m_worker.joinable())
        m_worker.join();
}

bool MacRetrieval::start(const MacRetrievalRequest &request)
{
    if (m_running || !m_resolver)
        return false;
    // The previous worker has already reported; it may still be returning.
    if (m_worker.joinable())
        m_worker.join();
    // The worker reaches this object only by a queued call; the destructor joins it first, and
    // Qt drops a call still queued for a deleted object.
    auto work = [this, request, resolver = m_resolver] {
        MacRetrievalResult result;
        result.addresses = request.addresses;
        // The vendor list is read while the neighbours are asked: with fresh neighbour entries
        // the two take about as long.
        std::thread reader;
        if (!request.ouiListPath.isEmpty()) {
            try {
                reader = std::thread([&result, path = request.ouiListPath] {
                    try {
                        result.vendors = OuiIndex::fromLines(ReadLineFile(path).lines);
                    } catch (const std::exception &) {
                        result.vendors = OuiIndex(); // no list: the retrieval goes on without vendors
                    }
                });
            } catch (const std::system_error &) {
                result.vendors = OuiIndex::fromLines(ReadLineFile(request.ouiListPath).lines);
            }
        }
        try {
            result.macs = resolver(request.addresses);
        } catch (const std::exception &) {
            result.macs.clear(); // every address then gets the failure text below
        }
        if (reader.joinable())
            reader.join();
        for (const QString &address : request.addresses) {
            if (!result.macs.contains(address))
                result.macs.insert(address, QString::fromLatin1(NoMacText));
        }
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_running = false;
                Q_EMIT finished(result);
            },
            Qt::QueuedConnection);
    };
    try {
        m_worker = std::thread(std::move(work));
    } catch (const std::system_error &) {
        return false;
    }
    m_running = true;
    return true;
}
