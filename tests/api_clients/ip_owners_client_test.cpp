/*
 * Checks the download of the IP owner list: a first fetch, a repeat with the entity tag, the size
 * cap and the failures. A successful result holds an optional, and an empty one means the caller's
 * copy is still current. Faults and canned answers set on the backend steer the later steps, so
 * each has to be in place before the fetch it is meant for.
 */
#include "client_test_support.h"
#include "ip_owners_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class IpOwnersClientTest : public ClientTest {
protected:
    IpOwnersClient client() const { return IpOwnersClient(base(), http, kNormal); }
};

TEST_F(IpOwnersClientTest, DownloadsTheListAndRevalidates)
{
    const IpOwnersClient owners = client();
    const auto first = run(owners.fetch(std::nullopt));
    ASSERT_TRUE(first.ok()) << first.errorText();
    ASSERT_TRUE(first.value->has_value());
    // A reference into first, which has to outlive the second fetch below because that one sends
    // this etag.
    const IpOwnersDownload &download = **first.value;
    EXPECT_TRUE(download.bytes.startsWith("\x1f\x8b")) << "a gzip stream";
    ASSERT_TRUE(download.etag);
    EXPECT_TRUE(download.etag->startsWith("\"ipo-"));
    // The client takes no token, so no authorization header may appear, and a first fetch has no
    // tag to send.
    const json get = requestsTo("/network/ip-owners").back();
    EXPECT_EQ(loggedHeader(get, "accept"), "application/octet-stream");
    EXPECT_EQ(loggedHeader(get, "authorization"), std::nullopt);
    EXPECT_EQ(loggedHeader(get, "if-none-match"), std::nullopt);

    // Sending the tag back unchanged gives success without a value. Callers must keep their old
    // bytes then and not take it for an empty list.
    const auto current = run(owners.fetch(download.etag));
    ASSERT_TRUE(current.ok()) << current.errorText();
    EXPECT_EQ(*current.value, std::nullopt);
    EXPECT_EQ(loggedHeader(requestsTo("/network/ip-owners").back(), "if-none-match"), download.etag->toStdString());

    // A null string counts as no tag. Otherwise the request would carry an if-none-match header
    // with nothing in it.
    run(owners.fetch(QString()));
    EXPECT_EQ(loggedHeader(requestsTo("/network/ip-owners").back(), "if-none-match"), std::nullopt);

    // Without an entity tag the bytes come alone.
    answer("/network/ip-owners", 200, "OIPO", {{"contentType", "application/octet-stream"}});
    const auto untagged = run(owners.fetch(std::nullopt));
    ASSERT_TRUE(untagged.ok() && untagged.value->has_value()) << untagged.errorText();
    EXPECT_EQ((*untagged.value)->bytes, "OIPO");
    EXPECT_EQ((*untagged.value)->etag, std::nullopt);
}

TEST_F(IpOwnersClientTest, TheCapHoldsWithAndWithoutALength)
{
    const IpOwnersClient owners = client();
    // The cap is inclusive: a body of exactly kMaxBytes is returned whole, and one byte more is
    // refused below.
    const qint64 cap = IpOwnersClient::kMaxBytes;
    fault("/network/ip-owners", json{{"mode", "big_body"}, {"bytes", cap}, {"times", 1}});
    const auto exact = run(owners.fetch(std::nullopt));
    ASSERT_TRUE(exact.ok()) << exact.errorText();
    EXPECT_EQ((*exact.value)->bytes.size(), cap);

    // The first round announces the length and the second streams the body in chunks, where the
    // excess shows only as bytes arrive. Both must end in the same error.
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "streamed" : "announced");
        // Removes the fault of the round before, which was set without a number of times, so that
        // only the new one applies.
        backend->clearFaults();
        fault("/network/ip-owners", json{{"mode", "big_body"}, {"bytes", cap + 1}, {"chunked", chunked}});
        const auto over = run(owners.fetch(std::nullopt));
        const auto *error = over.errorAs<FormatError>();
        ASSERT_TRUE(error) << over.errorText();
        EXPECT_STREQ(error->what(), "IP owner list too large");
    }
}

TEST_F(IpOwnersClientTest, FailuresOfEveryKind)
{
    const IpOwnersClient normal = client();
    const IpOwnersClient quick(base(), http, kQuick);
    const auto fetch = [](const IpOwnersClient &c) { return discard(c.fetch(std::nullopt)); };
    const std::string address = url("/network/ip-owners");
    using Case = FailureCase<IpOwnersClient>;
    // Here the HTTP status alone makes the error: the 404 body names status 410 and code gone, and
    // neither is used. The 9 MiB body must still give the 503 and not the size error. The stall
    // comes after part of the body was sent, so a partial list has to end as a timeout and never
    // as a value.
    const std::vector<Case> cases{
        {"not found, whatever the body says", "/network/ip-owners",
         answerFault(404, R"({"title":"Nope","status":410,"code":"gone"})"), fetch, apiError(404, "internal", "HTTP 404")},
        {"a large error body is drained", "/network/ip-owners",
         json{{"mode", "big_body"}, {"status", 503}, {"bytes", 9 * 1024 * 1024}}, fetch, apiError(503, "internal", "HTTP 503")},
        {"answer stalls", "/network/ip-owners",
         json{{"mode", "stall_body"}, {"status", 200}, {"body", "OIPO-partial"}, {"contentType", "application/octet-stream"}},
         fetch, transportError("timeout contacting " + address), true},
        {"connection dropped", "/network/ip-owners", dropFault(), fetch, transportError("network error contacting " + address)},
    };
    runFailureCases(*backend, normal, quick, cases);

    // Without a client of its own it uses a plain one.
    const IpOwnersClient plain(QUrl(QStringLiteral("http://127.0.0.1:%1/api/").arg(backend->port())));
    EXPECT_EQ(plain.timeout(), std::chrono::seconds(60));
    const auto fetched = run(plain.fetch(std::nullopt));
    ASSERT_TRUE(fetched.ok() && fetched.value->has_value()) << fetched.errorText();
    EXPECT_EQ(requestsTo("/network/ip-owners").back()["path"], "/api/network/ip-owners");
}
