/*
 * Fetches help content as JSON and turns it into model objects. Each public call builds its URL
 * with address and awaits fetchData, which sends a size-bounded GET, turns a status other than 200
 * into an exception, parses the body through inBackground and hands back the "data" member. The
 * list calls are lenient: data that is no array gives an empty list, and items that are no objects
 * are dropped. The article and legal calls throw unless data is an object.
 */
#include "help_client.h"

#include "api_host_resolver.h"
#include "bounded_send.h"
#include "client_errors.h"
#include "util/json_parse.h"
#include "util/in_background.h"

#include <QByteArrayView>

namespace ostrel::api {

namespace {

// Strict UTF-8: malformed bytes fail instead of being replaced.
Json parseAnswer(const QByteArray &bytes)
{
    // FormatError is one of the types isUnreadableAnswer looks for, so bad bytes count as an
    // unreadable answer.
    if (!QByteArrayView(bytes).isValidUtf8())
        throw FormatError("the help answer is not valid UTF-8");
    return parseJson(bytes);
}

// The failure of an answer whose status is not 200.
[[noreturn]] void throwForStatus(int status)
{
    if (status == 404)
        throw HelpNotFound();
    throw HelpLoadFailed(QStringLiteral("HTTP %1").arg(status));
}

}  // namespace

QByteArray formEncoded(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value);
    // A typed plus sign is already "%2B" and a typed percent sign "%25" by now, so "%20" can only
    // stand for a blank: "a b+c" becomes "a%20b%2Bc", then "a+b%2Bc".
    encoded.replace("%20", "+");
    return encoded;
}

HelpClient::HelpClient(QUrl origin, std::shared_ptr<HttpClient> client, std::chrono::milliseconds timeout)
    : m_origin(std::move(origin)), m_client(std::move(client)), m_timeout(timeout)
{
}

QUrl HelpClient::address(const QString &path, const QList<QPair<QString, QString>> &query) const
{
    QString text = m_origin.toString(QUrl::FullyEncoded);
    // Paths start with "/", so a slash left on the origin would be doubled.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    QByteArray encoded = text.toUtf8() + path.toUtf8();
    if (!query.isEmpty()) {
        QByteArray pairs;
        for (const auto &[key, value] : query) {
            if (!pairs.isEmpty())
                pairs += '&';
            pairs += formEncoded(key) + '=' + formEncoded(value);
        }
        encoded += '?' + pairs;
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// Takes the URL by value so that it outlives the caller's expression while the task is suspended.
// The send works on a reference to the client, which must stay alive until the task ends.
QCoro::Task<Json> HelpClient::fetchData(QUrl url, qint64 answerCap) const
{
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    const CapForStatus cap = [answerCap](int status) { return status == 200 ? answerCap : kMaxErrorBytes; };
    // A 200 gets an empty sink, so its body arrives in response.bytes for parsing; other bodies
    // are dropped chunk by chunk.
    const SinkForStatus skipErrorPage = [](int status) {
        return status == 200 ? ChunkSink() : ChunkSink([](const QByteArray &) {});
    };
    std::optional<int> errorStatus;
    std::optional<BoundedResponse> received;
    try {
        auto sending = sendBounded(*m_client, std::move(request), m_timeout, cap, skipErrorPage);
        received = co_await std::move(sending);
    } catch (const ResponseTooLargeException &tooLarge) {
        // An error page past its cap still says what it is by its status.
        if (tooLarge.status == 200)
            throw;
        errorStatus = tooLarge.status;
    }
    if (errorStatus)
        throwForStatus(*errorStatus);
    // Always set here: the catch block either rethrew or set errorStatus, and throwForStatus does
    // not return.
    BoundedResponse &response = *received;
    // Other 2xx answers fail too: a 204 ends as "HTTP 204".
    if (response.status != 200)
        throwForStatus(response.status);
    // The bytes move into the closure, so the background work does not depend on this frame's
    // response.
    auto parse = [bytes = std::move(response.bytes)] { return parseAnswer(bytes); };
    Json answer = co_await inBackground(std::move(parse));
    if (!answer.is_object())
        throw HelpLoadFailed(QStringLiteral("shape"));
    const auto data = answer.find("data");
    // A missing "data" becomes a null Json, which the callers treat like data of the wrong type.
    co_return data == answer.end() ? Json() : Json(std::move(*data));
}

QCoro::Task<QList<HelpCategory>> HelpClient::categories() const
{
    const QUrl url = address(QStringLiteral("/api/help/categories"));
    const Json data = co_await fetchData(url);
    QList<HelpCategory> out;
    if (data.is_array()) {
        for (const Json &item : data) {
            if (item.is_object())
                out.append(HelpCategory::fromJson(item));
        }
    }
    co_return out;
}

QCoro::Task<QList<HelpArticleSummary>> HelpClient::search(QString query) const
{
    const QList<QPair<QString, QString>> parameters{qMakePair(QStringLiteral("q"), query)};
    const QUrl url = address(QStringLiteral("/api/help/search"), parameters);
    const Json data = co_await fetchData(url);
    QList<HelpArticleSummary> out;
    if (data.is_array()) {
        for (const Json &item : data) {
            if (item.is_object())
                out.append(HelpArticleSummary::fromJson(item));
        }
    }
    co_return out;
}

QCoro::Task<HelpArticle> HelpClient::article(QString slug) const
{
    // A slash in the slug is encoded too, so "a/b" stays one path segment, "a%2Fb".
    const QString path = QStringLiteral("/api/help/articles/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
    const QUrl url = address(path);
    const Json data = co_await fetchData(url, kMaxArticleBytes);
    if (!data.is_object())
        throw HelpLoadFailed(QStringLiteral("shape"));
    co_return HelpArticle::fromJson(data);
}

QCoro::Task<HelpLegalInfo> HelpClient::legal() const
{
    const QUrl url = address(QStringLiteral("/api/help/legal"));
    const Json data = co_await fetchData(url);
    if (!data.is_object())
        throw HelpLoadFailed(QStringLiteral("shape"));
    co_return HelpLegalInfo::fromJson(data);
}

}  // namespace ostrel::api
