// The transfer engine's REST answers as the drive's peer sync, folder set-up, delivery check
// and connection poll read them. The input holds the answers in the order the calls ask:
// each is a status byte and a body ended by a NUL byte; calls past the end get an empty 200.
// Only the failures the callers expect may come out (an answer outside 2xx, one of another
// shape, a body that is not JSON); anything else aborts the run.
#include "../fuzz_settle.h"
#include "sender.h"
#include "sync_engine.h"
#include "syncthing_rest.h"
#include "transfer_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace ostrel;
using namespace ostrel::sync;

namespace {

const QString kPeer = QStringLiteral("AAAAAAA-BBBBBBB-CCCCCCC-DDDDDDD-EEEEEEE-FFFFFFF-GGGGGGG-HHHHHHH");
const QString kOwn = QStringLiteral("MFZWI3D-BONSGYC-YLTMRWG-C43ENR5-QXGZDMM-FZWI3DP-BONSGYY-LTMRWAD");

class Answer final : public api::HttpResponse {
public:
    explicit Answer(QByteArray body) : body_(std::move(body)) {}
    QCoro::Task<std::optional<QByteArray>> nextChunk() override
    {
        if (body_.isEmpty())
            co_return std::nullopt;
        // Two chunks at most, so that the running count is exercised.
        const qsizetype take = body_.size() > 1 ? body_.size() / 2 : 1;
        QByteArray chunk = body_.left(take);
        body_.remove(0, take);
        co_return chunk;
    }
    void cancel() override { body_.clear(); }

private:
    QByteArray body_;
};

// Answers each request with the next recorded answer.
class Script final : public api::HttpClient {
public:
    std::string_view rest;
    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest) override
    {
        static constexpr int statuses[] = {200, 200, 200, 201, 204, 404, 500, 302};
        int status = 200;
        QByteArray body;
        if (!rest.empty()) {
            status = statuses[static_cast<unsigned char>(rest.front()) % 8];
            rest.remove_prefix(1);
            const std::size_t end = std::min(rest.find('\0'), rest.size());
            body = QByteArray(rest.data(), qsizetype(end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        auto answer = std::make_unique<Answer>(std::move(body));
        answer->status = status;
        co_return answer;
    }
};

const QString &home()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString out = TransferFolders::outDir(dir.path(), kPeer);
        QDir().mkpath(out);
        QFile staged(out + QStringLiteral("/report.pdf"));
        staged.open(QIODevice::WriteOnly);
        staged.write("%PDF");
        return dir.path();
    }();
    return path;
}

template <typename T>
void run(QCoro::Task<T> task)
{
    fuzzing::settle<SyncthingRestException, SyncthingAnswerShapeError, nlohmann::json::parse_error>(std::move(task));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto script = std::make_shared<Script>();
    script->rest = std::string_view(reinterpret_cast<const char *>(data), size);
    auto rest = std::make_shared<const SyncthingRest>(EngineHandle{8384, QStringLiteral("key"), kOwn}, script);
    const QList<PeerDevice> roster{{kPeer, QStringLiteral("Laptop")}, {kOwn, QStringLiteral("This one")}};
    const RelaySettings relay{QStringLiteral("relay://relay.example:22067"), QStringLiteral("RELAY"), QStringLiteral("t")};
    run(PeerSync::apply(rest, roster, relay));
    run(TransferFolders::ensure(rest, home(), roster, kOwn));
    run(rest->connections());
    run(rest->pendingDevices());
    Sender sender(rest, home(), kOwn);
    run(sender.status(kPeer, true));
    return 0;
}
