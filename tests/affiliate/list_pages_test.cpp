// The affiliate lists at the size of a busy affiliate, built offscreen over fixed data: a page
// builds the rows on screen only, and a change rebuilds no row it leaves as it was.

#include "async_test_support.h"
#include "qml_harness.h"

#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/presentation/affiliate_detail_models.h"
#include "features/affiliate/presentation/affiliate_screens.h"
#include "l10n/locale_settings.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ostrel;
using ostrel::testing::waitUntil;

namespace {

constexpr int kRows = 60;

const QDateTime kStart(QDate(2026, 3, 5), QTime(15, 7), QTimeZone::utc());

api::AffiliatePayouts manyPayouts()
{
    api::AffiliatePayouts payouts;
    const QString statuses[] = {QStringLiteral("paid"), QStringLiteral("requested"), QStringLiteral("rejected")};
    for (int i = 1; i <= kRows; ++i) {
        api::AffiliateWithdrawal w;
        w.reference = QStringLiteral("WD-%1").arg(i, 4, 10, QLatin1Char('0'));
        w.amountCents = 1000 + i;
        w.status = statuses[i % 3];
        w.feeCents = i % 2 ? 150 : 0;
        w.payoutType = QStringLiteral("paypal");
        w.payoutLabel = QStringLiteral("j***@example.com");
        w.requestedAt = kStart.addDays(-i);
        if (w.status == QStringLiteral("paid"))
            w.paidAt = kStart.addDays(1 - i);
        payouts.items.append(w);
    }
    payouts.paidCount = kRows / 3;
    return payouts;
}

api::AffiliateReferrals manyReferrals()
{
    api::AffiliateReferrals referrals;
    const QString statuses[] = {QStringLiteral("pending"), QStringLiteral("available"), QStringLiteral("paid"),
                                QStringLiteral("refunded")};
    for (int i = 1; i <= kRows; ++i) {
        api::AffiliateReferralRow row;
        row.email = QStringLiteral("u%1***@example.com").arg(i);
        row.status = statuses[i % 4];
        row.source = i % 5 ? QStringLiteral("newsletter") : QString();
        row.signedUpAt = kStart.addDays(-i);
        row.product = QStringLiteral("Ostrel Plus");
        row.paidAt = kStart.addDays(1 - i);
        row.paidCents = 999;
        row.commissionCents = 250;
        row.availableOn = kStart.addDays(30 - i);
        referrals.items.append(row);
    }
    referrals.visitors = 400;
    referrals.signups = kRows;
    return referrals;
}

// `count` pending commissions of $10.01 and up, a product and a buyer each.
api::AffiliateBalance manyPending(int count)
{
    api::AffiliateBalance balance;
    for (int i = 1; i <= count; ++i) {
        api::AffiliatePendingItem item;
        item.amountCents = 1000 + i;
        item.product = QStringLiteral("Ostrel Plus %1").arg(i);
        item.email = QStringLiteral("u%1***@example.com").arg(i);
        item.paidAt = kStart.addDays(-i);
        item.availableOn = kStart.addDays(30 - i);
        balance.pendingItems.append(item);
        balance.pendingCents += item.amountCents;
    }
    balance.unpaidTotalCents = balance.pendingCents;
    return balance;
}

// What the payouts, referrals and balance providers answer; a test changes them between reads.
api::AffiliatePayouts answeredPayouts;
api::AffiliateReferrals answeredReferrals;
api::AffiliateBalance answeredBalance;

// The items under `root` whose object name starts with `prefix`.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &prefix)
{
    QList<QQuickItem *> found;
    if (root->objectName().startsWith(prefix))
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found.append(itemsNamed(child, prefix));
    return found;
}

class AffiliateListPagesTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        container = std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            affiliate::affiliateProvider.overrideWithValue(api::Affiliate{}),
            affiliate::affiliatePayoutsProvider.overrideWithValue(manyPayouts()),
            affiliate::affiliateReferralsProvider.overrideWithValue(manyReferrals()),
            affiliate::affiliateBalanceProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::AffiliateBalance> {
                co_return api::AffiliateBalance(balance);  // a copy: the task takes what it returns
            }),
        });
        screens = std::make_unique<affiliate::AffiliateScreens>(*container, affiliate::AffiliateNavigation{});
        affiliate::registerAffiliateQmlTypes(screens.get());
    }
    static void TearDownTestSuite()
    {
        QmlHarness::shutdownEngine();
        screens.reset();
        container.reset();
    }

