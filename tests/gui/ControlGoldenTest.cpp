// Golden pictures of a small form holding one of each control, in four
// rows: normal, hovered, pressed and disabled; once through the headless
// render library and once drawn into a surface.
#include "ControlTestSupport.h"

#include "graphics/GoldenPng.h"
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "gui/BMAnimationControl.h"
#include "gui/BMAnimationSetControl.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMCycleControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMListControl.h"
#include "gui/BMStaticControl.h"
#include "gui/BMSurface.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kGoldenWidth = 320;
// Room for the four rows: 4 * 40 = 160. Another row needs a larger height here and new golden
// pictures.
constexpr int kGoldenHeight = 160;
constexpr int kRowHeight = 40;
constexpr uint16_t kBackground = 0x2104;

// The value of a row also gives its place, since it is drawn at row * kRowHeight. kRowCount has to
// stay last because the loops run up to it.
enum Row { kRowNormal, kRowHovered, kRowPressed, kRowDisabled, kRowCount };

class ControlGolden : public ControlTest {
protected:
    void SetUp() override
    {
        // The base goes first: it creates the g_BMGui used below, and it sets the screen to 640 by
        // 480, which would overwrite the smaller size if it ran later.
        ControlTest::SetUp();
        g_ScreenWidth = kGoldenWidth;
        g_ScreenHeight = kGoldenHeight;
        g_BMGui->m_showHotkeys = 1;
    }

    // A w × h panel: a one-pixel frame of `edge` around `fill`.
    int Panel(int w, int h, uint16_t fill, uint16_t edge)
    {
        std::vector<uint16_t> pixels(size_t(w * h), fill);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    pixels[size_t(y * w + x)] = edge;
        TSprite* sprite = CreateSprite16(pixels.data(), w, h);
        const int index = m_images->AddImage(sprite, kImages, nullptr, -1);
        // The test's sprite is released as soon as the picture is in the list; callers work with
        // the index alone.
        FreeSprite(&sprite);
        return index;
    }

    // Four looks of one size: blue, green, orange and grey.
    struct Looks {
        int normal, highlight, pressed, disabled;
    };
    Looks MakeLooks(int w, int h)
    {
        // Braces evaluate from left to right, so the pictures enter the list as normal, highlight,
        // pressed, disabled, and the indexes come out in the same order on every run.
        return {Panel(w, h, 0x001F, 0xFFFF), Panel(w, h, 0x07E0, 0xFFFF), Panel(w, h, 0xFC00, 0xFFE0),
                Panel(w, h, 0x8410, 0x4208)};
    }

    CBMAnimationControl* Button(const Looks& looks)
    {
        return new CBMAnimationControl(kLookImage, looks.normal, kImages, kLookImage, looks.highlight, kImages,
                                       kLookImage, looks.pressed, kImages, kLookImage, looks.disabled, kImages);
    }

    struct Placed {
        // MakeRows sends events straight to this control and not through the form, which is why
        // the point leaves out the child's position.
        CBMControl* control;
        int x, y; // a point inside, relative to the control
    };

    // One row: a button, a check box, a multi-look button, a clip button, a
    // static text, a list of two buttons and a cycle control.
    CBMFormControl* MakeRow(std::vector<Placed>* inside)
    {
        // The caller takes over the form; MakeRows keeps it in a unique_ptr.
        auto* form = new CBMFormControl;
        const Looks wide = MakeLooks(40, 20), small = MakeLooks(14, 14);

        CBMAnimationControl* button = Button(wide);
        button->SetHotkey(VK_F5, kHotkeyCtrl, 0);
        form->AddChild(button, 4, 4);
        inside->push_back({button, 10, 10});

        // A check box takes two looks here, so the pressed picture serves as the checked one.
        auto* box = new CBMCheckBoxControl(small.normal, kImages, small.pressed, kImages);
        form->AddChild(box, 50, 8);
        inside->push_back({box, 5, 5});

        const TBMLookSource normal[] = {{kLookImage, Panel(20, 20, 0x001F, 0xF81F), kImages, 1}};
        const TBMLookSource highlight[] = {{kLookImage, Panel(20, 20, 0x07E0, 0xF81F), kImages, 1}};
        const TBMLookSource pressed[] = {{kLookImage, Panel(20, 20, 0xFC00, 0xF81F), kImages, 1}};
        const TBMLookSource disabled[] = {{kLookImage, Panel(20, 20, 0x8410, 0xF81F), kImages, 1}};
        auto* multi = new CBMAnimationSetControl(1, normal, 1, highlight, 1, pressed, 1, disabled);
        form->AddChild(multi, 70, 4);
        inside->push_back({multi, 5, 5});

        const Looks big = MakeLooks(60, 40);
        auto* clip = new CBMClipButtonControl(10, 10, 50, 30, big.normal, kImages, big.highlight, kImages, big.pressed,
                                              kImages, big.disabled, kImages);
        form->AddChild(clip, 96, 4);
        inside->push_back({clip, 5, 5});

        // The text is not added to `inside`, so it gets no mouse events, and the first three rows
        // draw it from the same state.
        form->AddChild(new CBMStaticControl("Hello"), 142, 10);

        auto* list = new CBMListControl;
        list->SetLayout(2, 0, 16, 0, -1, 1, 1, 0);
        list->AddChild(Button(small));
        list->AddChild(Button(small));
        form->AddChild(list, 184, 8);
        inside->push_back({list, 20, 5});

        auto* cycle = new CBMCycleControl;
        // The two states differ in size. The control moves on when a button is released, and the
        // rows send no release, so each row shows the first, small state.
        cycle->AddState(Button(small));
        cycle->AddState(Button(wide));
        form->AddChild(cycle, 226, 8);
        inside->push_back({cycle, 5, 5});
        return form;
    }

