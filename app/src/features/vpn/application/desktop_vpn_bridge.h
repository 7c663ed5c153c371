#pragma once

#include "core/platform/secure_store.h"
#include "features/vpn/application/vpn_tunnel_bridge.h"
#include "ostrel_vpn_desktop.h"
#include "vpn_uri.h"
#include "wireguard_conf.h"

#include <QLockFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

// The desktop tunnel behind the engine: reads the link, builds the outbound and the core
// configuration, stages it in a fresh private directory ("ostrel-mihomo-…", 0700, its file
// 0600) and runs one OstrelVpnDesktop session on it. UI-thread only; made with create().
class DesktopVpnBridge final : public VpnTunnelBridge, public std::enable_shared_from_this<DesktopVpnBridge> {
public:
    using SessionFactory = std::function<std::shared_ptr<OstrelVpnDesktop>(OstrelVpnDesktop::LogFunction,
                                                                            OstrelVpnDesktop::SpeedLimitsFunction)>;
    using HostResolver = std::function<QCoro::Task<QMap<QString, QStringList>>(std::optional<QString> host, LogWriter log)>;
    struct Options {
        SessionFactory sessionFactory;     // default: a session over the service's pipe
        std::optional<int> mixedPort;      // tests move the core's mixed port off 7890
        HostResolver resolveHosts;         // default: resolveServerHosts within 3 s
        // Keeps the latest tunnel's server link for the next start, which takes the tunnel
        // over; none: a tunnel taken over keeps its configuration until the next connect.
        std::shared_ptr<platform::SecureStore> secrets;
    };

    static std::shared_ptr<DesktopVpnBridge> create(Options options = {});
    // The app ends: the tunnel stays up, the bridge's folder goes.
    ~DesktopVpnBridge() override;

    void setLogWriter(LogWriter writer) override { log_ = std::move(writer); }
    QCoro::Task<std::shared_ptr<TunnelStateFeed>> connect(QString link, QStringList blockedDestinations,
                                                          SpeedLimitWire speedLimits) override;
    QCoro::Task<> disconnect() override;
    QCoro::Task<> setBlockedDomains(QStringList blockedDestinations) override;
    QCoro::Task<> setSpeedLimits(Json wireMap) override;
    QCoro::Task<std::optional<Json>> connectionsSnapshot() override;
    QCoro::Task<QList<VpnRouteDecision>> routeDecisions() override;
    QCoro::Task<TunnelHealth> tunnelHealth() override;
    QCoro::Task<TunnelHealth> serviceHealth() override;
    void release() override;
    QCoro::Task<RunningTunnel> attachRunningTunnel(QString ownSessionId) override;
    QString tunnelSessionId() const override { return session_ ? session_->sessionId() : QString(); }

    // Where the latest connect stages its configuration, none after a disconnect. The file
    // is there only while the service takes it (a connect or a reload): it holds the
    // server's credentials.
    std::optional<QString> configurationPath() const { return configPath_; }
    std::optional<QString> configurationDirectory() const { return directory_; }

    // The server's IPv4 addresses by the system resolver within `limit` (3 s), as the single
    // entry host -> addresses; empty for an IP address, no host or no answer. Logs
    // "[desktop_vpn] server resolve source=… count=… ms=…" when a writer is given.
    static QCoro::Task<QMap<QString, QStringList>> resolveServerHosts(std::optional<QString> host, LogWriter log,
                                                                      std::chrono::milliseconds limit = std::chrono::seconds(3));
    // The feed that delivers `first` and then the stream's states.
    static std::shared_ptr<TunnelStateFeed> withCurrentState(DesktopVpnState first, const DesktopVpnStateStream *stream);
    // Whether the desktop tunnel can dial servers of this kind (not Hysteria 2 nor IKEv2).
    static bool dialsKind(VpnProtocolKind kind);
    // The same for a server list's protocol word ("vless", "hysteria2", ...); a word the
    // link reader does not know is not refused here.
    static bool dialsProtocolWord(const QString &word);
    // The outbound in the sing-box layout; FormatError "desktop mihomo: unsupported kind …"
    // for a kind it does not dial.
    static Json singboxOutboundFromProfile(VpnProtocolKind kind, const VpnProfile &profile);

private:
    explicit DesktopVpnBridge(Options options);
    std::shared_ptr<OstrelVpnDesktop> makeSession(SpeedLimitWire speedLimits = {});
    QString configText(const QStringList &blockedDestinations) const;
    // Writes the configuration into the directory (a fresh one when there is none yet, as
    // after a takeover); the path.
    QString stageConfiguration(const QString &text);
    void removeDirectory();
    // The link of the tunnel of `sessionId` for a takeover at the next start; forgetting
    // it once the tunnel is down. Failures of the store only lose the takeover.
    QCoro::Task<> rememberLink(QString sessionId, QString link);
    QCoro::Task<> forgetLink();
    // The link kept at the connect of `sessionId`; none when none was kept for it.
    QCoro::Task<std::optional<QString>> keptLink(QString sessionId);
    void useLink(const QString &link);

    Options options_;
    LogWriter log_;
    std::shared_ptr<OstrelVpnDesktop> session_;
    std::optional<QString> directory_;
    std::unique_ptr<QLockFile> directoryLock_;  // tells a start-up cleanup the directory is in use
    std::optional<QString> configPath_;
    std::optional<Json> outbound_;
    std::optional<QString> serverHost_;
    QMap<QString, QStringList> hosts_;
    int stops_ = 0;  // disconnects so far: a connect that sees a new one after a wait gives up
};

// Deletes the "ostrel-mihomo-*" directories a former run left in the temporary directory;
// one whose owner lock a running process holds stays.
void removeStaleTunnelDirectories();

}  // namespace ostrel::vpn
