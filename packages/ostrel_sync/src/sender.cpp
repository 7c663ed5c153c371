/*
 * Sends files to another device by copying them into that device's outgoing folder and asking the
 * engine to scan it. No list of sends is kept: status and cleanup list the folder again and ask
 * the engine's REST interface about each file, and remove deletes what is delivered or stale.
 * Copying runs on a worker thread, while the requests are awaited one after another. The
 * coroutines use the members after suspending, so the Sender has to outlive them. The inbox shares
 * the naming helpers.
 */
#include "sender.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace ostrel::sync {

namespace {

// 7 * 24 * 3600 = 604800 seconds.
constexpr qint64 kStaleAfterSeconds = 7 * 24 * 3600;
// 1 MiB, which bounds the memory a copy needs whatever the file's size.
constexpr qint64 kCopyChunk = 1 << 20;

// stage treats the two refusals differently: notRegular skips the file and goes on, failed ends
// the whole staging.
enum class CopyResult { copied, notRegular, failed };

void requireDeviceId(const QString &deviceId)
{
    if (!isEngineDeviceId(deviceId))
        throw std::invalid_argument("not an engine device id");
}

// Copies one regular file into a new file at `target`. The source is opened without following a
// link and without waiting (a pipe put in its place after the check opens at once, and fails
// the check on the open descriptor); the copy never replaces an existing file.
CopyResult copyRegularFile(const QString &source, const QString &target)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    const QByteArray from = QFile::encodeName(source);
    if (::lstat(from.constData(), &info) != 0)
        return CopyResult::failed;
    // Checked before opening, so that a link, directory or device is reported as notRegular rather
    // than as a failed open.
    if (!S_ISREG(info.st_mode))
        return CopyResult::notRegular;
    const int in = ::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return CopyResult::failed;
    // The path may name something else by now, so the check is repeated on the open descriptor,
    // which is what gets read.
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return CopyResult::notRegular;
    }
    QFile input;
    QFile output(target);
    // The order matters: output is created only once input is open, so a source that cannot be
    // opened leaves no empty target behind.
    bool copied = input.open(in, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
        && output.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    // input closes the descriptor only if its open succeeded; otherwise it is still ours to close.
    if (!input.isOpen())
        ::close(in);
#else
    const QFileInfo info(source);
    if (info.isSymLink() || !info.isFile())
        return CopyResult::notRegular;
    QFile input(source);
    QFile output(target);
    bool copied = input.open(QIODevice::ReadOnly) && output.open(QIODevice::WriteOnly | QIODevice::NewOnly);
#endif
    QByteArray chunk;
    while (copied && !input.atEnd()) {
        chunk = input.read(kCopyChunk);
        // An empty read is fine only at the end of the file; anywhere else it is a read error. An
        // empty source never enters the loop and gives an empty copy.
        copied = !chunk.isEmpty() || input.atEnd();
        copied = copied && output.write(chunk) == chunk.size();
    }
    // Writes are buffered, so a full disk may show only at this flush.
    copied = copied && input.error() == QFileDevice::NoError && output.flush();
    if (output.isOpen()) {
        output.close();
        if (!copied)
            output.remove();  // only the new copy of ours
    }
    return copied ? CopyResult::copied : CopyResult::failed;
}

// Members of the engine's file records, read only when they are of the kind expected: a
// record of another shape reads as "not delivered" instead of failing the whole status.
bool isText(const nlohmann::json &object, const char *key, const std::string &expected)
{
    if (!object.is_object())
        return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_string() && found->get_ref<const std::string &>() == expected;
}

