// One wall drawn as the wall editor draws it: the builder's fill of 320
// units placed piece by piece (each clearing its volume), then the wall
// editor's junction search and pieces at both ends, among 5,000 and 20,000 live instances of
// the window (wall runs and barrels): ms per placement; and the junction
// search alone.
#include "BenchWorldMap.h"

#include "core/ShellState.h"
#include "editor/EdgeRules.h"
#include "editor/EditorData.h"
#include "editor/MetaObject.h"
#include "editor/WallBuilder.h"
#include "editor/WallEditor.h"
#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/CubeList.h"
#include "world/CubeManager.h"
#include "world/ExternalObjectInfo.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

enum : int32_t { kBenchWall, kBenchPost, kBenchBarrel, kBenchTypes };

constexpr int32_t kViewTiles = 96;
// The view's first tile.
constexpr int32_t kViewTileX = 40;
constexpr int32_t kViewTileY = 40;
// Rows of the view kept free for the walls being drawn.
constexpr int32_t kStripRow = 90;
constexpr int32_t kWallLength = 320;

const char kBenchRules[] = "startsection metaobjects\n"
                           "group stone\n"
                           "startdef metaobject WALL run\n"
                           "walltype NORMAL outside\n"
                           "object 0 0 0 0\n"
                           "enddef metaobject\n"
                           "startdef metaobject WALL long_run\n"
                           "size 128 9\n"
                           "object 0 0 0 0\n"
                           "object 0 right X 0 0 on 1\n"
                           "enddef metaobject\n"
                           "startdef metaobject WALL post\n"
                           "walltype EDGE outside\n"
                           "object 1 0 0 0\n"
                           "enddef metaobject\n"
                           "endsection metaobjects\n"
                           "startsection edgerules\n"
                           "startdef edgerules stone\n"
                           "case 02\n"
                           "edge left outside post\n"
                           "case 08\n"
                           "edge right outside post\n"
                           "case 0a\n"
                           "endsection edgerules\n";

// A world whose view holds `count` objects, three a tile in row order: a
// wall piece 63 long at the tile's left edge (the pieces of a row make one
// run) and two barrels; the editor's rule tables read from the rules above.
class WallBenchWorld {
public:
    explicit WallBenchWorld(int32_t count) : m_folder("kel-wall-bench")
    {
        WriteTypes();
        WriteMap(count);
        m_images = ImagesWithCounts({kBenchTypes, 0, 1});
        m_images->SetShortSlots(kTileImageList, 1);
        m_animations = AnimationsInList1(m_images.get(), 1);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), m_animations.get());
        m_cells = std::make_unique<CCellManager>(m_cubes.get(), m_objects.get());
        m_grid.Init(64, 64);
        TWorldManagers managers{m_cells.get(), m_objects.get(), m_images.get(), m_animations.get(), &m_grid};
        m_world = std::make_unique<CWorld>(kWorldFile, kViewTiles, kViewTiles, managers);
        m_grid.SetSources(m_objects.get(), m_cells.get(), m_world.get());
        g_EditorFlag = 1;
        g_World = m_world.get();
        g_ObjectManager = m_objects.get();
        m_world->CenterOn(kViewTileX * 64, kViewTileY * 64);
        g_EdgeRules.Reset();
        g_MetaObjectList = new CMetaObjectList;
        GameMakeFolder("editor");
        FILE* file = GameFopen("editor\\editor.dat", "wb");
        std::fwrite(kBenchRules, 1, sizeof kBenchRules - 1, file);
        std::fclose(file);
        InstallWallRuleReaders();
        LoadEditorData();
    }
    ~WallBenchWorld()
    {
        delete g_MetaObjectList;
        g_MetaObjectList = nullptr;
        g_ObjectManager = nullptr;
        g_World = nullptr;
        m_world.reset();
        m_cells.reset();
        m_objects.reset();
        m_cubes.reset();
        m_animations.reset();
        m_images.reset();
    }
    WallBenchWorld(const WallBenchWorld&) = delete;
    WallBenchWorld& operator=(const WallBenchWorld&) = delete;

    // Draws one wall of the free strip, as the wall editor does: its
    // builder's fill placed piece by piece, then the module's junctions.
    // The number of junction pieces placed.
    int32_t DrawWall(int32_t startX, int32_t startY)
    {
        const int32_t stone = g_EdgeRules.FindWallType("stone");
        m_editor.SetWallType(stone);
        m_builder.FillRandom(stone, kWallLength, true, false);
        int32_t x = startX + 1;
        for (int32_t n = m_builder.GetResultCount() - 1; n >= 0; --n) {
            const int32_t meta = m_builder.GetResult(n);
            g_MetaObjectList->PlaceMetaObject(x, startY, 0, meta, false, false);
            x += g_MetaObjectList->GetExtentX(meta) + 1;
        }
        const int32_t before = Live();
        m_editor.PlaceJunctions(startX, startY, startX + kWallLength, startY);
        return Live() - before;
    }

    // Takes the drawn walls out again.
    void ClearStrip()
    {
        const int32_t oy = m_world->ViewOriginY();
        for (int32_t i = 0; i < m_objects->InstanceCount();) {
            CObjectInstance* instance = m_objects->Instance(i);
            if (instance->y >= kStripRow * 64) {
                m_objects->DeleteObject(m_world->ViewOriginX() + instance->x, oy + instance->y, instance->tileSlot);
                continue;
            }
            ++i;
        }
    }

    int32_t Live() const { return m_objects->InstanceCount(); }
    int32_t OriginX() const { return m_world->ViewOriginX(); }
    int32_t OriginY() const { return m_world->ViewOriginY(); }

