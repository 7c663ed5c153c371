/*
 * Drives the models behind the support screens against a test back end and checks what they show,
 * request and navigate to. The fixture records navigation and hands the models clocks that a test
 * advances itself, while requests really travel to the back end and are awaited with waitUntil. A
 * typical test builds a container for a session, lets the first fetches finish, clears or notes
 * the request log, acts on a model and then compares the log, the row signals and the model's
 * state. That order matters, since a late first fetch would be counted as an effect of the action.
 * Failures are injected as faults on a path, and the tests that loop over faults clear the old
 * ones before adding the next.
 */
#include "help_test_support.h"

#include "../ui_ostrel/fake_timers.h"


#include "features/support/application/support_announcements.h"
#include "features/support/application/support_providers.h"
#include "features/support/presentation/new_ticket_sheet_model.h"
#include "features/support/presentation/support_screen_model.h"
#include "features/support/presentation/support_unread_watcher.h"
#include "features/support/presentation/ticket_detail_model.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QSignalSpy>

using namespace ostrel::help::test;
using namespace ostrel::support;
using ostrel::testing::ManualClock;

namespace {

// Hands out the clocks in turn: a model's first timer runs on the first clock, and so on.
auth::OneShotTimerFactory clocksInTurn(std::vector<ManualClock> clocks)
{
    // The position is shared rather than captured by value, so copies of the returned factory go
    // on counting together instead of starting again at the first clock.
    auto next = std::make_shared<std::size_t>(0);
    // A model that asks for more timers than there are clocks makes at() throw, so an unexpected
    // extra timer is an error and not a silent reuse of a clock.
    return [clocks, next] { return clocks.at((*next)++).timers()(); };
}

// Fixture for the screen tests. GoogleTest builds a new one for each test, so the visited
// locations start empty and the path starts at /home.
class SupportScreensTest : public HelpBackendTest {
protected:
    core::PageNavigation navigation()
    {
        // The callbacks capture the fixture, so a model holding them must not be used after it. A
        // push is recorded bare, a go with the prefix "go " and a pop as "pop", which lets one
        // list show both the order and the kind of move. With canPop false a model has no page to
        // return to and must take its fallback route. The path is read when asked for, so a test
        // can move to another screen while a model lives.
        return core::PageNavigation{
            .push = [this](const QString &location) { visited.push_back(location); },
            .pop = [this] { visited.push_back(QStringLiteral("pop")); },
            .canPop = [] { return false; },
            .go = [this](const QString &location) { visited.push_back(QStringLiteral("go ") + location); },
            .currentPath = [this] { return currentPath; },
        };
    }
    // Counts the logged requests whose method and path both match exactly, so "/api/me/tickets"
    // does not include "/api/me/tickets/unread" or a single ticket. Each comparison adds 0 or 1.
    int requestCount(const std::string &method, const std::string &path)
    {
        int count = 0;
        for (const json &entry : backend->requests())
            count += entry["method"] == method && entry["path"] == path;
        return count;
    }
    // Makes the back end add a staff reply to the ticket of the account with this email. ASSERT_EQ
    // needs a void function and leaves only this helper, so after a refusal the calling test is
    // marked failed but still runs on.
    void staffReply(const std::string &email, qint64 ticket)
    {
        const auto reply = backend->call("POST", QStringLiteral("/__control/tickets/reply"),
                                         QByteArray::fromStdString(json{{"email", email}, {"ticket_id", ticket}}.dump()),
                                         {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }

    // Locations in the order the models asked for them.
    std::vector<QString> visited;
    QString currentPath = QStringLiteral("/home");
    platform::AppLifecycle lifecycle;
    ManualClock poll;
    ManualClock hide;
};

TEST_F(SupportScreensTest, TheWatcherPollsInTheForegroundOnly)
{
    auto container = makeContainer(freshBundle());
    // The container's own first fetch has to be over before the log is cleared, or it would show
    // up later as a poll.
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsUnreadProvider).count == 1; }));
    backend->clearRequests();
    // The order of the clocks is the order in which the watcher asks for timers: first the one for
    // polling, then the one that hides the banner. Swapped, the delays checked in these tests
    // would belong to the wrong timer.
    SupportUnreadWatcherModel watcher(*container, navigation(), lifecycle, clocksInTurn({poll, hide}));
    EXPECT_EQ(poll.delay(), SupportUnreadWatcherModel::kPollInterval);
    EXPECT_EQ(watcher.unreadCount(), 1);

    lifecycle.report(platform::AppLifecycleState::Paused);
    // A tick while paused must skip the request but still arm the next one, otherwise polling
    // would be dead after the app returns.
    poll.advance();
    ASSERT_TRUE(poll.pending());  // armed again
    // A request that should not happen cannot be waited for, so this gives a wrong one real time
    // to reach the back end before the count is read.
    QTest::qWait(100);
    EXPECT_EQ(requestCount("GET", "/api/me/tickets/unread"), 0);

    lifecycle.report(platform::AppLifecycleState::Resumed);  // refreshes at once
    // The counts add up from the last clear: 1 is the refresh on resuming, 2 includes the poll
    // that follows. Waiting for the first keeps the two fetches apart.
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets/unread") == 1; }));
    poll.advance();
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets/unread") == 2; }));
}

