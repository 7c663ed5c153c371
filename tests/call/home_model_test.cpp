/*
 * Drives the home's view model against a test back end with no QML: a test signs a container in,
 * builds a model for a segment, waits until its maps report what the test needs, then compares the
 * texts and flags in them. Navigation is not carried out but recorded in the fixture's log and
 * read back as the last move. Back-end faults are queued before the reads that must meet them, and
 * cleared before a retry is expected to succeed. What arrives comes asynchronously, so a wait
 * stands between building a model and reading it.
 */
#include "call_screens_support.h"

#include "features/call/presentation/call_home_model.h"
#include "ui/ostrel/widgets/friendly_error.h"

namespace ostrel::call::test {
namespace {

class CallHomeModelTest : public CallBackendTest {
protected:
    // The container is passed by reference and stays the caller's; the recording platform writes
    // the model's moves into the fixture's log.
    std::unique_ptr<CallHomeModel> home(core::ProviderContainer &container, CallSegment segment)
    {
        return std::make_unique<CallHomeModel>(container, recordingPlatform(log), segment);
    }
    // GoogleTest builds a new fixture for each test, so a last move read here cannot come from an
    // earlier test.
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
};

TEST_F(CallHomeModelTest, CardBadgesAndTheSmsTab)
{
    auto container = makeCallContainer();
    signIn(*container);
    auto model = home(*container, CallSegment::sms);
    // The wallet and the line's numbers arrive apart, in either order.
    ASSERT_TRUE(waitUntil([&] {
        // Loaded flags alone are not enough: the footnote compared below needs a price, seen by
        // its dollar sign, and the card needs its country. Reading earlier could compare
        // half-filled texts.
        return model->sms().value("loaded").toBool() && model->voicemail().value("loaded").toBool() &&
               model->card().value("balanceShown").toBool() && model->sms().value("footnote").toString().contains("$") &&
               !model->card().value("country").toString().isEmpty();
    }));

    const QVariantMap card = model->card();
    EXPECT_EQ(card.value("country"), "US");
    EXPECT_EQ(card.value("balance"), "$12.50");
    EXPECT_FALSE(card.value("low").toBool());

    // One unread message, one unread voicemail; zero badges are not drawn.
    const QVariantList segments = model->segments();
    // An ASSERT, because at() below requires a valid index and a shorter list would break it.
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments.at(1).toMap().value("badge"), 1);
    EXPECT_EQ(segments.at(2).toMap().value("badge"), 1);
    EXPECT_EQ(segments.at(0).toMap().value("badge"), 0);
    // Index 1 is the segment the model was built with, so the selection comes from the
    // constructor's argument and not from a click.
    EXPECT_TRUE(segments.at(1).toMap().value("selected").toBool());

    QVariantMap sms = model->sms();
    EXPECT_EQ(sms.value("countLine"), "2 CONVERSATIONS");
    EXPECT_EQ(sms.value("footnote"), "SMS to regular numbers costs $0.01 per message from your shared balance. "
                                     "GB · London can't send SMS.");
    // The spaces around the word and its lower case do not keep the conversation from matching.
    // The count line is singular for 1 and plural for both 2 and 0.
    model->setSmsQuery(QStringLiteral(" ada "));
    sms = model->sms();
    EXPECT_EQ(sms.value("countLine"), "1 CONVERSATION");
    model->setSmsQuery(QStringLiteral("nobody"));
    EXPECT_EQ(model->sms().value("countLine"), "0 CONVERSATIONS");
    EXPECT_TRUE(model->sms().value("noMatches").toBool());

