// The visualizer's outline, blood spots, line-of-sight fading and the
// elevation of agents above the ground.
#include "TestAlignments.h"
#include "TestParty.h"
#include "VisualFixture.h"

#include "effects/BloodSpotList.h"
#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "effects/EffectGlow.h"
#include "graphics/EffectPixelFormat.h"
#include "effects/EffectProcessor.h"
#include "sound/SoundManager.h"
#include "world/CellManager.h"

#include <array>
#include <vector>

namespace {

// Adds an agent manager to the visual fixture and shields the other tests from changes to the
// global seams and visualizer world. Tests point the effect processor and cell manager globals at
// their own locals, which are gone by the time TearDown runs.
class VisualizerExtrasTest : public VisualFixture {
protected:
    void SetUp() override
    {
        VisualFixture::SetUp();
        g_AgentManager = &m_manager;
        m_seams = g_AgentSeams;
        // Starts from default seams, so hooks installed elsewhere do not take part; the saved copy
        // goes back in TearDown.
        g_AgentSeams = TAgentSeams{};
        m_world = g_VisualizerWorld;
    }
    void TearDown() override
    {
        g_VisualizerWorld = m_world;
        g_AgentSeams = m_seams;
        g_AgentManager = nullptr;
        // Both globals are cleared before the base TearDown destroys the agent, so its visualizer
        // does not reach an object that ended with the test body.
        g_EffectProcessor = nullptr;
        g_CellManager = nullptr;
        VisualFixture::TearDown();
    }

    // A drawn agent (index 7) with an image to outline.
    CNpc& DrawnAgent(int32_t x = 500, int32_t y = 500)
    {
        // The order matters: the action needs its animation before the agent is made, Update picks
        // the frame, and Render at view origin (300, 300) has the agent on the screen, which
        // leaves imageData set for an outline.
        SetAction(kActionStill, 9, AddAnimation(4));
        CNpc& npc = MakeAgent(x, y);
        Visual().Update(1);
        Visual().Render(300, 300);
        return npc;
    }

