// The referrals and payouts pages of an affiliate with 2,000 of each and the balance page with
// 1,000 pending commissions, QML included: each page built offscreen over fixed data, timed by
// the longest time the event loop was held up while it opened, scrolled a page height, changed
// (a filter chip, one row opened) and refreshed with the same data, with the number of rows
// built.
#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/presentation/affiliate_screens.h"

#include <page_rounds.h>
#include <qml_harness.h>

#include <QQuickItem>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace ostrel;
using namespace ostrel::affiliate;

constexpr int kCount = 2000;
constexpr int kPending = 1000;
const QSize kWindow(400, 800);

// A fixed base date gives the same data on every run. Negative days go forward: dayBefore(-2) is 3
// June 2026, 09:30 UTC.
QDateTime dayBefore(int days) { return QDateTime(QDate(2026, 6, 1), QTime(9, 30), QTimeZone::utc()).addDays(-days); }

api::AffiliatePayouts twoThousandPayouts()
{
    api::AffiliatePayouts out;
    out.paidLifetimeCents = 0;
    for (int n = 0; n < kCount; ++n) {
        api::AffiliateWithdrawal w;
        // Padded to five digits, so n = 0 gives WD-00001. payoutsExpand() builds references by the
        // same pattern, and the two must stay alike.
        w.reference = QStringLiteral("WD-%1").arg(n + 1, 5, 10, QLatin1Char('0'));
        // Runs from 2500 to 76463 cents, a different amount on each row.
        w.amountCents = 2500 + 37 * n;
        // The rejected test comes first and wins: n = 24 meets both 24 % 7 == 3 and 24 % 4 == 0
        // and is rejected. n = 0 is requested and n = 1 paid.
        w.status = n % 7 == 3 ? QStringLiteral("rejected") : n % 4 == 0 ? QStringLiteral("requested") : QStringLiteral("paid");
        w.feeCents = n % 3 == 0 ? 0 : 125;
        w.payoutType = n % 2 ? QStringLiteral("bank") : QStringLiteral("paypal");
        w.payoutLabel = n % 2 ? QStringLiteral("Bank \u2022\u2022\u2022\u2022 6789") : QStringLiteral("a***@example.com");
        w.rejectionReason = QStringLiteral("The account name does not match.");
        w.requestedAt = dayBefore(n);
        if (w.status == QStringLiteral("paid")) {
            // Two days after the request, which for the newest rows lies past the base date: n = 1
            // is paid on 2 June.
            w.paidAt = dayBefore(n - 2);
            // Summed from the paid rows themselves, so the totals agree with the list whatever the
            // status mix.
            out.paidLifetimeCents += w.amountCents;
            ++out.paidCount;
        }
        out.items.append(w);
    }
    return out;
}

api::AffiliateReferrals twoThousandReferrals()
{
    api::AffiliateReferrals out;
    const QString sources[] = {QString(), QStringLiteral("youtube"), QStringLiteral("newsletter"), QStringLiteral("blog")};
    const QString statuses[] = {QStringLiteral("signed_up"), QStringLiteral("pending"), QStringLiteral("available"),
                                QStringLiteral("paid"), QStringLiteral("refunded")};
    for (int n = 0; n < kCount; ++n) {
        api::AffiliateReferralRow r;
        // The first letter runs from a to z, so the same email comes back every 26 rows.
        r.email = QStringLiteral("%1***@example.org").arg(QChar(u'a' + n % 26));
        // Five statuses against four sources: the cycles share no factor, so every pair of the two
        // turns up within 20 rows.
        r.status = statuses[n % 5];
        r.source = sources[n % 4];
        r.signedUpAt = dayBefore(n);
        // n % 5 == 0 is "signed_up", a referral without a purchase, so its product, payment dates
        // and amounts keep their defaults.
        if (n % 5) {
            r.product = n % 2 ? QStringLiteral("Ostrel Plus, 1 year") : QStringLiteral("eSIM 5 GB");
            r.paidAt = dayBefore(n - 1);
            r.paidCents = 4999;
            // n % 5 == 4 is "refunded", which earns no commission.
            r.commissionCents = n % 5 == 4 ? 0 : 1250;
            // Payment falls one day after the signup and this date 30 days after it, so 29 days
            // lie between them.
            r.availableOn = dayBefore(n - 30);
        }
        out.items.append(r);
    }
    // Four sources of 900 and 500 add up to the 3600 visitors and 2000 signups set below; change
    // these numbers together.
    for (const QString &source : sources)
        out.bySource.append(api::AffiliateSourceStat{source, 900, 500});
    out.visitors = 3600;
    out.signups = kCount;
    return out;
}

