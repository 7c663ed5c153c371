/*
 * Exercises the settings home model, the version-tap streak and the VPN reset sheet without a real
 * store, engine or clock. The home tests build a provider container with overridden answers, put a
 * model on it and read its sections back through Qt's item-model roles, as a page would.
 * Navigation, toasts and time go through fixture members, so a test inspects what was pushed or
 * shown and moves time by assigning a value. The reset tests hand the sheet a set of fake steps
 * that log their names, can refuse or throw, and can be held halfway by a gate. Answers that may
 * arrive later are awaited with waitUntil before they are checked.
 */
#include "settings_test_support.h"

#include "features/mail/application/mail_providers.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/settings/application/vpn_reset.h"
#include "features/settings/presentation/settings_home_model.h"
#include "features/settings/presentation/vpn_reset_sheet_model.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"
#include "vpn_errors.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSignalSpy>

namespace ostrel::settings::test {
namespace {

using namespace std::chrono_literals;

// The home's sections as the page reads them: a row model of key, title and rows, where rows
// is a row model of each row's map under "row"; null when the property holds no row model.
QAbstractItemModel *sectionsOf(const SettingsHomeModel &model)
{
    return model.property("sections").value<QAbstractItemModel *>();
}

// Finds the role number by searching the role names for `role`; a name the model does not publish
// becomes -1, which is no role's number, so a misspelt role tends to show up as an empty value
// rather than as an error.
QVariant roleValue(const QAbstractItemModel &rows, int row, const char *role)
{
    return rows.data(rows.index(row, 0), rows.roleNames().key(role, -1));
}

QAbstractItemModel *rowsOf(const QAbstractItemModel &sections, int section)
{
    return roleValue(sections, section, "rows").value<QAbstractItemModel *>();
}

// The row of `id` in the home's sections, empty when absent.
QVariantMap rowOf(const SettingsHomeModel &model, const QString &id)
{
    const QAbstractItemModel *sections = sectionsOf(model);
    // The null test sits in the loop condition, so a home without a row model gives an empty
    // result instead of a crash; the inner loop does the same for a section without rows.
    for (int s = 0; sections && s < sections->rowCount(); ++s) {
        const QAbstractItemModel *rows = rowsOf(*sections, s);
        for (int r = 0; rows && r < rows->rowCount(); ++r) {
            // The map is a copy taken now. A test that changes the model has to call rowOf again
            // to see the new values.
            const QVariantMap row = roleValue(*rows, r, "row").toMap();
            if (row.value(QStringLiteral("id")).toString() == id)
                return row;
        }
    }
    return {};
}

// Keys come in the order of the sections, so a comparison with a list checks the order as well as
// the presence; a null model gives an empty list.
QStringList sectionKeys(const SettingsHomeModel &model)
{
    QStringList keys;
    const QAbstractItemModel *sections = sectionsOf(model);
    for (int s = 0; sections && s < sections->rowCount(); ++s)
        keys.append(roleValue(*sections, s, "key").toString());
    return keys;
}

// What a row model signals, a line each: "changed 2-2", "inserted 3-3", "removed 0-1",
// "moved", "reset".
std::shared_ptr<QStringList> signalsOf(QAbstractItemModel *rows)
{
    // Each connected lambda holds its own reference to the log, so it stays valid after this
    // function returns. `rows` is the context object of every connection, so they end when the row
    // model is destroyed.
    auto log = std::make_shared<QStringList>();
    // One factory serves both insertion and removal, whose signals share the shape parent, first,
    // last. Only the pointer `what` is kept, so pass a string literal or something that lives as
    // long as the connection.
    const auto span = [log](const char *what) {
        return [log, what](const QModelIndex &, int first, int last) {
            log->append(QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last));
        };
    };
    // Only the row range is logged; the parent and the list of changed roles are dropped, so two
    // changes of the same row with different roles read alike.
    QObject::connect(rows, &QAbstractItemModel::dataChanged, rows, [log](const QModelIndex &from, const QModelIndex &to) {
        log->append(QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
    });
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, rows, span("inserted"));
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, rows, span("removed"));
    QObject::connect(rows, &QAbstractItemModel::rowsMoved, rows, [log] { log->append(QStringLiteral("moved")); });
    QObject::connect(rows, &QAbstractItemModel::modelReset, rows, [log] { log->append(QStringLiteral("reset")); });
    // A layout change is logged too, as "layout", so that rows rearranged this way cannot pass for
    // silence.
    QObject::connect(rows, &QAbstractItemModel::layoutChanged, rows, [log] { log->append(QStringLiteral("layout")); });
    return log;
}

