/*
 * Holds the cached reads of the mail feature, the writes that make them stale, and the listener
 * that empties them when the user changes. A read watches the session, or its stamp for a single
 * message, and passes the client call through withAutoRefresh, which supplies the token. A write
 * goes the same way but reads its dependencies once, then invalidates the providers its result
 * affects. The unsent drafts live here too, so that one listener can drop them together with the
 * fetched data.
 */
#include "features/mail/application/mail_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

namespace ostrel::mail {

namespace {

// Signed in: the session's call as that user. Watched, so every change of the session
// (a token refresh too) runs the provider again.
template <typename Call>
auto asSignedIn(std::shared_ptr<api::MailClient> client, std::shared_ptr<auth::MagicLinkSession> session, Call call)
{
    // The closure owns the client, so the pointer behind *client stays valid for as long as
    // withAutoRefresh keeps the closure.
    return auth::withAutoRefresh(std::move(session), [client = std::move(client), call](QString token) {
        return call(*client, std::move(token));
    });
}

// The alias list, then the overview, while the container lives.
void refreshLists(const core::Ref &ref)
{
    // The container may have gone while the call was awaited, so this is checked after the wait
    // and not before it.
    if (!ref.mounted())
        return;
    ref.invalidate(mailAliasesProvider);
    ref.invalidate(mailOverviewProvider);
}

// The call's result, once the lists are reloading; a failure reloads nothing.
template <typename T>
QCoro::Task<T> thenRefreshLists(core::Ref ref, QCoro::Task<T> call)
{
    // If the call throws, the coroutine leaves here and the refresh below is never reached. The
    // result waits in a local so that the lists are already invalidated when the caller resumes.
    T result = co_await std::move(call);
    refreshLists(ref);
    co_return result;
}

// A void task has no result to hold, so it needs its own overload; being no template, it is
// preferred for QCoro::Task<>.
QCoro::Task<> thenRefreshLists(core::Ref ref, QCoro::Task<> call)
{
    co_await std::move(call);
    refreshLists(ref);
}

}  // namespace

const core::AsyncProvider<std::optional<api::MailOverview>> mailOverviewProvider{
    "mailOverviewProvider", [](core::Ref &ref) -> QCoro::Task<std::optional<api::MailOverview>> {
        // Watched before the signed-in test, so that a signed-out run still depends on the session
        // and runs again on sign-in.
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return std::nullopt;
        auto client = ref.watch(mailClientProvider);
        QCoro::Task<api::MailOverview> loading = asSignedIn(
            std::move(client), session, [](const api::MailClient &mail, QString token) { return mail.overview(token); });
        co_return co_await std::move(loading);
    }};

const core::AsyncProvider<QList<api::MailAlias>> mailAliasesProvider{
    "mailAliasesProvider", [](core::Ref &ref) -> QCoro::Task<QList<api::MailAlias>> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return QList<api::MailAlias>{};
        auto client = ref.watch(mailClientProvider);
        QCoro::Task<QList<api::MailAlias>> loading = asSignedIn(
            std::move(client), session, [](const api::MailClient &mail, QString token) { return mail.aliases(token); });
        co_return co_await std::move(loading);
    }};

const core::AsyncFamily<api::MailMessagesPage, QString> mailMessagesProvider{
    "mailMessagesProvider", [](core::Ref &ref, const QString &direction) -> QCoro::Task<api::MailMessagesPage> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return api::MailMessagesPage{};
        auto client = ref.watch(mailClientProvider);
        // The comparison is exact: "all" becomes no filter, and any other key, even an empty one,
        // goes on as it stands. The lambda below takes its own copy and does not hold on to the
        // key's reference.
        const std::optional<QString> filter =
            direction == QStringLiteral("all") ? std::nullopt : std::optional<QString>(direction);
        QCoro::Task<api::MailMessagesPage> loading = asSignedIn(
            std::move(client), session,
            [filter](const api::MailClient &mail, QString token) { return mail.messages(token, filter); });
        co_return co_await std::move(loading);
    }};

// The user id of the key takes no part in the request. It only keeps the cached messages of two
// users apart: the same message id under users "u1" and "u2" makes two members. As the session is
// not watched here, the id in the key is what brings a new fetch for a new user.
const core::AsyncFamily<api::MailMessageDetail, MailMessageKey> mailMessageForUserProvider{
    "mailMessageForUserProvider",
    [](core::Ref &ref, const MailMessageKey &key) -> QCoro::Task<api::MailMessageDetail> {
        auto client = ref.watch(mailClientProvider);
        // Read, not watched: a token refresh must not fetch the message again.
        const auto session = ref.read(auth::magicLinkSessionProvider);
        const QString id = key.messageId;
        QCoro::Task<api::MailMessageDetail> loading = asSignedIn(
            std::move(client), session, [id](const api::MailClient &mail, QString token) { return mail.message(token, id); });
        co_return co_await std::move(loading);
    },
    {.autoDispose = true}};

