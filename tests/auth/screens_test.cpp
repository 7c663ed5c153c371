/*
 * Drives the sign-in view models against a test backend and checks what a user would notice: stage
 * and panel names, text lines, routes, and the requests that reached the server. The fixtures
 * build on one another: the first supplies a container and a navigation that only records, and the
 * derived ones add a QR panel or a welcome screen with timers moved by hand. A typical test
 * prepares a canned answer or a delay, acts on a model, waits for a visible state and then reads
 * the recorded routes and requests. The session and the pending registration live in the
 * container, so what one model leaves there the next model in the same test finds.
 */
#include "auth_test_support.h"

#include "features/auth/application/pending_registration.h"
#include "features/auth/presentation/desktop_qr_sign_in_model.h"
#include "features/auth/presentation/magic_link_verify_view_model.h"
#include "features/auth/presentation/qr_code_item.h"
#include "features/auth/presentation/registration_view_model.h"
#include "features/onboarding/presentation/magic_link_paste.h"
#include "features/onboarding/presentation/onboard_welcome_view_model.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <QUrlQuery>

namespace ostrel::auth::test {
namespace {

// Routes are recorded instead of followed, so tests compare them as exact strings. View models are
// built from the container by reference, and those local to a test body are destroyed before this
// fixture's members.
class ScreensTest : public BackendTest {
protected:
    void SetUp() override
    {
        // An override hides the base version, so the base set-up has to be called by hand, and
        // before the container is made.
        BackendTest::SetUp();
        container = makeContainer();
    }

    AuthNavigation navigation()
    {
        // The callbacks capture the fixture and not its values. A test can therefore change
        // canGoBack after a model is built, and the model's next question gets the new answer.
        return AuthNavigation{[this](const QString &location) { locations.push_back(location); },
                              [this] { return canGoBack; }, [this] { ++backs; }};
    }

    std::shared_ptr<MagicLinkSession> session() { return container->read(magicLinkSessionProvider); }

    QString linkTokenFor(const QString &email)
    {
        // The link is taken from the answer's devLink field, so no mail is involved. If the field
        // is missing, the default is an empty string and the returned token is empty as well.
        const std::string link =
            control("POST", QStringLiteral("/api/auth/request-link"), json{{"email", email.toStdString()}})
                .json()
                .value("devLink", std::string());
        return QUrlQuery(QUrl(QString::fromStdString(link))).queryItemValue(QStringLiteral("token"));
    }

