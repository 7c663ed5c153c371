#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace ostrel::vault {

// One decrypted entry: the server's id and the decrypted object, read through small readers
// that take a key's value only when it is a non-empty text.
struct VaultEntryView {
    qint64 id = 0;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    QString url() const;
    QString username() const;
    QString password() const;
    // "title", else "url", else "site" (the older format's name), else "".
    QString site() const;
    // The first code point of the site in upper case, "·" when the site is empty.
    QString initial() const;
    QString strength() const;  // "medium" when absent

    friend bool operator==(const VaultEntryView &, const VaultEntryView &) = default;
};

// The result of a load: the entries in the server's order and the number of items that could
// not be decrypted. Empty while signed out or locked.
struct VaultContents {
    QList<VaultEntryView> entries;
    int failed = 0;

    friend bool operator==(const VaultContents &, const VaultContents &) = default;
};

}  // namespace ostrel::vault