protected:
    // The page of `name` with its data on screen.
    QQuickItem *open(QmlHarness &harness, const char *name, const QString &firstRow, const QVariantMap &arguments = {})
    {
        QQuickItem *page = harness.showPage(affiliate::affiliateScreenUrl(QString::fromLatin1(name)), arguments, QSize(400, 820));
        if (!page || !waitUntil([&] { return findNamedItem(page, firstRow) != nullptr; }))
            return nullptr;
        harness.waitForFrame();
        return page;
    }

    static inline api::AffiliateBalance balance = manyPending(kRows);
    static inline std::unique_ptr<core::ProviderContainer> container;
    static inline std::unique_ptr<affiliate::AffiliateScreens> screens;
};

TEST_F(AffiliateListPagesTest, PayoutsBuildTheRowsOnScreenAndKeepThemWhenOneOpens)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, "AffiliatePayoutsScreen", QStringLiteral("payout-WD-0001"),
                            {{QStringLiteral("ref"), QStringLiteral("WD-0002")}});
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<affiliate::AffiliatePayoutsModel>(page);
    ASSERT_TRUE(vm);

    // Two screens of rows at most, the opened one with its details.
    EXPECT_LT(itemsNamed(page, QStringLiteral("payout-WD")).size(), 30);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("payout-detail-WD-0002")));
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("payout-receipt-WD-0002")) == nullptr
                || !findNamedItem(page, QStringLiteral("payout-receipt-WD-0002"))->isVisible());  // requested: no receipt

    // Opening another row closes the first and leaves every other row's item as it was.
    const QPointer<QQuickItem> third = findNamedItem(page, QStringLiteral("payout-WD-0003"));
    ASSERT_TRUE(third);
    vm->toggle(QStringLiteral("WD-0004"));
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, QStringLiteral("payout-WD-0003")), third.data());
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("payout-detail-WD-0002")) != nullptr
                 && findNamedItem(page, QStringLiteral("payout-detail-WD-0002"))->isVisible());
    QQuickItem *opened = findNamedItem(page, QStringLiteral("payout-detail-WD-0004"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(vm->expanded(), "WD-0004");

    // A refresh that brings the same withdrawals rebuilds no row.
    container->invalidate(affiliate::affiliatePayoutsProvider);
    ASSERT_TRUE(waitUntil([&] { return !container->read(affiliate::affiliatePayoutsProvider).isLoading(); }));
    harness.waitForFrame();
    EXPECT_EQ(findNamedItem(page, QStringLiteral("payout-WD-0003")), third.data());
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A payout row is worded (dates, amounts, texts) once per change of its withdrawal or of the
// language: a page opened again words none, a refresh words only what changed.
TEST(AffiliatePayoutRows, PayoutRowsAreWordedOncePerChangeAcrossPages)
{
    answeredPayouts = manyPayouts();
    core::ProviderContainer container(std::vector<core::Override>{
        affiliate::affiliateProvider.overrideWithValue(api::Affiliate{}),
        affiliate::affiliatePayoutsProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::AffiliatePayouts> {
            co_return api::AffiliatePayouts(answeredPayouts);
        }),
    });
    const auto worded = [&] { return container.read(affiliate::affiliatePayoutRowsProvider)->rowsWorded(); };
    const auto open = [&](std::optional<QString> ref = std::nullopt) {
        auto page = std::make_unique<affiliate::AffiliatePayoutsModel>(container, affiliate::AffiliateNavigation{}, std::move(ref));
        EXPECT_TRUE(waitUntil([&] { return page->rows()->count() == kRows; }));
        return page;
    };
    const auto refresh = [&] {
        container.invalidate(affiliate::affiliatePayoutsProvider);
        EXPECT_TRUE(waitUntil([&] { return !container.read(affiliate::affiliatePayoutsProvider).isLoading(); }));
    };

    open().reset();
    EXPECT_EQ(worded(), kRows);
    {
        // Opened again, with a row open: nothing is worded again.
        const auto again = open(QStringLiteral("WD-0002"));
        EXPECT_EQ(worded(), kRows);
        EXPECT_TRUE(again->rows()->rows()[1].expanded);
        EXPECT_FALSE(again->rows()->rows()[0].expanded);
        EXPECT_TRUE(again->rows()->rows().last().last);
        EXPECT_EQ(again->rows()->rows()[3].status, "REQUESTED");

        // A refresh with one withdrawal changed words that one; the same answer again, none.
        answeredPayouts.items[3].status = QStringLiteral("rejected");
        answeredPayouts.items[3].rejectionReason = QStringLiteral("Name mismatch");
        refresh();
        EXPECT_EQ(worded(), kRows + 1);
        EXPECT_EQ(again->rows()->rows()[3].status, "REJECTED");
        EXPECT_TRUE(again->rows()->rows()[3].struck);
        refresh();
        EXPECT_EQ(worded(), kRows + 1);
    }

    // Another language words every row once more, then no more on the next page.
    QCoro::waitFor(l10n::LocaleSettings::instance().setLocale(l10n::AppLocale::frFr));
    open().reset();
    EXPECT_EQ(worded(), 2 * kRows + 1);
    open().reset();
    EXPECT_EQ(worded(), 2 * kRows + 1);
    QCoro::waitFor(l10n::LocaleSettings::instance().setLocale(l10n::AppLocale::en));
    open().reset();
    EXPECT_EQ(worded(), 3 * kRows + 1);

    // So does another time zone: the local days may be others.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    const auto page = open();
    EXPECT_EQ(worded(), 4 * kRows + 1);
    EXPECT_EQ(page->rows()->rows()[0].line, "Mar 5, 2026 \u00b7 WD-0001");  // Mar 4, 15:07 UTC
    qputenv("TZ", zone);
}

// So are referral rows and pending commissions' rows: a page opened again or a filter words
// none, a refresh words only what changed.
TEST(AffiliateReferralAndPendingRows, RowsAreWordedOncePerChangeAcrossPages)
{
    answeredReferrals = manyReferrals();
    answeredBalance = manyPending(kRows);
    core::ProviderContainer container(std::vector<core::Override>{
        affiliate::affiliateProvider.overrideWithValue(api::Affiliate{}),
        affiliate::affiliateReferralsProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::AffiliateReferrals> {
            co_return api::AffiliateReferrals(answeredReferrals);
        }),
        affiliate::affiliateBalanceProvider.overrideWith([](core::Ref &) -> QCoro::Task<api::AffiliateBalance> {
            co_return api::AffiliateBalance(answeredBalance);
        }),
    });
    // Referral rows and pending rows worded so far.
    using Worded = std::pair<qint64, qint64>;
    const auto worded = [&] {
        return Worded{container.read(affiliate::affiliateReferralRowsProvider)->rowsWorded(),
                      container.read(affiliate::affiliatePendingRowsProvider)->rowsWorded()};
    };
    struct Pages {
        std::unique_ptr<affiliate::AffiliateReferralsModel> referrals;
        std::unique_ptr<affiliate::AffiliateBalanceModel> balance;
    };
    const auto open = [&] {
        Pages pages{std::make_unique<affiliate::AffiliateReferralsModel>(container, affiliate::AffiliateNavigation{}),
                    std::make_unique<affiliate::AffiliateBalanceModel>(container, affiliate::AffiliateNavigation{})};
        EXPECT_TRUE(waitUntil([&] { return pages.referrals->rows()->count() == kRows && pages.balance->pending()->count() == kRows; }));
        return pages;
    };
    const auto refresh = [&] {
        container.invalidate(affiliate::affiliateReferralsProvider);
        container.invalidate(affiliate::affiliateBalanceProvider);
        EXPECT_TRUE(waitUntil([&] {
            return !container.read(affiliate::affiliateReferralsProvider).isLoading()
                && !container.read(affiliate::affiliateBalanceProvider).isLoading();
        }));
    };

    open();
    EXPECT_EQ(worded(), Worded(kRows, kRows));
    {
        const Pages again = open();
        EXPECT_EQ(worded(), Worded(kRows, kRows));
        again.referrals->setFilter(QStringLiteral("paid"));
        again.referrals->setFilter(QStringLiteral("all"));
        EXPECT_EQ(worded(), Worded(kRows, kRows));
        EXPECT_EQ(again.referrals->rows()->rows()[1].status, "PAID");
        EXPECT_TRUE(again.referrals->rows()->rows().last().last);
        EXPECT_EQ(again.referrals->rows()->rows()[1].key, "2");
        EXPECT_TRUE(again.balance->pending()->rows().last().last);

        // One referral refunded and one commission changed: those two are worded.
        answeredReferrals.items[1].status = QStringLiteral("refunded");
        answeredBalance.pendingItems[3].amountCents = 4200;
        refresh();
        EXPECT_EQ(worded(), Worded(kRows + 1, kRows + 1));
        EXPECT_EQ(again.referrals->rows()->rows()[1].status, "REFUNDED");
        EXPECT_TRUE(again.referrals->rows()->rows()[1].struck);
        EXPECT_EQ(again.balance->pending()->rows()[3].amount, "+$42.00");
        EXPECT_EQ(again.balance->pending()->rows()[3].key, "4");
        refresh();
        EXPECT_EQ(worded(), Worded(kRows + 1, kRows + 1));
    }

    // Another language words every row once more, then no more on the next page.
    QCoro::waitFor(l10n::LocaleSettings::instance().setLocale(l10n::AppLocale::frFr));
    open();
    EXPECT_EQ(worded(), Worded(2 * kRows + 1, 2 * kRows + 1));
    open();
    EXPECT_EQ(worded(), Worded(2 * kRows + 1, 2 * kRows + 1));
    QCoro::waitFor(l10n::LocaleSettings::instance().setLocale(l10n::AppLocale::en));
    open();
    EXPECT_EQ(worded(), Worded(3 * kRows + 1, 3 * kRows + 1));

    // So does another time zone: the local days may be others.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tokyo");
    const Pages pages = open();
    EXPECT_EQ(worded(), Worded(4 * kRows + 1, 4 * kRows + 1));
    EXPECT_EQ(pages.referrals->rows()->rows()[0].line, "Ostrel Plus \u00b7 Mar 6 \u00b7 newsletter");  // Mar 5, 15:07 UTC
    EXPECT_EQ(pages.balance->pending()->rows()[0].line, "u1***@example.com \u00b7 paid Mar 5");      // Mar 4, 15:07 UTC
    qputenv("TZ", zone);
}

