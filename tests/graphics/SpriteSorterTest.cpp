// The sprite sorter: depth order, chains, growth, and the pick.
#include "graphics/SpriteSorter.h"

#include "RecordingRenderer.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "support/TestSupport.h"
#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

// A node's sort box: a and y are ranges, z is the lower height and h the extent above it. Tests
// fill it by position, so the order of the fields matters.
struct Box {
    int32_t a0, a1, y0, y1, z, h;
};
// A screen rectangle given by two corners. They may come in either order, because the sorter takes
// the smaller and larger value itself.
struct Rect {
    int32_t x0, y0, x1, y1;
};

// Gives each test a fresh sorter with a renderer that records its draws. The nodes live in a deque
// because the sorter and the tests keep pointers to them: adding at the end of a deque leaves
// earlier elements where they are, which a vector would not.
class SpriteSorterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The screen size enters the expected view centre later on: half of it, 320 and 240, is
        // added to the scroll position.
        g_ScreenWidth = 640;
        g_ScreenHeight = 480;
        g_SorterWorld = {};
    }
    void TearDown() override { g_SorterWorld = {}; }

    // A node with its own sort box and screen rectangle, not yet added.
    CSortSprite* Node(Rect rect, Box box)
    {
        CSortSprite& node = m_nodes.emplace_back();
        node.m_x0 = rect.x0;
        node.m_y0 = rect.y0;
        node.m_x1 = rect.x1;
        node.m_y1 = rect.y1;
        // With this flag the node is sorted by the box stored in it, so these tests need no cube
        // manager.
        node.m_sortFlags = kSortOwnBox;
        node.m_ownA0 = box.a0;
        node.m_ownA1 = box.a1;
        node.m_ownY0 = box.y0;
        node.m_ownY1 = box.y1;
        node.m_ownZ = box.z;
        node.m_ownH = box.h;
        return &node;
    }
    CSortSprite* Added(Rect rect, Box box)
    {
        CSortSprite* node = Node(rect, box);
        m_sorter.Add(node);
        return node;
    }

    RecordingRenderer m_renderer;
    CSpriteSorter m_sorter;
    std::deque<CSortSprite> m_nodes;
};

// ---- Order ----------------------------------------------------------------------

struct OrderCase {
    const char* name;
    // Adding order matters for nodes without an order between them: the one added first then ends
    // up further back.
    std::vector<std::pair<Rect, Box>> nodes; // in the order they are added
    // Depths grow towards the back in steps of 32, starting at 1 x 32 + 16 = 48 for the frontmost
    // node, so 48, 80 and 112 for three nodes.
    std::vector<int32_t> depths;             // each node's depth afterwards
};

