/*
 * Moves finished files from the per-sender folders under the home's "in" directory into a sink and
 * records each one in inbox.json. collect, index and remove take the mutex and get the list
 * through readItems, which answers from memory while the file's stamp is unchanged, else parses
 * the file, else rebuilds it from the sink's directory. writeIndex updates the file, the kept copy
 * and the revision together. The private helpers expect the lock to be held; since the mutex is
 * not recursive, they must not call the public locking methods.
 */
#include "inbox.h"
#include "inbox_index.h"

#include "sender.h"

#include "core/platform/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace ostrel::sync {

namespace {

QFileInfoList regularFiles(const QString &directory, QDir::Filters extra = {})
{
    QFileInfoList files;
    for (const QFileInfo &entry : QDir(directory).entryInfoList(QDir::Files | QDir::NoSymLinks | extra, QDir::NoSort))
        if (entry.isFile() && !entry.isSymLink())
            files.append(entry);
    return files;
}

}  // namespace

DirectoryInboxSink::DirectoryInboxSink(QString directory) : directory_(std::move(directory)) {}

QString DirectoryInboxSink::store(const QString &file, const QString &name)
{
    QDir().mkpath(directory_);
    // A taken name gets a number, so a second "a.txt" is stored as "a (1).txt". Neither rename nor
    // copy replaces an existing file, so a name taken in the meantime ends in the throw below,
    // with the source left in place.
    const QString target = directory_ + QStringLiteral("/") + freeName(directory_, name);
    if (QFile::rename(file, target))
        return target;
    // Across file systems a rename fails: copy, then drop the source.
    if (!QFile::copy(file, target))
        throw std::runtime_error("cannot store a received file");
    QFile::remove(file);
    return target;
}

void DirectoryInboxSink::remove(const QString &path)
{
    // A path that is already gone is passed over silently, so its index entry can still be
    // dropped.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
}

InboxMover::InboxMover(QString home, std::shared_ptr<InboxSink> sink) : home_(std::move(home)), sink_(std::move(sink))
{
}

QString InboxMover::indexPath() const { return home_ + QStringLiteral("/inbox.json"); }

std::optional<QString> InboxMover::safeName(const QString &raw)
{
    // Both separators count, whatever the platform. With neither present both searches give -1 and
    // the whole name is kept; "x\y/b.txt" gives "b.txt".
    const qsizetype cut = std::max(raw.lastIndexOf(QChar('/')), raw.lastIndexOf(QChar('\\')));
    QString name = raw.mid(cut + 1);
    // Control characters go before the trim and the checks, so a ".." with one hidden inside is
    // still recognised and refused.
    name.removeIf([](QChar c) { return c.unicode() <= 0x1F; });
    name = name.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") || isEngineTemporary(name))
        return std::nullopt;
    return name;
}

std::optional<InboxMover::IndexStamp> InboxMover::stamp() const
{
    const QFileInfo info(indexPath());
    if (!info.exists())
        return std::nullopt;
    return IndexStamp{info.lastModified().toMSecsSinceEpoch(), info.size()};
}

void InboxMover::writeIndex(const QList<InboxItem> &items)
{
    // The kept copy is dropped first, so after a failed write the next read goes back to the file.
    kept_.reset();
    if (const auto failure = platform::writeFileAtomically(indexPath(), writeInboxIndex(items), 0600))
        throw std::runtime_error("cannot write the inbox index: " + failure->toStdString());
    ++writes_;
    kept_ = items;
    keptStamp_ = stamp();
}

std::optional<QList<InboxItem>> InboxMover::readIndex() const
{
    QFile file(indexPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readInboxIndex(file.readAll());
}

QList<InboxItem> InboxMover::rebuild()
{
    QFileInfoList files;
    for (const QFileInfo &f : regularFiles(sink_->directory(), QDir::Hidden))
        if (!f.fileName().startsWith(QChar('.')))
            files.append(f);
    // Modification time stands in for the time of receipt, which keeps the index oldest first. The
    // sender cannot be recovered from the directory, so it is left empty.
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    QList<InboxItem> items;
    for (const QFileInfo &f : files)
        items.append({f.fileName(), f.size(), QString(), f.lastModified(), f.absoluteFilePath()});
    writeIndex(items);
    return items;
}

InboxIndex InboxMover::index()
{
    const std::lock_guard lock(mutex_);
    // This must run before writes_ is read: a rebuild inside it writes the index and raises the
    // revision.
    QList<InboxItem> items = readItems();
    return InboxIndex{std::move(items), writes_};
}

QList<InboxItem> InboxMover::readItems()
{
    lastReadOn_ = QThread::currentThread();
    const std::optional<IndexStamp> now = stamp();
    // No index file means an empty list, not a rebuild; files already in the sink's directory are
    // not picked up here.
    if (!now)
        return {};
    if (kept_ && keptStamp_ == now)
        return *kept_;
    if (auto index = readIndex()) {
        kept_ = *index;
        // The stamp was taken before the file was read, so a change in between leaves an older
        // stamp here and the next call reads again.
        keptStamp_ = now;
        return *index;
    }
    return rebuild();
}

QList<InboxItem> InboxMover::collect()
{
    const std::lock_guard lock(mutex_);
    const QString root = home_ + QStringLiteral("/in");
    QList<InboxItem> collected;
    if (!QFileInfo(root).isDir())
        return collected;
    std::optional<QList<InboxItem>> index;
    for (const QFileInfo &peer : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::NoSort)) {
        if (peer.isSymLink())
            continue;
        for (const QFileInfo &file : regularFiles(peer.absoluteFilePath(), QDir::Hidden)) {
            const auto name = safeName(file.fileName());
            if (!name)
                continue;
            // Loaded only for the first usable file, so an idle pass does not read the index. It
            // must come before store: a rebuild afterwards would already find the stored file, and
            // the append below would list it twice.
            if (!index)
                index = readItems();
            // Taken before store moves the file away.
            const qint64 size = file.size();
            const QString location = sink_->store(file.absoluteFilePath(), *name);
            const InboxItem item{*name, size, peer.fileName(), QDateTime::currentDateTime(), location};
            collected.append(item);
            index->append(item);
            // Written after each file rather than once at the end, so when a later store throws,
            // the files already moved are on record.
            writeIndex(*index);
        }
    }
    return collected;
}

void InboxMover::remove(const InboxItem &item)
{
    const std::lock_guard lock(mutex_);
    sink_->remove(item.location);
    QList<InboxItem> index = readItems();
    // Items are matched by location because names can repeat: two files received as "a.txt" share
    // the name but not the stored path.
    index.removeIf([&](const InboxItem &entry) { return entry.location == item.location; });
    writeIndex(index);
}

}  // namespace ostrel::sync
