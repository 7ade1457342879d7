// The world over a map of realistic density: a full rebuild of the cell grid
// and the view moved across the map with CenterOn, each beside a plain
// sequential read of the world file.
#include "BenchWorldMap.h"

#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/QuickObjectGrid.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The count is shared by the parent records, the collision boxes and the first entry of the image
// counts, so all three cover the same type numbers 0 to 47.
constexpr int32_t kTypes = 48;
constexpr int32_t kTileImages = 16;

// A scratch folder with a world whose upper half holds 0 to 3 objects a
// tile and whose lower half one in three tiles, of 48 types of boxes,
// walk-on steps, doors and lights, each with its external record.
class BenchWorld {
public:
    // The folder is the first member, so it is set up before any file is written and goes after
    // everything else.
    BenchWorld() : m_folder("kel-world-bench")
    {
        // This comes first: it fills m_defaults, which WriteBenchMap takes on the next line, and
        // writes the parents file that the object manager is given below.
        WriteTypes();
        m_objectCount = WriteBenchMap(7, m_defaults, kTileImages, false);
        m_images = ImagesWithCounts({kTypes, 0, kTileImages});
        m_images->SetShortSlots(kTileImageList, 1);
        m_animations = AnimationsInList1(m_images.get(), 4);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), m_animations.get());
        m_cells = std::make_unique<CCellManager>(m_cubes.get(), m_objects.get());
        m_grid.Init(64, 64);
        // The world and the grid point at each other. The world gets the grid's address here, and
        // the grid gets its sources only once the world exists.
        TWorldManagers managers{m_cells.get(), m_objects.get(), m_images.get(), m_animations.get(), &m_grid};
        m_world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
        m_grid.SetSources(m_objects.get(), m_cells.get(), m_world.get());
    }
    ~BenchWorld()
    {
        // Taken down in the reverse of the order of use: the world holds pointers to the managers,
        // the cell manager to cubes and objects, and the object manager to images, cubes and
        // animations.
        m_world.reset();
        m_cells.reset();
        m_objects.reset();
        m_cubes.reset();
        m_animations.reset();
        m_images.reset();
    }

    CWorld& World() { return *m_world; }
    int64_t Objects() const { return m_objectCount; }

private:
    void WriteTypes()
    {
        std::vector<CParentObject> types;
        std::vector<TCubeRecord> boxes;
        for (int32_t n = 0; n < kTypes; ++n) {
            CParentObject type = NewParentRecord(n);
            TCubeRecord box{};
            // The sizes come from n alone, so each run gets the same boxes. Type 13 gets offsets 3
            // and 6, length 16 + 91 % 80 = 27, width 16 + 143 % 48 = 63 and extent 10 + 169 % 120
            // = 59. Lengths stay within 16 to 95, widths within 16 to 63 and extents within 10 to
            // 129, well inside int16_t.
            box.offsetX = int16_t(n % 5);
            box.offsetY = int16_t(n % 7);
            box.length = int16_t(16 + (n * 7) % 80);
            box.width = int16_t(16 + (n * 11) % 48);
            box.extent = int16_t(10 + (n * 13) % 120);
            // The remainder picks the kind, eight types to each; remainders 0 and 5 stay plain
            // boxes.
            if (n % 6 == 1) {
                type.flags = kSbWalkOn;
                SetObjectSemantic(type.defaults, kSemWalkThrough, 0);
            } else if (n % 6 == 2) {
                SetObjectSemantic(type.defaults, kSemDoor, n);
                SetObjectSemantic(type.defaults, kSemClosed, 0);
            } else if (n % 6 == 3) {
                SetObjectSemantic(type.defaults, kSemLight, 1);
            } else if (n % 6 == 4) {
                type.flags = kSbNoLookThrough;
            }
            // Copied only after the semantics are set, so the map's objects start from the
            // finished defaults. The index in each of the three lists is the type number.
            m_defaults.push_back(type.defaults);
            types.push_back(type);
            boxes.push_back(box);
        }
        FILE* file = GameFopen(kParentsFile, "wb");
        WriteParentRecords(file, types.data(), types.size());
        std::fclose(file);
        WriteCubeListFile("static\\imagelists\\collide.0", boxes);
    }

    BenchFolder m_folder;
    std::vector<ObjectSemantics> m_defaults;
    int64_t m_objectCount = 0;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CAnimationManager> m_animations;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
    std::unique_ptr<CCellManager> m_cells;
    CQuickObjectGrid m_grid;
    std::unique_ptr<CWorld> m_world;
};

// Built on the first call and kept until the process ends. The benchmarks call it before their
// timed loops, so the set-up is not measured.
BenchWorld& Shared()
{
    static BenchWorld world;
    return world;
}

int64_t ReadSequentially(const char* path)
{
    FILE* file = GameFopen(path, "rb");
    std::vector<uint8_t> buffer(1 << 16);
    int64_t total = 0;
    uint64_t sum = 0;
    // Ends when fread returns 0. Touching one byte of each chunk and handing the sum to
    // DoNotOptimize keeps the result of the reads in use, at next to no cost beside the reading
    // itself.
    for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
        total += int64_t(got);
        sum += buffer[got - 1];
    }
    std::fclose(file);
    benchmark::DoNotOptimize(sum);
    return total;
}

void BM_RebuildCellGrid(benchmark::State& state)
{
    CWorld& world = Shared().World();
    for (auto _ : state)
        world.RebuildCellGrid();
    // Counted as one whole world file per rebuild, which puts the rate on the same scale as the
    // sequential read.
    state.SetBytesProcessed(state.iterations() * int64_t(world.FileSize()));
    state.counters["objects"] = double(Shared().Objects());
}
BENCHMARK(BM_RebuildCellGrid)->Unit(benchmark::kMillisecond);

void BM_SequentialReadOfTheWorldFile(benchmark::State& state)
{
    // Called only for its side effect: the world file has to exist before the first read, even
    // when a filter runs this benchmark alone.
    Shared();
    int64_t bytes = 0;
    for (auto _ : state)
        bytes += ReadSequentially(kWorldFile);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SequentialReadOfTheWorldFile)->Unit(benchmark::kMillisecond);

// The view walks down the map four tiles at a time along column 200, as a
// party crossing it would: every row of the file passes through the cache.
void BM_CenterOnAcrossTheMap(benchmark::State& state)
{
    CWorld& world = Shared().World();
    int64_t moves = 0;
    // The row counter keeps running across calls, so its start value is taken here and subtracted
    // at the end.
    const int64_t rowsBefore = world.CacheRowsRead();
    for (auto _ : state) {
        for (int32_t ty = 0; ty < kWorldRows; ty += 4, ++moves)
            world.CenterOn(200 * 64, ty * 64);
        // Inside the timed loop, so its cost counts towards each pass.
        world.ReleaseWindow();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(world.FileSize()));
    // kAvgIterations divides by the number of iterations, so this shows the moves of one pass: the
    // map's rows divided by four, rounded up.
    state.counters["moves"] = benchmark::Counter(double(moves), benchmark::Counter::kAvgIterations);
    state.counters["rows read"] =
        benchmark::Counter(double(world.CacheRowsRead() - rowsBefore), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CenterOnAcrossTheMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
