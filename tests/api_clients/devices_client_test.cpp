/*
 * Runs the devices client against the backend of the shared fixture and checks both ends of each
 * exchange: the value or exception handed back, and the request the backend logged. run() turns a
 * call into a result that holds either a value or an error, so the tests assert ok() or errorAs
 * before they dereference. Backend state builds up inside a test, which makes the order of its
 * calls part of the test. DeviceRecords needs no backend and feeds JSON text straight to the
 * record parsers.
 */
#include "client_test_support.h"
#include "devices_client.h"

#include <QTimeZone>

using namespace ostrel::api;
using namespace ostrel::api::clients_test;

class DevicesClientTest : public ClientTest {
protected:
    DevicesClient client() const { return DevicesClient(base(), http, kNormal); }

    // A fresh pending code, as a new device shows it.
    QString newLinkCode() const
    {
        // Calls the backend directly, without the client under test and without a token, since the
        // new device is not signed in yet. A missing user_code throws here from the JSON library
        // instead of giving an empty code.
        const auto reply = backend->call("POST", "/api/device-links", R"({"label":"Office PC","client":"windows"})",
                                         {{"Content-Type", "application/json"}});
        return QString::fromStdString(reply.json()["data"]["user_code"].get<std::string>());
    }
};

TEST_F(DevicesClientTest, RegisterListAndRevoke)
{
    const DevicesClient devices = client();
    const auto registered = run(devices.registerDevice(token, "hw-this", "windows", "", "1.8.2"));
    ASSERT_TRUE(registered.ok()) << registered.errorText();
    // The result wraps an optional, so there are two layers to check before the double dereference
    // that reads the sid.
    ASSERT_TRUE(registered.value->has_value());
    const QString sid = **registered.value;
    const json post = requestsTo("/me/devices").back();
    // The body is compared as text, so key order counts too. The empty name passed above is left
    // out, not sent as an empty string.
    EXPECT_EQ(post["body"], R"({"hardware_id":"hw-this","platform":"windows","app_version":"1.8.2"})");
    EXPECT_EQ(loggedHeader(post, "content-type"), "application/json");

    const auto listed = run(devices.list(token));
    ASSERT_TRUE(listed.ok()) << listed.errorText();
    // Three sessions, one of them current, leave two others. So the account held two before this
    // registration, a number that TheDeviceLimitRefusesARegistration builds on.
    EXPECT_EQ(listed.value->sessions.size(), 3);
    EXPECT_EQ(listed.value->activeCount, 3);
    EXPECT_EQ(listed.value->otherCount, 2);
    EXPECT_EQ(listed.value->limit, 5);
    EXPECT_EQ(listed.value->currentSid, sid);
    EXPECT_FALSE(listed.value->thisDeviceAtLimit);
    // The new registration is expected at the end of the list and the phone at index 0. This is a
    // reference into listed, which must stay alive while it is used.
    const DeviceSession &current = listed.value->sessions.last();
    EXPECT_TRUE(current.isCurrent);
    EXPECT_EQ(current.label, QStringLiteral("Windows \u00b7 1.8.2"));  // no name: composed
    EXPECT_EQ(listed.value->sessions[0].label, "Pixel 8");
    EXPECT_EQ(listed.value->sessions[0].kind, "android");
    EXPECT_GT(listed.value->sessions[0].createdAt.toSecsSinceEpoch(), 0);
    // Registering and listing share one path, so back() has to be read right after the call it is
    // meant for. A GET without a body must not announce a content type.
    EXPECT_EQ(loggedHeader(requestsTo("/me/devices").back(), "content-type"), std::nullopt);

    // An empty argument keeps the old value, as the sid shows. Nothing is recomputed either:
    // activeCount stays 3 although otherCount is now 7.
    const DevicesSummary atLimit = listed.value->copyWith(7, std::nullopt, true);
    EXPECT_EQ(atLimit.otherCount, 7);
    EXPECT_EQ(atLimit.currentSid, sid);
    EXPECT_TRUE(atLimit.thisDeviceAtLimit);
    EXPECT_EQ(atLimit.activeCount, 3);

    // The sid comes from the list fetched earlier. Revoking it twice shows that a second revoke is
    // an error with its own code and not a silent success.
    const QString phone = listed.value->sessions[0].sid;
    const auto revoked = run(devices.revoke(token, phone));
    ASSERT_TRUE(revoked.ok()) << revoked.errorText();
    EXPECT_TRUE(*revoked.value);
    const auto again = run(devices.revoke(token, phone));
    ASSERT_TRUE(again.errorAs<OstrelApiException>()) << again.errorText();
    EXPECT_EQ(again.errorAs<OstrelApiException>()->code(), "device.not_found");

    // With the phone gone, two sessions are left: hw-this and one other. Keeping hw-this therefore
    // revokes 1, and the next list has a single entry.
    const auto others = run(devices.revokeOthers(token, "hw-this"));
    ASSERT_TRUE(others.ok()) << others.errorText();
    EXPECT_EQ(*others.value, 1);
    EXPECT_EQ(run(devices.list(token)).value->sessions.size(), 1);

    // A blank hardware id is refused with invalid_argument before anything is sent. The request
    // count proves it: it is still 1, from the successful call above.
    const auto blank = run(devices.revokeOthers(token, "  "));
    const auto *refused = blank.errorAs<std::invalid_argument>();
    ASSERT_TRUE(refused) << blank.errorText();
    EXPECT_STREQ(refused->what(), "hardwareId is required to keep the current device");
    EXPECT_TRUE(requestsTo("/me/devices/revoke-others").size() == 1);
}

