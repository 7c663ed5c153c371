/*
 * Checks the design tokens, text styles, copy decks and licence entries as plain values, then
 * follows the stored theme preferences from disk to the colours in use. The preference tests put a
 * PreferencesStore on a temporary directory behind ostrelThemeProvider, change the mode through
 * the notifier, and compare the provider's state with what the store holds. The last test drives
 * the same path through the OstrelAppearance and PlatformBrightness singletons. These and the
 * licence registry are shared by the whole process, so the tests that touch them also put them
 * back.
 */
#include "qt_print.h"
#include "ui/ostrel/primitives/ostrel_licenses.h"
#include "ui/ostrel/primitives/ostrel_prefs.h"
#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/primitives/ostrel_theme.h"
#include "ui/ostrel/primitives/platform_brightness.h"
#include "ui/ostrel/theme_controller/ostrel_appearance.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include "support.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ostrel::ui;
using ostrel::core::ProviderContainer;
using ostrel::platform::PreferencesStore;

namespace {

TEST(Tokens, TwoConstantSets)
{
    const auto &l = OstrelTokens::light();
    const auto &d = OstrelTokens::dark();
    EXPECT_EQ(l.mode, OstrelMode::Light);
    EXPECT_EQ(d.mode, OstrelMode::Dark);
    EXPECT_EQ(l.bg, 0xFFF6F4EEu);
    EXPECT_EQ(d.bg, 0xFF0B0D10u);
    EXPECT_EQ(l.ink72, 0xB80A0A0Au);
    EXPECT_EQ(d.ink30, 0x4DF2F3F5u);
    EXPECT_EQ(l.hairline, 0x140A0A0Au);
    EXPECT_EQ(d.line, 0x24FFFFFFu);
    EXPECT_EQ(d.danger, 0xFFFF4E6Bu);
    EXPECT_EQ(l.lime, 0xFF6C9B00u);
    // The accents must be the same in both sets, while ok2 is compared with the ok of its own set,
    // so that colour may differ between light and dark.
    for (const OstrelTokens *t : {&l, &d}) {
        EXPECT_EQ(t->accent, 0xFFFF4200u);
        EXPECT_EQ(t->accent2, 0xFFFF6B35u);
        EXPECT_EQ(t->ok2, t->ok);
    }
    // Addresses are compared, not colours: resolve must hand back the constant set itself, and a
    // copy with equal values would fail. The second argument, whether the platform is dark, counts
    // only for System; Light with true still gives the light set.
    EXPECT_EQ(&OstrelTokens::resolve(OstrelMode::Light, true), &l);
    EXPECT_EQ(&OstrelTokens::resolve(OstrelMode::Dark, false), &d);
    EXPECT_EQ(&OstrelTokens::resolve(OstrelMode::System, true), &d);
    EXPECT_EQ(&OstrelTokens::resolve(OstrelMode::System, false), &l);
    const ToolkitTheme theme = ostrelMaterialTheme(d);
    EXPECT_EQ(theme.background, d.bg);
    EXPECT_EQ(theme.noticeBackground, d.surface2);
    EXPECT_EQ(ostrelMaterialTheme(l).noticeBackground, l.surface);
    // The tolerance leaves room for an alpha rounded to 8 bits: 15/255 is about 0.0588, which is
    // within 0.005 of 0.06.
    EXPECT_NEAR(theme.highlight.alphaF(), 0.06, 0.005);
}

TEST(TextStyles, LetterSpacingIsEmTimesSize)
{
    // With no spacing argument the defaults apply: 1.4 at size 10 is 0.14 em for mono, and -0.2 at
    // size 20 is -0.01 em for sans.
    EXPECT_NEAR(OstrelText::mono(Qt::black, 10).letterSpacing, 1.4, 1e-9);
    EXPECT_NEAR(OstrelText::sans(Qt::black, 20).letterSpacing, -0.2, 1e-9);
    // An explicit 0 must count as a given spacing and not fall back to the -0.01 em default, which
    // would yield -0.14 here.
    EXPECT_EQ(OstrelText::sans(Qt::black, 14, std::nullopt, 0).letterSpacing, 0);
    EXPECT_FALSE(OstrelText::sans(Qt::black, 14).height.has_value());
    EXPECT_EQ(OstrelText::mono(Qt::black, 11, 1.35, 0.1, 600).weight, 600);
    const QStringList a = OstrelFonts::themeFallback();
    QStringList b = OstrelFonts::themeFallback();
    b.append(QStringLiteral("mine"));
    EXPECT_EQ(a.first(), QStringLiteral("TwemojiCountryFlags"));
    EXPECT_EQ(a.size(), 8);
    EXPECT_EQ(OstrelFonts::themeFallback().size(), 8);  // a new list each time
}

TEST(CopyDecks, BrandByTone)
{
    EXPECT_EQ(OstrelCopy::forTone(OstrelTone::Editorial).brand, QStringLiteral("Ostrel"));
    EXPECT_EQ(OstrelCopy::forTone(OstrelTone::Technical).brand, QStringLiteral("ostrel"));
    EXPECT_EQ(OstrelCopy::forTone(OstrelTone::Bold).brand, QStringLiteral("OSTREL"));
    EXPECT_EQ(OstrelCopy::forTone(OstrelTone::Bold).tagline, QStringLiteral("Your digital self, not anyone else's asset."));
}

TEST(FlagFontLicense, TheFontAndTheFlagImages)
{
    // Entries left in the shared registry by earlier code would upset the exact count and the
    // indexes below, so it is emptied first.
    LicenseRegistry::clearForTesting();
    registerFlagFontLicense();
    const auto entries = LicenseRegistry::entries();
    // An ASSERT, because entries[0] and entries[1] below would read out of range if fewer were
    // registered.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].packages, QStringList{"Twemoji Country Flags"});
    const QString text = entries[0].paragraphs.join('\n');
    for (const char *fact : {"country-flag-emoji-polyfill", "0.1.10", "CC-BY 4.0", "WOFF2 to TTF", "MIT"})
        EXPECT_TRUE(text.contains(QLatin1String(fact))) << fact;
    EXPECT_EQ(entries[1].packages, QStringList{"flag-icons"});
    const QString images = entries[1].paragraphs.join('\n');
    for (const char *fact : {"7.6.0", "MIT licence", "Copyright (c) 2013 Panayiotis Lipiridis", "WITHOUT WARRANTY"})
        EXPECT_TRUE(images.contains(QLatin1String(fact))) << fact;
    LicenseRegistry::clearForTesting();
}

// Gives each test its own directory and store. The order of the members matters: dir is
// initialised before prefs, whose initialiser builds a path from it.
struct ThemeFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<PreferencesStore> prefs = std::make_shared<PreferencesStore>(dir.filePath("prefs.json"));

