#include "scan/PingThread.h"

#include "net/Interfaces.h"

using namespace scan;

namespace {
// 254 workers run at once; each needs little stack, so keep their address space small.
constexpr uint WorkerStackSize = 256 * 1024;
} // namespace

EchoProbe scan::IcmpEchoProbe(std::shared_ptr<SharedIcmpSocket> socket, int timeoutMs)
{
    return [timeoutMs, socket = std::move(socket)](const QString &address) {
        EchoRequest request;
        request.timeoutMs = timeoutMs;
        // A router's "unreachable" is no host: only the probed address's own reply counts.
        request.answers = EchoAnswers::ReplyOnly;
        return socket->ping(address, request);
    };
}

EchoProbe scan::IcmpEchoProbe(int timeoutMs)
{
    return IcmpEchoProbe(SharedIcmpSocket::open(net::SystemInterfaces()), timeoutMs);
}

TPingThread::TPingThread(const TPingResult &pingResult, EchoProbe probe)
    : address(pingResult.address), m_probe(std::move(probe))
{
    setStackSize(WorkerStackSize);
    setObjectName(QStringLiteral("qrvn-ping")); // what the thread shows in `top -H` and a debugger
    start();
    // A thread that could not be created never runs: it counts as not answering, and the
    // sweep must not wait for it.
    if (!isRunning() && !isFinished())
        done.store(true, std::memory_order_release);
}

TPingThread::~TPingThread()
{
    wait();
}

void TPingThread::run()
{
    done.store(false, std::memory_order_relaxed);
    try {
        if (!m_probe)
            throw std::bad_function_call();
        const EchoResult r = m_probe(address);
        replied = r.replied;
        time = r.replied ? r.timeMs : -1;
        TTL = r.ttl;
    } catch (...) {
        // A probe that fails in any way counts as not answering; the sweep waits for `done`.
        replied = false;
        time = -1;
    }
    done.store(true, std::memory_order_release);
}
