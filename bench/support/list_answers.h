/*
 * Builds JSON bodies with `count` rows, each derived from its index, so a given size has the same
 * ids and the same mix of states every time. Each builder fills an array and wraps it in the
 * envelope of its list; the phone lists share callPage for that. Drive and mail rows carry fixed
 * dates, while the phone lists and own servers take theirs from the clock through iso, so those
 * bodies change from run to run.
 */
#pragma once

// The answers of the back end's big lists, as JSON bodies at a given size: a drive folder and
// its volumes, mail messages and aliases, the phone line's calls, conversations and
// voicemails, and the VPN's service servers and own servers.

#include <QByteArray>
#include <QDateTime>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

namespace ostrel::bench::answers {

using Json = nlohmann::json;

inline QByteArray driveFolder(int count)
{
    // An explicit array, so a count of 0 is written as [] and not as null.
    Json files = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Ids start at 1 and names at 0: the first row is id 1, "file-0.txt". Each inner pair
        // begins with a string, which is why nlohmann reads the braces as an object.
        files.push_back({{"id", i + 1}, {"name", "file-" + n + ".txt"}, {"path", "/"}, {"size_bytes", 1000 + i},
                         {"mime", "text/plain"}, {"state", "ready"}, {"created_at", "2026-01-02T03:04:05Z"}});
    }
    return QByteArray::fromStdString(
        Json{{"data", files}, {"meta", {{"path", "/"}, {"directories", Json::array()}}}}.dump());
}

inline QByteArray driveVolumes(int count)
{
    Json volumes = Json::array();
    for (int i = 0; i < count; ++i) {
        // The quota is 5 GiB, and the used size grows by 16 MiB a row, so row 64 uses 1 GiB. The
        // cast comes before the shift because 5 << 30 does not fit a 32-bit int. Rows 0, 9, 18 and
        // so on are still provisioning.
        volumes.push_back({{"id", i + 1}, {"name", "Volume " + std::to_string(i + 1)}, {"kind", "managed"},
                           {"quota_bytes", qint64(5) << 30}, {"used_bytes", qint64(i) << 24},
                           {"status", i % 9 == 0 ? "provisioning" : "ready"}});
    }
    return QByteArray::fromStdString(Json{{"ok", true}, {"data", volumes}}.dump());
}

inline QByteArray mailMessages(int count, int aliasCount = 10)
{
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        messages.push_back({{"id", "m" + n}, {"alias_id", "a" + std::to_string(i % aliasCount)},
                            {"alias_address", "alias" + std::to_string(i % aliasCount) + "@mail.example"},
                            {"direction", "inbound"}, {"from_addr", "sender" + n + "@example.com"},
                            {"to_addr", "me@mail.example"}, {"subject", "Subject number " + n},
                            {"size_bytes", 2048}, {"has_body", true}, {"received_at", "2026-01-02T03:04:05Z"}});
    }
    // Describes a single page that holds everything, so `per_page` equals `total`.
    return QByteArray::fromStdString(
        Json{{"ok", true}, {"data", messages}, {"meta", {{"total", count}, {"page", 1}, {"per_page", count}}}}.dump());
}

// `count` aliases, "a0" on, at the addresses the messages above are sent to.
inline QByteArray mailAliases(int count)
{
    Json aliases = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // The inbound count only cycles from 0 to 6; it is not the number of messages built for
        // the alias.
        aliases.push_back({{"id", "a" + n}, {"address", "alias" + n + "@mail.example"}, {"local_part", "alias" + n},
                           {"type", "custom"}, {"active", true}, {"inbound_count", i % 7},
                           {"created_at", "2026-01-02T03:04:05Z"}});
    }
    return QByteArray::fromStdString(Json{{"ok", true}, {"data", aliases}}.dump());
}

// A negative argument gives a time in the past. The time is in UTC, so the text ends in Z.
inline std::string iso(qint64 secondsFromNow)
{
    return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(Qt::ISODate).toStdString();
}

// Pads to four digits, so 7 becomes "0007" and a longer number stays whole. The min keeps the
// unsigned subtraction from wrapping when there are more than four digits.
inline std::string digits(int i)
{
    const std::string n = std::to_string(i);
    return std::string(4 - std::min<size_t>(4, n.size()), '0') + n;
}

inline QByteArray callPage(Json rows)
{
    // Read before the rows are moved into the body, which leaves `rows` without them.
    const size_t total = rows.size();
    return QByteArray::fromStdString(
        Json{{"data", std::move(rows)}, {"meta", {{"total", total}, {"current_page", 1}, {"last_page", 1}}}}.dump());
}

