/*
 * Checks how the affiliate records read JSON, without a client or a backend. The account tests
 * settle which of several members wins and which wrong types are refused rather than ignored; the
 * others cover defaults, percentages and cooldowns. The last test runs share tags against patterns
 * supplied by the server, including ones that are costly to match, and counts the warnings logged
 * while reading.
 */
#include "models/affiliate_models.h"

#include <gtest/gtest.h>

using namespace ostrel::api;

namespace {
// Lets the tables below hold plain JSON text, which is also printed to identify a failing row.
Json j(const char *text) { return Json::parse(text); }
}  // namespace

TEST(AffiliateRecord, BalanceMinimumEnrolmentAndLink)
{
    struct Row {
        const char *json;
        qint64 available;
        qint64 minimum;
        bool enrolled;
    };
    // Covers units and precedence. A balance of 12.5 is 1250 cents, and a minWithdraw of 10 is
    // 1000. Where sources compete, the figure in stats (300) beats balance_cents (1999), and the
    // one in config (5000) beats the threshold (100). An explicit "enrolled": false outweighs
    // "activated": true. Without any figure the minimum is 2500.
    const std::vector<Row> rows{
        {R"({"balance":12.5})", 1250, 2500, false},
        {R"({"balance_cents":1999})", 1999, 2500, false},
        {R"({"stats":{"availableBalanceCents":300},"balance_cents":1999})", 300, 2500, false},
        {R"({"minWithdraw":10})", 0, 1000, false},
        {R"({"config":{"minWithdrawalCents":5000},"withdraw_threshold_cents":100})", 0, 5000, false},
        {R"({"withdraw_threshold_cents":100})", 0, 100, false},
        {R"({"activated":true})", 0, 2500, true},
        {R"({"enrolled":false,"activated":true})", 0, 2500, false},
    };
    for (const Row &row : rows) {
        const Affiliate account = Affiliate::fromJson(j(row.json));
        EXPECT_EQ(account.availableCents(), row.available) << row.json;
        EXPECT_EQ(account.minWithdrawCents(), row.minimum) << row.json;
        EXPECT_EQ(account.enrolled, row.enrolled) << row.json;
    }
    EXPECT_DOUBLE_EQ(Affiliate::fromJson(j(R"({"balance_cents":1999})")).balance, 19.99);

    const Affiliate coded = Affiliate::fromJson(j(R"({"referralCode":"JORDAN1"})"));
    // With a code but no link, the link is built from the code. With neither there is none, and a
    // link that was sent is kept as it is.
    EXPECT_EQ(coded.referralLink, QStringLiteral("https://ostrel.app/r/JORDAN1"));
    EXPECT_EQ(Affiliate::fromJson(j("{}")).referralLink, std::nullopt);
    EXPECT_EQ(Affiliate::fromJson(j(R"({"referral_code":"A","referral_link":"https://x/r/A"})")).referralLink,
              QStringLiteral("https://x/r/A"));

    const Affiliate fromStats = Affiliate::fromJson(j(R"({"stats":{"visitors":9,"since":"2024-01-02T03:04:05Z"}})"));
    EXPECT_EQ(fromStats.visitors, 9);
    // Compared in UTC, so the outcome does not depend on the time zone of the machine.
    EXPECT_EQ(fromStats.since->toUTC(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    EXPECT_EQ(Affiliate::fromJson(j("{}")).matureDays, 30);

    // A wrong type in these members fails the whole record, even when it sits deep inside a list.
    for (const char *bad : {R"({"tiers":[{"level":"1"}]})", R"({"tiers":{}})", R"({"stats":[]})",
                            R"({"enrolled":"yes"})", R"({"signups":"3"})", R"({"payout_methods":[{"type":1}]})",
                            R"({"in_progress":{"status":2}})", R"({"payout_fees":{"paypal":{"rule":1}}})"})
        EXPECT_THROW(Affiliate::fromJson(j(bad)), JsonReadError) << bad;
    // Here null counts as an absent list, and the text in withdrawn or rates is ignored instead of
    // refused.
    for (const char *fine : {R"({"tiers":[]})", R"({"tiers":null})", R"({"withdrawn":"many"})", R"({"rates":"x"})"})
        EXPECT_NO_THROW(Affiliate::fromJson(j(fine))) << fine;
}

TEST(AffiliateRecords, FeesMethodsRatesAndPercentages)
{
    // A cap that is not a number is dropped while its fee is kept; an entry that is not an object,
    // such as the 5, is dropped entirely.
    const AffiliatePayoutFees fees = payoutFeesFrom(j(R"({"paypal":{"percent_bps":200,"max_cents":"x"},"bank":5})"));
    ASSERT_EQ(fees.size(), 1);
    EXPECT_EQ(fees[0].first, "paypal");
    EXPECT_EQ(fees[0].second.percentBps, 200);
    EXPECT_EQ(fees[0].second.maxCents, std::nullopt);

    // One moment serves both to build the cooldown and to test it, so time passing during the test
    // cannot change the outcome.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto method = [&](qint64 seconds) {
        Json json = j(R"({"type":"paypal"})");
        // ISODate cuts the milliseconds, which is harmless beside a margin of 60 seconds.
        json["cooldown_until"] = now.addSecs(seconds).toString(Qt::ISODate).toStdString();
        return AffiliatePayoutMethod::fromJson(json);
    };
    EXPECT_TRUE(method(60).coolingDown(now));
    EXPECT_FALSE(method(-60).coolingDown(now));
    const AffiliatePayoutMethod plain = AffiliatePayoutMethod::fromJson(j("{}"));
    EXPECT_EQ(plain.type, "bank");
    EXPECT_TRUE(plain.usable);
    EXPECT_FALSE(plain.coolingDown(now));

    const Affiliate twoPaypal = Affiliate::fromJson(
        j(R"({"payout_methods":[{"type":"paypal","label":"first"},{"type":"paypal","label":"second"}, 4]})"));
    // The 4 is skipped. Of two methods with the same type, methodOf returns the first.
    EXPECT_EQ(twoPaypal.payoutMethods.size(), 2);
    EXPECT_EQ(twoPaypal.methodOf("paypal")->label, "first");
    EXPECT_FALSE(twoPaypal.methodOf("wire"));

    // A rate sent as text does not count, and with no usable rate there is no record. One numeric
    // rate is enough for one.
    EXPECT_FALSE(AffiliateRates::tryFrom(j(R"({"subscription":"0.2"})")));
    const auto esimOnly = AffiliateRates::tryFrom(j(R"({"esim":0.1})"));
    ASSERT_TRUE(esimOnly);
    EXPECT_EQ(esimOnly->subscription, std::nullopt);
    // At most one decimal is shown, and none for whole numbers: 0.1234 gives 12.3%. In doubles
    // 0.07 * 100 comes out slightly above 7, so rounding has to precede the choice of format.
    for (const auto &[fraction, text] : std::vector<std::pair<double, QString>>{
             {0.07, "7%"}, {0.25, "25%"}, {0.125, "12.5%"}, {0.1234, "12.3%"}, {1.0, "100%"}, {0.0, "0%"}})
        EXPECT_EQ(AffiliateRates::percent(fraction), text) << fraction;
}

TEST(AffiliateRecords, ActivityRecordsTakeTheirDefaults)
{
    const AffiliateBalance balance = AffiliateBalance::fromJson(j(R"({"matured_cents":"5"})"));
    EXPECT_EQ(balance.matureDays, 30);
    EXPECT_EQ(balance.minWithdrawCents, 2500);
    // The text "5" is not converted to a number; the figure counts as absent.
    EXPECT_EQ(balance.maturedCents, std::nullopt);

    const AffiliateReferralRow row = AffiliateReferralRow::fromJson(j("{}"));
    EXPECT_EQ(row.email, "***");
    EXPECT_EQ(row.status, "signed_up");
    // Defaults cover missing members only. A member of the wrong type inside a row still fails the
    // whole list.
    EXPECT_THROW(AffiliateReferrals::fromJson(j(R"({"items":[{"email":5}]})")), JsonReadError);

    const AffiliateWithdrawal withdrawal = AffiliateWithdrawal::fromJson(j(R"({"net_cents":"1","eta":"","paid_at":"soon"})"));
    EXPECT_EQ(withdrawal.status, "requested");
    EXPECT_EQ(withdrawal.netCents, std::nullopt);
    EXPECT_EQ(withdrawal.eta, std::nullopt);
    EXPECT_EQ(withdrawal.paidAt, std::nullopt);

    const AffiliateShare share = AffiliateShare::fromJson(j("{}"));
    EXPECT_EQ(share.pattern, "^[A-Za-z0-9_-]{1,32}$");
    EXPECT_EQ(share.maxLength, 32);
    EXPECT_EQ(AffiliateShare::fromJson(j(R"({"referral_link":"https://a"})")).link, "https://a");
    EXPECT_THROW(AffiliateShare::fromJson(j(R"({"messages":"hi"})")), JsonReadError);
    EXPECT_EQ(AffiliatePaypalCodeSent::fromJson(j("{}")).resendAfter, 60);
    EXPECT_THROW(AffiliateWithdrawResult::fromJson(j(R"({"requested":"yes"})")), JsonReadError);
    // A withdrawal that is not an object reads as none, while the non-boolean requested above is
    // refused.
    EXPECT_FALSE(AffiliateWithdrawResult::fromJson(j(R"({"withdrawal":[]})")).withdrawal);
}

TEST(AffiliateShareRecord, TagsFollowTheServersRuleWithinItsCap)
{
    struct Row {
        const char *rule;
        QString tag;
        bool valid;
        bool reported = false;  // a pattern our engine cannot evaluate is logged
    };
    // An empty tag passes although the default pattern asks for a character. Patterns such as
    // (a+)+$ make a backtracking matcher try exponentially many splits before it gives up on 63
    // letters and a "!", so these rows would hang if matching worked that way. The negative limit
    // rejects even a single letter.
    const std::vector<Row> rows{
        {"{}", "", true},
        {"{}", "youtube-march", true},
        {"{}", "you tube", false},
        {"{}", "a.b", false},
        {"{}", QString(33, QLatin1Char('a')), false},
        {R"({"max_length":10})", "abcdefghijk", false},
        {R"({"max_length":10})", "abcdefghij", true},
        {R"({"pattern":"^[a-z]+$"})", "abc1", false},
        {R"({"pattern":"(a+)+$","max_length":64})", QString(63, QLatin1Char('a')) + "!", false},
        {R"({"pattern":"(a+)+$","max_length":64})", QString(64, QLatin1Char('a')), true},
        {R"({"pattern":"^(a|a)*b$","max_length":64})", QString(64, QLatin1Char('a')), false},
        // A larger limit from the server is held at 64.
        {R"({"pattern":"(a+)+$","max_length":5000})", QString(64, QLatin1Char('a')), true},
        {R"({"pattern":"(a+)+$","max_length":5000})", QString(65, QLatin1Char('a')), false},
        {R"({"max_length":-3})", "a", false},
        // A back-reference is not evaluated: the default rule stands in, and says so.
        {R"({"pattern":"^(a)\\1$"})", "aa", true, true},
        {R"({"pattern":"^(a)\\1$"})", "a a", false, true},
    };
    // Static because the message handler is a plain function pointer: its lambda cannot capture,
    // but it can reach a static.
    static QStringList warnings;
    for (const Row &row : rows) {
        Json json{{"source_rule", j(row.rule)}};
        warnings.clear();
        // Installed around the reading alone, so the count covers what fromJson logs and nothing
        // else.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
        const AffiliateShare share = AffiliateShare::fromJson(json);
        // Restored before the checks, so that messages from later code reach the usual handler
        // again.
        qInstallMessageHandler(previous);
        EXPECT_EQ(share.isValidTag(row.tag), row.valid) << row.rule << " " << row.tag.left(40).toStdString();
        EXPECT_EQ(warnings.size(), row.reported ? 1 : 0) << row.rule << " " << warnings.join('\n').toStdString();
    }
}