    std::unique_ptr<core::ProviderContainer> container;
    // Kept in call order. Tests that navigate more than once clear it in between, so front()
    // belongs to the latest step.
    std::vector<QString> locations;
    bool canGoBack = false;
    int backs = 0;
};

// ---- Link verification

TEST_F(ScreensTest, VerifyWithoutATokenFailsAtOnceAndWhileSignedInSucceedsAtOnce)
{
    // With an empty token there is nothing to ask the server, so the stage is already "failure"
    // when the constructor returns. The check runs without a wait to hold that.
    MagicLinkVerifyViewModel empty(*container, navigation(), QString());
    EXPECT_EQ(empty.stage(), QStringLiteral("failure"));
    EXPECT_EQ(empty.failedTitle(), QStringLiteral("We couldn't verify your sign-in link."));
    empty.backToSignIn();
    EXPECT_EQ(locations, std::vector<QString>{QStringLiteral("/onboard/welcome")});

    // The model reads the session from the container, so signing in here is enough to put the next
    // model on its signed-in path.
    ASSERT_FALSE(settle(session()->signIn(bundleOf("u1", "a", "r"))).error);
    locations.clear();
    MagicLinkVerifyViewModel signedIn(*container, navigation(), QStringLiteral("any"));
    EXPECT_EQ(signedIn.stage(), QStringLiteral("success"));
    EXPECT_EQ(signedIn.statusText(), QStringLiteral("Signed in"));
    // The stage is known at once, but the move to /home gets a wait and need not happen inside the
    // constructor.
    ASSERT_TRUE(waitUntil([&] { return !locations.empty(); }));
    EXPECT_EQ(locations.front(), QStringLiteral("/home"));
    // Counts over the whole test: neither the empty token nor the one given while signed in led to
    // a request.
    EXPECT_EQ(requestsTo("/api/auth/verify-link").size(), 0u);
}

TEST_F(ScreensTest, VerifySignsInAKnownAddressAndSendsANewOneToRegistration)
{
    // This address already has an account, so its link leads to a sign-in and not to registration.
    const api::MobileAuthBundle known = signedInBundle("verify.known");
    MagicLinkVerifyViewModel verify(*container, navigation(), linkTokenFor(known.email));
    // Read before any wait, because the server's answer moves the stage on from "pending".
    EXPECT_EQ(verify.stage(), QStringLiteral("pending"));
    EXPECT_EQ(verify.statusText(), QStringLiteral("Signing you in…"));
    ASSERT_TRUE(waitUntil([&] { return !locations.empty(); }));
    EXPECT_EQ(verify.stage(), QStringLiteral("success"));
    EXPECT_EQ(locations.front(), QStringLiteral("/home"));
    EXPECT_EQ(session()->userId(), known.userId);

    // Without this sign-out the next model would find a signed-in session and succeed at once, as
    // the test above shows, and the new address would not be verified.
    ASSERT_FALSE(settle(session()->signOut()).error);
    locations.clear();
    // The counter gives an address that has no account yet, which is what sends the link to
    // registration.
    const QString email = QStringLiteral("verify.new.%1@example.com").arg(++accounts);
    MagicLinkVerifyViewModel fresh(*container, navigation(), linkTokenFor(email));
    ASSERT_TRUE(waitUntil([&] { return !locations.empty(); }));
    EXPECT_EQ(fresh.stage(), QStringLiteral("registration"));
    EXPECT_EQ(locations.front(), QStringLiteral("/onboard/register"));
    // This value is the hand-over to the registration screen: RegistrationViewModel takes the
    // address and the expiry from it, not from the route.
    const auto pending = container->read(pendingRegistrationProvider);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->email, email);

