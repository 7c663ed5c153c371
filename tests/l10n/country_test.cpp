/*
 * Checks country names, flags, sovereign states and region badges worked out from a plan's country
 * codes. CountryNames keeps its asset directory and a cache per locale in static state, so the
 * fixture points it at a temporary directory and resets both afterwards. The helper functions take
 * no locale and read the current one from the shared LocaleSettings, which is why tests that
 * change its locale or overrides put them back at the end. Codes must be loaded for a locale
 * before CountryNames::of can answer for it.
 */
#include "l10n/country_names.h"
#include "l10n/country_region.h"
#include "l10n/locale_settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace ostrel::l10n;

namespace {

// A failed ASSERT leaves only this helper, not the calling test. The file is closed when the
// function returns, so the bytes are on disk before a load reads them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Country names read from a temporary asset directory, with a fresh cache.
class CountryNamesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CountryNames::setAssetDirectory(dir.path());
        // Names already cached by an earlier test would otherwise answer instead of the temporary
        // files.
        CountryNames::clearCache();
    }
    void TearDown() override
    {
        // The directory is static and the temporary one is deleted with the fixture, so later
        // tests need the built-in path back, and a cache without the names read here.
        CountryNames::setAssetDirectory(QStringLiteral(":/assets/country_names"));
        CountryNames::clearCache();
    }
    QTemporaryDir dir;
};

TEST_F(CountryNamesTest, ReadsTrimmedUpperCasedCodes)
{
    writeFile(dir.filePath("fr_FR.json"), R"({"de": "Allemagne", "JP": "Japon", "XX": "", "NUM": 5})");
    QCoro::waitFor(CountryNames::load(AppLocale::frFr));
    // Both sides are normalised: the asset has the key in lower case and the query has spaces, yet
    // they meet at DE.
    EXPECT_EQ(CountryNames::of(" de ", AppLocale::frFr), "Allemagne");
    EXPECT_EQ(CountryNames::of("jp", AppLocale::frFr), "Japon");
    EXPECT_EQ(CountryNames::of("XX", AppLocale::frFr), std::nullopt);  // empty name
    EXPECT_EQ(CountryNames::of("NUM", AppLocale::frFr), "5");          // value in its text form
    EXPECT_EQ(CountryNames::of("", AppLocale::frFr), std::nullopt);
    EXPECT_EQ(CountryNames::of("DE", AppLocale::itIt), std::nullopt);  // not loaded
}

TEST_F(CountryNamesTest, MissingOrMalformedAssetCachesAnEmptyMap)
{
    // Two ways to be malformed: valid JSON that is not an object, and JSON that does not parse.
    // The third locale, viVn, has no file at all at its first load.
    writeFile(dir.filePath("ko_KR.json"), "[1, 2]");
    writeFile(dir.filePath("th_TH.json"), "{ broken");
    for (AppLocale locale : {AppLocale::viVn, AppLocale::koKr, AppLocale::thTh})
        QCoro::waitFor(CountryNames::load(locale));
    writeFile(dir.filePath("vi_VN.json"), R"({"DE": "Đức"})");  // too late: not read again
    QCoro::waitFor(CountryNames::load(AppLocale::viVn));
    for (AppLocale locale : {AppLocale::viVn, AppLocale::koKr, AppLocale::thTh})
        EXPECT_EQ(CountryNames::of("DE", locale), std::nullopt) << toString(locale).toStdString();
}

TEST(CountryNamesAssets, EveryLocaleHasItsAsset)
{
    // Works on the shipped assets, so it needs the default asset directory and an empty cache.
    CountryNames::clearCache();
    for (AppLocale locale : AppLocaleUtils::instance().supportedLocales()) {
        QCoro::waitFor(CountryNames::load(locale));
        // PK is just a probe: a locale whose asset is absent or unreadable has an empty map and
        // fails here.
        EXPECT_TRUE(CountryNames::of("PK", locale).has_value()) << toString(locale).toStdString();
    }
    EXPECT_EQ(CountryNames::of("DE", AppLocale::frFr), "Allemagne");
    EXPECT_EQ(CountryNames::of("US-HI", AppLocale::en), "Hawaii (US)");
}

