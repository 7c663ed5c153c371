/*
 * Talks to the drive's API and moves file bytes to and from the addresses it hands out. API calls
 * go through sendAndRead(), which uses apiClient_ with the access token and parses in the thread
 * pool; transfers use transferClient_ without the token. A transfer takes two steps: uploadUrl()
 * or downloadUrl() gets a ticket, then uploadBytes() or downloadBytes() carries the bytes. Both
 * routes pass through bounded(), which applies deadline and size cap and gives sending failures
 * one exception type.
 */
#include "drive_client.h"

#include "api_call.h"
#include "client_errors.h"
#include "exceptions.h"
#include "drive_problem.h"
#include "util/format_read.h"
#include "util/json_parse.h"
#include "util/in_background.h"
#include "util/reading_modes.h"

#include <ostrel/build_settings.h>

#include <QHostAddress>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace ostrel::api {

namespace {

// One exchange read whole under `deadline` and the cap for its status, failures named by
// `label` ("contacting", "uploading", "downloading") and the request's host.
QCoro::Task<BoundedResponse> bounded(HttpClient &client, HttpRequest request, std::chrono::milliseconds deadline,
                                     CapForStatus cap, QString label)
{
    // Copied before the request is moved into sendBounded, because the handlers below still need
    // it.
    const QString host = request.url.host();
    try {
        BoundedResponse response = co_await sendBounded(client, std::move(request), deadline, std::move(cap));
        co_return response;
    } catch (const HttpTimeoutError &error) {
        // Only our own deadline is a time-out; a shorter one below us is a network failure.
        const bool ours = error.limit == deadline && QString::fromUtf8(error.what()) == answerNotCompleteMessage(deadline);
        // Both the limit and the message have to match, as a lower layer may use the same
        // duration. With a deadline of 30 s, an error whose limit is 10 s ends as "network error
        // contacting <host>".
        if (ours)
            throw OstrelTransportException(QStringLiteral("timeout ") + label + QLatin1Char(' ') + host,
                                           std::current_exception());
        throw OstrelTransportException(QStringLiteral("network error ") + label + QLatin1Char(' ') + host,
                                       std::current_exception());
    } catch (const ResponseTooLargeException &) {
        // The text names only the step; status and cap are found in the attached cause.
        throw OstrelTransportException(QStringLiteral("response too large ") + label, std::current_exception());
    } catch (...) {
        // Also catches what does not derive from std::exception, so whatever fails inside the try
        // leaves as OstrelTransportException.
        throw OstrelTransportException(QStringLiteral("network error ") + label + QLatin1Char(' ') + host,
                                       std::current_exception());
    }
}

// Judges the text of the host without a name lookup: "localhost" and literal loopback addresses
// count, another name that merely resolves to one does not. setAddress() returns false for text
// that is not a literal address.
bool isLoopback(const QUrl &url)
{
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Transfer addresses come from the server: https only, and loopback http where this build
// talks to a local back end.
QUrl transferAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool https = scheme == QLatin1String("https") && !url.host().isEmpty();
    // In a build without kAllowLoopbackHosts this is false for any address, which leaves https as
    // the only way.
    const bool localHttp = build::kAllowLoopbackHosts && scheme == QLatin1String("http") && isLoopback(url);
    if (!url.isValid() || !(https || localHttp))
        throw FormatError("the transfer address is not an https address");
    return url;
}

// The upload method comes from the server too: one HTTP token ("POST", "PUT"), so that it
// cannot reshape the request line.
QByteArray transferMethod(const QString &method)
{
    static const QByteArray extra = "!#$%&'*+-.^_`|~";
    const QByteArray bytes = method.toLatin1();
    // toLatin1() may drop a character outside Latin-1 or replace it with '?'. The length
    // comparison catches the first case, and the second fails because '?' is not a token
    // character. A text such as "PUT /x" fails at the space.
    const bool token = !bytes.isEmpty() && method.size() == bytes.size()
                       && std::all_of(bytes.begin(), bytes.end(), [](char c) {
                              // The cast is needed because std::isalnum is undefined for negative
                              // values, which a plain char above 127 can have.
                              return std::isalnum(static_cast<unsigned char>(c)) || extra.contains(c);
                          });
    if (!token)
        throw FormatError("the upload method is not an HTTP method");
    return bytes.toUpper();
}

// A quoted form-data parameter: quotes and line breaks encoded as browsers do.
QByteArray quotedParameter(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    // A bare quote would end the parameter early and a line break would start a new header line.
    // The name a"b.txt becomes "a%22b.txt".
    bytes.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// Fills in the request's body and Content-Type for a form with a single file part. The whole form
// is built in memory, so the file's bytes are held a second time while it is sent.
void multipartBody(HttpRequest &request, const QString &field, const QByteArray &bytes, const QString &fileName)
{
    // The bytes are not searched for the boundary; a random UUID makes a chance match practically
    // impossible.
    const QByteArray boundary = "ostrel-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QByteArray body;
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=" + quotedParameter(field) + "; filename=" + quotedParameter(fileName)
            + "\r\n";
    // The second line break is the empty line that ends the part's headers; without it the file's
    // bytes would be read as headers.
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += bytes;
    // The line break before the boundary belongs to the delimiter and not to the file, and the two
    // closing dashes mark the end of the form.
    body += "\r\n--" + boundary + "--\r\n";
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.body = std::move(body);
}

// The body as UTF-8, malformed sequences replaced; valid bytes as they stand.
QByteArray replacedUtf8(const QByteArray &bytes)
{
    // The JSON parser rejects malformed UTF-8, so one bad byte in a name would otherwise make the
    // whole answer unreadable.
    return QByteArrayView(bytes).isValidUtf8() ? bytes : QString::fromUtf8(bytes).toUtf8();
}

// The caps of an answer of the drive's API or of an upload: the client's own for an answer, as
// a folder of many thousand files comes whole (the browse call has no paging), and the
// request core's for a problem, never above the client's own.
CapForStatus answerCaps(qint64 ceiling)
{
    const qint64 answer = ceiling;
    const qint64 problem = std::min(ceiling, BodyCaps{}.other);
    // The caps are captured by value, since the returned function is called after this one has
    // ended.
    return [answer, problem](int status) { return isSuccessStatus(status) ? answer : problem; };
}

// The answer object of an API answer, or its failure. Runs in the thread pool, so it owns
// everything it reads.
Json readApiAnswer(int status, const QByteArray &bytes, const QString &address)
{
    const QByteArray text = replacedUtf8(bytes);
    if (!isSuccessStatus(status))
        throw OstrelApiException(problemFromUtf8Body(status, text));
    // An empty 2xx body counts as {}, which suits calls such as deleteVolume() that read nothing
    // from the answer.
    Json answer = Json::object();
    if (!text.isEmpty()) {
        try {
            answer = parseJson(text);
        } catch (const Json::parse_error &) {
            throw OstrelTransportException(QStringLiteral("malformed body from ") + address, std::current_exception());
        }
        // Valid JSON of another kind, such as [] or 5, is also treated as {}; the reader of the
        // answer then finds no members.
        if (!answer.is_object())
            answer = Json::object();
    }
    // A 2xx status is not enough: 200 with {"ok": false} is thrown as an API problem. A missing
    // "ok", or one that is not a boolean, passes.
    if (const auto ok = answer.find("ok"); ok != answer.end() && ok->is_boolean() && !ok->get<bool>())
        throw OstrelApiException(problemFromUtf8Body(status, text));
    return answer;
}

// The folder `requested` of a listing answer: the files and folders "meta" names, else the
// files whose path is that folder.
DriveListing listingOf(const Json &answer, const QString &requested)
{
    DriveListing listing;
    QList<DriveFile> files = objectItems<DriveFile>(answer, "data");
    const Json *meta = presentMember(answer, "meta");
    if (meta && meta->is_object()) {
        // The server's own path wins over the requested one, which is used only when "meta" gives
        // none.
        listing.path = format::text(*meta, "path").value_or(normalizeDrivePath(requested));
        if (const Json *directories = presentMember(*meta, "directories"); directories && directories->is_array()) {
            for (const Json &directory : *directories)
                listing.directories.append(jsonText(directory));
        }
        listing.files = std::move(files);
        return listing;
    }
    listing.path = normalizeDrivePath(requested);
    // Without "meta" the answer may hold files of other folders, so they are filtered. A request
    // for "docs" becomes "/docs/"; a file with path "/docs" matches and one with "/docs/a" does
    // not. The list of directories stays empty here.
    for (const DriveFile &file : files) {
        if (normalizeDrivePath(file.path) == listing.path)
            listing.files.append(file);
    }
    return listing;
}

UploadResult readUploadAnswer(int status, const QByteArray &bytes)
{
    const QByteArray text = replacedUtf8(bytes);
    if (!isSuccessStatus(status))
        throw OstrelApiException(problemFromUtf8Body(status, text));
    // The 2xx status alone decides that the upload succeeded. A body that is not JSON, or has no
    // "data" object, gives a default UploadResult instead of an error.
    const std::optional<Json> answer = parseJsonOrNone(text);
    if (!answer || !answer->is_object())
        return UploadResult{};
    const Json *data = presentMember(*answer, "data");
    if (!data || !data->is_object())
        return UploadResult{};
    return UploadResult::fromJson(*data);
}

}  // namespace

// Gives a folder path one spelling, so that two of them can be compared as text: "a//b" and
// "/a/b/" both become "/a/b/", and an empty path becomes "/". Pieces such as ".." are kept as they
// are.
QString normalizeDrivePath(const QString &path)
{
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return QStringLiteral("/");
    return QLatin1Char('/') + pieces.join(QLatin1Char('/')) + QLatin1Char('/');
}

const RequestRules &DriveClient::rules()
{
    // sendAndRead() tests its method against this list. Uploads do not pass there and take their
    // method from the ticket, so PUT works for them without being listed.
    static const RequestRules rules{
        .headers = {},
        .methods = {"GET", "POST", "DELETE"},
        .error = ErrorRule::Drive,
        .guardedProblem = false,
    };
    return rules;
}

// core_ copies apiClient before apiClient_ moves it. That order holds only while the class
// declares core_ ahead of apiClient_, as the declarations and not this list decide it.
DriveClient::DriveClient(QUrl base, std::shared_ptr<HttpClient> apiClient, std::shared_ptr<HttpClient> transferClient,
                         std::chrono::milliseconds timeout, std::chrono::milliseconds transferTimeout,
                         qint64 maxErrorBytes, qint64 maxDownloadBytes)
    : core_(std::move(base), apiClient, timeout, rules()),
      apiClient_(std::move(apiClient)),
      transferClient_(std::move(transferClient)),
      timeout_(timeout),
      transferTimeout_(transferTimeout),
      maxErrorBytes_(maxErrorBytes),
      maxDownloadBytes_(maxDownloadBytes)
{
}

// The common path of the API calls: checks the method, builds the request, awaits it through
// bounded(), then parses the answer and applies read in the thread pool. The task's result type is
// whatever read returns. As read runs on another thread, it must own what it captures.
template <typename Read>
auto DriveClient::sendAndRead(QByteArray method, QUrl url, QString accessToken, Read read,
                              std::optional<Json> body) const -> QCoro::Task<std::invoke_result_t<Read &, Json &&>>
{
    // Tested here because the request is put together by hand and does not go through core_.send.
    if (!rules().methods.contains(method))
        throw std::invalid_argument("unsupported method: " + method.toStdString());
    HttpRequest request;
    request.method = method;
    request.url = url;
    request.headers = core_.headers(accessToken, body.has_value());
    if (body)
        request.body = QByteArray::fromStdString(body->dump());

    const BoundedResponse response = co_await bounded(*apiClient_, std::move(request), timeout_,
                                                      answerCaps(maxErrorBytes_), QStringLiteral("contacting"));
    // The captures are copies, so the job does not depend on this frame's variables. timeout_
    // bounds the exchange only, not the parsing done here.
    auto reading = [status = response.status, bytes = response.bytes, address = addressText(url),
                    read = std::move(read)]() mutable { return read(readApiAnswer(status, bytes, address)); };
    co_return co_await inBackground(std::move(reading));
}

QCoro::Task<Json> DriveClient::send(QByteArray method, QUrl url, QString accessToken, std::optional<Json> body) const
{
    // Returns by value, so the answer is moved out of the temporary it arrives in. The lambda is
    // named ahead of the co_await because g++ 12 may destroy a lambda temporary twice there.
    auto whole = [](Json &&answer) { return std::move(answer); };
    co_return co_await sendAndRead(std::move(method), std::move(url), std::move(accessToken), whole, std::move(body));
}

QCoro::Task<QList<Volume>> DriveClient::volumes(QString accessToken) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/volumes"));
    // The records are built in the thread pool along with the parsing, whereas calls that use
    // send() build theirs after the co_await.
    auto read = [](Json &&answer) { return requiredObjectItems<Volume>(answer, "data"); };
    co_return co_await sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<Volume> DriveClient::createVolume(QString accessToken, QString name, qint64 quotaBytes) const
{
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["quota_bytes"] = quotaBytes;
    body["kind"] = "managed";
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/volumes"));
    const Json answer = co_await send("POST", url, accessToken, std::move(body));
    co_return Volume::fromJson(format::requiredData(answer));
}

QCoro::Task<> DriveClient::deleteVolume(QString accessToken, qint64 volumeId) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/volumes/") + QString::number(volumeId));
    co_await send("DELETE", url, accessToken);
}

