/*
 * Checks toasts from the plain functions up to the queue that shows them. The first tests pin how
 * a kind and a label become colours, icons and action text, and how far above the page's bottom a
 * toast sits. The fixture tests drive a messenger on a fake timer source, so time passes when a
 * test calls advance, and the signal for a closed toast is collected in a list. The last tests
 * cover callers that have no messenger or window to show on.
 */
#include "qt_print.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include "fake_timers.h"

#include <gtest/gtest.h>

using namespace ostrel::ui;
using namespace std::chrono_literals;

namespace {

TEST(ToastLook, KindsAndActions)
{
    const auto &light = OstrelTokens::light();
    const auto &dark = OstrelTokens::dark();
    EXPECT_EQ(ostrelToastLook(OstrelToastKind::Info, light, {}, false).barColor, QColor::fromRgba(0xFFFF4200));
    EXPECT_FALSE(ostrelToastLook(OstrelToastKind::Info, light, {}, false).icon.has_value());
    EXPECT_EQ(ostrelToastLook(OstrelToastKind::Success, dark, {}, false).icon, OstrelIconName::Check);
    EXPECT_EQ(ostrelToastLook(OstrelToastKind::Success, dark, {}, false).barColor, QColor::fromRgba(0xFF5FE3C9));
    EXPECT_EQ(ostrelToastLook(OstrelToastKind::Error, light, {}, false).icon, OstrelIconName::X);
    EXPECT_EQ(ostrelToastLook(OstrelToastKind::Error, light, {}, false).barColor, QColor::fromRgba(0xFFD9364B));

    // label and onAction go in; the other three fields are what must come out.
    struct Case {
        const char *label;
        bool onAction;
        bool hasAction;
        bool stacked;
        const char *text;
    };
    // An action needs both a label and a handler: "Undo" without a handler keeps its text but has
    // no action. Twelve characters are not stacked and thirteen are. The last label keeps its
    // letter case, where the others are uppercased.
    const Case cases[] = {
        {"", true, false, false, ""},
        {"Undo", false, false, false, "UNDO"},
        {"Undo", true, true, false, "UNDO"},
        {"twelve chars", true, true, false, "TWELVE CHARS"},
        {"thirteen char", true, true, true, "THIRTEEN CHAR"},
        {"ostrel.example/help", true, true, true, "ostrel.example/help"},
    };
    for (const Case &c : cases) {
        const auto look = ostrelToastLook(OstrelToastKind::Info, light, QString::fromUtf8(c.label), c.onAction);
        EXPECT_EQ(look.hasAction, c.hasAction) << c.label;
        EXPECT_EQ(look.actionStacked, c.stacked) << c.label;
        EXPECT_EQ(look.actionText, QString::fromUtf8(c.text)) << c.label;
    }
    EXPECT_EQ(toString(OstrelToastKind::Success), QStringLiteral("OstrelToastKind.success"));
}

TEST(ToastMargin, ClearanceOfBars)
{
    EXPECT_EQ(toastBottomMarginFor({}), 12);
    EXPECT_EQ(toastBottomMarginFor({std::nullopt}), 12);
    // The margin is the bar's clearance plus 8, so 64 gives 72; without a bar it is 12. In the
    // next line the 40 and the missing value do not change the 72.
    EXPECT_EQ(toastBottomMarginFor({64.0}), 72);
    EXPECT_EQ(toastBottomMarginFor({40.0, std::nullopt, 64.0}), 72);
    // The top of a bar 64 px above the page's bottom; with the keyboard open, measured from it.
    EXPECT_EQ(toastClearance(800, 0, 0, 736), 64);
    // The keyboard's 300 takes the place of the 34 and is not added to it: 800 - 300 - 436 = 64.
    // Without a keyboard the 34 counts: 800 - 34 - 702 = 64.
    EXPECT_EQ(toastClearance(800, 300, 34, 436), 64);
    EXPECT_EQ(toastClearance(800, 0, 34, 702), 64);
    // At or below the usable bottom: ignored.
    EXPECT_FALSE(toastClearance(800, 0, 0, 800).has_value());
    // The keyboard puts the usable bottom at 500, so a bar whose top is at 600 lies below it.
    EXPECT_FALSE(toastClearance(800, 300, 0, 600).has_value());
}

struct MessengerFixture : ::testing::Test {
    // Declared before the messenger, so it is destroyed after the messenger that was given it.
    FakeTimers timers;
    OstrelToastMessenger messenger;
    std::vector<std::pair<int, OstrelToastMessenger::CloseReason>> closed;

