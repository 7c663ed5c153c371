/*
 * Backs the page of one cloud volume. The listing of the current folder and the volume list are
 * watched in the provider container; a change in either emits changed(), which rebuilds the rows
 * first. User actions check their conditions at once and then start a coroutine, which takes its
 * toast function and the container before it suspends, because the model may be destroyed
 * meanwhile. A finished download is passed through m_offer to the save dialog's answer, and the
 * first answer takes it.
 */
#include "features/drive/presentation/ostrel_drive_files_screen.h"

#include "core/platform/atomic_file.h"
#include "core/platform/external_apps.h"
#include "core/providers/when_settled.h"
#include "features/drive/application/drive_providers.h"
#include "l10n/translations.h"

#include <util/in_background.h>

#include <exceptions.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ostrel::drive {

namespace {

// Downloaded files wait here, readable by this user only, for the rest of the run.
const QTemporaryDir &downloadDirectory()
{
    // Created on first use and removed with its contents when the static is destroyed at normal
    // exit. Creation can fail, which is why runDownload asks isValid() before it writes.
    static const QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/ostrel-drive-XXXXXX"));
    return directory;
}

// Bytes that arrived after their page was left.
struct DownloadNotKept {};

// The states in which a tap starts a download. Any other state, including one this code doesn't
// know, leads to a toast in tapFile instead.
bool isDownloadable(const QString &state)
{
    return state == QStringLiteral("ready") || state == QStringLiteral("on_node") || state == QStringLiteral("requested");
}

}  // namespace

QString driveFileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // 1536 bytes give "1.5 KB" and 5242880 bytes give "5120.0 KB". QString::number ignores the
    // locale, so the decimal sign is a point in every language.
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

QString driveParentPath(const QString &path)
{
    // "/a/b/" splits into a and b, drops b, and the remaining "a" is normalized back into a drive
    // path. Skipping empty parts makes leading and trailing slashes irrelevant; at the root the
    // list is empty, and removeLast() must not be called on it.
    QStringList names = api::normalizeDrivePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!names.isEmpty())
        names.removeLast();
    return api::normalizeDrivePath(names.join(QLatin1Char('/')));
}

QString driveEffectiveState(const api::DriveFile &file)
{
    if (file.downloadState)
        return *file.downloadState;
    return file.onNode ? QStringLiteral("ready") : QStringLiteral("uploading");
}

QString driveStateLabel(const api::DriveFile &file, bool downloading, std::optional<qint64> waited)
{
    const auto texts = l10n::tr().drive().files();
    // The wait replaces the state label only once the downloader has reported seconds. Until then
    // a running download keeps the label of its state.
    if (downloading && waited)
        return texts.fetchingSeconds(*waited);
    const QString state = driveEffectiveState(file);
    if (state == QStringLiteral("ready"))
        return {};
    if (state == QStringLiteral("on_node"))
        return texts.stateOnNode();
    if (state == QStringLiteral("requested"))
        return texts.stateRequested();
    if (state == QStringLiteral("uploading"))
        return texts.stateUploading();
    // Also reached by a state that none of the tests above knows.
    return texts.stateFailed();
}

QString uploadProblemText(DriveUploadProblem problem, const QString &fileName)
{
    const auto texts = l10n::tr().drive().files();
    // There is no default, so a compiler can warn when a problem is added without a text. The
    // empty string below is left for values outside the enum.
    switch (problem) {
    case DriveUploadProblem::empty: return texts.errorEmpty(fileName);
    case DriveUploadProblem::tooLarge: return texts.errorTooLarge(fileName);
    case DriveUploadProblem::noSpace: return texts.errorNoSpace(fileName);
    case DriveUploadProblem::duplicate: return texts.errorDuplicate(fileName);
    case DriveUploadProblem::volumeNotReady: return texts.errorVolumeNotReady();
    case DriveUploadProblem::volumeGone: return texts.errorVolumeGone();
    }
    return {};
}

QString driveShareLink(const QUrl &base, const QString &token)
{
    // Built field by field, so that a path, query or user name in the base doesn't get into the
    // link: with port 8443, path "/api" and token "abc", the port stays and the path becomes
    // "/s/abc". A base without a port gives -1, which setPort takes as none.
    QUrl link;
    link.setScheme(base.scheme());
    link.setHost(base.host());
    link.setPort(base.port());
    link.setPath(QStringLiteral("/s/") + token);
    return link.toString();
}

