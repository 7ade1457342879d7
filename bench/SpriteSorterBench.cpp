// Depth sorting of one frame: `sortspr` over a crowd of figures standing on
// a field of tile objects, as the game frame runs it (every node initialised,
// filled and added, then sorted; drawing goes nowhere). "per_node" is the
// time of one frame divided by its nodes.
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct NodeShape {
    int32_t x, y, width, height; // screen rectangle
    int32_t a0, a1, y0, y1, z, h;  // sort box
};

// A third of the nodes are tile objects (64 x 48 pictures) on a grid over a
// 1024 x 768 view; the rest are figures (40 x 80) at random places between
// them, so a figure overlaps a few tiles and its neighbours.
std::vector<NodeShape> Crowd(int count)
{
    std::mt19937 random(1234);
    std::vector<NodeShape> nodes;
    const int tiles = count / 3;
    const int columns = 16;
    for (int i = 0; i < tiles; ++i) {
        const int column = i % columns, row = i / columns;
        const int x = column * 64 + (row % 2) * 32, y = row * 24;
        nodes.push_back({x, y, 64, 48, x + 2 * y, x + 2 * y + 64, y, y + 24, 0, 16});
    }
    std::uniform_int_distribution<int> px(0, 1024 - 40), py(0, 768 - 80);
    while (int(nodes.size()) < count) {
        const int x = px(random), y = py(random);
        const int footY = y + 70;
        nodes.push_back({x, y, 40, 80, x + 2 * footY, x + 2 * footY + 24, footY, footY + 12, 0, 70});
    }
    return nodes;
}

void BM_SortFrame(benchmark::State& state)
{
    g_ScreenWidth = 1024;
    g_ScreenHeight = 768;
    const int count = int(state.range(0));
    const std::vector<NodeShape> shapes = Crowd(count);
    std::vector<CSortSprite> nodes(shapes.size());
    CSpriteSorter sorter;
    // The first frame grows the sorter's arrays; later frames reuse them.
    auto frame = [&] {
        for (size_t i = 0; i < shapes.size(); ++i) {
            const NodeShape& shape = shapes[i];
            CSortSprite& node = nodes[i];
            node.Init();
            node.m_x = shape.x;
            node.m_y = shape.y;
            node.m_x0 = shape.x;
            node.m_y0 = shape.y;
            node.m_x1 = shape.x + shape.width;
            node.m_y1 = shape.y + shape.height;
            node.m_sortFlags = kSortOwnBox;
            node.m_ownA0 = shape.a0;
            node.m_ownA1 = shape.a1;
            node.m_ownY0 = shape.y0;
            node.m_ownY1 = shape.y1;
            node.m_ownZ = shape.z;
            node.m_ownH = shape.h;
            sorter.Add(&node);
        }
        sorter.sortspr();
    };
    frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.counters["per_node"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SortFrame)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
