#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace ostrel::network {

// The two host tables read from the site list: exact hosts and domains with their
// subdomains, each normalised host to a service label ("YouTube").
struct MonitorGeoSiteIndexes {
    QHash<QString, QString> exact;
    QHash<QString, QString> suffix;
};

// A read cursor over protobuf bytes. Every failure is an api::FormatError with the reader's
// text ("Truncated varint", "Invalid varint", "Invalid field", "Unsupported wire type",
// "Truncated field").
class _Wire {
public:
    explicit _Wire(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::uint64_t varint();
    // Passes over the value of a field with this tag.
    void skip(std::uint64_t tag);
    // A length-delimited value: the bytes passed over.
    QByteArrayView message();
    void advance(std::int64_t count);

private:
    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

// The kept tags' rules of a site list; api::FormatError with the reader's texts, a rule or
// tag that is not valid UTF-8, or "No supported GeoSite tags".
MonitorGeoSiteIndexes decodeMonitorGeoSite(QByteArrayView bytes);
// Trimmed, lower-cased, one trailing dot dropped; none for anything that is not a plain
// dotted host name (IP literals, "localhost", "_", bad labels).
std::optional<QString> normalizeMonitorHost(QStringView text);

}  // namespace ostrel::network
