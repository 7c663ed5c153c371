/*
 * Turns engine snapshots into usage sessions and sends their byte counts to the account.
 * onSnapshot() opens a session on a connected snapshot and ends it on one of another stage; a
 * timer and returns to the foreground send interim reports in between. The store backs this with
 * an active record, written by interim reports and picked up by resume() after a restart, and a
 * pending list of closing reports that failed. confirmed_ holds how much of the session the
 * account's figure includes, and the last provider publishes the rest. resume() must run before
 * the first snapshot.
 */
#include "features/vpn/application/vpn_usage_reporter.h"

#include "api/api_client_providers.h"
#include "core/async/with_timeout.h"
#include "core/platform/app_lifecycle.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "vpn_errors.h"

#include <vpn_client.h>

#include <QDebug>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace ostrel::vpn {

namespace {

// None when the key is missing, is not a string or does not parse as an ISO date.
std::optional<QDateTime> dateOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

std::optional<qint64> bytesOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    // Fractions are cut toward zero, so 1536.9 gives 1536. The upper bound stays just below the
    // largest qint64, about 9.22e18, because casting a larger double is undefined.
    if (it->is_number_float()) {
        const double value = std::trunc(it->get<double>());
        return value >= 0 && value < 9.2e18 ? std::optional<qint64>(qint64(value)) : std::nullopt;
    }
    return it->get<qint64>();
}

// Without `ended` the report describes a running session and carries no end or duration. A session
// started at 10:00:00 and ended at 10:05:00 gets 300 seconds.
api::VpnUsageReport reportOf(const PersistedUsageSession &record, std::optional<QDateTime> ended)
{
    api::VpnUsageReport report;
    report.sessionId = record.sessionId;
    report.bytesUp = record.bytesUp;
    report.bytesDown = record.bytesDown;
    if (record.nodeId && !record.nodeId->isEmpty())
        report.nodeId = record.nodeId;
    report.startedAt = record.startedAt;
    if (ended) {
        report.endedAt = ended;
        report.durationSeconds = record.startedAt.secsTo(*ended);
    }
    return report;
}

// Loads the account's usage figure again and waits for it without watching it: a watch would
// rebuild the reporter with its own refresh, and the new reporter would report once more.
QCoro::Task<> refreshUsage(core::Ref ref)
{
    // A report can finish after the provider is gone, and its ref must not be used then.
    if (!ref.mounted())
        co_return;
    ref.invalidate(vpnUsageProvider);
    QCoro::Task<api::VpnUsage> refreshed = ref.settled(vpnUsageProvider);
    co_await std::move(refreshed);
}

}  // namespace

// A missing node id is written as null, which fromJson() reads back as none.
Json PersistedUsageSession::toJson() const
{
    return Json{{"session_id", sessionId.toStdString()},
                {"started_at", startedAt.toString(Qt::ISODateWithMs).toStdString()},
                {"node_id", nodeId ? Json(nodeId->toStdString()) : Json()},
                {"bytes_up", bytesUp},
                {"bytes_down", bytesDown},
                {"reported_at", reportedAt.toString(Qt::ISODateWithMs).toStdString()}};
}

// Every field but node_id is required, and one bad field rejects the whole record, so callers
// never see a half-filled one.
std::optional<PersistedUsageSession> PersistedUsageSession::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto id = value.find("session_id");
    const std::optional<QDateTime> started = dateOf(value, "started_at");
    const std::optional<QDateTime> reported = dateOf(value, "reported_at");
    const std::optional<qint64> up = bytesOf(value, "bytes_up");
    const std::optional<qint64> down = bytesOf(value, "bytes_down");
    const auto node = value.find("node_id");
    if (id == value.end() || !id->is_string() || !started || !reported || !up || !down)
        return std::nullopt;
    // A node id may be missing or null, but a value of another type marks the record as
    // unreadable.
    if (node != value.end() && !node->is_null() && !node->is_string())
        return std::nullopt;
    PersistedUsageSession record;
    record.sessionId = QString::fromStdString(id->get<std::string>());
    record.startedAt = *started;
    if (node != value.end() && node->is_string())
        record.nodeId = QString::fromStdString(node->get<std::string>());
    record.bytesUp = *up;
    record.bytesDown = *down;
    record.reportedAt = *reported;
    return record;
}

