/*
 * Reports the Wi-Fi network in use, with its name, access point, local IP, gateway and signal
 * strength, from NetworkManager over the system D-Bus and from a method channel for the signal.
 * WifiInfoService::read() first checks for an activated Wi-Fi device, then starts one task per
 * fact and joins them into a snapshot. The NetworkManager class keeps no state: each fact finds
 * the device afresh and follows object paths from it to the access point or the IPv4 settings. A
 * failed property read throws, and _safe turns that into an absent fact.
 */
#include "features/network/data/wifi_info_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QHostAddress>

#include <qcoro/qcorodbuspendingcall.h>

namespace ostrel::network {

namespace {

// Any failure of one fact leaves it absent.
template <typename T>
QCoro::Task<std::optional<T>> _safe(QCoro::Task<std::optional<T>> task)
{
    // An exception inside the task is kept there and rethrown by co_await, so the await has to
    // stand inside the try.
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Serves as the bus name, as the interface of the root object and as the prefix of the other
// interface names.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
// Compared with a device's DeviceType and State in wifiDevice(); both must match.
constexpr uint kDeviceTypeWifi = 2;
constexpr uint kDeviceActivated = 100;

class NetworkManagerWifi final : public WifiPlatform {
public:
    QCoro::Task<bool> onWifi() override
    {
        QCoro::Task<QString> finding = wifiDevice();
        const QString device = co_await std::move(finding);
        co_return !device.isEmpty();
    }
    QCoro::Task<std::optional<QString>> networkName() override
    {
        QCoro::Task<QVariant> reading = accessPointProperty(QStringLiteral("Ssid"));
        const QVariant ssid = co_await std::move(reading);
        // The SSID arrives as raw bytes, not text, and is decoded as UTF-8. An empty one, or no
        // access point at all, gives no name.
        const QByteArray bytes = ssid.toByteArray();
        co_return bytes.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromUtf8(bytes));
    }
    QCoro::Task<std::optional<QString>> bssid() override
    {
        QCoro::Task<QVariant> reading = accessPointProperty(QStringLiteral("HwAddress"));
        const QVariant address = co_await std::move(reading);
        // Lower case gives the address one form, whatever case the service uses.
        const QString text = address.toString().toLower();
        co_return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    QCoro::Task<std::optional<QString>> localIp() override
    {
        QCoro::Task<QVariant> reading = ip4Property(QStringLiteral("AddressData"));
        const QVariant data = co_await std::move(reading);
        const auto argument = data.value<QDBusArgument>();
        std::optional<QString> first;
        // With no device or no IPv4 settings the variant is invalid and yields an argument of
        // unknown type, so the array is never opened and the result stays absent.
        if (argument.currentType() == QDBusArgument::ArrayType) {
            argument.beginArray();
            // Each entry is a map, and the first one with a non-empty "address" ends the loop;
            // further addresses of the device are ignored.
            while (!argument.atEnd() && !first) {
                QVariantMap entry;
                argument >> entry;
                const QString address = entry.value(QStringLiteral("address")).toString();
                if (!address.isEmpty())
                    first = address;
            }
            argument.endArray();
        }
        co_return first;
    }
    QCoro::Task<std::optional<QString>> gateway() override
    {
        QCoro::Task<QVariant> reading = ip4Property(QStringLiteral("Gateway"));
        const QVariant gateway = co_await std::move(reading);
        // An invalid variant and an empty gateway both become empty text, and so an absent value.
        const QString text = gateway.toString();
        co_return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }

private:
    // Reads one D-Bus property through the standard Get call. The strings are taken by value
    // because the coroutine goes on after the caller's temporaries are gone.
    static QCoro::Task<QVariant> property(QString path, QString interface, QString name)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                              QStringLiteral("Get"));
        message << interface << name;
        // The limit is 1000 ms per call, so a silent service delays each step by a second at most.
        QDBusPendingCall call = QDBusConnection::systemBus().asyncCall(message, 1000);
        co_await call;
        const QDBusMessage reply = call.reply();
        // Errors and timeouts arrive as a reply of another type. Throwing keeps them apart from a
        // property that is merely empty.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            throw std::runtime_error("NetworkManager did not answer");
        // Get wraps its result in a D-Bus variant, which is unwrapped here so that callers see the
        // plain value.
        co_return reply.arguments().first().value<QDBusVariant>().variant();
    }
    // Unpacks an array of object paths. Anything but an array gives an empty list, which
    // wifiDevice() treats as no devices.
    static QList<QString> paths(const QVariant &value)
    {
        QList<QString> out;
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentType() != QDBusArgument::ArrayType)
            return out;
        argument.beginArray();
        while (!argument.atEnd()) {
            QDBusObjectPath path;
            argument >> path;
            out.append(path.path());
        }
        argument.endArray();
        return out;
    }
    // The activated Wi-Fi device, or empty.
    static QCoro::Task<QString> wifiDevice()
    {
        // Without a system bus there is nothing to ask, and the answer is the same as for no
        // Wi-Fi.
        if (!QDBusConnection::systemBus().isConnected())
            co_return QString();
        QCoro::Task<QVariant> listing =
            property(QStringLiteral("/org/freedesktop/NetworkManager"), kService, QStringLiteral("Devices"));
        QVariant devices;
        try {
            devices = co_await std::move(listing);
        } catch (...) {
            co_return QString();  // no NetworkManager: no Wi-Fi to report
        }
        // The first activated Wi-Fi device in the service's order wins. Only the listing above is
        // guarded: a failed read of a single device passes on to the caller.
        for (const QString &device : paths(devices)) {
            const QString iface = kService + QStringLiteral(".Device");
            QCoro::Task<QVariant> typing = property(device, iface, QStringLiteral("DeviceType"));
            const QVariant type = co_await std::move(typing);
            // The type is checked first, so a device of another kind costs one call instead of
            // two.
            if (type.toUInt() != kDeviceTypeWifi)
                continue;
            QCoro::Task<QVariant> stating = property(device, iface, QStringLiteral("State"));
            const QVariant state = co_await std::move(stating);
            if (state.toUInt() == kDeviceActivated)
                co_return device;
        }
        co_return QString();
    }
    static QCoro::Task<QVariant> accessPointProperty(QString name)
    {
        QCoro::Task<QString> finding = wifiDevice();
        const QString device = co_await std::move(finding);
        if (device.isEmpty())
            co_return QVariant();
        QCoro::Task<QVariant> pointing =
            property(device, kService + QStringLiteral(".Device.Wireless"), QStringLiteral("ActiveAccessPoint"));
        const QVariant point = co_await std::move(pointing);
        const QString path = point.value<QDBusObjectPath>().path();
        // D-Bus has no null object path, so "/" stands for no active access point. The invalid
        // variant returned here ends as an absent fact in the callers.
        if (path.isEmpty() || path == QLatin1String("/"))
            co_return QVariant();
        QCoro::Task<QVariant> reading = property(path, kService + QStringLiteral(".AccessPoint"), std::move(name));
        co_return co_await std::move(reading);
    }
    // Works like accessPointProperty(), but follows the device's Ip4Config path to the object with
    // the addresses and the gateway.
    static QCoro::Task<QVariant> ip4Property(QString name)
    {
        QCoro::Task<QString> finding = wifiDevice();
        const QString device = co_await std::move(finding);
        if (device.isEmpty())
            co_return QVariant();
        QCoro::Task<QVariant> configuring = property(device, kService + QStringLiteral(".Device"), QStringLiteral("Ip4Config"));
        const QVariant config = co_await std::move(configuring);
        const QString path = config.value<QDBusObjectPath>().path();
        if (path.isEmpty() || path == QLatin1String("/"))
            co_return QVariant();
        QCoro::Task<QVariant> reading = property(path, kService + QStringLiteral(".IP4Config"), std::move(name));
        co_return co_await std::move(reading);
    }
};

}  // namespace

