#pragma once

#include <traffic_cards.h>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel::network {

// One destination of the month's history.
struct MonitorHistoryEntry {
    QString host;       // may be empty
    QString ip;         // may be empty; never both
    QString cardLabel;  // the card that held it when it was last seen
    QString iconKey = QStringLiteral("globe");
    QString route = QStringLiteral("proxy");
    QString protocol;   // "TCP", "UDP" or empty
    int port = 0;       // 0: unknown
    QDateTime firstSeen;
    QDateTime lastSeen;

    // The host lower-cased, or the IP when there is no host.
    QString key() const;
    // None for anything but a row of the file's strict types.
    static std::optional<MonitorHistoryEntry> tryParse(const nlohmann::json &value);
    nlohmann::json toJson() const;
    MonitorHistoryEntry seenAgain(const QDateTime &now, const QString &label, const vpn::VpnTrafficDestination &live,
                                  const QString &icon) const;
};

// What a history file says of itself.
struct MonitorHistoryFile {
    std::optional<QString> account;  // whose rows they are; none in files of older builds
    bool hasRows = false;
};
// The rows of a history file's text, in file order, invalid rows skipped; `file` is filled as
// the reading goes. A file that is not an object with a "rows" list has none; malformed JSON
// or a time out of range throws after the rows read so far have been passed to `row`.
void readMonitorHistory(const QByteArray &text, MonitorHistoryFile &file,
                        const std::function<void(MonitorHistoryEntry)> &row);

// The key of a destination: its host trimmed and lower-cased, else its IP likewise.
QString monitorHistoryKey(const QString &host, const QString &ip);

}  // namespace ostrel::network
