// The effect scripts at a busy frame: 30 visuals of 9 instances each, every
// script with a delay per element of an array, a spline, a dot, a laser and
// two sprite-list emissions (lists of generated pictures, drawn into a
// target that keeps nothing). Per `RunInstance` and per frame (every
// instance run once, then the frame's lists emptied), with variables
// resolved to slots at compile time and by name on every access. The goal:
// the whole frame under 2 ms.
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBenchVisuals = 30;
constexpr int kBenchInstances = 9;

// The body shared by all visuals; the scene writes a name line before each copy. The loop fills
// glow[0] to glow[7], so the glow[2] read by DrawDot exists. "bench.sl", "Glow" and "Ring" have to
// match the list file the scene writes and the names in kBenchLists.
constexpr const char* kBenchScript = R"(begin
  const start := GlobalTime;
  t := ((GlobalTime - start) / 40);
  i := 0;
  while (i < 8) do begin
    glow[i] := delay(((rand() * 0.5) + 0.5), 3);
    i := (i + 1);
  end
  a := spline5(0, 1, 0.5, 1, 0, min(t, 1));
  x := (CenterX + (sin((LocalTime * 0.1)) * 40));
  y := (CenterY + 20);
  DrawDot(x, y, CenterZ, (glow[2] * 10), 1, a, 0, 2);
  EmitSpriteList("bench.sl", "Glow", x, y, CenterZ, 1);
  EmitSpriteList("bench.sl", "Ring", x, y, CenterZ, 2);
  StartLaser(0, x, y, CenterZ, 1, 1, 1, 3, 0);
  LaserNode((x + 10), y, CenterZ);
  EndLaser((x + 20), (y + 10), CenterZ);
end
)";

// Each call returns at once and stores nothing, so the figures hold the cost of running the
// scripts and building their calls, not of drawing.
class CNullScriptTarget : public CScriptDrawTarget {
public:
    void DrawEffect(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void Defer(int32_t, TScriptDeferred, const void*) override {}
    void GlowLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void GlowSquare(int32_t, int32_t, int32_t, int32_t, int32_t, float, float) override {}
    void GlowQuad(const TQuadRecord&) override {}
    void EmitLight(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void EmitColouredLight(int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float) override {}
};

// The same number is spelled out in the text of kBenchLists, so the two have to change together.
constexpr int32_t kBenchPrefab = 90;
// "Glow" has two prefab entries and "Ring" one, so the script's two emissions name three entries
// between them.
constexpr const char* kBenchLists =
    "name \"Glow\" begin list begin prefab index 90 bpp8 red := 0.5; alpha := 0.8; end prefab\n"
    "  begin prefab index 90 normal xpos := (Width / 2); end prefab end list\n"
    "name \"Ring\" begin prefab index 90 bpp8alpha ypos := AnimDeltaY; end prefab\n";

// Four small 8-bit pictures.
class CBenchGenerator : public CSLImageGenerator {
public:
    CBenchGenerator() : CSLImageGenerator(100) {}

protected:
    // Makes squares with sides of 8, 9, 10 and 11 pixels, filled with 1, 41, 81 and 121. The three
    // vectors grow in step, so one index gives a picture and its offsets: the last is 11 x 11 at
    // (3, -3).
    void Generate(std::vector<TSprite*>& images, std::vector<int32_t>& deltaX, std::vector<int32_t>& deltaY) override
    {
        for (int32_t i = 0; i < 4; ++i) {
            std::vector<uint8_t> pixels(size_t(8 + i) * size_t(8 + i), uint8_t(40 * i + 1));
            images.push_back(CreateSprite8(pixels.data(), 8 + i, 8 + i));
            deltaX.push_back(i);
            deltaY.push_back(-i);
        }
    }
    // Has to equal the number of pictures Generate pushes.
    int32_t GetCount() override { return 4; }
};

// Writes the script and list files into a scratch folder, makes it the working directory and
// creates the instances from there. The registry, runtime and working directory are process-wide,
// so the destructor puts them back for the next scene, which may use the other way of resolving
// variables.
struct TScriptBenchScene {
    explicit TScriptBenchScene(bool slots)
    {
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("script_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "magic");
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        std::ofstream file("magic/bench.mgc");
        for (int v = 0; v < kBenchVisuals; ++v)
            file << "name \"Visual " << v << "\"\n" << kBenchScript;
        // Closing flushes the text to disk; the instances below are created from this file.
        file.close();
        std::ofstream lists("magic/bench.sl");
        lists << kBenchLists;
        lists.close();
        RegisterPrefab(kBenchPrefab, &generator);
        // Scripts of an earlier scene are dropped and the switch set before the first
        // CreateInstance, because variables are resolved to slots when a script is compiled.
        g_ScriptRegistry.Free();
        g_ScriptRegistry.useSlots = slots;
        g_ScriptRuntime.SetDrawTarget(&target);
        for (int v = 0; v < kBenchVisuals; ++v) {
            const std::string object = "Visual " + std::to_string(v);
            // Nine instances of each of the 30 visuals make 270 in all.
            for (int i = 0; i < kBenchInstances; ++i)
                instances.push_back(g_ScriptRuntime.CreateInstance("bench.mgc", object.c_str()));
        }
    }
    ~TScriptBenchScene()
    {
        // The instances go first, while the scripts they were created from still exist. The target
        // and the generator are members and outlive this body, so both are detached before they
        // are destroyed.
        instances.clear();
        g_ScriptRegistry.Free();
        g_ScriptRegistry.useSlots = true;
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.SetDrawTarget(nullptr);
        g_ScriptRuntime.SpriteLists().Free();
        UnregisterPrefab(kBenchPrefab, &generator);
        // The process leaves the folder before it is deleted; otherwise the working directory
        // would no longer exist when the next scene asks for it.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    // One game frame: each instance runs once and ages by one, then the shared lists are emptied
    // and the clock advances once for all of them.
    void Frame()
    {
        for (auto& instance : instances) {
            g_ScriptRuntime.RunInstance(*instance, nullptr, picture, 0, 0, 0);
            ++instance->localTime;
        }
        // Emptied only after the whole loop, since the lists gather the output of all instances;
        // without this they would grow from one iteration to the next.
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.AdvanceClock();
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
    CNullScriptTarget target;
    CBenchGenerator generator;
    std::vector<std::unique_ptr<CScriptInstance>> instances;
    const int32_t picture[2] = {-1, 0};
};

// Times the first instance alone. Each iteration also pays for emptying the lists and advancing
// the clock, so its time is a little more than that of RunInstance. The instance's localTime is
// not advanced here, unlike in Frame.
void BM_RunInstance(benchmark::State& state)
{
    // Argument 1 selects slots and 0 names. Building the scene stays outside the timed loop.
    TScriptBenchScene scene(state.range(0) != 0);
    CScriptInstance& instance = *scene.instances.front();
    for (auto _ : state) {
        g_ScriptRuntime.RunInstance(instance, nullptr, scene.picture, 0, 0, 0);
        g_ScriptRuntime.ResetFrame();
        g_ScriptRuntime.AdvanceClock();
    }
    state.SetLabel(state.range(0) ? "slots" : "names");
}
BENCHMARK(BM_RunInstance)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ScriptFrame(benchmark::State& state)
{
    TScriptBenchScene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.Frame();
    // 270; the frame time divided by this gives the average cost of an instance.
    state.counters["instances"] = double(scene.instances.size());
    state.SetLabel(state.range(0) ? "slots" : "names");
}
BENCHMARK(BM_ScriptFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
