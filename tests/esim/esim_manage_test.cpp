/*
 * Covers what an owner does with an eSIM after buying it: reading its page, renaming it, asking
 * for a refund and topping it up. Page texts and the label editor are tested on plain values.
 * Refund tests talk to a test backend through a provider container, with single replies replaced
 * by answer() or fault(). Top-up tests swap the status and quote providers for scripted coroutines
 * and move time by hand on FakeTimers, so a two-minute polling run takes no real time. In each
 * case the outcome is read from the model's state or from the toast and route signals.
 */
#include "esim_test_support.h"
#include "fake_timers.h"

#include "features/esim/presentation/esim_install_models.h"
#include "features/esim/presentation/esim_manage_models.h"
#include "features/esim/presentation/esim_owned_detail_model.h"
#include "features/esim/presentation/esim_topup_sheet_model.h"
#include "features/offline/application/offline_since.h"

#include <exceptions.h>

#include <QSignalSpy>

namespace ostrel::esim::test {
namespace {

// Wraps the problem in an exception_ptr, the form in which the error card receives a failure. The
// code is a dummy, so the card has to be chosen from the status and the detail text.
std::exception_ptr apiError(int status, std::optional<QString> detail = std::nullopt)
{
    api::Problem problem;
    problem.status = status;
    problem.code = QStringLiteral("x");
    problem.detail = std::move(detail);
    return std::make_exception_ptr(api::OstrelApiException(problem));
}

TEST(EsimOwnedPage, TitlesInTheirOrder)
{
    // One record is filled step by step, from the weakest title source to the strongest. Earlier
    // fields stay set, so each check also proves that the new field outranks those before it.
    api::OstrelEsim esim;
    esim.iccid = QStringLiteral("8944500012345678901");
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("ICCID ····8901"));
    // Three digits are too few for a four-digit tail, so the generic title is used.
    esim.iccid = QStringLiteral("123");
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("eSIM"));
    esim.orderId = 9;
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("ostrel-9"));
    esim.id = 7;
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("ostrel-7"));
    esim.planName = QStringLiteral(" France 5 GB ");
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("France 5 GB"));
    esim.countries = {QStringLiteral("JP")};
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("Japan"));
    // A blank nickname counts as absent and lets the country through. The code " fr " is trimmed
    // and matched without case, and it beats the list that still holds JP.
    esim.nickname = QStringLiteral("  ");
    esim.country = QStringLiteral(" fr ");
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("France"));
    esim.nickname = QStringLiteral(" Paris ");
    EXPECT_EQ(esimOwnedTitle(esim), QStringLiteral("Paris"));
}

TEST(EsimOwnedPage, ErrorCards)
{
    using Kind = EsimErrorCard::Kind;
    EXPECT_EQ(esimErrorCardOf(apiError(401)).kind, Kind::signedOut);
    EXPECT_EQ(esimErrorCardOf(apiError(404)).kind, Kind::notFound);
    EXPECT_FALSE(esimErrorCardOf(apiError(404)).retry);
    // Of the status errors, 401, 404 and 429 have cards of their own; a 403 shares the transport
    // card with unknown exceptions.
    EXPECT_EQ(esimErrorCardOf(apiError(403)).kind, Kind::transport);
    // A session that has ended locally never reaches the server, yet it must look the same to the
    // user as a 401.
    EXPECT_EQ(esimErrorCardOf(std::make_exception_ptr(auth::SessionStateError("out"))).kind, Kind::signedOut);
    EXPECT_EQ(esimErrorCardOf(std::make_exception_ptr(api::OstrelTransportException(QStringLiteral("x")))).kind,
              Kind::transport);
    EXPECT_EQ(esimErrorCardOf(std::make_exception_ptr(std::runtime_error("x"))).kind, Kind::transport);
    // The wait is read out of the detail text, 45 here; without a usable text it falls back to 30
    // seconds, as the last check shows.
    const EsimErrorCard wait = esimErrorCardOf(apiError(429, QStringLiteral("retry in 45 seconds")));
    EXPECT_EQ(wait.kind, Kind::retryAfter);
    EXPECT_EQ(wait.seconds, 45);
    EXPECT_EQ(wait.message, QStringLiteral("Try again in 45 seconds."));
    EXPECT_EQ(esimErrorCardOf(apiError(429)).seconds, 30);
}

