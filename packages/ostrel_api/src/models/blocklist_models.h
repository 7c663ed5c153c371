#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ostrel::api {

// One blocked destination of the account's list.
struct BlocklistEntry {
    std::optional<qint64> id;  // none until the server stored it
    QString kind = QStringLiteral("domain");  // "domain" or "ip"
    QString value;
    std::optional<QString> note;

    // "id" a number or null, the texts texts or null; another kind throws JsonReadError.
    static BlocklistEntry fromJson(const Json &object);
    // What is uploaded: "kind", "value" and "note" when set; never "id".
    Json toWire() const;
    // "id" when set, then toWire().
    Json toJson() const;
};

// The stored list with the server's revision of it.
struct BlocklistSnapshot {
    QList<BlocklistEntry> entries;
    qint64 version = 0;

    // {"entries": [...], "version"}
    Json toJson() const;
};

// A replace refused because the stored list moved on.
class BlocklistConflict : public std::exception {
public:
    explicit BlocklistConflict(qint64 currentVersion);

    qint64 currentVersion() const { return currentVersion_; }
    // "BlocklistConflict(current=12)"
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    qint64 currentVersion_;
    std::string what_;
};

}  // namespace ostrel::api
