#include "drive_providers.h"

namespace ostrel::drive {

QString toString(DriveUploadProblem problem)
{
    switch (problem) {
    case DriveUploadProblem::empty: return QStringLiteral("DriveUploadProblem.empty");
    case DriveUploadProblem::tooLarge: return QStringLiteral("DriveUploadProblem.tooLarge");
    case DriveUploadProblem::noSpace: return QStringLiteral("DriveUploadProblem.noSpace");
    case DriveUploadProblem::duplicate: return QStringLiteral("DriveUploadProblem.duplicate");
    case DriveUploadProblem::volumeNotReady: return QStringLiteral("DriveUploadProblem.volumeNotReady");
    case DriveUploadProblem::volumeGone: return QStringLiteral("DriveUploadProblem.volumeGone");
    }
    return {};
}

DriveUploadRejected::DriveUploadRejected(DriveUploadProblem problem_)
    : std::runtime_error(("DriveUploadRejected(" + toString(problem_) + ")").toStdString()), problem(problem_)
{
}

QString driveSafeFileName(const QString &name)
{
    QString last = name.trimmed().replace(QChar('\\'), QChar('/')).split(QChar('/')).last();
    qsizetype dots = 0;
    while (dots < last.size() && last[dots] == QChar('.'))
        ++dots;
    last = last.mid(dots);
    if (last.isEmpty())
        return QStringLiteral("unnamed");
    const QList<uint> points = last.toUcs4();
    if (points.size() <= 180)
        return last;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), 180);
}

std::optional<DriveUploadProblem> precheckDriveUpload(const QStringList &existingNames, const QString &fileName,
                                                      qint64 size, const std::optional<api::Volume> &volume)
{
    if (volume && volume->status != QStringLiteral("ready"))
        return DriveUploadProblem::volumeNotReady;
    if (size < 1)
        return DriveUploadProblem::empty;
    if (size > kDriveMaxUploadBytes)
        return DriveUploadProblem::tooLarge;
    if (volume && volume->writableBytes() < size)
        return DriveUploadProblem::noSpace;
    if (existingNames.contains(driveSafeFileName(fileName)))
        return DriveUploadProblem::duplicate;
    return std::nullopt;
}

std::optional<DriveUploadProblem> classifyDriveUploadError(const api::OstrelApiException &error)
{
    const api::Problem &problem = error.problem();
    if (problem.code == QStringLiteral("drive.too_large"))
        return DriveUploadProblem::tooLarge;
    if (problem.code == QStringLiteral("resource.not_found"))
        return DriveUploadProblem::volumeGone;
    if (problem.code != QStringLiteral("validate.failed"))
        return std::nullopt;
    const auto joined = [&](const char *field) {
        return problem.fieldErrorsFor(QString::fromLatin1(field)).value_or(QStringList()).join(QChar(' '));
    };
    if (joined("volume").contains(QStringLiteral("not provisioned")))
        return DriveUploadProblem::volumeNotReady;
    const QString file = joined("file");
    if (file.contains(QStringLiteral("already exists")))
        return DriveUploadProblem::duplicate;
    if (file.contains(QStringLiteral("Not enough space")))
        return DriveUploadProblem::noSpace;
    if (file.contains(QStringLiteral("100 MB")))
        return DriveUploadProblem::tooLarge;
    if (file.contains(QStringLiteral("is empty")))
        return DriveUploadProblem::empty;
    return std::nullopt;
}

}  // namespace ostrel::drive