TEST_F(SupportScreensTest, EachReplyIsAnnouncedOnceAndHidesAfterSixSeconds)
{
    const api::MobileAuthBundle bundle = freshBundle();
    auto container = makeContainer(bundle);
    // The watcher is built without waiting for the unread count, so the banner has to come from
    // the fetch that arrives while it is watching.
    SupportUnreadWatcherModel watcher(*container, navigation(), lifecycle, clocksInTurn({poll, hide}));
    ASSERT_TRUE(waitUntil([&] { return watcher.bannerShown(); }));
    EXPECT_EQ(watcher.banner()->ticketId, 1202);
    EXPECT_EQ(watcher.bannerSubject(), "eSIM not connecting in Lisbon");
    EXPECT_EQ(watcher.bannerTitle(), "Support replied to your ticket");
    EXPECT_EQ(hide.delay(), SupportUnreadWatcherModel::kBannerTime);
    const qint64 first = watcher.bannerKey();
    // The key of the banner is the same number that is stored as last announced, which is what
    // lets a later poll recognise the reply.
    EXPECT_EQ(prefs->getInt(SupportAnnouncements::kLastAnnouncedKey), first);

    // The same reply polled again: nothing new, the 6 s run on.
    hide.state->starts = 0;
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    QTest::qWait(50);
    EXPECT_EQ(hide.state->starts, 0);
    hide.advance();
    EXPECT_FALSE(watcher.bannerShown());

    // A newer reply replaces the banner and restarts the wait; swipes up remove it.
    staffReply(bundle.email.toStdString(), 1202);
    // The first key is already stored, so the banner can return only because the new reply has a
    // higher one.
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    ASSERT_TRUE(waitUntil([&] { return watcher.bannerShown(); }));
    EXPECT_GT(watcher.bannerKey(), first);
    // Negative distances are upwards. A movement of 120 leaves the banner in place, while -300
    // removes it and must also stop the hide timer, so that no leftover tick acts on a banner that
    // is gone.
    watcher.swipeBanner(120);
    EXPECT_TRUE(watcher.bannerShown());
    watcher.swipeBanner(-300);
    EXPECT_FALSE(watcher.bannerShown());
    EXPECT_FALSE(hide.pending());
}

