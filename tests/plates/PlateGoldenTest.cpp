// Golden frames through the headless render library: a message box with its
// frame, text and buttons, and three control plates cascading on a layer.
#include "graphics/GoldenPng.h"
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "graphics/ImageManager.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMSurface.h"
#include "plates/ControlPlate.h"
#include "plates/FramedPlate.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A panel of one colour with a light border, drawn into its plate's buffer.
class GoldenPanel final : public CBMControl {
public:
    explicit GoldenPanel(uint16_t colour) : m_colour(colour) {}
    // Left empty because the panel paints solely into its plate's buffer, in DrawToSurface.
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    // The rectangle takes its size from the surface, so one panel fits whatever buffer its plate
    // makes. The border comes second because the fill would cover it.
    void DrawToSurface(CBMSurface* surface, int x, int y, int) override
    {
        surface->FillRect(x, y, x + surface->width, y + surface->height, m_colour);
        surface->DrawRect(x, y, x + surface->width, y + surface->height, 0xFFFF);
    }
    int Refresh() override { return 0; }
    // Every point counts as a hit, so the panel has no holes within its plate.
    int HitTest(int, int) override { return 1; }

private:
    uint16_t m_colour;
};

// Draws plates at 640 by 480 from pictures of plain colours, so that the expected colour of a
// pixel can be worked out from the layout. SetUp starts the library and fills image list 8, a test
// adds its plates to the manager, and DrawPlates returns the frame that is sampled and compared
// with its golden picture. The framed plate also needs list 3, which its test fills through
// GiveFramePictures before drawing.
class PlateGolden : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp at once and the test body is skipped, so no plate is
        // drawn without a screen.
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_EQ(ApplyScreen(640, 480, false), 1);
        g_PlateManager = new CPlateManager;
        // Image list 8: the message frame's pieces and the buttons' looks.
        m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
        g_ImageManager = m_images.get();
        // A picture's number is its place in the order of adding, so the numbers in between must
        // be filled too. The loop runs to 302 to take in number 300, the look of the Yes button.
        for (int image = 0; image <= 302; ++image) {
            // The list keeps a copy.
            TSprite* sprite = Piece(image).ToSprite();
            m_images->AddImage(sprite, kMessageImageList, nullptr, -1);
            FreeSprite(&sprite);
        }
    }
    // The plates are deleted while the image manager still exists, and the global is cleared
    // before its owner frees the object.
    void TearDown() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
    }
    // Numbers 170 to 178 form the frame as three rows of three: corners of 12 by 12, thin edges
    // and the filling 174 in the middle. 300 and 197 are the green Yes and red No buttons. The
    // remaining numbers get one magenta pixel, which just keeps the numbering.
    static CPicture Piece(int image)
    {
        auto panel = [](int w, int h, uint16_t colour) {
            CPicture picture(w, h);
            picture.FillRect(0, 0, w, h, colour);
            return picture;
        };
        switch (image) {
        case 170: case 172: case 176: case 178: return panel(12, 12, Rgb565(200, 170, 60));
        case 171: case 177: return panel(16, 6, Rgb565(150, 120, 40));
        case 173: case 175: return panel(6, 16, Rgb565(150, 120, 40));
        case 174: return panel(16, 16, Rgb565(40, 40, 70));
        case 300: return panel(56, 24, Rgb565(40, 160, 40));
        case 197: return panel(56, 24, Rgb565(160, 40, 40));
        default: return panel(1, 1, Rgb565(255, 0, 255));
        }
    }
    // Image list 3: the framed plate's border, light corners and darker edges.
    void GiveFramePictures()
    {
        for (int image = 0; image <= 359; ++image) {
            // Corners 352, 354, 358, 355; edges 353, 356, 359, 357.
            const bool corner = image == 352 || image == 354 || image == 358 || image == 355;
            const bool edge = image == 353 || image == 356 || image == 359 || image == 357;
            // Border pieces are 20 by 20; the fillers between them are single pixels that hold the
            // numbers in place, as in list 8.
            CPicture picture(corner || edge ? 20 : 1, corner || edge ? 20 : 1);
            picture.FillRect(0, 0, picture.Width(), picture.Height(),
                             corner ? Rgb565(220, 220, 220) : edge ? Rgb565(120, 120, 140) : Rgb565(255, 0, 255));
            TSprite* sprite = picture.ToSprite();
            m_images->AddImage(sprite, 3, nullptr, -1);
            FreeSprite(&sprite);
        }
    }
    // The callback captures nothing, so it finds the plates through the global manager, and
    // whatever was added to it before this call is in the frame.
    std::vector<uint16_t> DrawPlates()
    {
        return DrawTestFrame(640, 480, [] {
            int depth = -1000;
            g_PlateManager->Draw(g_VorskedRenderer, &depth);
        });
    }

    RenderSession m_session;
    FixtureFontTable m_fonts;
    std::unique_ptr<CImageManager> m_images;
};

} // namespace