TEST_F(AffiliateListPagesTest, ReferralsBuildTheRowsOnScreenUnderEveryFilter)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, "AffiliateReferralsScreen", QStringLiteral("referral-1"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = pageModel<affiliate::AffiliateReferralsModel>(page);
    ASSERT_TRUE(vm);
    EXPECT_LT(itemsNamed(page, QStringLiteral("referral-")).size(), 30);
    EXPECT_EQ(vm->header(), "SIGNUPS \u00b7 60");

    // Under "Paid" only the paid ones (every fourth from the second), and their count.
    vm->setFilter(QStringLiteral("paid"));
    harness.waitForFrame();
    EXPECT_EQ(vm->header(), "SIGNUPS \u00b7 15");
    const QList<QQuickItem *> paid = itemsNamed(page, QStringLiteral("referral-"));
    EXPECT_LT(paid.size(), 30);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("referral-2")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("referral-1")));

    // Back to all: the first row again, still no more than two screens.
    const QPointer<QQuickItem> second = findNamedItem(page, QStringLiteral("referral-2"));
    vm->setFilter(QStringLiteral("all"));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("referral-1")));
    EXPECT_EQ(findNamedItem(page, QStringLiteral("referral-2")), second.data());
    EXPECT_LT(itemsNamed(page, QStringLiteral("referral-")).size(), 30);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