TEST(EsimOwnedPage, SummaryRows)
{
    api::OstrelEsim esim;
    esim.iccid = QStringLiteral("89445000123456789012");
    esim.plan = api::OstrelEsimPlanInfo{};
    esim.plan->voice = true;
    // "b" and "B" are one carrier, so six entries make five names: three are shown and 2 are
    // counted. Counting the raw list would give 3.
    esim.plan->carriers = {"A", "b", "B", "C", "D", "E"};
    const QVariantList rows = esimSummaryRows(esim);
    // Just the ICCID, the service and the carriers have data here; fields without a value add no
    // row.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toMap()[QStringLiteral("value")], QStringLiteral("8944 5000 1234 5678 9012"));
    EXPECT_EQ(rows[1].toMap()[QStringLiteral("value")], QStringLiteral("Data + calls"));
    EXPECT_EQ(rows[2].toMap()[QStringLiteral("value")], QStringLiteral("A, b, C + 2 more"));
}

TEST(EsimLabelEditor, SaveOnlyWhenChangedAndEmptyRemoves)
{
    // Optionals are stored so that "remove the label", an empty optional, can be told from saving
    // an empty string.
    std::vector<std::optional<QString>> saved;
    bool answer = true;
    // The answer is captured by reference and read on each save, which lets the test switch from
    // success to failure between two saves.
    EsimLabelEditorModel editor(QStringLiteral("Paris"), [&](std::optional<QString> nickname) -> QCoro::Task<bool> {
        saved.push_back(nickname);
        co_return answer;
    });
    QSignalSpy toasts(&editor, &EsimLabelEditorModel::toastRequested);
    EXPECT_EQ(editor.text(), QStringLiteral("Paris"));
    EXPECT_FALSE(editor.canSave());
    editor.setText(QStringLiteral(" Paris  "));
    EXPECT_FALSE(editor.canSave());  // the same after trimming
    editor.setText(QString(21, QLatin1Char('x')));
    EXPECT_EQ(editor.text().size(), 20);  // a 21st character is not taken
    // Clearing the text is a change from "Paris", so saving is allowed even though nothing is left
    // to save as a name.
    editor.setText(QString());
    ASSERT_TRUE(editor.canSave());
    editor.save();
    ASSERT_TRUE(waitUntil([&] { return !editor.saving(); }));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], std::nullopt);
    EXPECT_EQ(toasts.last()[1].toString(), QStringLiteral("Label removed"));
    answer = false;
    editor.setText(QStringLiteral("Rome"));
    editor.save();
    ASSERT_TRUE(waitUntil([&] { return !editor.saving(); }));
    EXPECT_EQ(toasts.last()[1].toString(), QStringLiteral("Couldn't save the label. Try again."));
    // After a failed save the typed text stays, so the user can try again without entering it
    // anew.
    EXPECT_EQ(editor.text(), QStringLiteral("Rome"));
}

class EsimRefundTest : public EsimBackendTest {
protected:
    // Looks up an eSIM by state in the signed-in user's list, so the tests need not know the
    // backend's ICCIDs. The first match is taken.
    QString iccidIn(core::ProviderContainer &container, const QString &state)
    {
        const auto owned = settle(container.future(myEsimsProvider));
        for (const api::OstrelEsim &esim : owned.get()) {
            if (esim.state == state)
                return esim.iccid;
        }
        // A fatal ASSERT cannot be used in a function that returns a value. The failure is
        // recorded here and the caller goes on with an empty ICCID.
        ADD_FAILURE() << "no eSIM in state " << state.toStdString();
        return {};
    }
};

