// Prepared strings in both paths: the system text with its colour markers
// and the bitmap font; line breaking, alignment, pages of a long text.
#include "GoldenPng.h"

#include "support/FontFixture.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"

#include "core/Config.h"
#include "graphics/PreparedString.h"
#include "graphics/ScreenFonts.h"
#include "graphics/SpriteBlit.h"
#include "graphics/VorskedBinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PreparedStringTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_Config = new CConfig;
        g_VorskedDisplay565 = 1;
        m_font = MakeFixtureFont();
    }
    void TearDown() override
    {
        delete g_Config;
        g_Config = nullptr;
        g_VorskedDisplay565 = 0;
    }
    void UseBitmapFonts(bool on) { g_Config->use8BitFont = on; }

    static std::vector<uint16_t> Pixels(const CPreparedString& text)
    {
        std::vector<uint16_t> pixels(size_t(text.Width()) * size_t(text.Height()), 0);
        if (text.Sprite())
            BlitSprite16(pixels.data(), text.Sprite(), text.Width(), text.Height(), 0, 0, 0);
        return pixels;
    }
    int Word(const char* word)
    {
        const char* end = nullptr;
        return m_font->GetWordWidth(word, &end, nullptr);
    }

    TempDir m_folder;
    std::unique_ptr<CFont> m_font;
};

std::vector<const void*>& PreparedReleasedTextures()
{
    static std::vector<const void*> released;
    return released;
}

void RecordRelease(const void* picture, int)
{
    PreparedReleasedTextures().push_back(picture);
}

} // namespace

TEST_F(PreparedStringTest, BitmapTextBreaksAtSpacesOnly)
{
    UseBitmapFonts(true);
    const int line = m_font->LineHeight();
    struct Case {
        const char* name;
        const char16_t* text;
        int maxWidth;
        int width; // -1: no sprite
        int lines;
    } cases[] = {
        {"only spaces and line feeds", u"  \n \n\n ", 100, -1, 0},
        // The break leaves the cursor on the terminator after a wide word,
        // which gives one more (empty) line.
        {"a word wider than the line", u"abcdefgh", 10, Word("abcdefgh"), 2},
        {"two words on two lines", u"abc de", Word("abc") + 2, std::max(Word("abc"), Word("de")), 2},
        {"line feeds in a row give one break", u"abc\n\n\nde", 100, Word("abc"), 2},
        {"leading line feeds are dropped", u"\n\nabc", 100, Word("abc"), 1},
    };
    for (const Case& c : cases) {
        CPreparedString text;
        text.Prepare(c.text, c.maxWidth, m_font.get());
        if (c.width < 0) {
            EXPECT_EQ(text.Sprite(), nullptr) << c.name;
            EXPECT_EQ(text.Width(), 0) << c.name;
            continue;
        }
        ASSERT_NE(text.Sprite(), nullptr) << c.name;
        EXPECT_EQ(text.Width(), c.width) << c.name;
        EXPECT_EQ(text.Height(), c.lines * line) << c.name;
        CTextString kept(text.Text());
        EXPECT_EQ(std::u16string(kept.GetWide()), std::u16string(c.text)) << c.name;
    }
    // The lines are drawn as the font draws them.
    CPreparedString text;
    text.Prepare(u"\nabc\n\nde", 100, m_font.get());
    std::vector<uint16_t> expected(size_t(text.Width()) * size_t(text.Height()), 0);
    m_font->PrintfToSurface(expected.data(), text.Width(), text.Height(), 0, 0, 0, "abc");
    m_font->PrintfToSurface(expected.data(), text.Width(), text.Height(), 0, 0, line, "de");
    EXPECT_EQ(Pixels(text), expected);
}