TEST_F(AffiliateListPagesTest, BalanceBuildsThePendingRowsOnScreenAndChangesOneInPlace)
{
    QmlHarness harness;
    QQuickItem *page = open(harness, "AffiliateBalanceScreen", QStringLiteral("pending-1"));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    EXPECT_GT(itemsNamed(page, QStringLiteral("pending-")).size(), 3);
    EXPECT_LT(itemsNamed(page, QStringLiteral("pending-")).size(), 30);
    EXPECT_TRUE(textsUnder(findNamedItem(page, QStringLiteral("pending-1"))).contains(QStringLiteral("Ostrel Plus 1")));
    EXPECT_TRUE(textsUnder(findNamedItem(page, QStringLiteral("pending-2"))).contains(QStringLiteral("+$10.02")));
    EXPECT_FALSE(findNamedItem(page, QStringLiteral("pending-60")));

    // A refresh that changes the second commission changes its row and keeps the others' items.
    const QPointer<QQuickItem> first = findNamedItem(page, QStringLiteral("pending-1"));
    const QPointer<QQuickItem> second = findNamedItem(page, QStringLiteral("pending-2"));
    balance.pendingItems[1].amountCents = 4200;
    container->invalidate(affiliate::affiliateBalanceProvider);
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *row = findNamedItem(page, QStringLiteral("pending-2"));
        return row && textsUnder(row).contains(QStringLiteral("+$42.00"));
    }));
    EXPECT_EQ(findNamedItem(page, QStringLiteral("pending-1")), first.data());
    EXPECT_EQ(findNamedItem(page, QStringLiteral("pending-2")), second.data());

    // The last one is built once scrolled to, under the other rows.
    auto *list = page->property("flick").value<QQuickItem *>();
    ASSERT_TRUE(list);
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    harness.waitForFrame();
    QQuickItem *last = findNamedItem(page, QStringLiteral("pending-60"));
    ASSERT_TRUE(last);
    EXPECT_TRUE(textsUnder(last).contains(QStringLiteral("Ostrel Plus 60")));
    EXPECT_LT(itemsNamed(page, QStringLiteral("pending-")).size(), 30);
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("bal-withdraw")));
    EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("affiliate_balance_end")));
    balance = manyPending(kRows);
    container->invalidate(affiliate::affiliateBalanceProvider);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
