// The eagle eye's fog: lifted over the cast phase, held through the execute
// phase, closed over the after phase and then exactly as it was; put back
// too when the visual goes mid-way; and saved and loaded with its cells.
#include "core/SaveStream.h"
#include "graphics/DrawCommands.h"
#include "graphics/ShroudMap.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/EagleEyeSpell.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// A renderer whose shroud grid is a plain buffer.
class FogGridRenderer : public NullRenderer {
public:
    // The spell writes straight into this memory, so the tests can compare the whole grid with a
    // copy.
    uint8_t* ShroudGrid() override { return grid.data(); }
    std::vector<uint8_t> grid = std::vector<uint8_t>(size_t(kShroudGridSize), 15);
};

// At 64 units to a cell this is column 156 and row 625, the middle cell of the circle.
constexpr int32_t kEyeX = 10000, kEyeY = 40000;

// Gives each test a visual instance of 4 + 20 + 10 + 4 = 38 frames with one target, over a fog
// grid at level 15. The renderer global is swapped for the test's own and put back afterwards.
class EagleEyeTest : public ::testing::Test {
protected:
    EagleEyeTest() : m_previous(g_VorskedRenderer)
    {
        g_VorskedRenderer = &m_renderer;
        m_instance.cast = 4;
        m_instance.connect = 20;
        m_instance.execute = 10;
        m_instance.after = 4;
        m_instance.targets.resize(1);
        int32_t x = kEyeX, y = kEyeY, z = 0;
        MapToWorld(x, y, z);
        m_instance.targets[0].x = x;
        m_instance.targets[0].y = y;
        m_instance.targets[0].z = z;
        // One explored cell and one held cell inside the circle.
        m_renderer.grid[size_t(Cell(0, 1))] = 0;
        // The level shares its byte with other bits, so this cell shows whether changing the level
        // leaves them alone.
        m_renderer.grid[size_t(Cell(2, 0))] = 15 | kShroudHeld;
        // Copied after the two special cells are set, so restoring means getting these back too,
        // not a uniform 15.
        m_before = m_renderer.grid;
    }
    // A visual made in a test body is destroyed before this runs, so its destructor still finds
    // the test's renderer when it puts the fog back.
    ~EagleEyeTest() override { g_VorskedRenderer = m_previous; }
    // Rows follow one another in the grid, so one step in y moves the index by a whole row of
    // kShroudColumns.
    static int32_t Cell(int32_t dx, int32_t dy) { return kEyeX / 64 + dx + (kEyeY / 64 + dy) * kShroudColumns; }
    uint8_t Level(int32_t dx, int32_t dy) const { return m_renderer.grid[size_t(Cell(dx, dy))] & kShroudLevel; }

    VorskedRenderer* m_previous;
    FogGridRenderer m_renderer;
    std::vector<uint8_t> m_before;
    CSpellInstance m_instance;
};

TEST_F(EagleEyeTest, TheFogLiftsEvenlyHoldsThroughTheExecutePhaseClosesAndIsRestoredExactly)
{
    CEagleEyeSpell eye(false);
    eye.instance = &m_instance;
    eye.Tick();
    ASSERT_TRUE(eye.HasCells());
    EXPECT_EQ(eye.cells.size(), 1793u) << "the cells within 24 of the middle one";
    EXPECT_EQ(eye.startFrame, 0);
    // Frame 0 of a 4-frame cast: s = 1/4, work value int((0.75 + 0.25 x 0.25) x 16) = 13.
    EXPECT_EQ(Level(0, 0), 13);
    EXPECT_EQ(Level(0, 1), 0) << "an explored cell stays clear";
    EXPECT_EQ(Level(30, 0), 15) << "outside the circle";
    // The fourth cast frame reaches s = 1, and int((0 + 0.25 x 1) x 16) = 4.
    for (int32_t f = 1; f < 4; ++f)
        eye.Tick();
    EXPECT_EQ(Level(0, 0), 4) << "work value 4 at full strength without the hardware flag";
    EXPECT_EQ(Level(2, 0), 4);
    EXPECT_TRUE(m_renderer.grid[size_t(Cell(2, 0))] & kShroudHeld) << "the other bits stay";
    // The after phase begins at frame 4 + 10 = 14, but its first frame still has s = 4/4, so the
    // level holds through 14.
    for (int32_t f = 4; f <= 14; ++f)
        eye.Tick();
    EXPECT_EQ(Level(0, 0), 4) << "the execute phase keeps the last cast frame's values";
    // Frame 15 of a phase that ends at 18: s = (18 - 15) / 4, and int((0.25 + 0.25 x 0.75) x 16) =
    // 7.
    eye.Tick();
    EXPECT_EQ(Level(0, 0), 7) << "closing over the after phase: s = 3/4";
    for (int32_t f = 16; f < 18; ++f)
        eye.Tick();
    EXPECT_NE(m_renderer.grid, m_before);
    // Frame 18 is the first past the after phase. The saved bytes are written back here; at s =
    // 1/4 in the frame before, the level was still 13.
    eye.Tick();
    EXPECT_EQ(m_renderer.grid, m_before) << "the fog exactly as it was when the after phase ends";
    // The visual runs on through the connect phase the fog does not use.
    int32_t frames = 19;
    // Nineteen frames have run, 18 more return 0, and the 38th call ends the visual, matching the
    // sum of all four phases. The limit of 100 keeps a visual that never ends from hanging the
    // test.
    while (eye.Tick() == 0 && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 37);
    EXPECT_EQ(m_renderer.grid, m_before);
}

