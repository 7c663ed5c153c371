/*
 * Sends the phone line's HTTP requests and translates their failures into a few exception types.
 * endpoint() builds a URL below the configured base; send() and download() then check the feature
 * switch, set the headers and go through fetch(), which applies the size cap and the deadline.
 * send() decodes the answer as JSON, while download() streams a successful one into a part file
 * and moves it into place at the end. The methods change no member, so concurrent calls share just
 * the configuration and the HTTP client.
 */
#include "features/call/data/call_api_client.h"

#include <bounded_send.h>
#include <exceptions.h>
#include <util/in_background.h>

#include <ostrel/build_settings.h>

#include <QFile>
#include <QHostAddress>

#include <utility>

namespace ostrel::call {

namespace {

const QString kCall = QStringLiteral("Call");

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The result of the removal is ignored; in download() an old file that could not be removed makes
// the following rename fail.
void removeQuietly(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

}  // namespace

// https is accepted for any non-empty host; plain http needs both the build setting and a loopback
// host.
bool isAcceptableCallUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return build::kAllowLoopbackHosts && scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

CallApiClient::CallApiClient(QUrl callUrl, QString language, std::shared_ptr<api::HttpClient> http,
                             std::function<bool()> enabled, CallApiLimits limits)
    : callUrl_(std::move(callUrl)), language_(std::move(language)), http_(std::move(http)),
      enabled_(std::move(enabled)), limits_(limits)
{
}

// With the base path "/base//" and the path "/contacts" the result is
// "/base/api/call/v1/contacts". User info and fragment of the configured URL are not carried over.
QUrl CallApiClient::endpoint(const QString &path, const QueryItems &query) const
{
    QUrl url;
    url.setScheme(callUrl_.scheme());
    url.setHost(callUrl_.host());
    url.setPort(callUrl_.port());
    QString base = callUrl_.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The path has to arrive percent-encoded: strict mode takes it as it stands, so an escaped
    // slash inside an id does not split the segment.
    url.setPath(base + QStringLiteral("/api/call/v1") + path, QUrl::StrictMode);
    // A given query replaces the configured one instead of joining it. Encoding name and value
    // separately keeps a value such as "a&b" in one pair, as "a%26b".
    if (!query.isEmpty()) {
        QStringList pairs;
        for (const auto &[name, value] : query)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=')
                         + QString::fromLatin1(QUrl::toPercentEncoding(value)));
        url.setQuery(pairs.join(QLatin1Char('&')), QUrl::StrictMode);
    } else if (callUrl_.hasQuery()) {
        url.setQuery(callUrl_.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

// An empty enabled_ function counts as enabled. The 403 is raised locally, before any request goes
// out.
void CallApiClient::assertEnabled(bool allowCleanup) const
{
    if (allowCleanup)
        return;
    if (enabled_ && !enabled_())
        throw CallApiException(403, QStringLiteral("access.feature_disabled"));
}

// An oversized answer becomes a 502 whatever status the server sent. The handler for
// std::exception has to stay last, or it would also take the timeouts and report them as network
// errors.
QCoro::Task<api::BoundedResponse> CallApiClient::fetch(api::HttpRequest request, api::CapForStatus cap,
                                                       std::chrono::milliseconds deadline,
                                                       std::function<QString(int)> tooLargeCode,
                                                       api::SinkForStatus sinkFor) const
{
    std::shared_ptr<api::HttpClient> http = http_;
    try {
        co_return co_await api::sendBounded(*http, std::move(request), deadline, std::move(cap), std::move(sinkFor));
    } catch (const api::ResponseTooLargeException &tooLarge) {
        throw CallApiException(502, tooLargeCode(tooLarge.status));
    } catch (const api::HttpTimeoutError &) {
        throw api::OstrelTransportException(QStringLiteral("timeout contacting ") + kCall, std::current_exception());
    } catch (const CallDownloadFileError &) {
        // Passed on unchanged so that a full disk is not reported as a network error.
        throw;
    } catch (const std::exception &) {
        throw api::OstrelTransportException(QStringLiteral("network error contacting ") + kCall,
                                            std::current_exception());
    }
}

QCoro::Task<Json> CallApiClient::send(QByteArray method, QUrl url, std::optional<Json> body,
                                      std::optional<QString> token, CallAnswerShape shape) const
{
    // Deletions and the ending of a call still go out after the feature is switched off, so that
    // what was started can be closed.
    const bool cleanup = method == "DELETE" || url.path().endsWith(QLatin1String("/end"));
    assertEnabled(cleanup);

    api::HttpRequest request;
    request.method = method;
    request.url = url;
    request.setHeader("Accept", "application/json");
    request.setHeader("Accept-Language", language_.toUtf8());
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.body = QByteArray::fromStdString(body->dump());
    }
    if (token)
        request.setHeader("Authorization", "Bearer " + token->toUtf8());

    const qint64 cap = limits_.jsonBytes;
    auto capFor = [cap](int) { return cap; };
    auto fetching = fetch(std::move(request), std::move(capFor), limits_.jsonDeadline,
                          [](int) { return QStringLiteral("response_too_large"); });
    const api::BoundedResponse answer = co_await std::move(fetching);

    auto decode = [status = answer.status, bytes = answer.bytes, shape] { return decodeCallAnswer(status, bytes, shape); };
    co_return co_await api::inBackground(std::move(decode));
}

// Once the transfer has begun, a failure leaves neither the part file nor a file at filePath, even
// one from before. A refusal by the enabled check comes earlier and touches no file.
QCoro::Task<void> CallApiClient::download(QUrl url, QString filePath, QString token) const
{
    assertEnabled(false);

    api::HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.setHeader("Accept-Language", language_.toUtf8());
    request.setHeader("Authorization", "Bearer " + token.toUtf8());

    const QString partPath = filePath + QStringLiteral(".tmp");
    auto file = std::make_shared<QFile>(partPath);
    // The part file is opened only for a 2xx status, so the body of an error answer never reaches
    // the disk.
    auto sinkFor = [file](int status) -> api::ChunkSink {
        if (!isSuccess(status))
            return {};
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw CallDownloadFileError("cannot open the download file: " + file->errorString().toStdString());
        return [file](const QByteArray &chunk) {
            if (file->write(chunk) != chunk.size())
                throw CallDownloadFileError("cannot write the download file: " + file->errorString().toStdString());
        };
    };
    const qint64 jsonCap = limits_.jsonBytes;
    const qint64 audioCap = limits_.downloadBytes;
    auto cap = [jsonCap, audioCap](int status) { return isSuccess(status) ? audioCap : jsonCap; };
    auto tooLarge = [](int status) {
        return isSuccess(status) ? QStringLiteral("audio_too_large") : QStringLiteral("response_too_large");
    };

    std::exception_ptr failure;
    try {
        const api::BoundedResponse answer =
            co_await fetch(std::move(request), std::move(cap), limits_.downloadDeadline, std::move(tooLarge), sinkFor);
        if (file->isOpen()) {
            // Writes are buffered, so a disk error may show only here; the check keeps a truncated
            // file from being moved into place.
            if (!file->flush())
                throw CallDownloadFileError("cannot write the download file");
            file->close();
        }
        if (!isSuccess(answer.status))
            throw CallApiException(answer.status,
                                   answer.status == 404 ? QStringLiteral("no_audio")
                                                        : QStringLiteral("http_%1").arg(answer.status));
        // QFile::rename does not overwrite, so the old file has to go first.
        removeQuietly(filePath);
        if (!QFile::rename(partPath, filePath))
            throw CallDownloadFileError("cannot move the download into place");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (file->isOpen())
            file->close();
        removeQuietly(partPath);
        removeQuietly(filePath);
        std::rethrow_exception(failure);
    }
}

}  // namespace ostrel::call