api::AffiliateBalance thousandPending()
{
    api::AffiliateBalance out;
    for (int n = 0; n < kPending; ++n) {
        api::AffiliatePendingItem item;
        item.amountCents = 1250 + 13 * n;
        item.product = n % 2 ? QStringLiteral("Ostrel Plus, 1 year") : QStringLiteral("eSIM 5 GB");
        item.email = QStringLiteral("%1***@example.org").arg(QChar(u'a' + n % 26));
        item.paidAt = dayBefore(n % 30);
        // Thirty days after the payment. As n % 30 is at most 29, the date lies 1 to 30 days past
        // the base date, so no item falls due before it.
        item.availableOn = dayBefore(n % 30 - 30);
        out.pendingItems.append(item);
        out.pendingCents += item.amountCents;
    }
    out.availableCents = 8450;
    // Derived from the sum above, so it still holds when kPending or the amounts change.
    out.unpaidTotalCents = out.pendingCents + out.availableCents;
    return out;
}

// One container and screens for the run: the QML singleton serves one engine.
AffiliateScreens &screens(core::ProviderContainer *&container)
{
    // The statics are built on the first call and in this order: the container, the screens made
    // over it, then the QML registration that takes their address. Later calls reuse them, and at
    // exit the screens go before the container they were given.
    static core::ProviderContainer held({affiliateProvider.overrideWithValue(api::Affiliate{}),
                                         affiliatePayoutsProvider.overrideWithValue(twoThousandPayouts()),
                                         affiliateReferralsProvider.overrideWithValue(twoThousandReferrals()),
                                         affiliateBalanceProvider.overrideWithValue(thousandPending())});
    static AffiliateScreens made(held, AffiliateNavigation{});
    // The comma expression makes the registration part of a static's initialiser, so it runs once
    // however many benchmarks call this function.
    static const bool registered = (registerAffiliateQmlTypes(&made), true);
    (void)registered;
    container = &held;
    return made;
}

// The name is turned into the screen's URL by openPage(); the row prefix is handed to the timing
// helpers.
struct Page {
    const char *name;
    const char *rowPrefix;
};
// The prefix ends in WD, the start of the references that twoThousandPayouts() makes.
const Page kPayouts{"AffiliatePayoutsScreen", "payout-WD"};
const Page kReferrals{"AffiliateReferralsScreen", "referral-"};
const Page kBalance{"AffiliateBalanceScreen", "pending-"};

QQuickItem *openPage(QmlHarness &harness, const Page &page)
{
    return harness.showPage(affiliateScreenUrl(QString::fromLatin1(page.name)), {}, kWindow);
}

// Times `act` on an open page, `state.iterations()` times.
void onOpenPage(benchmark::State &state, const Page &which,
                const std::function<void(core::ProviderContainer &, QQuickItem *, int)> &act)
{
    core::ProviderContainer *container = nullptr;
    // Called before a page is opened, so that the types its QML needs are registered by then.
    screens(container);
    pagebench::timeRoundsOn<QmlHarness>(state, [&which](QmlHarness &harness) { return openPage(harness, which); },
                                        QString::fromLatin1(which.rowPrefix),
                                        [&](QQuickItem *page, int round) { act(*container, page, round); });
}

