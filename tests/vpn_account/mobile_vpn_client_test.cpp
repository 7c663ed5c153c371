// The account VPN client against the test back end: the service, its link body, invoices,
// and every way a call fails (no answer, the status table, bodies that are not objects).

#include "features/vpn/data/mobile_vpn_client.h"
#include "vpn_uri.h"

#include <async_test_support.h>
#include <exceptions.h>
#include <test_backend.h>
#include <tunnel_aware_client.h>

#include <gtest/gtest.h>

using namespace ostrel::vpn;
using ostrel::api::OstrelApiException;
using ostrel::testing::SharedBackendTest;
using ostrel::testing::waitOrThrow;
using namespace std::chrono_literals;

namespace {

// Gives each test its own back-end session and one HTTP client, from which it builds as many VPN
// clients as it needs.
class MobileVpnClientTest : public SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        session = backend->createSession(QStringLiteral("vpn-client@example.com"));
    }
    // Built anew on each call, so that a test can shorten the timeout without touching the HTTP
    // client they share.
    MobileVpnClient client(std::chrono::milliseconds timeout = MobileVpnClient::kTimeout) const
    {
        return MobileVpnClient(backend->origin(), http, timeout);
    }
    // The failure a call ends with, or a null pointer.
    template <typename T>
    static std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        // Keeps the exception as a pointer, so that the caller can rethrow it and tell its type by
        // catch clauses. A result the task returns is dropped.
        try {
            waitOrThrow(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    std::shared_ptr<ostrel::api::HttpClient> http{ostrel::api::createOstrelHttpClient()};
    ostrel::testing::BackendSession session;
};

}  // namespace

TEST_F(MobileVpnClientTest, ServiceLinkBodyAndInvoices)
{
    const MobileVpnClient vpn = client();
    const auto services = waitOrThrow(vpn.listServices(session.accessToken));
    ASSERT_EQ(services.size(), 1);
    // Compares the whole record, so a wrong id, label, status or last field fails here alike.
    EXPECT_EQ(services[0], (MobileService{0, QStringLiteral("Ostrel Plus"), QStringLiteral("Active"), std::nullopt}));

    const MobileSublink sublink = waitOrThrow(vpn.fetchSublink(session.accessToken, 0));
    EXPECT_EQ(sublink.serviceId, 0);
    EXPECT_EQ(sublink.serverHostname, QStringLiteral("sub.ostrel.example"));
    // A reference into the sublink and not a copy: the address check further down depends on it,
    // and the sublink has to outlive it.
    const QStringList &lines = sublink.uriLines();
    ASSERT_EQ(lines.size(), 6) << lines.join(u'\n').toStdString();
    // Counts the lines that parse as a link. A FormatError merely leaves a line uncounted, while
    // any other exception ends the test as a failure.
    int dialable = 0;
    for (const QString &line : lines) {
        try {
            parseVpnUri(line);
            ++dialable;
        } catch (const FormatError &) {
        }
    }
    EXPECT_EQ(dialable, 5);  // the trojan node is refused
    EXPECT_EQ(&sublink.uriLines(), &lines);  // decoded once

    const auto invoices = waitOrThrow(vpn.getInvoices(session.accessToken));
    ASSERT_EQ(invoices.size(), 2);
    EXPECT_EQ(invoices[0].number, QStringLiteral("OST-2026-1001"));
    // The sum is 1189 cents.
    EXPECT_EQ(invoices[0].totalCents, 999 + 190);  // no total: amount and tax
    EXPECT_EQ(invoices[0].brand, QStringLiteral("visa"));
    EXPECT_EQ(invoices[0].source, QStringLiteral("stripe"));
    EXPECT_EQ(invoices[1].amountCents, 500);        // from "totalCents"
    EXPECT_EQ(invoices[1].currency, QStringLiteral("USD"));
    EXPECT_EQ(invoices[1].source, QStringLiteral("ostrel"));
    EXPECT_FALSE(invoices[1].brand);                // "payment_method" not an object
    EXPECT_TRUE(invoices[1].createdAt);

    EXPECT_EQ(waitOrThrow(vpn.getInvoiceViewUrl(session.accessToken, 1001)),
              backend->origin().toString() + QStringLiteral("/invoices/OST-2026-1001"));
    EXPECT_EQ(waitOrThrow(vpn.getInvoiceViewUrl(session.accessToken, 1002)), std::nullopt);  // 404
    waitOrThrow(vpn.emailInvoice(session.accessToken, 1001));
    // Has to be read before the next call, because the e-mail request is the last one recorded
    // only until another follows.
    const auto requests = backend->requests();
    EXPECT_EQ(requests.back()["method"], "POST");

    const auto subscriptions = waitOrThrow(vpn.listVpnSubscriptions(session.accessToken));
    EXPECT_EQ(subscriptions.size(), 2);
}

