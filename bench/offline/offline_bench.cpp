/*
 * Times the offline snapshot store on top of the file-backed secure store, in a temporary
 * directory. fill() first writes a session and four snapshots through a store of its own; the
 * benchmarks then open the same files through new stores built from the same options. One measures
 * replacing a snapshot in an open store, the other the first read after opening.
 */
#include "core/platform/file_secure_store.h"
#include "features/offline/data/secure_offline_snapshot_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace ostrel;

namespace {

const QStringList kKeys{QStringLiteral("/me/affiliate"), QStringLiteral("/me/affiliate/balance"),
                        QStringLiteral("/me/affiliate/referrals"), QStringLiteral("/me/affiliate/withdrawals")};

// A JSON answer of about `bytes`, with the quotes that the two layers of JSON escape twice.
QString answerOf(qsizetype bytes, int generation)
{
    QString text = QStringLiteral("{\"data\":{\"generation\":%1,\"items\":[").arg(generation);
    // Stops within 64 characters of the target, leaving room for the closing text. For i = 2 the
    // item has the id 2, the name "referral 2" and 74 cents.
    for (int i = 0; text.size() < bytes - 64; ++i)
        text += QStringLiteral("{\"id\":%1,\"name\":\"referral %1\",\"cents\":%2},").arg(i).arg(i * 37);
    // Each item ends with a comma, so an empty object closes the array and keeps the JSON valid.
    text += QStringLiteral("{}]}}");
    return text;
}

// Keeps the key in a file beside the data, so stores made from equal options can read each other's
// files and the desktop's secret service stays out of the timing.
platform::FileSecureStoreOptions optionsIn(const QTemporaryDir &dir)
{
    platform::FileSecureStoreOptions options;
    options.path = dir.filePath(QStringLiteral("secure_store.bin"));
    options.keyFilePath = dir.filePath(QStringLiteral("secure_store.key"));
    options.useSecretService = false;
    return options;
}

// A store with a session beside the affiliate area's four copies of `bytes` each.
void fill(const platform::FileSecureStoreOptions &options, qsizetype bytes)
{
    auto secure = std::make_shared<platform::FileSecureStore>(options);
    QCoro::waitFor(secure->write(QStringLiteral("ostrel.session"), QString(3000, QLatin1Char('t'))));
    offline::SecureOfflineSnapshotStore snapshots(secure);
    for (const QString &key : kKeys)
        QCoro::waitFor(snapshots.write(QStringLiteral("affiliate"), QStringLiteral("u1"), key, answerOf(bytes, 0)));
}

void BM_SnapshotWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto options = optionsIn(dir);
    fill(options, state.range(0));
    auto secure = std::make_shared<platform::FileSecureStore>(options);
    offline::SecureOfflineSnapshotStore snapshots(secure);
    // Makes the first access through this store before timing starts, so the loop measures writes
    // to a store already in use.
    QCoro::waitFor(snapshots.read(QStringLiteral("affiliate"), QStringLiteral("u1"), kKeys[0]));
    int generation = 1;
    for (auto _ : state) {
        state.PauseTiming();
        // A new generation makes each body differ from the one it replaces; building it is kept
        // out of the time.
        const QString body = answerOf(state.range(0), generation++);
        state.ResumeTiming();
        QCoro::waitFor(snapshots.write(QStringLiteral("affiliate"), QStringLiteral("u1"), kKeys[1], body));
    }
}
BENCHMARK(BM_SnapshotWrite)->Arg(16 * 1024)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

// Builds both store layers anew each round, so that nothing held in memory by an earlier round can
// answer the read.
void BM_NextStart(benchmark::State &state)
{
    QTemporaryDir dir;
    const auto options = optionsIn(dir);
    fill(options, 256 * 1024);
    for (auto _ : state) {
        offline::SecureOfflineSnapshotStore snapshots(std::make_shared<platform::FileSecureStore>(options));
        auto copy = QCoro::waitFor(snapshots.read(QStringLiteral("affiliate"), QStringLiteral("u1"), kKeys[0]));
        if (!copy)
            state.SkipWithError("the copy did not come back");
    }
}
BENCHMARK(BM_NextStart)->Unit(benchmark::kMillisecond);

}  // namespace