    // Builds a container whose controller gets the given store, whatever Ref it is called with.
    // The lambdas capture the shared_ptr by value, so the store lives as long as they do.
    std::unique_ptr<ProviderContainer> container(std::shared_ptr<PreferencesStore> store)
    {
        return std::make_unique<ProviderContainer>(std::vector<ostrel::core::Override>{ostrelThemeProvider.overrideWith(
            [store] { return std::make_shared<OstrelThemeController>([store](ostrel::core::Ref &) { return store; }); })});
    }
};

TEST_F(ThemeFixture, StoredNamesAreExact)
{
    struct Case {
        const char *mode;
        const char *tone;
        OstrelPrefs prefs;
    };
    // Names match by exact case: "Dark" is as unknown as "night". An unknown or absent name falls
    // back to System and Technical without an error.
    const Case cases[] = {
        {"dark", "bold", {OstrelMode::Dark, OstrelTone::Bold}},
        {"light", "editorial", {OstrelMode::Light, OstrelTone::Editorial}},
        {"Dark", "BOLD", {OstrelMode::System, OstrelTone::Technical}},
        {"night", "loud", {OstrelMode::System, OstrelTone::Technical}},
        {nullptr, nullptr, {OstrelMode::System, OstrelTone::Technical}},
    };
    for (const Case &c : cases) {
        PreferencesStore store(dir.filePath(QStringLiteral("case.json")));
        // The cases share one file, so both keys are removed first; a null name then really means
        // an absent key, not the value of the case before.
        store.remove(kThemeModeKey);
        store.remove(kThemeToneKey);
        if (c.mode)
            store.setString(kThemeModeKey, QString::fromLatin1(c.mode));
        if (c.tone)
            store.setString(kThemeToneKey, QString::fromLatin1(c.tone));
        EXPECT_EQ(readOstrelPrefs(store), c.prefs) << (c.mode ? c.mode : "none");
    }
}

