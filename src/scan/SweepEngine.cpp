#include "scan/SweepEngine.h"

#include "scan/IPUtils.h"
#include "scan/IcmpReply.h"
#include "scan/IcmpSocket.h"

#include <QRandomGenerator>

#include <linux/icmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <thread>

using namespace scan;

namespace {

// A send fails once for each ICMP error pending on the socket (see SharedIcmpSocket::ping). On
// an on-link range the kernel's own "unreachable" for every neighbour that did not answer ARP
// comes in a storm, three seconds after the first requests: a send that still fails after a few
// immediate tries is tried again later, every RetryInterval, beside the other requests, until the
// address's time-out plus NeighbourGiveUpTime has passed. A full send buffer, or a full
// neighbour table (ENOBUFS: an on-link /22 asks the kernel to resolve about as many neighbours
// as its table holds), empties when the kernel gives up on unresolved neighbours, three ARP
// requests one second apart after their first packet: nothing else can be sent meanwhile, so the
// sender waits for it, at most as long.
constexpr int ImmediateRetries = 8;
constexpr auto RetryInterval = std::chrono::milliseconds(100);
constexpr auto NeighbourGiveUpTime = std::chrono::milliseconds(3000);

bool IsBufferFull(int err)
{
    return err == EAGAIN || err == ENOBUFS;
}

bool IsLastingSendError(int err)
{
    return err == EPERM || err == EACCES || err == EINVAL || err == EMSGSIZE || err == EBADF || err == ENOTSOCK;
}

quint32 ReadHost32(const char *p)
{
    quint32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

QString SweepAnswer::addressText() const
{
    return AddressToText(HostToNetworkOrder(address));
}

SweepEngine::SweepEngine(std::shared_ptr<SharedIcmpSocket> socket, QObject *parent)
    : AddressSweep(parent), m_socket(std::move(socket))
{
    m_timer.setInterval(BatchIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SweepEngine::poll);
}

SweepEngine::~SweepEngine()
{
    if (m_running) {
        // No signal reaches anyone from a destructor: just end the threads' work.
        haltSender();
        m_socket->removeListener(m_listener);
    }
}

bool SweepEngine::start(const AddressRange &range, const SweepOptions &options)
{
    if (m_running || range.isEmpty() || range.size() > AddressRange::MaxAddresses || !m_socket)
        return false;
    const IcmpPermission permission = m_socket->permission();
    if (!permission.allowed)
        return false;
    m_range = range;
    m_options = options;
    m_options.dataSize = std::max(m_options.dataSize, EchoCookieSize);
    m_options.rate = std::max(m_options.rate, 1);
    m_options.burst = std::max(m_options.burst, 1);
    m_options.timeoutMs = std::max(m_options.timeoutMs, 0);
    m_kind = permission.kind;
    m_id = NewEchoSignature(0, m_kind, m_options.dataSize).id;
    m_sequenceBase = quint16(QRandomGenerator::global()->generate());
    m_token = QRandomGenerator::global()->generate();

    const size_t n = size_t(range.size());
    {
        const std::lock_guard lock(m_mutex);
        m_slots.assign(n, Slot::Unsent);
        m_sentUs.assign(n, 0);
        m_doneFront = 0;
        m_slowestMs = -1;
        m_over = false;
        m_summary = SweepSummary{};
        m_summary.addresses = range.size();
        m_pending.clear();
    }
    m_reportedPosition = 0;
    m_stop = false;
    m_started = Clock::now();
    m_listener = m_socket->addListener([this](const ReceivedIcmp &received) { take(received); });
    if (m_listener == 0)
        return false;
    if (!m_sender.post([this] { run(); })) {
        m_socket->removeListener(m_listener);
        return false;
    }
    m_running = true;
    m_timer.start();
    return true;
}

void SweepEngine::stop()
{
    if (m_running)
        end(true);
}

EchoSignature SweepEngine::signature(quint64 index) const
{
    EchoSignature s;
    s.destination = HostToNetworkOrder(m_range.at(index));
    s.id = m_id;
    s.checkId = m_kind == IcmpSocketKind::Raw;
    s.sequence = quint16(m_sequenceBase + index);
    const quint32 slot = quint32(index);
    s.cookie = QByteArray(reinterpret_cast<const char *>(&m_token), 4) +
               QByteArray(reinterpret_cast<const char *>(&slot), 4);
    return s;
}

int SweepEngine::waitMsLocked() const
{
    if (!m_options.adaptiveWait || m_slowestMs < 0)
        return m_options.timeoutMs;
    const qint64 learned = qint64(m_slowestMs) * std::max(m_options.adaptiveFactor, 1);
    return int(std::min<qint64>(std::max<qint64>(learned, m_options.adaptiveFloorMs), m_options.timeoutMs));
}

int SweepEngine::sendOne(quint64 index, int attempts)
{
    const EchoSignature s = signature(index);
    const QByteArray packet = EchoRequestBytes(s, m_options.dataSize);
    const Clock::time_point began = Clock::now();
    const auto bufferWait = std::chrono::milliseconds(m_options.timeoutMs) + NeighbourGiveUpTime;
    for (int attempt = 1;; ++attempt) {
        const int err = m_socket->send(s.destination, packet, m_options.ttl);
        if (err == 0 || m_stop || IsLastingSendError(err))
            return err;
        if (IsBufferFull(err)) {
            if (Clock::now() - began >= bufferWait)
                return err;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (attempt >= attempts) {
            return err;
        }
    }
}

// The sender: sends each request when it is due, ends each address's wait at its deadline, and
// sleeps in between until the next of these or an answer that lets it move on.
void SweepEngine::run()
{
    const quint64 n = m_range.size();
    const quint64 burst = quint64(m_options.burst);
    const double usPerRequest = 1e6 / m_options.rate;
    auto dueUs = [&](quint64 index) { return index < burst ? 0.0 : double(index - burst + 1) * usPerRequest; };
    auto elapsedUs = [this] {
        return quint64(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_started).count());
    };

    // Addresses whose request could not be sent yet, in the order they are to be tried again.
    struct Retry
    {
        quint64 index;
        quint64 giveUpUs;
        quint64 retryUs;
    };
    std::deque<Retry> retries;
    const quint64 retryUs = quint64(std::chrono::microseconds(RetryInterval).count());
    const quint64 retryForUs = quint64(
        std::chrono::microseconds(std::chrono::milliseconds(m_options.timeoutMs) + NeighbourGiveUpTime).count());

    std::unique_lock lock(m_mutex);
    // With the lock held: the slot is sent, failed for good, or queued to be tried again.
    auto settle = [&](quint64 k, int err, quint64 giveUpUs) {
        if (err == 0) {
            ++m_summary.sent;
            return;
        }
        const quint64 now = elapsedUs();
        if (!IsLastingSendError(err) && !IsBufferFull(err) && now < giveUpUs && !m_stop) {
            m_slots[k] = Slot::Unsent;
            retries.push_back(Retry{k, giveUpUs, now + retryUs});
            return;
        }
        m_slots[k] = Slot::Failed;
        if (++m_summary.sendErrors == 1)
            m_summary.firstSendError = QStringLiteral("Cannot send to ") +
                                       AddressToText(HostToNetworkOrder(m_range.at(k))) + QStringLiteral(": ") +
                                       ErrnoText(err);
    };
    auto sendLocked = [&](quint64 k, int attempts, quint64 giveUpUs) {
        m_slots[k] = Slot::Pending;
        m_sentUs[k] = elapsedUs();
        lock.unlock();
        const int err = sendOne(k, attempts);
        lock.lock();
        settle(k, err, giveUpUs);
    };

    quint64 next = 0;
    while (!m_stop) {
        while (!retries.empty() && retries.front().retryUs <= elapsedUs() && !m_stop) {
            const Retry r = retries.front();
            retries.pop_front();
            sendLocked(r.index, 1, r.giveUpUs);
        }
        while (next < n && dueUs(next) <= double(elapsedUs()) && !m_stop) {
            const quint64 k = next++;
            sendLocked(k, ImmediateRetries, elapsedUs() + retryForUs);
        }

        const quint64 now = elapsedUs();
        const quint64 waitUs = quint64(waitMsLocked()) * 1000;
        while (m_doneFront < next) {
            Slot &slot = m_slots[m_doneFront];
            if (slot == Slot::Unsent)
                break; // to be tried again
            if (slot == Slot::Pending) {
                if (m_sentUs[m_doneFront] + waitUs > now)
                    break;
                slot = Slot::Expired;
            }
            ++m_doneFront;
        }
        if (m_doneFront == n) {
            m_over = true;
            break;
        }

        quint64 wakeUs = now + 1000000; // never reached: something is always due
        if (next < n)
            wakeUs = quint64(dueUs(next));
        if (m_doneFront < next && m_slots[m_doneFront] == Slot::Pending)
            wakeUs = std::min(wakeUs, m_sentUs[m_doneFront] + waitUs);
        if (!retries.empty())
            wakeUs = std::min(wakeUs, retries.front().retryUs);
        // Woken early by an answer that lets the front move or changes the wait, and by stop();
        // the loop looks at everything again either way.
        if (!m_stop)
            m_wake.wait_until(lock, m_started + std::chrono::microseconds(wakeUs));
    }
    lock.unlock();
    // Let the object's thread take the end at once rather than at its next tick.
    common::ReportTo(this, [this] { poll(); });
}

// On the socket's receiver thread: an echo reply carrying this run's cookie names its address's
// index; the reply must then carry that request's sequence (and identifier on a raw socket) and
// come from that address.
void SweepEngine::take(const ReceivedIcmp &received)
{
    if (received.input == IcmpInput::ErrorQueue)
        return; // an "unreachable" shows nobody answered: the address waits out its deadline
    QByteArrayView icmp = received.data;
    if (received.input == IcmpInput::RawSocket) {
        if (icmp.isEmpty())
            return;
        const qsizetype ihl = qsizetype(icmp[0] & 0x0F) * 4;
        if (icmp.size() < ihl)
            return;
        icmp = icmp.sliced(ihl);
    }
    if (icmp.size() < 8 + EchoCookieSize || quint8(icmp[0]) != ICMP_ECHOREPLY)
        return;
    if (ReadHost32(icmp.data() + 8) != m_token)
        return;
    const quint64 index = ReadHost32(icmp.data() + 12);
    if (index >= m_range.size())
        return;
    const EchoSignature s = signature(index);
    const IcmpMatch match = MatchIcmpReply(received, s);
    if (match.kind != IcmpMatch::Kind::EchoReply || match.sender != s.destination)
        return;

    const auto now = Clock::now();
    const std::lock_guard lock(m_mutex);
    if (m_over || m_slots[index] == Slot::Unsent || m_slots[index] == Slot::Answered || m_slots[index] == Slot::Failed)
        return;
    const quint64 nowUs = quint64(std::chrono::duration_cast<std::chrono::microseconds>(now - m_started).count());
    const quint64 rttUs = nowUs > m_sentUs[index] ? nowUs - m_sentUs[index] : 0;
    const int rttMs = int(std::min<quint64>(rttUs / 1000, quint64(std::numeric_limits<int>::max())));
    const int waitBefore = waitMsLocked();
    if (m_slots[index] == Slot::Pending && rttUs <= quint64(waitBefore) * 1000) {
        m_slots[index] = Slot::Answered;
        ++m_summary.answered;
        m_pending.push_back(SweepAnswer{m_range.at(index), rttMs, m_options.ttl});
    }
    if (m_options.adaptiveWait)
        m_slowestMs = std::max(m_slowestMs, rttMs);
    if (index == m_doneFront || waitMsLocked() != waitBefore)
        m_wake.notify_one();
}

void SweepEngine::poll()
{
    if (!m_running)
        return;
    std::vector<SweepAnswer> batch;
    quint64 position = 0;
    bool over = false;
    {
        const std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
        position = m_doneFront;
        over = m_over;
    }
    std::sort(batch.begin(), batch.end(),
              [](const SweepAnswer &a, const SweepAnswer &b) { return a.address < b.address; });
    if (!batch.empty())
        Q_EMIT found(batch);
    if (!m_running)
        return; // a receiver of `found` stopped the sweep
    if (position != m_reportedPosition) {
        m_reportedPosition = position;
        Q_EMIT progress(position);
    }
    if (over && m_running)
        end(false);
}

void SweepEngine::haltSender()
{
    {
        // Under the lock, so that the sender cannot miss it between its check and its wait.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // A sweep not yet begun is dropped; the thread goes with the sweep.
    m_sender.stop();
}

void SweepEngine::end(bool stopped)
{
    m_running = false;
    m_timer.stop();
    haltSender();
    // After this no reply reaches take().
    m_socket->removeListener(m_listener);
    m_listener = 0;

    std::vector<SweepAnswer> batch;
    SweepSummary summary;
    quint64 position = 0;
    {
        const std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
        position = m_doneFront;
        summary = m_summary;
        summary.waitMs = waitMsLocked();
        // Memory goes with the run.
        std::vector<Slot>().swap(m_slots);
        std::vector<quint64>().swap(m_sentUs);
    }
    summary.stopped = stopped;
    summary.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_started).count();
    std::sort(batch.begin(), batch.end(),
              [](const SweepAnswer &a, const SweepAnswer &b) { return a.address < b.address; });
    if (!batch.empty())
        Q_EMIT found(batch);
    if (position != m_reportedPosition) {
        m_reportedPosition = position;
        Q_EMIT progress(position);
    }
    Q_EMIT finished(summary);
}