TEST_F(SupportScreensTest, NoBannerForTheTicketOnScreen)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // Set before the watcher exists, because the reply is judged against the current path as soon
    // as the first unread answer comes in.
    currentPath = QStringLiteral("/settings/support/ticket/1202");
    auto container = makeContainer(bundle);
    SupportUnreadWatcherModel watcher(*container, navigation(), lifecycle, clocksInTurn({poll, hide}));
    // The stored key is the only visible sign that the reply was handled. Checking for a missing
    // banner before it appears would pass simply because nothing had arrived yet.
    ASSERT_TRUE(waitUntil([&] { return prefs->getInt(SupportAnnouncements::kLastAnnouncedKey).has_value(); }));
    QTest::qWait(50);
    EXPECT_FALSE(watcher.bannerShown());
    // Claimed: leaving the ticket does not announce it later.
    currentPath = QStringLiteral("/home");
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    QTest::qWait(50);
    EXPECT_FALSE(watcher.bannerShown());

    // A reply on another ticket shows; a tap goes to that ticket in place of the location.
    const api::SupportTicket other = waitOrThrow(
        container->read(supportControllerProvider)->create(QStringLiteral("Other"), QStringLiteral("Second problem")));
    // The unread answer now names the new ticket as the one with the latest reply, so its banner
    // shows although ticket 1202 was suppressed.
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    ASSERT_TRUE(waitUntil([&] { return watcher.bannerShown(); }));
    EXPECT_EQ(watcher.banner()->ticketId, other.id);
    watcher.tapBanner();
    EXPECT_FALSE(watcher.bannerShown());
    // The prefix "go " tells that the tap replaced the location; a push would have been recorded
    // without it.
    EXPECT_EQ(visited.back(), QStringLiteral("go /settings/support/ticket/%1").arg(other.id));
}

TEST_F(SupportScreensTest, ACountChangeWithALatestReplyReloadsTheList)
{
    auto container = makeContainer(freshBundle());
    // The subscription is held in a variable to the end of the test, so the list stays listened to
    // while the watcher decides whether to reload it.
    const auto list = container->listen(ticketsListProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsUnreadProvider).count == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !container->read(ticketsListProvider).isLoading(); }));
    SupportUnreadWatcherModel watcher(*container, navigation(), lifecycle, clocksInTurn({poll, hide}));
    // Taken once both the count and the list have settled, so later loads can be measured as a
    // difference from here.
    const int loads = requestCount("GET", "/api/me/tickets");
    // The fault stands in for one normal answer: status 200 with a count of 3 and no latest reply.
    // With times at 1 the next refresh reaches the real data again, so the count goes 1, 3, 1, and
    // only the second change carries a latest reply and may reload the list.
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/tickets/unread"}, {"mode", "status"}, {"status", 200},
                                     {"body", R"({"data":{"count":3}})"}, {"times", 1}}),
              0);
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());  // no latest: no reload
    QTest::qWait(50);
    EXPECT_EQ(requestCount("GET", "/api/me/tickets"), loads);
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());  // back to 1, with a latest
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets") == loads + 1; }));
}

