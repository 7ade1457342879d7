// Fonts: pair spacing and its cache, measuring and breaking lines, drawing
// into buffers, missing characters, the font file, glyph sheets and glyphs
// built from system faces.
#include "GoldenPng.h"

#include "support/FontFixture.h"
#include "support/TestSupport.h"

#include "graphics/EffectPixelFormat.h"
#include "graphics/Font.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "tools/datawriters/ImageListWriter.h"
#include "platform/win32/GamePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The cast keeps characters from 128 up positive where char is signed. Indexes count from the
// space: ' ' is 0, 'A' is 33 and character 128 is 96.
int Index(char c)
{
    return FontGlyphIndex(static_cast<unsigned char>(c));
}

// Each test gets a new font, so no advance is cached when it starts. Members are destroyed in
// reverse order, so the font goes before the folder.
class FontTest : public testing::Test {
protected:
    void SetUp() override { m_font = MakeFixtureFont(); }

    CFont& Font() { return *m_font; }
    // Gives the width of the first word only; where the word ended lands in m_end and is
    // overwritten by the next call.
    int Word(const char* word) { return Font().GetWordWidth(word, &m_end, nullptr); }

    TempDir m_folder;
    std::unique_ptr<CFont> m_font;
    const char* m_end = nullptr;
};

// Columns of a buffer that hold any ink.
std::vector<int> InkColumns(const std::vector<uint16_t>& buffer, int width)
{
    // A set, so the columns come out sorted and without repeats: front() is the leftmost inked
    // column and back() the rightmost.
    std::set<int> columns;
    for (size_t i = 0; i < buffer.size(); ++i)
        if (buffer[i])
            columns.insert(int(i % size_t(width)));
    return {columns.begin(), columns.end()};
}

} // namespace

TEST_F(FontTest, PairAdvancesCloseUpShapesThatAllowIt)
{
    // Default advance: width + 1 for the fixture's glyphs.
    const int defaultA = Font().Metrics(Index('A')).gmCellIncX;
    const int defaultT = Font().Metrics(Index('T')).gmCellIncX;
    // A is 7 columns wide, so its default is 8. The table below relies on this number.
    ASSERT_EQ(defaultA, 8);
    EXPECT_LT(Font().GetAdvance(Index('A'), Index('V')), defaultA);
    // However well two shapes fit, the next glyph must still move at least one column to the
    // right.
    EXPECT_GE(Font().GetAdvance(Index('A'), Index('V')), 1);
    EXPECT_LT(Font().GetAdvance(Index('T'), Index('o')), defaultT);

    struct Case {
        const char* name;
        char previous;
        char next;
        int advance; // -1: below the previous glyph's default
    } cases[] = {
        {"double quote keeps its default before A", '"', 'A', 4},
        {"apostrophe keeps its default", '\'', 'A', 2},
        {"underscore keeps its default", '_', 'T', 5},
        {"after a space: the space's advance", ' ', 'A', 6},
        {"before a space: the default", 'A', ' ', 8},
        {"before a character without glyph: the default", 'A', char(0x80), 8},
        {"after a character without glyph: its (empty) default", char(0x80), 'A', 0},
        {"two wide glyphs side by side keep their default", 'H', 'H', 6},
    };
    // Both characters go through Index, so char(0x80) becomes index 96, a valid place in the
    // metrics that holds no glyph.
    for (const Case& c : cases)
        EXPECT_EQ(Font().GetAdvance(Index(c.previous), Index(c.next)), c.advance) << c.name;
}

namespace {

// One glyph drawn as text, '#' for ink and any other character for a clear pixel. The width is
// taken from the first row, so the other rows must be at least as long.
struct CutGlyph {
    char character;
    int originX;
    int originY;
    std::vector<const char*> rows;
};

// A font of glyphs cut to their ink, each with its own origin, made from an
// image list as the fixture's.
std::unique_ptr<CFont> MakeCutFont(const std::vector<CutGlyph>& glyphs)
{
    {
        // The inner block destroys the writer before the image manager below opens the same two
        // files.
        CImageListWriter writer("cutfont_data", "cutfont_index", 0, false);
        for (const CutGlyph& glyph : glyphs) {
            const int width = int(std::strlen(glyph.rows[0]));
            const int height = int(glyph.rows.size());
            std::vector<uint16_t> pixels(size_t(width * height), 0);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    pixels[size_t(y * width + x)] = glyph.rows[size_t(y)][x] == '#' ? kFixtureInk : 0;
            TSprite* sprite = CreateSprite16(pixels.data(), width, height);
            writer.AddSprite(sprite);
            FreeSprite(&sprite);
        }
    }
    // CreateFromImageList is given no manager and works through the global one, so the global is
    // swapped for the call and restored before the local manager dies. The returned font outlives
    // that manager and must not need it.
    CImageManager* previous = g_ImageManager;
    auto manager = std::make_unique<CImageManager>("cutfont_data", "cutfont_index", 1, 0u, 0u, 0);
    g_ImageManager = manager.get();
    std::vector<int32_t> codes, images, origins;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        codes.push_back(glyphs[i].character);
        // Images are numbered in the order they were added, so glyph i uses image i. Origins are
        // stored flat, as x and y pairs.
        images.push_back(int32_t(i));
        origins.push_back(glyphs[i].originX);
        origins.push_back(glyphs[i].originY);
    }
    auto font = std::make_unique<CFont>();
    // No advances are passed, so each glyph gets its default: origin x + width + 1. For the colon
    // of the spacing test that is 1 + 2 + 1 = 4, for its H 0 + 7 + 1 = 8.
    font->CreateFromImageList(0, int(codes.size()), codes.data(), images.data(), origins.data(), nullptr);
    g_ImageManager = previous;
    return font;
}

} // namespace

