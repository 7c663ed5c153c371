/*
 * Times one polling pass over five peers with 100 staged files each, against an HTTP client that
 * answers from memory. The benchmark stages the files under a temporary home, builds a Sender and
 * an InboxMover over that home and runs the tick coroutine to its end in each iteration. The
 * canned answers leave all files undelivered, so each pass should find the same 500 again, and the
 * count that tick returns is checked against that.
 */
#include <http_client.h>
#include <inbox.h>
#include <sender.h>
#include <syncthing_rest.h>
#include <transfer_folders.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

using namespace ostrel;

namespace {

// The engine's answers, at once: every staged file indexed and not yet at the peer.
class InstantEngine : public api::HttpClient {
public:
    class Answer : public api::HttpResponse {
    public:
        explicit Answer(QByteArray body) : m_body(std::move(body)) { status = 200; }
        QCoro::Task<std::optional<QByteArray>> nextChunk() override
        {
            // The exchange below leaves m_body empty, so the body comes out as one chunk and the
            // next call ends the stream here. After cancel() the stream ends the same way.
            if (m_body.isEmpty())
                co_return std::nullopt;
            co_return std::exchange(m_body, QByteArray());
        }
        void cancel() override { m_body.clear(); }

    private:
        QByteArray m_body;
    };

    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        const QString path = request.url.path();
        // Only the path picks the answer. Every path other than the connections one gets the file
        // answer, whose empty availability list names no device that holds the file.
        QByteArray body = path == QStringLiteral("/rest/system/connections")
                              ? QByteArrayLiteral(R"({"connections":{}})")
                              : QByteArrayLiteral(R"({"availability":[],"global":{"deleted":false,"modifiedBy":"AAAAAAA"}})");
        co_return std::make_unique<Answer>(std::move(body));
    }
};

QString peerId(int i)
{
    // The letter keeps the ids apart: peer 0 starts with PEERAAA, peer 4 with PEEREAA.
    return QStringLiteral("PEER%1AA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHHH").arg(QChar('A' + i));
}

const QString kOwn = QStringLiteral("OWNAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHHH");

// One tick's work of the transfer controller, as it runs it: the connections, then per peer
// the status of its staged files and the cleanup of what that status showed delivered, then
// the inbox.
QCoro::Task<qsizetype> tick(const sync::SyncthingRest &rest, sync::Sender &sender, sync::InboxMover &inbox)
{
    auto asking = rest.connections();
    const nlohmann::json connections = co_await std::move(asking);
    qsizetype shown = 0;
    for (int p = 0; p < 5; ++p) {
        auto reading = sender.status(peerId(p), true);
        const QList<sync::OutgoingFile> outgoing = co_await std::move(reading);
        shown += outgoing.size();
        auto cleaning = sender.cleanup(peerId(p), outgoing);
        co_await std::move(cleaning);
    }
    inbox.collect();
    // The sum is 500 only while the inbox and the connections add nothing: 5 × 100 + 0 + 0.
    co_return shown + inbox.items().size() + qsizetype(connections.size());
}

void BM_TickOfFivePeersWithAHundredStagedFilesEach(benchmark::State &state)
{
    // Both directories are declared before the sender and the inbox, so they are removed only
    // after those are destroyed.
    QTemporaryDir home;
    QTemporaryDir sink;
    for (int p = 0; p < 5; ++p) {
        const QString directory = sync::TransferFolders::outDir(home.path(), peerId(p));
        QDir().mkpath(directory);
        for (int f = 0; f < 100; ++f) {
            QFile file(directory + QStringLiteral("/file-%1.bin").arg(f));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
    }
    auto rest = std::make_shared<const sync::SyncthingRest>(sync::EngineHandle{1, QStringLiteral("key"), kOwn},
                                                            std::make_shared<InstantEngine>());
    sync::Sender sender(rest, home.path(), kOwn);
    sync::InboxMover inbox(home.path(), std::make_shared<sync::DirectoryInboxSink>(sink.path()));
    for (auto _ : state) {
        const qsizetype shown = QCoro::waitFor(tick(*rest, sender, inbox));
        // If a pass removed staged files as delivered, a later iteration would count fewer than
        // 500 and stop here instead of timing a lighter load.
        if (shown != 500)
            state.SkipWithError("the tick did not see every staged file");
    }
}
BENCHMARK(BM_TickOfFivePeersWithAHundredStagedFilesEach)->Unit(benchmark::kMillisecond);

}  // namespace
