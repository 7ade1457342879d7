// The framed plate: fitting its size to the form, the resize directions of
// its frame, the form's offset inside it, right clicks and the content
// control; the close-button form and clamping forms to the screen.
#include "support/TestSupport.h"

#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "platform/win32/GamePath.h"
#include "plates/FormPlate.h"
#include "plates/FramedPlate.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SamplePictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

// A control of a fixed size that learns it when drawn, and notes the input
// it gets; it takes presses of the left button only.
class SizedForm final : public CBMControl {
public:
    // The given size is only stored. The base class's width and height stay unset until
    // DrawToSurface runs, so whoever needs the form's size must draw it once first. A null log
    // switches all recording off.
    SizedForm(int width, int height, std::string* log) : m_w(width), m_h(height), m_log(log) {}
    ~SizedForm() override
    {
        // A plate deletes its form in its own destructor, so the string behind the log has to
        // outlive the plate. The tests use a fixture member or a local declared before the plate.
        if (m_log)
            *m_log += "deleted ";
    }
    int MouseDown(int button, int x, int y) override
    {
        Note("down", x, y);
        // 1 takes the press and -1 refuses it. The refusal is what lets the plate act on the right
        // button itself.
        return button == 0 ? 1 : -1;
    }
    int MouseUp(int button, int x, int y) override
    {
        Note("up", x, y);
        return button == 0 ? 1 : -1;
    }
    int ResetMouseState() override
    {
        if (m_log)
            *m_log += "reset ";
        return 0;
    }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface*, int, int, int) override
    {
        m_width = m_w;
        m_height = m_h;
    }
    int Refresh() override
    {
        if (m_log)
            *m_log += "refresh ";
        return 0;
    }
    int HitTest(int, int) override { return 1; }

private:
    void Note(const char* what, int x, int y)
    {
        // The coordinates are logged as the form receives them, so an entry such as down(10,5)
        // shows the plate's offset already subtracted.
        if (m_log)
            *m_log += std::string(what) + "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
    }
    int m_w;
    int m_h;
    std::string* m_log;
};

// Some tests set the global managers and others leave them null. TearDown handles both, since
// deleting a null pointer does nothing.
class FramedPlateTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
    }
    void TearDown() override
    {
        // The plates go first, while the GUI and the pictures they may use still exist. The image
        // manager's global is cleared before its owner frees it.
        delete g_PlateManager;
        g_PlateManager = nullptr;
        delete g_BMGui;
        g_BMGui = nullptr;
        g_ImageManager = nullptr;
        m_images.reset();
    }
    std::string m_log;
    std::unique_ptr<CImageManager> m_images;
};

} // namespace

TEST_F(FramedPlateTest, TheSizeFitsTheFormInsideTheFrame)
{
    CFramedPlate plate(new SizedForm(100, 50, nullptr));
    // The frame adds 40 in each direction: 100 + 40 = 140 and 50 + 40 = 90. The form's own size
    // only becomes known by drawing it, so the plate has measured it by now.
    EXPECT_EQ(std::make_pair(plate.m_width, plate.m_height), std::make_pair(140, 90)) << "the form and the frame";
    struct Case {
        const char* name;
        int width, height;
        int expectWidth, expectHeight;
    } cases[] = {
        {"growing both ways takes the request", 300, 200, 300, 200},
        {"shrinking keeps room for the form", 10, 10, 140, 90},
        {"growing one way only keeps room for the form", 400, 60, 400, 90},
    };
    for (const Case& c : cases) {
        // Each case needs a new plate, because the remembered previous size must be the 140 x 90
        // of the construction and not the result of an earlier Fit.
        CFramedPlate sized(new SizedForm(100, 50, nullptr));
        sized.Fit(c.width, c.height);
        EXPECT_EQ(std::make_pair(sized.m_width, sized.m_height), std::make_pair(c.expectWidth, c.expectHeight))
            << c.name;
        EXPECT_EQ(std::make_pair(sized.m_previousWidth, sized.m_previousHeight), std::make_pair(140, 90)) << c.name;
    }
    // Without a form the smallest plate is 41 square.
    CFramedPlate empty(nullptr);
    EXPECT_EQ(std::make_pair(empty.m_width, empty.m_height), std::make_pair(41, 41));

    // Resizing writes back what was applied; restoring returns to the size before.
    int dx = 60;
    // 90 - 70 = 20 would be less than the 90 the form needs, so the height stays and dy comes back
    // as 0. The width may grow: 140 + 60 = 200, and dx stays 60.
    int dy = -70;
    plate.Resize(&dx, &dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(60, 0));
    EXPECT_EQ(std::make_pair(plate.m_width, plate.m_height), std::make_pair(200, 90));
    plate.RestoreSize();
    EXPECT_EQ(std::make_pair(plate.m_width, plate.m_height), std::make_pair(140, 90));
}

