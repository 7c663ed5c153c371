/*
 * Turns a server link into a running desktop tunnel: link to outbound, outbound plus blocked
 * destinations to a mihomo configuration, and the path of that staged configuration to the VPN
 * service through a session. The session, outbound, server host and resolved addresses are shared
 * state that connect() sets, attachRunningTunnel() restores for a tunnel already running, and
 * disconnect() or release() takes down. The coroutines suspend, so another call can run in
 * between; connect() and attachRunningTunnel() therefore look at stops_ or session_ again after
 * waiting. The health calls report an answer, silence or an error of the service as a TunnelHealth
 * value.
 */
#include "features/vpn/application/desktop_vpn_bridge.h"

#include "core/async/detail/wake_event.h"
#include "core/async/with_timeout.h"
#include "mihomo_config.h"
#include "speed_limits.h"
#include "vpn_errors.h"
#include "vpn_node.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace ostrel::vpn {

namespace {

using namespace std::chrono_literals;

// Both the staging and the sweep of stale directories match on this prefix. Directories made under
// another prefix are not found by the sweep, so changing it strands those that earlier runs left.
const QString kDirectoryPrefix = QStringLiteral("ostrel-mihomo-");
const QString kOwnerLock = QStringLiteral(".owner.lock");
// The server link of the latest tunnel and its session, for a takeover at the next start.
const QString kTunnelLinkKey = QStringLiteral("ostrel.vpn.desktop_tunnel_link.v1");

// An absent value becomes JSON null, so the key stays present in the outbound instead of being
// dropped.
Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(value->toStdString()) : Json();
}

// The reality block needs both the caller's wish and a public key; with either missing, plain TLS
// comes out. A short id without a public key is therefore not written.
Json tlsObject(const VpnProfile &profile, bool reality)
{
    Json tls = Json::object();
    tls["enabled"] = true;
    if (profile.sni)
        tls["server_name"] = profile.sni->toStdString();
    // Unset counts as false: certificate checks are turned off only by an explicit true in the
    // profile.
    if (profile.skipCertVerify.value_or(false))
        tls["insecure"] = true;
    if (reality && profile.publicKey) {
        Json object = Json::object();
        object["enabled"] = true;
        object["public_key"] = profile.publicKey->toStdString();
        if (profile.shortId)
            object["short_id"] = profile.shortId->toStdString();
        tls["reality"] = std::move(object);
    }
    tls["utls"] = Json{{"fingerprint", "chrome"}};
    return tls;
}

Json wsTransport(const VpnProfile &profile)
{
    Json transport = Json::object();
    transport["type"] = "ws";
    transport["path"] = profile.transportPath.value_or(QStringLiteral("/")).toStdString();
    // The first value present wins: the transport host, then the SNI, then the server host. With
    // no transport host, SNI "a.example" and host "b.example", the Host header is "a.example".
    const QString host = profile.transportHost ? *profile.transportHost : profile.sni ? *profile.sni : profile.host;
    transport["headers"] = Json{{"Host", host.toStdString()}};
    return transport;
}

// Replaces the file's content and throws if it cannot be opened or written in full. The caller
// removes what a failed write leaves.
void writePrivateFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(("cannot write the tunnel configuration: " + file.errorString()).toStdString());
    // The file is narrowed to its owner while still empty, so the credentials are not written
    // under wider default permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = text.toUtf8();
    // The count compared is that of the UTF-8 bytes, not of the characters. Flushing here brings
    // out an error such as a full disk now; left to the destructor, it would go unnoticed and a
    // cut-off configuration would be handed on.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(("cannot write the tunnel configuration: " + file.errorString()).toStdString());
}

// One system lookup; the wait for it is bounded by the caller.
struct Lookup {
    // Fired by the lookup's answer or by the time limit, whichever comes first. After a timeout
    // alone, info still holds its default value and must not be read as a result.
    core::detail::WakeEvent done;
    QHostInfo info;
};

}  // namespace