    CAgentManager m_manager;
    TAgentSeams m_seams;
    TVisualizerWorld m_world;
};


// Runs each relation and pixel format through a full highlight and unhighlight, and reads the
// glow's parameters in between.
TEST_F(VisualizerExtrasTest, HighlightOutlinesEnemiesReddishOthersGrey)
{
    struct Case {
        const char* name;
        int hostile; // 0 own, 1 mutual enemies, 2 hostile to agent 0 only, 3 agent 0 hostile to it only
        // Nonzero packs colours as 5-6-5 with red at 2048, zero as 5-5-5 with red at 1024.
        int32_t is565;
        // The packed word is compared as a signed 16-bit value: 18 * 2048 + 6 * 32 + 3 is 37059,
        // which the cast turns into -28477.
        int16_t colour;
        float weights[3];
    } cases[] = {
        // (31 * 0.6, 63 * 0.1, 31 * 0.1) on 5-6-5; (31 * 0.4, g * 0.4, 31 * 0.4) otherwise.
        {"enemy 565", 1, 1, int16_t(18 * 2048 + 6 * 32 + 3), {0.4f, 0.1f, 0.1f}},
        {"friend 565", 0, 1, int16_t(12 * 2048 + 25 * 32 + 12), {0.2f, 0.2f, 0.2f}},
        {"friend 555", 0, 0, int16_t(12 * 1024 + 12 * 32 + 12), {0.2f, 0.2f, 0.2f}},
        // The hovered agent's view of agent 0 decides.
        {"hostile to agent 0 only", 2, 1, int16_t(18 * 2048 + 6 * 32 + 3), {0.4f, 0.1f, 0.1f}},
        {"agent 0 hostile to it only", 3, 1, int16_t(12 * 2048 + 25 * 32 + 12), {0.2f, 0.2f, 0.2f}},
    };
    // Agent 0 is the one whose enemies glow reddish.
    TTestAlignments alignments;
    const int32_t own = alignments.Add("Own");
    const int32_t enemies = alignments.Add("Enemies");
    const int32_t raiders = alignments.Add("Raiders");
    const int32_t prey = alignments.Add("Prey");
    // Own and Enemies oppose each other, while the next two relations run one way. They tell apart
    // whose view is asked: Raiders glow reddish, Prey does not.
    alignments.AllHostile({own, enemies});
    alignments.Hostile(raiders, own);
    alignments.Hostile(own, prey);
    // The first agent of the new manager is the reference whose alignment the hovered agent's view
    // is tested against.
    m_manager.GetAgent(m_manager.AddAgent(std::make_unique<CAgent>()))->m_alignment = own;
    // The pixel format is global state, so it is kept here and put back after the loop.
    const int32_t format = g_EffectIs565;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEffectProcessor effects;
        g_EffectProcessor = &effects;
        SetEffectPixelFormat(c.is565);
        CNpc& npc = DrawnAgent();
        // Indexed by the hostile field of the case, so the order must match the numbering given
        // there.
        const int32_t kinds[4] = {own, enemies, raiders, prey};
        npc.m_alignment = kinds[c.hostile];
        ASSERT_NE(Visual().imageData, nullptr);
        Visual().Highlight();
        ASSERT_TRUE(npc.StateFlags & SF_Highlighted);
        auto* glow = dynamic_cast<CEffectGlow*>(Visual().highlight.Get());
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->Parameters().radius, 100);
        EXPECT_EQ(glow->Parameters().option, 1);
        EXPECT_EQ(glow->Parameters().colourWord, c.colour);
        EXPECT_FLOAT_EQ(glow->Parameters().speed, 9.0f);
        EXPECT_FLOAT_EQ(glow->Parameters().red, c.weights[0]);
        EXPECT_FLOAT_EQ(glow->Parameters().green, c.weights[1]);
        EXPECT_FLOAT_EQ(glow->Parameters().blue, c.weights[2]);
        EXPECT_FLOAT_EQ(glow->Parameters().size, 20.0f);
        EXPECT_EQ(effects.NodeCount(), 1);
        Visual().Highlight();
        EXPECT_EQ(effects.NodeCount(), 1) << "a second highlight adds nothing";
        Visual().Unhighlight();
        EXPECT_FALSE(npc.StateFlags & SF_Highlighted);
        EXPECT_EQ(Visual().highlight.Get(), nullptr);
        // The agent and its visualizer go while the processor still exists; the next round makes a
        // new pair.
        m_npc.reset();
        effects.Destroy();
    }
    SetEffectPixelFormat(format);
}

TEST_F(VisualizerExtrasTest, HighlightWaitsForAnImage)
{
    // The agent gets neither Update nor Render here, so it has no image yet and the request leaves
    // no flag and no effect behind.
    CEffectProcessor effects;
    g_EffectProcessor = &effects;
    SetAction(kActionStill, 9, AddAnimation(4));
    CNpc& npc = MakeAgent();
    Visual().Highlight();
    EXPECT_FALSE(npc.StateFlags & SF_Highlighted);
    EXPECT_EQ(effects.NodeCount(), 0);
    m_npc.reset();
}

// An image effect that answers a picture of its own.
class CPictureSwapEffect : public CEffect {
public:
    // The picture is ready from the start, so Init has nothing to do and Apply returns it whatever
    // sprite comes in. A test can then recognise it by its pointer.
    explicit CPictureSwapEffect(TSprite* picture) { m_newImage = picture; }
    void Init(const TSprite*, int32_t, int32_t, int32_t, int32_t, const void*) override {}
    TSprite* Apply(TSprite*, int32_t*) override { return m_newImage; }
};

