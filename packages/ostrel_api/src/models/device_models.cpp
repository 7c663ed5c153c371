/*
 * Reads the account's device sessions and device-link answers, and recognises link codes typed by
 * a user or carried in an address. A summary builds its sessions from the list in the answer, and
 * each session works out its own label and times. Several members are accepted in snake case and
 * camel case, with the snake case one winning. Many values are read before a choice is made, or
 * read and dropped, so that a wrong kind is reported even where the value is not used. Both ways
 * of entering a link code end in normaliseDeviceLinkCode, so they yield the same form.
 */
#include "device_models.h"

#include "util/record_read.h"

#include <QHash>
#include <QStringList>
#include <QUrlQuery>

namespace ostrel::api {

namespace {
// The first of the keys that is present (and not null) as a text; JsonReadError on another kind.
std::optional<QString> firstText(const Json &object, std::initializer_list<std::string_view> keys)
{
    std::optional<QString> found;
    // The loop does not stop at the first hit: the later keys are still read, so a wrong kind
    // there throws even when an earlier key has supplied the text.
    for (const auto key : keys) {
        auto text = readText(object, key);
        if (text && !found)
            found = std::move(text);
    }
    return found;
}

QDateTime timeOrEpoch(const Json &object, std::string_view first, std::string_view second)
{
    for (const auto key : {first, second}) {
        const Json *value = presentMember(object, key);
        if (!value)
            continue;
        if (value->is_string() && !value->get_ref<const std::string &>().empty()) {
            const QDateTime time = parseIsoDateTime(QString::fromStdString(value->get<std::string>()));
            if (time.isValid())
                return time.toLocalTime();
        }
        // There is no fallback to the second key once the first is present. With "created_at"
        // empty and "createdAt" a good time, the result is the epoch.
        break;  // the first present member decides
    }
    return epochLocal();
}

// Prefers the trimmed "name", else joins platform and version: "ios" and "2.4" give "iOS · 2.4",
// and with no version just "iOS". The reads here do not check kinds; DeviceSession::fromJson does
// that before calling.
QString composeLabel(const Json &object)
{
    if (const auto name = textIfText(object, "name"); name && !name->trimmed().isEmpty())
        return name->trimmed();
    const QString platform = platformWord(textIfText(object, "platform").value_or(QString()).trimmed());
    const QString version = textIfText(object, "app_version").value_or(QString()).trimmed();
    QStringList parts;
    for (const QString &part : {platform, version}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.isEmpty() ? QStringLiteral("Unknown device") : parts.join(QStringLiteral(" \u00b7 "));
}
}  // namespace

QString platformWord(const QString &platform)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("ios"), QStringLiteral("iOS")},         {QStringLiteral("android"), QStringLiteral("Android")},
        {QStringLiteral("macos"), QStringLiteral("macOS")},     {QStringLiteral("ipados"), QStringLiteral("iPadOS")},
        {QStringLiteral("windows"), QStringLiteral("Windows")}, {QStringLiteral("linux"), QStringLiteral("Linux")},
        {QStringLiteral("web"), QStringLiteral("Web")},
    };
    // The lookup ignores case. An unknown word only gets its first letter raised, so "tizen"
    // becomes "Tizen", and an empty text stays empty, which lets composeLabel leave it out.
    if (const auto it = words.constFind(platform.toLower()); it != words.constEnd())
        return *it;
    return platform.left(1).toUpper() + platform.mid(1);
}

Json DeviceInput::toJson() const
{
    return Json{{"device_id", deviceId.toStdString()},
                {"platform", platform.toStdString()},
                {"model", model.toStdString()},
                {"os_version", osVersion.toStdString()},
                {"app_version", appVersion.toStdString()}};
}

DeviceSession DeviceSession::fromJson(const Json &object)
{
    DeviceSession session;
    // Without a text "sid", the "id" of whatever kind is taken in its text form, so 42 becomes
    // "42".
    if (const auto sid = readText(object, "sid"))
        session.sid = *sid;
    else if (const Json *id = presentMember(object, "id"))
        session.sid = jsonText(*id);
    session.kind = firstText(object, {"kind", "platform"}).value_or(QString());
    // Kind checks only. They run even when a "label" is present and composeLabel is not called.
    for (const char *key : {"name", "app_version"})
        readText(object, key);
    if (const auto label = readText(object, "label"))
        session.label = *label;
    else
        session.label = composeLabel(object);
    session.country = readText(object, "country");
    session.createdAt = timeOrEpoch(object, "created_at", "createdAt");
    session.lastSeenAt = timeOrEpoch(object, "last_seen_at", "lastSeenAt");
    const auto isCurrent = readBool(object, "is_current");
    const auto isCurrentCamel = readBool(object, "isCurrent");
    // Presence decides, not truth: "is_current" false with "isCurrent" true gives false.
    session.isCurrent = isCurrent ? *isCurrent : isCurrentCamel.value_or(false);
    session.platform = readText(object, "platform");
    session.appVersion = readText(object, "app_version");
    session.city = readText(object, "city");
    session.fingerprint = readText(object, "fingerprint");
    if (const auto linked = readText(object, "linked_at")) {
        const QDateTime time = parseIsoDateTime(*linked);
        // An unparsable time leaves linkedAt unset instead of falling back to the epoch, and a
        // valid one is kept as parsed, without the conversion to local time that timeOrEpoch
        // makes.
        if (time.isValid())
            session.linkedAt = time;
    }
    readText(object, "ip");
    return session;
}

