#pragma once

#include "api_request_core.h"
#include "bounded_send.h"
#include "drive_problem.h"
#include "models/drive_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>

namespace ostrel::api {

// "/" followed by the non-empty pieces between "/" and a closing "/"; "/" when there are
// none: "docs//2024" and "/docs/2024/" both give "/docs/2024/".
QString normalizeDrivePath(const QString &path);

// The user's cloud file storage: volumes, folder listings, upload and download tickets and
// the transfers they name, file deletion and share links. Every answer is read whole under
// one deadline and a size cap: API and upload answers up to the request core's cap of lists
// and records, error bodies up to its cap of problem details (each at most maxErrorBytes), a
// downloaded file up to 101 MiB (the announced length first, then the bytes as they come;
// the transfer stops at once). Every answer is read in the thread pool, and one nested
// deeper than kMaxJsonDepth is no JSON. Transport failures read "timeout <label> <host>", "response
// too large <label>" or "network error <label> <host>", the label "contacting", "uploading"
// or "downloading". Errors follow problemFromResponse; record readers throw FormatError.
// Transfer addresses come from the server and are used only when they are https (loopback
// http too where the build allows loopback hosts); anything else throws FormatError before
// anything is sent.
class DriveClient {
public:
    static constexpr qint64 kMaxErrorBytes = 8LL * 1024 * 1024;
    static constexpr qint64 kMaxDownloadBytes = 101LL * 1024 * 1024;

    DriveClient(QUrl base, std::shared_ptr<HttpClient> apiClient, std::shared_ptr<HttpClient> transferClient,
                std::chrono::milliseconds timeout = std::chrono::seconds(30),
                std::chrono::milliseconds transferTimeout = std::chrono::seconds(600),
                qint64 maxErrorBytes = kMaxErrorBytes, qint64 maxDownloadBytes = kMaxDownloadBytes);

    const QUrl &base() const { return core_.base(); }

    QCoro::Task<QList<Volume>> volumes(QString accessToken) const;  // GET /me/drive/volumes
    // POST /me/drive/volumes with {"name", "quota_bytes", "kind": "managed"}.
    QCoro::Task<Volume> createVolume(QString accessToken, QString name, qint64 quotaBytes) const;
    QCoro::Task<> deleteVolume(QString accessToken, qint64 volumeId) const;
    // GET /me/drive/files?volume_id=&path= ("/" for an empty path).
    QCoro::Task<DriveListing> browse(QString accessToken, QString path, qint64 volumeId) const;

    // POST /me/drive/files/upload-url with "volume_id", and "path" when not empty.
    QCoro::Task<UploadTicket> uploadUrl(QString accessToken, QString path, qint64 volumeId) const;
    // A multipart request with the ticket's method to its address: one file part, no token.
    // An answer that is not JSON or has no "data" object gives the empty result.
    QCoro::Task<UploadResult> uploadBytes(UploadTicket ticket, QByteArray bytes, QString fileName) const;
    QCoro::Task<DownloadTicket> downloadUrl(QString accessToken, qint64 fileId) const;
    // GET of the address, no token; the file's bytes.
    QCoro::Task<QByteArray> downloadBytes(QUrl address) const;

    // DELETE /me/drive/files/<id>: the volume's usage when the answer gives it.
    QCoro::Task<std::optional<VolumeUsage>> deleteFile(QString accessToken, qint64 fileId) const;
    // POST /me/drive/shares with {"file_id", "days": 7}.
    QCoro::Task<ShareResult> createShare(QString accessToken, qint64 fileId) const;

    static Problem problemFromResponse(int status, const QString &bodyText)
    {
        return ostrel::api::problemFromResponse(status, bodyText);
    }

    static const RequestRules &rules();

private:
    QCoro::Task<Json> send(QByteArray method, QUrl url, QString accessToken, std::optional<Json> body = std::nullopt) const;
    // send(), with the answer parsed, turned into records by `read` and dropped in the thread pool.
    template <typename Read>
    auto sendAndRead(QByteArray method, QUrl url, QString accessToken, Read read,
                     std::optional<Json> body = std::nullopt) const
        -> QCoro::Task<std::invoke_result_t<Read &, Json &&>>;

    ApiRequestCore core_;
    std::shared_ptr<HttpClient> apiClient_;
    std::shared_ptr<HttpClient> transferClient_;
    std::chrono::milliseconds timeout_;
    std::chrono::milliseconds transferTimeout_;
    qint64 maxErrorBytes_;
    qint64 maxDownloadBytes_;
};

}  // namespace ostrel::api
