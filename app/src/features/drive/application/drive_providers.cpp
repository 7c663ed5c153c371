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

QString toString(DriveDownloadFailure failure)
{
    switch (failure) {
    case DriveDownloadFailure::syncing: return QStringLiteral("DriveDownloadFailure.syncing");
    case DriveDownloadFailure::transferFailed: return QStringLiteral("DriveDownloadFailure.transferFailed");
    case DriveDownloadFailure::nodeOffline: return QStringLiteral("DriveDownloadFailure.nodeOffline");
    case DriveDownloadFailure::cancelled: return QStringLiteral("DriveDownloadFailure.cancelled");
    }
    return {};
}

DriveDownloadException::DriveDownloadException(DriveDownloadFailure failure_)
    : std::runtime_error(("DriveDownloadException(" + toString(failure_) + ")").toStdString()), failure(failure_)
{
}

namespace {

constexpr int kDownloadAttempts = 30;
constexpr qint64 kDefaultWaitSeconds = 10;
constexpr qint64 kLongestReportedWait = 120;

std::optional<qint64> numberIn(const api::Json &body, const char *key)
{
    if (!body.is_object())
        return std::nullopt;
    const auto found = body.find(key);
    if (found == body.end() || !found->is_number())
        return std::nullopt;
    return static_cast<qint64>(found->get<double>());
}

}  // namespace

QCoro::Task<QByteArray> downloadDriveFileWith(DriveDownloadSteps steps, qint64 fileId, std::function<bool()> keepGoing,
                                              std::function<void(qint64 seconds)> onWaiting)
{
    bool deniedOnce = false;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        if (keepGoing && !keepGoing())
            throw DriveDownloadException(DriveDownloadFailure::cancelled);
        auto asking = steps.ticket(fileId);
        const api::DownloadTicket ticket = co_await std::move(asking);
        qint64 waited = ticket.waitingSeconds.value_or(0);
        qint64 wait = kDefaultWaitSeconds;
        if (ticket.state == QStringLiteral("ready")) {
            std::optional<api::OstrelApiException> refused;
            try {
                auto fetching = steps.fetch(ticket.downloadUrl);
                QByteArray bytes = co_await std::move(fetching);
                co_return bytes;
            } catch (const api::OstrelApiException &e) {
                refused = e;
            }
            const api::Problem &problem = refused->problem();
            if (problem.code == QStringLiteral("resource.conflict")) {
                wait = numberIn(problem.raw, "retry_after").value_or(kDefaultWaitSeconds);
                if (const auto reported = numberIn(problem.raw, "waiting_seconds"))
                    waited = *reported;
            } else if (problem.code == QStringLiteral("access.denied") && !deniedOnce) {
                deniedOnce = true;  // a fresh ticket at once
                continue;
            } else {
                throw *refused;
            }
        } else if (ticket.state == QStringLiteral("requested") || ticket.state == QStringLiteral("on_node")) {
            wait = ticket.retryAfter.value_or(kDefaultWaitSeconds);
        } else if (ticket.state == QStringLiteral("uploading")) {
            throw DriveDownloadException(DriveDownloadFailure::syncing);
        } else {
            throw DriveDownloadException(DriveDownloadFailure::transferFailed);
        }
        if (waited > kLongestReportedWait)
            throw DriveDownloadException(DriveDownloadFailure::nodeOffline);
        if (onWaiting)
            onWaiting(waited);
        auto waiting = steps.delay(std::chrono::seconds(wait));
        co_await std::move(waiting);
    }
    throw DriveDownloadException(DriveDownloadFailure::nodeOffline);
}

}  // namespace ostrel::drive
