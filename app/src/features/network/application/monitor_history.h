#pragma once

#include "core/providers/providers.h"
#include "features/network/domain/history_rows.h"
#include "features/offline/data/serial_chain.h"

#include <traffic_cards.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ostrel::network {

// The destinations seen this month while connected, one row per host, in a file of the
// signed-in account. Load, save and clear run one after another; observe() follows the
// engine. changed() when rows come or go (not when a row is only seen again).
class MonitorHistory : public QObject, public std::enable_shared_from_this<MonitorHistory> {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 3000;
    static constexpr qint64 kSaveSpacingMs = 20000;

    struct Settings {
        std::function<QString()> file;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        std::optional<QString> account;  // the signed-in user at start
    };

    explicit MonitorHistory(Settings settings);

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> clear();
    void observe(const QList<vpn::VpnTrafficService> &cards, bool connected);
    // The signed-in user changed: the rows of another account (or, on a sign-out, any rows)
    // go before anything shows them.
    void accountChanged(const std::optional<QString> &previous, const std::optional<QString> &next);

    // Newest first.
    QList<MonitorHistoryEntry> entries() const;
    bool loaded() const { return loaded_; }
    bool dirty() const { return dirty_; }
    int size() const { return int(order_.size()); }

signals:
    void changed();

private:
    template <typename Step>
    QCoro::Task<> _serial(Step step);
    bool _trim();
    void insertRow(MonitorHistoryEntry entry);
    void loadStep();
    void saveStep();
    void clearStep();
    void startSave();

    Settings settings_;
    QStringList order_;
    QHash<QString, MonitorHistoryEntry> rows_;
    std::optional<QString> account_;      // the signed-in user
    std::optional<QString> rowsAccount_;  // whose rows these are
    bool loaded_ = false;
    bool dirty_ = false;
    bool observing_ = false;
    std::optional<QDateTime> lastSave_;
    offline::SerialChain chain_;
};

// The store on "monitor_history/v1.json" in the app's support directory.
std::shared_ptr<MonitorHistory> forApp(std::optional<QString> account);

// The live cards with the month's rows added that are not live: under their card, or in new
// cards after the live ones ("Others" stays last). The same list when nothing is added.
QList<vpn::VpnTrafficService> mergeMonitorHistory(const QList<vpn::VpnTrafficService> &cards,
                                                  const QList<MonitorHistoryEntry> &entries);
// The card with one destination per row (no bytes, the row's last-seen time) appended.
vpn::VpnTrafficService withRows(const vpn::VpnTrafficService &card, const QList<MonitorHistoryEntry> &rows);

// The store for the run, loaded at once and fed by the engine; watchers hear of changes.
extern const core::Provider<std::shared_ptr<MonitorHistory>> monitorHistoryProvider;
// Empties the history when the signed-in user changes to another or signs out.
extern const core::Provider<std::monostate> monitorHistorySignOutProvider;

}  // namespace ostrel::network
