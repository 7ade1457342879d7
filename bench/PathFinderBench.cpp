// FindPath on a 256 × 256-cell region with 20 % and 40 % of its cells
// blocked, beside a plain textbook A* (one direction, binary heap, closed
// set) over the same cells, step rule, step costs and estimate. Each run
// plans the same 64 paths between random free cells; the counters give the
// paths found and the mean cost of the paths both found.
//
// Results (optimised build, shared machine; 64 paths a run):
//   20 %: FindPath 16.9 ms, textbook 58.3 ms -> 0.29× the time per path;
//         62 and 63 paths found; cost ratio 1.025 (FindPath / textbook over
//         the 62 both found).
//   40 %: FindPath 26.0 ms, textbook 129 ms -> 0.20× the time per path;
//         29 and 32 found (FindPath stops at its iteration limits); cost
//         ratio 1.016.
// The textbook search expands until the goal is closed and so finds the
// cheapest path under its estimate; the bidirectional search stops where
// its two fronts first meet, so its paths cost a few percent more except
// where the straight line or a short search already is the best path.
#include "core/Memory.h"
#include "world/CellManager.h"
#include "world/PathFinder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kU0 = 900;
constexpr int32_t kV0 = 400;
constexpr int kPaths = 64;

// The cells besides the target that a step of the search tests.
struct StepCells {
    int count;
    int8_t cells[6][2];
};
const StepCells kTested[kStepDirectionCount] = {
    {2, {{-1, 0}, {0, -1}}},
    {6, {{-2, -2}, {-2, -1}, {-2, 0}, {-1, -1}, {-1, 0}, {0, -1}}},
    {2, {{-1, -1}, {-1, 0}}},
    {3, {{-2, -1}, {-1, -1}, {-1, 0}}},
    {0, {}},
    {2, {{-1, 0}, {0, 1}}},
    {0, {}},
    {3, {{0, 1}, {1, 0}, {1, 1}}},
    {2, {{0, 1}, {1, 0}}},
    {5, {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}},
    {3, {{0, 1}, {1, 0}, {1, 1}}},
    {6, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}}},
    {0, {}},
    {1, {{0, -1}}},
    {0, {}},
    {2, {{-1, -1}, {0, -1}}},
};

struct Region {
    std::unique_ptr<CCellManager> cells{new CCellManager(nullptr, nullptr)};
    std::vector<std::array<int32_t, 4>> ends;

    explicit Region(int percent)
    {
        std::mt19937 random(1234u + unsigned(percent));
        // A blocked frame keeps both searches inside the region.
        for (int32_t v = kV0 - 4; v < kV0 + kSide + 4; ++v)
            for (int32_t u = kU0 - 4; u < kU0 + kSide + 4; ++u) {
                const bool inside = u >= kU0 && u < kU0 + kSide && v >= kV0 && v < kV0 + kSide;
                if (!inside || int(random() % 100) < percent)
                    cells->CellAt(u, v).flags = kCellBlocked;
            }
        while (ends.size() < size_t(kPaths)) {
            const int32_t su = kU0 + int32_t(random() % kSide), sv = kV0 + int32_t(random() % kSide);
            const int32_t gu = kU0 + int32_t(random() % kSide), gv = kV0 + int32_t(random() % kSide);
            if (Free(su, sv) && Free(gu, gv) && std::abs(su - gu) + std::abs(sv - gv) > 64)
                ends.push_back({su, sv, gu, gv});
        }
    }
    bool Free(int32_t u, int32_t v) const { return !(cells->CellAt(u, v).flags & kCellBlocked); }
};

Region& RegionOf(int percent)
{
    static Region twenty(20), forty(40);
    return percent == 20 ? twenty : forty;
}

int32_t PathCost(const CellPoint* path, int32_t length)
{
    int32_t cost = 0;
    for (int32_t i = 1; i < length; ++i)
        cost += kStepDirections[DirectionOfStep(path[i - 1].u, path[i - 1].v, path[i].u, path[i].v)].cost;
    return cost;
}

