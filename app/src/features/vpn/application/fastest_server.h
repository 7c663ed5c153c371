#pragma once

#include "core/providers/providers.h"
#include "features/vpn/domain/active_vpn_selection.h"
#include "vpn_node.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ostrel::vpn {

// One account server the pick may choose: its id and dialable node.
struct AutoPickCandidate {
    QString id;
    VpnNode node;
    friend bool operator==(const AutoPickCandidate &, const AutoPickCandidate &) = default;
};

// Every candidate's connect time in candidate order, whole milliseconds, none for no answer.
using CandidateTimes = QList<std::pair<QString, std::optional<qint64>>>;

struct AutoPickResult {
    AutoPickCandidate winner;
    CandidateTimes times;
    std::optional<qint64> bestMs;  // none when nobody answered
    int tried = 0;
    int answered = 0;

    // "[vpn] auto pick server=<id> ms=<n|none> tried=<n> answered=<n>"
    QString logLine() const;
};

// No candidate at all.
class AutoPickNoServer : public std::runtime_error {
public:
    AutoPickNoServer() : std::runtime_error("AutoPickNoServer") {}
    QString toString() const { return QStringLiteral("AutoPickNoServer"); }
};

// The time of a bare TCP handshake to host:port, microseconds; none on any failure. Never throws.
using TcpConnectTimer =
    std::function<QCoro::Task<std::optional<std::chrono::microseconds>>(QString host, int port, std::chrono::milliseconds limit)>;

// Resolves within the limit, then connects to the first address with the limit as the connect
// time-out and gives up on the whole attempt after the limit plus 200 ms. The stopwatch starts
// after the name is resolved; the socket is closed at once, nothing is sent.
QCoro::Task<std::optional<std::chrono::microseconds>> defaultTcpConnectTimer(QString host, int port,
                                                                             std::chrono::milliseconds limit);
inline constexpr std::chrono::milliseconds kFastestProbeLimit{1500};

// Probes every candidate at once; the strictly quickest wins (the earlier on a tie), the first
// when nobody answered. AutoPickNoServer for an empty list.
QCoro::Task<AutoPickResult> chooseFastest(QList<AutoPickCandidate> candidates, TcpConnectTimer timer = defaultTcpConnectTimer);

// "DE · Berlin", "DE", "Berlin" or empty: the country code (else the region) and the city.
QString ostrelNodeLabel(const api::MeVpnNode &server);

// The flag's settled default from the stored pasted rows (JSON texts), the stored selection
// text and the stored flag.
bool autoPickAfterMigration(const QStringList &pastedRows, const std::optional<QString> &selectionText,
                            std::optional<bool> storedFlag);
// The remembered selection when it can be dialled again (a server link that is not blank).
std::optional<ActiveVpnSelection> lastDialableNode(const std::optional<ActiveVpnSelection> &selection);
// A pick that failed for the network's or the back end's sake (time-out, transport, status 500
// or more) may fall back to the last server.
bool shouldFallBackToLastNode(const std::exception_ptr &error);

// How the pick probes; tests point it at loopback or script it.
extern const core::Provider<TcpConnectTimer> tcpConnectTimerProvider;

// How the candidate load waits for the server list and the profiles: watching them (a
// provider's pick, rebuilt when they change) or only awaiting their settled values (a
// notifier's method, whose Ref must outlive a reload of the list).
enum class CandidateWait { watch, settle };

// The account's servers with a usable link that this desktop can dial, in list order: the list
// within 10 s, every profile at once within 10 s each; 404s are skipped, the first other
// failure raised only when no candidate remains.
QCoro::Task<QList<AutoPickCandidate>> loadOstrelCandidates(core::Ref ref, CandidateWait wait = CandidateWait::watch);
// Loads, chooses, and writes the result's line to the debug output and the VPN log.
QCoro::Task<AutoPickResult> pickFastestOstrelNode(core::Ref ref, CandidateWait wait = CandidateWait::watch);

// The auto-pick flag ("ostrel.vpn.auto_pick"), its default settled once per installation.
class VpnAutoPickNotifier : public core::Notifier<bool> {
public:
    void set(bool on);

protected:
    bool build(core::Ref &ref) override;
};
extern const core::NotifierProvider<VpnAutoPickNotifier> vpnAutoPickProvider;

// Makes the node the selected server (remembered in the background) and sets the flag.
void applyOstrelNodeSelection(const core::Ref &ref, bool autoPick, VpnNode node, QString nodeId);
// The same from a screen, on the container.
void applyOstrelNodeSelection(core::ProviderContainer &container, bool autoPick, VpnNode node, QString nodeId);

// The last measured connect times of the account's servers.
struct NodeLatencyState {
    CandidateTimes times;
    std::optional<QDateTime> measuredAt;
    std::optional<QDateTime> attemptedAt;
    bool running = false;

    // The quickest id, the first on equal times; none when nobody answered.
    std::optional<QString> fastestId() const;
};

// Keeps the times for the whole run and runs one measurement at a time, which every caller
// shares. A background run steps aside while the tunnel is live; a connect's does not.
class VpnNodeLatencyNotifier : public core::Notifier<NodeLatencyState> {
public:
    QCoro::Task<std::optional<AutoPickResult>> measure(bool forConnect = false);
    // Starts a background measurement when the last attempt is older than maxAge; never throws.
    void refreshIfStale(std::chrono::milliseconds maxAge);

protected:
    NodeLatencyState build(core::Ref &ref) override;

private:
    QCoro::Task<std::optional<AutoPickResult>> run(bool forConnect);
    bool tunnelLive() const;
    QDateTime now() const;

    struct Flight;
    std::shared_ptr<Flight> flight_;
};
extern const core::NotifierProvider<VpnNodeLatencyNotifier> vpnNodeLatencyProvider;

}  // namespace ostrel::vpn
