#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/vpn_config_diagnostics.h"
#include "features/vpn/application/vpn_probes.h"
#include "features/vpn/presentation/vpn_navigation.h"
#include "ui/ostrel/keyed_rows.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ostrel::vpn {

class V2rayEngine;

// The home screen's reconnect count, apart from the diagnostics screen's; nothing raises either.
extern const core::StateProvider<int> vpnHomeReconnectCountProvider;

// Puts a panel's value on the clipboard; an empty one copies nothing (false), and then the
// panel shows no toast either.
bool copyDiagnosticText(const QString &value);

// The live diagnostics card: the system probe at once and every 10 s while shown (once at a
// time), its rows and the reconnect count. The home card is told whether the tunnel is
// connected; the diagnostics screen's card follows the engine itself.
class VpnLiveDiagModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY changed)
    Q_PROPERTY(QString probeText READ probeText NOTIFY changed)
    Q_PROPERTY(QString publicIp READ publicIp NOTIFY changed)
    Q_PROPERTY(QString hevPackets READ hevPackets NOTIFY changed)
    Q_PROPERTY(int reconnectCount READ reconnectCount NOTIFY changed)

public:
    enum class Place { home, diagnostics };
    static constexpr std::chrono::milliseconds kProbeEvery{10000};

    VpnLiveDiagModel(core::ProviderContainer &container, Place place, QObject *parent = nullptr);

    bool connected() const { return m_connected; }
    // Home only: the home screen's view of the tunnel; a change probes again at once.
    void setConnected(bool connected);
    QString probeText() const { return m_probeText; }
    QString publicIp() const { return m_publicIp; }
    QString hevPackets() const;
    int reconnectCount() const;

    Q_INVOKABLE void resetReconnect();
    QCoro::Task<> probe();

signals:
    void changed();

private:
    void restartSchedule();

    core::ProviderContainer &m_container;
    Place m_place;
    std::shared_ptr<EngineClock> m_clock;
    bool m_connected = false;
    QString m_probeText = QStringLiteral("\u2026");
    QString m_publicIp = QStringLiteral("\u2026");
    bool m_inFlight = false;
    QString m_lastAddress;
    bool m_loggedOnce = false;
    std::unique_ptr<EngineTimer> m_timer;
    std::vector<core::Subscription> m_watches;
};

// The core probe panel: RUN asks the native probe channel for the core's version.
class VpnXRayProbeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString result READ result NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    // "muted" while running, "danger" for a failure, else "ink".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)

public:
    explicit VpnXRayProbeModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString result() const { return m_result; }
    bool running() const { return m_running; }
    QString tone() const;
    Q_INVOKABLE void run();
    QCoro::Task<> check();

signals:
    void changed();

private:
    core::ProviderContainer &m_container;
    QString m_result = QStringLiteral("Tap RUN to check Runner-linked XRay.");
    bool m_running = false;
    bool m_failed = false;
};

// CURRENT NODE: which server the VPN would dial now, with redacted copies.
class VpnCurrentNodeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(QVariantMap labelRow READ labelRow NOTIFY changed)
    Q_PROPERTY(QVariantMap uriRow READ uriRow NOTIFY changed)
    Q_PROPERTY(bool canCopyXray READ canCopyXray NOTIFY changed)
    Q_PROPERTY(bool showsServiceNote READ showsServiceNote NOTIFY changed)

public:
    explicit VpnCurrentNodeModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString link() const;
    QString label() const;  // "—" when nothing names the node
    QString source() const;
    bool selected() const { return !link().isEmpty(); }
    QVariantMap labelRow() const;
    QVariantMap uriRow() const;
    bool canCopyXray() const { return selected(); }
    bool showsServiceNote() const;
    QString summary() const;

    Q_INVOKABLE void copyLabel();
    Q_INVOKABLE void copyUri();
    Q_INVOKABLE void copySummary();
    Q_INVOKABLE void copyXrayJson();

signals:
    void changed();
    void toast(const QString &message, const QString &kind, int durationMs);

private:
    core::ProviderContainer &m_container;
    std::vector<core::Subscription> m_watches;
};

// AUTH TOKEN: whether a session exists, its tokens only in redacted form.
class VpnAuthTokenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QVariantMap accessRow READ accessRow NOTIFY changed)
    Q_PROPERTY(QVariantMap refreshRow READ refreshRow NOTIFY changed)

public:
    explicit VpnAuthTokenModel(core::ProviderContainer &container, QObject *parent = nullptr);

    bool signedIn() const;
    QVariantMap accessRow() const;
    QVariantMap refreshRow() const;
    Q_INVOKABLE void copyAccess();
    Q_INVOKABLE void copyRefresh();

signals:
    void changed();
    void toast(const QString &message, const QString &kind, int durationMs);

private:
    std::optional<QString> token(bool access) const;

    core::ProviderContainer &m_container;
    std::vector<core::Subscription> m_watches;
};

