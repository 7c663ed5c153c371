#include "sync_engine.h"

#include "bounded_send.h"
#include "util/in_background.h"
#include "core/platform/crypto_calls.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

#include <qcoro/qcorotimer.h>

#include <openssl/rand.h>

#include <array>

namespace ostrel::sync {

namespace {
constexpr qint64 kSmallAnswer = 64 * 1024;
// Starts of an engine that ends before it answers, each on a new port.
constexpr int kStartAttempts = 3;
}

QUrl EngineHandle::rest(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery));
}

QString EngineHandle::toString() const
{
    return QStringLiteral("EngineHandle(port: %1, deviceId: %2, apiKey: <redacted>)").arg(port).arg(deviceId);
}

SyncEngine::SyncEngine(std::shared_ptr<ProcessEngineHost> host, std::shared_ptr<api::HttpClient> http, SyncEngineTimings timings)
    : host_(std::move(host)), http_(std::move(http)), timings_(timings)
{
}

QString SyncEngine::makeApiKey()
{
    std::array<unsigned char, 32> bytes{};
    if (OSTREL_CRYPTO(RAND_bytes)(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for the engine key");
    const QByteArray raw(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

int SyncEngine::freeLoopbackPort()
{
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port: " + listener.errorString().toStdString());
    const int port = listener.serverPort();
    listener.close();
    return port;
}

QCoro::Task<bool> SyncEngine::pingOnce(EngineHandle handle)
{
    api::HttpRequest request;
    request.method = "GET";
    request.url = handle.rest(QStringLiteral("/rest/system/ping"));
    request.setHeader("X-API-Key", handle.apiKey.toUtf8());
    api::CapForStatus cap = [](int) { return kSmallAnswer; };
    try {
        auto sending = api::sendBounded(*http_, std::move(request), timings_.pingTimeout, std::move(cap));
        const auto answer = co_await std::move(sending);
        co_return answer.status == 200;
    } catch (const std::exception &) {
        co_return false;  // not up yet
    }
}

QCoro::Task<EngineHandle> SyncEngine::start(QString home, std::optional<RelaySettings> relay)
{
    if (host_->isRunning()) {
        // The held engine keeps its configuration: rewriting it under a running engine would
        // leave the file and the process disagreeing about port and key.
        if (running_)
            co_return *running_;
        co_await host_->stop();
    }
    running_.reset();
    QDir().mkpath(home);
    const QString deviceId = co_await host_->prepare(home);
    if (deviceId.size() != 63)
        throw EngineStateError("engine did not report a device ID");
    const EngineConfigFile config(home);
    const QDeadlineTimer deadline(timings_.readyWithin);
    for (int attempt = 1;; ++attempt) {
        EngineHandle handle{freeLoopbackPort(), makeApiKey(), deviceId};
        // In the thread pool: the file is read and written, and its password hash is a bcrypt.
        auto configuring = [config, apiKey = handle.apiKey, port = handle.port, relay] {
            config.applySafeDefaults(apiKey, port);
            config.applyNetwork(relay);
        };
        co_await api::inBackground(std::move(configuring));

        co_await host_->start(home);

        while (!deadline.hasExpired()) {
            const bool up = co_await pingOnce(handle);
            if (up) {
                running_ = handle;
                co_return handle;
            }
            if (!host_->isRunning())
                break;  // the process is gone: no answer will come
            co_await QCoro::sleepFor(timings_.pingEvery);
        }
        // The engine ends at once when its API port is taken, which another program can do
        // between the pick of the port and the engine's bind: it gets another port.
        if (host_->isRunning() || deadline.hasExpired() || attempt == kStartAttempts)
            break;
    }
    co_await stop(std::nullopt);
    throw EngineTimeoutError("engine REST API did not come up", timings_.readyWithin);
}

QCoro::Task<void> SyncEngine::stop(std::optional<EngineHandle> handle)
{
    if (handle) {
        api::HttpRequest request;
        request.method = "POST";
        request.url = handle->rest(QStringLiteral("/rest/system/shutdown"));
        request.setHeader("X-API-Key", handle->apiKey.toUtf8());
        api::CapForStatus cap = [](int) { return kSmallAnswer; };
        try {
            auto sending = api::sendBounded(*http_, std::move(request), timings_.shutdownTimeout, std::move(cap));
            co_await std::move(sending);
        } catch (const std::exception &) {
            // the process is ended below either way
        }
    }
    running_.reset();
    co_await host_->stop();
}

QCoro::Task<void> SyncEngine::setBusy(bool busy) { co_await host_->setBusy(busy); }

}  // namespace ostrel::sync
