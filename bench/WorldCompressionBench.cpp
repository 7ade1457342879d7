// The editor's save (CompressWorld: the packed world, the working files and
// the game file) and the map switch's packed copy (CompressTo) of a
// full-size world, beside a plain copy of the same world file.
#include "BenchWorldMap.h"

#include "objects/ObjectManager.h"
#include "objects/WorldPassHooks.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kTypes = 48;
constexpr int32_t kTileImages = 16;

// A scratch folder with a world whose upper half holds 0 to 3 objects a
// tile and whose lower half one in three tiles (about 340,000 objects),
// one deleted slot in twenty, each object with its external record.
class CompressionWorld {
public:
    CompressionWorld() : m_folder("kel-compress-bench")
    {
        std::filesystem::create_directories("local/Anybody");
        std::vector<CParentObject> types;
        std::vector<ObjectSemantics> defaults;
        std::vector<TCubeRecord> boxes;
        for (int32_t n = 0; n < kTypes; ++n) {
            types.push_back(NewParentRecord(n));
            defaults.push_back(types.back().defaults);
            boxes.push_back(MakeCubeRecord(0, 0, int16_t(16 + n), int16_t(16 + n % 7), 40));
        }
        FILE* file = GameFopen(kParentsFile, "wb");
        WriteParentRecords(file, types.data(), types.size());
        std::fclose(file);
        WriteCubeListFile("static\\imagelists\\collide.0", boxes);
        m_objectCount = WriteBenchMap(11, defaults, kTileImages, true);
        // The cell heights are copied as they are: the bench has no cell grid.
        if (FILE* heights = GameFopen("dynamic\\height.000", "wb"))
            std::fclose(heights);
        m_images = ImagesWithCounts({kTypes, 0, kTileImages});
        m_images->SetShortSlots(kTileImageList, 1);
        m_cubes.reset(MakeGameCubeManager(m_images.get()));
        m_objects = std::make_unique<CObjectManager>(kParentsFile, m_images.get(), m_cubes.get(), nullptr);
        TWorldManagers managers;
        managers.objects = m_objects.get();
        managers.images = m_images.get();
        m_world = std::make_unique<CWorld>(kWorldFile, 64, 64, managers);
        InstallWorldPassHooks();
    }
    ~CompressionWorld()
    {
        m_world.reset();
        m_objects.reset();
        m_cubes.reset();
        m_images.reset();
    }

    CWorld& World() { return *m_world; }
    int64_t Objects() const { return m_objectCount; }

private:
    BenchFolder m_folder;
    int64_t m_objectCount = 0;
    std::unique_ptr<CImageManager> m_images;
    std::unique_ptr<CCubeManager> m_cubes;
    std::unique_ptr<CObjectManager> m_objects;
    std::unique_ptr<CWorld> m_world;
};

CompressionWorld& Shared()
{
    static CompressionWorld world;
    return world;
}

void BM_PlainCopyOfTheWorldFile(benchmark::State& state)
{
    CWorld& world = Shared().World();
    std::vector<uint8_t> buffer(1 << 16);
    for (auto _ : state) {
        FILE* in = GameFopen(kWorldFile, "rb");
        FILE* out = GameFopen("dynamic\\copy.001", "wb");
        for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            std::fwrite(buffer.data(), 1, got, out);
        std::fclose(in);
        std::fclose(out);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(world.FileSize()));
}
BENCHMARK(BM_PlainCopyOfTheWorldFile)->Unit(benchmark::kMillisecond);

void BM_CompressTo(benchmark::State& state)
{
    CWorld& world = Shared().World();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.CompressTo("dynamic\\world.xxx"));
    state.SetBytesProcessed(state.iterations() * int64_t(world.FileSize()));
    state.counters["objects"] = double(Shared().Objects());
}
BENCHMARK(BM_CompressTo)->Unit(benchmark::kMillisecond);

void BM_CompressWorld(benchmark::State& state)
{
    CWorld& world = Shared().World();
    for (auto _ : state)
        benchmark::DoNotOptimize(world.CompressWorld());
    state.SetBytesProcessed(state.iterations() * int64_t(world.FileSize()));
    state.counters["objects"] = double(Shared().Objects());
}
BENCHMARK(BM_CompressWorld)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
