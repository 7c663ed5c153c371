#pragma once

#include "api_request_core.h"
#include "models/ticket_models.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ostrel::api {

// The user's support tickets: list, one ticket with its conversation, opening, replying and
// the unread staff replies. A 2xx body that is not JSON throws FormatError; a refusal's
// problem takes the envelope's "error", else a top-level "message" (code "validation").
class TicketsClient {
public:
    TicketsClient(QUrl base, std::shared_ptr<HttpClient> client,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<SupportTicketList> list(QString accessToken) const;  // GET /me/tickets?
    QCoro::Task<SupportTicketDetail> detail(QString accessToken, qint64 ticketId) const;
    // POST /me/tickets with "subject" (trimmed, when not blank) and "body".
    QCoro::Task<SupportTicket> create(QString accessToken, QString body, QString subject) const;
    // POST /me/tickets/<id>/reply with {"body"}: the new reply's id, 0 when the answer has none.
    QCoro::Task<qint64> reply(QString accessToken, qint64 ticketId, QString body) const;
    QCoro::Task<TicketUnread> unread(QString accessToken) const;  // GET /me/tickets/unread

    static const RequestRules &rules();

private:
    ApiRequestCore core_;
};

}  // namespace ostrel::api