QUrl driveSaveSuggestion(const QString &fileName, const QString &downloads, const QString &home)
{
    // The system may report no download folder at all, or one that doesn't exist; both cases fall
    // back to home.
    const QString folder = !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : home;
    return QUrl::fromLocalFile(QDir(folder).filePath(fileName));
}

DriveFilesModel::DriveFilesModel(core::ProviderContainer &container, DriveNavigation navigation, qint64 volumeId,
                                 QString title, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_volumeId(volumeId),
      m_title(std::move(title))
{
    // Connected before anything can emit changed(). Slots run in the order they were connected, so
    // m_rows is already up to date when later listeners, such as the page's bindings, hear the
    // signal.
    connect(this, &DriveFilesModel::changed, this, &DriveFilesModel::syncRows);
    m_volumesWatch = m_container.listen(driveVolumesProvider, [this](const core::AsyncValue<QList<api::Volume>> &) { emit changed(); });
    watchListing();
}

DriveListingKey DriveFilesModel::key() const { return DriveListingKey{m_path, m_volumeId}; }

void DriveFilesModel::watchListing()
{
    // The key holds the path, so each folder has its own listing, and this subscription takes the
    // place of the one to the folder before.
    m_listingWatch = m_container.listen(driveListingProvider(key()),
                                        [this](const core::AsyncValue<api::DriveListing> &) { emit changed(); });
    // The path, crumbs and view differ as soon as the folder does, even while its listing is still
    // loading. In the constructor this also fills the rows for the first time.
    emit changed();
}

QVariantMap DriveFilesModel::texts() const
{
    const auto texts = l10n::tr().drive();
    const auto files = texts.files();
    return {
        {QStringLiteral("upload"), files.upload()},
        {QStringLiteral("loadError"), files.loadError()},
        {QStringLiteral("folder"), files.folder()},
        {QStringLiteral("deleteBody"), files.deleteFileBody()},
        {QStringLiteral("copy"), files.copy()},
        {QStringLiteral("share"), files.share()},
        {QStringLiteral("cancel"), texts.cancel()},
        {QStringLiteral("delete"), texts.delete_()},
    };
}

QString DriveFilesModel::title() const { return m_title.isEmpty() ? l10n::tr().drive().files().title() : m_title; }

std::optional<api::Volume> DriveFilesModel::volume() const
{
    const auto value = m_container.read(driveVolumesProvider);
    if (!value.hasValue())
        return std::nullopt;
    for (const api::Volume &volume : value.value()) {
        if (volume.id == m_volumeId)
            return volume;
    }
    return std::nullopt;
}

bool DriveFilesModel::uploadAllowed() const
{
    const auto shown = volume();
    // A volume that isn't known, because the list is loading, has failed or lacks this id, doesn't
    // block the button. Only a known volume that isn't ready does.
    return !shown || shown->isReady();
}

std::optional<api::DriveListing> DriveFilesModel::listing() const
{
    const auto value = m_container.read(driveListingProvider(key()));
    if (value.hasValue())
        return value.value();
    return std::nullopt;
}

QString DriveFilesModel::view() const
{
    const auto value = m_container.read(driveListingProvider(key()));
    // The error is tested first, so it wins when a value is there as well. syncRows relies on this
    // to show no rows beside an error.
    if (value.hasError())
        return QStringLiteral("error");
    if (!value.hasValue())
        return QStringLiteral("loading");
    const api::DriveListing &shown = value.value();
    return shown.files.isEmpty() && shown.directories.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QString DriveFilesModel::emptyText() const
{
    const auto texts = l10n::tr().drive().files();
    return atRoot() ? texts.empty() : texts.emptyFolder();
}

QVariantList DriveFilesModel::crumbs() const
{
    QVariantList out;
    const QStringList names = m_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("/")},
                           {QStringLiteral("path"), QStringLiteral("/")},
                           {QStringLiteral("last"), names.isEmpty()}});
    // Each crumb's path joins the names up to and including its own: for folders a and b, the
    // second crumb leads to a and the third to a/b. At the root the loop doesn't run, and the root
    // crumb is itself the last.
    for (qsizetype i = 0; i < names.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("label"), names[i]},
                               {QStringLiteral("path"), api::normalizeDrivePath(names.mid(0, i + 1).join(QLatin1Char('/')))},
                               {QStringLiteral("last"), i == names.size() - 1}});
    return out;
}

