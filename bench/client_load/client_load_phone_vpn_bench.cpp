// The phone line's calls, conversations and voicemails (1,000 in each answer; the line asks for
// 100 and keeps those) and the VPN's 500 service servers and 200 own servers, loaded through
// the app's own clients from a server on loopback. The phone line reads through its repository
// with its session and offline copies in a file store, as the app does; its live pull every
// 15 s reads the same way, so each run after the first is one such pull (the copy then compared
// with the stored one). The time of each run is the longest gap of the event loop.
#include "client_load.h"

#include "core/async/with_timeout.h"
#include "core/platform/file_secure_store.h"
#include "features/call/data/call_repository.h"
#include "features/offline/data/secure_offline_snapshot_store.h"
#include "features/vpn/application/vpn_account_providers.h"

#include <vpn_client.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::bench;
using namespace std::chrono_literals;
using Json = nlohmann::json;

const QString kUser = QStringLiteral("user_1");
const QByteArray kCallApi = "/call/api/call/v1";
constexpr qsizetype kPhoneRowsKept = 100;  // the line asks for 100 a page and keeps those

std::string iso(qint64 secondsFromNow)
{
    return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(Qt::ISODate).toStdString();
}

std::string digits(int i)
{
    const std::string n = std::to_string(i);
    return std::string(4 - std::min<size_t>(4, n.size()), '0') + n;
}

QByteArray callPage(Json rows)
{
    const size_t total = rows.size();
    return QByteArray::fromStdString(
        Json{{"data", std::move(rows)}, {"meta", {{"total", total}, {"current_page", 1}, {"last_page", 1}}}}.dump());
}

QByteArray phoneCalls(int count)
{
    Json calls = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool inbound = i % 3 != 0;
        Json call{{"id", "call_" + std::to_string(1000 + i)}, {"own_number", "+14155550123"},
                  {"counterpart", "+1415555" + digits(i)}, {"counterpart_country", "US"},
                  {"direction", inbound ? "inbound" : "outbound"}, {"started_at", iso(-(i + 1) * 1800)},
                  {"duration_seconds", (i * 37) % 900}};
        if (i % 4 == 0)
            call["contact_name"] = "Contact " + std::to_string(i);
        call["answered_at"] = inbound && i % 5 == 0 ? Json(nullptr) : Json(iso(-(i + 1) * 1800 + 10));
        calls.push_back(std::move(call));
    }
    return callPage(std::move(calls));
}

QByteArray smsThreads(int count)
{
    Json threads = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string number = "+1415556" + digits(i);
        Json thread{{"id", "th_" + std::to_string(1000 + i)}, {"participants", {number}},
                    {"preview", "Message " + std::to_string(i + 1) + ": see you at the station"},
                    {"last_message_at", iso(-(i + 1) * 900)}, {"unread_count", i % 7 == 0 ? 1 : 0}};
        if (i % 4 == 0)
            thread["participant_names"] = {{number, "Contact " + std::to_string(i)}};
        threads.push_back(std::move(thread));
    }
    return callPage(std::move(threads));
}

QByteArray voicemails(int count)
{
    Json voicemails = Json::array();
    for (int i = 0; i < count; ++i) {
        Json voicemail{{"id", "vm_" + std::to_string(1000 + i)}, {"from_number", "+1415557" + digits(i)},
                       {"transcript", "Hi, it's caller " + std::to_string(i + 1) + ". Please call me back about the booking."},
                       {"created_at", iso(-(i + 1) * 1800)}, {"duration_seconds", 4 + i % 50}, {"read", i % 3 != 0}};
        if (i % 4 == 0)
            voicemail["contact_name"] = "Contact " + std::to_string(i);
        voicemails.push_back(std::move(voicemail));
    }
    return callPage(std::move(voicemails));
}

struct Place {
    const char *code;
    const char *region;
    const char *city;
};
const Place kPlaces[] = {
    {"de", "eu-central", "Frankfurt"}, {"nl", "eu-west", "Amsterdam"},  {"us", "us-east", "New York"},
    {"us", "us-west", "Los Angeles"},  {"jp", "ap-northeast", "Tokyo"}, {"gb", "eu-west", "London"},
    {"fr", "eu-west", "Paris"},        {"sg", "ap-southeast", "Singapore"}, {"ca", "ca-central", "Toronto"},
    {"au", "ap-southeast", "Sydney"},  {"br", "sa-east", "São Paulo"},  {"se", "eu-north", "Stockholm"},
    {"es", "eu-south", "Madrid"},      {"it", "eu-south", "Milan"},     {"pl", "eu-central", "Warsaw"},
    {"in", "ap-south", "Mumbai"},      {"kr", "ap-northeast", "Seoul"}, {"ch", "eu-central", "Zurich"},
    {"za", "af-south", "Johannesburg"}, {"mx", "us-south", "Mexico City"}};
constexpr int kPlaceCount = int(std::size(kPlaces));

QByteArray serviceServers(int count)
{
    const char *protocols[] = {"vless", "trojan", "hysteria2"};
    Json servers = Json::array();
    for (int i = 0; i < count; ++i) {
        const Place &place = kPlaces[i % kPlaceCount];
        const std::string round = std::to_string(i / kPlaceCount + 1);
        std::string country = place.code;
        for (char &c : country)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        std::string city3 = std::string(place.city).substr(0, 3);
        for (char &c : city3)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        servers.push_back({{"server_id", std::string(place.code) + "-" + city3 + "-" + (round.size() < 2 ? "0" : "") + round},
                           {"region", place.region}, {"city", std::string(place.city) + " " + round},
                           {"country_code", country}, {"protocol", protocols[i % 3]},
                           {"load", double(i * 37 % 100) / 100.0}});
    }
    return QByteArray::fromStdString(
        Json{{"data", {{"servers", servers}, {"default_routing", {{"mode", "smart"}, {"bypass_lan", true}}}}}}.dump());
}

