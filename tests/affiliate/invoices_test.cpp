// The invoices: the pure formatting (money, days, labels, filters, the year and the months) as
// tables in a fixed time zone, and both pages' view models against the test back end.

#include "affiliate_test_support.h"

#include "features/settings/presentation/invoice_detail_model.h"
#include "features/settings/presentation/invoice_format.h"
#include "features/settings/presentation/invoices_model.h"

#include <exceptions.h>

#include <QSignalSpy>

using namespace ostrel;
using namespace ostrel::settings;
using namespace ostrel::affiliate::test;

namespace {

// Handed to invoiceDay and invoiceMonthGroups, January first, so the expected dates rest on these
// names and not on the language in force.
const QStringList kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Qt::ISODate reads the trailing "Z" as UTC; a text without it would be taken as local time and
// could move a case to another day.
QDateTime utc(const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// Paid by default, yet without a payment date unless one is given, so a case that needs a day, a
// month or a year must pass `paid`. The number follows the id: 5 gives "OST-5".
MobileInvoice invoice(qint64 id, const char *status = "paid", std::optional<QDateTime> paid = std::nullopt)
{
    MobileInvoice made;
    made.id = id;
    made.number = QStringLiteral("OST-%1").arg(id);
    made.status = QString::fromLatin1(status);
    made.paidAt = paid;
    made.currency = QStringLiteral("USD");
    made.category = QStringLiteral("other");
    made.source = QStringLiteral("ostrel");
    return made;
}

TEST(InvoiceFormat, MoneyDaysAndLabels)
{
    struct Money {
        qint64 cents;
        const char *currency;
        const char *text;
    };
    // Amounts are whole cents, always shown with two decimals. The currency's case doesn't matter:
    // "usd" still gets the dollar sign, with the minus before it, and "eur" is written as "EUR"
    // after the amount.
    for (const Money &row : std::vector<Money>{
             {0, "USD", "$0.00"},
             {5, "USD", "$0.05"},
             {-450, "usd", "-$4.50"},
             {123456789, "EUR", "1234567.89 EUR"},  // no separators
             {1200, "eur", "12.00 EUR"},
         })
        EXPECT_EQ(invoiceMoney(row.cents, QString::fromLatin1(row.currency)), row.text) << row.cents;

    // The tests run in America/New_York: 03:30 UTC on 1 March is still 28 February there.
    EXPECT_EQ(invoiceDay(utc("2025-03-01T03:30:00Z"), kMonths), "Feb 28");
    // The third argument adds the year. 15:00 UTC is 10:00 in New York, so here the day is the
    // same in both zones.
    EXPECT_EQ(invoiceDay(utc("2025-03-05T15:00:00Z"), kMonths, true), "Mar 5, 2025");
    // A missing date gives a dash, so the text is never empty.
    EXPECT_EQ(invoiceDay(std::nullopt, kMonths), "\u2014");

    // The parts of an invoice that make up its card label. An empty `label` means that no label at
    // all is expected, which differs from an empty text.
    struct Card {
        std::optional<QString> brand, last4, wallet;
        QString source;
        std::optional<QString> label;
    };
    // The source comes first: "app_store" hides the card even when brand and digits are there.
    // Otherwise the label is wallet, brand, digits: "apple_pay", "amex" and "0005" give "Apple Pay
    // · American Express •••• 0005". Digits without a brand go under "Card", a wallet such as
    // "samsung_pay" is left out, and a wallet with neither brand nor digits gives no label.
    for (const Card &row : std::vector<Card>{
             {"visa", std::nullopt, std::nullopt, "stripe", "Visa"},
             {std::nullopt, "4242", std::nullopt, "stripe", "Card \u2022\u2022\u2022\u2022 4242"},
             {"VISA", "1", std::nullopt, "stripe", "VISA \u2022\u2022\u2022\u2022 1"},  // not a table key
             {"maestro", std::nullopt, std::nullopt, "stripe", "Maestro"},
             {"amex", "0005", "apple_pay", "stripe", "Apple Pay \u00b7 American Express \u2022\u2022\u2022\u2022 0005"},
             {"visa", "4242", "samsung_pay", "stripe", "Visa \u2022\u2022\u2022\u2022 4242"},
             {"visa", "4242", std::nullopt, "app_store", "App Store"},
             {std::nullopt, std::nullopt, "apple_pay", "stripe", std::nullopt},
         }) {
        MobileInvoice made = invoice(1);
        made.brand = row.brand;
        made.last4 = row.last4;
        made.wallet = row.wallet;
        made.source = row.source;
        EXPECT_EQ(invoiceCardLabel(made), row.label) << row.brand.value_or("-").toStdString();
    }

    // The status is compared without regard to case but as a whole, so "PAID" counts and
    // "paid_out" does not.
    MobileInvoice shouting = invoice(2, "PAID");
    EXPECT_TRUE(isPaid(shouting));
    EXPECT_FALSE(isPaid(invoice(3, "paid_out")));
    // The category stays "other" here, so it is the purpose alone that puts the invoice under the
    // call filter and gives it the phone icon.
    MobileInvoice callTopUp = invoice(4);
    callTopUp.purpose = QStringLiteral("call_topup");
    EXPECT_TRUE(invoiceMatches(callTopUp, InvoiceFilter::call));
    EXPECT_FALSE(invoiceMatches(callTopUp, InvoiceFilter::subscriptions));
    EXPECT_EQ(invoiceKindIcon(callTopUp), "phone");
    callTopUp.category = QStringLiteral("esim");
    EXPECT_EQ(invoiceKindIcon(callTopUp), "phone");  // a purpose of "call…" wins over eSIM
    callTopUp.purpose = QStringLiteral("esim_topup");
    EXPECT_EQ(invoiceKindIcon(callTopUp), "sim");
    EXPECT_EQ(invoiceItemDetail(callTopUp), "eSIM top-up");
    // With neither purpose nor item name set, the detail comes from the interval and the title
    // falls back to the invoice number.
    MobileInvoice plan = invoice(5);
    plan.itemInterval = QStringLiteral("annual");
    EXPECT_EQ(invoiceItemDetail(plan), "Annual plan");
    EXPECT_EQ(invoiceTitle(plan), "OST-5");  // no item name
}

TEST(InvoiceFormat, TheYearSummaryAndTheMonthGroups)
{
    // Sets no year itself: the date passed in decides it, and the last case below also uses dates
    // of 2025 and 2027. The id is 0 throughout, as the summary is checked by its totals only.
    const auto in2026 = [](const char *iso, const char *currency, qint64 total, qint64 refunded = 0) {
        MobileInvoice made = invoice(0, "paid", utc(iso));
        made.currency = QString::fromLatin1(currency);
        made.totalCents = total;
        made.refundedCents = refunded;
        return made;
    };
    struct Case {
        const char *name;
        QList<MobileInvoice> invoices;
        InvoiceYearSummary expected;
    };
    // Its payment date lies in 2026, so only the status "open" can keep its 999 cents out of the
    // totals.
    MobileInvoice unpaid = in2026("2026-02-01T12:00:00Z", "USD", 999);
    unpaid.status = QStringLiteral("open");
    // The expected values are cents spent, count and currency. The currency is the most frequent
    // one and only its invoices are summed, while the count takes in every currency: one USD and
    // two EUR invoices give 1000 + 2000 = 3000 EUR and a count of 3. Refunds are taken off, so the
    // last case is 1000 - 400 + 100 = 700 with a count of 2.
    for (const Case &row : std::vector<Case>{
             {"none", {}, {0, 0, "USD"}},
             {"most frequent currency",
              {in2026("2026-01-02T12:00:00Z", "USD", 500), in2026("2026-02-02T12:00:00Z", "EUR", 1000),
               in2026("2026-03-02T12:00:00Z", "EUR", 2000)},
              {3000, 3, "EUR"}},
             {"a tie: the first met",
              {in2026("2026-01-02T12:00:00Z", "EUR", 700), in2026("2026-02-02T12:00:00Z", "USD", 500)},
              {700, 2, "EUR"}},
             {"refunds, unpaid and other years",
              {in2026("2026-01-02T12:00:00Z", "USD", 1000, 400), unpaid, in2026("2025-12-31T12:00:00Z", "USD", 9999),
               // 2027-01-01 03:00 UTC is still 2026 in New York.
               in2026("2027-01-01T03:00:00Z", "USD", 100)},
              {700, 2, "USD"}},
         }) {
        const InvoiceYearSummary got = invoiceYearSummary(row.invoices, 2026);
        EXPECT_EQ(got.spentCents, row.expected.spentCents) << row.name;
        EXPECT_EQ(got.count, row.expected.count) << row.name;
        EXPECT_EQ(got.currency, row.expected.currency) << row.name;
    }

    MobileInvoice none = invoice(9, "paid");
    // Given out of order on purpose: ids 1, 9, 2, 3 must come out as 3, 2, 1, 9. The invoice
    // without a payment date goes last and gets a group of its own, keyed by the dash.
    const QList<MobileInvoice> sorted = sortedNewestFirst({invoice(1, "paid", utc("2026-02-10T12:00:00Z")), none,
                                                           invoice(2, "paid", utc("2026-03-01T12:00:00Z")),
                                                           invoice(3, "paid", utc("2026-03-20T12:00:00Z"))});
    const QList<InvoiceMonthGroup> groups = invoiceMonthGroups(sorted, kMonths);
    // Must stop the test when it fails, because the lines below index three groups.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].key, "Mar 2026");
    EXPECT_EQ(groups[0].invoices.size(), 2);
    EXPECT_EQ(groups[0].invoices[0].id, 3);
    EXPECT_EQ(groups[1].key, "Feb 2026");
    EXPECT_EQ(groups[2].key, "\u2014");
    EXPECT_EQ(groups[2].invoices[0].id, 9);
}

// Replaces navigation with a log, so a test can check where a page would have gone without any
// screen.
class InvoicePagesModelTest : public AffiliateBackendTest {
protected:
    // `push` and `go` write to the same log in the same form, so a test sees the location but not
    // which of the two was used. The callbacks capture the fixture, so a model holding them must
    // not outlive it; the tests keep their models as locals.
    InvoiceNavigation navigation()
    {
        return InvoiceNavigation{
            .push = [this](const QString &location) { visited.push_back(location); },
            .pop = [this] { visited.push_back(QStringLiteral("pop")); },
            .canPop = [] { return false; },
            .go = [this](const QString &location) { visited.push_back(location); },
            .openNewTicketSheet = [this](QQuickItem *context, QString subject) -> QCoro::Task<bool> {
                // The sheet answers at once, without suspending. `ticketCreated` is read at each
                // call, so a test can change the answer between two calls.
                visited.push_back(QStringLiteral("ticket:") + subject);
                sheetContexts.push_back(context);
                co_return ticketCreated;
            },
        };
    }
    std::vector<QString> visited;
    bool ticketCreated = true;
    // Kept only to compare addresses; the items belong to the tests.
    std::vector<QQuickItem *> sheetContexts;
};

TEST_F(InvoicePagesModelTest, TheListByMonthWithFiltersAndTheYear)
{
    auto container = makeContainer(demoBundle());
    InvoicesModel list(*container, navigation(), [] { return QDate::currentDate(); });
    ASSERT_TRUE(waitUntil([&] { return list.state() == QStringLiteral("data"); }));
    // Paid within the last 40 days: 1001 (EUR), 1003, 1004 and 1006 (USD); 1007 is older than
    // a year. Early in a year some of them fall into the last one.
    if (QDate::currentDate().dayOfYear() > 41) {
        // The count includes the EUR invoice 1001, but the amount covers only the most frequent
        // currency, here USD.
        EXPECT_EQ(list.purchases(), "4");
        EXPECT_EQ(list.spent(), "$83.78");  // 13.79 + 10.00 + 59.99: the USD ones
    }
    // The account, which names the address, loads on its own.
    ASSERT_TRUE(waitUntil([&] { return !list.emailNote().isEmpty(); }));
    EXPECT_TRUE(list.emailNote().contains("demo@example.com"));
    const QVariantList groups = list.groups();
    ASSERT_FALSE(groups.isEmpty());
    const QVariantMap newest = groups[0].toMap()[QStringLiteral("invoices")].toList()[0].toMap();
    EXPECT_EQ(newest["id"].toLongLong(), 1005);  // the unpaid eSIM of yesterday
    EXPECT_EQ(newest["subtitle"].toString().endsWith(" \u00b7 Not paid"), true);
    EXPECT_FALSE(newest["paid"].toBool());
    list.open(1005);  // not paid: nothing
    list.open(1003);
    // A single entry also shows that opening the unpaid 1005 went nowhere.
    EXPECT_EQ(visited, std::vector<QString>{"/settings/invoices/1003"});

    // The view's rows: each month's label, then its invoices, the first and last marked.
    const auto *rows = list.rows();
    // Reads through the roles, the way a QML view does, so the row model is checked apart from
    // `groups()`.
    const auto at = [&](int row, int role) { return rows->index(row).data(role); };
    ASSERT_GE(rows->rowCount(), 2);
    EXPECT_TRUE(at(0, InvoiceListRow::MonthRole).toBool());
    EXPECT_EQ(at(0, InvoiceListRow::LabelRole), groups[0].toMap()[QStringLiteral("key")]);
    EXPECT_EQ(at(1, InvoiceListRow::InvoiceRole).toMap()["id"].toLongLong(), 1005);
    EXPECT_TRUE(at(1, InvoiceListRow::FirstRole).toBool());
    EXPECT_TRUE(at(rows->rowCount() - 1, InvoiceListRow::LastRole).toBool());
    // Watches that a filter changes the rows step by step. A model reset would make the view throw
    // away its items.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);

    list.selectFilter(QStringLiteral("call"));
    // One month label and one invoice, 1004.
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(list.groups().size(), 1);
    EXPECT_EQ(list.groups()[0].toMap()["invoices"].toList()[0].toMap()["id"].toLongLong(), 1004);
    list.selectFilter(QStringLiteral("subscriptions"));
    EXPECT_EQ(list.note(), QString());
    EXPECT_EQ(list.groups().size(), 2);  // this month's and the App Store plan of last month

    // A fresh account: two invoices, none of them a subscription.
    auto other = makeContainer(freshBundle());
    InvoicesModel fresh(*other, navigation());
    ASSERT_TRUE(waitUntil([&] { return fresh.state() == QStringLiteral("data"); }));
    fresh.selectFilter(QStringLiteral("subscriptions"));
    EXPECT_EQ(fresh.note(), "Nothing here yet.");
}

// The year's totals are worked out when the list changes, not at each read of the page.
TEST_F(InvoicePagesModelTest, TheYearsTotalsAreWorkedOutOncePerChange)
{
    auto container = makeContainer(demoBundle());
    // Shared because the model keeps its own copy of the callback; a counter held by value would
    // not be seen here.
    auto asked = std::make_shared<int>(0);
    InvoicesModel list(*container, navigation(), [asked] {
        ++*asked;
        return QDate::currentDate();
    });
    ASSERT_TRUE(waitUntil([&] { return list.state() == QStringLiteral("data"); }));
    // Taken after loading, since the number of changes up to then isn't what is tested. Only reads
    // follow, so any increase would come from them.
    const int before = *asked;
    const QString spent = list.spent();
    const QString purchases = list.purchases();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.spent(), spent);
        EXPECT_EQ(list.purchases(), purchases);
    }
    EXPECT_EQ(*asked, before);
    // Without this, the comparisons above would also pass on two empty texts.
    EXPECT_FALSE(spent.isEmpty());
}

