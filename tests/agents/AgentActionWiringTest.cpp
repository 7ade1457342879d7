// The program's wiring of the walk to the visualizer: the movement seams
// act on the agent's visual, and a step's cube meets another agent's cube.
#include "VisualFixture.h"

#include "shell/AgentActionWiring.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"

namespace {

// Replaces the global seam tables with the program's wiring for the length of a test. The tables
// are copied before the installation and put back afterwards, so other tests in the same process
// keep the ones they had.
class AgentActionWiringTest : public VisualFixture {
protected:
    void SetUp() override
    {
        VisualFixture::SetUp();
        m_actions = g_AgentActions;
        m_movement = g_MovementSeams;
        m_seams = g_AgentSeams;
        InstallAgentActionWiring();
        g_AgentManager = &m_manager;
    }
    void TearDown() override
    {
        // The visualizers go while the animations and cubes still exist.
        for (int32_t i = 0; i < m_manager.Count(); ++i)
            m_manager.RemoveAgent(i);
        // The manager is a member of the fixture and goes with it, so the global must stop
        // pointing at it.
        g_AgentManager = nullptr;
        g_AgentSeams = m_seams;
        g_MovementSeams = m_movement;
        g_AgentActions = m_actions;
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
        // The manager owns the agent after the move, so the reference is fetched back by index.
        // The cast throws if the agent is of another type.
        auto& added = dynamic_cast<CNpc&>(*m_manager.GetAgent(index));
        added.CreateVisualizer();
        added.m_visualizer->SetCubePosition(0, 0);
        std::vector<int32_t> slots = m_manager.SlotList();
        slots.push_back(index);
        m_manager.SetSlotList(slots);
        return added;
    }

    CAgentManager m_manager;
    TAgentActions m_actions;
    TMovementSeams m_movement;
    TAgentSeams m_seams;
};

TEST_F(AgentActionWiringTest, WalkActsOnTheVisual)
{
    const TMovementSeams& seams = g_MovementSeams;
    // The seams are called directly below, so an unset one has to stop the test here.
    ASSERT_TRUE(seams.inView && seams.restartFrame && seams.actionRestarts && seams.clearAnimationBit &&
                seams.moveVisual && seams.cubeCollides);
    SetAction(kActionStill, 9, AddAnimation(4), 0, 1);
    SetAction(kActionWalk, 9, AddAnimation(6));
    // A start frame other than 0 shows that restartFrame returns to the action's own start and not
    // simply to the first frame.
    m_class.actions[kActionWalk].startFrame = 2;
    CNpc& npc = MakeAgent();
    CVisualizer& v = Visual();
    EXPECT_FALSE(seams.inView(npc)) << "not drawn yet";
    // The agent counts as in view only after its visual has been updated and rendered.
    v.Update(1);
    v.Render(300, 300);
    EXPECT_TRUE(seams.inView(npc));

    EXPECT_TRUE(seams.actionRestarts(npc)) << "the still action loops";
    npc.CurrentAction = kActionWalk;
    EXPECT_FALSE(seams.actionRestarts(npc));
    v.frame = 5;
    seams.restartFrame(npc);
    EXPECT_EQ(v.frame, 2);
    v.playFlags = kPlayBackwards;
    seams.clearAnimationBit(npc);
    EXPECT_EQ(v.playFlags, 0);
    const int32_t x = v.spriteX, y = v.spriteY;
    seams.moveVisual(npc, 3, -2);
    EXPECT_EQ(v.spriteX, x + 3);
    EXPECT_EQ(v.spriteY, y - 2);
}

TEST_F(AgentActionWiringTest, StepCubeMeetsAnotherAgentsCube)
{
    // Cubes must be in use before the agents are added, since their visualizers take one when
    // created.
    UseCubes();
    SetAction(kActionStill, 9, AddAnimation(4));
    CNpc& walker = AddVisualAgent(500, 500);
    CNpc& other = AddVisualAgent(700, 500);
    ASSERT_GE(walker.m_visualizer->cube, 0);
    ASSERT_GE(other.m_visualizer->cube, 0);
    for (CNpc* npc : {&walker, &other}) {
        TLiveCube& cube = m_cubes->Cube(npc->m_visualizer->cube);
        // Fixed sizes keep the outcome independent of the class; the position is set again so that
        // it is worked out with them.
        cube.length = cube.width = 16;
        cube.extent = 40;
        npc->m_visualizer->SetCubePosition(0, 0);
    }
    // A copy, not a reference: it must keep the position from before the collision tests move the
    // cube.
    const TLiveCube before = m_cubes->Cube(walker.m_visualizer->cube);
    const TMovementSeams& seams = g_MovementSeams;
    // The tested spot is 60 pixels to the right, still 140 short of the other agent and so well
    // clear of a cube 16 wide.
    EXPECT_FALSE(seams.cubeCollides(walker, walker.X + walker.Mx + 60, walker.Y + walker.My));
    EXPECT_TRUE(seams.cubeCollides(walker, other.X + other.Mx, other.Y + other.My));
    // Only this flag differs from the colliding call above, so it alone explains the changed
    // result.
    other.StateFlags |= SF_Dead;
    EXPECT_FALSE(seams.cubeCollides(walker, other.X + other.Mx, other.Y + other.My)) << "the dead are walked over";
    const TLiveCube& after = m_cubes->Cube(walker.m_visualizer->cube);
    EXPECT_EQ(after.x, before.x) << "the cube is put back";
    EXPECT_EQ(after.y, before.y);
}

} // namespace
