/*
 * Runs the mail providers in a real container with a session and a test back end, and compares
 * what they yield with the requests the back end logged. Control starts at a session change, an
 * invalidation or a mail action, passes through provider reloads, and ends in new GET requests, so
 * request counts matter as much as values. The log and its counts grow through a test, so a step
 * is measured by clearing the log before it or by knowing the count so far. Subscriptions are kept
 * in locals so that the providers stay listened to until the test ends.
 */
#include "mail_test_support.h"

#include <exceptions.h>

#include <QCoreApplication>

#include <map>

using namespace ostrel::mail;
using namespace ostrel::mail::test;

namespace {

// The mail state against the test back end.
class MailProvidersTest : public MailBackendTest {
protected:
    // Waits for the provider's next settled value and hands it back. A failed read throws here, so
    // the tests that expect an error call settle() on the future and look at its error instead.
    template <typename P>
    auto value(core::ProviderContainer &container, const P &provider)
    {
        return waitOrThrow(container.future(provider));
    }
};

// Signed out, the overview and the lists complete with empty values, while a single message is the
// read that fails.
TEST_F(MailProvidersTest, SignedOutGivesEmptyValuesWithoutARequest)
{
    auto container = makeContainer(std::nullopt);
    EXPECT_EQ(value(*container, mailOverviewProvider), std::nullopt);
    EXPECT_TRUE(value(*container, mailAliasesProvider).isEmpty());
    EXPECT_TRUE(value(*container, mailMessagesProvider(QStringLiteral("all"))).messages.isEmpty());
    auto sub = container->listen(mailMessageProvider(QStringLiteral("msg_9")), [](const auto &) {});
    const auto read = settle(container->future(mailMessageProvider(QStringLiteral("msg_9"))));
    EXPECT_EQ(ostrel::testing::errorText(read.error), "Mail message read while signed out");
    // Checked last because the log has to cover all the reads above; the dump shows which request
    // slipped through.
    EXPECT_TRUE(backend->requests().empty()) << backend->requests().dump();
}

// The figures are the back end's starting data: three aliases, and six messages of which one is
// outbound. The overview's alias count and the length of the alias list have to agree.
TEST_F(MailProvidersTest, ReadsTheOverviewAliasesPagesAndOneMessage)
{
    auto container = makeContainer(freshBundle());
    const auto overview = value(*container, mailOverviewProvider);
    // Stops the test here on an empty overview, since the next lines dereference it.
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->domain, "relay.ostrel.app");
    EXPECT_EQ(overview->aliasCount, 3);
    EXPECT_EQ(overview->customName.reservedNames.size(), 6);
    EXPECT_EQ(value(*container, mailAliasesProvider).size(), 3);
    EXPECT_EQ(value(*container, mailMessagesProvider(QStringLiteral("all"))).messages.size(), 6);
    // "all" is a filter name of the app and is not sent: the query holds just the page and its
    // size, whereas "outbound" adds a direction. back() takes the latest request, so this check
    // has to come before the next page is read.
    EXPECT_EQ(requestsTo("GET", "/api/me/mail/messages").back()["query"], "page=1&per_page=20");
    EXPECT_EQ(value(*container, mailMessagesProvider(QStringLiteral("outbound"))).messages.size(), 1);
    EXPECT_EQ(requestsTo("GET", "/api/me/mail/messages").back()["query"], "page=1&per_page=20&direction=outbound");

    auto sub = container->listen(mailMessageProvider(QStringLiteral("msg_8")), [](const auto &) {});
    const auto detail = value(*container, mailMessageProvider(QStringLiteral("msg_8")));
    ASSERT_TRUE(detail.bodyHtml);
    // The provider passes the HTML on with its script and remote image still in it; turning a body
    // into plain text is left to mailBodyText.
    EXPECT_TRUE(detail.bodyHtml->contains(QStringLiteral("<script>")));
    EXPECT_TRUE(detail.bodyHtml->contains(QStringLiteral("https://shop.example/pixel.gif")));
}