    // A used link fails.
    MagicLinkVerifyViewModel used(*container, navigation(), QStringLiteral("not-a-link-token"));
    ASSERT_TRUE(waitUntil([&] { return used.stage() == QStringLiteral("failure"); }));
}

TEST_F(ScreensTest, LeavingTheVerificationWhileItRunsChangesNothing)
{
    const api::MobileAuthBundle known = signedInBundle("verify.left");
    // Holds back the one verify-link answer for 300 ms, which leaves time to destroy the model
    // while the request is out. The link request made for the token goes to another path and is
    // not delayed.
    fault("/api/auth/verify-link", json{{"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    auto verify = std::make_unique<MagicLinkVerifyViewModel>(*container, navigation(), linkTokenFor(known.email));
    verify.reset();
    // The request has to be seen on the server first. Otherwise the checks below would also pass
    // if nothing had been sent.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/auth/verify-link").size() == 1; }));
    // The condition never holds, so this keeps running for the full 600, twice the 300 ms delay. A
    // late answer that still signed in or navigated would show up in the checks below.
    waitUntil([] { return false; }, 600);  // the answer comes and goes
    EXPECT_FALSE(session()->isSignedIn());
    EXPECT_TRUE(locations.empty());
}

// ---- Registration

TEST_F(ScreensTest, RegistrationRefusesWithoutConsentOrAfterExpiryAndSendsNothing)
{
    // Nothing is pending in the container yet, and the form treats that like an expired sign-up:
    // same text, and no way to create.
    RegistrationViewModel none(*container, navigation());
    EXPECT_FALSE(none.canCreate());
    EXPECT_TRUE(none.showsError());
    EXPECT_EQ(none.errorText(), QStringLiteral("This sign-up has expired. Sign in again to continue."));

    // Sets the pending registration by hand with 900 seconds to live. The made-up token "reg" is
    // enough, because this test expects no request to go out.
    container->set(pendingRegistrationProvider,
                   std::optional<api::PendingRegistration>(api::PendingRegistration{
                       QStringLiteral("reg"), QStringLiteral("2025-01"), now.addSecs(900), QStringLiteral("new@example.com")}));
    QDateTime clock = now;
    // The clock is captured by reference, so assigning to the local variable later is all it takes
    // to let the registration expire. Opening a link does nothing here.
    RegistrationViewModel form(*container, navigation(), [](const QUrl &) {}, [&clock] { return clock; });
    EXPECT_TRUE(form.canCreate());
    EXPECT_FALSE(form.showsError());
    EXPECT_EQ(form.lead(), QStringLiteral("You are signing up as new@example.com."));
    // canCreate is true although the box is not ticked, so the press is accepted and answered with
    // the reason. Ticking the box then clears that error without another press.
    form.create();
    EXPECT_EQ(form.errorText(), QStringLiteral("Tick the box to confirm you are 18 or older."));
    form.toggleAge();
    EXPECT_TRUE(form.ageConfirmed());
    EXPECT_FALSE(form.showsError());
    // One second past the 900 allowed. The box is ticked by now, so expiry is the only reason left
    // for a refusal, and it is checked at the press and not just when the form opens.
    clock = now.addSecs(901);
    form.create();
    EXPECT_EQ(form.errorText(), QStringLiteral("This sign-up has expired. Sign in again to continue."));
    EXPECT_FALSE(form.busy());
    // Covers both refused presses: each was decided on the client, before a request was made.
    EXPECT_EQ(requestsTo("/api/auth/complete-registration").size(), 0u);

    // Leaving also drops the pending registration, so a later form in this container would start
    // as expired and not with the old address.
    form.leave();
    EXPECT_FALSE(container->read(pendingRegistrationProvider));
    EXPECT_EQ(locations.back(), QStringLiteral("/onboard/welcome"));
}

TEST_F(ScreensTest, RegistrationShowsTheServersRefusalAndCreatesTheAccount)
{
    const QString email = QStringLiteral("register.%1@example.com").arg(++accounts);
    // Going through a real link gives a registration that the server issued itself. The second
    // create below needs that to succeed.
    MagicLinkVerifyViewModel verify(*container, navigation(), linkTokenFor(email));
    ASSERT_TRUE(waitUntil([&] { return verify.stage() == QStringLiteral("registration"); }));
    std::vector<QUrl> opened;
    // The client's clock is this test's, so the registration lapses by it.
    RegistrationViewModel form(*container, navigation(), [&opened](const QUrl &url) { opened.push_back(url); },
                               [this] { return now; });
    form.openTerms();
    form.openPrivacy();
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QStringLiteral("https://ostrel.app/terms")),
                                        QUrl(QStringLiteral("https://ostrel.app/privacy"))}));

    form.toggleAge();
    // The canned 409 serves one request. The first create is refused by it, and the second reaches
    // the server's real handler.
    answer("/api/auth/complete-registration", 409, R"({"code":"auth.declaration_changed"})");
    form.create();
    // The form is busy as soon as create returns, and canCreate is false for that time, which
    // keeps a second press out while the request runs.
    EXPECT_TRUE(form.busy());
    EXPECT_FALSE(form.canCreate());
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_EQ(form.errorText(), QStringLiteral("The wording has changed. Please read it and confirm again."));
    // A refusal keeps the tick, so the user can press again without confirming anew. The second
    // create relies on this.
    EXPECT_TRUE(form.ageConfirmed());