TEST_F(SpriteSorterTest, OrdersOverlappingNodesBackToFront)
{
    const OrderCase cases[] = {
        // B is added first, so without the touching edge it would go back.
        {"touching edges count as overlap",
         {{{10, 0, 20, 10}, {0, 10, 10, 20, 0, 10}}, {{0, 0, 10, 10}, {0, 10, 0, 10, 0, 10}}},
         {48, 80}},
        {"rectangles apart are not ordered",
         {{{11, 0, 20, 10}, {0, 10, 10, 20, 0, 10}}, {{0, 0, 10, 10}, {0, 10, 0, 10, 0, 10}}},
         {80, 48}},
        // The second lies wholly above the first but behind it in y: y decides.
        {"disjoint y ranges ignore heights",
         {{{0, 0, 10, 10}, {0, 50, 10, 20, 0, 10}}, {{0, 0, 10, 10}, {0, 50, 0, 10, 100, 10}}},
         {48, 80}},
        {"upper box in front when its A1 exceeds the other's A0",
         {{{0, 0, 10, 10}, {0, 60, 0, 20, 100, 10}}, {{0, 0, 10, 10}, {0, 50, 0, 20, 0, 10}}},
         {48, 80}},
        {"upper box behind when its A1 does not exceed the other's A0",
         {{{0, 0, 10, 10}, {200, 250, 0, 20, 0, 10}}, {{0, 0, 10, 10}, {0, 50, 0, 20, 100, 10}}},
         {48, 80}},
        {"level boxes by A0",
         {{{0, 0, 10, 10}, {30, 60, 0, 20, 0, 10}}, {{0, 0, 10, 10}, {10, 60, 0, 20, 5, 10}}},
         {48, 80}},
        {"corners in any order",
         {{{20, 10, 10, 0}, {0, 10, 10, 20, 0, 10}}, {{10, 10, 0, 0}, {0, 10, 0, 10, 0, 10}}},
         {48, 80}},
        // Added front first: 3 x 32 + 16, 2 x 32 + 16, 1 x 32 + 16 back to front.
        {"three in a line",
         {{{0, 0, 30, 10}, {0, 10, 20, 30, 0, 10}},
          {{0, 0, 30, 10}, {0, 10, 10, 20, 0, 10}},
          {{0, 0, 30, 10}, {0, 10, 0, 10, 0, 10}}},
         {48, 80, 112}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CSortSprite*> added;
        for (const auto& [rect, box] : c.nodes)
            added.push_back(Added(rect, box));
        // Sorting also empties the sorter, as the Count() check below confirms, so each case
        // starts with its own nodes although m_sorter is shared.
        m_sorter.sortspr();
        for (size_t i = 0; i < added.size(); ++i)
            EXPECT_EQ(added[i]->m_depth, c.depths[i]) << "node " << i;
        EXPECT_EQ(m_sorter.Count(), 0);
    }
}

TEST_F(SpriteSorterTest, CompareSortEntriesRules)
{
    struct Case {
        TSortEntry l, r;
        int32_t expected;
    };
    // The result -1 places L behind R and 1 places it in front. The y ranges are tried first, then
    // the heights, then A0. One box is above another when its z is greater than the other's z + h:
    // 6 > 0 + 5 counts, 5 > 0 + 5 does not. Equal A0 gives 1, and would with the two swapped, so
    // such a pair has no order.
    const Case cases[] = {
        {{0, 10, 10, 20, 0, 5, 0}, {0, 10, 0, 10, 0, 5, 1}, 1},     // L.Y0 >= R.Y1
        {{0, 10, 0, 10, 0, 5, 0}, {0, 10, 10, 20, 0, 5, 1}, -1},    // R.Y0 >= L.Y1
        {{0, 10, 0, 20, 0, 5, 0}, {5, 15, 0, 20, 6, 5, 1}, -1},     // R above, L.A0 < R.A1
        {{20, 30, 0, 20, 0, 5, 0}, {5, 15, 0, 20, 6, 5, 1}, 1},     // R above, L.A0 >= R.A1
        {{5, 15, 0, 20, 6, 5, 0}, {0, 10, 0, 20, 0, 5, 1}, 1},      // L above, R.A0 < L.A1
        {{5, 15, 0, 20, 6, 5, 0}, {20, 30, 0, 20, 0, 5, 1}, -1},    // L above, R.A0 >= L.A1
        {{0, 10, 0, 20, 0, 5, 0}, {1, 10, 0, 20, 5, 5, 1}, -1},     // touching heights: A0
        {{1, 10, 0, 20, 0, 5, 0}, {1, 10, 0, 20, 0, 5, 1}, 1},      // equal A0
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareSortEntries(c.l, c.r), c.expected) << c.l.a0 << " " << c.r.a0;
}

TEST_F(SpriteSorterTest, FixedDepthNodeWithChainsLeavesTheList)
{
    CSortSprite* fixed = Node({0, 0, 10, 10}, {0, 10, 0, 10, 0, 10});
    fixed->m_sortFlags |= kSortFixedDepth;
    fixed->m_x = 1;
    // The attach calls return the newly attached node, so the chain can be extended from it.
    CSortSprite* behind = fixed->AttachChildBehind(Node({0, 0, 10, 10}, {}));
    behind->m_x = 2;
    // This node hangs from behind and not from fixed, yet it gets 29999: depths in a chain are
    // counted from the head, one up for nodes behind and one down for nodes in front.
    CSortSprite* front = behind->AttachChild(Node({0, 0, 10, 10}, {}));
    front->m_x = 3;
    m_sorter.Add(fixed);
    CSortSprite* other = Added({0, 0, 10, 10}, {0, 10, 20, 30, 0, 10});
    other->m_x = 4;
    m_sorter.sortspr();

    // The chain is handed over from back to front, and other, which the sorter ranks, comes after
    // it.
    EXPECT_EQ(m_renderer.Depths(), (std::vector<int32_t>{30001, 30000, 29999, 48}));
    EXPECT_EQ(fixed->m_depth, kFixedDepth);
    // The one node left is sorted alone: 1 x 32 + 16.
    EXPECT_EQ(other->m_depth, 48);
    // Both rectangles are the same, so a fixed node that had stayed in the list would be ordered
    // against other and could push it away from depth 48.
    EXPECT_EQ(other->m_predecessorCount, 0);
}

TEST_F(SpriteSorterTest, ChainedNodesTakeTheDepthsAroundTheirHead)
{
    // The m_x values serve as labels: the recorded draws are looked up by position, and m_y stays
    // 0.
    CSortSprite* head = Node({0, 0, 10, 10}, {});
    head->m_x = 100;
    CSortSprite* last = head;
    // The second node of each side takes over the depth of the one before it. That is why 65 and
    // 47 appear twice before the count moves on to 66 and 46.
    const int32_t behindFlags[3] = {0, kSortSameDepth, 0};
    for (int i = 0; i < 3; ++i) {
        last = last->AttachChildBehind(Node({0, 0, 10, 10}, {}));
        last->m_sortFlags |= behindFlags[i];
        last->m_x = 200 + i;
    }
    for (int i = 0; i < 3; ++i) {
        last = last->AttachChild(Node({0, 0, 10, 10}, {}));
        last->m_sortFlags |= behindFlags[i];
        last->m_x = 300 + i;
    }
    m_sorter.Add(head);
    m_sorter.sortspr();

    // One node: counter 1, so behind (1 + 1) x 32 + 1, the same, + 2; in front 48 - 1, the same, - 2.
    EXPECT_EQ(m_renderer.DepthAt(200, 0), 65);
    EXPECT_EQ(m_renderer.DepthAt(201, 0), 65);
    EXPECT_EQ(m_renderer.DepthAt(202, 0), 66);
    EXPECT_EQ(m_renderer.DepthAt(100, 0), 48);
    EXPECT_EQ(m_renderer.DepthAt(300, 0), 47);
    EXPECT_EQ(m_renderer.DepthAt(301, 0), 47);
    EXPECT_EQ(m_renderer.DepthAt(302, 0), 46);
}

TEST_F(SpriteSorterTest, HiddenNodesDrawNothingButKeepTheirDepth)
{
    // Its y range 0..10 lies behind the other's 10..20, so it ranks second and gets 2 x 32 + 16 =
    // 80, as if it were drawn.
    CSortSprite* hidden = Added({0, 0, 10, 10}, {0, 10, 0, 10, 0, 10});
    hidden->m_sortFlags |= kSortHidden;
    Added({0, 0, 10, 10}, {0, 10, 10, 20, 0, 10});
    m_sorter.sortspr();
    EXPECT_EQ(m_renderer.draws.size(), 1u);
    EXPECT_EQ(hidden->m_depth, 80);
}

TEST_F(SpriteSorterTest, AddingPastTheCapacityGrowsEveryArrayBy64)
{
    EXPECT_EQ(m_sorter.Capacity(), 256);
    // A chain back to front in y, added front first: every node lists the
    // one behind it.
    std::vector<CSortSprite*> nodes;
    auto addChainNode = [&] {
        const int32_t i = int32_t(nodes.size());
        // Node i covers x from 5i to 5i + 5 and touches node i + 1 at one edge; node i + 2 starts
        // at 5i + 10 and is out of reach. Each step lowers y by 10, which puts every new node
        // directly behind the one before it.
        nodes.push_back(Added({5 * i, 0, 5 * i + 5, 10}, {0, 10, -10 * i, -10 * i + 10, 0, 10}));
    };
    for (int i = 0; i < 256; ++i)
        addChainNode();
    EXPECT_EQ(m_sorter.Capacity(), 256);
    // The 257th node is the first that doesn't fit into 256, so capacity goes to 256 + 64 = 320.
    // The loop below brings the count to 321 and forces the next step to 384.
    addChainNode();
    EXPECT_EQ(m_sorter.Capacity(), 320);
    for (int i = 257; i < 321; ++i)
        addChainNode();
    EXPECT_EQ(m_sorter.Capacity(), 384);

    m_sorter.sortspr();
    // The moved list table still holds each node's own list.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        ASSERT_EQ(nodes[i]->m_predecessorCount, 1) << i;
        // List entries are indexes in adding order. They can still be read after sortspr() has
        // emptied the sorter.
        EXPECT_EQ(m_sorter.PredecessorList(nodes[i])[0], int32_t(i + 1));
        EXPECT_EQ(nodes[i]->m_depth, 32 * int32_t(i + 1) + 16) << i;
    }
    // Distinct addresses show that growing did not leave two nodes sharing one list.
    EXPECT_NE(m_sorter.PredecessorList(nodes[0]), m_sorter.PredecessorList(nodes[1]));
}

