// The pages that change the affiliate account, against the test back end: the withdraw flow
// (checks, quotes, one key per review, one request per confirmation, a paused account), the
// PayPal code form on a clock the test moves, and the bank form's field refusals.

#include "affiliate_test_support.h"
#include "features/affiliate/application/affiliate_sharing.h"
#include "fake_timers.h"

#include "features/affiliate/presentation/affiliate_detail_models.h"
#include "features/affiliate/presentation/affiliate_home_model.h"
#include "features/affiliate/presentation/affiliate_payout_models.h"
#include "features/affiliate/presentation/affiliate_share_model.h"
#include "features/affiliate/presentation/affiliate_withdraw_model.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrel;
using namespace ostrel::affiliate;
using namespace ostrel::affiliate::test;

namespace {

// The tests drive the page models through a provider container made for a signed-in account, while
// the inherited back end answers their requests. Answers arrive through the event loop, so a step
// that needs one waits with waitUntil before it checks. A test bends the back end with faults or
// control calls, then reads the outcome from the page's properties, the recorded requests, the
// toasts, or the navigation and opened addresses the fixture collects.
class AffiliateFlowsTest : public AffiliateBackendTest {
protected:
    AffiliateNavigation navigation()
    {
        // The callbacks capture the fixture, so a page built with them must not outlive it. Push
        // and go write to the same list, so a test sees where the page went but not by which of
        // the two; going back is recorded as the word "pop".
        return AffiliateNavigation{
            .push = [this](const QString &location) { visited.push_back(location); },
            .pop = [this] { visited.push_back(QStringLiteral("pop")); },
            .canPop = [] { return true; },
            .go = [this](const QString &location) { visited.push_back(location); },
        };
    }

    // A fresh affiliate (PayPal set up, $128.40 available) and its withdraw page, filled.
    std::unique_ptr<AffiliateWithdrawModel> withdrawPage(core::ProviderContainer &container)
    {
        // Ready alone is not enough: the amount is filled in from the balance, and a test that
        // typed before that could race with the filling. The check is EXPECT because a function
        // that returns a value cannot use ASSERT; after a timeout the page is still returned and
        // the test goes on, marked as failed.
        auto page = std::make_unique<AffiliateWithdrawModel>(container, navigation());
        EXPECT_TRUE(waitUntil([&] { return page->ready() && !page->amountText().isEmpty(); }));
        return page;
    }

    std::vector<std::string> withdrawalKeys() const
    {
        // Repeated keys are kept, so comparing the whole list checks both how many requests were
        // sent and which key they carried.
        std::vector<std::string> keys;
        for (const nlohmann::json &entry : requestsTo("POST", "/api/me/affiliate/withdraw"))
            keys.push_back(headerOf(entry, "idempotency-key"));
        return keys;
    }

    void refuseNext(const std::string &path, int status, const nlohmann::json &problem)
    {
        // The fault is used up by one request, so a retry on the same path reaches the back end's
        // real handler. The problem goes in as dumped text because the fault's body is a raw
        // string.
        backend->addFault({{"path", path},
                           {"mode", "status"},
                           {"status", status},
                           {"contentType", "application/problem+json"},
                           {"body", problem.dump()},
                           {"times", 1}});
    }

