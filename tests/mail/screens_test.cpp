/*
 * Runs the mail view models against a test back end and checks the texts and rows they offer, the
 * requests that reach the server, and the copies, toasts, confirmations and moves recorded in a
 * log. Models load through a provider container and answers arrive later, so a test waits for a
 * condition before it reads a result. Models on one container share its aliases, overview and
 * messages, so a provider that is reloaded for one of them reaches the others too. A fault has to
 * be added before the request it is meant to hit.
 */
#include "mail_test_support.h"
#include "wrong_shape_answers.h"

#include <QSet>
#include <QSignalSpy>
#include <QTextLayout>

#include "features/mail/presentation/mail_alias_sheet.h"
#include "features/mail/presentation/mail_compose_model.h"
#include "features/mail/presentation/mail_message_model.h"
#include "features/mail/presentation/mail_messages_model.h"
#include "features/mail/presentation/mail_new_alias_model.h"
#include "features/mail/presentation/mail_screen_model.h"
#include "ui/ostrel/widgets/friendly_error.h"

using namespace ostrel::mail;
using namespace ostrel::mail::test;
namespace ui = ostrel::ui;

namespace {

// The path ends in a wildcard, so this one fault serves the list, the creation of an alias and a
// change to a single one such as al_2. It has no "times" entry; the tests lift it with
// clearFaults().
const nlohmann::json kRefusal451 = {{"path", "/api/me/mail/aliases*"}, {"mode", "status"}, {"status", 451},
                                    {"body", R"({"type":"about:blank","title":"Unavailable","status":451,"code":"geo"})"}};

// The pages' view models against the test back end, each on a fresh account.
class MailScreensTest : public MailBackendTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function. Without the check
        // below, the set-up would go on and build a container for a back end that may not be
        // there.
        MailBackendTest::SetUp();
        if (HasFatalFailure())
            return;
        bundle = freshBundle();
        container = makeContainer(bundle);
    }

    // Waits for the model's own status text, "ready" unless another is named. A template because
    // the models share no base here; a type fits if its status() compares with a QLatin1String.
    template <typename Model>
    bool settled(Model &model, const char *status = "ready")
    {
        return waitUntil([&] { return model.status() == QLatin1String(status); });
    }
    bool aliasesLoaded()
    {
        // Both halves are needed: a provider that is loading again can still hold its previous
        // value, so hasValue() alone would accept the old list.
        return waitUntil([&] { return container->read(mailAliasesProvider).hasValue() &&
                                      !container->read(mailAliasesProvider).isLoading(); });
    }
    bool overviewLoaded()
    {
        return waitUntil([&] { return container->read(mailOverviewProvider).hasValue() &&
                                      !container->read(mailOverviewProvider).isLoading(); });
    }
    // Needs a loaded list, so call aliasesLoaded() first. The index is the position in the back
    // end's list from zero: 1 is al_2.
    api::MailAlias aliasAt(int index) { return container->read(mailAliasesProvider).value().at(index); }

    api::MobileAuthBundle bundle;
    // The models take this container by reference. They are locals of the test bodies and so are
    // destroyed before the fixture's members; a test that replaces the container must do so before
    // it builds a model on it.
    std::unique_ptr<core::ProviderContainer> container;
    // Shared with the platform objects handed to the models. Google Test makes a new fixture for
    // each test, so counts and back() start from an empty log.
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
};

