#include "features/vpn/presentation/vpn_diagnostics_models.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/vpn_log_buffer.h"
#include "features/vpn/application/xray_share_link.h"
#include "core/platform/method_channel.h"
#include "vpn_errors.h"
#include "vpn_uri.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ostrel::vpn {

const core::StateProvider<int> vpnHomeReconnectCountProvider{"vpnHomeReconnectCountProvider",
                                                             [](core::Ref &) { return 0; }};

namespace {

const QString kDash = QStringLiteral("\u2014");

// What a shown error says: its type name and text.
QString typeAndText(const std::exception_ptr &error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return exceptionTypeName(error) + QStringLiteral(": ") + text;
}

// A row of a token-like value: "—" when absent, nothing when empty, the value (redacted when
// asked) otherwise; COPY is active only for a value.
QVariantMap tokenRow(const std::optional<QString> &value, bool redact)
{
    const bool present = value && !value->isEmpty();
    const QString text = !value ? kDash : !present ? QString() : redact ? redactedSecret(*value) : *value;
    return {{QStringLiteral("text"), text}, {QStringLiteral("absent"), !value.has_value()}, {QStringLiteral("copyable"), present}};
}

// "#3 vmess vmess_ws host:443", the head line of a node.
QString nodeHeadLine(const VpnConfigDiagnosticNode &node)
{
    return QStringLiteral("#%1 %2 %3 %4")
        .arg(node.index)
        .arg(node.scheme, node.protocol.value_or(QStringLiteral("-")),
             node.host.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1:%2").arg(node.host).arg(node.port));
}

QString shortSubId(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("none");
    return id.size() > 4 ? QStringLiteral("\u2026") + id.right(4) : id;
}

}  // namespace

bool copyDiagnosticText(const QString &value)
{
    if (value.isEmpty())
        return false;
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(value);
    return true;
}

// ---- live card

VpnLiveDiagModel::VpnLiveDiagModel(core::ProviderContainer &container, Place place, QObject *parent)
    : QObject(parent), m_container(container), m_place(place), m_clock(container.read(vpnEngineClockProvider))
{
    const auto &counter = m_place == Place::home ? vpnHomeReconnectCountProvider : vpnReconnectCountProvider;
    m_watches.push_back(container.listen(counter, [this](int) { emit changed(); }));
    if (m_place == Place::diagnostics) {
        m_connected = container.read(engineSnapshotProvider).stage == EngineStage::connected;
        m_watches.push_back(container.listen(engineSnapshotProvider, [this](const EngineSnapshot &snapshot) {
            const bool connected = snapshot.stage == EngineStage::connected;
            if (connected != m_connected) {
                m_connected = connected;
                restartSchedule();
            }
            emit changed();
        }));
    }
    restartSchedule();
}

void VpnLiveDiagModel::setConnected(bool connected)
{
    if (m_place != Place::home || connected == m_connected)
        return;
    m_connected = connected;
    restartSchedule();
    emit changed();
}

void VpnLiveDiagModel::restartSchedule()
{
    m_timer.reset();
    probe();
    m_timer = m_clock->start(kProbeEvery, true, [this] { probe(); });
}

QString VpnLiveDiagModel::hevPackets() const
{
    const auto packets = m_container.read(engineSnapshotProvider).hevPackets;
    return QStringLiteral("%1/%2").arg(packets.first).arg(packets.second);
}

int VpnLiveDiagModel::reconnectCount() const
{
    return m_container.read(m_place == Place::home ? vpnHomeReconnectCountProvider : vpnReconnectCountProvider);
}

void VpnLiveDiagModel::resetReconnect()
{
    m_container.set(m_place == Place::home ? vpnHomeReconnectCountProvider : vpnReconnectCountProvider, 0);
}

QCoro::Task<> VpnLiveDiagModel::probe()
{
    if (m_inFlight)
        co_return;
    if (!m_connected) {
        m_probeText = QStringLiteral("OFF");
        m_publicIp = kDash;
        emit changed();
        co_return;
    }
    m_inFlight = true;
    QPointer<VpnLiveDiagModel> self(this);
    // The log outlives the card: a probe that ends after the card went still writes to it.
    const std::shared_ptr<VpnLogBuffer> log = m_container.read(vpnLogProvider);
    const auto probing = m_container.read(vpnSystemProbeProvider);
    std::exception_ptr failure;
    std::optional<VpnSystemProbeReport> report;
    try {
        QCoro::Task<VpnSystemProbeReport> running = probing();
        report = co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        if (report)
            log->add(report->logLine());
        co_return;
    }
    if (report) {
        m_probeText = report->connectivity.ok ? report->connectivity.value : QStringLiteral("optional miss");
        m_publicIp = report->egressIp.value;
        const bool quiet = m_loggedOnce && report->dns.ok && report->directIp.ok && report->egressIp.ok &&
                           report->egressIp.value == m_lastAddress;
        if (!quiet) {
            log->add(report->logLine());
            m_loggedOnce = true;
        }
        if (report->egressIp.value != QLatin1String("FAIL"))
            m_lastAddress = report->egressIp.value;
    } else {
        m_probeText = QStringLiteral("FAIL");
        m_publicIp = kDash;
        log->add(QStringLiteral("probe  source=system  hev_packets=%1  error=%2")
                     .arg(hevPackets(), compactVpnProbeError(failure)));
    }
    m_inFlight = false;
    emit changed();
}

// ---- core probe

VpnXRayProbeModel::VpnXRayProbeModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
}