std::shared_ptr<WifiPlatform> makeNetworkManagerWifi() { return std::make_shared<NetworkManagerWifi>(); }

WifiInfoService::WifiInfoService(std::shared_ptr<WifiPlatform> platform, platform::MethodChannelRegistry &registry)
    : m_platform(std::move(platform)), m_channel(QStringLiteral("ostrel.network/wifi"), registry)
{
}

std::optional<QString> WifiInfoService::_stripQuotes(const std::optional<QString> &text)
{
    // A lone quote both starts and ends with a quote, so text of one character must be let through
    // before the test below.
    if (!text || text->size() <= 1)
        return text;
    // Removes one surrounding pair: "Home" with its quotes has 6 characters, and the 4 from index
    // 1 remain. A quote on one side only is left as part of the name.
    if (text->startsWith(QLatin1Char('"')) && text->endsWith(QLatin1Char('"')))
        return text->mid(1, text->size() - 2);
    return text;
}

QCoro::Task<std::optional<int>> WifiInfoService::_readRssi()
{
    QVariant answer;
    try {
        QCoro::Task<QVariant> asking = m_channel.invokeMethod(QStringLiteral("getRssi"));
        answer = co_await std::move(asking);
    } catch (const platform::MethodChannelError &) {
        co_return std::nullopt;  // no handler here, or the platform refused
    }
    // An empty or non-numeric answer fails the conversion and throws; read() wraps this call in
    // _safe, so there it becomes an absent value too.
    bool ok = false;
    const int rssi = answer.toInt(&ok);
    if (!ok)
        throw std::runtime_error("getRssi did not answer an integer");
    co_return rssi;
}

