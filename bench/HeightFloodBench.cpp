// The height editor's flood selection: a 500 x 500-cell plateau of one height
// (one run per row), and a meander one cell wide through 768 rows that a fill
// growing each run by recursion would nest through. Time per fill, and the
// memory the area keeps (rows, their runs, the row index) and the most runs
// that waited at once.
#include "editor/CellFloodArea.h"
#include "editor/HeightEditor.h"
#include "world/CellManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int32_t kPlateauSide = 500;
constexpr int32_t kPlateauTopRow = 700;
constexpr int32_t kPlateauFirstColumn = 200;
constexpr int32_t kMeanderLastRow = 767;
constexpr int32_t kFloodHeight = 40;

// The grid the editor edits, for the benchmark's run.
class FloodGrid {
public:
    FloodGrid() : m_cells(std::make_unique<CCellManager>(nullptr, nullptr)), m_saved(g_CellManager)
    {
        g_CellManager = m_cells.get();
    }
    ~FloodGrid() { g_CellManager = m_saved; }
    FloodGrid(const FloodGrid&) = delete;
    FloodGrid& operator=(const FloodGrid&) = delete;
    CCellManager& Cells() { return *m_cells; }

private:
    std::unique_ptr<CCellManager> m_cells;
    CCellManager* m_saved;
};

// Bytes the area holds: its row entries with their runs and the row index
// (a pointer pair and a key per entry, besides the table).
double AreaBytes(const CCellFloodArea& area)
{
    double bytes = 0;
    for (int32_t n = 0; n < area.RowCount(); ++n)
        bytes += sizeof(CCellFloodRow) + sizeof(void*) * 4 + double(area.Row(n).Runs().capacity()) * sizeof(CellRun);
    return bytes;
}

int64_t AreaRuns(const CCellFloodArea& area)
{
    int64_t runs = 0;
    for (int32_t n = 0; n < area.RowCount(); ++n)
        runs += int64_t(area.Row(n).Runs().size());
    return runs;
}

void RunFlood(benchmark::State& state, int32_t seedS, int32_t seedR)
{
    CHeightRunSource source;
    source.SetSeed((seedS - seedR) * kCellUnits, seedR * kCellUnits + kCellUnits / 2);
    CCellFloodArea area;
    area.SetRunSource(&source);
    for (auto _ : state) {
        area.Clear();
        area.Fill(seedS, seedR);
        area.ComputeBounds();
        benchmark::DoNotOptimize(area.Right());
    }
    state.counters["cells"] = double(area.CellCount());
    state.counters["runs"] = double(AreaRuns(area));
    state.counters["area_kB"] = AreaBytes(area) / 1024.0;
    state.counters["peak_waiting_runs"] = double(area.PeakPending());
}

void BM_FloodFillPlateau500(benchmark::State& state)
{
    FloodGrid grid;
    for (int32_t r = kPlateauTopRow; r < kPlateauTopRow + kPlateauSide; ++r)
        for (int32_t c = kPlateauFirstColumn; c < kPlateauFirstColumn + kPlateauSide; ++c)
            grid.Cells().SetCellHeight(c + r, r, kFloodHeight);
    RunFlood(state, kPlateauFirstColumn + kPlateauTopRow + 250, kPlateauTopRow + 250);
}
BENCHMARK(BM_FloodFillPlateau500)->Unit(benchmark::kMillisecond);

void BM_FloodFillMeander(benchmark::State& state)
{
    FloodGrid grid;
    const int32_t strips = (1024 - kMeanderLastRow) / 2 + 1;
    for (int32_t k = 0; k < strips; ++k) {
        const int32_t s = kMeanderLastRow + 2 * k;
        for (int32_t r = 0; r <= kMeanderLastRow; ++r)
            grid.Cells().SetCellHeight(s, r, kFloodHeight);
        if (k + 1 < strips)
            grid.Cells().SetCellHeight(s + 1, k % 2 == 0 ? kMeanderLastRow : 0, kFloodHeight);
    }
    RunFlood(state, kMeanderLastRow, 0);
}
BENCHMARK(BM_FloodFillMeander)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
