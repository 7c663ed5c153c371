/*
 * Drives the agents page offscreen against the test back end: one test goes from the list through
 * the create dialog to the token dialog, the other revokes a card by keyboard and checks where the
 * focus lands. The first SetUp builds one container and one AgentsScreens, and both tests share
 * them. Each test opens its own harness and page, takes the view model from the page's "vm"
 * property, and waits for that model's state before it looks up items by name.
 */
#include "help_test_support.h"
#include "qml_harness.h"

using namespace ostrel::help::test;
#include "features/agents/presentation/agents_screens.h"

#include <QQuickItem>
#include <QTest>

using namespace ostrel::agents;

namespace {

// The agents page with its create and token dialogs built offscreen against the test back end,
// without a single QML warning; screenshots land in screens/ of the working directory.
class AgentsPagesTest : public HelpBackendTest {
public:
    static void TearDownTestSuite()
    {
        // The engine goes first, while the screens its QML types were registered with still exist.
        // The screens go before the container they were built on, and the back end goes last.
        QmlHarness::shutdownEngine();
        screens.reset();
        shared.reset();
        HelpBackendTest::TearDownTestSuite();
    }

protected:
    void SetUp() override
    {
        HelpBackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before a container is built on a half-prepared fixture.
        if (HasFatalFailure())
            return;
        if (!shared) {
            shared = makeContainer(freshBundle());
            // The navigation is inert: push and go drop their path, canPop is false and the
            // current path stays "/agents".
            screens = std::make_unique<AgentsScreens>(
                *shared, core::PageNavigation{.push = [](const QString &) {},
                                              .pop = [] {},
                                              .canPop = [] { return false; },
                                              .go = [](const QString &) {},
                                              .currentPath = [] { return QStringLiteral("/agents"); }});
            registerAgentsQmlTypes(screens.get());
        }
    }
    static void screenshot(QmlHarness &harness, const QString &name) { EXPECT_TRUE(harness.saveScreenshot(QStringLiteral("agents_") + name)); }

    static inline std::unique_ptr<core::ProviderContainer> shared;
    static inline std::unique_ptr<AgentsScreens> screens;
};

TEST_F(AgentsPagesTest, TheListAndTheDialogs)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(agentsScreenUrl(), {}, QSize(400, 700));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = qobject_cast<AgentsScreenModel *>(page->property("vm").value<QObject *>());
    ASSERT_TRUE(vm);
    // The list loads asynchronously, so the model is polled until it holds data, and a frame is
    // awaited before the cards are looked up.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("data"); }));
    harness.waitForFrame();
    EXPECT_TRUE(findNamedItem(page, QStringLiteral("agent-card-1")));
    screenshot(harness, QStringLiteral("list"));

    QMetaObject::invokeMethod(page, "startCreate");
    // Dialogs are looked up from the window's content item, so they are found even when they are
    // not children of the page.
    QQuickItem *content = harness.window()->contentItem();
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(content, QStringLiteral("agent-create-dialog")); }));
    QTest::qWait(300);
    screenshot(harness, QStringLiteral("create"));

    // Accepting with the default cap creates the agent and shows its token once.
    auto *submit = findNamedItem(content, QStringLiteral("agent-create-submit"));
    ASSERT_TRUE(submit);
    // The name is set on the form's model rather than typed, so the test covers submitting and
    // what follows, not the text field.
    auto *form = qobject_cast<AgentCreateModel *>(
        findNamedItem(content, QStringLiteral("agent-create-dialog"))->property("form").value<QObject *>());
    ASSERT_TRUE(form);
    form->setName(QStringLiteral("Trip planner"));
    QMetaObject::invokeMethod(submit, "press");
    ASSERT_TRUE(waitUntil([&] { return findNamedItem(content, QStringLiteral("agent-token-dialog")); }));
    QTest::qWait(300);
    screenshot(harness, QStringLiteral("token"));
    QMetaObject::invokeMethod(findNamedItem(content, QStringLiteral("agent-token-copy")), "press");
    ASSERT_TRUE(waitUntil([&] { return !clipboard->held.isEmpty(); }));
    EXPECT_TRUE(clipboard->held.startsWith(QStringLiteral("oak_")));
    // Two agents to begin with and the one created here make 3, so the number depends on the list
    // the test starts from.
    ASSERT_TRUE(waitUntil([&] { return vm->agents().size() == 3; }));
    QTest::qWait(300);
    // Checked last, so that warnings raised by the dialogs count as well.
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

// A card revoked by the keyboard leaves it to the card that comes into its place, not to the top
// of the page, also while the list reloads.
TEST_F(AgentsPagesTest, ACardRevokedByTheKeyboardLeavesItToTheNextCard)
{
    QmlHarness harness;
    QQuickItem *page = harness.showPage(agentsScreenUrl(), {}, QSize(400, 700));
    ASSERT_TRUE(page) << harness.warnings().join('\n').toStdString();
    auto *vm = qobject_cast<AgentsScreenModel *>(page->property("vm").value<QObject *>());
    ASSERT_TRUE(vm);
    // Two cards are needed at least: one to revoke and one to come into its place.
    ASSERT_TRUE(waitUntil([&] { return vm->view() == QStringLiteral("data") && vm->agents().size() >= 2; }));
    harness.waitForFrame();
    // Count and ids are taken before the revoke, because positions shift afterwards: the card at
    // index 1 moves up to index 0.
    const int before = int(vm->agents().size());
    const QString first = vm->agents()[0].toMap()[QStringLiteral("id")].toString();
    const QString next = vm->agents()[1].toMap()[QStringLiteral("id")].toString();
    QQuickWindow &window = *harness.window();
    window.requestActivate();
    QStringList walked;
    ASSERT_TRUE(tabTo(window, QStringLiteral("agent-revoke-") + first, 30, &walked)) << walked.join(' ').toStdString();
    QTest::keyClick(&window, Qt::Key_Return);
    const auto focusedLabel = [&] {
        QQuickItem *item = window.activeFocusItem();
        return item ? item->property("label").toString() : QString();
    };
    // The label is compared with the model's own text, so the test does not depend on the
    // language. Focus is checked before each Tab: no key is sent if it is already there, and after
    // six the assertion below reports where it stopped.
    for (int i = 0; i < 6 && focusedLabel() != vm->texts()[QStringLiteral("revoke")].toString(); ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        harness.waitForFrame();
    }
    ASSERT_EQ(focusedLabel(), vm->texts()[QStringLiteral("revoke")].toString());
    QTest::keyClick(&window, Qt::Key_Return);
    // The smaller count alone could be seen while the list still reloads, so the view has to be
    // back at "data" too.
    ASSERT_TRUE(waitUntil([&] { return int(vm->agents().size()) == before - 1 && vm->view() == QStringLiteral("data"); }));
    harness.waitForFrame();
    harness.waitForFrame();
    QQuickItem *card = findNamedItem(page, QStringLiteral("agent-card-") + next);
    ASSERT_TRUE(card);
    QQuickItem *focused = window.activeFocusItem();
    // Focus may sit on a button inside the card, so the walk goes up through the parents. It ends
    // at the card, or at null when the focus is elsewhere or nowhere, which fails the comparison
    // below.
    while (focused && focused != card)
        focused = focused->parentItem();
    // Only for the failure message: class and object name of each item from the focused one
    // outwards.
    QStringList chain;
    for (QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem())
        chain << QString::fromLatin1(item->metaObject()->className()) + QLatin1Char(':') + item->objectName();
    EXPECT_EQ(focused, card) << chain.join(QStringLiteral(" < ")).toStdString();
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
}

}  // namespace
