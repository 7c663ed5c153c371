/*
 * Checks the rules behind the controls as plain functions: variant, size, tone, theme and state go
 * in, and colours, sizes, texts and focus steps come out, with no window involved. Expected
 * colours are either literal ARGB values, which pin the exact shade, or fields of the theme
 * tokens, which pin only where the colour comes from. A change to a token therefore leaves the
 * second kind passing. The keyboard tests cover the keys that act and those that move the focus.
 */
#include "qt_print.h"
#include "ui/ostrel/shell/ostrel_tab.h"
#include "ui/ostrel/widgets/ostrel_controls.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <gtest/gtest.h>

using namespace ostrel::ui;

namespace {

// Keeps the alpha in the top byte, so 0x14FF4200 has alpha 20 of 255. Building a QColor straight
// from the number would ignore that byte and make it opaque.
QColor argb(QRgb v) { return QColor::fromRgba(v); }

TEST(Button, VariantTable)
{
    const auto &light = OstrelTokens::light();
    const auto &dark = OstrelTokens::dark();
    // Size and tone are held fixed, so the rows below differ only by variant and theme.
    const auto look = [](OstrelBtnVariant v, const OstrelTokens &t) { return ostrelBtnLook(v, OstrelBtnSize::Lg, OstrelTone::Technical, t, "Go"); };
    EXPECT_EQ(look(OstrelBtnVariant::Primary, light).fill, argb(0xFFFF4200));
    // Alpha 0 stands for no border, whatever the other components hold.
    EXPECT_EQ(look(OstrelBtnVariant::Primary, light).border.alpha(), 0);
    EXPECT_EQ(look(OstrelBtnVariant::Primary, light).label, argb(0xFFFFFFFF));
    EXPECT_EQ(look(OstrelBtnVariant::Secondary, dark).fill, argb(dark.surface));
    EXPECT_EQ(look(OstrelBtnVariant::Secondary, dark).border, argb(dark.hairline));
    EXPECT_EQ(look(OstrelBtnVariant::Ghost, light).fill.alpha(), 0);
    EXPECT_EQ(look(OstrelBtnVariant::Outline, light).border, argb(0xFFFF4200));
    EXPECT_EQ(look(OstrelBtnVariant::Danger, dark).label, argb(0xFFFF4E6B));
    // The tonal fill is stronger on dark, alpha 0x24 (36) against 0x14 (20) on light, while the
    // border has 0x4D (77) on both.
    EXPECT_EQ(look(OstrelBtnVariant::Tonal, dark).fill, argb(0x24FF4200));
    EXPECT_EQ(look(OstrelBtnVariant::Tonal, light).fill, argb(0x14FF4200));
    EXPECT_EQ(look(OstrelBtnVariant::Tonal, light).border, argb(0x4DFF4200));
    EXPECT_EQ(look(OstrelBtnVariant::Tonal, dark).border, argb(0x4DFF4200));
    EXPECT_EQ(look(OstrelBtnVariant::ApplePay, light).fill, argb(0xFF000000));
    EXPECT_EQ(look(OstrelBtnVariant::ApplePay, light).border, argb(light.hairline));
}

TEST(Button, SizesToneAndState)
{
    const auto &t = OstrelTokens::light();
    EXPECT_EQ(ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Lg, OstrelTone::Technical, t, "x").height, 50);
    EXPECT_EQ(ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Lg, OstrelTone::Technical, t, "x").labelSize, 14);
    EXPECT_EQ(ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Md, OstrelTone::Technical, t, "x").height, 42);
    EXPECT_EQ(ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Sm, OstrelTone::Technical, t, "x").height, 36);
    EXPECT_EQ(ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Sm, OstrelTone::Technical, t, "x").labelSize, 13);
    // The tone changes the text itself, not just its style: Bold puts it in upper case and spaces
    // it wider, Technical keeps it as given and sets it tighter.
    const auto bold = ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Lg, OstrelTone::Bold, t, "Connect");
    EXPECT_EQ(bold.text, QStringLiteral("CONNECT"));
    EXPECT_EQ(bold.letter, 0.06);
    const auto technical = ostrelBtnLook(OstrelBtnVariant::Primary, OstrelBtnSize::Lg, OstrelTone::Technical, t, "Connect");
    EXPECT_EQ(technical.text, QStringLiteral("Connect"));
    EXPECT_EQ(technical.letter, -0.01);
    // Without an action it is disabled and never shows the pressed scale.
    EXPECT_FALSE(ostrelBtnEnabled(false, false));
    // The second flag disables the button even when the first is set.
    EXPECT_FALSE(ostrelBtnEnabled(true, true));
    EXPECT_TRUE(ostrelBtnEnabled(true, false));
    EXPECT_EQ(ostrelBtnScale(true, false), 1);
    EXPECT_EQ(ostrelBtnScale(true, true), 0.98);
}