    // Destinations in the order they were asked for. GoogleTest builds a new fixture object for
    // each test, so the list starts empty.
    std::vector<QString> visited;
};

TEST_F(AffiliateFlowsTest, TheAmountIsCheckedInOrder)
{
    auto container = makeContainer(freshBundle());
    auto page = withdrawPage(*container);
    EXPECT_EQ(page->amountText(), "128.40");  // the whole balance, once
    EXPECT_EQ(page->effectiveType(), "paypal");

    // The rows run from unreadable to too small to too large, with both limits included: 25 and
    // 128.40 pass, 24.99 and 128.41 do not. In "1,234.5" the comma is read as a thousands
    // separator, so the amount is $1,234.50 and the balance message appears, not the format one.
    const struct {
        const char *typed;
        const char *message;
    } cases[] = {
        {"", ""},
        {"0", "Enter an amount like 84.50."},
        {"1.2.3", "Enter an amount like 84.50."},
        {"12.345", "Enter an amount like 84.50."},
        {"24.99", "The minimum withdrawal is $25.00."},
        {"25", ""},
        {"128.40", ""},
        {"128.41", "You have $128.40 available."},
        {"1,234.5", "You have $128.40 available."},
    };
    for (const auto &c : cases) {
        page->setAmountText(QString::fromUtf8(c.typed));
        EXPECT_EQ(page->validation(), QString::fromUtf8(c.message)) << c.typed;
        // An empty field is the one case with no message and a disabled button; in the others the
        // button is enabled exactly when there is no message.
        EXPECT_EQ(page->continueEnabled(), QByteArray(c.message).isEmpty() && QByteArray(c.typed) != "") << c.typed;
    }

    // Without any payout method the method comes last: an amount out of range says so first.
    const auto actions = container->read(affiliateActionsProvider);
    // The method is deleted through the shared actions, not through the page, so the page learns
    // of it only when its data changes; hence the wait for the type to become empty.
    waitOrThrow(actions->deletePayoutMethod(QStringLiteral("paypal")));
    ASSERT_TRUE(waitUntil([&] { return !page->effectiveType(); }));
    page->setAmountText(QStringLiteral("24.99"));
    EXPECT_EQ(page->validation(), "The minimum withdrawal is $25.00.");
    // 30 lies between the minimum of $25.00 and the balance of $128.40, so the amount checks pass
    // and the absent method is what remains to report.
    page->setAmountText(QStringLiteral("30"));
    EXPECT_EQ(page->validation(), "Add a payout method first.");
    for (const QVariant &row : page->payTo())
        EXPECT_TRUE(row.toMap()[QStringLiteral("detail")].toString().startsWith(QStringLiteral("Not set up"))) << row.toMap()[QStringLiteral("type")].toString().toStdString();
}

TEST_F(AffiliateFlowsTest, AReviewKeepsItsKeyAndOneConfirmationSendsOneRequest)
{
    auto container = makeContainer(freshBundle());
    auto page = withdrawPage(*container);
    page->setAmountText(QStringLiteral("84.50"));
    page->proceed();
    ASSERT_TRUE(waitUntil([&] { return page->step() == 1; }));
    // The key is copied now so that the requests sent later can be compared with the one this
    // review was given.
    const QString first = page->snapshot()->idempotencyKey;
    EXPECT_EQ(page->review()[QStringLiteral("confirm")], "Confirm \u00b7 $82.81");  // 2 % fee: $1.69

    // A refused confirmation stays on the review; the retry is the same request.
    backend->clearRequests();
    refuseNext("/api/me/affiliate/withdraw", 409, {{"title", "Conflict"}, {"status", 409}, {"detail", "try later"}});
    page->confirm();
    // This wait relies on confirm() raising busy before it returns. Were busy raised later, the
    // condition would hold at once and the checks below would run before the refusal arrived.
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->step(), 1);
    EXPECT_FALSE(page->error().isEmpty());

    // Two quick taps: one request.
    page->confirm();
    // No event loop runs between the two calls, so the first request cannot have been answered
    // yet; only the page's own state can hold the second tap back.
    page->confirm();
    ASSERT_TRUE(waitUntil([&] { return page->step() == 2; }));
    // One entry comes from the refused attempt and one from the accepted one; a second tap that
    // got through would add a third. The equal keys let the back end recognise the retry as the
    // same withdrawal.
    EXPECT_EQ(withdrawalKeys(), (std::vector<std::string>{first.toStdString(), first.toStdString()}));
    const auto posted = requestsTo("POST", "/api/me/affiliate/withdraw");
    // The request carries the full amount asked for, in cents. The fee is 2 % of 8450, which is
    // 169, so the payout shown is 8450 - 169 = 8281 cents, or $82.81.
    EXPECT_EQ(bodyOf(posted.back())["amount_cents"], 8450);
    EXPECT_TRUE(page->done()[QStringLiteral("body")].toString().startsWith(QStringLiteral("$82.81 to PayPal j***@example.com")));

    // Edit, then Continue again: a new review with a new key.
    auto again = makeContainer(freshBundle());
    auto second = withdrawPage(*again);
    second->proceed();
    ASSERT_TRUE(waitUntil([&] { return second->step() == 1; }));
    // edit() drops the snapshot, so its key has to be copied before the page goes back.
    const QString before = second->snapshot()->idempotencyKey;
    second->edit();
    EXPECT_EQ(second->step(), 0);
    // With the review goes its key: an amount or method changed afterwards must not travel under
    // the key of the earlier request.
    EXPECT_FALSE(second->snapshot());
    second->proceed();
    ASSERT_TRUE(waitUntil([&] { return second->step() == 1; }));
    EXPECT_NE(second->snapshot()->idempotencyKey, before);
    EXPECT_TRUE(second->snapshot()->idempotencyKey.startsWith(QStringLiteral("wd-")));
}

