#pragma once

#include "core/providers/providers.h"
#include "features/network/presentation/monitor_row_items.h"
#include "features/network/presentation/routing_proof_model.h"
#include "features/vpn/domain/vpn_settings.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <traffic_cards.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel::network {

class MonitorGeoSite;
class MonitorIpOwners;
class MonitorOrder;

// What a rebuild's rows read besides the cards. Either table may be absent (still loading).
struct MonitorRowContext {
    QSet<QString> blockedApps;
    QSet<QString> blockedDomains;
    vpn::AppSpeedLimits limits;
    std::shared_ptr<MonitorGeoSite> geoSite;
    std::shared_ptr<MonitorIpOwners> owners;
};

// The panel's keyed lists: the cards and each card's host rows, which live as long as their
// card is listed.
class MonitorPanelLists : public QObject {
public:
    explicit MonitorPanelLists(QObject *parent = nullptr);

    MonitorCardRows *cards() { return &m_cards; }
    // Every card's header and destinations as one list, as the panel shows them.
    MonitorPanelRows *rows() { return &m_rows; }
    MonitorDestinationRows *hostsOf(const QString &label) const { return m_hosts.value(label); }
    // `cards` in the order they are shown. When many destinations are new, their facts are
    // worked out in the pool and the rows follow when they are all known; `order` must outlive
    // this. A job already running takes the latest cards when it ends.
    void update(const QList<vpn::VpnTrafficService> &cards, MonitorOrder &order, const MonitorRowContext &context);

    // Fewer new destinations than this are worked out at once.
    static constexpr qsizetype kFactsInPool = 64;

private:
    MonitorCardRows m_cards;
    QHash<QString, MonitorDestinationRows *> m_hosts;
    MonitorPanelRows m_rows;
    // The latest inputs, and whether the pool is working out facts for them.
    QList<vpn::VpnTrafficService> m_input;
    MonitorOrder *m_order = nullptr;
    MonitorRowContext m_context;
    bool m_working = false;
    // The tables and bans the kept facts were worked out under.
    MonitorRowContext m_built;
    // What the rows of the last rebuild showed that only a destination's host, address, port
    // and card decide, under m_built: a row that moves or stays is not worked out again.
    struct FactsKey {
        QString host;
        QString ip;
        QString proto;
        int port = 0;
        bool banRow = false;
        bool operator==(const FactsKey &) const = default;
        friend size_t qHash(const FactsKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.host, key.ip, key.proto, key.port, key.banRow);
        }
    };
    struct DestinationFacts {
        QString ip;
        QString labelLine;
        QString labelCountry;
        QString banTarget;
        bool banned = false;
        int rebuild = 0;  // the last rebuild that listed it
    };
    QHash<FactsKey, DestinationFacts> m_facts;
    int m_rebuild = 0;

    using Asked = QList<std::pair<FactsKey, vpn::VpnTrafficDestination>>;
    void apply();
    QCoro::Task<> workOutFacts(Asked asked, MonitorRowContext context);
    void updateRows();
};

// The usage tab's live part: the session totals, one card per service with its destinations
// in first-seen order, the blocked apps' cards, and in developer mode the routing proof. The
// cards and each card's hosts are keyed lists updated by difference.
class MonitorPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString uploadLabel READ uploadLabel CONSTANT)
    Q_PROPERTY(QString downloadLabel READ downloadLabel CONSTANT)
    Q_PROPERTY(QString blockedLabel READ blockedLabel CONSTANT)
    Q_PROPERTY(QString perAppLabel READ perAppLabel CONSTANT)
    Q_PROPERTY(QString tapForLimitsLabel READ tapForLimitsLabel CONSTANT)
    Q_PROPERTY(QString noTrafficText READ noTrafficText CONSTANT)
    Q_PROPERTY(QString noActiveFlowText READ noActiveFlowText CONSTANT)
    Q_PROPERTY(QString othersSubtitle READ othersSubtitle CONSTANT)
    Q_PROPERTY(QString noteText READ noteText CONSTANT)
    Q_PROPERTY(QString uploadValue READ uploadValue NOTIFY changed)
    Q_PROPERTY(QString uploadUnit READ uploadUnit NOTIFY changed)
    Q_PROPERTY(QString downloadValue READ downloadValue NOTIFY changed)
    Q_PROPERTY(QString downloadUnit READ downloadUnit NOTIFY changed)
    Q_PROPERTY(QString blockedValue READ blockedValue NOTIFY changed)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY changed)
    Q_PROPERTY(bool blockedActive READ blockedActive NOTIFY changed)
    Q_PROPERTY(bool devMode READ devMode NOTIFY changed)
    // {key, label, glyph, blocked, tappable, others, upText, downText, limitUp, limitDown,
    //  hosts (a MonitorRowsModel of destination rows)}
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *cards READ cardsModel CONSTANT)
    // The cards as one list of rows (MonitorPanelRow): each header, then its destinations.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(ostrel::network::RoutingProofModel *proof READ proof CONSTANT)

public:
    using OpenApp = std::function<void(const QString &label)>;

    MonitorPanelModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString uploadLabel() const;
    QString downloadLabel() const;
    QString blockedLabel() const;
    QString perAppLabel() const;
    QString tapForLimitsLabel() const;
    QString noTrafficText() const;
    QString noActiveFlowText() const;
    QString othersSubtitle() const;
    QString noteText() const;
    QString uploadValue() const { return m_uploadValue; }
    QString uploadUnit() const { return m_uploadUnit; }
    QString downloadValue() const { return m_downloadValue; }
    QString downloadUnit() const { return m_downloadUnit; }
    QString blockedValue() const { return m_blockedValue; }
    QString blockedText() const { return m_blockedText; }
    bool blockedActive() const { return m_blockedActive; }
    bool devMode() const { return m_devMode; }
    MonitorCardRows *cards() { return m_lists.cards(); }
    MonitorRowsModel *cardsModel() { return m_lists.cards(); }
    MonitorRowsModel *rowsModel() { return m_lists.rows(); }
    RoutingProofModel *proof() { return m_proof; }
    // The host rows of a card, or none.
    MonitorDestinationRows *hostsOf(const QString &label) const { return m_lists.hostsOf(label); }

    void setOpenApp(OpenApp open) { m_openApp = std::move(open); }
    Q_INVOKABLE void openApp(const QString &label);
    // Builds now; changes of the inputs rebuild on the next turn of the event loop.
    void rebuild();

signals:
    void changed();

private:
    void scheduleRebuild();

    core::ProviderContainer &m_container;
    std::vector<core::Subscription> m_watches;
    MonitorPanelLists m_lists;
    RoutingProofModel *m_proof = nullptr;
    OpenApp m_openApp;
    bool m_pending = false;
    QString m_uploadValue;
    QString m_uploadUnit;
    QString m_downloadValue;
    QString m_downloadUnit;
    QString m_blockedValue;
    QString m_blockedText;
    bool m_blockedActive = false;
    bool m_devMode = false;
};

}  // namespace ostrel::network