TEST(CountryHelpers, Names)
{
    // esimCountryName reads the current locale of the shared settings, so it is fixed first.
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
    CountryNames::clearCache();  // English names not loaded: the built-in table answers
    EXPECT_EQ(esimCountryName(" jp "), "Japan");
    // A code that no table knows is its own name, trimmed and in upper case: " zz " gives ZZ
    // below.
    EXPECT_EQ(esimCountryName("ZZ"), "ZZ");
    EXPECT_EQ(esimCountryNameEnglish("us-hi"), "Hawaii (US)");
    EXPECT_EQ(esimCountryNameEnglish("XK"), "Kosovo");
    EXPECT_EQ(esimCountryNameEnglish("TR"), QString::fromUtf8("Türkiye"));
    EXPECT_EQ(esimCountryNameEnglish("AD"), "Andorra");
    EXPECT_EQ(esimCountryNameEnglish("ZW"), "Zimbabwe");
    EXPECT_EQ(esimCountryNameEnglish(" zz "), "ZZ");

    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::frFr));
    QCoro::waitFor(CountryNames::load(AppLocale::frFr));
    EXPECT_EQ(esimCountryName("de"), "Allemagne");
    EXPECT_EQ(esimCountryName("US-HI"), "Hawaii (US)");  // no French name: English
    // Later tests in the same process read this shared instance and expect English.
    QCoro::waitFor(LocaleSettings::instance().setLocale(AppLocale::en));
}

TEST(CountryHelpers, Flags)
{
    // A flag is two regional indicator characters, one for each letter of the code, so de becomes
    // the pair for D and E.
    EXPECT_EQ(esimCountryFlag("de"), QString::fromUtf8("🇩🇪"));
    // The subdivision is cut off first, so England gets the flag of GB.
    EXPECT_EQ(esimCountryFlag(" GB-ENG "), QString::fromUtf8("🇬🇧"));
    // None of these has exactly two letters as its country part: three letters, a digit, nothing,
    // or only the dash. They all get the globe.
    for (const char *globe : {"EUR", "D1", "", "-", "1A"})
        EXPECT_EQ(esimCountryFlag(globe), QString::fromUtf8("🌐")) << globe;
}

// A plan's country codes, the named country or region key beside them, and the answer.
struct PlanCase {
    QStringList codes;
    std::optional<QString> named;
    // Empty when the codes share no single sovereign; only the anchor cases use that.
    QString expected;
};

TEST(CountryHelpers, AnchorSovereign)
{
    // Each code is first mapped to its sovereign, and the answer is the one they all share. PR and
    // US both give US, GP and MQ both give FR, but FR and DE differ, so the answer is empty.
    const PlanCase cases[] = {
        {{"PR", "US"}, std::nullopt, "US"},
        {{"GP", "MQ"}, std::nullopt, "FR"},
        {{"FR", "DE"}, std::nullopt, ""},
        {{"WW"}, std::nullopt, ""},
        {{"FR", "DE"}, QString(" gu "), "US"},     // the named country wins
        {{"us-hi", " ", "US"}, std::nullopt, "US"},  // blanks skipped, subdivision cut
        {{"FR", "EUR"}, std::nullopt, ""},          // an invalid code ends the walk
        {{"FR", "WW"}, std::nullopt, ""},
        {{}, std::nullopt, ""},
        {{"DE"}, QString("EUR"), "DE"},             // a named country that is no code is ignored
    };
    for (const auto &c : cases)
        EXPECT_EQ(anchorSovereignIso(c.codes, c.named), c.expected) << c.codes.join(',').toStdString();
    EXPECT_EQ(sovereignOfTerritory(" cw "), "NL");
    // A subdivision belongs to the country before its dash.
    EXPECT_EQ(sovereignOfTerritory("GB-SCT"), "GB");
    EXPECT_TRUE(isAlpha2Subdivision("US-HI"));
    // Two letters must stand before the dash; U1 has a digit.
    EXPECT_FALSE(isAlpha2Subdivision("U1-HI"));
}

