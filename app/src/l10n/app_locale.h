#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace ostrel::l10n {

// The interface locales, in the order they are offered; the order also breaks ties when the
// device's locales are matched.
enum class AppLocale {
    en, arAe, arEg, arIq, arOm, arSa, beBy, esEs, faIr, frFr, hiIn, idId, itIt, koKr,
    paPk, ptBr, ptPt, roRo, ruRu, taIn, thTh, tkTm, trTr, urPk, uzUz, viVn, zhCn, zhTw,
};
inline constexpr int kAppLocaleCount = 28;

QString languageCode(AppLocale locale);           // "ar"
QString countryCode(AppLocale locale);            // "AE"; empty for en
QString languageTag(AppLocale locale);            // "ar-AE", "en"
QString underscoreTag(AppLocale locale);          // "ar_AE", "en"
QString toString(AppLocale locale);               // "AppLocale.arAe"
QLocale toolkitLocale(AppLocale locale);          // language and country
std::optional<AppLocale> appLocaleFromLanguageTag(const QString &tag);  // "ar-AE" or "ar_AE"

// How texts downloaded at run time are read.
struct BuildConfig {
    bool missingTextFromBase = true;     // a text a locale lacks is the base locale's
    bool sanitizeKeys = true;            // keys that are not identifiers get the prefix "k"
    QStringView sanitizePrefix = u"k";
    QStringView pluralCountArgument = u"n";
    // Placeholders are an argument's name in braces; a node whose keys are all plural forms
    // becomes a cardinal plural; no maps, contexts or shared interfaces.
};

class AppLocaleUtils {
public:
    static const AppLocaleUtils &instance();

    AppLocale baseLocale() const { return AppLocale::en; }
    const std::array<AppLocale, kAppLocaleCount> &supportedLocales() const;
    const BuildConfig &buildConfig() const { return buildConfig_; }

    // The supported locale that best matches the platform's preferred locales.
    AppLocale findDeviceLocale() const;
    // The same for a given list of language tags, best first ("en-US", "zh-Hant-TW").
    AppLocale findDeviceLocale(const QStringList &preferredTags) const;

private:
    BuildConfig buildConfig_;
};

// Plural forms, in the order the forms of a plural text are held.
enum class PluralForm : std::uint8_t { Zero, One, Two, Few, Many, Other };
inline constexpr int kPluralFormCount = 6;

// Cardinal plural form of a count by the locale's rules (ICU).
PluralForm cardinalPluralForm(AppLocale locale, double count);

}  // namespace ostrel::l10n