TEST_F(SupportScreensTest, TheConversationReloadsWhileShownAndRepliesOnce)
{
    auto container = makeContainer(freshBundle());
    ManualClock reload;
    // Held by pointer so that the test can destroy the model before its clock and then look at the
    // clock.
    auto model = std::make_unique<TicketDetailModel>(*container, navigation(), 1202, reload.timers());
    ASSERT_TRUE(waitUntil([&] { return model->hasTicket(); }));
    EXPECT_EQ(model->navTitle(), "#1202");
    EXPECT_EQ(model->status(), "OPEN");
    EXPECT_FALSE(model->closed());
    // The rows come from the model, so this pointer is not used after the model is reset below.
    const auto *messages = model->messages();
    ASSERT_EQ(messages->rowCount(), 2);
    EXPECT_TRUE(messages->index(0).data(TicketMessageRow::MineRole).toBool());
    EXPECT_TRUE(messages->index(0).data(TicketMessageRow::LabelRole).toString().startsWith(QStringLiteral("YOU · ")));
    EXPECT_TRUE(messages->index(1).data(TicketMessageRow::LabelRole).toString().startsWith(QStringLiteral("MARTA (SUPPORT) · ")));

    // A reload with the same conversation changes no bubble; the sent reply is one more.
    QSignalSpy resets(messages, &QAbstractItemModel::modelReset);
    // The spies are attached after the first load, so the rows it inserted are not counted and the
    // totals start at 0.
    QSignalSpy changed(messages, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(messages, &QAbstractItemModel::rowsInserted);
    EXPECT_EQ(reload.delay(), TicketDetailModel::kReloadInterval);
    const int loads = requestCount("GET", "/api/me/tickets/1202");
    reload.advance();
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets/1202") == loads + 1; }));
    // The log shows that the request arrived, not that its answer was applied. Without this wait
    // the signals would be counted before the rows could have changed.
    ASSERT_TRUE(waitUntil([&] { return !container->read(ticketDetailProvider(1202)).isLoading(); }));
    EXPECT_TRUE(reload.pending());
    EXPECT_EQ(resets.size() + changed.size() + inserted.size(), 0);

    // Spaces alone do not count as a reply. The next text has spaces around it and is sent without
    // them, as the third bubble shows.
    model->setReply(QStringLiteral("   "));
    EXPECT_FALSE(model->canSend());
    model->setReply(QStringLiteral("  Thanks, it works now  "));
    EXPECT_TRUE(model->canSend());
    model->send();
    EXPECT_FALSE(model->canSend());  // under way
    // Ignored because the first send is still under way; the log must end up with one POST, not
    // two.
    model->send();
    // The composer is emptied after the reply has gone through, so an empty text marks the end of
    // the send.
    ASSERT_TRUE(waitUntil([&] { return model->reply().isEmpty(); }));
    EXPECT_EQ(requestCount("POST", "/api/me/tickets/1202/reply"), 1);
    const json sent = backend->requests();
    ASSERT_TRUE(waitUntil([&] { return messages->rowCount() == 3; }));
    EXPECT_EQ(messages->index(2).data(TicketMessageRow::BodyRole).toString(), "Thanks, it works now");
    EXPECT_EQ(resets.size(), 0);
    // One inserted row and no reset means the two earlier bubbles stay as they are while the new
    // one is added.
    EXPECT_EQ(inserted.size(), 1);

    // Leaving the screen stops the reloads.
    model.reset();
    EXPECT_FALSE(reload.pending());
}

// Checks the plain text helpers of the screens, which need neither a container nor a request.
TEST_F(SupportScreensTest, ClosedStatusesAndLabels)
{
    // The comparison ignores case, and spam counts as closed. An empty status still takes replies.
    for (const char *status : {"closed", "CLOSED", "Spam"})
        EXPECT_TRUE(ticketTakesNoReplies(QString::fromLatin1(status))) << status;
    for (const char *status : {"open", "pending", ""})
        EXPECT_FALSE(ticketTakesNoReplies(QString::fromLatin1(status))) << status;
    // No name is given here, so the label falls back to the general support name. The separator
    // belongs to the date: without a date the label ends after the name.
    api::TicketMessage staff{true, QStringLiteral("b"), std::nullopt, QStringLiteral("2025-01-02 10:00")};
    EXPECT_EQ(ticketMessageLabel(staff, false), "OSTREL SUPPORT · 2025-01-02 10:00");
    staff.createdAt.reset();
    EXPECT_EQ(ticketMessageLabel(staff, false), "OSTREL SUPPORT");
    EXPECT_EQ(ticketMessageLabel(staff, true), "YOU");

    api::SupportTicket ticket;
    ticket.id = 5;
    // The line shows one date at most, and the update wins over the creation: "#5", then "#5 · c",
    // then "#5 · u".
    EXPECT_EQ(ticketMetaLine(ticket), "#5");
    ticket.createdAt = QStringLiteral("c");
    EXPECT_EQ(ticketMetaLine(ticket), "#5 · c");
    ticket.updatedAt = QStringLiteral("u");
    EXPECT_EQ(ticketMetaLine(ticket), "#5 · u");
    EXPECT_EQ(activeCountLine(1), "1 ACTIVE TICKET");
    // Zero takes the plural; the singular is for exactly 1.
    EXPECT_EQ(activeCountLine(0), "0 ACTIVE TICKETS");
}

TEST_F(SupportScreensTest, OpeningATicketWithUnreadRepliesCatchesUp)
{
    auto container = makeContainer(freshBundle());
    const auto list = container->listen(ticketsListProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsUnreadProvider).count == 1; }));
    // Both first fetches must be over before the log is cleared, so that the list request counted
    // below comes from opening the ticket.
    ASSERT_TRUE(waitUntil([&] { return !container->read(ticketsListProvider).isLoading(); }));
    backend->clearRequests();
    ManualClock reload;
    TicketDetailModel model(*container, navigation(), 1202, reload.timers());
    // Nothing here refreshes the count by hand. It falls from 1 to 0 because loading the
    // conversation also fetches the unread state again, and the list with it so that its new-reply
    // mark can go.
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsUnreadProvider).count == 0; }));
    EXPECT_GE(requestCount("GET", "/api/me/tickets"), 1);
    // With nothing unread a reload does neither.
    backend->clearRequests();
    // The count is 0 now, so this tick must cost a single request for the conversation itself.
    reload.advance();
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets/1202") == 1; }));
    QTest::qWait(100);
    EXPECT_EQ(requestCount("GET", "/api/me/tickets/unread"), 0);
    EXPECT_EQ(requestCount("GET", "/api/me/tickets"), 0);
}

