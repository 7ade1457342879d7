// Text: building the 57 system fonts as start-up does, and laying out and
// drawing a page of text into a 640 × 480 buffer with a cold pair-advance
// cache (a font fresh from its file) and a warm one (the same font again).
#include "graphics/Font.h"
#include "gui/BMGui.h"
#include "shell/FontLists.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPageWidth = 640;
constexpr int kPageHeight = 480;
constexpr const char* kFontFile = "text_bench_font21.fnt";

// About a page of prose: sentences of varied words, paragraphs apart.
std::string PageText()
{
    static const char* const words[] = {"The",    "party",   "crossed", "a",       "quiet",  "river",  "at",
                                        "dawn,",  "where",   "old",     "stones",  "marked", "roads",  "long",
                                        "lost;",  "nobody",  "spoke",   "until",   "Wyvern", "Tower",  "rose",
                                        "over",   "the",     "hills",   "and",     "AV",     "To",     "fog."};
    std::string text;
    for (int i = 0; i < 420; ++i) {
        text += words[(i * 7 + i / 5) % (sizeof words / sizeof *words)];
        text += (i % 60 == 59) ? "\n\n" : " ";
    }
    return text;
}

// Lays the text out at the page width and draws it line by line.
int DrawPage(CFont& font, const std::string& text, std::vector<uint16_t>& page)
{
    int lines = 0;
    int y = 0;
    for (const char* line = text.c_str(); line && y < kPageHeight;) {
        const char* next = nullptr;
        font.BreakLine(line, kPageWidth - 16, &next, nullptr);
        font.DrawLineToBuffer(page.data(), kPageWidth, kPageHeight, 0, 8, y, line, next);
        y += font.LineHeight();
        ++lines;
        line = next;
    }
    return lines;
}

void BM_BuildSystemFonts(benchmark::State& state)
{
    for (auto _ : state) {
        LoadWindowsFonts();
        g_BMGui->BuildFonts(1);
        benchmark::DoNotOptimize(g_BMGui->GetFont(21));
        state.PauseTiming();
        delete g_BMGui;
        g_BMGui = nullptr;
        state.ResumeTiming();
    }
    state.counters["fonts"] = kSystemFontCount;
}
BENCHMARK(BM_BuildSystemFonts)->Unit(benchmark::kMillisecond)->Iterations(5);

// Font 21 of the system table saved once, for the page benchmarks.
void SaveDefaultFont()
{
    static bool saved = false;
    if (saved)
        return;
    const TSystemFontEntry& entry = kSystemFonts[21];
    CFont font(entry.face, entry.height, 0, 0, 0, 0);
    font.BuildAllGlyphs();
    saved = font.Save(kFontFile);
}

void BM_PageColdCache(benchmark::State& state)
{
    SaveDefaultFont();
    const std::string text = PageText();
    std::vector<uint16_t> page(size_t(kPageWidth) * kPageHeight);
    int lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CFont font;
        font.Load(kFontFile);
        std::fill(page.begin(), page.end(), uint16_t(0));
        state.ResumeTiming();
        lines = DrawPage(font, text, page);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PageColdCache)->Unit(benchmark::kMicrosecond);

void BM_PageWarmCache(benchmark::State& state)
{
    SaveDefaultFont();
    const std::string text = PageText();
    std::vector<uint16_t> page(size_t(kPageWidth) * kPageHeight);
    CFont font;
    font.Load(kFontFile);
    int lines = DrawPage(font, text, page);
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(page.begin(), page.end(), uint16_t(0));
        state.ResumeTiming();
        lines = DrawPage(font, text, page);
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_PageWarmCache)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