// A refresh replaces the tokens while the user stays the same. The alias list follows the session,
// so its count goes from 1 to 2; the open message depends on who is signed in, so its count stays
// at 1.
TEST_F(MailProvidersTest, ATokenRefreshKeepsTheOpenMessageButFetchesTheListsAgain)
{
    auto container = makeContainer(freshBundle());
    auto watchMessage = container->listen(mailMessageProvider(QStringLiteral("msg_9")), [](const auto &) {});
    auto watchAliases = container->listen(mailAliasesProvider, [](const auto &) {});
    auto watchOverview = container->listen(mailOverviewProvider, [](const auto &) {});
    value(*container, mailMessageProvider(QStringLiteral("msg_9")));
    value(*container, mailAliasesProvider);
    value(*container, mailOverviewProvider);
    // Kept as a copy of the text, so that it can still be compared after the session has replaced
    // its bundle.
    const std::string refreshToken = session->bundle()->tokens.refreshToken.toStdString();
    EXPECT_EQ(countOf("GET", "/api/me/mail/messages/msg_9"), 1u);
    EXPECT_EQ(countOf("GET", "/api/me/mail/aliases"), 1u);

    // One refused call makes the session refresh its tokens, which it announces.
    backend->addFault({{"path", "/api/me/mail"}, {"method", "GET"}, {"mode", "status"}, {"status", 401},
                       {"body", R"({"ok":false,"error":{"code":"unauthorized","message":"expired"}})"}, {"times", 1}});
    // Makes the overview fetch again and run into the 401. The fault is used up after one answer,
    // so the read below can still end in a value once the tokens are new.
    container->invalidate(mailOverviewProvider);
    value(*container, mailOverviewProvider);
    ASSERT_TRUE(waitUntil([&] { return session->bundle()->tokens.refreshToken.toStdString() != refreshToken; }));
    // Nothing in the test asks for the aliases again, so the second request can come just from the
    // provider reacting to the session. It arrives some time after the new tokens, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return countOf("GET", "/api/me/mail/aliases") == 2u; }));
    // Read after the aliases have been fetched again, so that a reload of the message set off by
    // the same announcement would have had its chance to show in the count.
    value(*container, mailMessageProvider(QStringLiteral("msg_9")));
    EXPECT_EQ(countOf("GET", "/api/me/mail/messages/msg_9"), 1u);
    EXPECT_TRUE(container->read(mailMessageProvider(QStringLiteral("msg_9"))).hasValue());
}

// Walks through the three session changes that matter: nobody to a user, one user to another, and
// a user to nobody.
TEST_F(MailProvidersTest, SignOutOrAnotherUserEmptiesEverythingAFirstSignInDoesNot)
{
    auto container = makeContainer(std::nullopt);
    // Its value carries nothing; it is listened to for its effect on the other providers. The
    // listener is set up before the first sign-in so that it sees the user change from the start.
    auto cleaner = container->listen(mailSignOutProvider, [](const std::monostate &) {});
    auto watchAliases = container->listen(mailAliasesProvider, [](const auto &) {});
    EXPECT_TRUE(value(*container, mailAliasesProvider).isEmpty());

    // The first sign-in: the lists follow the session, the cleaner drops nothing.
    const api::MobileAuthBundle first = freshBundle();
    waitOrThrow(session->signIn(first));
    // The size is part of the condition because the signed-out empty list is already a value:
    // hasValue() alone would pass before the fetch had ended.
    ASSERT_TRUE(waitUntil([&] { return container->read(mailAliasesProvider).hasValue() &&
                                       container->read(mailAliasesProvider).value().size() == 3; }));
    // A fourth alias that belongs to the first user. Its id serves as a marker that must not turn
    // up in the next user's list.
    const QString created = waitOrThrow(container->read(mailActionsProvider)->createAlias(std::nullopt, QStringLiteral("temp"))).id;
    ASSERT_TRUE(waitUntil([&] { return container->read(mailAliasesProvider).hasValue() &&
                                       container->read(mailAliasesProvider).value().size() == 4; }));
    auto watchMessage = container->listen(mailMessageProvider(QStringLiteral("msg_9")), [](const auto &) {});
    const auto firstMessage = value(*container, mailMessageProvider(QStringLiteral("msg_9")));
    EXPECT_EQ(countOf("GET", "/api/me/mail/aliases"), 2u);  // the sign-in, the create

    // Another user: a message of their own and their own list.
    backend->clearRequests();
    // A second fresh bundle counts as a different user, unlike a token refresh for the same one.
    waitOrThrow(session->signIn(freshBundle()));
    // The listened message is fetched again without a read from the test. The log was cleared just
    // before, so one request is enough to prove it.
    ASSERT_TRUE(waitUntil([&] { return countOf("GET", "/api/me/mail/messages/msg_9") >= 1u; }));
    // Both conditions are needed: while the new list loads, a value alone could still be the first
    // user's list.
    ASSERT_TRUE(waitUntil([&] { return container->read(mailAliasesProvider).hasValue() &&
                                       !container->read(mailAliasesProvider).isLoading(); }));
    const QList<api::MailAlias> theirs = container->read(mailAliasesProvider).value();
    for (const api::MailAlias &alias : theirs)
        EXPECT_NE(alias.id, created);

    // Signing out: nothing of the last user stays.
    waitOrThrow(session->signOut());
    // Waits for an empty list that is a value, so neither an error nor a reload without a value
    // would pass.
    ASSERT_TRUE(waitUntil([&] { return container->read(mailAliasesProvider).hasValue() &&
                                       container->read(mailAliasesProvider).value().isEmpty(); }));
    EXPECT_EQ(value(*container, mailOverviewProvider), std::nullopt);
    const auto signedOut = settle(container->future(mailMessageProvider(QStringLiteral("msg_9"))));
    EXPECT_EQ(ostrel::testing::errorText(signedOut.error), "Mail message read while signed out");
}

