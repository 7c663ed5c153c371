/*
 * Talks to the account's VPN and invoice endpoints and turns the answers into records. Requests
 * take one of two paths. The service, sublink and invoice calls go through sendAndRead(), which
 * sends, sorts out failures by status and parses the body off the calling thread; send() is the
 * same path with the whole JSON object as its result. The usage report, configuration and
 * subscription calls are handed to a separate VpnClient that shares the HTTP client, and its
 * errors pass through unchanged.
 */
#include "features/vpn/data/mobile_vpn_client.h"

#include <exceptions.h>
#include <util/in_background.h>
#include <util/record_read.h>

namespace ostrel::vpn {

namespace {

// Built at the first call and kept for the life of the program, so the reference stays valid.
// Every request made through the core in this file is a GET or a POST.
const api::RequestRules &rules()
{
    static const api::RequestRules rules{.headers = {}, .methods = {"GET", "POST"}};
    return rules;
}

// Text of 250 characters becomes 201: the first 200 and the ellipsis. Text of exactly 200 is left
// alone.
QString cut200(const QString &text)
{
    return text.size() > 200 ? text.left(200) + QStringLiteral("\u2026") : text;
}

struct StatusName {
    const char *title;
    const char *code;
};

// A null code means the status has no name of its own; problemForAnswer() then makes one from the
// number, such as "http_418".
StatusName statusName(int status)
{
    switch (status) {
    case 400: return {"Bad Request", "bad_request"};
    case 401: return {"Unauthorized", "unauthorized"};
    case 403: return {"Forbidden", "forbidden"};
    case 404: return {"Not Found", "not_found"};
    case 429: return {"Too Many Requests", "rate_limited"};
    case 500: return {"Internal Server Error", "internal"};
    case 502: return {"Bad Gateway", "bad_gateway"};
    case 503: return {"Service Unavailable", "unavailable"};
    default: return {"Error", nullptr};
    }
}

// The exception keeps the answer's own 2xx status, so a caller has to recognise it by its code and
// not by a status of 400 or more.
api::OstrelApiException malformed(int status, const QString &detail)
{
    api::Problem problem;
    problem.message = QStringLiteral("Malformed response");
    problem.status = status;
    problem.code = QStringLiteral("malformed_response");
    problem.detail = detail;
    return api::OstrelApiException(problem);
}

}  // namespace

// Members are initialised in the order they are declared, so the two copies are taken before core_
// moves the parameters away. Declaring core_ first would leave the copies with moved-from values.
MobileVpnClient::MobileVpnClient(QUrl baseOrigin, std::shared_ptr<api::HttpClient> client,
                                 std::chrono::milliseconds timeout)
    : baseOrigin_(baseOrigin), client_(client), core_(std::move(baseOrigin), std::move(client), timeout, rules())
{
}

std::shared_ptr<api::VpnClient> MobileVpnClient::vpnClient() const
{
    // Filled without a lock, so first use belongs on one thread.
    if (!vpnClient_) {
        QUrl base = baseOrigin_;
        QString path = base.path();
        // A base path of "/" becomes "/api" and "/v1/" becomes "/v1/api"; without the trimming the
        // slash would be doubled.
        while (path.endsWith(u'/'))
            path.chop(1);
        base.setPath(path + QStringLiteral("/api"));
        vpnClient_ = std::make_shared<api::VpnClient>(base, client_, std::chrono::seconds(30));
    }
    return vpnClient_;
}

api::Problem MobileVpnClient::problemForAnswer(const QString &url, const api::HttpAnswer &answer)
{
    const std::optional<Json> body = api::tryParseBody(answer);
    if (body && body->is_object()) {
        const Json *code = api::presentMember(*body, "code");
        const Json *status = api::presentMember(*body, "status");
        // Both members are checked first, so that some other JSON object, such as one with only an
        // "error" text, is not taken for a problem body.
        if (code && code->is_string() && status && status->is_number()) {
            try {
                return api::Problem::fromJson(*body);
            } catch (const api::JsonReadError &) {
                // a problem body of the wrong shape reads as the built one
            }
        }
    }
    QString snippet;
    // An "error" text is used whole, whereas any other body is cut, so that an HTML error page
    // does not fill the detail. A 503 with the body "down" gives the code "unavailable" and a
    // detail that ends in ": down".
    if (body && body->is_object() && api::textIfText(*body, "error"))
        snippet = *api::textIfText(*body, "error");
    else
        snippet = cut200(answer.text());
    const StatusName name = statusName(answer.status);
    api::Problem problem;
    problem.message = QString::fromLatin1(name.title);
    problem.status = answer.status;
    problem.code = name.code ? QString::fromLatin1(name.code) : QStringLiteral("http_%1").arg(answer.status);
    // The address and the snippet are appended after arg() has run. Passed through it, a "%1" or
    // "%20" in them could be taken for a placeholder.
    problem.detail = QStringLiteral("HTTP %1 from ").arg(answer.status) + url + QStringLiteral(": ") + snippet;
    return problem;
}

namespace {

// The answer object of a 2xx answer; an empty body reads as an empty object.
Json answerObject(const QString &address, const api::HttpAnswer &answer)
{
    // Lets calls whose success has no body, such as a 204, pass as an empty object instead of a
    // malformed answer.
    if (answer.body.trimmed().isEmpty())
        return Json::object();
    std::optional<Json> body = api::tryParseBody(answer);
    if (!body)
        throw malformed(answer.status, QStringLiteral("malformed response body from ") + address);
    if (!body->is_object())
        throw malformed(answer.status,
                        QStringLiteral("unexpected response shape from ") + address + QStringLiteral(": ") + api::jsonKindName(*body));
    // The explicit move is needed: returning the content of an optional would otherwise copy the
    // whole document.
    return std::move(*body);
}

}  // namespace

// Defined here and not in the header because only this file's methods use it. `read` gets the
// parsed object to consume, and its return type becomes the result of the task.
template <typename Read>
auto MobileVpnClient::sendAndRead(QByteArray method, QString path, QString accessToken, Read read) const
    -> QCoro::Task<std::invoke_result_t<Read &, Json &&>>
{
    // Paths start with a slash, so those at the end of the base are cut before the two are joined.
    QString base = baseOrigin_.toString();
    while (base.endsWith(u'/'))
        base.chop(1);
    const QString address = base + path;
    const QUrl url(address);
    api::HttpAnswer answer;
    // Only a transport failure is turned into MobileVpnException; anything else exchange() throws
    // leaves unchanged.
    std::optional<MobileVpnException> unanswered;
    try {
        answer = co_await core_.exchange(method, url, accessToken);
    } catch (const api::OstrelTransportException &e) {
        unanswered.emplace(e.message(), e.cause());
    }
    if (unanswered)
        throw *unanswered;
    // The status is judged before the body is read as an answer, so an error page that is not JSON
    // is reported by its status and not as malformed.
    if (!api::isSuccessStatus(answer.status))
        throw api::OstrelApiException(problemForAnswer(address, answer));
    // The closure owns the address, the answer and the reader and does not refer to this object.
    // Since it runs in the thread pool, a reader must not touch state that belongs to the calling
    // thread. What it throws reaches the caller through the await.
    auto reading = [address, answer = std::move(answer), read = std::move(read)]() mutable {
        return read(answerObject(address, answer));
    };
    co_return co_await api::inBackground(std::move(reading));
}

QCoro::Task<Json> MobileVpnClient::send(QByteArray method, QString path, QString accessToken) const
{
    auto whole = [](Json &&answer) { return std::move(answer); };
    co_return co_await sendAndRead(std::move(method), std::move(path), std::move(accessToken), whole);
}

QCoro::Task<QList<MobileService>> MobileVpnClient::listServices(QString accessToken) const
{
    const Json answer = co_await send("GET", QStringLiteral("/api/me/vpn"), accessToken);
    const Json *data = api::presentMember(answer, "data");
    // An account without a service object gives an empty list, not an error.
    if (!data || !data->is_object())
        co_return QList<MobileService>{};
    // Read and checked even where not kept: another kind than text fails the call.
    const auto planLabel = api::readText(*data, "plan_label");
    const auto plan = api::readText(*data, "plan");
    const auto periodEnd = api::readText(*data, "current_period_end");
    api::readText(*data, "started_at");
    // The first label that is not blank wins: a "plan_label" of spaces with the plan "pro" gives
    // "pro", and with neither it stays "VPN".
    QString label = QStringLiteral("VPN");
    if (planLabel && !planLabel->trimmed().isEmpty())
        label = planLabel->trimmed();
    else if (plan && !plan->trimmed().isEmpty())
        label = plan->trimmed();
    // At most one service is reported; its id 0 and the status "Active" are fixed here, not read
    // from the answer.
    co_return QList<MobileService>{MobileService{0, label, QStringLiteral("Active"), periodEnd}};
}

QCoro::Task<MobileSublink> MobileVpnClient::fetchSublink(QString accessToken, qint64 serviceId) const
{
    const Json answer =
        co_await send("GET", QStringLiteral("/api/me/vpn/sub?service_id=%1").arg(serviceId), accessToken);
    co_return MobileSublink::fromJson(answer);
}

QCoro::Task<QList<MobileInvoice>> MobileVpnClient::getInvoices(QString accessToken) const
{
    auto read = [](Json &&answer) {
        const Json *list = api::presentMember(answer, "data");
        if (!list)
            list = api::presentMember(answer, "invoices");
        // An answer without the list is no answer that there are none.
        if (!list)
            throw api::JsonReadError("invoices are missing");
        QList<MobileInvoice> invoices;
        if (!list->is_array())
            throw api::JsonReadError("invoices must be a list");
        // Items that are not objects are skipped, so a list of one invoice and a null gives one
        // record.
        for (const Json &item : *list) {
            if (item.is_object())
                invoices.append(MobileInvoice::fromJson(item));
        }
        return invoices;
    };
    co_return co_await sendAndRead("GET", QStringLiteral("/api/me/invoices"), accessToken, read);
}

QCoro::Task<> MobileVpnClient::emailInvoice(QString accessToken, qint64 invoiceId) const
{
    // The answer's content is dropped, but it still has to be empty or a JSON object: a 2xx with
    // plain text throws "malformed_response".
    co_await send("POST", QStringLiteral("/api/me/invoices/%1/email").arg(invoiceId), accessToken);
}

QCoro::Task<std::optional<QString>> MobileVpnClient::getInvoiceViewUrl(QString accessToken, qint64 invoiceId) const
{
    Json answer;
    bool notFound = false;
    try {
        answer = co_await send("GET", QStringLiteral("/api/me/invoices/%1/view").arg(invoiceId), accessToken);
    } catch (const api::OstrelApiException &e) {
        // Only a 404 means that there is no view. Other statuses still fail the call, so a server
        // error is not mistaken for a missing document.
        if (e.status() != 404)
            throw;
        notFound = true;
    }
    if (notFound)
        co_return std::nullopt;
    const Json *data = api::presentMember(answer, "data");
    const Json *url = data && data->is_object() ? api::presentMember(*data, "url") : nullptr;
    // The top-level "url" is tried only when "data" offers none. A "url" inside "data" that is not
    // text, or is empty, ends in no link without a second look.
    if (!url)
        url = api::presentMember(answer, "url");
    if (!url || !url->is_string() || url->get<std::string>().empty())
        co_return std::nullopt;
    co_return QString::fromStdString(url->get<std::string>());
}

QCoro::Task<> MobileVpnClient::reportUsage(QString accessToken, api::VpnUsageReport report) const
{
    // The local pointer keeps the client alive across the await, whatever happens to this object
    // meanwhile.
    auto client = vpnClient();
    co_await client->reportUsage(std::move(accessToken), std::move(report));
}

QCoro::Task<api::OstrelVpnConfig> MobileVpnClient::getVpnConfig(QString accessToken, QString subscriptionId) const
{
    auto client = vpnClient();
    co_return co_await client->getVpnConfig(std::move(accessToken), std::move(subscriptionId));
}

QCoro::Task<QList<api::OstrelVpnSubscription>> MobileVpnClient::listVpnSubscriptions(QString accessToken) const
{
    auto client = vpnClient();
    co_return co_await client->listVpnSubscriptions(std::move(accessToken));
}

}  // namespace ostrel::vpn