TEST_F(AffiliateFlowsTest, QuotesThatComeLateOrRefuseChangeOnlyWhatIsStillOpen)
{
    auto container = makeContainer(freshBundle());
    auto page = withdrawPage(*container);

    // While a slow quote runs the amount and the method stay as they were quoted.
    backend->addFault({{"path", "/api/me/affiliate/withdraw/quote"}, {"mode", "delay_head"}, {"ms", 800}, {"times", 1}});
    page->proceed();
    // proceed() marks the page as quoting before it returns, and the answer is held back for 800
    // ms. The new amount, the other method and the second proceed() below therefore all meet a
    // running quote and have to be ignored.
    EXPECT_TRUE(page->quoting());
    page->setAmountText(QStringLiteral("30"));
    page->pick(QStringLiteral("bank"));
    page->proceed();
    EXPECT_EQ(page->amountText(), "128.40");
    ASSERT_TRUE(waitUntil([&] { return page->step() == 1; }));
    // 12840 cents is the amount quoted at first; had the typed 30 been taken, this would be 3000.
    EXPECT_EQ(page->snapshot()->amountCents, 12840);
    // A single quote request shows that the second proceed() sent nothing.
    EXPECT_EQ(requestsTo("GET", "/api/me/affiliate/withdraw/quote").size(), 1u);

    // A page closed while its quote runs is left alone by the answer.
    page->edit();
    backend->addFault({{"path", "/api/me/affiliate/withdraw/quote"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    page->proceed();
    // QPointer turns null when its object is destroyed, so it can be asked about the page after
    // the reset.
    QPointer<AffiliateWithdrawModel> closed(page.get());
    page.reset();
    // Nothing is left to observe once the page is gone, so the test waits a fixed 600 ms, twice
    // the delay of the answer. The answer then arrives with the page already destroyed, and a
    // continuation that still touched the page would show up here.
    QTest::qWait(600);
    EXPECT_FALSE(closed);

    // A paused account: the quote and the confirmation both say so.
    const api::MobileAuthBundle bundle = freshBundle();
    auto frozen = makeContainer(bundle);
    auto paused = withdrawPage(*frozen);
    paused->proceed();
    ASSERT_TRUE(waitUntil([&] { return paused->step() == 1; }));
    // The account is paused only after its quote has succeeded, so the confirmation is the first
    // request to meet the pause. The later edit() and proceed() then meet it in the quote.
    control("/__control/affiliate/account", {{"email", bundle.email.toStdString()}, {"frozen", true}});
    paused->confirm();
    ASSERT_TRUE(waitUntil([&] { return !paused->busy(); }));
    EXPECT_EQ(paused->error(), "Your affiliate account is paused. Contact support.");
    paused->edit();
    paused->proceed();
    ASSERT_TRUE(waitUntil([&] { return !paused->busy(); }));
    // A refused quote opens no review: the page stays on the amount step with the message.
    EXPECT_EQ(paused->step(), 0);
    EXPECT_EQ(paused->error(), "Your affiliate account is paused. Contact support.");

    // Any other refused quote.
    control("/__control/affiliate/account", {{"email", bundle.email.toStdString()}, {"frozen", false}});
    // The account is active again, so this 403 comes from the fault alone. Its reason is not the
    // pause, and the page falls back to its general message about the fee.
    refuseNext("/api/me/affiliate/withdraw/quote", 403, {{"title", "Forbidden"}, {"status", 403}, {"reason", "other"}});
    paused->proceed();
    ASSERT_TRUE(waitUntil([&] { return !paused->busy(); }));
    EXPECT_EQ(paused->error(), "Couldn't load the fee. Try again.");
}

TEST_F(AffiliateFlowsTest, ThePaypalCodeCountsDown)
{
    auto container = makeContainer(freshBundle());
    // Time for the form moves only when the test advances it. The timers are declared before the
    // form that holds a pointer to them, so they are destroyed after it.
    FakeTimers timers;
    AffiliatePaypalModel form(*container, navigation(), &timers);
    ASSERT_TRUE(waitUntil([&] { return form.hasCurrent(); }));

    // In turn: no at sign, two of them, a domain without a dot, and a space inside the address.
    for (const char *bad : {"no-at.example.com", "a@b@example.com", "me@example", "me @example.com"}) {
        form.setEmail(QString::fromUtf8(bad));
        EXPECT_EQ(form.emailError(), "Enter a valid email address.") << bad;
        EXPECT_FALSE(form.sendEnabled()) << bad;
    }
    // An empty field is not yet a mistake, so it shows no message, but there is nothing to send
    // either.
    form.setEmail(QString());
    EXPECT_EQ(form.emailError(), "");
    EXPECT_FALSE(form.sendEnabled());

    // Spaces around the address are accepted and cut off, as the request body below shows, unlike
    // the space inside the address above.
    form.setEmail(QStringLiteral("  new.payee@example.com "));
    ASSERT_TRUE(form.sendEnabled());
    backend->clearRequests();
    form.send();
    ASSERT_TRUE(waitUntil([&] { return form.codeStep(); }));
    EXPECT_EQ(bodyOf(requestsTo("POST", "/api/me/affiliate/payout-methods/paypal/code")[0])["email"], "new.payee@example.com");
    EXPECT_EQ(form.texts()[QStringLiteral("intro")], "We sent a 6-digit code to n***@example.com. It expires in 10 minutes.");
    EXPECT_EQ(form.cooldown(), 60);
    EXPECT_EQ(form.resendLabel(), "Send again in 60s");
    EXPECT_FALSE(form.resendEnabled());
    // One tick takes one second off the count, from 60 to 59.
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(form.cooldown(), 59);

    // Back to the e-mail step during the cooldown: the button waits too.
    form.back();
    EXPECT_FALSE(form.codeStep());
    // The cooldown belongs to the form, not to the code step, so going back does not get round it.
    EXPECT_EQ(form.sendLabel(), "Send again in 59s");
    EXPECT_FALSE(form.sendEnabled());
    // With the second advanced earlier this makes 1 + 59 = 60, the whole cooldown.
    timers.advance(std::chrono::seconds(59));
    EXPECT_EQ(form.cooldown(), 0);
    EXPECT_EQ(form.sendLabel(), "Send code");
    EXPECT_EQ(form.resendLabel(), "Resend code");
    // The countdown stops itself at zero; a timer still pending here would go on ticking with
    // nothing left to count.
    EXPECT_EQ(timers.pending(), 0);

    // The back end keeps its own minute between codes.
    form.send();
    // Only the form's clock was moved by a minute. For the back end hardly any time has passed
    // since the first code, so it refuses this one and the form stays on the e-mail step with the
    // reason.
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_FALSE(form.codeStep());
    EXPECT_EQ(form.error(), "Please wait a moment before asking for another code.");
}

TEST_F(AffiliateFlowsTest, ThePaypalCodeIsConfirmedOrExplained)
{
    auto container = makeContainer(freshBundle());
    FakeTimers timers;
    AffiliatePaypalModel form(*container, navigation(), &timers);
    form.setEmail(QStringLiteral("new.payee@example.com"));
    form.send();
    ASSERT_TRUE(waitUntil([&] { return form.codeStep() && !form.busy(); }));
    // Characters other than digits are dropped as they are typed, which leaves four digits, too
    // few to confirm.
    form.setCode(QStringLiteral("12a34"));
    EXPECT_EQ(form.code(), "1234");
    EXPECT_FALSE(form.confirmEnabled());
    // Seven digits are cut to the first six, so the final 1 is lost and the code is complete.
    form.setCode(QStringLiteral("0000001"));
    EXPECT_EQ(form.code(), "000000");
    ASSERT_TRUE(form.confirmEnabled());
    form.confirm();  // the back end's code is 246810
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_EQ(form.error(), "That code isn't right. 4 tries left.");

    // A wrong code without a count reads as 0 tries left. An expired code and no code at all share
    // one text, since the remedy is the same: send a new one.
    const struct {
        nlohmann::json problem;
        const char *text;
    } refusals[] = {
        {{{"reason", "wrong"}, {"attempts_left", 2}}, "That code isn't right. 2 tries left."},
        {{{"reason", "wrong"}}, "That code isn't right. 0 tries left."},
        {{{"reason", "locked"}}, "Too many wrong codes. Send a new code."},
        {{{"reason", "expired"}}, "This code has expired. Send a new code."},
        {{{"reason", "no_code"}}, "This code has expired. Send a new code."},
        {{{"reason", "too_soon"}}, "Please wait a moment before asking for another code."},
        {{{"reason", "daily_limit"}}, "Too many codes today. Try again later."},
        {{{"reason", "invalid_email"}}, "Enter a valid email address."},
    };
    for (const auto &refusal : refusals) {
        // The table is constant, so a copy takes the status and title that these refusals share.
        nlohmann::json problem = refusal.problem;
        problem["status"] = 422;
        problem["title"] = "Unprocessable Entity";
        refuseNext("/api/me/affiliate/payout-methods/paypal/confirm", 422, problem);
        form.confirm();
        ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
        EXPECT_EQ(form.error(), refusal.text) << problem.dump();
        // Even the refusals that ask for a new code leave the form on the code step.
        EXPECT_TRUE(form.codeStep());
    }
    // Without a count this fault stays until clearFaults() below, so a repeated attempt would be
    // dropped as well. The wait after it is given a longer limit for that reason.
    backend->addFault({{"path", "/api/me/affiliate/payout-methods/paypal/confirm"}, {"mode", "drop"}});
    form.confirm();
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }, 30000));
    EXPECT_EQ(form.error(), "Couldn't save. Try again.");
    backend->clearFaults();

    std::vector<std::pair<QString, QString>> toasts;
    QObject::connect(&form, &AffiliatePageModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });
    form.setCode(QStringLiteral("246810"));
    form.confirm();
    // Success shows as a toast and a step back, so the test waits for the toast rather than for
    // busy to clear.
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts[0], (std::pair<QString, QString>{"Saved.", "success"}));
    // The list holds one entry, so the refused confirmations before this one did not leave the
    // page.
    EXPECT_EQ(visited, std::vector<QString>{"pop"});
    // The label follows the stored payout method, which may be read again only after the toast,
    // hence a wait of its own.
    ASSERT_TRUE(waitUntil([&] { return form.currentLabel() == QStringLiteral("n***@example.com"); }));
}

