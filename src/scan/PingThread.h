#pragma once
#include "scan/IcmpEcho.h"
#include "scan/IcmpSocket.h"

#include <QString>
#include <QThread>

#include <memory>

#include <atomic>
#include <cstdint>
#include <functional>

namespace scan {

// One echo probe of one address; runs on the worker's own thread.
using EchoProbe = std::function<EchoResult(const QString &address)>;

// The real probe: one echo request through the program's shared socket, time-out 2000 ms, TTL
// 128; only the probed address's echo reply counts.
EchoProbe IcmpEchoProbe(std::shared_ptr<SharedIcmpSocket> socket, int timeoutMs = IcmpEchoClient::DefaultTimeoutMs);
// The same through a socket of its own (tests and tools that run without main()).
EchoProbe IcmpEchoProbe(int timeoutMs = IcmpEchoClient::DefaultTimeoutMs);

} // namespace scan

// The record the sweep hands to each new worker; the worker copies only the address.
struct TPingResult
{
    QString address;
    bool replied = false;
};

// A thread that probes one address once and records the outcome. It starts when created and
// is not freed when it finishes: its creator deletes it, and the destructor waits for the end.
// Without a probe it counts as not answering.
// The results are readable once `done` is true (acquire load); the thread stores them before
// it sets `done` (release store).
class TPingThread final : public QThread
{
public:
    // Without a probe the worker sends nothing and counts as not answering.
    TPingThread(const TPingResult &pingResult, scan::EchoProbe probe);
    ~TPingThread() override;

    bool isDone() const { return done.load(std::memory_order_acquire); }

    QString address;
    bool replied = false;
    std::int32_t time = -1;
    std::int32_t TTL = IcmpEchoClient::DefaultTtl;
    std::atomic<bool> done{false};

protected:
    void run() override;

private:
    scan::EchoProbe m_probe;
};
