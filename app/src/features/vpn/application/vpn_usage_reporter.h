#pragma once

#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/data/mobile_vpn_client.h"
#include "features/vpn/domain/engine_snapshot.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

// The stored form of one usage session's report.
struct PersistedUsageSession {
    QString sessionId;
    QDateTime startedAt;
    std::optional<QString> nodeId;
    qint64 bytesUp = 0;
    qint64 bytesDown = 0;
    QDateTime reportedAt;

    qint64 total() const { return bytesUp + bytesDown; }
    Json toJson() const;
    // None for anything unreadable.
    static std::optional<PersistedUsageSession> fromJson(const Json &value);
};

class UsageSessionStore {
public:
    virtual ~UsageSessionStore() = default;
    virtual std::optional<PersistedUsageSession> loadActive() = 0;
    virtual void saveActive(const std::optional<PersistedUsageSession> &record) = 0;
    virtual QList<PersistedUsageSession> loadPending() = 0;
    virtual void savePending(const QList<PersistedUsageSession> &records) = 0;
};

// "ostrel.vpn.usage.session.v1" and "ostrel.vpn.usage.pending.v1" in the preferences.
class PrefsUsageSessionStore final : public UsageSessionStore {
public:
    static constexpr auto kActiveKey = "ostrel.vpn.usage.session.v1";
    static constexpr auto kPendingKey = "ostrel.vpn.usage.pending.v1";

    explicit PrefsUsageSessionStore(std::shared_ptr<platform::PreferencesStore> prefs) : prefs_(std::move(prefs)) {}
    std::optional<PersistedUsageSession> loadActive() override;
    void saveActive(const std::optional<PersistedUsageSession> &record) override;
    QList<PersistedUsageSession> loadPending() override;
    void savePending(const QList<PersistedUsageSession> &records) override;

private:
    std::shared_ptr<platform::PreferencesStore> prefs_;
};

// Reports each connected stretch of the engine as one usage session: every 300 s while it
// lasts, a final report of its last figures when it ends, also when another session took the
// tunnel over or stopped it. A final report that cannot be sent waits in the store
// for the next start; a session the app lost at a restart is continued when the tunnel is
// still up within 15 s, else closed. Never throws into the interface. Held by a shared_ptr,
// it keeps itself alive while a report it began runs.
class VpnUsageReporter : public QObject, public std::enable_shared_from_this<VpnUsageReporter> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kReportInterval{300};
    static constexpr std::chrono::seconds kOrphanGrace{15};
    static constexpr qint64 kResumeReportGapMs = 30000;
    static constexpr std::chrono::seconds kAfterReportLimit{15};

    struct Dependencies {
        std::shared_ptr<MobileVpnClient> client;
        // StateError "magic-link session signed out" without a token.
        std::function<QString()> accessToken;
        std::function<QString()> newSessionId;
        std::shared_ptr<EngineClock> clock;
        std::function<std::optional<QString>()> chosenNodeId;
        std::function<QCoro::Task<>()> afterReport;
        std::shared_ptr<UsageSessionStore> store;  // none: live sessions only
    };

    explicit VpnUsageReporter(Dependencies dependencies);
    ~VpnUsageReporter() override;

    void onSnapshot(const EngineSnapshot &snapshot);
    QCoro::Task<> resume();
    QCoro::Task<> flushPending();
    void reportNow();
    void dispose();

    bool sessionOpen() const { return sessionId_.has_value(); }
    // The open session's bytes the account's figure does not include yet; never negative.
    qint64 unreportedBytes() const;
    qint64 changeCounter() const { return changes_; }

signals:
    void confirmedChanged();

private:
    void startSession(const EngineSnapshot &snapshot);
    QCoro::Task<> endSession();
    QCoro::Task<> report(bool final);
    QCoro::Task<> accepted(QString sessionId, qint64 total);
    void queue(const PersistedUsageSession &record);
    QCoro::Task<> closeOrphan(PersistedUsageSession record);
    QCoro::Task<bool> send(PersistedUsageSession record);
    void setConfirmed(qint64 bytes);
    std::optional<QString> token() const;

    Dependencies deps_;
    std::optional<QString> sessionId_;
    QDateTime startedAt_;
    std::optional<QString> nodeId_;
    std::optional<EngineSnapshot> lastConnected_;
    qint64 confirmed_ = 0;
    qint64 changes_ = 0;
    bool ending_ = false;
    std::unique_ptr<EngineTimer> periodic_;
    std::optional<PersistedUsageSession> orphan_;
    std::unique_ptr<EngineTimer> orphanTimer_;
    std::optional<qint64> lastResumeReportMs_;
};

extern const core::Provider<std::shared_ptr<VpnUsageReporter>> vpnUsageReporterProvider;
extern const core::Provider<qint64> vpnUsageUnreportedBytesProvider;
extern const core::AsyncProvider<api::VpnUsage> vpnUsageProvider;

}  // namespace ostrel::vpn