TEST_F(DevicesClientTest, TheDeviceLimitRefusesARegistration)
{
    const DevicesClient devices = client();
    // Two sessions exist already, so these three bring the account to the limit of 5 and hw-d is
    // the first one refused.
    for (const char *hardware : {"hw-a", "hw-b", "hw-c"})
        ASSERT_TRUE(run(devices.registerDevice(token, hardware, "windows", "PC", "")).ok());
    const auto refused = run(devices.registerDevice(token, "hw-d", "windows", "PC", ""));
    const auto *error = refused.errorAs<OstrelApiException>();
    ASSERT_TRUE(error) << refused.errorText();
    EXPECT_EQ(error->status(), 409);
    EXPECT_EQ(error->code(), "device_limit");
    // The limit is read from the raw problem document, so the client has to keep the members of an
    // error body beyond status and code.
    EXPECT_EQ(error->problem().raw["limit"], 5);
    // A device the account knows registers again at the limit.
    EXPECT_TRUE(run(devices.registerDevice(token, "hw-a", "windows", "PC", "")).ok());
}

TEST_F(DevicesClientTest, DeviceLinksLookUpAndApprove)
{
    const DevicesClient devices = client();
    // A fresh code for this test, because approving uses it up and the rows further down rely on
    // that.
    const QString code = newLinkCode();
    const auto pending = run(devices.lookupLink(token, code));
    ASSERT_TRUE(pending.ok()) << pending.errorText();
    EXPECT_EQ(pending.value->userCode, code);
    EXPECT_EQ(pending.value->status, "pending");
    EXPECT_EQ(pending.value->label, "Office PC");
    // The text form masks the code but keeps the status and label, so a printed link does not give
    // away a code that can still be approved.
    EXPECT_EQ(pending.value->toString(), "DeviceLink(userCode: <redacted>, status: pending, label: Office PC)");

    const auto approved = run(devices.approveLink(token, code));
    ASSERT_TRUE(approved.ok()) << approved.errorText();
    EXPECT_EQ(approved.value->status, "approved");
    // The code travels in the path alone. The POST has an empty body and so carries no content
    // type, unlike registerDevice.
    const json post = requestsTo("/me/device-links/" + code.toStdString() + "/approve").back();
    EXPECT_EQ(post["body"], "");
    EXPECT_EQ(loggedHeader(post, "content-type"), std::nullopt);

    // A used code is still looked up; approving it again is refused.
    const auto used = run(devices.lookupLink(token, code));
    ASSERT_TRUE(used.ok()) << used.errorText();
    EXPECT_EQ(used.value->status, "approved");
    // One refusal per row: approve picks approveLink or lookupLink, and the other two fields are
    // the HTTP status and error code expected from it.
    struct Row {
        QString code;
        bool approve;
        int status;
        const char *errorCode;
    };
    // The first row needs the approval above to have happened. The other two use fixed codes that
    // the backend answers as expired (410) and unknown (404).
    for (const Row &row : {Row{code, true, 409, "device_link.used"}, Row{"EXPD2345", false, 410, "device_link.expired"},
                           Row{"NOPE2345", false, 404, "device_link.not_found"}}) {
        const auto refused = run(row.approve ? devices.approveLink(token, row.code) : devices.lookupLink(token, row.code));
        const auto *error = refused.errorAs<OstrelApiException>();
        ASSERT_TRUE(error) << refused.errorText();
        EXPECT_EQ(error->status(), row.status);
        EXPECT_EQ(error->code(), row.errorCode);
    }

    // A blank stays inside the one path segment.
    auto recording = std::make_shared<RecordingClient>(http);
    // Only the URL matters here, so the lookup's own result is dropped. The blank becomes %20 and
    // the slash %2F; a bare slash would split the code into two segments and address another path.
    // FullyEncoded is needed for the check, as QUrl::path decodes by default.
    run(DevicesClient(base(), recording, kNormal).lookupLink(token, "AB CD/12"));
    ASSERT_EQ(recording->sent.size(), 1u);
    EXPECT_EQ(recording->sent[0].url.path(QUrl::FullyEncoded), "/api/me/device-links/AB%20CD%2F12");
}

