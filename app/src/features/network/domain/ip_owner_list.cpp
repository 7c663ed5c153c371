/*
 * Unpacks and decodes a binary list of address owners, and finds the owner of an address in it.
 * decodeMonitorIpOwners limits the packed size, unpacks under a second cap and parses front to
 * back into flat arrays. _find turns the address text into bytes, tries the explicit ranges first
 * and falls back to a binary search over the blocks, which relies on the order they have in the
 * file. Its result is an index into `owners`, where 0 means no owner.
 */
#include "features/network/domain/ip_owner_list.h"

#include <client_errors.h>

#include <QStringList>

#include <zlib.h>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace ostrel::network {

namespace {

[[noreturn]] void fail(const char *text) { throw api::FormatError(text); }

// A big-endian reader that fails "Truncated" past the end.
class Reader {
public:
    explicit Reader(QByteArrayView data) : data_(data) {}

    qsizetype pos() const { return pos_; }
    qsizetype size() const { return data_.size(); }
    void need(qint64 count) const
    {
        // Compares with what is left instead of adding to the position, so a large count cannot
        // overflow.
        if (count > qint64(data_.size() - pos_))
            fail("Truncated");
    }
    // Reads at most four bytes into the result; the block tables use three for an owner number.
    // The bytes 01 02 03 give 1 * 65536 + 2 * 256 + 3 = 66051.
    quint32 uint(int bytes)
    {
        need(bytes);
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | static_cast<unsigned char>(data_[pos_++]);
        return value;
    }
    // The view points into the reader's input, so a caller that keeps the bytes has to copy them.
    QByteArrayView take(qsizetype count)
    {
        need(count);
        const QByteArrayView out = data_.sliced(pos_, count);
        pos_ += count;
        return out;
    }

private:
    QByteArrayView data_;
    qsizetype pos_ = 0;
};

QString asciiLenient(QByteArrayView bytes)
{
    QString out;
    for (char byte : bytes)
        out += static_cast<unsigned char>(byte) > 127 ? QChar(0xFFFD) : QChar::fromLatin1(byte);
    return out;
}

// Big-endian addresses of equal length sort bytewise in numeric order. The length comes from `a`,
// so `b` must be at least as long.
int compareBytes(const QByteArray &a, const QByteArray &b)
{
    return std::memcmp(a.constData(), b.constData(), std::size_t(a.size()));
}
}  // namespace

std::optional<QByteArray> monitorIpBytes(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 64)
        return std::nullopt;
    // Non-ASCII text is refused here because toLatin1 would replace what it cannot represent.
    for (QChar c : trimmed) {
        if (c.unicode() > 127)
            return std::nullopt;
    }
    const QByteArray latin = trimmed.toLatin1();
    std::array<unsigned char, 16> raw{};
    if (inet_pton(AF_INET, latin.constData(), raw.data()) == 1)
        return QByteArray(reinterpret_cast<const char *>(raw.data()), 4);
    if (inet_pton(AF_INET6, latin.constData(), raw.data()) != 1)
        return std::nullopt;
    const bool mapped = std::all_of(raw.begin(), raw.begin() + 10, [](unsigned char b) { return b == 0; })
                        && raw[10] == 0xFF && raw[11] == 0xFF;
    if (mapped)
        return QByteArray(reinterpret_cast<const char *>(raw.data() + 12), 4);
    return QByteArray(reinterpret_cast<const char *>(raw.data()), 16);
}

