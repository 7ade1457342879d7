// The animated button and the check box driven by scripted mouse and key
// events: looks by state, the one-shot queue, frame steps, sounds, hover,
// hit tests, hotkey labels and the agent icon buttons.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "core/Translator.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMSurface.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Each look gets its own non-zero colour, so one pixel value tells a test which look was drawn,
// and 0 stays free to mean that nothing was drawn.
constexpr uint16_t kNormal = 0x1111, kHighlight = 0x2222, kPressed = 0x3333, kDisabled = 0x4444;

// Outlives a single test, so SetUp sets it back to 0; the tests then compare running totals.
int g_clicks = 0;
void CountClick(void*, int32_t, intptr_t)
{
    ++g_clicks;
}

// One entry per hover callback, as "entering/data": a pointer coming in with data 42 gives "1/42",
// and going out gives "0/42".
std::vector<std::string> g_hoverLog;
void LogHover(void*, int entering, int32_t data)
{
    g_hoverLog.push_back(std::to_string(entering) + "/" + std::to_string(data));
}

// Registers one picture per look and builds buttons from them. The normal picture has a
// transparent hole at (0,0), which is why the tests point at (5,5) when they want a hit. The
// pressed picture is 12 by 8 while the others are 10 by 10, which lets the size test tell the
// looks apart.
class AnimationTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        normal = AddImage(10, 10, kNormal, true);
        highlight = AddImage(10, 10, kHighlight);
        pressed = AddImage(12, 8, kPressed);
        disabled = AddImage(10, 10, kDisabled);
        g_clicks = 0;
        g_hoverLog.clear();
    }

    // Image looks; a number of -1 leaves a look out.
    CBMAnimationControl* Button(int n, int h, int p, int d)
    {
        // The number -1 becomes kLookNone, and any other number is taken as an image. The manager
        // is passed as kImages either way.
        auto kind = [](int number) { return number == -1 ? int(kLookNone) : int(kLookImage); };
        // Returns a bare pointer from new. A test either wraps it in a unique_ptr or hands it to a
        // form with AddChild; doing both would give it two owners.
        return new CBMAnimationControl(kind(n), n, kImages, kind(h), h, kImages, kind(p), p, kImages, kind(d), d,
                                       kImages);
    }

    // The colour drawn through the renderer, 0 when nothing was drawn.
    uint16_t Drawn(CBMControl& control, int state = kDrawNormal)
    {
        // Only the first recorded draw counts. A hotkey label comes after the picture, so it does
        // not change the answer. The depth is a local that starts at 0, so repeated calls do not
        // influence each other.
        SpriteRecorder recorder;
        int depth = 0;
        control.Draw(&recorder, 0, 0, &depth, state, 0);
        return recorder.draws.empty() ? 0 : ColourOf(recorder.draws[0].sprite);
    }

    int normal = 0, highlight = 0, pressed = 0, disabled = 0;
};

} // namespace

// Checks the choice of look and its fallbacks. A missing disabled look falls back to the pressed
// one and then to the normal one. A missing pressed look goes straight to the normal one, even
// when the button is hovered and has a highlight look.
TEST_F(AnimationTest, LooksAreChosenByState)
{
    // The state column is the value handed to Draw, standing for what a parent asks for: 0 nothing
    // special, 1 highlighted, 2 disabled. The enabled column is the button's own switch, and
    // either of the two can bring up the disabled look.
    struct Case {
        const char* name;
        bool withHighlight, withPressed, withDisabled;
        bool hover, press, enabled;
        int state;
        uint16_t colour;
    } cases[] = {
        {"normal", true, true, true, false, false, true, 0, kNormal},
        {"hovered", true, true, true, true, false, true, 0, kHighlight},
        {"held down", true, true, true, true, true, true, 0, kPressed},
        {"parent says disabled", true, true, true, false, false, true, 2, kDisabled},
        {"switched off", true, true, true, false, false, false, 0, kDisabled},
        {"parent says highlighted", true, true, true, false, false, true, 1, kHighlight},
        {"disabled without a disabled look", true, true, false, false, false, true, 2, kPressed},
        {"disabled with neither", true, false, false, false, false, true, 2, kNormal},
        {"hovered without a highlight look", false, true, true, true, false, true, 0, kNormal},
        {"held down without a pressed look", true, false, true, true, true, true, 0, kNormal},
    };
    for (const Case& c : cases) {
        // A fresh button for each row keeps hover and press from leaking into the next one.
        std::unique_ptr<CBMAnimationControl> button(Button(normal, c.withHighlight ? highlight : -1,
                                                           c.withPressed ? pressed : -1,
                                                           c.withDisabled ? disabled : -1));
        if (c.hover)
            button->MouseMove(5, 5);
        if (c.press)
            button->MouseDown(0, 5, 5);
        // Comes after the mouse events, because a disabled button refuses them with -1.
        button->SetEnabled(c.enabled);
        EXPECT_EQ(Drawn(*button, c.state), c.colour) << c.name;
    }
}