QString VpnXRayProbeModel::tone() const
{
    if (m_running)
        return QStringLiteral("muted");
    // A failed check is shown as one whatever its words; the words catch a native side that
    // answers with an error text.
    const bool failed = m_failed || m_result.contains(QLatin1String("Exception")) ||
                        m_result.contains(QLatin1String("unavailable")) || m_result.startsWith(QLatin1String("xray_"));
    return failed ? QStringLiteral("danger") : QStringLiteral("ink");
}

void VpnXRayProbeModel::run() { check(); }

QCoro::Task<> VpnXRayProbeModel::check()
{
    if (m_running)
        co_return;
    m_running = true;
    m_result = QStringLiteral("Checking\u2026");
    emit changed();
    QPointer<VpnXRayProbeModel> self(this);
    const std::shared_ptr<VpnLogBuffer> log = m_container.read(vpnLogProvider);
    QString result;
    bool failed = true;
    try {
        QCoro::Task<QString> asking = XRayProbe::version();
        const QString version = co_await std::move(asking);
        result = version.isEmpty() ? QStringLiteral("Loaded, but version is empty.") : version;
        failed = false;
        log->add(QStringLiteral("xray probe OK: ") + result);
    } catch (const platform::MethodChannelError &error) {
        // A handler's own refusal carries a code; a missing handler is shown as any error.
        if (error.isNotAvailable()) {
            result = typeAndText(std::current_exception());
        } else {
            const QString message = QString::fromUtf8(error.what());
            result = error.code() + QStringLiteral(": ") + (message.isEmpty() ? QStringLiteral("-") : message);
        }
        log->add(QStringLiteral("xray probe FAIL: ") + result);
    } catch (...) {
        result = typeAndText(std::current_exception());
        log->add(QStringLiteral("xray probe FAIL: ") + result);
    }
    if (!self)
        co_return;
    m_result = result;
    m_failed = failed;
    m_running = false;
    emit changed();
}

// ---- current node

VpnCurrentNodeModel::VpnCurrentNodeModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    const auto rebuild = [this](const auto &) { emit changed(); };
    m_watches.push_back(container.listen(activeSublinkServerProvider, rebuild));
    m_watches.push_back(container.listen(activeDevServerProvider, rebuild));
    m_watches.push_back(container.listen(activeServiceProvider, rebuild));
}

QString VpnCurrentNodeModel::link() const
{
    if (const auto server = m_container.read(activeSublinkServerProvider))
        return server->rawUri;
    if (const auto dev = m_container.read(activeDevServerProvider))
        return dev->rawUri;
    return QString();
}

QString VpnCurrentNodeModel::label() const
{
    if (const auto server = m_container.read(activeSublinkServerProvider))
        return server->remark;
    if (const auto dev = m_container.read(activeDevServerProvider))
        return dev->label;
    if (const auto service = m_container.read(activeServiceProvider))
        return service->label;
    return kDash;
}

QString VpnCurrentNodeModel::source() const
{
    if (selected())
        return QStringLiteral("SELECTED");
    return m_container.read(activeServiceProvider) ? QStringLiteral("SERVICE PICK") : QStringLiteral("NO NODE");
}

QVariantMap VpnCurrentNodeModel::labelRow() const
{
    const QString shown = label();
    return tokenRow(shown == kDash ? std::nullopt : std::optional<QString>(shown), false);
}

QVariantMap VpnCurrentNodeModel::uriRow() const
{
    const QString raw = link();
    return tokenRow(raw.isEmpty() ? std::nullopt : std::optional<QString>(raw), true);
}