QStringList DriveFilesModel::folders() const
{
    const auto shown = listing();
    return shown ? shown->directories : QStringList();
}

QVariantList DriveFilesModel::files() const
{
    QVariantList out;
    // Read from the rows, not from the listing, so the result is as fresh as the last syncRows().
    for (const DriveEntryRow &row : m_rows.rows()) {
        if (row.folder)
            continue;
        out.append(QVariantMap{
            {QStringLiteral("id"), row.fileId},
            {QStringLiteral("name"), row.name},
            {QStringLiteral("meta"), row.meta},
            {QStringLiteral("label"), row.label},
            {QStringLiteral("tone"), row.tone},
            {QStringLiteral("downloadable"), row.downloadable},
            {QStringLiteral("downloading"), row.downloading},
            {QStringLiteral("shareShown"), row.shareShown},
            {QStringLiteral("removeShown"), row.removeShown},
        });
    }
    return out;
}

void DriveFilesModel::syncRows()
{
    QList<DriveEntryRow> rows;
    // A listing may still be held while view() says "error"; the second test then leaves the rows
    // empty.
    if (const auto shown = listing(); shown && view() == QStringLiteral("data")) {
        rows.reserve(shown->directories.size() + shown->files.size());
        for (const QString &name : shown->directories) {
            DriveEntryRow row;
            // The prefixes keep the two kinds apart: a folder named "7" has the key "d/7", the
            // file with id 7 has "f/7". A file's key uses its id, so a rename doesn't change it.
            row.key = QStringLiteral("d/") + name;
            row.folder = true;
            row.name = name;
            rows.append(std::move(row));
        }
        for (const api::DriveFile &file : shown->files) {
            // An empty optional equals no id, so without a running download no row is marked.
            const bool mine = m_downloadingId == file.id;
            const QString state = driveEffectiveState(file);
            DriveEntryRow row;
            row.key = QStringLiteral("f/") + QString::number(file.id);
            row.fileId = file.id;
            row.name = file.name;
            row.meta = driveFileSizeText(file.sizeBytes) + QStringLiteral(" · ") + file.mime;
            row.label = driveStateLabel(file, mine, m_waited);
            // Failed outranks a running download, so the danger tone stays even on the row being
            // fetched.
            row.tone = state == QStringLiteral("failed") ? QStringLiteral("danger")
                       : mine                            ? QStringLiteral("accent")
                                                         : QStringLiteral("muted");
            row.downloadable = isDownloadable(state);
            row.downloading = mine;
            row.shareShown = row.downloadable && !mine;
            row.removeShown = !mine;
            rows.append(std::move(row));
        }
        // The mark goes to the last row of the whole list, which is a folder when there are no
        // files.
        if (!rows.isEmpty())
            rows.last().last = true;
    }
    m_rows.update(std::move(rows));
}

void DriveFilesModel::back()
{
    if (atRoot())
        m_navigation.back(QStringLiteral("/drive"));
    else
        goTo(driveParentPath(m_path));
}

void DriveFilesModel::openFolder(const QString &name)
{
    const auto shown = listing();
    // No separator is added here, so the path before the name has to end in a slash: "/a/" and "b"
    // give "/a/b". The path the listing reports is preferred to the one that was asked for.
    goTo(api::normalizeDrivePath((shown ? shown->path : m_path) + name));
}

void DriveFilesModel::goTo(const QString &path)
{
    const QString next = api::normalizeDrivePath(path);
    // Both sides are normalized, so another spelling of the current folder, or a tap on the last
    // crumb, doesn't subscribe again.
    if (next == m_path)
        return;
    m_path = next;
    watchListing();
}

void DriveFilesModel::refresh()
{
    // The member is fixed once, so the wait is for the folder that was invalidated, even if the
    // user moves on. Invalidating comes first, or the old settled listing could end the refresh at
    // once.
    const auto member = driveListingProvider(key());
    m_container.invalidate(member);
    core::whenSettled(m_container, member, this, [this] { emit refreshFinished(); });
}