TEST_F(SpriteSorterTest, ListsTakeRoomByOverlapsNotBySquaredNodes)
{
    // 2,000 nodes in a chain, each overlapping the next: the sorter's own
    // tables grow with the nodes (a table of capacity × capacity lists
    // would keep 16 MB).
    MemTrackingOn();
    // Taken before the sorter exists, so that memory held from earlier does not count and the
    // sorter's first tables do.
    const int32_t before = MemGetTrackedBytes();
    int32_t grown = 0;
    {
        CSpriteSorter sorter;
        std::vector<CSortSprite*> nodes;
        for (int32_t i = 0; i < 2000; ++i) {
            nodes.push_back(Node({5 * i, 0, 5 * i + 5, 10}, {0, 10, -10 * i, -10 * i + 10, 0, 10}));
            sorter.Add(nodes.back());
        }
        sorter.sortspr();
        // Read inside the block, while the sorter still holds its tables; after the closing brace
        // they would already be released.
        grown = MemGetTrackedBytes() - before;
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
            ASSERT_EQ(nodes[i]->m_predecessorCount, 1) << i;
            ASSERT_EQ(sorter.PredecessorList(nodes[i])[0], int32_t(i + 1)) << i;
        }
    }
    MemTrackingOff();
    EXPECT_LT(grown, 1 << 20);
}

