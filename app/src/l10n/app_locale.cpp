#include "l10n/app_locale.h"

#include <QRegularExpression>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace ostrel::l10n {

namespace {

struct LocaleCodes {
    const char *name;
    const char *language;
    const char *country;
};

constexpr std::array<LocaleCodes, kAppLocaleCount> kCodes = {{
    {"en", "en", ""},     {"arAe", "ar", "AE"}, {"arEg", "ar", "EG"}, {"arIq", "ar", "IQ"},
    {"arOm", "ar", "OM"}, {"arSa", "ar", "SA"}, {"beBy", "be", "BY"}, {"esEs", "es", "ES"},
    {"faIr", "fa", "IR"}, {"frFr", "fr", "FR"}, {"hiIn", "hi", "IN"}, {"idId", "id", "ID"},
    {"itIt", "it", "IT"}, {"koKr", "ko", "KR"}, {"paPk", "pa", "PK"}, {"ptBr", "pt", "BR"},
    {"ptPt", "pt", "PT"}, {"roRo", "ro", "RO"}, {"ruRu", "ru", "RU"}, {"taIn", "ta", "IN"},
    {"thTh", "th", "TH"}, {"tkTm", "tk", "TM"}, {"trTr", "tr", "TR"}, {"urPk", "ur", "PK"},
    {"uzUz", "uz", "UZ"}, {"viVn", "vi", "VN"}, {"zhCn", "zh", "CN"}, {"zhTw", "zh", "TW"},
}};

const LocaleCodes &codes(AppLocale locale)
{
    return kCodes[std::size_t(locale)];
}

constexpr std::array<AppLocale, kAppLocaleCount> makeSupported()
{
    std::array<AppLocale, kAppLocaleCount> all{};
    for (int i = 0; i < kAppLocaleCount; ++i)
        all[std::size_t(i)] = AppLocale(i);
    return all;
}
constexpr std::array<AppLocale, kAppLocaleCount> kSupported = makeSupported();

struct ParsedTag {
    QString language;
    QString script;
    QString country;
};

// language (2-3 lower-case letters), then optionally a script (4 letters) and a country
// (2 upper-case letters or 3 digits), separated by "-" or "_", and nothing else.
std::optional<ParsedTag> parseTag(const QString &tag)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^([a-z]{2,3})(?:[-_]([A-Za-z]{4}))?(?:[-_]([A-Z]{2}|[0-9]{3}))?$"));
    const auto match = pattern.match(tag);
    if (!match.hasMatch())
        return std::nullopt;
    return ParsedTag{match.captured(1), match.captured(2), match.captured(3)};
}

int score(const ParsedTag &tag, AppLocale locale)
{
    const QString language = QString::fromLatin1(codes(locale).language);
    const QString country = QString::fromLatin1(codes(locale).country);
    int points = 0;
    if (tag.language == language)
        points += 4;
    if (!tag.country.isEmpty() && tag.country == country)
        points += 2;
    if (tag.script.isEmpty() && tag.country == country)
        points += 1;
    return points;
}

AppLocale bestMatch(const std::optional<ParsedTag> &tag)
{
    if (!tag)
        return AppLocale::en;
    AppLocale best = AppLocale::en;
    int bestScore = -1;
    for (AppLocale locale : kSupported) {
        const int s = score(*tag, locale);
        if (s > bestScore) {
            best = locale;
            bestScore = s;
        }
    }
    return bestScore < 2 ? AppLocale::en : best;
}

}  // namespace

QString languageCode(AppLocale locale)
{
    return QString::fromLatin1(codes(locale).language);
}

QString countryCode(AppLocale locale)
{
    return QString::fromLatin1(codes(locale).country);
}

QString languageTag(AppLocale locale)
{
    const QString country = countryCode(locale);
    return country.isEmpty() ? languageCode(locale) : languageCode(locale) + u'-' + country;
}

QString underscoreTag(AppLocale locale)
{
    const QString country = countryCode(locale);
    return country.isEmpty() ? languageCode(locale) : languageCode(locale) + u'_' + country;
}

QString toString(AppLocale locale)
{
    return QStringLiteral("AppLocale.") + QString::fromLatin1(codes(locale).name);
}

QLocale toolkitLocale(AppLocale locale)
{
    return QLocale(underscoreTag(locale));
}

std::optional<AppLocale> appLocaleFromLanguageTag(const QString &tag)
{
    for (AppLocale locale : kSupported) {
        if (tag == languageTag(locale) || tag == underscoreTag(locale))
            return locale;
    }
    return std::nullopt;
}

const AppLocaleUtils &AppLocaleUtils::instance()
{
    static const AppLocaleUtils utils;
    return utils;
}

const std::array<AppLocale, kAppLocaleCount> &AppLocaleUtils::supportedLocales() const
{
    return kSupported;
}

AppLocale AppLocaleUtils::findDeviceLocale() const
{
    return findDeviceLocale(QLocale::system().uiLanguages());
}

AppLocale AppLocaleUtils::findDeviceLocale(const QStringList &preferredTags) const
{
    for (const QString &tag : preferredTags) {
        const auto parsed = parseTag(tag);
        const AppLocale match = bestMatch(parsed);
        if (match != AppLocale::en)
            return match;
        if (parsed && parsed->language == u"en")
            return AppLocale::en;
    }
    return AppLocale::en;
}

PluralForm cardinalPluralForm(AppLocale locale, double count)
{
    // Built once for all locales; plural overrides are read on the interface thread only,
    // but a function-local static keeps the first build safe anyway.
    static const auto rules = [] {
        std::array<std::unique_ptr<icu::PluralRules>, kAppLocaleCount> all;
        for (AppLocale l : kSupported) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Locale icuLocale(codes(l).language, codes(l).country);
            all[std::size_t(l)].reset(icu::PluralRules::forLocale(icuLocale, UPLURAL_TYPE_CARDINAL, status));
            if (U_FAILURE(status))
                all[std::size_t(l)].reset();
        }
        return all;
    }();
    const auto &rule = rules[std::size_t(locale)];
    if (!rule)
        return count == 1 ? PluralForm::One : PluralForm::Other;
    const icu::UnicodeString keyword = rule->select(count);
    if (keyword == u"zero")
        return PluralForm::Zero;
    if (keyword == u"one")
        return PluralForm::One;
    if (keyword == u"two")
        return PluralForm::Two;
    if (keyword == u"few")
        return PluralForm::Few;
    if (keyword == u"many")
        return PluralForm::Many;
    return PluralForm::Other;
}

}  // namespace ostrel::l10n
