/*
 * Times reading 2,000 contacts through the call repository, with the HTTP client replaced by one
 * that holds 20 ready-made JSON pages. The benchmark fills an in-memory store, builds a session
 * over it and a repository over that session, then waits for one full read per iteration. Client,
 * session and repository are built once before the loop, so neither their setup nor the making of
 * the JSON is timed.
 */
#include "core/async/detail/outcome.h"
#include "core/platform/in_memory_secure_store.h"
#include "features/call/data/call_repository.h"

#include <http_client.h>

#include <QUrlQuery>


#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <map>

namespace {

using namespace ostrel;

// Answers the contact pages from memory, so that the run measures the app's side alone.
class PagesClient final : public api::HttpClient {
public:
    PagesClient()
    {
        for (int page = 1; page <= 20; ++page) {
            api::Json rows = api::Json::array();
            for (int i = 0; i < 100; ++i) {
                // Numbers run on across pages: page 3, row 5 gives 205, so id ct_205 and phone
                // +14155551205. The last is 1999, which keeps the phone suffix at four digits.
                const int n = (page - 1) * 100 + i;
                rows.push_back({{"id", "ct_" + std::to_string(n)},
                                {"name", "Contact " + std::to_string(n)},
                                {"subtitle", "Company " + std::to_string(n % 37)},
                                {"favorite", n % 11 == 0},
                                {"phones", api::Json::array({{{"number", "+1415555" + std::to_string(1000 + n)}}})},
                                {"emails", api::Json::array({{{"email", std::string("c").append(std::to_string(n)).append("@example.com")}}})}});
            }
            // last_page repeats the bound of the outer loop; change the two together, and the
            // 2,000 checked in the benchmark with them.
            pages[page] = QByteArray::fromStdString(
                api::Json{{"data", rows}, {"meta", {{"current_page", page}, {"last_page", 20}}}}.dump());
        }
    }

    QCoro::Task<std::unique_ptr<api::HttpResponse>> send(api::HttpRequest request) override
    {
        // A missing or non-numeric page parameter becomes 0, for which the lookup below inserts an
        // empty body, still answered with status 200.
        const int page = QUrlQuery(request.url).queryItemValue(QStringLiteral("page")).toInt();
        auto response = std::make_unique<Body>(pages[page]);
        response->status = 200;
        response->contentLength = pages[page].size();
        co_return response;
    }

private:
    class Body final : public api::HttpResponse {
    public:
        explicit Body(QByteArray bytes) : m_bytes(std::move(bytes)) {}
        QCoro::Task<std::optional<QByteArray>> nextChunk() override
        {
            // The whole body goes out as one chunk; the next call, or any call after cancel(),
            // reports the end.
            if (m_done)
                co_return std::nullopt;
            m_done = true;
            co_return m_bytes;
        }
        void cancel() override { m_done = true; }

    private:
        QByteArray m_bytes;
        bool m_done = false;
    };
    std::map<int, QByteArray> pages;
};

void BM_ReadTwoThousandContacts(benchmark::State &state)
{
    auto store = std::make_shared<platform::InMemorySecureStore>();
    // Token and address are stored under "u", the same id the session stamp below carries.
    QCoro::waitFor(store->write(call::CallSessionKeys::token("u"), "token"));
    QCoro::waitFor(store->write(call::CallSessionKeys::url("u"), "https://call.example.com/call"));
    auto http = std::make_shared<PagesClient>();
    call::CallSessionSources sources;
    // Throws if called, so a ticket exchange can't slip into the measured work unnoticed.
    sources.ticket = []() -> QCoro::Task<api::CallSessionTicket> { throw std::logic_error("no exchange here"); };
    sources.client = [http](const QUrl &url) {
        return std::make_shared<call::CallApiClient>(url, "en", http, [] { return true; });
    };
    sources.deviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("bench"); };
    sources.stamp = [] { return auth::SessionStamp{QStringLiteral("u"), 1}; };
    sources.store = store;
    auto session = std::make_shared<call::CallSession>(std::move(sources));
    call::RemoteCallRepository repository(session, std::make_shared<call::CallOfflineCache>(nullptr, nullptr, nullptr, nullptr));
    for (auto _ : state) {
        auto outcome = QCoro::waitFor(core::detail::captureOutcome(repository.contacts()));
        const QList<call::CallContact> contacts = outcome.take();
        // A short read would look like a fast one, so a wrong count marks the run as failed.
        if (contacts.size() != 2000)
            state.SkipWithError("not every contact was read");
        benchmark::DoNotOptimize(contacts);
    }
}
BENCHMARK(BM_ReadTwoThousandContacts)->Unit(benchmark::kMillisecond);

}  // namespace
