/*
 * Turns the list of received files into a JSON array and back, with the same five keys in both
 * directions. Reading is all or nothing: one entry with a missing or mistyped member voids the
 * whole list, and InboxMover then rebuilds the index.
 */
#include "inbox_index.h"

#include <nlohmann/json.hpp>

namespace ostrel::sync {

namespace {

using Json = nlohmann::ordered_json;

// Local time with milliseconds and no zone suffix; the reader's ISO parsing takes such text as
// local time again.
const QString kAtFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

}  // namespace

QByteArray writeInboxIndex(const QList<InboxItem> &items)
{
    // An explicit array makes an empty list come out as "[]" rather than null, which the reader
    // would reject.
    Json list = Json::array();
    for (const InboxItem &item : items)
        list.push_back(Json{{"name", item.name.toStdString()},
                            {"size", item.size},
                            {"from", item.from.toStdString()},
                            {"at", item.at.toString(kAtFormat).toStdString()},
                            {"location", item.location.toStdString()}});
    return QByteArray::fromStdString(list.dump());
}

std::optional<QList<InboxItem>> readInboxIndex(const QByteArray &bytes)
{
    // With exceptions turned off, malformed text gives a discarded value, which fails the array
    // check below.
    const Json list = Json::parse(bytes.toStdString(), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    QList<InboxItem> items;
    for (const Json &entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const auto text = [&](const char *key) -> std::optional<QString> {
            const auto found = entry.find(key);
            if (found == entry.end() || !found->is_string())
                return std::nullopt;
            return QString::fromStdString(found->get<std::string>());
        };
        const auto name = text("name"), from = text("from"), at = text("at"), location = text("location");
        const auto size = entry.find("size");
        // The size must be a JSON integer: 12 passes, while 12.0 and "12" are refused.
        if (!name || !from || !at || !location || size == entry.end() || !size->is_number_integer())
            return std::nullopt;
        QDateTime when = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (!when.isValid())
            return std::nullopt;
        items.append({*name, size->get<qint64>(), *from, when, *location});
    }
    return items;
}

}  // namespace ostrel::sync