TEST_F(AffiliateFlowsTest, TheBankFormExplainsEachRefusedField)
{
    auto container = makeContainer(freshBundle());
    AffiliateBankModel form(*container, navigation());
    form.setAccount(QStringLiteral("12345678"));
    form.setRouting(QStringLiteral("021000021"));
    // The name needs two characters once the spaces around it are cut, so " J " counts as one. The
    // loop ends on "Jo", which stays in the form for the saves below.
    for (const auto &[holder, enabled] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("J"), false}, {QStringLiteral(" J "), false}, {QStringLiteral("Jo"), true}}) {
        form.setHolder(holder);
        EXPECT_EQ(form.saveEnabled(), enabled) << holder.toStdString();
    }

    // A null text means that the field must show no error. Spaces and hyphens are dropped before
    // counting: "12-34 5678 90" has 10 digits and "123 456-789" has 9. By the standard checksum
    // those 9 give 3*(1+4+7) + 7*(2+5+8) + (3+6+9) = 159, not a multiple of 10, while 021000021
    // gives 0 + 28 + 2 = 30.
    const struct {
        const char *account;
        const char *routing;
        const char *accountText;
        const char *routingText;
    } cases[] = {
        {"12345678", "12345", nullptr, "A routing number is exactly 9 digits. You entered 5."},
        {"12345678", "123 456-789",  nullptr,
         "These 9 digits aren't a valid US routing number. Check for a typo. SWIFT codes, IBANs and non-US bank codes aren't accepted."},
        {"12345678", "12-34 5678 90", nullptr, "A routing number is exactly 9 digits. You entered 10."},
        {"12", "021000021", "The account number must be 4\u201317 digits, numbers only.", nullptr},
    };
    for (const auto &c : cases) {
        form.setAccount(QString::fromUtf8(c.account));
        form.setRouting(QString::fromUtf8(c.routing));
        form.save();
        ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
        // The errors are keyed by the field names of the request. An absent key yields an empty
        // string, which is what a null text in the table is compared with.
        const QVariantMap errors = form.fieldErrors();
        EXPECT_EQ(errors.value(QStringLiteral("account_number")).toString(), QString::fromUtf8(c.accountText ? c.accountText : "")) << c.routing;
        EXPECT_EQ(errors.value(QStringLiteral("routing_number")).toString(), QString::fromUtf8(c.routingText ? c.routingText : "")) << c.routing;
        // A refusal that belongs to a field is shown at that field only, not in the general error
        // line as well.
        EXPECT_EQ(form.error(), "") << c.routing;
    }

    // A refusal that names none of the fields: the friendly message in the error line.
    refuseNext("/api/me/affiliate/payout-methods/bank", 400, {{"title", "Bad Request"}, {"status", 400}, {"errors", {{"iban", "no"}}}});
    form.save();
    ASSERT_TRUE(waitUntil([&] { return !form.busy(); }));
    EXPECT_FALSE(form.error().isEmpty());
    EXPECT_FALSE(form.fieldErrors().contains(QStringLiteral("routing_number")));

    std::vector<QString> toasts;
    QObject::connect(&form, &AffiliatePageModel::toast, [&](const QString &message, const QString &) { toasts.push_back(message); });
    form.setAccount(QStringLiteral("12345678"));
    form.setRouting(QStringLiteral(" 021000021 "));
    backend->clearRequests();
    form.save();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, std::vector<QString>{"Saved."});
    // The requests were cleared just before saving, so the first PUT is this save and not one of
    // the refused ones.
    const nlohmann::json sent = bodyOf(requestsTo("PUT", "/api/me/affiliate/payout-methods/bank")[0]);
    // The whole body is compared, so an extra field would fail too. The numbers are sent as text,
    // which keeps the leading zero of the routing number.
    EXPECT_EQ(sent, (nlohmann::json{{"holder_name", "Jo"}, {"account_number", "12345678"}, {"routing_number", "021000021"}}));
    EXPECT_EQ(visited, std::vector<QString>{"pop"});
    // A new bank account waits for its checks: the form says it cannot be used yet.
    ASSERT_TRUE(waitUntil([&] { return form.hasCurrent(); }));
    EXPECT_TRUE(form.currentUnusable());
}

