// The multi-look button: weighted picks, refresh steps, looks by state,
// the hit test, sounds and the system-style hotkey label.
#include "ControlTestSupport.h"

#include "support/TestSupport.h"

#include "core/RandomTable.h"
#include "gui/BMAnimationSetControl.h"
#include "gui/BMHotkeyLabel.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Builds buttons from small arrays of looks and finds out which look comes up by drawing into a
// recorder. Within a test the looks have different colours, so the colour of the first recorded
// sprite tells which look or animation frame was shown. A button takes four pairs of count and
// array, for its normal, highlight, pressed and disabled sets, and a count of 0 leaves a set out.
// The tests change its state with mouse calls, Refresh or fixed picks and then draw again.
class AnimationSetTest : public ControlTest {
protected:
    uint16_t Drawn(CBMControl& control, int state = kDrawNormal)
    {
        SpriteRecorder recorder;
        int depth = 0;
        control.Draw(&recorder, 0, 0, &depth, state, 0);
        // 0 stands for "nothing drawn", so no look in these tests may have colour 0.
        return recorder.draws.empty() ? 0 : ColourOf(recorder.draws[0].sprite);
    }
    TBMLookSource Image(uint16_t colour, int weight = 1, bool hole = false)
    {
        // The image is 8 by 8, so (2, 2) lies on it and (50, 2) does not. With hole set, the hit
        // test fails at (0, 0) but still succeeds at (1, 0).
        return {kLookImage, AddImage(8, 8, colour, hole), kImages, weight};
    }
};

} // namespace

TEST_F(AnimationSetTest, WithoutNormalAndHighlightSetsTheProgramStops)
{
    const TBMLookSource pressed[] = {Image(0x0101)};
    // The error comes from the constructor, so the button has to be built inside the function that
    // CatchFatal runs. A pressed set does not make up for missing normal and highlight sets.
    const FatalResult fatal = CatchFatal([&] {
        CBMAnimationSetControl button(0, nullptr, 0, nullptr, 1, pressed, 0, nullptr);
    });
    EXPECT_TRUE(fatal.raised);
    EXPECT_EQ(fatal.text, "Illegal CBMAnimationSetControl");
}