TEST(InputAndToggle, Rules)
{
    // The first flag overrides the line count: four lines asked for still give one, and the field
    // is not multiline.
    EXPECT_EQ(ostrelInputLines(true, 4), 1);
    EXPECT_FALSE(ostrelInputMultiline(true, 4));
    EXPECT_TRUE(ostrelInputMultiline(false, 4));
    EXPECT_FALSE(ostrelInputMultiline(false, 1));
    const auto &t = OstrelTokens::dark();
    EXPECT_EQ(ostrelToggleTrack(true, true, t), argb(t.ok));
    EXPECT_EQ(ostrelToggleTrack(false, true, t), argb(t.surface2));
    // Here the toggle is on but disabled, and the disabled colour replaces the one for on.
    EXPECT_EQ(ostrelToggleTrack(true, false, t), argb(t.ink30));
    // Alpha 0xB3 is 179 of 255, so the disabled knob is white at about 70 percent.
    EXPECT_EQ(ostrelToggleKnob(false), argb(0xB3FFFFFF));
}

TEST(Dialog, ActionVariantsAndGaps)
{
    EXPECT_EQ(dialogActionVariant(false, false), OstrelBtnVariant::Ghost);
    EXPECT_EQ(dialogActionVariant(true, false), OstrelBtnVariant::Primary);
    // The second flag turns a primary action into the dangerous one.
    EXPECT_EQ(dialogActionVariant(true, true), OstrelBtnVariant::Danger);
    // The first flag is the title and the last the actions. With nothing between them, the 20
    // before the actions is the whole distance; if the title added its own 10, the gap would grow
    // to 30.
    const DialogGaps titleAndActions = dialogGaps(true, false, false, true);
    EXPECT_EQ(titleAndActions.afterTitle, 0);
    EXPECT_EQ(titleAndActions.beforeActions, 20);
    EXPECT_EQ(dialogGaps(true, false, true, false).afterTitle, 10);
    // No actions, so no space is kept for them at the bottom.
    EXPECT_EQ(dialogGaps(true, false, true, false).beforeActions, 0);
    EXPECT_EQ(dialogGaps(false, true, true, false).afterMessage, 12);
}

TEST(TabBar, VisibleTabsAndAccessibleNames)
{
    // The argument lists the tabs to hide, and the rest keep their order: five less three leaves
    // two.
    EXPECT_EQ(visibleTabs({OstrelTab::Vpn, OstrelTab::Esim, OstrelTab::Call}),
              (std::vector<OstrelTab>{OstrelTab::Affiliate, OstrelTab::Settings}));
    EXPECT_EQ(visibleTabs({}).size(), 5u);
    EXPECT_EQ(tabAccessibleName(OstrelTab::Call, true), QStringLiteral("Call tab, new"));
    EXPECT_EQ(tabAccessibleName(OstrelTab::Settings, false), QStringLiteral("Settings tab"));
    OstrelTabs tabs;
    EXPECT_EQ(tabs.caption(OstrelTab::Esim), QStringLiteral("ESIM"));
    // The icon's name differs from the tab's, so it cannot be derived from the tab.
    EXPECT_EQ(tabs.icon(OstrelTab::Affiliate), OstrelIconName::Invite);
}

// Return, Enter and Space act; the arrows up and down move the focus; nothing else does either.
TEST(Keyboard, WhichKeysActAndWhichMoveTheFocus)
{
    const struct {
        int key;
        bool acts;
        // 1 moves to the next control, -1 to the previous one, and 0 leaves the focus where it is.
        int step;
    } cases[] = {
        {Qt::Key_Return, true, 0}, {Qt::Key_Enter, true, 0}, {Qt::Key_Space, true, 0},
        {Qt::Key_Down, false, 1},  {Qt::Key_Up, false, -1},  {Qt::Key_Left, false, 0},
        {Qt::Key_Tab, false, 0},   {Qt::Key_Escape, false, 0}, {Qt::Key_A, false, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ostrelActivationKey(c.key), c.acts) << c.key;
        EXPECT_EQ(ostrelFocusStep(c.key), c.step) << c.key;
    }
    // Along a row, Left and Right only, in reading order.
    const struct {
        int key;
        // Set for a right-to-left layout, where the next item lies to the left: Right gives 1
        // normally and -1 when mirrored.
        bool mirrored;
        int step;
    } along[] = {
        {Qt::Key_Right, false, 1}, {Qt::Key_Left, false, -1}, {Qt::Key_Right, true, -1},
        {Qt::Key_Left, true, 1},   {Qt::Key_Down, false, 0},  {Qt::Key_Tab, true, 0},
    };
    for (const auto &c : along)
        EXPECT_EQ(ostrelRowStep(c.key, c.mirrored), c.step) << c.key << " " << c.mirrored;
}

}  // namespace