TEST_F(FramedPlateTest, TheFrameResizesClockwiseAndTheInsideDrags)
{
    CFramedPlate plate(new SizedForm(100, 50, nullptr));
    // Directions run clockwise from 1 at the top left corner to 8 at the left edge. The frame is
    // 20 wide, so the inside reaches from (20,20) to (119,69), as 140 - 20 - 1 = 119 and 90 - 20 -
    // 1 = 69. A point off the plate, such as x = 140, neither resizes nor drags.
    struct Case {
        int x, y, direction, drag;
    } cases[] = {
        {0, 0, 1, 0},    {70, 5, 2, 0},    {139, 19, 3, 0},  {130, 45, 4, 0}, {125, 80, 5, 0},
        {20, 89, 6, 0},  {19, 70, 7, 0},   {3, 45, 8, 0},    {20, 20, 0, 1},  {119, 69, 0, 1},
        {140, 45, 0, 0}, {-1, 45, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plate.GetResizeDirection(c.x, c.y), c.direction) << c.x << "," << c.y;
        EXPECT_EQ(plate.IsDragArea(c.x, c.y), c.drag) << c.x << "," << c.y;
    }
    // With the inner drag off, the middle of the plate no longer moves it.
    plate.m_innerDrag = 0;
    EXPECT_EQ(plate.IsDragArea(70, 45), 0);
    // The right and bottom edges are exclusive: 139,89 is the last pixel of a plate of 140 x 90.
    EXPECT_EQ(plate.HitTest(139, 89), 1);
    EXPECT_EQ(plate.HitTest(140, 89), 0);
}

TEST_F(FramedPlateTest, InputReachesTheFormInsideAndRightClicksClose)
{
    CFramedPlate plate(new SizedForm(100, 50, &m_log));
    EXPECT_EQ(plate.MouseDown(0, 40, 35), 1);
    EXPECT_EQ(plate.MouseUp(0, 0, 40, 35), 1);
    // 40 - 30 = 10 and 35 - 30 = 5. A left release is followed by a reset of the form's mouse
    // state.
    EXPECT_EQ(m_log, "down(10,5) up(10,5) reset ") << "the form starts 30 pixels in";
    EXPECT_EQ(plate.MouseWheel(1), 0);
    m_log.clear();
    // The form does not take the right button; the plate does.
    EXPECT_EQ(plate.MouseDown(1, 40, 35), 1);
    // The second argument of MouseUp tells a hold (1) from a click (0). Both are taken, but only
    // the click closes.
    EXPECT_EQ(plate.MouseUp(1, 1, 40, 35), 1);
    EXPECT_FALSE(plate.IsClosing()) << "a hold does not close";
    EXPECT_EQ(plate.MouseUp(1, 0, 40, 35), 1);
    EXPECT_TRUE(plate.IsClosing());
    // The form was offered all three right button events before the plate acted on them.
    EXPECT_EQ(m_log, "down(10,5) up(10,5) up(10,5) ") << "right releases reset nothing";

    CFramedPlate kept(new SizedForm(100, 50, nullptr));
    // With this flag cleared the plate still takes the right release, so it returns 1, but it
    // stays open.
    kept.m_rightClickClose = 0;
    EXPECT_EQ(kept.MouseUp(1, 0, 40, 35), 1);
    EXPECT_FALSE(kept.IsClosing());
}