TEST_F(AnimationTest, HighlightOnlyButtonIsInvisibleUntilHoveredAndHitOnItsHighlight)
{
    // With no normal look, the highlight picture must serve for hit testing even while it is not
    // drawn; otherwise the pointer could never enter the button to make it appear.
    std::unique_ptr<CBMAnimationControl> button(Button(-1, highlight, -1, -1));
    EXPECT_EQ(Drawn(*button), 0);
    EXPECT_EQ(button->HitTest(0, 0), 1) << "the highlight picture has no hole";
    EXPECT_EQ(button->MouseMove(3, 3), 0);
    EXPECT_EQ(Drawn(*button), kHighlight);
    EXPECT_EQ(button->MouseMove(30, 3), -1);
    EXPECT_EQ(Drawn(*button), 0);
}

// Goes through the sources of the hit area on one button: the picture's own pixels, the same
// picture centred, then an explicit hot area that replaces the picture.
TEST_F(AnimationTest, HitTestsFollowThePictureOrTheHotArea)
{
    std::unique_ptr<CBMAnimationControl> button(Button(normal, highlight, -1, -1));
    // The picture covers 0 to 9 in both directions, so (9,9) hits and (10,9) misses. At (0,0) the
    // point is within the bounds but falls in the hole.
    struct Case {
        int x, y, hit;
    } picture[] = {{0, 0, 0}, {1, 0, 1}, {9, 9, 1}, {10, 9, 0}, {-1, 5, 0}};
    for (const Case& c : picture)
        EXPECT_EQ(button->HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // Centring moves the 10 by 10 picture by half its size, so its top left corner goes from (0,0)
    // to (-5,-5) and the hole goes with it.
    button->SetCentred(1);
    EXPECT_EQ(button->HitTest(-5, -5), 0) << "the hole is now at the top left of the centred picture";
    EXPECT_EQ(button->HitTest(-4, -4), 1);
    // The far corner comes first and is exclusive: x runs from 10 to 19 and y from 5 to 29. The
    // area is taken as given, without the centring shift that is still switched on.
    button->SetHotArea(20, 30, 10, 5);
    EXPECT_EQ(button->HitTest(10, 5), 1);
    EXPECT_EQ(button->HitTest(19, 29), 1);
    EXPECT_EQ(button->HitTest(20, 29), 0);
    EXPECT_EQ(button->HitTest(0, 0), 0);
    // Disabling beats the hot area: (12,12) lies inside it and still misses.
    button->SetEnabled(0);
    EXPECT_EQ(button->HitTest(12, 12), 0);

    std::unique_ptr<CBMAnimationControl> bare(Button(-1, -1, -1, -1));
    EXPECT_EQ(bare->HitTest(0, 0), 0) << "no picture, no hot area: never hit";
}

TEST_F(AnimationTest, AnimationsAreHitOnTheirFrameOffsets)
{
    // Three frames of 4 by 4 placed at offset (6,2), so the frame covers x 6 to 9 and y 2 to 5.
    // The same offset is added when drawing: 100 + 6 = 106 and 200 + 2 = 202.
    const int animation = AddAnimation(3, 4, 4, 0x0100, 6, 2);
    CBMAnimationControl button(kLookAnimation, animation, kAnimations, kLookNone, -1, 0, kLookNone, -1, 0,
                               kLookNone, -1, 0);
    EXPECT_EQ(button.HitTest(5, 2), 0);
    EXPECT_EQ(button.HitTest(6, 2), 1);
    EXPECT_EQ(button.HitTest(9, 5), 1);
    EXPECT_EQ(button.HitTest(10, 5), 0);
    SpriteRecorder recorder;
    int depth = 50;
    button.Draw(&recorder, 100, 200, &depth, 0, 7);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].x, 106);
    EXPECT_EQ(recorder.draws[0].y, 202);
    EXPECT_EQ(recorder.draws[0].depth, 50);
    EXPECT_EQ(recorder.draws[0].last, 7);
    // Drawing uses the depth passed in and then lowers it by one, so whatever is drawn next with
    // the same variable lies in front.
    EXPECT_EQ(depth, 49);
}