    MessengerFixture()
    {
        messenger.setTimerSource(timers);
        // The connection names no receiver object, so the lambda runs directly during the signal
        // and the list is up to date once the emitting call returns.
        QObject::connect(&messenger, &OstrelToastMessenger::closed, [this](int id, OstrelToastMessenger::CloseReason r) {
            closed.emplace_back(id, r);
        });
    }
};

TEST_F(MessengerFixture, OneAtATimeInQueueOrderEachForItsDuration)
{
    const int first = messenger.showOstrelToast(QStringLiteral("Saved"));
    const int second = messenger.showOstrelToast(QStringLiteral("Copied"), OstrelToastKind::Success, {}, {}, 1s);
    EXPECT_EQ(messenger.currentId(), first);
    // The toast on screen is not counted as queued.
    EXPECT_EQ(messenger.queued(), 1u);
    EXPECT_EQ(messenger.bottomMargin(), 12);  // no bar on screen
    // The default duration is 4 s: at 3999 ms the first toast is still up, and one more
    // millisecond brings the second. Its own 1 s starts then, not when it was queued.
    timers.advance(3999ms);
    EXPECT_EQ(messenger.currentId(), first);
    timers.advance(1ms);
    EXPECT_EQ(messenger.currentId(), second);
    EXPECT_EQ(messenger.kind(), OstrelToastKind::Success);
    timers.advance(1s);
    EXPECT_FALSE(messenger.showing());
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0], std::make_pair(first, OstrelToastMessenger::CloseReason::Timeout));
}

TEST_F(MessengerFixture, ActionRunsThenHidesAndStillClosesByItself)
{
    int ran = 0;
    messenger.showOstrelToast(QStringLiteral("Removed"), OstrelToastKind::Info, QStringLiteral("Undo"), [&] { ++ran; });
    EXPECT_TRUE(messenger.hasAction());
    messenger.runAction();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(messenger.showing());
    EXPECT_EQ(closed.back().second, OstrelToastMessenger::CloseReason::Action);

    messenger.showOstrelToast(QStringLiteral("Removed"), OstrelToastKind::Info, QStringLiteral("Undo"), [&] { ++ran; });
    // Timing out closes the toast without running its action, so ran stays at 1.
    timers.advance(4s);
    EXPECT_FALSE(messenger.showing());  // an action does not keep it open
    EXPECT_EQ(ran, 1);

    // A label without an action shows no action.
    messenger.showOstrelToast(QStringLiteral("Removed"), OstrelToastKind::Info, QStringLiteral("Undo"));
    EXPECT_FALSE(messenger.hasAction());
    // With no action to run, the call leaves the toast on screen.
    messenger.runAction();
    EXPECT_TRUE(messenger.showing());
}

TEST_F(MessengerFixture, HidingShowsTheNext)
{
    messenger.showOstrelToast(QStringLiteral("a"));
    messenger.showOstrelToast(QStringLiteral("b"));
    // The next toast appears within this call, as no time is advanced before the message is read.
    messenger.hideCurrent();
    EXPECT_EQ(messenger.message(), QStringLiteral("b"));
    timers.advance(4s);
    EXPECT_FALSE(messenger.showing());
}

TEST(ToastContext, WithoutAMessengerNothingIsShown)
{
    EXPECT_EQ(showOstrelToast(nullptr, QStringLiteral("x")), -1);
}

TEST(ToastContext, KindsByNameAndANamedToasterWithoutAWindow)
{
    // Names are matched with their case: "Success" is not known and falls back to Info.
    const std::pair<const char *, OstrelToastKind> cases[] = {
        {"success", OstrelToastKind::Success}, {"error", OstrelToastKind::Error}, {"info", OstrelToastKind::Info},
        {"", OstrelToastKind::Info},           {"Success", OstrelToastKind::Info},
    };
    for (const auto &[name, kind] : cases)
        EXPECT_EQ(ostrelToastKindNamed(QString::fromLatin1(name)), kind) << name;
    // No item, or an item in no window: the toast goes nowhere.
    QObject plain;
    QQuickItem loose;
    // A callable comes back even for null. These calls have no expectation of their own; they pass
    // by returning without a crash or an exception.
    ostrelNamedToaster(nullptr)(QStringLiteral("x"), QStringLiteral("error"));
    ostrelNamedToaster(&plain)(QStringLiteral("x"), QStringLiteral("error"));
    ostrelNamedToaster(&loose)(QStringLiteral("x"), QStringLiteral("success"));
}

}  // namespace
