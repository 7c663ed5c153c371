/*
 * Builds the test inputs in memory, from raw bytes up to traffic cards, and stands in for the
 * Wi-Fi platform. The protobuf helpers nest: pbVarint writes the numbers, pbBytes and pbInt frame
 * fields with it, and siteEntry puts those together. ownerListBytes does the same for owner lists
 * on top of putBig. FakeWifi answers from public fields that a test may change between calls.
 */
#pragma once

// Fixtures of the network monitor's tests: protobuf site lists, owner lists, gzip, cards.

#include "core/async/detail/wake_event.h"
#include "features/network/data/wifi_info_service.h"

#include <traffic_cards.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::testing {

// --- protobuf ---
inline QByteArray pbVarint(std::uint64_t value)
{
    QByteArray out;
    // The body runs at least once, so zero still gives its one byte.
    do {
        const auto byte = char(value & 0x7F);
        value >>= 7;
        // Seven bits go out at a time, lowest first, and the high bit says that more follow: 300
        // becomes AC 02.
        out += value ? char(byte | 0x80) : byte;
    } while (value);
    return out;
}
inline QByteArray pbBytes(int field, const QByteArray &data)
{
    // The low three bits of the key hold the wire type, here 2 for length-delimited data; field 1
    // gives 0A.
    return pbVarint(std::uint64_t(field) << 3 | 2) + pbVarint(std::uint64_t(data.size())) + data;
}
inline QByteArray pbInt(int field, std::uint64_t value) { return pbVarint(std::uint64_t(field) << 3) + pbVarint(value); }

struct SiteRule {
    int type;  // 0 keyword, 1 regexp, 2 domain, 3 full
    QByteArray value;
};
inline QByteArray siteEntry(const QByteArray &tag, std::initializer_list<SiteRule> rules)
{
    QByteArray entry = pbBytes(1, tag);
    for (const SiteRule &rule : rules)
        entry += pbBytes(2, pbInt(1, std::uint64_t(rule.type)) + pbBytes(2, rule.value));
    // The entry is wrapped as field 1 of the list, so the results of several calls can be joined
    // into one longer list.
    return pbBytes(1, entry);
}

// --- owner lists ---
struct OwnerSpec {
    std::uint32_t asn = 0;
    QByteArray country;  // empty: none
    QByteArray name;
    QByteArray service;
};
struct RangeSpec {
    QByteArray start;  // 4 or 16 bytes
    QByteArray end;
    std::uint32_t owner = 0;
};
struct V4Block {
    std::uint32_t start;
    std::uint32_t owner;
};
struct V6Block {
    std::uint32_t high, low, owner;
};

// Writes the most significant byte first and keeps just the lowest ones asked for: 0x010203 in 3
// bytes is 01 02 03.
inline void putBig(QByteArray &out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
}

// The four sections follow in a fixed order, each led by its 4-byte count, since nothing else
// marks where one ends.
inline QByteArray ownerListBytes(const std::vector<OwnerSpec> &owners, const std::vector<RangeSpec> &ranges,
                                 const std::vector<V4Block> &v4, const std::vector<V6Block> &v6)
{
    QByteArray out("OIPO\x01", 5);
    putBig(out, std::uint32_t(owners.size()), 4);
    for (const OwnerSpec &owner : owners) {
        putBig(out, owner.asn, 4);
        // The country has no length byte and must fill two bytes, so pass either nothing or at
        // least two letters.
        out += owner.country.isEmpty() ? QByteArray(2, '\0') : owner.country.left(2);
        // The length is a single byte, so name and service can hold up to 255 bytes each.
        out += char(owner.name.size());
        out += owner.name;
        out += char(owner.service.size());
        out += owner.service;
    }
    putBig(out, std::uint32_t(ranges.size()), 4);
    for (const RangeSpec &range : ranges) {
        // This byte tells the address family and with it the length of both addresses, so start
        // and end must be equally long.
        out += char(range.start.size() == 4 ? 4 : 6);
        out += range.start;
        out += range.end;
        putBig(out, range.owner, 4);
    }
    putBig(out, std::uint32_t(v4.size()), 4);
    for (const V4Block &block : v4) {
        putBig(out, block.start, 4);
        // Blocks store the owner in three bytes, ranges in four; a block's owner must stay below
        // 2^24.
        putBig(out, block.owner, 3);
    }
    putBig(out, std::uint32_t(v6.size()), 4);
    for (const V6Block &block : v6) {
        putBig(out, block.high, 4);
        putBig(out, block.low, 4);
        putBig(out, block.owner, 3);
    }
    return out;
}