QCoro::Task<DriveListing> DriveClient::browse(QString accessToken, QString path, qint64 volumeId) const
{
    // The query and the filter in listingOf() have to name the same folder, so an empty path is
    // settled once, before both.
    const QString requested = path.isEmpty() ? QStringLiteral("/") : path;
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/files"),
                                    {{QStringLiteral("volume_id"), QString::number(volumeId)},
                                     {QStringLiteral("path"), requested}});
    auto read = [requested](Json &&answer) { return listingOf(answer, requested); };
    co_return co_await sendAndRead("GET", url, accessToken, read);
}

QCoro::Task<UploadTicket> DriveClient::uploadUrl(QString accessToken, QString path, qint64 volumeId) const
{
    Json body = Json::object();
    body["volume_id"] = volumeId;
    if (!path.isEmpty())
        body["path"] = path.toStdString();
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/files/upload-url"));
    const Json answer = co_await send("POST", url, accessToken, std::move(body));
    co_return UploadTicket::fromJson(format::requiredData(answer));
}

QCoro::Task<UploadResult> DriveClient::uploadBytes(UploadTicket ticket, QByteArray bytes, QString fileName) const
{
    HttpRequest request;
    request.method = transferMethod(ticket.method);
    // StrictMode makes a malformed address invalid instead of repairing it, and transferAddress()
    // then refuses it. Both checks throw before any byte is sent.
    request.url = transferAddress(QUrl(ticket.uploadUrl, QUrl::StrictMode));
    // No Authorization header is set: the address may belong to another host, and the ticket is
    // all that the upload needs from the API.
    request.setHeader("Accept", "application/json");
    multipartBody(request, ticket.field, bytes, fileName);

    // The caps limit the answer that is read back, not the size of the upload.
    const BoundedResponse response = co_await bounded(*transferClient_, std::move(request), transferTimeout_,
                                                      answerCaps(maxErrorBytes_), QStringLiteral("uploading"));
    auto read = [status = response.status, bytes = response.bytes] { return readUploadAnswer(status, bytes); };
    co_return co_await inBackground(std::move(read));
}

