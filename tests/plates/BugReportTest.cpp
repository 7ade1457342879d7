// Bug reports: the id's form, info.txt written escaped and read back, the
// copies of the screenshot and the save folder, names that are no report id
// refused for reading and deleting, the list window without its layout, and the picture writers read back by their libraries.
#include "plates/BugReportMan.h"
#include "plates/BugReportWindow.h"

#include "graphics/ImageFiles.h"
#include "graphics/Targa.h"
#include "support/JpegReading.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <csetjmp>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <png.h>

namespace {

namespace fs = std::filesystem;

// Tests bug reports from id to list window, working on real files below relative folders such as
// bugreports, savegames and capture. Reports are made through the global manager, which writes
// info.txt and copies, and are then checked by reading the files directly or by scanning the
// folder again. The manager and the random source are global, so the fixture rescans before and
// after each test and resets the source at the end. The temporary directory is a member, so it
// exists before the constructor's scan and lasts until after the destructor's. Pictures are
// checked by decoding what the writers produced.
class BugReportTest : public testing::Test {
protected:
    BugReportTest() { g_BugReportMan.ScanReports(); }
    ~BugReportTest() override
    {
        SetReportRandomSource(nullptr);
        g_BugReportMan.ScanReports();
    }
    TempDir m_dir;
};

// A small picture with four colour quarters, rows from the top.
std::vector<uint8_t> ReportPicture(int width, int height)
{
    // Three bytes a pixel in the order red, green, blue. At 32 by 24 the quarters meet at x = 16
    // and y = 12: pixel (4,4) is 16, 32, 24, pixel (28,4) is 240, 32, 24 and pixel (28,20) is 240,
    // 200, 220. Each quarter has its own colour, so a flipped picture or swapped channels show up.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            const bool right = x >= width / 2;
            const bool lower = y >= height / 2;
            p[0] = right ? 240 : 16;
            p[1] = lower ? 200 : 32;
            p[2] = right && lower ? 220 : 24;
        }
    return rgb;
}

// Allows 12 steps a channel because JPEG is lossy. Callers sample well inside a quarter, where the
// blur along the colour edges does not reach.
void ExpectNearPixel(const std::vector<uint8_t>& rgb, int width, int x, int y, int r, int g, int b)
{
    const uint8_t* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    EXPECT_NEAR(p[0], r, 12) << x << "," << y;
    EXPECT_NEAR(p[1], g, 12) << x << "," << y;
    EXPECT_NEAR(p[2], b, 12) << x << "," << y;
}

// In hex these bytes are 02 11 22 AB CD EF, so each id made from them starts with 021122ABCDEF.
// The array parameter is only a pointer; the caller must provide room for six bytes.
bool FixedReportBytes(uint8_t bytes[6])
{
    const uint8_t fixed[6] = {2, 17, 34, 171, 205, 239};
    std::copy(fixed, fixed + 6, bytes);
    return true;
}

// Stands for a random source that fails: it reports false and leaves the buffer untouched.
bool NoReportBytes(uint8_t*)
{
    return false;
}