// A colon of two one-row dots whose upper dot no row test sees would slide
// under a following 5 and vanish ("16:55:27" read "1655:27"): a colon keeps
// its default advance, as the quotes and the underscore do, and a glyph
// after another stops where that one keeps most of its ink.
TEST(FontSpacing, ANarrowGlyphIsNotHiddenUnderTheNext)
{
    TempDir folder;
    SetFilterPixelLayout(1);
    const std::unique_ptr<CFont> font =
        MakeCutFont({{':', 1, -4, {"##", "..", "..", "..", "..", "##"}},
                     {'5', 0, -2, {".#####.", ".##....", ".##....", ".#####.", "...###.", "....##.", "...###.", "######."}},
                     {'H', 0, -2, {"##...##", "##...##", "##...##", "#######", "##...##", "##...##", "##...##", "##...##"}}});
    EXPECT_EQ(font->GetAdvance(Index(':'), Index('5')), 4) << "the 5 covers the colon";
    // Shapes that only touch keep the advance the touching rule gives.
    EXPECT_EQ(font->GetAdvance(Index('H'), Index('H')), 8);
    // The colon's rule does not depend on what follows: H leaves it at 4 just as 5 does.
    EXPECT_EQ(font->GetAdvance(Index(':'), Index('H')), 4);
}

TEST_F(FontTest, PairAdvancesAreComputedOncePerPair)
{
    const int a = Index('A');
    const int v = Index('V');
    // -1 means that the pair has not been computed yet; asking the cache does not compute it.
    EXPECT_EQ(Font().CachedAdvance(a, v), -1);
    const int first = Font().GetAdvance(a, v);
    EXPECT_EQ(Font().CachedAdvance(a, v), first);
    // The cache is kept by ordered pair: A before V says nothing about V before A.
    EXPECT_EQ(Font().CachedAdvance(v, a), -1);
    // With V moved far right a new computation would change; the cached
    // value is returned as it was.
    Font().SetCharInfo('V', 20, 0, 6, 0);
    EXPECT_EQ(Font().GetAdvance(a, v), first);
    // A new font has an empty cache, so the same move of V now takes effect.
    MakeFixtureFont().swap(m_font);
    Font().SetCharInfo('V', 20, 0, 6, 0);
    // V starts 20 columns to the right, so there is nothing to close up and A keeps its default of
    // 8.
    EXPECT_EQ(Font().GetAdvance(a, v), 8);
    // Makes the cache check above meaningful: had the first result also been 8, a recomputed value
    // could not be told from a cached one.
    EXPECT_NE(first, 8);
}

TEST_F(FontTest, WordWidthSumsPairAdvancesAndTheLastDefault)
{
    const int h = Index('h');
    const int e = Index('e');
    // The last letter has no partner within the word, so it is paired with the space (index 0),
    // which gives its default advance.
    const int expected = Font().GetAdvance(h, e) + Font().GetAdvance(e, 0);
    EXPECT_EQ(Font().GetWordWidth("he llo", &m_end, nullptr), expected);
    EXPECT_STREQ(m_end, " llo");
    EXPECT_EQ(Font().GetWordWidth("", &m_end, nullptr), 0);
    const char* text = "hello";
    // The end pointer is exclusive: text + 2 stops after "he", with the same width as the word cut
    // by a space above.
    EXPECT_EQ(Font().GetWordWidth(text, &m_end, text + 2), expected);
    EXPECT_EQ(m_end, text + 2);
}

