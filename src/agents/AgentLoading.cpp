/*
 * Creates, fills and frees the global character index and agent manager. Creation is skipped when
 * the object exists, so the steps can be called again.
 */
#include "agents/AgentLoading.h"

#include "agents/AgentManager.h"
#include "agents/CharIndex.h"
#include "agents/AlignmentManager.h"
#include "core/Error.h"
#include "world/MapManager.h"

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

const char* AgentListFile()
{
    return g_MapManager.IsMultiMap() ? "dat\\npclist.dat" : "dat\\npclist.sng";
}

void LoadAgentList()
{
    CreateAgentManager();
    g_AgentManager->readnpclist(AgentListFile());
    BuildAlignmentMatrix();
}

void FreeCharIndex()
{
    // Clearing the pointer lets a later LoadCharIndex create a new index.
    delete g_CharIndex;
    g_CharIndex = nullptr;
}