TEST_F(MailScreensTest, HomeShowsTheOverviewAndSwitchesCopiesAndDeletesAliases)
{
    MailScreenModel home(*container, recordingPlatform(log));
    // The list and the overview are separate loads that can finish in either order; the figures
    // below need both, as 3 is the number of aliases and 10 comes from the overview.
    ASSERT_TRUE(waitUntil([&] { return home.aliasesStatus() == "ready" && home.overviewShown(); }));
    EXPECT_EQ(home.domainText(), "@relay.ostrel.app");
    EXPECT_EQ(home.aliasesFigure(), "3/10");
    EXPECT_EQ(home.sentFigure(), "0/50");
    const auto *rows = home.rows();
    const auto at = [&](int row, int role) { return rows->index(row).data(role); };
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(at(0, MailAliasRow::TitleRole), "Online shops");
    EXPECT_EQ(at(2, MailAliasRow::StateWordRole), "off");
    EXPECT_TRUE(at(2, MailAliasRow::LastRole).toBool());

    // The state word sends the opposite of what it shows; the list reloads, and only that row
    // changes.
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    // The spies are made once the first load is done, so filling the list is not counted. The one
    // on resets is read at the end of the test and so covers the deletion and the failures as
    // well.
    QSignalSpy changedRows(rows, &QAbstractItemModel::dataChanged);
    home.toggleAlias(QStringLiteral("al_3"));
    // The row count is part of the condition so that a list caught half way through a reload does
    // not pass.
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 3 && at(2, MailAliasRow::ActiveRole).toBool(); }));
    ASSERT_FALSE(changedRows.isEmpty());
    for (const QList<QVariant> &change : changedRows) {
        // Arguments 0 and 1 of dataChanged are the top left and bottom right cells. Both must be
        // in row 2, or the signal would cover neighbouring rows too.
        EXPECT_EQ(change.at(0).toModelIndex().row(), 2);
        EXPECT_EQ(change.at(1).toModelIndex().row(), 2);
    }
    // The whole body is compared: the switch sends the active flag alone, so it cannot overwrite a
    // label or a forwarding address.
    EXPECT_EQ(bodyOf(requestsTo("PATCH", "/api/me/mail/aliases/al_3").back()), (nlohmann::json{{"active", true}}));

    // A copy marks the row and the copied line; another copy moves both.
    home.copyAlias(QStringLiteral("al_1"));
    // The clipboard gets the address as it is written; the capitals belong to the line on the
    // page.
    EXPECT_EQ(log->copied.back(), "k7x2q9wm@relay.ostrel.app");
    EXPECT_EQ(home.copiedLine(), "COPIED · K7X2Q9WM@RELAY.OSTREL.APP");
    home.copyAlias(QStringLiteral("al_2"));
    EXPECT_FALSE(at(0, MailAliasRow::CopiedRole).toBool());
    EXPECT_TRUE(at(1, MailAliasRow::CopiedRole).toBool());

    // A cancelled swipe sends nothing and brings the row back.
    QStringList restored;
    QObject::connect(&home, &MailScreenModel::rowRestored, [&](const QString &id) { restored << id; });
    log->confirmAnswer = false;
    home.deleteBySwipe(QStringLiteral("al_2"));
    // The signal comes after the answer to the confirmation, so by then a request that was wrongly
    // sent would have had its chance to show in the count below.
    ASSERT_TRUE(waitUntil([&] { return !restored.isEmpty(); }));
    EXPECT_EQ(log->confirmations.back(),
              "travel.bookings@relay.ostrel.app will stop receiving mail. Deleted addresses can't be recovered.");
    EXPECT_EQ(countOf("DELETE", "/api/me/mail/aliases/al_2"), 0u);

    // Confirmed: gone at once, the toast says so.
    log->confirmAnswer = true;
    home.deleteBySwipe(QStringLiteral("al_2"));
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 2; }));
    EXPECT_EQ(log->toasts.back(), "success: Alias deleted");

    // A failed switch and a failed delete say so; the row stays.
    backend->addFault({{"path", "/api/me/mail/aliases/al_1"}, {"mode", "status"}, {"status", 500}, {"body", "{}"}});
    home.toggleAlias(QStringLiteral("al_1"));
    ASSERT_TRUE(waitUntil([&] { return log->toasts.back() == "error: Something went wrong."; }));
    // The list still holds al_2 from the cancelled swipe; without clearing it the exact comparison
    // below could not succeed.
    restored.clear();
    home.deleteBySwipe(QStringLiteral("al_1"));
    ASSERT_TRUE(waitUntil([&] { return restored == QStringList{QStringLiteral("al_1")}; }));
    // The deletion has its own text, which also shows that this toast is not the one left by the
    // failed switch.
    EXPECT_EQ(log->toasts.back(), "error: Couldn't delete alias. Try again.");
    EXPECT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(resets.size(), 0);

    home.back();
    // With nothing to pop, back() goes to /settings instead. The full comparison of moves also
    // shows that nothing earlier in the test navigated.
    log->canPop = false;
    home.back();
    EXPECT_EQ(log->moves, (std::vector<QString>{QStringLiteral("pop"), QStringLiteral("go /settings")}));
}

