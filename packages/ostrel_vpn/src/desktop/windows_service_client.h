#pragma once

#include "isolate_pipe_transport.h"
#include "service_health.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::vpn {

inline constexpr int kServiceProtocolVersion = 3;
inline constexpr int kDefaultMaxFrameBytes = 65536;

// The address the service's core probes through the tunnel: answers 204 with an empty body.
inline constexpr const char *kConnectivityCheckUrl = "https://connectivitycheck.gstatic.com/generate_204";

// kConnectivityCheckUrl; developer builds and tests may name a loopback http address instead
// in the environment variable OSTREL_CONNECTIVITY_CHECK_URL (the tunnel-core stand-in speaks
// no TLS and reaches no internet).
QString connectivityCheckUrl();

// The app's side of the service pipe protocol: one request frame per command, the reply's
// data or a VpnServiceException. Replies that are not valid JSON objects of the reply shape
// throw ostrel::api::JsonReadError. Made with create(); every call keeps the client alive
// until it ends. UI-thread only.
class OstrelVpnServiceClient : public std::enable_shared_from_this<OstrelVpnServiceClient> {
public:
    static std::shared_ptr<OstrelVpnServiceClient> create(std::unique_ptr<PipeTransport> transport);

    // The protocol version (3); records the capabilities and the frame ceiling.
    QCoro::Task<int> handshake();
    QCoro::Task<> connect(QString configText, QString sessionId);
    // The commands on a tunnel name the session they are for, and the service refuses them
    // for any other session's tunnel; without one they act on whatever tunnel runs.
    QCoro::Task<> reload(QString configText, QString sessionId = {});
    QCoro::Task<> disconnect(QString sessionId = {});
    QCoro::Task<ServiceHealth> health();
    QCoro::Task<bool> ready();
    // The HTTP status of the core's delay test through the tunnel; 0 when it has none.
    QCoro::Task<qint64> probe(qint64 timeoutMs);
    // The core's reply text.
    QCoro::Task<QString> speedLimits(Json payload, QString sessionId = {});
    QCoro::Task<Json> connections(QString sessionId = {});

    bool supportsReload() const { return capabilities_.contains(QStringLiteral("reload")); }
    const QSet<QString> &capabilities() const { return capabilities_; }
    int maxFrameBytes() const { return maxFrameBytes_; }
    void dispose();

    // One command: its reply's data (an empty object when it has none).
    QCoro::Task<Json> call(QString command, std::optional<Json> params = std::nullopt);

private:
    explicit OstrelVpnServiceClient(std::unique_ptr<PipeTransport> transport);

    std::unique_ptr<PipeTransport> transport_;
    quint64 requestCounter_ = 0;
    QSet<QString> capabilities_;
    int maxFrameBytes_ = kDefaultMaxFrameBytes;
};

// A request frame: the 4-byte little-endian length and the payload.
PipeBytes encodeFrame(const std::string &payload);
// The reply's data, or the VpnServiceException it carries.
Json decodeReplyFrame(const PipeBytes &frame);

}  // namespace ostrel::vpn
