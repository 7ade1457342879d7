// The GUI manager: object and callback registries, the font table and its
// rebuilding, the surface, the tooltip, the root and the font logs.
#include "GuiTestUtil.h"

#include "support/FontFixture.h"
#include "support/TestSupport.h"

#include "core/Config.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "graphics/ScreenText.h"
#include "graphics/SpriteBlit.h"
#include "graphics/TextBoxes.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "platform/win32/GamePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Runs the GUI manager against a small configuration and screen set up by the fixture, with fonts
// and layout files written by the tests themselves. Font records are added first and turned into
// fonts later, by BuildFonts or Update, and the configuration decides which kind is built. Update
// also makes the surface from the screen globals and publishes the fonts to the drawing code, so
// it has to come before anything that needs either. Tooltips end up as boxes in the global text
// box list, where the tests read them before DrawAll settles them.
void Nothing(void*, int32_t, intptr_t) {}
// A second function with the same signature, so a lookup can show that a registration was
// replaced.
void Other(void*, int32_t, intptr_t) {}

class GuiTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Configuration and screen values are in place before the manager, because building fonts
        // and updating work from them. The display starts as 5-6-5, which lets a test switch to
        // 5-5-5 later.
        g_Config = new CConfig;
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        g_VorskedDisplay565 = 1;
        g_BMGui = new CBMGui(0);
    }
    void TearDown() override
    {
        // A test may already have deleted the manager and set the pointer to null, in which case
        // this does nothing.
        delete g_BMGui;
        delete g_Config;
        g_Config = nullptr;
        g_VorskedDisplay565 = 0;
        // The text box list is global. Boxes still pending would otherwise show up in the next
        // test.
        g_TextBoxList.DrawAll();
    }
    CBMGui& Gui() { return *g_BMGui; }

    TempDir m_folder;
};

} // namespace

TEST_F(GuiTest, ObjectRegistry)
{
    int a = 1, b = 2, c = 3, minus = 4;
    // A new id answers the number of entries, a known id answers 0 and gets the new object. Id -1
    // is counted as the third entry, yet a lookup of -1 finds nothing.
    struct Step {
        const char* name;
        int id;
        void* object; // null: a lookup
        int result;   // registration result, or the expected object's value (0 = none)
    } steps[] = {
        {"first registration: the new count", 5, &a, 1},
        {"a second id", 9, &c, 2},
        {"found", 5, nullptr, 1},
        {"registering 5 again replaces entry 0", 5, &b, 0},
        {"the cache holds an index, not the object", 5, nullptr, 2},
        {"an id registered as -1", -1, &minus, 3},
        {"is never found", -1, nullptr, 0},
        {"an unknown id", 6, nullptr, 0},
        {"the other one", 9, nullptr, 3},
    };
    for (const Step& s : steps) {
        if (s.object) {
            EXPECT_EQ(Gui().RegisterObject(s.id, s.object), s.result) << s.name;
        } else {
            void* found = Gui().FindObject(s.id);
            // The objects are ints with different values, so the value tells which one was found,
            // and 0 stands for none.
            EXPECT_EQ(found ? *static_cast<int*>(found) : 0, s.result) << s.name;
        }
    }
    // Asking for id 0 in an empty manager must not be mistaken for a hit on entry 0.
    CBMGui empty(0);
    EXPECT_EQ(empty.FindObject(0), nullptr);
}

TEST_F(GuiTest, CallbackRegistry)
{
    int data = 0;
    EXPECT_EQ(Gui().RegisterCallback(3, Nothing, &data, 10), 1);
    EXPECT_EQ(Gui().RegisterCallback(4, Nothing, nullptr, 11), 2);
    EXPECT_EQ(Gui().RegisterCallback(3, Other, nullptr, 12), 0);
    // Both outputs start with values that the registration does not hold. The null data and the 12
    // below must therefore come from the lookup.
    void* out = &data;
    intptr_t value = -5;
    EXPECT_EQ(Gui().FindCallback(3, &out, &value), &Other);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(value, 12);
    // Set again to see that a failed lookup leaves both outputs untouched.
    out = &data;
    value = -5;
    EXPECT_EQ(Gui().FindCallback(8, &out, &value), nullptr);
    EXPECT_EQ(Gui().FindCallback(-1, &out, &value), nullptr);
    EXPECT_EQ(out, &data);
    EXPECT_EQ(value, -5);
}

