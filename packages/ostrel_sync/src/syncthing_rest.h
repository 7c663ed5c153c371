#pragma once

#include "sync_engine.h"

#include "http_client.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::sync {

// The engine answered outside 2xx.
class SyncthingRestException : public std::runtime_error {
public:
    SyncthingRestException(QString method, QString path, int status, QString body);
    QString method;
    QString path;  // with its query, as sent
    int status;
    QString body;

    // "SyncthingRestException(GET /rest/... → 500: body)"
    QString toString() const;
};

// An answer of another shape than the call reads.
class SyncthingAnswerShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's loopback REST API: one exchange per call, with the key, 10 s and 16 MiB.
// Keeps no state between calls; several may be in flight.
class SyncthingRest {
public:
    using Json = nlohmann::json;

    SyncthingRest(EngineHandle handle, std::shared_ptr<api::HttpClient> http,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10), qint64 cap = 16 * 1024 * 1024);

    const EngineHandle &handle() const { return handle_; }

    // The decoded JSON of a 2xx answer, nothing for an empty one; SyncthingRestException otherwise.
    // A body that is not JSON throws nlohmann::json::parse_error; one with a number beyond a
    // double, SyncthingAnswerShapeError.
    QCoro::Task<std::optional<Json>> send(QByteArray method, QString path, std::optional<Json> body = {}) const;

    QCoro::Task<Json> status() const;       // GET /rest/system/status (an object)
    QCoro::Task<Json> connections() const;  // the object under "connections"
    QCoro::Task<Json> devices() const;      // a list of objects
    QCoro::Task<Json> folders() const;      // a list of objects
    QCoro::Task<Json> pendingDevices() const;  // an object; an empty answer gives {}
    // The file's object, nothing when the engine has not indexed it (404).
    QCoro::Task<std::optional<Json>> file(QString folderId, QString name) const;
    QCoro::Task<void> scan(QString folderId) const;

    // Ids hold only letters, digits and "-", so they go into the path as they are.
    QCoro::Task<void> putDevice(QString deviceId, Json device) const;
    QCoro::Task<void> deleteDevice(QString deviceId) const;
    QCoro::Task<void> putFolder(QString folderId, Json folder) const;
    QCoro::Task<void> deleteFolder(QString folderId) const;
    QCoro::Task<void> deletePendingDevice(QString deviceId) const;

private:
    EngineHandle handle_;
    std::shared_ptr<api::HttpClient> http_;
    std::chrono::milliseconds timeout_;
    qint64 cap_;
};

}  // namespace ostrel::sync