const core::AsyncFamily<api::MailMessageDetail, QString> mailMessageProvider{
    "mailMessageProvider",
    [](core::Ref &ref, const QString &id) -> QCoro::Task<api::MailMessageDetail> {
        // When the stamp changes this body runs again, but with the same user it builds an equal
        // key and so gets the future of the member that already holds the message.
        const auth::SessionStamp stamp = ref.watch(auth::magicLinkStampProvider);
        if (!stamp.userId)
            throw MailStateError("Mail message read while signed out");
        // Named locals: temporaries in a co_await operand are not safe with this compiler.
        const MailMessageKey key{id, *stamp.userId};
        const auto member = mailMessageForUserProvider(key);
        auto waiting = ref.future(member);
        co_return co_await std::move(waiting);
    },
    {.autoDispose = true}};

// The four texts share one type, so a swapped pair compiles without a word. This method takes
// body, fromAlias, subject, to; the client takes fromAlias, to, subject, body after the token.
QCoro::Task<api::MailSendResult> MailActions::send(QString body, QString fromAlias, QString subject, QString to) const
{
    // Copied into the coroutine's frame, because this object may be gone by the time the send
    // completes. Nothing after the co_await may use a member.
    const core::Ref ref = m_ref;
    const auto client = ref.read(mailClientProvider);
    QCoro::Task<api::MailSendResult> sending =
        auth::withAutoRefresh(ref, [client, body, fromAlias, subject, to](QString token) {
            return client->send(token, fromAlias, to, subject, body);
        });
    api::MailSendResult result = co_await std::move(sending);
    // With the container gone there is nothing to refresh, yet the mail was sent, so the result is
    // still returned.
    if (ref.mounted()) {
        ref.invalidate(mailOverviewProvider);
        // Without a key this reaches the whole family, so the pages of each direction are
        // refetched and not just one.
        ref.invalidate(mailMessagesProvider);
    }
    co_return result;
}

// Not a coroutine itself: it starts the call and hands it to thenRefreshLists with a copy of the
// ref, so the returned task does not depend on this object. Mind the order again, as label,
// forwardTo and localPart have one type and the client expects localPart, label, forwardTo.
QCoro::Task<api::MailAlias> MailActions::createAlias(std::optional<QString> label, QString type,
                                                     std::optional<QString> forwardTo,
                                                     std::optional<QString> localPart) const
{
    const auto client = m_ref.read(mailClientProvider);
    return thenRefreshLists(m_ref, auth::withAutoRefresh(m_ref, [client, label, type, forwardTo, localPart](QString token) {
                                return client->createAlias(token, type, localPart, label, forwardTo);
                            }));
}

// `active` has no unset state, so a caller that changes only the label must pass the current value
// along. The client takes label before forwardTo, the reverse of this signature.
QCoro::Task<api::MailAlias> MailActions::updateAlias(QString id, bool active, std::optional<QString> forwardTo,
                                                     std::optional<QString> label) const
{
    const auto client = m_ref.read(mailClientProvider);
    return thenRefreshLists(m_ref, auth::withAutoRefresh(m_ref, [client, id, active, forwardTo, label](QString token) {
                                return client->updateAlias(token, id, active, label, forwardTo);
                            }));
}

QCoro::Task<> MailActions::deleteAlias(QString id) const
{
    const auto client = m_ref.read(mailClientProvider);
    return thenRefreshLists(
        m_ref, auth::withAutoRefresh(m_ref, [client, id](QString token) { return client->deleteAlias(token, id); }));
}

const core::Provider<std::shared_ptr<MailActions>> mailActionsProvider{
    "mailActionsProvider", [](core::Ref &ref) { return std::make_shared<MailActions>(ref); }};

// The pointer leads to one mutable object, so what a page writes into it is there for the next
// reader. Invalidating makes a fresh, empty object; whoever still holds the old pointer keeps the
// old texts and should read the provider again.
const core::Provider<std::shared_ptr<MailComposeKept>> mailComposeKeptProvider{
    "mailComposeKeptProvider", [](core::Ref &) { return std::make_shared<MailComposeKept>(); }};

const core::Provider<std::shared_ptr<MailNewAliasKept>> mailNewAliasKeptProvider{
    "mailNewAliasKeptProvider", [](core::Ref &) { return std::make_shared<MailNewAliasKept>(); }};

// The value carries nothing; the provider exists for the listener it sets up, which works only
// once something has watched or read it.
const core::Provider<std::monostate> mailSignOutProvider{
    "mailSignOutProvider", [](core::Ref &ref) {
        ref.listen(auth::magicLinkUserIdProvider,
                   [ref](const std::optional<std::optional<QString>> &previous, const std::optional<QString> &next) {
                       // The outer optional is empty when there is no earlier value, the inner one
                       // when nobody was signed in. So none to "u1" and "u1" to "u1" return here,
                       // while "u1" to none and "u1" to "u2" go on to the drops.
                       if (!previous || !previous->has_value() || *previous == next || !ref.mounted())
                           return;
                       ref.invalidate(mailOverviewProvider);
                       ref.invalidate(mailAliasesProvider);
                       ref.invalidate(mailMessagesProvider);
                       ref.invalidate(mailMessageProvider);
                       ref.invalidate(mailMessageForUserProvider);
                       // Unlike the reads above, the two kept drafts do not watch the session, so
                       // without these lines one user's unsent texts would show up for the next.
                       ref.invalidate(mailComposeKeptProvider);
                       ref.invalidate(mailNewAliasKeptProvider);
                   });
        return std::monostate{};
    }};

}  // namespace ostrel::mail
