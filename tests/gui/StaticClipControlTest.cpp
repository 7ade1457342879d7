// The static text and the clip button: fonts, unchanged text, looks cut by
// the shape, looks by state, the disabled switch, sounds and labels.
#include "ControlTestSupport.h"

#include "support/FontFixture.h"

#include "graphics/SpriteShape.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMHotkeyLabel.h"
#include "gui/BMStaticControl.h"
#include "gui/BMSurface.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

namespace {

// Checks the static text and the clip button by what they draw: through a recording renderer,
// which lists the sprites, or into a plain pixel buffer. AddGradient makes pictures in which a
// pixel's value tells its position, so one pixel shows both which look was drawn and which part of
// it. Mouse events go straight to the control in its own coordinates. The button tests then follow
// how shape, mouse state, enabled switch, overlay and hotkey label decide what is drawn or heard.
class StaticClipTest : public ControlTest {
protected:
    // A 40 × 40 picture whose pixel (x, y) is colour + y × 40 + x.
    int AddGradient(uint16_t colour)
    {
        std::vector<uint16_t> pixels(40 * 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                pixels[size_t(y * 40 + x)] = uint16_t(colour + y * 40 + x);
        TSprite* sprite = CreateSprite16(pixels.data(), 40, 40);
        const int index = m_images->AddImage(sprite, kImages, nullptr, -1);
        FreeSprite(&sprite);
        return index;
    }

    // Draws through the renderer; the drawn sprites.
    std::vector<SpriteDraw> DrawnBy(CBMControl& control, int x, int y, int state = kDrawNormal)
    {
        // The recorder takes the renderer's place, and depth starts at 0, so the depths in the
        // result can be read as steps in front of the control's own.
        SpriteRecorder recorder;
        int depth = 0;
        control.Draw(&recorder, x, y, &depth, state, 0);
        return recorder.draws;
    }
};

// A gradient adds at most 39 * 40 + 39 = 1599, and the bases are 0x2000 = 8192 apart, so the
// values of two looks never overlap. No pixel is 0 either, the value that the shape test below
// uses for holes.
constexpr uint16_t kNormalBase = 0x1000, kHighlightBase = 0x3000, kPressedBase = 0x5000, kDisabledBase = 0x7000;

} // namespace

TEST_F(StaticClipTest, StaticFontsComeFromTheTable)
{
    FixtureFontTable fonts;
    CBMStaticControl text("Hello");
    // The two arguments together choose a font from the table; the checks compare addresses, so it
    // must be the table's own font object.
    text.SetFont(4, 1);
    EXPECT_EQ(text.Font(), &fonts.Tall());
    text.SetFont(0, 2);
    EXPECT_EQ(text.Font(), &fonts.Plain());
    text.SetFont(5, 0);
    EXPECT_EQ(text.Font(), nullptr) << "past the table: the default";
    text.SetFont(-1, 0);
    EXPECT_EQ(text.Font(), nullptr);
    {
        // The same pair 4, 1 that gave the tall font above finds nothing in a table of 10 fonts,
        // and the result is null rather than some other entry.
        FixtureFontTable few(10);
        text.SetFont(4, 1);
        EXPECT_EQ(text.Font(), nullptr) << "a table with fewer fonts";
    }
}

TEST_F(StaticClipTest, StaticTextIsDrawnUnchangedAndTakesNoInput)
{
    FixtureFontTable fonts;
    // The percent sign is the point of this text: used as a format it would look for a number,
    // used as data it gives three glyphs.
    CBMStaticControl text("5%d");
    SpriteRecorder recorder;
    int depth = 10;
    text.Draw(&recorder, 7, 8, &depth, 0, 0);
    ASSERT_EQ(recorder.draws.size(), 3u) << "'5', '%' and 'd', no number put in";
    EXPECT_EQ(recorder.draws[0].flags, 512);
    EXPECT_EQ(recorder.draws[0].depth, 10);
    // The whole text takes one depth step, not one per glyph.
    EXPECT_EQ(depth, 9);

    std::vector<uint16_t> drawn(64 * 16, 0), expected(64 * 16, 0);
    CBMSurface surface;
    surface.Init(drawn.data(), 0, 0, 64, 16, 128, 1);
    surface.IntersectClip(2, 1, 60, 16);
    text.DrawToSurface(&surface, 5, 3, 0);
    // The expected picture is made without the control. The clip starts at (2, 1), so the target
    // begins one row of 64 and 2 pixels in, the size is 60 - 2 = 58 by 16 - 1 = 15, and the
    // position (5, 3) becomes (3, 2) within it.
    fonts.Tall().PrintfToSurface(expected.data() + 64 + 2, 58, 15, 6, 3, 2, "%s", "5%d");
    EXPECT_EQ(drawn, expected);

    EXPECT_EQ(text.MouseDown(0, 1, 1), -1);
    EXPECT_EQ(text.MouseUp(0, 1, 1), -1);
    EXPECT_EQ(text.MouseMove(1, 1), -1);
    EXPECT_EQ(text.HitTest(1, 1), 0);
    EXPECT_EQ(text.Refresh(), 1);
    EXPECT_EQ(text.Width(), 0);
    // A null text is ignored and the old one stays.
    text.SetText(nullptr);
    EXPECT_STREQ(text.Text(), "5%d");
    text.SetText("next");
    EXPECT_STREQ(text.Text(), "next");
}

TEST_F(StaticClipTest, LooksAreCutOutByTheShape)
{
    const int normal = AddGradient(kNormalBase);
    CBMClipButtonControl button(10, 10, 30, 25, normal, kImages, -1, 0, -1, 0, -1, 0);
    const TSprite* look = button.LookSprite(0);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->width, 40);
    EXPECT_EQ(look->height, 40);
    EXPECT_EQ(button.Width(), 40);
    // The look keeps the picture's full 40 x 40 size, but only the rectangle from (10, 10) to (30,
    // 25) is left in it: 20 * 15 = 300 pixels.
    EXPECT_EQ(CountSpritePixelsInRect(look, 0, 0, 40, 40), 20 * 15);
    struct Case {
        int x, y, hit;
    } cases[] = {{0, 0, 1}, {19, 14, 1}, {-1, 0, 0}, {0, -1, 0}, {20, 14, 0}, {19, 15, 0}};
    // Hit tests count from the corner of the cut part, not of the picture, so (0, 0) to (19, 14)
    // hit and one pixel further on any side misses.
    for (const Case& c : cases)
        EXPECT_EQ(button.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    const std::vector<SpriteDraw> draws = DrawnBy(button, 100, 50);
    ASSERT_EQ(draws.size(), 1u);
    // The cut begins 10 pixels inside the look, so the sprite is drawn at 100 - 10 = 90 and 50 -
    // 10 = 40.
    EXPECT_EQ(draws[0].x, 90) << "the look lies so that the cut part is at the position";
    EXPECT_EQ(draws[0].y, 40);

    std::vector<uint16_t> buffer(64 * 64, 0);
    CBMSurface surface;
    surface.Init(buffer.data(), 0, 0, 64, 64, 128, 1);
    button.DrawToSurface(&surface, 20, 20, 0);
    // The button's position shows picture pixel (10, 10), and its last pixel, (39, 34) in the
    // buffer, shows (29, 24). The two pixels just outside stay 0.
    EXPECT_EQ(buffer[20 * 64 + 20], uint16_t(kNormalBase + 10 * 40 + 10));
    EXPECT_EQ(buffer[34 * 64 + 39], uint16_t(kNormalBase + 24 * 40 + 29));
    EXPECT_EQ(buffer[19 * 64 + 20], 0);
    EXPECT_EQ(buffer[20 * 64 + 40], 0);
}

TEST_F(StaticClipTest, AShapeSpriteIsCopiedAndUsedForEveryLook)
{
    const int normal = AddGradient(kNormalBase);
    // A plus sign of 3 × 3.
    const uint16_t plus[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};
    TSprite* shape = CreateSprite16(plus, 3, 3);
    CBMClipButtonControl button(shape, 5, 5, normal, kImages, -1, 0, -1, 0, -1, 0);
    // Freed straight after construction: the checks below work on the button alone and must not
    // need the caller's shape any more.
    FreeSprite(&shape);
    // The plus has five pixels that are not 0, and those are what remains of the look. The centre
    // hits, the empty corner does not.
    EXPECT_EQ(CountSpritePixelsInRect(button.LookSprite(0), 0, 0, 40, 40), 5);
    EXPECT_EQ(button.HitTest(1, 1), 1);
    EXPECT_EQ(button.HitTest(0, 0), 0);
}

TEST_F(StaticClipTest, LooksByStateAndTheDisabledSwitch)
{
    const int n = AddGradient(kNormalBase), h = AddGradient(kHighlightBase), p = AddGradient(kPressedBase),
              d = AddGradient(kDisabledBase);
    // The first pixel left by the cut is (10, 10), so its value is the look's base plus 10 * 40 +
    // 10 = 410.
    const uint16_t at = 10 * 40 + 10;
    struct Case {
        const char* name;
        int highlight, pressed, disabled;
        bool hover, press, enabled;
        int state;
        uint16_t colour;
    } cases[] = {
        {"normal", h, p, d, false, false, true, 0, kNormalBase},
        {"hovered", h, p, d, true, false, true, 0, kHighlightBase},
        {"held", h, p, d, true, true, true, 0, kPressedBase},
        {"parent disabled", h, p, d, false, false, true, 2, kDisabledBase},
        {"switched off", h, p, d, false, false, false, 0, kDisabledBase},
        {"switched off without a disabled look", h, p, -1, false, false, false, 0, kPressedBase},
        {"only normal, hovered", -1, -1, -1, true, false, true, 0, kNormalBase},
        {"only normal, held", -1, -1, -1, true, true, true, 0, kNormalBase},
        {"only normal, disabled", -1, -1, -1, false, false, false, 0, kNormalBase},
    };
    for (const Case& c : cases) {
        // A new button for each case, so that hover and press do not carry over. An image of -1
        // means the look is missing, and the table shows what is drawn instead: the pressed look
        // for a missing disabled one, the normal look when there is no other.
        CBMClipButtonControl button(10, 10, 30, 30, n, kImages, c.highlight, kImages, c.pressed, kImages, c.disabled,
                                    kImages);
        if (c.hover)
            button.MouseMove(1, 1);
        if (c.press)
            button.MouseDown(0, 1, 1);
        // Switched after the mouse events, since a disabled button would ignore them.
        button.SetEnabled(c.enabled);
        const std::vector<SpriteDraw> draws = DrawnBy(button, 0, 0, c.state);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        uint16_t first = 0;
        // The sprite's stored pixels begin with the first one the cut has left, so reading two
        // bytes is enough to recognise the look.
        std::memcpy(&first, SpritePixelBase(draws[0].sprite), 2);
        EXPECT_EQ(first, uint16_t(c.colour + at)) << c.name;
    }
}

TEST_F(StaticClipTest, ADisabledButtonIgnoresTheMouse)
{
    const int n = AddGradient(kNormalBase);
    CBMClipButtonControl button(10, 10, 30, 30, n, kImages, -1, 0, -1, 0, -1, 0);
    // Once disabled, the button refuses the events, sets neither its pressed nor its hover flag,
    // and is no longer hit at a point inside its shape.
    button.SetEnabled(0);
    EXPECT_EQ(button.MouseDown(0, 1, 1), -1);
    EXPECT_EQ(button.MouseUp(0, 1, 1), -1);
    EXPECT_EQ(button.MouseMove(1, 1), -1);
    EXPECT_FALSE(button.IsPressed(0));
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(button.HitTest(1, 1), 0);
}

TEST_F(StaticClipTest, SoundsPlayOncePerEntryAndPerClick)
{
    g_SoundManager->DefineSound(3, 0, 1);
    g_SoundManager->DefineSound(3, 0, 2);
    const int n = AddGradient(kNormalBase);
    CBMClipButtonControl button(10, 10, 30, 30, n, kImages, -1, 0, -1, 0, -1, 0);
    button.SetHoverSound(3, 0, 1, 4);
    button.SetClickSound(3, 0, 2, 6);
    button.SetTooltipText("clip");
    struct Step {
        char event;
        int x, y, result;
        size_t sounds;
    } steps[] = {
        {'m', 1, 1, 0, 1},  {'m', 2, 2, 0, 1},   {'m', 50, 50, -1, 1}, {'m', 3, 3, 0, 2},
        {'d', 3, 3, 0, 2},  {'u', 3, 3, 0, 3},   {'u', 3, 3, -1, 3},   {'d', 3, 3, 0, 3},
        {'m', 99, 3, -1, 3}, {'u', 99, 3, -1, 3}, {'u', 3, 3, -1, 3},
    };
    // Entering plays the hover sound, moving about inside does not, and entering again after (50,
    // 50) does. A press is silent and the release inside plays the click. A second release without
    // a press gives -1 and no sound, and so does a release inside after the press was dragged off
    // and let go outside.
    for (const Step& s : steps) {
        const int result = s.event == 'm'   ? button.MouseMove(s.x, s.y)
                           : s.event == 'd' ? button.MouseDown(0, s.x, s.y)
                                            : button.MouseUp(0, s.x, s.y);
        EXPECT_EQ(result, s.result) << s.event << s.x;
        EXPECT_EQ(Sounds().size(), s.sounds) << s.event << s.x;
    }
    EXPECT_EQ(Sounds()[0].variant, 4);
    // Sound 2 in the list is the click, after two hover sounds.
    EXPECT_EQ(Sounds()[2].key[2], 2);
    EXPECT_EQ(Sounds()[2].variant, 6);
    // The moves did not go through g_BMGui, and its tooltip stays empty although the button has a
    // text.
    EXPECT_EQ(g_BMGui->Tooltip().Text(), nullptr);
}

TEST_F(StaticClipTest, OverlayAndLabelFollowTheLook)
{
    FixtureFontTable fonts;
    const int n = AddGradient(kNormalBase);
    const int overlay = AddImage(4, 4, 0x0F0F);
    CBMClipButtonControl button(10, 10, 30, 30, n, kImages, -1, 0, -1, 0, -1, 0);
    button.SetImage(overlay, kImages);
    // Setting the overlay again replaces the first one: the count of two draws further down is the
    // look and a single overlay.
    button.SetImage(overlay, kImages);
    button.SetHotkey(VK_F5, kHotkeyCtrl | kHotkeyShift, 0);
    char label[kHotkeyLabelSize];
    g_BMGui->m_showHotkeys = 1;
    EXPECT_EQ(MakeHotkeyLabel(button, label, true), kHotkeyKeyLabel);
    EXPECT_STREQ(label, "ctrl shift f5");

    std::vector<SpriteDraw> draws = DrawnBy(button, 100, 100);
    ASSERT_GT(draws.size(), 2u);
    EXPECT_EQ(draws[1].sprite, button.Overlay());
    // The overlay is placed at the button's position itself, without the shift of 10 that the look
    // gets from its shape.
    EXPECT_EQ(draws[1].x, 100);
    EXPECT_EQ(draws[1].depth, -1);
    EXPECT_EQ(draws[2].depth, -2) << "the label after the overlay";

    g_BMGui->m_showHotkeys = 0;
    g_BMGui->m_hotkeyCapture = 1;
    // The look and the overlay are all that is drawn. The question mark needs the mouse over the
    // button as well, which the next move provides.
    EXPECT_EQ(DrawnBy(button, 100, 100).size(), 2u) << "capturing alone shows no key label here";
    button.MouseMove(1, 1);
    EXPECT_EQ(MakeHotkeyLabel(button, label, true), kHotkeyQuestionLabel);
    draws = DrawnBy(button, 100, 100);
    ASSERT_EQ(draws.size(), 3u) << "the question mark";
    g_BMGui->m_hotkeyCapture = 0;

    // Image -1 for every look leaves the button with nothing to draw. The hotkey label is skipped
    // with it, even while labels are switched on, but the button still takes hits.
    CBMClipButtonControl empty(0, 0, 5, 5, -1, 0, -1, 0, -1, 0, -1, 0);
    empty.SetHotkey(VK_F5, 0, 0);
    g_BMGui->m_showHotkeys = 1;
    EXPECT_TRUE(DrawnBy(empty, 0, 0).empty()) << "no look: no label either";
    EXPECT_EQ(empty.HitTest(3, 3), 1) << "no look counts as a hit";
}