TEST_F(FontTest, BreakLineCases)
{
    const int hello = Word("hello");
    const int world = Word("world");
    const int abc = Word("abc");
    const int space = Font().Metrics(0).gmCellIncX;
    // Room for hello or world alone, not for hello and the space after it.
    const int oneWord = std::max(hello, world) + 1;
    // Guards the table: if the space also fitted beside hello, the first case would no longer test
    // a break right after the word.
    ASSERT_GT(hello + space, oneWord);
    // What one call must return: the width of the line and the text left for the next call. An
    // empty rest is not the same as null: after a word wider than the line, the rest is "" and one
    // more call gives width 0 and null.
    struct Step {
        int width;
        const char* rest; // null: the text is used up
    };
    // The flag picks the method. BreakLine passes over leading spaces and runs of line feeds,
    // while BreakLineSkipSpaces returns an empty line with width 0. They also differ at a break:
    // for "abc     de" BreakLine gives the width of abc alone, but BreakLineSkipSpaces counts the
    // space after abc when the wide word goes down.
    struct Case {
        const char* name;
        const char* text;
        int maxWidth;
        bool skipSpaces;
        std::vector<Step> steps;
    } cases[] = {
        {"two spaces, then room for hello only", "  hello world", oneWord, false, {{hello, "world"}, {world, nullptr}}},
        {"a line feed ends the text's only line", "abc\n\n", 100, false, {{abc, nullptr}}},
        {"a word wider than the line stays whole", "abcdefghabcdefgh", 10, false,
         {{Word("abcdefghabcdefgh"), ""}, {0, nullptr}}},
        {"line feeds between lines are passed", "abc\n\nworld", 100, false, {{abc, "world"}, {world, nullptr}}},
        {"spaces beyond the width end the line", "abc     de", abc + 2 * space, false,
         {{abc, "de"}, {Word("de"), nullptr}}},
        {"words that fit share a line", "abc world", 200, false, {{abc + space + world, nullptr}}},
        {"empty lines are kept", "abc\n\nworld", 100, true, {{abc, "\nworld"}, {0, "world"}, {world, nullptr}}},
        {"a wide word after a word goes down", "abc abcdefghabcdefgh", 30, true,
         {{abc + space, "abcdefghabcdefgh"}, {Word("abcdefghabcdefgh"), ""}, {0, nullptr}}},
        {"leading line feeds are not skipped", "\nabc", 100, true, {{0, "abc"}, {abc, nullptr}}},
    };
    for (const Case& c : cases) {
        const char* line = c.text;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Stops a case that ran out of text too early, before null is passed in as the next
            // line.
            ASSERT_NE(line, nullptr) << c.name << " step " << i;
            const char* next = nullptr;
            const int width = c.skipSpaces ? Font().BreakLineSkipSpaces(line, c.maxWidth, &next, nullptr)
                                           : Font().BreakLine(line, c.maxWidth, &next, nullptr);
            EXPECT_EQ(width, c.steps[i].width) << c.name << " step " << i;
            if (c.steps[i].rest)
                EXPECT_STREQ(next, c.steps[i].rest) << c.name << " step " << i;
            else
                EXPECT_EQ(next, nullptr) << c.name << " step " << i;
            // Each step goes on where the last one stopped, as a caller drawing a paragraph would,
            // so one wrong break also shows in the steps after it.
            line = next;
        }
    }
}

TEST_F(FontTest, BreakLineStopsAtTheEndPointer)
{
    const char* text = "abc world";
    const char* next = nullptr;
    // A width of 200 has room for both words, so it is the end pointer that cuts the line after
    // abc.
    EXPECT_EQ(Font().BreakLine(text, 200, &next, text + 3), Word("abc"));
    // The text up to the end pointer is used up.
    EXPECT_EQ(next, nullptr);
}

TEST_F(FontTest, FitLineAndCharsInWidth)
{
    const int ab = Font().GetAdvance(Index('a'), Index('b'));
    const int bc = Font().GetAdvance(Index('b'), Index('c'));
    const char* position = nullptr;
    // FitLine tests the sum before it adds the next pair, so the result can pass the limit by one
    // advance. With limit ab the sum ab is not over it and bc is added; with ab - 1 it stops at
    // ab, on b. The position rests on the last character reached, not behind it, so "abc" ends at
    // 2.
    struct FitCase {
        const char* text;
        int maxWidth;
        int sum;
        int position;
    } fits[] = {
        {"abc", 1000, ab + bc, 2},
        {"abc", ab, ab + bc, 2},
        {"abc", ab - 1, ab, 1},
        {"ab\ncd", 1000, ab, 1},
        {"a c", 1000, 6 + Font().GetAdvance(0, Index('c')), 2},
    };
    for (const FitCase& c : fits) {
        EXPECT_EQ(Font().FitLine(c.text, c.maxWidth, &position), c.sum) << c.text << " " << c.maxWidth;
        EXPECT_EQ(position - c.text, c.position) << c.text << " " << c.maxWidth;
    }
    // A character counts as soon as its first column lies inside the width. b starts at column ab,
    // so a width of ab still gives 1 and ab + 1 gives 2.
    struct CharsCase {
        const char* text;
        int width;
        int count;
    } chars[] = {
        {"abc", 0, 0}, {"abc", 1, 1}, {"abc", ab, 1}, {"abc", ab + 1, 2}, {"abc", ab + bc + 1, 3}, {"", 50, 0},
    };
    for (const CharsCase& c : chars)
        EXPECT_EQ(Font().CharsInWidth(c.text, c.width), c.count) << c.text << " " << c.width;
}