TEST_F(SupportScreensTest, TheNewTicketSheetSendsOnceAndAlwaysRecovers)
{
    auto container = makeContainer(freshBundle());
    {
        // Lives in its own block, so the sheet is gone before the next one opens and anything
        // carried over must have been kept outside it.
        NewTicketSheetModel sheet(*container, QStringLiteral("Help: VPN won't connect"));
        // A subject alone is not enough to send; a message is needed too.
        EXPECT_FALSE(sheet.canSend());
        sheet.setMessage(QStringLiteral("  It stays on connecting.  "));
        EXPECT_TRUE(sheet.canSend());
        QSignalSpy finished(&sheet, &NewTicketSheetModel::finished);
        sheet.submit();
        sheet.submit();  // a second quick tap
        EXPECT_TRUE(sheet.sending());
        // While the request runs the sheet can be neither sent again nor cancelled, so its result
        // has a sheet to come back to.
        EXPECT_FALSE(sheet.canCancel());
        EXPECT_EQ(sheet.sendLabel(), "Sending…");
        ASSERT_TRUE(finished.wait(10000));
        // The argument of finished tells the outcome: true for a created ticket, false for a
        // cancelled sheet.
        EXPECT_TRUE(finished.first().at(0).toBool());
        // Collects the matching requests instead of counting them, because the body is needed as
        // well. The exact path leaves out replies to tickets.
        const json created = [&] {
            json found = json::array();
            for (const json &entry : backend->requests())
                if (entry["method"] == "POST" && entry["path"] == "/api/me/tickets")
                    found.push_back(entry);
            return found;
        }();
        ASSERT_EQ(created.size(), 1u);
        // The log holds the body as text, so it has to be parsed a second time. The spaces around
        // the message are gone by then.
        const json body = json::parse(created[0]["body"].get<std::string>());
        EXPECT_EQ(body["subject"], "Help: VPN won't connect");
        EXPECT_EQ(body["body"], "It stays on connecting.");
    }
    // A created ticket leaves no draft: the next sheet starts with the subject it is given.
    {
        NewTicketSheetModel next(*container, QStringLiteral("Help: eSIM"));
        EXPECT_EQ(next.subject(), "Help: eSIM");
        EXPECT_EQ(next.message(), "");
    }
    // A refusal shows the friendly panel, a time-out the network text, a signed-out session its
    // message: each time sending ends and Cancel works.
    struct Case {
        const char *name;
        // Null when the case needs no fault, as for the signed-out session, which fails without
        // one.
        json fault;
        bool signedOut;
        // Which error view the sheet must choose: "api" for the panel, "text" for a plain line.
        QString view;
    };
    const std::vector<Case> cases{
        {"422", json{{"mode", "status"}, {"status", 422}, {"body", R"({"message":"Tell us more."})"}}, false, "api"},
        {"network", json{{"mode", "drop"}}, false, "text"},
        {"signed out", json(), true, "text"},
    };
    for (const Case &c : cases) {
        // The faults added here have no limit on how often they apply, so the one from the
        // previous case is removed first.
        backend->clearFaults();
        if (!c.fault.is_null()) {
            // The case is const, so the path and method are added to a copy. Naming POST keeps the
            // fault off the loading of the list.
            json fault = c.fault;
            fault["path"] = "/api/me/tickets";
            fault["method"] = "POST";
            ASSERT_GE(backend->addFault(fault), 0);
        }
        auto local = c.signedOut ? makeContainer(std::nullopt) : makeContainer(freshBundle());
        NewTicketSheetModel sheet(*local, QStringLiteral("Subject"));
        sheet.setMessage(QStringLiteral("Message"));
        QSignalSpy finished(&sheet, &NewTicketSheetModel::finished);
        sheet.submit();
        // Waits for the end of sending rather than for finished, which must not be emitted on a
        // failure. The longer limit leaves room for slow failures.
        ASSERT_TRUE(waitUntil([&] { return !sheet.sending(); }, 20000)) << c.name;
        EXPECT_EQ(sheet.errorView(), c.view) << c.name;
        EXPECT_TRUE(sheet.canCancel()) << c.name;
        // A failure must leave both fields as typed, so the user can try again.
        EXPECT_EQ(sheet.subject(), "Subject");
        EXPECT_EQ(sheet.message(), "Message");
        if (c.view == QStringLiteral("text")) {
            EXPECT_FALSE(sheet.errorText().isEmpty()) << c.name;
        }
        if (std::string(c.name) == "network") {
            EXPECT_EQ(sheet.errorText(), "Network error. Check your connection and try again.");
        }
        if (c.view == QStringLiteral("api")) {
            EXPECT_EQ(sheet.errorKind(), int(ostrel::ui::FriendlyErrorKind::InvalidInput)) << c.name;
        }
        // The sheet stays open after a failure, so the first and only finished comes from the
        // cancel below, with false.
        EXPECT_TRUE(finished.isEmpty());
        sheet.cancel();
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(finished.first().at(0).toBool());
        // What was not sent opens again, over a subject given anew.
        NewTicketSheetModel again(*local, QStringLiteral("Help: other"));
        // The second sheet gets "Help: other" but shows "Subject": a kept draft has priority over
        // the subject passed in.
        EXPECT_EQ(again.subject(), "Subject") << c.name;
        EXPECT_EQ(again.message(), "Message") << c.name;
    }
}

