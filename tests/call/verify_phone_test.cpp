/*
 * Drives the page model that verifies a phone number: asking for a code by text or call, the wait
 * before asking again, checking the code, and the answer given to the page that opened it.
 * Requests go to the test back end and finish later, so the tests wait for the model to be idle.
 * The resend countdown runs on the log's timers instead, which move only when a test advances
 * them.
 */
#include "call_screens_support.h"

#include "features/call/presentation/call_verify_phone_model.h"

#include <QTest>

namespace ostrel::call::test {
namespace {

using std::chrono::milliseconds;

class CallVerifyPhoneTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        container = makeCallContainer();
        signIn(*container);
        model = std::make_unique<CallVerifyPhoneModel>(*container, recordingPlatform(log));
        // Tests call textMe or callMe straight away, so set-up ends only when sending is allowed.
        ASSERT_TRUE(waitUntil([&] { return model->sendEnabled(); }));
    }
    std::size_t codeRequests() const { return callRequests("/onboarding/phone/code").size(); }
    bool idle() const { return !model->busy(); }

    // Declared first and so destroyed last: the model goes before the container and the log it was
    // built with.
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    std::unique_ptr<core::ProviderContainer> container;
    std::unique_ptr<CallVerifyPhoneModel> model;
};

TEST_F(CallVerifyPhoneTest, ABadNumberIsRefusedHereAndAGoodOneGetsTheCode)
{
    // Each breaks one rule: no plus, a zero after the plus, a second plus in the middle, and too
    // few digits.
    for (const char *typed : {"0044 20 7183 8750", "+0 415 555 0100", "+1 415+5550100", "+12345"}) {
        model->setPhone(QString::fromLatin1(typed));
        model->textMe();
        EXPECT_EQ(model->error(), "Enter a phone number with its country code.") << typed;
    }
    EXPECT_EQ(codeRequests(), 0u);

    model->setPhone(QStringLiteral("+1 (415) 555-0100 home"));
    model->callMe();
    // Checked with no wait: the model is busy as soon as callMe returns, and the error left by the
    // refused numbers is gone.
    EXPECT_TRUE(model->busy());
    EXPECT_TRUE(model->error().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return model->codeSent() && idle(); }));
    ASSERT_EQ(codeRequests(), 1u);
    // Compared as exact text, so the key order counts too. The number is sent cleaned, and "call"
    // comes from using callMe and not textMe.
    EXPECT_EQ(callRequests("/onboarding/phone/code").back()["body"], R"({"phone_number":"+14155550100","channel":"call"})");
    EXPECT_EQ(model->sentLine(), "We sent a code to +14155550100.");
    EXPECT_FALSE(model->phoneEditable());
    // Once a code is out, the number it went to is fixed: this change is ignored and the field
    // keeps the text as typed.
    model->setPhone(QStringLiteral("+442071838750"));
    EXPECT_EQ(model->phone(), "+1 (415) 555-0100 home");
}

TEST_F(CallVerifyPhoneTest, TheResendCountdownAndTheCodeField)
{
    model->setPhone(QStringLiteral("+14155550100"));
    model->textMe();
    ASSERT_TRUE(waitUntil([&] { return model->codeSent() && idle(); }));
    EXPECT_EQ(model->sendLabel(), "Send again in 60 s");
    EXPECT_FALSE(model->sendEnabled());
    log->timers.advance(milliseconds(1000));
    EXPECT_EQ(model->sendLabel(), "Send again in 59 s");
    // The steps add up to the full minute: 1 + 58 leaves "1 s", and the last second brings the
    // button back.
    log->timers.advance(milliseconds(58000));
    EXPECT_EQ(model->sendLabel(), "Send again in 1 s");
    log->timers.advance(milliseconds(1000));
    EXPECT_EQ(model->sendLabel(), "Text me a code");
    EXPECT_TRUE(model->sendEnabled());
    // The countdown must stop its own timer at zero and not go on ticking.
    EXPECT_EQ(log->timers.pending(), 0);

    // The field keeps digits only and at most eight of them, so "1234567890" becomes "12345678".
    // Four digits are enough to verify: " 12 3" keeps three and is not.
    struct Case {
        const char *typed;
        const char *kept;
        bool verifiable;
    } cases[] = {
        {"123", "123", false},
        {" 12 3", "123", false},
        {"1234", "1234", true},
        {"12a34", "1234", true},
        {"1234567890", "12345678", true},
    };
    for (const Case &c : cases) {
        model->setCode(QString::fromLatin1(c.typed));
        EXPECT_EQ(model->code(), QString::fromLatin1(c.kept)) << c.typed;
        EXPECT_EQ(model->verifyEnabled(), c.verifiable) << c.typed;
    }
}

