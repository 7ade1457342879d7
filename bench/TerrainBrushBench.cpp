// The tile brush of the terrain editor with the sample's terrain rules on a
// sand map: strokes inside the loaded window of tiles (rows in the cache)
// and far outside it (every tile read from the world file), with the
// world tiles each stroke reads and writes; and the terrain of the whole
// lower world painted from a sketch picture.
#include "BenchWorldMap.h"

#include "editor/TerrainRules.h"
#include "editor/TerrainSketch.h"
#include "graphics/Targa.h"
#include "objects/ObjectManager.h"
#include "tools/datawriters/SampleEditorData.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSandPicture = 3;
// The view's tile, and one 400 rows further down.
constexpr int32_t kInsideX = 200;
constexpr int32_t kInsideY = 300;
constexpr int32_t kOutsideY = 700;

class BrushWorld {
public:
    BrushWorld() : m_folder("kel-brush-bench")
    {
        std::vector<CParentObject> types = {NewParentRecord(0)};
        FILE* file = GameFopen(kParentsFile, "wb");
        WriteParentRecords(file, types.data(), types.size());
        std::fclose(file);
        TCubeRecord box{};
        box.length = 16;
        box.width = 16;
        box.extent = 16;
        WriteCubeListFile("static\\imagelists\\collide.0", {box});
        // An empty external-info file: the object manager starts silently.
        std::fclose(GameFopen(kExternalInfoFile, "wb"));
        {
            CWorldFileWriter writer(kWorldFile);
            std::vector<TileRecord> row(kWorldColumns, EmptyTileRecord());
            for (TileRecord& tile : row)
                tile.floor = kSandPicture;
            for (int32_t r = 0; r < kWorldRows; ++r)
                writer.WriteRow(row.data(), nullptr);
            writer.Finish();
        }
        m_images = ImagesWithCounts({1, 0, 32});
        m_images->SetShortSlots(kTileImageList, 1);
        m_animations = AnimationsInList1(m_images.get(), 1);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), m_animations.get());
        m_cells = std::make_unique<CCellManager>(m_cubes.get(), m_objects.get());
        m_grid.Init(64, 64);
        TWorldManagers managers{m_cells.get(), m_objects.get(), m_images.get(), m_animations.get(), &m_grid};
        m_world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
        m_grid.SetSources(m_objects.get(), m_cells.get(), m_world.get());
        m_world->CenterOn(kInsideX * kTileUnits - 32 * kTileUnits, kInsideY * kTileUnits - 32 * kTileUnits);

        // The sample's terrain section, read as the rule file hands it over.
        const std::string rules = SampleEditorDataText();
        const std::string opening = "startsection terrain\n";
        const std::string section = rules.substr(rules.find(opening) + opening.size());
        FILE* text = std::tmpfile();
        std::fwrite(section.data(), 1, section.size(), text);
        std::rewind(text);
        m_rules.SetWorld(m_world.get());
        m_rules.Load(text);
        std::fclose(text);
    }
    ~BrushWorld()
    {
        m_world.reset();
        m_cells.reset();
        m_objects.reset();
        m_cubes.reset();
        m_animations.reset();
        m_images.reset();
    }

    CTerrainRules& Rules() { return m_rules; }

private:
    BenchFolder m_folder;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
    std::unique_ptr<CCellManager> m_cells;
    CQuickObjectGrid m_grid;
    std::unique_ptr<CWorld> m_world;
    CTerrainRules m_rules;
};

BrushWorld& SharedBrushWorld()
{
    static BrushWorld world;
    return world;
}

// Water and sand in turn, so that every stroke changes its tiles.
void BM_ApplyBrush(benchmark::State& state)
{
    CTerrainRules& rules = SharedBrushWorld().Rules();
    const int32_t size = int32_t(state.range(0));
    const int32_t y = state.range(1) ? kInsideY : kOutsideY;
    const int32_t water = rules.FindTerrain("water");
    const int32_t sand = rules.FindTerrain("sand");
    rules.ResetTileCounts();
    int64_t strokes = 0;
    for (auto _ : state) {
        rules.ApplyBrush(kInsideX, y, strokes % 2 ? sand : water, size, size, false);
        ++strokes;
    }
    const TBrushTileCounts counts = rules.GetTileCounts();
    state.counters["ReadTile"] = benchmark::Counter(double(counts.reads) / double(strokes));
    state.counters["WriteTile"] = benchmark::Counter(double(counts.writes) / double(strokes));
    state.SetLabel(state.range(1) ? "inside the window" : "outside the window");
}
BENCHMARK(BM_ApplyBrush)
    ->ArgNames({"size", "inside"})
    ->ArgsProduct({{1, 3, 8}, {1, 0}})
    ->Unit(benchmark::kMicrosecond);

// A sketch of `rows` rows in bands of the four sketch colours, 16 pixels
// wide each, over the sample's rules (their dungeon terrains). The lower
// world lies outside the loaded window; the generator keeps the rows it
// paints in the world's row cache.
void BM_GenerateTerrain(benchmark::State& state)
{
    BrushWorld& world = SharedBrushWorld();
    CTerrainRules& rules = world.Rules();
    const int32_t rows = int32_t(state.range(0));
    std::vector<uint8_t> pixels(size_t(kSketchWidth) * size_t(rows) * 3);
    for (int32_t j = 0; j < rows; ++j)
        for (int32_t k = 0; k < kSketchWidth; ++k) {
            const TSketchColour& colour = kSketchColourTable[(k / 16 + j / 16) % kSketchColourCount];
            uint8_t* pixel = &pixels[(size_t(j) * kSketchWidth + size_t(k)) * 3];
            pixel[0] = colour.blue;
            pixel[1] = colour.green;
            pixel[2] = colour.red;
        }
    WriteTarga(pixels.data(), kSketchWidth, rows, "sketch.tga");
    SketchImage sketch;
    if (!sketch.Load("sketch.tga")) {
        state.SkipWithError("the sketch did not load");
        return;
    }
    rules.ResetTileCounts();
    int64_t runs = 0;
    for (auto _ : state) {
        sketch.GenerateTerrain(&rules);
        ++runs;
    }
    const TBrushTileCounts counts = rules.GetTileCounts();
    state.counters["ReadTile"] = benchmark::Counter(double(counts.reads) / double(runs));
    state.counters["WriteTile"] = benchmark::Counter(double(counts.writes) / double(runs));
    state.SetLabel("pixels " + std::to_string(kSketchWidth * rows));
}
BENCHMARK(BM_GenerateTerrain)->ArgNames({"rows"})->Arg(2)->Arg(kSketchMaxRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
