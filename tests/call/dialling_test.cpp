#include "features/call/application/call_dialling.h"

#include <gtest/gtest.h>

namespace ostrel::call {
namespace {

TEST(CallDialling, InternationalDialsAndTheirE164Form)
{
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
    EXPECT_EQ(callNumberKey("+1 (415) 555-0123"), callNumberKey("14155550123"));
    EXPECT_EQ(callTagCode("gb"), "UK");
    EXPECT_EQ(callTagCode("de"), "DE");
}

}  // namespace
}  // namespace ostrel::call