TEST(VersionTapStreak, SevenTapsWithinThreeSecondsOfTheFirstSwitch)
{
    // The streak gets its time as an argument, so any fixed instant serves as the start and no
    // test has to wait for seconds to pass.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    struct Case {
        const char *name;
        std::vector<qint64> tapsMs;  // after the first tap, which is at 0
        int switches;
    };
    // In the last case the taps fall at 0, 100, ... 1300 ms. The seventh, at 600 ms, switches and
    // ends its streak; the eighth, at 700 ms, starts the next one, whose seventh tap falls at 1300
    // ms. That gives two switches, which needs the count to start over after the first.
    const Case cases[] = {
        // The seventh 2.9 s after the first; exactly 3 s still counts.
        {"seventh at 2.9 s", {400, 800, 1200, 1600, 2000, 2900}, 1},
        {"seventh at 3.0 s", {500, 1000, 1500, 2000, 2500, 3000}, 1},
        // Every gap under 1 s, but the seventh comes 3.1 s after the first: a new streak.
        {"seventh at 3.1 s", {600, 1200, 1800, 2400, 3000, 3100}, 0},
        // Fourteen quick taps: on, then off again.
        {"fourteen taps", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300}, 2},
    };
    for (const Case &c : cases) {
        VersionTapStreak streak;
        // The tap at 0 is made here, since tapsMs leaves it out; six more entries therefore make
        // seven taps.
        int switches = streak.tap(start) ? 1 : 0;
        for (const qint64 at : c.tapsMs)
            switches += streak.tap(start.addMSecs(at)) ? 1 : 0;
        EXPECT_EQ(switches, c.switches) << c.name;
    }
    // The late tap is the first of its own streak.
    VersionTapStreak streak;
    streak.tap(start);
    // At 3100 ms the window of the first tap is over. A count of 2 would mean the old streak went
    // on, and 0 would mean the late tap was lost.
    streak.tap(start.addMSecs(3100));
    EXPECT_EQ(streak.count(), 1);
}

class HomeModelTest : public ::testing::Test {
protected:
    // Passing no bundle gives a signed-out container; `extra` replaces the answers of single
    // providers for the test.
    std::unique_ptr<core::ProviderContainer> open(std::optional<api::MobileAuthBundle> bundle,
                                                  std::vector<core::Override> extra = {})
    {
        return device.container(std::move(bundle), std::move(extra));
    }
    // The model and the default toggle refer to `container`, so the container must outlive the
    // model. The tests ensure this by declaring the container first, as locals are destroyed in
    // reverse order.
    std::unique_ptr<SettingsHomeModel> home(core::ProviderContainer &container, DevModeToggle toggle = {})
    {
        // Without a toggle of its own, a test gets one that returns the opposite of the current
        // developer mode and leaves the preferences store untouched.
        if (!toggle)
            toggle = [&container](platform::PreferencesStore &) { return !container.read(vpn::devModeProvider); };
        // The clock lambda reads the fixture's `now` at each call, so a test moves the model's
        // time by assigning `now` after the model was built.
        return std::make_unique<SettingsHomeModel>(
            container, navigation(), [this] { return now; }, toasts.toasts(), std::move(toggle));
    }
    SettingsNavigation navigation()
    {
        // Pushes and goes are kept in separate lists, so a test can tell a page opened on top from
        // a jump elsewhere. canPop answers false and pop does nothing, which makes the home the
        // bottom of the stack.
        return {.push = [this](const QString &location) { pushed.append(location); },
                .pop = [] {},
                .canPop = [] { return false; },
                .go = [this](const QString &location) { went.append(location); }};
    }
    // `active` and `others` are set independently: the helper does not derive one from the other,
    // so a case has to supply numbers that fit together.
    static core::Override summary(qint64 active, qint64 others, std::optional<qint64> limit)
    {
        api::DevicesSummary value;
        value.activeCount = active;
        value.otherCount = others;
        value.limit = limit;
        return devicesSummaryProvider.overrideWithValue(value);
    }
    static core::Override profile(const QString &name, const QString &email)
    {
        api::Profile value;
        value.name = name;
        value.email = email;
        return profileProvider.overrideWithValue(value);
    }

