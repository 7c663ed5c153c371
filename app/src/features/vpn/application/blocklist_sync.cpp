/*
 * Keeps the VPN engine's blocked destinations in step with a list held on the server for the
 * signed-in account. Local edits go to the engine first and then into a queue in preferences; a
 * sync fetches the server list, replays the queue on it, uploads the result if it differs, and
 * adopts the outcome into the engine. Uploads name the version they were based on, and a conflict
 * leads to a new fetch. Sign-in, app resume, start-up and each recorded edit trigger a sync, and
 * at most one reconcile loop is meant to run at a time. Preferences hold the on/off flag, the
 * queue, the last snapshot and its time, so that the queue outlasts a restart.
 */
#include "features/vpn/application/blocklist_sync.h"

#include "api/api_client_providers.h"
#include "core/async/single_flight.h"
#include "core/platform/app_lifecycle.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "smart_route_rules.h"
#include "vpn_errors.h"

#include <blocklist_client.h>

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <map>

namespace ostrel::vpn {

namespace {

// Bounds the fetch-and-replace rounds of a sync and of disable(); enable() counts its conflicts
// itself.
constexpr int kAttempts = 3;
// Fifteen minutes, that is 900000 ms: how recent the last pull must be for a resume to skip the
// sync.
constexpr qint64 kResumeFreshMs = 15 * 60 * 1000;

// The NUL between the parts keeps the boundary clear, so two different pairs of ordinary text
// cannot run together into the same key.
QString pairKey(const QString &kind, const QString &value)
{
    return kind + QChar(u'\0') + value;
}

QSet<QString> pairsOf(const QList<api::BlocklistEntry> &entries)
{
    QSet<QString> pairs;
    for (const auto &entry : entries)
        pairs.insert(pairKey(entry.kind, entry.value));
    return pairs;
}

api::BlocklistEntry newEntry(const QString &value)
{
    api::BlocklistEntry entry;
    entry.kind = blocklistKindOf(value);
    entry.value = value;
    return entry;
}

// A new entry for the value unless its (kind, value) is present already.
void appendIfAbsent(QList<api::BlocklistEntry> &entries, QSet<QString> &present, const QString &value)
{
    api::BlocklistEntry added = newEntry(value);
    const QString key = pairKey(added.kind, added.value);
    if (present.contains(key))
        return;
    present.insert(key);
    entries.append(std::move(added));
}

// Adapts the VPN engine to the sync's view of it.
class V2rayBlocklistEngine final : public BlocklistEngine {
public:
    explicit V2rayBlocklistEngine(std::shared_ptr<V2rayEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> blockDomain(QString destination) override { return engine_->blockDomain(std::move(destination)); }
    QCoro::Task<> allowDomain(QString destination) override { return engine_->allowDomain(std::move(destination)); }
    QCoro::Task<> replaceBlockedDomainsFromSync(QSet<QString> destinations) override
    {
        return engine_->replaceBlockedDomainsFromSync(std::move(destinations));
    }
    QSet<QString> blockedDomains() const override { return engine_->blockedDomains(); }

private:
    std::shared_ptr<V2rayEngine> engine_;
};

}  // namespace

// The kind follows from the value alone. New entries get theirs here, and adopt() uses the same
// function to check entries that came from the server.
QString blocklistKindOf(const QString &value)
{
    return isVpnBlockedIp(value) ? QStringLiteral("ip") : QStringLiteral("domain");
}

// Replays the edits on a list, with the last edit of a value deciding. For entries a, b and the
// edits add c, remove a, add d, remove d, the result is b, c. Entries without an edit keep their
// place, and added values follow in the order of their first mention.
QList<api::BlocklistEntry> applyOps(const QList<api::BlocklistEntry> &entries, const QList<BlocklistOp> &ops)
{
    QStringList order;
    // The hash has no dependable order, so the order list beside it records when each value first
    // came up.
    QHash<QString, bool> flags;
    for (const BlocklistOp &op : ops) {
        if (!flags.contains(op.value))
            order.append(op.value);
        flags.insert(op.value, op.add);
    }
    QList<api::BlocklistEntry> result;
    QSet<QString> present;
    for (const auto &entry : entries) {
        // The default of true keeps entries that no edit names. A removal goes by value only and
        // so takes out the entry whatever its kind.
        if (flags.value(entry.value, true)) {
            result.append(entry);
            present.insert(pairKey(entry.kind, entry.value));
        }
    }
    for (const QString &value : order) {
        if (flags.value(value))
            appendIfAbsent(result, present, value);
    }
    return result;
}

// The union of both lists: server entries come first and unchanged, then the local values they
// lack. Nothing is ever removed here.
QList<api::BlocklistEntry> mergeForUpload(const QList<api::BlocklistEntry> &entries, const QSet<QString> &local)
{
    QList<api::BlocklistEntry> result = entries;
    QSet<QString> present = pairsOf(entries);
    // Sorted because a QSet iterates in no fixed order; the same input thus gives the same upload.
    QStringList sorted(local.begin(), local.end());
    std::sort(sorted.begin(), sorted.end());
    for (const QString &value : sorted)
        appendIfAbsent(result, present, value);
    return result;
}

// Order and duplicates do not count, so a list that differs only in those causes no upload.
bool sameSet(const QList<api::BlocklistEntry> &a, const QList<api::BlocklistEntry> &b)
{
    return pairsOf(a) == pairsOf(b);
}

QSet<QString> blocklistDomains(const api::BlocklistSnapshot &snapshot)
{
    QSet<QString> domains;
    for (const auto &entry : snapshot.entries) {
        if (entry.kind == QLatin1String("domain"))
            domains.insert(entry.value);
    }
    return domains;
}

// What must survive a rebuild of the state: the running sync, the wish for another pass, the list
// fetched by previewEnable() until enable() takes it, and the lifecycle connection.
struct BlocklistSyncController::Private {
    core::SingleFlight<bool> run;
    bool rerun = false;
    std::optional<api::BlocklistSnapshot> previewed;
    QMetaObject::Connection lifecycle;
};

BlocklistSyncController::~BlocklistSyncController()
{
    // Null when build() never ran.
    if (d_)
        QObject::disconnect(d_->lifecycle);
}

BlocklistSyncState BlocklistSyncController::build(core::Ref &ref)
{
    // Created once, so that a rebuild still sees a sync already in flight.
    if (!d_)
        d_ = std::make_shared<Private>();
    // The callbacks below hold only a weak pointer; a strong one would let the subscriptions keep
    // the controller alive.
    std::weak_ptr<BlocklistSyncController> weak =
        std::static_pointer_cast<BlocklistSyncController>(shared_from_this());
    ref.listen(auth::magicLinkSignedInProvider, [weak](const std::optional<bool> &before, bool now) {
        auto self = weak.lock();
        // Without an earlier value this is the first report and not a sign-in or sign-out. Being
        // signed in already at start is handled by the timer further down.
        if (!self || !before || *before == now)
            return;
        if (now)
            self->sync();
        else
            self->onSignedOut();
    });
    // A rebuild would otherwise leave the former connection in place, and each resume would be
    // handled twice.
    QObject::disconnect(d_->lifecycle);
    d_->lifecycle = QObject::connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::stateChanged,
                                     [weak](platform::AppLifecycleState state) {
                                         if (auto self = weak.lock(); self && state == platform::AppLifecycleState::Resumed)
                                             self->onResumed();
                                     });
    auto connection = d_->lifecycle;
    ref.onDispose([connection] { QObject::disconnect(connection); });

