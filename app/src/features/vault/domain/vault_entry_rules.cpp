/*
 * Builds the values of new vault entries and turns a stored url into an address that may be
 * opened. The strength saved with an entry comes from the password's length alone. The functions
 * share no state, and only the password generator depends on more than its arguments.
 */
#include "features/vault/domain/vault_entry_rules.h"

#include "core/platform/aes_gcm.h"

namespace ostrel::vault {

QString vaultPasswordStrength(const QString &password)
{
    return password.size() < kStrongPasswordLength ? QStringLiteral("medium") : QStringLiteral("strong");
}

QString vaultGeneratePassword(const std::function<QByteArray(int)> &random)
{
    const QByteArray bytes = random ? random(kGeneratedPasswordLength) : platform::secureRandomBytes(kGeneratedPasswordLength);
    QString password;
    password.reserve(kGeneratedPasswordLength);
    // Masking with 63 spreads the 256 byte values evenly over the 64 symbols, four to each: 200 &
    // 63 is 8, the letter "i".
    for (int i = 0; i < kGeneratedPasswordLength && i < bytes.size(); ++i)
        password.append(QLatin1Char(kPasswordAlphabet[static_cast<unsigned char>(bytes[i]) & 63]));
    return password;
}

nlohmann::ordered_json vaultNewEntry(const QString &website, const QString &username, const QString &password)
{
    const QString site = website.trimmed();
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    entry["title"] = site.toStdString();
    if (site.contains(QLatin1Char('.')))
        entry["url"] = site.toStdString();
    entry["username"] = username.trimmed().toStdString();
    entry["password"] = password.toStdString();
    entry["strength"] = vaultPasswordStrength(password).toStdString();
    return entry;
}

std::optional<QUrl> vaultSiteUri(const QString &url)
{
    QString text = url.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Taken before the prefix is added, since afterwards the text contains "://" in either case.
    const bool bare = !text.contains(QStringLiteral("://"));
    if (bare)
        text.prepend(QStringLiteral("https://"));
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    // "mailto:me@example.com" would read as a user name at a host: it is no web address.
    if (bare && !parsed.userInfo().isEmpty())
        return std::nullopt;
    // A text with its own scheme can get this far with a valid host, so an ftp address is turned
    // away here.
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QStringLiteral("https") && scheme != QStringLiteral("http"))
        return std::nullopt;
    return parsed;
}

}  // namespace ostrel::vault
