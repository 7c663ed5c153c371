#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ostrel::vpn {

using Json = nlohmann::ordered_json;

// The service's `health` answer as the app reads it.
struct ServiceHealth {
    bool mihomoRunning = false;
    bool wintunPresent = false;
    std::optional<QString> lastErrorCode;
    QStringList coreLogLines;  // oldest first, as the service keeps them (unredacted)

    // A member of the wrong kind throws ostrel::api::JsonReadError.
    static ServiceHealth fromJson(const Json &data);
};

}  // namespace ostrel::vpn
