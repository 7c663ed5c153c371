#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::api {

// The user's cloud file storage. A required member that is missing, or a member of the wrong
// kind (also one read and not kept), throws FormatError. Sizes are bytes.

struct Volume {
    qint64 id = 0;
    QString name;
    qint64 quotaBytes = 0;
    qint64 usedBytes = 0;
    QString status = QStringLiteral("unknown");
    qint64 bufferBytes = 0;
    std::optional<qint64> remainingBytes;

    static Volume fromJson(const Json &object);
    bool isReady() const { return status == QStringLiteral("ready"); }
    // The remaining bytes the server names, else what the quota leaves (at least 0) plus the
    // buffer.
    qint64 writableBytes() const;
};

struct DriveFile {
    qint64 id = 0;
    QString path = QStringLiteral("/");  // the folder that holds the file
    QString name;
    qint64 sizeBytes = 0;
    QString mime = QStringLiteral("application/octet-stream");
    bool onNode = false;
    std::optional<QString> downloadState;

    static DriveFile fromJson(const Json &object);
    // The download state, else "ready" on the node and "uploading" otherwise, is one of
    // "ready", "on_node" and "requested".
    bool canRequestDownload() const;
};

// One folder of one volume.
struct DriveListing {
    QString path;  // normalised
    QList<DriveFile> files;
    QStringList directories;  // sub-folder names as the server gives them
};

// Where and how to send a file's bytes.
struct UploadTicket {
    QString uploadUrl;
    QString method = QStringLiteral("POST");
    QString field = QStringLiteral("file");

    static UploadTicket fromJson(const Json &object);
};

// That a volume's usage came back; checked, nothing kept.
struct VolumeUsage {
    static VolumeUsage fromJson(const Json &object);
};

struct UploadResult {
    std::optional<DriveFile> file;
    std::optional<VolumeUsage> volume;

    static UploadResult fromJson(const Json &object);
};

// Where to fetch a file's bytes, or how long to wait: "ready" can be fetched, "requested" and
// "on_node" are asked for again after retryAfter seconds, "uploading" is still on its way.
struct DownloadTicket {
    QString downloadUrl;
    QString state = QStringLiteral("ready");
    std::optional<qint64> retryAfter;  // seconds
    std::optional<qint64> waitingSeconds;

    static DownloadTicket fromJson(const Json &object);
};

struct ShareResult {
    QString token;

    static ShareResult fromJson(const Json &object);
};

}  // namespace ostrel::api
