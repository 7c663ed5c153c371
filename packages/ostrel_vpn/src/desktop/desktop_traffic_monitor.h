#pragma once

#include "traffic_cards.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace ostrel::vpn {

// Turns the core's per-connection byte totals into per-destination totals, names the service
// behind each destination, and folds them into at most twelve traffic cards. Bytes count from
// the last reset. Holds at most 300 destinations after each ingest. UI-thread only.
class DesktopTrafficMonitor {
public:
    static constexpr int kMaxDestinations = 300;
    static constexpr int kMaxCards = 12;

    // `data` is the service's `connections` answer; a reply without a connection list
    // changes nothing.
    void ingest(const Json &data, qint64 nowMs);
    QList<VpnTrafficService> snapshot() const;
    void reset();

    int destinationCount() const { return int(destinations_.size()); }

private:
    struct Destination {
        QString key;
        QString name;
        QString ip;
        QString label;
        QString iconKey;
        QString route;
        qint64 upBytes = 0;
        qint64 downBytes = 0;
        qint64 lastSeen = 0;
        bool active = false;
        QString protocol;
        int port = 0;
    };
    struct Totals {
        qint64 up = 0;
        qint64 down = 0;
    };

    void trim();

    QHash<QString, Totals> previousTotals_;
    std::vector<Destination> destinations_;  // insertion order
    QHash<QString, std::size_t> index_;      // key to position in destinations_
};

}  // namespace ostrel::vpn