TEST_F(FramedPlateTest, AContentControlTakesOverUntilItIsFinished)
{
    // Declared before the plate, so it still exists when the content's destructor writes to it.
    std::string content;
    CFramedPlate plate(new SizedForm(100, 50, &m_log));
    plate.SetContent(new SizedForm(20, 20, &content));
    // The content sits at the same offset of 30 as the form: 31 - 30 = 1 and 32 - 30 = 2.
    plate.MouseDown(0, 31, 32);
    plate.Update(1);
    EXPECT_EQ(content, "down(1,2) refresh ");
    EXPECT_EQ(m_log, "") << "the form waits";
    plate.Update(0);
    EXPECT_EQ(content, "down(1,2) refresh ") << "refreshed once per tick";
    // By the end of the next tick the content is deleted, without one more refresh.
    plate.FinishContent();
    plate.Update(1);
    EXPECT_EQ(content, "down(1,2) refresh deleted ");
    EXPECT_EQ(plate.Content(), nullptr);
    plate.Update(1);
    plate.MouseDown(0, 31, 32);
    // Two ticks have passed since FinishContent but the form shows one refresh: the tick that
    // drops the content does not refresh the form yet.
    EXPECT_EQ(m_log, "refresh down(1,2) ") << "the form again";
}

TEST_F(FramedPlateTest, FramedPlatesDrawInsideTheirBottomEdge)
{
    CFramedPlate plate(new SizedForm(100, 50, nullptr));
    // The depth is passed in and out: drawing lowers it, so what is drawn later gets a smaller
    // value.
    int depth = -1000;
    plate.Draw(nullptr, 10, 10, &depth);
    EXPECT_LT(depth, -1000);
    EXPECT_EQ(g_ScreenHeight, 480) << "the screen height comes back";
}

TEST_F(FramedPlateTest, ClampingAFormToTheScreen)
{
    struct Case {
        int x, y, expectX, expectY;
    } cases[] = {
        {-5, -7, 0, 0},
        {600, 10, 540, 10},
        {10, 470, 10, 430},
        {300, 200, 300, 200},
    };
    for (const Case& c : cases) {
        // Nothing has drawn this form, so its size is still unknown and the clamping has to
        // measure it. The limits are 640 - 100 = 540 and 480 - 50 = 430.
        SizedForm form(100, 50, nullptr);
        int x = c.x;
        int y = c.y;
        ClampFormToScreen(&x, &y, &form);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.expectX, c.expectY)) << c.x << "," << c.y;
    }
}

TEST_F(FramedPlateTest, TheCloseButtonFormClosesItsPlate)
{
    TempDir dir;
    // A 24 x 16 picture for the button.
    m_images = std::make_unique<CImageManager>("", "", 16, 0xFFFFu, 0, 0);
    g_ImageManager = m_images.get();
    CPicture picture(24, 16);
    picture.FillRect(0, 0, 24, 16, Rgb565(200, 40, 40));
    TSprite* sprite = picture.ToSprite();
    const int image = m_images->AddImage(sprite, 8, nullptr, -1);
    // The sprite remains the caller's to free after AddImage.
    FreeSprite(&sprite);
    std::filesystem::create_directories("bmg");
    {
        FILE* file = GameFopen("bmg\\plate.bmg", "wb");
        ASSERT_NE(file, nullptr);
        std::fprintf(file,
                     "name \"Close Button\"\n"
                     "begin button normal image list 8 index %d mouseclick callback id 0 end button\n",
                     image);
        std::fclose(file);
    }
    g_BMGui = new CBMGui(0);
    g_PlateManager = new CPlateManager;
    auto* plate = new CFramedPlate(nullptr);
    // A plate without a form is 41 square, so the request of 200 x 100 is taken as it is. The
    // button's left edge is then at 200 - 24 = 176.
    plate->Fit(200, 100);
    CBMFormControl* form = MakeCloseButtonForm(plate, new SizedForm(50, 30, nullptr));
    plate->SetContent(form);
    g_PlateManager->AddPlate(1, plate, 100, 100, 0);
    // Child 0 is the wrapped form and child 1 the button.
    ASSERT_EQ(form->Count(), 2);
    CBMControl* button = form->Child(1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Width(), 24) << "measured as it was added";
    // At the plate's right edge, in the form's coordinates.
    EXPECT_GE(form->HitTest(200 - 24 + 2, 2), 1);
    EXPECT_EQ(form->MouseDown(0, 200 - 24 + 2, 2), 1);
    form->MouseUp(0, 200 - 24 + 2, 2);
    // The click only marks the plate as closing. The manager takes it off its layer in its next
    // Update, after which plate and form are not used any more.
    EXPECT_TRUE(plate->IsClosing());
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->PlateCount(1), 0);
}
