#include "features/offline/data/offline_read_cache_client.h"

#include "features/offline/data/buffered_http_response.h"

#include "bounded_send.h"
#include "retrying_http_client.h"
#include "util/deadline.h"
#include "util/in_background.h"
#include "util/json_parse.h"

#include <QDebug>

namespace ostrel::offline {

namespace {

using api::HttpResponse;

// The whole body, or ResponseTooLargeException once it passes `cap`: nothing beyond the cap
// and one chunk is held. Holds the answer until the read ends, even when the caller stopped
// waiting.
QCoro::Task<QByteArray> readBody(std::shared_ptr<HttpResponse> response, qint64 cap)
{
    if (response->contentLength && *response->contentLength > cap) {
        response->cancel();
        throw api::ResponseTooLargeException(response->status, cap);
    }
    QByteArray all;
    while (auto chunk = co_await response->nextChunk()) {
        if (all.size() + chunk->size() > cap) {
            response->cancel();
            throw api::ResponseTooLargeException(response->status, cap);
        }
        all += *chunk;
    }
    co_return all;
}

// The text to store of a good answer: parsed once, the object trimmed and checked, in the
// thread pool. None when it is too large to keep, not a JSON object or of a shape the feature
// does not read.
std::optional<QString> snapshotText(const QString &key, const QByteArray &body, const OfflineReadCacheOptions &options)
{
    const auto fits = [&](qint64 utf8Bytes) {
        if (utf8Bytes <= options.maxSnapshotBytes)
            return true;
        qDebug().noquote() << "[offline] answer too large to keep for" << key;
        return false;
    };
    // Without a trim there is no need to parse a body that cannot fit.
    if (!options.trim && !fits(body.size()))
        return std::nullopt;
    api::Json document;
    try {
        document = api::parseJson(body);
    } catch (const std::exception &) {
        document = nullptr;
    }
    if (!document.is_object()) {
        qDebug().noquote() << "[offline] answer of an unexpected shape not kept for" << key;
        return std::nullopt;
    }
    QString text;
    if (options.trim) {
        options.trim(document);
        text = QString::fromStdString(document.dump());
    } else {
        text = QString::fromUtf8(body);
    }
    // A text has at least as many UTF-8 bytes as UTF-16 units.
    if (!fits(text.size()) || !fits(text.toUtf8().size()))
        return std::nullopt;
    if (options.storable && !options.storable(key, document)) {
        qDebug().noquote() << "[offline] answer of an unexpected shape not kept for" << key;
        return std::nullopt;
    }
    return text;
}

// Runs after the answer was handed back; a failure only costs the snapshot.
QCoro::Task<void> storeSnapshot(std::shared_ptr<OfflineSnapshotStore> store, QString feature, QString account,
                                QString key, QString text)
{
    try {
        co_await store->write(std::move(feature), std::move(account), std::move(key), std::move(text));
    } catch (const std::exception &error) {
        qDebug().noquote() << "[offline] storing a snapshot failed:" << error.what();
    }
}

QString stripTrailingSlashes(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

}  // namespace

OfflineReadCacheClient::OfflineReadCacheClient(std::shared_ptr<api::HttpClient> inner, QString feature,
                                               FreshHook onFresh, ServedHook onServed,
                                               std::shared_ptr<OfflineSnapshotStore> store,
                                               OfflineAccountId accountId, OfflineReadCacheOptions options)
    : inner_(std::move(inner)),
      feature_(std::move(feature)),
      onFresh_(std::move(onFresh)),
      onServed_(std::move(onServed)),
      store_(std::move(store)),
      accountId_(std::move(accountId)),
      options_(std::move(options))
{
}

std::optional<QString> OfflineReadCacheClient::keyFor(const api::HttpRequest &request) const
{
    if (request.method != "GET")
        return std::nullopt;
    if (options_.keyFor) {
        if (auto key = options_.keyFor(request.url))
            return key;
    }
    const QString path = stripTrailingSlashes(request.url.path());
    for (const QString &suffix : options_.pathSuffixes) {
        if (!path.endsWith(suffix))
            continue;
        // Pages and filters of one path are different answers.
        if (request.url.hasQuery())
            return suffix + QLatin1Char('?') + request.url.query(QUrl::FullyEncoded);
        return suffix;
    }
    return std::nullopt;
}

QCoro::Task<std::unique_ptr<api::HttpResponse>> OfflineReadCacheClient::send(api::HttpRequest request)
{
    const auto key = keyFor(request);
    if (!key)
        co_return co_await inner_->send(std::move(request));

    const auto account = accountId_ ? accountId_() : std::nullopt;
    const auto limit = options_.timeout;

    std::shared_ptr<HttpResponse> response;
    QByteArray body;
    std::exception_ptr failure;
    std::exception_ptr tooLarge;
    try {
        api::ChainedAbortSignal abort(request.abortSignal);
        api::HttpRequest attempt = request;
        attempt.abortSignal = abort.signal();

        // A head that comes after the time-out is released at once. The lambda stays out of
        // the co_await expression: g++ 12 may destroy such temporaries twice there.
        std::function<void(std::unique_ptr<HttpResponse>)> releaseLate = [](std::unique_ptr<HttpResponse> late) {
            late->cancel();
        };
        api::Deadline headTimer(limit);
        auto head = co_await headTimer.race(inner_->send(std::move(attempt)), std::move(releaseLate));
        if (!head) {
            abort.signal()->abort();
            throw api::HttpTimeoutError(api::answerHeadTimeoutMessage(limit).toStdString(), limit);
        }
        response = std::move(*head);

        api::Deadline bodyTimer(limit);
        auto all = co_await bodyTimer.race(readBody(response, options_.maxBodyBytes));
        if (!all) {
            response->cancel();
            throw api::HttpTimeoutError(api::answerNotCompleteMessage(limit).toStdString(), limit);
        }
        body = std::move(*all);
    } catch (const api::ResponseTooLargeException &) {
        // An answer, if a useless one: the server is there, so the old data is not served.
        tooLarge = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }

    if (tooLarge) {
        if (onFresh_)
            onFresh_();
        std::rethrow_exception(tooLarge);
    }

    if (failure) {
        std::optional<OfflineSnapshot> snapshot;
        if (account) {
            try {
                snapshot = co_await store_->read(feature_, *account, *key);
            } catch (const std::exception &) {
                snapshot.reset();
            }
        }
        if (!snapshot)
            std::rethrow_exception(failure);
        if (onServed_)
            onServed_(snapshot->savedAt);
        co_return std::make_unique<BufferedHttpResponse>(
            200, api::HttpHeaders{{"content-type", "application/json; charset=utf-8"}}, snapshot->body.toUtf8(),
            request.url);
    }

    if (onFresh_)
        onFresh_();
    // A snapshot that is too large or of the wrong shape is dropped, and the stored one stays.
    // Its text is made before the answer is handed on, so that a read that follows finds it.
    if (response->status >= 200 && response->status <= 299 && account && !body.isEmpty()) {
        std::optional<QString> text;
        try {
            auto making = [key = *key, body, options = options_] { return snapshotText(key, body, options); };
            text = co_await api::inBackground(std::move(making));
        } catch (const std::exception &error) {
            qDebug().noquote() << "[offline] storing a snapshot failed:" << error.what();
        }
        if (text)
            storeSnapshot(store_, feature_, *account, *key, std::move(*text));
    }
    const QUrl answered = response->url.isEmpty() ? request.url : response->url;
    co_return std::make_unique<BufferedHttpResponse>(response->status, response->headers, std::move(body), answered);
}

void OfflineReadCacheClient::close() { inner_->close(); }

}  // namespace ostrel::offline