TEST(CountryHelpers, RegionBadge)
{
    // Codes decide before the region key where they can. US and CA are both NA, but US with BR
    // spans more than one badge and gives GLOBAL, although the key is americas; with no codes that
    // key alone gives NA. A key of global wins even over a single code. WW is passed over here,
    // while in the anchor cases above it ends the walk.
    const PlanCase cases[] = {
        {{}, QString("Europe"), "EU"},
        {{"JP"}, QString::fromUtf8("eSIM – Asia"), "ASIA"},
        {{"US", "BR"}, QString("americas"), "GLOBAL"},
        {{"US", "CA"}, QString("americas"), "NA"},
        {{}, QString("americas"), "NA"},
        {{"RE", "DE"}, std::nullopt, "EU"},   // Réunion counts as France
        {{"GU"}, std::nullopt, "NA"},
        {{"JP", "FR"}, std::nullopt, "GLOBAL"},
        {{"ZZ", "QQ"}, std::nullopt, "GLOBAL"},
        {{"WW", " ae ", "SA"}, QString("Latin America"), "ME"},  // no region from the key
        {{"FR"}, QString(" GLOBAL "), "GLOBAL"},
        {{"AU"}, QString("ESIM - Australia"), "OC"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveRegionBadge(c.codes, c.named), c.expected)
            << c.codes.join(',').toStdString() << " / " << c.named.value_or("-").toStdString();
}

TEST(CountryHelpers, Regions)
{
    // ASSERT, because the next line indexes the regions.
    ASSERT_EQ(esimRegions().size(), 6u);
    EXPECT_EQ(esimRegions()[2].key, "americas");
    EXPECT_EQ(esimRegionByKey("africa")->englishLabel, "Africa");
    // The key lookup is exact, case included, and gives null for no match; the group name lookup
    // below is the tolerant one.
    EXPECT_EQ(esimRegionByKey("Africa"), nullptr);
    // The eSIM prefix is dropped in any case and with a hyphen or a longer dash, and the rest is
    // matched to a region: Australia stands for oceania.
    EXPECT_EQ(regionOfGroupName(QString("ESIM-Australia"))->key, "oceania");
    EXPECT_EQ(regionOfGroupName(QString::fromUtf8(" eSIM — Global ")) ->key, "global");
    EXPECT_EQ(regionOfGroupName(QString("Latin America")), nullptr);
    EXPECT_EQ(regionOfGroupName(QString()), nullptr);
    EXPECT_EQ(regionOfGroupName(std::nullopt), nullptr);
    // The group name gives no region, so the names in the list are tried: the first fails too, and
    // the second matches after trimming and ignoring case.
    EXPECT_EQ(resolveRegionForPlan(QString("Unknown"), {" Nowhere ", " AMERICA "})->key, "americas");
    EXPECT_EQ(resolveRegionForPlan(std::nullopt, {}), nullptr);

    // The label comes from the text tree: an override of its text shows; without one the
    // built-in text, and the region's English label only when the tree has no such text.
    EXPECT_EQ(esimRegionByKey("americas")->displayLabel(), "Americas");
    // Each call replaces the whole override map of the locale, so the empty maps further down take
    // the earlier overrides away again.
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {{"esim.regionNames.americas", "Amériques"}}));
    EXPECT_EQ(esimRegionByKey("americas")->displayLabel(), QString::fromUtf8("Amériques"));
    EXPECT_EQ(esimRegionByKey("asia")->displayLabel(), "Asia");
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {{"esim.regionNames.americas", ""}}));
    EXPECT_EQ(esimRegionByKey("americas")->displayLabel(), "Americas");  // an empty text falls back
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {}));
    EXPECT_EQ(esimLocalized(std::nullopt), std::nullopt);
    // common is a group of texts and not a text itself.
    EXPECT_EQ(esimLocalized(QString("common")), std::nullopt);
    EXPECT_EQ(esimLocalized(QString("update.versions")), std::nullopt);  // takes arguments
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {{"common.retry", "Again"}}));
    EXPECT_EQ(esimLocalized(QString("common.retry")), "Again");
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {{"common.retry", ""}}));
    EXPECT_EQ(esimLocalized(QString("common.retry")), std::nullopt);  // an empty text is none
    // Leaves the shared English tree without overrides for the tests that follow.
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {}));
}

}  // namespace