TEST_F(AnimationSetTest, FixedPicksChooseByCumulativeWeight)
{
    const TBMLookSource normal[] = {Image(0x0A00, 3), Image(0x0B00, 1)};
    CBMAnimationSetControl button(2, normal, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(button.TotalWeight(kLookNormal), 4);
    // An entry is chosen while the pick is not above the running sum of weights. With weights 3
    // and 1 the sums are 3 and 4, so picks 0 to 3 give entry 0 and pick 4 gives entry 1. 99,
    // beyond the total, still gives the last entry.
    struct Case {
        int pick, entry;
    } cases[] = {{0, 0}, {3, 0}, {4, 1}, {-7, -2}, {99, 1}};
    for (const Case& c : cases) {
        button.SetFixedPicks(c.pick, -1, -1, -1);
        if (c.entry == -2)
            continue; // clamped to -1: random
        EXPECT_EQ(button.PickWeightedEntry(kLookNormal), c.entry) << c.pick;
    }
    EXPECT_EQ(button.PickWeightedEntry(kLookPressed), -1) << "an empty set";
}

TEST_F(AnimationSetTest, HugeWeightsStopAtTheIntRange)
{
    // Two weights of two billion: the total stops short of overflowing, and
    // the largest fixed pick still reaches the second entry.
    const TBMLookSource normal[] = {Image(0x0A00, 2000000000), Image(0x0B00, 2000000000)};
    // The true sum, 4000000000, does not fit an int, so the total is held at 2147483646, one below
    // the largest int. That is still above the first sum of 2000000000, which is why the second
    // entry stays reachable.
    CBMAnimationSetControl button(2, normal, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(button.TotalWeight(kLookNormal), 2147483646);
    button.SetFixedPicks(2147483646, -1, -1, -1);
    EXPECT_EQ(button.PickWeightedEntry(kLookNormal), 1);
    button.SetFixedPicks(-1, -1, -1, -1);
    EXPECT_EQ(button.PickWeightedEntry(kLookNormal), 0) << "random values stay in the first two billion";
}

TEST_F(AnimationSetTest, RandomPicksFollowTheWeights)
{
    const TBMLookSource normal[] = {Image(0x0A00, 3), Image(0x0B00, 1)};
    CBMAnimationSetControl button(2, normal, 0, nullptr, 0, nullptr, 0, nullptr);
    // A fixed seed gives the same 2000 picks on every run, so the tolerance below cannot fail by
    // chance.
    SeedRand(7);
    int first = 0;
    const int picks = 2000;
    for (int i = 0; i < picks; ++i)
        first += button.PickWeightedEntry(kLookNormal) == 0;
    // Five values are possible, 0 to 4, and four of them fall to the first entry. That makes its
    // share 4/5, not the 3/4 that the weights 3 and 1 suggest.
    EXPECT_NEAR(double(first) / picks, 0.8, 0.05) << "values 0 to 3 of 0 to 4";
}

TEST_F(AnimationSetTest, ImageSetsPickAgainOnEveryRefresh)
{
    const TBMLookSource one[] = {Image(0x0C00)};
    CBMAnimationSetControl button(1, one, 0, nullptr, 0, nullptr, 0, nullptr);
    for (int i = 0; i < 3; ++i) {
        // An image has no run to wait for, so each refresh picks anew and answers 1, even when the
        // set's single entry comes up again.
        EXPECT_EQ(button.Refresh(), 1);
        EXPECT_EQ(Drawn(button), 0x0C00);
    }
    const TBMLookSource highlight[] = {Image(0x0D00)};
    CBMAnimationSetControl onlyHighlight(0, nullptr, 1, highlight, 0, nullptr, 0, nullptr);
    EXPECT_EQ(onlyHighlight.Refresh(), 0) << "only the normal set reports a change";
}

TEST_F(AnimationSetTest, AnimationSetsPickAgainWhenTheAnimationHasRunThrough)
{
    const TBMLookSource normal[] = {{kLookAnimation, AddAnimation(8, 4, 4, 0x0E00), kAnimations, 1}};
    CBMAnimationSetControl button(1, normal, 0, nullptr, 0, nullptr, 0, nullptr);
    // The animation has 8 frames, coloured 0x0E00 to 0x0E07. Seven refreshes step through frames 1
    // to 7 and answer 0; the eighth wraps the counter to 0, picks again and answers 1.
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(button.Refresh(), 0) << i;
        EXPECT_EQ(button.FrameCounter(kLookNormal), i);
        EXPECT_EQ(Drawn(button), 0x0E00 + i);
    }
    EXPECT_EQ(button.Refresh(), 1);
    EXPECT_EQ(button.FrameCounter(kLookNormal), 0);
    EXPECT_EQ(button.CurrentEntry(kLookNormal), 0);
}

TEST_F(AnimationSetTest, LooksByState)
{
    const TBMLookSource n[] = {Image(0x0100)}, h[] = {Image(0x0200)}, p[] = {Image(0x0300)}, d[] = {Image(0x0400)};
    // A missing disabled set falls back to the pressed look, and without that to the normal one.
    // The last row has a highlight set too, which is passed over.
    struct Case {
        const char* name;
        bool withHighlight, withPressed, withDisabled;
        bool hover, press;
        int state;
        uint16_t colour;
    } cases[] = {
        {"normal", true, true, true, false, false, 0, 0x0100},
        {"hovered", true, true, true, true, false, 0, 0x0200},
        {"held", true, true, true, true, true, 0, 0x0300},
        {"disabled", true, true, true, false, false, 2, 0x0400},
        {"disabled without a disabled set", true, true, false, false, false, 2, 0x0300},
        {"disabled with neither", true, false, false, false, false, 2, 0x0100},
    };
    for (const Case& c : cases) {
        CBMAnimationSetControl button(1, n, c.withHighlight, h, c.withPressed, p, c.withDisabled, d);
        // Hover comes before the press, as with a real pointer; the "held" row needs both.
        if (c.hover)
            button.MouseMove(2, 2);
        if (c.press)
            button.MouseDown(0, 2, 2);
        EXPECT_EQ(Drawn(button, c.state), c.colour) << c.name;
    }
}

TEST_F(AnimationSetTest, HighlightOnlyButtonsAreHitOnTheirFirstHighlightEntry)
{
    const TBMLookSource highlight[] = {Image(0x0200, 1, true), Image(0x0201, 5)};
    CBMAnimationSetControl button(0, nullptr, 2, highlight, 0, nullptr, 0, nullptr);
    // Without a normal set there is nothing to show until the pointer is over the button.
    EXPECT_EQ(Drawn(button), 0);
    EXPECT_EQ(button.HitTest(0, 0), 0) << "the first entry's hole, whatever is shown";
    EXPECT_EQ(button.HitTest(1, 0), 1);
    EXPECT_EQ(button.MouseMove(1, 0), 0);
    // Either entry may have been picked, so the test asks just for some look, not for a certain
    // colour.
    EXPECT_NE(Drawn(button), 0);
    // A hot area replaces the image test: the hole at (0, 0) now counts as a hit, and x = 10 is
    // already outside a width of 10.
    button.SetHotArea(10, 10, 0, 0);
    EXPECT_EQ(button.HitTest(0, 0), 1);
    EXPECT_EQ(button.HitTest(10, 5), 0);
}

TEST_F(AnimationSetTest, SoundsAndHover)
{
    g_SoundManager->DefineSound(4, 4, 4);
    g_SoundManager->DefineSound(4, 4, 5);
    const TBMLookSource n[] = {Image(0x0100)};
    CBMAnimationSetControl button(1, n, 0, nullptr, 0, nullptr, 0, nullptr);
    button.SetHighlightSound(4, 4, 4, 1);
    button.SetClickSound(4, 4, 5, 2);
    button.SetTooltipText("many");
    EXPECT_EQ(button.MouseMove(1, 1), 0);
    // A second move within the button must not play the highlight sound again, so one sound is
    // expected after both moves.
    EXPECT_EQ(button.MouseMove(2, 2), 0);
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "many");
    EXPECT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(button.MouseDown(0, 2, 2), 0);
    EXPECT_EQ(button.MouseMove(50, 2), -1);
    EXPECT_TRUE(button.IsPressed(0)) << "moving out keeps the press";
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    EXPECT_EQ(button.MouseUp(0, 50, 2), -1);
    // There was no second MouseDown, so this release is answered by the first press, which has
    // outlasted the release outside.
    EXPECT_EQ(button.MouseUp(0, 2, 2), 0);
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(Sounds()[1].variant, 2);
    EXPECT_EQ(button.MouseMove(2, 2), 0);
    EXPECT_EQ(Sounds().size(), 3u) << "the hover sound again after leaving";
}