TEST_F(MailScreensTest, HomeSaysWhyTheListFailed)
{
    backend->addFault(kRefusal451);
    MailScreenModel region(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return region.aliasesStatus() == "error"; }));
    EXPECT_EQ(region.aliasesError(), "Mail isn't available in your region.");
    // The wildcard fault also matches the list's path, so it is removed before the 500 takes its
    // place.
    backend->clearFaults();
    backend->addFault({{"path", "/api/me/mail/aliases"}, {"mode", "status"}, {"status", 500}, {"body", "{}"}});
    region.refresh();
    // The status is "error" before and after this refresh, so it can't tell when the answer is in.
    // The wait relies on refresh() raising its flag before it returns.
    ASSERT_TRUE(waitUntil([&] { return !region.refreshing(); }));
    EXPECT_EQ(region.aliasesError(), "Something went wrong on our side. Please try again later.");
    backend->clearFaults();
    region.refresh();
    ASSERT_TRUE(waitUntil([&] { return region.aliasesStatus() == "ready"; }));
}

TEST_F(MailScreensTest, BothListsSayWhatWentWrongAndNeverThatThereIsNothing)
{
    // The same failures on both lists at once, each in the alias list's and the message list's shape.
    const auto aliasFailures = ostrel::testing::listLoadFailures(
        R"({"data":{"id":"a1","address":"a@x.io"}})", R"({"data":[{"address":"a@x.io","active":true}]})",
        R"({"data":[{"id":"a1","inbound_count":"3"}]})");
    // The three bodies break the shape in matching ways for both lists: data is an object instead
    // of a list, a row has no id, and a number comes as a string.
    const auto messageFailures = ostrel::testing::listLoadFailures(
        R"({"data":{"id":"m1","subject":"Hi"}})", R"({"data":[{"subject":"Hi","from_addr":"b@x.io"}]})",
        R"({"data":[{"id":"m1","size_bytes":"12"}]})");
    // One index is used for both lists, so listLoadFailures() must return the same cases in the
    // same order whatever bodies it is given.
    for (std::size_t i = 0; i < aliasFailures.size(); ++i) {
        const auto &c = aliasFailures[i];
        SCOPED_TRACE(c.name);
        backend->clearFaults();
        // Each case is copied because the path differs per list and the case itself is const.
        nlohmann::json aliases = c.fault;
        aliases["path"] = "/api/me/mail/aliases";
        nlohmann::json messages = messageFailures[i].fault;
        messages["path"] = "/api/me/mail/messages";
        // A fault that was not accepted would let the list load normally, and the failure would
        // then look like a fault of the model; so the test stops here instead.
        ASSERT_GE(backend->addFault(aliases), 0);
        ASSERT_GE(backend->addFault(messages), 0);
        // A new container for each case makes the providers load again under the new faults,
        // instead of handing out the outcome of the previous case.
        auto fresh = makeContainer(bundle);
        MailScreenModel home(*fresh, recordingPlatform(log));
        MailMessagesModel list(*fresh, recordingPlatform(log));
        ASSERT_TRUE(waitUntil([&] { return home.aliasesStatus() == "error" && list.status() == "error"; }))
            << home.aliasesStatus().toStdString() << " " << list.status().toStdString();
        EXPECT_EQ(home.aliasesError(), c.said);
        EXPECT_EQ(list.texts()["loadError"].toString(), c.said);
        // A list that failed offers no rows, so the error text is what tells it apart from an
        // empty one.
        EXPECT_EQ(home.rows()->rowCount(), 0);
        EXPECT_EQ(list.rows()->rowCount(), 0);
    }
    backend->clearFaults();
}

