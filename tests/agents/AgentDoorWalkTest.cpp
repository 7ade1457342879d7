// A step into a door's cell asks for the door to be used, over a real world.
#include "world/WorldTestSupport.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/MessageCodes.h"
#include "core/MessageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AgentDoorWalkTest : public WorldTest {
protected:
    void TearDown() override
    {
        g_MessageManager = nullptr;
        g_CellManager = nullptr;
        g_AgentManager = nullptr;
        g_World = nullptr;
        WorldTest::TearDown();
    }

    // The use requests posted: agent, x, y and slot of each.
    std::vector<std::vector<int32_t>> Requests() const
    {
        std::vector<std::vector<int32_t>> requests;
        for (int32_t n = 0; n < m_messages.Count(); ++n) {
            TUseObjectRecord record{};
            if (m_messages.Entry(n).code == MSG_USE_OBJECT && ReadPayload(m_messages.Entry(n), record))
                requests.push_back({record.agent, record.x, record.y, record.z});
        }
        return requests;
    }

    CAgentManager m_agents;
    CMessageManager m_messages{0, nullptr, nullptr, nullptr, nullptr, nullptr};
};

TEST_F(AgentDoorWalkTest, WalkingIntoADoorAsksForItsUse)
{
    // The door of tile (40, 40) at (2570, 2570): its footprint covers u 160
    // to 162 of row 80.
    TileMap tiles;
    tiles[{40, 40}] = Tile({Entry(10, 10, 0, 0, kDoor)});
    WriteWorld("dynamic\\world.000", tiles);
    StartManagers();
    m_objects->StoreExternalInfo(m_objects->AllocExternalInfo(), m_objects->Parent(kDoor).defaults, 0, 0, 0, 0);
    g_World = &OpenWorld();
    g_CellManager = m_cells.get();
    g_AgentManager = &m_agents;
    g_MessageManager = &m_messages;

    auto owned = std::make_unique<CNpc>();
    CNpc& npc = *owned;
    const int32_t index = m_agents.AddAgent(std::move(owned));
    npc.Walkspeed = 4;
    npc.m_visualizer = std::make_unique<CVisualizer>();
    npc.m_visualizer->facing = npc.m_visualizer->targetFacing = 12;
    npc.SetPosition(158, 80, 0);

    // A step that stays off the door's cells asks nothing.
    npc.StartStep();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_messages.Count(), 0);
    while (npc.Walk()) {
    }
    m_cells->CellAt(160, 80).flags |= kCellClosedDoor;
    npc.StartStep();
    EXPECT_EQ(Requests(), (std::vector<std::vector<int32_t>>{{index, 40 * 64 + 10, 40 * 64 + 10, 0}}));
}

} // namespace