TEST_F(ThemeFixture, SetModePublishesAtOnceStoresTheNameAndKeepsTheTone)
{
    // The tone is stored before the container exists, so the first read below has to load it.
    prefs->setString(kThemeToneKey, QStringLiteral("bold"));
    auto c = container(prefs);
    EXPECT_EQ(c->read(ostrelThemeProvider).value(), (OstrelPrefs{OstrelMode::System, OstrelTone::Bold}));
    auto task = c->notifier(ostrelThemeProvider)->setMode(OstrelMode::Light);
    // Read before the task is waited for: the new state must be visible without the write having
    // been awaited.
    EXPECT_EQ(c->read(ostrelThemeProvider).value(), (OstrelPrefs{OstrelMode::Light, OstrelTone::Bold}));
    waitOrThrow(std::move(task));
    EXPECT_EQ(prefs->getString(kThemeModeKey), QStringLiteral("light"));
    EXPECT_EQ(prefs->getString(kThemeToneKey), QStringLiteral("bold"));
}

TEST_F(ThemeFixture, SetModeBeforeLoadingYieldsTheDefaultTone)
{
    auto c = container(prefs);
    // Nothing has read the provider yet, so setMode runs on a controller that has not been asked
    // for its state. Only the mode key is written; the tone stays absent from the store rather
    // than being saved as the default.
    waitOrThrow(c->notifier(ostrelThemeProvider)->setMode(OstrelMode::Light));
    EXPECT_EQ(c->read(ostrelThemeProvider).value(), (OstrelPrefs{OstrelMode::Light, OstrelTone::Technical}));
    EXPECT_EQ(prefs->getString(kThemeModeKey), QStringLiteral("light"));
    EXPECT_FALSE(prefs->contains(kThemeToneKey));
}

TEST_F(ThemeFixture, AFailedWriteFailsTheTaskAndTheModeStays)
{
    // A store whose file cannot be written: its directory is a file.
    writeRaw(dir.filePath("blocker"), "x");
    auto broken = std::make_shared<PreferencesStore>(dir.filePath("blocker/prefs.json"));
    auto c = container(broken);
    EXPECT_THROW(waitOrThrow(c->notifier(ostrelThemeProvider)->setMode(OstrelMode::Dark)),
                 ostrel::platform::PreferencesWriteError);
    // The failure is reported through the task alone; the published mode is not rolled back to the
    // earlier one.
    EXPECT_EQ(c->read(ostrelThemeProvider).value().mode, OstrelMode::Dark);
}

TEST_F(ThemeFixture, WithoutAStoreReadersUseTheDefault)
{
    ProviderContainer plain;
    // Without the override the provider itself ends in an error, yet prefsOrDefault still gives
    // usable preferences, equal to a default-constructed OstrelPrefs.
    EXPECT_TRUE(plain.read(ostrelThemeProvider).hasError());
    EXPECT_EQ(plain.notifier(ostrelThemeProvider)->prefsOrDefault(), OstrelPrefs{});
}

TEST_F(ThemeFixture, AppearanceFollowsModeAndPlatformAndNotifiesOnlyOnAnotherSet)
{
    auto *brightness = PlatformBrightness::instance();
    // Forcing a dark platform before bind makes the outcome of System independent of the machine
    // the test runs on.
    brightness->setOverride(true);
    auto c = container(prefs);
    auto *appearance = OstrelAppearance::instance();
    appearance->bind(*c);
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance->mode(), OstrelMode::System);
    EXPECT_TRUE(appearance->tokens().isDark());
    EXPECT_TRUE(OstrelToolkitTheme::instance()->current().isDark());

    // The spy starts after binding, so its count leaves out the changes made while the appearance
    // was set up. Going from System on a dark platform to Dark keeps the set and the count at 0;
    // Light then makes it 1.
    QSignalSpy tokens(appearance, &OstrelAppearance::tokensChanged);
    appearance->setMode(OstrelMode::Dark);  // the set the platform already shows
    QCoreApplication::processEvents();
    EXPECT_EQ(appearance->mode(), OstrelMode::Dark);
    EXPECT_EQ(tokens.count(), 0);
    appearance->setMode(OstrelMode::Light);
    QCoreApplication::processEvents();
    EXPECT_EQ(tokens.count(), 1);
    EXPECT_FALSE(appearance->tokens().isDark());
    EXPECT_EQ(prefs->getString(kThemeModeKey), QStringLiteral("light"));

    appearance->setMode(OstrelMode::System);
    brightness->setOverride(false);  // the platform turns light: system follows
    QCoreApplication::processEvents();
    EXPECT_FALSE(appearance->tokens().isDark());
    // No events are processed before the next check, so the tokens must already be dark when
    // setOverride returns.
    brightness->setOverride(true);
    EXPECT_TRUE(appearance->tokens().isDark());
    // The appearance singleton outlives the local container, so it is unbound before c is
    // destroyed; clearing the override keeps the forced brightness from reaching later tests.
    appearance->unbind();
    brightness->setOverride(std::nullopt);
}

}  // namespace