// Sends events through g_BMGui in screen coordinates. The button sits at (100,100) in the form, so
// (105,105) is its local point (5,5). The click and its sound belong to the release of the left
// button, not to the press.
TEST_F(AnimationTest, ClickThroughTheGuiManagerFiresTheCallbackAndPlaysTheClickSound)
{
    g_SoundManager->DefineSound(7, 1, 0);
    auto* form = new CBMFormControl;
    CBMAnimationControl* button = Button(normal, highlight, pressed, -1);
    button->SetCallback(CountClick, nullptr, 0, 0);
    button->SetClickSound(7, 1, 0, 3);
    form->AddChild(button, 100, 100);
    SetRoot(form);

    // The rows form one story and cannot be reordered: each starts from the button state the last
    // one left. The clicks and sounds columns are totals so far. In the last row the release
    // outside has already used up the press, so a release back inside adds nothing.
    struct Step {
        const char* name;
        char event; // m move, d down, u up
        int button, x, y;
        int clicks;
        size_t sounds;
    } steps[] = {
        {"a press inside", 'd', 0, 105, 105, 0, 0},
        {"released inside: a click", 'u', 0, 105, 105, 1, 1},
        {"a right click is no click", 'd', 1, 105, 105, 1, 1},
        {"right release", 'u', 1, 105, 105, 1, 1},
        {"pressed again", 'd', 0, 105, 105, 1, 1},
        {"moved out", 'm', 0, 300, 300, 1, 1},
        {"released outside", 'u', 0, 300, 300, 1, 1},
        {"back inside and released", 'u', 0, 105, 105, 1, 1},
    };
    for (const Step& s : steps) {
        if (s.event == 'm')
            g_BMGui->MouseMove(s.x, s.y);
        else if (s.event == 'd')
            g_BMGui->MouseDown(s.button, s.x, s.y);
        else
            g_BMGui->MouseUp(s.button, s.x, s.y);
        EXPECT_EQ(g_clicks, s.clicks) << s.name;
        EXPECT_EQ(Sounds().size(), s.sounds) << s.name;
    }
    // Stops the test here if nothing was played, since the next lines index the first entry.
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds()[0].key[0], 7);
    EXPECT_EQ(Sounds()[0].variant, 3);
}

TEST_F(AnimationTest, UnknownSoundKeysLeaveTheButtonSilent)
{
    // No sound has been defined in this test, so both the keys 9/9/9 and the -1 keys are unknown.
    // The pointer then enters, presses and releases, which gives the highlight sound and the click
    // sound each their chance to play.
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
    button->SetClickSound(9, 9, 9, 0);
    button->SetHighlightSound(-1, -1, -1, 0);
    button->MouseMove(5, 5);
    button->MouseDown(0, 5, 5);
    button->MouseUp(0, 5, 5);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(AnimationTest, HoverSoundAndCallbackOncePerEntry)
{
    g_SoundManager->DefineSound(2, 0, 0);
    std::unique_ptr<CBMAnimationControl> button(Button(normal, highlight, -1, -1));
    button->SetHighlightSound(2, 0, 0, 5);
    button->SetHoverCallback(LogHover, nullptr, 42);
    button->SetTooltipText("tip");
    // Sound counts are totals. The second move stays inside and the fourth stays outside, so
    // neither is a change; only the first and last moves enter the button, giving counts of 1 and
    // then 2.
    const struct {
        int x, y, result;
        size_t sounds;
    } moves[] = {{5, 5, 0, 1}, {6, 6, 0, 1}, {50, 5, -1, 1}, {60, 5, -1, 1}, {5, 5, 0, 2}};
    for (const auto& m : moves) {
        EXPECT_EQ(button->MouseMove(m.x, m.y), m.result) << m.x;
        EXPECT_EQ(Sounds().size(), m.sounds) << m.x;
        // The tooltip is up exactly when the move was taken with result 0, so this compares two
        // truth values instead of repeating the text.
        EXPECT_EQ(g_BMGui->Tooltip().Text() != nullptr, m.result == 0) << m.x;
    }
    EXPECT_EQ(g_hoverLog, (std::vector<std::string>{"1/42", "0/42", "1/42"}));
    // The last move left the pointer over the button, so the tooltip is still showing at this
    // point and hiding has something to clear.
    button->SetVisible(0);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr) << "hiding the button takes its tooltip away";
    EXPECT_EQ(Drawn(*button), 0);
}

// A greyed-out button still tells a player what it is: its tooltip shows
// under the pointer, but it neither lights up nor takes a click.
TEST_F(AnimationTest, ADisabledButtonNamesItselfButTakesNothing)
{
    std::unique_ptr<CBMAnimationControl> button(Button(normal, highlight, -1, -1));
    button->SetTooltipText("Zoom in");
    button->SetEnabled(0);
    // The result is -1 although the tooltip is set: the return value says that the button did not
    // take the event, not that the move had no effect.
    EXPECT_EQ(button->MouseMove(5, 5), -1);
    ASSERT_NE(g_BMGui->Tooltip().Text(), nullptr);
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "Zoom in");
    EXPECT_EQ(button->MouseDown(0, 5, 5), -1);
    EXPECT_EQ(button->MouseUp(0, 5, 5), -1);
    EXPECT_EQ(button->MouseMove(0, 0), -1) << "the picture's hole";
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
    // Brings the tooltip back, so that the next move tests leaving past the edge separately from
    // moving into the hole.
    EXPECT_EQ(button->MouseMove(5, 5), -1);
    EXPECT_EQ(button->MouseMove(50, 5), -1);
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr) << "leaving it takes the name away";
    button->SetEnabled(1);
    EXPECT_EQ(button->MouseMove(5, 5), 0);
    EXPECT_STREQ(g_BMGui->Tooltip().Text(), "Zoom in");
}

