/*
 * Checks the texts and states of the account, devices, device-link and deletion pages without
 * drawing them. Text and parsing helpers are run on tables of inputs; the screen models run on a
 * provider container over the test back end. Faults and control calls change what the back end
 * answers, a reload brings that to the model, and navigation is caught in a list instead of moving
 * between pages. Loads finish later than the call that starts them, so checks on loaded data wait
 * for a state first.
 */
#include "account_test_support.h"
#include "manual_clock.h"
#include "row_signals.h"
#include "../ui_ostrel/fake_timers.h"

#include "features/identity/presentation/identity_screen_model.h"
#include "features/settings/presentation/account_formatting.h"
#include "features/settings/presentation/account_screen_model.h"
#include "features/settings/presentation/delete_account_model.h"
#include "features/settings/presentation/device_link_models.h"
#include "features/settings/presentation/devices_screen_model.h"

#include <exceptions.h>

#include <QLocale>

#include <cstdlib>
#include <ctime>

namespace ostrel::settings::test {
namespace {

using ostrel::testing::ManualClock;

// Noon UTC keeps the dates in the relative-time table independent of the machine's zone: 30 days
// earlier is May 16 at 12:00 UTC, which is May 16 on local clocks from UTC-12 up to just below
// UTC+12.
const QDateTime kNow(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

// Runs `body` with the process's time zone set to `zone`, then puts the old one back.
template <typename Body>
void inTimeZone(const char *zone, Body body)
{
    // A null array means TZ was not set at all, an empty one that it was set to nothing. The C
    // library treats these differently, so the first is restored by unsetting.
    const QByteArray old = qgetenv("TZ");
    qputenv("TZ", zone);
    // Changing the variable is not enough: the C library takes the zone over when tzset runs, and
    // so again once the old value is back.
    tzset();
    body();
    if (old.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", old);
    tzset();
}

TEST(AccountTexts, RelativeTimesAtTheirEdges)
{
    // secondsAgo counts back from kNow, so a negative value lies in the future. The wordings part
    // in two places: identity counts minutes from 60 s where the others wait until 90 s, and it
    // goes on counting days where they turn to a date at 30.
    struct Row {
        qint64 secondsAgo;
        const char *account;
        const char *devices;
        const char *identity;
    };
    // The rows sit close to the changes: 89 s is still now on two pages and 90 s is 1 min; 59 min
    // 59 s is cut to 59 and not rounded up; 23 h 59 min stays in hours, and 24 h is a day.
    for (const Row &row : {
             Row{-30, "now", "just now", "just now"},  // ahead of the clock
             Row{59, "now", "just now", "just now"},
             Row{60, "now", "just now", "1m ago"},
             Row{89, "now", "just now", "1m ago"},
             Row{90, "1 min ago", "1 min ago", "1m ago"},
             Row{59 * 60 + 59, "59 min ago", "59 min ago", "59m ago"},
             Row{23 * 3600 + 59 * 60, "23h ago", "23h ago", "23h ago"},
             Row{24 * 3600, "1d ago", "1d ago", "1d ago"},
             Row{29 * 86400, "29d ago", "29d ago", "29d ago"},
             Row{30 * 86400, "May 16", "May 16", "30d ago"},
         }) {
        const QDateTime time = kNow.addSecs(-row.secondsAgo);
        EXPECT_EQ(account_screen::_relTime(time, kNow), QString::fromUtf8(row.account)) << row.secondsAgo;
        EXPECT_EQ(devices_screen::_relTime(time, kNow), QString::fromUtf8(row.devices)) << row.secondsAgo;
        EXPECT_EQ(identity_screen::_humanTime(time, kNow), QString::fromUtf8(row.identity)) << row.secondsAgo;
    }
    EXPECT_EQ(devices_screen::_capitalized(QStringLiteral("just now")), "Just now");
    EXPECT_EQ(devices_screen::_capitalized(QString()), "");
}

TEST(AccountTexts, TheEpochOnBothSidesOfGreenwich)
{
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // Midnight UTC on January 1, 1970 is 01:00 the same day in Berlin but 19:00 on December 31,
    // 1969 in New York. The expected texts differ accordingly, so these helpers must take the date
    // in local time.
    inTimeZone("Europe/Berlin", [&] {
        EXPECT_EQ(devices_screen::_relTime(epoch, kNow), "Jan 1");
        EXPECT_EQ(account_screen::_relTime(epoch, kNow), "Jan 1");
        EXPECT_EQ(identity_screen::_isoDate(epoch), "1970-01-01");
        // Berlin is an hour ahead in winter: 23:30 UTC on December 31 is 00:30 on January 1, so
        // day, month and year all move.
        EXPECT_EQ(identity_screen::_isoDate(QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC)), "2026-01-01");
    });
    inTimeZone("America/New_York", [&] {
        EXPECT_EQ(devices_screen::_relTime(epoch, kNow), "Dec 31");
        EXPECT_EQ(account_screen::_relTime(epoch, kNow), "Dec 31");
        EXPECT_EQ(identity_screen::_isoDate(epoch), "1969-12-31");
    });
    // From the epoch to kNow is 20619 and a half days. The helper cuts off the half and daysTo
    // counts 20619 changes of date, so the two agree.
    EXPECT_EQ(identity_screen::_humanTime(epoch, kNow), QStringLiteral("%1d ago").arg(epoch.daysTo(kNow)));
}

TEST(AccountTexts, NamesAndInitials)
{
    struct Row {
        const char *email;
        const char *name;
        const char *initials;
    };
    // Dots, hyphens and underscores part the words, runs of them leave no empty word, and a name
    // with nothing left becomes the fallback. Initials come from the first two words, so Jean Luc
    // Picard gives JL; a single word gives up to two letters, AC for Account.
    for (const Row &row : {
             Row{"ann.lee@example.com", "Ann Lee", "AL"},
             Row{"jean-luc.picard@example.com", "Jean Luc Picard", "JL"},
             Row{"x@example.com", "X", "X"},
             Row{"___@example.com", "Account", "AC"},
             Row{" @example.com", "Account", "AC"},
             Row{"mary__o--neil@x", "Mary O Neil", "MO"},
         }) {
        const QString name = account_screen::_nameFromEmail(QString::fromUtf8(row.email), QStringLiteral("Account"));
        EXPECT_EQ(name, QString::fromUtf8(row.name)) << row.email;
        EXPECT_EQ(account_screen::_initialsFrom(name), QString::fromUtf8(row.initials)) << row.email;
    }
    EXPECT_EQ(account_screen::_initialsFrom(QStringLiteral("   ")), "?");
}

TEST(DevicesTexts, TheSeatBar)
{
    const auto filled = [](const QList<bool> &seats) { return int(std::count(seats.begin(), seats.end(), true)); };
    struct Row {
        qint64 used;
        qint64 limit;
        int segments;
        int filled;
    };
    // The limits up to 10 get one segment per seat, the larger ones share 10. For 7 of 15 that is
    // 4.67 segments, shown as 5; 25 of 20 and 6 of 5 stop at a full bar; a limit of 0 gives no
    // segments and must not lead to a division by zero.
    for (const Row &row : {Row{3, 10, 10, 3}, Row{25, 20, 10, 10}, Row{7, 15, 10, 5}, Row{6, 5, 5, 5}, Row{0, 3, 3, 0},
                           Row{1, 0, 0, 0}}) {
        const QList<bool> seats = seatSegments(row.used, row.limit);
        EXPECT_EQ(seats.size(), row.segments) << row.used << "/" << row.limit;
        EXPECT_EQ(filled(seats), row.filled) << row.used << "/" << row.limit;
        for (int i = 1; i < seats.size(); ++i)
            EXPECT_FALSE(!seats[i - 1] && seats[i]) << "the filled segments come first";
    }
}

TEST(DevicesTexts, TheDetailLines)
{
    api::DeviceSession session;
    session.kind = QStringLiteral("ios");
    session.appVersion = QStringLiteral(" 1.9 ");
    session.country = QStringLiteral("de");
    session.fingerprint = QStringLiteral("  ");
    // Built without a zone, so this is local time, and the date in the third line stays March 4 on
    // any machine.
    session.createdAt = QDateTime(QDate(2025, 3, 4), QTime(10, 0));
    const QVariantList lines = deviceDetailLines(session);
    ASSERT_EQ(lines.size(), 4);
    // Spaces around the version are dropped and the country is put in capitals. A fingerprint of
    // nothing but spaces counts as missing and becomes a dash, just as the unset country does
    // further down.
    EXPECT_EQ(lines[0].toMap()[QStringLiteral("value")], "iOS · Ostrel 1.9");
    EXPECT_EQ(lines[1].toMap()[QStringLiteral("value")], "DE");
    EXPECT_EQ(lines[2].toMap()[QStringLiteral("value")], "Mar 4, 2025");
    EXPECT_EQ(lines[3].toMap()[QStringLiteral("value")], "—");
    session.country.reset();
    EXPECT_EQ(deviceDetailLines(session)[1].toMap()[QStringLiteral("value")], "—");
    EXPECT_EQ(deviceIcon(session.platform.value_or(session.kind)), DeviceIcon::Smartphone);
}

TEST(DeviceLinkTexts, TheCodeFormatter)
{
    struct Row {
        const char *typed;
        const char *shown;
    };
    // In the first row, capitals without the hyphen, cut to 8 characters, give AB3DEF5H, and a
    // hyphen goes in after the fourth. It appears once a fifth character follows, so abcd gets
    // none. Ä is dropped, not turned into A.
    for (const Row &row : {Row{"ab3d-ef5h9k", "AB3D-EF5H"}, Row{"abcd", "ABCD"}, Row{"ab cd.e!", "ABCD-E"},
                           Row{"", ""}, Row{"ÄBCDE", "BCDE"}}) {
        // The cursor goes in at 1 and is expected at the end of the new text. strlen counts bytes,
        // which equals the characters because the shown texts are plain ASCII.
        const QVariantMap edit = DeviceLinkCodeFormatter().formatEdit(QString::fromUtf8(row.typed), 1);
        EXPECT_EQ(edit[QStringLiteral("text")], QString::fromUtf8(row.shown)) << row.typed;
        EXPECT_EQ(edit[QStringLiteral("cursor")], int(strlen(row.shown))) << row.typed;
    }

    std::vector<QString> pushed;
    DeviceLinkCodeModel model(SettingsNavigation{.push = [&](const QString &l) { pushed.push_back(l); }});
    model.setText(QStringLiteral("abcd-123"));
    EXPECT_FALSE(model.canContinue());
    model.submit();
    EXPECT_EQ(model.error(), "Enter the 8-character code shown on your TV.");
    EXPECT_TRUE(pushed.empty());
    model.setText(QStringLiteral("abcd-1234"));
    EXPECT_EQ(model.error(), "Enter the 8-character code shown on your TV.");  // typing keeps it
    EXPECT_TRUE(model.canContinue());
    model.submit();
    // The accepted submit is what removes the message, not the edit before it. The pushed code has
    // lost its hyphen and is in capitals.
    EXPECT_TRUE(model.error().isEmpty());
    EXPECT_EQ(pushed, std::vector<QString>{QStringLiteral("/settings/devices/link/confirm?code=ABCD1234")});
}

TEST(DeviceLinkTexts, TheScannedAddress)
{
    const QUrl origin(QStringLiteral("https://ostrel.app"));
    struct Row {
        const char *scanned;
        std::optional<QString> code;
    };
    // In the rows that pass, spaces around the address, a slash after link and the spelled-out
    // default port 443 make no difference. A longer path, http, another port or host, or 7
    // characters in place of 8 give no code, and no error either.
    for (const Row &row : {
             Row{"https://ostrel.app/link?code=ab3def5h", QStringLiteral("AB3DEF5H")},
             Row{"  https://ostrel.app/link/?code=AB3D-EF5H ", QStringLiteral("AB3DEF5H")},
             Row{"https://ostrel.app:443/link?code=ab3def5h", QStringLiteral("AB3DEF5H")},
             Row{"https://ostrel.app/link/more?code=ab3def5h", std::nullopt},
             Row{"http://ostrel.app/link?code=ab3def5h", std::nullopt},
             Row{"https://ostrel.app:8443/link?code=ab3def5h", std::nullopt},
             Row{"https://evil.example/link?code=ab3def5h", std::nullopt},
             Row{"https://ostrel.app/link?code=ab3def5", std::nullopt},
             Row{"https://ostrel.app/link", std::nullopt},
             Row{"just some words", std::nullopt},
             Row{"", std::nullopt},
         }) {
        EXPECT_EQ(parseDeviceLinkScan(QString::fromUtf8(row.scanned), origin), row.code) << row.scanned;
    }
}

TEST(DeviceLinkTexts, TheScannerBannerAndTheAcceptedScan)
{
    ManualClock clock;
    platform::AppLifecycle lifecycle;
    auto camera = std::make_shared<QrCamera>();
    std::vector<QString> moves;
    bool granted = false;
    const SettingsNavigation navigation{.push = [&](const QString &l) { moves.push_back(l); },
                                        .pop = [&] { moves.push_back(QStringLiteral("pop")); }};
    // The null stands for absent preferences. The permission coroutine returns without suspending,
    // so the camera state can be checked straight after construction and after the lifecycle
    // report.
    DeviceLinkScanModel model(navigation, nullptr, camera, [&]() -> QCoro::Task<bool> { co_return granted; },
                              clock.timers(), lifecycle);
    EXPECT_EQ(model.camera(), "off");
    EXPECT_FALSE(model.tipShown());
    // Given in the system settings: the return to the foreground asks again.
    granted = true;
    lifecycle.report(platform::AppLifecycleState::Resumed);
    EXPECT_EQ(model.camera(), "on");
    EXPECT_TRUE(model.tipShown());  // no preferences: never seen

    camera->deliver(QStringLiteral("hello"));
    EXPECT_TRUE(model.rejected());
    EXPECT_EQ(clock.delay(), std::chrono::milliseconds(3000));
    camera->deliver(QStringLiteral("http://ostrel.app/link?code=ab3def5h"));
    EXPECT_TRUE(model.rejected());
    EXPECT_EQ(clock.state->starts, 2);  // the 3 s start again
    clock.advance();
    EXPECT_FALSE(model.rejected());

    camera->deliver(QStringLiteral("https://ostrel.app/link?code=ab3def5h"));
    EXPECT_TRUE(model.handled());
    // Arrives after a code was accepted and must be ignored, or a second confirm page would be
    // opened.
    camera->deliver(QStringLiteral("https://ostrel.app/link?code=zzzzzzzz"));
    // Pop comes before push, so the confirm page takes the scanner's place and going back does not
    // lead to the camera.
    EXPECT_EQ(moves, (std::vector<QString>{QStringLiteral("pop"), QStringLiteral("/settings/devices/link/confirm?code=AB3DEF5H")}));
}

class AccountScreens : public AccountBackendTest {
protected:
    // The lambdas hold this, so a model built with them must not use them after the fixture is
    // gone. push and go write to the same list, which shows where a model went but not by which of
    // the two.
    SettingsNavigation recording()
    {
        return SettingsNavigation{.push = [this](const QString &l) { moves.push_back(l); },
                                  .pop = [this] { moves.push_back(QStringLiteral("pop")); },
                                  .canPop = [] { return false; },
                                  .go = [this](const QString &l) { moves.push_back(l); }};
    }
    // Reads the system clock anew at each call, in local time. Expected texts have to hold at
    // whatever moment the test runs.
    NowSource fixedNow() const
    {
        return [] { return QDateTime::currentDateTime(); };
    }
    std::vector<QString> moves;
};

TEST_F(AccountScreens, TheAccountPageFallsBackToTheSessionsEmail)
{
    api::MobileAuthBundle bundle = freshBundle();
    bundle.email = QStringLiteral(" ann.lee@example.com ");
    backend->addFault({{"path", "/api/me/profile"}, {"mode", "status"}, {"status", 503}});
    auto container = makeContainer(bundle);
    AccountScreenModel model(*container, recording(), fixedNow());
    ASSERT_TRUE(waitUntil([&] { return container->read(profileProvider).hasError(); }));
    EXPECT_EQ(model.email(), "ann.lee@example.com");
    EXPECT_EQ(model.name(), "Ann Lee");
    EXPECT_EQ(model.initials(), "AL");
    ASSERT_TRUE(waitUntil([&] { return model.devicesState() == QStringLiteral("data"); }));
    EXPECT_EQ(model.devicesLabel(), "DEVICES · 3 ACTIVE");
    const QVariantMap first = model.deviceRows()[0].toMap();
    EXPECT_TRUE(first[QStringLiteral("current")].toBool());
    EXPECT_TRUE(first[QStringLiteral("meta")].toString().startsWith(QStringLiteral("This device · DE · now")));

    auto signedOut = makeContainer(std::nullopt);
    AccountScreenModel nobody(*signedOut, recording(), fixedNow());
    // With no session there is no email to fall back on: the page shows a dash and the default
    // name, and the devices end in an error, not in an endless wait.
    EXPECT_EQ(nobody.email(), "—");
    EXPECT_EQ(nobody.name(), "Account");
    ASSERT_TRUE(waitUntil([&] { return nobody.devicesState() == QStringLiteral("error"); }));
    EXPECT_EQ(nobody.devicesNote(), "Couldn't load your devices. Pull to refresh.");
}

TEST_F(AccountScreens, TheDevicesPageGroupsThisDeviceFirst)
{
    auto container = makeContainer(freshBundle());
    DevicesScreenModel model(*container, recording(), fixedNow());
    ASSERT_TRUE(waitUntil([&] { return model.thisDevice().size() == 1; }));
    EXPECT_EQ(model.others().size(), 2);
    EXPECT_EQ(model.linkedHeader(), "LINKED · 2");
    EXPECT_EQ(model.countText(), "3");
    EXPECT_EQ(model.limitText(), " / 5");
    EXPECT_FALSE(model.atLimit());
    EXPECT_EQ(model.otherCount(), 2);
    EXPECT_EQ(model.texts()[QStringLiteral("revokeOthersBody")].toString(),
              "This will sign out 2 other devices. Each must sign in again to use your account. This device stays signed in.");
    const QString mine = model.thisDevice()[0].toMap()[QStringLiteral("sid")].toString();
    model.toggle(mine);  // this device's row does not open
    EXPECT_FALSE(model.thisDevice()[0].toMap()[QStringLiteral("expanded")].toBool());
    EXPECT_EQ(model.thisDevice()[0].toMap()[QStringLiteral("status")], "Active now");
    model.linkDevice();
    EXPECT_EQ(moves.back(), "/settings/devices/link");

    // Revoking the others: a transport failure shows the network text in the sheet.
    backend->addFault({{"path", "/api/me/devices/revoke-others"}, {"mode", "drop"}, {"times", 2}});
    // The fault lasts for 2 uses, yet the second call below succeeds. So this one revoke uses up
    // both drops before it reports failure.
    EXPECT_FALSE(waitOrThrow(model.revokeOthersAndWait()));
    EXPECT_EQ(model.sheetErrorView(), "text");
    EXPECT_EQ(model.sheetErrorText(), "Network error. Check your connection and try again.");
    EXPECT_TRUE(waitOrThrow(model.revokeOthersAndWait()));
    EXPECT_TRUE(model.sheetErrorView().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return model.others().isEmpty(); }));
    EXPECT_EQ(model.otherCount(), 0);
}

// A minute of the devices page against a list that keeps failing: each load posts this device's
// registration and reads the list. A server fault is asked for again with longer pauses; an
// answer too large or unreadable waits for RETRY NOW.
TEST_F(AccountScreens, AFailingDevicesListIsNotPulledEveryThreeSeconds)
{
    // most is compared for equality further down, so a read too few fails as well. The 4 comes
    // from pauses that double: 3, 6, 12 and 24 s give reads at 3, 9, 21 and 45 s; a further 48 s
    // would lead to 93 s, beyond the minute.
    const struct {
        const char *name;
        nlohmann::json fault;
        int most;  // list reads in the minute after the failure
    } cases[] = {
        // At 3, 9, 21 and 45 s.
        {"server fault", {{"mode", "status"}, {"status", 500}, {"body", R"({"ok":false,"error":{"code":"x","message":"x"}})"}}, 4},
        {"too large", {{"mode", "big_body"}, {"bytes", 5 << 20}}, 0},
        {"unreadable", {{"mode", "status"}, {"status", 200}, {"body", "not json"}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearFaults();
        // A copy, since the table is const and the fault still needs its route. Limiting it to GET
        // leaves the registration's POST alone, so the list read is what fails.
        nlohmann::json fault = c.fault;
        fault["path"] = "/api/me/devices";
        fault["method"] = "GET";
        ASSERT_GE(backend->addFault(fault), 0);
        auto container = makeContainer(freshBundle());
        // Declared before the model so that it is destroyed after it; the model's retry uses these
        // timers.
        FakeTimers timers;
        DevicesScreenModel model(*container, recording(), fixedNow());
        model.retry()->setTimerSource(timers);
        // The timers are moved by hand but the requests take real time, so each step waits for the
        // load it may have set off.
        const auto settled = [&] {
            return waitUntil([&] { return !container->read(devicesSummaryProvider).isLoading(); });
        };
        ASSERT_TRUE(settled());
        ASSERT_TRUE(container->read(devicesSummaryProvider).hasError());
        backend->clearRequests();
        // Goes in steps of one second because a new pause starts after a load has failed. One leap
        // of 60 s could pass over pauses that did not exist yet.
        for (int second = 0; second < 60; ++second) {
            timers.advance(1s);
            ASSERT_TRUE(settled());
        }
        EXPECT_EQ(int(requestsTo("GET", "/api/me/devices").size()), c.most);
        EXPECT_EQ(requestsTo("POST", "/api/me/devices").size(), requestsTo("GET", "/api/me/devices").size());
        // RETRY NOW asks at once.
        backend->clearFaults();
        model.retry()->retryNow();
        EXPECT_TRUE(waitUntil([&] { return container->read(devicesSummaryProvider).hasValue() && !container->read(devicesSummaryProvider).hasError(); }));
    }
}

TEST_F(AccountScreens, TheDevicesListChangesRowByRow)
{
    auto container = makeContainer(freshBundle());
    DevicesScreenModel model(*container, recording(), fixedNow());
    ASSERT_TRUE(waitUntil([&] { return model.thisDevice().size() == 1; }));
    // Each group: its caption (the second parted from the first), then its card.
    const auto &rows = model.rows()->rows();
    // A caption and one row for this device, then a caption and two rows for the others. rows is a
    // reference into the model, so the checks after the toggle see its changed state.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_TRUE(rows[0].caption);
    EXPECT_FALSE(rows[0].gap);
    EXPECT_EQ(rows[0].label, "THIS DEVICE");
    EXPECT_TRUE(rows[1].current && rows[1].first && rows[1].last);
    EXPECT_EQ(rows[1].sid, model.thisDevice()[0].toMap()[QStringLiteral("sid")].toString());
    EXPECT_TRUE(rows[2].caption && rows[2].gap);
    EXPECT_EQ(rows[2].label, model.linkedHeader());
    EXPECT_TRUE(rows[3].first && !rows[3].last);
    EXPECT_TRUE(!rows[4].first && rows[4].last);
    EXPECT_FALSE(rows[3].current || rows[4].current);

    // Opening one device changes that row only.
    ostrel::testing::RowSignals changes(model.rows());
    const QString other = rows[3].sid;
    model.toggle(other);
    EXPECT_EQ(changes.structural(), 0);
    ASSERT_EQ(changes.changed.size(), 1);
    EXPECT_EQ(changes.changed[0][0].toModelIndex().row(), 3);
    EXPECT_TRUE(rows[3].expanded);
    EXPECT_EQ(rows[3].lines.size(), 4);

    // A refresh that brings the same devices changes no row.
    changes.clear();
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !model.refreshing(); }));
    EXPECT_EQ(changes.all(), 0);
}

