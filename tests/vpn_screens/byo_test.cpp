// Own servers: the install command and its token rule, the install steps, the name rules, and
// the add and manage screens' models against the test back end (one pairing per attempt).

#include "vpn_screens_test_support.h"

#include "features/vpn/presentation/vpn_byo_screens.h"

#include <exceptions.h>

using namespace ostrel;
using namespace ostrel::vpn;
using namespace ostrel::vpn::test;

// Only the scheme, host and port of the API address go into the command. The path is replaced by
// /node.sh, whatever its depth, as the /v1/api case shows.
TEST(ByoRules, InstallCommandOnlyForASafeToken)
{
    const QUrl base(QStringLiteral("https://api.ostrel.example:8443/api"));
    EXPECT_EQ(byo::installCommand(base, QStringLiteral("enr_Ab-9.x~")),
              QStringLiteral("curl -fsSL https://api.ostrel.example:8443/node.sh | sudo bash -s -- --token enr_Ab-9.x~"));
    EXPECT_EQ(byo::installCommand(QUrl(QStringLiteral("https://api.ostrel.example/v1/api")), QStringLiteral("t")),
              QStringLiteral("curl -fsSL https://api.ostrel.example/node.sh | sudo bash -s -- --token t"));
    // The token stands unquoted in a line that runs as root, where ";" or "$(" would start a
    // command of its own. A token with other characters therefore gives no command instead of an
    // escaped one. "tok\n" catches a pattern whose end anchor also matches before a final line
    // feed, and "ä" one that takes letters beyond ASCII.
    for (const char *token : {"", "a b", "a;rm -rf /", "$(id)", "a`b`", "tok\n", "ä"})
        EXPECT_FALSE(byo::installCommand(base, QString::fromUtf8(token))) << token;

    const QDateTime now(QDate(2026, 1, 5), QTime(9, 0));
    // 90 * 60 + 30 is 5430 seconds, and the half minute is dropped. A time already past gives 0,
    // not a negative number.
    EXPECT_EQ(byo::mins(now.addSecs(90 * 60 + 30), now), 90);
    EXPECT_EQ(byo::mins(now.addSecs(-120), now), 0);
}

// Each state names the last thing the server reported. Steps before the current one are done and
// later ones pending, so "registered" gives "dcppp". Without a state nothing is current yet, and
// "key_installed" leaves nothing current.
TEST(ByoRules, InstallStepsFollowTheState)
{
    struct Row {
        std::optional<QString> state;
        const char *steps;  // p(ending), c(urrent), d(one) for steps 1 to 5
    };
    const Row rows[] = {{std::nullopt, "ppppp"},
                        {QStringLiteral("pending"), "cpppp"},
                        {QStringLiteral("registered"), "dcppp"},
                        {QStringLiteral("config_pulled"), "ddcpp"},
                        {QStringLiteral("device_paired"), "dddcp"},
                        {QStringLiteral("key_installed"), "ddddd"}};
    for (const Row &row : rows) {
        QString got;
        // Steps count from 1. The three state words start with different letters, so the first
        // letter is enough to compare a whole row as one string.
        for (int step = 1; step <= 5; ++step)
            got += byo::stepState(step, row.state).at(0);
        EXPECT_EQ(got, QString::fromLatin1(row.steps)) << row.state.value_or(QStringLiteral("none")).toStdString();
    }
}