// Coroutines must call this before their first co_await, since it reads m_toastContext from a
// model that may not outlive the wait. The captured this is guarded by the weak pointer inside
// driveToaster.
DriveToast DriveFilesModel::toaster()
{
    return driveToaster(m_toastContext, this, [this](const QString &message, const QString &kind) { emit toast(message, kind); });
}

// Searches only the folder on show. An id from a folder that was left, or from before a reload,
// finds nothing, and tapFile and share then do nothing.
std::optional<api::DriveFile> DriveFilesModel::fileById(qint64 id) const
{
    const auto shown = listing();
    if (!shown)
        return std::nullopt;
    for (const api::DriveFile &file : shown->files) {
        if (file.id == id)
            return file;
    }
    return std::nullopt;
}

void DriveFilesModel::upload()
{
    if (!m_uploading)
        emit pickRequested();
}

void DriveFilesModel::uploadPicked(const QUrl &file)
{
    // Tested again although upload() did so, because an upload may have started while the picker
    // was open. An empty URL means nothing was picked.
    if (m_uploading || file.isEmpty())
        return;
    // A URL that isn't a local file leaves localPath empty and counts as size 0. If the precheck
    // lets it pass, runUpload reports that it can't be read.
    const QString localPath = file.isLocalFile() ? file.toLocalFile() : QString();
    const QFileInfo info(localPath);
    const QString name = localPath.isEmpty() ? file.fileName() : info.fileName();
    const qint64 size = localPath.isEmpty() ? 0 : info.size();
    QStringList existing;
    if (const auto shown = listing()) {
        for (const api::DriveFile &present : shown->files)
            existing.append(present.name);
    }
    // Without a loaded listing the list of existing names is empty, so a duplicate isn't found
    // here and can still come back as DriveUploadRejected.
    if (const auto problem = precheckDriveUpload(existing, name, size, volume())) {
        toaster()(uploadProblemText(*problem, name), QStringLiteral("error"));
        return;
    }
    runUpload(name, size, localPath);
}

QCoro::Task<> DriveFilesModel::runUpload(QString name, qint64 size, QString localPath)
{
    Q_UNUSED(size);
    // What is needed after the wait is taken here. The folder and volume are copies, so the upload
    // keeps its target and refreshes the right listing when the user opens another folder
    // meanwhile. The container is a reference and has to outlive the coroutine.
    QPointer<DriveFilesModel> self(this);
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    const DriveListingKey folder = key();
    const qint64 volumeId = m_volumeId;
    m_uploading = true;
    emit changed();
    // Has to run on every way out: while m_uploading stays true, upload() and uploadPicked()
    // refuse to start.
    const auto finish = [self] {
        if (self) {
            self->m_uploading = false;
            emit self->changed();
        }
    };
    QFile source(localPath);
    if (localPath.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        showToast(l10n::tr().drive().files().readFileFailed(), QStringLiteral("error"));
        finish();
        co_return;
    }
    QByteArray bytes = source.readAll();
    source.close();
    const auto actions = container.read(driveActionsProvider);
    // The volume list is reloaded too, because an upload changes the used space it reports.
    const auto refreshShown = [&container, folder] {
        container.invalidate(driveListingProvider(folder));
        container.invalidate(driveVolumesProvider);
    };
    try {
        QCoro::Task<api::UploadResult> sending = actions->upload(std::move(bytes), name, folder.path, volumeId);
        const api::UploadResult result = co_await std::move(sending);
        refreshShown();
        showToast(l10n::tr().drive().files().uploaded(result.file ? result.file->name : name), QStringLiteral("success"));
    } catch (const DriveUploadRejected &e) {
        // These two mean that the names or the free space on show were out of date, since the
        // precheck had passed with them. The other rejections say nothing new about the listing.
        if (e.problem == DriveUploadProblem::duplicate || e.problem == DriveUploadProblem::noSpace)
            refreshShown();
        showToast(uploadProblemText(e.problem, name), QStringLiteral("error"));
    } catch (const api::OstrelApiException &e) {
        // The server's own message is preferred; a missing or empty one gives way to the general
        // text.
        const QString message = e.problem().userMessage().value_or(QString());
        showToast(message.isEmpty() ? l10n::tr().drive().files().uploadFailed() : message, QStringLiteral("error"));
    } catch (...) {
        showToast(l10n::tr().drive().files().uploadFailed(), QStringLiteral("error"));
    }
    finish();
}

