#pragma once
// A sweep without packets for tests of the sweep's users: each address is asked of a probe
// function on a few threads, and the answers come back in batches as the real engine sends them.
#include "scan/IPUtils.h"
#include "scan/PingThread.h"
#include "scan/SweepEngine.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ProbeSweep final : public AddressSweep
{
public:
    static constexpr int Threads = 16;

    // `makeProbe` is called at the start of each sweep (so a fake LAN's state is read then).
    explicit ProbeSweep(std::function<scan::EchoProbe()> makeProbe) : m_makeProbe(std::move(makeProbe))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
    }
    ~ProbeSweep() override
    {
        m_running = false;
        join();
    }

    bool start(const AddressRange &range, const scan::SweepOptions &) override
    {
        if (m_running || range.isEmpty())
            return false;
        join();
        m_state = std::make_shared<State>();
        m_state->range = range;
        m_state->done.assign(size_t(range.size()), 0);
        m_state->stop = false;
        m_position = 0;
        const scan::EchoProbe probe = m_makeProbe();
        for (int t = 0; t < Threads; ++t) {
            m_threads.emplace_back([state = m_state, probe] {
                for (;;) {
                    const quint64 k = state->next++;
                    if (k >= state->range.size() || state->stop)
                        return;
                    const quint32 address = state->range.at(k);
                    const scan::EchoResult r = probe(scan::AddressToText(scan::HostToNetworkOrder(address)));
                    const std::lock_guard lock(state->mutex);
                    if (state->stop)
                        return;
                    if (r.replied)
                        state->pending.push_back(scan::SweepAnswer{address, r.timeMs, r.ttl});
                    state->done[size_t(k)] = 1;
                }
            });
        }
        m_running = true;
        m_timer.start();
        return true;
    }
    bool isRunning() const override { return m_running; }
    void stop() override
    {
        if (m_running)
            end(true);
    }

private:
    struct State
    {
        AddressRange range;
        std::atomic<quint64> next{0};
        std::atomic<bool> stop{false};
        std::mutex mutex;
        std::vector<char> done;
        std::vector<scan::SweepAnswer> pending;
    };

    // Takes the batch and the position; true when every address is done.
    bool take(std::vector<scan::SweepAnswer> &batch)
    {
        const std::lock_guard lock(m_state->mutex);
        batch.swap(m_state->pending);
        while (m_position < m_state->done.size() && m_state->done[size_t(m_position)])
            ++m_position;
        std::sort(batch.begin(), batch.end(),
                  [](const scan::SweepAnswer &a, const scan::SweepAnswer &b) { return a.address < b.address; });
        return m_position == m_state->done.size();
    }

    void poll()
    {
        if (!m_running)
            return;
        std::vector<scan::SweepAnswer> batch;
        const quint64 before = m_position;
        const bool over = take(batch);
        if (!batch.empty())
            Q_EMIT found(batch);
        if (!m_running)
            return;
        if (m_position != before)
            Q_EMIT progress(m_position);
        if (over && m_running)
            end(false);
    }

    void end(bool stopped)
    {
        m_running = false;
        m_timer.stop();
        std::vector<scan::SweepAnswer> batch;
        const quint64 before = m_position;
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
        }
        take(batch);
        if (!batch.empty())
            Q_EMIT found(batch);
        if (m_position != before)
            Q_EMIT progress(m_position);
        scan::SweepSummary summary;
        summary.addresses = m_state->range.size();
        summary.stopped = stopped;
        Q_EMIT finished(summary);
    }

    // A probe held by a test may still run after a stop: its threads are waited for only here.
    void join()
    {
        if (m_state)
            m_state->stop = true;
        for (std::thread &t : m_threads)
            t.join();
        m_threads.clear();
    }

    std::function<scan::EchoProbe()> m_makeProbe;
    std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads;
    QTimer m_timer;
    bool m_running = false;
    quint64 m_position = 0;
};

// A scan's sweep made of a probe function (see ProbeSweep).
inline std::function<std::unique_ptr<AddressSweep>()> SweepOf(std::function<scan::EchoProbe()> makeProbe)
{
    return [makeProbe = std::move(makeProbe)] { return std::make_unique<ProbeSweep>(makeProbe); };
}
