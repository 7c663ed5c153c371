/*
 * Decides which requests have an offline copy and what of an answer may go into it. The key
 * functions reduce an address to its path and match the end of it; the body functions parse the
 * text, refuse what is not an object and, for owned eSIMs, walk the whole tree to remove install
 * members. Refusal is an exception, so a caller gets either a storable body or nothing.
 */
#include "features/esim/data/esim_offline_trim.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <array>
#include <stdexcept>
#include <string_view>

namespace ostrel::esim {

namespace {

using Json = nlohmann::json;

// Deeper answers are not ours; refusing them keeps the walk's stack bounded.
constexpr int kMaxDepth = 256;

// Names are compared exactly, case included, so a new member or spelling has to be added here or
// its value stays in the copy.
constexpr std::array<std::string_view, 11> kInstallMembers{
    "lpa",  "activationCode", "activation_code",    "smdpAddress", "smdp_address", "qr",
    "qr_payload", "appleUniversalLink", "apple_universal_link", "kycUrl", "kyc_url",
};

bool isInstallMember(const std::string &key)
{
    for (std::string_view member : kInstallMembers) {
        if (key == member)
            return true;
    }
    return false;
}

// Of either kind of document: the copy text is read as one, the answer as the other.
template <typename Document>
void stripInstallData(Document &value, int depth)
{
    // The root is depth 0, so depth 256 still passes and 257 throws. Removal happens in place:
    // after a throw the document may be only partly stripped and must not be stored.
    if (depth > kMaxDepth)
        throw std::runtime_error("answer nested too deeply to store");
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (isInstallMember(it.key())) {
                // Erasing drops the member with everything under it and returns the next position,
                // so this branch must not advance the iterator again.
                it = value.erase(it);
            } else {
                stripInstallData(it.value(), depth + 1);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (Document &element : value)
            stripInstallData(element, depth + 1);
    }
}

Json parseObject(const QString &body)
{
    const QByteArray bytes = body.toUtf8();
    // With exceptions switched off, malformed text yields a discarded value. That is not an object
    // either, so both cases end in the throw below.
    Json json = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object())
        throw std::runtime_error("answer is not a JSON object; not stored");
    return json;
}

QString pathOf(const QUrl &url)
{
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

std::optional<QString> esimOfflineKey(const QUrl &url)
{
    const QString path = pathOf(url);
    // Only the end of the path is compared, so a prefix such as "/v1" does not change the key.
    if (path.endsWith(QLatin1String("/me/esim")))
        return QStringLiteral("/me/esim");
    // The segment must close the path: "/me/esim/8944" matches, "/me/esim/8944/topups" does not.
    static const QRegularExpression one(QStringLiteral("/me/esim/([^/]+)$"));
    const QRegularExpressionMatch match = one.match(path);
    if (match.hasMatch())
        return QStringLiteral("/me/esim/") + match.captured(1);
    return std::nullopt;
}

std::optional<QString> esimCatalogOfflineKey(const QUrl &url)
{
    if (pathOf(url).endsWith(QLatin1String("/esim/catalog")))
        return QStringLiteral("/esim/catalog");
    return std::nullopt;
}

QString esimOfflineTrim(const QString &body)
{
    Json json = parseObject(body);
    stripInstallData(json, 0);
    return QString::fromStdString(json.dump());
}

void esimOfflineTrimObject(nlohmann::ordered_json &object) { stripInstallData(object, 0); }

QString esimCatalogOfflineCheck(const QString &body)
{
    // Parsed only for the exception it may throw; the text itself is returned unchanged.
    parseObject(body);
    return body;
}

}  // namespace ostrel::esim