TEST(ByoRules, NamesCountCodePointsAndRefuseControls)
{
    using byo::ByoNameProblem;
    // A no-break space and an ideographic space count as blank, so a name that looks empty is
    // refused as empty.
    EXPECT_EQ(byo::byoNameProblem(QStringLiteral("\u00a0 \u3000")), ByoNameProblem::empty);
    EXPECT_EQ(byo::byoNameProblem(QString(33, u'a')), ByoNameProblem::tooLong);
    EXPECT_FALSE(byo::byoNameProblem(QString(32, u'a')));
    // 32 emoji are 64 UTF-16 units but 32 code points.
    QString emoji;
    for (int i = 0; i < 32; ++i)
        emoji += QStringLiteral("\U0001F680");
    EXPECT_FALSE(byo::byoNameProblem(emoji));
    EXPECT_EQ(byo::byoNameProblem(QStringLiteral("a\u0007b")), ByoNameProblem::badChars);
    // U+0085 is a control character above the ASCII range, so a check for codes below 0x20 would
    // miss it. It stands inside the name, where trimming does not reach.
    EXPECT_EQ(byo::byoNameProblem(QStringLiteral("a\u0085b")), ByoNameProblem::badChars);
    // U+FEFF is not a space to QString::trimmed(), which is why the name rules have their own
    // trimming.
    EXPECT_EQ(byo::trimUnicode(QStringLiteral("\ufeff Home \u2029")), QStringLiteral("Home"));
    EXPECT_EQ(byo::byoNameProblemText(ByoNameProblem::tooLong), "Use 32 characters or fewer.");

    api::ByoVpnServer server;
    // Being online is looked at first. The configuration then decides between "Setting up" and
    // "Online".
    EXPECT_EQ(byo::byoStatusLabel(server), "Offline");
    server.online = true;
    EXPECT_EQ(byo::byoStatusLabel(server), "Setting up");
    server.hasConfig = true;
    EXPECT_EQ(byo::byoStatusLabel(server), "Online");
}

namespace {

class ByoScreensTest : public VpnScreensTest {
protected:
    // Sets the state that the back end will report for a server, and the model sees it at its next
    // poll. Call signIn first, because the user id is read from the session bundle. The assertion
    // at the end leaves only this helper, not the test that called it.
    void setInstall(const QString &nodeId, const char *state, bool online = false, bool hasConfig = false)
    {
        const QString user = container->read(auth::magicLinkSessionProvider)->bundle()->userId;
        const nlohmann::json body{{"user_id", user.toStdString()}, {"install_state", state}, {"online", online}, {"has_config", hasConfig}};
        const auto reply = backend->call("POST", QStringLiteral("/__control/vpn/byo-servers/") + nodeId,
                                         QByteArray::fromStdString(body.dump()), {{"content-type", "application/json"}});
        ASSERT_EQ(reply.status, 200);
    }
    // Counts the pairing requests made so far in the test, so a repeated pairing shows as 2.
    int pairings() const { return int(requestsTo("/api/vpn/wireguard/peers").size()); }
};

}  // namespace

// Follows one attempt from an empty name to the installed server. Time is the test clock's, so
// each poll needs an advance of 4000 ms, and the state must be set before it.
TEST_F(ByoScreensTest, AddGeneratesPollsAndPairsOncePerAttempt)
{
    signIn("byo");
    VpnByoAddModel model(*container, navigation());
    model.setName(QStringLiteral("   "));
    model.generate();
    EXPECT_EQ(model.formError(), "Give the node a name first.");
    // A blank name is stopped in the model, before any request is sent.
    EXPECT_TRUE(requestsTo("/api/vpn/byo-servers").empty());

    model.setName(QStringLiteral("  Attic box "));
    model.generate();
    ASSERT_TRUE(settleUntil([&] { return !model.generating(); }));
    ASSERT_FALSE(model.command().isEmpty()) << model.formError().toStdString();
    EXPECT_TRUE(model.command().startsWith(QStringLiteral("curl -fsSL ") + backend->origin().toString() + QStringLiteral("/node.sh")));
    EXPECT_EQ(bodyOf(requestsTo("/api/vpn/byo-servers").front())["name"], "Attic box");
    ASSERT_TRUE(model.nodeId());
    const QString nodeId = *model.nodeId();
    // The first state arrives without moving the clock, so the first poll does not wait for the
    // interval.
    ASSERT_TRUE(settleUntil([&] { return model.installState() == QStringLiteral("pending"); }));
    EXPECT_EQ(model.progressHeader(), "WAITING TO PROVISION");
    EXPECT_EQ(model.bottomLabel(), "I've run the script");

    setInstall(nodeId, "config_pulled");
    clock->advance(4000);
    ASSERT_TRUE(settleUntil([&] { return model.installState() == QStringLiteral("config_pulled"); }));
    ASSERT_TRUE(settleUntil([&] { return pairings() == 1; }));
    clock->advance(4000);  // still config_pulled: no second pairing in this attempt
    // The condition is never true, so this just runs the event loop for a while and gives an
    // unwanted second pairing the time to show up.
    settleUntil([] { return false; }, 300);
    EXPECT_EQ(pairings(), 1);

    setInstall(nodeId, "key_installed", true, true);
    clock->advance(4000);
    ASSERT_TRUE(settleUntil([&] { return model.installState() == QStringLiteral("key_installed"); }));
    EXPECT_TRUE(model.progressDone());
    EXPECT_EQ(model.progressHeader(), "PROVISIONED");
    EXPECT_EQ(model.bottomLabel(), "Done \u00b7 Go to My servers");
    const int polls = int(requestsTo(("/api/vpn/byo-servers/" + nodeId).toStdString()).size());
    // Two poll intervals, so polling that went on would raise the count.
    clock->advance(8000);  // no more polls once installed
    EXPECT_EQ(int(requestsTo(("/api/vpn/byo-servers/" + nodeId).toStdString()).size()), polls);
    model.bottomAction();
    EXPECT_EQ(visited, QStringList{QStringLiteral("go /vpn/locations")});

    // The copy confirmation lasts 1.6 s from the first press.
    model.copy();
    // The first press is at 0 and the second at 1000 ms. At 1600 ms the mark must be gone; had the
    // second press restarted the time, it would last until 2600 ms.
    clock->advance(1000);
    model.copy();
    clock->advance(600);
    EXPECT_FALSE(model.copied());
}