    form.create();
    ASSERT_TRUE(waitUntil([&] { return session()->isSignedIn(); }));
    EXPECT_EQ(session()->bundle()->email, email);
    EXPECT_FALSE(container->read(pendingRegistrationProvider));
    // The session can count as signed in before the form has finished its own work, so the end of
    // busy gets a separate wait.
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));

    EXPECT_EQ(registrationErrorKey(QStringLiteral("auth.consent_required")), QStringLiteral("auth.register.errorConsent"));
    EXPECT_EQ(registrationErrorKey(QStringLiteral("auth.registration_invalid")), QStringLiteral("auth.register.errorExpired"));
    // An answer without a code still gets a text: the general failure line.
    EXPECT_EQ(registrationErrorKey(std::nullopt), QStringLiteral("auth.register.errorFailed"));
}

// ---- Desktop QR sign-in

class QrSignInTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // The panel takes its timers from the manual clock, so a poll goes out when a test
        // advances it and not when real time passes.
        panel = std::make_unique<DesktopQrSignInModel>(*container, clock.timers(), QStringLiteral("linux"));
    }

    // Fires the pending poll and waits until its answer has been handled.
    void pollOnce()
    {
        // The panel has to be polling by the time advance returns, or the wait below would end
        // before the poll began. A failed ASSERT here leaves this helper, not the calling test.
        clock.advance();
        ASSERT_TRUE(waitUntil([&] { return !panel->isPolling(); }));
    }

    // Plays the phone's part through a control route, with the decision as the last path segment.
    // It names the login by the panel's current user code, so a grant must have arrived first. The
    // panel learns of the decision with its next poll.
    void decide(const char *decision)
    {
        ASSERT_EQ(control("POST", QStringLiteral("/__control/device-logins/") + QLatin1String(decision),
                          json{{"user_code", panel->userCode().toStdString()},
                               {"email", "qr." + std::to_string(++accounts) + "@example.com"}})
                      .status,
                  200);
    }

    // Declared before the panel, so it is destroyed after it: members go in reverse order, and the
    // panel works with this clock's timers.
    ManualClock clock;
    std::unique_ptr<DesktopQrSignInModel> panel;
};