// Isolates the cleaner. In the test above a provider may reload because it follows the session
// itself; these overrides never read the session, so a second build has to come from being
// dropped.
TEST_F(MailProvidersTest, TheCleanerDropsEveryProviderOnlyWhenAUserGoes)
{
    // Stand-ins that follow nothing but the cleaner count their builds.
    auto builds = std::make_shared<std::map<std::string, int>>();
    // Makes a counter bound to one name. The shared pointer is copied into it, so the map lives as
    // long as the overrides do, and a name not yet in the map starts at 0, so its first build
    // gives 1.
    auto counted = [builds](const char *name) { return [builds, name] { ++(*builds)[name]; }; };
    auto container = makeContainer(
        std::nullopt,
        {mailOverviewProvider.overrideWith([c = counted("overview")](core::Ref &) -> QCoro::Task<std::optional<api::MailOverview>> {
             c();
             co_return std::nullopt;
         }),
         mailAliasesProvider.overrideWith([c = counted("aliases")](core::Ref &) -> QCoro::Task<QList<api::MailAlias>> {
             c();
             co_return QList<api::MailAlias>{};
         }),
         mailMessagesProvider.overrideWith([c = counted("page")](core::Ref &, const QString &) -> QCoro::Task<api::MailMessagesPage> {
             // One override serves the whole family, whatever its argument; the test listens to a
             // single page, so one round of builds adds exactly one.
             c();
             co_return api::MailMessagesPage{};
         }),
         mailMessageForUserProvider.overrideWith(
             [c = counted("message")](core::Ref &, const MailMessageKey &) -> QCoro::Task<api::MailMessageDetail> {
                 c();
                 co_return api::MailMessageDetail{};
             })});
    auto cleaner = container->listen(mailSignOutProvider, [](const std::monostate &) {});
    std::vector<core::Subscription> watched;
    watched.push_back(container->listen(mailOverviewProvider, [](const auto &) {}));
    watched.push_back(container->listen(mailAliasesProvider, [](const auto &) {}));
    watched.push_back(container->listen(mailMessagesProvider(QStringLiteral("all")), [](const auto &) {}));
    // The key stays the same through the test, so the message cannot be rebuilt merely because a
    // new user leads to a new key.
    const MailMessageKey kept{QStringLiteral("msg_9"), QStringLiteral("someone")};
    watched.push_back(container->listen(mailMessageForUserProvider(kept), [](const auto &) {}));
    const std::map<std::string, int> once{{"aliases", 1}, {"message", 1}, {"overview", 1}, {"page", 1}};
    ASSERT_TRUE(waitUntil([&] { return *builds == once; }));

    waitOrThrow(session->signIn(freshBundle()));  // the first sign-in
    // Lets queued work run so that a wrong drop would show. Waiting for the counts would prove
    // nothing, since they already match before the sign-in.
    QCoreApplication::processEvents();
    EXPECT_EQ(*builds, once);

    waitOrThrow(session->signIn(freshBundle()));  // another user
    const std::map<std::string, int> twice{{"aliases", 2}, {"message", 2}, {"overview", 2}, {"page", 2}};
    EXPECT_TRUE(waitUntil([&] { return *builds == twice; }));

    waitOrThrow(session->signOut());
    const std::map<std::string, int> thrice{{"aliases", 3}, {"message", 3}, {"overview", 3}, {"page", 3}};
    EXPECT_TRUE(waitUntil([&] { return *builds == thrice; }));
    // Compares once more because a failure here prints the counts, where the wait reports just
    // true or false.
    EXPECT_EQ(*builds, thrice);
}