// Only one one-shot runs at a time and the rest wait in order. Each sound plays when its animation
// starts, not when it is queued, and the normal look returns once the queue is empty.
TEST_F(AnimationTest, ThreeQueuedOneShotsPlayInTurnWithTheirSounds)
{
    g_SoundManager->DefineSound(1, 1, 1);
    g_SoundManager->DefineSound(1, 1, 2);
    g_SoundManager->DefineSound(1, 1, 3);
    g_SoundManager->DefineSound(5, 0, 0);
    const int a = AddAnimation(2, 4, 4, 0x0A00);
    const int b = AddAnimation(2, 4, 4, 0x0B00);
    const int c = AddAnimation(2, 4, 4, 0x0C00);
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
    button->SetClickSound(5, 0, 0, 0);
    // The -1 is the frame rate, which makes every Refresh a step. The next three numbers are the
    // sound key and the last one its variant, so the entries checked at the end can be traced to
    // their animation.
    button->QueueAnimation(a, kAnimations, -1, 1, 1, 1, 10);
    button->QueueAnimation(b, kAnimations, -1, 1, 1, 2, 20);
    button->QueueAnimation(c, kAnimations, -1, 1, 1, 3, 30);
    ASSERT_EQ(Sounds().size(), 1u) << "the first starts at once with its sound";
    // The running animation is not counted: three were queued, one has started and two wait.
    EXPECT_EQ(button->QueuedAnimations(), 2);

    button->MouseDown(0, 5, 5);
    button->MouseUp(0, 5, 5);
    EXPECT_EQ(Sounds().size(), 1u) << "no click sound while a one-shot runs";

    // Frame 0 of the first animation, 0x0A00, shows before any refresh, so the first step already
    // gives 0x0A01. The step past a last frame starts the next animation at its frame 0 in the
    // same call, with its sound. Refresh returns 1 only when the last animation ends.
    struct Step {
        int result;
        uint16_t shown; // colour drawn after the refresh
        size_t sounds;
    } steps[] = {
        {0, 0x0A01, 1}, {0, 0x0B00, 2}, {0, 0x0B01, 2}, {0, 0x0C00, 3}, {0, 0x0C01, 3}, {1, kNormal, 3},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(button->Refresh(), steps[i].result) << "step " << i;
        EXPECT_EQ(Drawn(*button), steps[i].shown) << "step " << i;
        EXPECT_EQ(Sounds().size(), steps[i].sounds) << "step " << i;
    }
    EXPECT_EQ(Sounds()[1].key[2], 2);
    EXPECT_EQ(Sounds()[2].variant, 30);
    EXPECT_FALSE(button->OneShotRunning());
    button->MouseDown(0, 5, 5);
    button->MouseUp(0, 5, 5);
    EXPECT_EQ(Sounds().size(), 4u) << "clicks sound again";
}

// A one-shot look must be an animation. Requests with an image, an unknown look number or an
// animation of -1 are dropped and leave the normal look in place.
TEST_F(AnimationTest, OneShotLookRequests)
{
    const int a = AddAnimation(2, 4, 4, 0x0A00);
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
    button->SetLook(kLookOneShot, kLookImage, highlight, kImages, -1);
    EXPECT_FALSE(button->OneShotRunning()) << "an image one-shot is ignored";
    // Both 7 and -1 lie outside the range of looks and must be ignored rather than used as an
    // index.
    button->SetLook(7, kLookImage, highlight, kImages, -1);
    button->SetLook(-1, kLookImage, highlight, kImages, -1);
    EXPECT_EQ(Drawn(*button), kNormal);
    button->QueueAnimation(-1, kAnimations, -1, -1, -1, -1, -1);
    EXPECT_FALSE(button->OneShotRunning());
    // Starts a one-shot through SetLook instead of the queue. This way carries no sound key, hence
    // the empty sound list at the end.
    button->SetLook(kLookOneShot, kLookAnimation, a, kAnimations, -1);
    EXPECT_TRUE(button->OneShotRunning());
    EXPECT_EQ(Drawn(*button, kDrawDisabled), 0x0A00) << "a one-shot shows in every state";
    EXPECT_TRUE(Sounds().empty());
}

