// The GUI manager's two font tables: the bitmap fonts (font files, when the
// configuration says "use8bitfont") and the system fonts built from faces.
// Both give the same roles to the same numbers; font 21 is the default of
// texts and controls.
#pragma once

#include <cstdint>

constexpr int kBitmapFontCount = 61;
constexpr int kSystemFontCount = 57;

struct TSystemFontEntry {
    const char* face;
    int32_t height;
    uint8_t red, green, blue;    // text colour
    uint8_t red2, green2, blue2; // second colour
};

// "fonts\<name>.fnt" of bitmap font i.
extern const char* const kBitmapFontFiles[kBitmapFontCount];
extern const TSystemFontEntry kSystemFonts[kSystemFontCount];

// Each makes the one GUI manager (tooltip font 0) and fills its font table.
void LoadBitmapFonts();
void LoadWindowsFonts();
// LoadStartupFonts and WriteStartupFontLogs (shell/ProgramEntry.h) are
// defined with these: the start-up's fonts, the loading screen's printer.