// Sweeps the temporary directory for tunnel directories whose owner is gone. A lock held by a
// living process, this one included, keeps its directory; a directory without a lock file goes
// too.
void removeStaleTunnelDirectories()
{
    QDir temp(QDir::tempPath());
    const QStringList stale = temp.entryList({kDirectoryPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : stale) {
        QDir dir(temp.filePath(name));
        QLockFile owner(dir.filePath(kOwnerLock));
        owner.setStaleLockTime(0);  // stale only when its process is gone
        // A zero timeout makes this a plain test that does not wait for a running owner.
        if (QFileInfo::exists(dir.filePath(kOwnerLock)) && !owner.tryLock(0))
            continue;
        // The lock file lies inside the directory, so it has to be given up before the removal;
        // Windows does not delete a file that is still open.
        owner.unlock();
        dir.removeRecursively();
    }
}

// The bridge has to be owned by a shared_ptr: its coroutines call shared_from_this(), which throws
// on an object held in another way.
std::shared_ptr<DesktopVpnBridge> DesktopVpnBridge::create(Options options)
{
    return std::shared_ptr<DesktopVpnBridge>(new DesktopVpnBridge(std::move(options)));
}

// A destructor cannot await, so only the files on disk are cleared here. Ending the session
// through dispose() takes an awaited disconnect() beforehand.
DesktopVpnBridge::~DesktopVpnBridge()
{
    removeDirectory();
}

// Only functions left empty get the real implementation, so a caller can replace the session or
// the host lookup separately.
DesktopVpnBridge::DesktopVpnBridge(Options options) : options_(std::move(options))
{
    if (!options_.sessionFactory) {
        options_.sessionFactory = [](OstrelVpnDesktop::LogFunction log, OstrelVpnDesktop::SpeedLimitsFunction limits) {
            return OstrelVpnDesktop::create(std::move(log), std::move(limits));
        };
    }
    if (!options_.resolveHosts) {
        options_.resolveHosts = [](std::optional<QString> host, LogWriter log) {
            return resolveServerHosts(std::move(host), std::move(log));
        };
    }
}

// A kind is dialled unless it is named here. A new VpnProtocolKind thus counts as supported at
// once and needs its own case in singboxOutboundFromProfile(), or its outbound has no type.
bool DesktopVpnBridge::dialsKind(VpnProtocolKind kind)
{
    return kind != VpnProtocolKind::hysteria2 && kind != VpnProtocolKind::ikev2;
}

// Case and outer spaces do not matter: " HY2 " becomes "hy2" and gives false. The list below has
// to name each kind that dialsKind() refuses, since a word that matches nothing gives true.
bool DesktopVpnBridge::dialsProtocolWord(const QString &word)
{
    const QString lower = word.trimmed().toLower();
    if (lower == QLatin1String("hy2"))  // Hysteria 2's short scheme
        return dialsKind(VpnProtocolKind::hysteria2);
    for (const VpnProtocolKind kind : {VpnProtocolKind::vmessGrpc, VpnProtocolKind::vmessWs, VpnProtocolKind::vless,
                                       VpnProtocolKind::hysteria2, VpnProtocolKind::wireguard, VpnProtocolKind::ikev2,
                                       VpnProtocolKind::shadowsocks}) {
        if (lower == vpnProtocolWord(kind))
            return dialsKind(kind);
    }
    // An unknown word is not refused here; a link that cannot be used still fails with an
    // exception when connect() parses it.
    return true;
}

// Builds the outbound in two steps: tag, server and port for all kinds, then the fields of the
// kind. Unsupported kinds throw before anything is built, which is why their cases in the switch
// do nothing.
Json DesktopVpnBridge::singboxOutboundFromProfile(VpnProtocolKind kind, const VpnProfile &profile)
{
    if (!dialsKind(kind))
        throw FormatError(QStringLiteral("desktop mihomo: unsupported kind ") + vpnProtocolKindText(kind));
    Json outbound = Json::object();
    outbound["tag"] = "proxy";
    outbound["server"] = profile.host.toStdString();
    outbound["server_port"] = profile.port;
    // Used by the two vmess kinds. With tlsDisabled set, the "tls" key is left out altogether
    // rather than written as disabled.
    const std::optional<Json> plainTls = profile.tlsDisabled ? std::nullopt : std::optional<Json>(tlsObject(profile, false));
    switch (kind) {
    case VpnProtocolKind::vmessGrpc:
    case VpnProtocolKind::vmessWs:
        outbound["type"] = "vmess";
        outbound["uuid"] = textOrNull(profile.uuid);
        outbound["security"] = "auto";
        if (kind == VpnProtocolKind::vmessGrpc)
            outbound["transport"] = Json{{"type", "grpc"}, {"service_name", profile.transportPath.value_or(QString()).toStdString()}};
        else
            outbound["transport"] = wsTransport(profile);
        if (plainTls)
            outbound["tls"] = *plainTls;
        break;
    case VpnProtocolKind::vless:
        outbound["type"] = "vless";
        outbound["uuid"] = textOrNull(profile.uuid);
        if (profile.flow)
            outbound["flow"] = profile.flow->toStdString();
        // Reality is asked for exactly when the profile has a public key; otherwise this is the
        // plain TLS object.
        outbound["tls"] = tlsObject(profile, profile.publicKey.has_value());
        break;
    case VpnProtocolKind::wireguard: {
        const QMap<QString, QString> conf = parseWireGuardConf(profile.wireGuardConf.value_or(QString()));
        outbound["type"] = "wireguard";
        Json addresses = Json::array();
        // Empty parts are skipped, so "A, B," gives the two entries "A" and "B", and a missing
        // Address gives an empty array.
        for (const QString &part : conf.value(QStringLiteral("Address")).split(u',')) {
            if (!part.trimmed().isEmpty())
                addresses.push_back(part.trimmed().toStdString());
        }
        outbound["local_address"] = std::move(addresses);
        // Tells a missing key from an empty one: a missing PrivateKey is written as null, and a
        // missing PresharedKey writes no field at all.
        const auto confValue = [&conf](const char *key) {
            return conf.contains(QLatin1String(key)) ? std::optional<QString>(conf.value(QLatin1String(key))) : std::nullopt;
        };
        outbound["private_key"] = textOrNull(confValue("PrivateKey"));
        outbound["peer_public_key"] = textOrNull(confValue("PublicKey"));
        if (const auto psk = confValue("PresharedKey"))
            outbound["pre_shared_key"] = psk->toStdString();
        bool ok = false;
        // A missing or non-numeric MTU leaves ok false and falls back to 1280: "1420" gives 1420,
        // "auto" gives 1280.
        const int mtu = conf.value(QStringLiteral("MTU")).toInt(&ok, 10);
        outbound["mtu"] = ok ? mtu : 1280;
        outbound["persistent_keepalive_interval"] = 25;
        break;
    }
    case VpnProtocolKind::shadowsocks:
        outbound["type"] = "shadowsocks";
        outbound["method"] = textOrNull(profile.cipher);
        outbound["password"] = textOrNull(profile.password);
        break;
    case VpnProtocolKind::hysteria2:
    case VpnProtocolKind::ikev2:
        break;  // refused above
    }
    return outbound;
}

// Gives a table with one entry, the host and its IPv4 addresses, or an empty table. No host, an IP
// literal, a timeout, a lookup error and an answer without IPv4 all end in the empty table, not in
// an exception, so a failed lookup alone does not stop a connect.
QCoro::Task<QMap<QString, QStringList>> DesktopVpnBridge::resolveServerHosts(std::optional<QString> host, LogWriter log,
                                                                            std::chrono::milliseconds limit)
{
    if (!host || host->isEmpty())
        co_return QMap<QString, QStringList>{};
    // An IP literal needs no lookup and no table entry.
    if (!QHostAddress(*host).isNull()) {
        if (log)
            log(QStringLiteral("[desktop_vpn] server resolve source=ip count=0 ms=0"));
        co_return QMap<QString, QStringList>{};
    }
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Shared with both callbacks, so the event they fire exists for as long as either of them
    // does.
    auto lookup = std::make_shared<Lookup>();
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // Both callbacks fire the same event; timedOut tells the code after the wait which way it
    // ended.
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timedOut, lookup] {
        timedOut = true;
        lookup->done.fire();
    });
    // The timer is also the context object of the lookup: once this coroutine's frame and the
    // timer are gone, Qt no longer calls the lambda.
    const int id = QHostInfo::lookupHost(*host, &timer, [lookup](const QHostInfo &info) {
        lookup->info = info;
        lookup->done.fire();
    });
    timer.start(limit);
    co_await lookup->done.wait();
    timer.stop();
    // The late answer is of no use, so the lookup is cancelled by its id.
    if (timedOut)
        QHostInfo::abortHostLookup(id);

    QStringList addresses;
    QString source;
    if (timedOut) {
        source = QStringLiteral("timeout");
    } else if (lookup->info.error() != QHostInfo::NoError) {
        source = QStringLiteral("error");
    } else {
        for (const QHostAddress &address : lookup->info.addresses()) {
            // IPv6 addresses and repeats are dropped: an answer of X, X and one IPv6 address
            // leaves just X.
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !addresses.contains(address.toString()))
                addresses.append(address.toString());
        }
        source = addresses.isEmpty() ? QStringLiteral("none") : QStringLiteral("system");
    }
    // The line gives the outcome, the count and the time taken, but not the host name.
    if (log) {
        log(QStringLiteral("[desktop_vpn] server resolve source=") + source + QStringLiteral(" count=")
            + QString::number(addresses.size()) + QStringLiteral(" ms=") + QString::number(stopwatch.elapsed()));
    }
    QMap<QString, QStringList> table;
    if (!addresses.isEmpty())
        table.insert(*host, addresses);
    co_return table;
}

