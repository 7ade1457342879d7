// The screen text markup: font switches and line steps, capitals after
// spaces, variables and pictures in texts, measuring, text sprites.
#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "core/GlobalVars.h"
#include "core/IndMemMan.h"
#include "graphics/ScreenFonts.h"
#include "graphics/ScreenText.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Compares marked-up screen text with plain font output, pixel by pixel. A test draws through the
// screen text functions inside Frame, which runs a whole frame of the render library and reads the
// screen back, while Expected prints the same pieces straight into an empty buffer at positions
// worked out by hand. Other tests check measured sizes and finished text sprites against widths
// taken from the fonts themselves. The fixture's font table, the global variables and the frame's
// held images are shared state, set up and released around each test.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// Members are destroyed in reverse order, so the render session ends before the temporary folder
// is removed.
class ScreenTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(1), 1);
        ASSERT_NE(ApplyScreen(kScreenW, kScreenH, false), 0);
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        m_fonts = std::make_unique<FixtureFontTable>();
    }
    void TearDown() override
    {
        // Images held for the frame are released while the fonts and the session still exist.
        ReleaseFrameImages();
        m_fonts.reset();
        g_GlobalVars.Clear();
    }

    // What the renderer shows after `draw` submitted its sprites.
    static std::vector<uint16_t> Frame(const std::function<void()>& draw)
    {
        DllVorskedStartFrame(1);
        g_VorskedRenderer->SetViewPosition(0, 0);
        draw();
        g_VorskedRenderer->EndScene();
        g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
        g_VorskedRenderer->ShowSurface(g_VorskedSurface);
        DllVorskedEndFrame();
        return ReadScreen();
    }
    // The screen a list of (font, x, y, text) pieces would give.
    struct Piece {
        CFont* font;
        int x;
        int y;
        const char* text;
    };
    // Later pieces print over earlier ones, and anything not printed stays 0. The text goes in as
    // an argument of %s, so a percent sign in it would not be taken as a format.
    static std::vector<uint16_t> Expected(const std::vector<Piece>& pieces)
    {
        std::vector<uint16_t> screen(size_t(kScreenW) * kScreenH, 0);
        for (const Piece& piece : pieces)
            piece.font->PrintfToSurface(screen.data(), kScreenW, kScreenH, 0, piece.x, piece.y, "%s", piece.text);
        return screen;
    }
    // The limit is the full screen width, so the short test strings fit on one line and the result
    // is the width of the whole string.
    int Width(CFont& font, const char* text)
    {
        const char* next = nullptr;
        return font.BreakLine(text, kScreenW, &next, nullptr);
    }
    CFont& Plain() { return m_fonts->Plain(); }
    CFont& Tall() { return m_fonts->Tall(); }

    TempDir m_folder;
    RenderSession m_session;
    std::unique_ptr<FixtureFontTable> m_fonts;
};

} // namespace

TEST_F(ScreenTextTest, SegmentsSwitchFontsAndStepLines)
{
    // The byte after \r is the font number plus one: \x16 is 22 and picks font 21, \x01 picks font
    // 0. Literals such as "\r\x16" "c" are split because c is a hex digit and would otherwise
    // become part of the escape.
    struct Case {
        const char* name;
        const char* text;
        std::vector<Piece> pieces;
    } cases[] = {
        {"a font switch: Title and Text in font 21, one of its steps apart", "\r\x16Title\nText",
         {{&Tall(), 10, 20, "Title"}, {&Tall(), 10, 20 + kFixtureTallHeight + 1, "Text"}}},
        {"letters after spaces are raised", "hello world", {{&Plain(), 10, 20, "hello World"}}},
        {"a line in the current font", "a\nb", {{&Plain(), 10, 20, "a"}, {&Plain(), 10, 30, "b"}}},
        {"a switch on a line starts again at x", "ab\r\x16" "c",
         {{&Plain(), 10, 20, "ab"}, {&Tall(), 10, 20, "c"}}},
        {"a switch to the same font keeps the step", "ab\r\x01" "c\nd",
         {{&Plain(), 10, 20, "ab"}, {&Plain(), 10, 20, "c"}, {&Plain(), 10, 30, "d"}}},
    };
    // The position (10, 20) is the one the expected pieces start from; a plain line step of 10
    // puts the second line at y 30.
    for (const Case& c : cases)
        EXPECT_EQ(Frame([&] { ScreenPrintfAt(10, 20, -5, "%s", c.text); }), Expected(c.pieces)) << c.name;

    // Without font 21, or with 21 fonts only, nothing is drawn.
    const std::vector<uint16_t> empty(size_t(kScreenW) * kScreenH, 0);
    // Text needs the default font even when it never switches to it, so plain "ab" vanishes as
    // well.
    m_fonts->Table()[kDefaultScreenFont] = nullptr;
    EXPECT_EQ(Frame([] { ScreenPrintf(10, 20, "ab"); }), empty);
    // A table of 21 entries ends at index 20, so font 21 lies just outside it.
    SetScreenFontTable(m_fonts->Table().data(), kDefaultScreenFont);
    EXPECT_EQ(Frame([] { ScreenPrintf(10, 20, "ab"); }), empty);
}

