#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::api {

// The user's support tickets. The readers are lenient: numbers given as texts and texts given
// as numbers are taken, and nothing is missing; only a "replies" that is not a list throws
// FormatError.

// A number cut to an integer, or a text holding a decimal integer; 0 otherwise.
qint64 lenientIntegerOf(const Json &object, std::string_view key);

struct SupportTicket {
    qint64 id = 0;
    QString subject;
    QString body;
    QString status;
    std::optional<QString> createdAt;  // as sent, not parsed
    std::optional<QString> updatedAt;
    bool hasNewReply = false;

    static SupportTicket fromJson(const Json &object);
    bool isOpen() const { return status.toLower() != QStringLiteral("closed"); }
};

struct SupportTicketList {
    QList<SupportTicket> tickets;

    // From the whole answer: the "data" list.
    static SupportTicketList fromJson(const Json &answer);
};

// One message of a conversation.
struct TicketMessage {
    bool isStaff = false;
    QString body;
    std::optional<QString> authorName;
    std::optional<QString> createdAt;

    // One object of "replies".
    static TicketMessage fromReply(const Json &object);
};

// One ticket with its conversation: the opening message, then the replies in order.
struct SupportTicketDetail {
    qint64 id = 0;
    QString subject;
    QString status;
    QList<TicketMessage> messages;

    static SupportTicketDetail fromJson(const Json &object);
};

struct TicketUnreadLatest {
    qint64 ticketId = 0;
    qint64 replyId = 0;
    QString subject;

    static TicketUnreadLatest fromJson(const Json &object);
};

// The count of unread staff replies.
struct TicketUnread {
    qint64 count = 0;
    std::optional<TicketUnreadLatest> latest;

    static TicketUnread fromJson(const Json &object);
};

}  // namespace ostrel::api
