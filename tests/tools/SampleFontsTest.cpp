// The sample tree's bitmap fonts: written from built faces, loaded by the
// GUI manager as the program loads them with "use8bitfont".
#include "support/TestSupport.h"

#include "core/Config.h"
#include "graphics/Font.h"
#include "graphics/ScreenFonts.h"
#include "gui/BMGui.h"
#include "shell/FontLists.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleFonts.h"

#include <gtest/gtest.h>

#include <string>

TEST(SampleFonts, EveryBitmapFontIsWrittenAndLoads)
{
    TempDir folder;
    ASSERT_TRUE(WriteSampleFonts("."));
    for (const char* file : kBitmapFontFiles)
        EXPECT_TRUE(GameFileExists(file)) << file;

    g_Config = new CConfig;
    g_Config->use8BitFont = true;
    LoadBitmapFonts();
    g_BMGui->Update();
    ASSERT_EQ(g_BMGui->BuiltFontCount(), kBitmapFontCount);
    EXPECT_TRUE(ScreenFontsReady());
    for (int i = 0; i < kBitmapFontCount; ++i) {
        const CFont* font = g_BMGui->GetFont(i);
        ASSERT_NE(font, nullptr) << i;
        EXPECT_TRUE(font->HasGlyph('A')) << kBitmapFontFiles[i];
        // The height of the face it was built from (the paper fonts 14).
        EXPECT_EQ(font->LineHeight(), i < kSystemFontCount ? kSystemFonts[i].height : 14) << kBitmapFontFiles[i];
        int advance = 0;
        font->GetCharInfo(' ', nullptr, nullptr, &advance, nullptr);
        EXPECT_EQ(advance, 6) << kBitmapFontFiles[i];
    }
    // Loaded and saved again, a font file stays the same.
    CFont plain;
    plain.Load(kBitmapFontFiles[21]);
    ASSERT_TRUE(plain.Save("plain.fnt"));
    EXPECT_EQ(ReadBinaryFile("plain.fnt"), ReadBinaryFile(MapGamePath(kBitmapFontFiles[21])));
    delete g_BMGui;
    delete g_Config;
    g_Config = nullptr;
}