TEST_F(SpriteSorterTest, MoreThan1023NodesAreSortedAfterOneWarning)
{
    constexpr int32_t kNodes = 1100;
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        std::vector<CSortSprite*> nodes;
        // Back to front in y, each overlapping its neighbours; added in a
        // shuffled order.
        for (int32_t i = 0; i < kNodes; ++i) {
            // 7 and 1100 have no common factor, so i * 7 modulo 1100 visits each place exactly
            // once: i = 157 gives 1099 and i = 158 wraps round to 6.
            const int32_t k = (i * 7) % kNodes;
            nodes.push_back(Added({k * 5, 0, k * 5 + 5, 10}, {0, 10, -10 * k, -10 * k + 10, 0, 10}));
        }
        m_sorter.sortspr();
        std::vector<int32_t> depthByPlace(kNodes);
        // Undoes the shuffle by filing each depth under its place k. A higher k means a lower y,
        // so it lies further back and needs a larger depth.
        for (int32_t i = 0; i < kNodes; ++i)
            depthByPlace[size_t((i * 7) % kNodes)] = nodes[size_t(i)]->m_depth;
        for (int32_t k = 0; k + 1 < kNodes; ++k)
            ASSERT_LT(depthByPlace[size_t(k)], depthByPlace[size_t(k + 1)]) << k;
        // Checked in both frames: the second one exceeds the limit again, and the number of boxes
        // shown must still be 1.
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_NE(Boxes().shown[0].text.find("Subplane overflow in sortspr()"), std::string::npos);
    }
}

TEST_F(SpriteSorterTest, EmptyFrameDrawsAndPicksNothing)
{
    // Values left as if from an earlier frame. Sorting with no nodes must still clear them, or a
    // caller would go on seeing a hit that is gone.
    m_sorter.m_nearestHostileAgent = 5;
    m_sorter.m_hitCount = 3;
    m_sorter.sortspr();
    EXPECT_TRUE(m_renderer.draws.empty());
    EXPECT_EQ(m_sorter.m_hitCount, 0);
    EXPECT_EQ(m_sorter.m_nearestHostileAgent, -1);
}

// ---- Cubes and what goes to the renderer -------------------------------------------

TEST_F(SpriteSorterTest, CubesGiveTheBoxAndTheDrawFlags)
{
    // Lists in memory only: nothing is read from files.
    CCubeManager cubes("collide", 4, nullptr, 0xF, 0);
    g_CubeManager = &cubes;
    InstallSorterCubes();
    // Both cubes use this one shape, so their boxes differ by position alone: y = 50 for back and
    // y = 60 for front.
    TCubeRecord shape{};
    shape.length = 40;
    shape.extent = 10;
    shape.width = 20;
    cubes.AppendListCube(shape, 0);
    // Cube 0 lies behind cube 1 in y.
    const int32_t back = cubes.AddCube(0, 0);
    const int32_t front = cubes.AddCube(0, 0);
    cubes.Cube(back).wallKind = 0x21;
    cubes.Cube(back).x = 100;
    cubes.Cube(back).y = 50;
    cubes.Cube(front).wallKind = 0x300;
    cubes.Cube(front).x = 100;
    cubes.Cube(front).y = 60;
    TCubeRecord record{};
    record.wallKind = 0x55;
    // The record goes in twice so that index 1 exists in list 3, which is the index node c asks
    // for.
    cubes.AddCubeListRecord(record, 3);
    cubes.AddCubeListRecord(record, 3);

    CSortSprite& a = m_nodes.emplace_back();
    a.m_x0 = 0;
    a.m_x1 = a.m_y1 = 10;
    // a is added first but stands for the front cube. Without the order taken from the cubes, the
    // first one added would go to the back.
    a.m_cubeIndex = uint32_t(front);
    a.m_sortFlags = kSortDrawFlag4;
    CSortSprite& b = m_nodes.emplace_back();
    b.m_x0 = 0;
    b.m_x1 = b.m_y1 = 10;
    b.m_cubeIndex = uint32_t(back);
    CSortSprite& c = m_nodes.emplace_back();
    // Its x range 100..110 is clear of the other two, so c is not ordered against them.
    c.m_x0 = 100;
    c.m_x1 = c.m_y1 = 110;
    c.m_cubeIndex = 1;
    c.m_listNumber = 3;
    // Makes m_cubeIndex count within list 3. Index 1 among the ordinary cubes has the wall kind
    // 0x300, so the 0x55 expected below shows which of the two was read.
    c.m_sortFlags = kSortListCube;
    m_sorter.Add(&a);
    m_sorter.Add(&b);
    m_sorter.Add(&c);
    m_sorter.sortspr();
    // The manager is a local object, so the global pointer is cleared before the first ASSERT that
    // could leave the test early.
    g_CubeManager = nullptr;

    EXPECT_GT(b.m_depth, a.m_depth);
    ASSERT_EQ(m_renderer.draws.size(), 3u);
    EXPECT_EQ(m_renderer.draws[0].drawFlags, 0x21);      // b
    EXPECT_EQ(m_renderer.draws[1].drawFlags, 0x300 + 4); // a, with kSortDrawFlag4
    EXPECT_EQ(m_renderer.draws[2].drawFlags, 0x55);      // c, from list 3
}

