#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace ostrel::sync {

// One received file.
struct InboxItem {
    QString name;
    qint64 size = 0;
    QString from;  // the sender's short code, empty when unknown
    QDateTime at;  // local time of receipt
    QString location;  // the stored file's full path; identifies the item
    bool operator==(const InboxItem &) const = default;
};

// Where received files go.
class InboxSink {
public:
    virtual ~InboxSink() = default;
    // Moves the received file in under a free form of the safe name; gives the stored path.
    virtual QString store(const QString &file, const QString &name) = 0;
    virtual void remove(const QString &path) = 0;
    virtual QString directory() const = 0;
};

// A sink over one directory (Downloads/Ostrel on this build).
class DirectoryInboxSink : public InboxSink {
public:
    explicit DirectoryInboxSink(QString directory);
    QString store(const QString &file, const QString &name) override;
    void remove(const QString &path) override;
    QString directory() const override { return directory_; }

private:
    QString directory_;
};

// The index as one read saw it, and how many times its mover had written it by then: of two
// reads, the one with the higher revision is the later.
struct InboxIndex {
    QList<InboxItem> items;
    quint64 revision = 0;
};

// Takes finished files out of the incoming folders into the sink and keeps inbox.json, the
// index of what was received (oldest first). Calls may come from any thread (the thread pool
// runs them off the window's); each holds one lock for its whole run, so their reads and
// writes of the index never interleave. The index last read or written is kept and read
// again only when the file's time or size changed.
class InboxMover {
public:
    InboxMover(QString home, std::shared_ptr<InboxSink> sink);

    // Throws std::runtime_error when a file cannot be stored (it stays for the next tick) or the
    // index cannot be written.
    QList<InboxItem> collect();
    // The index; a damaged or unreadable one is rebuilt from the sink's directory.
    QList<InboxItem> items() { return index().items; }
    InboxIndex index();
    void remove(const InboxItem &item);
    // The thread of the last read of the index, none before it.
    QThread *lastReadOn() const { return lastReadOn_.load(); }

    // The last path part without control characters, trimmed; none for names that would
    // leave the directory or belong to the engine.
    static std::optional<QString> safeName(const QString &raw);

private:
    // These run under the lock.
    QList<InboxItem> readItems();
    QString indexPath() const;
    void writeIndex(const QList<InboxItem> &items);
    std::optional<QList<InboxItem>> readIndex() const;
    QList<InboxItem> rebuild();

    // What the index file was when it was last read or written.
    struct IndexStamp {
        qint64 modifiedMs = -1;
        qint64 size = -1;
        bool operator==(const IndexStamp &) const = default;
    };
    std::optional<IndexStamp> stamp() const;

    QString home_;
    std::shared_ptr<InboxSink> sink_;
    std::mutex mutex_;
    std::optional<QList<InboxItem>> kept_;
    std::optional<IndexStamp> keptStamp_;
    quint64 writes_ = 0;
    std::atomic<QThread *> lastReadOn_{nullptr};
};

}  // namespace ostrel::sync