// Refresh returns 1 on the step that wraps or turns round, not on the one that reaches the last
// frame. With three frames bouncing, the steps 1, 2 give 0 and the step back to 1 gives 1; the
// turn at frame 0 is reported in the same way. With a single frame every step is such an end.
TEST_F(AnimationTest, FrameStepsWrapOrBounce)
{
    struct Case {
        const char* name;
        int frames;
        int bounce;
        std::vector<int> framesSeen;
        std::vector<int> results;
    } cases[] = {
        {"wrapping", 3, 0, {1, 2, 0, 1}, {0, 0, 1, 0}},
        {"bouncing", 3, 1, {1, 2, 1, 0, 1, 2, 1, 0}, {0, 0, 1, 0, 1, 0, 1, 0}},
        {"bouncing on one frame", 1, 1, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {"one frame", 1, 0, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        const int animation = AddAnimation(c.frames, 3, 3, 0x0200);
        // Built without a frame rate, so each Refresh moves one step and the clock plays no part.
        CBMAnimationControl button(kLookAnimation, animation, kAnimations, kLookNone, -1, 0, kLookNone, -1, 0,
                                   kLookNone, -1, 0);
        button.SetBounce(c.bounce);
        for (size_t i = 0; i < c.framesSeen.size(); ++i) {
            EXPECT_EQ(button.Refresh(), c.results[i]) << c.name << " step " << i;
            EXPECT_EQ(button.Look(kLookNormal).frame, c.framesSeen[i]) << c.name << " step " << i;
        }
    }
}

// A rate of 10 means ten frames a second, so 100 ms each. The comparison is strict: at 100 ms the
// frame stays at 0, and at 101 ms it becomes 1.
TEST_F(AnimationTest, FrameRatesGateTheSteps)
{
    const int animation = AddAnimation(4, 3, 3, 0x0200);
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
    button->SetLook(kLookNormal, kLookAnimation, animation, kAnimations, 10);
    EXPECT_EQ(button->Refresh(), 0);
    EXPECT_EQ(button->Look(kLookNormal).frame, 0) << "not due before 100 ms";
    FakeNow() += 100;
    button->Refresh();
    EXPECT_EQ(button->Look(kLookNormal).frame, 0) << "due only past 100 ms";
    FakeNow() += 1;
    button->Refresh();
    EXPECT_EQ(button->Look(kLookNormal).frame, 1);
    button->Refresh();
    EXPECT_EQ(button->Look(kLookNormal).frame, 1) << "the step restarted the wait";

    // Setting the look again also starts it from the first frame: the frame was 1 and is 0 below.
    button->SetLook(kLookNormal, kLookAnimation, animation, kAnimations, 0);
    FakeNow() += 100000;
    EXPECT_EQ(button->Refresh(), 0) << "a rate of 0 is no animation";
    EXPECT_EQ(button->Look(kLookNormal).frame, 0);
    // The function directly: a rate of 0 is never due however long the wait, while -1 is due with
    // no time passed at all.
    EXPECT_FALSE(IsFrameDue(0, 5000, 0));
    EXPECT_TRUE(IsFrameDue(0, 0, -1));
}

TEST_F(AnimationTest, LooksOutsideTheManagersGiveNoPicture)
{
    // Four ways to miss, one per look: an unknown image number, an unknown image manager, an
    // unknown animation number and a negative animation manager.
    CBMAnimationControl button(kLookImage, 999, kImages, kLookImage, 0, 99, kLookAnimation, 5, kAnimations,
                               kLookAnimation, 0, -3);
    EXPECT_EQ(Drawn(button), 0);
    // Each bad look ends up with handle -1, the same value as a look that was left out, so nothing
    // is drawn and the size stays 0.
    for (int look = kLookNormal; look <= kLookDisabled; ++look)
        EXPECT_EQ(button.Look(look).handle, -1) << look;
    EXPECT_EQ(button.Width(), 0);
}

TEST_F(AnimationTest, SizeGrowsToTheLargestLookAndNeverShrinks)
{
    // Width and height grow separately: the 10 by 10 and 12 by 8 pictures make a button of 12 by
    // 10, a size neither picture has.
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, pressed, -1));
    EXPECT_EQ(button->Width(), 12);
    EXPECT_EQ(button->Height(), 10);
    // Drops the pressed look that gave the width of 12, yet the width remains. The 30 by 2 picture
    // below then raises only the width.
    button->SetImageLooks(kImages, normal, -1, -1, -1);
    EXPECT_EQ(button->Width(), 12);
    const int big = AddImage(30, 2, 0x7777);
    button->SetNormalLook(kLookImage, big, kImages);
    EXPECT_EQ(button->Width(), 30);
    EXPECT_EQ(button->Height(), 10);
}

