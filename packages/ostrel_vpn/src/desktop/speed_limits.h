#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace ostrel::vpn {

using Json = nlohmann::ordered_json;

// The cap of one service, bytes per second; 0 means no cap in that direction.
struct AppSpeedLimit {
    qint64 up = 0;
    qint64 down = 0;

    static constexpr qint64 kMinimum = 32768;        // 32 KiB/s
    static constexpr qint64 kMaximum = 104857600;    // 100 MiB/s

    // Values outside 32 KiB/s..100 MiB/s become 0.
    AppSpeedLimit clamped() const;
    Json toJson() const;
    // Not an object: (0, 0). A member present but not a number throws JsonReadError.
    static AppSpeedLimit fromJson(const Json &value);

    friend bool operator==(const AppSpeedLimit &, const AppSpeedLimit &) = default;
};

// At most this many services are capped at once.
inline constexpr int kMaxSpeedLimitEntries = 32;

// The `speedlimits` payload: the service table, the resolver addresses the classifier names,
// and the caps of the wire map (service label to {up, down}) for the allowed labels.
Json desktopSpeedLimitsPayload(const Json &wireMap);

// "apps=2 closed=5" from the core's reply "OK apps=2 closed=5 ...", or none.
std::optional<QString> speedLimitsAppliedCounts(const QString &reply);

}  // namespace ostrel::vpn