TEST_F(SupportScreensTest, TheTicketList)
{
    auto container = makeContainer(freshBundle());
    // The model gets no clock here; the test refreshes it by hand.
    SupportScreenModel model(*container, navigation());
    const auto *rows = model.rows();
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() > 0; }));
    EXPECT_EQ(model.countLine(), "2 ACTIVE TICKETS");  // closed tickets count too
    // The first row is open with an unread reply, the second is closed and last, so between them
    // they cover both values of these roles.
    const QModelIndex first = rows->index(0);
    EXPECT_EQ(first.data(SupportTicketRow::TitleRole).toString(), "eSIM not connecting in Lisbon");
    EXPECT_TRUE(first.data(SupportTicketRow::NewReplyRole).toBool());
    EXPECT_EQ(first.data(SupportTicketRow::StatusRole).toString(), "OPEN");
    EXPECT_FALSE(first.data(SupportTicketRow::LastRole).toBool());
    EXPECT_FALSE(rows->index(1).data(SupportTicketRow::OpenRole).toBool());
    EXPECT_TRUE(rows->index(1).data(SupportTicketRow::LastRole).toBool());

    // A refresh with the same tickets changes no row.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    // Resets and changed data are watched by signal; added or removed rows are covered by the row
    // count of 2.
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy refreshed(&model, &SupportScreenModel::refreshFinished);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !refreshed.isEmpty(); }));
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(resets.size() + changed.size(), 0);
    model.openTicket(1187);
    // Since the recorded navigation cannot pop, going back turns into a go to the settings page.
    model.back();
    EXPECT_EQ(visited, (std::vector<QString>{"/settings/support/ticket/1187", "go /settings"}));
}