bool isTrue(const nlohmann::json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

Sender::Staging Sender::stage(const QStringList &files, const QString &directory)
{
    Staging staging;
    QDir().mkpath(directory);
    for (const QString &file : files) {
        // Looked up after the earlier copies are in place, so two files named "a.txt" from
        // different directories become "a.txt" and "a (1).txt".
        const QString name = freeName(directory, QFileInfo(file).fileName());
        const CopyResult result = copyRegularFile(file, directory + QStringLiteral("/") + name);
        if (result == CopyResult::notRegular) {
            ++staging.sent.skipped;
            continue;
        }
        // Reported through a flag that send turns into an exception. Copies made before the
        // failure stay in the folder.
        if (result == CopyResult::failed) {
            staging.failed = true;
            break;
        }
        staging.sent.names.append(name);
    }
    return staging;
}

bool isEngineTemporary(const QString &name)
{
    return name.startsWith(QStringLiteral(".syncthing.")) || name.startsWith(QStringLiteral("~syncthing~"))
        || name == QStringLiteral(".stfolder");
}

QString freeName(const QString &directory, const QString &name)
{
    const QDir dir(directory);
    // exists() follows links and gives false for a dangling one, so the link test is needed to
    // count that name as taken.
    if (!QFileInfo::exists(dir.filePath(name)) && !QFileInfo(dir.filePath(name)).isSymLink())
        return name;
    // A dot in first place starts no extension: ".profile" becomes ".profile (1)", while
    // "a.tar.gz" becomes "a.tar (1).gz".
    const qsizetype dot = name.lastIndexOf(QChar('.'));
    const QString stem = dot >= 1 ? name.left(dot) : name;
    const QString extension = dot >= 1 ? name.mid(dot) : QString();
    for (int n = 1;; ++n) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")") + extension;
        // The name is free only at the moment of this look; nothing reserves it, which is why
        // callers write without replacing.
        if (!QFileInfo::exists(dir.filePath(candidate)) && !QFileInfo(dir.filePath(candidate)).isSymLink())
            return candidate;
    }
}

// Regular files directly in the directory, links not followed, engine files left out. The tick
// lists every peer's folder every 2 s, so on Unix it is one directory read and one lstat per
// entry, relative to the open directory.
QList<Sender::StagedFile> Sender::listStaged(const QString &directory)
{
    QList<StagedFile> files;
#ifdef Q_OS_UNIX
    // A folder that does not exist or cannot be opened reads as nothing staged.
    DIR *dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return files;
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        // The entry type spares an lstat for other kinds. Some file systems do not fill it in, so
        // DT_UNKNOWN is passed on for fstatat to decide.
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        // An entry that vanished since it was listed fails here and is skipped.
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        QString name = QFile::decodeName(entry->d_name);
        if (!isEngineTemporary(name))
            files.append({std::move(name), qint64(info.st_size), qint64(info.st_ctim.tv_sec)});
    }
    ::closedir(dir);
#else
    const QDir dir(directory);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::NoSort))
        if (entry.isFile() && !entry.isSymLink() && !isEngineTemporary(entry.fileName()))
            files.append({entry.fileName(), entry.size(), entry.metadataChangeTime().toSecsSinceEpoch()});
#endif
    return files;
}

Sender::Sender(std::shared_ptr<const SyncthingRest> rest, QString home, QString ownId)
    : rest_(std::move(rest)), home_(std::move(home)), ownId_(std::move(ownId))
{
}

QCoro::Task<StagedSend> Sender::send(QStringList files, QString deviceId)
{
    requireDeviceId(deviceId);
    const QString directory = TransferFolders::outDir(home_, deviceId);
    // A large file, or a slow disk, must not hold up the window: the copies run on a worker.
    QFuture<Staging> work = QtConcurrent::run([files, directory] { return stage(files, directory); });
    // The worker's lambda holds its own copies of the list and the path and does not capture this,
    // so it shares no state with the Sender.
    const Staging staging = co_await work;
    if (staging.failed)
        throw std::runtime_error("cannot stage a file for sending");
    // One scan after all the copies, so the engine is asked once per send and not once per file.
    auto scanning = rest_->scan(TransferFolders::outId(ownId_, deviceId));
    co_await std::move(scanning);
    co_return staging.sent;
}

