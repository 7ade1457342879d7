/*
 * Builds the GUI object anew and fills it with one of two font lists, bitmap files or system
 * fonts, as the configuration's use8BitFont says. Both lists are added in table order, and their
 * entries correspond by position, so either can stand in for the other over their common length.
 * LoadStartupFonts is the whole sequence: choose and load a list, update the GUI, then give the
 * loading screen its text printer. The font logs can be written only while a GUI exists.
 */
#include "shell/FontLists.h"

#include "core/Config.h"
#include "graphics/ScreenText.h"
#include "gui/BMGui.h"
#include "shell/LoadingScreen.h"
#include "shell/ProgramEntry.h"

// The order matters: counted from 0, entry 10 is fontred1 here and the red Helmet of height 15 in
// kSystemFonts. A font added in the middle of one table needs a partner at the same place in the
// other. The four paper fonts at the end have no partner there.
const char* const kBitmapFontFiles[kBitmapFontCount] = {
    "fonts\\fontn1.fnt",
    "fonts\\fontn2.fnt",
    "fonts\\fontn3.fnt",
    "fonts\\fontn4.fnt",
    "fonts\\fontn5.fnt",
    "fonts\\fontgra1.fnt",
    "fonts\\fontgra2.fnt",
    "fonts\\fontgra3.fnt",
    "fonts\\fontgra4.fnt",
    "fonts\\fontgra5.fnt",
    "fonts\\fontred1.fnt",
    "fonts\\fontred2.fnt",
    "fonts\\fontred3.fnt",
    "fonts\\fontred4.fnt",
    "fonts\\fontred5.fnt",
    "fonts\\fontb1.fnt",
    "fonts\\fontb2.fnt",
    "fonts\\fontb3.fnt",
    "fonts\\fontb4.fnt",
    "fonts\\fontb5.fnt",
    "fonts\\fontgo1.fnt",
    "fonts\\fontgo2.fnt",
    "fonts\\fontgo3.fnt",
    "fonts\\fontgo4.fnt",
    "fonts\\fontgo5.fnt",
    "fonts\\fontor1.fnt",
    "fonts\\fontor2.fnt",
    "fonts\\fontor3.fnt",
    "fonts\\fontor4.fnt",
    "fonts\\fontor5.fnt",
    "fonts\\fontyel1.fnt",
    "fonts\\fontyel2.fnt",
    "fonts\\fontyel3.fnt",
    "fonts\\fontyel4.fnt",
    "fonts\\fontyel5.fnt",
    "fonts\\fontgr1.fnt",
    "fonts\\fontgr2.fnt",
    "fonts\\fontgr3.fnt",
    "fonts\\fontgr4.fnt",
    "fonts\\fontgr5.fnt",
    "fonts\\fontblack1.fnt",
    "fonts\\fontblack2.fnt",
    "fonts\\fontbig24.fnt",
    "fonts\\fontbig24highlight.fnt",
    "fonts\\fontbig24gray.fnt",
    "fonts\\fontbig36.fnt",
    "fonts\\fontbig36highlight.fnt",
    "fonts\\fontbig36gray.fnt",
    "fonts\\dialog_white.fnt",
    "fonts\\dialog_grey.fnt",
    "fonts\\dialog_yellow.fnt",
    "fonts\\dialog_red.fnt",
    "fonts\\fontblack_highlight1.fnt",
    "fonts\\fontblack_highlight2.fnt",
    "fonts\\diary_head_1024.fnt",
    "fonts\\diary_head_800.fnt",
    "fonts\\diary_head_640.fnt",
    "fonts\\paper_green.fnt",
    "fonts\\paper_green_high.fnt",
    "fonts\\paper_red.fnt",
    "fonts\\paper_red_high.fnt",
};