// Image effects are looked up under the agent's index plus one. Agent 7 answers to key 8, and an
// effect under key 9 must leave it alone.
TEST_F(VisualizerExtrasTest, ImageEffectsOnTheAgentsKeyDrawInsteadOfItsPicture)
{
    CEffectProcessor effects;
    g_EffectProcessor = &effects;
    CNpc& npc = DrawnAgent();
    ASSERT_TRUE(Visual().Drawn());
    EXPECT_EQ(Visual().SortSprite()->m_ownSprite, nullptr) << "no effect: the plain picture";
    std::vector<uint16_t> pixels(8 * 16, 0x7c00);
    auto* swap = new CPictureSwapEffect(CreateSprite16(pixels.data(), 8, 16));
    // Another agent's key leaves this one plain.
    effects.AddEffect(swap, kEffectKeyAgent, npc.Index + 2, -1, -1);
    Visual().Render(300, 300);
    EXPECT_EQ(Visual().SortSprite()->m_ownSprite, nullptr);
    // Removal names the same key and the same effect as the adding did; a result of 1 confirms
    // that it was found.
    ASSERT_EQ(effects.RemoveEffect(kEffectKeyAgent, npc.Index + 2, -1, -1, swap), 1);
    swap = new CPictureSwapEffect(CreateSprite16(pixels.data(), 8, 16));
    TSprite* picture = swap->m_newImage;
    effects.AddEffect(swap, kEffectKeyAgent, npc.Index + 1, -1, -1);
    Visual().Render(300, 300);
    ASSERT_TRUE(Visual().Drawn());
    // The replacement travels in m_ownSprite beside the normal image record, so both can be
    // checked on the same node.
    EXPECT_EQ(Visual().SortSprite()->m_ownSprite, picture);
    EXPECT_EQ(Visual().SortSprite()->m_image, Visual().imageData) << "the record stays the agent's own";
    ASSERT_EQ(effects.RemoveEffect(kEffectKeyAgent, npc.Index + 1, -1, -1, swap), 1);
    Visual().Render(300, 300);
    EXPECT_EQ(Visual().SortSprite()->m_ownSprite, nullptr) << "removed: plain again";
    // The outline draws the same way.
    Visual().Highlight();
    ASSERT_NE(Visual().highlight.Get(), nullptr);
    Visual().Render(300, 300);
    // The outline also arrives as a picture of its own, so a highlighted agent takes the same
    // drawing path as the swap effect.
    EXPECT_NE(Visual().SortSprite()->m_ownSprite, nullptr);
    Visual().Unhighlight();
    // A drawn outline goes at the next tick.
    effects.Tick(1);
    Visual().Render(300, 300);
    EXPECT_EQ(Visual().SortSprite()->m_ownSprite, nullptr);
    m_npc.reset();
    effects.Destroy();
}

// Fifty spots are made so that the scatter is checked over many positions, not one lucky draw.
TEST_F(VisualizerExtrasTest, BleedingPutsASpotBesideTheAgent)
{
    CNpc& npc = DrawnAgent();
    npc.Height = 12;
    // The spot list is shared by the whole program; it is emptied first so that the count below
    // comes from this test, and again at the end.
    CBloodSpotList::FreeAll();
    for (int i = 0; i < 50; ++i)
        Visual().BleedEffect(0);
    ASSERT_EQ(CBloodSpotList::Count(), 50);
    // The true position is X + Mx and Y + My. For the default agent that is (512, 496), so spots
    // must fall within 504 to 519 and 488 to 503, and they take the agent's height as z.
    const int32_t x = npc.X + npc.Mx, y = npc.Y + npc.My;
    for (int32_t i = 0; i < CBloodSpotList::Count(); ++i) {
        const CBloodSpot& spot = *CBloodSpotList::At(i);
        EXPECT_GE(spot.m_x, x - 8);
        EXPECT_LE(spot.m_x, x + 7);
        EXPECT_GE(spot.m_y, y - 8);
        EXPECT_LE(spot.m_y, y + 7);
        EXPECT_EQ(spot.m_z, 12);
    }
    CBloodSpotList::FreeAll();
}