TEST_F(FontTest, CharactersWithoutGlyphsAdvanceAndAreLoggedOnce)
{
    // Wide enough for the whole text: the last A starts at 8 + 6 + 6 = 20 and is 7 columns wide,
    // so its ink ends in column 26.
    constexpr int kWidth = 40;
    constexpr int kHeight = 12;
    std::vector<uint16_t> buffer(kWidth * kHeight, 0);
    // The literal is split after \x01 because the A would otherwise be read as another hex digit
    // of the escape.
    Font().DrawLineToBuffer(buffer.data(), kWidth, kHeight, 0, 0, 0, "A\x80\x81\x80 \x01""A", nullptr);
    // The second A starts one default advance of A after the first.
    const std::vector<int> columns = InkColumns(buffer, kWidth);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 0);
    // A, three without glyphs (no advance of their own), a space, a control
    // character (the space's advance), A.
    EXPECT_EQ(columns.back(), 8 + 6 + 6 + 6);
    // Character 128 is drawn twice but must be listed once. Codes below 32 share a single line and
    // are not named one by one.
    ASSERT_TRUE(Font().WriteMissingCharsLog("missing.log"));
    EXPECT_EQ(ReadWholeFile("missing.log"), "Missing characters for <List Nr. 0> font\n\n"
                                            "Characters < 32 encountered!\n"
                                            "Ascii 128\t[ \x80 ]\n"
                                            "Ascii 129\t[ \x81 ]\n");
    // A font that missed nothing reports success but leaves no file behind.
    CFont clean;
    EXPECT_TRUE(clean.WriteMissingCharsLog("clean.log"));
    EXPECT_FALSE(GameFileExists("clean.log"));
}

TEST_F(FontTest, TextBlockDrawsTheCursor)
{
    constexpr int kWidth = 60;
    constexpr int kHeight = 12;
    const char* text = "ab\ncd";
    const int ab = Font().GetAdvance(Index('a'), Index('b'));
    // The position behind b uses b's default advance, as the line feed gives it no partner to
    // close up to.
    const int bEnd = ab + Font().GetAdvance(Index('b'), 0);
    // The cursor belongs to a character of the line drawn, the line feed that ends it included.
    // Offset 3 is the c of the second line, so it gets no cursor, and neither does a cursor that
    // sits on the end pointer.
    struct Case {
        const char* name;
        const char* end;
        int cursor; // offset into the text, -1 none
        int x;      // -1: no cursor drawn
    } cases[] = {
        {"before the first character", nullptr, 0, 5},
        {"before the second", nullptr, 1, 5 + ab},
        {"on the line feed that ends the line", nullptr, 2, 5 + bEnd},
        {"no cursor", nullptr, -1, -1},
        {"on the end pointer", text + 2, 2, -1},
        {"beyond the line", nullptr, 3, -1},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> buffer(kWidth * kHeight, 0);
        // 99 is neither a valid result nor the -1 for no cursor, so outputs that the call leaves
        // unwritten are noticed.
        int cursorX = 99;
        int cursorY = 99;
        Font().SetCursorColour(0x1234);
        Font().DrawTextBlock(buffer.data(), kWidth, kHeight, 0, 5, 1, text, c.end,
                             c.cursor >= 0 ? text + c.cursor : nullptr, &cursorX, &cursorY);
        EXPECT_EQ(cursorX, c.x) << c.name;
        EXPECT_EQ(cursorY, c.x < 0 ? -1 : 1) << c.name;
        int cursorPixels = 0;
        for (uint16_t p : buffer)
            cursorPixels += p == 0x1234;
        // The cursor is one column wide and one glyph tall, so its colour must appear exactly that
        // many times and the glyphs must not use it.
        EXPECT_EQ(cursorPixels, c.x < 0 ? 0 : kFixtureGlyphHeight) << c.name;
        if (c.x >= 0) {
            // The text starts in row 1, so the cursor's top pixel is at 60 + x; for x 5 that is
            // index 65.
            EXPECT_EQ(buffer[size_t(1 * kWidth + c.x)], 0x1234) << c.name;
        }
    }
    // At the terminator: after the last glyph.
    std::vector<uint16_t> buffer(kWidth * kHeight, 0);
    int cursorX = 0;
    int cursorY = 0;
    const char* word = "cd";
    // Without an end pointer the terminator is a valid cursor place, which is where a cursor
    // stands when text is typed at the end.
    Font().DrawTextBlock(buffer.data(), kWidth, kHeight, 0, 0, 0, word, nullptr, word + 2, &cursorX, &cursorY);
    EXPECT_EQ(cursorX, Font().GetAdvance(Index('c'), Index('d')) + Font().GetAdvance(Index('d'), 0));
}

TEST_F(FontTest, CursorLinesAreCutToTheBuffer)
{
    constexpr int kWidth = 4;
    constexpr int kHeight = 5;
    // The buffer has rows 0 to 4. A line of 4 from y -2 covers rows -2 to 1 and leaves 2 pixels;
    // one of 9 from y 3 leaves rows 3 and 4. A column outside 0 to 3 draws nothing, where a
    // missing test would wrap into a neighbouring row.
    struct Case {
        int x, y, length;
        int pixels;
    } cases[] = {{1, 1, 3, 3}, {1, -2, 4, 2}, {1, 3, 9, 2}, {-1, 0, 3, 0}, {4, 0, 3, 0}, {1, -3, 3, 0}, {1, 5, 3, 0}};
    for (const Case& c : cases) {
        std::vector<uint16_t> buffer(kWidth * kHeight, 0);
        DrawCursorLine(buffer.data(), kWidth, kHeight, 0, c.x, c.y, 7, c.length);
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 7), c.pixels) << c.x << "," << c.y << "," << c.length;
    }
}

