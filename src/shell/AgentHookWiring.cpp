// The agents' hooks joined to their owners: the player controller and the
// behaviour factory.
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

    // A loaded agent's behaviour comes from the behaviour factory.
    g_AgentSaveSeams.makeBehaviour = [](CAgent&, int32_t id, int32_t param, int32_t) {
        return std::unique_ptr<CAgentBehaviour>(MakeBehaviour(id, param));
    };

    // The visualizers light the followed agent.
    g_VisualizerWorld.followed = [] { return g_Player ? g_Player->m_followedAgent : -1; };
}