    // The comparison is ordered. The voicemails are among the keys although the SMS tab is the one
    // on show, since the voicemail segment has a badge here too.
    EXPECT_EQ(model->liveKeys(), QStringList({"status", "wallet", "threads", "voicemails"}));
    model->openKeypad();
    EXPECT_EQ(log->lastMove(), "push /call/keypad?from=sms");
    // The id's slashes are percent-encoded, so th/../x stays one segment of the route; unencoded
    // it would read as three, one of them a step up.
    model->openThread(QStringLiteral("th/../x"));
    EXPECT_EQ(log->lastMove(), "push /call/sms/th%2F..%2Fx");
    // Picking a segment is a go with the tab in the query, where the keypad and the conversation
    // above are pushed.
    model->selectSegment(QStringLiteral("voicemail"));
    EXPECT_EQ(log->lastMove(), "go /call?tab=voicemail");
}

// Without the numbers' module beside the app the card says what is missing; with it, nothing.
TEST_F(CallHomeModelTest, TheCardSaysWhenTheNumbersModuleIsMissing)
{
    for (const bool present : {true, false}) {
        auto container = makeCallContainer();
        signIn(*container);
        // A copy of its own, so that the module check can be replaced before the model receives
        // the platform.
        CallPlatform platform = recordingPlatform(log);
        std::vector<std::string> asked;
        // The lambda refers to the loop's flag and to the vector, and both outlive the model:
        // locals are destroyed in reverse order of declaration.
        platform.hasModule = [&](const char *module) {
            asked.emplace_back(module);
            return present;
        };
        CallHomeModel model(*container, platform, CallSegment::calls);
        ASSERT_TRUE(waitUntil([&] { return model.card().value("hasNumber").toBool(); }));
        EXPECT_EQ(model.card().value("unavailable").toString(),
                  present ? QString() : QStringLiteral("Number formatting is unavailable: the app's phone-numbers module is missing."));
        // Guards back(), which is undefined on an empty vector. It also shows that the empty text
        // in the first round comes from an answer of true and not from a question never asked.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back(), "ostrel_phone_numbers");
    }
}

TEST_F(CallHomeModelTest, CallsVoicemailAndContactsTabs)
{
    auto container = makeCallContainer();
    signIn(*container);
    auto calls = home(*container, CallSegment::calls);
    ASSERT_TRUE(waitUntil([&] { return calls->calls().value("loaded").toBool(); }));
    QVariantList rows;
    // The outer rows() is the list model and the inner one its rows; each is turned into its map
    // so that the checks go by key.
    for (const CallListRow &row : calls->rows()->rows())
        rows.append(row.row());
    ASSERT_EQ(rows.size(), 4);
    const QVariantMap missed = rows.at(0).toMap();
    EXPECT_TRUE(missed.value("danger").toBool());
    EXPECT_EQ(missed.value("kindText"), "Mobile · US");
    EXPECT_EQ(missed.value("viaCountry"), "US");
    const QVariantMap gb = rows.at(1).toMap();
    EXPECT_EQ(gb.value("kindText"), "Mobile · UK");
    // The separator is part of the duration text itself.
    EXPECT_EQ(gb.value("durationText"), " · 3:04");
    const QVariantMap spam = rows.at(3).toMap();
    EXPECT_EQ(spam.value("kindText"), "Likely spam · blocked");
    EXPECT_EQ(spam.value("direction"), "blocked");
    // Blocked and screened are separate facts: a blocked spam call does not count as screened, and
    // it shows a mark in place of initials.
    EXPECT_FALSE(spam.value("screened").toBool());
    EXPECT_EQ(spam.value("initials"), "!");
    EXPECT_TRUE(calls->keypadShown());
    calls->openKeypad();
    EXPECT_EQ(log->lastMove(), "push /call/keypad");

    auto voicemail = home(*container, CallSegment::voicemail);
    ASSERT_TRUE(waitUntil([&] { return voicemail->voicemail().value("loaded").toBool(); }));
    EXPECT_EQ(voicemail->voicemail().value("header"), "2 MESSAGES · 1 NEW");
    EXPECT_FALSE(voicemail->keypadShown());

    auto contacts = home(*container, CallSegment::contacts);
    ASSERT_TRUE(waitUntil([&] { return contacts->contacts().value("loaded").toBool(); }));
    EXPECT_EQ(contacts->contacts().value("favourites").toList().size(), 1);
    EXPECT_EQ(contacts->liveKeys().last(), "contacts");
    contacts->setContactsQuery(QStringLiteral("grace"));
    auto *entries = qobject_cast<CallContactRows *>(contacts->contactRows());
    ASSERT_TRUE(entries);
    // One match makes two rows: the section's letter and then the contact. The contact's row
    // answers the letter role with an empty string, which tells the two kinds apart.
    ASSERT_EQ(entries->rowCount(), 2);
    EXPECT_EQ(entries->index(0).data(CallContactRows::LetterRole), "G");
    EXPECT_EQ(entries->index(1).data(CallContactRows::LetterRole), "");
    EXPECT_EQ(entries->index(1).data(CallContactRows::TitleRole), "Grace Hopper");
    EXPECT_EQ(entries->index(1).data(CallContactRows::LastRole), true);
    EXPECT_TRUE(contacts->contacts().value("favourites").toList().isEmpty());
}

TEST_F(CallHomeModelTest, FailedFirstLoadAndAPullThatHangs)
{
    // A status that never loaded shows the panel; 451 has no retry.
    callAnswer("/numbers", 451, R"({"error":{"code":"geo_blocked","details":{}}})", {{"times", 50}});
    auto container = makeCallContainer();
    signIn(*container);
    auto model = home(*container, CallSegment::calls);
    ASSERT_TRUE(waitUntil([&] { return model->loadError().value("shown").toBool(); }));
    EXPECT_EQ(model->loadError().value("text"), "Call isn't available in your region.");
    EXPECT_FALSE(model->loadError().value("retry").toBool());

    // A pull whose reload stalls ends after 10 s all the same.
    // The fake clock passes the 10 s at once; the reload itself ends before the test does.
    callFault("/calls", {{"mode", "delay_head"}, {"ms", 1500}, {"times", 1}});
    // Two clocks run here: the stalled reload takes 1500 ms of real time, while the pull's limit
    // runs on the log's timers, which move only when advanced by hand.
    model->refresh();
    EXPECT_TRUE(model->refreshing());
    // The boundary from both sides: at 9999 ms the pull still shows, and the one millisecond more
    // that makes 10000 ends it.
    log->timers.advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(model->refreshing());
    log->timers.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(model->refreshing());
    ASSERT_TRUE(waitUntil([&] { return !container->read(recentCallsProvider).isLoading(); }));
}

// A list the server answers with what the app cannot take shows its error with Retry on the
// tab, never a blank list; Retry loads it again.
TEST_F(CallHomeModelTest, ARefusedListAnswerShowsItsErrorWithRetry)
{
    // The brackets balance, so this is well-formed JSON nested 129 levels deep and no syntax error
    // cuts the reading short.
    const std::string deep = std::string(129, '[') + std::string(129, ']');
    const QString unreadable = QStringLiteral("The server sent an answer the app couldn't read. Try again later.");
    // The cases fail in the body, not by an error status. 3 << 20 is 3,145,728 bytes; 6E6666 is a
    // number by JSON's grammar but far beyond the largest double, about 1.8E308; the short body
    // breaks off inside its first object.
    const struct {
        const char *name;
        json fault;
        QString text;
    } cases[] = {
        {"too large", {{"mode", "big_body"}, {"bytes", 3 << 20}, {"contentType", "application/json"}},
         "The answer was too large to show. Try again later."},
        {"129 deep", {{"mode", "status"}, {"status", 200}, {"body", deep}, {"contentType", "application/json"}}, unreadable},
        {"6E6666", {{"mode", "status"}, {"status", 200}, {"body", "6E6666"}, {"contentType", "application/json"}}, unreadable},
        {"short body",
         {{"mode", "status"}, {"status", 200}, {"body", R"({"data":[{"id":"c1","direction")"}, {"contentType", "application/json"}},
         unreadable},
    };
    // std::pair deduces a plain character pointer for either path, which lets two literals of
    // different length share one initializer list.
    for (const auto &[segment, path] : {std::pair{CallSegment::calls, "/calls"}, std::pair{CallSegment::sms, "/threads"}}) {
        for (const auto &c : cases) {
            const std::string name = std::string(path) + ", " + c.name;
            // The case is const, so the fault is copied before its count is set. 1000 answers keep
            // the failure in place however often the list is read during the wait.
            json fault = c.fault;
            fault["times"] = 1000;
            callFault(path, fault);
            auto container = makeCallContainer();
            signIn(*container);
            auto model = home(*container, segment);
            ASSERT_TRUE(waitUntil([&] { return model->loadError().value("shown").toBool(); })) << name;
            EXPECT_TRUE(model->loadError().value("retry").toBool()) << name;
            EXPECT_EQ(model->loadError().value("text").toString(), c.text) << name;

            // Must come before the retry, which would otherwise meet the same fault again.
            backend->clearFaults();
            model->retry();
            const auto tab = [&] { return segment == CallSegment::calls ? model->calls() : model->sms(); };
            EXPECT_TRUE(waitUntil([&] { return tab().value("loaded").toBool(); })) << name;
            EXPECT_FALSE(model->loadError().value("shown").toBool()) << name;
            container.reset();
        }
    }
}

// What a person reads where a load failed: the plain text, or the message of the panel.
QString shownText(const QVariantMap &view)
{
    // An absent or false panel flag means the view holds its text directly. Otherwise the words
    // are derived from the technical text and the kind, so they have to be asked from the panel's
    // model.
    if (!view.value("panel").toBool())
        return view.value("text").toString();
    ui::OstrelFriendlyErrorModel panel;
    panel.setTechnicalText(view.value("technical").toString());
    panel.setKind(view.value("kind").toInt());
    return panel.message();
}

// A call server that refuses the line's status or a tab's list says so on the home, in the
// words of the refusal, and the card of a line whose status failed never claims it has no number.
TEST_F(CallHomeModelTest, ARefusedCallServerSaysWhatItRefused)
{
    const std::string refused = R"({"error":{"code":"refused"}})";
    // Two bodies are HTML and hold no error code: with 503 the words still follow the status and
    // equal those of 500, while with 200 the body is what could not be read.
    const struct {
        int status;
        std::string body;
        QString text;
    } refusals[] = {
        {401, refused, "Your sign-in has expired. Please sign in again."},
        {403, refused, "You don't have access to this. Check your plan or account."},
        {404, refused, "We couldn't find that. It may have been removed."},
        {500, refused, "Something went wrong on our side. Please try again later."},
        {503, "<html>Service Unavailable</html>", "Something went wrong on our side. Please try again later."},
        {200, "<html>Sign in to the hotel Wi-Fi</html>", "The server sent an answer the app couldn't read. Try again later."},
    };
    // On the calls tab it is the line's status that fails; on the SMS tab it is the tab's own
    // list.
    for (const auto &[segment, path] : {std::pair{CallSegment::calls, "/numbers"}, std::pair{CallSegment::sms, "/threads"}}) {
        for (const auto &refusal : refusals) {
            const std::string name = std::string(path) + ", " + std::to_string(refusal.status);
            callAnswer(path, refusal.status, refusal.body, {{"times", 1000}});
            auto container = makeCallContainer();
            signIn(*container);
            auto model = home(*container, segment);
            ASSERT_TRUE(waitUntil([&] { return model->loadError().value("shown").toBool(); })) << name;
            EXPECT_EQ(shownText(model->loadError()), refusal.text) << name;
            EXPECT_TRUE(model->loadError().value("retry").toBool()) << name;
            // Compared as a string, since two character pointers would be compared by address. The
            // card is checked for the failed status alone: no number is claimed, and the line's
            // text carries the refusal.
            if (std::string(path) == "/numbers") {
                EXPECT_FALSE(model->card().value("hasNumber").toBool()) << name;
                EXPECT_EQ(model->card().value("number").toString(), QString()) << name;
                EXPECT_EQ(model->card().value("lineText").toString(), refusal.text) << name;
            }
            backend->clearFaults();
            container.reset();
        }
    }
}

}  // namespace
}  // namespace ostrel::call::test
