/*
 * Puts data on disk so that a crash or a failed write does not leave a half-written file under the
 * final name. writeFileAtomically and writeNewUserFile write to a temporary name in the target's
 * own directory, flush it, give it the final name and then sync the directory;
 * writeUserFileAtomically leaves the temporary file and the rename to QSaveFile. Failures come
 * back as text built from errno, so errno is copied before clean-up calls can overwrite it.
 * moveAside writes nothing and only renames.
 */
#include "core/platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel::platform {

namespace {

QString failure(const char *what, const QString &path, int error)
{
    return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)));
}

// Loops because write may take fewer bytes than it was given. Empty data succeeds without a call,
// and after a false return errno still tells the caller why.
bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            // A signal that came before any byte was written is no failure: pointer and count are
            // unchanged, so the same piece is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes the rename itself durable; a failure here leaves a correct file, so it is ignored.
void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &data, unsigned mode)
{
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("could not create directory %1").arg(dir);

    // The suffix goes on the full path, so both names lie in one directory; a rename across file
    // systems would fail.
    const QString tmpPath = path + QStringLiteral(".tmp");
    const QByteArray target = QFile::encodeName(path);
    const QByteArray tmp = QFile::encodeName(tmpPath);

    // A stale ".tmp" from an interrupted write is replaced; creating it exclusively keeps a
    // planted symlink or an old file's wider mode out of the new file.
    if (::unlink(tmp.constData()) != 0 && errno != ENOENT)
        return failure("could not remove stale", tmpPath, errno);
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return failure("could not create", tmpPath, errno);

    auto abandon = [&](const char *what) {
        // Copied first, since close and unlink may set errno themselves.
        const int error = errno;
        ::close(fd);
        ::unlink(tmp.constData());
        return failure(what, tmpPath, error);
    };
    if (!writeAll(fd, data))
        return abandon("could not write");
    // The data must reach the disk before the rename: otherwise a power loss could leave the final
    // name on a file without its content.
    if (::fsync(fd) != 0)
        return abandon("could not flush");
    // Not handled through abandon, which would close again: Linux frees the descriptor even when
    // close fails, and its number may already belong to another thread's file.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tmp.constData());
        return failure("could not close", tmpPath, error);
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(tmp.constData());
        return failure("could not replace", path, error);
    }
    syncDirectory(dir);
    return std::nullopt;
}

std::optional<QString> writeUserFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // With the fallback on, QSaveFile would write straight into the target when the directory
    // takes no temporary file, and a crash midway would leave it incomplete.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("could not create a temporary file for %1: %2").arg(path, file.errorString());
    if (file.write(data) != data.size()) {
        // Read before cancelWriting, which puts an error text of its own in the file object.
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("could not write %1: %2").arg(path, reason);
    }
    if (!file.commit())
        return QStringLiteral("could not replace %1: %2").arg(path, file.errorString());
    return std::nullopt;
}

NewUserFile writeNewUserFile(const QString &folder, const QString &stem, const QString &extension, const QByteArray &data)
{
    const QDir dir(folder);
    // A hidden name of our own beside the target, so that the rename below stays in one file
    // system. Created with 0666 so that the umask gives the user's own default mode, as any of
    // their programs would (a QTemporaryFile is private to us).
    QByteArray temporary;
    int fd = -1;
    // Only a name already in use is worth another random one; other errors would repeat, so they
    // end the loop at once. Stem "photo" and the number 0x1f give ".photo-0000001f.part".
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1-%2.part").arg(stem).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        temporary = QFile::encodeName(dir.filePath(name));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        return {{}, failure("could not create a file in", folder, error), error == EACCES || error == EPERM};
    }
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        // When the write or flush failed, its errno was saved before close could change it; when
        // only close failed, errno is still close's own.
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        return {{}, failure("could not write in", folder, error)};
    }
    // Stem "photo" and extension ".png" give "photo.png", then "photo (2).png", up to "photo
    // (9999).png".
    for (int n = 1; n < 10000; ++n) {
        const QString path =
            dir.filePath(n == 1 ? stem + extension : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension));
        const QByteArray target = QFile::encodeName(path);
        // Taken only when free, in one step: a rename that refuses to replace, else a link.
        int placed = ::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
        // These errors mean that the kernel or the file system does not know RENAME_NOREPLACE. A
        // link also fails with EEXIST on a taken name; once it succeeds, both names lead to the
        // same file and the temporary one can go.
        if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            placed = ::link(temporary.constData(), target.constData());
            if (placed == 0)
                ::unlink(temporary.constData());
        }
        if (placed == 0) {
            syncDirectory(folder);
            return {path, {}};
        }
        // EEXIST moves on to the next number; another error ends the search and gives up the
        // temporary file.
        if (errno != EEXIST) {
            const int error = errno;
            ::unlink(temporary.constData());
            return {{}, failure("could not save", path, error), error == EACCES || error == EPERM};
        }
    }
    ::unlink(temporary.constData());
    return {{}, QStringLiteral("no free name for %1 in %2").arg(stem + extension, folder)};
}

std::optional<QString> moveAside(const QString &path)
{
    QString aside = path + QStringLiteral(".corrupt");
    struct stat st {};
    // lstat does not follow links, so even a dangling symlink counts as a taken name. With
    // "a.corrupt" present, the next candidate is "a.corrupt-2".
    for (int n = 2; ::lstat(QFile::encodeName(aside).constData(), &st) == 0; ++n)
        aside = path + QStringLiteral(".corrupt-%1").arg(n);
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    return aside;
}

}  // namespace ostrel::platform