TEST_F(FontTest, TextFarOutsideTheBufferIsNotDrawn)
{
    constexpr int kWidth = 30;
    constexpr int kHeight = 10;
    const int line = Font().LineHeight();
    ASSERT_EQ(line, kFixtureGlyphHeight);
    // With a line height of 9, text at y -6 still shows rows 0 to 2 and text at 9 shows its top
    // row. At -18 and at 29 it lies wholly outside the 10 rows.
    struct Case {
        int y;
        bool drawn;
    } cases[] = {{-2 * line - 1, false}, {-2 * line, false}, {-6, true}, {kHeight - 1, true}, {kHeight + 2 * line + 1, false}};
    for (const Case& c : cases) {
        std::vector<uint16_t> buffer(kWidth * kHeight, 0);
        Font().PrintfToSurface(buffer.data(), kWidth, kHeight, 0, 0, c.y, "%s", "HH");
        const bool drawn = std::any_of(buffer.begin(), buffer.end(), [](uint16_t p) { return p != 0; });
        EXPECT_EQ(drawn, c.drawn) << c.y;
    }
}

TEST_F(FontTest, FixtureTextIntoABufferMatchesItsGoldenPicture)
{
    constexpr int kWidth = 120;
    constexpr int kHeight = 24;
    std::vector<uint16_t> buffer(kWidth * kHeight, 0);
    // Two ways of drawing share one picture: formatted text from row 2 and a plain line from row
    // 13. With glyphs 9 rows tall they end in rows 10 and 21, so they neither overlap nor leave
    // the 24 rows.
    Font().PrintfToSurface(buffer.data(), kWidth, kHeight, 0, 2, 2, "AVTo %s", "the Wax");
    Font().DrawLineToBuffer(buffer.data(), kWidth, kHeight, 0, 2, 13, "   quick, brown_fox\nhidden", nullptr);
    EXPECT_TRUE(MatchesGolden("fixture_text.png", buffer, kWidth, kHeight));
}

TEST_F(FontTest, SavedFontsLoadAndSaveByteForByte)
{
    ASSERT_TRUE(Font().Save("fixture.fnt"));
    CFont loaded;
    // The name differs from the saved one only in case: the file must still be found, and the font
    // keeps the name as it was given.
    loaded.Load("FIXTURE.FNT");
    ASSERT_TRUE(loaded.Save("again.fnt"));
    EXPECT_EQ(ReadBinaryFile("fixture.fnt"), ReadBinaryFile("again.fnt"));
    EXPECT_STREQ(loaded.Name(), "FIXTURE.FNT");
    EXPECT_EQ(loaded.LineHeight(), Font().LineHeight());

    // The file's layout: line height, 224 metric records, glyph words, sprites.
    const Bytes bytes = ReadBinaryFile("fixture.fnt");
    // Checked before the fixed offsets below are read, so that a short file fails here and not by
    // a read past its end.
    ASSERT_GT(bytes.size(), size_t(kFontHeaderSize));
    EXPECT_EQ(Int32At(bytes, 0), kFixtureGlyphHeight);
    // The glyph words follow the line height and the metric records. A word of 0 means that the
    // character has no sprite, as for the space.
    const size_t words = 4 + kFontGlyphCount * kFontMetricRecordSize;
    EXPECT_EQ(Int32At(bytes, words), 0); // the space
    EXPECT_NE(Int32At(bytes, words + 4 * size_t(Index('A'))), 0);
    EXPECT_EQ(Int32At(bytes, words + 4 * 96), 0); // character 128
    const size_t a = 4 + size_t(Index('A')) * kFontMetricRecordSize;
    EXPECT_EQ(Int32At(bytes, a), 7);     // black box width
    EXPECT_EQ(Int32At(bytes, a + 4), 9); // black box height
    // The advance is a 16-bit value, low byte first, behind four 32-bit fields: box width, box
    // height, origin x and origin y.
    EXPECT_EQ(bytes[a + 16] | bytes[a + 17] << 8, 8);

    // A font that a built face made saves the same way.
    CFont built("Helmet", 13, 0, 0, 0, 0);
    built.BuildAllGlyphs();
    ASSERT_TRUE(built.Save("built.fnt"));
    CFont reloaded;
    reloaded.Load("built.fnt");
    ASSERT_TRUE(reloaded.Save("built2.fnt"));
    EXPECT_EQ(ReadBinaryFile("built.fnt"), ReadBinaryFile("built2.fnt"));
}