void DriveFilesModel::tapFile(qint64 id)
{
    // One download at a time: m_downloadingId and m_waited describe a single file.
    if (m_downloadingId)
        return;
    const auto file = fileById(id);
    if (!file)
        return;
    const QString state = driveEffectiveState(*file);
    if (isDownloadable(state)) {
        runDownload(*file);
        return;
    }
    // Said on this screen's own messenger.
    const auto texts = l10n::tr().drive().files();
    if (state == QStringLiteral("uploading"))
        toaster()(texts.errorSyncing(file->name), QStringLiteral("info"));
    else
        toaster()(texts.errorTransferFailed(file->name), QStringLiteral("error"));
}

QCoro::Task<> DriveFilesModel::runDownload(api::DriveFile file)
{
    QPointer<DriveFilesModel> self(this);
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    // Set before the first suspension, so that a second tap is already refused. The wait is
    // cleared as well, or this row could show the seconds of an earlier download.
    m_downloadingId = file.id;
    m_waited.reset();
    emit changed();
    // Tells whether the listing has to be reloaded at the end, because the file's state probably
    // moved on. The progress callback holds it by reference, which works because the local lives
    // in the coroutine frame until the download has ended.
    bool changedMark = false;
    const auto download = container.read(driveDownloaderProvider);
    const auto texts = l10n::tr().drive().files();
    try {
        // The first callback lets the downloader ask whether the page still exists. The second
        // brings the reported seconds into the row label through changed() and syncRows().
        QCoro::Task<QByteArray> fetching = download(
            file.id, [self] { return !self.isNull(); },
            [self, &changedMark](qint64 seconds) {
                changedMark = true;
                if (self) {
                    self->m_waited = seconds;
                    emit self->changed();
                }
            });
        const QByteArray bytes = co_await std::move(fetching);
        if (self) {
            self->m_waited.reset();
            emit self->changed();
        }
        // The save dialog belongs to the page: bytes that arrive after it was left are not
        // kept, and the user is told so.
        if (!self)
            throw DownloadNotKept();
        const QTemporaryDir &directory = downloadDirectory();
        if (!directory.isValid())
            throw std::runtime_error("no private download directory");
        const QString path = directory.filePath(driveSafeFileName(file.name));
        // Off the UI thread: a large file's flush would stall the window.
        QCoro::Task<std::optional<QString>> writing =
            api::inBackground([path, bytes] { return platform::writeFileAtomically(path, bytes, 0600); });
        // The result holds an error text on failure and is empty on success. The text goes no
        // further than the catch-all below, which shows the general message.
        if (const auto failed = co_await std::move(writing))
            throw std::runtime_error(failed->toStdString());
        // The page may also have been left during the write. Nobody will be offered this file, so
        // it is deleted at once.
        if (!self) {
            QFile::remove(path);
            throw DownloadNotKept();
        }
        // Stored before the signal, because offerSaved() and offerDismissed() do nothing without
        // an offer and the page may answer right away. The offer carries its own toast function,
        // so the outcome can be told after the page is gone.
        self->m_offer = Offer{path, file.name, texts.downloaded(file.name, bytes.size()), showToast};
        emit self->offerRequested(driveSaveSuggestion(
            QFileInfo(path).fileName(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), QDir::homePath()));
    } catch (const DownloadNotKept &) {
        showToast(texts.downloadNotKept(file.name), QStringLiteral("info"));
    } catch (const DriveDownloadException &e) {
        changedMark = true;
        switch (e.failure) {
        case DriveDownloadFailure::syncing: showToast(texts.errorSyncing(file.name), QStringLiteral("error")); break;
        case DriveDownloadFailure::transferFailed:
            showToast(texts.errorTransferFailed(file.name), QStringLiteral("error"));
            break;
        case DriveDownloadFailure::nodeOffline: showToast(texts.errorNodeOffline(), QStringLiteral("error")); break;
        case DriveDownloadFailure::cancelled: break;
        }
    } catch (const api::OstrelApiException &e) {
        // Only this code means that the file no longer exists, so the listing is reloaded. Other
        // server errors leave it as it is.
        if (e.problem().code == QStringLiteral("resource.not_found")) {
            changedMark = true;
            showToast(texts.errorFileGone(), QStringLiteral("error"));
        } else {
            showToast(texts.downloadFailed(), QStringLiteral("error"));
        }
    } catch (...) {
        showToast(texts.downloadFailed(), QStringLiteral("error"));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike. Until the id is cleared, tapFile(), share() and
    // remove() refuse every file.
    self->m_downloadingId.reset();
    self->m_waited.reset();
    emit self->changed();
    // Invalidates the listings of all folders, not just one key, since the user may have changed
    // folder during the download.
    if (changedMark)
        container.invalidate(driveListingProvider);
}

void DriveFilesModel::offerSaved(const QUrl &target)
{
    if (!m_offer)
        return;
    // The offer is emptied before the copy starts, so a second answer from the dialog finds
    // nothing. saveOffer is static and owns its arguments, so it doesn't depend on the model.
    saveOffer(*std::exchange(m_offer, std::nullopt), target);
}

QCoro::Task<> DriveFilesModel::saveOffer(Offer offer, QUrl target)
{
    // The copy is read and written in the thread pool; the toast follows even when the page
    // was left meanwhile.
    QCoro::Task<std::optional<QString>> copying = api::inBackground([source = offer.path, target]() -> std::optional<QString> {
        // Runs on a pool thread and so works on copies of the path and the target. A target that
        // isn't a local file is reported just like an unreadable source.
        QFile file(source);
        if (!target.isLocalFile() || !file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read the downloaded file");
        return platform::writeUserFileAtomically(target.toLocalFile(), file.readAll());
    });
    // A value here is the error text, so true means failure. Neither the log nor the toast repeats
    // it.
    if (co_await std::move(copying)) {
        qWarning().noquote() << "[drive] saving a download failed";
        offer.showToast(l10n::tr().drive().files().downloadFailed(), QStringLiteral("error"));
        co_return;
    }
    offer.showToast(offer.toastText, QStringLiteral("success"));
}

void DriveFilesModel::offerDismissed()
{
    if (!m_offer)
        return;
    // The private copy isn't deleted here; it stays until the download directory is removed.
    const Offer offer = *std::exchange(m_offer, std::nullopt);
    offer.showToast(l10n::tr().drive().files().notSaved(offer.name), QStringLiteral("info"));
}

void DriveFilesModel::share(qint64 id)
{
    if (m_downloadingId)
        return;
    if (const auto file = fileById(id))
        runShare(id, file->name);
}

QCoro::Task<> DriveFilesModel::runShare(qint64 id, QString name)
{
    QPointer<DriveFilesModel> self(this);
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    try {
        const auto actions = container.read(driveActionsProvider);
        QCoro::Task<api::ShareResult> sharing = actions->share(id);
        const api::ShareResult result = co_await std::move(sharing);
        const QString link = driveShareLink(container.read(driveClientProvider)->base(), result.token);
        // Without the page there is no dialog to open, so the link is dropped without a toast.
        if (!self)
            co_return;
        emit self->shareReady(l10n::tr().drive().files().shareTitle(name), link);
    } catch (...) {
        showToast(l10n::tr().drive().files().shareFailed(), QStringLiteral("error"));
    }
}

void DriveFilesModel::copyLink(const QString &link)
{
    m_container.read(platform::clipboardProvider)->setText(link);
    toaster()(l10n::tr().drive().files().linkCopied(), QStringLiteral("success"));
}

QString DriveFilesModel::deleteTitle(const QString &name) const { return l10n::tr().drive().files().deleteFileTitle(name); }

void DriveFilesModel::remove(qint64 id, const QString &name)
{
    if (!m_downloadingId)
        runRemove(id, name);
}

QCoro::Task<> DriveFilesModel::runRemove(qint64 id, QString name)
{
    // No weak pointer to the model is needed, because after the wait only the toast function and
    // the container are used.
    const DriveToast showToast = toaster();
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(driveActionsProvider);
    try {
        QCoro::Task<> deleting = actions->deleteFile(id);
        co_await std::move(deleting);
    } catch (...) {
        showToast(l10n::tr().drive().deleteFailed(), QStringLiteral("error"));
        co_return;
    }
    // All folders' listings and the volume list are reloaded: the file may not be in the folder
    // now on show, and the used space has changed.
    container.invalidate(driveListingProvider);
    container.invalidate(driveVolumesProvider);
    showToast(l10n::tr().drive().files().fileDeleted(name), QStringLiteral("success"));
}

}  // namespace ostrel::drive