TEST_F(AnimationTest, MirroredButtonsDrawAMirroredCopy)
{
    // Two rows, 1 2 and 3 4. Mirrored left to right they read 2 1 and 4 3, so the first pixel
    // becomes 0x0002.
    std::vector<uint16_t> pixels = {0x0001, 0x0002, 0x0003, 0x0004};
    TSprite* sprite = CreateSprite16(pixels.data(), 2, 2);
    const int image = m_images->AddImage(sprite, kImages, nullptr, -1);
    FreeSprite(&sprite);
    std::unique_ptr<CBMAnimationControl> button(Button(image, -1, -1, -1));
    button->SetDrawFlags(kButtonMirrored | 0x4);
    SpriteRecorder recorder;
    int depth = 0;
    button->Draw(&recorder, 0, 0, &depth, 0, 0);
    button->Draw(&recorder, 0, 0, &depth, 0, 0);
    ASSERT_EQ(recorder.draws.size(), 2u);
    // The mirror bit is gone from the flags because the copy is already mirrored; passing it on
    // would turn the picture back. The other bit, 0x4, goes through untouched.
    EXPECT_EQ(recorder.draws[0].flags, 0x4);
    EXPECT_EQ(recorder.draws[0].sprite, recorder.draws[1].sprite) << "the copy is made once";
    EXPECT_EQ(ColourOf(recorder.draws[0].sprite), 0x0002);

    std::vector<uint16_t> buffer(4 * 4, 0);
    CBMSurface surface;
    // The row length is in bytes: 4 pixels of 2 bytes each make 8.
    surface.Init(buffer.data(), 0, 0, 4, 4, 8, 1);
    button->SetDrawFlags(kButtonMirrored | kButtonUpsideDown);
    button->DrawToSurface(&surface, 1, 1, 0);
    // Mirrored and upside down, the rows read 4 3 and 2 1. Drawn at (1,1), the 4 lands at column 1
    // of row 1 and the 1 at column 2 of row 2.
    EXPECT_EQ(buffer[1 * 4 + 1], 0x0004);
    EXPECT_EQ(buffer[2 * 4 + 2], 0x0001);
}

// ---- Hotkey labels -------------------------------------------------------------------------