TEST_F(QrSignInTest, PollsEveryIntervalWithOneTimerUntilThePhoneApproves)
{
    // Before start the panel already shows its loading text, so the screen is not blank while the
    // grant is fetched.
    EXPECT_EQ(panel->view(), QStringLiteral("loading"));
    EXPECT_EQ(panel->loadingText(), QStringLiteral("Getting a code…"));
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    EXPECT_EQ(panel->view(), QStringLiteral("waiting"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("Waiting for your phone…"));
    EXPECT_TRUE(panel->qrText().endsWith(panel->userCode()));
    EXPECT_EQ(clock.delay(), std::chrono::milliseconds(5s));

    // Kept to show that the rounds below stay on one grant: each recorded poll must carry this
    // same code.
    const QString deviceCode = panel->grant()->deviceCode;
    // Each round fires the armed timer, sees the poll out with no timer waiting, and sees a new
    // timer once the answer is handled. Three rounds must give exactly three requests.
    for (int i = 0; i < 3; ++i) {
        clock.advance();
        // No second poll may be armed while one is out.
        EXPECT_TRUE(panel->isPolling());
        EXPECT_FALSE(clock.pending());
        ASSERT_TRUE(waitUntil([&] { return !panel->isPolling(); }));
        EXPECT_TRUE(clock.pending());
    }
    const json polls = requestsTo("/api/auth/device/poll");
    ASSERT_EQ(polls.size(), 3u);
    for (const json &poll : polls)
        EXPECT_EQ(bodyOf(poll)["device_code"], deviceCode.toStdString());

    // The approval changes nothing on the panel by itself. The next poll fetches it, after which
    // polling stops and no timer is left.
    decide("approve");
    pollOnce();
    EXPECT_TRUE(panel->isStopped());
    EXPECT_FALSE(clock.pending());
    // The poll can be handled before the session has finished signing in, so this is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return session()->isSignedIn(); }));
}

TEST_F(QrSignInTest, AFailedPollShowsTheUnreachableLineAndPollingGoesOn)
{
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    // One canned 503 for the first poll. The second poll gets the server's real answer, which
    // brings the view back to "waiting".
    answer("/api/auth/device/poll", 503, "");
    pollOnce();
    EXPECT_EQ(panel->view(), QStringLiteral("unreachable"));
    EXPECT_EQ(panel->statusText(), QStringLiteral("No internet connection. Check your network and try again."));
    // A failed poll must still arm the next one, or a single network error would end the sign-in
    // for good.
    EXPECT_TRUE(clock.pending());
    pollOnce();
    EXPECT_EQ(panel->view(), QStringLiteral("waiting"));
}

TEST_F(QrSignInTest, ADeclineStopsPollingUntilTryAgain)
{
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    // Kept to recognise the new grant. After tryAgain the old view and code stay up for a while,
    // so a changed code is the sign to wait for.
    const QString firstCode = panel->userCode();
    decide("decline");
    pollOnce();
    EXPECT_EQ(panel->view(), QStringLiteral("declined"));
    EXPECT_TRUE(panel->showsTryAgain());
    EXPECT_EQ(panel->statusText(), QStringLiteral("Sign-in was declined on your phone."));
    EXPECT_FALSE(clock.pending());

    panel->tryAgain();
    EXPECT_EQ(panel->view(), QStringLiteral("declined"));  // until the new grant comes
    ASSERT_TRUE(waitUntil([&] { return panel->userCode() != firstCode; }));
    EXPECT_EQ(panel->view(), QStringLiteral("waiting"));
    EXPECT_TRUE(clock.pending());
}

TEST_F(QrSignInTest, AnExpiredGrantIsReplaced)
{
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    const QString firstCode = panel->userCode();
    decide("expire");
    // pollOnce does not fit here: the panel stops polling before the replacement grant has come.
    // The wait asks for both the new code and an armed timer.
    clock.advance();
    ASSERT_TRUE(waitUntil([&] { return panel->userCode() != firstCode && clock.pending(); }));
    EXPECT_EQ(panel->view(), QStringLiteral("waiting"));
    // One start from the test and one the panel made by itself on learning that the grant had
    // expired. No button was pressed.
    EXPECT_EQ(requestsTo("/api/auth/device/start").size(), 2u);
}

TEST_F(QrSignInTest, AFailedStartArmsNoTimerAndRetryShowsTheLoadingText)
{
    answer("/api/auth/device/start", 500, "");
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->view() == QStringLiteral("startFailed"); }));
    // Without a grant there is no device code to poll with, so no timer may run.
    EXPECT_FALSE(clock.pending());
    EXPECT_FALSE(panel->hasGrant());

    // The failure text gives way to the loading text at once. The canned 500 was used up by the
    // first start, so this one gets a real grant.
    panel->retryStart();
    EXPECT_EQ(panel->view(), QStringLiteral("loading"));
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    EXPECT_TRUE(clock.pending());
}

TEST_F(QrSignInTest, APanelClosedDuringAPollIgnoresTheAnswer)
{
    panel->start();
    ASSERT_TRUE(waitUntil([&] { return panel->hasGrant(); }));
    // Approved before the poll goes out, so the delayed answer is one that would sign the user in
    // if somebody still handled it.
    decide("approve");
    fault("/api/auth/device/poll", json{{"mode", "delay_head"}, {"ms", 200}, {"times", 1}});
    clock.advance();
    // Destroys the panel between the request and its answer, which is held back for 200 ms. The
    // wait of 500 further down outlasts that.
    panel.reset();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/auth/device/poll").size() == 1; }));
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(session()->isSignedIn());
    EXPECT_FALSE(clock.pending());
}

TEST(QrCodeTest, TheGrantsAddressBecomesASquareCode)
{
    const QImage code = qrCodeImage(QStringLiteral("https://ostrel.app/link?code=BCDF-GHJK"));
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    // The smallest QR code is 21 modules wide, so with at least one pixel per module the image
    // cannot be narrower.
    EXPECT_GE(code.width(), 21);
    // The very first pixel is dark, so the image begins at the code itself and contains no light
    // margin.
    EXPECT_EQ(code.pixel(0, 0), qRgb(0, 0, 0));  // a finder pattern's corner
    // 8000 bytes are far beyond the 2953 that the largest QR code holds. The result is a null
    // image, which callers have to check for.
    EXPECT_TRUE(qrCodeImage(QString(8000, QLatin1Char('x'))).isNull());
}