std::optional<PersistedUsageSession> PrefsUsageSessionStore::loadActive()
{
    const std::optional<QString> text = prefs_->getString(QLatin1String(kActiveKey));
    if (!text)
        return std::nullopt;
    // The false turns parse exceptions off; broken text gives a discarded value and counts as no
    // record.
    const Json value = Json::parse(text->toStdString(), nullptr, false);
    return value.is_discarded() ? std::nullopt : PersistedUsageSession::fromJson(value);
}

void PrefsUsageSessionStore::saveActive(const std::optional<PersistedUsageSession> &record)
{
    if (!record)
        prefs_->remove(QLatin1String(kActiveKey));
    else
        prefs_->setString(QLatin1String(kActiveKey), QString::fromStdString(record->toJson().dump()));
}

// Entries are read one by one, so an unreadable one is skipped without losing the others. It
// leaves the store with the next savePending().
QList<PersistedUsageSession> PrefsUsageSessionStore::loadPending()
{
    const std::optional<QString> text = prefs_->getString(QLatin1String(kPendingKey));
    if (!text)
        return {};
    const Json list = Json::parse(text->toStdString(), nullptr, false);
    QList<PersistedUsageSession> records;
    if (!list.is_array())
        return records;
    for (const Json &item : list) {
        if (std::optional<PersistedUsageSession> record = PersistedUsageSession::fromJson(item))
            records.append(*record);
    }
    return records;
}

void PrefsUsageSessionStore::savePending(const QList<PersistedUsageSession> &records)
{
    if (records.isEmpty()) {
        prefs_->remove(QLatin1String(kPendingKey));
        return;
    }
    Json list = Json::array();
    for (const auto &record : records)
        list.push_back(record.toJson());
    prefs_->setString(QLatin1String(kPendingKey), QString::fromStdString(list.dump()));
}