    const auto prefs = vpnPreferencesOrNone(ref);
    BlocklistSyncState state;
    state.enabled = prefs && prefs->getBool(QLatin1String(kSyncKey)).value_or(false);
    const int pending = int(readPending().size());
    // With sync on, a queue left over from an earlier run shows as pending at once, before any
    // network call.
    state.phase = !state.enabled ? BlocklistSyncPhase::off : pending == 0 ? BlocklistSyncPhase::synced : BlocklistSyncPhase::pending;
    if (prefs) {
        const QDateTime pulled =
            QDateTime::fromString(prefs->getString(QLatin1String(kPulledAtKey)).value_or(QString()), Qt::ISODateWithMs);
        // A missing or unreadable time gives an invalid date and leaves pulledAt empty, which
        // onResumed() takes as never pulled.
        if (pulled.isValid())
            state.pulledAt = pulled;
    }
    state.pendingCount = pending;
    bool signedInNow = false;
    // A failing sign-in provider counts as signed out, so the state can still be built.
    try {
        signedInNow = ref.read(auth::magicLinkSignedInProvider);
    } catch (...) {
    }
    if (state.enabled && signedInNow) {
        // Deferred to the event loop because sync() looks at the state, and that is what this
        // function is about to return.
        QTimer::singleShot(0, [weak] {
            if (auto self = weak.lock())
                self->sync();
        });
    }
    return state;
}

bool BlocklistSyncController::signedIn() const
{
    try {
        return ref().read(auth::magicLinkSessionProvider)->bundle() != nullptr;
    } catch (...) {
        return false;
    }
}

// Changes a copy and sets it as a whole. Calls after an await may come when the controller is
// unmounted or has no state, and then nothing happens.
void BlocklistSyncController::update(const std::function<void(BlocklistSyncState &)> &change)
{
    if (!mounted() || !stateOrNull())
        return;
    BlocklistSyncState next = *stateOrNull();
    change(next);
    setState(next);
}

// Reads the queue as all or nothing: broken JSON, something other than an array, or a single
// malformed item yields an empty queue rather than part of the edits. An op other than "add" reads
// as a removal.
QList<BlocklistOp> BlocklistSyncController::readPending() const
{
    const auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref()));
    if (!prefs)
        return {};
    const std::optional<QString> text = prefs->getString(QLatin1String(kPendingKey));
    if (!text)
        return {};
    QList<BlocklistOp> ops;
    try {
        const Json list = Json::parse(text->toStdString());
        if (!list.is_array())
            return {};
        for (const Json &item : list) {
            if (!item.is_object() || !item.contains("value") || !item["value"].is_string())
                return {};
            const auto op = item.find("op");
            ops.append({op != item.end() && *op == "add", QString::fromStdString(item["value"].get<std::string>())});
        }
    } catch (...) {
        return {};
    }
    return ops;
}

