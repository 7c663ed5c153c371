/*
 * Tests BlocklistClient over HTTP against the shared test back end: fetching the list, replacing
 * it, and turning bad answers into exceptions. A replace names the version it is based on, and the
 * server answers with the stored list under a new version or with a conflict that carries its
 * current one, so a caller fetches first and hands that version on. The first test works on the
 * list a new account starts with; the others put prepared answers in place of the route.
 */
#include "blocklist_client.h"
#include "client_test_support.h"

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class BlocklistClientTest : public ClientTest {
protected:
    // Uses http, which SetUp makes anew for each test, so it can only be called from within one.
    BlocklistClient client() const { return BlocklistClient(base(), http, kNormal); }
};

TEST_F(BlocklistClientTest, FetchReplaceAndConflict)
{
    const BlocklistClient blocklist = client();
    const auto fetched = run(blocklist.fetch(token));
    ASSERT_TRUE(fetched.ok()) << fetched.errorText();
    // A new account starts with these two entries at version 3, and the numbers further down build
    // on that.
    ASSERT_EQ(fetched.value->entries.size(), 2);
    EXPECT_EQ(fetched.value->version, 3);
    EXPECT_EQ(fetched.value->entries[0].id, 1);
    EXPECT_EQ(fetched.value->entries[0].note, QStringLiteral("added on the phone"));
    EXPECT_EQ(fetched.value->entries[1].kind, "ip");
    // The log grows with each call, so its last entry is this fetch only until the next request to
    // the same path.
    const json get = requestsTo("/me/blocklists").back();
    EXPECT_EQ(loggedHeader(get, "content-type"), std::nullopt);
    EXPECT_EQ(loggedHeader(get, "authorization"), "Bearer " + token.toStdString());

    QList<BlocklistEntry> entries = fetched.value->entries;
    // Only the value is set. The entry has no id, and its kind stays at the default, which shows
    // in the upload as "domain".
    BlocklistEntry added;
    added.value = "tracker.example.net";
    entries.append(added);
    const auto stored = run(blocklist.replace(token, fetched.value->version, entries));
    ASSERT_TRUE(stored.ok()) << stored.errorText();
    EXPECT_EQ(stored.value->version, 4);
    ASSERT_EQ(stored.value->entries.size(), 3);
    EXPECT_EQ(stored.value->entries[0].id, 1);  // kept
    // The new entry went up without an id, so this one was given by the server.
    EXPECT_TRUE(stored.value->entries[2].id.has_value());
    // The body is compared as text below, so the order of the keys matters as well as their
    // values.
    const json put = requestsTo("/me/blocklists").back();
    EXPECT_EQ(put["method"], "PUT");
    EXPECT_EQ(loggedHeader(put, "content-type"), "application/json");
    // Ids are never uploaded; a note only when set.
    EXPECT_EQ(put["body"], R"({"entries":[{"kind":"domain","value":"ads.example.com","note":"added on the phone"},)"
                           R"({"kind":"ip","value":"203.0.113.7"},{"kind":"domain","value":"tracker.example.net"}],"base_version":3})");

    // Based on the version before: the server has moved on.
    const auto stale = run(blocklist.replace(token, 3, entries));
    const auto *conflict = stale.errorAs<BlocklistConflict>();
    ASSERT_TRUE(conflict) << stale.errorText();
    EXPECT_EQ(conflict->currentVersion(), 4);
    EXPECT_EQ(conflict->toString(), "BlocklistConflict(current=4)");
    EXPECT_EQ(stored.value->toJson()["version"], 4);
}