inline QByteArray ipv4Bytes(int a, int b, int c, int d)
{
    const char bytes[] = {char(a), char(b), char(c), char(d)};
    return QByteArray(bytes, 4);
}
inline std::uint32_t ipv4Number(int a, int b, int c, int d)
{
    return std::uint32_t(a) << 24 | std::uint32_t(b) << 16 | std::uint32_t(c) << 8 | std::uint32_t(d);
}

inline QByteArray gzipBytes(const QByteArray &data)
{
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the largest possible result, so one call with Z_FINISH can write
    // everything.
    QByteArray out(int(deflateBound(&stream, uLong(data.size())) + 64), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts the buffer down to the bytes written.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// --- cards ---
inline vpn::VpnTrafficDestination dest(const QString &host, qint64 up = 0, qint64 down = 0, const QString &ip = {})
{
    // Protocol, port and history time keep their defaults; tests that need them set them
    // afterwards.
    vpn::VpnTrafficDestination d;
    d.host = host;
    d.ip = ip;
    d.upBytes = up;
    d.downBytes = down;
    return d;
}
// The byte counts are taken as given, not summed from the rows, so a test can make them differ.
inline vpn::VpnTrafficService card(const QString &name, qint64 up, qint64 down, QList<vpn::VpnTrafficDestination> rows,
                                   const QString &icon = QStringLiteral("globe"))
{
    vpn::VpnTrafficService c;
    c.name = name;
    c.iconKey = icon;
    c.upBytes = up;
    c.downBytes = down;
    c.destinations = std::move(rows);
    return c;
}
// "Name up/down [host host ...]" per card, for compact comparisons.
inline QStringList cardLines(const QList<vpn::VpnTrafficService> &cards)
{
    QStringList lines;
    for (const auto &c : cards) {
        // A destination without a host is listed by its ip.
        QStringList hosts;
        for (const auto &d : c.destinations)
            hosts << (d.host.isEmpty() ? d.ip : d.host);
        lines << QStringLiteral("%1 %2/%3 [%4]").arg(c.name).arg(c.upBytes).arg(c.downBytes).arg(hosts.join(u' '));
    }
    return lines;
}

// Facts the test sets; a fact set to fail throws.
class FakeWifi : public network::WifiPlatform {
public:
    bool on = true;
    bool checkFails = false;
    // The quotes are part of the value, the way Android reports a network name.
    std::optional<QString> name = QStringLiteral("\"Home\"");
    bool bssidFails = false;
    std::shared_ptr<core::detail::WakeEvent> hold;  // when set, the check waits for it
    int permissionAsks = 0;

    QCoro::Task<bool> onWifi() override
    {
        // The wait comes first, so a test can still change the fields below while the check is
        // held.
        if (hold)
            co_await hold->wait();
        if (checkFails)
            throw std::runtime_error("no connectivity service");
        co_return on;
    }
    QCoro::Task<std::optional<QString>> networkName() override { co_return name; }
    QCoro::Task<std::optional<QString>> bssid() override
    {
        if (bssidFails)
            throw std::runtime_error("no access point");
        co_return QStringLiteral("aa:bb:cc:dd:ee:ff");
    }
    QCoro::Task<std::optional<QString>> localIp() override { co_return QStringLiteral("192.0.2.10"); }
    QCoro::Task<std::optional<QString>> gateway() override { co_return QStringLiteral("192.0.2.1"); }
    // Has no co_await or co_return, so it is an ordinary function: the exception leaves the call
    // itself, not the awaited task. The request is counted before that.
    QCoro::Task<> requestLocationPermission() override
    {
        ++permissionAsks;
        throw std::runtime_error("denied");
    }
};

}  // namespace ostrel::testing
