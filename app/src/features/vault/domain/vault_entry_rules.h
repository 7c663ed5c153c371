#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace ostrel::vault {

// The rules of new entries and of opening an entry's site.

inline constexpr int kStrongPasswordLength = 12;  // UTF-16 code units
inline constexpr int kGeneratedPasswordLength = 16;
inline constexpr char kPasswordAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#";

// "strong" from 12 code units on, else "medium".
QString vaultPasswordStrength(const QString &password);

// 16 symbols of the 64-symbol alphabet, each from one secure random byte & 63. `random`
// defaults to the system's secure source.
QString vaultGeneratePassword(const std::function<QByteArray(int)> &random = {});

// The entry the add screen saves, keys in this order: "title" (the trimmed website), "url"
// (the same, only when it has a "."), "username" (trimmed), "password" (as typed), "strength".
nlohmann::ordered_json vaultNewEntry(const QString &website, const QString &username, const QString &password);

// The address to open for an entry's url: "https://" put in front when it has no "://"; only
// http and https addresses with a host, and no user name in front of a host that was bare (a
// mail address); none otherwise.
std::optional<QUrl> vaultSiteUri(const QString &url);

}  // namespace ostrel::vault
