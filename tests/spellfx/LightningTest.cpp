// Jagged lines and the lightning's bolts: seeded, so the same seed draws
// the same zigzags and arcs.
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/JaggedLine.h"
#include "ScriptVisualFixture.h"
#include "graphics/Sprite.h"
#include "spellfx/LightningSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/RecordingScriptTarget.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Holds one call of the glow line drawer. The fields stand in the order of the callback's
// parameters, because the callback fills them by position.
struct TLoggedLine {
    int32_t x0, y0, x1, y1, colour, width0, width1;
};

// Draws the line through a callback that only logs, at width 6, and returns the segments in the
// order they were issued. The tests rely on that order: entry i is taken as the segment from point
// i to point i + 1.
std::vector<TLoggedLine> DrawnSegments(const TJaggedLine& line, bool tapered)
{
    std::vector<TLoggedLine> drawn;
    const TGlowLineDrawer log = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour, int32_t w0,
                                    int32_t w1) { drawn.push_back({x0, y0, x1, y1, colour, w0, w1}); };
    if (tapered)
        DrawJaggedLineTapered(line, 0x1234, 6, log);
    else
        DrawJaggedLine(line, 0x1234, 6, log);
    return drawn;
}

TEST(JaggedLineTest, DisplacementsStayWithinTheJitterAndFollowTheSeed)
{
    SeedRand(77);
    for (int round = 0; round < 200; ++round) {
        TJaggedLine line;
        MakeJaggedLine(line, -100, 40, 300, -60, 7, 7);
        // The two ends are fixed: the jitter applies to points 1 to 7 only.
        EXPECT_EQ(line.points[0][0], -100);
        EXPECT_EQ(line.points[8][1], -60);
        // Each point against the midpoint of its two parents.
        const int parents[7][3] = {{4, 0, 8}, {2, 0, 4}, {6, 4, 8}, {1, 0, 2}, {3, 2, 4}, {5, 4, 6}, {7, 6, 8}};
        // Each row is a point followed by its two parents, from the coarsest split to the finest.
        // Point 4 lies between 0 and 8, so its x midpoint is (-100 + 300) / 2 = 100 and it may
        // land from 93 to 108.
        for (const auto& p : parents)
            for (int axis = 0; axis < 2; ++axis) {
                const int32_t middle = (line.points[p[1]][axis] + line.points[p[2]][axis]) / 2;
                const int32_t shift = line.points[p[0]][axis] - middle;
                // The accepted window reaches from -7 to 8, one wider above than the jitter of 7
                // passed in.
                ASSERT_GE(shift, -7) << p[0];
                ASSERT_LE(shift, 8) << p[0];
            }
    }
    TJaggedLine first, second;
    SeedRand(5);
    MakeJaggedLine(first, 0, 0, 90, 0, 7, 7);
    SeedRand(5);
    MakeJaggedLine(second, 0, 0, 90, 0, 7, 7);
    // Compares the whole object byte for byte, so anything in the line besides its points must
    // repeat as well.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

    const auto plain = DrawnSegments(first, false);
    const auto tapered = DrawnSegments(first, true);
    ASSERT_EQ(plain.size(), 8u);
    ASSERT_EQ(tapered.size(), 8u);
    // A tapered line widens from 0 to the full 6 within its first segment and stays at 6 from
    // there, while a plain one starts at 6.
    EXPECT_EQ(tapered[0].width0, 0);
    EXPECT_EQ(tapered[0].width1, 6);
    EXPECT_EQ(tapered[1].width0, 6);
    EXPECT_EQ(plain[0].width0, 6);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plain[size_t(i)].x0, first.points[i][0]);
        EXPECT_EQ(plain[size_t(i)].y1, first.points[i + 1][1]);
    }
}

class LightningTest : public ScriptVisualFixture {
protected:
    LightningTest()
        : ScriptVisualFixture("magic/lightning.mgc", "name \"Lightning Source\" x := 1;\nname \"Lightning Target\" x := 2;\n")
    {
        // Cast, connect and execute add up to 2 + 2 + 4 = 8. The tests expect no bolt at counter
        // 1, bolts from counter 2 and none again at 8.
        m_instance.cast = 2;
        m_instance.connect = 2;
        m_instance.execute = 4;
        m_instance.after = 2;
        m_instance.source.red = m_instance.source.green = m_instance.source.blue = 1.0f;
        m_instance.source.height = 50;
        // One target 300 units away, one closer than 90.
        CSpellTarget far, near;
        // The far target gets an arc of three nodes and the near one none. Their order in the list
        // matters, since counts, flags and lasers are checked by index.
        far.projX = 300;
        near.projZ = 60;
        far.picture = near.picture = m_picture;
        m_instance.targets = {far, near};
    }
    // Binds the instance before AddSpell, which starts the spell and sizes its node arrays from
    // the instance's targets. The manager then holds the spell, so no test deletes it.
    CLightningSpell* Started()
    {
        auto* bolt = new CLightningSpell;
        bolt->instance = &m_instance;
        m_manager.AddSpell(bolt, 0, true);
        return bolt;
    }
    // The lasers of one frame at the given frame counter.
    std::vector<TLaserRecord> Frame(CLightningSpell& bolt, int32_t frame)
    {
        // Sets the counter directly instead of ticking, so a test can jump to any phase. The
        // runtime's lasers and the deferred draws are emptied before Execute, so index 0 belongs
        // to this frame.
        bolt.frameCounter = frame;
        g_ScriptRuntime.ResetFrame();
        m_target.deferred.clear();
        bolt.Execute();
        std::vector<TLaserRecord> lasers;
        for (int32_t i = 0; i < g_ScriptRuntime.Lasers().Count(); ++i)
            lasers.push_back(g_ScriptRuntime.Lasers().At(i));
        return lasers;
    }

};