    SettingsDevice device;
    ToastLog toasts;
    QStringList pushed;
    QStringList went;
    // Stands still unless a test advances it, so taps made without moving it all fall at the same
    // instant.
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
};

TEST_F(HomeModelTest, SignedOutShowsOnlyTheTitleAndTheReset)
{
    auto container = open(std::nullopt);
    auto model = home(*container);
    EXPECT_FALSE(model->signedIn());
    // The property still holds a row model when signed out, only one with no rows; a null here
    // would be a different state from an empty list.
    ASSERT_TRUE(sectionsOf(*model));
    EXPECT_EQ(sectionsOf(*model)->rowCount(), 0);
    QSignalSpy opened(model.get(), &SettingsHomeModel::resetSheetRequested);
    // The reset row is tapped by id although no section lists it, so tapRow has to accept this id
    // without finding it among the rows.
    model->tapRow(QStringLiteral("resetVpn"));
    EXPECT_EQ(opened.count(), 1);
}

TEST_F(HomeModelTest, TheDevicesRowCountsOtherSessionsAndShowsTheLimit)
{
    struct Case {
        qint64 active, others;
        std::optional<qint64> limit;
        const char *subtitle;
        const char *value;
    };
    // The value counts all active sessions and the subtitle only the others: 6 active, 5 others
    // and a limit of 8 read "5 other sessions" and "6/8". Zero, one and several each have their
    // own wording, and without a limit the value is empty rather than a lone count.
    const Case cases[] = {
        {1, 0, 5, "Laptop · Linux · no other sessions", "1/5"},
        {2, 1, 5, "Laptop · Linux · 1 other session", "2/5"},
        {6, 5, 8, "Laptop · Linux · 5 other sessions", "6/8"},
        {2, 1, std::nullopt, "Laptop · Linux · 1 other session", ""},
    };
    for (const Case &c : cases) {
        auto container = open(bundleFor(QStringLiteral("a@example.com")),
                              {summary(c.active, c.others, c.limit),
                               currentDeviceLabelProvider.overrideWithValue(QStringLiteral("Laptop · Linux"))});
        auto model = home(*container);
        // The row alone is not enough to wait for: its subtitle joins the device label with the
        // session count, so both providers must have answered before the texts are compared.
        ASSERT_TRUE(waitUntil([&] { return !rowOf(*model, QStringLiteral("devices")).isEmpty() &&
                                           container->read(devicesSummaryProvider).hasValue() &&
                                           container->read(currentDeviceLabelProvider).hasValue(); }));
        const QVariantMap row = rowOf(*model, QStringLiteral("devices"));
        EXPECT_EQ(row.value(QStringLiteral("subtitle")).toString(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(row.value(QStringLiteral("value")).toString(), QString::fromUtf8(c.value));
    }
}

TEST_F(HomeModelTest, TheProfileCardNamesTheUser)
{
    struct Case {
        const char *profileName;
        const char *profileEmail;
        const char *sessionEmail;
        const char *name;
        const char *initials;
    };
    // The first case takes the name from the part before the @, split at the dot and the hyphen,
    // and the initials from the first two words. Its session address differs, so it also shows
    // that the profile's address wins. A single word such as "Li" gives its first two letters, and
    // a name of spaces counts as no name.
    const Case cases[] = {
        {"", "jane.doe-smith@example.com", "x@example.com", "Jane Doe Smith", "JD"},
        {"Li", "li@example.com", "li@example.com", "Li", "LI"},
        // No name and no e-mail anywhere: the e-mail line is "…" and the fallback name shows.
        {"   ", "", "", "Ostrel account", "OA"},
    };
    for (const Case &c : cases) {
        auto container = open(bundleFor(QString::fromUtf8(c.sessionEmail)),
                              {profile(QString::fromUtf8(c.profileName), QString::fromUtf8(c.profileEmail))});
        auto model = home(*container);
        ASSERT_TRUE(waitUntil([&] { return container->read(profileProvider).hasValue(); }));
        EXPECT_EQ(model->name(), QString::fromUtf8(c.name)) << c.profileEmail;
        EXPECT_EQ(model->initials(), QString::fromUtf8(c.initials)) << c.profileEmail;
    }
}

TEST_F(HomeModelTest, SectionsFollowTheFeatureSwitchesAndTheMailOverview)
{
    api::MailOverview overview;
    overview.domain = QStringLiteral("mail.example");
    overview.aliasCount = 2;
    overview.aliasLimit = 5;
    // The override gets a copy of `overview`, so changing the struct further down for the second
    // container leaves this one's answer at 2/5.
    auto container = open(bundleFor(QStringLiteral("a@example.com")),
                          {mail::mailOverviewProvider.overrideWithValue(std::optional<api::MailOverview>(overview))});
    auto model = home(*container);
    // No switch known: every section shows; the kill-switch row needs its test mode.
    EXPECT_EQ(sectionKeys(*model), (QStringList{QStringLiteral("account"), QStringLiteral("mail"),
                                                QStringLiteral("settings-call-group"), QStringLiteral("vpn"),
                                                QStringLiteral("app")}));
    EXPECT_TRUE(rowOf(*model, QStringLiteral("killSwitch")).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return container->read(mail::mailOverviewProvider).hasValue(); }));
    EXPECT_EQ(rowOf(*model, QStringLiteral("mail")).value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("2/5 aliases · @mail.example"));

    overview.aliasLimit = 0;
    auto noAliases = open(bundleFor(QStringLiteral("a@example.com")),
                          {mail::mailOverviewProvider.overrideWithValue(std::optional<api::MailOverview>(overview)),
                           settingsFeatureSwitchesProvider.overrideWithValue(
                               QMap<QString, bool>{{QStringLiteral("call"), false}})});
    auto other = home(*noAliases);
    ASSERT_TRUE(waitUntil([&] { return noAliases->read(mail::mailOverviewProvider).hasValue(); }));
    // With a limit of 0 the whole subtitle goes, the domain included; it does not turn into "2/0
    // aliases".
    EXPECT_EQ(rowOf(*other, QStringLiteral("mail")).value(QStringLiteral("subtitle")).toString(), QString());
    EXPECT_FALSE(sectionKeys(*other).contains(QStringLiteral("settings-call-group")));

    // The phone line's row reads "Not available yet" until the line tells it more.
    EXPECT_EQ(rowOf(*model, QStringLiteral("callPlan")).value(QStringLiteral("subtitle")).toString(), "Not available yet");
    auto withLine = open(bundleFor(QStringLiteral("a@example.com")),
                         {settingsCallRowProvider.overrideWithValue(SettingsCallRow{QStringLiteral("US, CA"), QStringLiteral("$0.00")})});
    // The home is a temporary that dies at the end of this statement; the row stays usable because
    // rowOf returns the map by value.
    const QVariantMap line = rowOf(*home(*withLine), QStringLiteral("callPlan"));
    EXPECT_EQ(line.value(QStringLiteral("subtitle")).toString(), "US, CA");
    EXPECT_EQ(line.value(QStringLiteral("value")).toString(), "$0.00");

    // Rows open their pages.
    model->tapRow(QStringLiteral("devices"));
    // Only `model` is tapped, but all homes of this test share the `pushed` list, so taps on
    // another one would appear in it as well.
    model->tapRow(QStringLiteral("help"));
    model->openProfile();
    EXPECT_EQ(pushed, (QStringList{QStringLiteral("/settings/devices"), QStringLiteral("/settings/help"),
                                   QStringLiteral("/settings/profile/edit")}));
}