TEST_F(SpriteSorterTest, RendererGetsTheNodeAndWorldPointsFromTheViewCentre)
{
    std::vector<uint16_t> pixels(4, 0x1234);
    TSprite* own = CreateSprite16(pixels.data(), 2, 2);
    CBoxedSortSprite node;
    node.m_x0 = 0;
    node.m_x1 = node.m_y1 = 4;
    node.m_x = 7;
    node.m_y = 8;
    node.m_sortFlags = kSortOwnBox | kSortPassFlag20;
    // The low 16 bits are 0xFFFF, which widened with their sign make -1, the drawFlags value
    // expected below.
    node.m_ownDrawFlags = 0x1FFFF; // low 16 bits, widened with their sign
    node.m_effectFlags = kEffectMirrored;
    node.m_renderValue1 = 11;
    node.m_renderValue2 = 12;
    node.m_renderValue3 = 13;
    node.m_renderValue4 = 14;
    node.m_cacheId = 99;
    node.m_opacity = 200;
    node.m_world1[0] = 1;
    node.m_world2[2] = 2;
    node.m_world3[1] = 3;
    node.m_world4[0] = 4;
    m_sorter.m_scrollX = 100;
    m_sorter.m_scrollY = 200;
    m_sorter.Add(&node);
    m_sorter.sortspr();

    // Map point (100 + 320, 200 + 240) at height 0 in world coordinates.
    const int32_t cx = 420 - (65536 - 440), cy = 0, cz = 2 * (65536 - 440);
    EXPECT_EQ(m_sorter.ViewCentre()[0], cx);
    EXPECT_EQ(m_sorter.ViewCentre()[2], cz);
    ASSERT_EQ(m_renderer.draws.size(), 1u);
    const SortedDraw& draw = m_renderer.draws[0];
    EXPECT_EQ(draw.sprite, nullptr);
    EXPECT_EQ(draw.x, 7);
    EXPECT_EQ(draw.y, 8);
    EXPECT_EQ(draw.drawFlags, -1);
    EXPECT_EQ(draw.effectFlags, kEffectMirrored);
    EXPECT_EQ(draw.value3, 13);
    EXPECT_EQ(draw.value2, 12);
    EXPECT_EQ(draw.value1, 11);
    EXPECT_EQ(draw.cacheId, 99);
    EXPECT_EQ(draw.value4, 14);
    EXPECT_EQ(draw.world1[0], 1 - cx);
    EXPECT_EQ(draw.world1[1], -cy);
    EXPECT_EQ(draw.world2[2], 2 - cz);
    // Without a sprite of its own the node passes its kSortPassFlag20 bit in this field; once it
    // has one, the value is 1.
    EXPECT_EQ(draw.ownSprite, kSortPassFlag20);
    EXPECT_EQ(draw.opacity, 200);
    EXPECT_EQ(draw.zero1, 0);
    EXPECT_EQ(draw.zero2, 0);
    ASSERT_EQ(m_renderer.boxes.size(), 1u);
    // The box was handed over when one draw had been recorded, so it follows the draw of its own
    // node.
    EXPECT_EQ(m_renderer.boxAfterDraw[0], 1u);
    // The two corners are m_world3 and m_world4, each less the centre: (0, 3, 0) and (4, 0, 0)
    // before the subtraction.
    EXPECT_EQ(m_renderer.boxes[0], (std::vector<int32_t>{-cx, 3 - cy, -cz, 4 - cx, -cy, -cz}));

    // With its own sprite the node says so; hidden, it hands over no box.
    // (Owners initialise their nodes every frame; here only the marks.)
    auto again = [&node] { node.m_done = node.m_visiting = node.m_predecessorCount = 0; };
    again();
    node.m_ownSprite = own;
    m_sorter.Add(&node);
    m_sorter.sortspr();
    EXPECT_EQ(m_renderer.draws[1].sprite, own);
    EXPECT_EQ(m_renderer.draws[1].ownSprite, 1);
    node.m_sortFlags |= kSortHidden;
    again();
    m_sorter.Add(&node);
    m_sorter.sortspr();
    // Still two after the third sort: the hidden node added neither a draw nor a box.
    EXPECT_EQ(m_renderer.draws.size(), 2u);
    EXPECT_EQ(m_renderer.boxes.size(), 2u);
    // The node holds a plain pointer to this sprite, so it is freed only after the last sort.
    FreeSprite(&own);
}

