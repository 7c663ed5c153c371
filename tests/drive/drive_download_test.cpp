/*
 * Plays drive downloads against a scripted server, without network traffic or real waiting. Script
 * supplies the three steps a download needs (ask for a ticket, fetch the bytes, wait) and records
 * the tickets asked for, the waits and the reported seconds. Each test fills in the answers, runs
 * the download to its end and compares the result or failure with those records. The rules checked
 * are the limits on waiting, the handling of conflicts and denials, and the states that end a
 * download.
 */
#include "async_test_support.h"
#include "features/drive/application/drive_providers.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>

namespace ostrel::drive {
namespace {

using ostrel::testing::waitOrThrow;

// An optional left out stands for a number the server does not name, which is not the same as 0.
api::DownloadTicket ticket(const char *state, std::optional<qint64> waiting = {}, std::optional<qint64> retryAfter = {})
{
    api::DownloadTicket t;
    t.state = QString::fromLatin1(state);
    t.downloadUrl = QStringLiteral("http://node.example/f");
    t.waitingSeconds = waiting;
    t.retryAfter = retryAfter;
    return t;
}

api::OstrelApiException fetchError(const char *code, api::Json body = api::Json::object())
{
    api::Problem problem;
    problem.code = QString::fromLatin1(code);
    // The status is the same for each code, so the cases differ only in code and body.
    problem.status = 409;
    problem.raw = std::move(body);
    return api::OstrelApiException(problem);
}

// A scripted server: tickets in order (the last repeats) and fetch outcomes in order.
struct Script {
    std::deque<api::DownloadTicket> tickets;
    std::deque<std::variant<QByteArray, api::OstrelApiException>> fetches;
    int ticketsAsked = 0;
    std::vector<qint64> delays;
    std::vector<qint64> reported;

    // The steps capture this, so the Script must stay in place until the download has finished;
    // run() waits for that.
    DriveDownloadSteps steps()
    {
        return {[this](qint64) -> QCoro::Task<api::DownloadTicket> {
                    ++ticketsAsked;
                    // There must be at least one ticket, as front() on an empty deque is
                    // undefined.
                    api::DownloadTicket next = tickets.front();
                    if (tickets.size() > 1)
                        tickets.pop_front();
                    co_return next;
                },
                [this](QString) -> QCoro::Task<QByteArray> {
                    // Copied out before pop_front() destroys the element. Unlike tickets, outcomes
                    // do not repeat, so a script needs one for each fetch it expects.
                    auto next = fetches.front();
                    fetches.pop_front();
                    if (auto *error = std::get_if<api::OstrelApiException>(&next))
                        throw *error;
                    co_return std::get<QByteArray>(next);
                },
                [this](std::chrono::seconds wait) -> QCoro::Task<void> {
                    // Only notes the wait and returns, so minutes of waiting take no time in the
                    // test.
                    delays.push_back(wait.count());
                    co_return;
                }};
    }