TEST_F(DevicesClientTest, FailuresOfEveryKind)
{
    const DevicesClient normal = client();
    // Same base and HTTP client as normal, but with kQuick in place of kNormal. Both go to
    // runFailureCases.
    const DevicesClient quick(base(), http, kQuick);
    const QString t = token;
    // The calls take the client as a parameter so that one case can run on either client. The
    // token is copied into t because a lambda cannot capture a fixture member by value under its
    // own name.
    const auto list = [t](const DevicesClient &c) { return discard(c.list(t)); };
    const auto revoke = [t](const DevicesClient &c) { return discard(c.revoke(t, "dev_1")); };
    using Case = FailureCase<DevicesClient>;
    // Each case gives a name, the path to disturb, the fault, the call and the expected error; the
    // stall adds a true because it has to end in a timeout. An empty path with an empty fault
    // leaves the backend's own answer in place. A 2xx body that is empty, not JSON or not an
    // object is a transport error, while a field of the wrong type inside a proper object is a
    // type error. A 502 with an HTML page still becomes an API error.
    const std::vector<Case> cases{
        {"expired token", "", {}, [](const DevicesClient &c) { return discard(c.list("stale")); },
         apiError(401, "unauthorized", "Unauthorized")},
        {"empty 204", "/me/devices/dev_1", answerFault(204, ""), revoke,
         transportError("empty 2xx body from " + url("/me/devices/dev_1"))},
        {"empty 200", "/me/devices", answerFault(200, ""), list, transportError("empty 2xx body from " + url("/me/devices"))},
        {"not JSON", "/me/devices", answerFault(200, "<html>"), list,
         transportError("malformed response body from " + url("/me/devices"))},
        {"a text", "/me/devices", answerFault(200, "\"ok\""), list,
         transportError("unexpected response shape from " + url("/me/devices") + ": string")},
        {"error page", "/me/devices", answerFault(502, "<html>bad gateway</html>"), list, apiError(502, "internal", "HTTP 502")},
        {"meta a list", "/me/devices", answerFault(200, R"({"data":[],"meta":[]})"), list, typeError()},
        {"label a number", "/me/devices", answerFault(200, R"({"data":[{"sid":"s","label":3}]})"), list, typeError()},
        {"is_current a text", "/me/devices", answerFault(200, R"({"data":[{"sid":"s","is_current":"yes"}]})"), list,
         typeError()},
        {"answer stalls", "/me/devices", stallFault(), list, transportError("timeout contacting " + url("/me/devices")), true},
        {"connection dropped", "/me/devices/dev_1", dropFault(), revoke,
         transportError("network error contacting " + url("/me/devices/dev_1"))},
    };
    runFailureCases(*backend, normal, quick, cases);
}

