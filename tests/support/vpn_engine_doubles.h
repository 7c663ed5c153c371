#pragma once

// Doubles of what the VPN engine runs on, for the engine's tests and those of the areas built
// over it (network monitor, screens): a clock the test advances and a bridge it scripts.

#include "core/async/detail/wake_event.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/vpn_tunnel_bridge.h"
#include "vpn_uri.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::testing {

// Lets queued work (zero timers, queued signals, resumed coroutines) run.
inline void settleEvents(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Time stands still until advance(); timers fire in order of their due time.
class FakeEngineClock final : public vpn::EngineClock {
public:
    explicit FakeEngineClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(9, 0, 0)))
        : start_(std::move(start))
    {
    }

    QDateTime now() const override { return start_.addMSecs(elapsed_); }
    qint64 monotonicMs() const override { return elapsed_; }

    std::unique_ptr<vpn::EngineTimer> start(std::chrono::milliseconds delay, bool periodic,
                                            std::function<void()> fire) override
    {
        auto entry = std::make_shared<Entry>(Entry{elapsed_ + delay.count(), periodic ? delay.count() : 0, std::move(fire)});
        entries_.push_back(entry);
        return std::make_unique<Handle>(entry);
    }

    QCoro::Task<> sleep(std::chrono::milliseconds duration) override
    {
        auto woken = std::make_shared<core::detail::WakeEvent>();
        auto timer = start(duration, false, [woken] { woken->fire(); });
        co_await woken->wait();
    }

    // Moves time on by `ms`, firing every timer that falls due, settling events after each.
    void advance(qint64 ms)
    {
        const qint64 target = elapsed_ + ms;
        for (;;) {
            std::erase_if(entries_, [](const auto &e) { return !e->active; });
            auto next = std::min_element(entries_.begin(), entries_.end(),
                                         [](const auto &a, const auto &b) { return a->due < b->due; });
            if (next == entries_.end() || (*next)->due > target)
                break;
            auto entry = *next;
            elapsed_ = entry->due;
            if (entry->period > 0)
                entry->due += entry->period;
            else
                entry->active = false;
            auto fire = entry->fire;
            fire();
            settleEvents();
        }
        elapsed_ = target;
        settleEvents();
    }

    int activeTimers() const
    {
        return int(std::count_if(entries_.begin(), entries_.end(), [](const auto &e) { return e->active; }));
    }

private:
    struct Entry {
        qint64 due = 0;
        qint64 period = 0;
        std::function<void()> fire;
        bool active = true;
    };
    struct Handle final : vpn::EngineTimer {
        explicit Handle(std::shared_ptr<Entry> entry) : entry(std::move(entry)) {}
        ~Handle() override { cancel(); }
        void cancel() override { entry->active = false; }
        bool active() const override { return entry->active; }
        std::shared_ptr<Entry> entry;
    };

    QDateTime start_;
    qint64 elapsed_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
};

// A bridge whose answers the test sets. Links go through the real link reader, so a bad link
// fails as it does in the app.
class ScriptedTunnelBridge final : public vpn::VpnTunnelBridge {
public:
    QStringList calls;                       // "connect <link>", "disconnect", "connections", "health", ...
    QStringList lastBlocked;
    bool holdConnect = false;                // connect waits for releaseConnect()
    std::exception_ptr connectError;
    vpn::DesktopVpnState stateAfterConnect = vpn::DesktopVpnState::connected;
    std::shared_ptr<vpn::TunnelStateFeed> feed;  // of the latest connect
    std::optional<vpn::Json> connections;    // none: the poll gets no answer
    vpn::TunnelHealth health;
    vpn::TunnelHealth serviceAnswer = unreachable();  // what serviceHealth finds
    std::exception_ptr disconnectError;
    std::exception_ptr blockedError;         // the live reload of blocked destinations fails
    bool holdBlocked = false;                // setBlockedDomains waits for releaseBlocked()
    bool holdDisconnect = false;             // disconnect waits for releaseDisconnect()
    std::exception_ptr speedLimitsError;     // the core refuses the speed limits
    bool holdSpeedLimits = false;            // setSpeedLimits waits for releaseSpeedLimits()
    std::optional<vpn::Json> lastSpeedLimits;
    QList<vpn::VpnRouteDecision> decisions;
    LogWriter log;
    vpn::RunningTunnel::Owner runningAtStart = vpn::RunningTunnel::Owner::none;  // what attachRunningTunnel finds
    QString sessionId = QStringLiteral("session-1");                            // of every tunnel

