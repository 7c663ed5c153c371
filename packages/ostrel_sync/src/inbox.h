#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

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

// Takes finished files out of the incoming folders into the sink and keeps inbox.json, the
// index of what was received (oldest first). Every call reads and writes the index within one
// turn of the event loop, so its updates run one after another. The index last read or
// written is kept and read again only when the file's time or size changed.
class InboxMover {
public:
    InboxMover(QString home, std::shared_ptr<InboxSink> sink);

    // Throws std::runtime_error when a file cannot be stored (it stays for the next tick) or the
    // index cannot be written.
    QList<InboxItem> collect();
    // The index; a damaged or unreadable one is rebuilt from the sink's directory.
    QList<InboxItem> items();
    void remove(const InboxItem &item);

    // The last path part without control characters, trimmed; none for names that would
    // leave the directory or belong to the engine.
    static std::optional<QString> safeName(const QString &raw);

private:
    QString indexPath() const;
    void writeIndex(const QList<InboxItem> &items) const;
    std::optional<QList<InboxItem>> readIndex() const;
    QList<InboxItem> rebuild() const;

    // What the index file was when it was last read or written.
    struct IndexStamp {
        qint64 modifiedMs = -1;
        qint64 size = -1;
        bool operator==(const IndexStamp &) const = default;
    };
    std::optional<IndexStamp> stamp() const;

    QString home_;
    std::shared_ptr<InboxSink> sink_;
    mutable std::optional<QList<InboxItem>> kept_;
    mutable std::optional<IndexStamp> keptStamp_;
};

}  // namespace ostrel::sync