TEST_F(InvoicePagesModelTest, TheDetailOfPaidRefundedAndAppStoreInvoices)
{
    auto container = makeContainer(demoBundle());
    InvoiceDetailModel coupon(*container, navigation(), 1003);
    ASSERT_TRUE(waitUntil([&] { return coupon.state() == QStringLiteral("invoice"); }));
    EXPECT_EQ(coupon.chip(), "Paid");
    // 11.99 charged plus the 3.00 discount.
    EXPECT_EQ(coupon.itemPrice(), "$14.99");  // amount plus discount
    QStringList lines;
    for (const QVariant &line : coupon.priceLines())
        lines.append(line.toMap()["label"].toString() + "=" + line.toMap()["amount"].toString());
    // The lines must add up in this order: 14.99 - 3.00 + 1.80 = 13.79. The discount carries a
    // true minus sign (U+2212), not a hyphen.
    EXPECT_EQ(lines, (QStringList{"Subtotal=$14.99", "Discount (SPRING25)=\u2212$3.00", "Tax=$1.80", "Total=$13.79"}));
    EXPECT_EQ(coupon.billedTo()[2].toMap()["value"].toString(), "Apple Pay \u00b7 Visa \u2022\u2022\u2022\u2022 4242 \u00b7 Stripe");

    // Read without waiting: the first model has already had the invoices loaded into this
    // container. The ids below rely on the same.
    InvoiceDetailModel appStore(*container, navigation(), 1006);
    EXPECT_TRUE(appStore.appStore());
    EXPECT_EQ(appStore.billedTo()[2].toMap()["value"].toString(), "App Store");
    EXPECT_EQ(appStore.billedTo()[1].toMap()["value"].toString(), "\u2014");  // no company

    // Refunded and unpaid invoices cannot be opened; neither can id 0.
    for (qint64 id : {qint64(1002), qint64(1005), qint64(0), qint64(424242)}) {
        InvoiceDetailModel closed(*container, navigation(), id);
        EXPECT_EQ(closed.state(), "notFound") << id;
        EXPECT_EQ(closed.message(), "This invoice can't be opened.");
    }
}

