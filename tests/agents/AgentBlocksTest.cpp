// Promotion and demotion remake the agent object and its visualizer: the
// blocks of those gone serve the next ones, so that a promotion after the
// first takes nothing large from the heap.
#include "AgentFixture.h"

#include "agents/AgentBlocks.h"
#include "core/Memory.h"

#include <algorithm>

namespace {

constexpr int32_t kBlocksNear = 10000;
constexpr int32_t kBlocksFar = 15000;

class AgentBlocksTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        // The manager's visual update gives a promoted agent its visualizer.
        g_AgentSeams = TAgentSeams{};
        // A monster's actions in 9 directions, no animations loaded.
        auto agentClass = std::make_unique<CAgentClass>();
        agentClass->name = "Figure";
        for (int32_t action : {kActionStill, kActionWalk, kActionFight, kActionDie})
            agentClass->SetDirectionCount(action, 9);
        m_class = m_manager.AddClass(std::move(agentClass));
        MemTrackRelease();
    }
    void TearDown() override
    {
        MemTrackRelease();
        AgentFixture::TearDown();
    }

    // An agent of the fixture's class on map 0 at (x, x).
    int32_t Add(int32_t x)
    {
        const int32_t index = m_manager.AddAgent("Figure", m_class);
        CAgent* agent = m_manager.GetAgent(index);
        agent->X = agent->Y = x;
        agent->CurrentMap = 0;
        return index;
    }

    CNpc* Promoted(int32_t index) { return dynamic_cast<CNpc*>(m_manager.GetAgent(index)); }

    int32_t m_class = -1;
};

int32_t LargestBlockTracked()
{
    int32_t largest = 0;
    for (int i = 0; i < MemTrackedRecordCount(); ++i)
        largest = std::max(largest, MemTrackedRecord(i)->size);
    return largest;
}

} // namespace

TEST(AgentBlocks, AFreedBlockServesTheNextObjectOfItsSize)
{
    void* first = AllocateAgentBlock(1000);
    void* other = AllocateAgentBlock(3000);
    FreeAgentBlock(first, 1000);
    const int64_t waiting = AgentBlockCounts().waiting;
    // Sizes that round to the same block share one list.
    EXPECT_EQ(AllocateAgentBlock(990), first);
    EXPECT_EQ(AgentBlockCounts().waiting, waiting - 1);
    void* second = AllocateAgentBlock(3000);
    EXPECT_NE(second, other);
    FreeAgentBlock(first, 990);
    FreeAgentBlock(other, 3000);
    FreeAgentBlock(second, 3000);
}

TEST_F(AgentBlocksTest, APromotedAgentTakesTheBlocksOfTheOneDemoted)
{
    const int32_t first = Add(kBlocksNear);
    const int32_t second = Add(kBlocksFar);
    m_manager.ProcessAgents(kBlocksNear, kBlocksNear, 0, 0);
    CNpc* npc = Promoted(first);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(npc->m_visualizer, nullptr);
    const void* object = npc;
    const void* visualizer = npc->m_visualizer.get();
    // The view jumps: the first agent is demoted before the second is promoted.
    m_manager.ProcessAgents(kBlocksFar, kBlocksFar, 0, 0);
    EXPECT_FALSE(m_manager.GetAgent(first)->IsPromoted());
    CNpc* next = Promoted(second);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->m_visualizer, nullptr);
    EXPECT_EQ(static_cast<const void*>(next), object);
    EXPECT_EQ(static_cast<const void*>(next->m_visualizer.get()), visualizer);
}

TEST_F(AgentBlocksTest, AViewJumpAfterTheFirstAllocatesNothingLarge)
{
    const int32_t near = Add(kBlocksNear);
    const int32_t far = Add(kBlocksFar);
    // Both have been promoted once (and so have their sight).
    m_manager.ProcessAgents(kBlocksNear, kBlocksNear, 0, 0);
    m_manager.ProcessAgents(kBlocksFar, kBlocksFar, 0, 0);
    m_manager.ProcessAgents(kBlocksNear, kBlocksNear, 0, 0);
    const int64_t made = AgentBlockCounts().made;
    MemTrackingOn();
    m_manager.ProcessAgents(kBlocksFar, kBlocksFar, 0, 0);
    MemTrackingOff();
    EXPECT_FALSE(m_manager.GetAgent(near)->IsPromoted());
    CNpc* npc = Promoted(far);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(npc->m_visualizer, nullptr);
    EXPECT_EQ(AgentBlockCounts().made, made);
    EXPECT_LT(LargestBlockTracked(), 1024) << "neither agent objects nor the visualizer from the heap";
    // The visualizer's sort sprite is the one block taken.
    EXPECT_LE(MemTrackedRecordCount(), 1) << "the direction lists of the visualizer gone are taken again";
}