TEST_F(AffiliateFlowsTest, OfflineThePagesShowTheStoredAccountAndChangeNothing)
{
    const api::MobileAuthBundle bundle = freshBundle();
    // With the rules not yet accepted, the home page has a reason to ask for them while online;
    // the offline checks below need that to show that the request is then hidden.
    control("/__control/affiliate/account", {{"email", bundle.email.toStdString()}, {"rules_accepted", false}});
    auto container = makeContainer(bundle);
    AffiliateHomeModel home(*container, navigation());
    AffiliateBalanceModel balance(*container, navigation());
    AffiliatePayoutsModel payouts(*container, navigation(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return home.enrolled() && balance.loaded() && payouts.rows()->count() == 2; }));
    EXPECT_TRUE(home.showReviewRules());
    EXPECT_TRUE(home.withdrawEnabled());
    EXPECT_TRUE(balance.withdrawEnabled());
    EXPECT_FALSE(home.offline());

    // The pattern covers the account, the balance and the payouts, and having no count it lasts
    // until clearFaults().
    backend->addFault({{"path", "/api/me/affiliate*"}, {"mode", "drop"}});
    // The copies are stored in the background: read again until all three come from them.
    ASSERT_TRUE(waitUntil([&] {
        container->invalidate(affiliateProvider);
        container->invalidate(affiliateBalanceProvider);
        container->invalidate(affiliatePayoutsProvider);
        // The inner wait only lets the three reloads settle, and its result is ignored. The line
        // after it decides: an error means that a copy was not stored yet, so the outer wait goes
        // round again. With the connections dropped, three values without an error must come from
        // the stored copies.
        waitUntil([&] {
            return !container->read(affiliateProvider).isLoading() && !container->read(affiliateBalanceProvider).isLoading()
                && !container->read(affiliatePayoutsProvider).isLoading();
        }, 30000);
        return !container->read(affiliateProvider).hasError() && !container->read(affiliateBalanceProvider).hasError()
            && !container->read(affiliatePayoutsProvider).hasError();
    }, 90000));
    ASSERT_TRUE(waitUntil([&] { return home.offline(); }));

    EXPECT_TRUE(qobject_cast<offline::OfflineSnapshotBannerModel *>(home.banner())->isVisible());
    EXPECT_TRUE(home.enrolled());
    EXPECT_EQ(home.available(), "$128.40");
    EXPECT_FALSE(home.withdrawEnabled());
    EXPECT_FALSE(home.shareEnabled());
    // The rules are still not accepted, but accepting them would change the account, which cannot
    // be done offline.
    EXPECT_FALSE(home.showReviewRules());
    EXPECT_FALSE(home.optInEnabled());
    EXPECT_TRUE(balance.offline());
    EXPECT_EQ(balance.total(), "$170.10");
    EXPECT_FALSE(balance.withdrawEnabled());
    EXPECT_EQ(payouts.rows()->count(), 2);
    payouts.openReceipt(QStringLiteral("WD-0002"));
    // There is no event to wait for when nothing is opened, so a short pause gives an unwanted
    // opening time to show.
    QTest::qWait(50);
    EXPECT_TRUE(opened->empty());

    home.openWithdraw();
    home.openShare();
    balance.withdraw();
    home.openBalance();
    // Comparing the whole list shows that withdrawing and sharing, asked for just above, went
    // nowhere.
    EXPECT_EQ(visited, std::vector<QString>{"/affiliate/balance"});  // reading goes on
    backend->clearFaults();
}

