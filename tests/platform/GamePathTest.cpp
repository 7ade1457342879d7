/*
 * Checks that paths written with backslashes and in any letter case reach the files on disk.
 * MapGamePath is tested on its own first, then the calls that open, rename, remove and create
 * files are tested with the same kinds of spelling. Each test builds its files in a TempDir and
 * names them by relative paths, so the TempDir must exist before the first file is written.
 */
#include "platform/win32/GamePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(GamePath, BackslashesAndCaseFindExistingFiles)
{
    TempDir dir;
    std::filesystem::create_directories("Dat/English");
    WriteTextFile("Dat/English/Global.DAT", "x");

    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"dat\\english\\global.dat", "Dat/English/Global.DAT"},
        {"DAT/ENGLISH/GLOBAL.dat", "Dat/English/Global.DAT"},
        {"Dat/English/Global.DAT", "Dat/English/Global.DAT"},
        // Missing components keep their own spelling, the found ones are mapped.
        {"dat\\english\\new.txt", "Dat/English/new.txt"},
        {"dat\\Missing\\Deeper.txt", "Dat/Missing/Deeper.txt"},
        {".\\dat\\english\\global.dat", "./Dat/English/Global.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapGamePath(c.given), c.expected) << c.given;

    // Only the part after the temporary folder is misspelt, so the folder's own path must come
    // back unchanged.
    std::string absolute = dir.Path() + "\\DAT\\english\\GLOBAL.DAT";
    EXPECT_EQ(MapGamePath(absolute.c_str()), dir.Path() + "/Dat/English/Global.DAT");
}

TEST(GamePath, TextModeReadsCrLfAsLf)
{
    TempDir dir;
    // Only a \r directly before a \n is dropped; the one inside the third line has to survive.
    WriteTextFile("Config.LCL", "width 800\r\nheight 600\r\nlone \r here\n");
    FILE* file = GameFopen("config.lcl", "rt");
    ASSERT_NE(file, nullptr);
    char line[64];
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "width 800\n");
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "height 600\n");
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "lone \r here\n");
    EXPECT_EQ(fgets(line, sizeof line, file), nullptr);
    // Seeking after the end of the file must restart reading cleanly, so the first character comes
    // back.
    fseek(file, 0, SEEK_SET);
    EXPECT_EQ(fgetc(file), 'w');
    fclose(file);

    // Binary mode keeps every byte.
    file = GameFopen("CONFIG.lcl", "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_NE(fgets(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "width 800\r\n");
    fclose(file);
}

TEST(GamePath, WritesCreateRenameAndRemoveThroughTheMapping)
{
    TempDir dir;
    std::filesystem::create_directories("Saves");
    // The file does not exist yet: its folder maps to "Saves", while the new name keeps the
    // spelling given here.
    FILE* file = GameFopen("saves\\slot.txt", "wt");
    ASSERT_NE(file, nullptr);
    fputs("a\n", file);
    fclose(file);
    EXPECT_TRUE(std::filesystem::exists("Saves/slot.txt"));
    EXPECT_TRUE(GameFileExists("SAVES\\SLOT.TXT"));
    // As with the C library's rename, 0 means success. The old name is found whatever its case.
    EXPECT_EQ(GameRename("saves\\SLOT.txt", "saves\\other.txt"), 0);
    EXPECT_TRUE(std::filesystem::exists("Saves/other.txt"));
    EXPECT_EQ(GameRemove("SAVES\\OTHER.TXT"), 0);
    EXPECT_FALSE(GameFileExists("saves\\other.txt"));
    // Opening for reading must not create a missing file.
    EXPECT_EQ(GameFopen("saves\\none.txt", "rt"), nullptr);
    EXPECT_TRUE(GameMakeFolder("saves\\deeper"));
    EXPECT_TRUE(GameIsFolder("SAVES\\DEEPER"));
}
