/*
 * Checks the sample world as the program gets it from a written data tree. The first test takes
 * the loose world files away, has the map manager unpack the game file and compares the result
 * with copies kept beforehand; it then loads the location lists and region sets into their globals
 * and exports their names as story symbols. The second test follows the treasure settings from
 * region name to table and to the chest's place on the floor. The globals filled by the first test
 * are freed at its end.
 */
#include "support/TestSupport.h"

#include "core/StoryExport.h"
#include "editor/TreasureInfo.h"
#include "tools/datawriters/SampleData.h"
#include "tools/datawriters/SampleEditorData.h"
#include "tools/datawriters/SampleInventories.h"
#include "tools/datawriters/SampleMap.h"
#include "tools/datawriters/SampleWorld.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

TEST(SampleMapTest, TheWorldComesFromThePackedGameFile)
{
    TempDir folder;
    g_MapManager = CMapManager();
    ASSERT_TRUE(WriteSampleDataTree("."));
    ASSERT_TRUE(std::filesystem::exists("local/Anybody/game.sav"));
    const Bytes world = ReadBinaryFile("dynamic/world.000");
    const Bytes heights = ReadBinaryFile("dynamic/height.000");
    // With the loose files gone, whatever stands in their place after LoadMap must have come out
    // of the game file.
    for (const char* name : {"world.000", "objects.000", "extfree.000", "height.000"})
        std::filesystem::remove(std::string("dynamic/") + name);
    // The inventories come with it: what a game played into them (the hero's
    // list rewritten, the containers' gone) is undone at the next start.
    const char* const kInventoryFiles[] = {"inventi.000", "inventb.000", "oinventi.000",
                                           "oinventb.000", "minventi.000", "minventb.000"};
    std::vector<Bytes> inventories;
    for (const char* name : kInventoryFiles)
        inventories.push_back(ReadBinaryFile(std::string("dynamic/") + name));
    // The damaged file, the second of the names above, keeps its size, so a loader that only
    // looked whether the file exists or how long it is would leave the wrong bytes and fail the
    // comparison below.
    WriteBinaryFile("dynamic/inventb.000", Bytes(inventories[1].size(), 0x5A));
    std::filesystem::remove("dynamic/oinventi.000");
    std::filesystem::remove("dynamic/oinventb.000");

    ASSERT_EQ(g_MapManager.LoadMap("game.sav"), 1);
    EXPECT_EQ(g_MapManager.MapCount(), 1);
    // A game of one map has -1 as its current map, and the same -1 is passed as the map when the
    // gate is looked up in the regions below.
    EXPECT_EQ(g_MapManager.GetCurrentMap(), -1);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.000"), world);
    EXPECT_EQ(ReadBinaryFile("dynamic/height.000"), heights);
    EXPECT_TRUE(std::filesystem::exists("dynamic/objects.000"));
    for (size_t i = 0; i < std::size(kInventoryFiles); ++i)
        EXPECT_EQ(ReadBinaryFile(std::string("dynamic/") + kInventoryFiles[i]), inventories[i]) << kInventoryFiles[i];
    EXPECT_FALSE(std::filesystem::exists("dynamic/master.000"));
    EXPECT_TRUE(Boxes().shown.empty()) << testing::PrintToString(ShownBoxTexts());

    // The loader's lists and sets, from "dat\".
    for (int32_t type : {kLocationStory, kLocationTraps, kLocationGeneration})
        LoadLocationList(type);
    for (int32_t type = 0; type < kRegionTypeCount; ++type)
        LoadRegionSet(type);
    EXPECT_TRUE(Boxes().shown.empty());
    const CLocationList& story = *g_LocationLists[kLocationStory];
    // The odd case is meant: the search must ignore it, as the exported symbol further down is
    // spelled with "Village_gate".
    const int32_t gate = story.Find("village GATE");
    ASSERT_GE(gate, 0);
    const CRegionSet& regions = *g_RegionSets[kRegionStory];
    const int32_t village = regions.FindByName(kSampleVillageRegion);
    ASSERT_GE(village, 0);
    // Ties the two files together: the point of the gate from the location list must lie in the
    // village of the region set.
    EXPECT_EQ(regions.FindPartAt(story.At(gate).x, story.At(gate).y, -1, 0), village);
    // A type can stay without a set: after the loop over the types this entry is still null, not
    // an empty set.
    EXPECT_EQ(g_RegionSets[kRegionTeleport], nullptr);
    EXPECT_EQ(g_RegionSets[kRegionMonster]->Count(), 1);
    EXPECT_EQ(g_LocationLists[kLocationTraps]->Count(), 1);

    // The story header declares them.
    CHookSnapshot hooks;
    InstallLocationStoryExport();
    InstallRegionStoryExport();
    FILE* header = std::fopen("symbols.txt", "w");
    ExportLocationSymbols(header);
    ExportRegionSymbols(header);
    // Closed before it is read back, since stdio may hold the text in its buffer until then.
    std::fclose(header);
    const std::string symbols = ReadWholeFile("symbols.txt");
    // The blank in the location's name becomes an underscore, which makes the symbol one word.
    EXPECT_NE(symbols.find("object {LOCATION_Village_gate,8,(8,0,0,0)}\n"), std::string::npos) << symbols;
    EXPECT_NE(symbols.find("object {REGION_Village,7,(7,0,0,0)}\n"), std::string::npos) << symbols;
    FreeLocationLists();
    FreeRegionSets();
}

// The treasure region the editor's treasure settings name is in the
// treasure region set, around the chest, and the settings' candidates are
// the barrels their table is named after.
TEST(SampleMapTest, TheTreasureSettingsRegionAndCandidatesAreInTheWorld)
{
    TempDir folder;
    g_MapManager = CMapManager();
    ASSERT_TRUE(WriteSampleDataTree("."));
    CRegionSet treasure(kRegionTreasure);
    treasure.Load("dat\\region.003");
    const int32_t hoard = treasure.FindByName(kSampleTreasureRegion);
    ASSERT_GE(hoard, 0) << "no treasure region " << kSampleTreasureRegion;
    // The middle of the tile two columns east and four rows south of the floor's corner, which is
    // 2 * 64 + 32 = 160 and 4 * 64 + 32 = 288 units from it.
    const int32_t chestX = kSampleFloorColumn * 64 + 2 * 64 + 32;
    const int32_t chestY = kSampleFloorRow * 64 + 4 * 64 + 32;
    // The region's own map is passed, so the check is about the place alone and holds for
    // whichever map the region is set on.
    EXPECT_TRUE(treasure.Contains(hoard, chestX, chestY, treasure.At(hoard).map));

    const CTreasureInfo info(kTreasureInfoFile);
    constexpr int32_t kBarrelType = 1;
    EXPECT_EQ(info.Candidates(), std::vector<int32_t>{kBarrelType});
    ASSERT_EQ(info.Regions().size(), 1u);
    // The lookup goes by the region's name as the region file spells it, so the two files must
    // agree on it.
    EXPECT_STREQ(info.GetRegionTable(treasure.At(hoard).name.c_str()), kSampleTreasureTable);
}