TEST_F(SpriteSorterTest, AddWorksOutTheRectangleFromTheImageBox)
{
    TImageRecord image{};
    // The box holds offsets from the node's position: 100 - 5 = 95 and 200 - 6 = 194 for one
    // corner, 100 + 30 = 130 and 200 + 40 = 240 for the other.
    image.box[0] = -5;
    image.box[1] = -6;
    image.box[2] = 30;
    image.box[3] = 40;
    CSortSprite node;
    node.m_image = &image;
    node.m_x = 100;
    node.m_y = 200;
    EXPECT_EQ(m_sorter.Add(&node), 1);
    EXPECT_EQ(node.m_x0, 95);
    EXPECT_EQ(node.m_y0, 194);
    EXPECT_EQ(node.m_x1, 130);
    EXPECT_EQ(node.m_y1, 240);
    // A node whose m_x0 is already set keeps its rectangle. m_x1 stays 0, where working it out
    // from the image would have given 30.
    CSortSprite given;
    given.m_image = &image;
    given.m_x0 = 1;
    m_sorter.Add(&given);
    EXPECT_EQ(given.m_x0, 1);
    EXPECT_EQ(given.m_x1, 0);
}

// ---- Pick -------------------------------------------------------------------------

// A 16 x 16 picture whose left half is transparent.
class PickTest : public SpriteSorterTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it clears g_SorterWorld and would otherwise wipe the two
        // callbacks set at the end of this method.
        SpriteSorterTest::SetUp();
        std::vector<uint16_t> pixels(16 * 16, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 8; x < 16; ++x)
                pixels[size_t(y * 16 + x)] = 0xFFFF;
        m_sprite = CreateSprite16(pixels.data(), 16, 16);
        Image(m_small, 16, 16);
        Image(m_large, 40, 40);
        g_AgentManager = &m_agents;
        g_AlignmentManager = &m_alignments;
        // The pick reads the agents and their hostility, as the game's wiring
        // has it.
        g_SorterWorld.agent = ReadPickAgent;
        g_SorterWorld.isHostile = AlignmentsHostile;
    }
    void TearDown() override
    {
        g_AgentManager = nullptr;
        g_AlignmentManager = nullptr;
        FreeSprite(&m_sprite);
        SpriteSorterTest::TearDown();
    }
    // Both records share one 16 x 16 picture. The width and height passed in change just the box,
    // so m_large has a 40 x 40 rectangle around the same pixels.
    void Image(TImageRecord& image, int32_t width, int32_t height)
    {
        image = {};
        image.width = 16;
        image.height = 16;
        image.data = m_sprite;
        image.flags = 1;
        image.box[2] = width;
        image.box[3] = height;
    }
    CSortSprite* Pickable(TImageRecord& image, int32_t x, int32_t y, int16_t id, int16_t kind)
    {
        CSortSprite& node = m_nodes.emplace_back();
        node.m_image = &image;
        node.m_x = x;
        node.m_y = y;
        node.m_pickId = id;
        node.m_pickKind = kind;
        node.m_sortFlags = kSortOwnBox;
        // The node is added at once, so tests set its opacity and effect flags afterwards, up to
        // the call of sortspr() that reads them.
        m_sorter.Add(&node);
        return &node;
    }
    void PickAt(int32_t x, int32_t y)
    {
        // The order is x, x, y, y, unlike Rect, and the area is a single pixel.
        m_sorter.m_pickRect[0] = x;
        m_sorter.m_pickRect[1] = x + 1;
        m_sorter.m_pickRect[2] = y;
        m_sorter.m_pickRect[3] = y + 1;
    }
    int32_t Agent(int32_t alignment, uint32_t flags = 0, uint32_t flags2 = 0)
    {
        auto agent = std::make_unique<CAgent>();
        agent->m_alignment = alignment;
        agent->StateFlags = flags;
        agent->ExtraFlags = flags2;
        // Hands the agent to the manager and returns its index, which the tests use as the pick
        // id.
        return m_agents.AddAgent(std::move(agent));
    }

    TSprite* m_sprite = nullptr;
    TImageRecord m_small{}, m_large{};
    CAgentManager m_agents;
    CAlignmentManager m_alignments;
};

