// A small bitmap font that does not depend on the machine: hand-drawn
// glyphs (and a pattern for the characters without a drawing) written as an
// image list and made into a font the way the game makes image-list fonts.
// Every glyph is 9 rows tall with its top at the line's top (origin 0, 0);
// the baseline lies under row 6.
#pragma once

#include "graphics/Font.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenFonts.h"
#include "graphics/Sprite.h"
#include "tools/datawriters/ImageListWriter.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

constexpr int kFixtureGlyphHeight = 9;
constexpr uint16_t kFixtureInk = 0xFFFF;
constexpr uint16_t kFixtureEdge = 0x8410;

struct FixtureGlyph {
    char character;
    const char* rows[kFixtureGlyphHeight];
};

// '#' full ink, '+' a grey edge pixel.
inline const std::vector<FixtureGlyph>& FixtureGlyphs()
{
    static const std::vector<FixtureGlyph> glyphs = {
        {'A', {"...#...", "..#+#..", "..#.#..", ".#...#.", ".#####.", "#.....#", "#.....#", ".......", "......."}},
        {'V', {"#.....#", "#.....#", ".#...#.", ".#...#.", "..#.#..", "..#+#..", "...#...", ".......", "......."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "....."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#", ".....", "....."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", ".....", "....."}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####", ".....", "....."}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###.", ".....", "....."}},
        {'X', {"#...#", ".#.#.", "..#..", "..#..", "..#..", ".#.#.", "#...#", ".....", "....."}},
        {'a', {"....", "....", ".##.", "...#", ".###", "#..#", ".###", "....", "...."}},
        {'b', {"#...", "#...", "###.", "#..#", "#..#", "#..#", "###.", "....", "...."}},
        {'c', {"...", "...", ".##", "#..", "#..", "#..", ".##", "...", "..."}},
        {'d', {"...#", "...#", ".###", "#..#", "#..#", "#..#", ".###", "....", "...."}},
        {'e', {"....", "....", ".##.", "#..#", "####", "#...", ".##.", "....", "...."}},
        {'f', {".##", "#..", "###", "#..", "#..", "#..", "#..", "...", "..."}},
        {'g', {"....", "....", ".###", "#..#", "#..#", ".###", "...#", "#..#", ".##."}},
        {'h', {"#...", "#...", "###.", "#..#", "#..#", "#..#", "#..#", "....", "...."}},
        {'i', {"#", ".", "#", "#", "#", "#", "#", ".", "."}},
        {'k', {"#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#", "....", "...."}},
        {'l', {"#", "#", "#", "#", "#", "#", "#", ".", "."}},
        {'n', {"....", "....", "###.", "#..#", "#..#", "#..#", "#..#", "....", "...."}},
        {'o', {"....", "....", ".##.", "#..#", "#..#", "#..#", ".##.", "....", "...."}},
        {'p', {"....", "....", "###.", "#..#", "#..#", "###.", "#...", "#...", "#..."}},
        {'q', {"....", "....", ".###", "#..#", "#..#", ".###", "...#", "...#", "...#"}},
        {'r', {"...", "...", "#.#", "##.", "#..", "#..", "#..", "...", "..."}},
        {'s', {"....", "....", ".###", "#...", ".##.", "...#", "###.", "....", "...."}},
        {'t', {"#..", "#..", "###", "#..", "#..", "#..", ".##", "...", "..."}},
        {'u', {"....", "....", "#..#", "#..#", "#..#", "#..#", ".###", "....", "...."}},
        {'v', {".....", ".....", "#...#", "#...#", ".#.#.", ".#.#.", "..#..", ".....", "....."}},
        {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#.", ".....", "....."}},
        {'x', {"....", "....", "#..#", ".##.", ".##.", ".##.", "#..#", "....", "...."}},
        {'y', {"....", "....", "#..#", "#..#", "#..#", ".###", "...#", "#..#", ".##."}},
        {'"', {"#.#", "#.#", "...", "...", "...", "...", "...", "...", "..."}},
        {'\'', {"#", "#", ".", ".", ".", ".", ".", ".", "."}},
        {'.', {".", ".", ".", ".", ".", ".", "#", ".", "."}},
        {',', {"..", "..", "..", "..", "..", "..", ".#", "#.", ".."}},
        {'_', {"....", "....", "....", "....", "....", "....", "....", "....", "####"}},
        {'-', {"...", "...", "...", "###", "...", "...", "...", "...", "..."}},
    };
    return glyphs;
}

// The pixels of a printable character: its drawing, or a frame 3 to 5
// pixels wide crossed by a bar at a row chosen by the code.
inline std::vector<uint16_t> FixtureGlyphPixels(int character, int* width)
{
    for (const FixtureGlyph& glyph : FixtureGlyphs()) {
        if (glyph.character != character)
            continue;
        *width = int(std::strlen(glyph.rows[0]));
        std::vector<uint16_t> pixels(size_t(*width) * kFixtureGlyphHeight, 0);
        for (int y = 0; y < kFixtureGlyphHeight; ++y)
            for (int x = 0; x < *width; ++x) {
                const char c = glyph.rows[y][x];
                pixels[size_t(y * *width + x)] = c == '#' ? kFixtureInk : c == '+' ? kFixtureEdge : 0;
            }
        return pixels;
    }
    *width = 3 + character % 3;
    std::vector<uint16_t> pixels(size_t(*width) * kFixtureGlyphHeight, 0);
    const int bar = 1 + character % 5;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < *width; ++x)
            if (y == 0 || y == 6 || x == 0 || x == *width - 1 || y == bar)
                pixels[size_t(y * *width + x)] = uint16_t(0x8000 | (character << 5) | 0x1F);
    return pixels;
}

// The characters the fixture font has glyphs for: 33 to 126.
constexpr int kFixtureFirst = 33;
constexpr int kFixtureLast = 126;

// Writes the glyphs as image list 0 under "fixfont" bases in the working
// folder (named after the process, as shards of one test program share the
// folder) and builds the font from them (the image manager in between is
// the test's own and gone afterwards). The gamma table is made the identity.
// A line height above the glyphs' adds a bar of that height for code 127.
inline std::unique_ptr<CFont> MakeFixtureFont(int lineHeight = kFixtureGlyphHeight)
{
    const std::string suffix = std::to_string(getpid());
    const std::string dataName = "fixfont_data" + suffix;
    const std::string indexName = "fixfont_index" + suffix;
    const char* dataBase = dataName.c_str();
    const char* indexBase = indexName.c_str();
    const int last = lineHeight > kFixtureGlyphHeight ? kFixtureLast + 1 : kFixtureLast;
    {
        CImageListWriter writer(dataBase, indexBase, 0, false);
        for (int c = kFixtureFirst; c <= last; ++c) {
            int width = 1;
            std::vector<uint16_t> pixels(size_t(lineHeight), kFixtureInk);
            int height = lineHeight;
            if (c <= kFixtureLast) {
                pixels = FixtureGlyphPixels(c, &width);
                height = kFixtureGlyphHeight;
            }
            TSprite* sprite = CreateSprite16(pixels.data(), width, height);
            writer.AddSprite(sprite);
            FreeSprite(&sprite);
        }
    }
    SetFilterPixelLayout(1);
    BuildGammaTable(0.5);
    CImageManager* previous = g_ImageManager;
    auto manager = std::make_unique<CImageManager>(dataBase, indexBase, 1, 0u, 0u, 0);
    g_ImageManager = manager.get();
    std::vector<int32_t> codes;
    std::vector<int32_t> images;
    for (int c = kFixtureFirst; c <= last; ++c) {
        codes.push_back(c);
        images.push_back(c - kFixtureFirst);
    }
    auto font = std::make_unique<CFont>();
    font->CreateFromImageList(0, int(codes.size()), codes.data(), images.data(), nullptr, nullptr);
    // The space: advance 6.
    font->SetCharInfo(' ', 0, 0, 6, 0);
    g_ImageManager = previous;
    return font;
}

// The screen texts' font table: 23 entries, font 21 (the default) 14 rows
// tall and the others the plain fixture. Handed to the drawing code while
// the object lives.
constexpr int kFixtureTallHeight = 14;

class FixtureFontTable {
public:
    explicit FixtureFontTable(int count = 23)
    {
        m_plain = MakeFixtureFont();
        m_tall = MakeFixtureFont(kFixtureTallHeight);
        for (int i = 0; i < count; ++i)
            m_table.push_back(i == kDefaultScreenFont ? m_tall.get() : m_plain.get());
        SetScreenFontTable(m_table.data(), int32_t(m_table.size()));
    }
    ~FixtureFontTable() { SetScreenFontTable(nullptr, 0); }
    FixtureFontTable(const FixtureFontTable&) = delete;
    FixtureFontTable& operator=(const FixtureFontTable&) = delete;

    CFont& Plain() { return *m_plain; }
    CFont& Tall() { return *m_tall; }
    std::vector<CFont*>& Table() { return m_table; }

private:
    std::unique_ptr<CFont> m_plain;
    std::unique_ptr<CFont> m_tall;
    std::vector<CFont*> m_table;
};