// The server's record may name another ICCID than the route: every move keeps the route's
// checked one, as one path segment, and the QR file name takes digits only.
TEST_F(EsimRefundTest, ARecordsOwnIccidNeverBecomesAPathOrAFileName)
{
    const auto bundle = signedInBundle("odd-iccid");
    auto container = esimContainer(bundle);
    const QString iccid = iccidIn(*container, QStringLiteral("issued"));
    // The reply is valid for 20 requests because the record is fetched more than once here, by the
    // page and again through the container. Its ICCID holds slashes and dots that would change a
    // path if they were pasted into one.
    answer("/api/me/esim/" + iccid.toStdString(), 200,
           json{{"data", {{"iccid", "12/../x"}, {"status", "issued"}, {"lpa", "LPA:1$smdp.example$ABC"}}}}.dump(),
           {{"times", 20}});
    QStringList pushed;
    EsimOwnedDetailModel detail(*container, iccid,
                                EsimNavigation{.push = [&](const QString &location) { pushed.append(location); }});
    // The page has to reach its body first, since the moves and the two child models below depend
    // on the loaded record.
    ASSERT_TRUE(waitUntil([&] { return detail.view() == QStringLiteral("body"); }));
    const QString own = QStringLiteral("/esim/owned/") + iccid;

    QObject owner;
    auto *guide = qobject_cast<EsimGuideModel *>(detail.guideModel(&owner));
    ASSERT_TRUE(guide);
    guide->installNow();
    detail.install();
    detail.openAbout(QStringLiteral("guide"));
    // The guide's button, the page's install and the about link each push one location, in the
    // order of the calls, and all of them start with the route's ICCID.
    EXPECT_EQ(pushed, QStringList({own + QStringLiteral("/install"), own + QStringLiteral("/install"), own + QStringLiteral("/guide")}));

    auto *sheet = qobject_cast<EsimManualSheetModel *>(detail.manualSheetModel(&owner));
    ASSERT_TRUE(sheet);
    // From "12/../x" only the digits 1 and 2 are left for the file name.
    EXPECT_EQ(sheet->fileName(), QStringLiteral("ostrel-esim-12"));

    const api::OstrelEsim record = waitOrThrow(container->future(esimDetailProvider(iccid)));
    // Confirms that the odd ICCID really got through to the client; otherwise the checks on paths
    // would prove nothing.
    ASSERT_EQ(record.iccid, QStringLiteral("12/../x"));
    // The install model gets the route's ICCID and the record separately, and the launcher reports
    // success so that the guide route is requested.
    EsimInstallModel install(iccid, record, false, [](QUrl) -> QCoro::Task<bool> { co_return true; });
    QSignalSpy replaced(&install, &EsimInstallModel::replaceRoute);
    install.install();
    ASSERT_TRUE(waitUntil([&] { return !replaced.isEmpty(); }));
    EXPECT_EQ(replaced[0][0].toString(), own + QStringLiteral("/guide"));
}

