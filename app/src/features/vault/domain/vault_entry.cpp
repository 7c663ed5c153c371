/*
 * Reads an entry's display values straight from its decrypted JSON object at each call and caches
 * nothing. All readers share one lookup, in which a missing key and a value of another type both
 * come out as an empty string; the fallbacks for the site, the initial and the strength build on
 * that.
 */
#include "features/vault/domain/vault_entry.h"

#include <QStringView>

namespace ostrel::vault {

namespace {

QString textOf(const nlohmann::ordered_json &data, const char *key)
{
    const auto found = data.find(key);
    if (found == data.end() || !found->is_string())
        return {};
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

QString VaultEntryView::url() const { return textOf(data, "url"); }

QString VaultEntryView::username() const { return textOf(data, "username"); }

QString VaultEntryView::password() const { return textOf(data, "password"); }

QString VaultEntryView::site() const
{
    // The array's order is the precedence, and an empty text counts as absent: a title of "" with
    // a url of "example.com" gives "example.com".
    for (const char *key : {"title", "url", "site"}) {
        QString text = textOf(data, key);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString VaultEntryView::initial() const
{
    const QString name = site();
    if (name.isEmpty())
        return QStringLiteral("\u00B7");
    // A whole code point, never half of a surrogate pair.
    const qsizetype length = name.size() > 1 && name[0].isHighSurrogate() && name[1].isLowSurrogate() ? 2 : 1;
    return name.left(length).toUpper();
}

QString VaultEntryView::strength() const
{
    QString text = textOf(data, "strength");
    return text.isEmpty() ? QStringLiteral("medium") : text;
}

}  // namespace ostrel::vault
