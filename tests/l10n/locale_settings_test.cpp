/*
 * Checks how LocaleSettings picks a locale, installs downloaded override texts and tells its
 * listeners. A change of locale or of the current locale's overrides puts a new immutable tree in
 * place of the old one, and holders of the old tree go on reading it. Tests with a LocaleSettings
 * of their own need no cleanup; the one that reads through tr() works on the shared instance and
 * takes its overrides away at the end. Tasks are run to their end with QCoro::waitFor.
 */
#include "l10n/locale_settings.h"

#include <QSignalSpy>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace ostrel::l10n;

namespace {

// QCoro::waitFor does not carry an exception out of the task: catch it inside.
template <typename Error>
QCoro::Task<bool> throws(QCoro::Task<void> task)
{
    try {
        // The await rethrows here what the task failed with, which turns the failure into a plain
        // bool for the test. An exception of another type is not caught.
        co_await std::move(task);
    } catch (const Error &) {
        co_return true;
    }
    co_return false;
}

TEST(LocaleSettings, StartsWithTheEnglishTree)
{
    LocaleSettings settings;
    EXPECT_EQ(settings.currentLocale(), AppLocale::en);
    EXPECT_EQ(settings.currentTranslations()->locale(), AppLocale::en);
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Retry");
}

TEST(LocaleSettings, SetLocaleLoadsOnceAndNotifies)
{
    LocaleSettings settings;
    QSignalSpy locales(&settings, &LocaleSettings::localeChanged);
    QSignalSpy trees(&settings, &LocaleSettings::translationsChanged);
    EXPECT_EQ(QCoro::waitFor(settings.setLocale(AppLocale::frFr)), AppLocale::frFr);
    const auto french = settings.currentTranslations();
    EXPECT_EQ(french->locale(), AppLocale::frFr);
    EXPECT_EQ(french->common().retry(), "Retry");  // no French texts ship: English
    QCoro::waitFor(settings.setLocale(AppLocale::frFr));
    // Pointers are compared, so an equal but rebuilt tree would fail.
    EXPECT_EQ(settings.currentTranslations(), french);  // kept, not built again
    EXPECT_EQ(locales.count(), 1);                      // told only on a change
    // translationsChanged is sent for both calls, even though the second one leaves the same tree
    // in place.
    EXPECT_EQ(trees.count(), 2);
}

TEST(LocaleSettings, OverridesOfTheCurrentLocale)
{
    LocaleSettings settings;
    QSignalSpy trees(&settings, &LocaleSettings::translationsChanged);
    QCoro::waitFor(settings.overrideFromMap(AppLocale::en, {{"common.retry", "Again"}}));
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Again");
    EXPECT_EQ(trees.count(), 1);
    // The new map replaces the old one rather than adding to it, so an empty map brings the
    // English text back.
    QCoro::waitFor(settings.overrideFromMap(AppLocale::en, {}));
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Retry");
    EXPECT_EQ(trees.count(), 2);
}

// What a coroutine reads after a co_await during which new downloaded texts arrived.
QCoro::Task<QStringList> readAcrossAnInstall(std::weak_ptr<const Translations> &held)
{
    // Both are taken before the await and must keep the tree they came from, the group as well as
    // the root.
    const auto texts = tr();
    const auto group = tr().common().friendlyError();
    // Kept as a weak pointer so that the test can see when the tree dies without keeping it alive
    // itself.
    held = texts.shared();
    const QMap<QString, QString> downloaded{{"common.retry", "Again"}, {"common.friendlyError.network", "Offline"}};
    QCoro::Task<void> installing = LocaleSettings::instance().overrideFromMap(AppLocale::en, downloaded);
    co_await std::move(installing);
    QStringList read;
    // The first two are read from what was held, the last two from a fresh tr(), so old and new
    // texts stand side by side.
    read << texts.common().retry() << group.network() << tr().common().retry() << tr().common().friendlyError().network();
    co_return read;
}

TEST(LocaleSettings, TextsHeldAcrossAnAwaitKeepTheirTree)
{
    std::weak_ptr<const Translations> held;
    const QStringList read = QCoro::waitFor(readAcrossAnInstall(held));
    // Without the hold, the first two would read "Again" and "Offline" or touch a tree already
    // gone.
    EXPECT_EQ(read, QStringList({"Retry", "No internet connection. Check your network and try again.", "Again", "Offline"}));
    EXPECT_TRUE(held.expired());  // dropped once nothing holds it
    QCoro::waitFor(LocaleSettings::instance().overrideFromMap(AppLocale::en, {}));
    EXPECT_EQ(tr().common().retry(), "Retry");
}

TEST(LocaleSettings, OverridesOfAnotherLocaleWaitUntilItIsSelected)
{
    LocaleSettings settings;
    QSignalSpy trees(&settings, &LocaleSettings::translationsChanged);
    // The overrides are kept for ruRu, but the tree in use is English, so nothing is rebuilt and
    // no signal is sent.
    QCoro::waitFor(settings.overrideFromMap(AppLocale::ruRu, {{"common.retry", "Повторить"}}));
    EXPECT_EQ(trees.count(), 0);
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Retry");
    QCoro::waitFor(settings.setLocale(AppLocale::ruRu));
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Повторить");
    // Switching away and back keeps them.
    QCoro::waitFor(settings.setLocale(AppLocale::en));
    // No second overrideFromMap is made: the texts must come from what the settings kept for ruRu.
    QCoro::waitFor(settings.setLocale(AppLocale::ruRu));
    EXPECT_EQ(settings.currentTranslations()->common().retry(), "Повторить");
}

TEST(LocaleSettings, MalformedMapKeepsTheTree)
{
    LocaleSettings settings;
    QCoro::waitFor(settings.overrideFromMap(AppLocale::en, {{"common.retry", "Again"}}));
    const auto before = settings.currentTranslations();
    QSignalSpy trees(&settings, &LocaleSettings::translationsChanged);
    // mail.extra has items 0 and 2 but no 1, which makes the whole map invalid. Its valid
    // common.retry is not applied either: the pointer below is still the earlier tree and no
    // signal was sent.
    EXPECT_TRUE(QCoro::waitFor(throws<OverrideMapError>(settings.overrideFromMap(
        AppLocale::en, {{"common.retry", "x"}, {"mail.extra.0", "a"}, {"mail.extra.2", "c"}}))));
    EXPECT_EQ(settings.currentTranslations(), before);
    EXPECT_EQ(trees.count(), 0);
}

TEST(LocaleSettings, ItemKeysOfAListAreTextsOfTheirOwn)
{
    LocaleSettings settings;
    // Lone items and gaps are accepted here because account.months and devices.months are lists in
    // the catalogue, unlike mail.extra in the test above.
    QCoro::waitFor(settings.overrideFromMap(
        AppLocale::en, {{"common.retry", "Again"}, {"account.months.3", "avr."}, {"devices.months.0", "janv."}, {"devices.months.11", "déc."}}));
    const auto tree = settings.currentTranslations();
    EXPECT_EQ(tree->common().retry(), "Again");
    EXPECT_EQ(tree->text(u"account.months.3"), "avr.");
    EXPECT_EQ(tree->text(u"account.months.4"), "May");
    EXPECT_EQ(tree->text(u"devices.months.11"), QString::fromUtf8("déc."));
    EXPECT_EQ(tree->account().months().at(3), "Apr");  // the list reads the override of the whole list
}

TEST(LocaleSettings, BuildSyncRefusesALocaleNotLoaded)
{
    EXPECT_EQ(buildSync(AppLocale::en)->locale(), AppLocale::en);
    // What is loaded outlives a single call, as the uzUz lines below show, so this needs a locale
    // that nothing else in the process has loaded.
    EXPECT_THROW(buildSync(AppLocale::tkTm), LocaleNotLoadedError);  // no test selects tkTm
    EXPECT_EQ(QCoro::waitFor(build(AppLocale::uzUz))->locale(), AppLocale::uzUz);
    EXPECT_EQ(buildSync(AppLocale::uzUz)->locale(), AppLocale::uzUz);  // loaded by build
}

}  // namespace