TEST_F(MailScreensTest, TheSheetSavesTogetherAndKeepsItsEditsOnFailure)
{
    ASSERT_TRUE(aliasesLoaded());
    // A copy of al_2 as loaded. The sheet gets its starting values from it, and the edits stay in
    // the sheet until save().
    api::MailAlias alias = aliasAt(1);
    MailAliasSheetModel sheet(*container, recordingPlatform(log), alias);
    EXPECT_EQ(sheet.label(), "Travel");
    // It forwards to the login e-mail, which the field leaves blank.
    EXPECT_EQ(sheet.forwardTo(), "");
    bool closed = false;
    QObject::connect(&sheet, &MailAliasSheetModel::closeRequested, [&] { closed = true; });

    // Toggling alone sends nothing.
    sheet.setActive(false);
    EXPECT_EQ(countOf("PATCH", "/api/me/mail/aliases/al_2"), 0u);

    // An empty label is sent (it clears), an empty forwarding address is not.
    sheet.setLabel(QStringLiteral("  "));
    sheet.setForwardTo(QStringLiteral(" "));
    backend->addFault(kRefusal451);
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy() && sheet.errorView().shown(); }));
    EXPECT_TRUE(sheet.errorView().panel);
    // The kind separates the two failures of this test: the 451 refusal is UnavailableInCountry,
    // the dropped connection further down is Network.
    EXPECT_EQ(sheet.errorView().kind, int(ui::FriendlyErrorKind::UnavailableInCountry));
    EXPECT_FALSE(closed);
    // The field keeps the two spaces as typed; trimming happens when the request is built, not in
    // the edit.
    EXPECT_EQ(sheet.label(), "  ");
    backend->clearFaults();
    backend->addFault({{"path", "/api/me/mail/aliases/al_2"}, {"mode", "drop"}, {"times", 5}});
    sheet.save();
    // The error of the first attempt may still be on show, so this wait relies on save() being
    // busy by the time it returns.
    ASSERT_TRUE(waitUntil([&] { return !sheet.busy() && sheet.errorView().shown(); }));
    EXPECT_EQ(sheet.errorView().kind, int(ui::FriendlyErrorKind::Network));
    backend->clearFaults();
    // No field is set again before this third attempt, so the body checked below is made from the
    // edits that survived two failures.
    sheet.save();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // The two spaces became an empty label, the blank forwarding address was left out, and the
    // switched-off state went along in the same request. An extra key would fail the comparison.
    EXPECT_EQ(bodyOf(requestsTo("PATCH", "/api/me/mail/aliases/al_2").back()),
              (nlohmann::json{{"label", ""}, {"active", false}}));

    // A cancelled delete leaves the sheet open and idle.
    closed = false;
    log->confirmAnswer = false;
    sheet.remove(nullptr);
    ASSERT_TRUE(waitUntil([&] { return log->confirmations.size() == 1; }));
    EXPECT_FALSE(sheet.busy());
    EXPECT_FALSE(closed);
    log->confirmAnswer = true;
    sheet.remove(nullptr);
    ASSERT_TRUE(waitUntil([&] { return closed; }));
    // One request for two calls of remove(): the cancelled one sent nothing.
    EXPECT_EQ(countOf("DELETE", "/api/me/mail/aliases/al_2"), 1u);
}

