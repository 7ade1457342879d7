/*
 * Looks up GUI fonts by number, and measures and centres one-line texts with them.
 */
#include "plates/PlateText.h"

#include "graphics/Font.h"
#include "gui/BMGui.h"

#include <climits>

CFont* PlateFont(int n)
{
    return g_BMGui && g_BMGui->BuiltFontCount() > n ? g_BMGui->GetFont(n) : nullptr;
}

int PlateTextWidth(CFont* font, const char* text)
{
    if (!font || !text || !*text)
        return 0;
    const char* cursor = nullptr;
    // The limit of half INT_MAX keeps the text from being wrapped for width.
    return font->BreakLine(text, INT_MAX / 2, &cursor, nullptr);
}

void DrawCentredText(CFont* font, const char* text, int x, int y, int width, int height, int depth)
{
    if (!font || !text)
        return;
    // Text 40 wide in a field of 100 at x 10 starts at 10 + 60 / 2 = 40.
    const int left = x + (width - PlateTextWidth(font, text)) / 2;
    const int top = y + (height - font->LineHeight()) / 2;
    font->Printf(left, top, depth, 0, "%s", text);
}