// The byte 2 must appear as 02, keeping the first part at twelve digits. In the time, 5F3A0000
// loses its four trailing zeros and becomes 5F3A, while zeros inside the number stay. A time of 0
// still keeps one digit, so the part after the underscore is not empty.
TEST(BugReportIdTest, TheIdIsTheBytesInHexThenTheTimeWithoutTrailingZeroDigits)
{
    const uint8_t bytes[6] = {2, 17, 34, 171, 205, 239};
    const struct {
        uint64_t time;
        const char* id;
    } cases[] = {
        {0x5F3A1231, "021122ABCDEF_5F3A1231"},
        {0x5F3A1230, "021122ABCDEF_5F3A123"},
        {0x5F3A0000, "021122ABCDEF_5F3A"},
        {0x1, "021122ABCDEF_1"},
        {0x0, "021122ABCDEF_0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeReportId(bytes, c.time), c.id) << std::hex << c.time;
}

TEST(BugReportIdTest, OnlyHexDigitsAndUnderscoreAreReportIds)
{
    // Lower-case digits and ids without an underscore are accepted too, although new ids are
    // written in upper case.
    for (const char* good : {"021122ABCDEF_5F3A", "abcdef_0", "0"})
        EXPECT_TRUE(IsValidReportId(good)) << good;
    // An id becomes a folder name below bugreports, so separators of both kinds and dots are
    // refused, as is the empty name. 12G4 fails only because G is no hex digit.
    for (const char* bad : {"", "..\\savegames", "../x", "ABC/DEF", "AB\\CD", "AB CD", "..", "12G4", "a.b"})
        EXPECT_FALSE(IsValidReportId(bad)) << bad;
}

TEST_F(BugReportTest, NewIdsAreRandomAndNoHardwareAddress)
{
    std::string first;
    std::string second;
    // No random source is set in this test, so the ids come from the default one.
    ASSERT_TRUE(GenerateReportId(first));
    ASSERT_TRUE(GenerateReportId(second));
    const std::regex form("[0-9A-F]{12}_[0-9A-F]+");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    // 48 random bits: two ids in a row share their first part by chance
    // once in 2^48.
    EXPECT_NE(first.substr(0, 12), second.substr(0, 12));
}

TEST_F(BugReportTest, AReportIsWrittenEscapedAndReadBackTheSame)
{
    SetReportRandomSource(FixedReportBytes);
    // The text holds a balanced pair of braces, a backslash and a lone closing brace. Each of
    // these characters gets a backslash in front in info.txt, so the unbalanced brace cannot end
    // the value early.
    const std::string title = "Door {stuck} at \\east} gate";
    const std::string description = "line one\nline }two{ \\ end";
    const int index = g_BugReportMan.NewReport(100, 200, 3, "tester", title.c_str(), description.c_str());
    ASSERT_EQ(index, 0);
    ASSERT_NE(g_BugReportMan.GetReport(index), nullptr);
    // The id is copied as a string so that it can be compared after the rescan.
    const std::string id = g_BugReportMan.GetReport(index)->id;
    // Only the first 13 characters are fixed; the rest depends on the time.
    EXPECT_EQ(id.substr(0, 13), "021122ABCDEF_");
    const std::string info = ReadWholeFile("bugreports/" + id + "/info.txt");
    EXPECT_NE(info.find("title {Door \\{stuck\\} at \\\\east\\} gate}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("xpos 100 ypos 200 map 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("parentindex -1\n"), std::string::npos) << info;
    // Without an object the parent index is written as -1 and the object name line is left out.
    EXPECT_EQ(info.find("objectname"), std::string::npos) << info;

    // Scanning again makes the following checks read values parsed from the file, including the
    // line break within the description.
    ASSERT_TRUE(g_BugReportMan.ScanReports());
    ASSERT_EQ(g_BugReportMan.GetCount(), 1);
    const CBugReport* read = g_BugReportMan.GetReport(0);
    EXPECT_EQ(read->title, title);
    EXPECT_EQ(read->description, description);
    EXPECT_EQ(read->reporter, "tester");
    EXPECT_EQ(read->id, id);
    EXPECT_EQ(read->state, 1);
    EXPECT_EQ(read->x, 100);
    EXPECT_EQ(read->y, 200);
    EXPECT_EQ(read->map, 3);
    EXPECT_EQ(read->object.typeIndex, -1);
    EXPECT_FALSE(read->screenshotIncluded);
    EXPECT_FALSE(read->saveGameIncluded);
}

TEST_F(BugReportTest, MissingTextsGetNeutralDefaults)
{
    SetReportRandomSource(FixedReportBytes);
    // This overload takes reporter, title and description but no place, so the position and map
    // stay at -1.
    const int index = g_BugReportMan.NewReport(nullptr, nullptr, nullptr);
    const CBugReport* report = g_BugReportMan.GetReport(index);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->title, "<not specified>");
    EXPECT_EQ(report->description, "<not specified>");
    EXPECT_EQ(report->reporter, "<unknown bastard>");
    EXPECT_EQ(report->x, -1);
    EXPECT_EQ(report->map, -1);
}

TEST_F(BugReportTest, WithoutRandomBytesNoReportIsMade)
{
    SetReportRandomSource(NoReportBytes);
    EXPECT_EQ(g_BugReportMan.NewReport("a", "b", "c"), -1);
    EXPECT_EQ(g_BugReportMan.GetCount(), 0);
    // The folder itself may exist, but a failed report must leave nothing in it.
    EXPECT_FALSE(fs::exists("bugreports") && !fs::is_empty("bugreports"));
}

TEST_F(BugReportTest, InfoFilesAreReadByTheirKeys)
{
    // The first case shows that a parent index counts only when an object name comes with it: 7 is
    // dropped and the type stays -1. The second has both and keeps 7, with its keys in mixed case.
    // An unknown key makes the whole load fail, and a title without braces reads as empty text.
    const struct {
        const char* name;
        const char* text;
        bool loads;
        int32_t typeIndex;
    } cases[] = {
        {"0A_1", "title {a}\nparentindex 7\n", true, -1},
        {"0A_2", "TITLE {a}\nParentIndex 7\nobjectname {Chest}\nzandrename {CHEST_1}\n", true, 7},
        {"0A_3", "title {a}\nweather {rain}\n", false, -1},
        {"0A_4", "title\nreporter {}\nstate 2 sg 1 ss 0\n", true, -1},
    };
    for (const auto& c : cases) {
        fs::create_directories(std::string("bugreports/") + c.name);
        WriteTextFile(std::string("bugreports/") + c.name + "/info.txt", c.text);
        // A new report for each case, so no value is left over from the one before.
        CBugReport report;
        EXPECT_EQ(report.Load(c.name), c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(report.object.typeIndex, c.typeIndex) << c.name;
        }
    }
    CBugReport fourth;
    ASSERT_TRUE(fourth.Load("0A_4"));
    EXPECT_EQ(fourth.title, "");
    EXPECT_EQ(fourth.state, 2);
    EXPECT_TRUE(fourth.saveGameIncluded);
    ASSERT_TRUE(g_BugReportMan.ScanReports());
    // Three of the four folders load, and the scan skips the one with the weather key.
    EXPECT_EQ(g_BugReportMan.GetCount(), 3) << "the report with an unknown key is not listed";
}

TEST_F(BugReportTest, NamesThatAreNoReportIdAreNeitherReadNorDeleted)
{
    // A report folder outside "bugreports" and one with a crafted name.
    fs::create_directories("savegames/s1");
    WriteTextFile("savegames/s1/info.txt", "title {outside}\n");
    // This file is the witness that the refused deletions below touched nothing.
    WriteTextFile("savegames/s1/data.000", "keep");
    fs::create_directories("bugreports/not-an-id");
    WriteTextFile("bugreports/not-an-id/info.txt", "title {x}\n");
    CBugReport report;
    EXPECT_FALSE(report.Load("..\\savegames\\s1"));
    EXPECT_FALSE(report.Load("../savegames/s1"));
    // The folder and a readable info.txt exist, so it is the name alone that makes the load fail.
    EXPECT_FALSE(report.Load("not-an-id"));
    ASSERT_TRUE(g_BugReportMan.ScanReports());
    EXPECT_EQ(g_BugReportMan.GetCount(), 0);

    CBugReport crafted;
    // Setting the id directly goes round the check in Load, so DeleteReport and Save have to
    // refuse it themselves. Seen from bugreports, this id would lead to the savegames folder, and
    // the next one to the parent folder.
    crafted.id = "..\\savegames";
    EXPECT_FALSE(g_BugReportMan.DeleteReport(crafted));
    crafted.id = "..";
    EXPECT_FALSE(g_BugReportMan.DeleteReport(crafted));
    EXPECT_FALSE(crafted.Save(true));
    EXPECT_TRUE(fs::exists("savegames/s1/data.000"));
}

TEST_F(BugReportTest, CopiesAreTakenOnceAndTheJpegDecodes)
{
    SetReportRandomSource(FixedReportBytes);
    const int width = 32;
    const int height = 24;
    const std::vector<uint8_t> picture = ReportPicture(width, height);
    fs::create_directories("capture");
    ASSERT_TRUE(WriteJpegFile("capture\\screenshot.jpg", picture.data(), width, height));
    fs::create_directories("savegames/s1/sub");
    WriteTextFile("savegames/s1/data.000", "game");
    WriteTextFile("savegames/s1/sub/x.000", "deep");
    fs::create_directories("storyeditor");
    WriteTextFile("storyeditor/binary.kel", "story");

    const int index = g_BugReportMan.NewReport("me", "copies", nullptr);
    // NewReport has already saved once, which copied binary.kel; no screenshot or save folder was
    // named yet, so those two copies are absent.
    CBugReport* report = g_BugReportMan.GetReport(index);
    ASSERT_NE(report, nullptr);
    const std::string folder = "bugreports/" + report->id;
    EXPECT_EQ(ReadWholeFile(folder + "/binary.kel"), "story");
    EXPECT_FALSE(fs::exists(folder + "/screenshot.jpg"));
    EXPECT_FALSE(fs::exists(folder + "/savegame"));

    // The screenshot source is given without its .jpg extension, and the save source is a folder
    // name below savegames.
    report->screenshotSource = "capture\\screenshot";
    report->saveGameSource = "s1";
    ASSERT_TRUE(report->Save(false));
    // The file lies in a subfolder, so this shows that the save folder is copied with everything
    // beneath it.
    EXPECT_EQ(ReadWholeFile(folder + "/savegame/sub/x.000"), "deep");
    int w = 0;
    int h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(DecodeTestJpeg(folder + "/screenshot.jpg", w, h, rgb));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    ExpectNearPixel(rgb, w, 4, 4, 16, 32, 24);
    ExpectNearPixel(rgb, w, 28, 20, 240, 200, 220);

    // Saving again keeps the first copies.
    WriteTextFile("storyeditor/binary.kel", "changed");
    WriteTextFile("capture/screenshot.jpg", "changed");
    WriteTextFile("savegames/s1/data.000", "changed");
    ASSERT_TRUE(report->Save(false));
    EXPECT_EQ(ReadWholeFile(folder + "/binary.kel"), "story");
    // The source now holds the word "changed", which is no JPEG, so a successful decode proves
    // that the first copy is still in place.
    EXPECT_TRUE(DecodeTestJpeg(folder + "/screenshot.jpg", w, h, rgb));
    EXPECT_EQ(ReadWholeFile(folder + "/savegame/data.000"), "game");
    const std::string info = ReadWholeFile(folder + "/info.txt");
    // sg and ss record that the save folder and the screenshot are included.
    EXPECT_NE(info.find("state 1 sg 1 ss 1\n"), std::string::npos) << info;
}

TEST_F(BugReportTest, ThePngAndTargaWritersGiveTheirFormats)
{
    const int width = 10;
    const int height = 6;
    const std::vector<uint8_t> picture = ReportPicture(width, height);
    ASSERT_TRUE(WritePngFile("shot.png", picture.data(), width, height));
    png_image image{};
    // libpng's simplified reader checks the version field, so it must be set before reading
    // begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, "shot.png"));
    // The format is chosen after the header is read and before the size is computed, since
    // PNG_IMAGE_SIZE depends on it. Here it gives 10 * 6 * 3 = 180 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(int(image.width), width);
    EXPECT_EQ(int(image.height), height);
    // PNG is lossless, so the pixels must match exactly, unlike the JPEG checks.
    EXPECT_EQ(rgb, picture);

    ASSERT_TRUE(WriteTgaFile("shot.tga", picture.data(), width, height));
    const Bytes tga = ReadBinaryFile("shot.tga");
    // An 18-byte header and 180 bytes of pixels make 198, which leaves no room for a footer.
    ASSERT_EQ(tga.size(), 18u + size_t(width) * size_t(height) * 3);
    // Type 2 is uncompressed true colour. Width and height are stored low byte first, and the
    // value 32 in the descriptor puts the first row at the top, so the pixel at offset 18 is the
    // picture's upper left one.
    EXPECT_EQ(tga[2], 2);
    EXPECT_EQ(tga[12] | tga[13] << 8, width);
    EXPECT_EQ(tga[14] | tga[15] << 8, height);
    EXPECT_EQ(tga[16], 24);
    EXPECT_EQ(tga[17], 32);
    // Blue, green, red.
    EXPECT_EQ(tga[18], picture[2]);
    EXPECT_EQ(tga[20], picture[0]);

    // Null pixels or a zero width must fail before any file is created.
    EXPECT_FALSE(WritePngFile("none.png", nullptr, width, height));
    EXPECT_FALSE(WriteJpegFile("none.jpg", picture.data(), 0, height));
    EXPECT_FALSE(fs::exists("none.png"));
    EXPECT_FALSE(fs::exists("none.jpg"));
}

// Over a menu the screenshot is the picture of the game the menu was opened
// over, not the menu on the screen.
TEST_F(BugReportTest, OverAMenuTheScreenshotIsTheGamesPicture)
{
    const int width = 32;
    const int height = 24;
    const std::vector<uint8_t> rgb = ReportPicture(width, height);
    std::vector<uint8_t> bgr(rgb.size());
    // The Targa writer is handed blue first, so red and blue change places in each pixel.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        bgr[i] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i];
    }
    fs::create_directories("dynamic");
    ASSERT_EQ(WriteTarga(bgr.data(), width, height, "dynamic\\shot.xxx"), 1);
    // The hook supplies the path of the stored game picture; building and dropping the window
    // below is enough to get the screenshot written.
    g_BugReportHooks.gameShot = [] { return std::string("dynamic\\shot.xxx"); };
    { CBugReportWindow window(-1); }
    // The hook is global and would otherwise stay set for later tests.
    g_BugReportHooks.gameShot.Reset();
    int w = 0;
    int h = 0;
    std::vector<uint8_t> shot;
    ASSERT_TRUE(DecodeTestJpeg("capture/screenshot.jpg", w, h, shot));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    ExpectNearPixel(shot, w, 4, 4, 16, 32, 24);
    // The upper right quarter tells mistakes apart: swapped channels would give 24, 32, 240 and an
    // upside-down picture 240, 200, 220.
    ExpectNearPixel(shot, w, 28, 4, 240, 32, 24);
    ExpectNearPixel(shot, w, 28, 20, 240, 200, 220);
}

TEST_F(BugReportTest, TheListEnablesItsButtonsByTheReportAndDeletes)
{
    SetReportRandomSource(FixedReportBytes);
    g_BugReportMan.NewReport("a", "placed", nullptr);
    CBugReport* placed = g_BugReportMan.GetReport(0);
    // A position is what enables Go, and the save game flag is what enables Load. Setting the flag
    // is enough; no save folder is copied here.
    placed->x = 5;
    placed->y = 6;
    placed->saveGameIncluded = true;
    placed->Save(true);
    CBugListWindow list;
    ASSERT_EQ(list.RowCount(), 1);
    // Nothing is selected yet, so there is nothing to delete.
    EXPECT_FALSE(list.IsDeleteEnabled());
    list.Select(0);
    ASSERT_NE(list.Selected(), nullptr);
    EXPECT_TRUE(list.IsGoEnabled());
    EXPECT_TRUE(list.IsLoadEnabled());
    // The folder name is taken before the deletion, because Selected is null afterwards.
    const std::string folder = "bugreports/" + list.Selected()->id;
    list.DeleteSelected();
    EXPECT_EQ(list.Selected(), nullptr);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_FALSE(fs::exists(folder));

    g_BugReportMan.NewReport("a", "unplaced", nullptr);
    CBugListWindow again;
    // This report keeps the position -1 and has no save game, so of the three buttons only Delete
    // is enabled.
    again.Select(0);
    EXPECT_FALSE(again.IsGoEnabled()) << "a report without a position";
    EXPECT_TRUE(again.IsDeleteEnabled());
    EXPECT_FALSE(again.IsLoadEnabled());
}

} // namespace