DevicesSummary DevicesSummary::fromJson(const Json &answer)
{
    // These checks come first because the code below iterates the list and reads from "meta"
    // without testing their kinds. "sessions" is checked even when "data" is the list used.
    checkObjectOrNull(answer, "meta");
    checkListOrNull(answer, "data");
    checkListOrNull(answer, "sessions");
    DevicesSummary summary;
    const Json *list = presentMember(answer, "data");
    if (!list)
        list = presentMember(answer, "sessions");
    if (list) {
        for (const auto &item : *list) {
            // Items that are not objects are skipped, so they do not count in the size used below.
            if (item.is_object())
                summary.sessions.append(DeviceSession::fromJson(item));
        }
    }
    const Json *meta = presentMember(answer, "meta");
    // Must live as long as metaObject, which may refer to it.
    const Json noMeta = Json::object();
    const Json &metaObject = meta ? *meta : noMeta;
    const auto metaCount = readInteger(metaObject, "count");
    const auto activeCount = readInteger(answer, "active_count");
    const auto activeCountCamel = readInteger(answer, "activeCount");
    // The order is "count" in meta, "active_count", "activeCount", then the number of sessions
    // kept. Four items, one of them null, and no counts give 3. A count of 0 from the server is
    // still a count and wins.
    summary.activeCount = metaCount ? *metaCount
                          : activeCount ? *activeCount
                                        : activeCountCamel.value_or(summary.sessions.size());
    const auto otherCount = readInteger(answer, "other_count");
    const auto otherCountCamel = readInteger(answer, "otherCount");
    summary.otherCount = otherCount ? *otherCount : otherCountCamel.value_or(0);
    summary.currentSid = firstText(answer, {"current_sid", "currentSid"});
    summary.limit = readInteger(metaObject, "limit");
    return summary;
}

// The other count is replaced in every case, while an empty optional means "keep the old value".
// The current sid can thus be changed here but not cleared.
DevicesSummary DevicesSummary::copyWith(qint64 newOtherCount, std::optional<QString> newCurrentSid,
                                        std::optional<bool> atLimit) const
{
    DevicesSummary copy = *this;
    copy.otherCount = newOtherCount;
    if (newCurrentSid)
        copy.currentSid = std::move(newCurrentSid);
    if (atLimit)
        copy.thisDeviceAtLimit = *atLimit;
    return copy;
}

DeviceLink DeviceLink::fromJson(const Json &answer)
{
    const Json &data = dataOrWhole(answer);
    DeviceLink link;
    link.userCode = readText(data, "user_code").value_or(QString());
    link.status = readText(data, "status").value_or(QString());
    // Without a device object the label keeps its declared default; "New device" applies only to
    // an object that has no label.
    if (const Json *device = presentMember(data, "device"); device && device->is_object()) {
        link.label = readText(*device, "label").value_or(QStringLiteral("New device"));
        readText(*device, "client");
    }
    timeIfParses(data, "expires_at");
    return link;
}

QString DeviceLink::toString() const
{
    // Both texts go into one arg() call, so a "%2" inside the status is not filled with the label.
    return QStringLiteral("DeviceLink(userCode: <redacted>, status: %1, label: %2)").arg(status, label);
}

QString toString(DeviceLinkError error)
{
    switch (error) {
    case DeviceLinkError::network: return QStringLiteral("DeviceLinkError.network");
    case DeviceLinkError::deviceLimit: return QStringLiteral("DeviceLinkError.deviceLimit");
    case DeviceLinkError::expired: return QStringLiteral("DeviceLinkError.expired");
    case DeviceLinkError::used: return QStringLiteral("DeviceLinkError.used");
    case DeviceLinkError::notFound: return QStringLiteral("DeviceLinkError.notFound");
    }
    return {};
}

std::optional<QString> normaliseDeviceLinkCode(const QString &text)
{
    QString code;
    // Separators and other characters are dropped, not refused: "ab12-cd34" becomes "AB12CD34".
    // The length is tested after the filter, so a code may be typed with spaces or dashes, but one
    // with 7 or 9 letters and digits is rejected.
    for (const QChar c : text.toUpper()) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            code.append(c);
    }
    if (code.size() != 8)
        return std::nullopt;
    return code;
}

std::optional<QString> deviceLinkCodeFromUri(const QUrl &url, const QSet<QString> &acceptedHosts)
{
    // An exact match. QUrl gives the host in lower case, so the accepted hosts must be in lower
    // case too.
    if (!acceptedHosts.contains(url.host()))
        return std::nullopt;
    const QString path = url.path();
    if (path != QLatin1String("/link") && path != QLatin1String("/link/"))
        return std::nullopt;
    const QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("code")))
        return std::nullopt;
    // Decoding has to come before the filter: the digits of an escape left in place, such as
    // "%20", would pass as part of the code. If "code" occurs twice, the first one is used.
    return normaliseDeviceLinkCode(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded));
}

}  // namespace ostrel::api