TEST_F(EsimRefundTest, AnEligibleESimIsRefundedAfterTheConfirmation)
{
    const auto bundle = signedInBundle("refund");
    auto container = esimContainer(bundle);
    const QString iccid = iccidIn(*container, QStringLiteral("issued"));
    std::vector<EsimConfirmRequest> asked;
    bool confirm = false;
    // Every confirmation request is stored and answered with the current value of confirm, so one
    // model can first be cancelled and then confirmed.
    EsimRefundLinkModel link(*container, iccid, 14, [&](EsimConfirmRequest request) -> QCoro::Task<bool> {
        asked.push_back(request);
        co_return confirm;
    });
    QSignalSpy toasts(&link, &EsimRefundLinkModel::toastRequested);
    EXPECT_EQ(link.windowNote(), QStringLiteral("Refunds are available within 14 days of purchase if the eSIM hasn't been installed."));

    link.start();  // cancelled: nothing requested
    ASSERT_TRUE(waitUntil([&] { return !link.busy(); }));
    ASSERT_EQ(asked.size(), 1u);
    // The amount has to be on the button itself, and the request is marked as destructive because
    // a refund cannot be taken back from this dialog.
    EXPECT_TRUE(asked[0].destructive);
    EXPECT_TRUE(asked[0].confirmLabel.startsWith(QStringLiteral("Refund $")));
    EXPECT_TRUE(requestsTo("/api/me/esim/" + iccid.toStdString() + "/refund").size() == 1u);  // the check only
    EXPECT_TRUE(toasts.isEmpty());

    confirm = true;
    link.start();
    // Waiting for the toast as well as for busy() keeps the check from passing on the idle state
    // before the work has begun.
    ASSERT_TRUE(waitUntil([&] { return !link.busy() && !toasts.isEmpty(); }));
    EXPECT_TRUE(toasts.last()[1].toString().startsWith(QStringLiteral("Refunded. $")));

    // Refunded now: a second refund is refused with a 409 whose reasons are explained.
    fault("/api/me/esim/" + iccid.toStdString() + "/refund",
          {{"mode", "status"}, {"status", 200}, {"method", "GET"},
           {"body", json{{"data", {{"eligible", true}, {"amount_cents", 100}, {"currency", "usd"}}}}.dump()}});
    // The replaced reply is limited to GET, so only the eligibility check claims that a refund is
    // possible. The refund request itself still reaches the backend, which knows that the money
    // has gone back.
    link.start();
    ASSERT_TRUE(waitUntil([&] { return !link.busy() && toasts.size() == 2; }));
    EXPECT_EQ(toasts.last()[1].toString(), QStringLiteral("This eSIM has already been refunded."));
}

TEST_F(EsimRefundTest, RefusalsAreExplainedAndSupportCasesOpenATicket)
{
    const auto bundle = signedInBundle("refusals");
    auto container = esimContainer(bundle);
    struct Case {
        const char *state;
        const char *toast;
        std::optional<int> days;
    };
    // Each state leads the backend to another reason for refusing, and each reason has its own
    // sentence. The number 14 in the second one is the refund window in days.
    const Case cases[] = {
        {"active", "This eSIM has been installed, so it can't be refunded.", 14},
        {"expired", "The 14-day refund window has passed.", 14},
    };
    for (const Case &c : cases) {
        // The confirmation always says yes, so a refusal cannot be mistaken for a cancelled
        // dialog.
        EsimRefundLinkModel link(*container, iccidIn(*container, QString::fromLatin1(c.state)), c.days,
                                 [](EsimConfirmRequest) -> QCoro::Task<bool> { co_return true; });
        QSignalSpy toasts(&link, &EsimRefundLinkModel::toastRequested);
        link.start();
        ASSERT_TRUE(waitUntil([&] { return !link.busy(); }));
        ASSERT_EQ(toasts.size(), 1) << c.state;
        EXPECT_EQ(toasts[0][1].toString().toStdString(), c.toast);
    }

    // A 409 that says window_passed without days uses the link's days.
    const QString active = iccidIn(*container, QStringLiteral("active"));
    // The body carries a reason but no number of days, which leaves the 14 given to the model as
    // the only source for the sentence.
    fault("/api/me/esim/" + active.toStdString() + "/refund",
          {{"mode", "status"}, {"status", 409}, {"body", json{{"status", 409}, {"code", "x"}, {"reason", "window_passed"}}.dump()}});
    EsimRefundLinkModel windowed(*container, active, 14, [](EsimConfirmRequest) -> QCoro::Task<bool> { co_return true; });
    QSignalSpy windowToasts(&windowed, &EsimRefundLinkModel::toastRequested);
    windowed.start();
    ASSERT_TRUE(waitUntil([&] { return !windowed.busy(); }));
    ASSERT_EQ(windowToasts.size(), 1);
    EXPECT_EQ(windowToasts[0][1].toString(), QStringLiteral("The 14-day refund window has passed."));
    // The replaced reply is removed so that the next model gets the backend's own answers again.
    backend->clearFaults();

    // This state is handled by support: the dialog announces a review by hand, and confirming it
    // leads to the ticket's page instead of a refund toast.
    EsimRefundLinkModel manual(*container, iccidIn(*container, QStringLiteral("kyc_pending")), 14,
                               [](EsimConfirmRequest request) -> QCoro::Task<bool> {
                                   // EXPECT is used because ASSERT expands to a plain return,
                                   // which a coroutine does not allow.
                                   EXPECT_EQ(request.body, QStringLiteral("We'll review this refund by hand and reply in Support."));
                                   co_return true;
                               });
    QSignalSpy pushed(&manual, &EsimRefundLinkModel::pushRoute);
    manual.start();
    ASSERT_TRUE(waitUntil([&] { return !manual.busy(); }));
    ASSERT_EQ(pushed.size(), 1);
    // The ticket number comes from the backend's reply and becomes the last part of the route.
    EXPECT_EQ(pushed[0][0].toString(), QStringLiteral("/settings/support/ticket/88"));

    // Setting the offline time is enough to disable the link on an existing model; nothing has to
    // be built again.
    offline::setOfflineSince(*container, kEsimOfflineFeature, QDateTime::currentDateTime());
    EXPECT_FALSE(manual.enabled());  // an offline copy is on screen
}