TEST_F(AffiliateFlowsTest, AReceiptOpensOnlyAnAddressOfTheProduct)
{
    auto container = makeContainer(freshBundle());
    AffiliatePayoutsModel payouts(*container, navigation(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return payouts.rows()->count() == 2; }));
    std::vector<std::pair<QString, QString>> toasts;
    QObject::connect(&payouts, &AffiliatePayoutsModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });

    // The back end's own address is opened (dev and test builds admit loopback).
    payouts.openReceipt(QStringLiteral("WD-0002"));
    ASSERT_TRUE(waitUntil([&] { return opened->size() == 1; }));
    EXPECT_EQ(opened->back(), backend->origin().toString() + "/receipts/WD-0002.pdf");
    EXPECT_TRUE(toasts.empty());

    // Anything else opens nothing and says so.
    for (const char *hostile : {"file:///etc/passwd", "https://evil.example/receipt.pdf",
                                "https://ostrel.app.evil.example/r", "http://ostrel.app/r", "javascript:alert(1)", ""}) {
        // The answer is a success with an address in it, so only the page's own check of that
        // address can refuse it. The list covers other schemes, a foreign host, a host that merely
        // begins with the product's name, and the right host over plain http.
        backend->addFault({{"path", "/api/me/affiliate/withdrawals/WD-0002/receipt"},
                           {"mode", "status"},
                           {"status", 200},
                           {"body", nlohmann::json{{"data", {{"url", hostile}}}}.dump()},
                           {"times", 1}});
        // The toasts add up over the loop, so each round waits for the count to grow beyond its
        // own start.
        const size_t before = toasts.size();
        payouts.openReceipt(QStringLiteral("WD-0002"));
        ASSERT_TRUE(waitUntil([&] { return toasts.size() > before; })) << hostile;
        // The one address opened is still the receipt from before the loop.
        EXPECT_EQ(opened->size(), 1u) << hostile;
        EXPECT_EQ(toasts.back(), (std::pair<QString, QString>{"Something went wrong. Please try again.", "error"}))
            << hostile;
    }
}

