#include "features/vpn/application/fastest_server.h"

#include "core/async/detail/outcome.h"
#include "core/async/single_flight.h"
#include "core/async/sleep.h"
#include "core/async/with_timeout.h"
#include "core/platform/platform_providers.h"
#include "core/platform/quit_wait.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/desktop_vpn_bridge.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/data/vpn_secure_stores.h"
#include "vpn_errors.h"
#include "vpn_place.h"

#include <exceptions.h>

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace ostrel::vpn {

using namespace std::chrono_literals;

namespace {

const QString kAutoPick = QStringLiteral("ostrel.vpn.auto_pick");
const QString kAutoPickMigrated = QStringLiteral("ostrel.vpn.auto_pick_default_migrated");
constexpr std::chrono::seconds kCandidateLimit{10};
// How long the probes' start holds the window's thread before the event loop takes a turn,
// and the least it takes each time, so that a pick goes on however busy the window is.
constexpr std::chrono::milliseconds kProbeSlice{8};
constexpr std::chrono::milliseconds kLeastProbeSlice{1};

// One timer per deadline, however many attempts wait for it: a pick starts hundreds of
// probes in one go, and each would otherwise bring timers of its own. Deadlines fall on a
// grid of the monotonic clock, so the probes started within one grid step share theirs; a
// limit thus runs up to one step longer than asked. The timers are the application's
// children, so none outlives the quit.
class ProbeDeadlines : public QObject {
public:
    static constexpr std::chrono::milliseconds kGrid{10};

    static ProbeDeadlines &instance()
    {
        static QPointer<ProbeDeadlines> shared;
        if (!shared)
            shared = new ProbeDeadlines(QCoreApplication::instance());
        return *shared;
    }

    // Fires `wake` once `limit` has passed, unless the one who waits has gone by then.
    void afterLimit(std::chrono::milliseconds limit, std::weak_ptr<core::detail::WakeEvent> wake)
    {
        const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        const qint64 grid = kGrid.count();
        const qint64 deadline = (now + std::max<qint64>(limit.count(), 0) + grid - 1) / grid * grid;
        Waiting &waiting = m_waiting[deadline];
        if (!waiting.timer) {
            waiting.timer = new QTimer(this);
            waiting.timer->setSingleShot(true);
            waiting.timer->setTimerType(Qt::PreciseTimer);
            connect(waiting.timer, &QTimer::timeout, this, [this, deadline] { fire(deadline); });
            waiting.timer->start(std::chrono::milliseconds(deadline - now));
        }
        waiting.wakes.push_back(std::move(wake));
    }

private:
    using QObject::QObject;

    struct Waiting {
        QTimer *timer = nullptr;
        std::vector<std::weak_ptr<core::detail::WakeEvent>> wakes;
    };

    void fire(qint64 deadline)
    {
        const auto it = m_waiting.find(deadline);
        if (it == m_waiting.end())
            return;
        // Taken out first: a woken attempt may wait for a new deadline at once.
        Waiting waiting = std::move(it->second);
        m_waiting.erase(it);
        waiting.timer->deleteLater();
        for (const std::weak_ptr<core::detail::WakeEvent> &weak : waiting.wakes) {
            if (const std::shared_ptr<core::detail::WakeEvent> wake = weak.lock())
                wake->fire();
        }
    }

    std::map<qint64, Waiting> m_waiting;  // by deadline, in ms of the monotonic clock
};

// The addresses of a name within the limit; a literal needs no lookup.
QCoro::Task<QList<QHostAddress>> resolve(QString host, std::chrono::milliseconds limit)
{
    QHostAddress literal;
    if (literal.setAddress(host))
        co_return QList<QHostAddress>{literal};
    struct Lookup {
        core::detail::WakeEvent done;
        QList<QHostAddress> addresses;
        bool answered = false;
    };
    auto lookup = std::make_shared<Lookup>();
    // Deleted later: the wait may end inside its callbacks.
    auto *context = new QObject;
    const int id = QHostInfo::lookupHost(host, context, [lookup](const QHostInfo &info) {
        lookup->addresses = info.addresses();
        lookup->answered = true;
        lookup->done.fire();
    });
    ProbeDeadlines::instance().afterLimit(limit, std::shared_ptr<core::detail::WakeEvent>(lookup, &lookup->done));
    co_await lookup->done.wait();
    if (!lookup->answered)
        QHostInfo::abortHostLookup(id);
    context->deleteLater();
    co_return lookup->addresses;
}

// Ends at the first of: connected, an error (a refusal comes at once), the connect's limit,
// the limit of the whole attempt.
QCoro::Task<std::optional<std::chrono::microseconds>> connectOnce(QHostAddress address, int port,
                                                                  std::chrono::milliseconds connectLimit,
                                                                  std::chrono::milliseconds attemptLimit)
{
    struct Attempt {
        core::detail::WakeEvent done;
        QElapsedTimer stopwatch;
        bool connected = false;
        qint64 elapsedNs = 0;
    };
    auto attempt = std::make_shared<Attempt>();
    // Deleted later: the wait may end inside one of the socket's own signals.
    auto *socket = new QTcpSocket;
    QObject::connect(socket, &QAbstractSocket::connected, socket, [attempt] {
        attempt->elapsedNs = attempt->stopwatch.nsecsElapsed();
        attempt->connected = true;
        attempt->done.fire();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [attempt] { attempt->done.fire(); });
    const std::shared_ptr<core::detail::WakeEvent> wake(attempt, &attempt->done);
    ProbeDeadlines::instance().afterLimit(connectLimit, wake);
    ProbeDeadlines::instance().afterLimit(attemptLimit, wake);
    attempt->stopwatch.start();
    socket->connectToHost(address, quint16(port));
    co_await attempt->done.wait();
    QObject::disconnect(socket, nullptr, nullptr, nullptr);
    socket->abort();
    socket->deleteLater();
    if (!attempt->connected)
        co_return std::nullopt;
    co_return std::chrono::microseconds(attempt->elapsedNs / 1000);
}

}  // namespace

QString AutoPickResult::logLine() const
{
    return QStringLiteral("[vpn] auto pick server=") + winner.id + QStringLiteral(" ms=")
           + (bestMs ? QString::number(*bestMs) : QStringLiteral("none")) + QStringLiteral(" tried=") + QString::number(tried)
           + QStringLiteral(" answered=") + QString::number(answered);
}

QCoro::Task<std::optional<std::chrono::microseconds>> defaultTcpConnectTimer(QString host, int port,
                                                                             std::chrono::milliseconds limit)
{
    try {
        if (port <= 0 || port > 65535)
            co_return std::nullopt;
        QCoro::Task<QList<QHostAddress>> resolving = resolve(host, limit);
        const QList<QHostAddress> addresses = co_await std::move(resolving);
        if (addresses.isEmpty())
            co_return std::nullopt;
        QCoro::Task<std::optional<std::chrono::microseconds>> connecting =
            connectOnce(addresses.front(), port, limit, limit + 200ms);
        co_return co_await std::move(connecting);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<AutoPickResult> chooseFastest(QList<AutoPickCandidate> candidates, TcpConnectTimer timer)
{
    if (candidates.isEmpty())
        throw AutoPickNoServer();
    // Every probe starts before the first is awaited, in slices of the window's thread time
    // with a turn of the event loop between them, so that hundreds of sockets opened in one go
    // do not hold the window. A slice and the turn before it share one budget: that turn took
    // the answers to the slice before, which on a near network come all at once and cost about
    // what their starts did; before the first slice, half the budget is kept for them.
    std::vector<QCoro::Task<std::optional<std::chrono::microseconds>>> probes;
    probes.reserve(std::size_t(candidates.size()));
    QElapsedTimer slice;
    slice.start();
    std::chrono::nanoseconds budget = kProbeSlice / 2;
    for (const AutoPickCandidate &candidate : candidates) {
        if (std::chrono::nanoseconds(slice.nsecsElapsed()) >= budget) {
            QElapsedTimer turn;
            turn.start();
            co_await core::sleepFor(0ms);
            budget = std::max<std::chrono::nanoseconds>(kProbeSlice - std::chrono::nanoseconds(turn.nsecsElapsed()),
                                                        kLeastProbeSlice);
            slice.restart();
        }
        probes.push_back(timer(candidate.node.host, candidate.node.port, kFastestProbeLimit));
    }
    AutoPickResult result;
    result.tried = int(candidates.size());
    std::optional<std::chrono::microseconds> best;
    qsizetype winner = 0;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const std::optional<std::chrono::microseconds> time = co_await std::move(probes[std::size_t(i)]);
        result.times.append({candidates[i].id, time ? std::optional<qint64>(time->count() / 1000) : std::nullopt});
        if (!time)
            continue;
        ++result.answered;
        if (!best || *time < *best) {
            best = time;
            winner = i;
        }
    }
    result.winner = candidates[winner];
    if (best)
        result.bestMs = best->count() / 1000;
    co_return result;
}

QString ostrelNodeLabel(const api::MeVpnNode &server)
{
    QString country = server.countryCode.value_or(QString()).trimmed();
    if (country.isEmpty())
        country = server.region.value_or(QString()).trimmed();
    const QString city = server.city.value_or(QString()).trimmed();
    if (!country.isEmpty() && !city.isEmpty())
        return country + QStringLiteral(" \u00b7 ") + city;
    return country.isEmpty() ? city : country;
}

bool autoPickAfterMigration(const QStringList &pastedRows, const std::optional<QString> &selectionText,
                            std::optional<bool> storedFlag)
{
    if (storedFlag == true || !selectionText || selectionText->isEmpty())
        return true;
    Json selection;
    try {
        selection = Json::parse(selectionText->toStdString());
    } catch (...) {
        return true;
    }
    if (!selection.is_object())
        return true;
    const auto text = [](const Json &object, const char *key) {
        const auto it = object.find(key);
        return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    const QString kind = text(selection, "kind");
    if (kind == QLatin1String("dev"))
        return false;
    if (kind != QLatin1String("sublink"))
        return true;
    const QString link = text(selection, "rawUri").trimmed();
    if (link.isEmpty())
        return true;
    if (link.toLower().startsWith(QLatin1String("wireguard://")))
        return false;
    for (const QString &row : pastedRows) {
        try {
            const Json decoded = Json::parse(row.toStdString());
            if (decoded.is_object() && text(decoded, "rawUri").trimmed() == link)
                return false;
        } catch (...) {
            // a row that does not decode says nothing
        }
    }
    const auto it = selection.find("label");
    const std::optional<QString> label = it != selection.end() && it->is_string()
                                             ? std::optional<QString>(QString::fromStdString(it->get<std::string>()))
                                             : std::nullopt;
    return VpnPlace::fromLabel(label).has_value();
}

std::optional<ActiveVpnSelection> lastDialableNode(const std::optional<ActiveVpnSelection> &selection)
{
    if (!selection || selection->kind != ActiveVpnSelectionKind::sublink)
        return std::nullopt;
    if (selection->rawUri.value_or(QString()).trimmed().isEmpty())
        return std::nullopt;
    return selection;
}

bool shouldFallBackToLastNode(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const core::TimeoutError &) {
        return true;
    } catch (const api::OstrelTransportException &) {
        return true;
    } catch (const api::OstrelApiException &e) {
        return e.status() >= 500;
    } catch (...) {
        return false;
    }
}

const core::Provider<TcpConnectTimer> tcpConnectTimerProvider{
    "tcpConnectTimerProvider", [](core::Ref &) -> TcpConnectTimer { return defaultTcpConnectTimer; }};

QCoro::Task<QList<AutoPickCandidate>> loadOstrelCandidates(core::Ref ref, CandidateWait wait)
{
    const bool watch = wait == CandidateWait::watch;
    QCoro::Task<QList<api::MeVpnNode>> listing = watch ? ref.future(meVpnServersProvider) : ref.settled(meVpnServersProvider);
    const QList<api::MeVpnNode> servers = co_await core::withTimeoutOrThrow(std::move(listing), kCandidateLimit);
    std::vector<QCoro::Task<core::detail::Outcome<api::MeVpnProfile>>> profiles;
    for (const api::MeVpnNode &server : servers) {
        const auto profile = vpnProfileProvider(server.serverId);
        QCoro::Task<api::MeVpnProfile> loading = watch ? ref.future(profile) : ref.settled(profile);
        profiles.push_back(core::detail::captureOutcome(core::withTimeoutOrThrow(std::move(loading), kCandidateLimit)));
    }
    QList<AutoPickCandidate> candidates;
    std::exception_ptr firstError;
    for (qsizetype i = 0; i < servers.size(); ++i) {
        core::detail::Outcome<api::MeVpnProfile> outcome = co_await std::move(profiles[std::size_t(i)]);
        if (outcome.error) {
            bool notFound = false;
            try {
                std::rethrow_exception(outcome.error);
            } catch (const api::OstrelApiException &e) {
                notFound = e.status() == 404;
            } catch (...) {
            }
            if (!notFound && !firstError)
                firstError = outcome.error;
            continue;
        }
        const QString link = outcome.value->shareLink.value_or(QString()).trimmed();
        if (link.isEmpty())
            continue;
        VpnNode node;
        try {
            node = VpnNode::fromParsedVpnUri(parseVpnUri(link));
        } catch (const FormatError &) {
            continue;
        }
        // Listed, but never picked: the desktop tunnel cannot dial it.
        if (!DesktopVpnBridge::dialsKind(node.kind))
            continue;
        if (const QString label = ostrelNodeLabel(servers[i]); !label.isEmpty())
            node.remark = label;
        candidates.append({servers[i].serverId, node});
    }
    if (candidates.isEmpty() && firstError)
        std::rethrow_exception(firstError);
    co_return candidates;
}

QCoro::Task<AutoPickResult> pickFastestOstrelNode(core::Ref ref, CandidateWait wait)
{
    const TcpConnectTimer timer = ref.read(tcpConnectTimerProvider);
    QCoro::Task<QList<AutoPickCandidate>> loading = loadOstrelCandidates(ref, wait);
    QList<AutoPickCandidate> candidates = co_await std::move(loading);
    QCoro::Task<AutoPickResult> choosing = chooseFastest(std::move(candidates), timer);
    AutoPickResult result = co_await std::move(choosing);
    qDebug().noquote() << result.logLine();
    try {
        if (ref.mounted())
            ref.read(vpnLogProvider)->add(result.logLine());
    } catch (...) {
        // the log is a convenience
    }
    co_return result;
}

bool VpnAutoPickNotifier::build(core::Ref &ref)
{
    try {
        const std::shared_ptr<platform::PreferencesStore> prefs = vpnPreferencesOrNone(ref);
        if (!prefs)
            return true;
        const std::optional<bool> stored = prefs->getBool(kAutoPick);
        if (prefs->getBool(kAutoPickMigrated) == true)
            return stored.value_or(true);
        // Older builds kept the choice and the pasted servers in the preferences.
        QStringList rows = prefs->getStringList(kLocalNodesKey).value_or(QStringList());
        if (const std::optional<QString> text = prefs->getString(kLocalNodesKey)) {
            try {
                for (const Json &row : Json::parse(text->toStdString()))
                    rows.append(QString::fromStdString(row.dump()));
            } catch (...) {
            }
        }
        const bool settled = autoPickAfterMigration(rows, prefs->getString(kActiveSelectionKey), stored);
        const platform::PreferencesStore::Untold untold(*prefs);  // a migration's own writes
        prefs->setBool(kAutoPick, settled);
        prefs->setBool(kAutoPickMigrated, true);
        return settled;
    } catch (...) {
        return true;
    }
}

void VpnAutoPickNotifier::set(bool on)
{
    setState(on);
    try {
        if (auto prefs = vpnPreferencesOrNone(const_cast<core::Ref &>(ref())))
            prefs->setBool(kAutoPick, on);
    } catch (...) {
        // a failed write is forgotten; the flag holds for this run
    }
}

const core::NotifierProvider<VpnAutoPickNotifier> vpnAutoPickProvider{"vpnAutoPickProvider"};

namespace {

// A provider's Ref or the container: both set, persist and reach notifiers alike.
template <typename Scope>
void applyNodeSelection(Scope &scope, bool autoPick, VpnNode node, QString nodeId)
{
    scope.set(activeSublinkServerProvider, std::optional<VpnNode>(node));
    persistActiveVpnSublinkSelection(scope, node);  // runs on; it rereads the selection when stored
    scope.set(activeServiceProvider, std::optional<MobileService>());
    scope.set(activeDevServerProvider, std::optional<DevTestServer>());
    scope.set(activeVpnNodeIdProvider, std::optional<QString>(std::move(nodeId)));
    scope.notifier(vpnAutoPickProvider)->set(autoPick);
}

}  // namespace

void applyOstrelNodeSelection(const core::Ref &ref, bool autoPick, VpnNode node, QString nodeId)
{
    applyNodeSelection(ref, autoPick, std::move(node), std::move(nodeId));
}

void applyOstrelNodeSelection(core::ProviderContainer &container, bool autoPick, VpnNode node, QString nodeId)
{
    applyNodeSelection(container, autoPick, std::move(node), std::move(nodeId));
}

std::optional<QString> NodeLatencyState::fastestId() const
{
    std::optional<QString> fastest;
    std::optional<qint64> best;
    for (const auto &[id, ms] : times) {
        if (ms && (!best || *ms < *best)) {
            best = ms;
            fastest = id;
        }
    }
    return fastest;
}

struct VpnNodeLatencyNotifier::Flight {
    core::SingleFlight<std::optional<AutoPickResult>> run;
};

NodeLatencyState VpnNodeLatencyNotifier::build(core::Ref &)
{
    if (!flight_)
        flight_ = std::make_shared<Flight>();
    // A rebuild keeps the times.
    if (const NodeLatencyState *current = stateOrNull())
        return *current;
    return NodeLatencyState{};
}

bool VpnNodeLatencyNotifier::tunnelLive() const
{
    try {
        return ref().read(v2rayEngineProvider)->isLive();
    } catch (...) {
        return false;
    }
}

QDateTime VpnNodeLatencyNotifier::now() const
{
    try {
        return ref().read(vpnEngineClockProvider)->now();
    } catch (...) {
        return QDateTime::currentDateTime();
    }
}

QCoro::Task<std::optional<AutoPickResult>> VpnNodeLatencyNotifier::measure(bool forConnect)
{
    auto self = std::static_pointer_cast<VpnNodeLatencyNotifier>(shared_from_this());
    std::shared_ptr<Flight> flight = flight_;
    if (forConnect && flight->run.inFlight()) {
        auto joining = flight->run.run([] { return QCoro::Task<std::optional<AutoPickResult>>(); });
        auto capturing = core::detail::captureOutcome(std::move(joining));
        core::detail::Outcome<std::optional<AutoPickResult>> joined = co_await std::move(capturing);
        if (!joined.error && *joined.value)
            co_return *joined.value;
    }
    auto starting = flight->run.run([self, forConnect] { return self->run(forConnect); });
    co_return co_await std::move(starting);
}

QCoro::Task<std::optional<AutoPickResult>> VpnNodeLatencyNotifier::run(bool forConnect)
{
    auto self = std::static_pointer_cast<VpnNodeLatencyNotifier>(shared_from_this());
    // Its frames hold the provider graph: a quit lets the probes, each bounded, end first.
    const platform::QuitWait::Hold quitWaits = platform::QuitWait::instance().hold();
    if (!forConnect && tunnelLive())
        co_return std::nullopt;
    NodeLatencyState next = state();
    next.running = true;
    next.attemptedAt = now();
    setState(next);
    std::optional<AutoPickResult> result;
    try {
        // Waits without watching: a reload of the server list mid-run is awaited, and leaves
        // this notifier (and the Ref the pick holds) as it is.
        QCoro::Task<AutoPickResult> picking = pickFastestOstrelNode(ref(), CandidateWait::settle);
        result = co_await std::move(picking);
    } catch (...) {
        if (mounted()) {
            NodeLatencyState failed = *stateOrNull();
            failed.running = false;
            setState(failed);
        }
        throw;
    }
    if (!mounted())
        co_return result;
    NodeLatencyState done = *stateOrNull();
    if (!forConnect && tunnelLive()) {
        done.running = false;
        setState(done);
        co_return std::nullopt;
    }
    done.times = result->times;
    done.measuredAt = now();
    setState(done);
    if (ref().read(vpnAutoPickProvider))
        applyOstrelNodeSelection(ref(), true, result->winner.node, result->winner.id);
    done = *stateOrNull();
    done.running = false;
    setState(done);
    co_return result;
}

void VpnNodeLatencyNotifier::refreshIfStale(std::chrono::milliseconds maxAge)
{
    const NodeLatencyState *current = stateOrNull();
    if ((current && current->running) || tunnelLive())
        return;
    if (current && current->attemptedAt && current->attemptedAt->msecsTo(now()) < maxAge.count())
        return;
    [](std::shared_ptr<VpnNodeLatencyNotifier> self) -> QCoro::Task<> {
        try {
            QCoro::Task<std::optional<AutoPickResult>> measuring = self->measure(false);
            co_await std::move(measuring);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("[vpn] latency run failed: ") + exceptionTypeName(std::current_exception());
        }
    }(std::static_pointer_cast<VpnNodeLatencyNotifier>(shared_from_this()));
}

const core::NotifierProvider<VpnNodeLatencyNotifier> vpnNodeLatencyProvider{"vpnNodeLatencyProvider"};

}  // namespace ostrel::vpn