private:
    void WriteTypes()
    {
        std::vector<CParentObject> types;
        for (int32_t n = 0; n < kBenchTypes; ++n)
            types.push_back(NewParentRecord(n));
        FILE* file = GameFopen(kParentsFile, "wb");
        WriteParentRecords(file, types.data(), types.size());
        std::fclose(file);
        WriteCubeListFile("static\\imagelists\\collide.0",
                          {MakeCubeRecord(0, 0, 63, 8, 60), MakeCubeRecord(2, 4, 16, 16, 20),
                           MakeCubeRecord(0, 0, 20, 20, 30)});
    }

    void WriteMap(int32_t count)
    {
        SeedRand(5);
        std::map<std::pair<int32_t, int32_t>, TileRecord> tiles;
        std::vector<uint8_t> records;
        int32_t external = 0;
        auto add = [&](TileRecord& tile, int32_t column, int32_t row, int32_t type, int32_t x, int32_t y) {
            tile.entries[tile.count++] = {uint32_t(x) | uint32_t(y) << 6 | uint32_t(external++) << 12,
                                          uint32_t(type) << 10};
            ExternalObjectInfo record{{}, uint16_t(column * 64 + x), uint16_t(row * 64 + y), 0, uint16_t(type)};
            records.resize(records.size() + kExternalRecordSize);
            WriteExternalRecordBytes(record, &records[records.size() - kExternalRecordSize]);
        };
        for (int32_t n = 0; n < count;) {
            const int32_t tileIndex = n / 3;
            const int32_t column = kViewTileX + tileIndex % kViewTiles;
            const int32_t row = kViewTileY + tileIndex / kViewTiles;
            TileRecord tile = EmptyTileRecord();
            for (int32_t k = 0; k < 3 && n < count; ++k, ++n) {
                if (k == 0)
                    add(tile, column, row, kBenchWall, 1, 31);
                else
                    add(tile, column, row, kBenchBarrel, 4 + Rand() % 40, 8 + Rand() % 16);
            }
            tiles[{column, row}] = tile;
        }
        CWorldFileWriter writer(kWorldFile);
        std::vector<TileRecord> line(kWorldColumns);
        for (int32_t r = 0; r < kWorldRows; ++r) {
            std::fill(line.begin(), line.end(), EmptyTileRecord());
            for (auto it = tiles.lower_bound({-1, r}); it != tiles.end(); ++it)
                if (it->first.second == r)
                    line[size_t(it->first.first)] = it->second;
            writer.WriteRow(line.data(), nullptr);
        }
        writer.Finish();
        FILE* file = GameFopen(kExternalInfoFile, "wb");
        std::fwrite(records.data(), records.size(), 1, file);
        std::fclose(file);
    }

    BenchFolder m_folder;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
    std::unique_ptr<CCellManager> m_cells;
    CQuickObjectGrid m_grid;
    std::unique_ptr<CWorld> m_world;
    CWallBuilder m_builder;
    // The wall editor without a view: its junction placement.
    CWallEditor m_editor{nullptr};
};

void BM_PlaceWall(benchmark::State& state)
{
    WallBenchWorld world(int32_t(state.range(0)));
    const int32_t live = world.Live();
    const int32_t x = world.OriginX() + 10 * 64 - 1;
    const int32_t y = world.OriginY() + kStripRow * 64 + 31;
    int32_t posts = 0;
    for (auto _ : state) {
        posts += world.DrawWall(x, y);
        state.PauseTiming();
        world.ClearStrip();
        state.ResumeTiming();
    }
    // Both ends found their case (0x02 and 0x08): a post each.
    if (posts != int32_t(state.iterations()) * 2)
        state.SkipWithError("a junction found no case");
    state.counters["live"] = double(live);
}
BENCHMARK(BM_PlaceWall)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The junction search alone, between two pieces of the first run.
void BM_FindJunction(benchmark::State& state)
{
    WallBenchWorld world(int32_t(state.range(0)));
    const int32_t x = world.OriginX() + 5 * 64 + 1;
    const int32_t y = world.OriginY() + 31;
    for (auto _ : state) {
        const EdgeCase* found = g_EdgeRules.FindCase(x, y);
        if (!found || found->mask != 0x0A)
            state.SkipWithError("the run's junction found no case");
        benchmark::DoNotOptimize(found);
    }
    state.counters["live"] = double(world.Live());
}
BENCHMARK(BM_FindJunction)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
