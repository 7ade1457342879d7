// The agents' hooks joined to their owners: the player controller, the
// behaviour factory, and (still through the agent manager's table) the
// visualizers' cubes.
#include "shell/AgentHookWiring.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentSave.h"
#include "agents/AgentSeams.h"
#include "agents/FightSeams.h"
#include "agents/HeroVoice.h"
#include "agents/Visualizer.h"
#include "behaviour/BehaviourFactory.h"
#include "shell/Player.h"
#include "story/DialogWrapper.h"
#include "world/CubeManager.h"

namespace {


CVisualizer* AgentHookVisual(CNpc& agent)
{
    CVisualizer* visual = agent.m_visualizer.get();
    return visual && g_CubeManager && visual->cube >= 0 && visual->cube < g_CubeManager->LiveCount() ? visual
                                                                                                     : nullptr;
}

// The box (x, y, w, h) at height z hits the agent's cube when its middle
// lies on the cube's ground and z within the cube's height.
bool AgentHookBoxHit(CNpc& agent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z)
{
    const CVisualizer* visual = AgentHookVisual(agent);
    if (!visual)
        return false;
    const TLiveCube& cube = g_CubeManager->Cube(visual->cube);
    return z >= cube.z && z <= cube.z + cube.extent && g_CubeManager->PointInCube(visual->cube, false, x + w / 2, y + h / 2);
}

// The image's cube placed at (x, y, z) for the test and put back after.
bool AgentHookOverlapsImage(CNpc& agent, int32_t image, int32_t x, int32_t y, int32_t z)
{
    const CVisualizer* visual = AgentHookVisual(agent);
    if (!visual || image < 0 || image >= g_CubeManager->LiveCount() || image == visual->cube)
        return false;
    TLiveCube& moved = g_CubeManager->Cube(image);
    const TLiveCube saved = moved;
    moved.x = x;
    moved.y = y;
    moved.z = z;
    const bool overlaps = visual->CubeOverlaps(image);
    moved = saved;
    return overlaps;
}

int32_t AgentHookImageOwner(int32_t image)
{
    if (!g_AgentManager || image < 0)
        return -1;
    for (int32_t index : g_AgentManager->SlotList()) {
        auto* npc = dynamic_cast<CNpc*>(g_AgentManager->GetAgent(index));
        if (npc && npc->m_visualizer && npc->m_visualizer->cube == image)
            return index;
    }
    return -1;
}


} // namespace

void InstallAgentHookWiring()
{
    // Harm and fights: the hero's death marks the player, whose input lock
    // holds the party's fights.
    g_AgentHarmSeams.setHeroDead = [](bool dead) {
        if (g_Player)
            g_Player->m_leaderDead = dead ? 1 : 0;
    };
    g_FightSeams.inputLocked = [] { return g_Player && g_Player->m_inputLock != kPlayerInputFree; };
    // Fights hold while the player is in a conversation.
    g_AgentPlateSeams.conversationRunning = [] { return g_DialogWrapper.m_currentDialog != -1; };

    // The agent manager: the visualizers' cubes and animations.
    TAgentManagerHooks& manager = g_AgentManagerHooks;
    manager.boxHit = AgentHookBoxHit;
    manager.overlapsImage = AgentHookOverlapsImage;
    manager.imageOwner = AgentHookImageOwner;
    manager.refreshAnimation = [](CNpc& agent, int32_t, int32_t) {
        if (agent.m_visualizer)
            agent.m_visualizer->GetCurrentAnimation();
    };

    // A loaded agent's behaviour comes from the behaviour factory.
    g_AgentSaveSeams.makeBehaviour = [](CAgent&, int32_t id, int32_t param, int32_t) {
        return std::unique_ptr<CAgentBehaviour>(MakeBehaviour(id, param));
    };

    // The visualizers light the followed agent.
    g_VisualizerWorld.followed = [] { return g_Player ? g_Player->m_followedAgent : -1; };
}