TEST_F(PickTest, HitQualities)
{
    struct Case {
        const char* name;
        int32_t pickX, pickY;
        bool large, mirrored, withPickSprite, carrying, editor;
        int16_t kind;
        int32_t quality; // 0: no hit
    };
    // Quality falls from 3 for an opaque pixel to 2 for a spot inside the rectangle and 1 for a
    // near miss with a pick sprite. The picture is opaque from x = 8, so x = 3 misses; mirrored it
    // reads column 15 - 3 = 12 and hits.
    const Case cases[] = {
        {"opaque pixel", 12, 5, false, false, false, false, false, kPickObject, 3},
        {"transparent pixel", 3, 5, false, false, false, false, false, kPickObject, 2},
        {"mirrored: the left half is opaque", 3, 5, false, true, false, false, false, kPickObject, 3},
        {"large object on a transparent pixel", 3, 5, true, false, false, false, false, kPickObject, 0},
        {"... unless the mouse carries an object", 3, 5, true, false, false, true, false, kPickObject, 2},
        {"large agent on a transparent pixel", 3, 5, true, false, false, false, false, kPickAgent, 2},
        {"large object on an opaque pixel", 12, 5, true, false, false, false, false, kPickObject, 3},
        {"pick sprite missing the picture", 3, 5, false, false, true, false, false, kPickObject, 1},
        {"... not in the editor", 3, 5, false, false, true, false, true, kPickObject, 0},
        {"... nor for a large node", 3, 5, true, false, true, false, false, kPickObject, 0},
        {"pick sprite touching the picture", 12, 5, false, false, true, false, false, kPickObject, 3},
        {"outside the rectangle", 40, 5, false, false, false, false, false, kPickObject, 0},
    };
    // A 2 x 2 pick sprite.
    std::vector<uint16_t> pickPixels(4, 0xFFFF);
    TSprite* pickSprite = CreateSprite16(pickPixels.data(), 2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new node. The sort in the previous case emptied the sorter, so this is
        // the only node the pick can find.
        CSortSprite* node = Pickable(c.large ? m_large : m_small, 0, 0, 7, c.kind);
        if (c.mirrored)
            node->m_effectFlags = kEffectMirrored;
        PickAt(c.pickX, c.pickY);
        m_sorter.m_pickSprite = c.withPickSprite ? pickSprite : nullptr;
        m_sorter.m_mouseCarriesObject = c.carrying;
        m_sorter.m_editorRunning = c.editor;
        m_sorter.sortspr();
        if (c.quality == 0) {
            EXPECT_EQ(m_sorter.m_hitCount, 0);
        } else {
            ASSERT_EQ(m_sorter.m_hitCount, 1);
            EXPECT_EQ(m_sorter.m_hits[0].pickId, 7);
            EXPECT_EQ(m_sorter.m_hits[0].pickKind, c.kind);
            EXPECT_EQ(m_sorter.m_hits[0].quality, c.quality);
        }
    }
    FreeSprite(&pickSprite);
}

TEST_F(PickTest, LastAddedComesFirstAndOnly32AreKept)
{
    for (int16_t i = 0; i < 33; ++i)
        Pickable(m_small, 0, 0, i, kPickObject);
    // Added last, so it would take the first place if it counted. With opacity 0 it must neither
    // appear nor use up one of the 32 places.
    CSortSprite* invisible = Pickable(m_small, 0, 0, 99, kPickObject);
    invisible->m_opacity = 0;
    PickAt(12, 5);
    m_sorter.sortspr();
    ASSERT_EQ(m_sorter.m_hitCount, 32);
    // The ids run from 0 to 32, which is one more than fits. Counting down from the last added,
    // the list ends at id 1, and id 0 is the one dropped.
    EXPECT_EQ(m_sorter.m_hits[0].pickId, 32);
    EXPECT_EQ(m_sorter.m_hits[31].pickId, 1);
}

TEST_F(PickTest, NearestHostileAgent)
{
    // Alignment B is hostile to the leader's alignment A.
    const CAlignment* a = m_alignments.NewAlignment("A");
    const CAlignment* b = m_alignments.NewAlignment("B");
    const int32_t c = m_alignments.NewAlignment("C")->Id;
    m_alignments.SetRelation(a, b, 10);
    Agent(a->Id, SF_PartyMember);                   // 0: the leader
    const int32_t far = Agent(b->Id);               // 1
    const int32_t near = Agent(b->Id);              // 2
    const int32_t friendly = Agent(c);              // 3
    // This agent and the next three are of the hostile alignment too, so it is their flags alone
    // that keep them from being chosen.
    const int32_t member = Agent(b->Id, SF_PartyMember);
    const int32_t dead = Agent(b->Id, SF_Dead);
    const int32_t dying = Agent(b->Id, SF_Dying);
    const int32_t spared = Agent(b->Id, 0, 0x100);
    // Reference points at x0 + 8, y0 + 8; the pick point is (0, 0).
    Pickable(m_small, 300, 0, int16_t(far), kPickAgent);
    Pickable(m_small, 100, 0, int16_t(near), kPickAgent);
    // These stand at x = 10, nearer than both far and near. If one of them were not passed over,
    // it would win and the test would fail.
    for (int32_t agent : {friendly, member, dead, dying, spared})
        Pickable(m_small, 10, 0, int16_t(agent), kPickAgent);
    Pickable(m_small, 10, 0, 40, kPickAgent);                   // no such agent
    Pickable(m_small, 10, 0, int16_t(far), kPickAgent | kPickObject); // an object too
    CSortSprite* faded = Pickable(m_small, 10, 0, int16_t(far), kPickAgent);
    faded->m_opacity = 0;
    PickAt(0, 0);
    m_sorter.sortspr();
    // Measured from the pick point, near is about 108 away and far about 308, so the nearer one
    // wins although it was added later.
    EXPECT_EQ(m_sorter.m_nearestHostileAgent, near);

    // Beyond the distance 0xFFFF nobody is nearest.
    Pickable(m_small, 70000, 0, int16_t(near), kPickAgent);
    // The first sort emptied the list, leaving the one node at x = 70000. Its distance is above
    // 65535, and the earlier answer must not survive.
    m_sorter.sortspr();
    EXPECT_EQ(m_sorter.m_nearestHostileAgent, -1);
}