void BlocklistSyncController::writePending(const QList<BlocklistOp> &ops)
{
    const auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref()));
    if (!prefs)
        return;
    // An empty queue is stored as no key at all, which readPending() returns as empty again.
    if (ops.isEmpty()) {
        prefs->remove(QLatin1String(kPendingKey));
        return;
    }
    Json list = Json::array();
    for (const BlocklistOp &op : ops)
        list.push_back(Json{{"op", op.add ? "add" : "remove"}, {"value", op.value.toStdString()}});
    prefs->setString(QLatin1String(kPendingKey), QString::fromStdString(list.dump()));
}

// Queues an edit for the server. Nothing is recorded while sync is off or when the text does not
// normalize to a blockable value. Edits are appended and never merged, because reconcileOnce()
// relies on finding the ones it sent at the front of the queue.
void BlocklistSyncController::record(bool add, const QString &text)
{
    if (!stateOrNull() || !stateOrNull()->enabled)
        return;
    const std::optional<QString> value = normalizeVpnBlockedDomain(text);
    if (!value)
        return;
    QList<BlocklistOp> ops = readPending();
    ops.append({add, *value});
    writePending(ops);
    update([&ops](BlocklistSyncState &s) {
        s.phase = BlocklistSyncPhase::pending;
        s.pendingCount = int(ops.size());
    });
    // Not awaited, so the caller does not wait for the network; the outcome shows in the phase.
    sync();
}

QCoro::Task<> BlocklistSyncController::block(QString domain)
{
    // Holds the controller until the coroutine ends, since members are used after the await. The
    // other coroutines here do the same.
    auto self = shared_from_this();
    auto engine = ref().read(blocklistEngineProvider);
    QCoro::Task<> blocking = engine->blockDomain(domain);
    // The engine comes first: if it fails, the exception leaves here and no edit is queued for the
    // server.
    co_await std::move(blocking);
    record(true, domain);
}

QCoro::Task<> BlocklistSyncController::unblock(QString domain)
{
    auto self = shared_from_this();
    auto engine = ref().read(blocklistEngineProvider);
    QCoro::Task<> allowing = engine->allowDomain(domain);
    co_await std::move(allowing);
    record(false, domain);
}

