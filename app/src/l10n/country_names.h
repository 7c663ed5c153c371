#pragma once

#include "l10n/app_locale.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::l10n {

// Country names in the language of an interface locale, read once per locale and run from
// the asset "assets/country_names/<stem>.json" (one JSON object of code to name).
class CountryNames {
public:
    CountryNames() = delete;

    // Makes sure the cache holds the locale's names; a missing or malformed asset leaves an
    // empty map that is not read again. Never fails.
    static QCoro::Task<void> load(AppLocale locale);
    // The name of a code (trimmed, upper-cased) in the current locale; nothing when its names
    // are not loaded, the code is unknown or its name is empty.
    static std::optional<QString> of(const QString &code);
    static std::optional<QString> of(const QString &code, AppLocale locale);
    static QString fileStem(AppLocale locale);  // "en", "ar_AE"

    // Where the assets are read from (a resource directory by default), and an empty cache:
    // for tests.
    static void setAssetDirectory(const QString &directory);
    static void clearCache();
};

}  // namespace ostrel::l10n
