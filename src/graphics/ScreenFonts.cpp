/*
 * Keeps a borrowed font table with its length and looks fonts up by number or by pointer.
 */
#include "graphics/ScreenFonts.h"

namespace {

CFont* const* g_fonts = nullptr;
int32_t g_count = 0;

} // namespace

void SetScreenFontTable(CFont* const* fonts, int32_t count)
{
    // Pointer and count are cleared together, so an index below g_count can be read without
    // testing g_fonts.
    g_fonts = count > 0 ? fonts : nullptr;
    g_count = g_fonts ? count : 0;
}

int32_t ScreenFontCount()
{
    return g_count;
}

CFont* ScreenFont(int32_t n)
{
    return n >= 0 && n < g_count ? g_fonts[n] : nullptr;
}

int32_t ScreenFontIndex(const CFont* font)
{
    if (!font)
        return -1;
    for (int32_t i = 0; i < g_count; ++i)
        if (g_fonts[i] == font)
            return i;
    return -1;
}

bool ScreenFontsReady()
{
    return g_count > kDefaultScreenFont && g_fonts[kDefaultScreenFont] != nullptr;
}