// The page keeps the items of the rows that stay: a change that leaves the home as it was (new
// texts, an answer equal to the last) signals nothing, and a change of rows signals those rows
// alone, in their own section, while the sections stay as they were.
TEST_F(HomeModelTest, TheSectionsSignalOnlyWhenTheyChange)
{
    api::MailOverview overview;
    overview.domain = QStringLiteral("mail.example");
    auto container = open(bundleFor(QStringLiteral("a@example.com")),
                          {mail::mailOverviewProvider.overrideWithValue(std::optional<api::MailOverview>(overview))});
    auto model = home(*container);
    // The overview must have arrived before the logs are attached, otherwise its effect on the
    // mail row could land in the first step and break the expectation of silence.
    ASSERT_TRUE(waitUntil([&] { return container->read(mail::mailOverviewProvider).hasValue(); }));
    QAbstractItemModel *sections = sectionsOf(*model);
    ASSERT_TRUE(sections);
    const std::shared_ptr<QStringList> sectionSignals = signalsOf(sections);
    QMap<QString, std::shared_ptr<QStringList>> rowSignals;
    // The logs stay tied to the row models found here. The later steps therefore also rely on each
    // section keeping the same row model: signals from a replacement would not be heard.
    for (int s = 0; s < sections->rowCount(); ++s) {
        QAbstractItemModel *rows = rowsOf(*sections, s);
        ASSERT_TRUE(rows) << s;
        rowSignals.insert(roleValue(*sections, s, "key").toString(), signalsOf(rows));
    }
    // The map is keyed by section key, so the size of 5 also proves that no two sections share a
    // key; a duplicate would have overwritten its twin's log.
    ASSERT_EQ(rowSignals.size(), 5);
    // Of each section its rows' signals since the last step; unnamed sections: none.
    const auto expectSignals = [&](const char *step, const QMap<QString, QStringList> &expected) {
        SCOPED_TRACE(step);
        // The section model itself has to stay silent in every step, which is why this check takes
        // no expected value from the caller.
        EXPECT_EQ(*sectionSignals, QStringList());
        sectionSignals->clear();
        for (auto it = rowSignals.cbegin(); it != rowSignals.cend(); ++it) {
            // A section missing from `expected` yields an empty list, so forgetting to name one
            // that did signal fails the step. Clearing the log afterwards keeps each step's
            // signals apart.
            EXPECT_EQ(*it.value(), expected.value(it.key())) << it.key().toStdString();
            it.value()->clear();
        }
    };

    model->retranslate();
    expectSignals("the same texts", {});

    model->setThemeMode(int(ui::OstrelMode::Light));
    // The new mode may take effect only after events have run, and the signal log is meaningful
    // only once it has.
    ASSERT_TRUE(waitUntil([&] { return model->themeMode() == int(ui::OstrelMode::Light); }));
    expectSignals("the theme", {{QStringLiteral("app"), {QStringLiteral("changed 0-0")}}});
    EXPECT_EQ(rowOf(*model, QStringLiteral("appearance")).value(QStringLiteral("glyph")).toString(), QStringLiteral("sun"));

    // The developer row comes last: the help row above it is no longer the last.
    for (int tap = 0; tap < 7; ++tap) {
        // The clock moves 300 ms after each tap, so the seventh comes 6 × 300 = 1800 ms after the
        // first, well inside the three seconds.
        model->tapVersion(nullptr);
        now = now.addMSecs(300);
    }
    // The order matters in this comparison: row 2, the help row, first gives up its "last" mark,
    // then the developer row is inserted at 3. A model reset would show the same rows but fail
    // here, and would cost the page its items.
    expectSignals("developer mode", {{QStringLiteral("app"), {QStringLiteral("changed 2-2"), QStringLiteral("inserted 3-3")}}});
    EXPECT_FALSE(rowOf(*model, QStringLiteral("help")).value(QStringLiteral("last")).toBool());
    EXPECT_TRUE(rowOf(*model, QStringLiteral("developer")).value(QStringLiteral("last")).toBool());
}