TEST_F(EagleEyeTest, AnEagleEyeDestroyedMidWayPutsTheFogBack)
{
    {
        // The inner block destroys the visual at frame 5, in the execute phase, before the grid is
        // compared.
        CEagleEyeSpell eye(false);
        eye.instance = &m_instance;
        for (int32_t f = 0; f < 6; ++f)
            eye.Tick();
        EXPECT_EQ(Level(0, 0), 4);
    }
    EXPECT_EQ(m_renderer.grid, m_before);
}

TEST_F(EagleEyeTest, TheRingGrowsForThirtyThreeFramesFromTheTakingOfTheCells)
{
    CEagleEyeSpell eye(false);
    eye.instance = &m_instance;
    std::vector<int32_t> quads;
    // Counts the quads, which is what the ring is drawn with; the other calls are accepted and
    // dropped.
    struct Counter : CScriptDrawTarget {
        int32_t* count;
        explicit Counter(int32_t* c) : count(c) {}
        void DrawEffect(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t) override {}
        void Defer(int32_t, TScriptDeferred, const void*) override {}
        void GlowLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
        void GlowSquare(int32_t, int32_t, int32_t, int32_t, int32_t, float, float) override {}
        void GlowQuad(const TQuadRecord&) override { ++*count; }
        void EmitLight(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
        void EmitColouredLight(int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float) override {}
    };
    int32_t count = 0;
    Counter counter(&count);
    g_ScriptRuntime.SetDrawTarget(&counter);
    eye.Draw();
    EXPECT_EQ(count, 0) << "no ring before the cells are taken";
    // Forty frames run past the ring's end: the counter reads 1 to 32 on the first 32 draws, each
    // of 32 quads, and the remaining 8 draw none.
    for (int32_t f = 0; f < 40; ++f) {
        count = 0;
        eye.Tick();
        eye.Draw();
        quads.push_back(count);
    }
    // The runtime would otherwise keep a pointer to a counter that ends with this test.
    g_ScriptRuntime.SetDrawTarget(nullptr);
    // The cells are taken at frame 0; the counter is 1 at the first draw.
    for (size_t f = 0; f < quads.size(); ++f)
        EXPECT_EQ(quads[f], f < 32 ? 32 : 0) << f;
}

TEST_F(EagleEyeTest, TheCellsAreSavedAndLoadedWithTheVisual)
{
    TempDir dir;
    CEagleEyeSpell eye(false);
    eye.instance = &m_instance;
    // Stops in the middle of the cast phase, when the cells are taken and the work values differ
    // from the untouched fog.
    for (int32_t f = 0; f < 3; ++f)
        eye.Tick();
    FILE* file = std::fopen("eye.bin", "wb");
    TSaveStream out;
    out.SetFile(file);
    eye.Save(out);
    // Closing writes out what is still buffered, so the file is complete before it is opened for
    // reading.
    std::fclose(file);
    CEagleEyeSpell loaded(false);
    file = std::fopen("eye.bin", "rb");
    TSaveStream in;
    in.SetFile(file);
    loaded.Load(in);
    std::fclose(file);
    EXPECT_EQ(loaded.mapX, eye.mapX);
    EXPECT_EQ(loaded.startFrame, eye.startFrame);
    EXPECT_EQ(loaded.cells, eye.cells);
    EXPECT_EQ(loaded.prior, eye.prior);
    EXPECT_EQ(loaded.work, eye.work);
}

} // namespace