// A row of REMOTE CONFIG's report for its list view: a subscription's head (its title and
// status, whether its fetch failed or it has no nodes) or one of its nodes.
struct VpnReportRow {
    enum Role {
        KeyRole = Qt::UserRole + 1,
        IsNodeRole,
        TitleRole,
        StatusRole,
        FailedRole,
        EmptyRole,
        IndexRole,
        HeadRole,
        RemarkRole,
        ErrorRole,
        CanTestRole,
    };

    QString key;  // "sub:<id>" or "node:<subscription id>:<index>"
    bool isNode = false;
    QString title;
    QString status;
    bool failed = false;
    bool empty = false;
    int index = 0;  // a node's, from 1
    QString head;
    QString remark;
    QString error;
    bool canTest = false;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
    bool operator==(const VpnReportRow &) const = default;
};

// REMOTE CONFIG and TARGET SUBLINK NODE: a report loaded by its provider, the last settled
// report or failure kept while it reloads.
class VpnReportPanelModel : public QObject {
    Q_OBJECT
    // "loading" (first load), "failed" or "loaded".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    // Loaded REMOTE CONFIG: the summary row, then per subscription its head and its nodes
    // (VpnReportRow's roles), none unless loaded.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString parseStatus READ parseStatus NOTIFY changed)
    Q_PROPERTY(bool parseOk READ parseOk NOTIFY changed)
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    // Loaded TARGET SUBLINK NODE.
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY changed)
    Q_PROPERTY(QString targetRemark READ targetRemark NOTIFY changed)
    Q_PROPERTY(QVariantMap match READ match NOTIFY changed)

public:
    enum class Report { remoteConfig, targetNode };

    VpnReportPanelModel(core::ProviderContainer &container, Report report, QObject *parent = nullptr);

    QString state() const;
    QString failure() const;
    QString summary() const;
    QString parseStatus() const;
    bool parseOk() const;
    ui::KeyedRows<VpnReportRow> *rows() { return &m_rows; }
    QString targetLine() const;
    QString targetRemark() const;
    QVariantMap match() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void copySafe();
    // REMOTE CONFIG's TEST of one node (by its index from 1): logged, then dialled.
    Q_INVOKABLE void test(int index);
    Q_INVOKABLE void copyMatchUri();
    Q_INVOKABLE void copyMatchVmessJson();
    Q_INVOKABLE void copyMatchXrayJson();

signals:
    void changed();
    void toast(const QString &message, const QString &kind, int durationMs);

private:
    const VpnSublinkNodeDiagnosticCandidate *matched() const;
    void syncRows();

    core::ProviderContainer &m_container;
    Report m_report;
    std::optional<VpnConfigDiagnosticsReport> m_config;
    std::optional<VpnSublinkNodeDiagnosticReport> m_target;
    std::exception_ptr m_error;
    core::Subscription m_watch;
    ui::KeyedRows<VpnReportRow> m_rows;
};

// The developer quick-link screen: the built-in test links parsed once, a flat graph every
// 600 ms and a restart that only resets the status, since nothing is dialled here.
class DevQuickVmessModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QList<qreal> downloadSamples READ downloadSamples NOTIFY changed)
    Q_PROPERTY(QList<qreal> uploadSamples READ uploadSamples NOTIFY changed)
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)

public:
    static constexpr std::chrono::milliseconds kTick{600};

    DevQuickVmessModel(core::ProviderContainer &container, QStringList testLinks, QObject *parent = nullptr);

    QString status() const { return m_status; }
    bool connected() const { return m_connected; }
    QList<qreal> downloadSamples() const { return m_down; }
    QList<qreal> uploadSamples() const { return m_up; }
    int rowCount() const { return int(m_rows.size()); }
    // Each row: none when its link parsed, else the format error.
    const std::vector<std::optional<QString>> &rows() const { return m_rows; }

    Q_INVOKABLE void restart();

signals:
    void changed();

private:
    std::vector<std::optional<QString>> m_rows;
    bool m_connected = false;
    QString m_status = QStringLiteral("Initialising\u2026");
    QList<qreal> m_down;
    QList<qreal> m_up;
    std::unique_ptr<EngineTimer> m_ticker;
};

// The diagnostics page: its back action and the node-API panel, whose build settings are
// empty in this build.
class VpnDiagnosticsScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString nodeApiMissing READ nodeApiMissing CONSTANT)
    Q_PROPERTY(QString nodeApiNote READ nodeApiNote CONSTANT)

public:
    VpnDiagnosticsScreenModel(VpnNavigation navigation, bool nodeApiTokenSet, QObject *parent = nullptr);

    QString nodeApiMissing() const;
    QString nodeApiNote() const;
    Q_INVOKABLE void back();

private:
    VpnNavigation m_navigation;
    bool m_tokenSet = false;
};

}  // namespace ostrel::vpn