TEST_F(AnimationSetTest, OverlayRunsOnceOverTheLooks)
{
    const int animation = AddAnimation(2, 4, 4, 0x0900);
    // The overlay is started with the slot returned here, not with the animation's own number. The
    // test holds the request and must give it back at the end.
    const int slot = m_animations->RequestAnimation(animation, kAnimations, 1);
    const TBMLookSource n[] = {Image(0x0100)};
    {
        // The inner scope destroys the button before the animation it was given is released.
        CBMAnimationSetControl button(1, n, 0, nullptr, 0, nullptr, 0, nullptr);
        button.StartOverlay(slot, kAnimations);
        EXPECT_EQ(Drawn(button), 0x0900);
        button.Refresh();
        EXPECT_EQ(Drawn(button), 0x0901);
        // The overlay has two frames, so the second refresh ends it: the frame becomes -1 and the
        // normal look shows again.
        button.Refresh();
        EXPECT_EQ(button.OverlayFrame(), -1);
        EXPECT_EQ(Drawn(button), 0x0100);
    }
    // The images go first, because finding them takes GetAnimation on a slot that is still held.
    m_animations->ReleaseAnimationImages(m_animations->GetAnimation(slot, kAnimations), 0);
    m_animations->ReleaseAnimation(slot, kAnimations, 0);
}

TEST_F(AnimationSetTest, HotkeyLabelsInTheSystemsWords)
{
    const TBMLookSource n[] = {Image(0x0100)};
    CBMAnimationSetControl button(1, n, 0, nullptr, 0, nullptr, 0, nullptr);
    g_BMGui->m_showHotkeys = 1;
    // Modifiers come out in the order Shift, Ctrl, Alt. A null label marks a character hotkey, for
    // which no label is made.
    struct Case {
        int key, modifiers;
        char character;
        const char* label;
    } cases[] = {
        {'A', kHotkeyCtrl | kHotkeyAlt, 0, "Ctrl+Alt+A"},
        {VK_F5, kHotkeyShift | kHotkeyCtrl | kHotkeyAlt, 0, "Shift+Ctrl+Alt+f5"},
        {'7', 0, 0, "7"},
        {0, 0, 'k', nullptr},
    };
    for (const Case& c : cases) {
        button.SetHotkey(c.key, c.modifiers, c.character);
        char text[kHotkeyLabelSize];
        const HotkeyLabelKind kind = MakeSystemHotkeyLabel(button, text);
        // Without a label the text is not looked at, since the buffer starts uninitialised.
        if (c.label)
            EXPECT_STREQ(text, c.label);
        else
            EXPECT_EQ(kind, kNoHotkeyLabel);
    }
}