    QByteArray run(std::function<bool()> keepGoing = {})
    {
        return waitOrThrow(downloadDriveFileWith(steps(), 7, std::move(keepGoing),
                                                 [this](qint64 s) { reported.push_back(s); }));
    }
};

// Catches only DriveDownloadException; an API error passes through to the caller and fails the
// test there.
DriveDownloadFailure failureOf(Script &script, std::function<bool()> keepGoing = {})
{
    try {
        script.run(std::move(keepGoing));
    } catch (const DriveDownloadException &e) {
        return e.failure;
    }
    ADD_FAILURE() << "no download failure";
    // The test has already failed at this point; the value only satisfies the return type.
    return DriveDownloadFailure::cancelled;
}

TEST(DriveDownloadTest, WaitsForTheNodeAndGivesUpAsNodeOffline)
{
    // The single ticket repeats for as long as it is asked for. With no retry_after each wait is
    // the default 10 s, so the download gives up after 30 tickets and 300 s of waiting.
    Script endless{{ticket("requested", 0)}};
    EXPECT_EQ(failureOf(endless), DriveDownloadFailure::nodeOffline);
    EXPECT_EQ(endless.ticketsAsked, 30);
    EXPECT_EQ(endless.delays, std::vector<qint64>(30, 10));

    // The 121 s to wait decide, although the server asks to be tried again after only 5 s.
    Script tooLong{{ticket("on_node", 121, 5)}};
    EXPECT_EQ(failureOf(tooLong), DriveDownloadFailure::nodeOffline);
    EXPECT_EQ(tooLong.ticketsAsked, 1);
    EXPECT_TRUE(tooLong.reported.empty());

    // The two numbers have different uses: waiting_seconds (120) is reported to the caller, while
    // retry_after (4) is how long the download sleeps before the next ticket.
    Script justInTime{{ticket("requested", 120, 4), ticket("ready")}, {QByteArray("bytes")}};
    EXPECT_EQ(justInTime.run(), "bytes");
    EXPECT_EQ(justInTime.reported, std::vector<qint64>{120});
    EXPECT_EQ(justInTime.delays, std::vector<qint64>{4});
}

// The 120-s ceiling holds for every number the server may name: 120 is waited, 121 gives up
// at once, without a wait or a report.
TEST(DriveDownloadTest, EveryServerWaitHasTheSameCeiling)
{
    const auto conflict = [](const char *key, qint64 seconds) {
        return fetchError("resource.conflict", {{key, seconds}});
    };
    const struct {
        const char *source;
        std::function<Script(qint64)> script;
        bool waitsWhatItNames;  // else the default 10 s
    } sources[] = {
        {"ticket waiting_seconds", [](qint64 s) { return Script{{ticket("requested", s, 4), ticket("ready")}, {QByteArray("ok")}}; }, false},
        {"ticket retry_after", [](qint64 s) { return Script{{ticket("on_node", 0, s), ticket("ready")}, {QByteArray("ok")}}; }, true},
        {"conflict retry_after", [&](qint64 s) { return Script{{ticket("ready")}, {conflict("retry_after", s), QByteArray("ok")}}; }, true},
        {"conflict waiting_seconds", [&](qint64 s) { return Script{{ticket("ready")}, {conflict("waiting_seconds", s), QByteArray("ok")}}; }, false},
    };
    for (const auto &source : sources) {
        Script atCeiling = source.script(120);
        EXPECT_EQ(atCeiling.run(), "ok") << source.source;
        EXPECT_EQ(atCeiling.delays.size(), 1u) << source.source;
        // For the waiting_seconds rows only the number of waits is checked, since that number is
        // held to the ceiling but is not the time slept.
        if (source.waitsWhatItNames) {
            EXPECT_EQ(atCeiling.delays, std::vector<qint64>{120}) << source.source;
        }

        Script above = source.script(121);
        EXPECT_EQ(failureOf(above), DriveDownloadFailure::nodeOffline) << source.source;
        EXPECT_EQ(above.ticketsAsked, 1) << source.source;
        EXPECT_TRUE(above.delays.empty()) << source.source;
        EXPECT_TRUE(above.reported.empty()) << source.source;
    }
}

// A negative wait names none (the default 10 s, a report of 0), and a number past 64 bits is
// past the ceiling.
TEST(DriveDownloadTest, NegativeAndHugeWaits)
{
    Script negativeTicket{{ticket("on_node", -5, -5), ticket("ready")}, {QByteArray("ok")}};
    EXPECT_EQ(negativeTicket.run(), "ok");
    EXPECT_EQ(negativeTicket.delays, std::vector<qint64>{10});
    EXPECT_EQ(negativeTicket.reported, std::vector<qint64>{0});

    Script negativeConflict{{ticket("ready")},
                            {fetchError("resource.conflict", {{"retry_after", -5.5}, {"waiting_seconds", -1}}), QByteArray("ok")}};
    EXPECT_EQ(negativeConflict.run(), "ok");
    EXPECT_EQ(negativeConflict.delays, std::vector<qint64>{10});
    EXPECT_EQ(negativeConflict.reported, std::vector<qint64>{0});

    for (const char *key : {"retry_after", "waiting_seconds"}) {
        // 1e300 does not fit in a qint64, and converting such a double is undefined in C++, so the
        // size has to be judged before any conversion.
        Script huge{{ticket("ready")}, {fetchError("resource.conflict", {{key, 1e300}})}};
        EXPECT_EQ(failureOf(huge), DriveDownloadFailure::nodeOffline) << key;
        EXPECT_TRUE(huge.delays.empty()) << key;
    }
}

TEST(DriveDownloadTest, FetchConflictsWaitAndOneDenialAsksForAFreshTicket)
{
    Script conflict{{ticket("ready")},
                    {fetchError("resource.conflict", {{"retry_after", 3}, {"waiting_seconds", 12}}), QByteArray("ok")}};
    EXPECT_EQ(conflict.run(), "ok");
    // A conflict in the fetch splits its numbers as a ticket does: 12 is reported and 3 is slept.
    EXPECT_EQ(conflict.reported, std::vector<qint64>{12});
    EXPECT_EQ(conflict.delays, std::vector<qint64>{3});

    Script denied{{ticket("ready")}, {fetchError("access.denied"), fetchError("access.denied")}};
    // The first denial asks for a second ticket at once, without a wait. The second denial ends
    // the download with the API error itself and not a DriveDownloadException.
    EXPECT_THROW(denied.run(), api::OstrelApiException);
    EXPECT_EQ(denied.ticketsAsked, 2);
    EXPECT_TRUE(denied.delays.empty());
}

TEST(DriveDownloadTest, StatesThatEndTheDownload)
{
    Script uploading{{ticket("uploading")}};
    EXPECT_EQ(failureOf(uploading), DriveDownloadFailure::syncing);
    Script failed{{ticket("failed")}};
    EXPECT_EQ(failureOf(failed), DriveDownloadFailure::transferFailed);
    Script cancelled{{ticket("ready")}};
    EXPECT_EQ(failureOf(cancelled, [] { return false; }), DriveDownloadFailure::cancelled);
    // keepGoing is asked before the first ticket, so a download cancelled from the start sends no
    // request.
    EXPECT_EQ(cancelled.ticketsAsked, 0);
    EXPECT_STREQ(DriveDownloadException(DriveDownloadFailure::nodeOffline).what(),
                 "DriveDownloadException(DriveDownloadFailure.nodeOffline)");
}

}  // namespace
}  // namespace ostrel::drive
