#pragma once

#include "core/providers/providers.h"
#include "vpn_uri.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::vpn {

// One server link of a configuration, described without its credentials. `raw` is for the
// manual test only and never appears in a safe text.
struct VpnConfigDiagnosticNode {
    int index = 0;  // from 1
    QString raw;
    QString scheme;  // "unknown" when the link is no URI
    QString remark;  // empty when parsing failed
    QString host;
    int port = 0;
    std::optional<QString> protocol;
    QString summary;
    std::optional<QString> error;

    bool canTest() const { return !error && !raw.isEmpty(); }
    QString label() const;
};

struct VpnConfigDiagnosticSubscription {
    QString subId;
    std::optional<QString> name;
    bool enabled = false;
    bool expired = false;
    std::optional<bool> configEnabled;  // none without a fetched configuration
    std::optional<qint64> count;
    QList<VpnConfigDiagnosticNode> nodes;
    std::optional<QString> error;  // why no configuration was fetched
};

struct VpnConfigDiagnosticsReport {
    QList<VpnConfigDiagnosticSubscription> subscriptions;

    int totalNodes() const;
    int parseFailures() const;
    QString asSafeText() const;
};

struct VpnSublinkNodeDiagnosticCandidate {
    VpnConfigDiagnosticNode node;  // a failed line takes its fragment as written for remark
    std::optional<QString> vmessJson;

    bool hasVmessJson() const { return vmessJson && !vmessJson->isEmpty(); }
};

struct VpnSublinkNodeDiagnosticReport {
    qint64 serviceId = 0;
    QString target;
    int lineCount = 0;
    QList<VpnSublinkNodeDiagnosticCandidate> candidates;
    std::optional<int> match;  // index into candidates

    QString asSafeText() const;
};

// The diagnostics' protocol word: "vmess_grpc", "vmess_ws", "vless", ... ("ss" is "shadowsocks").
QString diagnosticProtocolWord(VpnProtocolKind kind);
// The link by the presence of its parts, and with a parse result by the profile's fields;
// never a user id, password or key.
QString vpnRemoteNodeSummary(const QString &link, const std::optional<ParsedVpnUri> &parsed);
QString safeQueryValue(const QString &link, const QString &key);
// "…" and the last four characters; the text itself up to four; "none" when empty.
QString lastFour(const QString &text);
QString normalizeRemark(const QString &text);
// The vmess link's JSON, indented, its "id" cut to the last four characters; none on failure.
std::optional<QString> decodeVmessJson(const QString &link);
// The node of one link; `fragmentRemark` gives a failed line the fragment as written.
VpnConfigDiagnosticNode vpnDiagnosticNode(int index, const QString &link, bool fragmentRemark = false);
// Whether a candidate's remark matches the target: an empty remark never does.
bool vpnRemarkMatchesTarget(const QString &remark, const QString &target);

// The service and the remark the target-server diagnostic looks for: the developers' own test
// server, build settings.
struct VpnDiagnosticTarget {
    qint64 serviceId = 0;
    QString remark;
};
extern const core::Provider<VpnDiagnosticTarget> vpnDiagnosticTargetProvider;

// Every subscription's configuration, per watch of the diagnostics screen.
extern const core::AsyncProvider<VpnConfigDiagnosticsReport> vpnConfigDiagnosticsProvider;
// The link lines of the diagnostic service's body, looking for the target remark.
extern const core::AsyncProvider<VpnSublinkNodeDiagnosticReport> vpnTargetSublinkNodeDiagnosticProvider;

}  // namespace ostrel::vpn
