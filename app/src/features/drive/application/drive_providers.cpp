/*
 * Holds the drive's upload and download rules and the providers that connect them to the API
 * client and the session. Uploads can be checked locally by precheckDriveUpload, while
 * uploadDriveFile translates the server's refusals into the same set of problems. Downloads run
 * through a loop that asks for a ticket, fetches or waits, and starts over; it knows just three
 * injected steps, which downloadDriveFile fills in. Calls that need a token are passed to
 * withAutoRefresh as functions of that token. The volume and listing providers watch the session
 * and rerun when it changes, whereas the actions read the client at the time of the call.
 */
#include "drive_providers.h"

#include "core/async/sleep.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/with_auto_refresh.h"

#include <util/reading_modes.h>

#include <limits>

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
    // Reached just for a value outside the enum. Leaving out a default case lets compilers warn
    // when a new enumerator has no text.
    return {};
}

// what() reads, for example, "DriveUploadRejected(DriveUploadProblem.empty)"; code that has to
// branch uses the problem field instead.
DriveUploadRejected::DriveUploadRejected(DriveUploadProblem problem_)
    : std::runtime_error(("DriveUploadRejected(" + toString(problem_) + ")").toStdString()), problem(problem_)
{
}

QString driveSafeFileName(const QString &name)
{
    // Backslashes count as separators too: " C:\docs\..report.pdf " is trimmed, split to
    // "..report.pdf" and ends as "report.pdf". A name ending in a slash has an empty last part and
    // becomes "unnamed".
    QString last = name.trimmed().replace(QChar('\\'), QChar('/')).split(QChar('/')).last();
    qsizetype dots = 0;
    while (dots < last.size() && last[dots] == QChar('.'))
        ++dots;
    last = last.mid(dots);
    if (last.isEmpty())
        return QStringLiteral("unnamed");
    // Counted and cut in code points, so a character stored as two UTF-16 units is not split in
    // half. The cut drops the end of the name: of 200 points the last 20 go, with any extension in
    // them.
    const QList<uint> points = last.toUcs4();
    if (points.size() <= 180)
        return last;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), 180);
}

std::optional<DriveUploadProblem> precheckDriveUpload(const QStringList &existingNames, const QString &fileName,
                                                      qint64 size, const std::optional<api::Volume> &volume)
{
    // The order decides which problem is reported: an empty file for a volume that is not ready
    // gives volumeNotReady, not empty.
    if (volume && volume->status != QStringLiteral("ready"))
        return DriveUploadProblem::volumeNotReady;
    if (size < 1)
        return DriveUploadProblem::empty;
    // The limit itself is allowed: 104857600 bytes pass and 104857601 do not. The space rule below
    // likewise accepts a file that fills the volume exactly.
    if (size > kDriveMaxUploadBytes)
        return DriveUploadProblem::tooLarge;
    if (volume && volume->writableBytes() < size)
        return DriveUploadProblem::noSpace;
    // The new name is normalised and the existing ones are compared as given, with case:
    // "Report.pdf" does not clash with "report.pdf".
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
    // From here on the code alone is too general, so the field messages decide. The matches depend
    // on the server's exact English wording; a reworded message yields none, and uploadDriveFile
    // then passes the original error on.
    if (problem.code != QStringLiteral("validate.failed"))
        return std::nullopt;
    // Joins one field's messages with spaces; a field without errors gives an empty string, which
    // matches none of the texts below.
    const auto joined = [&](const char *field) {
        return problem.fieldErrorsFor(QString::fromLatin1(field)).value_or(QStringList()).join(QChar(' '));
    };
    // The volume is looked at before the file, so it wins when both fields carry errors.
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

// With the default wait, 30 attempts add up to about 300 seconds of waiting before the loop gives
// up.
constexpr int kDownloadAttempts = 30;
constexpr qint64 kDefaultWaitSeconds = 10;
constexpr qint64 kLongestReportedWait = 120;

// A server's wait in seconds: a negative one names none, one past 64 bits is past any ceiling.
std::optional<qint64> secondsIn(const api::Json &body, const char *key)
{
    if (!body.is_object())
        return std::nullopt;
    const auto found = body.find(key);
    if (found == body.end() || !found->is_number())
        return std::nullopt;
    const double seconds = found->get<double>();
    // Written as a negated comparison so that NaN is refused along with negative numbers.
    if (!(seconds >= 0))
        return std::nullopt;
    // A value such as 1e30 does not fit and becomes the largest qint64, which the loop then treats
    // as over the ceiling.
    return api::cutToInteger(seconds).value_or(std::numeric_limits<qint64>::max());
}

// Applies the same rule to ticket fields that are already integers: -5 counts as not given, so the
// caller's default is used.
std::optional<qint64> nonNegative(std::optional<qint64> seconds)
{
    return seconds && *seconds >= 0 ? seconds : std::nullopt;
}

}  // namespace

