// Big lists loaded through their clients from a server on loopback: a drive folder of 20,000
// files, 5,000 mail messages, and a vault of 5,000 and 20,000 entries unlocked (its list read
// and every entry decrypted). The time of each run is the longest gap of a 2 ms timer on the
// event loop while the load runs, which is what the window would show as a freeze.
#include "client_load.h"
#include "list_answers.h"
#include "vault_answers.h"

#include "features/vault/data/vault_repository.h"

#include <drive_client.h>
#include <mail_client.h>
#include <vault_client.h>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace {

using namespace ostrel;
using namespace ostrel::bench;
using namespace ostrel::bench::answers;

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
