#pragma once

#include "engine_config_file.h"
#include "process_engine_host.h"

#include "http_client.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::sync {

// One running engine. The key is a secret.
struct EngineHandle {
    int port = 0;
    QString apiKey;
    QString deviceId;

    // http://127.0.0.1:<port> followed by the path (which may carry a query).
    QUrl rest(const QString &pathAndQuery) const;
    // "EngineHandle(port: ..., deviceId: ..., apiKey: <redacted>)"
    QString toString() const;
    bool operator==(const EngineHandle &) const = default;
};

// The readiness wait and the shutdown request.
struct SyncEngineTimings {
    std::chrono::milliseconds readyWithin = std::chrono::seconds(30);
    std::chrono::milliseconds pingTimeout = std::chrono::seconds(2);
    std::chrono::milliseconds pingEvery = std::chrono::milliseconds(300);
    std::chrono::milliseconds shutdownTimeout = std::chrono::seconds(5);
};

// The one engine of the run: identity, configuration, process and readiness.
class SyncEngine {
public:
    SyncEngine(std::shared_ptr<ProcessEngineHost> host, std::shared_ptr<api::HttpClient> http, SyncEngineTimings timings = {});

    // Starts the engine on the home with the relay (or loopback only) and waits until its REST
    // API answers. A start while the engine runs gives the running engine's handle and changes
    // nothing. An engine that ends before it answers (its port was taken) is started again on
    // another port, three starts at most. Throws EngineStateError, the configuration's errors,
    // the spawn error, or EngineTimeoutError "engine REST API did not come up" after ending the
    // process.
    QCoro::Task<EngineHandle> start(QString home, std::optional<RelaySettings> relay);
    // Asks the engine to shut down (failures ignored) and ends the process. Never fails.
    QCoro::Task<void> stop(std::optional<EngineHandle> handle);
    QCoro::Task<void> setBusy(bool busy);

    ProcessEngineHost &host() { return *host_; }

    // 32 random bytes, URL-safe base64 without padding: 43 characters.
    static QString makeApiKey();
    // A port the system gave a loopback listener, which is closed again.
    static int freeLoopbackPort();

private:
    QCoro::Task<bool> pingOnce(EngineHandle handle);

    std::shared_ptr<ProcessEngineHost> host_;
    std::shared_ptr<api::HttpClient> http_;
    SyncEngineTimings timings_;
    std::optional<EngineHandle> running_;
};

}  // namespace ostrel::sync
