/*
 * Checks how the device list is loaded, corrected and reloaded, against the test back end. Loading
 * the summary first registers this device and then merges the outcome into the list, so most tests
 * plant a fault on the registration POST, load, and read the summary. One test feeds the merge
 * step by hand-made data instead, and the last ones follow the controller, whose successful
 * changes make the summary load again. Faults must be planted before the load that is meant to
 * meet them.
 */
#include "account_test_support.h"

#include <exceptions.h>

namespace ostrel::settings::test {
namespace {

class DevicesState : public AccountBackendTest {
protected:
    api::DevicesSummary load(core::ProviderContainer &container) { return waitOrThrow(container.future(devicesSummaryProvider)); }
    // Counts the matches instead of looking for one, so a session listed twice shows up as 2 and
    // fails the test.
    static int countOf(const api::DevicesSummary &summary, const QString &sid)
    {
        return int(std::count_if(summary.sessions.begin(), summary.sessions.end(),
                                 [&](const api::DeviceSession &s) { return s.sid == sid; }));
    }
    // Registration fails `times` times (the network layer sends a dropped POST again once).
    void failRegistration(nlohmann::json fault, int times = 1)
    {
        // The fault is taken by value, so filling in the target leaves the caller's object as it
        // was; the loop below can still print the bare fault in its messages.
        fault["path"] = "/api/me/devices";
        fault["method"] = "POST";
        fault["times"] = times;
        backend->addFault(fault);
    }
};

TEST_F(DevicesState, RegistrationComesFirstAndNamesTheCurrentSession)
{
    auto container = makeContainer(freshBundle());
    const api::DevicesSummary summary = load(*container);
    const auto registered = requestsTo("POST", "/api/me/devices");
    // One load must cause exactly one registration. Being fatal, the check also guards the access
    // to registered[0].
    ASSERT_EQ(registered.size(), 1u);
    // The log keeps the body as text inside a JSON entry, so it has to be parsed a second time.
    const nlohmann::json body = nlohmann::json::parse(registered[0]["body"].get<std::string>());
    EXPECT_EQ(body["name"], "Windows 11 Pro · Windows");
    EXPECT_EQ(body["platform"], "windows");
    EXPECT_FALSE(body["hardware_id"].get<std::string>().empty());

    // The two seeded devices and this one: the others are recounted.
    ASSERT_EQ(summary.sessions.size(), 3);
    ASSERT_TRUE(summary.currentSid);
    EXPECT_EQ(countOf(summary, *summary.currentSid), 1);
    // Three sessions less the current one. Had registration come after the list, this device would
    // be missing or counted among the others.
    EXPECT_EQ(summary.otherCount, 2);
    EXPECT_FALSE(summary.thisDeviceAtLimit);
    EXPECT_EQ(waitOrThrow(container->future(currentDeviceLabelProvider)), "Windows 11 Pro · Windows 24H2");
}

TEST_F(DevicesState, ARefusedRegistrationOnlyShowsInTheSummary)
{
    // 409: the seats are taken; the list's own current id stays.
    failRegistration({{"mode", "status"}, {"status", 409}, {"body", R"({"status":409,"code":"device_limit"})"}});
    auto container = makeContainer(freshBundle());
    api::DevicesSummary summary = load(*container);
    EXPECT_TRUE(summary.thisDeviceAtLimit);
    EXPECT_EQ(summary.currentSid, std::nullopt);
    // Without a current session nothing can be subtracted, so all the listed sessions count as
    // others.
    EXPECT_EQ(summary.otherCount, summary.sessions.size());

    // 500 and a dropped connection: no current id, not at the limit, the list still loads.
    for (const nlohmann::json &fault : {nlohmann::json{{"mode", "status"}, {"status", 500}}, nlohmann::json{{"mode", "drop"}}}) {
        // A new account for each fault: it starts with its two seeded devices, which is where the
        // sizes of 2 below come from.
        auto other = makeContainer(freshBundle());
        // With a single fault the resend after a drop would get through, the device would be
        // registered, and the list would hold three sessions.
        failRegistration(fault, 2);
        summary = load(*other);
        EXPECT_FALSE(summary.thisDeviceAtLimit) << fault.dump();
        EXPECT_EQ(summary.currentSid, std::nullopt) << fault.dump();
        EXPECT_EQ(summary.sessions.size(), 2) << fault.dump();
        EXPECT_EQ(summary.otherCount, 2) << fault.dump();
    }
}

TEST_F(DevicesState, A401RefreshesTheTokenAndRegistersAgain)
{
    auto container = makeContainer(freshBundle());
    // Copied before the load, since the refresh replaces the session's bundle while the summary is
    // being fetched.
    const QString before = session->bundle()->tokens.accessToken;
    failRegistration({{"mode", "status"}, {"status", 401}, {"body", R"({"status":401,"code":"unauthorized"})"}});
    const api::DevicesSummary summary = load(*container);
    EXPECT_NE(session->bundle()->tokens.accessToken, before);
    EXPECT_EQ(requestsTo("POST", "/api/auth/refresh").size(), 1u);
    // Registered again with the new token (and once more as the session announces it).
    const auto registered = requestsTo("POST", "/api/me/devices");
    // A lower bound, because the number of further registrations is not fixed. Entry 0 is the
    // refused attempt and entry 1 the retry, which has to carry the new token.
    ASSERT_GE(registered.size(), 2u);
    EXPECT_EQ(registered[1]["headers"]["authorization"], "Bearer " + session->bundle()->tokens.accessToken.toStdString());
    EXPECT_TRUE(summary.currentSid);
}

TEST_F(DevicesState, TheSummaryAdjustedByRegistration)
{
    api::DevicesSummary listed;
    for (const char *sid : {"a", "b", "c"}) {
        api::DeviceSession s;
        s.sid = QString::fromLatin1(sid);
        listed.sessions.append(s);
    }
    // Deliberately wrong for a list of three, so a count that was merely passed through would be
    // noticed. The adjusted value comes from the list: with "b" registered, 3 - 1 = 2; with "z",
    // which is not listed, it stays 3.
    listed.otherCount = 9;
    listed.currentSid = QStringLiteral("b");
    struct Row {
        DeviceRegistration registration;
        qint64 others;
        std::optional<QString> current;
        bool atLimit;
    };
    // When registration yields no id, the list's own "b" remains current but is not taken off the
    // count, hence 3 and not 2 in the last two rows.
    for (const Row &row : {
             Row{{QStringLiteral("b"), false}, 2, QStringLiteral("b"), false},  // registered, listed
             Row{{QStringLiteral("z"), false}, 3, QStringLiteral("z"), false},  // registered, not listed
             Row{{std::nullopt, true}, 3, QStringLiteral("b"), true},           // refused for the limit
             Row{{std::nullopt, false}, 3, QStringLiteral("b"), false},         // failed otherwise
         }) {
        const api::DevicesSummary adjusted = adjustedSummary(listed, row.registration);
        EXPECT_EQ(adjusted.otherCount, row.others);
        EXPECT_EQ(adjusted.currentSid, row.current);
        EXPECT_EQ(adjusted.thisDeviceAtLimit, row.atLimit);
    }
}

TEST_F(DevicesState, TheControllerInvalidatesOnlyAfterSuccess)
{
    auto container = makeContainer(freshBundle());
    api::DevicesSummary summary = load(*container);
    const auto controller = container->read(devicesControllerProvider);
    int loads = 0;
    // A loading state adds one and other states add zero, so loads is the number of times the
    // summary started over after this point. The first load is already finished and does not
    // count.
    auto watch = container->listen(devicesSummaryProvider, [&](const core::AsyncValue<api::DevicesSummary> &v) {
        loads += v.isLoading();
    });
    // Ends up as the last session that is not the current one. It must exist on the back end, or
    // the later revoke would fail for the wrong reason.
    QString other;
    for (const api::DeviceSession &s : summary.sessions) {
        if (s.sid != summary.currentSid)
            other = s.sid;
    }

    // Failures reach the caller and leave the list alone.
    backend->addFault({{"path", "/api/me/devices/" + other.toStdString()}, {"method", "DELETE"}, {"mode", "status"},
                       {"status", 500}, {"times", 1}});
    // settle hands the exception back as a value, so its type can be checked and the test goes on.
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(settle(controller->revoke(other)).error));
    EXPECT_TRUE(ostrel::testing::errorAs<api::OstrelApiException>(settle(controller->approveLink(QStringLiteral("NOPE2345"))).error));
    // Lets queued notifications run first; otherwise a wrongly triggered reload could still be
    // waiting and the zero below would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(loads, 0);

