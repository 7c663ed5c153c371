#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include <models/ticket_models.h>

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::support {

// The support tickets' shared state. Every call runs as the signed-in user through
// withAutoRefresh; writes invalidate what they changed only after they succeeded.

// The client, from start-up.
using app::ticketsClientProvider;

// The user's tickets, kept for the run; again on every change of the session and when invalidated.
extern const core::AsyncProvider<api::SupportTicketList> ticketsListProvider;
// One ticket with its conversation, while a screen shows it.
extern const core::AsyncFamily<api::SupportTicketDetail, qint64> ticketDetailProvider;

// Opens tickets and replies to them. Failures propagate; nothing is invalidated after one.
class SupportController {
public:
    explicit SupportController(core::Ref ref) : m_ref(std::move(ref)) {}

    // Both texts already trimmed; the list is invalidated before the ticket is returned.
    QCoro::Task<api::SupportTicket> create(QString subject, QString body);
    // Invalidates the ticket's conversation and the list.
    QCoro::Task<> reply(qint64 ticketId, QString body);

private:
    core::Ref m_ref;
};
extern const core::Provider<std::shared_ptr<SupportController>> supportControllerProvider;

// What the user typed and has not sent yet: the new ticket's subject and message and each
// ticket's reply. Kept for the run, and dropped when another user signs in.
struct SupportDrafts {
    QString subject;
    QString message;
    QHash<qint64, QString> replies;
};
extern const core::Provider<std::shared_ptr<SupportDrafts>> supportDraftsProvider;

// The reply composer of one ticket: one reply under way at a time.
struct TicketReplyState {
    bool sending = false;
    bool failed = false;
    friend bool operator==(const TicketReplyState &, const TicketReplyState &) = default;
};

class TicketReplyNotifier : public core::Notifier<TicketReplyState> {
public:
    explicit TicketReplyNotifier(qint64 ticketId) : m_ticketId(ticketId) {}

    // True when the reply was stored. While one is under way, false at once and nothing sent.
    // A failure of the back end, the transport or the answer's format marks the state failed
    // and reloads the conversation. A state error (signed out) also ends the sending and marks
    // it failed, and then propagates: the composer is never left sending.
    QCoro::Task<bool> send(QString text);

protected:
    TicketReplyState build(core::Ref &) override { return {}; }

private:
    qint64 m_ticketId;
};
extern const core::NotifierFamily<TicketReplyNotifier, qint64> ticketReplyStateProvider;

// The unread staff replies: count 0 and no latest reply on every change of the signed-in flag,
// then, while signed in, a refresh right after. Listeners hear of every refresh, also of an
// answer equal to the last one.
class TicketsUnreadNotifier : public core::Notifier<api::TicketUnread> {
public:
    // Signed out: nothing. A failure (or a missing client) keeps the state as it was.
    QCoro::Task<> refresh();

protected:
    api::TicketUnread build(core::Ref &ref) override;
};
extern const core::NotifierProvider<TicketsUnreadNotifier> ticketsUnreadProvider;

}  // namespace ostrel::support