TEST_F(AnimationTest, HotkeyLabelsNameTheModifiersThenTheKey)
{
    // A label needs either shown hotkeys or a running capture. Modifiers are named in the fixed
    // order alt, ctrl, shift. A key without a name gives no label at all, not even its modifiers,
    // and the character is used when no key is set.
    struct Case {
        const char* name;
        int key, modifiers;
        char character;
        int show, capture;
        bool hover;
        const char* label; // null: none
    } cases[] = {
        {"ctrl shift f5", VK_F5, kHotkeyCtrl | kHotkeyShift, 0, 1, 0, false, "ctrl shift f5"},
        {"alt comes first", VK_F5, kHotkeyCtrl | kHotkeyAlt | kHotkeyShift, 0, 1, 0, false, "alt ctrl shift f5"},
        {"a plain key", VK_ESCAPE, 0, 0, 1, 0, false, "escape"},
        {"a key without a name", 'A', kHotkeyCtrl, 0, 1, 0, false, nullptr},
        {"a character", 0, 0, 'q', 1, 0, false, "q"},
        {"nothing assigned", 0, 0, 0, 1, 0, false, nullptr},
        {"hotkeys not shown", VK_F5, 0, 0, 0, 0, false, nullptr},
        {"capturing shows keys too", VK_F5, 0, 0, 0, 1, false, "f5"},
        {"waiting for this control's key", VK_F5, 0, 0, 0, 1, true, "?"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
        button->SetHotkey(c.key, c.modifiers, c.character);
        g_BMGui->m_showHotkeys = c.show;
        // The manager keeps this value from one row to the next. Clearing it before the pointer
        // moves in means that every hover happens with capture off, and the row's own value is set
        // only afterwards.
        g_BMGui->m_hotkeyCapture = 0;
        if (c.hover)
            button->MouseMove(5, 5);
        g_BMGui->m_hotkeyCapture = c.capture;
        // Left uninitialised; it is read only in rows that expect a label.
        char text[kHotkeyLabelSize];
        const HotkeyLabelKind kind = MakeHotkeyLabel(*button, text);
        if (c.label) {
            EXPECT_NE(kind, kNoHotkeyLabel) << c.name;
            EXPECT_STREQ(text, c.label) << c.name;
        } else {
            EXPECT_EQ(kind, kNoHotkeyLabel) << c.name;
        }
    }
}

TEST_F(AnimationTest, LabelsAreDrawnOverThePictureAndKeptOnScreen)
{
    FixtureFontTable fonts;
    std::unique_ptr<CBMAnimationControl> button(Button(normal, -1, -1, -1));
    button->SetHotkey(VK_F5, 0, 0);
    g_BMGui->m_showHotkeys = 1;
    // The first row is the free position, 5 right of the picture's left edge with its bottom on
    // the picture's bottom, 110. In the second, 635 would run past the 640 wide screen and is
    // pulled back to 620. In the third, the bottom would be 485 and is held at 480.
    struct Case {
        int x, y;
        int labelX, labelY;
    } cases[] = {
        {100, 100, 105, 100 + 10 - kFixtureTallHeight},
        {630, 100, 620, 100 + 10 - kFixtureTallHeight},
        {100, 475, 105, 480 - kFixtureTallHeight},
    };
    for (const Case& c : cases) {
        SpriteRecorder recorder;
        int depth = 0;
        button->Draw(&recorder, c.x, c.y, &depth, 0, 0);
        ASSERT_GT(recorder.draws.size(), 1u) << c.x;
        EXPECT_EQ(recorder.draws[1].depth, -1) << "the label lies in front of the picture";
        EXPECT_EQ(depth, -2);
        // The label is drawn as several sprites, so its corner is the minimum over every draw
        // after the picture at index 0.
        int left = INT32_MAX, top = INT32_MAX;
        for (size_t i = 1; i < recorder.draws.size(); ++i) {
            left = std::min(left, recorder.draws[i].x);
            top = std::min(top, recorder.draws[i].y);
        }
        EXPECT_EQ(left, c.labelX) << c.x << "," << c.y;
        // Letters may begin below the top of their line, so the top is only required to fall
        // within the line's height, while the left edge must match exactly.
        EXPECT_GE(top, c.labelY) << c.x << "," << c.y;
        EXPECT_LT(top, c.labelY + kFixtureTallHeight) << c.x << "," << c.y;
    }
}

// ---- Check box -----------------------------------------------------------------------------

namespace {

// SetUp does not clear this list, so a test that reads it has to clear it first.
std::vector<std::string> g_checks;
// Writes "data:checked:name", with "-" for a null name, which std::string could not be built from.
void LogCheck(intptr_t data, int checked, const char* name)
{
    g_checks.push_back(std::to_string(data) + ":" + std::to_string(checked) + ":" + (name ? name : "-"));
}

} // namespace

// The box changes on the press, without waiting for a release, and the callback receives the new
// state. The misses leave the state alone and add no entry to the log.
TEST_F(AnimationTest, CheckBoxTogglesOnEveryPressInsideWithAnyButton)
{
    g_checks.clear();
    CBMCheckBoxControl box(normal, kImages, pressed, kImages);
    box.SetName("Sound");
    box.SetCallback(LogCheck, 9);
    struct Step {
        int button, x, y, result;
        uint8_t checked;
    } steps[] = {
        {0, 5, 5, 0, 1},   // left
        {1, 5, 5, 0, 0},   // right
        {2, 5, 5, 0, 1},   // middle
        {0, 0, 0, -1, 1},  // the transparent corner
        {0, 50, 5, -1, 1}, // outside
    };
    for (const Step& s : steps) {
        EXPECT_EQ(box.MouseDown(s.button, s.x, s.y), s.result) << s.button;
        box.MouseUp(s.button, s.x, s.y);
        EXPECT_EQ(box.IsChecked(), s.checked) << s.button;
    }
    EXPECT_EQ(g_checks, (std::vector<std::string>{"9:1:Sound", "9:0:Sound", "9:1:Sound"}));
}

TEST_F(AnimationTest, CheckBoxShowsItsStateOnTheSurfacePath)
{
    std::vector<uint16_t> buffer(20 * 20, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 20, 20, 40, 1);
    CBMCheckBoxControl box(normal, kImages, pressed, kImages);
    box.DrawToSurface(&surface, 0, 0, 0);
    // Index 1 is the pixel beside the corner, because index 0 is the hole of the normal picture
    // and would stay 0.
    EXPECT_EQ(buffer[1], kNormal);
    box.SetChecked(1);
    box.DrawToSurface(&surface, 0, 0, 0);
    EXPECT_EQ(buffer[1], kPressed);
    // Unchecked first, so that the pressed look below can come only from the box being disabled.
    box.SetChecked(0);
    box.SetEnabled(0);
    // The last draw left kPressed in the buffer; without clearing it the next check would pass
    // even if nothing were drawn.
    std::fill(buffer.begin(), buffer.end(), 0);
    box.DrawToSurface(&surface, 0, 0, 0);
    EXPECT_EQ(buffer[1], kPressed) << "disabled shows the pressed look";
    EXPECT_EQ(Drawn(box), kPressed) << "the renderer path is the button's";
}

// ---- Agent icons -------------------------------------------------------------------------------

TEST_F(AnimationTest, AgentIconButtonsTakeTheirIconAndName)
{
    // Icon n gets the colour 0x0500 + n, so the drawn colour reveals the icon number. Icon 0 is
    // the one shown when there is no agent.
    for (int i = 0; i < 4; ++i)
        AddImage(6, 6, uint16_t(0x0500 + i), false, 3);
    CAgentIconTable table;
    // Points at a local table, so it has to be set back to null before the test returns.
    g_AgentIconTable = &table;
    table.SetAgent(0, 1, "player");
    table.SetAgent(5, 2, "Smith");
    table.SetAgent(7, 3, "Baker");
    table.SetAgent(405, 2, "Guard");
    table.SetClass(343, 1, "Wolf");
    table.SetClass(12, 3, "Bear");
    g_Translator.Clear();
    auto group = std::make_unique<TTextGroup>();
    group->id = kTextGroupNpcs;
    // Agent 7 has a name in both places, and the translated "Baker Jon" must win over the table's
    // "Baker".
    group->AddEntry(7, "Baker Jon", nullptr);
    g_Translator.groups.push_back(std::move(group));
    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Aldo");

    // The hero at index 0 takes g_HeroName over the table's "player". Agent 405 and class 343 do
    // have names in the table, but count as unnamed, so they keep their icon and get no tooltip.
    // Index -1 and the unfilled index 6 both fall back to icon 0.
    struct Case {
        const char* name;
        bool isClass;
        int index;
        bool mirrored;
        uint16_t colour;
        const char* tooltip;
    } cases[] = {
        {"the hero", false, 0, false, 0x0501, "Aldo"},
        {"an agent's own name", false, 5, true, 0x0502, "Smith"},
        {"a translated name", false, 7, false, 0x0503, "Baker Jon"},
        {"an unnamed agent", false, 405, false, 0x0502, nullptr},
        {"no agent", false, -1, false, 0x0500, nullptr},
        {"a free index", false, 6, false, 0x0500, nullptr},
        {"a class", true, 12, false, 0x0503, "Bear"},
        {"an unnamed class", true, 343, false, 0x0501, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CBMAnimationControl> button(c.isClass ? CreateAgentClassIconButton(c.index, c.mirrored)
                                                              : CreateAgentIconButton(c.index, c.mirrored));
        EXPECT_EQ(Drawn(*button), c.colour) << c.name;
        EXPECT_EQ(button->DrawFlags(), c.mirrored ? kButtonMirrored : 0) << c.name;
        if (c.tooltip)
            EXPECT_STREQ(button->GetTooltipText(), c.tooltip) << c.name;
        else
            EXPECT_EQ(button->GetTooltipText(), nullptr) << c.name;
    }
    EXPECT_TRUE(IsUnnamedAgent(653));
    EXPECT_FALSE(IsUnnamedAgentClass(345));
    // The translator, the hero name and the table pointer are globals, so they are put back for
    // the tests that follow.
    g_Translator.Clear();
    std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Hero");
    g_AgentIconTable = nullptr;
}

TEST_F(AnimationTest, HotkeysAreCapturedAndUsedThroughTheGuiManager)
{
    auto* form = new CBMFormControl;
    CBMAnimationControl* button = Button(normal, highlight, -1, -1);
    button->SetCallback(CountClick, nullptr, 0, 0);
    form->AddChild(button, 20, 20);
    SetRoot(form);
    // Capture binds the key to the control under the pointer, so the pointer must be over the
    // button before the key arrives.
    g_BMGui->MouseMove(25, 25);
    g_BMGui->m_hotkeyCapture = 1;
    char label[kHotkeyLabelSize];
    EXPECT_EQ(MakeHotkeyLabel(*button, label), kHotkeyQuestionLabel);
    // The captured key is consumed by the binding: the call returns 0, capture ends, and the
    // button is not clicked.
    EXPECT_EQ(g_BMGui->KeyBindingInput(VK_F5, kHotkeyCtrl | kHotkeyShift), 0);
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 0);
    EXPECT_EQ(g_clicks, 0);
    // Capture is over, so without this switch no label would be made.
    g_BMGui->m_showHotkeys = 1;
    EXPECT_EQ(MakeHotkeyLabel(*button, label), kHotkeyKeyLabel);
    EXPECT_STREQ(label, "ctrl shift f5");
    g_BMGui->MouseMove(300, 300);
    EXPECT_EQ(g_BMGui->KeyBindingInput(VK_F5, kHotkeyCtrl | kHotkeyShift), 0);
    EXPECT_EQ(g_clicks, 1) << "the key clicks the button from anywhere";
    // The modifiers must match exactly: the same key with ctrl but without shift finds no button.
    EXPECT_EQ(g_BMGui->KeyBindingInput(VK_F5, kHotkeyCtrl), -1);
    EXPECT_EQ(g_BMGui->HotkeyTest(VK_F5, kHotkeyCtrl | kHotkeyShift), 0);
}
