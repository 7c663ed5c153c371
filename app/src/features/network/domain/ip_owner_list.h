#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ostrel::network {

inline constexpr qint64 kMonitorIpOwnersMaxBytes = 8 * 1024 * 1024;
inline constexpr qint64 kMonitorIpOwnersMaxExpandedBytes = 33554432;

// One owner of addresses.
struct MonitorIpOwner {
    quint32 asn = 0;                 // 0: none
    QString name;                    // may be empty
    std::optional<QString> country;  // two letters as stored
    std::optional<QString> service;  // a card label ("Google")

    friend bool operator==(const MonitorIpOwner &, const MonitorIpOwner &) = default;
};

// An explicit range of the list: start and end (inclusive) of 4 or 16 bytes.
struct MonitorIpRange {
    QByteArray start;
    QByteArray end;
    quint32 owner = 0;
};

// The decoded list: owners by number (slot 0 is no owner), the explicit ranges in file order,
// and the IPv4 and IPv6 (/64) blocks as flat arrays sorted by start.
struct MonitorIpOwnersData {
    std::vector<MonitorIpOwner> owners;
    std::vector<MonitorIpRange> ranges;
    std::vector<quint32> v4Starts, v4Owners;
    std::vector<quint32> v6High, v6Low, v6Owners;

    // The IPv4 ranges as numbers with their place in the file, for the lookups' scan.
    struct V4Range {
        quint32 start, end, owner;
        std::size_t order;
    };
    std::vector<V4Range> v4Ranges;
};

// The 4 or 16 bytes of an address text (trimmed); an IPv4-mapped IPv6 address gives the
// IPv4 bytes it carries. None for anything else.
std::optional<QByteArray> monitorIpBytes(const QString &text);

// The owner number of an address: the most specific explicit range of its family, else its
// block; 0 for none.
quint32 _find(const MonitorIpOwnersData &data, const QString &text);
// The index of the last entry not above the address (compare(i) > 0: entry i is above it),
// -1 when there is none.
qsizetype _lastAtOrBelow(qsizetype count, const std::function<int(qsizetype)> &compare);

// Gathers unpacked bytes up to a cap; api::FormatError "IP owner list too large once
// unpacked" as soon as more would come.
class _CappedBytesSink {
public:
    explicit _CappedBytesSink(qint64 cap) : cap_(cap) {}
    void add(const char *data, qsizetype size);
    QByteArray take() { return std::move(bytes_); }

private:
    qint64 cap_;
    QByteArray bytes_;
};

// A gzip stream unpacked in 64 KiB slices into at most `cap` bytes.
QByteArray monitorGunzipCapped(QByteArrayView bytes, qint64 cap);
// The owner list from its gzip bytes; api::FormatError with the format's texts ("Truncated",
// "Bad owner number", "Trailing bytes", ...).
MonitorIpOwnersData decodeMonitorIpOwners(QByteArrayView bytes, qint64 maxExpandedBytes = kMonitorIpOwnersMaxExpandedBytes);
// The same over already unpacked bytes.
MonitorIpOwnersData decodeMonitorIpOwnersUnpacked(QByteArrayView data);

// "Acme · 🇩🇪 de · AS64500", from the parts the owner has.
QString monitorIpOwnerLine(const MonitorIpOwner &owner);
// The same without the flag ("Acme · de · AS64500"), for a row that draws the flag as a
// badge of its own.
QString monitorIpOwnerText(const MonitorIpOwner &owner);
// The regional-indicator flag of a two-letter code, else empty.
QString monitorCountryFlag(const QString &code);

}  // namespace ostrel::network