// ---- Welcome screen

class WelcomeTest : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        // Replaces the plain container from the base set-up before any screen has been made from
        // it.
        container = withTheme();
    }

    // The container with the theme preferences of this test's store.
    std::unique_ptr<core::ProviderContainer> withTheme()
    {
        // A member cannot be captured by its plain name, hence prefs = prefs. The inner lambda
        // copies that pointer again, so the controller does not depend on the fixture object.
        return makeContainer({ui::ostrelThemeProvider.overrideWith([prefs = prefs] {
            return std::make_shared<ui::OstrelThemeController>([prefs](core::Ref &) { return prefs; });
        })});
    }

    std::unique_ptr<onboarding::OnboardWelcomeViewModel> welcome()
    {
        // The carousel and the QR panel get separate clocks, so a test can turn the slides without
        // firing a poll. The clipboard is read through the fixture at the moment of pasting, so it
        // can change after the screen is built.
        return std::make_unique<onboarding::OnboardWelcomeViewModel>(*container, navigation(), carousel.timers(),
                                                                     qr.timers(), [this] { return clipboard; });
    }

    ManualClock carousel;
    ManualClock qr;
    QString clipboard;
};

TEST_F(WelcomeTest, OpensOnTheQrPanelAndSwitchesToTheEmailForm)
{
    auto screen = welcome();
    EXPECT_TRUE(screen->desktopDefault());
    EXPECT_EQ(screen->panel(), QStringLiteral("qr"));
    EXPECT_TRUE(screen->compact());
    ASSERT_TRUE(screen->qr());
    // This call ends the QR panel's own model: qr() is null right after it. Do not keep the
    // pointer across a panel change.
    screen->qr()->useEmail();
    EXPECT_EQ(screen->panel(), QStringLiteral("form"));
    EXPECT_FALSE(screen->qr());
    EXPECT_FALSE(screen->compact());
    screen->usePhone();
    EXPECT_EQ(screen->panel(), QStringLiteral("qr"));
}

TEST_F(WelcomeTest, SendsTheTrimmedAddressOnceAndShowsTheSentCard)
{
    auto screen = welcome();
    screen->qr()->useEmail();
    screen->setEmailText(QStringLiteral("no-at-sign"));
    // canSend is false for a bad address, yet calling sendMagicLink is allowed and explains the
    // refusal in errorText.
    EXPECT_FALSE(screen->canSend());
    screen->sendMagicLink();
    EXPECT_EQ(screen->errorText(), QStringLiteral("Enter a valid email."));

    screen->setEmailText(QStringLiteral("  person@example.com "));
    EXPECT_TRUE(screen->canSend());
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("Email me a magic link"));
    screen->sendMagicLink();
    screen->sendMagicLink();  // a second press while it runs
    EXPECT_TRUE(screen->sending());
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("Sending…"));
    EXPECT_TRUE(screen->errorText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !screen->sending(); }));
    EXPECT_EQ(screen->panel(), QStringLiteral("sent"));
    EXPECT_EQ(screen->sentTo(), QStringLiteral("person@example.com"));
    EXPECT_EQ(screen->sentBodyParts(),
              (QStringList{QStringLiteral("Check "), QStringLiteral("person@example.com"),
                           QStringLiteral(" — tap the link to sign in. Link expires in 10 min.")}));
    const json sent = requestsTo("/api/auth/request-link");
    // One request in all: the bad address sent none, and the second press during sending was
    // dropped.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(bodyOf(sent[0])["email"], "person@example.com");

    screen->useDifferentEmail();
    EXPECT_EQ(screen->panel(), QStringLiteral("form"));
    // Trimming applies to the address that is sent and shown on the card. The field keeps what was
    // typed, spaces included.
    EXPECT_EQ(screen->emailText(), QStringLiteral("  person@example.com "));

    // "sent" false on the server still shows the card.
    answer("/api/auth/request-link", 200, R"({"ok":true,"sent":false})");
    // Sends again from the text still in the field, so nothing has to be typed after coming back
    // from the card.
    screen->sendMagicLink();
    ASSERT_TRUE(waitUntil([&] { return !screen->sending(); }));
    EXPECT_EQ(screen->panel(), QStringLiteral("sent"));
}