    EXPECT_TRUE(waitOrThrow(controller->revoke(other)));
    // The reload follows the finished call through the event loop, so it has to be waited for.
    // Reading the summary earlier could return the old list.
    ASSERT_TRUE(waitUntil([&] { return loads == 1; }));
    summary = load(*container);
    EXPECT_EQ(countOf(summary, other), 0);

    // A look-up invalidates nothing; revoking the others keeps this device.
    const api::DeviceLink link = waitOrThrow(controller->lookupLink(QStringLiteral("ABCD2345")));
    EXPECT_EQ(link.status, "pending");
    // Of the three sessions one was revoked above and one is this device, which leaves a single
    // session to revoke.
    EXPECT_EQ(waitOrThrow(controller->revokeOthers()), 1);
    ASSERT_TRUE(waitUntil([&] { return loads == 2; }));
    summary = load(*container);
    ASSERT_EQ(summary.sessions.size(), 1);
    EXPECT_EQ(summary.sessions[0].sid, summary.currentSid);
}

TEST_F(DevicesState, SignedOutTheControllerAsksNothing)
{
    auto container = makeContainer(std::nullopt);
    const auto controller = container->read(devicesControllerProvider);
    // The missing session is reported as a state error and not as an API error, for an action as
    // well as for the list; the empty request log then shows that both stopped before the network.
    EXPECT_TRUE(ostrel::testing::errorAs<auth::SessionStateError>(settle(controller->revokeOthers()).error));
    EXPECT_TRUE(ostrel::testing::errorAs<auth::SessionStateError>(settle(container->future(devicesSummaryProvider)).error));
    EXPECT_TRUE(backend->requests().empty());
}

}  // namespace
}  // namespace ostrel::settings::test