bool VpnCurrentNodeModel::showsServiceNote() const { return !selected() && m_container.read(activeServiceProvider); }

QString VpnCurrentNodeModel::summary() const
{
    QStringList lines{QStringLiteral("source=") + source(), QStringLiteral("label=") + label()};
    if (selected())
        lines.append(QStringLiteral("uri=") + redactedSecret(link()));
    if (const auto service = m_container.read(activeServiceProvider))
        lines.append(QStringLiteral("service=") + service->label);
    return lines.join(u'\n');
}

void VpnCurrentNodeModel::copyLabel()
{
    const QString shown = label();
    if (shown != kDash && copyDiagnosticText(shown))
        emit toast(QStringLiteral("Node label copied"), QStringLiteral("success"), 1000);
}

void VpnCurrentNodeModel::copyUri()
{
    if (copyDiagnosticText(redactedSecret(link())))
        emit toast(QStringLiteral("Node URI copied"), QStringLiteral("success"), 1000);
}

void VpnCurrentNodeModel::copySummary()
{
    if (copyDiagnosticText(summary()))
        emit toast(QStringLiteral("Node summary copied"), QStringLiteral("success"), 1000);
}

void VpnCurrentNodeModel::copyXrayJson()
{
    QString config;
    try {
        config = redactXrayCredentials(xrayClientConfigFromLink(link()));
    } catch (...) {
        emit toast(QStringLiteral("XRay JSON failed: ") + exceptionTypeName(std::current_exception()), QStringLiteral("error"), 2000);
        return;
    }
    if (copyDiagnosticText(config))
        emit toast(QStringLiteral("XRay config JSON copied"), QStringLiteral("success"), 1000);
}

// ---- auth token

VpnAuthTokenModel::VpnAuthTokenModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    m_watches.push_back(container.listen(magicLinkSessionAccessToken, [this](const auto &) { emit changed(); }));
}

std::optional<QString> VpnAuthTokenModel::token(bool access) const
{
    const auto &bundle = m_container.read(auth::magicLinkSessionProvider)->bundle();
    if (!bundle)
        return std::nullopt;
    return access ? bundle->tokens.accessToken : bundle->tokens.refreshToken;
}

bool VpnAuthTokenModel::signedIn() const
{
    const auto access = token(true);
    return access && !access->isEmpty();
}

QVariantMap VpnAuthTokenModel::accessRow() const { return tokenRow(token(true), true); }
QVariantMap VpnAuthTokenModel::refreshRow() const { return tokenRow(token(false), true); }

void VpnAuthTokenModel::copyAccess()
{
    if (copyDiagnosticText(redactedSecret(token(true).value_or(QString()))))
        emit toast(QStringLiteral("Access token copied"), QStringLiteral("success"), 1000);
}

void VpnAuthTokenModel::copyRefresh()
{
    if (copyDiagnosticText(redactedSecret(token(false).value_or(QString()))))
        emit toast(QStringLiteral("Refresh token copied"), QStringLiteral("success"), 1000);
}

// ---- report panels

VpnReportPanelModel::VpnReportPanelModel(core::ProviderContainer &container, Report report, QObject *parent)
    : QObject(parent), m_container(container), m_report(report)
{
    const auto settle = [this](const auto &value) {
        // A reload keeps the last report or failure on screen until it settles.
        if (value.isLoading())
            return;
        m_error = value.hasError() ? value.error() : nullptr;
        if (!m_error) {
            using Value = std::decay_t<decltype(value.value())>;
            if constexpr (std::is_same_v<Value, VpnConfigDiagnosticsReport>)
                m_config = value.value();
            else
                m_target = value.value();
        }
        syncRows();
        emit changed();
    };
    if (m_report == Report::remoteConfig) {
        m_watch = container.listen(vpnConfigDiagnosticsProvider, settle);
        settle(container.read(vpnConfigDiagnosticsProvider));
    } else {
        m_watch = container.listen(vpnTargetSublinkNodeDiagnosticProvider, settle);
        settle(container.read(vpnTargetSublinkNodeDiagnosticProvider));
    }
}

QString VpnReportPanelModel::state() const
{
    if (m_error)
        return QStringLiteral("failed");
    const bool loaded = m_report == Report::remoteConfig ? m_config.has_value() : m_target.has_value();
    return loaded ? QStringLiteral("loaded") : QStringLiteral("loading");
}

QString VpnReportPanelModel::failure() const
{
    return m_error ? QStringLiteral("Fetch failed: ") + exceptionTypeName(m_error) : QString();
}

