#include "tools/datawriters/SampleFonts.h"

#include "core/Config.h"
#include "graphics/Font.h"
#include "gui/BMGui.h"
#include "shell/FontLists.h"

#include <filesystem>
#include <string>

namespace {

// The paper fonts have no system font of their role: dark and light green
// and red faces of the plain height.
constexpr TSystemFontEntry kPaperFonts[kBitmapFontCount - kSystemFontCount] = {
    {"Helmet", 14, 0, 110, 0, 0, 0, 0},
    {"Helmet", 14, 40, 200, 40, 0, 0, 0},
    {"Helmet", 14, 150, 0, 0, 0, 0, 0},
    {"Helmet", 14, 230, 40, 40, 0, 0, 0},
};

} // namespace

bool WriteSampleFonts(const char* folder)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder) / "fonts", error);
    if (error)
        return false;
    // The GUI manager builds them as the program does with system fonts.
    CConfig* config = g_Config;
    g_Config = nullptr;
    LoadWindowsFonts();
    for (const TSystemFontEntry& font : kPaperFonts)
        g_BMGui->AddSystemFont(font.face, font.height, font.red, font.green, font.blue, font.red2, font.green2,
                               font.blue2);
    g_BMGui->BuildFonts(1);
    bool ok = g_BMGui->BuiltFontCount() == kBitmapFontCount;
    for (int i = 0; i < kBitmapFontCount && ok; ++i) {
        const std::string path = std::string(folder) + "\\" + kBitmapFontFiles[i];
        ok = g_BMGui->GetFont(i) && g_BMGui->GetFont(i)->Save(path.c_str());
    }
    delete g_BMGui;
    g_BMGui = nullptr;
    g_Config = config;
    return ok;
}
