// The egg editor in the running program on the two-map sample game, started
// with "-editor two.kel" (the tree's configuration of that game, with "egg
// editing"), driven by recorded input: Mode, "Monster/
// Eggs" selects it; A and the space bar open the class lookup, whose agent
// "Fletcher" gives the archer class; clicks place three eggs (two at one
// point), D and a click delete one, "Mark boss monsters" marks another; S
// and a click select the meadow, P opens its window, where "x4" monsters is
// refused (the window stays) and 6 stored; G generates the meadow, "Generate
// balancing info for entire world" and V write the balancing files and
// "Save Eggs" saves. The eggs file is read back by the game's reader; every
// shown frame is compared with golden/.
#include "WorldPlayback.h"
#include "agents/EggManager.h"
#include "support/SampleTree.h"
#include "tools/datawriters/SampleMapSwitch.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr const char* kEggRunGoldenFile = "editor_egg_frames.txt";
constexpr int kEggRunFrames = 126;
constexpr int kEggVkBack = 0x08;
constexpr int32_t kEggRunGhoul = 1, kEggRunArcher = 2;

struct TEggRunStep {
    int frame;
    bool down;
    int32_t x, y;
    bool right = false;
};

constexpr int32_t kEggBarRowY = 7, kEggBarModeX = 108, kEggBarExtraX = 158;
constexpr int32_t kEggModeRowX = 130, kEggModeRowY = 96;
constexpr int32_t kEggRest = 700, kEggRestY = 450;

#define EGG_CLICK(f, x, y) {f, false, x, y}, {f + 1, true, x, y}, {f + 2, false, x, y}
constexpr TEggRunStep kEggRunSteps[] = {
    {0, false, 400, 450},
    EGG_CLICK(4, kEggBarModeX, kEggBarRowY),
    EGG_CLICK(8, kEggModeRowX, kEggModeRowY),
    {12, false, 400, 300, true}, {13, false, 600, 500, true}, {15, false, 600, 300, true}, {16, false, kEggRest, kEggRestY},
    EGG_CLICK(21, 42, 34),
    EGG_CLICK(25, 77, 337),
    EGG_CLICK(29, 400, 330),
    EGG_CLICK(32, 400, 330),
    EGG_CLICK(35, 300, 330),
    EGG_CLICK(38, 450, 500),
    {41, false, kEggRest, kEggRestY},
    EGG_CLICK(44, 300, 330),
    EGG_CLICK(48, kEggBarExtraX, kEggBarRowY),
    EGG_CLICK(52, 180, 72),
    EGG_CLICK(56, 330, 128),
    EGG_CLICK(60, 450, 500),
    {63, false, kEggRest, kEggRestY},
    EGG_CLICK(66, 500, 350),
    {69, false, kEggRest, kEggRestY},
    EGG_CLICK(72, 505, 38),
    EGG_CLICK(78, 56, 320),
    EGG_CLICK(82, 418, 332),
    EGG_CLICK(86, 575, 38),
    EGG_CLICK(94, 56, 320),
    {97, false, kEggRest, kEggRestY},
    EGG_CLICK(103, kEggBarExtraX, kEggBarRowY),
    EGG_CLICK(107, 180, 63),
    EGG_CLICK(111, 330, 141),
    EGG_CLICK(115, kEggBarExtraX, kEggBarRowY),
    EGG_CLICK(119, 180, 24),
    {122, false, kEggRest, kEggRestY},
};
#undef EGG_CLICK

std::vector<playback::TPlaybackKey> EggRunKeys()
{
    return {{18, 'A', 0}, {19, ' ', 0}, {42, 'D', 0}, {64, 'S', 0}, {70, 'P', 0},   {76, 'X', 0},
            {90, kEggVkBack, 0}, {91, kEggVkBack, 0}, {92, '6', 0}, {99, 'G', 0}, {114, 'V', 0}};
}