TEST_F(PreparedStringTest, AsciiTextAndPagesKeepEmptyLines)
{
    const int line = m_font->LineHeight();
    CTextString buffer;
    buffer.AssignWide(u"ab\n\ncd");
    CPreparedString text;
    text.PrepareAscii(buffer, 100, m_font.get());
    EXPECT_EQ(buffer.GetEncoding(), kTextEncodingNarrow);
    EXPECT_EQ(text.Height(), 3 * line);
    CTextString empty;
    text.PrepareAscii(empty, 100, m_font.get());
    EXPECT_EQ(text.Sprite(), nullptr);
    text.PrepareAscii(buffer, 100, nullptr);
    EXPECT_EQ(text.Sprite(), nullptr);

    // Pages of two lines: each call takes what fits and moves the start on.
    const SpriteTextureRelease previous = SetSpriteTextureRelease(RecordRelease);
    PreparedReleasedTextures().clear();
    const char16_t* story = u"ab\n\ncd\nef gh\nij";
    CPreparedString page;
    int start = 0;
    std::vector<int> starts;
    std::vector<int> heights;
    const TSprite* replaced = nullptr;
    while (start >= 0) {
        replaced = page.Sprite();
        page.PrepareRange(story, 100, 2 * line + 1, m_font.get(), &start);
        starts.push_back(start);
        heights.push_back(page.Height());
        // The page it replaces leaves the texture cache.
        if (replaced) {
            EXPECT_NE(std::find(PreparedReleasedTextures().begin(), PreparedReleasedTextures().end(), replaced),
                      PreparedReleasedTextures().end());
        }
    }
    EXPECT_EQ(starts, (std::vector<int>{4, 13, -1}));
    EXPECT_EQ(heights, (std::vector<int>{2 * line, 2 * line, line}));
    SetSpriteTextureRelease(previous);

    // The width limit is ten pixels under the maximum.
    int from = 0;
    page.PrepareRange(u"abc de", Word("abc") + 12, 100, m_font.get(), &from);
    EXPECT_EQ(page.Height(), 2 * line);
    from = 9;
    page.PrepareRange(u"abc", 100, 100, m_font.get(), &from);
    EXPECT_EQ(from, -1);
}

