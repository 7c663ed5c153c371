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
#include <tuple>
#include <variant>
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
    static constexpr std::chrono::milliseconds kLongestRetry{60000};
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
    // How many server rows (of every section) have been worked out so far.
    int rowBuilds() const { return m_rowBuilds; }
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
    Q_INVOKABLE void retranslate();

signals:
    void changed();

private:
    void update();
    void engineChanged();
    void syncRows();
    void appendDevRows(QList<ui::OstrelMapRow> &out);
    void appendLocalRows(QList<ui::OstrelMapRow> &out);
    void appendByoRows(QList<ui::OstrelMapRow> &out);
    void appendMeRows(QList<ui::OstrelMapRow> &out);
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
    // All that a server row shows comes from its inputs (and the language), so a row is worked
    // out again only when they change. Facts a row does not show are left out of them. No
    // member initialisers: the variant of them must be default-constructible inside the class.
    struct MeRowInputs {
        api::MeVpnNode node;
        bool chosen;
        std::optional<int> connectedLatency;            // only for the chosen row
        bool spinner;
        std::optional<std::optional<qint64>> measured;  // a measured time, none for no answer
        bool live;  // only beside a measured time
        friend bool operator==(const MeRowInputs &, const MeRowInputs &) = default;
    };
    struct ByoRowInputs {
        api::ByoVpnServer server;
        bool chosen;
        friend bool operator==(const ByoRowInputs &, const ByoRowInputs &) = default;
    };
    struct LocalRowInputs {
        LocalVpnNode link;
        bool chosen;
        friend bool operator==(const LocalRowInputs &, const LocalRowInputs &) = default;
    };
    struct DevRowInputs {
        DevTestServer server;
        bool chosen;
        friend bool operator==(const DevRowInputs &, const DevRowInputs &) = default;
    };
    using RowInputs = std::variant<MeRowInputs, ByoRowInputs, LocalRowInputs, DevRowInputs>;
    MeRowInputs meRowInputs(const api::MeVpnNode &node, const MeRowFacts &facts) const;
    static QVariantMap meRow(const MeRowInputs &inputs);
    static QVariantMap byoRow(const ByoRowInputs &inputs);
    static QVariantMap localRow(const LocalRowInputs &inputs);
    static QVariantMap devRow(const DevRowInputs &inputs);
    // The row of `key` at `at` of a box of `of` rows: the one built before when its inputs
    // are the same and it is still the box's first or last as it was, else built now.
    const ui::OstrelMapRow &builtRow(const QString &key, RowInputs inputs, qsizetype at, qsizetype of);
    // Drops the built rows of servers no longer in their lists; a row hidden by the search
    // stays, to be shown again as it was.
    void keepBuilt();
    // The link a pasted row dials, parsed once per row.
    QString pastedLink(const LocalVpnNode &link);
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
    struct BuiltRow {
        RowInputs inputs;
        bool first = false;
        bool last = false;
        ui::OstrelMapRow row;
    };
    // By row key, one for each time an answer repeats the key; `used` counts this pass's.
    struct BuiltRows {
        quint64 pass = 0;
        qsizetype used = 0;
        QList<BuiltRow> rows;
    };
    QHash<QString, BuiltRows> m_built;
    quint64 m_pass = 0;
    std::optional<std::tuple<quint64, quint64, quint64>> m_builtVersions;
    QHash<QString, QString> m_pastedLinks;  // by stored link
    int m_rowBuilds = 0;
    std::unique_ptr<EngineTimer> m_retry;
    int m_retries = 0;  // since the last good list
    QMetaObject::Connection m_engineConnection;
    std::vector<core::Subscription> m_watches;
};

}  // namespace ostrel::vpn
