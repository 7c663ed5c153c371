#pragma once

#include "exceptions.h"
#include "models/drive_models.h"

#include <QString>
#include <QStringList>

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

}  // namespace ostrel::drive
