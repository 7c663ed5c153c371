#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ostrel::vpn {

inline const QString kAutoConnectKey = QStringLiteral("ostrel.vpn.auto_connect");

// When the rule connects on Wi-Fi; each value has one wire text.
enum class AutoConnectWifi { all, untrusted, never };

QString autoConnectWifiWire(AutoConnectWifi wifi);
// The value whose wire text is exactly `wire`; untrusted for any other.
AutoConnectWifi autoConnectWifiFromWire(const QString &wire);

// The user's auto-connect rule. Stored and shown only: nothing starts a connection from it.
struct AutoConnectSettings {
    bool enabled = false;
    AutoConnectWifi wifi = AutoConnectWifi::untrusted;
    bool cellular = true;
    QStringList trusted;  // cleaned
    bool onBoot = true;

    static constexpr int kMaxTrusted = 50;
    static constexpr int kMaxNameLength = 32;

    // Trimmed, without empty or over-long names and exact duplicates, at most 50, in order.
    static QStringList cleanNames(const QStringList &names);
    // The defaults for missing, empty or unreadable text.
    static AutoConnectSettings decode(const std::optional<QString> &text);
    nlohmann::ordered_json toJson() const;
    QString encode() const;

    struct Changes {
        std::optional<bool> enabled;
        std::optional<AutoConnectWifi> wifi;
        std::optional<bool> cellular;
        std::optional<QStringList> trusted;  // cleaned when given
        std::optional<bool> onBoot;
    };
    AutoConnectSettings copyWith(const Changes &changes) const;

    friend bool operator==(const AutoConnectSettings &, const AutoConnectSettings &) = default;
};

}  // namespace ostrel::vpn