TEST_F(HomeModelTest, SevenTapsSwitchDeveloperModeEvenWhenTheStoreRefuses)
{
    auto container = open(bundleFor(QStringLiteral("a@example.com")));
    bool stored = false;
    // The store refuses: the value holds for this run, and the toast still shows.
    auto model = home(*container, [&](platform::PreferencesStore &) -> bool {
        // Set before the throw, so it proves that the toggle was reached, not that anything was
        // saved.
        stored = true;
        throw platform::PreferencesWriteError(QStringLiteral("disk full"));
    });
    EXPECT_TRUE(rowOf(*model, QStringLiteral("developer")).isEmpty());
    for (int tap = 0; tap < 7; ++tap) {
        model->tapVersion(nullptr);
        now = now.addMSecs(300);
    }
    EXPECT_TRUE(stored);
    // The toggle never returned a value, so the new mode cannot come from it; the model has to set
    // the provider itself after the failure.
    EXPECT_TRUE(container->read(vpn::devModeProvider));
    // The switch's own toast, then the notice of the change not saved.
    ASSERT_EQ(toasts.shown->size(), 2u);
    EXPECT_EQ(toasts.shown->front().message, QStringLiteral("Developer mode ON"));
    EXPECT_EQ(toasts.shown->front().duration, 2s);
    EXPECT_EQ(toasts.shown->back().message, QStringLiteral("Developer mode could not be saved"));
    EXPECT_EQ(rowOf(*model, QStringLiteral("developer")).value(QStringLiteral("trailing")).toString(), QStringLiteral("dev"));

    // The notice comes once in a run.
    for (int tap = 0; tap < 7; ++tap) {
        // The first round left the clock 2100 ms after its first tap, still within the window.
        // These seven taps switch again only because the earlier switch ended its streak. The
        // toggle throws again as well, yet just the "OFF" toast is added.
        model->tapVersion(nullptr);
        now = now.addMSecs(300);
    }
    EXPECT_EQ(toasts.messages(), (QStringList{QStringLiteral("Developer mode ON"), QStringLiteral("Developer mode could not be saved"),
                                              QStringLiteral("Developer mode OFF")}));
}