QCoro::Task<> BlocklistSyncController::sync()
{
    if (!stateOrNull() || !stateOrNull()->enabled || !signedIn())
        co_return;
    auto self = std::static_pointer_cast<BlocklistSyncController>(shared_from_this());
    // The running pass may have read the queue before the newest edit, so joining it is not
    // enough; the flag asks its loop for one more pass. However many calls arrive during a pass,
    // they add up to a single extra one.
    if (d_->run.inFlight())
        d_->rerun = true;
    QCoro::Task<bool> running = d_->run.run([self] { return self->reconcileLoop(); });
    co_await std::move(running);
}

QCoro::Task<bool> BlocklistSyncController::reconcileLoop()
{
    auto self = shared_from_this();
    do {
        // Cleared before the pass, not after it, so that a request arriving during the pass is
        // kept.
        d_->rerun = false;
        QCoro::Task<> once = reconcileOnce();
        co_await std::move(once);
    } while (d_->rerun && mounted() && stateOrNull() && stateOrNull()->enabled);
    co_return true;
}

// One pass: fetch, replay the queue, upload if needed, trim the queue, adopt. Failures end in the
// error phase and are not thrown, so callers of sync() learn of them from the state.
QCoro::Task<> BlocklistSyncController::reconcileOnce()
{
    auto self = shared_from_this();
    update([](BlocklistSyncState &s) { s.phase = BlocklistSyncPhase::syncing; });
    // Fixed for the whole pass. Edits recorded during the awaits below are not part of this upload
    // and stay queued.
    const QList<BlocklistOp> ops = readPending();
    try {
        auto client = ref().read(app::blocklistClientProvider);
        auto session = ref().read(auth::magicLinkSessionProvider);
        // Each round starts from a fresh fetch, so after a conflict the same edits are replayed on
        // the newer list and sent with its version.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            QCoro::Task<api::BlocklistSnapshot> fetching =
                auth::withAutoRefresh(session, [client](QString token) { return client->fetch(token); });
            api::BlocklistSnapshot fetched = co_await std::move(fetching);
            const QList<api::BlocklistEntry> merged = applyOps(fetched.entries, ops);
            api::BlocklistSnapshot adopted = fetched;
            // When the edits change nothing, as when another device has already made them, the
            // fetched list is adopted without an upload.
            if (!sameSet(merged, fetched.entries)) {
                const qint64 base = fetched.version;
                QCoro::Task<api::BlocklistSnapshot> sending = auth::withAutoRefresh(
                    session, [client, base, merged](QString token) { return client->replace(token, base, merged); });
                std::optional<api::BlocklistSnapshot> answer;
                try {
                    answer = co_await std::move(sending);
                } catch (const api::BlocklistConflict &) {
                    continue;
                }
                adopted = *answer;
            }
            const QList<BlocklistOp> stored = readPending();
            // Drops just the edits this pass has dealt with. With two sent and three stored by
            // now, the third remains; a queue shorter than what was sent was replaced meanwhile
            // and is emptied. Trimming earlier would lose the edits if the upload failed.
            writePending(stored.size() < ops.size() ? QList<BlocklistOp>() : stored.mid(ops.size()));
            QCoro::Task<> adopting = adopt(adopted);
            co_await std::move(adopting);
            co_return;
        }
        // Reached when each round met a conflict. The queue is untouched, so a later sync can try
        // again.
        update([](BlocklistSyncState &s) { s.phase = BlocklistSyncPhase::error; });
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[blocklist] sync failed: ") + exceptionTypeName(std::current_exception());
        // Counted anew because edits may have been recorded while the pass was waiting.
        const int pending = int(readPending().size());
        update([pending](BlocklistSyncState &s) {
            s.phase = BlocklistSyncPhase::error;
            s.pendingCount = pending;
        });
    }
}