QCoro::Task<QSet<QString>> Sender::delivered(QString deviceId, QStringList staged)
{
    QSet<QString> done;
    const QString folder = TransferFolders::outId(ownId_, deviceId);
    const std::string fullId = deviceId.toStdString();
    const std::string code = TransferFolders::fp(deviceId).toStdString();
    for (const QString &name : staged) {
        auto asking = rest_->file(folder, name);
        const auto file = co_await std::move(asking);
        // A file without a record from the engine counts as not delivered yet.
        if (!file)
            continue;
        bool has = false;
        // The first sign of delivery: the receiving device is among those that hold the file,
        // compared by its full id.
        if (const auto availability = file->find("availability"); availability != file->end() && availability->is_array())
            for (const auto &holder : *availability)
                has = has || isText(holder, "id", fullId);
        // The second sign: the file is marked deleted, and the receiver made that change. It must
        // have had the file to take it out of its folder, as InboxMover does after receipt. The
        // record names the device by its short code, hence the comparison with code.
        if (const auto global = file->find("global"); !has && global != file->end() && global->is_object())
            has = isTrue(*global, "deleted") && isText(*global, "modifiedBy", code);
        if (has)
            done.insert(name);
    }
    co_return done;
}

QCoro::Task<Sender::Staged> Sender::staged(QString deviceId)
{
    requireDeviceId(deviceId);
    Staged result;
    result.files = listStaged(TransferFolders::outDir(home_, deviceId));
    QStringList names;
    for (const StagedFile &f : result.files)
        names.append(f.name);
    auto asking = delivered(deviceId, names);
    result.delivered = co_await std::move(asking);
    co_return result;
}

QCoro::Task<QList<OutgoingFile>> Sender::status(QString deviceId, bool connected)
{
    auto reading = staged(deviceId);
    const Staged now = co_await std::move(reading);
    QList<OutgoingFile> result;
    for (const StagedFile &f : now.files) {
        // Delivery outranks the connection: a delivered file is done even while the device is
        // offline, and only the others depend on connected.
        const TransferState state = now.delivered.contains(f.name) ? TransferState::done
            : connected                                                   ? TransferState::transferring
                                                                          : TransferState::waitingForDevice;
        result.append({f.name, f.size, state});
    }
    co_return result;
}

QCoro::Task<int> Sender::cleanup(QString deviceId)
{
    auto reading = staged(deviceId);
    Staged current = co_await std::move(reading);
    auto removing = remove(std::move(deviceId), std::move(current.files), std::move(current.delivered));
    co_return co_await std::move(removing);
}

// Works from the states already shown instead of asking the engine about each file again, so the
// only request it can cause is the scan after a removal.
QCoro::Task<int> Sender::cleanup(QString deviceId, QList<OutgoingFile> shown)
{
    requireDeviceId(deviceId);
    QSet<QString> done;
    for (const OutgoingFile &f : shown)
        if (f.state == TransferState::done)
            done.insert(f.name);
    // The folder is listed again, so a shown file that is already gone is not counted, and stale
    // files that were not shown are found as well.
    QList<StagedFile> files = listStaged(TransferFolders::outDir(home_, deviceId));
    auto removing = remove(std::move(deviceId), std::move(files), std::move(done));
    co_return co_await std::move(removing);
}

QCoro::Task<int> Sender::remove(QString deviceId, QList<StagedFile> files, QSet<QString> delivered)
{
    const QString directory = TransferFolders::outDir(home_, deviceId);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    for (const StagedFile &f : files) {
        // We create every staged copy, so its status change time is the moment it was staged.
        const bool stale = now - f.changedAt > kStaleAfterSeconds;
        // Either reason is enough, so an undelivered copy goes too once it is too old: at 604800
        // seconds it stays, at 604801 it is removed. A failed removal is not counted, and the file
        // is met again at the next cleanup.
        if ((delivered.contains(f.name) || stale) && QFile::remove(directory + QStringLiteral("/") + f.name))
            ++removed;
    }
    // The engine has to learn of the deletions, but a cleanup that removed nothing makes no scan
    // request.
    if (removed > 0) {
        auto scanning = rest_->scan(TransferFolders::outId(ownId_, deviceId));
        co_await std::move(scanning);
    }
    co_return removed;
}

}  // namespace ostrel::sync
