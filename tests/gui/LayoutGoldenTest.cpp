// One layout file holding every control type of the toolkit, read and drawn
// through the headless render library against a golden picture.
#include "ControlTestSupport.h"

#include "graphics/GoldenPng.h"
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "gui/BMStaticControl.h"
#include "gui/BmgLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Turns a layout script into a control tree, draws one frame of it and compares the top left 320 x
// 120 pixels with a stored picture. The fixture supplies the images and writes the script to disk;
// the test opens the library, registers the custom object, loads the form, hovers one button,
// draws and reads the screen back. The script names images by index and the custom object by
// number, so both are set up before the form is loaded. A change to the script, the images or the
// drawing can alter the picture.
constexpr int kLayoutWidth = 320;
constexpr int kLayoutHeight = 120;

// Images of list 1: 0 blue, 1 green, 2 orange 60 x 40, 3 purple, 4 and 5
// small red and yellow, 6 a grey bar, 7 a tall striped picture.
constexpr const char* kEveryControl = R"(
{ Every control of the toolkit once. }
name "Every Control"
begin form
  begin button normal image list 1 index 0 highlight image list 1 index 1 name "button" end button position (4, 4)
  begin clipbutton normal list 1 index 2 area (10, 10) - (30, 24) end clipbutton position (48, 4)
  begin multibutton normal image list 1 index 0 weight 1 highlight image list 1 index 1 weight 1
  end multibutton position (72, 4)
  begin multicontrol begin button normal image list 1 index 3 end button weight 1 end multicontrol position (114, 4)
  begin list row xspacing 14 interx 2
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 5 end button
  end list position (140, 4)
  begin tab
    primary begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 3 end button
    position secondary (0, 14)
  end tab position (176, 4)
  begin cycletab
    primary begin button normal image list 1 index 4 end button button normal image list 1 index 5 end button
    begin button normal image list 1 index 3 end button
    position up (14, 0) position secondary (0, 14)
  end cycletab position (204, 4)
  begin cycle begin button normal image list 1 index 5 end button end cycle position (240, 4)
  begin custom id 7 end custom position (262, 8)
  begin floatform begin button normal image list 1 index 4 end button position (2, 2) end floatform position (4, 44)
  begin vertscroll
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 5 end button
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 7 end button
    content area (0, 12) - (12, 40) scrollspeed 2
  end vertscroll position (30, 44)
  begin horizscroll
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 5 end button
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 6 end button
    content area (12, 0) - (40, 12)
  end horizscroll position (56, 44)
  begin simplevs
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 5 end button
    begin button normal image list 1 index 7 end button
    up position (0, 0) down position (0, 42) content area (0, 12) - (12, 40)
  end simplevs position (112, 44)
  begin subwindow begin button normal image list 1 index 2 end button content area (0, 0) - (30, 20)
  end subwindow position (140, 44)
  begin spacefill
    begin button normal image list 1 index 4 end button
    begin button normal image list 1 index 3 end button
    position 0 area (40, 12)
  end spacefill position (176, 44)
  begin static name "Every" end static position (222, 44)
  begin checkbox normal list 1 index 4 pressed list 1 index 5 end checkbox position (270, 44)
  begin edit name "field" xsize 60 static list 1 index 6 end edit position (4, 96)
end form
)";

class LayoutGolden : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The screen globals are set to the picture's size here, although the test later opens a
        // 640 x 480 screen and crops it.
        g_ScreenWidth = kLayoutWidth;
        g_ScreenHeight = kLayoutHeight;
        // The order of these calls gives the images their indices. The script refers to them by
        // number, so a new image belongs at the end; one put in between would shift the looks of
        // the controls that use later ones.
        AddImage(40, 20, 0x001F);
        AddImage(40, 20, 0x07E0);
        AddImage(60, 40, 0xFC00);
        AddImage(20, 12, 0x801F);
        AddImage(12, 12, 0xF800);
        AddImage(12, 12, 0xFFE0);
        AddImage(60, 12, 0x8410);
        std::vector<uint16_t> stripes(size_t(12 * 60));
        // Bands of six rows alternate: rows 0 to 5 have y / 6 = 0 and get 0xF81F, rows 6 to 11 get
        // 0x07FF, and so on. The bands make the scrolled part of a tall picture recognisable.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 12; ++x)
                stripes[size_t(y * 12 + x)] = (y / 6) % 2 ? 0x07FF : 0xF81F;
        TSprite* sprite = CreateSprite16(stripes.data(), 12, 60);
        m_images->AddImage(sprite, kImages, nullptr, -1);
        FreeSprite(&sprite);
        // The folder has to exist before the file is written. The test later asks for "every.bmg"
        // without the folder, so the path here must match the place where the loader looks.
        std::filesystem::create_directories("bmg");
        WriteTextFile("bmg/every.bmg", kEveryControl);
    }
};

TEST_F(LayoutGolden, EveryControlTypeReadAndDrawnThroughTheHeadlessLibrary)
{
    // Session and fonts are declared before the control tree. Locals are destroyed in reverse
    // order, so the tree goes first, while both still exist.
    RenderSession session;
    FixtureFontTable fonts;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    // The script contains a custom entry with id 7, so an object is registered under that number
    // before the form is read.
    g_BMGui->RegisterObject(7, new CBMStaticControl("Hole"));
    std::unique_ptr<CBMControl> root(LoadBmgObject("every.bmg", "Every Control", kBmgForm));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root->MatchName("button"), nullptr);
    // The form is called "Every Control" in the script; this lookup differs in case and has an
    // underscore for the space, and still has to find it.
    EXPECT_NE(root->MatchName("Every_control"), nullptr);
    EXPECT_NE(root->MatchName("field"), nullptr);
    // The event goes straight to the button, in the button's own coordinates: (5, 5) lies inside
    // its 40 x 20 image and sets the hover that the pixel check below relies on.
    root->MatchName("button")->MouseMove(5, 5);
    root->Refresh();

    DllVorskedStartFrame(0);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->FillBox(0, 0, 1000000, kLayoutWidth, kLayoutHeight, 32, 32, 32);
    // The controls take their depths from this one running value, passed by pointer and lowered as
    // they draw. It starts far below the 1000000 given to the grey background, and lower values
    // lie in front.
    int depth = -99999999;
    root->Draw(g_VorskedRenderer, 0, 0, &depth, kDrawNormal, 0);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();

    // The screen is read after the surface was shown and the frame ended; the picture is not
    // complete earlier.
    const std::vector<uint16_t> whole = ReadScreen();
    ASSERT_EQ(whole.size(), size_t(640 * 480));
    std::vector<uint16_t> screen;
    // A screen row is 640 pixels long, so row y starts at y * 640, and its first 320 pixels are
    // kept. The result is a packed 320 x 120 picture.
    for (int y = 0; y < kLayoutHeight; ++y)
        screen.insert(screen.end(), whole.begin() + y * 640, whole.begin() + y * 640 + kLayoutWidth);
    // Pixel (20, 10) lies inside the button, which covers (4, 4) to (44, 24). Green is image 1,
    // its highlight; without the hover the blue image 0 would be there.
    EXPECT_EQ(screen[size_t(10 * kLayoutWidth + 20)], 0x07E0) << "the hovered button shows its highlight";
    EXPECT_TRUE(MatchesGolden("layout_every_control.png", screen, kLayoutWidth, kLayoutHeight));
}

} // namespace