    void releaseConnect() { held_.fire(); }
    void releaseBlocked() { heldBlocked_.fire(); }
    void releaseDisconnect() { heldDisconnect_.fire(); }
    void releaseSpeedLimits() { heldSpeedLimits_.fire(); }

    void setLogWriter(LogWriter writer) override { log = std::move(writer); }

    QCoro::Task<std::shared_ptr<vpn::TunnelStateFeed>> connect(QString link, QStringList blocked,
                                                               SpeedLimitWire) override
    {
        calls.append(QStringLiteral("connect ") + link);
        lastBlocked = blocked;
        if (holdConnect) {
            held_.reset();
            co_await held_.wait();
        }
        vpn::parseVpnUri(link);
        if (connectError)
            std::rethrow_exception(connectError);
        // A local is returned: g++ 12 may move a member named in co_return.
        auto made = std::make_shared<vpn::TunnelStateFeed>(stateAfterConnect);
        feed = made;
        co_return made;
    }
    QCoro::Task<> disconnect() override
    {
        calls.append(QStringLiteral("disconnect"));
        if (holdDisconnect) {
            heldDisconnect_.reset();
            co_await heldDisconnect_.wait();
        }
        if (disconnectError)
            std::rethrow_exception(disconnectError);
        co_return;
    }
    QCoro::Task<> setBlockedDomains(QStringList blocked) override
    {
        calls.append(QStringLiteral("blocked ") + blocked.join(u','));
        if (holdBlocked) {
            heldBlocked_.reset();
            co_await heldBlocked_.wait();
        }
        if (blockedError)
            std::rethrow_exception(blockedError);
        co_return;
    }
    QCoro::Task<> setSpeedLimits(vpn::Json wireMap) override
    {
        calls.append(QStringLiteral("speed limits"));
        if (holdSpeedLimits) {
            heldSpeedLimits_.reset();
            co_await heldSpeedLimits_.wait();
        }
        if (speedLimitsError)
            std::rethrow_exception(speedLimitsError);
        lastSpeedLimits = wireMap;
        co_return;
    }
    QCoro::Task<std::optional<vpn::Json>> connectionsSnapshot() override
    {
        calls.append(QStringLiteral("connections"));
        std::optional<vpn::Json> reply = connections;  // a copy: the member stays for the next poll
        co_return reply;
    }
    QCoro::Task<QList<vpn::VpnRouteDecision>> routeDecisions() override
    {
        calls.append(QStringLiteral("routes"));
        QList<vpn::VpnRouteDecision> reply = decisions;
        co_return reply;
    }
    QCoro::Task<vpn::TunnelHealth> tunnelHealth() override
    {
        calls.append(QStringLiteral("health"));
        vpn::TunnelHealth reply = health;
        co_return reply;
    }

    QCoro::Task<vpn::TunnelHealth> serviceHealth() override
    {
        calls.append(QStringLiteral("service"));
        vpn::TunnelHealth reply = serviceAnswer;
        co_return reply;
    }
    static vpn::TunnelHealth unreachable()
    {
        vpn::TunnelHealth away{false, QStringLiteral("vpn.ipc.timeout"), QStringLiteral("the VPN service did not answer")};
        away.serviceUnreachable = true;
        return away;
    }

    void release() override { calls.append(QStringLiteral("release")); }

    QCoro::Task<vpn::RunningTunnel> attachRunningTunnel(QString ownSessionId) override
    {
        calls.append(QStringLiteral("attach ") + ownSessionId);
        vpn::RunningTunnel running{runningAtStart, nullptr};
        if (runningAtStart == vpn::RunningTunnel::Owner::thisApp) {
            auto made = std::make_shared<vpn::TunnelStateFeed>(vpn::DesktopVpnState::connected);
            feed = made;
            running.feed = made;
        }
        co_return running;
    }
    QString tunnelSessionId() const override { return sessionId; }

    int count(const QString &prefix) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const QString &c) { return c.startsWith(prefix); }));
    }

private:
    core::detail::WakeEvent held_;
    core::detail::WakeEvent heldBlocked_;
    core::detail::WakeEvent heldDisconnect_;
    core::detail::WakeEvent heldSpeedLimits_;
};

}  // namespace ostrel::testing