inline QByteArray phoneCalls(int count)
{
    Json calls = Json::array();
    for (int i = 0; i < count; ++i) {
        // Calls 0, 3, 6 and so on are outbound, the others inbound.
        const bool inbound = i % 3 != 0;
        Json call{{"id", "call_" + std::to_string(1000 + i)}, {"own_number", "+14155550123"},
                  {"counterpart", "+1415555" + digits(i)}, {"counterpart_country", "US"},
                  {"direction", inbound ? "inbound" : "outbound"}, {"started_at", iso(-(i + 1) * 1800)},
                  {"duration_seconds", (i * 37) % 900}};
        // The other calls lack the key altogether, rather than having an empty name.
        if (i % 4 == 0)
            call["contact_name"] = "Contact " + std::to_string(i);
        // Null for an inbound call whose index divides by 5, such as 5, 10 and 20; call 15 is
        // outbound and so has a time. The others are answered 10 seconds after they start. Both
        // branches are made Json to give the conditional one type.
        call["answered_at"] = inbound && i % 5 == 0 ? Json(nullptr) : Json(iso(-(i + 1) * 1800 + 10));
        calls.push_back(std::move(call));
    }
    return callPage(std::move(calls));
}

inline QByteArray smsThreads(int count)
{
    Json threads = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string number = "+1415556" + digits(i);
        // Threads are 15 minutes apart, newest first, and every seventh has one unread message.
        Json thread{{"id", "th_" + std::to_string(1000 + i)}, {"participants", {number}},
                    {"preview", "Message " + std::to_string(i + 1) + ": see you at the station"},
                    {"last_message_at", iso(-(i + 1) * 900)}, {"unread_count", i % 7 == 0 ? 1 : 0}};
        if (i % 4 == 0)
            thread["participant_names"] = {{number, "Contact " + std::to_string(i)}};
        threads.push_back(std::move(thread));
    }
    return callPage(std::move(threads));
}

inline QByteArray voicemails(int count)
{
    Json voicemails = Json::array();
    for (int i = 0; i < count; ++i) {
        // Lengths run from 4 to 53 seconds, and voicemails 0, 3, 6 and so on are unread.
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
// Rows pick a place by index modulo the table's length, so adding or moving an entry changes the
// ids and cities of the servers built from it.
inline const Place kPlaces[] = {
    {"de", "eu-central", "Frankfurt"}, {"nl", "eu-west", "Amsterdam"},  {"us", "us-east", "New York"},
    {"us", "us-west", "Los Angeles"},  {"jp", "ap-northeast", "Tokyo"}, {"gb", "eu-west", "London"},
    {"fr", "eu-west", "Paris"},        {"sg", "ap-southeast", "Singapore"}, {"ca", "ca-central", "Toronto"},
    {"au", "ap-southeast", "Sydney"},  {"br", "sa-east", "São Paulo"},  {"se", "eu-north", "Stockholm"},
    {"es", "eu-south", "Madrid"},      {"it", "eu-south", "Milan"},     {"pl", "eu-central", "Warsaw"},
    {"in", "ap-south", "Mumbai"},      {"kr", "ap-northeast", "Seoul"}, {"ch", "eu-central", "Zurich"},
    {"za", "af-south", "Johannesburg"}, {"mx", "us-south", "Mexico City"}};
inline constexpr int kPlaceCount = int(std::size(kPlaces));

inline QByteArray serviceServers(int count)
{
    const char *protocols[] = {"vless", "trojan", "hysteria2"};
    Json servers = Json::array();
    for (int i = 0; i < count; ++i) {
        const Place &place = kPlaces[i % kPlaceCount];
        // Counts the passes through the 20 places, from 1. Server 45 is in the third pass at place
        // 5, which gives "gb-lon-03", "London 3", protocol vless and load 0.65.
        const std::string round = std::to_string(i / kPlaceCount + 1);
        std::string country = place.code;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a plain char can hold.
        for (char &c : country)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Cuts bytes, not characters. For "São Paulo" the three bytes are S and the two of ã in
        // UTF-8, so the character stays whole; a cut inside one would make dump() throw.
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

inline QByteArray ownServers(int count)
{
    Json own = Json::array();
    for (int i = 0; i < count; ++i) {
        // Servers 3, 7, 11 and so on are offline, with a last heartbeat three days old instead of
        // a minute.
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

}  // namespace ostrel::bench::answers
