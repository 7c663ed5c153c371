/*
 * Carries the ticket calls over one ApiRequestCore, with two ways of reading an answer. The list
 * and detail calls hand a reader to sendAndRead, and detail checks the record strictly before
 * parsing it. Opening, replying and the unread count await send and then read "data" leniently, so
 * a thin answer to a ticket already sent does not fail for want of that member.
 */
#include "tickets_client.h"

#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
QString ticketPath(qint64 id) { return QStringLiteral("/me/tickets/") + QString::number(id); }
}  // namespace

const RequestRules &TicketsClient::rules()
{
    // No caps are named here, unlike an initializer that sets .caps, so this client runs with the
    // defaults of RequestRules.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST"},
        .answer = AnswerRule::FormatErrorOnMalformed,
        .error = ErrorRule::Tickets,
    };
    return rules;
}

TicketsClient::TicketsClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<SupportTicketList> TicketsClient::list(QString accessToken) const
{
    QUrl url = core_.endpoint(QStringLiteral("/me/tickets"));
    url.setQuery(QStringLiteral(""));  // an empty query: the address ends with "?"
    auto read = [](const Json &answer) { return SupportTicketList::fromJson(answer); };
    co_return co_await core_.sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<SupportTicketDetail> TicketsClient::detail(QString accessToken, qint64 ticketId) const
{
    const QUrl url = core_.endpoint(ticketPath(ticketId));
    // A thread without its ticket, or with replies that are no list, is no thread to show.
    auto read = [](const Json &answer) {
        // The reference leads into answer, so no copy is made; it is good only while the reader
        // runs.
        const Json &data = format::requiredData(answer);
        // Called for its throw alone; the value is dropped, and fromJson reads the record again.
        format::requiredInteger(data, "id");
        // Absent or null replies pass: {"data": {"id": 7}} is accepted, while {"data": {"id": 7,
        // "replies": {}}} throws.
        if (const Json *replies = presentMember(data, "replies"); replies && !replies->is_array())
            throw FormatError("\"replies\" must be a list");
        return SupportTicketDetail::fromJson(data);
    };
    co_return co_await core_.sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<SupportTicket> TicketsClient::create(QString accessToken, QString body, QString subject) const
{
    Json request = Json::object();
    // A subject of blanks only leaves the member out altogether instead of sending an empty text.
    // The body goes out exactly as given, untrimmed.
    if (!subject.trimmed().isEmpty())
        request["subject"] = subject.trimmed().toStdString();
    request["body"] = body.toStdString();
    const QUrl url = core_.endpoint(QStringLiteral("/me/tickets"));
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(request));
    co_return SupportTicket::fromJson(objectOrEmpty(answer, "data"));
}

QCoro::Task<qint64> TicketsClient::reply(QString accessToken, qint64 ticketId, QString body) const
{
    Json request = Json::object();
    request["body"] = body.toStdString();
    const QUrl url = core_.endpoint(ticketPath(ticketId) + QStringLiteral("/reply"));
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(request));
    // A reply id of 0 therefore means that the answer named none, not that the request failed;
    // failures arrive as exceptions.
    co_return lenientIntegerOf(objectOrEmpty(answer, "data"), "id");
}

QCoro::Task<TicketUnread> TicketsClient::unread(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/tickets/unread"));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return TicketUnread::fromJson(objectOrEmpty(answer, "data"));
}

}  // namespace ostrel::api