QCoro::Task<DownloadTicket> DriveClient::downloadUrl(QString accessToken, qint64 fileId) const
{
    const QUrl url =
        core_.endpoint(QStringLiteral("/me/drive/files/") + QString::number(fileId) + QStringLiteral("/download-url"));
    const Json answer = co_await send("GET", url, accessToken);
    co_return DownloadTicket::fromJson(format::requiredData(answer));
}

QCoro::Task<QByteArray> DriveClient::downloadBytes(QUrl address) const
{
    HttpRequest request;
    request.method = "GET";
    request.url = transferAddress(address);
    request.setHeader("Accept", "application/json");

    const qint64 fileCap = maxDownloadBytes_;
    const qint64 errorCap = std::min(maxErrorBytes_, BodyCaps{}.other);
    // A file may be as large as maxDownloadBytes_, an error body only errorCap. A 404 answer above
    // errorCap therefore ends as "response too large downloading" and not as an API problem.
    CapForStatus capForStatus = [fileCap, errorCap](int status) { return isSuccessStatus(status) ? fileCap : errorCap; };
    BoundedResponse response = co_await bounded(*transferClient_, std::move(request), transferTimeout_,
                                                std::move(capForStatus), QStringLiteral("downloading"));
    if (!isSuccessStatus(response.status))
        throw OstrelApiException(problemFromUtf8Body(response.status, replacedUtf8(response.bytes)));
    co_return std::move(response.bytes);
}

QCoro::Task<std::optional<VolumeUsage>> DriveClient::deleteFile(QString accessToken, qint64 fileId) const
{
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/files/") + QString::number(fileId));
    const Json answer = co_await send("DELETE", url, accessToken);
    const Json *data = presentMember(answer, "data");
    // The deletion has already succeeded at this point, so missing usage figures give nullopt and
    // not an error.
    if (!data || !data->is_object())
        co_return std::nullopt;
    const Json *volume = presentMember(*data, "volume");
    if (!volume || !volume->is_object())
        co_return std::nullopt;
    co_return VolumeUsage::fromJson(*volume);
}

QCoro::Task<ShareResult> DriveClient::createShare(QString accessToken, qint64 fileId) const
{
    Json body = Json::object();
    body["file_id"] = fileId;
    // The period is fixed: callers cannot choose another number of days.
    body["days"] = 7;
    const QUrl url = core_.endpoint(QStringLiteral("/me/drive/shares"));
    const Json answer = co_await send("POST", url, accessToken, std::move(body));
    co_return ShareResult::fromJson(format::requiredData(answer));
}

}  // namespace ostrel::api