QByteArray ownServers(int count)
{
    Json own = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool online = i % 4 != 3;
        own.push_back({{"node_id", "byo-" + std::to_string(100 + i)}, {"name", "Own server " + std::to_string(i + 1)},
                       {"online", online}, {"status", online ? "online" : "offline"},
                       {"region", kPlaces[i % kPlaceCount].region}, {"protocol", "vless"}, {"transport", "tcp"},
                       {"has_config", true}, {"host", "203.0.113." + std::to_string(i % 250 + 1)}, {"port", 443},
                       {"peer_count", i % 5}, {"install_state", "installed"},
                       {"last_heartbeat_at", online ? iso(-60) : iso(-3 * 24 * 3600)}});
    }
    return QByteArray::fromStdString(Json{{"data", own}}.dump());
}

// The phone line of one signed-in user whose call-server token is already stored: its session,
// its offline copies in the app's file store (no keyring), and the repository the pages read.
class PhoneLine {
    // First, so that the store's last write on its way out still finds its folder.
    QTemporaryDir m_dir;
    std::shared_ptr<platform::FileSecureStore> m_store;

public:
    PhoneLine()
    {
        platform::FileSecureStoreOptions options;
        options.path = m_dir.filePath(QStringLiteral("secure_store.bin"));
        options.keyFilePath = m_dir.filePath(QStringLiteral("secure_store.key"));
        options.useSecretService = false;
        m_store = std::make_shared<platform::FileSecureStore>(options);
        QUrl callUrl = server().base();
        callUrl.setPath(QStringLiteral("/call"));
        QCoro::waitFor(m_store->write(call::CallSessionKeys::token(kUser), QStringLiteral("call-token")));
        QCoro::waitFor(m_store->write(call::CallSessionKeys::url(kUser), callUrl.toString()));

        call::CallSessionSources sources;
        sources.ticket = []() -> QCoro::Task<api::CallSessionTicket> {
            throw std::runtime_error("the stored call-server token was refused");
            co_return api::CallSessionTicket{};
        };
        sources.client = [](const QUrl &url) {
            return std::make_shared<call::CallApiClient>(url, QStringLiteral("en"), http(), [] { return true; });
        };
        sources.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("benchmark"); };
        sources.stamp = [] { return auth::SessionStamp{kUser, 1}; };
        sources.store = m_store;
        auto cache = std::make_shared<call::CallOfflineCache>(
            std::make_shared<offline::SecureOfflineSnapshotStore>(m_store),
            [] { return std::optional<QString>(kUser); }, nullptr, nullptr);
        repository = std::make_shared<call::RemoteCallRepository>(std::make_shared<call::CallSession>(std::move(sources)),
                                                                  std::move(cache));
    }

    std::shared_ptr<call::CallRepository> repository;
};

// A load that brings other than the rows it should measured something else.
void expectRows(qsizetype rows, qsizetype expected)
{
    if (rows != expected)
        throw std::runtime_error(std::to_string(rows) + " rows read, " + std::to_string(expected) + " expected");
}

// One of the line's lists answered with `body` on `path` and read with `read`, as its tab and
// its live pull read it.
template <typename Record>
void phoneListLoad(benchmark::State &state, const QByteArray &path, QByteArray (*body)(int),
                   QCoro::Task<QList<Record>> (call::CallRepository::*read)())
{
    server().setBody("{}");
    server().setBodyFor(kCallApi + path, body(int(state.range(0))));
    PhoneLine line;
    timeLoads(state, kGoalMs, [&line, read]() -> QCoro::Task<> {
        const QList<Record> rows = co_await (*line.repository.*read)();
        expectRows(rows.size(), kPhoneRowsKept);
    });
}

void phoneCallsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/calls", phoneCalls, &call::CallRepository::recentCalls);
}

void smsThreadsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/threads", smsThreads, &call::CallRepository::smsThreads);
}

void voicemailsLoad(benchmark::State &state)
{
    phoneListLoad(state, "/voicemails", voicemails, &call::CallRepository::voicemails);
}

void vpnServersLoad(benchmark::State &state)
{
    server().setBody(serviceServers(int(state.range(0))));
    const auto client = std::make_shared<api::VpnClient>(server().base(), http(), 30s);
    timeLoads(state, kGoalMs, [client, servers = state.range(0)]() -> QCoro::Task<> {
        const api::MeVpnConfig config = co_await client->fetchVpnServers(QStringLiteral("token"));
        expectRows(config.servers.size(), servers);
    });
}

void ownServersLoad(benchmark::State &state)
{
    server().setBody(ownServers(int(state.range(0))));
    const auto client = std::make_shared<api::VpnClient>(server().base(), http(), 30s);
    timeLoads(state, kGoalMs, [client, servers = state.range(0)]() -> QCoro::Task<> {
        QCoro::Task<api::ByoVpnServerList> listing = client->listByoServers(QStringLiteral("token"));
        const api::ByoVpnServerList list = co_await core::withTimeoutOrThrow(std::move(listing), vpn::kByoLimit);
        expectRows(list.servers.size(), servers);
    });
}

BENCHMARK(phoneCallsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(smsThreadsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(voicemailsLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vpnServersLoad)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ownServersLoad)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