// Follows the order of kBitmapFontFiles: eight colours in five falling heights each, then the
// black, large, dialog, highlight and diary fonts. The four Verdana entries, 48 to 51 counted from
// 0, match the dialog files in white, grey, yellow and red. Each entry holds a face, a height and
// two colours.
const TSystemFontEntry kSystemFonts[kSystemFontCount] = {
    {"Helmet", 15, 255, 255, 255, 0, 0, 0},
    {"Helmet", 13, 255, 255, 255, 0, 0, 0},
    {"Helmet", 11, 255, 255, 255, 0, 0, 0},
    {"Helmet", 9, 255, 255, 255, 0, 0, 0},
    {"Helmet", 7, 255, 255, 255, 0, 0, 0},
    {"Helmet", 15, 127, 127, 127, 0, 0, 0},
    {"Helmet", 13, 127, 127, 127, 0, 0, 0},
    {"Helmet", 11, 127, 127, 127, 0, 0, 0},
    {"Helmet", 9, 127, 127, 127, 0, 0, 0},
    {"Helmet", 7, 127, 127, 127, 0, 0, 0},
    {"Helmet", 15, 255, 0, 0, 0, 0, 0},
    {"Helmet", 13, 255, 0, 0, 0, 0, 0},
    {"Helmet", 11, 255, 0, 0, 0, 0, 0},
    {"Helmet", 9, 255, 0, 0, 0, 0, 0},
    {"Helmet", 7, 255, 0, 0, 0, 0, 0},
    {"Helmet", 15, 0, 0, 255, 0, 0, 0},
    {"Helmet", 13, 0, 0, 255, 0, 0, 0},
    {"Helmet", 11, 0, 0, 255, 0, 0, 0},
    {"Helmet", 9, 0, 0, 255, 0, 0, 0},
    {"Helmet", 7, 0, 0, 255, 0, 0, 0},
    {"Helmet", 15, 200, 200, 64, 0, 0, 0},
    {"Helmet", 13, 200, 200, 64, 0, 0, 0},
    {"Helmet", 11, 200, 200, 64, 0, 0, 0},
    {"Helmet", 9, 200, 200, 64, 0, 0, 0},
    {"Helmet", 7, 200, 200, 64, 0, 0, 0},
    {"Helmet", 15, 255, 127, 0, 0, 0, 0},
    {"Helmet", 13, 255, 127, 0, 0, 0, 0},
    {"Helmet", 11, 255, 127, 0, 0, 0, 0},
    {"Helmet", 9, 255, 127, 0, 0, 0, 0},
    {"Helmet", 7, 255, 127, 0, 0, 0, 0},
    {"Helmet", 15, 255, 255, 0, 0, 0, 0},
    {"Helmet", 13, 255, 255, 0, 0, 0, 0},
    {"Helmet", 11, 255, 255, 0, 0, 0, 0},
    {"Helmet", 9, 255, 255, 0, 0, 0, 0},
    {"Helmet", 7, 255, 255, 0, 0, 0, 0},
    {"Helmet", 15, 0, 255, 0, 0, 0, 0},
    {"Helmet", 13, 0, 255, 0, 0, 0, 0},
    {"Helmet", 11, 0, 255, 0, 0, 0, 0},
    {"Helmet", 9, 0, 255, 0, 0, 0, 0},
    {"Helmet", 7, 0, 255, 0, 0, 0, 0},
    {"Helmet", 13, 0, 0, 0, 127, 127, 127},
    {"Helmet", 15, 0, 0, 127, 127, 127, 127},
    {"Helmet", 24, 255, 255, 127, 127, 127, 127},
    {"Helmet", 24, 248, 211, 7, 127, 127, 127},
    {"Helmet", 24, 127, 127, 127, 127, 127, 127},
    {"Helmet", 36, 255, 255, 127, 127, 127, 127},
    {"Helmet", 36, 248, 211, 7, 127, 127, 127},
    {"Helmet", 36, 127, 127, 127, 127, 127, 127},
    {"Verdana", 12, 255, 255, 255, 0, 0, 0},
    {"Verdana", 12, 127, 127, 127, 0, 0, 0},
    {"Verdana", 12, 255, 255, 0, 0, 0, 0},
    {"Verdana", 12, 255, 0, 0, 0, 0, 0},
    {"Helmet", 12, 64, 64, 64, 127, 127, 127},
    {"Helmet", 14, 64, 64, 195, 127, 127, 127},
    {"Helmet", 32, 0, 0, 0, 127, 127, 127},
    {"Helmet", 26, 0, 0, 0, 127, 127, 127},
    {"Helmet", 20, 0, 0, 0, 127, 127, 127},
};

namespace {

// Spacing of the space in bitmap fonts: origin 0, 0, advance 6.
constexpr int kBitmapSpace[4] = {0, 0, 6, 0};

// Replaces the GUI together with whatever it held, so pointers into the old one are no longer
// valid. Both loaders begin with it, which keeps one list from being added behind the other.
void MakeGui()
{
    delete g_BMGui;
    g_BMGui = new CBMGui(0);
}

void PrintLoadingText(int x, int y, const char* text)
{
    // The text is passed as an argument, so a percent sign in it is printed and not read as a
    // format.
    ScreenPrintf(x, y, "%s", text);
}

} // namespace

void LoadBitmapFonts()
{
    MakeGui();
    // Every bitmap font gets the same spacing for its space character.
    for (const char* file : kBitmapFontFiles)
        g_BMGui->AddBitmapFont(file, kBitmapSpace[0], kBitmapSpace[1], kBitmapSpace[2], kBitmapSpace[3]);
}

void LoadWindowsFonts()
{
    MakeGui();
    for (const TSystemFontEntry& font : kSystemFonts)
        g_BMGui->AddSystemFont(font.face, font.height, font.red, font.green, font.blue, font.red2, font.green2,
                               font.blue2);
}

void LoadStartupFonts()
{
    // Without a configuration the system fonts are used.
    if (g_Config && g_Config->use8BitFont)
        LoadBitmapFonts();
    else
        LoadWindowsFonts();
    // Runs after the complete list has been added. The pointer needs no test, since either branch
    // has just made the GUI.
    g_BMGui->Update();
    // The printer is handed over last, when the fonts are already in place.
    SetLoadingScreenPrinter(PrintLoadingText);
}

void WriteStartupFontLogs()
{
    if (g_BMGui)
        g_BMGui->WriteFontLogs();
}
