// A busy pulse of the story: 50 sight events (4:13) raised and flushed
// through a story of 500 handlers, each on the sight of its own character.
// Per event; the goal: under 5 µs.
#include "core/StoryEvents.h"
#include "story/Zandre.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kBenchHandlers = 500;
constexpr int kBenchEvents = 50;

// The story in a scratch folder: one symbol and one handler per character.
bool WriteBenchStory(const std::filesystem::path& folder)
{
    std::ofstream symbols(folder / "symbols.txt");
    std::ofstream story(folder / "story.kel");
    story << "import \"symbols.txt\"\nvar seen = 0\nvar last = 0\n";
    for (int i = 0; i < kBenchHandlers; ++i) {
        symbols << "object {NPC_" << i << ",4,(4," << i << ",0,0)}\n";
        story << "on 4:13 (npc, other) where npc == NPC_" << i << " {\n    seen = seen + 1\n    last = other\n}\n";
    }
    return bool(symbols) && bool(story);
}

void BM_StorySightPulse(benchmark::State& state)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kel_story_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    if (!WriteBenchStory(folder) || !Zandre.Compile("story.kel", "r") || !Zandre.InitGame()) {
        state.SkipWithError("the story does not compile");
        return;
    }
    g_StoryEventHooks.deliver = [](uint32_t id, const CZanArgumentDesc& args) { Zandre.Event(id, args); };
    for (auto _ : state) {
        for (int i = 0; i < kBenchEvents; ++i)
            RaiseNpcSeesNpcEvent((i * 37) % kBenchHandlers, i);
        g_ZandreEvents.Flush();
    }
    benchmark::DoNotOptimize(Zandre.Global("seen")->value);
    state.counters["per_event"] = benchmark::Counter(double(state.iterations()) * kBenchEvents,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    g_StoryEventHooks.deliver = nullptr;
    Zandre.Reset();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StorySightPulse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