TEST_F(ShellTest, TheEggEditorPlacesMarksAndSavesEggs)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("eggs.rec", kEggRunFrames, [](int frame) { return playback::StepMouse(kEggRunSteps, frame); },
                            EggRunKeys());
    // Started as a world builder starts it: the tree's own configuration
    // picks the two-map game with egg editing on.
    const ProgramResult result =
        playback::RunEditorPlaybackWithFile(m_dir.Path(), "eggs.rec", kSampleMapSwitchConfiguration, "eggs.err");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0) << ReadWholeFile("eggs.err");

    // The eggs file read back by the game's reader: the two archers at one
    // point and the boss archer (the third is deleted), and the meadow's
    // generated ghouls.
    CEggManager eggs(1024, 768, 2);
    ASSERT_TRUE(eggs.Load("global\\eggs.000", false, false));
    CRegionSet meadow(kRegionMonster);
    meadow.Load("global\\region.002");
    ASSERT_EQ(meadow.FindByName("Meadow"), 0);
    std::vector<std::tuple<int32_t, int32_t, uint32_t>> manual;
    int32_t generated = 0;
    for (int32_t n = 0; n < eggs.Count(); ++n) {
        const TEgg& egg = eggs.Egg(n);
        if (egg.flags & kEggGenerated) {
            ++generated;
            EXPECT_EQ(egg.classIndex, kEggRunGhoul);
            EXPECT_TRUE(meadow.Contains(0, egg.x, egg.y, egg.map)) << egg.x << "," << egg.y;
        } else if (egg.classIndex == kEggRunArcher) {
            EXPECT_EQ(egg.map, 0);
            EXPECT_EQ(egg.behaviour, -1);
            manual.emplace_back(egg.x, egg.y, egg.flags & kEggMarksAgent);
        }
    }
    EXPECT_EQ(generated, 6);
    using TManual = std::tuple<int32_t, int32_t, uint32_t>;
    EXPECT_EQ(manual, (std::vector<TManual>{TManual{1900, 1330, 0u}, TManual{1900, 1330, 0u},
                                            TManual{1950, 1500, uint32_t(kEggMarksAgent)}}));

    // The region's values: 6 monsters (the refused "x4" stored nothing), in
    // the sample file's own line ends.
    const std::string generator = ReadWholeFile("dat/monstergen.dat");
    EXPECT_NE(generator.find("new region \"Meadow\"\r\n"), std::string::npos) << generator;
    EXPECT_NE(generator.find("set monster amount 6\r\n"), std::string::npos) << generator;

    // 'V' after the world's balancing: the meadow's own file, unbalanced
    // (archers 152 each, ghouls 256); the totals carry the party's
    // experience (ghouls met at level 1 give 259).
    EXPECT_EQ(ReadWholeFile("stats/Meadow.txt"), "Region : Meadow\n"
                                                 "Map : 0\n"
                                                 "Amount of generated eggs: 6\n"
                                                 "Amount of manual eggs: 3\n"
                                                 "Total amount of eggs 9\n"
                                                 "Total experience generated eggs: 1536\n"
                                                 "Total experience manual eggs: 456\n"
                                                 "Total experience points: 1992\n"
                                                 "Total gold value: 0\n");
    const std::string totals = ReadWholeFile("stats/totals.txt");
    for (const char* line : {"Total amount of eggs 9\n", "Total experience generated eggs: 1554\n",
                             "Total experience story: 670\n", "Total experience points: 2680\n",
                             "Name,Frequency\nArcher,3\nGhoul,6\n", "\nRegion : Meadow\n",
                             "Accumulated experience: 2010\n", "Equivalent level: 2\n"})
        EXPECT_NE(totals.find(line), std::string::npos) << line << "\n" << totals;

    playback::ExpectGoldenFrames(HashFrameFiles(SortedFrameFiles("frames")), kEggRunGoldenFile);
}

} // namespace