TEST_F(MailScreensTest, NewAliasPreviewsChecksAndCreates)
{
    // Before an overview there is: no domain, no used line, no create.
    auto signedOut = makeContainer(std::nullopt);
    // An account that is not signed in has neither a domain nor a login address, so both ends of
    // the line stay blank while the sample name is already there.
    MailNewAliasModel early(*signedOut, recordingPlatform(log));
    EXPECT_EQ(early.previewLine(), "maple.harbor0k@ → ");
    EXPECT_FALSE(early.usedShown());
    EXPECT_FALSE(early.createEnabled());

    // The container from SetUp is replaced while no model uses it: the model above is bound to its
    // own signed-out container, which lives until the end of the test.
    container = makeContainer(bundle);
    MailNewAliasModel page(*container, recordingPlatform(log));
    ASSERT_TRUE(waitUntil([&] { return page.usedShown(); }));
    EXPECT_EQ(page.previewLine(), "maple.harbor0k@relay.ostrel.app → " + bundle.email);
    EXPECT_EQ(page.previewTitle(), "New alias");
    EXPECT_EQ(page.usedLine(), "3/10 USED");
    EXPECT_TRUE(page.createEnabled());

    page.setCustom(true);
    // With no name typed, an ellipsis stands in its place. An empty field is not called an error,
    // yet it keeps creation disabled.
    EXPECT_EQ(page.previewAddress(), "…@relay.ostrel.app");
    EXPECT_EQ(page.nameError(), QString());
    EXPECT_FALSE(page.createEnabled());
    page.setName(QStringLiteral("shop..deals"));
    EXPECT_EQ(page.nameError(), "Don't put two symbols in a row.");
    EXPECT_FALSE(page.createEnabled());
    page.setName(QStringLiteral("ad.min"));  // reserved by the server's rules
    EXPECT_EQ(page.nameError(), "This name is reserved. Pick another one.");
    // The name is trimmed and put in lower case for the preview. It passes the local checks
    // although al_2 already has this address, so the refusal has to come from the server.
    page.setName(QStringLiteral(" Travel.Bookings "));
    EXPECT_EQ(page.previewAddress(), "travel.bookings@relay.ostrel.app");
    EXPECT_TRUE(page.createEnabled());

    // The server's reason, and the typed name kept; typing again clears it.
    page.create();
    ASSERT_TRUE(waitUntil([&] { return !page.busy() && page.errorView().shown(); }));
    EXPECT_EQ(page.errorView().text, "This name is already taken.");
    // The field holds the raw text, spaces and capitals included, not the form that was sent.
    EXPECT_EQ(page.name(), " Travel.Bookings ");
    page.setName(QStringLiteral("Shop.Deals"));
    EXPECT_FALSE(page.errorView().shown());

    // Created: copied, the toast, the page closes.
    page.setLabel(QStringLiteral("  Deals "));
    EXPECT_EQ(page.previewTitle(), "Deals");
    page.create();
    // Nothing has navigated before this in the test, so the first move is the page closing. The
    // checks below rely on the copy and the toast having been recorded by then.
    ASSERT_TRUE(waitUntil([&] { return !log->moves.empty(); }));
    EXPECT_EQ(log->copied.back(), "shop.deals@relay.ostrel.app");
    EXPECT_EQ(log->toasts.back(), "success: Created and copied shop.deals@relay.ostrel.app");
    EXPECT_EQ(log->moves.back(), "pop");
    // The server gets the cleaned values: "Shop.Deals" as shop.deals and "  Deals " as Deals. The
    // domain is not part of the request.
    EXPECT_EQ(bodyOf(requestsTo("POST", "/api/me/mail/aliases").back()),
              (nlohmann::json{{"type", "custom"}, {"local_part", "shop.deals"}, {"label", "Deals"}}));

    // At the limit: the note and no create. A failure without a reason: the panel.
    setOverview(bundle.email, {{"alias_limit", 4}});
    container->invalidate(mailOverviewProvider);
    ASSERT_TRUE(waitUntil([&] { return page.atLimit(); }));
    EXPECT_EQ(page.atLimitNote(), "You've used all 4 aliases. Delete one to make room.");
    EXPECT_FALSE(page.createEnabled());
    // Four of ten leaves room again, which the failing attempts below need, as they must get as
    // far as sending a request.
    setOverview(bundle.email, {{"alias_limit", 10}});
    container->invalidate(mailOverviewProvider);
    ASSERT_TRUE(waitUntil([&] { return page.createEnabled(); }));
    page.setCustom(false);
    backend->addFault(kRefusal451);
    page.create();
    ASSERT_TRUE(waitUntil([&] { return !page.busy() && page.errorView().shown(); }));
    EXPECT_TRUE(page.errorView().panel);
    backend->clearFaults();
    // A dropped connection gives a line of text naming the action, where the 451 above gives the
    // panel.
    backend->addFault({{"path", "/api/me/mail/aliases"}, {"mode", "drop"}, {"times", 5}});
    page.create();
    ASSERT_TRUE(waitUntil([&] { return !page.busy() && page.errorView().shown(); }));
    EXPECT_EQ(page.errorView().text, "Couldn't create the alias. Try again.");
}

