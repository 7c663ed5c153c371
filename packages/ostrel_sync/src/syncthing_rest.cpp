/*
 * Turns calls to the engine's REST API into JSON values or exceptions. Every named call goes
 * through send, which adds the key, bounds time and size, rejects a status outside 2xx and parses
 * the body in the thread pool. The reading calls then check the outer shape of the value, so that
 * PeerSync and TransferFolders can walk through it directly. The calls that change something wait
 * for the engine's answer and drop its content.
 */
#include "syncthing_rest.h"

#include "sync_query.h"

#include "bounded_send.h"
#include "util/in_background.h"

namespace ostrel::sync {

namespace {

std::string shapeMessage(const char *call) { return std::string("unexpected answer shape from ") + call; }

// One element that is no object rejects the whole list, so callers can look up keys in each
// element without a check of their own. An empty list passes.
bool isListOfObjects(const nlohmann::json &value)
{
    if (!value.is_array())
        return false;
    for (const auto &element : value)
        if (!element.is_object())
            return false;
    return true;
}

}  // namespace

// The base class is built before the members, so the message still reads the arguments before they
// are moved from.
SyncthingRestException::SyncthingRestException(QString method_, QString path_, int status_, QString body_)
    : std::runtime_error(QStringLiteral("SyncthingRestException(%1 %2 \u2192 %3: %4)")
                             .arg(method_, path_)
                             .arg(status_)
                             .arg(body_)
                             .toStdString()),
      method(std::move(method_)), path(std::move(path_)), status(status_), body(std::move(body_))
{
}

QString SyncthingRestException::toString() const { return QString::fromStdString(what()); }

SyncthingRest::SyncthingRest(EngineHandle handle, std::shared_ptr<api::HttpClient> http,
                             std::chrono::milliseconds timeout, qint64 cap)
    : handle_(std::move(handle)), http_(std::move(http)), timeout_(timeout), cap_(cap)
{
}

// The task holds no share of this object, so the caller has to keep it alive until the task ends,
// as ensure and apply do with their shared_ptr.
QCoro::Task<std::optional<SyncthingRest::Json>> SyncthingRest::send(QByteArray method, QString path,
                                                                    std::optional<Json> body) const
{
    api::HttpRequest request;
    request.method = method;
    request.url = handle_.rest(path);
    request.setHeader("X-API-Key", handle_.apiKey.toUtf8());
    request.setHeader("Content-Type", "application/json");
    if (body)
        request.body = QByteArray::fromStdString(body->dump());
    // Copied, so that the callback does not depend on this object. The same limit holds for every
    // status, error answers included.
    const qint64 cap = cap_;
    api::CapForStatus capFor = [cap](int) { return cap; };
    auto sending = api::sendBounded(*http_, std::move(request), timeout_, std::move(capFor));
    const api::BoundedResponse answer = co_await std::move(sending);
    // Checked before the empty body: an empty 204 gives nothing, while an empty 500 still throws.
    if (answer.status < 200 || answer.status > 299)
        throw SyncthingRestException(QString::fromLatin1(method), path, answer.status, answer.body());
    if (answer.bytes.isEmpty())
        co_return std::nullopt;
    // Parsed in the thread pool: the engine is asked every tick, and its lists grow with the peers.
    auto parsing = [bytes = answer.bytes, method, path]() -> Json {
        try {
            return Json::parse(bytes.cbegin(), bytes.cend());
        } catch (const nlohmann::json::out_of_range &) {
            // A number beyond a double: the JSON is well formed, its shape is not what we read.
            throw SyncthingAnswerShapeError("a number out of range in the answer to " + method.toStdString() + " "
                                            + path.toStdString());
        }
    };
    co_return co_await api::inBackground(std::move(parsing));
}

QCoro::Task<SyncthingRest::Json> SyncthingRest::status() const
{
    auto call = send("GET", QStringLiteral("/rest/system/status"));
    auto value = co_await std::move(call);
    if (!value || !value->is_object())
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/system/status"));
    co_return std::move(*value);
}

QCoro::Task<SyncthingRest::Json> SyncthingRest::connections() const
{
    auto call = send("GET", QStringLiteral("/rest/system/connections"));
    auto value = co_await std::move(call);
    // The contains test has to come before operator[], which would insert a missing key as null in
    // this mutable object.
    if (!value || !value->is_object() || !value->contains("connections") || !(*value)["connections"].is_object())
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/system/connections"));
    co_return std::move((*value)["connections"]);
}

QCoro::Task<SyncthingRest::Json> SyncthingRest::devices() const
{
    auto call = send("GET", QStringLiteral("/rest/config/devices"));
    auto value = co_await std::move(call);
    if (!value || !isListOfObjects(*value))
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/config/devices"));
    co_return std::move(*value);
}

QCoro::Task<SyncthingRest::Json> SyncthingRest::folders() const
{
    auto call = send("GET", QStringLiteral("/rest/config/folders"));
    auto value = co_await std::move(call);
    if (!value || !isListOfObjects(*value))
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/config/folders"));
    co_return std::move(*value);
}

QCoro::Task<SyncthingRest::Json> SyncthingRest::pendingDevices() const
{
    auto call = send("GET", QStringLiteral("/rest/cluster/pending/devices"));
    auto value = co_await std::move(call);
    // Unlike in the other reading calls, an empty answer is no error here: it means nothing is
    // pending, and the loop over it in PeerSync::apply does not run.
    if (!value)
        co_return Json::object();
    if (!value->is_object())
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/cluster/pending/devices"));
    co_return std::move(*value);
}

QCoro::Task<std::optional<SyncthingRest::Json>> SyncthingRest::file(QString folderId, QString name) const
{
    // Both values are encoded, or a "&" in a file name would end the parameter: "a b&c.txt" is
    // sent as "a+b%26c.txt".
    const QString path = QStringLiteral("/rest/db/file?folder=") + encodeQueryValue(folderId)
        + QStringLiteral("&file=") + encodeQueryValue(name);
    std::optional<Json> value;
    try {
        auto call = send("GET", path);
        value = co_await std::move(call);
    } catch (const SyncthingRestException &e) {
        // Only 404 means that the file is not indexed. Other statuses go on to the caller, so that
        // a failing engine is not mistaken for a missing file.
        if (e.status == 404)
            co_return std::nullopt;
        throw;
    }
    if (!value || !value->is_object())
        throw SyncthingAnswerShapeError(shapeMessage("GET /rest/db/file"));
    co_return value;
}

// The answer's content is not used, but send still parses a body that is not empty, so a 2xx
// answer that is no JSON throws here too. The same goes for the put and delete calls below.
QCoro::Task<void> SyncthingRest::scan(QString folderId) const
{
    auto call = send("POST", QStringLiteral("/rest/db/scan?folder=") + encodeQueryValue(folderId));
    co_await std::move(call);
}

QCoro::Task<void> SyncthingRest::putDevice(QString deviceId, Json device) const
{
    auto call = send("PUT", QStringLiteral("/rest/config/devices/") + deviceId, std::move(device));
    co_await std::move(call);
}

QCoro::Task<void> SyncthingRest::deleteDevice(QString deviceId) const
{
    auto call = send("DELETE", QStringLiteral("/rest/config/devices/") + deviceId);
    co_await std::move(call);
}

QCoro::Task<void> SyncthingRest::putFolder(QString folderId, Json folder) const
{
    auto call = send("PUT", QStringLiteral("/rest/config/folders/") + folderId, std::move(folder));
    co_await std::move(call);
}

QCoro::Task<void> SyncthingRest::deleteFolder(QString folderId) const
{
    auto call = send("DELETE", QStringLiteral("/rest/config/folders/") + folderId);
    co_await std::move(call);
}

// The id travels in the query here, not in the path as in deleteDevice, and is therefore encoded.
QCoro::Task<void> SyncthingRest::deletePendingDevice(QString deviceId) const
{
    auto call = send("DELETE", QStringLiteral("/rest/cluster/pending/devices?device=") + encodeQueryValue(deviceId));
    co_await std::move(call);
}

}  // namespace ostrel::sync