TEST_F(CallVerifyPhoneTest, RefusalsOfTheServerAndTheAnswerToTheOpener)
{
    // A 422 before any code was sent means the number; after, the code, also for a new request.
    callAnswer("/onboarding/phone/code", 422, R"({"error":{"code":"invalid_phone","details":{}}})");
    model->setPhone(QStringLiteral("+14155550100"));
    model->textMe();
    ASSERT_TRUE(waitUntil([&] { return idle() && !model->error().isEmpty(); }));
    EXPECT_EQ(model->error(), "Enter a phone number with its country code.");
    EXPECT_FALSE(model->codeSent());
    // A refused first request starts no countdown, so the user can correct the number and send at
    // once.
    EXPECT_TRUE(model->sendEnabled());

    model->textMe();
    ASSERT_TRUE(waitUntil([&] { return model->codeSent() && idle(); }));
    // Runs the countdown out, since sending is disabled until then.
    log->timers.advance(milliseconds(60000));
    callAnswer("/onboarding/phone/code", 422, R"({"error":{"code":"invalid_phone","details":{}}})");
    model->textMe();
    ASSERT_TRUE(waitUntil([&] { return idle() && !model->error().isEmpty(); }));
    EXPECT_EQ(model->error(), "That code didn't work. Check it and try again.");
    // The refused resend has not started a new countdown either.
    EXPECT_EQ(model->sendLabel(), "Text me a code");

    // Wrong codes, then too many tries; the field keeps its text.
    for (const char *expected : {"That code didn't work. Check it and try again.", "That code didn't work. Check it and try again.",
                                 "That code didn't work. Check it and try again.", "Too many tries. Try again later."}) {
        // The same wrong code is sent four times; the first three tries get the ordinary message
        // and the fourth reports too many.
        model->setCode(QStringLiteral("000000"));
        model->verify();
        ASSERT_TRUE(waitUntil([&] { return idle() && !model->error().isEmpty(); }));
        EXPECT_EQ(model->error(), QString::fromUtf8(expected));
        EXPECT_EQ(model->code(), "000000");
    }
    // No refusal may close the page or move to another one.
    EXPECT_TRUE(log->moves.empty());
}

TEST_F(CallVerifyPhoneTest, VerifiedOrLeftTheOpenerHearsWhich)
{
    // Opened for a result: the right code answers true and closes the page.
    auto verified = callPushForResult(log->results, [this](const QString &location) {
        log->moves.push_back(QStringLiteral("push ") + location);
    }, QStringLiteral("/call/verify-phone"));
    EXPECT_EQ(log->lastMove(), "push /call/verify-phone");
    // Built after the result was asked for, so that an opener is already waiting when this page
    // answers. The fixture's own model is left out of it.
    auto page = std::make_unique<CallVerifyPhoneModel>(*container, recordingPlatform(log));
    page->setPhone(QStringLiteral("+14155550100"));
    ASSERT_TRUE(waitUntil([&] { return page->sendEnabled(); }));
    page->textMe();
    ASSERT_TRUE(waitUntil([&] { return page->codeSent() && !page->busy(); }));
    page->setCode(QStringLiteral("123456"));
    page->verify();
    const QVariant answer = ostrel::testing::waitOrThrow(std::move(verified));
    EXPECT_EQ(answer, QVariant(true));
    EXPECT_EQ(log->lastMove(), "pop");

    // Left without verifying: the page going away answers nothing.
    auto left = callPushForResult(log->results, [](const QString &) {}, QStringLiteral("/call/verify-phone"));
    auto second = std::make_unique<CallVerifyPhoneModel>(*container, recordingPlatform(log));
    // Destroying the model is what ends the opener's wait here; no method is called on it.
    second.reset();
    // An invalid value means that no answer was given, which the opener can tell from the false
    // that back gives below.
    EXPECT_FALSE(ostrel::testing::waitOrThrow(std::move(left)).isValid());

    // Back answers false.
    auto backed = callPushForResult(log->results, [](const QString &) {}, QStringLiteral("/call/verify-phone"));
    auto third = std::make_unique<CallVerifyPhoneModel>(*container, recordingPlatform(log));
    third->back();
    EXPECT_EQ(ostrel::testing::waitOrThrow(std::move(backed)), QVariant(false));
}

}  // namespace
}  // namespace ostrel::call::test