TEST_F(HomeModelTest, SignOutGoesHomeWithItsToast)
{
    auto container = open(bundleFor(QStringLiteral("a@example.com")));
    auto model = home(*container);
    model->signOut(nullptr);
    // Sign-out finishes asynchronously, and the navigation is the sign awaited. No further wait
    // follows, so the toast and both state flags must be settled by the time it is seen.
    ASSERT_TRUE(waitUntil([&] { return !went.isEmpty(); }));
    EXPECT_EQ(went, QStringList{QStringLiteral("/home")});
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("Signed out")});
    EXPECT_FALSE(model->signedIn());
    EXPECT_FALSE(model->signingOut());
}

// The reset's steps as a fake engine records them.
struct FakeReset {
    // Names are added in the order the steps run and are never cleared, so a second reset on the
    // same fake appends to the first one's list.
    QStringList steps;
    bool refuseWrite = false;
    std::optional<QString> engineFailure;
    bool holdEngine = false;
    // Shared so that a held step can keep its own reference; nothing passes a held engine step
    // until a test opens it.
    std::shared_ptr<ostrel::testing::Gate> gate = std::make_shared<ostrel::testing::Gate>();

    // The steps capture `this`, so the fake must outlive every reset that uses them, even one
    // still running after its sheet is gone. The flags are read when a step runs, not here, which
    // lets a test change them between two presses.
    VpnResetSteps of()
    {
        VpnResetSteps reset;
        reset.writeAutoConnectDefaults = [this] {
            steps.append(QStringLiteral("autoConnect"));
            return !refuseWrite;
        };
        // After the gate the body still reads the captured `this`, which lives in the lambda
        // object and not in the coroutine's frame. Whoever runs this step has to keep the lambda
        // alive until the task ends.
        reset.resetEngine = [this]() -> QCoro::Task<> {
            steps.append(QStringLiteral("engine"));
            if (holdEngine) {
                // The local copy is part of the coroutine's frame and keeps the gate alive while
                // the step is suspended on it.
                auto held = gate;
                co_await held->passed();
            }
            // Checked after the gate, so a held step can still fail once released. The exception
            // reaches the caller when it awaits the task.
            if (engineFailure)
                throw vpn::StateError(*engineFailure);
        };
        reset.clearSelection = [this]() -> QCoro::Task<> {
            steps.append(QStringLiteral("selection"));
            co_return;
        };
        reset.clearChoices = [this] { steps.append(QStringLiteral("choices")); };
        reset.reloadAutoConnect = [this] { steps.append(QStringLiteral("reload")); };
        return reset;
    }
};

