// The affiliate area's rules and formatters as tables: typed amounts, keys, refusals, money,
// fees, statuses and dates (America/New_York, English).

#include "affiliate_test_support.h"

#include "features/affiliate/domain/affiliate_rules.h"
#include "features/affiliate/presentation/affiliate_ui.h"

#include <exceptions.h>

#include <QRegularExpression>

using namespace ostrel;
using namespace ostrel::affiliate;

namespace {

// Builds the exception without throwing it. Status and body are set apart, so a test can vary one
// and hold the other.
std::exception_ptr refusal(int status, const nlohmann::json &body)
{
    api::Problem problem;
    problem.status = status;
    problem.raw = body;
    return std::make_exception_ptr(api::OstrelApiException(problem));
}

TEST(AffiliateRules, ParseWithdrawCents)
{
    // An empty cents value means the text is refused, which is distinct from an amount of zero.
    struct Row {
        QString text;
        std::optional<qint64> cents;
    };
    // One decimal counts as tens of cents, so "84.5" gives 8450. Commas pass only between full
    // groups of three: "1,234.5" gives 123450 and "25,00" is refused. Zero is refused in any
    // spelling, which makes "0.01" the smallest amount. Leading zeros use up digits without adding
    // value, so "000,000,001.00" has its nine whole digits and gives 100.
    const std::vector<Row> rows{
        {"84.5", 8450},
        {"  25  ", 2500},
        {"1,234.56", 123456},
        {"1,234.5", 123450},
        {"123456789.99", 12345678999},  // the longest accepted form
        {"1234567890", std::nullopt},     // ten whole digits
        {"1,234,567,890", std::nullopt},  // ten whole digits with commas
        {"1,23", std::nullopt},           // a group of two
        {"12.", std::nullopt},
        {".5", std::nullopt},
        {"0", std::nullopt},
        {"0.00", std::nullopt},
        {"12.345", std::nullopt},
        {"1.2.3", std::nullopt},
        {"$25", std::nullopt},
        {"25,00", std::nullopt},
        {"1 000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"000000001.000", std::nullopt},  // 13 characters but three decimals
        {"0000000000001", std::nullopt},  // 13 digits: more than 9 whole digits
        {"1,234,567.8900", std::nullopt},  // 14 characters, four decimals
        {"000,000,001.00", 100},            // 14 characters: still taken
        {"1234567890123.5", std::nullopt},  // 15 characters
        {"0.01", 1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(parseWithdrawCents(row.text), row.cents) << row.text.toStdString();
    // The way back writes two decimals each time, and pads below a dollar: 5 cents becomes "0.05".
    EXPECT_EQ(centsAsAmountText(8450), "84.50");
    EXPECT_EQ(centsAsAmountText(2500), "25.00");
    EXPECT_EQ(centsAsAmountText(5), "0.05");
}

TEST(AffiliateRules, KeysAndRefusals)
{
    // The random part is cut to its low 30 bits: 0xFFFFFFFF becomes 1073741823, which is 2^30 - 1.
    // That is also why ten digits are enough for it in the pattern below.
    EXPECT_EQ(affNewKey(1734600000123456, 0xFFFFFFFFu), "wd-1734600000123456-1073741823");
    const QRegularExpression shape(QStringLiteral("^wd-\\d{16}-\\d{1,10}$"));
    const QString first = affNewKey();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    // Section 2 is the third part between dashes, after "wd" and the 16-digit number.
    EXPECT_LT(first.section(QLatin1Char('-'), 2).toLongLong(), 1LL << 30);
    // Two withdrawals with the same key could be taken for one sent twice, so keys made back to
    // back must differ.
    EXPECT_NE(affNewKey(), first);

    // Both halves are needed, status 403 and the reason "frozen". The next three rows break one
    // half at a time.
    EXPECT_TRUE(isAffiliateFrozenError(refusal(403, {{"reason", "frozen"}})));
    EXPECT_FALSE(isAffiliateFrozenError(refusal(403, {{"reason", "other"}})));
    EXPECT_FALSE(isAffiliateFrozenError(refusal(403, nlohmann::json::object())));
    EXPECT_FALSE(isAffiliateFrozenError(refusal(422, {{"reason", "frozen"}})));
    // A transport failure carries no problem body to look into, and has to answer false without
    // throwing.
    EXPECT_FALSE(isAffiliateFrozenError(std::make_exception_ptr(api::OstrelTransportException(QStringLiteral("down")))));
    // Null has to be caught before any rethrow, because rethrowing a null exception pointer is
    // undefined.
    EXPECT_FALSE(isAffiliateFrozenError(nullptr));
    EXPECT_EQ(refusalReason(refusal(422, {{"reason", "wrong"}, {"attempts_left", 2}})), QStringLiteral("wrong"));
    // A bare "&" or "#" would end the value early inside a query, and the space becomes "%20", not
    // "+".
    EXPECT_EQ(encodedTag(QStringLiteral("a b&c=d#")), "a%20b%26c%3Dd%23");
}

TEST(AffiliateRules, MethodsInOrderAndTheEffectiveOne)
{
    // Usable unless told otherwise, and labelled after its type.
    const auto method = [](const char *type, bool usable = true) {
        api::AffiliatePayoutMethod made;
        made.type = QString::fromLatin1(type);
        made.usable = usable;
        made.label = made.type + QStringLiteral("-label");
        return made;
    };
    api::Affiliate affiliate;
    EXPECT_EQ(effectiveMethodType(affiliate, std::nullopt), std::nullopt);
    // Saved with paypal first on purpose: the bank still comes out first below, so the order comes
    // from the rule and not from the list.
    affiliate.payoutMethods = {method("paypal"), method("bank")};
    EXPECT_EQ(effectiveMethodType(affiliate, std::nullopt), QStringLiteral("bank"));
    // A type the user picked wins over the preferred order.
    EXPECT_EQ(effectiveMethodType(affiliate, QStringLiteral("paypal")), QStringLiteral("paypal"));
    EXPECT_EQ(savedMethodsInOrder(affiliate).first().type, "bank");
    affiliate.payoutMethods = {method("bank", false), method("paypal")};
    // The bank is saved but not usable, so the choice moves on to the next usable method.
    EXPECT_EQ(effectiveMethodType(affiliate, std::nullopt), QStringLiteral("paypal"));
    affiliate.payoutMethods = {method("bank", false)};
    // When no saved method is usable the result is still a saved one, not empty.
    EXPECT_EQ(effectiveMethodType(affiliate, std::nullopt), QStringLiteral("bank"));
    affiliate.payoutMethods = {method("paypal"), method("paypal")};
    // Two entries of one type count as one.
    EXPECT_EQ(savedMethodsInOrder(affiliate).size(), 1);
    EXPECT_EQ(missingMethodTypes(&affiliate), QStringList{"bank"});
    // Without an account both types are missing, in the same order as the saved ones.
    EXPECT_EQ(missingMethodTypes(nullptr), (QStringList{"bank", "paypal"}));
    EXPECT_EQ(withoutWebScheme(QStringLiteral("https://ostrel.app/r/AB12")), "ostrel.app/r/AB12");
    // The scheme is removed at the start of the text and left alone further in.
    EXPECT_EQ(withoutWebScheme(QStringLiteral("ostrel.app/https://x")), "ostrel.app/https://x");
}

TEST(AffiliateFormat, MoneyFeesAndStatuses)
{
    struct MoneyRow {
        qint64 cents;
        const char *text;
    };
    // The minus sign stands after the dollar sign, so -150 reads "$-1.50".
    for (const MoneyRow &row : std::vector<MoneyRow>{
             {250000, "$2,500.00"}, {5, "$0.05"}, {0, "$0.00"}, {100000001, "$1,000,000.01"}, {-150, "$-1.50"}})
        EXPECT_EQ(affMoney(row.cents), row.text) << row.cents;

    struct FeeRow {
        std::optional<api::AffiliatePayoutFee> fee;
        const char *text;
    };
    // The arguments are basis points, minimum, maximum and fixed part, the last three in cents.
    const auto fee = [](qint64 bps, qint64 min, std::optional<qint64> max, qint64 fixed) {
        return std::optional<api::AffiliatePayoutFee>(api::AffiliatePayoutFee{bps, min, max, fixed});
    };
    // A hundred basis points make 1%, so 225 reads "2.25%" and 250 drops its last zero to "2.5%".
    // A zero part is left out of the line. An unknown fee gives empty text, while a known fee of
    // nothing says "No fee", even with a maximum of 500 set.
    for (const FeeRow &row : std::vector<FeeRow>{
             {std::nullopt, ""},
             {fee(0, 0, 500, 0), "No fee"},
             {fee(100, 0, std::nullopt, 0), "Fee: 1%"},
             {fee(5, 0, std::nullopt, 0), "Fee: 0.05%"},
             {fee(250, 100, 2000, 25), "Fee: 2.5%, $0.25 fixed, min $1.00, max $20.00"},
             {fee(225, 0, std::nullopt, 0), "Fee: 2.25%"},
             {fee(0, 0, std::nullopt, 100), "Fee: $1.00 fixed"},
         })
        EXPECT_EQ(affFeeText(row.fee), row.text);

    struct StatusRow {
        const char *status;
        const char *word;
    };
    // The match is exact and case-sensitive: the empty status and "PAID" both fall through to
    // "Signed up".
    for (const StatusRow &row : std::vector<StatusRow>{{"requested", "Requested"},
                                                       {"approved", "Approved"},
                                                       {"paid", "Paid"},
                                                       {"rejected", "Rejected"},
                                                       {"pending", "Pending"},
                                                       {"available", "Available"},
                                                       {"refunded", "Refunded"},
                                                       {"signed_up", "Signed up"},
                                                       {"", "Signed up"},
                                                       {"PAID", "Signed up"}})
        EXPECT_EQ(affStatus(QString::fromLatin1(row.status)), row.word) << row.status;

    EXPECT_EQ(affRateLine(std::nullopt), std::nullopt);
    // Rates are fractions, so 0.125 shows as 12.5%.
    EXPECT_EQ(affRateLine(api::AffiliateRates{0.25, 0.125}), "25% of subscription payments \u00b7 12.5% of eSIMs");
    // A missing rate takes its separator with it, and with both missing there is no line at all.
    EXPECT_EQ(affRateLine(api::AffiliateRates{std::nullopt, 0.1}), "10% of eSIMs");
    EXPECT_EQ(affRateLine(api::AffiliateRates{}), std::nullopt);
}

TEST(AffiliateFormat, DatesInTheLocalZoneAndTheInterfaceLocale)
{
    // 20:07 UTC on 5 March is 15:07 in New York; 02:00 UTC on 6 March is still 5 March there.
    const QDateTime afternoon = QDateTime::fromString(QStringLiteral("2026-03-05T20:07:00Z"), Qt::ISODate);
    const QDateTime lateNight = QDateTime::fromString(QStringLiteral("2026-03-06T02:00:00Z"), Qt::ISODate);
    const QString withTime = affDateTime(afternoon, QStringLiteral("en"));
    // ICU puts a narrow no-break space before the day period.
    EXPECT_EQ(QString(withTime).replace(QChar(0x202F), QLatin1Char(' ')), "Mar 5, 2026 3:07 PM");
    // In New York this moment is 21:00 on the 5th, five hours behind UTC. Printing the UTC day
    // would give Mar 6.
    EXPECT_EQ(affDate(lateNight, QStringLiteral("en")), "Mar 5, 2026");
    EXPECT_EQ(affDay(lateNight, QStringLiteral("en")), "Mar 5");
    // The locale changes the order as well as the month's name.
    EXPECT_EQ(affDay(lateNight, QStringLiteral("de")), "5. März");
    // A missing date shows as a dash in all three formatters.
    EXPECT_EQ(affDateTime(std::nullopt), "\u2014");
    EXPECT_EQ(affDate(std::nullopt), "\u2014");
    EXPECT_EQ(affDay(std::nullopt), "\u2014");
}

}  // namespace
