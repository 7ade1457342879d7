/*
 * Hands the rest code two functions through a filled TRestSeams, one that counts hostiles and one
 * that floats a text over an agent.
 */
#include "shell/RestWiring.h"

#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/Translator.h"
#include "shell/RestSequence.h"

namespace {

int32_t RestHostilesNearHero()
{
    // Without an agent manager no hostiles are reported.
    return g_AgentManager ? g_AgentManager->CountHostilesNearHero(nullptr, nullptr) : 0;
}

void RestFloatText(CAgent& agent, int32_t group, int32_t text)
{
    // An agent that is no CNpc, or has no visualizer, shows nothing.
    auto* npc = dynamic_cast<CNpc*>(&agent);
    if (npc && npc->m_visualizer)
        npc->m_visualizer->FloatText("%s", g_Translator.GetText(group, text));
}

} // namespace

void InstallRestSequence()
{
    TRestSeams seams;
    seams.countHostilesNearHero = RestHostilesNearHero;
    seams.floatText = RestFloatText;
    SetRestSeams(seams);
}