// Each pass takes a new ticket and ends in one of three ways: it returns the bytes, throws, or
// sets wait and waited and goes on to the delay. The callbacks are taken by value, because they
// must stay alive across the awaits.
QCoro::Task<QByteArray> downloadDriveFileWith(DriveDownloadSteps steps, qint64 fileId, std::function<bool()> keepGoing,
                                              std::function<void(qint64 seconds)> onWaiting)
{
    bool deniedOnce = false;
    for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
        // Asked once per attempt, before the ticket, so a cancellation during a wait takes effect
        // when that wait is over.
        if (keepGoing && !keepGoing())
            throw DriveDownloadException(DriveDownloadFailure::cancelled);
        auto asking = steps.ticket(fileId);
        const api::DownloadTicket ticket = co_await std::move(asking);
        // waited is what the server says has passed or is reported as waiting, and wait is the
        // pause before the next attempt; both are held against the ceiling.
        qint64 waited = nonNegative(ticket.waitingSeconds).value_or(0);
        qint64 wait = kDefaultWaitSeconds;
        if (ticket.state == QStringLiteral("ready")) {
            // The refusal is carried out of the catch block because co_await is not allowed inside
            // a handler, and the wait further down needs it.
            std::optional<api::OstrelApiException> refused;
            try {
                auto fetching = steps.fetch(ticket.downloadUrl);
                QByteArray bytes = co_await std::move(fetching);
                co_return bytes;
            } catch (const api::OstrelApiException &e) {
                refused = e;
            }
            const api::Problem &problem = refused->problem();
            // A conflict means trying again later. With retry_after 15 and waiting_seconds 40 the
            // loop pauses 15 seconds and reports 40; without waiting_seconds the ticket's own
            // number stays.
            if (problem.code == QStringLiteral("resource.conflict")) {
                wait = secondsIn(problem.raw, "retry_after").value_or(kDefaultWaitSeconds);
                if (const auto reported = secondsIn(problem.raw, "waiting_seconds"))
                    waited = *reported;
            } else if (problem.code == QStringLiteral("access.denied") && !deniedOnce) {
                // Covers the whole download, so a second denial is thrown to the caller even many
                // attempts later. The immediate retry still uses up one of the 30 attempts.
                deniedOnce = true;  // a fresh ticket at once
                continue;
            } else {
                throw *refused;
            }
        } else if (ticket.state == QStringLiteral("requested") || ticket.state == QStringLiteral("on_node")) {
            // There is nothing to fetch yet, so the loop waits as long as the ticket asks.
            wait = nonNegative(ticket.retryAfter).value_or(kDefaultWaitSeconds);
        } else if (ticket.state == QStringLiteral("uploading")) {
            // Ends at once without waiting; the caller sees syncing as the reason.
            throw DriveDownloadException(DriveDownloadFailure::syncing);
        } else {
            // Any state not named above also ends up here, so a new server state stops the
            // download instead of looping.
            throw DriveDownloadException(DriveDownloadFailure::transferFailed);
        }
        // Whichever number the server names, a wait beyond the ceiling is a node that is gone.
        if (waited > kLongestReportedWait || wait > kLongestReportedWait)
            throw DriveDownloadException(DriveDownloadFailure::nodeOffline);
        // Receives the reported waiting time, not the length of the coming pause; it is 0 when the
        // server names none.
        if (onWaiting)
            onWaiting(waited);
        auto waiting = steps.delay(std::chrono::seconds(wait));
        co_await std::move(waiting);
    }
    // Running out of attempts is reported the same way as a wait over the ceiling.
    throw DriveDownloadException(DriveDownloadFailure::nodeOffline);
}

const core::AsyncProvider<QList<api::Volume>> driveVolumesProvider{
    "driveVolumesProvider", [](core::Ref &ref) -> QCoro::Task<QList<api::Volume>> {
        // watch() makes the provider depend on the session, so a sign-in or sign-out runs it
        // again. The check comes before the client is used, so no request goes out when signed
        // out.
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return QList<api::Volume>{};
        auto client = ref.watch(driveClientProvider);
        QCoro::Task<QList<api::Volume>> loading =
            auth::withAutoRefresh(session, [client](QString token) { return client->volumes(std::move(token)); });
        co_return co_await std::move(loading);
    }};

const core::AsyncFamily<api::DriveListing, DriveListingKey> driveListingProvider{
    "driveListingProvider", [](core::Ref &ref, const DriveListingKey &key) -> QCoro::Task<api::DriveListing> {
        const auto session = ref.watch(auth::magicLinkSessionProvider);
        if (!session->isSignedIn())
            co_return api::DriveListing{key.path, {}, {}};
        auto client = ref.watch(driveClientProvider);
        // key is a reference and a coroutine does not extend its life, so the request lambda owns
        // a copy.
        const DriveListingKey asked = key;
        QCoro::Task<api::DriveListing> loading = auth::withAutoRefresh(session, [client, asked](QString token) {
            return client->browse(std::move(token), asked.path, asked.volumeId);
        });
        co_return co_await std::move(loading);
    }};

const core::Provider<DriveDelay> driveDelayProvider{
    "driveDelayProvider", [](core::Ref &) -> DriveDelay { return [](std::chrono::milliseconds wait) { return core::sleepFor(wait); }; }};