QString VpnReportPanelModel::summary() const
{
    if (!m_config)
        return QString();
    return QStringLiteral("subs %1  nodes %2").arg(m_config->subscriptions.size()).arg(m_config->totalNodes());
}

bool VpnReportPanelModel::parseOk() const { return !m_config || m_config->parseFailures() == 0; }

QString VpnReportPanelModel::parseStatus() const
{
    return parseOk() ? QStringLiteral("PARSE OK") : QStringLiteral("PARSE FAIL %1").arg(m_config->parseFailures());
}

void VpnReportPanelModel::syncRows()
{
    QList<VpnReportRow> rows;
    if (m_config && !m_error) {
        for (const VpnConfigDiagnosticSubscription &sub : m_config->subscriptions) {
            const QString shortId = shortSubId(sub.subId);
            VpnReportRow head;
            head.key = QStringLiteral("sub:") + sub.subId;
            head.title = sub.name.value_or(QStringLiteral("Subscription ") + shortId) + QStringLiteral("  sub=") + shortId;
            head.status = QStringLiteral("sub_enabled=%1 expired=%2 ")
                              .arg(sub.enabled ? QStringLiteral("true") : QStringLiteral("false"),
                                   sub.expired ? QStringLiteral("true") : QStringLiteral("false"));
            if (sub.error) {
                head.status += QStringLiteral("fetch=") + *sub.error;
            } else {
                head.status += QStringLiteral("enabled=%1 count=%2")
                                   .arg(sub.configEnabled ? (*sub.configEnabled ? QStringLiteral("true") : QStringLiteral("false"))
                                                          : QStringLiteral("null"),
                                        sub.count ? QString::number(*sub.count) : QStringLiteral("null"));
            }
            head.failed = sub.error.has_value();
            head.empty = sub.nodes.isEmpty() && !sub.error;
            rows.append(head);
            for (const VpnConfigDiagnosticNode &node : sub.nodes) {
                VpnReportRow row;
                row.key = QStringLiteral("node:%1:%2").arg(sub.subId).arg(node.index);
                row.isNode = true;
                row.index = node.index;
                row.head = nodeHeadLine(node);
                row.remark = node.remark;
                row.error = node.error.value_or(QString());
                row.canTest = node.canTest();
                rows.append(row);
            }
        }
    }
    m_rows.update(std::move(rows));
}

QVariant VpnReportRow::value(int role) const
{
    switch (role) {
    case KeyRole:
        return key;
    case IsNodeRole:
        return isNode;
    case TitleRole:
        return title;
    case StatusRole:
        return status;
    case FailedRole:
        return failed;
    case EmptyRole:
        return empty;
    case IndexRole:
        return index;
    case HeadRole:
        return head;
    case RemarkRole:
        return remark;
    case ErrorRole:
        return error;
    case CanTestRole:
        return canTest;
    default:
        return {};
    }
}

QHash<int, QByteArray> VpnReportRow::roleNames()
{
    return {{KeyRole, "key"},       {IsNodeRole, "isNode"}, {TitleRole, "title"},         {StatusRole, "status"},
            {FailedRole, "failed"}, {EmptyRole, "empty"},   {IndexRole, "nodeIndex"},     {HeadRole, "head"},
            {RemarkRole, "remark"}, {ErrorRole, "error"},   {CanTestRole, "canTest"}};
}

QString VpnReportPanelModel::targetLine() const
{
    if (!m_target)
        return QString();
    return QStringLiteral("service_id=%1 lines=%2").arg(m_target->serviceId).arg(m_target->lineCount);
}

QString VpnReportPanelModel::targetRemark() const { return m_target ? m_target->target : QString(); }

const VpnSublinkNodeDiagnosticCandidate *VpnReportPanelModel::matched() const
{
    if (!m_target || !m_target->match || *m_target->match < 0 || *m_target->match >= m_target->candidates.size())
        return nullptr;
    return &m_target->candidates.at(*m_target->match);
}

QVariantMap VpnReportPanelModel::match() const
{
    const auto *candidate = matched();
    if (!candidate)
        return {};
    return {{QStringLiteral("head"), nodeHeadLine(candidate->node)},
            {QStringLiteral("summary"), candidate->node.summary},
            {QStringLiteral("hasVmessJson"), candidate->hasVmessJson()}};
}

void VpnReportPanelModel::reload()
{
    if (m_report == Report::remoteConfig)
        m_container.invalidate(vpnConfigDiagnosticsProvider);
    else
        m_container.invalidate(vpnTargetSublinkNodeDiagnosticProvider);
}

