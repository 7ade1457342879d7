#include "agents/AgentLoading.h"

#include "agents/AgentManager.h"
#include "agents/CharIndex.h"
#include "core/Error.h"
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

} // namespace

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

void FreeCharIndex()
{
    delete g_CharIndex;
    g_CharIndex = nullptr;
}

void InstallAgentLoadingSteps()
{
    Fill(GameDataLoadingSteps(), "Character index", LoadCharIndex);
    Fill(GameDataLoadingSteps(), "Loading npc manager", CreateAgentManager);
    Fill(StartGameSteps(), "Free the character index", FreeCharIndex);
}
