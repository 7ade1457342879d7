// The walk acts on the agent's visual, and a step's cube meets another
// agent's cube.
#include "VisualFixture.h"

#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"

namespace {

class WalkVisualTest : public VisualFixture {
protected:
    void SetUp() override
    {
        VisualFixture::SetUp();
        m_seams = g_AgentSeams;
        g_AgentManager = &m_manager;
    }
    void TearDown() override
    {
        // The visualizers go while the animations and cubes still exist.
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            m_manager.RemoveAgent(i);
        g_AgentManager = nullptr;
        g_AgentSeams = m_seams;
        VisualFixture::TearDown();
    }

    // A promoted agent of the manager with its visualizer, on the slot list.
    CNpc& AddVisualAgent(int32_t x, int32_t y)
    {
        auto npc = std::make_unique<CNpc>();
        npc->SetClass(&m_class);
        npc->X = x;
        npc->Y = y;
        npc->CurrentMap = 0;
        npc->ExtraFlags |= XF_Appeared;
        const int32_t index = m_manager.AddAgent(std::move(npc));
        auto& added = dynamic_cast<CNpc&>(*m_manager.GetAgent(index));
        added.CreateVisualizer();
        added.m_visualizer->SetCubePosition(0, 0);
        std::vector<int32_t> slots = m_manager.SlotList();
        slots.push_back(index);
        m_manager.SetSlotList(slots);
        return added;
    }

    CAgentManager m_manager;
    TAgentSeams m_seams;
};

TEST_F(WalkVisualTest, WalkActsOnTheVisual)
{
    SetAction(kActionStill, 9, AddAnimation(4), 0, 1);
    SetAction(kActionWalk, 9, AddAnimation(6));
    m_class.actions[kActionWalk].startFrame = 2;
    CNpc& npc = MakeAgent();
    CVisualizer& v = Visual();
    EXPECT_FALSE(VisualInView(npc)) << "not drawn yet";
    v.Update(1);
    v.Render(300, 300);
    EXPECT_TRUE(VisualInView(npc));

    EXPECT_TRUE(npc.ActionRestarts()) << "the still action loops";
    npc.CurrentAction = kActionWalk;
    EXPECT_FALSE(npc.ActionRestarts());
    v.frame = 5;
    npc.RestartActionFrame();
    EXPECT_EQ(v.frame, 2);
    // Starting to walk drops the backwards bit and restarts the walk's frame.
    npc.CurrentAction = kActionStill;
    v.playFlags = kPlayBackwards;
    v.frame = 5;
    npc.SetWalkAction();
    EXPECT_EQ(v.playFlags, 0);
    EXPECT_EQ(npc.CurrentAction, kActionWalk);
    EXPECT_EQ(v.frame, 2);
    // Placed on a cell, the visual moves along by the same pixels.
    const int32_t x = v.spriteX, y = v.spriteY;
    const int32_t agentX = npc.X, agentY = npc.Y;
    npc.SetPosition(npc.CellX() + 1, npc.CellY(), -1);
    EXPECT_NE(npc.X, agentX);
    EXPECT_EQ(v.spriteX - x, npc.X - agentX);
    EXPECT_EQ(v.spriteY - y, npc.Y - agentY);
}

TEST_F(WalkVisualTest, StepCubeMeetsAnotherAgentsCube)
{
    UseCubes();
    SetAction(kActionStill, 9, AddAnimation(4));
    CNpc& walker = AddVisualAgent(500, 500);
    CNpc& other = AddVisualAgent(700, 500);
    ASSERT_GE(walker.m_visualizer->cube, 0);
    ASSERT_GE(other.m_visualizer->cube, 0);
    for (CNpc* npc : {&walker, &other}) {
        TLiveCube& cube = m_cubes->Cube(npc->m_visualizer->cube);
        cube.length = cube.width = 16;
        cube.extent = 40;
        npc->m_visualizer->SetCubePosition(0, 0);
    }
    const TLiveCube before = m_cubes->Cube(walker.m_visualizer->cube);
    EXPECT_FALSE(VisualCubeCollides(walker, walker.X + walker.Mx + 60, walker.Y + walker.My));
    EXPECT_TRUE(VisualCubeCollides(walker, other.X + other.Mx, other.Y + other.My));
    other.StateFlags |= SF_Dead;
    EXPECT_FALSE(VisualCubeCollides(walker, other.X + other.Mx, other.Y + other.My)) << "the dead are walked over";
    const TLiveCube& after = m_cubes->Cube(walker.m_visualizer->cube);
    EXPECT_EQ(after.x, before.x) << "the cube is put back";
    EXPECT_EQ(after.y, before.y);
}

// A figure made while it walks, whose class has no walking pictures of its
// own (a loaded game makes the walking hero's so), takes its still cube at
// once: its midpoint is in force from the start, and the figure stays where
// it stands when it stops and the still action's cube is shown.
TEST_F(WalkVisualTest, AFigureMadeWhileWalkingWithoutWalkPicturesTakesItsStillCube)
{
    UseCubes();
    SetAction(kActionStill, 9, AddAnimation(4));
    auto made = std::make_unique<CNpc>();
    made->SetClass(&m_class);
    made->X = 500;
    made->Y = 500;
    made->CurrentMap = 0;
    made->ExtraFlags |= XF_Appeared;
    made->CurrentAction = kActionWalk;
    const int32_t index = m_manager.AddAgent(std::move(made));
    auto& walker = dynamic_cast<CNpc&>(*m_manager.GetAgent(index));
    walker.CreateVisualizer();
    CVisualizer& v = *walker.m_visualizer;
    ASSERT_GE(v.cube, 0) << "no cube while walking";
    EXPECT_EQ(v.cube, v.Action(kActionStill)->cubes[0]);
    const int32_t x = walker.TrueX(), y = walker.TrueY();
    EXPECT_EQ(x, 512) << "on the middle of its cell";
    EXPECT_EQ(y, 496);
    walker.StandStill();
    v.Update(0);
    v.SetCubePosition(0, 0);
    EXPECT_EQ(walker.CurrentAction, kActionStill);
    EXPECT_EQ(walker.TrueX(), x);
    EXPECT_EQ(walker.TrueY(), y);
}

} // namespace