// Without a folder opener the page says where the picture went; a user's file of the same
// name stays.
TEST_F(AffiliateFlowsTest, ASavedQrCodeKeepsTheUsersFileAndSaysWhereItWent)
{
    QTemporaryDir downloads;
    const QString users = QDir(downloads.path()).filePath(QStringLiteral("ostrel-referral-qr.png"));
    {
        // The inner scope closes the file, so its bytes are on disk before the page looks for a
        // free name.
        QFile file(users);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own picture");
    }
    // The opener reports failure, which leaves the toast as the only way to learn where the
    // picture went.
    auto container = makeContainer(demoBundle(), {affiliateImageSaverProvider.overrideWithValue(folderImageSaver(downloads.path())),
                                                  platform::openUrlProvider.overrideWithValue(platform::OpenUrl(
                                                      [](QUrl) -> QCoro::Task<bool> { co_return false; }))});
    AffiliateShareModel page(*container, navigation());
    ASSERT_TRUE(waitUntil([&] { return !page.sharedLink().isEmpty(); }));
    std::vector<std::pair<QString, QString>> toasts;
    QObject::connect(&page, &AffiliatePageModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });
    page.saveQr();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    // The plain name is taken by the user's file, so the picture gets the number 2.
    const QString saved = QDir(downloads.path()).filePath(QStringLiteral("ostrel-referral-qr (2).png"));
    EXPECT_EQ(toasts.front().first, QStringLiteral("Saved to %1").arg(saved));
    EXPECT_EQ(toasts.front().second, "success");
    // A file that is absent or is no picture loads as a null image of width 0, so the width also
    // proves that a readable picture was written.
    EXPECT_TRUE(QImage(saved).width() == 1152);
    QFile kept(users);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "the user's own picture");
}

TEST_F(AffiliateFlowsTest, AQrCodeThatCannotBeEncodedIsExplained)
{
    // A link far longer than any QR code holds.
    const std::string link = "https://ostrel.app/r/" + std::string(4000, 'x');
    // Both link fields carry the long link, so it does not matter which one the page shares. It
    // has 21 + 4000 = 4021 characters, while the largest QR code holds 2953 bytes.
    const nlohmann::json body{{"data", {{"link", link}, {"referral_link", link}}}};
    backend->addFault({{"path", "/api/me/affiliate/share"},
                       {"mode", "status"},
                       {"status", 200},
                       {"contentType", "application/json"},
                       {"body", body.dump()}});
    QTemporaryDir pictures;
    auto container = makeContainer(demoBundle(), {affiliateImageSaverProvider.overrideWithValue(folderImageSaver(pictures.path()))});
    AffiliateShareModel page(*container, navigation());
    ASSERT_TRUE(waitUntil([&] { return page.sharedLink().size() > 4000; }));
    std::vector<std::pair<QString, QString>> toasts;
    QObject::connect(&page, &AffiliatePageModel::toast,
                     [&](const QString &message, const QString &kind) { toasts.emplace_back(message, kind); });
    page.saveQr();
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front().first, "Something went wrong. Please try again.");
    EXPECT_EQ(toasts.front().second, "error");
    EXPECT_TRUE(opened->empty());
    // The failure comes before anything is written: not even an empty or partial picture is left
    // in the folder.
    EXPECT_TRUE(QDir(pictures.path()).isEmpty());
    backend->clearFaults();
}

}  // namespace

namespace ostrel::affiliate {
namespace {

// Each picture takes the first free name: a picture saved before and the user's own files of
// the same name stay as they were.
TEST(AffiliatePictureSaver, EachPictureTakesAFreeNameAndReplacesNothing)
{
    QTemporaryDir downloads;
    const QDir dir(downloads.path());
    // The result is false when the file does not open or takes fewer bytes than given. The file
    // closes on return, so the saver finds it complete.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // A file that cannot be opened reads as a marker text, which tells it apart from an empty one.
    const auto read = [&](const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    };
    // This is a name that a saver writing through a temporary file might pick for itself, so it
    // must survive the saves as well.
    ASSERT_TRUE(write(QStringLiteral("qr.png.tmp"), "the user's draft"));

    EXPECT_EQ(folderImageSaver(downloads.path())->save("\x89PNG one", QStringLiteral("qr.png")), dir.filePath("qr.png"));
    // Each call makes a new saver, so the number comes from what lies in the folder and not from a
    // count kept in memory.
    EXPECT_EQ(folderImageSaver(downloads.path())->save("\x89PNG two", QStringLiteral("qr.png")), dir.filePath("qr (2).png"));
    ASSERT_TRUE(write(QStringLiteral("qr (3).png"), "the user's own picture"));
    // The user's file has taken number 3 in the meantime, so the search goes on to 4.
    EXPECT_EQ(folderImageSaver(downloads.path())->save("\x89PNG four", QStringLiteral("qr.png")), dir.filePath("qr (4).png"));

    EXPECT_EQ(read(QStringLiteral("qr.png")), "\x89PNG one");
    EXPECT_EQ(read(QStringLiteral("qr (2).png")), "\x89PNG two");
    EXPECT_EQ(read(QStringLiteral("qr (3).png")), "the user's own picture");
    EXPECT_EQ(read(QStringLiteral("qr (4).png")), "\x89PNG four");
    EXPECT_EQ(read(QStringLiteral("qr.png.tmp")), "the user's draft");
    // The five are qr.png, its numbered files 2, 3 and 4, and the user's draft. Hidden files are
    // counted so that a leftover with a leading dot would show.
    EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden).size(), 5);  // no temporary file left
}