TEST_F(PreparedStringTest, SystemTextIsTintedByColourMarkers)
{
    UseBitmapFonts(false);
    FixtureFontTable fonts;
    CPreparedString text;
    text.Prepare(u"white \r\x0Cred\nstill red", 400, &fonts.Plain());
    ASSERT_NE(text.Sprite(), nullptr);
    EXPECT_EQ(text.Width() % 2, 0);
    const std::vector<uint16_t> pixels = Pixels(text);
    // Left of the marker: grey levels (red, green and blue alike); right of
    // it and on the next line: red only.
    int white = 0;
    int red = 0;
    const int lineHeight = text.Height() / 2;
    for (int y = 0; y < text.Height(); ++y)
        for (int x = 0; x < text.Width(); ++x) {
            const uint16_t p = pixels[size_t(y * text.Width() + x)];
            if (!p)
                continue;
            const int r = p >> 11;
            const int g = (p >> 5) & 63;
            const int b = p & 31;
            if (g == 0 && b == 0) {
                ++red;
            } else {
                ++white;
                EXPECT_LT(y, lineHeight) << x << "," << y;
                EXPECT_LE(std::abs(r - g / 2), 1) << x << "," << y;
                EXPECT_LE(std::abs(r - b), 1) << x << "," << y;
            }
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(red, 40);

    // The marker takes no room; odd widths grow to even.
    CPreparedString plain;
    plain.Prepare(u"white red", 400, &fonts.Plain());
    CPreparedString marked;
    marked.Prepare(u"white \r\x0Cred", 400, &fonts.Plain());
    EXPECT_EQ(plain.Width(), marked.Width());
    // Lines cut at the last space that fits; a lone word stays whole.
    CPreparedString narrow;
    narrow.Prepare(u"one two three", 1, &fonts.Plain());
    CPreparedString one;
    one.Prepare(u"three", 400, &fonts.Plain());
    EXPECT_EQ(narrow.Height(), 3 * one.Height());
    CPreparedString blank;
    blank.Prepare(u" \n \n", 400, &fonts.Plain());
    EXPECT_EQ(blank.Sprite(), nullptr);
    // A carriage return ending the text neither stalls nor shows.
    CPreparedString trailing;
    trailing.Prepare(u"abc\r", 400, &fonts.Plain());
    CPreparedString bare;
    bare.Prepare(u"abc", 400, &fonts.Plain());
    EXPECT_EQ(Pixels(trailing), Pixels(bare));

    // On a 5-5-5 display the sprite is converted.
    g_VorskedDisplay565 = 0;
    CPreparedString converted;
    converted.Prepare(u"white", 400, &fonts.Plain());
    const std::vector<uint16_t> expected = Pixels(converted);
    CPreparedString native;
    g_VorskedDisplay565 = 1;
    native.Prepare(u"white", 400, &fonts.Plain());
    std::vector<uint16_t> native555 = Pixels(native);
    PixelsTo555(native555.data(), int(native555.size()));
    EXPECT_EQ(expected, native555);
}

TEST(TintTextRect, FactorsByColourCode)
{
    struct Case {
        int code;
        uint16_t out; // of 5-6-5 white (31, 63, 31)
    } cases[] = {
        {-1, uint16_t(30 << 11 | 62 << 5 | 30)}, {4, uint16_t(30 << 11 | 62 << 5 | 30)},
        {5, uint16_t(15 << 11 | 31 << 5 | 15)},  {12, uint16_t(30 << 11)},
        {17, uint16_t(30)},                      {22, uint16_t(26 << 11 | 52 << 5 | 11)},
        {27, uint16_t(30 << 11 | 31 << 5)},      {33, uint16_t(30 << 11 | 62 << 5)},
        {39, uint16_t(62 << 5)},                 {45, uint16_t(30 << 11 | 62 << 5 | 30)},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> pixels(4 * 3, 0xFFFF);
        // Clipped to the picture.
        TintTextRect(pixels.data(), 4, 3, 1, -5, 9, 2, c.code);
        EXPECT_EQ(pixels[0], 0xFFFF) << c.code;
        EXPECT_EQ(pixels[1], c.out) << c.code;
        EXPECT_EQ(pixels[4 + 3], c.out) << c.code;
        EXPECT_EQ(pixels[8 + 1], 0xFFFF) << c.code;
    }
}

TEST(FoldWideChar, PunctuationBecomesItsPlainForm)
{
    struct Case {
        char16_t in;
        char out;
    } cases[] = {
        {u'a', 'a'},           {char16_t(0xE9), char(0xE9)}, {char16_t(0xFFE9), char(0xE9)},
        {char16_t(0x2013), '-'}, {char16_t(0x1320), '-'},     {char16_t(0x201D), '"'},
        {char16_t(0x1E20), '"'}, {char16_t(0x00B4), '\''},    {char16_t(0xB400), '\''},
        {char16_t(0x0416), ' '}, {char16_t(0xFF00), ' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldWideChar(c.in), c.out) << int(c.in);
}

TEST_F(PreparedStringTest, AlignmentAndOffsetsPlaceTheSprite)
{
    UseBitmapFonts(true);
    CPreparedString text;
    text.Prepare(u"lc", 100, m_font.get());
    const int width = text.Width();
    ASSERT_GT(width, 0);
    struct Case {
        int alignment;
        int offsetX;
        int x;
    } cases[] = {{kAlignLeft, 0, 100}, {kAlignCentre, 0, 100 - width / 2}, {kAlignRight, 0, 100 - width},
                 {kAlignCentre, 3, 100 - width / 2 + 3}};
    for (const Case& c : cases) {
        text.SetOffset(c.offsetX, 1);
        std::vector<uint16_t> buffer(200 * 20, 0);
        text.DrawToSurface(buffer.data(), 200, 20, 0, 100, 5, c.alignment);
        std::vector<uint16_t> expected(200 * 20, 0);
        BlitSprite16(expected.data(), text.Sprite(), 200, 20, c.x, 6, 0);
        EXPECT_EQ(buffer, expected) << c.alignment << " " << c.offsetX;
    }
    // Centring truncates towards zero: 7 pixels wide at 100 starts at 97.
    EXPECT_EQ(100 - 7 / 2, 97);
    CPreparedString none;
    std::vector<uint16_t> buffer(200 * 20, 0);
    none.DrawToSurface(buffer.data(), 200, 20, 0, 100, 5, kAlignLeft);
    EXPECT_EQ(buffer, std::vector<uint16_t>(200 * 20, 0));
}

TEST_F(PreparedStringTest, FirstLineMeasures)
{
    UseBitmapFonts(true);
    int next = 0;
    EXPECT_EQ(MeasureWideTextLine(u"xx abc de", Word("abc") + 2, 3, &next, m_font.get()), Word("abc"));
    EXPECT_EQ(next, 7);
    EXPECT_EQ(MeasurePreparedLine(u"xx de", 100, 3, &next, m_font.get()), Word("de"));
    EXPECT_EQ(next, -1);
    UseBitmapFonts(false);
    EXPECT_EQ(MeasurePreparedLine(u"xx de", 100, 3, &next, m_font.get()), 0);
}

TEST_F(PreparedStringTest, BitmapTextThroughTheRendererMatchesItsGoldenPicture)
{
    UseBitmapFonts(true);
    RenderSession session;
    ASSERT_EQ(StartRenderLibrary(1), 1);
    ASSERT_NE(ApplyScreen(640, 480, false), 0);
    CPreparedString text;
    text.Prepare(u"Prepared once,\ndrawn \u2013 and drawn \u201Cagain\u201D", 120, m_font.get());
    ASSERT_NE(text.Sprite(), nullptr);
    DllVorskedStartFrame(1);
    text.Draw(70, 10, -5, 0, kAlignCentre);
    text.Draw(10, 40, -5, kPreparedOpaqueFlag, kAlignLeft);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    std::vector<uint16_t> box;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 140; ++x)
            box.push_back(*g_VorskedSurface->PixelAddress(x, y));
    EXPECT_TRUE(MatchesGolden("prepared_string.png", box, 140, 70));
}