TEST_F(ByoScreensTest, ManageRenamesTheChosenServerAndDeletes)
{
    signIn("manage");
    VpnByoManageModel model(*container, navigation(), QStringLiteral("byo-1"));
    ASSERT_TRUE(settleUntil([&] { return model.view() == QStringLiteral("body"); }));
    EXPECT_EQ(model.name(), "Home server");
    // "Home server" has 11 characters with its blank, out of the 32 allowed.
    EXPECT_EQ(model.count(), "11/32");
    EXPECT_FALSE(model.canSave());  // unchanged
    model.setName(QString(33, u'x'));
    EXPECT_EQ(model.nameError(), "Use 32 characters or fewer.");
    EXPECT_TRUE(model.countOver());
    EXPECT_FALSE(model.canSave());

    // The chosen own server takes the new name.
    const QString link = QStringLiteral("vless://u@203.0.113.10:443#Home");
    VpnNode node = VpnNode::fromParsedVpnUri(parseVpnUri(link));
    container->set(activeSublinkServerProvider, std::optional<VpnNode>(node));
    // The selection ties the active node to the server byo-1. This is the link by which a rename
    // of that server also reaches the node being used.
    container->set(activeByoSelectionProvider, std::optional<ActiveByoSelection>(ActiveByoSelection{QStringLiteral("byo-1"), link}));
    model.setName(QStringLiteral(" Basement "));
    ASSERT_TRUE(model.canSave());
    model.save();
    // Waits for the name as well as for the end of the request, since the name shown comes from
    // the trimmed, saved value.
    ASSERT_TRUE(settleUntil([&] { return !model.busy() && model.name() == QStringLiteral("Basement"); }));
    EXPECT_EQ(container->read(activeSublinkServerProvider)->remark, QStringLiteral("Basement"));
    EXPECT_EQ(model.details().last().toMap()["value"], "Online");

    model.askDelete();
    EXPECT_TRUE(model.confirming());
    model.confirmDelete();
    ASSERT_TRUE(settleUntil([&] { return visited.contains(QStringLiteral("go /vpn/locations")); }));
    // Deleting the chosen server must clear both the selection and the active node, or a later
    // connect would dial a server that no longer exists.
    EXPECT_FALSE(container->read(activeByoSelectionProvider));
    EXPECT_FALSE(container->read(activeSublinkServerProvider));
    ASSERT_TRUE(settleUntil([&] { return model.view() == QStringLiteral("gone"); }));
}
