/*
 * Checks the parts of direct transfer that need neither an engine nor a back end: the size text,
 * the account key, the line logged for an error, the reading of the engine's connection list, and
 * the busy flag. The tests call free or static functions, or build a state by hand, so they can
 * run in any order. Two concerns recur: odd input must give a plain answer instead of throwing,
 * and error text must not carry private details.
 */
#include "features/drive/p2p/application/p2p_controller.h"
#include "features/drive/p2p/application/p2p_providers.h"
#include "features/drive/p2p/presentation/p2p_widgets.h"

#include <exceptions.h>
#include <syncthing_rest.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>

namespace ostrel::drive {
namespace {

TEST(P2pRules, Sizes)
{
    // The unit is chosen from the bytes before rounding, so 1'048'575 reads "1024 KB" and one byte
    // more reads "1.0 MB". Kilobytes round up (1025 gives 2); larger units keep one decimal
    // (1'500'000 / 1'048'576 = 1.43, shown as 1.4).
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},           {1, "1 KB"},          {1023, "1 KB"},        {1025, "2 KB"},
        {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"}, {1'500'000, "1.4 MB"}, {1'073'741'824, "1.0 GB"},
        {3'221'225'472, "3.0 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(p2pSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(P2pRules, AccountKeysAndErrorDescriptions)
{
    // A missing user id and an empty one both give no key, so neither can count as an account.
    EXPECT_FALSE(p2pAccountKey(std::nullopt));
    EXPECT_FALSE(p2pAccountKey(QString()));
    const QString key = *p2pAccountKey(QStringLiteral("user-1"));
    EXPECT_EQ(key.size(), 64);
    EXPECT_EQ(key, key.toLower());
    EXPECT_NE(key, *p2pAccountKey(QStringLiteral("user-2")));
    EXPECT_EQ(key, *p2pAccountKey(QStringLiteral("user-1")));  // the same on every run

    api::Problem problem;
    problem.status = 409;
    problem.code = QStringLiteral("drive.p2p.device_taken");
    // Set only to show that the description leaves it out: status and code are all that may
    // appear.
    problem.message = QStringLiteral("secret detail");
    EXPECT_EQ(P2pController::describeError(std::make_exception_ptr(api::OstrelApiException(problem))),
              "api 409 drive.p2p.device_taken");
    EXPECT_EQ(P2pController::describeError(std::make_exception_ptr(
                  sync::SyncthingRestException(QStringLiteral("PUT"), QStringLiteral("/rest/config/devices/x"), 400, QStringLiteral("body")))),
              "engine PUT 400");
    // Anything else names only its type, never its message.
    EXPECT_EQ(P2pController::describeError(std::make_exception_ptr(std::runtime_error("/home/me/secret.txt"))), "std::runtime_error");
}

TEST(P2pRules, PeerConnectedFromTheEngineList)
{
    // One odd entry must not throw: it would drop the whole device list of the tick.
    const auto list = nlohmann::json::parse(R"({
        "up": {"connected": true}, "down": {"connected": false}, "text": {"connected": "true"},
        "number": {"connected": 1}, "null": {"connected": null}, "bare": {}, "flat": true})");
    // Only a JSON true counts as connected. The text "true", the number 1, an entry that is no
    // object and an id not in the list all read as false.
    const struct {
        const char *id;
        bool connected;
    } cases[] = {{"up", true},    {"down", false}, {"text", false}, {"number", false},
                 {"null", false}, {"bare", false}, {"flat", false}, {"missing", false}};
    for (const auto &c : cases)
        EXPECT_EQ(P2pController::peerConnected(list, c.id), c.connected) << c.id;
    // The list itself may also have the wrong shape, an array or null, and must still answer
    // false.
    EXPECT_FALSE(P2pController::peerConnected(nlohmann::json::array({"up"}), "up"));
    EXPECT_FALSE(P2pController::peerConnected(nlohmann::json(), "up"));
}

TEST(P2pRules, BusyWhileAnythingTransfers)
{
    P2pState state{P2pStatus::running, QStringLiteral("ABCDEFG"), {}, {}};
    EXPECT_FALSE(state.busy());
    P2pDeviceView device;
    device.deviceId = QStringLiteral("I5XAH65-QG6U4UA-WRS4JD6-KSP3KWG-VST3FQP-DG7UAHB-LRRSUBR-QLX3PAB");
    device.outgoing = {OutgoingFile{QStringLiteral("a"), 1, TransferState::done}};
    state.devices = {device};
    EXPECT_FALSE(state.busy());
    EXPECT_EQ(device.code(), "I5XAH65");
    // One file under way is enough, even beside a delivered one.
    state.devices[0].outgoing.append(OutgoingFile{QStringLiteral("b"), 1, TransferState::transferring});
    EXPECT_TRUE(state.busy());
    // Both lists are replaced while the status and the own code carry over.
    const P2pState copy = state.withLists({}, {});
    EXPECT_EQ(copy.status, P2pStatus::running);
    EXPECT_EQ(copy.selfCode, QStringLiteral("ABCDEFG"));
    EXPECT_TRUE(copy.devices.isEmpty());
}

}  // namespace
}  // namespace ostrel::drive