TEST_F(AccountScreens, TheDeletionFormAndThePendingPage)
{
    int stops = 0;
    auto container = makeContainer(freshBundle());
    DeleteAccountModel model(*container, recording(), fixedNow(), [&] { ++stops; throw std::runtime_error("no engine"); });
    // The word has to match exactly: other case, a space at either end or a missing letter keeps
    // the deletion off.
    for (const char *typed : {"delete", " DELETE", "DELETE ", "DELET"}) {
        model.setConfirmText(QString::fromLatin1(typed));
        EXPECT_FALSE(model.canDelete()) << typed;
    }
    model.setConfirmText(QStringLiteral("DELETE"));
    EXPECT_TRUE(model.canDelete());
    const QVariantList erased = model.erasedItems();
    ASSERT_EQ(erased.size(), 6);
    EXPECT_EQ(erased[0].toMap()[QStringLiteral("title")], "Profile & sign-in");
    EXPECT_EQ(erased[0].toMap()[QStringLiteral("detail")], "email, name, sign-in methods and devices");
    EXPECT_EQ(splitDeletionItem(QStringLiteral("No dash here")).detail, "");
    EXPECT_EQ(splitDeletionItem(QStringLiteral("A — b — c")).detail, "b — c");
    // Without a page to ask over, the dialog answers no: nothing is sent.
    waitOrThrow(model.submitAndWait(nullptr));
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(requestsTo("POST", "/api/me/account/delete").empty());

    DeletionPendingModel pending(*container, recording());
    EXPECT_EQ(pending.title(), "Your account will be deleted in 1 day");
    waitOrThrow(container->read(requestAccountDeletionProvider)());
    struct Row {
        int days;
        const char *title;
    };
    // 2 comes before 1 because the title already reads 1 day while no deletion is loaded. The
    // other way round, the first wait could be met before the reload, and the body would be
    // checked too early.
    for (const Row &row : {Row{2, "Your account will be deleted in 2 days"}, Row{1, "Your account will be deleted in 1 day"}}) {
        // One minute short of full days: 172740 s still reads as 2 days and 86340 s as 1, so a
        // started day counts whole.
        const QDateTime eraseAt = QDateTime::currentDateTimeUtc().addSecs(row.days * 86400 - 60);
        control(QStringLiteral("/__control/profile/deletion"),
                {{"email", session->bundle()->email.toStdString()}, {"erase_at", eraseAt.toString(Qt::ISODate).toStdString()}});
        container->invalidate(profileProvider);
        ASSERT_TRUE(waitUntil([&] { return pending.title() == QString::fromLatin1(row.title); })) << pending.title().toStdString();
        // The English medium date: month, day and year.
        const QString date = QLocale(QLocale::English).toString(eraseAt.toLocalTime().date(), QStringLiteral("MMM d, yyyy"));
        EXPECT_TRUE(pending.body().startsWith(QStringLiteral("It will be permanently deleted on ") + date))
            << pending.body().toStdString();
    }

    // A refused cancel leaves the page usable; signing out goes home and stays busy.
    backend->addFault({{"path", "/api/me/account/delete/cancel"}, {"mode", "status"}, {"status", 500}, {"times", 1}});
    waitOrThrow(pending.cancelAndWait(nullptr));
    EXPECT_FALSE(pending.busy());
    EXPECT_TRUE(container->read(accountDeletionProvider).has_value());
    waitOrThrow(pending.signOutAndWait());
    EXPECT_TRUE(pending.busy());
    EXPECT_FALSE(session->isSignedIn());
    EXPECT_EQ(moves.back(), "/home");
}

