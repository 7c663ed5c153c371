#include "features/offline/application/offline_since_state.h"
#include "features/offline/application/offline_snapshot_sign_out_cleaner.h"
#include "features/offline/data/secure_offline_snapshot_store.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"
#include "features/offline/presentation/offline_snapshot_time.h"

#include "offline_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace ostrel::offline;
using ostrel::offline::test::FakeSecureStore;
using ostrel::offline::test::wait;

namespace {

QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2024, 1, 5), QTime(hour, minute)); }

TEST(OfflineSinceStateTest, EarliestTimeWinsAndNoneClears)
{
    OfflineSinceState state;
    QSignalSpy changed(&state, &OfflineSinceState::offlineSinceChanged);

    state.setOfflineSince("call", at(10));
    state.setOfflineSince("call", at(9));
    state.setOfflineSince("call", at(11));
    EXPECT_EQ(state.offlineSince("call"), at(9));
    EXPECT_FALSE(state.offlineSince("esim"));

    state.setOfflineSince("call", std::nullopt);
    state.setOfflineSince("call", std::nullopt);
    EXPECT_FALSE(state.offlineSince("call"));
    EXPECT_EQ(changed.count(), 3);  // 10:00, 09:00 and the clearing
}

TEST(OfflineSnapshotSignOutCleanerTest, AccountChangeClearsThePreviousAccountOnly)
{
    auto secure = std::make_shared<FakeSecureStore>();
    auto store = std::make_shared<SecureOfflineSnapshotStore>(secure);
    for (const QString feature : {"call", "affiliate", "esim"}) {
        wait(store->write(feature, "A", "/k", "a"));
        wait(store->write(feature, "B", "/k", "b"));
    }
    OfflineSinceState state;
    state.setOfflineSince("call", at(9));
    state.setOfflineSince("esim", at(9));
    OfflineSnapshotSignOutCleaner cleaner(store, &state, QStringLiteral("A"));

    const auto hasAny = [&](const QString &feature, const QString &account) {
        return wait(store->hasAny(feature, account));  // runs after any clearing started before
    };

    cleaner.userIdChanged(QStringLiteral("A"));  // a refresh of the same account
    EXPECT_TRUE(hasAny("call", "A"));
    EXPECT_TRUE(state.offlineSince("call"));

    cleaner.userIdChanged(std::nullopt);  // sign-out
    EXPECT_FALSE(state.offlineSince("call"));
    EXPECT_FALSE(state.offlineSince("esim"));
    for (const QString feature : {"call", "affiliate", "esim"}) {
        EXPECT_FALSE(hasAny(feature, "A")) << feature.toStdString();
        EXPECT_TRUE(hasAny(feature, "B")) << feature.toStdString();
    }

    state.setOfflineSince("call", at(9));
    cleaner.userIdChanged(QStringLiteral("B"));  // sign-in
    EXPECT_TRUE(state.offlineSince("call"));
    EXPECT_TRUE(hasAny("call", "B"));

    cleaner.userIdChanged(QStringLiteral("C"));  // straight to another account
    EXPECT_FALSE(hasAny("esim", "B"));
    EXPECT_FALSE(state.offlineSince("call"));

    // A clearing that fails is ignored: the times are reset, the snapshots stay behind.
    wait(store->write("call", "C", "/k", "c"));
    state.setOfflineSince("call", at(9));
    secure->failing = true;
    cleaner.userIdChanged(std::nullopt);
    EXPECT_FALSE(state.offlineSince("call"));
    EXPECT_TRUE(hasAny("call", "C"));
}

TEST(OfflineSnapshotTimeTest, AbbreviatedMonthDayAndTwentyFourHourTime)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"en", "Jan 5 14:03"}, {"", "Jan 5 14:03"}, {"xx", "Jan 5 14:03"},
        {"en-US", "Jan 5 14:03"}, {"de-DE", "5 Jan. 14:03"}, {"fr-FR", "5 janv. 14:03"},
    };
    for (const auto &[locale, expected] : cases)
        EXPECT_EQ(offlineSnapshotTime(locale, at(14, 3)), expected) << locale.toStdString();
    EXPECT_EQ(offlineSnapshotTime("en", at(14, 3).toUTC()), "Jan 5 14:03");
}

TEST(OfflineSnapshotBannerModelTest, ShowsWhileTheFeatureHasATime)
{
    OfflineSinceState state;
    OfflineSnapshotBannerModel banner(&state);
    banner.setFeature("esim");
    banner.setLocaleName("en");
    QSignalSpy changed(&banner, &OfflineSnapshotBannerModel::contentChanged);

    EXPECT_EQ(banner.identifier(), "offline-banner-esim");
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(banner.text().isEmpty());

    state.setOfflineSince("call", at(8));
    EXPECT_EQ(changed.count(), 0);
    state.setOfflineSince("esim", at(14, 3));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.text(), QStringLiteral("Offline \u00B7 showing data from Jan 5 14:03. "
                                            "Actions are paused until you're back online."));

    state.setOfflineSince("esim", std::nullopt);
    EXPECT_FALSE(banner.isVisible());
}

TEST(OfflineSnapshotBannerModelTest, TextComesFromTheGivenLookup)
{
    OfflineSinceState state;
    OfflineSnapshotBannerModel banner(&state, [](const QString &time) { return QStringLiteral("Hors ligne depuis ") + time; });
    banner.setFeature("call");
    banner.setLocaleName("fr-FR");
    state.setOfflineSince("call", at(14, 3));
    EXPECT_EQ(banner.text(), QStringLiteral("Hors ligne depuis 5 janv. 14:03"));
}

}  // namespace