// Here the opening itself is measured, so no action per round is passed and the container goes
// unused after the call.
void open(benchmark::State &state, const Page &which)
{
    core::ProviderContainer *container = nullptr;
    screens(container);
    pagebench::timeOpening<QmlHarness>(state, [&which](QmlHarness &harness) { return openPage(harness, which); },
                                       QString::fromLatin1(which.rowPrefix));
}

// One page height down, back to the top every few rounds.
void scroll(core::ProviderContainer &, QQuickItem *page, int round)
{
    // The page must expose its scrolling item as the property "flick".
    auto *list = page->property("flick").value<QQuickItem *>();
    const qreal step = list->height();
    // Four rounds go down one height each and the fifth returns to the top. The top is originY,
    // since the content origin of a Flickable need not be 0.
    list->setProperty("contentY", round % 5 == 4 ? list->property("originY").toReal()
                                                 : list->property("contentY").toReal() + step);
}

void payoutsOpen(benchmark::State &state) { open(state, kPayouts); }
void payoutsScroll(benchmark::State &state) { onOpenPage(state, kPayouts, scroll); }
void payoutsExpand(benchmark::State &state)
{
    onOpenPage(state, kPayouts, [](core::ProviderContainer &, QQuickItem *page, int round) {
        // Toggles WD-00002, WD-00003 and WD-00004 in turn, which are two paid rows and a rejected
        // one. After three rounds the same rows are toggled again, back to their earlier state.
        pageModel<AffiliatePayoutsModel>(page)->toggle(QStringLiteral("WD-%1").arg(2 + round % 3, 5, 10, QLatin1Char('0')));
    });
}
void payoutsRefresh(benchmark::State &state)
{
    onOpenPage(state, kPayouts, [](core::ProviderContainer &container, QQuickItem *, int) {
        // The provider is overridden with a fixed value, so what is timed is a refresh in which no
        // row differs.
        container.invalidate(affiliatePayoutsProvider);
    });
}

void referralsOpen(benchmark::State &state) { open(state, kReferrals); }
void referralsScroll(benchmark::State &state) { onOpenPage(state, kReferrals, scroll); }
// A chip: every second round "Paid", then "All" again with every row back.
void referralsFilter(benchmark::State &state)
{
    onOpenPage(state, kReferrals, [](core::ProviderContainer &, QQuickItem *page, int round) {
        // 400 of the 2,000 referrals have the status "paid" (n % 5 == 3), so the list shrinks and
        // grows by a large part each time.
        pageModel<AffiliateReferralsModel>(page)->setFilter(round % 2 ? QStringLiteral("all") : QStringLiteral("paid"));
    });
}
void referralsRefresh(benchmark::State &state)
{
    onOpenPage(state, kReferrals, [](core::ProviderContainer &container, QQuickItem *, int) {
        container.invalidate(affiliateReferralsProvider);
    });
}

void balanceOpen(benchmark::State &state) { open(state, kBalance); }
void balanceScroll(benchmark::State &state) { onOpenPage(state, kBalance, scroll); }
void balanceRefresh(benchmark::State &state)
{
    onOpenPage(state, kBalance, [](core::ProviderContainer &container, QQuickItem *, int) {
        container.invalidate(affiliateBalanceProvider);
    });
}

// With manual time Google Benchmark reports the durations handed to it and not the wall time of
// the loop, which would include the setup. The fixed count stops it from choosing its own number
// of rounds.
#define PAGE_BENCHMARK(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
PAGE_BENCHMARK(payoutsOpen);
PAGE_BENCHMARK(payoutsScroll);
PAGE_BENCHMARK(payoutsExpand);
PAGE_BENCHMARK(payoutsRefresh);
PAGE_BENCHMARK(referralsOpen);
PAGE_BENCHMARK(referralsScroll);
PAGE_BENCHMARK(referralsFilter);
PAGE_BENCHMARK(referralsRefresh);
PAGE_BENCHMARK(balanceOpen);
PAGE_BENCHMARK(balanceScroll);
PAGE_BENCHMARK(balanceRefresh);

}  // namespace

int main(int argc, char **argv) { return ostrel::pagebench::runPageBenchmarks(argc, argv); }