TEST_F(FontTest, FontFilesThatCannotBeReadEndTheProgram)
{
    ASSERT_TRUE(Font().Save("whole.fnt"));
    const Bytes whole = ReadBinaryFile("whole.fnt");
    Bytes badSprite = whole;
    // The first sprite follows the header directly, so this overwrites its first field with a
    // negative value.
    PutInt32(badSprite, kFontHeaderSize, -5);
    // A copy of the font with one 32-bit field of the header changed.
    const auto changed = [&whole](size_t offset, int32_t value) {
        Bytes bytes = whole;
        PutInt32(bytes, offset, value);
        return bytes;
    };
    const size_t a = 4 + size_t(Index('A')) * kFontMetricRecordSize;
    // The size fields are tested with values that would lead to huge buffers or offsets. A box
    // width of -1 is read back as an unsigned number, 4294967295, so a test for negative values
    // would not catch it.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"cut in the metrics", Bytes(whole.begin(), whole.begin() + 100), "Damaged font broken.fnt"},
        {"cut in the glyphs", Bytes(whole.begin(), whole.end() - 10), "Damaged font broken.fnt"},
        {"a damaged sprite", badSprite, "Damaged font broken.fnt"},
        {"a huge line height", changed(0, 2000000000), "Damaged font broken.fnt"},
        {"a negative line height", changed(0, -1), "Damaged font broken.fnt"},
        {"a huge black box", changed(a, -1), "Damaged font broken.fnt"},
        {"a huge origin x", changed(a + 8, 2000000000), "Damaged font broken.fnt"},
        {"a huge origin y", changed(a + 12, -2000000000), "Damaged font broken.fnt"},
    };
    for (const Case& c : cases) {
        WriteBinaryFile("broken.fnt", c.bytes);
        CFont font;
        const FatalResult result = CatchFatal([&] { font.Load("broken.fnt"); });
        EXPECT_TRUE(result.raised) << c.name;
        EXPECT_EQ(result.text, c.message) << c.name;
        // A failed load must leave no half-read font behind: A has no glyph even where its own
        // data came before the damage.
        EXPECT_EQ(font.Glyph(Index('A')), nullptr) << c.name;
    }
    CFont font;
    // A file that is not there gets another message than a damaged one. Saving to a folder that is
    // not there does not end the program but returns false.
    EXPECT_EQ(CatchFatal([&] { font.Load("fonts\\none.fnt"); }).text, "Cannot open font fonts\\none.fnt");
    EXPECT_FALSE(Font().Save("no/such/folder/x.fnt"));
}

TEST_F(FontTest, GlyphSheetsCarryTheGlyphShapes)
{
    ASSERT_TRUE(Font().ExportSheet("sheet"));
    const Bytes tga = ReadBinaryFile("sheet.TGA");
    ASSERT_GE(tga.size(), 18u);
    const Bytes header(tga.begin(), tga.begin() + 18);
    // A cell is 7 + 1 + 2 = 10 pixels wide, so a row of 640 holds 64 cells and the 224 characters
    // take 224 / 64 + 1 = 4 rows, 36 pixels in height.
    const int step = 7 + 1 + 2; // widest advance + 2
    const int rows = 224 / (640 / step) + 1;
    EXPECT_EQ(header, (Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x02, uint8_t(rows * 9), 0, 24, 0x20}));
    // The DAT file is as long as a font file's header: the picture holds the shapes, so no sprites
    // follow.
    EXPECT_EQ(ReadBinaryFile("sheet.DAT").size(), size_t(kFontHeaderSize));

    CFont imported;
    ASSERT_TRUE(imported.ImportSheet("sheet.TGA", "sheet.DAT"));
    EXPECT_EQ(imported.LineHeight(), Font().LineHeight());
    for (int c = kFixtureFirst; c <= kFixtureLast; ++c) {
        const TSprite* original = Font().Glyph(Index(char(c)));
        const TSprite* copy = imported.Glyph(Index(char(c)));
        ASSERT_NE(copy, nullptr) << c;
        // Cut as wide as the advance and as tall as the black box.
        EXPECT_EQ(copy->width, Font().Metrics(Index(char(c))).gmCellIncX) << c;
        EXPECT_EQ(copy->height, kFixtureGlyphHeight) << c;
        // The imported sprite may be wider than the original by its blank advance column, so the
        // two are drawn into equal buffers and not compared as blocks. Only ink or no ink is
        // compared, not the colour.
        std::vector<uint16_t> a(16 * kFixtureGlyphHeight, 0);
        std::vector<uint16_t> b(16 * kFixtureGlyphHeight, 0);
        BlitSprite16(a.data(), original, 16, kFixtureGlyphHeight, 0, 0, 0);
        BlitSprite16(b.data(), copy, 16, kFixtureGlyphHeight, 0, 0, 0);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i] != 0, b[i] != 0) << "glyph " << c << " pixel " << i;
    }
    EXPECT_FALSE(imported.ImportSheet("none.TGA", "sheet.DAT"));
    EXPECT_FALSE(imported.ImportSheet("sheet.TGA", "none.DAT"));
}

