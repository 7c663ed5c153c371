#pragma once

#include "exceptions.h"
#include "models/drive_models.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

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

}  // namespace ostrel::drive
