// Big lists loaded through their clients from a server on loopback: a drive folder of 20,000
// files, 5,000 mail messages, and a vault of 5,000 and 20,000 entries unlocked (its list read
// and every entry decrypted). The time of each run is the longest gap of a 2 ms timer on the
// event loop while the load runs, which is what the window would show as a freeze.
#include "client_load.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/data/vault_repository.h"

#include <drive_client.h>
#include <mail_client.h>
#include <vault_client.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <string>

namespace {

using namespace ostrel;
using namespace ostrel::bench;
using Json = nlohmann::json;

QByteArray driveFolder(int count)
{
    Json files = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        files.push_back({{"id", i + 1}, {"name", "file-" + n + ".txt"}, {"path", "/"}, {"size_bytes", 1000 + i},
                         {"mime", "text/plain"}, {"state", "ready"}, {"created_at", "2026-01-02T03:04:05Z"}});
    }
    return QByteArray::fromStdString(
        Json{{"data", files}, {"meta", {{"path", "/"}, {"directories", Json::array()}}}}.dump());
}

QByteArray mailMessages(int count)
{
    Json messages = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        messages.push_back({{"id", "m" + n}, {"alias_id", "a" + std::to_string(i % 10)},
                            {"alias_address", "alias" + std::to_string(i % 10) + "@mail.example"},
                            {"direction", "inbound"}, {"from_addr", "sender" + n + "@example.com"},
                            {"to_addr", "me@mail.example"}, {"subject", "Subject number " + n},
                            {"size_bytes", 2048}, {"has_body", true}, {"received_at", "2026-01-02T03:04:05Z"}});
    }
    return QByteArray::fromStdString(
        Json{{"ok", true}, {"data", messages}, {"meta", {{"total", count}, {"page", 1}, {"per_page", count}}}}.dump());
}

const vault::VaultKeyRef &vaultKey()
{
    static const vault::VaultKeyRef key = std::make_shared<const vault::VaultKey>(QByteArray(32, 'k'));
    return key;
}

QByteArray vaultItems(int count)
{
    const vault::VaultCrypto crypto;
    Json items = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const vault::EncryptedEntry sealed = crypto.encryptEntry(
            *vaultKey(), Json{{"title", "site" + n + ".example"}, {"username", "user" + n + "@example.com"},
                              {"password", "correct horse " + n}, {"url", "https://site" + n + ".example"}});
        items.push_back({{"id", i + 1}, {"kind", "login"}, {"ciphertext", sealed.ciphertext.toStdString()},
                         {"iv", sealed.iv.toStdString()}});
    }
    return QByteArray::fromStdString(Json{{"ok", true}, {"data", items}}.dump());
}

void driveFolderLoad(benchmark::State &state)
{
    server().setBody(driveFolder(int(state.range(0))));
    const auto client = std::make_shared<api::DriveClient>(server().base(), http(), http());
    timeLoads(state, kGoalMs, [client]() -> QCoro::Task<> {
        const api::DriveListing listing = co_await client->browse(QStringLiteral("token"), QStringLiteral("/"), 1);
        benchmark::DoNotOptimize(listing.files.size());
    });
}

void mailMessagesLoad(benchmark::State &state)
{
    server().setBody(mailMessages(int(state.range(0))));
    const auto client = std::make_shared<api::MailClient>(server().base(), http());
    timeLoads(state, kGoalMs, [client]() -> QCoro::Task<> {
        const api::MailMessagesPage page = co_await client->messages(QStringLiteral("token"), std::nullopt);
        benchmark::DoNotOptimize(page.messages.size());
    });
}

void vaultUnlockLoad(benchmark::State &state)
{
    server().setBody(vaultItems(int(state.range(0))));
    vault::VaultSources sources;
    sources.accessToken = [] { return QStringLiteral("token"); };
    sources.userId = [] { return QStringLiteral("user_1"); };
    sources.key = [] { return vaultKey(); };
    const auto repository = std::make_shared<vault::VaultRepository>(
        std::make_shared<api::VaultClient>(server().base(), http()), std::make_shared<const vault::VaultCrypto>(),
        std::move(sources));
    const qint64 goal = state.range(0) > 5000 ? kVaultGoalMs : kGoalMs;
    timeLoads(state, goal, [repository]() -> QCoro::Task<> {
        const vault::VaultContents contents = co_await repository->load();
        benchmark::DoNotOptimize(contents.entries.size());
    });
}

BENCHMARK(driveFolderLoad)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(mailMessagesLoad)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vaultUnlockLoad)->Arg(5000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
