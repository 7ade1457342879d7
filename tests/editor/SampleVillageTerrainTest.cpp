// The sample village's floor against the sample's own terrain table: the
// tile brush, painting any village tile with the terrain it already has,
// re-fits every tile of its window and finds each one fitting as it is.
#include "editor/AccessoryList.h"
#include "editor/EditorData.h"
#include "editor/TerrainRules.h"
#include "shell/GameWiring.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleWorld.h"
#include "tools/datawriters/SampleWorldManagers.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

// The editor's tables for one test.
struct TVillageEditorTables {
    // Fills the globals that the test reads through, so an instance has to exist before
    // LoadEditorData runs and before g_TerrainRules is dereferenced.
    TVillageEditorTables()
    {
        g_TerrainRules = new CTerrainRules;
        g_AccessoryList = new CAccessoryList;
    }
    // Deletes in the reverse order of creation and nulls each pointer, so a later test finds no
    // stale table.
    ~TVillageEditorTables()
    {
        delete g_AccessoryList;
        g_AccessoryList = nullptr;
        delete g_TerrainRules;
        g_TerrainRules = nullptr;
    }
    // A copy would share the same globals, and the first one destroyed would take the tables away
    // from the other.
    TVillageEditorTables(const TVillageEditorTables&) = delete;
    TVillageEditorTables& operator=(const TVillageEditorTables&) = delete;
};

using TVillageTile = std::tuple<int16_t, int16_t, uint8_t>;

// Floor, cover and flags of every tile a brush window on the village
// reaches.
std::vector<TVillageTile> VillageWindowTiles(CWorld& world)
{
    std::vector<TVillageTile> tiles;
    // The range reaches kBrushCentre tiles past the floor on each side, because painting an edge
    // tile re-fits neighbours outside it. Tiles are read row by row, so two snapshots compare tile
    // against tile.
    for (int32_t y = kSampleFloorRow - kBrushCentre; y < kSampleFloorRow + kSampleFloorSize + kBrushCentre; ++y)
        for (int32_t x = kSampleFloorColumn - kBrushCentre; x < kSampleFloorColumn + kSampleFloorSize + kBrushCentre;
             ++x) {
            TileRecord tile;
            world.ReadTile(x, y, &tile);
            tiles.emplace_back(tile.floor, tile.cover, tile.flags);
        }
    return tiles;
}

} // namespace

TEST(SampleVillageTerrainTest, RepaintingAnyVillageTileKeepsEveryTileAndMarksNoError)
{
    TempDir dir;
    ASSERT_TRUE(PlaceSampleTree(dir.Path().c_str()));
    InstallGameWiring();
    TVillageEditorTables tables;
    LoadEditorData();
    CTerrainRules& rules = *g_TerrainRules;
    const int32_t water = rules.FindTerrain("water");
    ASSERT_GE(water, 0);
    // With no error cover loaded, the search for it below would have nothing real to find.
    ASSERT_NE(rules.GetErrorCover(), -1);

    // Declared before the world, which is built from it, and so destroyed after it.
    TSampleWorldManagers sample;
    CWorld world(kWorldFile, 64, 64, sample.World());
    rules.SetWorld(&world);
    const std::vector<TVillageTile> before = VillageWindowTiles(world);
    int32_t waterTiles = 0;
    int32_t shoreTiles = 0;
    for (int32_t y = kSampleFloorRow; y < kSampleFloorRow + kSampleFloorSize; ++y)
        for (int32_t x = kSampleFloorColumn; x < kSampleFloorColumn + kSampleFloorSize; ++x) {
            TileRecord tile;
            world.ReadTile(x, y, &tile);
            if (rules.TerrainOfTile(tile.floor, tile.cover) == water) {
                ++waterTiles;
                shoreTiles += rules.SystemOfTile(tile.floor, tile.cover) != kPlainSystem ? 1 : 0;
            }
        }
    // These two counts keep the test from passing on a floor without water or without a shore,
    // where transitions would go untested.
    EXPECT_GE(waterTiles, 4) << "the village has water";
    EXPECT_GE(shoreTiles, 1) << "and water meeting sand";

    for (int32_t y = kSampleFloorRow; y < kSampleFloorRow + kSampleFloorSize; ++y)
        for (int32_t x = kSampleFloorColumn; x < kSampleFloorColumn + kSampleFloorSize; ++x) {
            // Paints onto the result of the preceding paints; nothing is reset between tiles.
            rules.ApplyBrush(x, y, rules.GetTerrainAt(x, y), 1, 1, false);
            const std::vector<TVillageTile> after = VillageWindowTiles(world);
            for (const TVillageTile& tile : after)
                ASSERT_NE(std::get<1>(tile), rules.GetErrorCover()) << "after painting tile " << x << ", " << y;
            // The comparison is with the state before the first paint, so small changes cannot
            // pile up unnoticed.
            ASSERT_EQ(after, before) << "after painting tile " << x << ", " << y;
        }
}