TEST(DeviceRecords, SessionsLabelsAndCodes)
{
    // Each row is a session's JSON and the label it must yield. A label that is present wins even
    // when it is empty; next comes the trimmed name, then platform and version, then "Unknown
    // device". Platforms match in any case, and an unlisted one only gets a capital first letter:
    // chromeos gives Chromeos.
    struct LabelRow {
        const char *json;
        const char *label;
    };
    for (const LabelRow &row : std::vector<LabelRow>{
             {R"({"name":"  Ada's PC  "})", "Ada's PC"},
             {R"({"platform":"WINDOWS","app_version":" 1.2 "})", "Windows \u00b7 1.2"},
             {R"({"platform":"ios"})", "iOS"},
             {R"({"platform":"macos","app_version":"1.8.0"})", "macOS \u00b7 1.8.0"},
             {R"({"platform":"chromeos"})", "Chromeos"},
             {R"({"name":"  "})", "Unknown device"},
             {R"({"label":"","name":"N"})", ""},
         }) {
        EXPECT_EQ(DeviceSession::fromJson(Json::parse(row.json)).label.toStdString(), row.label) << row.json;
    }

    // Bad values do not make the session unreadable. A numeric id stands in for the missing sid as
    // "42". Unreadable times become the epoch for lastSeenAt and createdAt but stay empty for
    // linkedAt, where no value has a meaning of its own.
    const DeviceSession odd = DeviceSession::fromJson(
        Json::parse(R"({"id":42,"platform":"android","last_seen_at":"yesterday","created_at":7,"linked_at":"bad"})"));
    EXPECT_EQ(odd.sid, "42");
    EXPECT_EQ(odd.kind, "android");
    EXPECT_EQ(odd.lastSeenAt.toSecsSinceEpoch(), 0);
    EXPECT_EQ(odd.createdAt.toSecsSinceEpoch(), 0);
    EXPECT_EQ(odd.linkedAt, std::nullopt);

    // The 3 is not an object and is skipped, which leaves two sessions, yet the count of 7 in meta
    // wins over the list. Without meta, as in the next check, the list's length is used.
    const DevicesSummary counted = DevicesSummary::fromJson(Json::parse(R"({"sessions":[{"sid":"a"},{"sid":"b"},3],"meta":{"count":7}})"));
    EXPECT_EQ(counted.sessions.size(), 2);
    EXPECT_EQ(counted.activeCount, 7);
    EXPECT_EQ(DevicesSummary::fromJson(Json::parse(R"({"data":[{"sid":"a"},{"sid":"b"}]})")).activeCount, 2);
    // The totals are also read from camelCase names at the top level.
    EXPECT_EQ(DevicesSummary::fromJson(Json::parse(R"({"data":[],"otherCount":4,"currentSid":"c"})")).otherCount, 4);

    const DeviceInput input{"id-1", "windows", "Surface", "11", "1.8.2"};
    EXPECT_EQ(input.toJson().dump(),
              R"({"device_id":"id-1","platform":"windows","model":"Surface","os_version":"11","app_version":"1.8.2"})");

    // Case and the hyphen do not matter: abcd-2345 gives the eight characters ABCD2345. The second
    // input has only seven letters and digits and gives nothing, not a shortened code.
    EXPECT_EQ(normaliseDeviceLinkCode("abcd-2345"), QStringLiteral("ABCD2345"));
    EXPECT_EQ(normaliseDeviceLinkCode(" ab cd 23 4"), std::nullopt);
    // A link yields a code only if its host is in this set, its path is /link with or without a
    // final slash, and it has a code parameter. The later checks break these rules one at a time.
    const QSet<QString> hosts{"ostrel.example.com"};
    EXPECT_EQ(deviceLinkCodeFromUri(QUrl("https://ostrel.example.com/link?code=abcd-2345"), hosts),
              QStringLiteral("ABCD2345"));
    EXPECT_EQ(deviceLinkCodeFromUri(QUrl("https://ostrel.example.com/link/?code=ABCD2345"), hosts),
              QStringLiteral("ABCD2345"));
    EXPECT_EQ(deviceLinkCodeFromUri(QUrl("https://ostrel.example.com/link/more?code=ABCD2345"), hosts), std::nullopt);
    EXPECT_EQ(deviceLinkCodeFromUri(QUrl("https://evil.example.net/link?code=ABCD2345"), hosts), std::nullopt);
    EXPECT_EQ(deviceLinkCodeFromUri(QUrl("https://ostrel.example.com/link"), hosts), std::nullopt);
    EXPECT_EQ(toString(DeviceLinkError::deviceLimit), "DeviceLinkError.deviceLimit");

    // The record is read from inside data. A device that is not an object is passed over, and the
    // label falls back to a fixed text.
    EXPECT_EQ(DeviceLink::fromJson(Json::parse(R"({"data":{"user_code":"C","device":"x"}})")).label, "New device");
}