TEST_F(AccountScreens, LinkFailuresAreToldApartAndARetrySkipsTheLookup)
{
    // A short time-out, so that a held answer fails on the network quickly.
    devices = std::make_shared<api::DevicesClient>(backend->baseUrl(), http, std::chrono::milliseconds(600));
    // Built after the client is replaced, so that it gets the one with the 600 ms limit.
    auto container = makeContainer(freshBundle());
    const auto errorOf = [&](const QString &code) {
        return deviceLinkErrorOf(settle(container->read(devicesControllerProvider)->approveLink(code)).error);
    };
    EXPECT_EQ(errorOf(QStringLiteral("NOPE2345")), api::DeviceLinkError::notFound);
    EXPECT_EQ(errorOf(QStringLiteral("EXPD2345")), api::DeviceLinkError::expired);
    backend->addFault({{"path", "/api/me/device-links/ABCD2345/approve"}, {"mode", "status"}, {"status", 409},
                       {"body", R"({"status":409,"code":"device_limit","reason":"device_limit"})"}, {"times", 1}});
    EXPECT_EQ(errorOf(QStringLiteral("ABCD2345")), api::DeviceLinkError::deviceLimit);
    backend->addFault({{"path", "/api/me/device-links/ABCD2345/approve"}, {"mode", "status"}, {"status", 400},
                       {"body", R"({"status":400,"code":"bad_request"})"}, {"times", 1}});
    // A 400 with the code bad_request is told to the user as an expired code, like the EXPD2345
    // case above.
    EXPECT_EQ(errorOf(QStringLiteral("ABCD2345")), api::DeviceLinkError::expired);
    // An error that is no answer from the back end at all falls into the network kind.
    EXPECT_EQ(deviceLinkErrorOf(std::make_exception_ptr(auth::SessionStateError("signed out"))),
              api::DeviceLinkError::network);

    // The confirm page: the approval times out, and the retry approves without a new look-up.
    backend->clearRequests();
    DeviceLinkConfirmModel confirm(*container, recording(), QStringLiteral("abcd-2345"));
    ASSERT_TRUE(waitUntil([&] { return confirm.phase() == QStringLiteral("ready"); }));
    EXPECT_EQ(confirm.title(), "Sign in on Office PC?");
    // A held answer of its own: the route never sees the approval.
    backend->addFault({{"path", "/api/me/device-links/ABCD2345/approve"}, {"mode", "delay_head"}, {"ms", 3000},
                       {"status", 200}, {"body", "{}"}, {"times", 1}});
    // The held answer would come after 3000 ms, but the client gives up after 600 ms. The fault
    // counts one use, so the retry reaches the real route.
    confirm.approve();
    EXPECT_EQ(confirm.phase(), "approving");
    ASSERT_TRUE(waitUntil([&] { return confirm.phase() == QStringLiteral("failed"); }));
    EXPECT_EQ(confirm.error(), api::DeviceLinkError::network);
    EXPECT_EQ(confirm.failedAction(), "retry");
    EXPECT_EQ(confirm.body(), "Network error. Check your connection and try again.");
    confirm.retry();
    ASSERT_TRUE(waitUntil([&] { return confirm.phase() == QStringLiteral("done"); }));
    EXPECT_EQ(confirm.body(), "Office PC will sign in by itself in a few seconds.");
    // The look-up's result is kept across the failure: one GET serves both attempts, while the
    // POSTs are two, the timed-out one included.
    EXPECT_EQ(requestsTo("GET", "/api/me/device-links/ABCD2345").size(), 1u);
    EXPECT_EQ(requestsTo("POST", "/api/me/device-links/ABCD2345/approve").size(), 2u);

    // A used code, and one that does not normalise, without any request.
    DeviceLinkConfirmModel used(*container, recording(), QStringLiteral("ABCD2345"));
    ASSERT_TRUE(waitUntil([&] { return used.phase() == QStringLiteral("failed"); }));
    EXPECT_EQ(used.error(), api::DeviceLinkError::used);
    backend->clearRequests();
    DeviceLinkConfirmModel malformed(*container, recording(), QStringLiteral("ABC"));
    // No wait here: three characters cannot make a code, so the model has already failed when its
    // constructor returns.
    EXPECT_EQ(malformed.error(), api::DeviceLinkError::notFound);
    EXPECT_TRUE(backend->requests().empty());
}