TEST_F(VisualizerExtrasTest, UnseenAgentFadesWhileSightTestsRun)
{
    // The viewer (current member) stands on another map: it cannot see.
    const int32_t viewer = m_manager.AddAgent(std::make_unique<CAgent>());
    // The viewer is promoted and moved to map 5, while the drawn agent stays on map 0.
    m_manager.PromoteAgentAt(viewer);
    m_manager.GetAgent(viewer)->CurrentMap = 5;
    TTestParty party;
    // Sight is judged from the party's current member, so the viewer must be selected before the
    // visibility update.
    party.SetCurrent(viewer);
    g_VisualizerSightTests = true;
    CNpc& npc = DrawnAgent();
    KelSoundInstance sound{};
    sound.muffle = 1;
    Visual().sound = &sound;
    Visual().visibility = 100;
    Visual().UpdateVisibility(0);
    EXPECT_EQ(Visual().seen, 0);
    EXPECT_EQ(sound.muffle, 0);
    // One update moves visibility by 10, so the agent fades gradually instead of vanishing at
    // once.
    EXPECT_EQ(Visual().visibility, 90);
    // The cell tested is remembered, which lets the next update skip the sight test while nobody
    // has moved.
    EXPECT_EQ(Visual().lastCells[0], npc.CellX());
    // The same cells are not tested again: a seen mark stays.
    Visual().seen = 1;
    // The forced mark survives because the test is skipped, and visibility climbs from 90 back to
    // 100.
    Visual().UpdateVisibility(0);
    EXPECT_EQ(Visual().seen, 1);
    EXPECT_EQ(Visual().visibility, 100);
    // Without the line-of-sight setting every agent is seen.
    m_config.lineOfSight = 0;
    Visual().seen = 0;
    Visual().UpdateVisibility(0);
    EXPECT_EQ(Visual().seen, 1);
    // The sound is a local of this test while the agent lives until TearDown, so the pointer must
    // be taken off here.
    Visual().sound = nullptr;
}

// Compares the elevation and the correction that Render hands to the sorter for a walker and a
// flyer above a raised floor.
TEST_F(VisualizerExtrasTest, AgentsAboveTheGroundAreCorrectedOverRaisedCells)
{
    CCellManager cells(nullptr, nullptr);
    g_CellManager = &cells;
    UseCubes();
    CNpc& npc = DrawnAgent(1000, 1000);
    ASSERT_GE(Visual().cube, 0);
    // The cube reaches two rows down.
    m_cubes->Cube(Visual().cube).extent = 64;
    // The cell is found from the true position on slanted axes: v comes from y alone, u from x +
    // y, both in steps of 32. One row down therefore raises both u and v by 1.
    const int32_t y = npc.Y + npc.My;
    const int32_t u = (npc.X + npc.Mx + y) / 32;
    const int32_t v = y / 32;
    // The agent's cell and the row below it are raised by 8 floor units
    // (32 world units); the row under the cube's bottom is not.
    for (int32_t k = 0; k < 2; ++k)
        cells.CellAt(u + k, v + k).floorHeight = 8;
    struct Case {
        const char* name;
        uint32_t flying;
        int32_t height;
        int32_t elevation;
        // The agent stands 16 below the top of its row, so the two raised rows end 64 - 16 = 48
        // below it. Half of that is 24, and 40 - 24 leaves a correction of 16.
        int32_t correction;
    } cases[] = {
        {"on the ground", 0, 0, 0, 0},
        {"walker above", 0, 40, 40, 40 - (2 * 32 + (v * 32 - y)) / 2},
        {"flyer over the raised floor", XF_Flying, 40, 40 - 32, 40 - (2 * 32 + (v * 32 - y)) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is cleared before the case sets it, since the same agent serves all three
        // cases.
        npc.ExtraFlags = (npc.ExtraFlags & ~uint32_t(XF_Flying)) | c.flying;
        npc.Height = c.height;
        CSpriteSorter sorter;
        g_SpriteSorter = &sorter;
        Visual().Render(700, 700);
        g_SpriteSorter = &m_sorter;
        ASSERT_GT(sorter.Count(), 0);
        const CSortSprite* s = sorter.Node(sorter.Count() - 1);
        // A walker keeps its full height of 40. For a flyer the raised floor of 32 is taken off,
        // which leaves 8, while the correction is the same for both.
        EXPECT_EQ(s->m_renderValue1, c.elevation);
        EXPECT_EQ(s->m_renderValue2, c.correction);
    }
}

} // namespace
