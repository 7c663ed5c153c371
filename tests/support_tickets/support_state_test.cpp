/*
 * Checks the state behind the support screens without any screen model: sending replies, creating
 * tickets, unread replies and the record of what was announced. The provider tests subscribe in a
 * container, act through a notifier or controller, and then compare the provider's value with the
 * requests the back end logged. The announcement test needs no back end and works on preference
 * files in a temporary directory.
 */
#include "help_test_support.h"

#include "features/auth/application/with_auto_refresh.h"
#include "features/support/application/support_announcements.h"
#include "features/support/application/support_providers.h"

using namespace ostrel::help::test;
using namespace ostrel::support;

namespace {

// Adds a request counter to the back-end fixture; method and path must match exactly, so a
// ticket's path does not include its replies.
class SupportStateTest : public HelpBackendTest {
protected:
    int requestCount(const std::string &method, const std::string &path)
    {
        int count = 0;
        for (const json &entry : backend->requests())
            count += entry["method"] == method && entry["path"] == path;
        return count;
    }
};

TEST_F(SupportStateTest, OneReplyAtATimeAndFailuresReloadTheTicket)
{
    auto container = makeContainer(freshBundle());
    const auto sub = container->listen(ticketReplyStateProvider(1202), [](const TicketReplyState &) {});
    auto notifier = container->notifier(ticketReplyStateProvider(1202));
    const auto detail = container->listen(ticketDetailProvider(1202), [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketDetailProvider(1202)).hasValue(); }));

    // Not awaited, so the reply is still under way for the next two checks. The sending flag has
    // to be set before send returns, or a second call could slip in.
    auto first = notifier->send(QStringLiteral("first"));
    EXPECT_TRUE(container->read(ticketReplyStateProvider(1202)).sending);
    // A send during another one finishes with false instead of throwing or queueing; the single
    // POST counted below confirms it.
    EXPECT_FALSE(waitOrThrow(notifier->send(QStringLiteral("second"))));  // nothing sent
    EXPECT_TRUE(waitOrThrow(std::move(first)));
    EXPECT_EQ(requestCount("POST", "/api/me/tickets/1202/reply"), 1);
    // The two flags are sending and failed, in that order. A successful reply leaves both false.
    EXPECT_EQ(container->read(ticketReplyStateProvider(1202)), (TicketReplyState{false, false}));

    ASSERT_GE(backend->addFault(json{{"path", "/api/me/tickets/1202/reply"}, {"mode", "status"}, {"status", 422},
                                     {"body", R"({"message":"Write a reply first."})"}, {"times", 1}}),
              0);
    // Noted after the successful reply and before the failing one, so that the reload caused by
    // the failure shows as an increase.
    const int loadsBefore = requestCount("GET", "/api/me/tickets/1202");
    // A refusal by the server is reported as false and through the failed flag, not as an
    // exception, which waitOrThrow would pass on.
    EXPECT_FALSE(waitOrThrow(notifier->send(QStringLiteral("rejected"))));
    EXPECT_EQ(container->read(ticketReplyStateProvider(1202)), (TicketReplyState{false, true}));
    ASSERT_TRUE(waitUntil([&] { return requestCount("GET", "/api/me/tickets/1202") > loadsBefore; }));
    // The fault applied once, so this reply gets through and must clear the flag left by the one
    // before.
    EXPECT_TRUE(waitOrThrow(notifier->send(QStringLiteral("again"))));
    EXPECT_FALSE(container->read(ticketReplyStateProvider(1202)).failed);
}

// The signed-out state error propagates, and the composer is not left sending.
TEST_F(SupportStateTest, ASignedOutReplyEndsSending)
{
    auto container = makeContainer(std::nullopt);
    const auto sub = container->listen(ticketReplyStateProvider(7), [](const TicketReplyState &) {});
    // settle keeps the error for inspection where waitOrThrow would throw it. Unlike a refusal, a
    // missing session reaches the caller as an error, yet the state still ends as not sending and
    // failed.
    const auto outcome = settle(container->notifier(ticketReplyStateProvider(7))->send(QStringLiteral("x")));
    EXPECT_TRUE(ostrel::testing::errorAs<auth::SessionStateError>(outcome.error));
    EXPECT_EQ(container->read(ticketReplyStateProvider(7)), (TicketReplyState{false, true}));
}

