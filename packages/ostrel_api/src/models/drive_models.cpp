/*
 * Turns JSON answers of the file storage into value structs, one static fromJson per struct, with
 * UploadResult building its parts through DriveFile and VolumeUsage. Two small helpers supply a
 * fallback for a member without a value, and the fallback is often the struct's own default.
 * Several members are read without being kept, because the read itself checks their kind. The
 * other two methods work on the filled struct: one computes the space left, one decides whether a
 * download may be asked for.
 */
#include "models/drive_models.h"

#include "util/format_read.h"
#include "util/record_read.h"

#include <algorithm>

namespace ostrel::api {

namespace {
// The fallback stands in for a member without a value. It doesn't hide a wrong kind, which throws
// inside the read before value_or runs.
qint64 integerOr(const Json &object, std::string_view key, qint64 fallback = 0)
{
    return format::integer(object, key).value_or(fallback);
}

QString textOr(const Json &object, std::string_view key, const QString &fallback = {})
{
    return format::text(object, key).value_or(fallback);
}
}  // namespace

Volume Volume::fromJson(const Json &object)
{
    Volume volume;
    volume.id = format::requiredInteger(object, "id");
    volume.name = textOr(object, "name");
    // The result is dropped on purpose: the call is here so that a "kind" of the wrong type fails
    // the whole volume. The two discarded reads further down serve the same end.
    format::text(object, "kind");
    volume.quotaBytes = integerOr(object, "quota_bytes");
    volume.usedBytes = integerOr(object, "used_bytes");
    // Passing the field as its own fallback keeps the default from the struct, so a volume without
    // a status stays "unknown" and isReady() is false.
    volume.status = textOr(object, "status", volume.status);
    volume.bufferBytes = integerOr(object, "buffer_bytes");
    volume.remainingBytes = format::integer(object, "remaining_bytes");
    format::integer(object, "user_node_id");
    format::text(object, "status_detail");
    return volume;
}

qint64 Volume::writableBytes() const
{
    if (remainingBytes)
        return *remainingBytes;
    // The floor applies to the quota part before the buffer is added, so an overdrawn volume still
    // has its whole buffer: quota 100, used 120, buffer 10 gives 10, not -10.
    return std::max<qint64>(quotaBytes - usedBytes, 0) + bufferBytes;
}

DriveFile DriveFile::fromJson(const Json &object)
{
    DriveFile file;
    file.id = format::requiredInteger(object, "id");
    file.path = textOr(object, "path", file.path);
    file.name = textOr(object, "name");
    file.sizeBytes = integerOr(object, "size_bytes");
    file.mime = textOr(object, "mime", file.mime);
    file.onNode = boolIfBool(object, "on_node").value_or(false);
    format::integer(object, "volume_id");
    format::text(object, "transfer_state");
    file.downloadState = format::text(object, "download_state");
    return file;
}

bool DriveFile::canRequestDownload() const
{
    // A given state wins over onNode, so a file on the node whose state is "uploading" can't be
    // requested; onNode counts only when there is no state.
    const QString state = downloadState.value_or(onNode ? QStringLiteral("ready") : QStringLiteral("uploading"));
    return state == QStringLiteral("ready") || state == QStringLiteral("on_node") || state == QStringLiteral("requested");
}

UploadTicket UploadTicket::fromJson(const Json &object)
{
    UploadTicket ticket;
    ticket.uploadUrl = textOr(object, "upload_url");
    ticket.method = textOr(object, "method", ticket.method);
    ticket.field = textOr(object, "field", ticket.field);
    format::number(object, "expires_in");
    return ticket;
}

VolumeUsage VolumeUsage::fromJson(const Json &object)
{
    if (!format::number(object, "id"))
        throw format::missingMember("id");
    for (const char *key : {"quota_bytes", "used_bytes", "remaining_bytes"})
        format::number(object, key);
    return {};
}

UploadResult UploadResult::fromJson(const Json &object)
{
    UploadResult result;
    // A "file" that is missing or not an object leaves the result empty instead of failing, but an
    // object is read in full and its errors pass through. The same goes for "volume".
    if (const Json *file = presentMember(object, "file"); file && file->is_object())
        result.file = DriveFile::fromJson(*file);
    if (const Json *volume = presentMember(object, "volume"); volume && volume->is_object())
        result.volume = VolumeUsage::fromJson(*volume);
    return result;
}

DownloadTicket DownloadTicket::fromJson(const Json &object)
{
    DownloadTicket ticket;
    ticket.downloadUrl = textOr(object, "download_url");
    ticket.state = textOr(object, "state", ticket.state);
    ticket.retryAfter = format::integer(object, "retry_after");
    ticket.waitingSeconds = format::integer(object, "waiting_seconds");
    format::number(object, "expires_in");
    return ticket;
}

ShareResult ShareResult::fromJson(const Json &object)
{
    ShareResult share;
    share.token = textOr(object, "token");
    if (!format::number(object, "share_id"))
        throw format::missingMember("share_id");
    return share;
}

}  // namespace ostrel::api
