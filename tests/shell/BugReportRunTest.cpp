// A bug report and the options screen in the running program on the sample
// tree, from the main menu as a player starts it: B opens the report
// window over the menu (no game runs: the menu's picture is the screenshot), the
// reporter, title and a description of two lines are typed with Tab
// between them, the screenshot box is ticked and Submit files the report;
// OPTIONS, VIDEO and DISPLAY open the options screen over a darkened still
// of the menu, on a ground of its own, where the quality is stepped, applied and the screen closed;
// BACK, BACK and QUIT, confirmed with Enter, end the program. The report folder holds the
// typed texts and the screenshot. A second run saves a started game as
// "s1", goes to the main menu with Escape and files a report with the
// screenshot and save boxes ticked: the report holds a copy of "s1", the
// view's place and the picture of the game, not of the menu. Every
// shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "support/JpegReading.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr const char* kReportGoldenFile = "bug_report_frames.txt";
constexpr int kReportTab = 9;
constexpr int kReportB = 0x42;
constexpr int kReportFrames = 92;

// The report window is centred on the 800 × 600 screen, the options page
// too.
constexpr int32_t kWindowX = (800 - 544) / 2, kWindowY = (600 - 236) / 2;
constexpr int32_t kPageX = (800 - 420) / 2, kPageY = (600 - 320) / 2;

struct TReportStep {
    int frame;
    bool down;
    int32_t x, y;
};
// Menu entries and the windows' buttons react to the button going down and
// up in two frames.
constexpr TReportStep kReportSteps[] = {
    {0, false, 400, 300},
    {22, false, kWindowX + 17, kWindowY + 175},  {23, true, kWindowX + 17, kWindowY + 175},
    {24, false, kWindowX + 17, kWindowY + 175},                                               // the screenshot box
    {26, false, kWindowX + 320, kWindowY + 210}, {27, true, kWindowX + 320, kWindowY + 210},
    {28, false, kWindowX + 320, kWindowY + 210},                                              // Submit
    {31, false, 400, 416},                       {32, true, 400, 416},      {33, false, 400, 416}, // OPTIONS
    {36, false, 400, 256},                       {37, true, 400, 256},      {38, false, 400, 256}, // VIDEO
    {41, false, 400, 376},                       {42, true, 400, 376},      {43, false, 400, 376}, // DISPLAY
    {47, false, kPageX + 405, kPageY + 165},     {48, true, kPageX + 405, kPageY + 165},
    {49, false, kPageX + 405, kPageY + 165},                                                  // quality, next
    {52, false, kPageX + 10, kPageY + 288},      {53, true, kPageX + 10, kPageY + 288},
    {54, false, kPageX + 10, kPageY + 288},                                                   // Apply
    {57, false, kPageX + 310, kPageY + 288},     {58, true, kPageX + 310, kPageY + 288},
    {59, false, kPageX + 310, kPageY + 288},                                                  // Close
    {62, false, 400, 536},                       {63, true, 400, 536},      {64, false, 400, 536}, // BACK
    {67, false, 400, 536},                       {68, true, 400, 536},      {69, false, 400, 536}, // BACK
    {72, false, 400, 536},                       {73, true, 400, 536},      {74, false, 400, 536}, // QUIT
};

TMouseState ReportMouse(int frame)
{
    return playback::StepMouse(kReportSteps, frame);
}

// One letter a frame from `frame` on; the frame after the last.
int TypeReportText(std::vector<playback::TPlaybackKey>& keys, int frame, const char* text)
{
    for (const char* c = text; *c; ++c)
        keys.push_back({frame++, *c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c, 0});
    return frame;
}

std::vector<playback::TPlaybackKey> ReportKeys()
{
    std::vector<playback::TPlaybackKey> keys;
    keys.push_back({2, kReportB, 0});
    int frame = TypeReportText(keys, 4, "tester");
    keys.push_back({frame++, kReportTab, 0});
    frame = TypeReportText(keys, frame, "door");
    keys.push_back({frame++, kReportTab, 0});
    frame = TypeReportText(keys, frame, "stuck");
    keys.push_back({frame++, playback::kEnter, 0});
    TypeReportText(keys, frame, "ok");
    keys.push_back({78, playback::kEnter, 0});
    return keys;
}