TEST_F(SupportStateTest, CreateReloadsTheList)
{
    auto container = makeContainer(freshBundle());
    const auto sub = container->listen(ticketsListProvider, [](const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsListProvider).hasValue(); }));
    // The number is taken before creating, so the test does not depend on how many tickets the
    // account starts with.
    const int before = int(container->read(ticketsListProvider).value().tickets.size());
    const api::SupportTicket created =
        waitOrThrow(container->read(supportControllerProvider)->create(QStringLiteral("Subject"), QStringLiteral("Body")));
    EXPECT_EQ(created.subject, "Subject");
    ASSERT_TRUE(waitUntil([&] {
        const auto list = container->read(ticketsListProvider);
        // Loading is checked first, so the size is read from a finished load and not while the
        // reload is still running.
        return !list.isLoading() && list.value().tickets.size() == before + 1;
    }));
}

TEST_F(SupportStateTest, UnreadRepliesFollowTheSession)
{
    auto container = makeContainer(std::nullopt);
    const auto sub = container->listen(ticketsUnreadProvider, [](const api::TicketUnread &) {});
    // Without a session a refresh ends normally with a count of 0 and sends no request.
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    EXPECT_EQ(container->read(ticketsUnreadProvider).count, 0);
    EXPECT_EQ(requestCount("GET", "/api/me/tickets/unread"), 0);

    // Signing in fetches at once, without a watcher.
    waitOrThrow(session->signIn(freshBundle()));
    ASSERT_TRUE(waitUntil([&] { return container->read(ticketsUnreadProvider).count == 1; }));
    // Asserted before the next line reads through the optional.
    ASSERT_TRUE(container->read(ticketsUnreadProvider).latest);
    EXPECT_EQ(container->read(ticketsUnreadProvider).latest->ticketId, 1202);

    // A count without a latest reply; then a failure keeps the last state.
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/tickets/unread"}, {"mode", "status"}, {"status", 200},
                                     {"body", R"({"data":{"count":2}})"}, {"times", 1}}),
              0);
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    EXPECT_EQ(container->read(ticketsUnreadProvider).count, 2);
    // The answer replaces the whole state: the latest reply known before is dropped, not kept
    // beside the new count.
    EXPECT_FALSE(container->read(ticketsUnreadProvider).latest);
    ASSERT_GE(backend->addFault(json{{"path", "/api/me/tickets/unread"}, {"mode", "status"}, {"status", 500}}), 0);
    // The refresh must swallow the server error, since waitOrThrow would fail the test otherwise,
    // and leave the count of 2 standing.
    waitOrThrow(container->notifier(ticketsUnreadProvider)->refresh());
    EXPECT_EQ(container->read(ticketsUnreadProvider).count, 2);
}

// A reply is claimed only if its id is greater than the stored one, with nothing stored counting
// as 0. Against 42, id 43 is claimed and stored, while 42 and 41 are turned down and leave 42. Id
// 0 is turned down even on an empty preference.
TEST(SupportAnnouncements, Claim)
{
    struct Case {
        const char *name;
        std::optional<qint64> stored;
        qint64 reply;
        bool claimed;
        // Read back with 0 for a missing value, so 0 here also covers a preference that was not
        // written.
        qint64 storedAfter;
    };
    const std::vector<Case> cases{
        {"the first reply on an empty preference", std::nullopt, 42, true, 42},
        {"the same reply again", 42, 42, false, 42},
        {"a newer reply", 42, 43, true, 43},
        {"an older reply (another account on this device)", 42, 41, false, 42},
        {"id 0 against nothing stored", std::nullopt, 0, false, 0},
    };
    QTemporaryDir dir;
    int file = 0;
    for (const Case &c : cases) {
        // A new file name per case keeps a stored id from leaking into the next one.
        auto prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QString::number(++file)));
        if (c.stored)
            prefs->setInt(SupportAnnouncements::kLastAnnouncedKey, *c.stored);
        SupportAnnouncements announcements(prefs);
        EXPECT_EQ(announcements.claim(c.reply), c.claimed) << c.name;
        EXPECT_EQ(prefs->getInt(SupportAnnouncements::kLastAnnouncedKey).value_or(0), c.storedAfter) << c.name;
        // Of two claims of one id only the first wins; it survives a restart of the store.
        if (c.claimed) {
            EXPECT_FALSE(announcements.claim(c.reply)) << c.name;
            // Opens a second store on the same file while the first still exists, so the claim
            // must have reached the disk by the time claim returned.
            EXPECT_FALSE(SupportAnnouncements(std::make_shared<platform::PreferencesStore>(prefs->path())).claim(c.reply));
        }
    }
}

}  // namespace