TEST_F(PickTest, AgentRectangleGrowsBy16)
{
    Pickable(m_small, 0, 0, 3, kPickAgent);
    Pickable(m_small, 0, 0, 4, kPickObject);
    // An agent's rectangle from 0 to 16 starts at -16 once it has grown, so this point just
    // touches it. The object at the same place keeps its own size and is missed.
    PickAt(-16, -16);
    m_sorter.sortspr();
    ASSERT_EQ(m_sorter.m_hitCount, 1);
    EXPECT_EQ(m_sorter.m_hits[0].pickId, 3);
    EXPECT_EQ(m_sorter.m_hits[0].quality, 2);
}

TEST(OctagonalDistance, ApproximatesTheEuclideanLength)
{
    EXPECT_EQ(OctagonalDistance(0, 0), 0u);
    EXPECT_EQ(OctagonalDistance(128, 0), 128u + 4 + 1);
    EXPECT_EQ(OctagonalDistance(0, 128), 133u);
    // The terms add up to 184, against a true length of about 181 for (128, 128). Along an axis
    // the result is 133 for 128, so callers get an estimate slightly above the real distance.
    EXPECT_EQ(OctagonalDistance(128, 128), 133u + 32 + 16 + 2 + 1);
}

} // namespace

namespace {

// The lists of the plain walk: every node i, every other node e, in list order.
std::vector<std::vector<int32_t>> PairwiseLists(const std::vector<CSortSprite*>& nodes)
{
    auto entry = [&](size_t i) {
        const CSortSprite* n = nodes[i];
        return TSortEntry{n->m_ownA0, n->m_ownA1, n->m_ownY0, n->m_ownY1, n->m_ownZ, n->m_ownH, int32_t(i)};
    };
    // Mirrors the sorter's rule for rectangles: corners may be swapped, hence the min and max, and
    // touching edges count, hence <=.
    auto overlap = [&](size_t a, size_t b) {
        const CSortSprite* p = nodes[a];
        const CSortSprite* q = nodes[b];
        return std::min(p->m_x0, p->m_x1) <= std::max(q->m_x0, q->m_x1) &&
               std::min(q->m_x0, q->m_x1) <= std::max(p->m_x0, p->m_x1) &&
               std::min(p->m_y0, p->m_y1) <= std::max(q->m_y0, q->m_y1) &&
               std::min(q->m_y0, q->m_y1) <= std::max(p->m_y0, p->m_y1);
    };
    std::vector<std::vector<int32_t>> lists(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t e = 0; e < nodes.size(); ++e) {
            // Keeps e only if it overlaps i and compares as behind it. Pairs with no order, such
            // as level boxes with equal A0, drop out here for both nodes.
            if (e == i || !overlap(i, e) || CompareSortEntries(entry(e), entry(i)) != -1)
                continue;
            // If each compares as behind the other, e is listed only when its a1 or y1 is the
            // smaller one, which settles the contradiction.
            if (CompareSortEntries(entry(i), entry(e)) != -1 || entry(e).a1 < entry(i).a1 || entry(e).y1 < entry(i).y1)
                lists[i].push_back(int32_t(e));
        }
    return lists;
}

} // namespace

TEST_F(SpriteSorterTest, PredecessorListsAreThoseOfThePairwiseWalk)
{
    // A crowd of boxes over a field, many of them overlapping, some with
    // corners given in reverse and some cycles among their boxes.
    SeedRand(7);
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<CSortSprite*> nodes;
        for (int i = 0; i < 200; ++i) {
            // Sizes of at least 8 on a field of about 600 x 440 make 200 rectangles overlap often,
            // so the lists are long enough to be worth comparing.
            const int32_t x = Rand() % 600, y = Rand() % 440, w = 8 + Rand() % 60, h = 8 + Rand() % 80;
            const int32_t a0 = Rand() % 500, y0 = Rand() % 300;
            Rect rect = Rand() % 4 ? Rect{x, y, x + w, y + h} : Rect{x + w, y + h, x, y};
            // The y range is at least 1 long, while the a range and the height may be zero, which
            // brings such flat boxes into the comparison.
            nodes.push_back(Added(rect, {a0, a0 + Rand() % 100, y0, y0 + 1 + Rand() % 60, Rand() % 50, Rand() % 50}));
        }
        const auto expected = PairwiseLists(nodes);
        m_sorter.sortspr();
        for (size_t i = 0; i < nodes.size(); ++i) {
            const int32_t* list = m_sorter.PredecessorList(nodes[i]);
            // The order within a list matters too: indexes must come in ascending order, as the
            // pairwise walk finds them.
            ASSERT_EQ(std::vector<int32_t>(list, list + expected[i].size()), expected[i]) << i;
        }
    }
}