TEST_F(ScreenTextTest, MeasuringFollowsTheSameSteps)
{
    // Widths come from the fonts directly, so the expected values do not depend on the function
    // under test.
    const int ab = Width(Plain(), "ab");
    const int cdef = Width(Plain(), "cdef");
    struct Case {
        const char* text;
        int width;
        int height;
    } cases[] = {
        {"", 0, 0},
        {"ab", ab, 10},
        {"ab\n", ab, 10},
        {"ab\ncdef", std::max(ab, cdef), 20},
        {"\r\x16T\nab", std::max(Width(Tall(), "T"), Width(Tall(), "ab")), 2 * (kFixtureTallHeight + 1)},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that a result of 0 must have been written by the call.
        int width = -1;
        int height = -1;
        MeasureScreenText(&width, &height, c.text);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
    // With no font table the outputs are still set, to 0, and not left as they were.
    SetScreenFontTable(nullptr, 0);
    int width = -1;
    int height = -1;
    MeasureScreenText(&width, &height, "ab");
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

TEST_F(ScreenTextTest, VariablesAreExpandedOrEndTheText)
{
    // Add takes the variable's name first and its group second, while a reference in a text gives
    // the group first.
    g_GlobalVars.Add("Greeting", "Monologues", 42);
    // The inner lambda keeps only the pointer, which is enough here because string literals live
    // for the whole program.
    auto centred = [](const char* text) { return [text] { DrawCenteredText(0, 0, -5, 200, text); }; };
    EXPECT_EQ(Frame(centred("x\x0b'Monologues','Greeting' y")), Frame(centred("x42 y")));
    // Text before a reference to a missing variable stays drawn, the rest goes.
    EXPECT_EQ(Frame(centred("ab\x0b'Monologues','Farewell'cd")), Frame(centred("ab")));
    // The missing quote after Monologues makes the reference malformed, and this ends the text
    // just as a missing variable does.
    EXPECT_EQ(Frame(centred("ab\x0b'Monologues,'Greeting'cd")), Frame(centred("ab")));
    // Guards the comparisons above, which would also hold if nothing were drawn at all.
    EXPECT_NE(Frame(centred("ab")), Frame(centred("")));

    struct Case {
        const char* name;
        const char* text;
        int size;
        const char* expanded;
    } cases[] = {
        {"a value", "n=\x0b'Monologues','Greeting'!", 64, "n=42!"},
        {"two values", "\x0b'Monologues','Greeting'+\x0b'Monologues','Greeting'", 64, "42+42"},
        {"a missing variable stops the expansion", "a\x0b'Monologues','None'\x0b'Monologues','Greeting'", 64,
         "a\x0b'Monologues','None'\x0b'Monologues','Greeting'"},
        {"a malformed reference stops it too", "a\x0b'Monologues'x", 64, "a\x0b'Monologues'x"},
        {"a long value is cut to the buffer", "ab\x0b'Monologues','Big'", 6, "ab123"},
    };
    g_GlobalVars.Add("Big", "Monologues", 1234567);
    for (const Case& c : cases) {
        // The unexpanded text can be longer than the size given to the function: the last case
        // needs 22 bytes for the copy but passes 6. The result is then "ab123", five characters
        // and the closing zero.
        std::vector<char> buffer(size_t(std::max<int>(c.size, int(std::strlen(c.text)) + 1)), 0);
        std::strcpy(buffer.data(), c.text);
        ExpandTextVariables(buffer.data(), c.size);
        EXPECT_STREQ(buffer.data(), c.expanded) << c.name;
    }
}

TEST_F(ScreenTextTest, PicturesStandInFrontOfTheirLine)
{
    CImageListWriter writer("pics_data", "pics_index", 0, false);
    const std::vector<uint16_t> pixels(6 * 5, 0x07E0);
    TSprite* picture = CreateSprite16(pixels.data(), 6, 5);
    writer.AddSprite(picture);
    FreeSprite(&picture);
    // The list is closed before the manager opens the same two files.
    writer.Close();
    CImageManager manager("pics_data", "pics_index", 1, 0u, 0u, 0);
    // The global points at a local object, so it must be cleared before this test returns.
    g_ImageManager = &manager;

    const int ab = Width(Plain(), "ab");
    // The line is the text, 6 pixels of picture and a gap of 6, centred on 100 in a box 200 wide.
    // With a text width of 20 the picture would start at 100 - 32 / 2 = 84 and the text at 96.
    const int offset = 100 - (ab + 6 + 6) / 2;
    std::vector<uint16_t> expected = Expected({{&Plain(), offset + 12, 2 - 4, "ab"}});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            expected[size_t(y * kScreenW + offset + x)] = 0x07E0;
    EXPECT_EQ(Frame([] { DrawCenteredText(0, 0, -5, 200, "\t'0','0'ab"); }), expected);
    EXPECT_EQ(FrameImageCount(), 1);
    // Drawing keeps one reference on the image until the frame's images are released.
    EXPECT_EQ(manager.GetCache(0)->Entry(0)->references, 1);
    ReleaseFrameImages();
    EXPECT_EQ(FrameImageCount(), 0);
    // Released and freed at once.
    EXPECT_EQ(manager.GetCache(0)->Entry(0)->references, 0);
    EXPECT_EQ(manager.GetCache(0)->GetBlock(0), nullptr);

    // The block size counts the picture; a bad reference ends the text.
    int width = 0;
    int height = 0;
    MeasureTextBlock("\t'0','0'ab", &width, &height);
    // The block size counts the picture's 6 pixels and a fixed 8, but not the gap used in drawing.
    EXPECT_EQ(width, ab + 6 + 8);
    EXPECT_EQ(height, kFixtureTallHeight + 1 + 8);
    MeasureTextBlock("ab\t'0'", &width, &height);
    // After a bad reference only the fixed 8 by 8 is left: the "ab" in front of it is not counted,
    // although drawing below still shows it.
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);
    // The reference is well formed, but the list holds a single image, number 0.
    MeasureTextBlock("ab\t'0','7'", &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(Frame([] { DrawCenteredText(0, 0, -5, 200, "ab\t'0',x"); }),
              Frame([] { DrawCenteredText(0, 0, -5, 200, "ab"); }));
    // Releases the images while the manager still exists, since TearDown runs after it is gone.
    ReleaseFrameImages();
    g_ImageManager = nullptr;
}

TEST_F(ScreenTextTest, TextSpritesCentreEachLine)
{
    TSprite* sprite = MakeTextSprite(50, "%s", "ab\ncdef");
    ASSERT_NE(sprite, nullptr);
    // The first step is font 21's, the last the current font's.
    EXPECT_EQ(sprite->width, 50);
    EXPECT_EQ(sprite->height, kFixtureTallHeight + 1 + 10);
    // Zeroed like the expected buffer, so pixels the sprite leaves untouched compare equal.
    std::vector<uint16_t> got(size_t(50 * sprite->height), 0);
    BlitSprite16(got.data(), sprite, 50, sprite->height, 0, 0, 0);
    std::vector<uint16_t> expected(got.size(), 0);
    Plain().PrintfToSurface(expected.data(), 50, sprite->height, 0, 25 - Width(Plain(), "ab") / 2, 0, "ab");
    // The second line starts at y 15 and not at 10, although both lines are in the plain font,
    // because the first step is the taller font's.
    Plain().PrintfToSurface(expected.data(), 50, sprite->height, 0, 25 - Width(Plain(), "cdef") / 2, 15, "cdef");
    EXPECT_EQ(got, expected);
    FreeSprite(&sprite);
    // A reference to a missing variable gives no sprite at all, even with text in front of it.
    EXPECT_EQ(MakeTextSprite(50, "%s", "a\x0b'None','None'"), nullptr);

    TSprite* left = MakeScreenTextSprite("%s", "ab\ncdef");
    ASSERT_NE(left, nullptr);
    // This sprite is cut to its text: as wide as the widest line and two plain steps of 10 high.
    EXPECT_EQ(left->width, Width(Plain(), "cdef"));
    EXPECT_EQ(left->height, 20);
    FreeSprite(&left);
    // Empty text gives a null result and not a sprite of size zero, so callers must check for it.
    EXPECT_EQ(MakeScreenTextSprite("%s", ""), nullptr);
}