// Checks two things for the actions: the exact JSON they send, and which providers reload. A send
// touches the overview and the pages, a create touches the alias list, and a refused call touches
// neither.
TEST_F(MailProvidersTest, ActionsSendTheirBodiesAndReloadOnlyAfterSuccess)
{
    auto container = makeContainer(freshBundle());
    auto watchOverview = container->listen(mailOverviewProvider, [](const auto &) {});
    auto watchAliases = container->listen(mailAliasesProvider, [](const auto &) {});
    auto watchPage = container->listen(mailMessagesProvider(QStringLiteral("all")), [](const auto &) {});
    auto watchOut = container->listen(mailMessagesProvider(QStringLiteral("outbound")), [](const auto &) {});
    // The four reads finish before the log is cleared, so a GET counted after that is a reload and
    // not a late first fetch.
    value(*container, mailOverviewProvider);
    value(*container, mailAliasesProvider);
    value(*container, mailMessagesProvider(QStringLiteral("all")));
    value(*container, mailMessagesProvider(QStringLiteral("outbound")));
    const auto actions = container->read(mailActionsProvider);
    backend->clearRequests();

    // A refused send reloads nothing.
    const auto refused = settle(actions->send(QStringLiteral("b"), QStringLiteral("nobody"), QStringLiteral("s"),
                                              QStringLiteral("x@example.com")));
    ASSERT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(refused.error));
    EXPECT_EQ(countOf("GET", "/api/me/mail"), 0u);

    // A send from the alias's local part: then the overview and every page, in that order,
    // already reloading when the result comes back.
    const auto sent = waitOrThrow(actions->send(QStringLiteral("\n\nHello"), QStringLiteral("travel.bookings"),
                                                QStringLiteral("Hi"), QStringLiteral("friend@example.net")));
    // One and not two: the refused send above did not count towards the day.
    EXPECT_EQ(sent.sentToday, 1);
    EXPECT_EQ(sent.dailySendLimit, 50);
    // Has to follow the send directly. A wait in between could let the reloads finish, and
    // isLoading() would be false again.
    EXPECT_TRUE(container->read(mailOverviewProvider).isLoading());
    EXPECT_TRUE(container->read(mailMessagesProvider(QStringLiteral("outbound"))).isLoading());
    const auto sendBody = bodyOf(requestsTo("POST", "/api/me/mail/send").back());
    // Whole objects are compared, so an extra member would fail too. The alias goes out without
    // its domain, and the leading line breaks of the body are kept.
    EXPECT_EQ(sendBody, (nlohmann::json{{"from_alias", "travel.bookings"}, {"to", "friend@example.net"},
                                        {"subject", "Hi"}, {"body", "\n\nHello"}}));
    EXPECT_EQ(value(*container, mailOverviewProvider)->sentToday, 1);
    // One outbound message at the start plus the one just sent.
    EXPECT_EQ(value(*container, mailMessagesProvider(QStringLiteral("outbound"))).messages.size(), 2);
    EXPECT_EQ(countOf("GET", "/api/me/mail/aliases"), 0u);

    // Create: no empty forwarding; update: only "active" without the options; delete.
    const auto created = waitOrThrow(actions->createAlias(QStringLiteral("Forums"), QStringLiteral("custom"), QString(),
                                                          QStringLiteral("pen.pals")));
    EXPECT_EQ(bodyOf(requestsTo("POST", "/api/me/mail/aliases").back()),
              (nlohmann::json{{"type", "custom"}, {"local_part", "pen.pals"}, {"label", "Forums"}}));
    EXPECT_TRUE(container->read(mailAliasesProvider).isLoading());
    waitOrThrow(actions->updateAlias(created.id, false));
    EXPECT_EQ(bodyOf(requestsTo("PATCH", "/api/me/mail/aliases/" + created.id.toStdString()).back()),
              (nlohmann::json{{"active", false}}));
    waitOrThrow(actions->deleteAlias(created.id));
    // Three at the start, one created, one deleted.
    EXPECT_EQ(value(*container, mailAliasesProvider).size(), 3);

    // A refused create: "reason" kept in the problem, and no reload.
    backend->clearRequests();
    const auto taken = settle(actions->createAlias(std::nullopt, QStringLiteral("custom"), std::nullopt,
                                                   QStringLiteral("travel.bookings")));
    const auto *refusal = ostrel::testing::errorAs<api::OstrelApiException>(taken.error);
    ASSERT_TRUE(refusal);
    // A missing "reason" would read as empty text and fail. "taken" is a code that
    // customAliasReasonText has its own text for.
    EXPECT_EQ(refusal->problem().raw.value("reason", ""), "taken");
    EXPECT_EQ(countOf("GET", "/api/me/mail/aliases"), 0u);
}

}  // namespace
