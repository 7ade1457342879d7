// The hero's dress outlives a save and a load: a recorded playback on the
// sample tree saves the game as "d1", loads "d1" over the running game and
// saves again as "d2". Both saves keep the hero's key image by name, and the
// hero is drawn in the same clothes before the save and after the load.
#include "FrameHashes.h"
#include "agents/Agent.h"
#include "agents/AgentSave.h"
#include "core/RandomTable.h"
#include "graphics/GoldenPng.h"
#include "shell/SaveManager.h"
#include "SaveRunSupport.h"
#include "shell/ShellTestSupport.h"
#include "support/ProgramRun.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kDressCtrl = 1;
constexpr int kDressF5 = 0x74;
constexpr int kDressF6 = 0x75;
constexpr int kDressEnter = 13;
constexpr const char* kDressKeyImage = "static\\heroes\\warm";

using TDressKey = TPlaybackKey;

// Save "d1", load it (with the question a running game asks), save "d2".
constexpr TDressKey kDressKeys[] = {
    {4, kDressF5, kDressCtrl},  {8, 'D', 0},  {9, '1', 0},  {10, kDressEnter, 0},                        // save d1
    {14, kDressF6, kDressCtrl}, {17, 'D', 0}, {18, '1', 0}, {19, kDressEnter, 0}, {22, kDressEnter, 0}, // load d1
    {30, kDressF5, kDressCtrl}, {34, 'D', 0}, {35, '2', 0}, {36, kDressEnter, 0},                       // save d2
};
constexpr int kDressFrames = 46;

void WriteDressPlayback(const char* path)
{
    WriteKeyPlayback(path, kDressKeys, kDressFrames);
}

// The agents' block of a save's "data.000", from its tag to the next block's.
std::vector<unsigned char> SavedAgentsBlock(const std::vector<unsigned char>& data)
{
    return SavedBlockBytes(data, kBlockAgents);
}

// Agent 0's record, behind the block's boost counter, its two counts and
// the agent's tag and kind.
bool ReadDressedHero(const std::vector<unsigned char>& block, CPartyMember& hero)
{
    const size_t offset = 3 * 4 + 4 + std::strlen(kSavedAgentTag) + 1;
    if (offset + 4 + sizeof(TAgentRecord) > block.size())
        return false;
    int32_t kind = 0;
    std::memcpy(&kind, &block[offset], 4);
    if (kind != kSavedPartyMember)
        return false;
    hero.ReadRecord(&block[offset + 4]);
    return true;
}

// Where the hero's red clothes show in the middle of the view (the light of
// the hour tints them): the columns and the top row they cover, and their
// pixel count.
struct TRedClothes {
    int left = 1 << 30, right = -1, top = 1 << 30, pixels = 0;
};

// A frame of the game, not of the loading screens, and no longer darkened
// by the new game's shroud: bright grass 200 pixels above the hero.
bool DressShowsTheWorld(const RgbPicture& picture)
{
    if (picture.rgb.empty())
        return false;
    const uint8_t* p = &picture.rgb[(size_t(100) * picture.width + picture.width / 2) * 3];
    return p[1] > 120 && p[0] < 100 && p[2] < 100;
}

TRedClothes RedClothesAroundTheCentre(const RgbPicture& picture)
{
    TRedClothes clothes;
    for (int y = 200; y < 320 && y < int(picture.height); ++y)
        for (int x = 360; x < 440 && x < int(picture.width); ++x) {
            const uint8_t* p = &picture.rgb[(size_t(y) * picture.width + size_t(x)) * 3];
            if (p[0] <= 140 || p[1] >= 75 || p[2] >= 75)
                continue;
            clothes.left = std::min(clothes.left, x);
            clothes.right = std::max(clothes.right, x);
            clothes.top = std::min(clothes.top, y);
            ++clothes.pixels;
        }
    return clothes;
}

TEST_F(ShellTest, TheHeroStaysDressedThroughASaveAndALoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    WriteImplementation(kHeadlessLibrary);
    WriteDressPlayback("dress.rec");
    WriteTextFile("ci.cfg", "width 800\nheight 600\nstartthrough 0\nfog speed 4\nmacro play\nmacro file dress.rec\n");
    std::filesystem::create_directories("frames");
    const std::string frames = (std::filesystem::current_path() / "frames").string();
    const ProgramResult result = RunHeadlessProgram(KEL_PROGRAM, {"ci.cfg"}, m_dir.Path(), frames.c_str());
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    // Each save names the hero's key image behind its record.
    for (const char* slot : {"savegames/d1/data.000", "savegames/d2/data.000"}) {
        SCOPED_TRACE(slot);
        const std::vector<unsigned char> block = SavedAgentsBlock(ReadBinaryFile(slot));
        ASSERT_FALSE(block.empty()) << "no agents block";
        CPartyMember hero;
        ASSERT_TRUE(ReadDressedHero(block, hero)) << "no saved hero";
        EXPECT_NE(hero.keyImageSlot, 0u) << "the record says the hero has no key image";
        const std::string name(kDressKeyImage);
        EXPECT_NE(std::search(block.begin(), block.end(), name.begin(), name.end()), block.end())
            << "the key image's name is not saved";
    }

    // The hero in the middle of the view wears the key image's tunic, 20
    // pixels wide, before the save and after the load (the plain figure's
    // shirt is 14 wide and lower).
    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_FALSE(files.empty());
    std::vector<TRedClothes> shown;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (!DressShowsTheWorld(picture))
            continue;
        if (const TRedClothes clothes = RedClothesAroundTheCentre(picture); clothes.pixels > 0)
            shown.push_back(clothes);
    }
    ASSERT_GE(shown.size(), size_t(kDressFrames) / 2) << "the hero is hardly shown";
    // Before the save: the frame of the first half that shows the most of
    // it (the first frames fade in).
    const TRedClothes& before = *std::max_element(
        shown.begin(), shown.begin() + long(shown.size() / 2),
        [](const TRedClothes& a, const TRedClothes& b) { return a.pixels < b.pixels; });
    const TRedClothes& after = shown.back();
    EXPECT_EQ(before.right - before.left + 1, 20) << "the hero is not dressed at the start";
    EXPECT_GT(before.pixels, 400);
    EXPECT_EQ(after.left, before.left) << "the load changed the hero's dress";
    EXPECT_EQ(after.right, before.right) << "the load changed the hero's dress";
    EXPECT_EQ(after.top, before.top) << "the load changed the hero's dress";
    EXPECT_GT(after.pixels, 400);

    ExpectGoldenFrameHashes(HashFrameFiles(files), "dressed_frames.txt");
}

} // namespace
