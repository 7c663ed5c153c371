#pragma once

#include "traffic_cards.h"

#include <QList>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel::vpn {

// Turns the core's per-connection byte totals into per-destination totals, names the service
// behind each destination, and folds them into at most twelve traffic cards. Bytes count from
// the last reset. Holds at most 300 destinations after each ingest. Works on the reply's bytes:
// texts become QString only for the destinations a snapshot shows. UI-thread only.
class DesktopTrafficMonitor {
public:
    static constexpr int kMaxDestinations = 300;
    static constexpr int kMaxCards = 12;
    // A connection missing from a reply (the service trims long lists) keeps its totals this
    // long, so that it continues where it left off when it comes back.
    static constexpr qint64 kRememberAbsentMs = 10 * 60 * 1000;
    static constexpr std::size_t kMaxRememberedAbsent = 5000;

    // `data` is the service's `connections` answer; a reply without a connection list
    // changes nothing.
    void ingest(const Json &data, qint64 nowMs);
    QList<VpnTrafficService> snapshot() const;
    void reset();

    int destinationCount() const { return int(order_.size()); }
    std::size_t rememberedConnectionCount() const { return totals_.size(); }

private:
    enum class Protocol : unsigned char { none, tcp, udp };
    struct Destination {
        std::size_t nameLength = 0;  // the key is the name, "|" and the IP
        int row = -1;                // service row, ServiceClassifier::kOthers for none
        bool direct = false;
        bool active = false;
        Protocol protocol = Protocol::none;
        int port = 0;
        qint64 upBytes = 0;
        qint64 downBytes = 0;
        qint64 lastSeen = 0;
        // The connection that made it, during the ingest that did; the rest of what is
        // fixed at creation is read from it once that ingest has trimmed.
        const Json *origin = nullptr;
    };
    using Entry = std::pair<const std::string, Destination>;
    struct ConnectionTotals {
        qint64 up = 0;
        qint64 down = 0;
        // The totals before the current poll, for a second entry with the same id in it.
        qint64 baseUp = 0;
        qint64 baseDown = 0;
        bool hasBase = false;
        quint64 poll = 0;  // the last poll that had it; 0 for none
        qint64 seenMs = 0;
    };

    // Looks texts up without building a string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    template <typename Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    int serviceRow(std::string_view name, std::string_view rule, std::string_view payload);
    void describe(Entry &entry);
    void forgetAbsentConnections(qint64 nowMs);
    void trim();

    quint64 poll_ = 0;
    std::size_t live_ = 0;  // connections in the latest reply
    qint64 lastSweepMs_ = 0;
    TextMap<ConnectionTotals> totals_;  // by connection id
    TextMap<Destination> destinations_;  // by key
    std::vector<Entry *> order_;                                 // insertion order
    TextMap<int> hostRows_;              // classification by name
    std::string name_, key_, text_;                              // scratch
};

}  // namespace ostrel::vpn