// An answer outside 2xx becomes a problem by the status table; a 2xx body that is not an
// object is "malformed_response".
TEST_F(MobileVpnClientTest, StatusTableAndMalformedAnswers)
{
    const MobileVpnClient vpn = client();
    // The malformed-answer details name the full URL of the request, so the expected text is built
    // from the same URL.
    const QString sub = backend->url(QStringLiteral("/api/me/vpn")).toString();
    // Longer than the 200 characters of a body that a detail quotes, so that the cut and its
    // ellipsis show.
    const std::string html(500, 'x');
    // The two 404 rows differ only in the body's "status" member: with it the body's own title and
    // code are used, without it the table's "Not Found" and "not_found". 402 and 501 have no entry
    // of their own and get "Error" with a code made from the number, such as "http_402". The two
    // 200 rows part a body that is not JSON from JSON of the wrong shape.
    const struct {
        int status;
        std::string body;
        int wantStatus;
        QString title;
        QString code;
        QString detailEnd;
    } rows[] = {
        {401, R"({"error":"token expired"})", 401, QStringLiteral("Unauthorized"), QStringLiteral("unauthorized"),
         QStringLiteral(": token expired")},
        {502, html, 502, QStringLiteral("Bad Gateway"), QStringLiteral("bad_gateway"),
         QString::fromStdString(html.substr(0, 200)) + QStringLiteral("\u2026")},
        {404, R"({"code":"vpn.none","status":404,"title":"Nothing here"})", 404, QStringLiteral("Nothing here"),
         QStringLiteral("vpn.none"), QString()},
        {404, R"({"code":"vpn.none","title":"Nothing here"})", 404, QStringLiteral("Not Found"),
         QStringLiteral("not_found"), QString()},
        {429, "", 429, QStringLiteral("Too Many Requests"), QStringLiteral("rate_limited"), QString()},
        {402, "pay", 402, QStringLiteral("Error"), QStringLiteral("http_402"), QStringLiteral(": pay")},
        {501, "", 501, QStringLiteral("Error"), QStringLiteral("http_501"), QString()},
        {200, "<html>", 200, QStringLiteral("Malformed response"), QStringLiteral("malformed_response"),
         QStringLiteral("malformed response body from ") + sub},
        {200, "[1]", 200, QStringLiteral("Malformed response"), QStringLiteral("malformed_response"),
         QStringLiteral("unexpected response shape from ") + sub + QStringLiteral(": array")},
    };
    for (const auto &row : rows) {
        // The fault below has no "times" and would go on answering, so each row first removes the
        // one before it.
        backend->clearFaults();
        backend->addFault({{"path", "/api/me/vpn"}, {"mode", "status"}, {"status", row.status}, {"body", row.body}});
        const auto error = failureOf(vpn.listServices(session.accessToken));
        try {
            // Rethrown so that the catch clauses sort it by type; anything but an API exception
            // fails the row.
            std::rethrow_exception(error);
        } catch (const OstrelApiException &e) {
            EXPECT_EQ(e.status(), row.wantStatus) << row.status;
            EXPECT_EQ(e.message(), row.title) << row.status;
            EXPECT_EQ(e.code(), row.code) << row.status;
            // An empty detailEnd means that the row does not check the detail. Otherwise only the
            // end is compared, so the words before it may change freely.
            if (!row.detailEnd.isEmpty()) {
                EXPECT_TRUE(e.problem().detail.value_or(QString()).endsWith(row.detailEnd))
                    << row.status << " " << e.problem().detail.value_or(QString()).toStdString();
            }
        } catch (...) {
            ADD_FAILURE() << "not a problem for " << row.status;
        }
    }
    // An empty 2xx answer: no services.
    backend->clearFaults();
    // An empty body is no malformed answer, unlike the "<html>" body with the same status above.
    backend->addFault({{"path", "/api/me/vpn"}, {"mode", "status"}, {"status", 200}, {"body", ""}});
    EXPECT_TRUE(waitOrThrow(vpn.listServices(session.accessToken)).isEmpty());
    // "plan_label" of blanks falls back to "plan", trimmed.
    backend->clearFaults();
    backend->addFault({{"path", "/api/me/vpn"}, {"mode", "status"}, {"status", 200},
                       {"body", R"({"data":{"plan_label":"  ","plan":"Pro "}})"}});
    EXPECT_EQ(waitOrThrow(vpn.listServices(session.accessToken))[0].label, QStringLiteral("Pro"));
}

