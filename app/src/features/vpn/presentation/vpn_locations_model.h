#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/presentation/vpn_connect_flows.h"
#include "features/vpn/presentation/vpn_locations_views.h"
#include "features/vpn/presentation/vpn_navigation.h"
#include "ui/ostrel/keyed_rows.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace ostrel::vpn {

// "/vpn/locations": where the user chooses the server. A choice records itself and, while the
// tunnel is live, switches it; it never starts a connection. The service list retries 3 s
// after a failure (not after 451); the latencies are measured again when older than 60 s.
class VpnLocationsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap testSpeed READ testSpeed NOTIFY changed)
    Q_PROPERTY(bool disconnectToTest READ disconnectToTest NOTIFY changed)
    Q_PROPERTY(QVariantMap tile READ tile NOTIFY changed)
    // The sections below the tile as one list (OstrelMapRow maps, each with its `kind`: a
    // section's "header", a box's "message", "loading" or "error", a server of "dev", "local",
    // "byo" or "me", and the own servers' "hint"; `first` and `last` draw a box's top and
    // bottom), changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rows CONSTANT)
    // The page, for its toasts and confirmations.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kRetry{3000};
    static constexpr std::chrono::seconds kLatencyMaxAge{60};

    VpnLocationsModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent = nullptr);
    ~VpnLocationsModel() override;

    QVariantMap texts() const;
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    bool signedIn() const;
    bool refreshing() const { return m_refreshing; }
    QVariantMap testSpeed() const;
    bool disconnectToTest() const;
    QVariantMap tile() const;
    // Each section's header, count and state; its rows are in rows().
    QVariantMap devSection() const;
    QVariantMap localSection() const;
    QVariantMap byoSection() const;
    QVariantMap meSection() const;
    ui::KeyedRows<ui::OstrelMapRow> *rows() { return &m_rows; }
    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);

    bool retryArmed() const { return m_retry && m_retry->active(); }
    int filterRuns() const { return m_meFilter.runs(); }
    // Tests answer the confirmation in place of a dialog.
    void setConfirm(std::function<QCoro::Task<bool>(QString, QString, QString, QString)> confirm) { m_confirm = std::move(confirm); }

    Q_INVOKABLE void back();
    Q_INVOKABLE void add();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void runTestSpeed();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retryOwnServers();
    Q_INVOKABLE void selectAutoFastest();
    Q_INVOKABLE void selectMeNode(const QString &serverId);
    Q_INVOKABLE void selectByoNode(const QString &nodeId);
    Q_INVOKABLE void renameByoNode(const QString &nodeId);
    Q_INVOKABLE void deleteByoNode(const QString &nodeId);
    Q_INVOKABLE void selectLocal(const QString &id);
    Q_INVOKABLE void removeLocal(const QString &id);
    Q_INVOKABLE void selectDev(int id);
    Q_INVOKABLE void retranslate() { update(); }

signals:
    void changed();

private:
    void update();
    void engineChanged();
    void syncRows();
    void appendDevRows(QList<ui::OstrelMapRow> &out) const;
    void appendLocalRows(QList<ui::OstrelMapRow> &out) const;
    void appendByoRows(QList<ui::OstrelMapRow> &out) const;
    void appendMeRows(QList<ui::OstrelMapRow> &out) const;
    void followRetry();
    void latencyFreshness();
    void refetchOnOpening();
    home::ConnectScreen screen();
    std::optional<QString> chosenLink() const;
    bool autoPickActive() const;
    std::optional<int> connectedLatency() const;
    const QList<api::MeVpnNode> &filteredNodes();
    std::optional<api::MeVpnNode> tileNode() const;
    // What every row of the service's servers reads, read once for the whole list.
    struct MeRowFacts {
        bool linkChosen = false;
        std::optional<QString> activeNodeId;
        std::optional<int> connectedLatency;
        bool latencyRunning = false;
        bool live = false;
        QHash<QString, std::optional<qint64>> times;  // by server id, the first time of each
    };
    MeRowFacts meRowFacts() const;
    QVariantMap meRow(const api::MeVpnNode &node, const MeRowFacts &facts) const;
    void commitSwitch(const QString &link, const QString &label);
    void done();
    QCoro::Task<> runSelectAutoFastest();
    QCoro::Task<> runSelectMeNode(api::MeVpnNode node);
    QCoro::Task<> runSelectByoNode(api::ByoVpnServer server);
    QCoro::Task<> runRefresh();

    core::ProviderContainer &m_container;
    VpnNavigation m_navigation;
    std::shared_ptr<V2rayEngine> m_engine;
    std::shared_ptr<EngineClock> m_clock;
    QString m_search;
    bool m_refreshing = false;
    bool m_autoPickBusy = false;
    QPointer<QQuickItem> m_view;
    std::function<QCoro::Task<bool>(QString, QString, QString, QString)> m_confirm;
    quint64 m_meVersion = 0;
    quint64 m_byoVersion = 0;
    quint64 m_localVersion = 0;
    locations::MemoFilter<api::MeVpnNode> m_meFilter{&locations::filterServiceNodes};
    locations::MemoFilter<api::ByoVpnServer> m_byoFilter{&locations::filterOwnServers};
    locations::MemoFilter<LocalVpnNode> m_localFilter{&locations::filterPastedLinks};
    locations::MemoFilter<DevTestServer> m_devFilter{&locations::filterDevServers};
    QList<api::MeVpnNode> m_meShown;
    QList<api::ByoVpnServer> m_byoShown;
    QList<LocalVpnNode> m_localShown;
    QList<DevTestServer> m_devShown;
    std::optional<std::pair<bool, bool>> m_latencyKeys;
    std::optional<std::pair<bool, std::optional<int>>> m_engineFacts;
    ui::KeyedRows<ui::OstrelMapRow> m_rows;
    std::unique_ptr<EngineTimer> m_retry;
    QMetaObject::Connection m_engineConnection;
    std::vector<core::Subscription> m_watches;
};

}  // namespace ostrel::vpn