// Makes a server list the local truth: stores it with the time, then replaces the engine's set by
// it.
QCoro::Task<> BlocklistSyncController::adopt(api::BlocklistSnapshot snapshot)
{
    auto self = shared_from_this();
    const QDateTime now = ref().read(blocklistClockProvider)();
    if (const auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref()))) {
        prefs->setString(QLatin1String(kSnapshotKey), QString::fromStdString(snapshot.toJson().dump()));
        prefs->setString(QLatin1String(kPulledAtKey), now.toString(Qt::ISODateWithMs));
    }
    // Edits queued since the upload are replayed over the snapshot; otherwise replacing the
    // engine's set would undo what the user has just blocked or allowed. The stored snapshot stays
    // as the server gave it.
    const QList<api::BlocklistEntry> applied = applyOps(snapshot.entries, readPending());
    QSet<QString> domains;
    for (const auto &entry : applied) {
        const std::optional<QString> value = normalizeVpnBlockedDomain(entry.value);
        // Values that do not normalize are skipped, as are entries whose stated kind disagrees
        // with their value, for instance an IP address listed as a domain. Both kinds go into this
        // one set.
        if (value && entry.kind == blocklistKindOf(*value))
            domains.insert(*value);
    }
    auto engine = ref().read(blocklistEngineProvider);
    QCoro::Task<> replacing = engine->replaceBlockedDomainsFromSync(domains);
    co_await std::move(replacing);
    // Read after the await, as an edit may have arrived while the engine was being replaced; the
    // phase then stays pending.
    const int pending = int(readPending().size());
    update([pending, now](BlocklistSyncState &s) {
        s.enabled = true;
        s.phase = pending == 0 ? BlocklistSyncPhase::synced : BlocklistSyncPhase::pending;
        s.pulledAt = now;
        s.pendingCount = pending;
    });
}

QCoro::Task<BlocklistEnablePreview> BlocklistSyncController::previewEnable()
{
    auto self = shared_from_this();
    auto client = ref().read(app::blocklistClientProvider);
    QCoro::Task<api::BlocklistSnapshot> fetching =
        auth::withAutoRefresh(ref(), [client](QString token) { return client->fetch(token); });
    api::BlocklistSnapshot fetched = co_await std::move(fetching);
    // Kept so that enable() can start from the list whose count the user was shown, without a
    // second fetch.
    d_->previewed = fetched;
    co_return BlocklistEnablePreview{int(ref().read(blocklistEngineProvider)->blockedDomains().size()),
                                     int(blocklistDomains(fetched).size())};
}

// Turns sync on. With merge the local values are added to the server list; without it the server
// list replaces the local ones and nothing is uploaded.
QCoro::Task<> BlocklistSyncController::enable(bool merge)
{
    auto self = shared_from_this();
    update([](BlocklistSyncState &s) { s.phase = BlocklistSyncPhase::syncing; });
    try {
        auto client = ref().read(app::blocklistClientProvider);
        auto session = ref().read(auth::magicLinkSessionProvider);
        std::optional<api::BlocklistSnapshot> result;
        for (int conflicts = 0; !result;) {
            // The third conflict brings the count to 3 and ends the loop here, so at most three
            // uploads are tried.
            if (conflicts > 2)
                throw StateError(QStringLiteral("blocklist merge kept conflicting"));
            api::BlocklistSnapshot list;
            if (d_->previewed) {
                // Taken out as it is used. After a conflict the preview is outdated, and the next
                // round must fetch to get the current version.
                list = *std::exchange(d_->previewed, std::nullopt);
            } else {
                QCoro::Task<api::BlocklistSnapshot> fetching =
                    auth::withAutoRefresh(session, [client](QString token) { return client->fetch(token); });
                list = co_await std::move(fetching);
            }
            if (!merge) {
                result = list;
                break;
            }
            const QList<api::BlocklistEntry> merged =
                mergeForUpload(list.entries, ref().read(blocklistEngineProvider)->blockedDomains());
            // The server already has every local value, so no upload is needed.
            if (sameSet(merged, list.entries)) {
                result = list;
                break;
            }
            const qint64 base = list.version;
            QCoro::Task<api::BlocklistSnapshot> sending = auth::withAutoRefresh(
                session, [client, base, merged](QString token) { return client->replace(token, base, merged); });
            try {
                result = co_await std::move(sending);
            } catch (const api::BlocklistConflict &) {
                ++conflicts;
            }
        }
        if (const auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref()))) {
            // A refused write stops the switch before the queue is cleared or the engine touched,
            // since sync would be off again after a restart.
            if (const auto written = prefs->setBool(QLatin1String(kSyncKey), true); !written)
                throw platform::PreferencesWriteError(written.error);
        }
        // Edits left from before are obsolete: the engine's set was merged above or is about to be
        // replaced. Cleared before adopt(), which would otherwise replay them.
        writePending({});
        QCoro::Task<> adopting = adopt(*result);
        co_await std::move(adopting);
    } catch (...) {
        // Takes the phase out of syncing again, and the rethrow lets the caller report the
        // failure.
        update([](BlocklistSyncState &s) { s.phase = s.enabled ? BlocklistSyncPhase::error : BlocklistSyncPhase::off; });
        throw;
    }
}

