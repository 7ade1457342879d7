#include "agents/AgentLoading.h"

#include "agents/AgentManager.h"
#include "agents/CharIndex.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"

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