QCoro::Task<WifiSnapshot> WifiInfoService::read()
{
    QCoro::Task<bool> checking = m_platform->onWifi();
    const bool onWifi = co_await std::move(checking);
    if (!onWifi)
        co_return WifiSnapshot{};
    if (!m_permissionAsked) {
        // Set before the wait, so a second read() that begins while the question is open doesn't
        // ask again. A refusal or an error doesn't stop the read, and this service won't ask a
        // second time.
        m_permissionAsked = true;
        try {
            QCoro::Task<> asking = m_platform->requestLocationPermission();
            co_await std::move(asking);
        } catch (...) {
        }
    }
    // Started together, joined after.
    QCoro::Task<std::optional<QString>> name = _safe(m_platform->networkName());
    // These tasks start running when they are created, so their calls overlap and the total wait
    // is near that of the slowest fact, not the sum of all.
    QCoro::Task<std::optional<QString>> bssid = _safe(m_platform->bssid());
    QCoro::Task<std::optional<QString>> ip = _safe(m_platform->localIp());
    QCoro::Task<std::optional<QString>> gateway = _safe(m_platform->gateway());
    QCoro::Task<std::optional<int>> rssi = _safe(_readRssi());
    WifiSnapshot snapshot;
    // Stays true even if every fact below is absent, for instance when the network drops after the
    // check above.
    snapshot.onWifi = true;
    // The awaits can't throw, because _safe has already turned failures into absent values; one
    // missing fact leaves the others intact.
    snapshot.networkName = _stripQuotes(co_await std::move(name));
    snapshot.bssid = co_await std::move(bssid);
    snapshot.localIp = co_await std::move(ip);
    snapshot.gateway = co_await std::move(gateway);
    snapshot.rssi = co_await std::move(rssi);
    co_return snapshot;
}

const core::Provider<std::shared_ptr<WifiInfoService>> wifiInfoServiceProvider{
    "wifiInfoServiceProvider", [](core::Ref &) { return std::make_shared<WifiInfoService>(makeNetworkManagerWifi()); }};

}  // namespace ostrel::network