TEST_F(InvoicePagesModelTest, DocumentCopiesAndHelp)
{
    auto container = makeContainer(demoBundle());
    InvoiceDetailModel detail(*container, navigation(), 1003);
    ASSERT_TRUE(waitUntil([&] { return detail.state() == QStringLiteral("invoice"); }));
    std::vector<std::pair<QString, QString>> toasts;
    QObject::connect(&detail, &InvoiceDetailModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });

    // The document: a loopback address of the test back end is opened (dev and test builds).
    detail.download();
    // Works only because `download()` sets `downloading` before it returns; otherwise the wait
    // would end at once. The same holds for `emailCopy()` and `emailing`.
    ASSERT_TRUE(waitUntil([&] { return !detail.downloading(); }));
    ASSERT_EQ(opened->size(), 1u);
    EXPECT_EQ(opened->back(), backend->origin().toString() + "/invoices/OST-2026-1003");
    EXPECT_TRUE(toasts.empty());

    // Any address that is not https on the product's domains is refused.
    for (const char *hostile : {"https://ostrel.app.evil.example/i", "http://ostrel.app/i", "javascript:alert(1)",
                                "file:///etc/passwd", "https://evil.example/?ostrel.app", ""}) {
        // Makes the back end answer with success but with the address under test, once per pass,
        // so what is refused is the address and not a failed request. The cases include the
        // product's domain as the start of another host, as plain http and inside a query.
        backend->addFault({{"path", "/api/me/invoices/1003/view"},
                           {"mode", "status"},
                           {"status", 200},
                           {"body", nlohmann::json{{"data", {{"url", hostile}}}}.dump()},
                           {"times", 1}});
        detail.download();
        ASSERT_TRUE(waitUntil([&] { return !detail.downloading(); }));
        // Still the one address from the first download.
        EXPECT_EQ(opened->size(), 1u) << hostile;
        ASSERT_FALSE(toasts.empty());
        EXPECT_EQ(toasts.back().first, "Couldn't open this invoice. Try again.") << hostile;
    }
    // Subdomains count as the product's own too.
    EXPECT_TRUE(api::isProductWebAddress(QUrl("https://billing.ostrel.net/x")));

    toasts.clear();
    // One request at a time: the first is sent, the third meets the back end's limit.
    for (int i = 0; i < 3; ++i) {
        detail.emailCopy();
        ASSERT_TRUE(waitUntil([&] { return !detail.emailing(); }));
    }
    ASSERT_EQ(toasts.size(), 3u);
    EXPECT_EQ(toasts[0], (std::pair<QString, QString>{"Sent to your email.", "success"}));
    EXPECT_EQ(toasts[2], (std::pair<QString, QString>{"You've asked for this invoice a few times already. Try again later.", "error"}));
    // Another invoice, so the limit just reached on 1003 doesn't come into it.
    backend->addFault({{"path", "/api/me/invoices/1004/email"}, {"mode", "drop"}});
    InvoiceDetailModel offline(*container, navigation(), 1004);
    QObject::connect(&offline, &InvoiceDetailModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });
    offline.emailCopy();
    ASSERT_TRUE(waitUntil([&] { return !offline.emailing(); }, 30000));
    EXPECT_EQ(toasts.back().first, "Network error. Check your connection and try again.");

    // The sheet opens over the page that asked.
    QQuickItem page;
    detail.getHelp(&page);
    // The sheet first, then the support page, because the sheet reported a ticket.
    ASSERT_TRUE(waitUntil([&] { return visited.size() == 2; }));
    EXPECT_EQ(visited, (std::vector<QString>{"ticket:Invoice OST-2026-1003", "/settings/support"}));
    EXPECT_EQ(sheetContexts, std::vector<QQuickItem *>{&page});
    ticketCreated = false;
    detail.getHelp(&page);
    // Only the sheet's own entry is added, with no second visit to the support page.
    ASSERT_TRUE(waitUntil([&] { return visited.size() == 3; }));  // cancelled: stays here
}

}  // namespace
