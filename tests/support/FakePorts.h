#pragma once
// A port scan's LAN for unit tests: open ports per address, answers that may be held back.
#include "ports/PortScan.h"

#include <QString>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The LAN the port scan reaches: open ports per address; answers may be held back, and may end
// in reverse order of starting (as a real network may end them).
struct FakePorts
{
    std::mutex mutex;
    std::set<std::pair<QString, int>> open;
    std::atomic<bool> held{false};
    std::atomic<int> connects{0};
    bool reverseOrder = false;

    void setOpen(const QString &address, std::initializer_list<int> ports)
    {
        const std::lock_guard lock(mutex);
        for (int p : ports)
            open.insert({address, p});
    }

    ports::ConnectRunner runner()
    {
        return [this](ConnectSchedule &schedule, const ports::ConnectLimits &, const std::atomic<bool> &stop) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!stop && std::chrono::steady_clock::now() < deadline && !schedule.exhausted()) {
                std::vector<ports::ConnectAttempt> batch;
                while (auto a = schedule.next())
                    batch.push_back(*a);
                schedule.idle();
                while (held && !stop && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                if (stop)
                    return; // a stopped scan's attempts end unreported
                if (reverseOrder)
                    std::reverse(batch.begin(), batch.end());
                for (const ports::ConnectAttempt &a : batch) {
                    ++connects;
                    in_addr in{htonl(a.address)};
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &in, text, sizeof text);
                    const std::lock_guard lock(mutex);
                    schedule.done(a.id, open.count({QString::fromLatin1(text), a.port}) > 0);
                }
            }
        };
    }
};
