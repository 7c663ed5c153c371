/*
 * Pins the exact texts and values that the phone line's formatters and list rules return:
 * durations, initials, money, grace periods, error lines, thread search and the contact listing.
 * The functions are called directly with values built in the test, so no test here waits for a
 * server or an event loop. Larger groups of inputs sit in tables whose failure messages usually
 * name the input, while single expectations cover the odd cases. Expected strings are compared
 * whole, so a changed word, space or dash in a user-facing text fails here.
 */
#include "call_test_support.h"

#include "features/call/domain/call_contact_list.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_home_model.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call::test {
namespace {

using std::chrono::seconds;

// The two formats differ only below one hour: the duration leaves its minutes unpadded and the
// timer pads them, so 65 s gives 1:05 and 01:05. From an hour on they agree: 3723 s is 3600 + 2 *
// 60 + 3, hence 1:02:03 in both. A negative span counts as zero.
TEST(CallFormats, DurationsAndTimers)
{
    struct Case {
        qint64 seconds;
        const char *duration;
        const char *timer;
    } cases[] = {
        {0, "0:00", "00:00"},     {65, "1:05", "01:05"},         {750, "12:30", "12:30"},
        {3723, "1:02:03", "1:02:03"}, {-5, "0:00", "00:00"},  // a start in the future
    };
    for (const Case &c : cases) {
        EXPECT_EQ(callDurationText(seconds(c.seconds)), c.duration) << c.seconds;
        EXPECT_EQ(callTimerText(seconds(c.seconds)), c.timer) << c.seconds;
    }
}

// At most two letters come out, from the first words that supply one; outer and repeated spaces
// are ignored. É supplies no letter here, so "Émile Zola" gives Z alone. A phone number or a
// missing name gives #, and blocked wins over the name.
TEST(CallFormats, Initials)
{
    struct Case {
        std::optional<QString> name;
        bool blocked;
        const char *initials;
    } cases[] = {
        {"  anna   maria lee ", false, "AM"}, {QString::fromUtf8("Émile Zola"), false, "Z"}, {"+14155550123", false, "#"},
        {"Ada", false, "A"},                  {std::nullopt, false, "#"},                     {"Ada Lovelace", true, "!"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callInitials(c.name, c.blocked), c.initials) << c.name.value_or("none").toStdString();
}

// Amounts are in micros, a millionth of the currency unit, so 1234567 is 1.234567 and rounds to
// $1.23. Rates keep more digits when they are small, so that 1 micro still shows as $0.000001, but
// never fewer than two decimals. Dollars take a leading sign, while euros take a trailing
// upper-case code.
TEST(CallFormats, MoneyInMicrosAndCents)
{
    // Negative amounts start with U+2212, the typographic minus, placed before the dollar sign. An
    // ASCII hyphen looks much the same in a failure message but does not compare equal.
    const QString minus = QString(QChar(0x2212));
    struct Case {
        // Filled while the table is built, because the rows call different formatters. The two
        // cents formatters differ on whole amounts: 500 gives $5 from formatCentsMoney and $5.00
        // from formatCallCents.
        QString got;
        QString expected;
    } cases[] = {
        {formatCallMoney(0), "$0.00"},
        {formatCallMoney(1234567), "$1.23"},
        {formatCallMoney(999999), "$1.00"},
        {formatCallMoney(-2500000), minus + "$2.50"},
        {formatCallMoney(1500000, "eur"), "1.50 EUR"},
        {formatCallMoney(5000), "$0.01"},  // half a cent rounds away from zero
        {formatCallMoney(-5000), minus + "$0.01"},
        {formatCallRate(12345, "USD"), "$0.0123"},
        {formatCallRate(5000, "USD"), "$0.005"},
        {formatCallRate(10000, "USD"), "$0.01"},
        {formatCallRate(1230000, "USD"), "$1.23"},
        {formatCallRate(1, "USD"), "$0.000001"},
        {formatCallRate(0, "USD"), "$0.00"},
        {formatCallRate(-5000, "USD"), minus + "$0.005"},
        {formatCentsMoney(500, "usd"), "$5"},
        {formatCentsMoney(505, "USD"), "$5.05"},
        {formatCentsMoney(550, "USD"), "$5.50"},
        {formatCentsMoney(1250, "eur"), "12.50 EUR"},
        {formatCentsMoney(0, "USD"), "$0"},
        {formatCallCents(500, "USD"), "$5.00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected);
    // The full range formats without overflow.
    EXPECT_EQ(formatCallMoney(std::numeric_limits<qint64>::min()), minus + "$9223372036854.78");
    // Cents past what micros can hold are formatted from the cents themselves.
    const struct {
        // One cent is 10,000 micros. 922337203685477 cents still fit in a qint64 after that
        // multiplication; one cent more makes 9223372036854780000, which is above the limit of
        // 9223372036854775807. The minimum row matters too, since its magnitude has no positive
        // qint64.
        qint64 cents;
        QString expected;
    } wide[] = {
        {std::numeric_limits<qint64>::max(), "$92233720368547758.07"},
        {std::numeric_limits<qint64>::min(), minus + "$92233720368547758.08"},
        {922337203685478, "$9223372036854.78"},  // the first amount whose micros overflow
        {-1, minus + "$0.01"},
        {-150, minus + "$1.50"},
        {0, "$0.00"},
    };
    for (const auto &c : wide)
        EXPECT_EQ(formatCallCents(c.cents, "USD"), c.expected) << c.cents;
}

// The day count fits whole minutes rounded up to days: 30 s is no full minute and gives 0, 60 s
// gives 1, 86400 s is exactly one day, and 86460 s, one minute more, already gives 2. An end in
// the past gives 0.
TEST(CallFormats, GraceDaysAndTexts)
{
    // Read once and passed to every call, so time spent running the test cannot move a case across
    // a minute or day boundary.
    const QDateTime now = QDateTime::currentDateTime();
    struct Case {
        qint64 secondsAhead;
        qint64 days;
    } cases[] = {{30, 0}, {60, 1}, {86400, 1}, {86460, 2}, {-10, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(callGraceDaysLeft(now.addSecs(c.secondsAhead), now), c.days) << c.secondsAhead;

    // 86460 s is a day and a minute, which is why the text below says 2 days and not 1.
    CallNumber unpaid{.id = "n", .inGrace = true, .graceEndsAt = now.addSecs(86460), .graceReason = CallGraceReason::unpaid};
    EXPECT_EQ(callNumberGraceText(unpaid, now), "Rent unpaid · reclaimed in 2 days · top up to keep it");
    CallNumber planEnded{.id = "n", .cancelScheduled = true, .inGrace = true};  // end unknown
    EXPECT_EQ(callNumberRentText(planEnded, "USD", now), "Call plan ended · number reclaimed within a day");
    // A scheduled cancellation hides the rent even though a price is known. Without the grace flag
    // there is no reclaim text either, so nothing is left to show.
    EXPECT_EQ(callNumberRentText(CallNumber{.cancelScheduled = true, .monthlyPriceMicros = 1500000}, "USD", now), std::nullopt);
    // No price means no rent line at all, rather than a line with $0.00.
    EXPECT_EQ(callNumberRentText(CallNumber{}, "USD", now), std::nullopt);
    EXPECT_EQ(callNumberRentText(CallNumber{.monthlyPriceMicros = 1500000}, "USD", now), "Rent $1.50/mo");
}

TEST(CallFormats, ReasonsAndWalletLines)
{
    EXPECT_EQ(callReasonLine(QStringLiteral("record_no_balance")),
              "Not enough balance. The reserve can't pay for calls or texts — top up to continue.");
    EXPECT_EQ(callReasonLine(QStringLiteral("no_mms")), "This number can't send texts.");
    // An upper-case, an empty and an absent code all give no line, so callers need their own
    // fallback.
    for (const std::optional<QString> &code : {std::optional<QString>("NO_BALANCE"), std::optional<QString>(""),
                                               std::optional<QString>()})
        EXPECT_EQ(callReasonLine(code), std::nullopt);

    EXPECT_EQ(callSmsErrorText(std::make_exception_ptr(CallApiException(402, "insufficient_balance"))),
              "Your balance is too low. Top up to continue.");
    // The text comes from the reason in the error's details; the code "refused" alone would not
    // tell that the message was too long.
    EXPECT_EQ(callSmsErrorText(std::make_exception_ptr(CallApiException(422, "refused", {{"reason", "too_long"}}))),
              "This message is too long.");

    // The amounts are filled in on purpose: the empty lines below can then only come from the
    // loaded flag.
    const CallWallet notLoaded{.loaded = false, .reserveMicros = 500000, .debtMicros = 100};
    EXPECT_EQ(callReserveLine(notLoaded), "");
    EXPECT_EQ(callDebtLine(notLoaded), "");
    // A debt of 1 micro rounds to $0.00 and still shows its line, so the check is on the raw
    // amount, not on the rounded text.
    const CallWallet loaded{.loaded = true, .reserveMicros = 500000, .debtMicros = 1};
    EXPECT_EQ(callReserveLine(loaded), "Includes a $0.50 reserve for incoming texts and number rent.");
    EXPECT_EQ(callDebtLine(loaded), "You owe $0.00 · paid first from your next top-up");
}

// A view has either its own text or the panel: the unrecognised failure sets the panel and leaves
// the text empty. Retry is withheld for the region and switched-off cases and offered for the
// other two.
TEST(CallFormats, LoadErrorViews)
{
    struct Case {
        const char *what;
        std::exception_ptr error;
        bool panel;
        const char *text;
        bool retry;
    } cases[] = {
        {"region", std::make_exception_ptr(CallApiException(451, "unavailable")), false, "Call isn't available in your region.", false},
        {"switched off", std::make_exception_ptr(CallApiException(404, "call_disabled")), false, "Not available yet", false},
        {"offline content", std::make_exception_ptr(CallOfflineContentException()), false,
         "You're offline. Messages can't be shown until you're back online.", true},
        {"anything else", std::make_exception_ptr(CallApiException(500, "internal")), true, "", true},
    };
    for (const Case &c : cases) {
        const CallLoadErrorView view = callLoadErrorView(c.error);
        EXPECT_EQ(view.panel, c.panel) << c.what;
        EXPECT_EQ(view.text, c.text) << c.what;
        EXPECT_EQ(view.retry, c.retry) << c.what;
    }
}

// A request of the line that failed is told as what it was, in a toast or under a form: only a
// server that was never reached reads as no connection.
TEST(CallFormats, FailedRequestTexts)
{
    using api::OstrelTransportException;
    // Both transport cases have the same outer type, so what went wrong has to be told from what
    // they carry: a nested HttpTimeoutError for one, a plain runtime_error for the other.
    const auto transport = [](const char *message, std::exception_ptr cause) {
        return std::make_exception_ptr(OstrelTransportException(QString::fromLatin1(message), std::move(cause)));
    };
    // The 502 row shows that a known code wins over the status: response_too_large has its own
    // text, although 502 is a server error like the 503 below it.
    const struct {
        const char *what;
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {"unreadable", std::make_exception_ptr(api::unreadableAnswer(QStringLiteral("malformed response body from Call"))),
         "The server sent an answer the app couldn't read. Try again later."},
        {"too large", std::make_exception_ptr(CallApiException(502, "response_too_large")),
         "The answer was too large to show. Try again later."},
        {"timed out", transport("timeout contacting Call", std::make_exception_ptr(api::HttpTimeoutError("slow", seconds(30)))),
         "The server took too long to answer. Try again."},
        {"server fault", std::make_exception_ptr(CallApiException(503, "http_503")),
         "Something went wrong on our side. Please try again later."},
        {"refused", std::make_exception_ptr(CallApiException(403, "http_403")),
         "You don't have access to this. Check your plan or account."},
        {"not reached", transport("network error contacting Call", std::make_exception_ptr(std::runtime_error("refused"))),
         "No internet connection. Check your network and try again."},
    };
    // Both functions must agree on these general failures, so a text changed for one has to change
    // for the other.
    for (const auto &c : cases) {
        EXPECT_EQ(callFailureText(c.error), c.text) << c.what;
        EXPECT_EQ(callSmsErrorText(c.error), c.text) << c.what;
    }
}

// The query value is matched exactly, case included: "sms" opens its segment, while "SMS" falls
// back to calls just like an unknown or missing value.
TEST(CallHomeRules, SegmentsFromTheQuery)
{
    struct Case {
        std::optional<QString> tab;
        CallSegment segment;
    } cases[] = {{std::nullopt, CallSegment::calls}, {"sms", CallSegment::sms}, {"SMS", CallSegment::calls},
                 {"voicemail", CallSegment::voicemail}, {"contacts", CallSegment::contacts}, {"nope", CallSegment::calls}};
    for (const Case &c : cases)
        EXPECT_EQ(callSegmentFromQuery(c.tab), c.segment) << c.tab.value_or("none").toStdString();
    EXPECT_EQ(enumText(CallSegment::voicemail), "CallSegment.voicemail");
}

// The query is trimmed and compared without case against name, number and preview. "noon" finds
// thread b only through its preview, and an empty query keeps every thread in its given order.
TEST(CallHomeRules, ThreadSearch)
{
    const QList<SmsThread> threads{
        {.id = "a", .displayName = "ANNA", .number = "+14155550100", .preview = "hello"},
        {.id = "b", .displayName = "+447700900123", .number = "+447700900123", .preview = "Meet at NOON"},
        {.id = "c", .displayName = "Bob", .preview = "bye"},
    };
    auto ids = [&](const QString &query) {
        QStringList out;
        for (const SmsThread &t : filterSmsThreads(threads, query))
            out.append(t.id);
        return out;
    };
    EXPECT_EQ(ids("  Ann "), QStringList({"a"}));
    EXPECT_EQ(ids("+44"), QStringList({"b"}));
    EXPECT_EQ(ids("noon"), QStringList({"b"}));
    EXPECT_EQ(ids(""), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(ids("zzz").isEmpty());
}

TEST(CallContactRules, FilterSortAndSections)
{
    const QList<CallContact> contacts{
        {.id = "1", .name = "Bob", .phones = {"+1 (415) 555-0100"}, .favourite = true},
        {.id = "2", .name = QString::fromUtf8("ánder"), .phones = {"+34600000000"}},
        {.id = "3", .name = "anna", .phones = {"+447700900123"}, .favourite = true},
        {.id = "4", .name = "7-Eleven", .phones = {}},
        {.id = "5", .name = "", .phones = {"+15"}},
    };
    // Collects ids, which identify a row even where the name is empty, as for contact 5.
    auto names = [](const QList<CallContact> &list) {
        QStringList out;
        for (const CallContact &c : list)
            out.append(c.id);
        return out;
    };
    // The leading @ is dropped before matching, and a query without digits does not look at the
    // phones.
    EXPECT_EQ(names(filterCallContacts(contacts, "@Ann")), QStringList({"3"}));
    EXPECT_EQ(names(filterCallContacts(contacts, "555")), QStringList({"1"}));
    // Here the digits of the query are matched against the phones. The 5 occurs in the numbers of
    // contacts 1 and 5 but not in anna's, and anna's name does not contain "ann 5" as a whole.
    EXPECT_EQ(names(filterCallContacts(contacts, "ann 5")), QStringList({"1", "5"}));

    const CallContactListing all = callContactListing(contacts, "@");
    EXPECT_TRUE(all.favourites.isEmpty());  // a query, even one that keeps everyone
    const CallContactListing listing = callContactListing(contacts, "");
    // Case is ignored, so anna comes before Bob, but á is not folded into a: ánder sorts last and
    // gets its own section below.
    EXPECT_EQ(names(listing.sorted), QStringList({"5", "4", "3", "1", "2"}));
    QStringList sections;
    for (const auto &entry : listing.entries) {
        // Entries mix headings and contacts in display order; a negative contact index marks a
        // heading, and only then is the section read here.
        if (entry.contact < 0)
            sections.append(entry.section);
    }
    EXPECT_EQ(sections, QStringList({"#", "7", "A", "B", QString::fromUtf8("Á")}));
    ASSERT_EQ(listing.favourites.size(), 2);
    // Favourites are indexes into the sorted list, not into the input, so the first one is anna
    // (3) although Bob comes first in the input.
    EXPECT_EQ(listing.sorted.at(listing.favourites.at(0)).id, "3");
    for (qsizetype i = 0; i < listing.entries.size(); ++i) {
        if (listing.entries.at(i).contact >= 0) {
            // lastOfSection takes a position in entries, headings counted, and not a contact
            // index.
            EXPECT_TRUE(listing.lastOfSection(i)) << i;  // every section holds one contact here
        }
    }
}

}  // namespace
}  // namespace ostrel::call::test