TEST_F(WelcomeTest, SendFailuresBecomeOneLineUnderTheForm)
{
    auto screen = welcome();
    screen->qr()->useEmail();
    screen->setEmailText(QStringLiteral("person@example.com"));
    answer("/api/auth/request-link", 429, R"({"code":"rate_limited"})");
    screen->sendMagicLink();
    ASSERT_TRUE(waitUntil([&] { return !screen->sending(); }));
    EXPECT_EQ(screen->panel(), QStringLiteral("form"));
    EXPECT_TRUE(screen->errorText().startsWith(QStringLiteral("Server said: HTTP 429 from https://ostrel.app/api/auth/request-link")))
        << screen->errorText().toStdString();

    // An exception without an HTTP status counts as an unreachable server. One of another type
    // falls back to the general line and passes its what() text, here "odd", as the message
    // argument.
    EXPECT_EQ(onboarding::linkRequestError(std::make_exception_ptr(api::MagicLinkException(QStringLiteral("timeout")))).key,
              QStringLiteral("auth.errors.panelUnreachable"));
    const auto other = onboarding::linkRequestError(std::make_exception_ptr(std::runtime_error("odd")));
    EXPECT_EQ(other.key, QStringLiteral("auth.errors.magicLinkSendFailed"));
    EXPECT_EQ(other.arguments.value(QStringLiteral("message")).toString(), QStringLiteral("odd"));
}

TEST_F(WelcomeTest, APastedLinkLeadsToTheVerificationWithItsTokenEncoded)
{
    struct Case {
        QString clipboard;
        std::optional<QString> location;
    };
    // The accepted rows show that outer spaces, the scheme, the host and other query members do
    // not matter. The token stays encoded: a%26next%3D%2Fsettings decoded would be
    // a&next=/settings, a second member. The other rows have the wrong path, no link at all, an
    // empty token or an empty clipboard.
    const std::vector<Case> cases{
        {QStringLiteral(" https://ostrel.app/login/verify?token=abc \n"), QStringLiteral("/login/verify?token=abc")},
        {QStringLiteral("ostrel://x/y/login/verify?a=1&token=abc"), QStringLiteral("/login/verify?token=abc")},
        {QStringLiteral("https://h/login/verify?token=a%26next%3D%2Fsettings"),
         QStringLiteral("/login/verify?token=a%26next%3D%2Fsettings")},
        {QStringLiteral("https://ostrel.app/other?token=abc"), std::nullopt},
        {QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("https://ostrel.app/login/verify?token="), std::nullopt},
        {QString(), std::nullopt},
    };
    auto screen = welcome();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        // One screen serves all rows, so earlier routes have to go before the size is compared
        // with one.
        locations.clear();
        clipboard = c.clipboard;
        screen->pasteLoginLink();
        if (c.location) {
            ASSERT_EQ(locations.size(), 1u);
            EXPECT_EQ(locations[0], *c.location);
        } else {
            EXPECT_TRUE(locations.empty());
            EXPECT_EQ(screen->errorText(),
                      QStringLiteral("No login link found in clipboard. Copy the link from your email first."));
        }
    }
    // The encoded token reads back whole, so it cannot add members to the route.
    const QUrl route(onboarding::verifyLocationFor(QStringLiteral("a&next=/x#y")));
    EXPECT_EQ(QUrlQuery(route).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("a&next=/x#y"));
    // Put in raw, a&next=/x#y would split into token=a, a second member next=/x and the fragment
    // y. A count of one shows that neither split happens.
    EXPECT_EQ(QUrlQuery(route).queryItems().size(), 1);
}

