/*
 * Brings the engine's device and folder lists in line with a wanted set of peers. PeerSync::apply
 * and TransferFolders::ensure work alike: they collect the wanted entries, read what the engine
 * has, delete the surplus and then put the entries that are missing or differ in the compared
 * fields. Nothing is kept between runs, so when a request throws, the earlier changes stay and the
 * next run starts from a fresh listing. Each accepted peer gets two folders, one per direction.
 */
#include "transfer_folders.h"

#include <QDir>
#include <QRegularExpression>

#include <map>
#include <vector>

namespace ostrel::sync {

namespace {

using Json = nlohmann::json;

// A missing key and a value that is no string both read as an empty text, so odd entries from the
// engine compare as different instead of throwing.
QString textOf(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

std::string utf8(const QString &text) { return text.toStdString(); }

Json folderObject(const QString &id, const QString &path, bool outgoing, const QString &remoteId)
{
    Json folder = Json::object();
    folder["id"] = utf8(id);
    folder["label"] = utf8(id);
    folder["path"] = utf8(path);
    folder["type"] = outgoing ? "sendonly" : "sendreceive";
    folder["devices"] = Json::array({Json{{"deviceID", utf8(remoteId)}}});
    folder["rescanIntervalS"] = 3600;
    folder["fsWatcherEnabled"] = false;
    folder["ignorePerms"] = true;
    // On the receiving side the engine does not follow deletions by the peer, so a received file
    // stays when the sender removes its staged copy.
    folder["ignoreDelete"] = !outgoing;
    folder["minDiskFree"] = Json{{"value", 1}, {"unit", "GB"}};
    return folder;
}

// Wanted entries in their order, a later duplicate replacing the earlier's value in place.
template <typename V>
struct OrderedMap {
    std::vector<QString> order;
    std::map<QString, V> values;
    void put(const QString &key, V value)
    {
        if (!values.contains(key))
            order.push_back(key);
        values[key] = std::move(value);
    }
    bool contains(const QString &key) const { return values.contains(key); }
};

}  // namespace

bool isEngineDeviceId(const QString &id)
{
    // Eight groups of seven characters and seven dashes make 63 characters, the length
    // SyncEngine::start also asks for.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z2-7]{7}(-[A-Z2-7]{7}){7}$"));
    return pattern.match(id).hasMatch();
}

// The first group of the device id; folder ids and directories are built from it alone.
QString TransferFolders::fp(const QString &deviceId) { return deviceId.left(7); }

QString TransferFolders::outId(const QString &ownId, const QString &remoteId)
{
    return QStringLiteral("bt-") + fp(ownId) + QStringLiteral("-") + fp(remoteId);
}

// The sender's part comes first, so swapping the arguments gives the id the peer uses for its
// outgoing folder. Between AAAAAAA and BBBBBBB, what A sends is "bt-AAAAAAA-BBBBBBB" on both ends:
// outId on A, inId on B.
QString TransferFolders::inId(const QString &ownId, const QString &remoteId) { return outId(remoteId, ownId); }

QString TransferFolders::outDir(const QString &home, const QString &remoteId)
{
    return home + QStringLiteral("/out/") + fp(remoteId);
}

QString TransferFolders::inDir(const QString &home, const QString &remoteId)
{
    return home + QStringLiteral("/in/") + fp(remoteId);
}

QCoro::Task<void> TransferFolders::ensure(std::shared_ptr<const SyncthingRest> rest, QString home,
                                          QList<PeerDevice> devices, QString ownId)
{
    struct Wanted {
        Json object;
        QString path;
        QString remoteId;
    };
    OrderedMap<Wanted> wanted;
    for (const PeerDevice &device : devices) {
        // The engine's own device needs no transfer folder, and an id of another shape must not
        // reach the paths and folder ids built below.
        if (device.deviceId == ownId || !isEngineDeviceId(device.deviceId))
            continue;
        const QString out = outDir(home, device.deviceId);
        const QString in = inDir(home, device.deviceId);
        wanted.put(outId(ownId, device.deviceId), {folderObject(outId(ownId, device.deviceId), out, true, device.deviceId),
                                                   out, device.deviceId});
        wanted.put(inId(ownId, device.deviceId), {folderObject(inId(ownId, device.deviceId), in, false, device.deviceId),
                                                  in, device.deviceId});
    }

    auto listing = rest->folders();
    const Json present = co_await std::move(listing);
    std::map<QString, Json> presentById;
    for (const Json &folder : present) {
        const QString id = textOf(folder, "id");
        presentById.emplace(id, folder);
        // The prefix marks the folders managed here; a folder with any other id is left alone,
        // even though it is not wanted.
        if (id.startsWith(QStringLiteral("bt-")) && !wanted.contains(id)) {
            auto removing = rest->deleteFolder(id);
            co_await std::move(removing);
        }
    }
    for (const QString &id : wanted.order) {
        const Wanted &w = wanted.values.at(id);
        const auto found = presentById.find(id);
        if (found != presentById.end()) {
            const Json &p = found->second;
            bool sharedWithDevice = false;
            if (const auto list = p.find("devices"); list != p.end() && list->is_array())
                for (const Json &d : *list)
                    sharedWithDevice = sharedWithDevice || (d.is_object() && textOf(d, "deviceID") == w.remoteId);
            // A missing field reads as null, which equals neither the type nor the flag, so the
            // folder is put again. Settings outside this comparison, such as rescanIntervalS, do
            // not cause a put by themselves.
            if (textOf(p, "path") == w.path && p.value("type", Json()) == w.object["type"]
                && p.value("ignoreDelete", Json()) == w.object["ignoreDelete"] && sharedWithDevice)
                continue;
        }
        // The directory is made before the engine is told of it.
        QDir().mkpath(w.path);
        auto putting = rest->putFolder(id, w.object);
        co_await std::move(putting);
    }
}

QCoro::Task<PeerSyncResult> PeerSync::apply(std::shared_ptr<const SyncthingRest> rest, QList<PeerDevice> devices,
                                            RelaySettings relay)
{
    auto asking = rest->status();
    const Json status = co_await std::move(asking);
    const auto myId = status.find("myID");
    // Without the engine's own id the steps below could not tell its own entry from a surplus
    // peer, so nothing is changed.
    if (myId == status.end() || !myId->is_string())
        throw SyncthingAnswerShapeError("status without myID");
    const QString ownId = QString::fromStdString(myId->get<std::string>());

    OrderedMap<PeerDevice> wanted;
    for (const PeerDevice &device : devices)
        if (device.deviceId != ownId && isEngineDeviceId(device.deviceId))
            wanted.put(device.deviceId, device);
    // Compared below as a whole, so another order of the two entries also counts as a difference.
    const Json addresses = Json::array({utf8(relay.address()), "dynamic"});

    auto listing = rest->devices();
    const Json present = co_await std::move(listing);
    std::map<QString, Json> presentById;
    for (const Json &device : present) {
        const QString id = textOf(device, "deviceID");
        // The own id is kept out of the wanted set, so without this skip the engine's own entry
        // would be deleted as surplus.
        if (id == ownId)
            continue;
        presentById.emplace(id, device);
        if (!wanted.contains(id)) {
            auto removing = rest->deleteDevice(id);
            co_await std::move(removing);
        }
    }
    for (const QString &id : wanted.order) {
        const PeerDevice &device = wanted.values.at(id);
        const auto found = presentById.find(id);
        // An absent autoAcceptFolders is null, not false, and leads to a put. The fields
        // compression, introducer and paused are written with a put but not compared.
        if (found != presentById.end() && textOf(found->second, "name") == device.name
            && found->second.value("addresses", Json()) == addresses
            && found->second.value("autoAcceptFolders", Json()) == Json(false))
            continue;
        Json object = Json::object();
        object["deviceID"] = utf8(id);
        object["name"] = utf8(device.name);
        object["addresses"] = addresses;
        object["compression"] = "metadata";
        object["introducer"] = false;
        object["autoAcceptFolders"] = false;
        object["paused"] = false;
        auto putting = rest->putDevice(id, std::move(object));
        co_await std::move(putting);
    }

    // Asked after the wanted devices were put. Requests from devices that are not wanted are
    // dismissed; those of wanted ones are not touched.
    auto pendingAsk = rest->pendingDevices();
    const Json pending = co_await std::move(pendingAsk);
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        const QString id = QString::fromStdString(it.key());
        if (!wanted.contains(id)) {
            auto removing = rest->deletePendingDevice(id);
            co_await std::move(removing);
        }
    }
    co_return PeerSyncResult{};
}

}  // namespace ostrel::sync