// The top-up sheet on fake timers with a scripted status fetcher.
class EsimTopupSheetTest : public ::testing::Test {
protected:
    std::unique_ptr<core::ProviderContainer> make()
    {
        // The lambda reads the fixture's fields at the time of each poll, so a test can change the
        // answer or the gate after the container has been made.
        EsimTopupStatusFetcher fetcher = [this](QString, QString reference) -> QCoro::Task<api::OstrelEsimTopupStatus> {
            // Counted before any wait, so a poll held at the gate is included in the number.
            ++fetched;
            EXPECT_EQ(reference, QStringLiteral("tu_1"));
            ostrel::testing::Gate *gate = hold;
            if (gate)
                co_await gate->passed();
            api::OstrelEsimTopupStatus status;
            // The answer is read after the gate, so a test can decide what a held poll will return
            // just before letting it go.
            status.status = answer;
            co_return status;
        };
        return std::make_unique<core::ProviderContainer>(std::vector<core::Override>{
            esimTopupStatusFetcherProvider.overrideWithValue(fetcher),
            esimTopupQuoteProvider.overrideWith([this](core::Ref &, const EsimTopupQuoteArgs &args) -> QCoro::Task<api::OstrelEsimQuote> {
                // The arguments are recorded before the throw. Every quote fails, which makes the
                // sheet fall back on the offer's own price.
                quotedFor.push_back(args);
                throw api::OstrelTransportException(QStringLiteral("no quote"));
            }),
        });
    }

    api::OstrelEsimPlan offer()
    {
        // The plan code is left unset on purpose; the id is the only name by which a quote can be
        // asked for.
        api::OstrelEsimPlan plan;
        plan.id = QStringLiteral("topup-fr-1gb");
        plan.priceCents = 450;
        plan.currency = QStringLiteral("eur");
        return plan;
    }

    int fetched = 0;
    QString answer = QStringLiteral("processing");
    // A null gate means that polls answer at once, without suspending.
    ostrel::testing::Gate *hold = nullptr;
    std::vector<EsimTopupQuoteArgs> quotedFor;
    FakeTimers timers;
    // Declared last, so the container is destroyed first, while the fields used by its lambdas
    // still exist.
    std::unique_ptr<core::ProviderContainer> container = make();
};

