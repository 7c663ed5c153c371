/*
 * Checks which texts contain characters that need colour glyphs, and which badge stands for an
 * eSIM plan or an owned eSIM. EsimFlagSpec reduces countries and region to either a flag code or a
 * short pill text, with an emoji as a further form. The flag code then goes to flagImageSource,
 * which turns it into a resource path, or into an empty string when there is no image.
 */
#include "qt_print.h"
#include "ui/ostrel/primitives/ostrel_emoji.h"
#include "ui/ostrel/widgets/esim_flag.h"

#include "models/esim_owned.h"

#include <gtest/gtest.h>

using namespace ostrel::ui;

namespace {

// The characters that plain text controls cannot draw here: flags, pictographs and the emoji
// presentation selector; text symbols that plain fonts carry are fine.
TEST(ColorGlyphs, FlagsAndEmojiAreFoundTextSymbolsAreNot)
{
    struct Case {
        // UTF-16, so characters above U+FFFF take two units: U+1F7E2 is D83D DFE2. Detection has
        // to cope with such pairs.
        const char16_t *text;
        bool color;
    };
    const Case cases[] = {
        {u"Fastest \u00b7 \U0001F1F3\U0001F1F1 Amsterdam", true},
        {u"\U0001F7E2 CONNECTED", true},
        {u"\U0001F310", true},
        {u"\u26a0\ufe0f warning", true},
        {u"\u26a1 fast", true},
        {u"Fastest \u00b7 Amsterdam", false},
        {u"\u2605 \u2606 \u2713 \u2715 \u25c8 \u275d\u275e \u2191\u2193 \u2014", false},
        {u"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(containsColorGlyph(QString::fromUtf16(c.text)), c.color) << QString::fromUtf16(c.text).toStdString();
}

TEST(EsimFlag, PlanBadges)
{
    struct Case {
        QStringList countries;
        bool regional;
        const char *code;  // image code, empty for a pill
        const char *pill;
    };
    // A single country gives a flag: the code is lower-cased, GB-SCT drops to gb, and PR uses us.
    // Several countries give EU if they are all European, as FR and DE are, else GLOBAL. The
    // regional flag turns even DE alone into a pill, and an empty list is GLOBAL.
    const Case cases[] = {
        {{"gb"}, false, "gb", ""},
        {{"GB-SCT"}, false, "gb", ""},
        {{"PR"}, false, "us", ""},
        {{"FR", "DE"}, false, "", "EU"},
        {{"FR", "JP"}, false, "", "GLOBAL"},
        {{"DE"}, true, "", "EU"},
        {{}, false, "", "GLOBAL"},
    };
    for (const Case &c : cases) {
        const EsimFlagSpec spec = EsimFlagSpec::plan(c.countries, c.regional);
        EXPECT_EQ(spec.flagCode(), QString::fromLatin1(c.code)) << c.countries.join(',').toStdString();
        // Rows that expect a flag say nothing about the pill text, so it is not compared for them.
        if (*c.pill) {
            EXPECT_EQ(spec.pillText(), QString::fromLatin1(c.pill)) << c.countries.join(',').toStdString();
        }
    }
    // A named region wins over the one derived from the countries, which would be EU here.
    EXPECT_EQ(EsimFlagSpec::plan({"FR", "DE"}, false, QStringLiteral("asia")).pillText(), QStringLiteral("ASIA"));
}

TEST(EsimFlag, OwnedEsimPrefersItsCountry)
{
    // The eSIM's own country decides even when the list holds several. Without it the region is
    // used, and with neither, the list.
    EXPECT_EQ(EsimFlagSpec::esim({"FR", "DE"}, QStringLiteral("de"), std::nullopt).flagCode(), QStringLiteral("de"));
    EXPECT_EQ(EsimFlagSpec::esim({"FR", "DE"}, std::nullopt, QStringLiteral("europe")).pillText(), QStringLiteral("EU"));
    EXPECT_EQ(EsimFlagSpec::esim({"FR"}, std::nullopt, std::nullopt).flagCode(), QStringLiteral("fr"));
    ostrel::api::OstrelEsim owned;
    owned.countries = {"ES", "PT"};
    owned.region = QStringLiteral("europe");
    EXPECT_EQ(EsimFlagSpec::esim(owned).pillText(), QStringLiteral("EU"));
    // Setting the country turns the same eSIM from the EU pill into a flag.
    owned.country = QStringLiteral("PT");
    EXPECT_EQ(EsimFlagSpec::esim(owned).flagCode(), QStringLiteral("pt"));
}

TEST(EsimFlag, EmojiAndPillSize)
{
    // A flag emoji is two regional indicators, one for each letter: U+1F1EC for G and U+1F1E7 for
    // B.
    EXPECT_EQ(EsimFlagSpec::plan({"GB"}, false).emoji(), QString::fromUtf8("\U0001F1EC\U0001F1E7"));
    // A supplied emoji is trimmed and used in place of the globe that the next line gets.
    EXPECT_EQ(EsimFlagSpec::plan({}, true, std::nullopt, QStringLiteral(" \U0001F30D ")).emoji(), QString::fromUtf8("\U0001F30D"));
    EXPECT_EQ(EsimFlagSpec::plan({}, true).emoji(), QString::fromUtf8("\U0001F310"));
    // The size is 0.34 of the height, held between 9 and 12: 20 gives 6.8 and is raised to 9, 30
    // gives 10.2, and 40 gives 13.6 and is cut to 12.
    EXPECT_EQ(flagPillFontSize(20), 9);
    EXPECT_EQ(flagPillFontSize(30), 0.34 * 30);
    EXPECT_EQ(flagPillFontSize(40), 12);
    // The flag images ship (gb for GB and its subdivisions); a code without one has none.
    EXPECT_EQ(flagImageSource(QStringLiteral("gb")), QStringLiteral("qrc:/assets/flags/gb.png"));
    EXPECT_EQ(flagImageSource(EsimFlagSpec::plan({"GB-SCT"}, false).flagCode()), QStringLiteral("qrc:/assets/flags/gb.png"));
    // An unknown code gives an empty source, not a path to an image that does not exist.
    EXPECT_TRUE(flagImageSource(QStringLiteral("zz")).isEmpty());
    EXPECT_TRUE(flagImageSource(QString()).isEmpty());
}

}  // namespace