// Empties the list on the server, then forgets the local sync data; the engine's blocked set is
// not touched. If the server part fails, the exception leaves before clearSyncState() and sync
// stays on.
QCoro::Task<> BlocklistSyncController::disable()
{
    auto self = shared_from_this();
    auto client = ref().read(app::blocklistClientProvider);
    auto session = ref().read(auth::magicLinkSessionProvider);
    for (int attempt = 1;; ++attempt) {
        QCoro::Task<api::BlocklistSnapshot> fetching =
            auth::withAutoRefresh(session, [client](QString token) { return client->fetch(token); });
        const api::BlocklistSnapshot fetched = co_await std::move(fetching);
        const qint64 base = fetched.version;
        QCoro::Task<api::BlocklistSnapshot> sending = auth::withAutoRefresh(
            session, [client, base](QString token) { return client->replace(token, base, {}); });
        try {
            co_await std::move(sending);
            break;
        } catch (const api::BlocklistConflict &) {
            // Only a conflict is retried, with a new fetch for the current version; the third one
            // is passed on.
            if (attempt >= kAttempts)
                throw;
        }
    }
    QCoro::Task<> clearing = clearSyncState();
    co_await std::move(clearing);
}

// Shared by disable() and onSignedOut(). Stored data is cleared even when the controller is no
// longer mounted; only the state change depends on that.
QCoro::Task<> BlocklistSyncController::clearSyncState()
{
    if (const auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref()))) {
        prefs->setBool(QLatin1String(kSyncKey), false);
        prefs->remove(QLatin1String(kPendingKey));
        prefs->remove(QLatin1String(kSnapshotKey));
        prefs->remove(QLatin1String(kPulledAtKey));
    }
    if (mounted())
        setState(BlocklistSyncState::syncOff());
    co_return;
}

QCoro::Task<> BlocklistSyncController::onResumed()
{
    auto self = shared_from_this();
    const BlocklistSyncState *current = stateOrNull();
    if (!current)
        co_return;
    const QDateTime now = ref().read(blocklistClockProvider)();
    // Skips only a recent pull with an empty queue. After a pull at 10:00, a resume at 10:14 does
    // nothing and one at 10:15 syncs; a waiting edit or no pull so far syncs in either case.
    if (current->pulledAt && current->pulledAt->msecsTo(now) < kResumeFreshMs && readPending().isEmpty())
        co_return;
    QCoro::Task<> syncing = sync();
    co_await std::move(syncing);
}

// Removes the account's blocked destinations from this device and switches sync off. The server
// list is left as it is, unlike in disable().
QCoro::Task<> BlocklistSyncController::onSignedOut()
{
    auto self = shared_from_this();
    if (!stateOrNull() || !stateOrNull()->enabled)
        co_return;
    // The listener in build() drops this task, so a failure is logged here, by its type name only.
    try {
        auto engine = ref().read(blocklistEngineProvider);
        QCoro::Task<> emptying = engine->replaceBlockedDomainsFromSync({});
        co_await std::move(emptying);
        QCoro::Task<> clearing = clearSyncState();
        co_await std::move(clearing);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[blocklist] sign-out clear failed: ") + exceptionTypeName(std::current_exception());
    }
}

const core::NotifierProvider<BlocklistSyncController> blocklistSyncProvider{"blocklistSyncProvider"};

// adopt() stamps the pull and onResumed() measures its age with this same clock, so replacing the
// provider moves both together.
const core::Provider<std::function<QDateTime()>> blocklistClockProvider{
    "blocklistClockProvider", [](core::Ref &) -> std::function<QDateTime()> { return [] { return QDateTime::currentDateTime(); }; }};

const core::Provider<std::shared_ptr<BlocklistEngine>> blocklistEngineProvider{
    "blocklistEngineProvider", [](core::Ref &ref) -> std::shared_ptr<BlocklistEngine> {
        return std::make_shared<V2rayBlocklistEngine>(ref.read(v2rayEngineProvider));
    }};

}  // namespace ostrel::vpn
