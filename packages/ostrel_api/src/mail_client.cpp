/*
 * Calls the mail alias service and reads its answers into records. The methods build a path and,
 * where needed, a JSON body, then send them through the request core with the caller's access
 * token; the core receives its rules once, at construction. Calls that return a single record read
 * it from the answer's "data" member, while aliases() and messages() pass a reader to
 * sendAndRead().
 */
#include "mail_client.h"

#include "util/format_read.h"
#include "util/reading_modes.h"

namespace ostrel::api {

namespace {
// "data" as an object, an empty one when absent (FormatError when it is not an object).
const Json &dataObject(const Json &answer)
{
    // Static because a reference to it is returned; a local would dangle. In the other case the
    // result points into the answer, so the answer has to outlive its use.
    static const Json empty = Json::object();
    const Json *data = format::object(answer, "data");
    return data ? *data : empty;
}

QString aliasPath(const QString &id) { return QStringLiteral("/me/mail/aliases/") + pathSegment(id); }
}  // namespace

const RequestRules &MailClient::rules()
{
    // Shared by the clients and alive until the program ends. Designated initialisers have to stay
    // in the order in which RequestRules declares its fields.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "PATCH", "DELETE"},
        .answer = AnswerRule::OkEnvelope,
        .error = ErrorRule::ProblemOrEnvelope,
        .guardedProblem = false,
    };
    return rules;
}

MailClient::MailClient(QUrl base, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : core_(std::move(base), std::move(client), timeout, rules())
{
}

QCoro::Task<MailOverview> MailClient::overview(QString accessToken) const
{
    const Json answer = co_await core_.send("GET", core_.endpoint(QStringLiteral("/me/mail")), accessToken);
    co_return MailOverview::fromJson(dataObject(answer));
}

QCoro::Task<QList<MailAlias>> MailClient::aliases(QString accessToken) const
{
    auto read = [](const Json &answer) {
        QList<MailAlias> aliases = requiredObjectItems<MailAlias>(answer, "data");
        requireIds(aliases, "an alias");
        return aliases;
    };
    co_return co_await core_.sendAndRead("GET", core_.endpoint(QStringLiteral("/me/mail/aliases")), accessToken, read);
}

QCoro::Task<MailAlias> MailClient::createAlias(QString accessToken, QString type, std::optional<QString> localPart,
                                               std::optional<QString> label, std::optional<QString> forwardTo) const
{
    Json body = Json::object();
    body["type"] = type.toStdString();
    if (localPart)
        body["local_part"] = localPart->toStdString();
    if (label)
        body["label"] = label->toStdString();
    // An empty address is left out here, while an empty label or local part is sent as given;
    // those are dropped by passing nullopt.
    if (forwardTo && !forwardTo->isEmpty())
        body["forward_to"] = forwardTo->toStdString();
    const QUrl url = core_.endpoint(QStringLiteral("/me/mail/aliases"));
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(body));
    co_return MailAlias::fromJson(dataObject(answer));
}

QCoro::Task<MailAlias> MailClient::updateAlias(QString accessToken, QString aliasId, bool active,
                                               std::optional<QString> label, std::optional<QString> forwardTo) const
{
    const QUrl url = core_.endpoint(aliasPath(aliasId));
    Json body = Json::object();
    if (label)
        body["label"] = label->toStdString();
    // Unlike in createAlias(), a given but empty address is sent, so the server can tell "" from a
    // member left out.
    if (forwardTo)
        body["forward_to"] = forwardTo->toStdString();
    // Part of each update, so a caller changing just the label has to pass the alias's present
    // state as well, or the patch asks for a different one.
    body["active"] = active;
    const Json answer = co_await core_.send("PATCH", url, accessToken, std::move(body));
    co_return MailAlias::fromJson(dataObject(answer));
}

QCoro::Task<> MailClient::deleteAlias(QString accessToken, QString aliasId) const
{
    const QUrl url = core_.endpoint(aliasPath(aliasId));
    co_await core_.send("DELETE", url, accessToken);
}

QCoro::Task<MailMessagesPage> MailClient::messages(QString accessToken, std::optional<QString> direction) const
{
    // Page and size are fixed, so a call asks for the first 20 messages and no later ones.
    QueryItems query{{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("per_page"), QStringLiteral("20")}};
    if (direction)
        query.append({QStringLiteral("direction"), *direction});
    const QUrl url = core_.endpoint(QStringLiteral("/me/mail/messages"), query);
    // The reader gets the whole answer and not just "data", unlike the calls for a single record.
    auto read = [](const Json &answer) { return MailMessagesPage::fromJson(answer); };
    co_return co_await core_.sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<MailMessageDetail> MailClient::message(QString accessToken, QString messageId) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/mail/messages/") + pathSegment(messageId));
    const Json answer = co_await core_.send("GET", url, accessToken);
    co_return MailMessageDetail::fromJson(dataObject(answer));
}

QCoro::Task<MailSendResult> MailClient::send(QString accessToken, QString fromAlias, QString to, QString subject,
                                             QString body) const
{
    Json request = Json::object();
    request["from_alias"] = fromAlias.toStdString();
    request["to"] = to.toStdString();
    request["subject"] = subject.toStdString();
    request["body"] = body.toStdString();
    const QUrl url = core_.endpoint(QStringLiteral("/me/mail/send"));
    const Json answer = co_await core_.send("POST", url, accessToken, std::move(request));
    co_return MailSendResult::fromJson(dataObject(answer));
}

}  // namespace ostrel::api
