/*
 * Pins the text the eSIM pages show by passing fixed inputs to the pure formatting functions and
 * comparing exact strings. An amount, price or carrier list with nothing to show comes back as an
 * empty optional or a plain default, and both outcomes are checked. No container, timer or backend
 * is involved, so the cases can run in any order.
 */
#include "features/esim/domain/esim_format.h"

#include <gtest/gtest.h>

namespace ostrel::esim {
namespace {

TEST(EsimFormat, IccidIsTenToTwentyTwoDigits)
{
    struct Case {
        const char *text;
        bool valid;
    };
    const Case cases[] = {
        {"123456789", false},                // nine digits
        {"1234567890", true},                // ten
        {"1234567890123456789012", true},    // twenty-two
        {"12345678901234567890123", false},  // twenty-three
        {"12345 67890", false},              // a blank
        {"1234567890a", false},              // a letter
        {"", false},
        {"١٢٣٤٥٦٧٨٩٠", false},  // digits of another script are not ASCII digits
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidIccid(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(EsimFormat, GigabyteLabels)
{
    EXPECT_EQ(esimGbLabel(1024), QStringLiteral("1 GB"));
    EXPECT_EQ(esimGbLabel(1536), QStringLiteral("1.5 GB"));
    EXPECT_EQ(esimGbLabel(500), QStringLiteral("0.5 GB"));
    // 51 / 1024 is 0.0498, which rounds to 0.0, so a tiny positive amount still gets a label,
    // while zero, a negative and a missing value get none.
    EXPECT_EQ(esimGbLabel(51), QStringLiteral("0 GB"));
    EXPECT_EQ(esimGbLabel(0), std::nullopt);
    EXPECT_EQ(esimGbLabel(-5), std::nullopt);
    EXPECT_EQ(esimGbLabel(std::nullopt), std::nullopt);
    EXPECT_EQ(esimGbText(2.25), QStringLiteral("2.3"));  // halves away from zero
    // 1.96 rounds to 2.0 first and loses its ".0" afterwards.
    EXPECT_EQ(esimGbText(1.96), QStringLiteral("2"));
}

TEST(EsimFormat, Money)
{
    EXPECT_EQ(esimMoney(105), QStringLiteral("$1.05"));
    EXPECT_EQ(esimMoney(-5), QStringLiteral("-$0.05"));
    // The sign stands before the symbol, and the currency code is matched without regard to case.
    EXPECT_EQ(esimMoney(-1205, QStringLiteral("usd")), QStringLiteral("-$12.05"));
    EXPECT_EQ(esimMoney(1999, QStringLiteral("eur")), QStringLiteral("19.99 EUR"));
    EXPECT_EQ(esimMoney(0), QStringLiteral("$0.00"));

    api::OstrelEsimPlan offer;
    // An offer with no fields set still has a price text; below, a display price wins over cents
    // and currency.
    EXPECT_EQ(esimOfferPrice(offer), QStringLiteral("$0.00"));
    offer.priceCents = 1250;
    offer.currency = QStringLiteral("gbp");
    EXPECT_EQ(esimOfferPrice(offer), QStringLiteral("12.50 GBP"));
    offer.priceDisplay = QStringLiteral("£12.50");
    EXPECT_EQ(esimOfferPrice(offer), QStringLiteral("£12.50"));
}

TEST(EsimFormat, GroupedIccidAndTail)
{
    EXPECT_EQ(esimGroupedIccid(QStringLiteral("89445000123456789012")), QStringLiteral("8944 5000 1234 5678 9012"));
    EXPECT_EQ(esimGroupedIccid(QStringLiteral("8944500012345678901")), QStringLiteral("8944 5000 1234 5678 901"));
    EXPECT_EQ(esimIccidTail(QStringLiteral("8944500012345678901")), QStringLiteral("8901"));
    EXPECT_EQ(esimIccidTail(QStringLiteral("123")), QStringLiteral("123"));
}

TEST(EsimFormat, CarrierText)
{
    const EsimCarrierOverflow more = [](const QString &first, int count) {
        return first + QStringLiteral(" + ") + QString::number(count) + QStringLiteral(" more");
    };
    EXPECT_EQ(esimCarrierText({}, more), std::nullopt);
    EXPECT_EQ(esimCarrierText({QStringLiteral("  "), QString()}, more), std::nullopt);
    // Names are trimmed and compared without case, and the first spelling is kept.
    EXPECT_EQ(esimCarrierText({QStringLiteral(" Orange "), QStringLiteral("ORANGE"), QStringLiteral("SFR")}, more),
              QStringLiteral("Orange, SFR"));
    // Three names are shown, so five leave a count of 2.
    EXPECT_EQ(esimCarrierText({"A", "B", "C", "D", "E"}, more), QStringLiteral("A, B, C + 2 more"));
}

}  // namespace
}  // namespace ostrel::esim
