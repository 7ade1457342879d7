// The GUI manager's font table as the drawing code sees it: the GUI manager
// hands over its built fonts whenever it builds or destroys them.
#pragma once

#include <cstdint>

class CFont;

// Font 21 is the default font of texts and controls.
constexpr int32_t kDefaultScreenFont = 21;

// `fonts` stays owned by the caller; null and 0 when there are none.
void SetScreenFontTable(CFont* const* fonts, int32_t count);
int32_t ScreenFontCount();
// Font n, or null when the table does not hold it.
CFont* ScreenFont(int32_t n);
// The position of the font in the table, -1 when it is not there.
int32_t ScreenFontIndex(const CFont* font);
// Texts are drawn only with more than 21 fonts and font 21 present.
bool ScreenFontsReady();
