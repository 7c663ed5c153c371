/*
 * Converts blocklist entries and snapshots to and from JSON, and builds the error for a refused
 * replace. An entry's stored form is its upload form plus the id, so a member added to toWire also
 * reaches toJson.
 */
#include "blocklist_models.h"

namespace ostrel::api {

BlocklistEntry BlocklistEntry::fromJson(const Json &object)
{
    BlocklistEntry entry;
    entry.id = readInteger(object, "id");
    entry.kind = readText(object, "kind").value_or(QStringLiteral("domain"));
    entry.value = readText(object, "value").value_or(QString());
    entry.note = readText(object, "note");
    return entry;
}

Json BlocklistEntry::toWire() const
{
    Json json{{"kind", kind.toStdString()}, {"value", value.toStdString()}};
    if (note)
        json["note"] = note->toStdString();
    return json;
}

Json BlocklistEntry::toJson() const
{
    Json json = Json::object();
    if (id)
        json["id"] = *id;
    const Json wire = toWire();
    // Iterates a named object because items() only refers to its source, and a temporary could be
    // gone before the loop runs.
    for (const auto &[key, value] : wire.items())
        json[key] = value;
    return json;
}

Json BlocklistSnapshot::toJson() const
{
    // Starts as an array so that an empty list is written as [] and not null.
    Json list = Json::array();
    for (const BlocklistEntry &entry : entries)
        list.push_back(entry.toJson());
    return Json{{"entries", std::move(list)}, {"version", version}};
}

// toString() reads currentVersion_, so that member must stay declared before what_.
BlocklistConflict::BlocklistConflict(qint64 currentVersion)
    : currentVersion_(currentVersion), what_(toString().toStdString())
{
}

QString BlocklistConflict::toString() const
{
    return QStringLiteral("BlocklistConflict(current=%1)").arg(currentVersion_);
}

}  // namespace ostrel::api