TEST(VpnResetSheet, ResetsInOrderClosesAndToasts)
{
    FakeReset fake;
    ToastLog toasts;
    VpnResetSheetModel sheet(fake.of(), toasts.toasts());
    QSignalSpy closed(&sheet, &VpnResetSheetModel::closeRequested);
    sheet.reset(nullptr);
    // The close request is awaited as the end of the run; the steps, the toast and the absence of
    // a failure are then checked together.
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(fake.steps, (QStringList{QStringLiteral("autoConnect"), QStringLiteral("engine"), QStringLiteral("selection"),
                                       QStringLiteral("choices"), QStringLiteral("reload")}));
    EXPECT_EQ(toasts.messages(), QStringList{QStringLiteral("VPN reset. Tap Connect when you want to use Ostrel again.")});
    EXPECT_FALSE(sheet.failed());
}

TEST(VpnResetSheet, ARefusedAutoConnectWriteTouchesNothingElse)
{
    FakeReset fake;
    fake.refuseWrite = true;
    ToastLog toasts;
    VpnResetSheetModel sheet(fake.of(), toasts.toasts());
    sheet.reset(nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet.failed(); }));
    // The write is logged although it was refused, because the fake records before it answers.
    // Nothing follows it: a false result has to stop the reset before the engine is touched.
    EXPECT_EQ(fake.steps, QStringList{QStringLiteral("autoConnect")});
    EXPECT_FALSE(sheet.busy());
    EXPECT_TRUE(toasts.shown->empty());
}

TEST(VpnResetSheet, AFailedEngineResetShowsTheFailureUntilTheNextTry)
{
    FakeReset fake;
    fake.engineFailure = QStringLiteral("VPN recovery is in progress");
    ToastLog toasts;
    VpnResetSheetModel sheet(fake.of(), toasts.toasts());
    sheet.reset(nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet.failed(); }));
    // The failure comes after the auto-connect defaults were written, so that step stays done,
    // while the selection, the choices and the reload are not reached.
    EXPECT_EQ(fake.steps, (QStringList{QStringLiteral("autoConnect"), QStringLiteral("engine")}));

    // The second press clears the failure text while it runs.
    fake.engineFailure.reset();
    // Holding the engine freezes the second run halfway, so the cleared failure and the busy state
    // can be seen; without it the run might be over before the checks.
    fake.holdEngine = true;
    QSignalSpy closed(&sheet, &VpnResetSheetModel::closeRequested);
    sheet.reset(nullptr);
    EXPECT_FALSE(sheet.failed());
    EXPECT_TRUE(sheet.busy());
    fake.gate->open();
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_FALSE(sheet.failed());
}

TEST(VpnResetSheet, AResetEndingAfterTheSheetWentShowsNoToast)
{
    FakeReset fake;
    fake.holdEngine = true;
    ToastLog toasts;
    auto sheet = std::make_unique<VpnResetSheetModel>(fake.of(), toasts.toasts());
    sheet->reset(nullptr);
    // This is the unique_ptr's reset, which destroys the sheet while its engine step waits at the
    // gate; the call above it is the sheet's own reset.
    sheet.reset();
    fake.gate->open();
    // All five steps must still run without the sheet, so an engine reset once begun is not left
    // with the selection and choices uncleared. Waiting for the last step also makes sure the
    // toast had its chance to appear before its absence is checked.
    ASSERT_TRUE(waitUntil([&] { return fake.steps.size() == 5; }));
    EXPECT_TRUE(toasts.shown->empty());
}

}  // namespace
}  // namespace ostrel::settings::test