TEST_F(FontTest, ImageListFontsSkipLowCodesAndTakeTheTallestLine)
{
    EXPECT_STREQ(Font().Name(), "List Nr. 0");
    EXPECT_EQ(Font().LineHeight(), kFixtureGlyphHeight);
    EXPECT_TRUE(Font().HasGlyph('!'));
    // The space counts as present although it has no sprite, so it is not taken for a missing
    // character. HasGlyph takes the character code, not the glyph index.
    EXPECT_TRUE(Font().HasGlyph(' '));
    EXPECT_FALSE(Font().HasGlyph(0x80));
    int originX = -1;
    int originY = -1;
    int advanceX = -1;
    int advanceY = -1;
    Font().GetCharInfo('l', &originX, &originY, &advanceX, &advanceY);
    EXPECT_EQ(originX, 0);
    EXPECT_EQ(originY, 0);
    EXPECT_EQ(advanceX, 2);
    EXPECT_EQ(advanceY, 0);

    // Codes below 33 get no glyph; given origins and advances are kept.
    CImageListWriter writer("small_data", "small_index", 0, false);
    // The heights belong to codes 32, x and y in that order, so the tallest image is the x.
    for (int height : {4, 11, 6}) {
        const std::vector<uint16_t> pixels(size_t(3 * height), 0x07E0);
        TSprite* sprite = CreateSprite16(pixels.data(), 3, height);
        writer.AddSprite(sprite);
        FreeSprite(&sprite);
    }
    // The files must be finished before the manager opens them.
    writer.Close();
    CImageManager manager("small_data", "small_index", 1, 0u, 0u, 0);
    CImageManager* previous = g_ImageManager;
    // Swapped for the one call and put back before the local manager goes out of scope, so that
    // the global never points to a dead one.
    g_ImageManager = &manager;
    const int32_t codes[] = {32, 'x', 'y'};
    const int32_t images[] = {0, 1, 2};
    // Origins and advances are x and y pairs in the order of the codes: x gets origin (1, -2) and
    // advance (7, 1).
    const int32_t origins[] = {0, 0, 1, -2, 2, 3};
    const int32_t advances[] = {9, 0, 7, 1, 5, 0};
    CFont font;
    font.CreateFromImageList(0, 3, codes, images, origins, advances);
    g_ImageManager = previous;
    // The line is as tall as the tallest image, 11; the origin y of -2 that moves x down adds
    // nothing to it.
    EXPECT_EQ(font.LineHeight(), 11);
    // Code 32 was given image 0 and still gets no sprite.
    EXPECT_EQ(font.Glyph(0), nullptr);
    ASSERT_NE(font.Glyph(Index('x')), nullptr);
    font.GetCharInfo('x', &originX, &originY, &advanceX, &advanceY);
    EXPECT_EQ(originX, 1);
    EXPECT_EQ(originY, -2);
    EXPECT_EQ(advanceX, 7);
    EXPECT_EQ(advanceY, 1);
}

TEST(FontRamp, LevelsBlendTheTwoColoursInTheEffectLayout)
{
    CFont font;
    // Red and blue run to 31 and green to 63, whatever layout is chosen later: full yellow for the
    // text, full blue as the second colour.
    font.SetColours(31, 63, 0, 0, 0, 31);
    // A level runs from 0 to 64. At 32, red is 31 * 32 / 64 = 15 and green 63 * 32 / 64 = 31; in
    // 5-5-5 that green loses its lowest bit and becomes 15.
    struct Case {
        int is565;
        int level;
        uint16_t colour;
    } cases[] = {
        {1, 64, 0xFFE0},                             // full coverage: the text colour
        {1, 0, 0x001F},                              // none: the second colour
        {1, 32, uint16_t(15 << 11 | 31 << 5 | 15)},  // halves, each truncated
        {0, 64, uint16_t(31 << 10 | 31 << 5)},       // 5-5-5 takes green's top five bits
        {0, 32, uint16_t(15 << 10 | 15 << 5 | 15)},
    };
    for (const Case& c : cases) {
        SetEffectPixelFormat(c.is565);
        EXPECT_EQ(font.RampColour(c.level), c.colour) << c.is565 << " " << c.level;
    }
    // A black ramp entry stays visible.
    font.SetColours(0, 0, 0, 0, 0, 0);
    // 0 stands for a clear pixel in these buffers, so black text must come out as 1.
    EXPECT_EQ(font.RampColour(40), 1);
    // The layout is shared by the whole program, so the table's last choice, 5-5-5, is not left
    // behind for other tests.
    SetEffectPixelFormat(1);
}

