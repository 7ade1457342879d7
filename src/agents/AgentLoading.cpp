#include "agents/AgentLoading.h"

#include "agents/AgentManager.h"
#include "agents/AgentSeams.h"
#include "agents/Attractor.h"
#include "agents/CharIndex.h"
#include "behaviour/AlignmentManager.h"
#include "core/Error.h"
#include "shell/GamePulse.h"
#include "shell/LoadingOrder.h"
#include "shell/NamedSteps.h"

#include <cstring>
#include <span>

namespace {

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
    SetNamedStep(GameDataLoadingSteps(), "Character index", LoadCharIndex);
    SetNamedStep(GameDataLoadingSteps(), "Loading npc manager", CreateAgentManager);
    SetNamedStep(GameDataLoadingSteps(), "Loading alignements", LoadAlignments);
    SetNamedStep(GameDataLoadingSteps(), "Loading npc data", LoadAgentList);
    SetNamedStep(StartGameSteps(), "Free the character index", FreeCharIndex);
    SetNamedStep(PulseTickSteps(), "Attractors", CAttractor::TickAll);
}