TEST_F(ShellTest, ABugReportIsFiledAndTheOptionsScreenAppliesFromTheMainMenu)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    playback::WritePlayback("report.rec", kReportFrames, ReportMouse, ReportKeys());
    WriteTextFile("ci.cfg", "width 800\nheight 600\nmacro play\nmacro file report.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str(), 240);
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    std::vector<std::string> reports;
    if (std::filesystem::is_directory("bugreports"))
        for (const auto& entry : std::filesystem::directory_iterator("bugreports"))
            reports.push_back(entry.path().filename().string());
    ASSERT_EQ(reports.size(), 1u) << "one report folder";
    EXPECT_TRUE(std::regex_match(reports[0], std::regex("[0-9A-F]{12}_[0-9A-F]+"))) << reports[0];
    const std::string folder = "bugreports/" + reports[0];
    const std::string info = ReadWholeFile(folder + "/info.txt");
    EXPECT_NE(info.find("title {door}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("reporter {tester}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("description {stuck\nok}\n"), std::string::npos) << "two lines: " << info;
    EXPECT_NE(info.find("id {" + reports[0] + "}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("state 1 sg 0 ss 1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("xpos -1 ypos -1 map -1\n"), std::string::npos) << "no game runs: no place";
    const Bytes shot = ReadBinaryFile(folder + "/screenshot.jpg");
    ASSERT_GT(shot.size(), 4u);
    EXPECT_EQ(shot[0], 0xFF);
    EXPECT_EQ(shot[1], 0xD8) << "a JPEG";
    EXPECT_FALSE(std::filesystem::exists(folder + "/savegame"));

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kReportGoldenFile);
}

constexpr const char* kInGameReportGoldenFile = "bug_report_game_frames.txt";
constexpr int kInGameFrames = 56;
constexpr int kReportEscape = 27;

constexpr TReportStep kInGameSteps[] = {
    {0, false, 400, 300},
    {29, false, kWindowX + 17, kWindowY + 175},  {30, true, kWindowX + 17, kWindowY + 175},
    {31, false, kWindowX + 17, kWindowY + 175},                                               // the screenshot box
    {32, false, kWindowX + 203, kWindowY + 175}, {33, true, kWindowX + 203, kWindowY + 175},
    {34, false, kWindowX + 203, kWindowY + 175},                                              // the savegame box
    {36, false, kWindowX + 320, kWindowY + 210}, {37, true, kWindowX + 320, kWindowY + 210},
    {38, false, kWindowX + 320, kWindowY + 210},                                              // Submit
    {41, false, 400, 536},                       {42, true, 400, 536},      {43, false, 400, 536}, // QUIT
};

// The mean difference of two pictures of the same size per colour value.
double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

TMouseState InGameReportMouse(int frame)
{
    return playback::StepMouse(kInGameSteps, frame);
}

std::vector<playback::TPlaybackKey> InGameReportKeys()
{
    std::vector<playback::TPlaybackKey> keys;
    playback::AddSaveKeys(keys, 4, "s1");
    keys.push_back({16, kReportEscape, 0});
    keys.push_back({20, kReportB, 0});
    int frame = TypeReportText(keys, 22, "hero");
    keys.push_back({frame++, kReportTab, 0});
    TypeReportText(keys, frame, "wall");
    keys.push_back({46, playback::kEnter, 0});
    return keys;
}

TEST_F(ShellTest, ABugReportFromAPlayedGameCopiesItsOwnSaveAndPlace)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("report.rec", kInGameFrames, InGameReportMouse, InGameReportKeys());
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "report.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists("savegames/s1/data.000")) << "the game was saved";

    std::vector<std::string> reports;
    if (std::filesystem::is_directory("bugreports"))
        for (const auto& entry : std::filesystem::directory_iterator("bugreports"))
            reports.push_back(entry.path().filename().string());
    ASSERT_EQ(reports.size(), 1u) << "one report folder";
    const std::string folder = "bugreports/" + reports[0];
    const std::string info = ReadWholeFile(folder + "/info.txt");
    EXPECT_NE(info.find("reporter {hero}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("title {wall}\n"), std::string::npos) << info;
    EXPECT_NE(info.find("state 1 sg 1 ss 1\n"), std::string::npos) << info;
    EXPECT_EQ(info.find("xpos -1"), std::string::npos) << "a game runs: the view's place";
    EXPECT_EQ(ReadBinaryFile(folder + "/savegame/data.000"), ReadBinaryFile("savegames/s1/data.000"))
        << "a copy of the game's own save";

    // The screenshot is the game as it was when Escape opened the menu: a
    // shown frame of the game matches it, and it is unlike the menu of the
    // last frame.
    int width = 0, height = 0;
    std::vector<uint8_t> shot;
    ASSERT_TRUE(DecodeTestJpeg(folder + "/screenshot.jpg", width, height, shot));
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    const std::vector<RgbPicture> frames = playback::GameFrames(SortedFrameFiles("frames"));
    ASSERT_FALSE(frames.empty());
    double closest = 1e9;
    for (const RgbPicture& frame : frames)
        closest = std::min(closest, MeanDifference(frame.rgb, shot));
    EXPECT_LT(closest, 6.0) << "no shown frame is like the screenshot";
    EXPECT_GT(MeanDifference(frames.back().rgb, shot), 30.0) << "the screenshot shows the menu";

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kInGameReportGoldenFile);
}

} // namespace
