/*
 * Checks how a device's preferred language tags lead to one of the app's locales, how a locale is
 * written as tags and names, and which plural form a count takes. The device cases run as a
 * parameterized suite, each putting its list to the shared AppLocaleUtils instance, while the
 * other two tests compare fixed values. The order of the locales matters as well as their number:
 * ties in the search go to the earlier one, so moving a locale can change a device case.
 */
#include "l10n/app_locale.h"
#include "l10n/country_names.h"

#include <gtest/gtest.h>

using namespace ostrel::l10n;

namespace {

// `preferred` runs from most to least wanted, and that order can decide the result: "en-GB" ahead
// of "fr-FR" settles on English before French is tried.
struct DeviceCase {
    QStringList preferred;
    AppLocale expected;
};

class FindDeviceLocale : public testing::TestWithParam<DeviceCase> {};

TEST_P(FindDeviceLocale, MatchesThePreferredLocales)
{
    const auto &c = GetParam();
    EXPECT_EQ(AppLocaleUtils::instance().findDeviceLocale(c.preferred), c.expected)
        << c.preferred.join(u',').toStdString() << " gave " << toString(AppLocaleUtils::instance().findDeviceLocale(c.preferred)).toStdString();
}

// GoogleTest numbers these cases by position, so one put in the middle renames those after it.
// "zh-Hant-HK" has the country of neither zhCn nor zhTw; they tie on the language and zhCn wins,
// as zhTw stands last.
INSTANTIATE_TEST_SUITE_P(Cases, FindDeviceLocale, testing::Values(
    DeviceCase{{"en-US"}, AppLocale::en},
    DeviceCase{{"de-DE"}, AppLocale::en},
    DeviceCase{{"de-DE", "fr-CA"}, AppLocale::frFr},     // de matched nothing and is not English
    DeviceCase{{"en-GB", "fr-FR"}, AppLocale::en},       // an English match ends the search
    DeviceCase{{"ar"}, AppLocale::arAe},                 // five Arabic locales tie; first wins
    DeviceCase{{"ar-SA"}, AppLocale::arSa},
    DeviceCase{{"pt"}, AppLocale::ptBr},
    DeviceCase{{"pt-PT"}, AppLocale::ptPt},
    DeviceCase{{"es-419"}, AppLocale::esEs},
    DeviceCase{{"zh-Hant-TW"}, AppLocale::zhTw},
    DeviceCase{{"zh-Hant-HK"}, AppLocale::zhCn},
    DeviceCase{{"ca-ES"}, AppLocale::esEs},              // the country alone scores 3
    DeviceCase{{"en-IN"}, AppLocale::en},                // 4 points against hiIn's 3
    DeviceCase{{"ru_RU"}, AppLocale::ruRu},              // "_" separates too
    DeviceCase{{"C", "ko-KR"}, AppLocale::koKr},         // an unparsable tag is skipped
    DeviceCase{{"EN-us"}, AppLocale::en},                // does not parse: base, not English
    DeviceCase{{}, AppLocale::en}));

TEST(AppLocale, CodesAndTags)
{
    EXPECT_EQ(AppLocaleUtils::instance().supportedLocales().size(), 28u);
    EXPECT_EQ(AppLocaleUtils::instance().supportedLocales().front(), AppLocale::en);
    EXPECT_EQ(AppLocaleUtils::instance().supportedLocales().back(), AppLocale::zhTw);
    EXPECT_EQ(languageTag(AppLocale::arAe), "ar-AE");
    EXPECT_EQ(languageTag(AppLocale::en), "en");
    EXPECT_EQ(underscoreTag(AppLocale::arAe), "ar_AE");
    EXPECT_EQ(toString(AppLocale::arAe), "AppLocale.arAe");
    EXPECT_EQ(countryCode(AppLocale::en), "");
    EXPECT_EQ(toolkitLocale(AppLocale::ptBr).territory(), QLocale::Brazil);
    // This lookup makes no fallback: "de" gives nullopt, where the device search ends at en.
    EXPECT_EQ(appLocaleFromLanguageTag("zh-TW"), AppLocale::zhTw);
    EXPECT_EQ(appLocaleFromLanguageTag("de"), std::nullopt);
    EXPECT_EQ(CountryNames::fileStem(AppLocale::en), "en");
    EXPECT_EQ(CountryNames::fileStem(AppLocale::zhTw), "zh_TW");
}

struct PluralCase {
    AppLocale locale;
    double count;
    PluralForm expected;
};

TEST(PluralRules, CardinalFormsByLocale)
{
    // The size of the count alone does not decide: Russian 21 ends in 1 but not in 11, so it takes
    // One like 1 does. Portuguese needs the country too, since 0 is One for ptBr and Other for
    // ptPt.
    const PluralCase cases[] = {
        {AppLocale::en, 1, PluralForm::One},    {AppLocale::en, 0, PluralForm::Other},
        {AppLocale::en, 2, PluralForm::Other},  {AppLocale::arEg, 0, PluralForm::Zero},
        {AppLocale::arEg, 1, PluralForm::One},  {AppLocale::arEg, 2, PluralForm::Two},
        {AppLocale::arEg, 3, PluralForm::Few},  {AppLocale::arEg, 11, PluralForm::Many},
        {AppLocale::arEg, 100, PluralForm::Other}, {AppLocale::ruRu, 1, PluralForm::One},
        {AppLocale::ruRu, 3, PluralForm::Few},  {AppLocale::ruRu, 5, PluralForm::Many},
        {AppLocale::ruRu, 21, PluralForm::One}, {AppLocale::beBy, 22, PluralForm::Few},
        {AppLocale::frFr, 0, PluralForm::One},  {AppLocale::frFr, 2, PluralForm::Other},
        {AppLocale::ptBr, 0, PluralForm::One},  {AppLocale::ptPt, 0, PluralForm::Other},
        {AppLocale::zhCn, 1, PluralForm::Other}, {AppLocale::koKr, 1, PluralForm::Other},
        {AppLocale::hiIn, 0, PluralForm::One},  {AppLocale::roRo, 2, PluralForm::Few},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cardinalPluralForm(c.locale, c.count), c.expected)
            << toString(c.locale).toStdString() << " " << c.count;
}

}  // namespace