TEST_F(GuiTest, FontRecordsAreScaledAndBuiltByTheConfiguration)
{
    // Saved to disk because bitmap records hold a file name, and the file is read when the fonts
    // are built.
    std::unique_ptr<CFont> fixture = MakeFixtureFont();
    ASSERT_TRUE(GameMakeFolder("fonts"));
    ASSERT_TRUE(fixture->Save("fonts\\fixture.fnt"));
    CBMGui bitmaps(0);
    EXPECT_EQ(bitmaps.AddBitmapFont("fonts\\fixture.fnt", 0, 0, 6, 0), 1);
    EXPECT_EQ(bitmaps.AddBitmapFont("fonts\\fixture.fnt", 1, 2, 9, 0), 2);
    // Five records with sizes 7 to 11. Adding a record answers the new number of records.
    CBMGui systems(0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(systems.AddSystemFont("Helmet", 7 + i, 255, 128, 0, 0, 255, 127), i + 1);

    struct Case {
        const char* name;
        CBMGui* gui;
        bool use8bitfont;
        bool built;
    } cases[] = {
        {"bitmap fonts loaded", &bitmaps, true, true},
        {"bitmap records while system fonts are built", &bitmaps, false, false},
        {"system records while bitmap fonts are loaded", &systems, true, false},
        {"system fonts built", &systems, false, true},
    };
    // Records of the kind not in use still take up a place, so the built count equals the record
    // count while GetFont answers null. This keeps a font's number the same in both modes.
    for (const Case& c : cases) {
        g_Config->use8BitFont = c.use8bitfont;
        // Drops the fonts of the earlier case, so that what is found afterwards comes from this
        // setting.
        c.gui->ReleaseFonts();
        c.gui->BuildFonts(1);
        EXPECT_EQ(c.gui->BuiltFontCount(), c.gui->FontRecordCount()) << c.name;
        for (int i = 0; i < c.gui->FontRecordCount(); ++i)
            EXPECT_EQ(c.gui->GetFont(i) != nullptr, c.built) << c.name << " font " << i;
    }
    // The space of loaded fonts takes the record's four values.
    g_Config->use8BitFont = true;
    bitmaps.ReleaseFonts();
    bitmaps.BuildFonts(1);
    int originX = 0, originY = 0, advanceX = 0, advanceY = 0;
    bitmaps.GetFont(1)->GetCharInfo(' ', &originX, &originY, &advanceX, &advanceY);
    EXPECT_EQ((std::vector<int>{originX, originY, advanceX, advanceY}), (std::vector<int>{1, 2, 9, 0}));
    // Colours scaled to 5, 6 and 5 bits: 255, 128, 0 → 31, 31, 0.
    g_Config->use8BitFont = false;
    systems.ReleaseFonts();
    systems.BuildFonts(1);
    // Step 64 of the ramp is the first colour and step 0 the second. The scaling is a division,
    // not a shift: 128 * 63 / 255 gives 31, where 128 >> 2 would give 32. Blue 127 becomes 127 *
    // 31 / 255 = 15.
    EXPECT_EQ(systems.GetFont(0)->RampColour(64), uint16_t(31 << 11 | 31 << 5));
    EXPECT_EQ(systems.GetFont(0)->RampColour(0), uint16_t(63 << 5 | 15));
    EXPECT_STREQ(systems.GetFont(2)->Name(), "Helmet 9");
    // The records are numbered 0 to 4, so 5 is one past the end and answers null.
    EXPECT_EQ(systems.GetFont(5), nullptr);
    // A missing file ends the program.
    CBMGui missing(0);
    // Adding the record does not look for the file; the error comes when the fonts are built.
    missing.AddBitmapFont("fonts\\none.fnt", 0, 0, 6, 0);
    g_Config->use8BitFont = true;
    EXPECT_EQ(CatchFatal([&] { missing.BuildFonts(1); }).text, "Cannot open font fonts\\none.fnt");
}

TEST_F(GuiTest, UpdateMakesTheSurfaceAndRebuildsFontsWhenTheLayoutChanges)
{
    std::unique_ptr<CFont> fixture = MakeFixtureFont();
    ASSERT_TRUE(GameMakeFolder("fonts"));
    ASSERT_TRUE(fixture->Save("fonts\\fixture.fnt"));
    g_Config->use8BitFont = true;
    for (int i = 0; i < 23; ++i)
        Gui().AddBitmapFont("fonts\\fixture.fnt", 0, 0, 6, 0);
    // The surface does not exist until the first update.
    EXPECT_EQ(Gui().Surface(), nullptr);
    Gui().Update();
    ASSERT_NE(Gui().Surface(), nullptr);
    EXPECT_EQ(Gui().Surface()->width, 640);
    EXPECT_EQ(Gui().Surface()->height, 480);
    EXPECT_EQ(Gui().Surface()->is565, 1);
    // The surface takes size and pixel format from the screen globals but has no pixel memory at
    // this point.
    EXPECT_EQ(Gui().Surface()->pixels, nullptr);
    ASSERT_EQ(Gui().BuiltFontCount(), 23);
    // The drawing code sees the table.
    EXPECT_EQ(ScreenFontCount(), 23);
    EXPECT_TRUE(ScreenFontsReady());
    // A mark on the font tells it from a rebuilt one.
    Gui().GetFont(0)->MarkMissing(1);

    // A new screen size: a new surface, the same fonts.
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    Gui().Update();
    EXPECT_EQ(Gui().Surface()->width, 800);
    // The mark set above through character 1 is read back at index 0. It is still there, so the
    // change of size did not rebuild the font.
    EXPECT_TRUE(Gui().GetFont(0)->IsMissing(0));

    // 5-5-5: surface and fonts anew, loaded glyphs converted. Controls keep
    // font addresses: the rebuilt fonts stand where the old ones stood.
    std::vector<const CFont*> held;
    for (int i = 0; i < 23; ++i)
        held.push_back(Gui().GetFont(i));
    g_VorskedDisplay565 = 0;
    Gui().Update();
    EXPECT_EQ(Gui().Surface()->is565, 0);
    const CFont* converted = Gui().GetFont(0);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(Gui().GetFont(i), held[size_t(i)]) << i;
    // The mark is gone although the address is the same, so the font was built anew in its old
    // place.
    EXPECT_FALSE(converted->IsMissing(0));
    const TSprite* glyph = converted->Glyph(FontGlyphIndex('H'));
    ASSERT_NE(glyph, nullptr);
    // The buffer is exactly as large as the glyph, so pixels[0] is the glyph's top left pixel.
    std::vector<uint16_t> pixels(size_t(glyph->width) * size_t(glyph->height), 0);
    BlitSprite16(pixels.data(), glyph, glyph->width, glyph->height, 0, 0, 0);
    // White in 5-5-5 has 15 bits set, 0x7FFF. A glyph left in 5-6-5 would give 0xFFFF.
    EXPECT_EQ(pixels[0], 0x7FFF);

    // A record added later is built at the next update.
    Gui().AddBitmapFont("fonts\\fixture.fnt", 0, 0, 6, 0);
    Gui().Update();
    EXPECT_EQ(Gui().BuiltFontCount(), 24);
    // Building the added record must not move the fonts that are already there.
    EXPECT_EQ(Gui().GetFont(22), held[22]);
    EXPECT_EQ(ScreenFontCount(), 24);

    // The root is refreshed by every update.
    auto* root = new TestControl;
    Gui().SetRoot(root);
    Gui().Update();
    EXPECT_EQ(root->refreshes, 1);
    delete g_BMGui;
    // Set to null so that TearDown does not delete the manager a second time.
    g_BMGui = nullptr;
    // The manager withdraws its font table when it goes, so the drawing code is not left with
    // freed fonts.
    EXPECT_EQ(ScreenFontCount(), 0);
}

TEST_F(GuiTest, TooltipsGoWhereTheyFit)
{
    // The surface first: an update publishes the manager's own (empty) fonts.
    Gui().Update();
    FixtureFontTable fonts;
    // The percent sign shows that the text reaches the box as it is and is not taken as a format
    // string.
    const char* text = "50% off";
    int width = 0;
    int height = 0;
    // Expected positions are worked out from the measured size, so they hold for the size of the
    // fixture's letters.
    MeasureTextBlock(text, &width, &height);
    // The screen is 640 by 480. The first choice is 20 below the pointer. At y = 470 that would be
    // 490, so the box goes 20 to the right instead. At x = 630 that would be 650, so it goes above
    // the pointer by the height of the text.
    struct Case {
        const char* name;
        int x, y;
        int boxX, boxY;
    } cases[] = {
        {"below the pointer", 100, 100, 100, 120},
        {"right of it near the bottom", 100, 470, 120, 470},
        {"above it near the bottom-right corner", 630, 470, 630, 470 - height},
    };
    for (const Case& c : cases) {
        Gui().Tooltip().SetText(text);
        Gui().MouseMove(c.x, c.y);
        EXPECT_EQ(Gui().Tooltip().X(), c.x);
        Gui().Draw(nullptr);
        // Stops here when no box was added, because box 0 is read next.
        ASSERT_GE(g_TextBoxList.Count(), 1) << c.name;
        const CTextBox& box = *g_TextBoxList.Box(0);
        EXPECT_EQ(box.m_x, c.boxX) << c.name;
        EXPECT_EQ(box.m_y, c.boxY) << c.name;
        EXPECT_STREQ(box.m_text, "50% off") << c.name;
        EXPECT_EQ((std::vector<int32_t>{box.m_style[0], box.m_style[1], box.m_style[2]}),
                  (std::vector<int32_t>{kTooltipStyle[0], kTooltipStyle[1], kTooltipStyle[2]}))
            << c.name;
        // Settles this case's box so that the next case finds its own as box 0.
        g_TextBoxList.DrawAll();
    }
    // Into the surface: centred at the pointer + 16.
    Gui().MouseMove(200, 200);
    // The text from the last case is still set, so the move alone is enough to place it anew.
    Gui().DrawToSurface();
    EXPECT_EQ(g_TextBoxList.Box(0)->m_x, 216 - width / 2);
    EXPECT_EQ(g_TextBoxList.Box(0)->m_y, 216);
    g_TextBoxList.DrawAll();
    // An empty or cleared text draws nothing.
    Gui().Tooltip().ClearIfCurrent(nullptr, 1);
    Gui().Draw(nullptr);
    // Box 0 may still be there from before; not being pending shows that this draw added nothing.
    EXPECT_EQ(g_TextBoxList.Box(0)->m_pending, 0);
}

TEST_F(GuiTest, TheRootTakesForwardedInputAndDrawing)
{
    // Without a root there is nobody to take the input, so each call answers -1, even the hotkey
    // test of (0, 0) that a control without a hotkey answers with 0.
    EXPECT_EQ(Gui().MouseDown(0, 1, 1), -1);
    EXPECT_EQ(Gui().MouseUp(0, 1, 1), -1);
    EXPECT_EQ(Gui().MouseMove(1, 1), -1);
    EXPECT_EQ(Gui().HotkeyTest(0, 0), -1);
    EXPECT_EQ(Gui().KeyBindingInput(0, 0), -1);
    EXPECT_EQ(Gui().KeyChar('a', 0), -1);

    // The root is the first object of the layout file.
    std::filesystem::create_directories("bmg");
    // The file holds two objects, so finding "Menu" rather than "Second" shows that the first one
    // becomes the root.
    WriteTextFile("bmg/menu.bmg", "begin cycle name \"Menu\" end cycle\nbegin cycle name \"Second\" end cycle\n");
    WriteTextFile("bmg/other.bmg", "begin cycle name \"Other\" end cycle\n");
    Gui().LoadRoot("menu.bmg");
    ASSERT_NE(Gui().Root(), nullptr);
    EXPECT_STREQ(Gui().Root()->Name(), "Menu");
    // A test control takes the loaded root's place, since it records the calls that are passed on
    // to it.
    auto* root = new TestControl;
    Gui().SetRoot(root);
    ASSERT_EQ(Gui().Root(), root);
    EXPECT_EQ(Gui().MouseDown(0, 1, 1), 0);
    EXPECT_EQ(Gui().MouseUp(0, 1, 1), 0);
    EXPECT_EQ(Gui().MouseMove(4, 5), 0);
    EXPECT_TRUE(root->Hovered());
    EXPECT_EQ(Gui().HotkeyTest(0, 0), 0);
    Gui().Draw(nullptr);
    EXPECT_EQ(root->draws, 1);
    EXPECT_EQ(root->drawnState, kDrawNormal);

    // Plates and menus draw their controls through the screen surface.
    TestControl control;
    // There has been no update yet and so no surface, and the call draws nothing. After the update
    // the same call reaches the control.
    Gui().DrawObjectToSurface(&control, 3, 4);
    EXPECT_EQ(control.surfaceDraws, 0);
    Gui().Update();
    Gui().DrawObjectToSurface(&control, 3, 4);
    EXPECT_EQ(control.surfaceDraws, 1);
    EXPECT_EQ(control.drawnSurface, Gui().Surface());
    EXPECT_EQ(control.drawnX, 3);
    Gui().DrawToSurface();
    // Drawing to the surface is counted apart from the plain draw above, so one is expected here
    // as well.
    EXPECT_EQ(root->surfaceDraws, 1);

    // A new root replaces the old one.
    Gui().LoadRoot("other.bmg");
    ASSERT_NE(Gui().Root(), nullptr);
    EXPECT_STREQ(Gui().Root()->Name(), "Other");
}

TEST_F(GuiTest, FontLogsListMissingCharacters)
{
    std::unique_ptr<CFont> fixture = MakeFixtureFont();
    ASSERT_TRUE(GameMakeFolder("fonts"));
    ASSERT_TRUE(fixture->Save("fonts\\fixture.fnt"));
    // With bitmap fonts in use the system record in the middle is not built. Font 1 is then an
    // empty place that the log writer has to pass over.
    g_Config->use8BitFont = true;
    Gui().AddBitmapFont("fonts\\fixture.fnt", 0, 0, 6, 0);
    Gui().AddSystemFont("Helmet", 9, 0, 0, 0, 0, 0, 0);
    Gui().AddBitmapFont("fonts\\fixture.fnt", 0, 0, 6, 0);
    Gui().Update();
    std::vector<uint16_t> buffer(64 * 16, 0);
    // Printing is what notes a missing character. 0xF1 is character 241, the one the log names;
    // 'a' is not listed.
    Gui().GetFont(2)->PrintfToSurface(buffer.data(), 64, 16, 0, 0, 0, "a\xF1");
    Gui().WriteFontLogs();
    // Fonts 0 and 2 come from the same file but keep separate notes. Font 0 has printed nothing
    // and gets no log, and the log's number is the font's place in the table.
    EXPECT_FALSE(GameFileExists("logs\\font00.log"));
    EXPECT_FALSE(GameFileExists("logs\\font01.log"));
    EXPECT_EQ(ReadWholeFile("logs/font02.log"),
              "Missing characters for <fonts\\fixture.fnt> font\n\nAscii 241\t[ \xF1 ]\n");
}
