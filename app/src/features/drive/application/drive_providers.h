#pragma once

#include "api/api_client_providers.h"
#include "core/providers/providers.h"

#include "drive_client.h"
#include "exceptions.h"
#include "models/drive_models.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace ostrel::drive {

// Why an upload is refused, on the device or by the server.
enum class DriveUploadProblem { empty, tooLarge, noSpace, duplicate, volumeNotReady, volumeGone };
// "DriveUploadProblem.<name>"
QString toString(DriveUploadProblem problem);

class DriveUploadRejected : public std::runtime_error {
public:
    explicit DriveUploadRejected(DriveUploadProblem problem);
    DriveUploadProblem problem;
};

// The largest file the drive takes: 100 MiB.
inline constexpr qint64 kDriveMaxUploadBytes = 104'857'600;

// The name the duplicate rule compares: the last path part without leading dots, "unnamed"
// when nothing is left, at most 180 code points.
QString driveSafeFileName(const QString &name);

// The first rule that refuses the upload, or none. Without a volume (list not loaded, or the
// id not in it) the readiness and space rules are skipped.
std::optional<DriveUploadProblem> precheckDriveUpload(const QStringList &existingNames, const QString &fileName,
                                                      qint64 size, const std::optional<api::Volume> &volume);

// The server's rejection as an upload problem, or none when it is another error.
std::optional<DriveUploadProblem> classifyDriveUploadError(const api::OstrelApiException &error);

// The ways a download ends without bytes.
enum class DriveDownloadFailure { syncing, transferFailed, nodeOffline, cancelled };
QString toString(DriveDownloadFailure failure);  // "DriveDownloadFailure.<name>"

class DriveDownloadException : public std::runtime_error {
public:
    explicit DriveDownloadException(DriveDownloadFailure failure);
    DriveDownloadFailure failure;
};

// What the download loop asks of the world: a ticket for the file, the bytes at an address,
// and a wait. The providers fill them from the drive client inside the session's refresh.
struct DriveDownloadSteps {
    std::function<QCoro::Task<api::DownloadTicket>(qint64 fileId)> ticket;
    std::function<QCoro::Task<QByteArray>(QString address)> fetch;
    std::function<QCoro::Task<void>(std::chrono::seconds)> delay;
};

// Waits until the user's storage node has the file: at most 30 attempts, each waiting what
// the server asks (10 s by default); more than 120 s of reported waiting gives nodeOffline at
// once. A denied fetch asks for one fresh ticket.
QCoro::Task<QByteArray> downloadDriveFileWith(DriveDownloadSteps steps, qint64 fileId,
                                              std::function<bool()> keepGoing = {},
                                              std::function<void(qint64 seconds)> onWaiting = {});

// The client, from start-up.
using app::driveClientProvider;

// One folder of one volume; the path is normalised ("/" or "/a/b/").
struct DriveListingKey {
    QString path = QStringLiteral("/");
    qint64 volumeId = 0;
    bool operator==(const DriveListingKey &) const = default;
    friend bool operator<(const DriveListingKey &a, const DriveListingKey &b)
    {
        return std::tie(a.volumeId, a.path) < std::tie(b.volumeId, b.path);
    }
};

// Kept for the run; they fetch again on every change the session announces and after an
// invalidation. Signed out: no volumes, an empty listing, no request.
extern const core::AsyncProvider<QList<api::Volume>> driveVolumesProvider;
extern const core::AsyncFamily<api::DriveListing, DriveListingKey> driveListingProvider;

// Every wait of the download loop; the event loop's timer by default.
using DriveDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
extern const core::Provider<DriveDelay> driveDelayProvider;

// A file's bytes once the storage node has them (downloadDriveFile).
using DriveDownloader = std::function<QCoro::Task<QByteArray>(qint64 fileId, std::function<bool()> keepGoing,
                                                              std::function<void(qint64 seconds)> onWaiting)>;
extern const core::Provider<DriveDownloader> driveDownloaderProvider;

// The writes. Each reads the client at call time and runs through withAutoRefresh; none
// invalidates anything: the screen refreshes what it shows.
class DriveActions {
public:
    explicit DriveActions(core::Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<api::UploadResult> upload(QByteArray bytes, QString fileName, QString folderPath, qint64 volumeId) const;
    QCoro::Task<> deleteFile(qint64 fileId) const;
    QCoro::Task<api::ShareResult> share(qint64 fileId) const;
    QCoro::Task<> createVolume(QString name, qint64 quotaBytes) const;
    QCoro::Task<> deleteVolume(qint64 volumeId) const;

private:
    core::Ref m_ref;
};

extern const core::Provider<std::shared_ptr<DriveActions>> driveActionsProvider;

// A ticket for the folder, then the bytes under the caller's name (no token on the transfer).
// A rejection the drive knows becomes DriveUploadRejected; other errors pass through.
QCoro::Task<api::UploadResult> uploadDriveFile(core::Ref ref, QByteArray bytes, QString fileName, QString folderPath,
                                               qint64 volumeId);
// downloadDriveFileWith over the drive client and driveDelayProvider.
QCoro::Task<QByteArray> downloadDriveFile(core::Ref ref, qint64 fileId, std::function<bool()> keepGoing = {},
                                          std::function<void(qint64 seconds)> onWaiting = {});

}  // namespace ostrel::drive