// Only the clock and the id source get defaults. The client has none, and report() and send() call
// it without a check.
VpnUsageReporter::VpnUsageReporter(Dependencies dependencies) : deps_(std::move(dependencies))
{
    if (!deps_.clock)
        deps_.clock = EngineClock::system();
    if (!deps_.newSessionId)
        deps_.newSessionId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

VpnUsageReporter::~VpnUsageReporter()
{
    dispose();
}

// Stops the timers only; a report already on its way goes on. Runs from the provider's disposal
// and again from the destructor, where the timers are already empty.
void VpnUsageReporter::dispose()
{
    periodic_.reset();
    orphanTimer_.reset();
}

// Folds the signed-out exception, an empty token and a missing callback into none, so callers have
// one case to handle and nothing is thrown at them.
std::optional<QString> VpnUsageReporter::token() const
{
    try {
        const QString token = deps_.accessToken ? deps_.accessToken() : QString();
        if (token.isEmpty())
            return std::nullopt;
        return token;
    } catch (...) {
        return std::nullopt;
    }
}

// Every change of confirmed_ goes through here, because the unreported-bytes provider recomputes
// on this signal.
void VpnUsageReporter::setConfirmed(qint64 bytes)
{
    confirmed_ = bytes;
    ++changes_;
    emit confirmedChanged();
}

qint64 VpnUsageReporter::unreportedBytes() const
{
    if (!sessionId_ || !lastConnected_)
        return 0;
    // With 700 up, 300 down and 600 confirmed, 400 remain. The floor of 0 covers counters that are
    // below the confirmed figure.
    return std::max<qint64>(0, lastConnected_->uploadBytes + lastConnected_->downloadBytes - confirmed_);
}

void VpnUsageReporter::onSnapshot(const EngineSnapshot &snapshot)
{
    if (snapshot.stage == EngineStage::connected) {
        // Kept from connected snapshots only, so the final report uses the last figures of the
        // connection and not those of the snapshot that ended it.
        lastConnected_ = snapshot;
        if (!sessionId_)
            startSession(snapshot);
        return;
    }
    // ending_ keeps further snapshots from ending the same session twice while its final report is
    // being sent.
    if (!sessionId_ || ending_)
        return;
    // A takeover too: the last figures were read while the service still ran this session.
    endSession();
}

// Continues the session left by the last run when the tunnel looks like the same one, else opens a
// new one. onSnapshot() sets lastConnected_ first, which the immediate report needs.
void VpnUsageReporter::startSession(const EngineSnapshot &snapshot)
{
    QPointer<VpnUsageReporter> self(this);
    const auto armPeriodic = [this, self] {
        periodic_ = deps_.clock->start(kReportInterval, true, [self] {
            if (self)
                self->report(false);
        });
    };
    if (orphan_) {
        // Taken out of orphan_ at once, so that the grace timer cannot close it as well.
        PersistedUsageSession orphan = *std::exchange(orphan_, std::nullopt);
        orphanTimer_.reset();
        // Counters of the same tunnel only grow. With a stored total of 5000, a snapshot at 5200
        // continues that session with 200 bytes unreported, while one at 100 means a fresh tunnel
        // and closes the old session.
        if (snapshot.uploadBytes + snapshot.downloadBytes >= orphan.total()) {
            sessionId_ = orphan.sessionId;
            startedAt_ = orphan.startedAt;
            nodeId_ = orphan.nodeId;
            setConfirmed(orphan.total());
            armPeriodic();
            report(false);
            return;
        }
        // Not awaited, but the task runs at once up to its first wait, so the old active record is
        // cleared before the new session can store its own.
        closeOrphan(orphan);
    }
    sessionId_ = deps_.newSessionId();
    startedAt_ = deps_.clock->now();
    setConfirmed(0);
    // The node the user chose comes first; the snapshot's remark stands in when there is none.
    nodeId_ = deps_.chosenNodeId ? deps_.chosenNodeId() : std::nullopt;
    if (!nodeId_)
        nodeId_ = snapshot.activeRemark;
    armPeriodic();
}

// sessionId_ stays set until the final report is done, because report() and accepted() both read
// it. Only then is the state cleared for the next session.
QCoro::Task<> VpnUsageReporter::endSession()
{
    QPointer<VpnUsageReporter> self(this);
    ending_ = true;
    periodic_.reset();
    QCoro::Task<> reporting = report(true);
    co_await std::move(reporting);
    if (!self)
        co_return;
    ending_ = false;
    sessionId_.reset();
    nodeId_.reset();
    startedAt_ = QDateTime();
    // A final report that failed is in the pending list by now, so removing the active record does
    // not lose it and keeps resume() from picking the session up again.
    if (deps_.store)
        deps_.store->saveActive(std::nullopt);
    // Comes after sessionId_ is cleared, so whoever reacts to the signal already reads 0
    // unreported bytes.
    setConfirmed(0);
}

// Sends the session's totals so far. An interim report leaves the session open, a final one
// carries the end time. Does nothing without a session, figures or a token.
QCoro::Task<> VpnUsageReporter::report(bool final)
{
    // A report that has begun is finished (and a failed final one queued) even when its owner
    // lets the reporter go meanwhile.
    const std::shared_ptr<VpnUsageReporter> keep = weak_from_this().lock();
    QPointer<VpnUsageReporter> self(this);
    if (!sessionId_ || !lastConnected_)
        co_return;
    const std::optional<QString> accessToken = token();
    if (!accessToken)
        co_return;
    const QDateTime now = deps_.clock->now();
    // The figures are fixed here, before the wait: snapshots that arrive while sending change
    // lastConnected_, but only what was sent may be confirmed or queued.
    PersistedUsageSession record{*sessionId_, startedAt_, nodeId_, lastConnected_->uploadBytes,
                                 lastConnected_->downloadBytes, now};
    // Stored before sending, so that a restart during the send still finds the session. A final
    // report skips this, as endSession() is about to remove the record.
    if (!final && deps_.store)
        deps_.store->saveActive(record);
    auto client = deps_.client;
    bool sent = false;
    try {
        QCoro::Task<> sending = client->reportUsage(*accessToken, reportOf(record, final ? std::optional(now) : std::nullopt));
        co_await std::move(sending);
        sent = true;
    } catch (...) {
        // Logs the type of the error only, not its text.
        qDebug().noquote() << QStringLiteral("[usage] report failed: ") + exceptionTypeName(std::current_exception());
    }
    if (!self)
        co_return;
    if (sent) {
        QCoro::Task<> confirming = accepted(record.sessionId, record.total());
        // A failed interim report is not queued, since the next one carries the session's whole
        // totals again.
        co_await std::move(confirming);
    } else if (final) {
        queue(record);
    }
}

// Raises confirmed_ only once the account's figure has been loaded again. Raising it earlier would
// drop the bytes from the unreported count before the account's figure shows them. When the
// refresh fails or takes over 15 s, confirmed_ stays and a later report can raise it.
QCoro::Task<> VpnUsageReporter::accepted(QString sessionId, qint64 total)
{
    QPointer<VpnUsageReporter> self(this);
    // A copy: the refresh runs in it, so it must outlive the wait even without the reporter.
    const std::function<QCoro::Task<>()> afterReport = deps_.afterReport;
    if (afterReport) {
        try {
            QCoro::Task<> refreshing = afterReport();
            const bool done = co_await core::withTimeout(std::move(refreshing), kAfterReportLimit);
            if (!done)
                co_return;
        } catch (...) {
            co_return;
        }
    }
    // The session may have ended or changed during the wait. Confirmation only rises: after 800 is
    // confirmed, a late answer for 500 is ignored.
    if (self && sessionId_ == sessionId && confirmed_ < total)
        setConfirmed(total);
}

// Keeps at most one entry per session: an older one with the same id gives way to the new one,
// which goes to the end.
void VpnUsageReporter::queue(const PersistedUsageSession &record)
{
    if (!deps_.store)
        return;
    QList<PersistedUsageSession> pending = deps_.store->loadPending();
    pending.removeIf([&record](const PersistedUsageSession &p) { return p.sessionId == record.sessionId; });
    pending.append(record);
    deps_.store->savePending(pending);
}

// Picks up what the last run left. The active record becomes the orphan before the first wait, so
// a snapshot handed in right after this call can already continue it.
QCoro::Task<> VpnUsageReporter::resume()
{
    QPointer<VpnUsageReporter> self(this);
    if (!deps_.store)
        co_return;
    if (std::optional<PersistedUsageSession> active = deps_.store->loadActive()) {
        orphan_ = active;
        orphanTimer_ = deps_.clock->start(kOrphanGrace, false, [self] {
            // Nothing to do when a session is open or startSession() has taken the orphan.
            if (!self || !self->orphan_ || self->sessionId_)
                return;
            self->closeOrphan(*std::exchange(self->orphan_, std::nullopt));
        });
    }
    QCoro::Task<> flushing = flushPending();
    co_await std::move(flushing);
}

// Ends a session that will not continue, and queues it when the send fails. The active record goes
// first, before the wait, so that it cannot wipe one a new session stores meanwhile.
QCoro::Task<> VpnUsageReporter::closeOrphan(PersistedUsageSession record)
{
    const std::shared_ptr<VpnUsageReporter> keep = weak_from_this().lock();
    QPointer<VpnUsageReporter> self(this);
    if (deps_.store)
        deps_.store->saveActive(std::nullopt);
    QCoro::Task<bool> sending = send(record);
    const bool sent = co_await std::move(sending);
    if (self && !sent)
        queue(record);
}

// Sends a stored session as finished. True means the server call succeeded, whatever the refresh
// after it does.
QCoro::Task<bool> VpnUsageReporter::send(PersistedUsageSession record)
{
    const std::optional<QString> accessToken = token();
    if (!accessToken)
        co_return false;
    auto client = deps_.client;
    auto afterReport = deps_.afterReport;
    try {
        // The last stored report time serves as the end, as nothing later is known about the
        // session.
        QCoro::Task<> sending = client->reportUsage(*accessToken, reportOf(record, record.reportedAt));
        co_await std::move(sending);
    } catch (...) {
        co_return false;
    }
    if (afterReport) {
        // Runs the refresh without waiting for it. The callback is passed as an argument, not
        // captured, so the coroutine owns its copy after this temporary lambda is gone.
        [](std::function<QCoro::Task<>()> refresh) -> QCoro::Task<> {
            try {
                QCoro::Task<> refreshing = refresh();
                co_await std::move(refreshing);
            } catch (...) {
            }
        }(afterReport);
    }
    co_return true;
}

// Sends the waiting records one after another and stores those that failed for another try. When
// the reporter goes midway, the stored list stays as it was.
QCoro::Task<> VpnUsageReporter::flushPending()
{
    QPointer<VpnUsageReporter> self(this);
    if (!deps_.store)
        co_return;
    const QList<PersistedUsageSession> pending = deps_.store->loadPending();
    QList<PersistedUsageSession> failed;
    for (const PersistedUsageSession &record : pending) {
        QCoro::Task<bool> sending = send(record);
        const bool sent = co_await std::move(sending);
        if (!self)
            co_return;
        if (!sent)
            failed.append(record);
    }
    deps_.store->savePending(failed);
}

void VpnUsageReporter::reportNow()
{
    if (!sessionId_)
        return;
    const qint64 now = deps_.clock->monotonicMs();
    // After a report at 100000 ms, a call at 120000 is dropped and one at 130000 goes through.
    // Periodic reports do not count toward the gap, and the monotonic clock keeps it independent
    // of changes to the system time.
    if (lastResumeReportMs_ && now - *lastResumeReportMs_ < kResumeReportGapMs)
        return;
    lastResumeReportMs_ = now;
    report(false);
}

const core::AsyncProvider<api::VpnUsage> vpnUsageProvider{"vpnUsageProvider", [](core::Ref &ref) -> QCoro::Task<api::VpnUsage> {
    // Watched so that a new access token loads the figure again.
    ref.watch(magicLinkSessionAccessToken);
    auto client = ref.watch(app::vpnClientProvider);
    QCoro::Task<api::VpnUsage> fetching =
        auth::withAutoRefresh(ref, [client](QString token) { return client->getUsageCurrent(token); });
    co_return co_await std::move(fetching);
}};

const core::Provider<std::shared_ptr<VpnUsageReporter>> vpnUsageReporterProvider{
    "vpnUsageReporterProvider", [](core::Ref &ref) {
        std::shared_ptr<UsageSessionStore> store;
        if (auto prefs = vpnPreferencesOrNone(ref))
            store = std::make_shared<PrefsUsageSessionStore>(prefs);
        // Dependencies are read, not watched, since a rebuild in the middle of a session would
        // drop the reporter that holds it.
        auto session = ref.read(auth::magicLinkSessionProvider);
        VpnUsageReporter::Dependencies deps;
        deps.client = ref.read(mobileVpnClientProvider);
        deps.accessToken = [session] {
            const auto bundle = session->bundle();
            if (!bundle || bundle->tokens.accessToken.isEmpty())
                throw StateError(QStringLiteral("magic-link session signed out"));
            return bundle->tokens.accessToken;
        };
        deps.clock = ref.read(vpnEngineClockProvider);
        deps.chosenNodeId = [ref] { return ref.mounted() ? ref.read(activeVpnNodeIdProvider) : std::nullopt; };
        deps.afterReport = [ref] { return refreshUsage(ref); };
        deps.store = store;
        auto reporter = std::make_shared<VpnUsageReporter>(std::move(deps));
        // Must come before the first snapshot below: with the orphan not loaded yet, a tunnel that
        // is still up would be counted as a new session.
        reporter->resume();
        // The callbacks hold the reporter weakly; the disposal handler below holds it strongly
        // until the provider goes.
        std::weak_ptr<VpnUsageReporter> weak = reporter;
        auto foreground = QObject::connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::stateChanged,
                                           reporter.get(), [weak, ref](platform::AppLifecycleState state) {
                                               auto live = weak.lock();
                                               if (!live || state != platform::AppLifecycleState::Resumed)
                                                   return;
                                               // An open session's report refreshes the account's
                                               // figure once it is accepted. Without a session
                                               // there is nothing to send, so the figure is just
                                               // loaded again.
                                               if (live->sessionOpen())
                                                   live->reportNow();
                                               else if (ref.mounted())
                                                   ref.invalidate(vpnUsageProvider);
                                           });
        ref.listen(engineSnapshotProvider, [weak](const EngineSnapshot &snapshot) {
            if (auto live = weak.lock())
                live->onSnapshot(snapshot);
        });
        // Hands in the current state as well, since the tunnel may be connected already.
        reporter->onSnapshot(ref.read(engineSnapshotProvider));
        ref.onDispose([reporter, foreground] {
            QObject::disconnect(foreground);
            reporter->dispose();
        });
        return reporter;
    }};

const core::Provider<qint64> vpnUsageUnreportedBytesProvider{"vpnUsageUnreportedBytesProvider", [](core::Ref &ref) {
    auto reporter = ref.watch(vpnUsageReporterProvider);
    // The snapshot is watched for its side effect only: new byte counts recompute the value, while
    // the figures themselves come from the reporter.
    ref.watch(engineSnapshotProvider);
    auto counter = QObject::connect(reporter.get(), &VpnUsageReporter::confirmedChanged, reporter.get(),
                                    [ref] { if (ref.mounted()) ref.invalidateSelf(); });
    // Each rebuild connects anew, so the old connection has to go or they would pile up on the
    // same reporter.
    ref.onDispose([counter] { QObject::disconnect(counter); });
    return reporter->unreportedBytes();
}};

}  // namespace ostrel::vpn