TEST_F(PlateGolden, AMessageBoxCentredWithItsFrameTextAndButtons)
{
    auto* plate = new CMessagePlate(240, "Overwrite the saved game of the hero named Aldo", ScreenFont(kDefaultScreenFont));
    plate->SetButton(kMessageYes, nullptr, nullptr);
    plate->SetButton(kMessageNo, nullptr, nullptr);
    ASSERT_TRUE(plate->Layout());
    // The entry is at (0, 0), yet the box appears in the middle: the plate works out its own
    // drawing place, which PictureX and PictureY return for that entry. The bare pixel at (5, 5)
    // shows that nothing is drawn at the entry itself.
    g_PlateManager->AddPlate(kMessagePlateLayer, plate, 0, 0, 0);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
    const int left = plate->PictureX(0);
    const int top = plate->PictureY(0);
    EXPECT_EQ(at(left + 1, top + 1), Rgb565(200, 170, 60)) << "the top-left corner";
    // The sample is 5 pixels inside the button's left edge, in a row 40 above the box's bottom
    // that crosses the buttons. Green here and red in the next check prove that Yes and No have
    // their own pictures and places.
    EXPECT_EQ(at(left + plate->ButtonX(kMessageYes) + 5, top + plate->m_height - 40), Rgb565(40, 160, 40));
    EXPECT_EQ(at(left + plate->ButtonX(kMessageNo) + 5, top + plate->m_height - 40), Rgb565(160, 40, 40));
    EXPECT_EQ(at(5, 5), Rgb565(16, 48, 16)) << "nothing outside the box";
    EXPECT_TRUE(MatchesGolden("message_plate.png", screen, 640, 480));
}

TEST_F(PlateGolden, ThreePlatesCascadeOnALayer)
{
    const uint16_t colours[3] = {Rgb565(160, 40, 40), Rgb565(40, 160, 40), Rgb565(40, 40, 160)};
    // Equal requested positions make the manager cascade by 30, giving corners at (100, 100),
    // (130, 130) and (160, 160).
    for (uint16_t colour : colours)
        g_PlateManager->AddPlate(1, new CControlPlate(new GoldenPanel(colour), 160, 100), 100, 100, 0);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
    EXPECT_EQ(at(110, 110), colours[0]) << "the first plate, at the back";
    // This point lies in the first two plates but not in the third, so the second colour proves
    // that a later plate covers an earlier one.
    EXPECT_EQ(at(140, 140), colours[1]);
    // The second plate ends at y 230, so just the third reaches this point. The check proves its
    // position; its overlap with the second is left to the golden picture.
    EXPECT_EQ(at(250, 250), colours[2]) << "the last added, in front at (160, 160)";
    EXPECT_TRUE(MatchesGolden("plate_cascade.png", screen, 640, 480));
}

TEST_F(PlateGolden, ANoticeAndAFramedPlate)
{
    GiveFramePictures();
    auto* notice = new CNoticePlate("The game was saved\nin the first slot", ScreenFont(kDefaultScreenFont));
    g_PlateManager->AddPlate(1, notice, 40, 40, 0);
    auto* framed = new CFramedPlate(new GoldenPanel(Rgb565(40, 40, 160)));
    // The size includes the frame: the plate spans x 300 to 500, which is why x 502 below must be
    // bare background.
    framed->Fit(200, 120);
    g_PlateManager->AddPlate(2, framed, 300, 200, 0);
    const std::vector<uint16_t> screen = DrawPlates();
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    auto at = [&](int x, int y) { return screen[size_t(y * 640 + x)]; };
    // The notice is framed with the same list 8 pieces as the message box, so one pixel inside its
    // entry shows the corner colour.
    EXPECT_EQ(at(41, 41), Rgb565(200, 170, 60)) << "the notice's corner at its entry";
    // The width comes from the notice, which sizes itself to its text, so the check holds for a
    // change of font as well.
    EXPECT_EQ(at(40 + notice->m_width + 2, 45), Rgb565(16, 48, 16)) << "nothing beside the notice";
    EXPECT_EQ(at(301, 201), Rgb565(220, 220, 220)) << "the framed plate's corner";
    EXPECT_EQ(at(300 + 100, 200 + 60), Rgb565(40, 40, 160)) << "the form inside the frame";
    EXPECT_EQ(at(300 + 200 + 2, 260), Rgb565(16, 48, 16)) << "nothing beside the framed plate";
    EXPECT_TRUE(MatchesGolden("notice_and_framed_plate.png", screen, 640, 480));
}
