#include "agents/AgentLoading.h"

#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/Attractor.h"
#include "agents/CharIndex.h"
#include "behaviour/AlignmentManager.h"
#include "core/Error.h"
#include "shell/GamePulse.h"
#include "shell/LoadingOrder.h"

#include <cstring>
#include <span>

namespace {

void Fill(std::span<TLoadingStep> steps, const char* name, void (*run)())
{
    for (TLoadingStep& step : steps)
        if (std::strcmp(step.name, name) == 0)
            step.run = run;
}

int32_t FindAlignmentId(const char* name)
{
    const CAlignment* entry = g_AlignmentManager ? g_AlignmentManager->FindAlignment(name) : nullptr;
    return entry ? entry->Id : -1;
}

const char* AlignmentName(int32_t id)
{
    const CAlignment* entry = g_AlignmentManager ? g_AlignmentManager->FindAlignmentById(id) : nullptr;
    return entry ? entry->Name.c_str() : nullptr;
}

bool IsHostileAlignment(int32_t a, int32_t b)
{
    return g_AlignmentManager && g_AlignmentManager->IsHostileById(a, b);
}

} // namespace

void InstallAlignmentSeams()
{
    TAgentSeams seams = AgentSeams();
    seams.findAlignment = FindAlignmentId;
    seams.alignmentName = AlignmentName;
    seams.isHostile = IsHostileAlignment;
    SetAgentSeams(seams);
}

void LoadCharIndex()
{
    if (!g_CharIndex)
        g_CharIndex = new CCharIndex;
    if (!g_CharIndex->Load(kCharIndexFile))
        FatalError("Can read animation maps");
}

void CreateAgentManager()
{
    if (!g_AgentManager)
        g_AgentManager = new CAgentManager;
}

void LoadAgentList()
{
    CreateAgentManager();
    g_AgentManager->readnpclist("dat\\npclist.dat");
    BuildAlignmentMatrix();
}

void FreeCharIndex()
{
    delete g_CharIndex;
    g_CharIndex = nullptr;
}

void InstallAgentLoadingSteps()
{
    Fill(GameDataLoadingSteps(), "Character index", LoadCharIndex);
    Fill(GameDataLoadingSteps(), "Loading npc manager", CreateAgentManager);
    Fill(GameDataLoadingSteps(), "Loading alignements", LoadAlignments);
    Fill(GameDataLoadingSteps(), "Loading npc data", LoadAgentList);
    Fill(StartGameSteps(), "Free the character index", FreeCharIndex);
    for (TPulseStep& step : PulseTickSteps())
        if (std::strcmp(step.name, "Attractors") == 0)
            step.run = CAttractor::TickAll;
}
