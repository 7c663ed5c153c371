/*
 * Times two costs of the vault without a network: deriving the wrapping key from a password, and
 * loading a list of 1,000 encrypted entries. The load runs through the real client, repository and
 * crypto; only the HTTP layer is replaced, by one that returns a body sealed during setup. Both
 * are coroutines, which `wait` drives to their end inside the timed loop.
 */
#include "core/async/detail/outcome.h"
#include "core/platform/aes_gcm.h"
#include "features/offline/data/buffered_http_response.h"
#include "features/vault/data/vault_crypto.h"
#include "features/vault/data/vault_repository.h"

#include <http_client.h>
#include <vault_client.h>


#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace ostrel;
using namespace ostrel::vault;

namespace {

// QCoro::waitFor turns an event loop until the task ends, so a plain benchmark function can time a
// coroutine.
template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(core::detail::captureOutcome(std::move(task))).take();
}

// Answers every request with one fixed body, without a network.
class FixedHttpClient final : public api::HttpClient {
public:
    explicit FixedHttpClient(QByteArray body) : m_body(std::move(body)) {}

    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        // Copying the QByteArray shares its data, so handing out the large body again costs next
        // to nothing in the timed load.
        co_return std::make_unique<offline::BufferedHttpResponse>(200, api::HttpHeaders{}, m_body, request.url);
    }

private:
    QByteArray m_body;
};

void BM_DeriveAtTheMinimum(benchmark::State &state)
{
    const QByteArray salt = platform::secureRandomBytes(16);
    // The salt is drawn outside the loop, so only the derivation is timed. DoNotOptimize keeps the
    // unused result from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(VaultCrypto::deriveWrappingKey(QStringLiteral("a master password"), salt, 600000)));
}
// Wall time also covers work a task does on another thread, which the CPU time of this one would
// miss.
BENCHMARK(BM_DeriveAtTheMinimum)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Load1000Entries(benchmark::State &state)
{
    const auto crypto = std::make_shared<const VaultCrypto>();
    // The same key seals the entries here and is handed to the repository below; with another one
    // the entries would not open.
    const auto key = std::make_shared<const VaultKey>(platform::secureRandomBytes(32));
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (int i = 0; i < 1000; ++i) {
        Json entry = Json::object();
        entry["title"] = "site-" + std::to_string(i) + ".example";
        entry["url"] = "site-" + std::to_string(i) + ".example";
        entry["username"] = "user" + std::to_string(i) + "@example.com";
        entry["password"] = "p4ssw0rd-with-some-length-" + std::to_string(i);
        entry["strength"] = "strong";
        const EncryptedEntry encrypted = crypto->encryptEntry(*key, entry);
        items.push_back({{"id", i + 1}, {"kind", "login"}, {"ciphertext", encrypted.ciphertext.toStdString()},
                         {"iv", encrypted.iv.toStdString()}});
    }
    const std::string body = nlohmann::ordered_json{{"ok", true}, {"data", items}}.dump();
    // The address only has to be well formed: FixedHttpClient opens no connection, so nothing
    // needs to listen there.
    auto client = std::make_shared<api::VaultClient>(QUrl(QStringLiteral("http://127.0.0.1:9/api")),
                                                     std::make_shared<FixedHttpClient>(QByteArray::fromStdString(body)));
    const VaultRepository repository(client, crypto,
                                     VaultSources{[] { return QStringLiteral("token"); },
                                                  [] { return QStringLiteral("usr_bench"); }, [key] { return key; }});
    for (auto _ : state) {
        const VaultContents contents = wait(repository.load());
        // Guards the figure: a load that dropped entries would do less work and look faster than
        // it is.
        if (contents.entries.size() != 1000)
            state.SkipWithError("not every entry opened");
    }
}
BENCHMARK(BM_Load1000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
