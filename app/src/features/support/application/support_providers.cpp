#include "features/support/application/support_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace ostrel::support {

const core::AsyncProvider<api::SupportTicketList> ticketsListProvider{
    "ticketsListProvider", [](core::Ref &ref) -> QCoro::Task<api::SupportTicketList> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        const auto client = ref.read(ticketsClientProvider);
        // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
        auto loading = auth::withAutoRefresh(session, [client](QString token) { return client->list(token); });
        co_return co_await std::move(loading);
    }};

const core::AsyncFamily<api::SupportTicketDetail, qint64> ticketDetailProvider{
    "ticketDetailProvider",
    [](core::Ref &ref, const qint64 &ticketId) -> QCoro::Task<api::SupportTicketDetail> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        const auto client = ref.read(ticketsClientProvider);
        const qint64 id = ticketId;
        auto loading = auth::withAutoRefresh(session, [client, id](QString token) { return client->detail(token, id); });
        co_return co_await std::move(loading);
    },
    {.autoDispose = true}};

QCoro::Task<api::SupportTicket> SupportController::create(QString subject, QString body)
{
    const core::Ref ref = m_ref;
    const auto client = ref.read(ticketsClientProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    auto creating = auth::withAutoRefresh(
        session, [client, subject, body](QString token) { return client->create(token, body, subject); });
    api::SupportTicket ticket = co_await std::move(creating);
    ref.invalidate(ticketsListProvider);
    co_return ticket;
}

QCoro::Task<> SupportController::reply(qint64 ticketId, QString body)
{
    const core::Ref ref = m_ref;
    const auto client = ref.read(ticketsClientProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    auto replying =
        auth::withAutoRefresh(session, [client, ticketId, body](QString token) { return client->reply(token, ticketId, body); });
    co_await std::move(replying);
    ref.invalidate(ticketDetailProvider(ticketId));
    ref.invalidate(ticketsListProvider);
}

const core::Provider<std::shared_ptr<SupportController>> supportControllerProvider{
    "supportControllerProvider", [](core::Ref &ref) { return std::make_shared<SupportController>(ref); }};

const core::Provider<std::shared_ptr<SupportDrafts>> supportDraftsProvider{
    "supportDraftsProvider", [](core::Ref &ref) {
        ref.watch(auth::magicLinkUserIdProvider);
        return std::make_shared<SupportDrafts>();
    }};

QCoro::Task<bool> TicketReplyNotifier::send(QString text)
{
    if (state().sending)
        co_return false;
    // Held across the awaits: the provider may be disposed while the reply is under way.
    auto self = std::static_pointer_cast<TicketReplyNotifier>(shared_from_this());
    const core::Ref ref = this->ref();
    const auto controller = ref.read(supportControllerProvider);
    setState({.sending = true, .failed = false});
    const auto fail = [self, ref] {
        if (self->mounted())
            self->setState({.sending = false, .failed = true});
        if (ref.mounted())
            ref.invalidate(ticketDetailProvider(self->m_ticketId));
    };
    try {
        co_await controller->reply(m_ticketId, text);
    } catch (const std::logic_error &) {
        fail();
        throw;
    } catch (...) {
        fail();
        co_return false;
    }
    if (self->mounted())
        self->setState({.sending = false, .failed = false});
    co_return true;
}

const core::NotifierFamily<TicketReplyNotifier, qint64> ticketReplyStateProvider{"ticketReplyStateProvider",
                                                                                 {.autoDispose = true}};

api::TicketUnread TicketsUnreadNotifier::build(core::Ref &ref)
{
    if (ref.watch(auth::magicLinkSignedInProvider)) {
        std::weak_ptr<core::Notifier<api::TicketUnread>> weak = weak_from_this();
        QTimer::singleShot(0, [weak] {
            if (auto self = std::static_pointer_cast<TicketsUnreadNotifier>(weak.lock()); self && self->mounted())
                self->refresh();
        });
    }
    return {};
}

QCoro::Task<> TicketsUnreadNotifier::refresh()
{
    auto self = std::static_pointer_cast<TicketsUnreadNotifier>(shared_from_this());
    try {
        const core::Ref ref = this->ref();
        const auto session = ref.read(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return;
        const auto client = ref.read(ticketsClientProvider);
        auto loading = auth::withAutoRefresh(session, [client](QString token) { return client->unread(token); });
        api::TicketUnread unread = co_await std::move(loading);
        if (self->mounted())
            self->setState(std::move(unread));
    } catch (...) {
        // The last known count and latest reply stay.
    }
}

const core::NotifierProvider<TicketsUnreadNotifier> ticketsUnreadProvider{"ticketsUnreadProvider",
                                                                          {.alwaysNotify = true}};

}  // namespace ostrel::support