void VpnReportPanelModel::copySafe()
{
    const bool config = m_report == Report::remoteConfig;
    const QString text = config ? (m_config ? m_config->asSafeText() : QString()) : (m_target ? m_target->asSafeText() : QString());
    if (copyDiagnosticText(text))
        emit toast(config ? QStringLiteral("VPN config summary copied") : QStringLiteral("Target node summary copied"),
                   QStringLiteral("success"), 1000);
}

void VpnReportPanelModel::test(int index)
{
    if (!m_config)
        return;
    for (const VpnConfigDiagnosticSubscription &sub : m_config->subscriptions) {
        for (const VpnConfigDiagnosticNode &node : sub.nodes) {
            if (node.index != index || !node.canTest())
                continue;
            m_container.read(vpnLogProvider)->add(QStringLiteral("manual test node #%1 %2").arg(node.index).arg(node.summary));
            // The engine reports the outcome; each tap starts its own switch.
            [](std::shared_ptr<V2rayEngine> engine, QString raw, QString label) -> QCoro::Task<> {
                try {
                    QCoro::Task<> switching = engine->switchServer(raw, label);
                    co_await std::move(switching);
                } catch (...) {
                }
            }(m_container.read(v2rayEngineProvider), node.raw, node.label());
            return;
        }
    }
}

void VpnReportPanelModel::copyMatchUri()
{
    if (const auto *candidate = matched(); candidate && copyDiagnosticText(redactedSecret(candidate->node.raw)))
        emit toast(QStringLiteral("Target node URI copied"), QStringLiteral("success"), 1000);
}

void VpnReportPanelModel::copyMatchVmessJson()
{
    // The report's vmess JSON already carries its id cut to the last four characters.
    if (const auto *candidate = matched(); candidate && candidate->hasVmessJson() &&
                                           copyDiagnosticText(*candidate->vmessJson))
        emit toast(QStringLiteral("VMess JSON copied"), QStringLiteral("success"), 1000);
}

void VpnReportPanelModel::copyMatchXrayJson()
{
    const auto *candidate = matched();
    if (!candidate)
        return;
    QString config;
    try {
        config = redactXrayCredentials(xrayClientConfigFromLink(candidate->node.raw));
    } catch (...) {
        emit toast(QStringLiteral("XRay JSON failed: ") + exceptionTypeName(std::current_exception()), QStringLiteral("error"), 2000);
        return;
    }
    if (copyDiagnosticText(config))
        emit toast(QStringLiteral("XRay config JSON copied"), QStringLiteral("success"), 1000);
}

// ---- quick link

DevQuickVmessModel::DevQuickVmessModel(core::ProviderContainer &container, QStringList testLinks, QObject *parent)
    : QObject(parent), m_down(40, 0.0), m_up(40, 0.0)
{
    for (const QString &link : testLinks) {
        try {
            VmessConfig::parse(link);
            m_rows.push_back(std::nullopt);
        } catch (const FormatError &error) {
            m_rows.push_back(QString::fromUtf8(error.what()));
        }
    }
    m_status = QStringLiteral("windows \u00b7 parse-only");
    m_ticker = container.read(vpnEngineClockProvider)->start(kTick, true, [this] {
        m_down.fill(0.0);
        m_up.fill(0.0);
        emit changed();
    });
}

void DevQuickVmessModel::restart()
{
    // Nothing runs on this platform, so the quiet stop has nothing to stop.
    m_connected = false;
    m_status = QStringLiteral("Restarting\u2026");
    emit changed();
}

// ---- screen

VpnDiagnosticsScreenModel::VpnDiagnosticsScreenModel(VpnNavigation navigation, bool nodeApiTokenSet, QObject *parent)
    : QObject(parent), m_navigation(std::move(navigation)), m_tokenSet(nodeApiTokenSet)
{
}

QString VpnDiagnosticsScreenModel::nodeApiMissing() const
{
    return m_tokenSet ? QStringLiteral("missing OSTREL_V2RAYSOCKS_NODE_ID") : QStringLiteral("missing OSTREL_V2RAYSOCKS_TOKEN");
}

QString VpnDiagnosticsScreenModel::nodeApiNote() const
{
    return QStringLiteral("Set OSTREL_V2RAYSOCKS_TOKEN and OSTREL_V2RAYSOCKS_NODE_ID. Default node_type is v2ray.");
}

void VpnDiagnosticsScreenModel::back()
{
    if (m_navigation.canPop && m_navigation.canPop())
        m_navigation.pop();
    else if (m_navigation.go)
        m_navigation.go(QStringLiteral("/settings"));
}

}  // namespace ostrel::vpn
