/*
 * Feeds each page's load a set of well-delivered but misshapen answers and demands an
 * unreadable-answer error for each one. A table pairs a path and a load with its shapes, and a
 * single loop sets the fault, runs the load and judges the outcome. A last check makes sure that
 * the strictness does not also refuse a valid answer.
 */
#include "affiliate_client.h"
#include "agent_client.h"
#include "client_test_support.h"
#include "drive_client.h"
#include "mail_client.h"
#include "tickets_client.h"
#include "vault_client.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

namespace {

// The loads behind the pages that list or state the user's data, each with answers of the
// wrong shape: read as an empty list or a default record they would be shown as facts ("No
// messages.", "not enrolled", "set a master password"), so each must fail as unreadable.
class WrongShapeAnswersTest : public ClientTest {};

// One misshapen answer. It is sent with status 200 and a JSON content type, so nothing but the
// body can be the reason for a refusal.
struct Shape {
    const char *name;
    std::string body;
};

// The path must be the one that load requests; otherwise the fault is not met and the backend's
// ordinary answer is read instead. load is a function, not a ready task, because each shape needs
// a request of its own.
struct PageLoad {
    const char *page;
    std::string path;
    std::function<QCoro::Task<>()> load;
    std::vector<Shape> shapes;
};

TEST_F(WrongShapeAnswersTest, EveryPageLoadRefusesThemAsUnreadable)
{
    const QString t = token;
    const MailClient mail(base(), http, kNormal);
    const AgentClient agents(base(), http, kNormal);
    const DriveClient drive(base(), http, http, kNormal, kNormal);
    const AffiliateClient affiliate(base(), http, kNormal);
    const TicketsClient tickets(base(), http, kNormal);
    const VaultClient vault(base(), http, kNormal);
    const Shape empty{"an empty 200", ""};
    // The lambdas capture by reference, so the clients and t have to be declared before this table
    // and outlive it. For the ticket thread the refusal cannot be left to
    // SupportTicketDetail::fromJson, which accepts a record without an id; the client's load has
    // to be stricter than its reader.
    const std::vector<PageLoad> pages{
        {"mail aliases", "/me/mail/aliases", [&] { return discard(mail.aliases(t)); },
         {{"a list as an object", R"({"data":{"id":"a1","address":"a@x.io","active":true}})"},
          {"a missing id", R"({"data":[{"address":"a@x.io","active":true}]})"},
          {"a number as a string", R"({"data":[{"id":"a1","address":"a@x.io","inbound_count":"3"}]})"},
          empty}},
        {"mail messages", "/me/mail/messages", [&] { return discard(mail.messages(t, std::nullopt)); },
         {{"a list as an object", R"({"data":{"id":"m1","subject":"Hi"}})"},
          {"a missing id", R"({"data":[{"subject":"Hi","from_addr":"b@x.io"}]})"},
          {"a number as a string", R"({"data":[{"id":"m1","size_bytes":"12"}]})"},
          empty}},
        {"agents", "/me/agents", [&] { return discard(agents.list(t)); },
         {{"a list as an object", R"({"data":{"id":1,"name":"Bot"}})"},
          {"a missing id", R"({"data":[{"name":"Bot"}]})"},
          {"a number as a string", R"({"data":[{"id":"1","name":"Bot"}]})"},
          empty}},
        {"drive volumes", "/me/drive/volumes", [&] { return discard(drive.volumes(t)); },
         {{"a list as an object", R"({"data":{"id":1,"name":"Main"}})"},
          {"a missing id", R"({"data":[{"name":"Main"}]})"},
          {"a number as a string", R"({"data":[{"id":"1","name":"Main"}]})"},
          empty}},
        {"referrals", "/me/affiliate/referrals", [&] { return discard(affiliate.getReferrals(t)); },
         {{"a list as an object", R"({"data":{"items":{"0":{"email":"c@x.io"}}}})"},
          {"no list of referrals", R"({"data":{"visitors":3,"signups":1}})"},
          empty}},
        {"affiliate home", "/me/affiliate", [&] { return discard(affiliate.getAffiliate(t)); },
         {{"a record as a list", R"({"data":[{"enrolled":true}]})"},
          {"no enrolment", R"({"data":{"visitors":3}})"},
          {"a number as a string", R"({"data":{"enrolled":true,"signups":"3"}})"},
          empty}},
        {"ticket thread", "/me/tickets/7", [&] { return discard(tickets.detail(t, 7)); },
         {{"a list as an object", R"({"data":{"id":7,"subject":"S","replies":{"0":{"body":"Hello"}}}})"},
          {"a missing id", R"({"data":{"subject":"S","body":"B"}})"},
          {"a number as a string", R"({"data":{"id":"7","subject":"S"}})"},
          empty}},
        {"vault profile", "/me/vault/profile", [&] { return discard(vault.profile(t)); },
         {{"a record as a list", R"({"data":[{"profile":null}]})"},
          {"no profile member", R"({"data":{"min_kdf_iterations":600000}})"},
          {"a number as a string",
           R"({"data":{"profile":{"kdf_salt":"c2FsdA==","kdf_iterations":"600000","wrapped_by_master":"d3JhcA=="}}})"},
          empty}},
    };
    for (const PageLoad &page : pages) {
        for (const Shape &shape : page.shapes) {
            // All rows share the assertions below, so the trace is what tells which page and shape
            // failed.
            SCOPED_TRACE(std::string(page.page) + ", " + shape.name);
            // Removes what the previous shape may have left, so that it cannot answer this one.
            backend->clearFaults();
            fault(page.path, answerFault(200, shape.body, {{"contentType", "application/json"}, {"times", 1}}));
            const auto outcome = run(page.load());
            // Success is reported and the loop goes on, so one shape that slips through does not
            // hide the others. There is no error to classify in that case.
            if (outcome.ok()) {
                ADD_FAILURE() << "read as data";
                continue;
            }
            // Failing is not enough: the error must be recognised as an unreadable answer, not as
            // a refusal by the server.
            EXPECT_TRUE(isUnreadableAnswer(outcome.error)) << outcome.errorText();
        }
    }
    backend->clearFaults();

    // The server's own word that there is no vault still reads as none.
    fault("/me/vault/profile", answerFault(200, R"({"data":{"profile":null}})", {{"contentType", "application/json"}}));
    // An explicit null profile is accepted as "no vault", while the table above refuses an answer
    // that leaves the member out. Keeping the two apart stops a damaged answer from looking like
    // an account without a vault.
    const auto none = run(vault.profile(t));
    ASSERT_TRUE(none.ok()) << none.errorText();
    EXPECT_FALSE(none.value->profile);
}

}  // namespace
