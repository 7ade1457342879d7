// Golden picture of the text controls drawn into a surface: an edit field
// over a three-piece background with its caret, and a scroll bar with a
// six-part thumb around a text view scrolled into its middle.
#include "ControlTestSupport.h"

#include "graphics/GoldenPng.h"
#include "support/FontFixture.h"

#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMSurface.h"
#include "gui/BMTextItem.h"
#include "gui/BMTextViewControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kTextWidth = 200;
constexpr int kTextHeight = 120;
constexpr uint16_t kTextBackground = 0x2104;

class TextControlsGolden : public ControlTest {
protected:
    // Gives all four image slots of the control the same picture, so a part looks alike whichever
    // slot is drawn. The plain colours tell the parts apart in the golden picture.
    CBMAnimationControl* Part(int w, int h, uint16_t colour)
    {
        const int image = AddImage(w, h, colour);
        return new CBMAnimationControl(kLookImage, image, kImages, kLookImage, image, kImages, kLookImage, image,
                                       kImages, kLookImage, image, kImages);
    }
    FixtureFontTable fonts;
};

} // namespace

TEST_F(TextControlsGolden, EditFieldScrollBarAndTextView)
{
    std::vector<uint16_t> pixels(size_t(kTextWidth * kTextHeight), kTextBackground);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, kTextWidth, kTextHeight, kTextWidth * 2, 1);

    CBMEditControl edit(120);
    edit.SetDynamicBackground(kImages, AddImage(4, 22, 0x8410), kImages, AddImage(10, 22, 0x4208), kImages,
                              AddImage(4, 22, 0x8410));
    edit.SetText("Hello world");
    edit.SetFocus(1);
    // Clock and focus must both be set before the draw; with a running clock the caret would come
    // and go between runs.
    FakeNow() = 1700; // the caret's visible half second
    edit.DrawToSurface(&surface, 4, 4, 0);

    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "line " + std::to_string(i) + (i % 4 == 3 ? " with a tail that wraps around\n" : "\n");
    WriteTextFile("view.txt", text);
    auto* view = new CBMTextViewControl(new CBMFileTextItem("view.txt"), 1);
    CBMScrollBarControl bar(Part(12, 12, 0x001F), Part(12, 4, 0xFFE0), Part(12, 4, 0x07E0), Part(12, 4, 0xFFE0),
                            Part(12, 12, 0x001F), view);
    bar.SetContentArea(16, 0, 190, 84);
    CBMSurface area = surface;
    // The clip is 116 - 32 = 84 rows high, the same as the content area, so lines scrolled partly
    // out of view are cut at its edges.
    area.IntersectClip(4, 32, 196, 116);
    std::vector<uint16_t> scratch(pixels.size());
    // The copy keeps the geometry but writes into scratch, so the measuring draw leaves no trace
    // in the compared pixels. The buffer must be as large as the real one.
    CBMSurface measuring = surface;
    measuring.pixels = scratch.data();
    bar.DrawToSurface(&measuring, 4, 32, 0); // the view learns its height
    // A view that fits into 84 rows would leave nothing to scroll.
    ASSERT_GT(view->Height(), 84);
    bar.ContentMoved(60, 30);
    bar.Refresh();
    bar.DrawToSurface(&area, 4, 32, 0);

    // Both probes lie just inside their part: (5, 5) is one pixel into the field drawn at (4, 4),
    // and (8, 34) is in the 12 by 12 arrow drawn at (4, 32).
    auto at = [&](int x, int y) { return pixels[size_t(y * kTextWidth + x)]; };
    EXPECT_EQ(at(5, 5), 0x8410) << "the edit field's left piece";
    EXPECT_EQ(at(8, 34), 0x001F) << "the up arrow";
    EXPECT_TRUE(MatchesGolden("text_controls_surface.png", pixels, kTextWidth, kTextHeight));
}
