// Promoted agents on an open cell grid for the behaviour tests, where the
// paths they are sent on are searched for real; the agents belong to an
// alignment that a hostile one takes for enemies.
#pragma once

#include "agents/AgentActions.h"
#include "agents/AgentFixture.h"
#include "agents/AgentMovement.h"
#include "agents/TestAlignments.h"
#include "world/CellManager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class BehaviourFixture : public AgentFixture {
protected:
    static void SetUpTestSuite() { s_cells = new CCellManager(nullptr, nullptr); }
    static void TearDownTestSuite()
    {
        delete s_cells;
        s_cells = nullptr;
    }
    void SetUp() override
    {
        AgentFixture::SetUp();
        s_cells->Clear();
        s_cells->WriteBorder();
        g_CellManager = s_cells;
        m_actions = g_AgentActions;
        g_AgentActions = TAgentActions{};
        m_class = AddMonsterClass();
        // The hostile alignment takes the others for enemies, not the
        // other way round.
        m_otherAlignment = m_alignments.Add("Others");
        m_hostileAlignment = m_alignments.Add("Hostiles");
        m_alignments.Hostile(m_hostileAlignment, m_otherAlignment);
        g_AgentSeams = TAgentSeams{};
    }
    void TearDown() override
    {
        g_AgentActions = m_actions;
        g_CellManager = nullptr;
        AgentFixture::TearDown();
    }

    // The cells the agents were sent to since they were placed or their
    // destinations forgotten, in agent order, as "u,v".
    std::vector<std::string> Destinations() const
    {
        std::vector<std::string> sent;
        for (int32_t i = 0; i < m_manager.Count(); ++i) {
            const auto* npc = dynamic_cast<const CNpc*>(m_manager.GetAgent(i));
            const int32_t u = npc ? npc->CellDestinationX : 0, v = npc ? npc->CellDestinationY : 0;
            if (npc && (u != npc->CellX() || v != npc->CellY()))
                sent.push_back(std::to_string(u) + "," + std::to_string(v));
        }
        return sent;
    }
    // Whether the agent walks a path it was sent on.
    static bool OnPath(const CNpc& npc) { return !npc.m_path.empty() && npc.PathLength > 0; }
    // Forgets every agent's path and destination, its flags untouched.
    void ForgetDestinations()
    {
        for (int32_t i = 0; i < m_manager.Count(); ++i) {
            auto* npc = dynamic_cast<CNpc*>(m_manager.GetAgent(i));
            if (!npc)
                continue;
            npc->m_path.clear();
            npc->PathLength = npc->PathNext = 0;
            npc->CellDestinationX = npc->CellX();
            npc->CellDestinationY = npc->CellY();
        }
    }

    // A promoted agent with a visual, standing in the middle of cell (u, v).
    CNpc& Npc(int32_t u, int32_t v, const char* name = "Npc")
    {
        auto npc = std::make_unique<CNpc>();
        npc->m_name = name;
        npc->m_alignment = m_otherAlignment;
        npc->PriorityRing = 1;
        npc->m_visualizer = std::make_unique<CVisualizer>();
        npc->m_sight = std::make_unique<CAgentSight>();
        npc->SetClass(m_manager.GetClass(m_class));
        CNpc& added = *npc;
        const int32_t index = m_manager.AddAgent(std::move(npc));
        added.Index = uint16_t(index);
        added.m_sight->SetOwner(&added);
        Place(added, u, v);
        return added;
    }
    // Stands the agent on cell (u, v), ending a step it started and the
    // walk it was sent on.
    static void Place(CAgent& agent, int32_t u, int32_t v)
    {
        agent.Walkcount = 0;
        agent.CellDx = agent.CellDy = 0.0f;
        agent.UpdateReservedCell();
        AgentAct::SetPosition(agent, u, v, 0);
        agent.CellDestinationX = u;
        agent.CellDestinationY = v;
    }
    // The facing the agent turns to when it faces `other`.
    static int32_t FacingToward(const CNpc& agent, const CAgent& other)
    {
        CNpc probe;
        probe.X = agent.X;
        probe.Y = agent.Y;
        probe.Mx = agent.Mx;
        probe.My = agent.My;
        probe.Height = agent.Height;
        probe.m_visualizer = std::make_unique<CVisualizer>();
        probe.FaceAgent(other);
        return probe.m_visualizer->targetFacing;
    }
    // Sets the agent walking, so that standing it still shows.
    static void Walking(CAgent& agent) { agent.CurrentAction = 1; }
    static bool Stood(const CAgent& agent) { return agent.CurrentAction == 0; }
    // A facing no turn gives: whether an agent turned at all shows.
    static constexpr uint8_t kUnturned = 0xFF;
    // The cell the agent's started step ends on.
    static std::pair<int32_t, int32_t> StepEnd(const CAgent& agent)
    {
        const int32_t x = MoveEndX(agent), y = MoveEndY(agent);
        return {CellU(x, y), CellV(y)};
    }

    static inline CCellManager* s_cells = nullptr;
    TAgentActions m_actions;
    int32_t m_class = 0;
    TTestAlignments m_alignments;
    int32_t m_otherAlignment = -1;
    int32_t m_hostileAlignment = -1;
};