TEST_F(MobileVpnClientTest, NoAnswerIsMobileVpnException)
{
    // The head comes after 5 s, far beyond the 300 ms the client below allows, so the timeout ends
    // the call.
    backend->addFault({{"path", "/api/me/vpn/sub"}, {"mode", "delay_head"}, {"ms", 5000}});
    // The temporary client lives to the end of this statement, and failureOf waits for the task
    // within it, so the task never outlives its client.
    const auto timedOut = failureOf(client(300ms).fetchSublink(session.accessToken, 0));
    try {
        std::rethrow_exception(timedOut);
    } catch (const MobileVpnException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("timeout contacting "))) << e.what();
        EXPECT_TRUE(e.cause());
    } catch (...) {
        ADD_FAILURE() << "not a MobileVpnException";
    }
    // Nothing listens on an unused port, so the connection itself fails. That gives the "network
    // error" text in place of the "timeout" one, in the same exception type.
    const MobileVpnClient refused(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ostrel::testing::TestBackend::unusedPort())), http);
    try {
        std::rethrow_exception(failureOf(refused.getInvoices(session.accessToken)));
    } catch (const MobileVpnException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("network error contacting http://127.0.0.1:"))) << e.what();
    } catch (...) {
        ADD_FAILURE() << "not a MobileVpnException";
    }
    // The text form keeps 200 of the 250 characters and marks the cut with an ellipsis.
    EXPECT_EQ(MobileVpnException(QString(250, u'm')).toString(),
              QStringLiteral("MobileVpnException(-): ") + QString(200, u'm') + QStringLiteral("\u2026"));
}

TEST(MobileVpnRecords, InvoicesAndLinkBodiesReadStrictly)
{
    using ostrel::api::Json;
    // An invoice without an id is refused, whatever else it holds.
    EXPECT_THROW(MobileInvoice::fromJson(Json::parse(R"({"number":"x"})")), ostrel::api::JsonReadError);
    // A status of the wrong type is an error, while a missing one, as in the record below, reads
    // as "Unknown".
    EXPECT_THROW(MobileInvoice::fromJson(Json::parse(R"({"id":1,"status":3})")), ostrel::api::JsonReadError);
    // Only the id is needed. The number is then taken from it, 7 giving "7", an unreadable date
    // leaves createdAt unset, and an empty coupon code counts as none.
    const MobileInvoice bare = MobileInvoice::fromJson(Json::parse(R"({"id":7,"created_at":"yesterday","coupon_code":""})"));
    EXPECT_EQ(bare.number, QStringLiteral("7"));
    EXPECT_EQ(bare.status, QStringLiteral("Unknown"));
    EXPECT_FALSE(bare.createdAt);
    EXPECT_FALSE(bare.couponCode);
    EXPECT_EQ(bare.category, QStringLiteral("other"));

    // An empty link body is accepted here; only a missing one is refused, as the last check shows.
    const Json good = Json::parse(R"({"service_id":3,"source_url":"s","sublink_body":"","fetched_at":"2026-01-02T03:04:05Z"})");
    const MobileSublink sublink = MobileSublink::fromJson(good);
    // What toJson writes must read back as an equal record, or a stored sublink would change on
    // its way.
    EXPECT_EQ(MobileSublink::fromJson(sublink.toJson()), sublink);
    // Each bad record is a copy of the good one with a single member changed, so that the refusal
    // can only come from that member.
    Json noDate = good;
    noDate["fetched_at"] = "soon";
    // The fetch date is strict, unlike an invoice's created_at, where the same kind of text only
    // leaves the date unset.
    EXPECT_THROW(MobileSublink::fromJson(noDate), ostrel::api::JsonReadError);
    Json noBody = good;
    noBody.erase("sublink_body");
    EXPECT_THROW(MobileSublink::fromJson(noBody), ostrel::api::JsonReadError);
}