TEST_F(LightningTest, BoltsShowInTheConnectAndExecutePhasesAlongArcsMadeOnce)
{
    CLightningSpell* bolt = Started();
    EXPECT_STREQ(bolt->GetClassName(), "CLightningSpell");
    EXPECT_EQ(bolt->nodeCounts, (std::vector<int32_t>{3, 0}));
    // The nodes of all targets share one flat array, so its size is the sum of the counts, 3 + 0.
    EXPECT_EQ(bolt->nodeX.size(), 3u);
    EXPECT_TRUE(Frame(*bolt, 1).empty()) << "still casting";
    EXPECT_TRUE(Frame(*bolt, 8).empty()) << "in the after phase";

    // Seeded after the two empty frames, so the random draws start with the frame that makes the
    // arcs. The second bolt below is seeded just before its first visible frame for the same
    // reason.
    SeedRand(11);
    const auto lasers = Frame(*bolt, 2);
    // Two core strips per target, no glow strip in software.
    ASSERT_EQ(lasers.size(), 4u);
    for (const TLaserRecord& laser : lasers) {
        EXPECT_EQ(laser.style, 1);
        EXPECT_GE(laser.width, 4);
        EXPECT_LE(laser.width, 8);
    }
    EXPECT_EQ(lasers[0].pointCount, 5) << "start, three nodes, end";
    EXPECT_EQ(lasers[2].pointCount, 2) << "a near target's strip runs straight";
    // The flag is set for the target whose arc has been made; the near target has no arc, so its
    // flag stays 0.
    EXPECT_NE(bolt->drawn[0], 0);
    EXPECT_EQ(bolt->drawn[1], 0);
    // Depth -100 as the scripts round it (-99.55 truncated) on the source's.
    EXPECT_EQ(m_target.deferred[0].depth, -99 + 50);
    // A copy, because the later frames are compared with the arc as it was first made.
    const std::vector<int32_t> arc = bolt->nodeX;
    // The arc rises in the middle and stays as it was made.
    EXPECT_GT(bolt->nodeY[1], 40 - 31 - 1);
    Frame(*bolt, 5);
    EXPECT_EQ(bolt->nodeX, arc);

    // The same seed makes the same arc.
    CLightningSpell* again = Started();
    SeedRand(11);
    Frame(*again, 2);
    EXPECT_EQ(again->nodeX, arc);

    // In hardware each target gains a glow strip ahead of its two core strips, so two targets give
    // 2 x 3 = 6 lasers.
    g_ScriptRuntime.hardwareRenderer = true;
    const auto hardware = Frame(*bolt, 3);
    ASSERT_EQ(hardware.size(), 6u);
    EXPECT_EQ(hardware[0].style, 0);
    EXPECT_EQ(hardware[0].width, 50);
}

TEST_F(LightningTest, JaggedLasersDrawEightSegmentsForEachOfTheirs)
{
    CLightningSpell* bolt = Started();
    SeedRand(3);
    const auto lasers = Frame(*bolt, 2);
    ASSERT_FALSE(lasers.empty());
    m_target.glows.clear();
    g_ScriptRuntime.DrawLaser(lasers[0]);
    EXPECT_EQ(m_target.glows.size(), 4u * 8u) << "four segments, each a zigzag of eight";
    // Style 2 selects the tapered drawing. Glow 0 opens the first segment's zigzag at width 0, and
    // glow 8 opens the second segment's at full width.
    TLaserRecord tapered = lasers[0];
    tapered.style = 2;
    m_target.glows.clear();
    g_ScriptRuntime.DrawLaser(tapered);
    ASSERT_EQ(m_target.glows.size(), 32u);
    EXPECT_EQ(m_target.glows[0].startWidth, 0);
    EXPECT_EQ(m_target.glows[8].startWidth, tapered.width) << "only the first segment grows";
}

TEST_F(LightningTest, ASavedBoltKeepsItsArcs)
{
    CLightningSpell* bolt = Started();
    SeedRand(21);
    // One visible frame has to run before saving, or there would be no arcs and no set flag to
    // compare.
    Frame(*bolt, 2);
    const std::string path = m_dir.Path() + "/bolt.sav";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    TSaveStream stream;
    stream.SetFile(file);
    bolt->Save(stream);
    const long size = std::ftell(file);
    std::fclose(file);
    auto* loaded = new CLightningSpell(false);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    stream.SetFile(file);
    m_manager.LoadSpell(stream, loaded, &m_instance);
    // The load must stop exactly where the save did, which shows up a field that is read but not
    // written, or written but not read.
    EXPECT_EQ(std::ftell(file), size);
    std::fclose(file);
    EXPECT_EQ(loaded->nodeCounts, bolt->nodeCounts);
    EXPECT_EQ(loaded->drawn, bolt->drawn);
    EXPECT_EQ(loaded->nodeX, bolt->nodeX);
    EXPECT_EQ(loaded->nodeY, bolt->nodeY);
    EXPECT_EQ(loaded->nodeZ, bolt->nodeZ);
    EXPECT_EQ(loaded->interpreter->spellName, "Lightning");
}

TEST_F(LightningTest, WithoutTargetsOnlyTheScriptsRun)
{
    // Cleared before the spell is added, because the node arrays are sized then. Counter 3 lies in
    // the connect phase, so the empty frame comes from the missing targets and not from the
    // timing.
    m_instance.targets.clear();
    CLightningSpell* bolt = Started();
    EXPECT_TRUE(bolt->nodeCounts.empty());
    EXPECT_TRUE(bolt->nodeX.empty());
    EXPECT_TRUE(Frame(*bolt, 3).empty());
}

} // namespace
