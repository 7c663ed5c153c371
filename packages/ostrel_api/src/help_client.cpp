#include "help_client.h"

#include "api_host_resolver.h"
#include "bounded_send.h"
#include "client_errors.h"


#include <QStringDecoder>

#include <limits>

namespace ostrel::api {

namespace {

// Strict UTF-8: malformed bytes fail instead of being replaced.
QByteArray checkedUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FormatError("the help answer is not valid UTF-8");
    Q_UNUSED(text);
    return bytes;
}

}  // namespace

QByteArray formEncoded(const QString &value)
{
    QByteArray encoded = QUrl::toPercentEncoding(value);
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

QCoro::Task<Json> HelpClient::fetchData(QUrl url) const
{
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    const CapForStatus noCap = [](int) { return std::numeric_limits<qint64>::max(); };
    auto sending = sendBounded(*m_client, std::move(request), m_timeout, noCap);
    const BoundedResponse response = co_await std::move(sending);
    if (response.status == 404)
        throw HelpNotFound();
    if (response.status != 200)
        throw HelpLoadFailed(QStringLiteral("HTTP %1").arg(response.status));
    const Json answer = Json::parse(checkedUtf8(response.bytes).toStdString());
    if (!answer.is_object())
        throw HelpLoadFailed(QStringLiteral("shape"));
    const auto data = answer.find("data");
    co_return data == answer.end() ? Json() : *data;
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
    const QString path = QStringLiteral("/api/help/articles/") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
    const QUrl url = address(path);
    const Json data = co_await fetchData(url);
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
