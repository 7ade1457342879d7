// A loaded game's promoted agents get their visualizers where they were
// saved: saving again gives the same bytes.
#include "AgentFixture.h"

#include "agents/AgentVisualSteps.h"
#include "agents/Visualizer.h"
#include "core/SaveStream.h"

#include <cstdio>

namespace {

class LoadedAgentVisualsTest : public AgentFixture {
protected:
    static Bytes Save(CAgentManager& manager)
    {
        FILE* file = std::fopen("agents.sav", "wb");
        TSaveStream stream;
        stream.SetFile(file);
        manager.SaveClasses(stream);
        manager.SaveAgents(stream);
        std::fclose(file);
        return ReadBinaryFile("agents.sav");
    }
    static void Load(CAgentManager& manager)
    {
        FILE* file = std::fopen("agents.sav", "rb");
        TSaveStream stream;
        stream.SetFile(file);
        manager.LoadClasses(stream);
        manager.LoadAgents(stream);
        std::fclose(file);
    }
    CNpc* Npc(CAgentManager& manager, int32_t index) { return dynamic_cast<CNpc*>(manager.GetAgent(index)); }
};

TEST_F(LoadedAgentVisualsTest, PromotedAgentsNearTheViewAreShownAtTheirSavedPlaces)
{
    const int32_t monster = AddMonsterClass();
    // Far from the view (0, 0) first: it and nothing before the first near
    // one gets a visualizer.
    const int32_t far = m_manager.AddAgent("Far", monster);
    m_manager.PromoteAgentAt(far);
    Npc(m_manager, far)->X = 6000;
    Npc(m_manager, far)->Y = 6000;
    const int32_t near = m_manager.AddAgent("Near", monster);
    m_manager.PromoteAgentAt(near);
    CNpc* shown = Npc(m_manager, near);
    shown->X = 300;
    shown->Y = 410;
    shown->CreateVisualizer();
    // Between cells, a little off its midpoint, with a float position of
    // its own and a height.
    shown->X += 7;
    shown->Mx = 5;
    shown->My = -3;
    shown->Fx = 290.5f;
    shown->Fy = 401.25f;
    shown->Height = 12;
    const int32_t trueX = shown->TrueX();
    const int32_t trueY = shown->TrueY();
    const Bytes saved = Save(m_manager);

    CAgentManager loaded;
    g_AgentManager = &loaded;
    Load(loaded);
    GiveLoadedAgentsVisualizers(loaded);
    EXPECT_EQ(Npc(loaded, far)->m_visualizer, nullptr);
    ASSERT_NE(Npc(loaded, near)->m_visualizer, nullptr);
    EXPECT_EQ(Npc(loaded, near)->m_visualizer->agent, loaded.GetAgent(near));
    // The true place is kept, whatever midpoint offset the visualizer gives.
    EXPECT_EQ(Npc(loaded, near)->TrueX(), trueX);
    EXPECT_EQ(Npc(loaded, near)->TrueY(), trueY);
    EXPECT_EQ(Npc(loaded, near)->Fx, 290.5f);
    EXPECT_EQ(Npc(loaded, near)->Height, 12);
    EXPECT_EQ(Save(loaded), saved);
    g_AgentManager = &m_manager;
}

// The check of a save loads into a manager that gives no visualizers: the
// running game's cubes stay untouched.
TEST_F(LoadedAgentVisualsTest, ACheckOnlyLoadGivesNoVisualizers)
{
    const int32_t monster = AddMonsterClass();
    const int32_t near = m_manager.AddAgent("Near", monster);
    m_manager.PromoteAgentAt(near);
    Npc(m_manager, near)->X = 300;
    Npc(m_manager, near)->Y = 410;
    Save(m_manager);

    for (bool visuals : {true, false}) {
        SCOPED_TRACE(visuals);
        CAgentManager loaded;
        loaded.VisualsOnLoad = visuals;
        g_AgentManager = &loaded;
        Load(loaded);
        EXPECT_EQ(Npc(loaded, near)->m_visualizer != nullptr, visuals);
        g_AgentManager = &m_manager;
    }
}

} // namespace
