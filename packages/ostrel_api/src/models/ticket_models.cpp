/*
 * Turns support-ticket answers into plain records in which missing numbers become 0 and missing
 * texts become empty or none. SupportTicketDetail::fromJson joins two sources into one
 * conversation: the ticket's own body opens it, and the objects of "replies" follow through
 * TicketMessage::fromReply. The unread summary is read separately and shares no state with the
 * tickets.
 */
#include "models/ticket_models.h"

#include "models/billing_models.h"
#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// An empty author type is not staff, nor are the three names of the customer side.
bool isStaffAuthor(const Json &object)
{
    // Lower-casing first lets "Client" count as the customer side. Any other non-empty type, even
    // an unfamiliar one such as "bot", counts as staff.
    const QString type = anyValueText(object, "author_type").toLower();
    return !type.isEmpty() && type != QStringLiteral("user") && type != QStringLiteral("client")
           && type != QStringLiteral("customer");
}
}  // namespace

qint64 lenientIntegerOf(const Json &object, std::string_view key)
{
    return readFirstInteger(object, {key}).value_or(0);
}

SupportTicket SupportTicket::fromJson(const Json &object)
{
    SupportTicket ticket;
    ticket.id = lenientIntegerOf(object, "id");
    ticket.subject = anyValueText(object, "subject");
    ticket.body = anyValueText(object, "body");
    ticket.status = anyValueText(object, "status");
    ticket.createdAt = anyValueTextOrNone(object, "created_at");
    ticket.updatedAt = anyValueTextOrNone(object, "updated_at");
    ticket.hasNewReply = trueOnly(object, "has_new_reply");
    return ticket;
}

SupportTicketList SupportTicketList::fromJson(const Json &answer)
{
    return SupportTicketList{requiredObjectItems<SupportTicket>(answer, "data")};
}

TicketMessage TicketMessage::fromReply(const Json &object)
{
    return TicketMessage{isStaffAuthor(object), anyValueText(object, "body"), anyValueTextOrNone(object, "author_name"),
                         anyValueTextOrNone(object, "created_at")};
}

SupportTicketDetail SupportTicketDetail::fromJson(const Json &object)
{
    SupportTicketDetail detail;
    detail.id = lenientIntegerOf(object, "id");
    detail.subject = anyValueText(object, "subject");
    detail.status = anyValueText(object, "status");
    // Added without a condition and before the replies, so the list has at least one message and
    // the first is never staff, even when the body is empty.
    detail.messages.append(
        TicketMessage{false, anyValueText(object, "body"), std::nullopt, anyValueTextOrNone(object, "created_at")});
    if (const Json *replies = format::list(object, "replies")) {
        for (const Json &reply : *replies) {
            // Entries that are no objects are skipped, so there may be fewer messages than entries
            // sent.
            if (reply.is_object())
                detail.messages.append(TicketMessage::fromReply(reply));
        }
    }
    return detail;
}

TicketUnreadLatest TicketUnreadLatest::fromJson(const Json &object)
{
    return TicketUnreadLatest{lenientIntegerOf(object, "ticket_id"), lenientIntegerOf(object, "reply_id"),
                              anyValueText(object, "subject")};
}

TicketUnread TicketUnread::fromJson(const Json &object)
{
    TicketUnread unread;
    unread.count = lenientIntegerOf(object, "count");
    // The count is read independently, so a count above 0 can come without a latest reply.
    if (const Json *latest = presentMember(object, "latest"); latest && latest->is_object())
        unread.latest = TicketUnreadLatest::fromJson(*latest);
    return unread;
}

}  // namespace ostrel::api
