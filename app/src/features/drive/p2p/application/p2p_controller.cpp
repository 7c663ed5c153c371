/*
 * Runs the transfer engine for one session at a time and turns what it reports into the published
 * state. Starts, stops, account switches and engine exits go through serial(), which forms a queue
 * from gates; tick() and refreshRoster() run beside that queue. startProper() fills the shared
 * members step by step and asks checkCurrent() between steps whether the session still holds.
 * shutdown() takes the handle and REST client away and raises m_generation, by which work still in
 * flight learns that its result is out of date. Coroutines hold self() so that the controller
 * outlives their suspensions.
 */
#include "features/drive/p2p/application/p2p_controller.h"

#include "api/api_client_providers.h"
#include "core/platform/app_info.h"
#include "core/platform/atomic_file.h"
#include "core/platform/quit_wait.h"
#include "features/auth/application/device_fingerprint.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"
#include "features/drive/p2p/application/p2p_providers.h"
#include "features/settings/domain/device_labels.h"

#include <devices_client.h>
#include <drive_p2p_client.h>
#include <exceptions.h>
#include <sync_log.h>
#include <transfer_folders.h>
#include <util/in_background.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cxxabi.h>

#include <algorithm>
#include <typeinfo>

namespace ostrel::drive {

namespace {

using namespace std::chrono_literals;


// A start whose session moved on: it ends without a word; the account switch follows.
class StaleStart : public std::exception {
public:
    const char *what() const noexcept override { return "stale start"; }
};

// Falls back to the raw type name when demangling fails. The demangled text is malloc memory owned
// by the caller, hence the free, which accepts null.
QString typeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// Lies inside the engine home, so a wipe by claimHome() takes the confirmations away together with
// the identity.
QString confirmedPath(const QString &home) { return home + QStringLiteral("/confirmed.json"); }

// One access token for both: the registration's answer is not used.
QCoro::Task<api::P2pRoster> registerThenReadRoster(std::shared_ptr<api::DevicesClient> devices,
                                                   std::shared_ptr<api::DriveP2pClient> p2p, api::DeviceInput device,
                                                   QString name, QString token)
{
    // Awaited before the roster is asked for: if registration throws, the peers call is not made.
    // The parameters are taken by value because the coroutine reads them after it has been
    // suspended.
    QCoro::Task<std::optional<QString>> registered =
        devices->registerDevice(token, device.deviceId, device.platform, name, device.appVersion);
    co_await std::move(registered);
    QCoro::Task<api::P2pRoster> roster = p2p->peers(token, device.deviceId);
    co_return co_await std::move(roster);
}

}  // namespace

// Sets open first, so a later GateWait passes without suspending. The waiters are swapped out and
// resumed from the event loop, not from inside this call, so the next job does not run on the
// stack of the one that is ending.
void P2pController::Gate::release()
{
    open = true;
    for (std::coroutine_handle<> handle : std::exchange(waiting, {}))
        QTimer::singleShot(0, [handle] { handle.resume(); });
}

P2pController::~P2pController() = default;

// Needs the controller to be owned by a shared_ptr already; shared_from_this() throws otherwise.
std::shared_ptr<P2pController> P2pController::self()
{
    return std::static_pointer_cast<P2pController>(shared_from_this());
}

// Rethrows to sort by type, with the specific types ahead of std::exception, whose handler would
// otherwise catch whatever derives from it. A 409 with code "x" gives "api 409 x"; another
// std::exception gives its type name, not its what().
QString P2pController::describeError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        return QStringLiteral("api %1 %2").arg(e.problem().status).arg(e.problem().code);
    } catch (const sync::SyncthingRestException &e) {
        return QStringLiteral("engine %1 %2").arg(e.method).arg(e.status);
    } catch (const std::exception &e) {
        return typeName(typeid(e));
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// Listeners, the keep-alive link and the first start are set up once, guarded by m_built. A
// rebuild takes over the new ref and returns the state already on show, or a default one if there
// is none.
P2pState P2pController::build(core::Ref &ref)
{
    m_ref = ref;
    if (m_built)
        return stateOrNull() ? *stateOrNull() : P2pState{};
    m_built = true;
    m_keepAlive = ref.keepAlive();
    m_engine = ref.read(syncEngineProvider);
    // The callbacks capture this weak pointer, so being registered does not keep the controller
    // alive.
    std::weak_ptr<P2pController> weak = self();
    ref.onDispose([weak] {
        // The container is going: the engine is asked to stop; it also dies with the app.
        if (auto controller = weak.lock())
            controller->shutdown();
    });
    // Does nothing until a first start has recorded its stamp, nor when the stamp is unchanged.
    // The new stamp is stored before the switch is queued, so a second notice with the same stamp
    // does not queue a second switch.
    ref.listen(auth::magicLinkStampProvider, [weak](const auth::SessionStamp &next) {
        auto controller = weak.lock();
        if (!controller || !controller->m_startStamp || *controller->m_startStamp == next)
            return;
        controller->m_startStamp = next;
        const bool signedIn = next.userId.has_value();
        controller->serial([controller, signedIn] { return controller->accountSwitch(signedIn); });
    });
    // Runs start() from the event loop, after build() has returned the initial state.
    QTimer::singleShot(0, [weak] {
        if (auto controller = weak.lock())
            controller->start();
    });
    return P2pState{};
}

// Each call waits on the gate of the call before it and leaves its own as the new tail: with A, B
// and C queued, B waits for A's gate and C for B's. A job must not await serial() itself, since
// its own gate opens only once it has finished.
QCoro::Task<> P2pController::serial(std::function<QCoro::Task<>()> job)
{
    const auto keep = self();
    // Runs before the first suspension, so jobs keep the order in which serial() was called. The
    // very first call finds a null gate and does not wait.
    auto previous = std::exchange(m_tail, std::make_shared<Gate>());
    const auto mine = m_tail;
    GateWait waiting{previous};
    co_await waiting;
    // The error is held back until the gate is open; thrown straight away, it would leave the jobs
    // behind it waiting forever.
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = job();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    mine->release();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> P2pController::start()
{
    const auto keep = self();
    QCoro::Task<> queued = serial([keep] { return keep->guardedStart(); });
    co_await std::move(queued);
}

QCoro::Task<> P2pController::stopReceiving()
{
    const auto keep = self();
    QCoro::Task<> queued = serial([keep] { return keep->shutdownTo(P2pStatus::stopped); });
    co_await std::move(queued);
}

// Replaces the whole state: both lists become empty and the code is dropped unless it is passed.
// Does nothing once the controller is unmounted.
void P2pController::publish(P2pStatus status, std::optional<QString> selfCode)
{
    if (mounted())
        setState(P2pState{status, std::move(selfCode), {}, {}});
}

// Ends in one of three ways: a clean return, `failed` after a logged error, or a silent shutdown
// when the session has moved on. An ordinary error that arrives after the session changed counts
// as the third, so the old account's failure is not shown to the new one.
QCoro::Task<> P2pController::guardedStart()
{
    const auto keep = self();
    // A second start while the engine runs changes nothing.
    if (m_handle && m_rest)
        co_return;
    publish(P2pStatus::starting);
    const auto session = m_ref.read(auth::magicLinkSessionProvider);
    const auth::SessionStamp stamp = session->stamp();
    // The stamp listener in build() compares against this value, so it is set before the first
    // await, during which the account may change.
    m_startStamp = stamp;
    // Carried out of the handlers because co_await is not allowed inside a catch block, and the
    // shutdown has to be awaited.
    std::exception_ptr failure;
    try {
        QCoro::Task<> starting = startProper(stamp);
        co_await std::move(starting);
        co_return;
    } catch (const StaleStart &) {
        failure = nullptr;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && session->isCurrent(stamp)) {
        sync::syncLog(QStringLiteral("[drive-p2p] start failed: ") + describeError(failure));
        QCoro::Task<> stopping = shutdown();
        co_await std::move(stopping);
        publish(P2pStatus::failed);
        co_return;
    }
    QCoro::Task<> stopping = shutdown();
    co_await std::move(stopping);
}

// Called after awaits in startProper(), where a sign-out or disposal may have come in between. The
// exception unwinds to guardedStart(), which stops whatever was started.
void P2pController::checkCurrent(const auth::SessionStamp &stamp) const
{
    if (!m_ref.mounted() || !m_ref.read(auth::magicLinkSessionProvider)->isCurrent(stamp))
        throw StaleStart();
}

QCoro::Task<api::P2pRoster> P2pController::fetchRoster()
{
    const auto client = m_ref.read(app::driveP2pClientProvider);
    const QString hardwareId = m_hardwareId.value_or(QString());
    QCoro::Task<api::P2pRoster> asking =
        auth::withAutoRefresh(m_ref, [client, hardwareId](QString token) { return client->peers(std::move(token), hardwareId); });
    co_return co_await std::move(asking);
}

// With five entries of which one is malformed, four are kept and the log reports 1. The log gives
// the count, not the id.
void P2pController::rememberPeers(const QList<api::P2pPeer> &peers)
{
    // Only ids of the engine's shape become a code, a folder, a path or a query.
    m_peers.clear();
    for (const api::P2pPeer &peer : peers) {
        if (sync::isEngineDeviceId(peer.syncDeviceId))
            m_peers.append(peer);
    }
    if (m_peers.size() != peers.size())
        sync::syncLog(QStringLiteral("[drive-p2p] left out %1 roster device(s) with a malformed id").arg(peers.size() - m_peers.size()));
}

QList<sync::PeerDevice> P2pController::peerDevices() const
{
    QList<sync::PeerDevice> devices;
    for (const api::P2pPeer &peer : m_peers)
        devices.append(sync::PeerDevice{peer.syncDeviceId, peer.name});
    return devices;
}

// The order matters: the roster supplies the relay, the home must be claimed before the engine
// starts in it, and the engine must run before its id can be published. The sender and inbox come
// last, as they need the handle and the REST client.
QCoro::Task<> P2pController::startProper(auth::SessionStamp stamp)
{
    const auto keep = self();
    const auto fingerprint = m_ref.read(auth::deviceFingerprintProvider);
    QCoro::Task<api::DeviceInput> resolving = fingerprint->resolve();
    const api::DeviceInput device = co_await std::move(resolving);
    checkCurrent(stamp);
    m_hardwareId = device.deviceId;

    const auto devices = m_ref.read(app::devicesClientProvider);
    const auto p2p = m_ref.read(app::driveP2pClientProvider);
    const QString name = settings::_composeName(device.platform, device.model);
    QCoro::Task<api::P2pRoster> registering = auth::withAutoRefresh(m_ref, [devices, p2p, device, name](QString token) {
        return registerThenReadRoster(devices, p2p, device, name, std::move(token));
    });
    const api::P2pRoster roster = co_await std::move(registering);
    checkCurrent(stamp);
    // A normal return, so guardedStart() runs no shutdown; no engine has been started at this
    // point.
    if (!roster.enabled || !roster.relay) {
        publish(P2pStatus::disabled);
        co_return;
    }
    rememberPeers(roster.peers);
    m_relay = sync::RelaySettings{roster.relay->url, roster.relay->deviceId, roster.relay->token};

    QCoro::Task<QString> homing = m_ref.settled(p2pHomeProvider);
    m_home = co_await std::move(homing);
    checkCurrent(stamp);
    QCoro::Task<> claiming = claimHome(false);
    co_await std::move(claiming);
    QCoro::Task<> engineStarting = startEngine();
    co_await std::move(engineStarting);
    checkCurrent(stamp);
    try {
        QCoro::Task<> publishing = publishDevice();
        co_await std::move(publishing);
    } catch (const api::OstrelApiException &e) {
        // Only a 409 is recoverable; any other status goes on to guardedStart() and ends the
        // start.
        if (e.problem().status != 409)
            throw;
        sync::syncLog(QStringLiteral("[drive-p2p] device ID taken by another account; generating a new one"));
    }
    // On a 409 publishDevice() has already run shutdown(), which cleared m_rest; that is the
    // signal here, since the handler above cannot await. The retry happens once: a second 409 is
    // not caught here and fails the start.
    if (!m_rest) {
        // The 409 path: a fresh identity in an empty home.
        QCoro::Task<> wiping = claimHome(true);
        co_await std::move(wiping);
        QCoro::Task<> engineRestarting = startEngine();
        co_await std::move(engineRestarting);
        QCoro::Task<> again = publishDevice();
        co_await std::move(again);
    }
    checkCurrent(stamp);
    QCoro::Task<> applying = applyRoster();
    co_await std::move(applying);
    checkCurrent(stamp);

    QCoro::Task<std::shared_ptr<sync::InboxSink>> sinking = m_ref.settled(p2pInboxSinkProvider);
    const std::shared_ptr<sync::InboxSink> sink = co_await std::move(sinking);
    m_sender = std::make_shared<sync::Sender>(m_rest, *m_home, m_handle->deviceId);
    m_inbox = std::make_shared<sync::InboxMover>(*m_home, sink);
    // Without this reset, inboxToShow() would pass over a listing from the new mover whose
    // revision is lower than the last one shown before the restart.
    m_inboxRevision = 0;
    // loadConfirmed() appends to this list, so a restart without the clear would hold each id
    // twice and write it back twice.
    m_confirmedOrder.clear();
    m_confirmed = loadConfirmed();
    checkCurrent(stamp);

    // Comes before the first tick, because publish() empties the lists that tick() fills.
    publish(P2pStatus::running, m_handle->deviceId.left(7));
    sync::syncLog(QStringLiteral("[drive-p2p] running, %1 other device(s)").arg(m_peers.size()));
    std::weak_ptr<P2pController> weak = self();
    const P2pTimings timings = m_ref.read(p2pTimingsProvider);
    m_tickTimer = std::make_unique<QTimer>();
    m_tickTimer->setInterval(timings.tick);
    // The connection has no context object; it ends when shutdown() destroys the timer.
    QObject::connect(m_tickTimer.get(), &QTimer::timeout, [weak] {
        if (auto controller = weak.lock())
            controller->tick();
    });
    m_tickTimer->start();
    m_rosterTimer = std::make_unique<QTimer>();
    m_rosterTimer->setInterval(timings.roster);
    QObject::connect(m_rosterTimer.get(), &QTimer::timeout, [weak] {
        if (auto controller = weak.lock())
            controller->refreshRoster();
    });
    m_rosterTimer->start();
    // Fills the lists at once instead of after the first interval.
    QCoro::Task<> ticking = tick();
    co_await std::move(ticking);
}

// Ties the home to one account through its `owner` file. If the file says "a" and the key is "b",
// the whole home is removed, made again and marked "b"; a home with no owner file is kept and
// marked. Without a key nothing is compared or written, and only `wipe` removes the home.
QCoro::Task<> P2pController::claimHome(bool wipe)
{
    const std::optional<QString> key = m_ref.read(p2pAccountKeyProvider);
    QDir home(*m_home);
    QFile owner(home.filePath(QStringLiteral("owner")));
    bool reset = wipe;
    if (!wipe && key && owner.exists()) {
        // An unreadable owner stops the start, as it cannot be told whose identity the home holds.
        if (!owner.open(QIODevice::ReadOnly))
            throw std::runtime_error("engine home owner unreadable");
        // Trimmed, so a trailing newline does not make the same account look like another.
        const QString current = QString::fromUtf8(owner.readAll()).trimmed();
        owner.close();
        if (current != *key) {
            sync::syncLog(QStringLiteral("[drive-p2p] engine home belongs to another account; reset"));
            reset = true;
        }
    }
    // Going on after a failed removal would start the engine with the identity that was to be
    // dropped.
    if (reset && home.exists() && !home.removeRecursively())
        throw std::runtime_error("engine home could not be removed");
    if (key) {
        if (!QDir().mkpath(*m_home))
            throw std::runtime_error("engine home could not be made");
        // Written after the removal, since the file lies in the home itself. Mode 0600 leaves it
        // readable and writable by its owner alone.
        if (const auto failed = platform::writeFileAtomically(home.filePath(QStringLiteral("owner")), key->toUtf8(), 0600))
            throw std::runtime_error(failed->toStdString());
    }
    co_return;
}

// Needs m_home. Sets m_handle and m_rest together; guardedStart() takes both being present to mean
// that the engine runs.
QCoro::Task<> P2pController::startEngine()
{
    const auto keep = self();
    QCoro::Task<sync::EngineHandle> starting = m_engine->start(*m_home, m_relay);
    const sync::EngineHandle handle = co_await std::move(starting);
    m_handle = handle;
    m_rest = std::make_shared<const sync::SyncthingRest>(handle, m_ref.read(p2pHttpClientProvider), 10s, 16 * 1024 * 1024);
    // An engine that ends on its own is noticed at once.
    std::weak_ptr<P2pController> weak = self();
    // Marks which run the exit callback belongs to. If this run has 3 and a shutdown raises the
    // count to 4, a late report carrying 3 is ignored.
    const int generation = m_generation;
    m_engine->host().setOnUnexpectedExit([weak, generation] {
        if (auto controller = weak.lock())
            controller->onEngineExit(generation);
    });
}

void P2pController::onEngineExit(int generation)
{
    if (generation != m_generation)
        return;
    sync::syncLog(QStringLiteral("[drive-p2p] engine exited unasked"));
    const auto keep = self();
    // The lambda is itself a coroutine and reads its captures after suspending; serial() keeps the
    // closure in its own frame until the job is done.
    serial([keep, generation]() -> QCoro::Task<> {
        // Checked again because a job ahead in the queue may have shut the engine down meanwhile;
        // without this, a `stopped` just published would turn into `failed`.
        if (generation != keep->m_generation)
            co_return;
        QCoro::Task<> failing = keep->shutdownTo(P2pStatus::failed);
        co_await std::move(failing);
    });
}

// Needs m_hardwareId and m_handle. Each failure reaches the caller, but only a 409 stops the
// engine first.
QCoro::Task<> P2pController::publishDevice()
{
    const auto client = m_ref.read(app::driveP2pClientProvider);
    const QString hardwareId = *m_hardwareId;
    const QString deviceId = m_handle->deviceId;
    QCoro::Task<QString> publishing = auth::withAutoRefresh(
        m_ref, [client, hardwareId, deviceId](QString token) { return client->publishDevice(std::move(token), hardwareId, deviceId); });
    std::exception_ptr failure;
    bool taken = false;
    try {
        co_await std::move(publishing);
    } catch (const api::OstrelApiException &e) {
        failure = std::current_exception();
        taken = e.problem().status == 409;
    }
    // A taken id: the engine stops; the caller wipes the home and makes a fresh identity.
    if (taken) {
        QCoro::Task<> stopping = shutdown();
        co_await std::move(stopping);
    }
    // Thrown after the shutdown, so that startProper() finds m_rest already cleared when it
    // handles the 409.
    if (failure)
        std::rethrow_exception(failure);
}

// Works on its own copy of the client, which stays valid if shutdown() resets m_rest during an
// await. The devices are applied before the folders that are made for the same list.
QCoro::Task<> P2pController::applyRoster()
{
    const auto keep = self();
    const auto rest = m_rest;
    if (!rest || !m_relay)
        co_return;
    const QList<sync::PeerDevice> devices = peerDevices();
    QCoro::Task<sync::PeerSyncResult> peers = sync::PeerSync::apply(rest, devices, *m_relay);
    co_await std::move(peers);
    QCoro::Task<> folders = sync::TransferFolders::ensure(rest, *m_home, devices, rest->handle().deviceId);
    co_await std::move(folders);
}

// A missing file means that nothing is confirmed yet. An unreadable or malformed one throws and
// fails the start: taken as empty, it would be overwritten by the next writeConfirmed().
QSet<QString> P2pController::loadConfirmed() const
{
    QFile file(confirmedPath(*m_home));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("confirmed devices unreadable");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw std::runtime_error("confirmed devices malformed");
    QSet<QString> confirmed;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            throw std::runtime_error("confirmed devices malformed");
        confirmed.insert(value.toString());
        // Beside the returned set, this fills the ordered list, which the caller must have
        // cleared. A file with ["A","B"] gives the set of both and the order A, B.
        const_cast<P2pController *>(this)->m_confirmedOrder.append(value.toString());
    }
    return confirmed;
}

// Writes the list and not the set, because a QSet has no fixed order. Needs m_home, and throws
// when the write fails.
void P2pController::writeConfirmed() const
{
    QJsonArray array;
    for (const QString &id : m_confirmedOrder)
        array.append(id);
    if (const auto failed = platform::writeFileAtomically(confirmedPath(*m_home), QJsonDocument(array).toJson(QJsonDocument::Compact), 0600))
        throw std::runtime_error(failed->toStdString());
}

// QCoro tasks start running when called, so everything up to stop() has happened even for a caller
// that does not await, such as the dispose callback. The sender, inbox and home are left in place;
// accountSwitch() clears those.
QCoro::Task<> P2pController::shutdown()
{
    const auto keep = self();
    // Raised before anything is awaited, so a tick or removal in flight drops its result instead
    // of writing it over the next status.
    ++m_generation;
    m_tickTimer.reset();
    m_rosterTimer.reset();
    // Taken out in one step, so a second shutdown finds no handle and does not stop the engine
    // twice.
    const std::optional<sync::EngineHandle> handle = std::exchange(m_handle, std::nullopt);
    m_rest.reset();
    if (handle && m_engine) {
        // Removed before the stop, or the exit asked for here would be reported as unexpected.
        m_engine->host().setOnUnexpectedExit({});
        QCoro::Task<> stopping = m_engine->stop(handle);
        co_await std::move(stopping);
    }
}

QCoro::Task<> P2pController::shutdownTo(P2pStatus status)
{
    const auto keep = self();
    QCoro::Task<> stopping = shutdown();
    co_await std::move(stopping);
    // Published after the engine has stopped, so the status does not run ahead of it.
    publish(status);
}

// Runs as a queued job. The old account's peers, relay, home and confirmations are dropped after
// the shutdown and before a new start, which reads its own.
QCoro::Task<> P2pController::accountSwitch(bool signedIn)
{
    const auto keep = self();
    sync::syncLog(QStringLiteral("[drive-p2p] account changed; stopping the engine"));
    QCoro::Task<> stopping = shutdown();
    co_await std::move(stopping);
    m_peers.clear();
    m_relay.reset();
    m_sender.reset();
    m_inbox.reset();
    m_home.reset();
    m_hardwareId.reset();
    m_confirmed.clear();
    m_confirmedOrder.clear();
    if (signedIn) {
        // Calls guardedStart() directly: start() would queue behind the gate this very job holds,
        // and both would wait forever.
        QCoro::Task<> starting = guardedStart();
        co_await std::move(starting);
    } else {
        publish(P2pStatus::stopped);
    }
}

QCoro::Task<> P2pController::send(QString deviceId, QStringList files)
{
    const auto keep = self();
    // Held for the copy, which a sign-out may outlast.
    const auto sender = m_sender;
    if (!sender || files.isEmpty())
        co_return;
    QCoro::Task<sync::StagedSend> staging = sender->send(files, deviceId);
    const sync::StagedSend staged = co_await std::move(staging);
    if (staged.skipped > 0)
        sync::syncLog(QStringLiteral("[drive-p2p] sent %1 file(s); skipped %2 item(s) that are no regular files")
                          .arg(staged.names.size())
                          .arg(staged.skipped));
    // Shows the staged files without waiting for the timer. If a tick is already running this
    // returns at once, and a later one picks them up.
    QCoro::Task<> ticking = tick();
    co_await std::move(ticking);
}

QCoro::Task<> P2pController::confirmDevice(QString deviceId)
{
    const auto keep = self();
    if (!sync::isEngineDeviceId(deviceId))
        throw std::invalid_argument("not an engine device id");
    // Confirming a device again adds no second entry to the ordered list.
    if (!m_confirmed.contains(deviceId)) {
        m_confirmed.insert(deviceId);
        m_confirmedOrder.append(deviceId);
    }
    if (m_home)
        writeConfirmed();
    // The tick works out each device's unconfirmed flag anew from m_confirmed.
    QCoro::Task<> ticking = tick();
    co_await std::move(ticking);
}

// Takes the index by value and reverses that copy: items a, b, c become c, b, a. It touches no
// member, which lets the thread pool call it.
P2pController::InboxListing P2pController::listingOf(sync::InboxIndex index)
{
    std::reverse(index.items.begin(), index.items.end());
    return InboxListing{std::move(index.items), index.revision};
}

// A tick and a removal each read the index in the background and may finish out of order. If
// revision 7 is on show and a listing from 6 arrives, the list on show stays; an equal or higher
// revision replaces it.
QList<InboxItem> P2pController::inboxToShow(InboxListing listing)
{
    if (listing.revision < m_inboxRevision && stateOrNull())
        return stateOrNull()->inbox;
    m_inboxRevision = listing.revision;
    return std::move(listing.newestFirst);
}

QCoro::Task<> P2pController::removeInboxItem(InboxItem item)
{
    const auto keep = self();
    const auto inbox = m_inbox;
    if (!inbox)
        co_return;
    const int generation = m_generation;
    // The file and the index go in the thread pool; a quit waits for the index to be written.
    const platform::QuitWait::Hold held = platform::QuitWait::instance().hold();
    // Removes and reads back in one background job, so the listing already lacks the item. The
    // captured pointer keeps the mover alive if an account switch resets m_inbox.
    auto removing = [inbox, item] {
        inbox->remove(item);
        return listingOf(inbox->index());
    };
    QCoro::Task<InboxListing> running = api::inBackground(std::move(removing));
    InboxListing left = co_await std::move(running);
    // If the engine was shut down meanwhile, the removal stands but its listing is not shown.
    if (generation == m_generation && mounted() && stateOrNull())
        setState(stateOrNull()->withLists(stateOrNull()->devices, inboxToShow(std::move(left))));
}

QCoro::Task<> P2pController::refreshRoster()
{
    const auto keep = self();
    if (!m_rest || !m_hardwareId)
        co_return;
    // A failed read leaves m_peers and the running engine as they were.
    try {
        QCoro::Task<api::P2pRoster> asking = fetchRoster();
        const api::P2pRoster roster = co_await std::move(asking);
        // The same test as at the start: a roster switched off, or one without a relay, ends a
        // running engine too.
        if (!roster.enabled || !roster.relay) {
            QCoro::Task<> disabling = shutdownTo(P2pStatus::disabled);
            co_await std::move(disabling);
            co_return;
        }
        rememberPeers(roster.peers);
        QCoro::Task<> applying = applyRoster();
        co_await std::move(applying);
    } catch (...) {
        // The next refresh tries again.
    }
}

// Whatever is absent or of another type counts as not connected. {"A":{"connected":true}} gives
// true for "A", while the string "true" gives false; the type test comes first because get<bool>()
// throws on a non-boolean.
bool P2pController::peerConnected(const nlohmann::json &connections, const std::string &deviceId)
{
    if (!connections.is_object())
        return false;
    const auto entry = connections.find(deviceId);
    if (entry == connections.end() || !entry->is_object())
        return false;
    const auto connected = entry->find("connected");
    return connected != entry->end() && connected->is_boolean() && connected->get<bool>();
}

QCoro::Task<> P2pController::tick()
{
    const auto keep = self();
    // The timer, send(), confirmDevice() and the start all call this; while one tick is suspended,
    // the others return at once instead of overlapping.
    if (m_ticking || !m_rest)
        co_return;
    m_ticking = true;
    const int generation = m_generation;
    // Local copies keep these objects alive if a shutdown or account switch resets the members
    // during an await.
    const auto rest = m_rest;
    const auto sender = m_sender;
    const auto inbox = m_inbox;
    try {
        QCoro::Task<nlohmann::json> asking = rest->connections();
        const nlohmann::json connections = co_await std::move(asking);
        QList<P2pDeviceView> devices;
        // A copy, because a roster refresh or account switch may change m_peers while the loop is
        // suspended.
        const QList<api::P2pPeer> peers = m_peers;
        for (const api::P2pPeer &peer : peers) {
            const std::string id = peer.syncDeviceId.toStdString();
            const bool connected = peerConnected(connections, id);
            QList<OutgoingFile> outgoing;
            if (sender) {
                // Read before the cleanup, which removes only what this status reports delivered:
                // a delivered file shows "Delivered" for one tick before it goes.
                QCoro::Task<QList<OutgoingFile>> reading = sender->status(peer.syncDeviceId, connected);
                outgoing = co_await std::move(reading);
                if (connected) {
                    QCoro::Task<int> cleaning = sender->cleanup(peer.syncDeviceId, outgoing);
                    co_await std::move(cleaning);
                }
            }
            devices.append(P2pDeviceView{peer.syncDeviceId, peer.name, peer.platform, connected,
                                         !m_confirmed.contains(peer.syncDeviceId), outgoing});
        }
        std::optional<InboxListing> received;
        if (inbox) {
            // Moving files and writing the index can take a while: the thread pool does it, and a
            // quit waits for the index to be written.
            const platform::QuitWait::Hold held = platform::QuitWait::instance().hold();
            auto collecting = [inbox] {
                inbox->collect();
                return listingOf(inbox->index());
            };
            QCoro::Task<InboxListing> reading = api::inBackground(std::move(collecting));
            received = co_await std::move(reading);
        }
        // A shutdown since the tick began has raised m_generation; its lists would otherwise be
        // put into the state of a stopped or newly started engine.
        if (generation == m_generation && mounted() && stateOrNull()) {
            QList<InboxItem> shown = received ? inboxToShow(std::move(*received)) : QList<InboxItem>{};
            const P2pState next = stateOrNull()->withLists(std::move(devices), std::move(shown));
            setState(next);
            QCoro::Task<> busy = m_engine->setBusy(next.busy());
            co_await std::move(busy);
        }
    } catch (...) {
        // Dropped; the next tick tries again.
    }
    // Reached after errors as well, since the handler above swallows them; a flag left set would
    // end all later ticks.
    m_ticking = false;
}

const core::NotifierProvider<P2pController> p2pControllerProvider{"p2pControllerProvider", {.autoDispose = true}};

}  // namespace ostrel::drive