std::shared_ptr<TunnelStateFeed> DesktopVpnBridge::withCurrentState(DesktopVpnState first, const DesktopVpnStateStream *stream)
{
    return std::make_shared<TunnelStateFeed>(first, stream);
}

// Needs an outbound, so useLink() must have succeeded first. It changes no member; the address
// table is the one found at connect or takeover.
QString DesktopVpnBridge::configText(const QStringList &blockedDestinations) const
{
    if (!outbound_)
        throw StateError(QStringLiteral("no outbound to configure"));
    QStringList kept;
    for (const QString &destination : blockedDestinations) {
        // The tunnel's own server is never put on the blocked list, as blocking it would work
        // against the tunnel itself. serverHost_ is lower case and the comparison is exact, so
        // only a lower-case entry is recognised.
        if (destination != serverHost_.value_or(QString()))
            kept.append(destination);
    }
    Json config = MihomoConfigBuilder::build(kept, hosts_, *outbound_);
    if (options_.mixedPort)
        config["mixed-port"] = *options_.mixedPort;
    return MihomoConfigBuilder::toYamlText(config);
}

// The first call creates a private directory with its owner lock; later calls reuse it and
// overwrite the same file. The caller deletes the returned file once the service is done with it,
// because it holds the server's credentials.
QString DesktopVpnBridge::stageConfiguration(const QString &text)
{
    if (!directory_) {
        QTemporaryDir staging(QDir(QDir::tempPath()).filePath(kDirectoryPrefix + QStringLiteral("XXXXXX")));
        if (!staging.isValid())
            throw std::runtime_error(("cannot create the tunnel directory: " + staging.errorString()).toStdString());
        // Without this, the QTemporaryDir would delete the directory at the end of this block,
        // before the configuration is written. From here on removeDirectory() or disconnect() has
        // to remove it.
        staging.setAutoRemove(false);
        QFile::setPermissions(staging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        directory_ = staging.path();
        // Held for as long as the directory is in use; it is what makes
        // removeStaleTunnelDirectories() in another running instance pass over it.
        directoryLock_ = std::make_unique<QLockFile>(staging.filePath(kOwnerLock));
        directoryLock_->setStaleLockTime(0);
        directoryLock_->tryLock(0);
        configPath_ = staging.filePath(QStringLiteral("config.yaml"));
    }
    const QString path = *configPath_;
    // A partly written file could already hold credentials, so it is removed before the error goes
    // on. The directory stays for the caller to handle.
    try {
        writePrivateFile(path, text);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

// Sets the outbound and the server host together. A link that cannot be parsed or dialled throws
// before either is assigned, so the earlier pair stays whole. hosts_ is left to the caller.
void DesktopVpnBridge::useLink(const QString &link)
{
    const ParsedVpnUri parsed = parseVpnUri(link);
    outbound_ = singboxOutboundFromProfile(parsed.kind, parsed.profile);
    serverHost_ = parsed.profile.host.toLower();
}

// Stores the link together with its session id, so that keptLink() can tell whether the record
// belongs to the tunnel it is asked about. A failed write is only logged: the tunnel already runs,
// and all that is lost is its server at the next start.
QCoro::Task<> DesktopVpnBridge::rememberLink(QString sessionId, QString link)
{
    auto self = shared_from_this();
    auto secrets = options_.secrets;
    if (!secrets || sessionId.isEmpty())
        co_return;
    const Json record{{"sessionId", sessionId.toStdString()}, {"link", link.toStdString()}};
    try {
        co_await secrets->write(kTunnelLinkKey, QString::fromStdString(record.dump()));
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[desktop_vpn] the tunnel's server was not kept for the next start: ")
                                  + QString::fromUtf8(e.what());
    }
}

QCoro::Task<> DesktopVpnBridge::forgetLink()
{
    auto self = shared_from_this();
    auto secrets = options_.secrets;
    if (!secrets)
        co_return;
    try {
        co_await secrets->remove(kTunnelLinkKey);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[desktop_vpn] the tunnel's server was not forgotten: ") + QString::fromUtf8(e.what());
    }
}

// Gives the link only if the stored record names this very session: a record kept for session "a"
// gives nothing when asked for "b". An unreadable store, broken JSON or a missing link also give
// nothing.
QCoro::Task<std::optional<QString>> DesktopVpnBridge::keptLink(QString sessionId)
{
    auto self = shared_from_this();
    auto secrets = options_.secrets;
    if (!secrets || sessionId.isEmpty())
        co_return std::nullopt;
    std::optional<QString> text;
    try {
        text = co_await secrets->read(kTunnelLinkKey);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[desktop_vpn] the tunnel's server cannot be read: ") + QString::fromUtf8(e.what());
    }
    if (!text)
        co_return std::nullopt;
    // Parsing with exceptions off turns broken text into a discarded value, which fails the
    // is_object() test below.
    const Json record = Json::parse(text->toStdString(), nullptr, false);
    if (!record.is_object() || record.value("sessionId", Json()) != Json(sessionId.toStdString())
        || !record.value("link", Json()).is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(record["link"].get<std::string>());
}

// Can be called repeatedly: the exchange empties directory_, so a second call finds nothing to
// delete, and the next staging makes a fresh directory.
void DesktopVpnBridge::removeDirectory()
{
    configPath_.reset();
    // Released first, because the lock file lies in the directory about to be deleted.
    directoryLock_.reset();
    if (const auto directory = std::exchange(directory_, std::nullopt)) {
        QDir dir(*directory);
        if (dir.exists())
            dir.removeRecursively();  // a file-system error leaves it behind
    }
}

std::shared_ptr<OstrelVpnDesktop> DesktopVpnBridge::makeSession(SpeedLimitWire speedLimits)
{
    // The log callback goes to a session that the bridge owns. A strong pointer in it would let
    // the two keep each other alive.
    std::weak_ptr<DesktopVpnBridge> weak = shared_from_this();
    return options_.sessionFactory(
        [weak](const QString &line) {
            qDebug().noquote() << QStringLiteral("[desktop_vpn] ") + line;
            if (auto bridge = weak.lock(); bridge && bridge->log_)
                bridge->log_(QStringLiteral("[desktop_vpn] ") + line);
        },
        [speedLimits] { return desktopSpeedLimitsPayload(speedLimits ? speedLimits() : Json::object()); });
}

// Ends the old tunnel, resolves the server, stages the configuration and hands it to a new
// session. It throws if the link is unusable, if it was overtaken during the lookup, or if staging
// or the service fails.
QCoro::Task<std::shared_ptr<TunnelStateFeed>> DesktopVpnBridge::connect(QString link, QStringList blockedDestinations,
                                                                        SpeedLimitWire speedLimits)
{
    auto self = shared_from_this();
    co_await disconnect();
    // Read after this call's own disconnect(), which also counts. If that left stops_ at 5, a
    // further disconnect during the lookup makes it 6, and the comparison below ends this connect.
    const int stops = stops_;

    useLink(link);
    const LogWriter log = log_;
    auto resolving = options_.resolveHosts(serverHost_, log);
    QMap<QString, QStringList> hosts = co_await std::move(resolving);
    // A disconnect or a newer connect during the lookup: this one sends nothing.
    if (stops_ != stops)
        throw StateError(QStringLiteral("the connect was cancelled"));
    // Assigned only after the check, so an overtaken connect does not replace the addresses of a
    // newer one.
    hosts_ = std::move(hosts);
    const QString text = configText(blockedDestinations);
    QString path;
    try {
        path = stageConfiguration(text);
    } catch (...) {
        removeDirectory();
        throw;
    }

    auto session = makeSession(std::move(speedLimits));
    // Set before the wait, so that a disconnect() arriving while the service is still connecting
    // finds this session and can dispose of it.
    session_ = session;
    // The error is kept rather than thrown at once, so that the file is deleted after success and
    // failure alike.
    std::exception_ptr failure;
    try {
        co_await session->connect(path);
    } catch (...) {
        failure = std::current_exception();
    }
    // The service has the configuration, or refused it: the server's credentials leave the disk.
    QFile::remove(path);
    // The comparison of sessions matters when a newer connect has taken over meanwhile: directory_
    // would then be the newer one's.
    if (failure) {
        // A failed connect leaves no staged configuration behind; the session stays for the
        // next disconnect.
        if (session_ == session)
            removeDirectory();
        std::rethrow_exception(failure);
    }
    // Written only once the service has accepted the connect. If session_ changed during the
    // write, the disconnect's own removal may have come too early, so the record is removed again.
    co_await rememberLink(session->sessionId(), link);
    if (session_ != session)
        co_await forgetLink();  // a disconnect came meanwhile
    co_return withCurrentState(session->currentState(), session->state());
}

// Asks the service whether a tunnel runs and takes it over. The result stays at its defaults if
// the bridge already has a session, the service does not answer within 3 seconds, no tunnel is
// connected, or a connect began during the waits.
QCoro::Task<RunningTunnel> DesktopVpnBridge::attachRunningTunnel(QString ownSessionId)
{
    auto self = shared_from_this();
    RunningTunnel running;
    if (session_)
        co_return running;
    auto session = makeSession();
    std::optional<DesktopSessionStatus> status;
    try {
        QCoro::Task<DesktopSessionStatus> asking = session->attach(ownSessionId);
        status = co_await core::withTimeout(std::move(asking), 3s);
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("[desktop_vpn] service status at start failed: ") + QString::fromUtf8(e.what());
    }
    // The server of this app's tunnel, kept at its connect, so that a new list of blocked
    // destinations can be applied to it.
    std::optional<QString> link;
    QMap<QString, QStringList> hosts;
    // The link and its addresses are fetched before any member changes, since both steps suspend.
    // Another session's tunnel gets no link, and so no outbound.
    if (status && status->ownSession && status->state == QLatin1String("connected")) {
        link = co_await keptLink(ownSessionId);
        try {
            if (link)
                hosts = co_await resolveServerHosts(parseVpnUri(*link).profile.host.toLower(), log_);
        } catch (const FormatError &) {
            // A kept link that no longer parses does not prevent the takeover; the tunnel is then
            // held without an outbound, and setBlockedDomains() does nothing.
            link.reset();
        }
    }
    // A connect that began meanwhile owns the bridge.
    if (!status || status->state != QLatin1String("connected") || session_)
        co_return running;
    // There is no suspension from here to the return, so no other coroutine on this thread sees
    // the members half set.
    session_ = session;
    outbound_.reset();
    serverHost_.reset();
    hosts_.clear();
    if (link) {
        useLink(*link);
        hosts_ = hosts;
    }
    if (status->ownSession) {
        running.owner = RunningTunnel::Owner::thisApp;
        running.feed = withCurrentState(session->currentState(), session->state());
    } else {
        running.owner = RunningTunnel::Owner::otherSession;
    }
    co_return running;
}

// Moves the session, directory and lock into locals before the first wait. A connect that starts
// during dispose() thus begins with empty members, and its new directory is not the one deleted
// here.
QCoro::Task<> DesktopVpnBridge::disconnect()
{
    auto self = shared_from_this();
    // Counted even when there is no session: a connect still waiting for its lookup has none yet
    // and learns of the stop only through this number.
    ++stops_;
    auto session = std::exchange(session_, nullptr);
    const auto directory = std::exchange(directory_, std::nullopt);
    auto lock = std::move(directoryLock_);
    configPath_.reset();
    // A failed dispose() is reported only after the directory is gone.
    std::exception_ptr failure;
    if (session) {
        try {
            co_await session->dispose();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    lock.reset();
    if (directory) {
        QDir dir(*directory);
        if (dir.exists())
            dir.removeRecursively();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Reached only after a clean dispose(). After a failure the record stays, as the tunnel may
    // still run and be taken over at the next start; without a session, a record from an earlier
    // run is left alone.
    if (session)
        co_await forgetLink();
}

// Builds the whole configuration again with the new list and has the running session reload it.
// Without a session or a known outbound the call does nothing.
QCoro::Task<> DesktopVpnBridge::setBlockedDomains(QStringList blockedDestinations)
{
    auto self = shared_from_this();
    auto session = session_;
    if (!session || !outbound_)
        co_return;
    const QString path = stageConfiguration(configText(blockedDestinations));
    std::exception_ptr failure;
    try {
        co_await session->reload(path);
    } catch (...) {
        failure = std::current_exception();
    }
    // Deleted whether the reload worked or not, as the file holds the server's credentials.
    QFile::remove(path);
    if (failure)
        std::rethrow_exception(failure);
}

// Goes straight to the session with no new configuration. Without a session the values are
// dropped; the next connect() brings its own source of limits.
QCoro::Task<> DesktopVpnBridge::setSpeedLimits(Json wireMap)
{
    auto self = shared_from_this();
    auto session = session_;
    if (!session)
        co_return;
    co_await session->setSpeedLimits(desktopSpeedLimitsPayload(wireMap));
}

// No session control, no answer within 2 seconds and any error all give nullopt, so the caller
// cannot tell them apart.
QCoro::Task<std::optional<Json>> DesktopVpnBridge::connectionsSnapshot()
{
    auto self = shared_from_this();
    auto control = session_ ? session_->control() : nullptr;
    if (!control)
        co_return std::nullopt;
    std::optional<Json> reply;
    try {
        QCoro::Task<Json> asking = control->connections();
        reply = co_await core::withTimeout(std::move(asking), 2s);
    } catch (...) {
        reply.reset();
    }
    co_return reply;
}

QCoro::Task<QList<VpnRouteDecision>> DesktopVpnBridge::routeDecisions()
{
    auto self = shared_from_this();
    auto control = session_ ? session_->control() : nullptr;
    QList<VpnRouteDecision> decisions;
    if (!control)
        co_return decisions;
    try {
        const Json reply = co_await control->connections();
        // The iterator is used only if the reply is an object; the condition below tests that
        // again before comparing it.
        const auto list = reply.is_object() ? reply.find("connections") : reply.end();
        if (reply.is_object() && list != reply.end() && list->is_array()) {
            // One time for all entries, so the decisions of one reply share the same reference.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            for (const Json &entry : *list) {
                if (entry.is_object())
                    decisions.append(VpnRouteDecision::fromConnection(entry, now));
            }
        }
    } catch (...) {
        // An error halfway through discards the entries already converted: the result is the full
        // list or an empty one.
        decisions.clear();
    }
    co_return decisions;
}

namespace {

// Why the service runs no tunnel of this app's: a session id of another connect, none after
// a service restart, or none after a disconnect that this app did not send.
TunnelHealth::Other endedElsewhere(const DesktopSessionStatus &status)
{
    if (status.sessionId)
        return TunnelHealth::Other::tookOver;
    if (status.noSessionReason == QLatin1String("started"))
        return TunnelHealth::Other::serviceRestarted;
    return TunnelHealth::Other::stopped;
}

}  // namespace

// Asks the service about this session and does not throw for a service error. If the tunnel is
// connected, the default TunnelHealth goes back with only anyTunnelRuns set.
QCoro::Task<TunnelHealth> DesktopVpnBridge::tunnelHealth()
{
    auto self = shared_from_this();
    auto session = session_;
    if (!session)
        co_return TunnelHealth{false, QString::fromLatin1(VpnErrorCode::internal), QStringLiteral("no tunnel session")};
    TunnelHealth health;
    try {
        QCoro::Task<DesktopSessionStatus> asking = session->serviceStatus();
        const std::optional<DesktopSessionStatus> status = co_await core::withTimeout(std::move(asking), 3s);
        if (status)
            health.anyTunnelRuns = status->state == QLatin1String("connected");
        if (!status) {
            health = {false, QString::fromLatin1(VpnErrorCode::ipcTimeout), QStringLiteral("the VPN service did not answer")};
            health.serviceUnreachable = true;
        } else if (!status->connected()) {
            // Set field by field, because assigning a whole new TunnelHealth would lose the
            // anyTunnelRuns found above. If another session's tunnel is connected, alive is false
            // while anyTunnelRuns is true.
            health.alive = false;
            health.code = status->lastErrorCode.value_or(QString::fromLatin1(VpnErrorCode::internal));
            health.detail = QStringLiteral("the VPN service reports state=") + status->state;
            if (!status->ownSession)
                health.other = endedElsewhere(*status);
        }
    } catch (const VpnServiceException &e) {
        health = {false, e.code(), e.message()};
        // An error sent by the service itself proves that it was reached; only errors from
        // elsewhere count as unreachable.
        health.serviceUnreachable = !e.fromService();
    } catch (const std::exception &e) {
        health = {false, QString::fromLatin1(VpnErrorCode::internal), QString::fromUtf8(e.what())};
    }
    co_return health;
}

// For when the bridge has no session to ask through. No outcome reports a living tunnel, since
// none of this app's is being asked about.
QCoro::Task<TunnelHealth> DesktopVpnBridge::serviceHealth()
{
    auto self = shared_from_this();
    // A session of its own that runs nothing: asking names no tunnel and stops none.
    auto asker = makeSession();
    // Starts as the result for silence, so a timeout needs no branch of its own.
    TunnelHealth health{false, QString::fromLatin1(VpnErrorCode::ipcTimeout), QStringLiteral("the VPN service did not answer")};
    health.serviceUnreachable = true;
    try {
        QCoro::Task<DesktopSessionStatus> asking = asker->serviceStatus();
        const std::optional<DesktopSessionStatus> status = co_await core::withTimeout(std::move(asking), 3s);
        if (status) {
            // Replaces the whole value, which also takes back serviceUnreachable; anyTunnelRuns
            // therefore has to be set after it.
            health = {false, status->lastErrorCode.value_or(QString::fromLatin1(VpnErrorCode::internal)),
                      QStringLiteral("the VPN service reports state=") + status->state, endedElsewhere(*status)};
            health.anyTunnelRuns = status->state == QLatin1String("connected");
        }
    } catch (const VpnServiceException &e) {
        health = {false, e.code(), e.message()};
        health.serviceUnreachable = !e.fromService();
    } catch (const std::exception &e) {
        health = {false, QString::fromLatin1(VpnErrorCode::internal), QString::fromUtf8(e.what())};
    }
    // The answer is already in hand, so a failure to close the asking session must not replace it.
    try {
        co_await asker->dispose();  // sends nothing: it started no core
    } catch (...) {
    }
    co_return health;
}

// Unlike disconnect(), this awaits no dispose() and leaves the kept record in place; it only
// clears the bridge's own members and its directory, so it need not be a coroutine.
void DesktopVpnBridge::release()
{
    // The service runs another session's core now, or none: only this app's leftovers go. The
    // kept link names this app's session, so it takes nothing over at the next start.
    session_.reset();
    outbound_.reset();
    serverHost_.reset();
    hosts_.clear();
    removeDirectory();
}

}  // namespace ostrel::vpn