// A back end that sends one ticket twice, then the list as it is: the page ends with each
// ticket once.
TEST_F(SupportScreensTest, ATicketSentTwiceOnceLeavesNoCopyBehind)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // The real list is fetched first and used as the template for the faulty answer. This call has
    // to come before the fault, which applies once and would be used up by it.
    const auto listed = backend->call("GET", QStringLiteral("/api/me/tickets"), {},
                                      {{"Authorization", "Bearer " + bundle.tokens.accessToken.toUtf8()}});
    ASSERT_EQ(listed.status, 200) << listed.body.toStdString();
    json twice = listed.json();
    ASSERT_GE(twice["data"].size(), 2u);
    // Puts a copy of the first ticket right behind it: A, B becomes A, A, B.
    twice["data"].insert(twice["data"].begin() + 1, twice["data"][0]);
    backend->addFault({{"path", "/api/me/tickets"}, {"method", "GET"}, {"mode", "status"}, {"status", 200},
                       {"times", 1}, {"contentType", "application/json"}, {"body", twice.dump()}});
    auto container = makeContainer(bundle);
    SupportScreenModel model(*container, navigation());
    const auto *rows = model.rows();
    const int due = int(listed.json()["data"].size());
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() > 0; }));
    // The doubled answer is shown as it came, with one row more than there are tickets. The
    // refresh then has to remove one of two rows with the same id, which is the case under test.
    EXPECT_EQ(rows->rowCount(), due + 1);
    QSignalSpy refreshed(&model, &SupportScreenModel::refreshFinished);
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return !refreshed.isEmpty(); }));
    EXPECT_EQ(rows->rowCount(), due);
    backend->clearFaults();
}

// Each failed load of the tickets says what happened; a spinner shows only while a retry is
// due, and an answer the app could not read is not fetched again without a tap: at most 3
// requests in a minute.
TEST_F(SupportScreensTest, AFailedListSaysWhatHappenedAndIsNotFetchedInALoop)
{
    const QString reconnecting = QString::fromUtf8("Reconnecting\u2026");
    const struct {
        const char *name;
        json fault;
        QString label;
        bool spinner;
        // Left out in most cases and false then; true gives the tickets client a short limit of
        // its own.
        bool quickTimeout = false;
    } cases[] = {
        {"too large", {{"mode", "big_body"}, {"bytes", 5 << 20}, {"contentType", "application/json"}},
         "The answer was too large to show. Try again later.", false},
        {"malformed", {{"mode", "status"}, {"status", 200}, {"body", R"({"data":[{"id":1)"}, {"contentType", "application/json"}},
         "The server sent an answer the app couldn't read. Try again later.", false},
        {"6E6666", {{"mode", "status"}, {"status", 200}, {"body", "6E6666"}, {"contentType", "application/json"}},
         "The server sent an answer the app couldn't read. Try again later.", false},
        {"404", {{"mode", "status"}, {"status", 404}, {"body", R"({"error":"no such list"})"}, {"contentType", "application/json"}},
         "We couldn't find that. It may have been removed.", false},
        {"connection lost", {{"mode", "drop"}}, reconnecting, true},
        {"timeout", {{"mode", "delay_head"}, {"ms", 3000}}, reconnecting, true, true},
    };
    for (const auto &c : cases) {
        backend->clearFaults();
        // Works on a copy and adds what the cases have in common. The high number of times keeps
        // the fault in force through the whole minute, however often the list is fetched.
        json fault = c.fault;
        fault["path"] = "/api/me/tickets";
        fault["times"] = 1000;
        ASSERT_GE(backend->addFault(fault), 0) << c.name;
        std::vector<core::Override> extra;
        // The back end holds its answer for 3000 ms and this client gives up after 500 ms, so the
        // case ends in a time-out without a long wait.
        if (c.quickTimeout)
            extra.push_back(app::ticketsClientProvider.overrideWithValue(
                std::make_shared<api::TicketsClient>(backend->baseUrl(), http, 500ms)));
        auto container = makeContainer(freshBundle(), std::move(extra));
        // Declared before the model, so the timers outlive the model that uses them.
        FakeTimers timers;
        SupportScreenModel model(*container, navigation());
        model.retry()->setTimerSource(timers);
        // A load has settled when there is an error and no fetch is running. The error alone would
        // not do, as it can still be set while a retry is loading.
        const auto settled = [&] {
            return waitUntil([&] { return model.retry()->value().error && !model.retry()->value().loading; });
        };
        ASSERT_TRUE(settled()) << c.name;
        // The first, failed fetch is not part of the minute measured below.
        backend->clearRequests();
        EXPECT_EQ(model.retry()->label(), c.label) << c.name;
        EXPECT_EQ(model.retry()->showsSpinner(), c.spinner) << c.name;
        EXPECT_TRUE(model.retry()->hasRetryAction()) << c.name;
        // Cases with a spinner retry by themselves, so the limit on requests without a tap does
        // not apply to them.
        if (c.spinner)
            continue;
        // Goes in steps of a second and lets a fetch finish after each, so that a timer armed by
        // one failure can still fire within the same minute. A single jump of 60 s could miss such
        // a chain.
        for (int second = 0; second < 60; ++second) {
            timers.advance(1s);
            settled();
        }
        EXPECT_LE(requestCount("GET", "/api/me/tickets"), 3) << c.name << ": fetched again without a tap";
        // A tap fetches it once more.
        model.retry()->retryNow();
        EXPECT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets") >= 1; })) << c.name;
        settled();
    }
}

}  // namespace