TEST(SystemFont, GlyphsAreBuiltFromTheBestMatchingFace)
{
    SetEffectPixelFormat(1);
    // No such face here: the nearest installed face stands in.
    CFont font("Helmet", 15, 0, 0, 0, 0);
    EXPECT_STREQ(font.Name(), "Helmet 15");
    EXPECT_EQ(font.LineHeight(), 15);
    font.SetColours(31, 63, 31, 0, 0, 0);
    font.BuildAllGlyphs();
    EXPECT_EQ(font.Glyph(0), nullptr);
    EXPECT_GT(font.Metrics(0).gmCellIncX, 0);
    // The colours a smoothed glyph may contain. Level 0 is left out since it stands for no
    // coverage, and any other pixel value below would not come from the ramp.
    std::set<uint16_t> ramp;
    for (int level = 1; level <= 64; ++level)
        ramp.insert(font.RampColour(level));
    for (const char* letters = "AVTogWy0!"; *letters; ++letters) {
        const int index = Index(*letters);
        const TSprite* glyph = font.Glyph(index);
        ASSERT_NE(glyph, nullptr) << *letters;
        const GLYPHMETRICS& metrics = font.Metrics(index);
        EXPECT_EQ(glyph->width, int(metrics.gmBlackBoxX)) << *letters;
        EXPECT_EQ(glyph->height, int(metrics.gmBlackBoxY)) << *letters;
        // Drawn at y − origin y, the whole glyph lies within the line.
        const int top = -metrics.gmptGlyphOrigin.y;
        // Origin y is counted here as a negative offset from the top of the line, so its negation
        // is the glyph's first row; a positive origin would put ink above the line.
        EXPECT_GE(top, 0) << *letters;
        EXPECT_LE(top + glyph->height, font.LineHeight()) << *letters;
        std::vector<uint16_t> pixels(size_t(glyph->width) * size_t(glyph->height), 0);
        BlitSprite16(pixels.data(), glyph, glyph->width, glyph->height, 0, 0, 0);
        for (uint16_t p : pixels) {
            if (p) {
                EXPECT_TRUE(ramp.count(p)) << *letters << " " << p;
            }
        }
    }
    // Every baseline letter ends on the same row.
    const int bottomA = -font.Metrics(Index('A')).gmptGlyphOrigin.y + font.Glyph(Index('A'))->height;
    const int bottomH = -font.Metrics(Index('H')).gmptGlyphOrigin.y + font.Glyph(Index('H'))->height;
    EXPECT_EQ(bottomA, bottomH);
    EXPECT_LT(font.GetAdvance(Index('A'), Index('V')), font.Metrics(Index('A')).gmCellIncX +
                                                          font.Metrics(Index('A')).gmptGlyphOrigin.x);
    // Opaque fonts fill each glyph's black box.
    CFont opaque("Helmet", 15, 0, 0, 0, 1);
    opaque.BuildGlyph('o');
    const TSprite* o = opaque.Glyph(Index('o'));
    ASSERT_NE(o, nullptr);
    // One span a row means that the hole of the o is filled; a transparent o would have rows of
    // two spans.
    EXPECT_EQ(CountSpriteSpans(o), o->height);
}

TEST(SystemFont, DescendersAreDrawnWithinTheLine)
{
    SetEffectPixelFormat(1);
    for (int height : {9, 15, 24}) {
        CFont font("Helmet", height, 0, 0, 0, 0);
        font.BuildAllGlyphs();
        // The lowest inked row of a one-character text drawn into a buffer
        // one line tall.
        auto lowestRow = [&](const char* text) {
            constexpr int kWidth = 48;
            std::vector<uint16_t> buffer(size_t(kWidth) * size_t(font.LineHeight()), 0);
            font.PrintfToSurface(buffer.data(), kWidth, font.LineHeight(), 0, 2, 0, "%s", text);
            // Rows are scanned from the top, so the last one stored is the lowest; -1 stays if
            // nothing was drawn.
            int lowest = -1;
            for (int y = 0; y < font.LineHeight(); ++y)
                for (int x = 0; x < kWidth; ++x)
                    if (buffer[size_t(y) * kWidth + size_t(x)])
                        lowest = y;
            return lowest;
        };
        // An o has no descender, so its lowest row serves as the baseline for this height.
        const int baseline = lowestRow("o");
        ASSERT_GE(baseline, 0) << height;
        // The tail must reach at least one row below the baseline, or an eighth of the height if
        // that is more: 1 row for 9 and 15, 3 for 24. As the buffer ends with the line, a tail
        // placed below it would be cut off and fail here.
        for (const char* tail : {"g", "y", "p"})
            EXPECT_GE(lowestRow(tail), baseline + std::max(1, height / 8)) << height << " " << tail;
    }
}

TEST(SystemFont, TextMatchesItsGoldenPictureWithinATolerance)
{
    TempDir folder;
    SetEffectPixelFormat(1);
    CFont font("Helmet", 15, 0, 0, 0, 0);
    font.SetColours(31, 63, 31, 0, 0, 0);
    font.BuildAllGlyphs();
    constexpr int kWidth = 160;
    constexpr int kHeight = 40;
    // Both lines are 15 rows tall and start at rows 2 and 20, so they fit in 40 rows without
    // touching.
    std::vector<uint16_t> buffer(kWidth * kHeight, 0);
    font.PrintfToSurface(buffer.data(), kWidth, kHeight, 0, 2, 2, "AVTo the Wax");
    font.DrawLineToBuffer(buffer.data(), kWidth, kHeight, 0, 2, 20, "quick, brown_fox", nullptr);
    // Machine faces differ a little from version to version.
    EXPECT_TRUE(MatchesGolden("system_text.png", buffer, kWidth, kHeight, {96, 0.04}));
}