    // The four rows with their states set by mouse events.
    void MakeRows()
    {
        for (int row = 0; row < kRowCount; ++row) {
            std::vector<Placed> inside;
            rows.emplace_back(MakeRow(&inside));
            for (const Placed& p : inside) {
                // The pressed row is hovered first, as with a real pointer, then pressed with no
                // release, so its controls are still held down when drawn. The disabled row gets
                // no events at all.
                if (row == kRowHovered || row == kRowPressed)
                    p.control->MouseMove(p.x, p.y);
                if (row == kRowPressed)
                    p.control->MouseDown(0, p.x, p.y);
            }
        }
    }

    // Hovering and pressing are remembered by the controls themselves, so those rows are drawn
    // with the normal state. Disabling comes from outside, through the state passed to the draw
    // call.
    static int StateOf(int row) { return row == kRowDisabled ? kDrawDisabled : kDrawNormal; }

    // The forms are destroyed with the fixture, which is after TearDown has deleted the GUI
    // manager and checked for live sounds. Control destructors therefore cannot count on the
    // managers.
    std::vector<std::unique_ptr<CBMFormControl>> rows;
};

} // namespace

TEST_F(ControlGolden, FormOfEveryControlThroughTheHeadlessLibrary)
{
    RenderSession session;
    FixtureFontTable fonts;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    MakeRows();

    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->FillBox(0, 0, 1000000, kGoldenWidth, kGoldenHeight, 32, 32, 32);
    // The four rows share this variable by address, so whatever depth one row leaves behind is
    // where the next one starts.
    int depth = -99999999;
    for (int row = 0; row < kRowCount; ++row)
        rows[size_t(row)]->Draw(g_VorskedRenderer, 0, row * kRowHeight, &depth, StateOf(row), 0);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();

    // The form's corner of the screen.
    const std::vector<uint16_t> whole = ReadScreen();
    // The crop below steps through `whole` in lines of 640 pixels, so a wrong size has to stop the
    // test before the iterators run past the end.
    ASSERT_EQ(whole.size(), size_t(640 * 480));
    std::vector<uint16_t> screen;
    for (int y = 0; y < kGoldenHeight; ++y)
        screen.insert(screen.end(), whole.begin() + y * 640, whole.begin() + y * 640 + kGoldenWidth);
    auto at = [&](int x, int y) { return screen[size_t(y * kGoldenWidth + x)]; };
    // The button sits at 4, 4, so this is its pixel 26, 4: inside the 40 by 20 panel and off the
    // one-pixel frame. Adding kRowHeight reaches the same pixel one row down.
    EXPECT_EQ(at(30, 8), 0x001F) << "the normal button";
    EXPECT_EQ(at(30, kRowHeight + 8), 0x07E0) << "the hovered button";
    EXPECT_EQ(at(30, 2 * kRowHeight + 8), 0xFC00) << "the pressed button";
    EXPECT_EQ(at(30, 3 * kRowHeight + 8), 0x8410) << "the disabled button";
    EXPECT_TRUE(MatchesGolden("controls_frame.png", screen, kGoldenWidth, kGoldenHeight));
}

TEST_F(ControlGolden, FormOfEveryControlDrawnIntoASurface)
{
    FixtureFontTable fonts;
    MakeRows();
    std::vector<uint16_t> buffer(size_t(kGoldenWidth * kGoldenHeight), kBackground);
    CBMSurface surface;
    // The stride is in bytes: 320 pixels of two bytes make 640.
    surface.Init(buffer.data(), 0, 0, kGoldenWidth, kGoldenHeight, kGoldenWidth * 2, 1);
    for (int row = 0; row < kRowCount; ++row)
        rows[size_t(row)]->DrawToSurface(&surface, 0, row * kRowHeight, StateOf(row));
    auto at = [&](int x, int y) { return buffer[size_t(y * kGoldenWidth + x)]; };
    EXPECT_EQ(at(30, 8), 0x001F);
    EXPECT_EQ(at(30, kRowHeight + 8), 0x07E0);
    // Row 2 starts at y 80 and the box sits at 50, 8, so 55, 92 is its pixel 5, 4. The press alone
    // has checked it.
    EXPECT_EQ(at(55, 2 * kRowHeight + 12), 0xFC00) << "the pressed check box is checked";
    EXPECT_EQ(at(30, 3 * kRowHeight + 8), 0x8410);
    EXPECT_TRUE(MatchesGolden("controls_surface.png", buffer, kGoldenWidth, kGoldenHeight));
}