// Bank details begun stay for the run, until they are saved or another user signs in.
TEST_F(AffiliateFlowsTest, BankDetailsBegunStayUntilSavedOrTheUserChanges)
{
    auto container = makeContainer(freshBundle());
    {
        // The form is destroyed at the end of its scope without saving, so what the next one shows
        // must have been kept outside the form, for as long as the container lives.
        AffiliateBankModel form(*container, navigation());
        form.setHolder(QStringLiteral("Jo"));
        form.setAccount(QStringLiteral("12345678"));
    }
    {
        AffiliateBankModel form(*container, navigation());
        EXPECT_EQ(form.holder(), "Jo");
        EXPECT_EQ(form.account(), "12345678");
        form.setRouting(QStringLiteral("021000021"));
        form.save();
        // The first recorded navigation marks the save as done; leaving the scope earlier would
        // destroy the form while its request runs.
        ASSERT_TRUE(waitUntil([&] { return !visited.empty(); }));
    }
    {
        AffiliateBankModel form(*container, navigation());
        EXPECT_EQ(form.holder(), "") << "saved details are no draft";
        // A new draft is begun here so that the change of user below has something to drop.
        form.setHolder(QStringLiteral("Jo"));
    }
    // The container stays the same and only the user changes, so an empty field afterwards shows
    // that the draft is tied to the user and not just to the container.
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(demoBundle()));
    AffiliateBankModel form(*container, navigation());
    EXPECT_EQ(form.holder(), "") << "another user sees no draft of the first";
}

// A PayPal address begun, and a code asked for with its digits typed, stay for the run on the
// step they were left on, until the code is confirmed or another user signs in.
TEST_F(AffiliateFlowsTest, PaypalDetailsBegunStayUntilConfirmedOrTheUserChanges)
{
    // One set of timers serves both containers and the forms in them, so it is declared first and
    // destroyed last.
    FakeTimers timers;
    {
        auto container = makeContainer(freshBundle());
        {
            AffiliatePaypalModel form(*container, navigation(), &timers);
            form.setEmail(QStringLiteral("new.payee@example.com"));
        }
        {
            AffiliatePaypalModel form(*container, navigation(), &timers);
            EXPECT_EQ(form.email(), "new.payee@example.com");
            EXPECT_FALSE(form.codeStep());
            form.send();
            ASSERT_TRUE(waitUntil([&] { return form.codeStep() && !form.busy(); }));
            // Four of the six digits: an unfinished code has to be kept as it stands.
            form.setCode(QStringLiteral("2468"));
        }
        {
            AffiliatePaypalModel form(*container, navigation(), &timers);
            EXPECT_TRUE(form.codeStep()) << "the code e-mailed is still to be entered";
            EXPECT_EQ(form.texts()[QStringLiteral("intro")], "We sent a 6-digit code to n***@example.com. It expires in 10 minutes.");
            EXPECT_EQ(form.code(), "2468");
            // Going back is kept like the typed text is, so the next form opens on the e-mail step
            // although a code has been sent.
            form.back();
        }
        AffiliatePaypalModel form(*container, navigation(), &timers);
        EXPECT_FALSE(form.codeStep()) << "left on the e-mail step";
        EXPECT_EQ(form.email(), "new.payee@example.com");
    }

    auto container = makeContainer(freshBundle());
    {
        AffiliatePaypalModel form(*container, navigation(), &timers);
        form.setEmail(QStringLiteral("new.payee@example.com"));
        form.send();
        ASSERT_TRUE(waitUntil([&] { return form.codeStep() && !form.busy(); }));
        form.setCode(QStringLiteral("246810"));
        form.confirm();
        // Nothing before this navigates, so the first entry means that the code was confirmed.
        ASSERT_TRUE(waitUntil([&] { return !visited.empty(); }));
    }
    {
        AffiliatePaypalModel form(*container, navigation(), &timers);
        EXPECT_FALSE(form.codeStep());
        EXPECT_EQ(form.email(), "") << "a confirmed address is no draft";
        // As with the bank form, a draft is begun for the change of user to drop.
        form.setEmail(QStringLiteral("other.payee@example.com"));
    }
    waitOrThrow(container->read(auth::magicLinkSessionProvider)->signIn(demoBundle()));
    AffiliatePaypalModel form(*container, navigation(), &timers);
    EXPECT_EQ(form.email(), "") << "another user sees no draft of the first";
}

}  // namespace
}  // namespace ostrel::affiliate