TEST_F(MailScreensTest, MessagesFilterByAliasAndOnlyRowsWithABodyOpen)
{
    MailMessagesModel list(*container, recordingPlatform(log));
    ASSERT_TRUE(settled(list));
    // The chips are "All" and one for each of the three aliases. They come from the alias list,
    // which loads apart from the messages and so needs its own wait.
    ASSERT_TRUE(waitUntil([&] { return list.chips().size() == 4; }));
    EXPECT_EQ(list.chips()[0].toMap()["label"], "All");
    EXPECT_EQ(list.chips()[1].toMap()["label"], "Online shops");
    EXPECT_EQ(list.countLabel(), "6 messages");
    // Row 2 is a sent message: its title names the recipient, and it has no body to open, so
    // open() must leave the moves empty.
    const QModelIndex sent = list.rows()->index(2);
    EXPECT_EQ(sent.data(MailMessageRow::TitleRole), "To: help@shop.example");
    EXPECT_FALSE(sent.data(MailMessageRow::HasBodyRole).toBool());
    EXPECT_FALSE(sent.data(MailMessageRow::LastRole).toBool());
    EXPECT_TRUE(list.rows()->index(5).data(MailMessageRow::LastRole).toBool());
    list.open(sent.data(MailMessageRow::MessageIdRole).toString());
    EXPECT_TRUE(log->moves.empty());
    list.open(QStringLiteral("msg_9"));
    EXPECT_EQ(log->moves.back(), "push /mail/messages/msg_9");

    list.select(QStringLiteral("al_3"));
    // Read straight after select() without a wait, so the filter has to take effect at once on the
    // messages already loaded.
    EXPECT_EQ(list.countLabel(), "1 message");
    // An alias that received nothing.
    waitOrThrow(container->read(mailActionsProvider)->createAlias(QStringLiteral("Quiet"), QStringLiteral("temp")));
    ASSERT_TRUE(waitUntil([&] { return list.chips().size() == 5; }));
    // The back end chose the id of the new alias, so it is taken from the chip; index 4 is the
    // last of five.
    list.select(list.chips()[4].toMap()["id"].toString());
    EXPECT_EQ(list.countLabel(), "0 messages");
    EXPECT_EQ(list.rows()->rowCount(), 0);
    list.select(QString());
    EXPECT_EQ(list.rows()->rowCount(), 6);

    // A refresh that brings the same page changes no row.
    QSignalSpy resets(list.rows(), &QAbstractItemModel::modelReset);
    // Made after the filter is back on all messages, because selecting a chip changes rows as
    // well. Insertions need no spy: with no reset or removal, one would raise the count above 6.
    QSignalSpy removed(list.rows(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(list.rows(), &QAbstractItemModel::dataChanged);
    list.refresh();
    ASSERT_TRUE(waitUntil([&] { return !container->read(mailMessagesProvider(QStringLiteral("all"))).isLoading(); }));
    EXPECT_EQ(list.rows()->rowCount(), 6);
    EXPECT_EQ(resets.size() + removed.size() + changed.size(), 0);
}

TEST_F(MailScreensTest, TheMessageShowsItsBodyAsTextAndRepliesFromTheAlias)
{
    // The alias list is loaded first, so that the delivery line below is judged with the alias
    // known.
    ASSERT_TRUE(aliasesLoaded());
    MailMessageModel message(*container, recordingPlatform(log), QStringLiteral("msg_8"));
    ASSERT_TRUE(settled(message));
    EXPECT_EQ(message.subject(), "Order #A-20931 has shipped");
    const QString body = message.bodyText();
    // Script code, style rules and image addresses are not text to read and must not show up in
    // the body.
    EXPECT_FALSE(body.contains(QStringLiteral("document.location")));
    EXPECT_FALSE(body.contains(QStringLiteral("color")));
    EXPECT_FALSE(body.contains(QStringLiteral("pixel.gif")));
    // The entities around the word tag must stay written out: one more round of decoding would
    // turn them into angle brackets.
    EXPECT_TRUE(body.contains(QStringLiteral("Fish & chips <3 \"fast\" 'n' safe &lt;tag&gt; &eacute;"))) << body.toStdString();
    // Its alias forwards to the login e-mail.
    EXPECT_EQ(message.deliveredTo(), "—");

    message.reply();
    EXPECT_EQ(log->moves.back(), "push /mail/compose");
    // The draft travels to the compose page as a QVariant. The roles are swapped on the way: the
    // alias that received the mail becomes the sender, and the old sender the recipient.
    const auto draft = MailComposeDraft::fromVariant(log->extras.back());
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->fromAlias, "k7x2q9wm@relay.ostrel.app");
    EXPECT_EQ(draft->to, "orders@shop.example");
    EXPECT_EQ(draft->subject, "Re: Order #A-20931 has shipped");

    // Once its alias is gone, the message no longer says where it was delivered.
    waitOrThrow(container->read(mailActionsProvider)->deleteAlias(QStringLiteral("al_1")));
    ASSERT_TRUE(waitUntil([&] { return message.deliveredTo() == QStringLiteral("—"); }));
    // The body belongs to the message, so losing the alias must not alter it.
    EXPECT_EQ(message.bodyText(), body);

    // An id the back end does not know has to end in "error" and not stay loading.
    MailMessageModel missing(*container, recordingPlatform(log), QStringLiteral("msg_nope"));
    ASSERT_TRUE(settled(missing, "error"));
}

// A paragraph far longer than one piece is cut where a line of the view ends, so that the
// pieces stacked read as the one paragraph: no short line at a cut.
TEST_F(MailScreensTest, ALongParagraphIsCutWhereTheViewsLinesEnd)
{
    // The numbers run 0, 7919, 15838 and so on, wrapping at 100003, so the words differ in length
    // and the lines end unevenly. The loop stops at the first word that brings the text to 30000
    // characters.
    QString paragraph;
    for (int i = 0; paragraph.size() < 30000; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i * 7919 % 100003);
    // With status 200 the fault works as a canned answer, so the long message need not exist in
    // the back end.
    backend->addFault({{"path", "/api/me/mail/messages/msg_long"}, {"mode", "status"}, {"status", 200},
                       {"body", nlohmann::json{{"data", {{"id", "msg_long"}, {"direction", "inbound"}, {"subject", "Long"},
                                                          {"body_html", paragraph.toStdString()}, {"has_body", true}}}}.dump()}});
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    const qreal width = 368;
    MailMessageModel message(*container, recordingPlatform(log), QStringLiteral("msg_long"));
    message.setTextFont(font);
    message.setTextWidth(width);
    ASSERT_TRUE(settled(message));
    // Reads the rows anew at each call, since the wait below has to see the pieces change.
    const auto pieces = [&] {
        QStringList texts;
        for (const MailBodyPiece &piece : message.bodyPieces()->rows())
            texts.append(piece.text);
        return texts;
    };
    // Joined without a separator, the pieces must give the body back exactly: a cut neither drops
    // nor adds a character, not even the space at a line's end.
    ASSERT_TRUE(waitUntil([&] { return pieces().join(QString()) == message.bodyText(); }));
    ASSERT_GT(pieces().size(), 2);

    // Where the whole paragraph's lines start at that width.
    const QString body = message.bodyText();
    // This layout is the yardstick: font, width, wrap mode and metrics must match those used for
    // cutting, or its lines would start elsewhere and good cuts would be reported as wrong.
    QTextLayout layout(body, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    QSet<qsizetype> lineStarts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it must be set before textStart() of
        // the next line can mean anything. createLine() returns an invalid line once the text is
        // used up.
        line.setLineWidth(width);
        lineStarts.insert(line.textStart());
    }
    layout.endLayout();
    // Running offset of the current piece in the body. Pieces of 4000 and 3900 characters, for
    // example, would start at 0, 4000 and 7900, and each start must be a line start.
    qsizetype at = 0;
    for (const QString &piece : pieces()) {
        EXPECT_TRUE(lineStarts.contains(at)) << "a piece starts at " << at << ", inside a line";
        at += piece.size();
    }
}

TEST_F(MailScreensTest, ComposeLabelsEnablingAndTheDailyLimit)
{
    // A draft whose sender is switched off: the first active alias instead.
    const MailComposeDraft draft{QStringLiteral("p3n8v1zr@relay.ostrel.app"), QStringLiteral("x@example.com"),
                                 QStringLiteral("Re: hi")};
    // Set before the model triggers the load, and one short of the limit of 50, so that a single
    // successful send reaches it.
    setOverview(bundle.email, {{"sent_today", 49}});
    MailComposeModel compose(*container, recordingPlatform(log), draft);
    ASSERT_TRUE(waitUntil([&] { return compose.chosenAlias().has_value() && overviewLoaded(); }));
    // The choice is held as the part before the @, while the draft carries the full address.
    EXPECT_EQ(compose.chosenAlias(), "k7x2q9wm");
    EXPECT_EQ(compose.to(), "x@example.com");
    EXPECT_EQ(compose.subject(), "Re: hi");
    EXPECT_EQ(compose.aliases()[2].toMap()["title"], "Newsletters · off");
    compose.choose(QStringLiteral("p3n8v1zr"));  // an inactive row does not react
    EXPECT_EQ(compose.chosenAlias(), "k7x2q9wm");
    EXPECT_EQ(compose.sendLabel(), "Send · 49/50 today");

    // The recipient note and the enabling.
    EXPECT_FALSE(compose.sendEnabled());  // no body yet
    compose.setBody(QStringLiteral("   "));
    EXPECT_FALSE(compose.sendEnabled());
    // Blank text does not count as a body, but leading line breaks before real text are allowed
    // and are sent unchanged.
    compose.setBody(QStringLiteral("\n\nHello"));
    EXPECT_TRUE(compose.sendEnabled());
    compose.setTo(QStringLiteral("x@example"));
    EXPECT_EQ(compose.toNote(), "Enter a valid email address.");
    EXPECT_FALSE(compose.sendEnabled());
    // A blank recipient gets no note, unlike an address that is typed but not valid.
    compose.setTo(QStringLiteral("  "));
    EXPECT_EQ(compose.toNote(), QString());
    compose.setTo(QStringLiteral(" friend@example.net "));
    compose.choose(QStringLiteral("travel.bookings"));

    // A refusal shows the friendly panel and keeps the fields.
    backend->addFault({{"path", "/api/me/mail/send"}, {"mode", "status"}, {"status", 451},
                       {"body", R"({"type":"about:blank","title":"Unavailable","status":451,"code":"geo"})"}, {"times", 1}});
    compose.send();
    ASSERT_TRUE(waitUntil([&] { return !compose.sending() && compose.errorView().shown(); }));
    EXPECT_EQ(compose.errorView().kind, int(ui::FriendlyErrorKind::UnavailableInCountry));
    EXPECT_EQ(compose.body(), "\n\nHello");

    compose.send();
    ASSERT_TRUE(waitUntil([&] { return compose.sent(); }));
    EXPECT_EQ(compose.sentBody(),
              "Delivered to friend@example.net from travel.bookings@relay.ostrel.app. Your real address wasn’t shared.");
    // 49 sent earlier plus this one makes 50; the refused attempt did not count.
    EXPECT_EQ(compose.sentStat(), "50/50 SENT TODAY");
    EXPECT_EQ(bodyOf(requestsTo("POST", "/api/me/mail/send").back()),
              (nlohmann::json{{"from_alias", "travel.bookings"}, {"to", "friend@example.net"}, {"subject", "Re: hi"},
                              {"body", "\n\nHello"}}));
    compose.backToMail();
    EXPECT_EQ(log->moves.back(), "pop");

    // At the limit: the note, "Limit reached", and no request.
    MailComposeModel full(*container, recordingPlatform(log), std::nullopt);
    // This model reads the same overview provider, so the 50 reached by sending is what disables
    // it; the test sets no new figure in between.
    ASSERT_TRUE(waitUntil([&] { return full.limitReached(); }));
    EXPECT_EQ(full.sendLabel(), "Limit reached");
    EXPECT_EQ(full.limitNote(), "Daily limit reached · 50/50 sent.");
    // All three fields are valid, so the limit is the one thing left that can keep sending
    // disabled.
    full.setTo(QStringLiteral("a@b.cd"));
    full.setSubject(QStringLiteral("s"));
    full.setBody(QStringLiteral("b"));
    EXPECT_FALSE(full.sendEnabled());
    // No daily limit at all counts as reached.
    setOverview(bundle.email, {{"sent_today", 0}, {"daily_send_limit", 0}});
    container->invalidate(mailOverviewProvider);
    // limitReached() is already true from 50/50, so the wait has to be on the new text.
    ASSERT_TRUE(waitUntil([&] { return overviewLoaded() && full.limitNote() == "Daily limit reached · 0/0 sent."; }));
    EXPECT_TRUE(full.limitReached());
}

TEST_F(MailScreensTest, ComposeWithoutActiveAliases)
{
    ASSERT_TRUE(aliasesLoaded());
    const auto actions = container->read(mailActionsProvider);
    // al_3 is off from the start, so switching these two off leaves no active alias.
    for (const QString &id : {QStringLiteral("al_1"), QStringLiteral("al_2")})
        waitOrThrow(actions->updateAlias(id, false));
    ASSERT_TRUE(aliasesLoaded());
    MailComposeModel compose(*container, recordingPlatform(log), std::nullopt);
    // Having only switched-off aliases is a different state from having none: the rows are still
    // listed, but none is chosen.
    EXPECT_FALSE(compose.noAliases());
    EXPECT_EQ(compose.chosenAlias(), std::nullopt);
    for (const QVariant &row : compose.aliases())
        EXPECT_TRUE(row.toMap()["title"].toString().endsWith(QStringLiteral(" · off")));
    compose.setTo(QStringLiteral("a@b.cd"));
    compose.setSubject(QStringLiteral("s"));
    compose.setBody(QStringLiteral("b"));
    EXPECT_FALSE(compose.sendEnabled());
    // Switched on again, it is chosen on the next build.
    waitOrThrow(actions->updateAlias(QStringLiteral("al_2"), true));
    ASSERT_TRUE(waitUntil([&] { return compose.chosenAlias() == QStringLiteral("travel.bookings"); }));

    auto signedOut = makeContainer(std::nullopt);
    MailComposeModel none(*signedOut, recordingPlatform(log), std::nullopt);
    // Without an account the alias list loads as an empty value and not as an error; with no
    // overview the label carries no count either.
    ASSERT_TRUE(waitUntil([&] { return signedOut->read(mailAliasesProvider).hasValue(); }));
    EXPECT_TRUE(none.noAliases());
    EXPECT_EQ(none.sendLabel(), "Send");
}

}  // namespace
