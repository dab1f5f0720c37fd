#include "ports/PortScan.h"

#include <arpa/inet.h>

using namespace ports;

namespace {

std::optional<quint32> Ipv4Of(const QString &text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

// The schedule as the runner sees it, reporting finished probes back to the engine's thread each
// time the runner is about to wait (so a burst of answers travels as one message).
class ReportingSchedule : public ConnectSchedule
{
public:
    using Report = std::function<void(std::vector<PortProbeOutcome>)>;
    ReportingSchedule(PortScanSchedule &schedule, Report report) : m_schedule(schedule), m_report(std::move(report)) {}

    std::optional<ConnectAttempt> next() override { return m_schedule.next(); }
    void done(int id, bool open) override { m_schedule.done(id, open); }
    bool exhausted() const override { return m_schedule.exhausted(); }
    void idle() override { flush(); }

    void flush()
    {
        std::vector<PortProbeOutcome> outcomes = m_schedule.takeOutcomes();
        if (!outcomes.empty())
            m_report(std::move(outcomes));
    }

private:
    PortScanSchedule &m_schedule;
    Report m_report;
};

} // namespace

PortScanSchedule::PortScanSchedule(const PortScanRequest &request) : m_request(request)
{
    const int entries = int(request.ports.size());
    m_open.assign(size_t(request.probeCount()), -1);
    for (int h = 0; h < int(request.addresses.size()); ++h) {
        const std::optional<quint32> address = Ipv4Of(request.addresses.at(h));
        for (int e = 0; e < entries; ++e) {
            const int probe = h * entries + e;
            if (!address) {
                decide(probe, false);
                continue;
            }
            const quint16 port = request.ports.at(e).number;
            if (request.alternate && !m_chains.empty()) {
                Chain &last = m_chains.back();
                // The kept connection survives only while neither the host text nor the port
                // changes from one probe to the next.
                if (last.first + last.count == probe && last.port == port &&
                    request.addresses.at(last.first / entries) == request.addresses.at(h)) {
                    ++last.count;
                    continue;
                }
            }
            m_chains.push_back(Chain{*address, port, probe, 1, 0, false});
        }
    }
    for (int c = 0; c < int(m_chains.size()); ++c)
        m_ready.push_back(c);
}

std::optional<ConnectAttempt> PortScanSchedule::next()
{
    if (m_ready.empty())
        return std::nullopt;
    const int c = m_ready.front();
    m_ready.pop_front();
    Chain &chain = m_chains[size_t(c)];
    chain.inFlight = true;
    ++m_inFlight;
    return ConnectAttempt{c, chain.address, chain.port};
}

void PortScanSchedule::done(int id, bool open)
{
    if (id < 0 || id >= int(m_chains.size()) || !m_chains[size_t(id)].inFlight)
        return;
    Chain &chain = m_chains[size_t(id)];
    chain.inFlight = false;
    --m_inFlight;
    decide(chain.first + chain.next, open);
    ++chain.next;
    if (open) {
        for (; chain.next < chain.count; ++chain.next)
            decide(chain.first + chain.next, true);
    } else if (chain.next < chain.count) {
        // The next probe of the chain has no kept connection to lean on: it connects again.
        m_ready.push_front(id);
    }
}

bool PortScanSchedule::exhausted() const
{
    return m_ready.empty() && m_inFlight == 0;
}

void PortScanSchedule::decide(int probe, bool open)
{
    if (m_open[size_t(probe)] >= 0)
        return;
    m_open[size_t(probe)] = open ? 1 : 0;
    ++m_decided;
    const int entries = int(m_request.ports.size());
    m_outcomes.push_back({probe / entries, probe % entries, open});
}

std::vector<PortProbeOutcome> PortScanSchedule::takeOutcomes()
{
    return std::exchange(m_outcomes, {});
}

void PortScanSchedule::closeUndecided()
{
    m_ready.clear();
    for (int p = 0; p < int(m_open.size()); ++p)
        decide(p, false);
}

PortScanResult PortScanSchedule::result() const
{
    PortScanResult result;
    result.addresses = m_request.addresses;
    const int entries = int(m_request.ports.size());
    for (int h = 0; h < int(m_request.addresses.size()); ++h) {
        QStringList open;
        for (int e = 0; e < entries; ++e) {
            if (m_open[size_t(h * entries + e)] == 1)
                open.append(m_request.ports.at(e).text);
        }
        result.openPorts.append(open);
    }
    return result;
}

PortScan::PortScan(ConnectRunner runner, QObject *parent) : QObject(parent), m_runner(std::move(runner))
{
    qRegisterMetaType<PortScanResult>();
}

PortScan::~PortScan()
{
    stop();
    m_worker.stop(); // a finished run's job may still be returning
}

bool PortScan::start(const PortScanRequest &request)
{
    if (m_running || !m_runner)
        return false;
    m_stop = false;
    const quint64 run = ++m_run;
    m_reported = 0;
    auto schedule = std::make_shared<PortScanSchedule>(request);
    const ConnectLimits limits{qMax(1, request.timeoutMs), qMax(1, request.maxInFlight)};
    const bool started = m_worker.post([this, run, schedule, limits, runner = m_runner] {
        auto post = [this, run](std::vector<PortProbeOutcome> outcomes) {
            common::ReportTo(this, [this, run, outcomes = std::move(outcomes)] { deliver(run, outcomes); });
        };
        ReportingSchedule reporting(*schedule, post);
        runner(reporting, limits, m_stop);
        if (m_stop.load())
            return;
        // A runner that returned early leaves probes undecided: they count as closed, so the
        // progress still reaches its end.
        schedule->closeUndecided();
        reporting.flush();
        common::ReportTo(this, [this, run, result = schedule->result()] { complete(run, result); });
    });
    if (!started)
        return false;
    m_running = true;
    return true;
}

void PortScan::stop()
{
    if (!m_running)
        return;
    m_stop = true;
    m_worker.stop();
    m_running = false;
    ++m_run; // whatever the old run still has on its way is dropped
}

void PortScan::deliver(quint64 run, const std::vector<PortProbeOutcome> &outcomes)
{
    for (const PortProbeOutcome &outcome : outcomes) {
        if (run != m_run)
            return; // a receiver stopped the scan
        Q_EMIT probeFinished(outcome, ++m_reported);
    }
}

void PortScan::complete(quint64 run, const PortScanResult &result)
{
    if (run != m_run || !m_running)
        return;
    m_running = false;
    Q_EMIT finished(result);
}
