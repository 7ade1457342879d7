// The sample patrol in the running program: its villagers hatch from their
// eggs east of the village floor as soon as the game shows the village, and
// walk their round. Egg agents have no behaviour of their own and their
// group keeps them from walking by themselves, so every move is the group's.
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/ShellTestSupport.h"
#include "shell/WorldLoading.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleEggs.h"
#include "tools/datawriters/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

namespace {

constexpr int kGroupRunFrames = 32;
// The figures' shirts: about 300 pixels each.
constexpr int kGroupShirtPixels = 250;

// The mouse rests in the top left corner, away from the patrol.
void WriteGroupPlayback(const char* path)
{
    InitRandomTable();
    CInputRecorder recorder(path, CInputRecorder::kRecording);
    for (int frame = 0; frame < kGroupRunFrames; ++frame) {
        TMouseState mouse;
        mouse.x = 20;
        mouse.y = 20;
        recorder.RecordMouse(mouse);
        recorder.NextFrame();
    }
    recorder.Close();
}

// Red over green and blue: the shroud's edge darkens a shirt but keeps its
// hue (east of the floor only grass lies around it).
bool GroupRunIsShirt(const uint8_t* p)
{
    return p[0] >= 40 && p[0] > 2 * p[1] + 10 && p[0] > 2 * p[2];
}

// A frame of the game (not of the loading screens): grass 200 pixels above
// the hero, where the new game's shroud lifts first (darkened, still green).
bool GroupRunShowsTheWorld(const RgbPicture& picture)
{
    const uint8_t* p = &picture.rgb[(size_t(100) * picture.width + picture.width / 2) * 3];
    return p[1] >= 16 && p[1] > 2 * p[0] && p[1] > 2 * p[2];
}

// The shirt pixels east of the village floor, as screen offsets.
std::vector<size_t> EastShirts(const RgbPicture& picture)
{
    const int32_t floorEast = (kSampleFloorColumn + kSampleFloorSize) * 64 - kStartViewX;
    std::vector<size_t> shirts;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = uint32_t(std::max(floorEast, 0)); x < picture.width; ++x) {
            const size_t at = size_t(y) * picture.width + x;
            if (GroupRunIsShirt(&picture.rgb[at * 3]))
                shirts.push_back(at);
        }
    return shirts;
}

TEST_F(ShellTest, TheSamplePatrolHatchesAndWalksItsRound)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteGroupPlayback("group.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nfog speed 4\nmacro play\nmacro file group.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator("frames"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::vector<size_t>> shown;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        ASSERT_FALSE(picture.rgb.empty()) << file;
        if (GroupRunShowsTheWorld(picture))
            shown.push_back(EastShirts(picture));
    }
    ASSERT_GE(shown.size(), size_t(kGroupRunFrames) / 2) << "the game showed too few frames";
    // All three members are out within the first frames of the game (the
    // first show the world before the agents are drawn).
    // The new game's shroud hides what the hero does not see: the member
    // that walks farthest east stays under it, the other two show.
    const auto drawn = [](const std::vector<size_t>& shirts) {
        return shirts.size() >= size_t((kSampleGroupMembers - 1) * kGroupShirtPixels);
    };
    const auto first = std::find_if(shown.begin(), shown.end(), drawn);
    ASSERT_NE(first, shown.end()) << "the patrol never showed";
    EXPECT_LE(first - shown.begin(), 8);
    std::vector<std::vector<size_t>> walking;
    std::copy_if(first, shown.end(), std::back_inserter(walking), drawn);
    EXPECT_GE(walking.size() * 4, size_t(shown.end() - first) * 3);
    // They walk: the figures stand elsewhere from frame to frame, most of
    // the time, and the last frame is not the first.
    int moves = 0;
    for (size_t i = 1; i < walking.size(); ++i)
        moves += walking[i] != walking[i - 1];
    EXPECT_GE(moves, int(walking.size()) / 2);
    EXPECT_NE(walking.front(), walking.back());
}

} // namespace