TEST_F(AccountScreens, AWaitingDesktopSignInIsApprovedAsALink)
{
    // The desktop asks for a sign-in code as its QR panel does.
    const auto started = backend->call("POST", QStringLiteral("/api/auth/device/start"),
                                       R"({"client":"windows"})", {{"Content-Type", "application/json"}});
    ASSERT_EQ(started.status, 200) << started.body.toStdString();
    // The start answer holds two codes: the user code goes to the confirm page, the device code
    // stays with the desktop for its poll.
    const QString userCode = QString::fromStdString(started.json()["user_code"].get<std::string>());
    const std::string deviceCode = started.json()["device_code"].get<std::string>();
    auto container = makeContainer(freshBundle());
    DeviceLinkConfirmModel confirm(*container, recording(), userCode);
    ASSERT_TRUE(waitUntil([&] { return confirm.phase() == QStringLiteral("ready"); })) << confirm.body().toStdString();
    confirm.approve();
    ASSERT_TRUE(waitUntil([&] { return confirm.phase() == QStringLiteral("done"); })) << confirm.body().toStdString();
    // Polls with the device code, which the confirm page was not given, so the back end has to
    // match the approval to this sign-in.
    const auto polled = backend->call("POST", QStringLiteral("/api/auth/device/poll"),
                                      QByteArray::fromStdString(nlohmann::json{{"device_code", deviceCode}}.dump()),
                                      {{"Content-Type", "application/json"}});
    EXPECT_EQ(polled.status, 200) << polled.body.toStdString();
}

}  // namespace
}  // namespace ostrel::settings::test