// Entries before `lo` are known to be at or below the address, entries after `hi` to be above it.
// With starts 10, 20, 30 and address 25, entry 1 moves lo to 2, entry 2 moves hi to 1, and the
// result is 1. A count of 0 skips the loop and gives -1.
qsizetype _lastAtOrBelow(qsizetype count, const std::function<int(qsizetype)> &compare)
{
    qsizetype lo = 0;
    qsizetype hi = count - 1;
    while (lo <= hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (compare(mid) > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo - 1;
}

quint32 _find(const MonitorIpOwnersData &data, const QString &text)
{
    const std::optional<QByteArray> address = monitorIpBytes(text);
    if (!address)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(address->constData());
    if (address->size() == 4) {
        const quint32 v = quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
        // Most specific range: greatest start, then smallest end, then first in the file.
        const MonitorIpOwnersData::V4Range *best = nullptr;
        for (const auto &range : data.v4Ranges) {
            if (range.start > v || v > range.end)
                continue;
            if (!best || range.start > best->start || (range.start == best->start && range.end < best->end))
                best = &range;
        }
        // A matching range is final even when its owner is 0: the blocks are then not consulted,
        // so a range can exempt addresses from a block.
        if (best)
            return best->owner;
        // A block stores no end: it reaches to the next start, and the last one to the top of the
        // address space. A gap without an owner therefore has to be a block with owner 0.
        const qsizetype i = _lastAtOrBelow(qsizetype(data.v4Starts.size()), [&](qsizetype at) {
            return data.v4Starts[std::size_t(at)] > v ? 1 : 0;
        });
        return i >= 0 ? data.v4Owners[std::size_t(i)] : 0;
    }
    const MonitorIpRange *best = nullptr;
    for (const auto &range : data.ranges) {
        // The size test must come first: comparing a 16-byte address with a 4-byte end would read
        // past that end.
        if (range.start.size() != 16 || compareBytes(range.start, *address) > 0 || compareBytes(*address, range.end) > 0)
            continue;
        if (!best) {
            best = &range;
            continue;
        }
        const int byStart = compareBytes(range.start, best->start);
        if (byStart > 0 || (byStart == 0 && compareBytes(range.end, best->end) < 0))
            best = &range;
    }
    if (best)
        return best->owner;
    const auto half = [bytes](int from) {
        return quint32(bytes[from]) << 24 | quint32(bytes[from + 1]) << 16 | quint32(bytes[from + 2]) << 8 | bytes[from + 3];
    };
    // Blocks are matched on the first 64 bits only, so addresses sharing a /64 get the same block.
    // 2001:db8:0:1::5 gives h = 0x20010DB8 and l = 1.
    const quint32 h = half(0);
    const quint32 l = half(4);
    const qsizetype i = _lastAtOrBelow(qsizetype(data.v6High.size()), [&](qsizetype at) {
        const quint32 high = data.v6High[std::size_t(at)];
        if (high != h)
            return high > h ? 1 : -1;
        const quint32 low = data.v6Low[std::size_t(at)];
        return low > l ? 1 : (low < l ? -1 : 0);
    });
    return i >= 0 ? data.v6Owners[std::size_t(i)] : 0;
}

void _CappedBytesSink::add(const char *data, qsizetype size)
{
    // Checked before the append, so the buffer never grows past the cap; filling it exactly is
    // allowed.
    if (qint64(bytes_.size()) + size > cap_)
        fail("IP owner list too large once unpacked");
    bytes_.append(data, size);
}

QByteArray monitorGunzipCapped(QByteArrayView bytes, qint64 cap)
{
    constexpr qsizetype kSlice = 65536;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and verify the gzip trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        throw api::FormatError("gzip inflater unavailable");
    // Ends the inflater on every way out, including the throws from the loop and from the sink.
    struct Closer {
        z_stream *stream;
        ~Closer() { inflateEnd(stream); }
    } closer{&stream};
    _CappedBytesSink sink(cap);
    std::array<char, kSlice> out{};
    bool ended = false;
    // Stops at the first end of stream, so input behind it is not unpacked.
    for (qsizetype at = 0; at < bytes.size() && !ended; at += kSlice) {
        const QByteArrayView slice = bytes.sliced(at, std::min(kSlice, bytes.size() - at));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(slice.data()));
        stream.avail_in = uInt(slice.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only says that no progress was possible, for instance when the previous
            // call used up the input while exactly filling the output. The loop then goes on with
            // the next slice.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw api::FormatError(stream.msg ? stream.msg : "Damaged gzip stream");
            sink.add(out.data(), qsizetype(out.size() - stream.avail_out));
            if (status == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (status == Z_BUF_ERROR && stream.avail_out != 0)
                break;
        } while (stream.avail_in > 0 || stream.avail_out == 0);
    }
    // Input that runs out before the end marker lands here, as does empty input.
    if (!ended)
        throw api::FormatError("Truncated gzip stream");
    return sink.take();
}

MonitorIpOwnersData decodeMonitorIpOwnersUnpacked(QByteArrayView data)
{
    if (data.size() < 5 || data.first(4) != QByteArrayView("OIPO"))
        fail("Not an IP owner list");
    if (data[4] != 1)
        fail("Unknown IP owner list format");
    Reader in(data);
    in.take(5);
    MonitorIpOwnersData out;
    const quint32 n = in.uint(4);
    // The 9 bytes are the header and this count; an owner takes at least 8: number 4, country 2
    // and two length bytes. Ten owners thus need 89 bytes. Testing this before the resize keeps a
    // false count from causing a huge allocation.
    if (9 + 8 * qint64(n) > in.size())
        fail("Truncated");
    out.owners.resize(std::size_t(n) + 1);
    for (quint32 i = 1; i <= n; ++i) {
        MonitorIpOwner &owner = out.owners[i];
        owner.asn = in.uint(4);
        const QByteArrayView country = in.take(2);
        if (country[0] != 0)
            owner.country = asciiLenient(country);
        owner.name = QString::fromUtf8(in.take(in.uint(1)));
        const QString service = QString::fromUtf8(in.take(in.uint(1)));
        if (!service.isEmpty())
            owner.service = service;
    }
    // Keeps each stored number a valid index into `owners`, which has n + 1 slots; 0 passes as no
    // owner.
    const auto checkOwner = [n](quint32 owner) {
        if (owner > n)
            fail("Bad owner number");
        return owner;
    };

    const quint32 r = in.uint(4);
    // 13 is the smaller record: family 1, start 4, end 4, owner 4. An IPv6 record takes 37, so
    // `take` still checks each one.
    if (in.pos() - 4 + 4 + 13 * qint64(r) > in.size())
        fail("Truncated");
    out.ranges.reserve(r);
    for (quint32 i = 0; i < r; ++i) {
        const bool v4 = in.uint(1) == 4;
        const qsizetype size = v4 ? 4 : 16;
        MonitorIpRange range;
        range.start = in.take(size).toByteArray();
        range.end = in.take(size).toByteArray();
        range.owner = checkOwner(in.uint(4));
        if (v4) {
            const auto number = [](const QByteArray &b) {
                return quint32(static_cast<unsigned char>(b[0])) << 24 | quint32(static_cast<unsigned char>(b[1])) << 16
                       | quint32(static_cast<unsigned char>(b[2])) << 8 | static_cast<unsigned char>(b[3]);
            };
            // The last field is read before the push_back below, so it is this range's own index
            // in `ranges`.
            out.v4Ranges.push_back({number(range.start), number(range.end), range.owner, out.ranges.size()});
        }
        out.ranges.push_back(std::move(range));
    }

    const quint32 c4 = in.uint(4);
    // Each record is a 4-byte start and a 3-byte owner number.
    if (in.pos() + 7 * qint64(c4) > in.size())
        fail("Truncated");
    out.v4Starts.reserve(c4);
    out.v4Owners.reserve(c4);
    for (quint32 i = 0; i < c4; ++i) {
        out.v4Starts.push_back(in.uint(4));
        out.v4Owners.push_back(checkOwner(in.uint(3)));
    }

    const quint32 c6 = in.uint(4);
    // Here a record is two 4-byte halves of the /64 prefix and a 3-byte owner number.
    if (in.pos() + 11 * qint64(c6) > in.size())
        fail("Truncated");
    out.v6High.reserve(c6);
    out.v6Low.reserve(c6);
    out.v6Owners.reserve(c6);
    for (quint32 i = 0; i < c6; ++i) {
        out.v6High.push_back(in.uint(4));
        out.v6Low.push_back(in.uint(4));
        out.v6Owners.push_back(checkOwner(in.uint(3)));
    }
    if (in.pos() != in.size())
        fail("Trailing bytes");
    return out;
}

MonitorIpOwnersData decodeMonitorIpOwners(QByteArrayView bytes, qint64 maxExpandedBytes)
{
    if (bytes.size() > kMonitorIpOwnersMaxBytes)
        fail("IP owner list too large");
    const QByteArray data = monitorGunzipCapped(bytes, maxExpandedBytes);
    // The result holds copies rather than views, so the unpacked buffer may go when this returns.
    return decodeMonitorIpOwnersUnpacked(data);
}

QString monitorCountryFlag(const QString &code)
{
    const QString upper = code.trimmed().toUpper();
    if (upper.size() != 2)
        return {};
    QString flag;
    for (QChar c : upper) {
        if (c < u'A' || c > u'Z')
            return {};
        // Letters map by their distance from A: "de" gives D, 3 further, as U+1F1E9 and E, 4
        // further, as U+1F1EA.
        const char32_t symbol = U'\U0001F1E6' + char32_t(c.unicode() - u'A');
        flag += QString::fromUcs4(&symbol, 1);
    }
    return flag;
}

namespace {

QString ownerLine(const MonitorIpOwner &owner, bool withFlag)
{
    QStringList parts;
    if (!owner.name.isEmpty())
        parts << owner.name;
    // Trimming removes the leading space that remains when the code has no flag.
    if (owner.country)
        parts << (withFlag ? monitorCountryFlag(*owner.country) + QLatin1Char(' ') + *owner.country : *owner.country).trimmed();
    if (owner.asn > 0)
        parts << QStringLiteral("AS") + QString::number(owner.asn);
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace

QString monitorIpOwnerLine(const MonitorIpOwner &owner) { return ownerLine(owner, true); }

QString monitorIpOwnerText(const MonitorIpOwner &owner) { return ownerLine(owner, false); }

}  // namespace ostrel::network
