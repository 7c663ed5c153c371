/*
 * Checks how the app tracks, shows and forgets that a feature is displaying saved data.
 * setOfflineSince() keeps one time per feature in a provider container, and the banner model reads
 * the time of its current feature from there and turns it into text. The sign-out cleaner ties
 * that state to the snapshot store: when the account changes, it clears the previous account's
 * snapshots and resets the times through a callback. The tests drive these parts directly, with a
 * fake secure store that can be made to fail.
 */
#include "features/offline/application/offline_since.h"
#include "features/offline/application/offline_snapshot_sign_out_cleaner.h"
#include "features/offline/data/secure_offline_snapshot_store.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"
#include "features/offline/presentation/offline_snapshot_time.h"
#include "l10n/locale_settings.h"

#include "offline_test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

using namespace ostrel::offline;
using ostrel::core::ProviderContainer;
using ostrel::offline::test::FakeSecureStore;
using ostrel::offline::test::wait;

namespace {

// Local time on a fixed date, which is why the texts expected below all read 5 January.
QDateTime at(int hour, int minute = 0) { return QDateTime(QDate(2024, 1, 5), QTime(hour, minute)); }

TEST(OfflineSinceTest, EarliestTimeWinsAndNoneClears)
{
    ProviderContainer container;
    std::vector<std::optional<QDateTime>> heard;
    const auto subscription = container.listen(offlineSinceProvider("call"),
                                               [&](const std::optional<QDateTime> &since) { heard.push_back(since); });

    setOfflineSince(container, "call", at(10));
    setOfflineSince(container, "call", at(9));
    // Later than the 9:00 already held, so it changes nothing and listeners hear nothing.
    setOfflineSince(container, "call", at(11));
    EXPECT_EQ(container.read(offlineSinceProvider("call")), at(9));
    EXPECT_FALSE(container.read(offlineSinceProvider("esim")));

    setOfflineSince(container, "call", std::nullopt);
    // A second clear is no change either.
    setOfflineSince(container, "call", std::nullopt);
    EXPECT_FALSE(container.read(offlineSinceProvider("call")));
    // Five calls give three notifications: 10:00, the earlier 9:00, then the clear. The empty
    // value at the start is not reported.
    EXPECT_EQ(heard, (std::vector<std::optional<QDateTime>>{at(10), at(9), std::nullopt}));

    // The same rule from inside a provider's build.
    const ostrel::core::Provider reporter{"reporter", [](ostrel::core::Ref &ref) {
                                              // Goes through the provider's Ref instead of the
                                              // container: 8:00 is kept and the later 12:00
                                              // ignored.
                                              setOfflineSince(ref, "esim", at(8));
                                              setOfflineSince(ref, "esim", at(12));
                                              return 0;
                                          }};
    // Reading the provider is what runs its build; the 0 it returns does not matter.
    container.read(reporter);
    EXPECT_EQ(container.read(offlineSinceProvider("esim")), at(8));
}

TEST(OfflineSnapshotSignOutCleanerTest, AccountChangeClearsThePreviousAccountOnly)
{
    auto secure = std::make_shared<FakeSecureStore>();
    auto store = std::make_shared<SecureOfflineSnapshotStore>(secure);
    // Both accounts get the same key in every feature, so a clearing that ignored the account
    // would also remove B's copies.
    for (const QString feature : {"call", "affiliate", "esim"}) {
        wait(store->write(feature, "A", "/k", "a"));
        wait(store->write(feature, "B", "/k", "b"));
    }
    ProviderContainer container;
    const auto since = [&](const QString &feature) { return container.read(offlineSinceProvider(feature)); };
    setOfflineSince(container, "call", at(9));
    setOfflineSince(container, "esim", at(9));
    // The last argument is the account signed in at the start. Without it the cleaner could not
    // tell that the first "A" below is no change, nor whose snapshots to clear at sign-out.
    OfflineSnapshotSignOutCleaner cleaner(
        store, [&](const QString &feature) { setOfflineSince(container, feature, std::nullopt); }, QStringLiteral("A"));

    const auto hasAny = [&](const QString &feature, const QString &account) {
        return wait(store->hasAny(feature, account));  // runs after any clearing started before
    };

    cleaner.userIdChanged(QStringLiteral("A"));  // a refresh of the same account
    EXPECT_TRUE(hasAny("call", "A"));
    EXPECT_TRUE(since("call"));

    cleaner.userIdChanged(std::nullopt);  // sign-out
    EXPECT_FALSE(since("call"));
    EXPECT_FALSE(since("esim"));
    for (const QString feature : {"call", "affiliate", "esim"}) {
        EXPECT_FALSE(hasAny(feature, "A")) << feature.toStdString();
        EXPECT_TRUE(hasAny(feature, "B")) << feature.toStdString();
    }

    // Signing in from a signed-out state has no previous account to clear, so a time set in the
    // meantime must survive.
    setOfflineSince(container, "call", at(9));
    cleaner.userIdChanged(QStringLiteral("B"));  // sign-in
    EXPECT_TRUE(since("call"));
    EXPECT_TRUE(hasAny("call", "B"));

    // No sign-out comes in between, so the cleaner has to remember B by itself to clear it.
    cleaner.userIdChanged(QStringLiteral("C"));  // straight to another account
    EXPECT_FALSE(hasAny("esim", "B"));
    EXPECT_FALSE(since("call"));

    // A clearing that fails is ignored: the times are reset, the snapshots stay behind.
    wait(store->write("call", "C", "/k", "c"));
    setOfflineSince(container, "call", at(9));
    // From here on the clearing fails, but resetting the times must not depend on its result, and
    // no error may leave userIdChanged().
    secure->failing = true;
    cleaner.userIdChanged(std::nullopt);
    EXPECT_FALSE(since("call"));
    EXPECT_TRUE(hasAny("call", "C"));
}

TEST(OfflineSnapshotTimeTest, AbbreviatedMonthDayAndTwentyFourHourTime)
{
    // An empty or unknown locale falls back to the English form. Region tags are accepted, and the
    // language decides the order: "Jan 5" but "5 Jan.".
    const std::vector<std::pair<QString, QString>> cases = {
        {"en", "Jan 5 14:03"}, {"", "Jan 5 14:03"}, {"xx", "Jan 5 14:03"},
        {"en-US", "Jan 5 14:03"}, {"de-DE", "5 Jan. 14:03"}, {"fr-FR", "5 janv. 14:03"},
    };
    for (const auto &[locale, expected] : cases)
        EXPECT_EQ(offlineSnapshotTime(locale, at(14, 3)), expected) << locale.toStdString();
    // The same moment given in UTC must be shown in local time. In a zone two hours ahead the
    // argument reads 12:03, yet the text still says 14:03.
    EXPECT_EQ(offlineSnapshotTime("en", at(14, 3).toUTC()), "Jan 5 14:03");
}

TEST(OfflineSnapshotBannerModelTest, ShowsWhileTheFeatureHasATime)
{
    ProviderContainer container;
    setOfflineSince(container, "call", at(8));
    OfflineSnapshotBannerModel banner(container);
    banner.setLocaleName("en");
    banner.setFeature("esim");
    // Created after the locale and feature are set, so the count starts at 0 for the changes
    // below.
    QSignalSpy changed(&banner, &OfflineSnapshotBannerModel::contentChanged);

    EXPECT_EQ(banner.identifier(), "offline-banner-esim");
    EXPECT_FALSE(banner.isVisible());
    EXPECT_TRUE(banner.text().isEmpty());

    // 7:00 is earlier than 8:00, so the call time really changes; the banner stays silent because
    // it shows "esim".
    setOfflineSince(container, "call", at(7));
    EXPECT_EQ(changed.count(), 0);
    setOfflineSince(container, "esim", at(14, 3));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(banner.isVisible());
    EXPECT_EQ(banner.text(), QStringLiteral("Offline \u00B7 showing data from Jan 5 14:03. "
                                            "Actions are paused until you're back online."));

    setOfflineSince(container, "esim", std::nullopt);
    EXPECT_FALSE(banner.isVisible());

    // Only the esim time was cleared, so call still has its 7:00.
    banner.setFeature("call");  // another feature shows its own time at once
    EXPECT_EQ(banner.identifier(), "offline-banner-call");
    EXPECT_TRUE(banner.isVisible());
}

TEST(OfflineSnapshotBannerModelTest, TextComesFromTheGivenLookup)
{
    ProviderContainer container;
    // The lookup receives the time already formatted for the banner's locale, so it only supplies
    // the words around it.
    OfflineSnapshotBannerModel banner(container, [](const QString &time) { return QStringLiteral("Hors ligne depuis ") + time; });
    banner.setFeature("call");
    banner.setLocaleName("fr-FR");
    setOfflineSince(container, "call", at(14, 3));
    EXPECT_EQ(banner.text(), QStringLiteral("Hors ligne depuis 5 janv. 14:03"));
}

TEST(OfflineSnapshotBannerModelTest, TheBuiltInTextFollowsDownloadedTexts)
{
    using ostrel::l10n::AppLocale;
    // One instance serves the whole process, so an override set here would leak into other tests
    // if it were left in place.
    auto &locales = ostrel::l10n::LocaleSettings::instance();
    ProviderContainer container;
    OfflineSnapshotBannerModel banner(container);
    banner.setFeature("esim");
    banner.setLocaleName("en");
    setOfflineSince(container, "esim", at(14, 3));
    // Nothing is set on the banner after this, so its text has to pick up the new wording by
    // itself, with {time} replaced by the formatted time.
    wait(locales.overrideFromMap(AppLocale::en, {{"common.offlineSnapshot.banner", "Saved copy from {time}"}}));
    EXPECT_EQ(banner.text(), QStringLiteral("Saved copy from Jan 5 14:03"));
    // An empty map removes the override, which brings back the built-in wording and also restores
    // the shared settings.
    wait(locales.overrideFromMap(AppLocale::en, {}));
    EXPECT_TRUE(banner.text().startsWith(QStringLiteral("Offline \u00B7 showing data from Jan 5 14:03"))) << banner.text().toStdString();
}

}  // namespace
