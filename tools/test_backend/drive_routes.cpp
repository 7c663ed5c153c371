/*
 * Keeps a drive in memory for each account and serves its volumes, files, transfers and shares. A
 * transfer takes two steps: a signed-in call hands out an address with a random ticket in it, and
 * the transfer call then finds the user, volume and file through that ticket, without a session.
 * Drives are held per user, tickets in one map for all accounts. File contents sit inside the File
 * entries, and the used space is summed from them on demand, so it follows each upload and
 * deletion without a counter to maintain.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

constexpr long long kGiB = 1024LL * 1024 * 1024;
// The quotas of all volumes of an account together may reach this. The seeded volume takes 5 GiB,
// which leaves 15 GiB for new ones.
constexpr long long kAccountQuota = 20 * kGiB;

// A file with its contents. seedDrive and the upload route fill it by position, so the order of
// the members matters, and a new one is best added at the end with a default.
struct File {
    long long id;
    long long volumeId;
    std::string path;  // the folder, "/" or "/a/b/"
    std::string name;
    std::string mime;
    std::string bytes;
    bool onNode;  // false: only on the user's home node; a download is fetched first
    // Counts requests for a download address made while the file is not on the node; the first of
    // them is answered with "requested".
    int downloadAsks = 0;
    std::string createdAt;
    // A state the demo keeps ("uploading", "failed", "on_node"); empty: from onNode.
    std::string downloadState = {};
};

struct Volume {
    long long id;
    std::string name;
    long long quota;
    // "provisioning" for a new volume, then "ready". Upload addresses are refused until it is
    // ready.
    std::string status;
    std::string createdAt;
};

// What a transfer address stands for. An upload uses the volume and the folder, a download only
// the file id.
struct Ticket {
    long long volumeId = 0;
    std::string path;
    // Zero marks an upload ticket. File ids start above zero, so each transfer route can tell and
    // refuse a ticket made for the other.
    long long fileId = 0;  // downloads
};

struct Drive {
    std::vector<Volume> volumes;
    std::vector<File> files;
    // The counters start beyond the seeded ids, volume 1 and files 10 to 19, and only grow, so a
    // deleted id does not come back.
    long long nextVolume = 2;
    long long nextFile = 100;
    long long nextShare = 1;
};

// Tickets name transfers of any account: they are the transfer's only credential.
struct Tickets {
    std::map<std::string, std::pair<std::string, Ticket>> byToken;  // token -> (user id, ticket)
};

// Brings a folder path into the form that File::path uses, with one slash at each end and none
// doubled: "Documents" and "//Documents/" both become "/Documents/", and an empty path becomes
// "/". Listings and uploads both come through here, which is why paths can be compared as plain
// text.
std::string folderOf(const std::string &path)
{
    const QStringList pieces = QString::fromStdString(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? "/" : ("/" + pieces.join(QLatin1Char('/')) + "/").toStdString();
}

std::string demoText(const std::string &title, int lines)
{
    std::string text = title + "\n\n";
    for (int i = 1; i <= lines; ++i)
        text += "Line " + std::to_string(i) + " of the demo file, kept in the test back end's memory.\n";
    return text;
}

// Each account starts with the same volume and files. Rows that leave out the last member get an
// empty downloadState and follow onNode; most under /Transfers/ set it to show one particular
// state.
Drive seedDrive(const User &)
{
    Drive drive;
    drive.volumes.push_back({1, "My Drive", 5 * kGiB, "ready", isoFromNow(-200 * 24 * 3600)});
    const std::string created = isoFromNow(-10 * 24 * 3600);
    drive.files = {
        {10, 1, "/", "Welcome.txt", "text/plain", demoText("Welcome to Ostrel Drive", 5), true, 0, created},
        {11, 1, "/Documents/", "Passport scan.pdf", "application/pdf", "%PDF-1.4\n" + demoText("scan", 40), true, 0,
         created},
        {12, 1, "/Documents/", "Budget 2025.csv", "text/csv", "month,amount\nJan,1200\nFeb,980\nMar,1430\n", true, 0,
         created},
        {13, 1, "/Photos/2024/", "Lisbon.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(48000, 'x'),
         false, 0, created},
        {14, 1, "/Photos/2024/", "Porto.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(36000, 'y'),
         true, 0, created},
        // One file in each download state the app shows.
        {15, 1, "/Transfers/", "Ready.txt", "text/plain", demoText("Ready", 3), true, 0, created},
        {16, 1, "/Transfers/", "On node.txt", "text/plain", demoText("On the node", 3), false, 0, created, "on_node"},
        {17, 1, "/Transfers/", "Requested.txt", "text/plain", demoText("Requested", 3), false, 0, created, "requested"},
        {18, 1, "/Transfers/", "Syncing.mov", "video/quicktime", std::string(2048, 'm'), false, 0, created, "uploading"},
        {19, 1, "/Transfers/", "Broken.zip", "application/zip", std::string(4096, 'z'), false, 0, created, "failed"},
    };
    return drive;
}

// Adds up the contents of the files in one volume. The result is 0 for a volume without files and
// for an unknown id.
long long usedBytes(const Drive &drive, long long volumeId)
{
    long long used = 0;
    for (const File &file : drive.files) {
        if (file.volumeId == volumeId)
            used += static_cast<long long>(file.bytes.size());
    }
    return used;
}

Json volumeJson(const Drive &drive, const Volume &volume)
{
    // Summed once and used for both figures below. The remaining space is held at 0 or more,
    // whatever the used space comes to.
    const long long used = usedBytes(drive, volume.id);
    return Json{{"id", volume.id},
                {"name", volume.name},
                {"kind", "managed"},
                {"quota_bytes", volume.quota},
                {"used_bytes", used},
                {"remaining_bytes", std::max(0LL, volume.quota - used)},
                {"buffer_bytes", 0},
                {"status", volume.status},
                {"status_detail", volume.status == "ready" ? "" : "Setting up storage"},
                {"created_at", volume.createdAt}};
}

// The figures that change with a transfer, sent along with the answer to an upload or a deletion.
Json usageJson(const Drive &drive, const Volume &volume)
{
    const long long used = usedBytes(drive, volume.id);
    return Json{{"id", volume.id},
                {"quota_bytes", volume.quota},
                {"used_bytes", used},
                {"remaining_bytes", std::max(0LL, volume.quota - used)}};
}

Json fileFields(const File &file)
{
    // size_bytes is the length of the contents held in memory. on_node and transfer_state both
    // come from onNode and so always agree.
    return Json{{"id", file.id},
                {"volume_id", file.volumeId},
                {"path", file.path},
                {"name", file.name},
                {"size_bytes", file.bytes.size()},
                {"mime", file.mime},
                {"on_node", file.onNode},
                {"transfer_state", file.onNode ? "stored" : "remote"},
                {"created_at", file.createdAt}};
}

Json fileJson(const File &file)
{
    Json json = fileFields(file);
    // The member is left out, not sent empty, when no particular state is set.
    if (!file.downloadState.empty())
        json["download_state"] = file.downloadState;
    return json;
}

// Null when the account has no such volume. The pointer leads into drive.volumes and holds only
// until a volume is added or removed.
Volume *volumeOf(Drive &drive, long long id)
{
    for (Volume &volume : drive.volumes) {
        if (volume.id == id)
            return &volume;
    }
    return nullptr;
}

// Compares ids as text, so "abc" or "010" from an address matches no file. The pointer leads into
// drive.files, and adding or erasing files makes it invalid.
File *fileOf(Drive &drive, const std::string &id)
{
    for (File &file : drive.files) {
        if (std::to_string(file.id) == id)
            return &file;
    }
    return nullptr;
}

// A drive error whose "code" is a text at the top, the problem shape with extra members.
Response codeError(int status, const char *code, const char *title, Json extra = Json::object())
{
    Json body{{"code", code}, {"title", title}};
    // Members of extra join the body, and one named "code" or "title" would replace the value
    // given above.
    body.update(extra);
    return jsonResponse(status, body);
}

// The part named `field` of a multipart/form-data body: its bytes and file name.
std::optional<std::pair<std::string, std::string>> multipartFile(const Request &request, const std::string &field)
{
    const std::string type = request.header("content-type");
    const auto at = type.find("boundary=");
    // rfind with position 0 looks only at the start of the text, so it tests for a prefix.
    if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos)
        return std::nullopt;
    // "boundary=" has nine characters. The value may stand in quotes, which are not part of the
    // delimiter and are cut off below.
    std::string boundary = type.substr(at + 9);
    if (boundary.size() >= 2 && boundary.front() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    const std::string delimiter = "--" + boundary;
    const std::string &body = request.body;
    std::size_t start = body.find(delimiter);
    while (start != std::string::npos) {
        // Two characters more skip the line break after the delimiter. After the closing delimiter
        // they skip its "--" instead; with no further header block behind it, the search ends
        // there without a result.
        const std::size_t headStart = start + delimiter.size() + 2;
        const std::size_t headEnd = body.find("\r\n\r\n", headStart);
        // The line break before a delimiter belongs to the delimiter, so it is searched for as
        // well and does not end up in the contents.
        const std::size_t next = body.find("\r\n" + delimiter, headStart);
        if (headEnd == std::string::npos || next == std::string::npos || headEnd > next)
            return std::nullopt;
        const std::string head = body.substr(headStart, headEnd - headStart);
        if (head.find("name=\"" + field + "\"") != std::string::npos) {
            std::string fileName;
            // The text searched for has ten characters, so the name starts ten further on and runs
            // to the next quote. A part without a file name gives an empty one, which the upload
            // route refuses.
            if (const auto name = head.find("filename=\""); name != std::string::npos)
                fileName = head.substr(name + 10, head.find('"', name + 10) - name - 10);
            // The contents begin after the four characters that end the headers. With headEnd at
            // 120 and next at 200 they are the 76 bytes from 124 to 199.
            return std::make_pair(body.substr(headEnd + 4, next - headEnd - 4), fileName);
        }
        // next is at the line break, so two further on stands the delimiter of the following part,
        // which is where start has to be.
        start = next + 2;
    }
    return std::nullopt;
}

std::string mimeOf(const std::string &name)
{
    // The extension runs from the last dot, so "a.tar.gz" gives ".gz". A name without a dot gives
    // an empty text, which is not in the table and so falls back to the general type. The
    // comparison is case-sensitive: ".JPG" is not found.
    const std::string extension = name.substr(name.rfind('.') == std::string::npos ? name.size() : name.rfind('.'));
    static const std::map<std::string, std::string> known{{".txt", "text/plain"}, {".pdf", "application/pdf"},
                                                          {".jpg", "image/jpeg"}, {".png", "image/png"},
                                                          {".csv", "text/csv"}};
    const auto found = known.find(extension);
    return found == known.end() ? "application/octet-stream" : found->second;
}

}  // namespace

void addDriveRoutes(Router &router, Store &store)
{
    // The handlers share the drives and tickets through these pointers, which keep them alive.
    // store is held by reference and must outlive the router.
    auto drives = std::make_shared<PerUser<Drive>>(seedDrive);
    auto tickets = std::make_shared<Tickets>();

    router.get("/api/me/drive/volumes", signedInOk(store, [drives](const Caller &caller, const Request &) {
        Drive &drive = drives->of(*caller.user);
        Json list = Json::array();
        for (Volume &volume : drive.volumes) {
            // The entry is built before the status changes, so a new volume is listed once as
            // "provisioning" and as "ready" from the second listing on. This listing is the only
            // step that makes it ready.
            list.push_back(volumeJson(drive, volume));
            volume.status = "ready";  // a new volume is ready by the next look
        }
        return okAnswer(std::move(list));
    }));

    router.post("/api/me/drive/volumes", signedInOk(store, [drives](const Caller &caller, const Request &request) {
        Drive &drive = drives->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        const std::string name = textMember(body, "name");
        const Json quota = body ? body->value("quota_bytes", Json()) : Json();
        if (name.empty() || !quota.is_number_integer() || quota.get<long long>() <= 0)
            return okRefusal(422, "validation", "A volume needs a name and a quota.",
                             Json{{"name", Json::array({"required"})}, {"quota_bytes", "a positive number of bytes"}});
        // Counts what the volumes are promised, not what they hold. With the seeded 5 GiB, a
        // request for 15 GiB just fits and one byte more is refused.
        long long allotted = 0;
        for (const Volume &volume : drive.volumes)
            allotted += volume.quota;
        if (allotted + quota.get<long long>() > kAccountQuota)
            return codeError(413, "drive.too_large", "The account's storage is not large enough for this volume.");
        drive.volumes.push_back({drive.nextVolume++, name, quota.get<long long>(), "provisioning", nowIso()});
        return okAnswer(volumeJson(drive, drive.volumes.back()));
    }));

    router.del("/api/me/drive/volumes/{id}", signedInOk(store, [drives](const Caller &caller, const Request &request) {
        Drive &drive = drives->of(*caller.user);
        // Text that is not a number gives 0, which no volume has as its id, so it ends in the 404
        // below.
        const long long id = std::atoll(request.params.at("id").c_str());
        if (!volumeOf(drive, id))
            return okRefusal(404, "drive.volume_not_found", "No such volume.");
        // Refused while files take up space, since removing the volume does not remove the files
        // that name it.
        if (usedBytes(drive, id) > 0)
            return codeError(409, "resource.conflict", "Delete the volume's files first.");
        std::erase_if(drive.volumes, [id](const Volume &volume) { return volume.id == id; });
        return okAnswer(nullptr);
    }));

    router.get("/api/me/drive/files", signedInOk(store, [drives](const Caller &caller, const Request &request) {
        Drive &drive = drives->of(*caller.user);
        const long long volumeId = std::atoll(request.queryValue("volume_id").c_str());
        if (!volumeOf(drive, volumeId))
            return okRefusal(404, "drive.volume_not_found", "No such volume.");
        // The folder ends in a slash, so the prefix test further down cannot take "/Documents2/"
        // for a child of "/Documents/".
        const std::string folder = folderOf(request.queryValue("path"));
        Json files = Json::array();
        std::vector<std::string> directories;
        for (const File &file : drive.files) {
            if (file.volumeId != volumeId)
                continue;
            // Files directly in the folder are listed themselves; from deeper ones only the next
            // folder name is taken. For "/", the path "/Photos/2024/" leaves "Photos/2024/" and
            // gives "Photos". Folders thus exist only through the files in them.
            if (file.path == folder) {
                files.push_back(fileJson(file));
            } else if (file.path.rfind(folder, 0) == 0) {
                const std::string rest = file.path.substr(folder.size());
                const std::string child = rest.substr(0, rest.find('/'));
                // Several files can lie below the same child, as both seeded photos do, but its
                // name is listed once, in the order first met.
                if (std::find(directories.begin(), directories.end(), child) == directories.end())
                    directories.push_back(child);
            }
        }
        return okAnswer(std::move(files), Json{{"path", folder}, {"directories", directories}});
    }));

    router.post("/api/me/drive/files/upload-url",
                signedInOk(store, [drives, tickets](const Caller &caller, const Request &request) {
                    Drive &drive = drives->of(*caller.user);
                    const std::optional<Json> body = jsonObjectBody(request);
                    const Json volumeId = body ? body->value("volume_id", Json()) : Json();
                    // A missing id or one that is not an integer leads to the same 404 as an
                    // unknown volume.
                    Volume *volume = volumeId.is_number_integer() ? volumeOf(drive, volumeId.get<long long>()) : nullptr;
                    if (!volume)
                        return okRefusal(404, "drive.volume_not_found", "No such volume.");
                    if (volume->status != "ready")
                        return codeError(409, "resource.conflict", "The volume is still being set up.",
                                         Json{{"retry_after", 3}});
                    const std::string token = randomToken();
                    // The ticket fixes the account, volume and folder now, so the upload itself
                    // brings only the file and its name. File id 0 makes it an upload ticket.
                    tickets->byToken[token] = {caller.user->id, Ticket{volume->id, folderOf(textMember(body, "path")), 0}};
                    return okAnswer(Json{{"upload_url", originOf(request) + "/drive-transfer/upload/" + token},
                                         {"method", "POST"},
                                         {"field", "file"},
                                         {"expires_in", 900}});
                }));

    // The storage side of an upload: no token, the ticket in the address is the credential.
    router.post("/drive-transfer/upload/{ticket}", [&store, drives, tickets](const Request &request) {
        const auto found = tickets->byToken.find(request.params.at("ticket"));
        // The user is looked up afresh, and an unknown ticket, an unknown user and a download
        // ticket all get the same answer.
        User *owner = found == tickets->byToken.end() ? nullptr : store.user(found->second.first);
        if (!owner || found->second.second.fileId != 0)
            return okRefusal(404, "drive.ticket_invalid", "This upload address is not valid.");
        // Copied, because the entry is erased further down while its volume and path are still
        // needed.
        const Ticket ticket = found->second.second;
        const auto part = multipartFile(request, "file");
        if (!part || part->second.empty())
            return okRefusal(422, "validation", "Send the file as the form field \"file\".");
        Drive &drive = drives->of(*owner);
        Volume *volume = volumeOf(drive, ticket.volumeId);
        // The volume may have been deleted since the address was handed out.
        if (!volume)
            return okRefusal(404, "drive.volume_not_found", "No such volume.");
        if (usedBytes(drive, volume->id) + static_cast<long long>(part->first.size()) > volume->quota)
            return codeError(413, "drive.too_large", "The file does not fit into the volume.");
        // The ticket is spent only after the checks have passed, so an upload that was refused can
        // be tried again at the same address.
        tickets->byToken.erase(found);
        // A file of the same name in the same folder and volume is replaced. The new one gets its
        // own id, so a download ticket for the old one no longer finds a file.
        std::erase_if(drive.files, [&](const File &file) {
            return file.volumeId == ticket.volumeId && file.path == ticket.path && file.name == part->second;
        });
        drive.files.push_back({drive.nextFile++, ticket.volumeId, ticket.path, part->second, mimeOf(part->second),
                               part->first, true, 0, nowIso()});
        // The volume pointer is still good here, since only files were added and erased. The used
        // space is summed now and includes the new file.
        return okAnswer(Json{{"file", fileJson(drive.files.back())}, {"volume", usageJson(drive, *volume)}});
    });

    router.get("/api/me/drive/files/{id}/download-url",
               signedInOk(store, [drives, tickets](const Caller &caller, const Request &request) {
                   Drive &drive = drives->of(*caller.user);
                   File *file = fileOf(drive, request.params.at("id"));
                   if (!file)
                       return okRefusal(404, "drive.file_not_found", "No such file.");
                   // These two states are kept however often the app asks, and no ticket is made.
                   if (file->downloadState == "uploading" || file->downloadState == "failed")
                       return okAnswer(Json{{"state", file->downloadState}});
                   // A file that lives only on the home node is fetched first: ask again shortly.
                   if (!file->onNode && file->downloadAsks++ == 0)
                       return okAnswer(Json{{"state", "requested"}, {"retry_after", 2}, {"waiting_seconds", 2}});
                   // Reached at once for a file on the node and on the second ask for one that is
                   // not. From here on the file counts as stored, and a state such as "on_node" or
                   // "requested" disappears from the listings.
                   file->onNode = true;
                   file->downloadState.clear();
                   const std::string token = randomToken();
                   // The file id is what the download route goes by, and being non-zero it also
                   // keeps the ticket from being used for an upload.
                   tickets->byToken[token] = {caller.user->id, Ticket{file->volumeId, file->path, file->id}};
                   return okAnswer(Json{{"state", "ready"},
                                        {"download_url", originOf(request) + "/drive-transfer/download/" + token},
                                        {"expires_in", 900}});
               }));

    router.get("/drive-transfer/download/{ticket}", [&store, drives, tickets](const Request &request) {
        const auto found = tickets->byToken.find(request.params.at("ticket"));
        User *owner = found == tickets->byToken.end() ? nullptr : store.user(found->second.first);
        if (!owner || found->second.second.fileId == 0)
            return okRefusal(404, "drive.ticket_invalid", "This download address is not valid.");
        // The ticket holds an id and not a pointer, so a file deleted in the meantime is noticed
        // and answered with 410.
        File *file = fileOf(drives->of(*owner), std::to_string(found->second.second.fileId));
        if (!file)
            return codeError(410, "drive.file_gone", "The file was deleted.");
        // The ticket stays in the map, so the same address can be fetched repeatedly, unlike an
        // upload address.
        Response response{200, {{"Content-Type", file->mime}}, file->bytes};
        return response.withHeader("Content-Disposition", "attachment; filename=\"" + file->name + "\"");
    });

    router.del("/api/me/drive/files/{id}", signedInOk(store, [drives](const Caller &caller, const Request &request) {
        Drive &drive = drives->of(*caller.user);
        File *file = fileOf(drive, request.params.at("id"));
        if (!file)
            return okRefusal(404, "drive.file_not_found", "No such file.");
        // Both ids are copied before the erase, after which file no longer points at this entry.
        const long long volumeId = file->volumeId;
        const long long id = file->id;
        std::erase_if(drive.files, [id](const File &other) { return other.id == id; });
        Volume *volume = volumeOf(drive, volumeId);
        // Summed after the erase, so the figures already leave out the deleted file. The volume is
        // null in the answer if it cannot be found.
        return okAnswer(Json{{"deleted", true}, {"volume", volume ? usageJson(drive, *volume) : Json()}});
    }));

    router.post("/api/me/drive/shares", signedInOk(store, [drives](const Caller &caller, const Request &request) {
        Drive &drive = drives->of(*caller.user);
        const std::optional<Json> body = jsonObjectBody(request);
        const Json fileId = body ? body->value("file_id", Json()) : Json();
        // Seven days apply when the member is missing. If it is present with another type, the
        // check below refuses it.
        const Json days = body ? body->value("days", Json(7)) : Json(7);
        if (!fileId.is_number_integer() || !fileOf(drive, std::to_string(fileId.get<long long>())))
            return okRefusal(404, "drive.file_not_found", "No such file.");
        if (!days.is_number_integer() || days.get<int>() < 1 || days.get<int>() > 30)
            return okRefusal(422, "validation", "A share lasts 1 to 30 days.", Json{{"days", "1 to 30"}});
        // The days are turned into seconds from now: the default of 7 gives 604800. Share ids
        // count up from 1 within each account.
        return okAnswer(Json{{"share_id", drive.nextShare++},
                             {"token", randomToken()},
                             {"expires_at", isoFromNow(days.get<long long>() * 24 * 3600)}});
    }));
}

}  // namespace ostrel::backend