TEST_F(BlocklistClientTest, FailuresOfEveryKind)
{
    const BlocklistClient normal = client();
    // Only rows that end in true run on this client; with the normal one a stalled answer would
    // hold the test for 15 seconds.
    const BlocklistClient quick(base(), http, kQuick);
    const QString t = token;
    const std::string address = url("/me/blocklists");
    const auto fetch = [t](const BlocklistClient &c) { return discard(c.fetch(t)); };
    // Version 0 and an empty list will do, since the armed fault answers in place of the route.
    const auto replace = [t](const BlocklistClient &c) { return discard(c.replace(t, 0, {})); };
    // ASSERT_TRUE returns from the enclosing function, which therefore has to return void; here it
    // leaves just the check, before a null conflict is used.
    const auto conflictWith = [](qint64 version) {
        return Expect{[version](const Outcome<Done> &outcome) {
                          const auto *conflict = outcome.errorAs<BlocklistConflict>();
                          ASSERT_TRUE(conflict) << outcome.errorText();
                          EXPECT_EQ(conflict->currentVersion(), version);
                      },
                      "BlocklistConflict " + std::to_string(version)};
    };
    using Case = FailureCase<BlocklistClient>;
    // A 409 is a conflict whatever its body: 9.7 is cut to 9, while a missing body or the text "9"
    // gives -1 for "not known". Otherwise, bodies that are empty, not JSON or a bare list are
    // transport errors, whereas an object with a field of the wrong type, such as a numeric kind,
    // ends in JsonReadError.
    const std::vector<Case> cases{
        {"409 without body", "/me/blocklists", answerFault(409, ""), replace, conflictWith(-1)},
        {"409 with a real version", "/me/blocklists", answerFault(409, R"({"current_version":9.7})"), replace,
         conflictWith(9)},
        {"409 with a text version", "/me/blocklists", answerFault(409, R"({"current_version":"9"})"), replace,
         conflictWith(-1)},
        {"validation problem", "/me/blocklists",
         answerFault(422, R"({"title":"Unprocessable Entity","status":422,"code":"validation"})"), replace,
         apiError(422, "validation", "Unprocessable Entity")},
        {"unguarded problem", "/me/blocklists", answerFault(400, R"({"title":["x"],"status":400})"), fetch, typeError()},
        {"empty 200", "/me/blocklists", answerFault(200, ""), replace,
         transportError("unexpected response shape from " + address)},
        {"not JSON", "/me/blocklists", answerFault(200, "<html>"), fetch,
         transportError("unexpected response shape from " + address)},
        {"a list", "/me/blocklists", answerFault(200, "[]"), fetch, transportError("unexpected response shape from " + address)},
        {"kind a number", "/me/blocklists", answerFault(200, R"({"data":[{"kind":1,"value":"x"}]})"), fetch, typeError()},
        {"answer stalls", "/me/blocklists", stallFault(), fetch, transportError("timeout contacting " + address), true},
        {"connection dropped", "/me/blocklists", dropFault(), replace,
         transportError("network error contacting " + address)},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST_F(BlocklistClientTest, OddListsReadWhatTheyCan)
{
    // The entry without a kind reads as "domain", the text among the objects is skipped, and the
    // version comes from "meta".
    answer("/me/blocklists", 200, R"({"data":[{"value":"a.example"},{"kind":"ip","value":"192.0.2.1"},"junk"],"meta":{"version":12}})");
    const auto read = run(client().fetch(token));
    ASSERT_TRUE(read.ok()) << read.errorText();
    ASSERT_EQ(read.value->entries.size(), 2);
    EXPECT_EQ(read.value->entries[0].kind, "domain");
    EXPECT_EQ(read.value->version, 12);
    // The written form differs from the answer read: the entries have a key of their own, the
    // version stands beside them, and absent ids and notes are left out instead of written as
    // null.
    EXPECT_EQ(read.value->toJson().dump(),
              R"({"entries":[{"kind":"domain","value":"a.example"},{"kind":"ip","value":"192.0.2.1"}],"version":12})");

    // The first prepared answer has to go before another is armed for the same path.
    backend->clearFaults();
    answer("/me/blocklists", 200, R"({"data":{"entries":[]}})");
    const auto noList = run(client().fetch(token));
    ASSERT_TRUE(noList.ok()) << noList.errorText();
    EXPECT_TRUE(noList.value->entries.isEmpty());
    // Version 0 stands for an answer that names none, and an object in place of the list reads as
    // an empty list, not as an error.
    EXPECT_EQ(noList.value->version, 0);
}
