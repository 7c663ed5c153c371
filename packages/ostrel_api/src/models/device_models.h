#pragma once

#include "util/json_read.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel::api {

// A platform word as its maker writes it: "ios" and "IOS" give "iOS", "macos" "macOS",
// "windows" "Windows"; another word its first letter upper-cased.
QString platformWord(const QString &platform);

// The description of this device, as the device identity builds it.
struct DeviceInput {
    QString deviceId;
    QString platform;
    QString model;
    QString osVersion;
    QString appVersion;

    // "device_id", "platform", "model", "os_version", "app_version", all always written.
    Json toJson() const;
};

// One signed-in device of the account.
struct DeviceSession {
    QString sid;       // "sid", else "id" as text
    QString kind;      // "kind", else "platform"
    QString label;     // "label" as it is, else composed from name, platform and app version
    std::optional<QString> country;
    QDateTime createdAt;   // the epoch when missing or not a time
    QDateTime lastSeenAt;  // the epoch when missing or not a time
    bool isCurrent = false;
    std::optional<QString> platform;
    std::optional<QString> appVersion;
    std::optional<QString> city;
    std::optional<QString> fingerprint;
    std::optional<QDateTime> linkedAt;

    // Text members must be texts or null, "is_current" a boolean or null: JsonReadError otherwise.
    static DeviceSession fromJson(const Json &object);
};

// The account's device list.
struct DevicesSummary {
    QList<DeviceSession> sessions;
    qint64 activeCount = 0;
    qint64 otherCount = 0;
    std::optional<QString> currentSid;
    std::optional<qint64> limit;
    bool thisDeviceAtLimit = false;  // set by the devices list, never read from JSON

    // From the whole answer; "meta" an object or null, "data"/"sessions" lists or null, the
    // counts numbers or null: JsonReadError otherwise.
    static DevicesSummary fromJson(const Json &answer);

    // Sessions, active count and limit kept; the current id and the flag only when given.
    DevicesSummary copyWith(qint64 newOtherCount, std::optional<QString> newCurrentSid = std::nullopt,
                            std::optional<bool> atLimit = std::nullopt) const;
};

// A pending request of a new device to join the account. The user code is what approves
// it: never print it.
struct DeviceLink {
    QString userCode;
    QString status;
    QString label = QStringLiteral("New device");

    static DeviceLink fromJson(const Json &answer);  // "data" or the whole answer
    // "DeviceLink(userCode: <redacted>, status: pending, label: Office PC)"
    QString toString() const;
};

// Why linking a device failed.
enum class DeviceLinkError { network, deviceLimit, expired, used, notFound };
// "DeviceLinkError.deviceLimit"
QString toString(DeviceLinkError error);

// The code upper-cased with everything but A-Z and 0-9 removed, when exactly 8 remain.
std::optional<QString> normaliseDeviceLinkCode(const QString &text);
// The normalised "code" of a link whose host is accepted and whose path is "/link" or "/link/".
std::optional<QString> deviceLinkCodeFromUri(const QUrl &url, const QSet<QString> &acceptedHosts);

}  // namespace ostrel::api
