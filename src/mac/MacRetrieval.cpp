#include "mac/MacRetrieval.h"

#include "common/LineFile.h"
#include "net/HardwareAddress.h"

#include <exception>

using namespace mac;

MacRetrieval::MacRetrieval(MacResolver resolver, QObject *parent) : QObject(parent), m_resolver(std::move(resolver))
{
    qRegisterMetaType<MacRetrievalResult>();
}

MacRetrieval::~MacRetrieval()
{
    m_lookup.stop();
    m_vendorRead.stop();
}

namespace {

OuiIndex ReadVendors(const QString &path)
{
    try {
        return OuiIndex::fromLines(common::ReadLineFile(path).lines);
    } catch (const std::exception &) {
        return OuiIndex(); // no list: the retrieval goes on without vendors
    }
}

} // namespace

bool MacRetrieval::start(const MacRetrievalRequest &request)
{
    if (m_running || !m_resolver)
        return false;
    const quint64 run = ++m_run;
    m_result = MacRetrievalResult();
    m_result.addresses = request.addresses;
    m_partsLeft = 1;
    // The vendor list is read while the neighbours are asked: with fresh neighbour entries the
    // two take about as long. Without a thread for it, the lookup reads it after its answers.
    const QString path = request.ouiListPath;
    bool readApart = false;
    if (!path.isEmpty()) {
        readApart = m_vendorRead.post([this, run, path] {
            const OuiIndex vendors = ReadVendors(path);
            common::ReportTo(this, [this, run, vendors] {
                if (run == m_run)
                    m_result.vendors = vendors;
                partDone(run);
            });
        });
        if (readApart)
            ++m_partsLeft;
    }
    const bool readHere = !path.isEmpty() && !readApart;
    const bool started = m_lookup.post([this, run, request, readHere, resolver = m_resolver] {
        QHash<QString, QString> macs;
        try {
            macs = resolver(request.addresses);
        } catch (const std::exception &) {
            macs.clear(); // every address then gets the failure text below
        }
        for (const QString &address : request.addresses) {
            if (!macs.contains(address))
                macs.insert(address, QString::fromLatin1(net::NoMacText));
        }
        const OuiIndex vendors = readHere ? ReadVendors(request.ouiListPath) : OuiIndex();
        common::ReportTo(this, [this, run, macs, vendors, readHere] {
            if (run == m_run) {
                m_result.macs = macs;
                if (readHere)
                    m_result.vendors = vendors;
            }
            partDone(run);
        });
    });
    if (!started) {
        ++m_run; // the vendor list read, if it started, reports to nobody
        return false;
    }
    m_running = true;
    return true;
}

void MacRetrieval::partDone(quint64 run)
{
    if (run != m_run || --m_partsLeft > 0)
        return;
    m_running = false;
    Q_EMIT finished(m_result);
}