const core::Provider<DriveDownloader> driveDownloaderProvider{
    "driveDownloaderProvider", [](core::Ref &ref) -> DriveDownloader {
        // The returned function keeps its own Ref, and downloadDriveFile reads the client, delay
        // and session anew on each call.
        return [ref](qint64 fileId, std::function<bool()> keepGoing, std::function<void(qint64)> onWaiting) {
            return downloadDriveFile(ref, fileId, std::move(keepGoing), std::move(onWaiting));
        };
    }};

const core::Provider<std::shared_ptr<DriveActions>> driveActionsProvider{
    "driveActionsProvider", [](core::Ref &ref) { return std::make_shared<DriveActions>(ref); }};

QCoro::Task<api::UploadResult> DriveActions::upload(QByteArray bytes, QString fileName, QString folderPath,
                                                    qint64 volumeId) const
{
    return uploadDriveFile(m_ref, std::move(bytes), std::move(fileName), std::move(folderPath), volumeId);
}

QCoro::Task<> DriveActions::deleteFile(qint64 fileId) const
{
    const auto client = m_ref.read(driveClientProvider);
    // Awaited here instead of returned, because the usage figures in the answer are dropped and
    // callers get a task without a value.
    QCoro::Task<std::optional<api::VolumeUsage>> deleting =
        auth::withAutoRefresh(m_ref, [client, fileId](QString token) { return client->deleteFile(std::move(token), fileId); });
    co_await std::move(deleting);
}

QCoro::Task<api::ShareResult> DriveActions::share(qint64 fileId) const
{
    const auto client = m_ref.read(driveClientProvider);
    return auth::withAutoRefresh(m_ref, [client, fileId](QString token) { return client->createShare(std::move(token), fileId); });
}

QCoro::Task<> DriveActions::createVolume(QString name, qint64 quotaBytes) const
{
    const auto client = m_ref.read(driveClientProvider);
    // The name is captured by value, so the lambda does not depend on this method's parameter when
    // it runs.
    QCoro::Task<api::Volume> creating = auth::withAutoRefresh(m_ref, [client, name, quotaBytes](QString token) {
        return client->createVolume(std::move(token), name, quotaBytes);
    });
    co_await std::move(creating);
}

QCoro::Task<> DriveActions::deleteVolume(qint64 volumeId) const
{
    const auto client = m_ref.read(driveClientProvider);
    return auth::withAutoRefresh(m_ref, [client, volumeId](QString token) { return client->deleteVolume(std::move(token), volumeId); });
}

QCoro::Task<api::UploadResult> uploadDriveFile(core::Ref ref, QByteArray bytes, QString fileName, QString folderPath,
                                               qint64 volumeId)
{
    const auto client = ref.read(driveClientProvider);
    // Filled in the catch block and acted on after it. The code below the try is reached only
    // through that handler, so refused is set there.
    std::exception_ptr refused;
    std::optional<DriveUploadProblem> problem;
    try {
        QCoro::Task<api::UploadTicket> asking = auth::withAutoRefresh(ref, [client, folderPath, volumeId](QString token) {
            return client->uploadUrl(std::move(token), folderPath, volumeId);
        });
        const api::UploadTicket ticket = co_await std::move(asking);
        // The transfer runs outside withAutoRefresh and is tried once, which is why the bytes can
        // be moved into it instead of copied.
        QCoro::Task<api::UploadResult> sending = client->uploadBytes(ticket, std::move(bytes), fileName);
        co_return co_await std::move(sending);
    } catch (const api::OstrelApiException &e) {
        refused = std::current_exception();
        problem = classifyDriveUploadError(e);
    }
    if (problem)
        throw DriveUploadRejected(*problem);
    // Rethrows the original exception object, so callers still see its real type and details.
    std::rethrow_exception(refused);
}

QCoro::Task<QByteArray> downloadDriveFile(core::Ref ref, qint64 fileId, std::function<bool()> keepGoing,
                                          std::function<void(qint64 seconds)> onWaiting)
{
    // Read once at the start, so one client, delay and session serve all attempts of this
    // download.
    const auto client = ref.read(driveClientProvider);
    const DriveDelay delay = ref.read(driveDelayProvider);
    const auto session = ref.read(auth::magicLinkSessionProvider);
    // The ticket step goes through withAutoRefresh on every attempt, so a token that expires
    // during a long wait can be renewed. The fetch step passes no token, and the delay step
    // converts seconds to the milliseconds DriveDelay takes.
    DriveDownloadSteps steps{
        [client, session](qint64 id) {
            return auth::withAutoRefresh(session, [client, id](QString token) { return client->downloadUrl(std::move(token), id); });
        },
        [client](QString address) { return client->downloadBytes(QUrl(address)); },
        [delay](std::chrono::seconds wait) { return delay(std::chrono::duration_cast<std::chrono::milliseconds>(wait)); },
    };
    QCoro::Task<QByteArray> running = downloadDriveFileWith(std::move(steps), fileId, std::move(keepGoing), std::move(onWaiting));
    co_return co_await std::move(running);
}

}  // namespace ostrel::drive