namespace {

// A minute of a ticket's page against a conversation that keeps failing: an answer too large
// or unreadable waits for RETRY NOW, and a refusal is fetched again with longer pauses.
TEST_F(SupportScreensTest, AFailingConversationIsNotPulledEveryFifteenSeconds)
{
    const struct {
        const char *name;
        json fault;
        int most;  // fetches in the minute after the failure
    } cases[] = {
        {"too large", {{"mode", "big_body"}, {"bytes", 5 << 20}, {"contentType", "application/json"}}, 0},
        {"unreadable", {{"mode", "status"}, {"status", 200}, {"body", "6E6666"}, {"contentType", "application/json"}}, 0},
        // At 15 and 45 s.
        {"refused", {{"mode", "status"}, {"status", 404}, {"body", R"({"error":"no such ticket"})"}, {"contentType", "application/json"}}, 2},
    };
    for (const auto &c : cases) {
        // Adds the case name to every failure in this round, including the checks that do not
        // print it themselves.
        SCOPED_TRACE(c.name);
        backend->clearFaults();
        json fault = c.fault;
        fault["path"] = "/api/me/tickets/1202";
        fault["method"] = "GET";
        ASSERT_GE(backend->addFault(fault), 0);
        auto container = makeContainer(freshBundle());
        ManualClock reload;
        FakeTimers timers;
        TicketDetailModel model(*container, navigation(), 1202, reload.timers());
        model.retry()->setTimerSource(timers);
        const auto settled = [&] {
            return waitUntil([&] { return !container->read(ticketDetailProvider(1202)).isLoading(); });
        };
        ASSERT_TRUE(settled());
        // Not loading is also true after a success, so the error is checked separately before
        // anything is measured.
        ASSERT_TRUE(container->read(ticketDetailProvider(1202)).hasError());
        backend->clearRequests();
        std::chrono::milliseconds passed{0};
        // Plays a minute by following the delays the model asks for. For the refused case the
        // ticks fall at 15 s and, after a pause of 30 s, at 45 s; the next pause would pass 60 s,
        // so the loop ends with 2 fetches.
        while (reload.pending() && passed + *reload.delay() <= 60s) {
            passed += *reload.delay();
            // The retry timers run on a separate source and are moved by the same amount, so a
            // fetch started by either one is counted. The delay is read before the reload clock
            // fires, since firing arms it with a new one.
            timers.advance(*reload.delay());
            reload.advance();
            ASSERT_TRUE(settled());
        }
        EXPECT_EQ(requestCount("GET", "/api/me/tickets/1202"), c.most);
        // Even where no fetch is expected the timer has to stay armed; a count of 0 must not come
        // from reloads that simply stopped.
        EXPECT_TRUE(reload.pending());
    }
}

}  // namespace