TEST_F(WelcomeTest, TheCarouselTurnsEveryFiveSecondsUnlessTheFieldHasFocus)
{
    auto screen = welcome();
    EXPECT_EQ(carousel.delay(), std::chrono::milliseconds(5s));
    carousel.advance();
    // Two turns lead from slide 0 to 1 and back to 0, so there are two slides and the index wraps.
    EXPECT_EQ(screen->slide(), 1);
    carousel.advance();
    EXPECT_EQ(screen->slide(), 0);

    // Focus takes the timer away altogether and does not merely ignore its turns. Losing focus has
    // to arm it again, or the carousel would stand still from then on.
    screen->setEmailFocused(true);
    EXPECT_FALSE(carousel.pending());
    EXPECT_TRUE(screen->compact());
    screen->setEmailFocused(false);
    EXPECT_TRUE(carousel.pending());
    screen->selectSlide(1);
    EXPECT_EQ(screen->slide(), 1);
    EXPECT_EQ(carousel.delay(), std::chrono::milliseconds(5s));
}

TEST_F(WelcomeTest, EscapeGoesBackOrHome)
{
    auto screen = welcome();
    // canGoBack is still false, so there is no earlier screen and escape leads to /home. It is
    // asked at each press, which is why the same screen goes back once the flag is set.
    screen->escapePressed();
    EXPECT_EQ(locations, std::vector<QString>{QStringLiteral("/home")});
    canGoBack = true;
    screen->escapePressed();
    EXPECT_EQ(backs, 1);
}

TEST_F(WelcomeTest, TheCopyFollowsTheTone)
{
    auto screen = welcome();
    // No tone has been stored yet, so this first group checks the default copy.
    EXPECT_EQ(screen->hero().value(QStringLiteral("line1")).toString(), QStringLiteral("One tunnel.\n"));
    EXPECT_EQ(screen->hero().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("Multi-protocol VPN, eSIM and encrypted Call — all Ostrel-owned."));
    EXPECT_EQ(screen->pillars().at(0).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("Ostrel-owned stack"));

    // The tone reaches the copy through a new container and a new screen made after the preference
    // is written. The editorial part below repeats the same steps.
    prefs->setString(QStringLiteral("ostrel.theme.tone"), QStringLiteral("bold"));
    container = withTheme();
    screen = welcome();
    EXPECT_EQ(screen->tone(), ui::OstrelTone::Bold);
    EXPECT_EQ(screen->hero().value(QStringLiteral("line1")).toString(), QStringLiteral("STAY\nUNKNOWN"));
    EXPECT_EQ(screen->hero().value(QStringLiteral("subtitle")).toString(),
              QStringLiteral("Your digital self, not anyone else's asset."));
    EXPECT_EQ(screen->sendLabel(), QStringLiteral("EMAIL ME A MAGIC LINK"));
    EXPECT_EQ(screen->trust().value(QStringLiteral("part1")).toString(), QStringLiteral("WHY OSTREL"));
    EXPECT_EQ(screen->pillars().at(1).toMap().value(QStringLiteral("title")).toString(), QStringLiteral("E2E ENCRYPTION"));

    prefs->setString(QStringLiteral("ostrel.theme.tone"), QStringLiteral("editorial"));
    container = withTheme();
    screen = welcome();
    EXPECT_EQ(screen->trust().value(QStringLiteral("part2")).toString(), QStringLiteral(" trust."));
    EXPECT_TRUE(screen->hero().value(QStringLiteral("accentItalic")).toBool());
    EXPECT_EQ(screen->texts().value(QStringLiteral("newHere")).toString(), QStringLiteral("NEW HERE? "));
}

}  // namespace
}  // namespace ostrel::auth::test
