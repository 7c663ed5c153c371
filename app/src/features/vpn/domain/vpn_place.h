#pragma once

#include <QString>

#include <optional>

namespace ostrel::vpn {

// The place a server label names: "US · New York" gives the country US and the city.
struct VpnPlace {
    std::optional<QString> countryCode;  // two letters A to Z
    std::optional<QString> city;         // trimmed, never empty, never the code, never a protocol word

    // Never fails: a code that is not two letters and a city that is not a place are dropped.
    static VpnPlace of(const std::optional<QString> &countryCode, const std::optional<QString> &city = std::nullopt);
    static std::optional<VpnPlace> fromLabel(const std::optional<QString> &label);

    QString flag() const;                       // the globe without a code
    std::optional<QString> countryName() const;  // in the current language
    std::optional<QString> title() const;        // the city, else the country name

    friend bool operator==(const VpnPlace &, const VpnPlace &) = default;
};

// True when the trimmed text is not empty and is not a protocol word.
bool vpnLooksLikePlace(const QString &text);

}  // namespace ostrel::vpn