TEST_F(EsimTopupSheetTest, AnOfferWithoutPlanCodeIsQuotedByItsIdAndPricedFromItself)
{
    EsimTopupSheetModel sheet(*container, QStringLiteral("8944500012345678901"), offer(), QStringLiteral("Paris"), timers);
    ASSERT_TRUE(waitUntil([&] { return sheet.quoteFailed(); }));
    ASSERT_FALSE(quotedFor.empty());
    // With no plan code in the offer, its id is sent in that place.
    EXPECT_EQ(quotedFor.back().planCode, QStringLiteral("topup-fr-1gb"));
    EXPECT_EQ(sheet.priceText(), QStringLiteral("4.50 EUR"));
    // The offer's price, 450 cents as "4.50 EUR", is still shown, but without a quote the payment
    // stays locked.
    EXPECT_FALSE(sheet.canPay());
    sheet.setPromoInput(QStringLiteral("  welcome10 "));
    sheet.applyPromo();
    // The code is trimmed and put in capitals before it is sent, and applying it asks for a new
    // quote, so the last recorded arguments are the ones to look at.
    ASSERT_TRUE(waitUntil([&] { return quotedFor.back().couponCode == QStringLiteral("WELCOME10"); }));
    EXPECT_EQ(esimLaunchFailureText(EsimCheckoutLaunchReason::unknown),
              QStringLiteral("Our payments provider is temporarily unreachable. Try again in a minute."));
}

TEST_F(EsimTopupSheetTest, FortyPollsAtMostThenTheTimeOut)
{
    EsimTopupSheetModel sheet(*container, QStringLiteral("8944500012345678901"), offer(), QStringLiteral("Paris"), timers);
    // The first poll goes out inside this call, at second 0, before the clock has moved.
    sheet.startPolling(QStringLiteral("tu_1"));
    EXPECT_EQ(sheet.phase(), EsimTopupPhase::waiting);
    // 45 steps of 3 seconds make 135, well past the end of polling at 120, so a poll too many
    // would show in the count. The fortieth goes out at 39 * 3 = 117 seconds.
    for (int i = 0; i < 45; ++i) {
        timers.advance(std::chrono::seconds(3));
        // Lets queued continuations run before the next tick, so that a finished poll is not taken
        // for one still in flight.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(fetched, 40);  // at 0, 3, ... 117 s
    EXPECT_EQ(sheet.phase(), EsimTopupPhase::timeout);
    // Nothing may be left on the clock, or the sheet would go on polling after it has given up.
    EXPECT_EQ(timers.pending(), 0);
}

TEST_F(EsimTopupSheetTest, ASlowPollIsNotOverlappedAndALateAnswerIsDropped)
{
    ostrel::testing::Gate gate;
    hold = &gate;
    EsimTopupSheetModel sheet(*container, QStringLiteral("8944500012345678901"), offer(), QStringLiteral("Paris"), timers);
    sheet.startPolling(QStringLiteral("tu_1"));
    // 40 steps of 3 seconds reach the limit of 120 exactly. The time-out follows the clock and not
    // the number of replies, so it comes even though the first poll has not returned.
    for (int i = 0; i < 40; ++i)
        timers.advance(std::chrono::seconds(3));  // every tick finds the first poll in flight
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(sheet.phase(), EsimTopupPhase::timeout);
    // The late reply would count as a success if it were accepted. It must change neither the
    // phase nor the last status, because the user has already been told of the time-out.
    answer = QStringLiteral("applied");
    gate.open();
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.phase(), EsimTopupPhase::timeout);
    EXPECT_FALSE(sheet.lastStatus());
}

TEST_F(EsimTopupSheetTest, AnAppliedAnswerEndsAtOnceAndNoReferenceTimesOut)
{
    answer = QStringLiteral("applied");
    EsimTopupSheetModel sheet(*container, QStringLiteral("8944500012345678901"), offer(), QStringLiteral("Paris"), timers);
    sheet.startPolling(QStringLiteral("tu_1"));
    // No event loop is needed here: the scripted fetcher does not suspend, so its reply is handled
    // before startPolling() returns, and the timer is gone as well.
    EXPECT_EQ(sheet.phase(), EsimTopupPhase::applied);
    EXPECT_EQ(timers.pending(), 0);
    EsimTopupSheetModel none(*container, QStringLiteral("8944500012345678901"), offer(), QStringLiteral("Paris"), timers);
    // Without a reference there is nothing to ask the server about, so the sheet goes straight to
    // the time-out and does not wait the two minutes.
    none.startPolling(std::nullopt);
    EXPECT_EQ(none.phase(), EsimTopupPhase::timeout);
}

}  // namespace
}  // namespace ostrel::esim::test