// The textbook search; the cost of the path found, or -1.
int32_t TextbookAStar(const CCellManager& cells, int32_t su, int32_t sv, int32_t gu, int32_t gv)
{
    auto slot = [](int32_t u, int32_t v) { return size_t(u - kU0 + 4) + size_t(v - kV0 + 4) * (kSide + 8); };
    static std::vector<int32_t> best;
    static std::vector<uint8_t> closed;
    best.assign(size_t(kSide + 8) * (kSide + 8), INT32_MAX);
    closed.assign(best.size(), 0);
    struct Entry {
        int32_t f, g, u, v;
        bool operator<(const Entry& o) const { return f > o.f; }
    };
    std::priority_queue<Entry> open;
    best[slot(su, sv)] = 0;
    open.push({10 * DistanceEstimate(gu - su, gv - sv), 0, su, sv});
    while (!open.empty()) {
        const Entry e = open.top();
        open.pop();
        if (closed[slot(e.u, e.v)])
            continue;
        closed[slot(e.u, e.v)] = 1;
        if (e.u == gu && e.v == gv)
            return e.g;
        for (int k = 0; k < kStepDirectionCount; ++k) {
            const StepDirection& d = kStepDirections[k];
            const int32_t nu = e.u + d.du, nv = e.v + d.dv;
            if (nu < kU0 || nu >= kU0 + kSide || nv < kV0 || nv >= kV0 + kSide)
                continue;
            if (cells.CellAt(nu, nv).flags & kCellBlocked)
                continue;
            bool allowed = true;
            for (int i = 0; i < kTested[k].count && allowed; ++i)
                allowed = !(cells.CellAt(e.u + kTested[k].cells[i][0], e.v + kTested[k].cells[i][1]).flags &
                            kCellBlocked);
            if (!allowed)
                continue;
            const int32_t g = e.g + d.cost;
            if (g < best[slot(nu, nv)]) {
                best[slot(nu, nv)] = g;
                open.push({g + 10 * DistanceEstimate(gu - nu, gv - nv), g, nu, nv});
            }
        }
    }
    return -1;
}

void BM_FindPath(benchmark::State& state)
{
    Region& region = RegionOf(int(state.range(0)));
    int64_t found = 0, both = 0, costs = 0, textbookCosts = 0;
    for (auto _ : state) {
        for (const auto& e : region.ends) {
            int32_t length = 0;
            CellPoint* path = region.cells->FindPath(e[0], e[1], e[2], e[3], &length, kCellBlocked, 4096, nullptr);
            benchmark::DoNotOptimize(path);
            if (path) {
                ++found;
                MemFree(path);
            }
        }
    }
    for (const auto& e : region.ends) {
        int32_t length = 0;
        CellPoint* path = region.cells->FindPath(e[0], e[1], e[2], e[3], &length, kCellBlocked, 4096, nullptr);
        const int32_t textbook = TextbookAStar(*region.cells, e[0], e[1], e[2], e[3]);
        if (path && textbook > 0) {
            ++both;
            costs += PathCost(path, length);
            textbookCosts += textbook;
        }
        MemFree(path);
    }
    state.counters["found"] = double(found) / double(state.iterations());
    state.counters["cost_ratio"] = textbookCosts ? double(costs) / double(textbookCosts) : 0.0;
    state.counters["both_found"] = double(both);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPaths);
}

void BM_TextbookAStar(benchmark::State& state)
{
    Region& region = RegionOf(int(state.range(0)));
    int64_t found = 0;
    for (auto _ : state)
        for (const auto& e : region.ends)
            found += TextbookAStar(*region.cells, e[0], e[1], e[2], e[3]) >= 0;
    state.counters["found"] = double(found) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kPaths);
}

} // namespace

BENCHMARK(BM_FindPath)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextbookAStar)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
