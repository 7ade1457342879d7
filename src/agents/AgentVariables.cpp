/*
 * Fills a new category with one entry per listed agent and numbers all entries in one run across
 * the categories. ReferenceOf hands out those numbers.
 */
#include "agents/AgentVariables.h"

#include "agents/AgentManager.h"
#include "core/Error.h"

int32_t CAgentVariables::AddVariable(const char* category, int32_t value)
{
    TVarsCategory* added = AppendCategory(category);
    if (g_AgentManager)
        for (int32_t i = 0; i < g_AgentManager->ListAgentCount; ++i) {
            const CAgent* agent = g_AgentManager->GetAgent(i);
            // A null agent still gets an entry, under an empty name.
            const char* name = agent ? agent->m_name.c_str() : "";
            added->AddEntry(name, value);
            DebugPrint("Creating variable %s/%s", category, name);
        }
    // Entries made now are numbered with the rest.
    NumberEntries();
    return CategoryCount();
}

void CAgentVariables::NumberEntries()
{
    int32_t number = 0;
    for (int32_t c = 0; c < CategoryCount(); ++c) {
        const TVarsCategory* category = Category(c);
        for (int32_t e = 0; e < category->Count(); ++e)
            category->Entry(e)->saveNumber = number++;
    }
}

int32_t CAgentVariables::ReferenceOf(TVarsEntry* entry)
{
    // A negative number means not numbered yet. The whole table is numbered then, since a number
    // depends on all entries before it.
    if (entry->saveNumber < 0)
        NumberEntries();
    return entry->saveNumber;
}

void CAgentVariables::Save()
{
    TVars::Save();
}

void CAgentVariables::Load()
{
    CAgentVariables loaded;
    loaded.TVars::Load();
    Swap(loaded);
}
