/*
 * Checks how dialled and displayed numbers are handled and that the modules behind them load.
 * Tables pin down how typed text becomes a dial string, and how a number is formatted and tied to
 * a country. The last test looks up module functions by name and calls one directly. No server is
 * needed.
 */
#include "features/call/application/call_dialling.h"

#include "core/platform/app_module.h"
#include "modules/phone_numbers_module.h"

#include <gtest/gtest.h>

namespace ostrel::call {
namespace {

TEST(CallDialling, InternationalDialsAndTheirE164Form)
{
    // Spaces, dots, dashes and parentheses fall away and a leading 00 turns into "+"; "+44x20",
    // with a letter in it, comes back as typed. Digits are counted in the typed text, so "0044
    // (20) 7183-8750" has 14 while its E.164 form has 12. Numbers under +1 don't count as
    // international, nor does a bare prefix or a number without one.
    struct Case {
        const char *dialled;
        bool international;
        const char *e164;
        int digits;
    } cases[] = {
        {"+44 20 7183 8750", true, "+442071838750", 12},
        {"0044 (20) 7183-8750", true, "+442071838750", 14},
        {"+1 415 555 0123", false, "+14155550123", 11},
        {"001 415 555 0123", false, "+14155550123", 13},
        {"+49.30.123456", true, "+4930123456", 10},
        {"+", false, "+", 0},
        {"00", false, "+", 2},
        {"+44x20", false, "+44x20", 4},
        {"020 7183 8750", false, "02071838750", 11},
        {"4155550123", false, "4155550123", 10},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isInternationalDial(QString::fromLatin1(c.dialled)), c.international) << c.dialled;
        EXPECT_EQ(dialE164(QString::fromLatin1(c.dialled)), QString::fromLatin1(c.e164)) << c.dialled;
        EXPECT_EQ(dialDigits(QString::fromLatin1(c.dialled)), c.digits) << c.dialled;
    }
}

TEST(CallDialling, NumberDisplayWithTheFacilitysMetadata)
{
    // A number the metadata can't place comes back as given, without a country. The two results
    // are separate: the +800 number is formatted, yet belongs to no country.
    struct Case {
        const char *number;
        const char *formatted;
        std::optional<QString> country;
    } cases[] = {
        // Forms fixed by the phone-number metadata of these countries.
        {"+442071838750", "+44 20 7183 8750", QStringLiteral("GB")},
        {"+14155550123", "+1 415-555-0123", QStringLiteral("US")},
        {" +33142685300", "+33 1 42 68 53 00", QStringLiteral("FR")},
        {"+4420", "+4420", std::nullopt},                  // too short for its country
        {"02071838750", "02071838750", std::nullopt},      // no "+": as given
        {"+80012345678", "+800 1234 5678", std::nullopt},  // a number of no country
        {"hello", "hello", std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(formatCallNumber(QString::fromLatin1(c.number)), QString::fromLatin1(c.formatted)) << c.number;
        EXPECT_EQ(callNumberCountry(QString::fromLatin1(c.number)), c.country) << c.number;
    }
    EXPECT_EQ(formatCallNumberOrNull(std::nullopt), std::nullopt);
    EXPECT_EQ(callNumberCountry(std::nullopt), std::nullopt);
    // The key ignores the plus and the punctuation, so two ways of writing one number compare as
    // equal.
    EXPECT_EQ(callNumberKey("+1 (415) 555-0123"), callNumberKey("14155550123"));
    // The tag is the country code in upper case, except that gb becomes UK.
    EXPECT_EQ(callTagCode("gb"), "UK");
    EXPECT_EQ(callTagCode("de"), "DE");
}

// The libraries that load on first use come from the modules beside the program. (A player is
// not made here: the audio system under it keeps memory to the end of the run.)
TEST(CallDialling, TheNumbersAndThePlayerComeFromTheirModules)
{
    // The last two rows show that a missing function and a missing module both give null.
    struct Case {
        const char *module;
        const char *function;
        bool found;
    } cases[] = {
        {"ostrel_phone_numbers", "ostrelPhoneInternational", true},
        {"ostrel_phone_numbers", "ostrelPhoneNational", true},
        {"ostrel_media_player", "ostrelNewMediaPlayer", true},
        {"ostrel_phone_numbers", "ostrelNoSuchFunction", false},
        {"ostrel_no_such_module", "ostrelPhoneNational", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::appModuleFunction(c.module, c.function) != nullptr, c.found) << c.module << " " << c.function;

    std::string national;
    int callingCode = 0;
    // The lookup goes by name alone, so the compiler can't check this cast: the type must match
    // the module's function exactly.
    const auto parse = reinterpret_cast<OstrelPhoneNational>(platform::appModuleFunction("ostrel_phone_numbers", "ostrelPhoneNational"));
    ASSERT_TRUE(parse);
    EXPECT_TRUE(parse("+442071838750", &national, &callingCode));
    EXPECT_EQ(national, "020 7183 8750");
    EXPECT_EQ(callingCode, 44);
    EXPECT_FALSE(parse("+4420", &national, &callingCode));
}

}  // namespace
}  // namespace ostrel::call
