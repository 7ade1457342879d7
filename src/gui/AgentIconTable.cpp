/*
 * Keeps icons in two arrays indexed directly by agent or class number, where `used` tells a stored
 * entry from a gap. Lookups for agents try the table first and then the portrait hook, whose
 * answer is put in storage the caller provides.
 */
#include "gui/AgentIconTable.h"

CAgentIconTable* g_AgentIconTable = nullptr;
char g_HeroName[kHeroNameSize] = "Hero";
TAgentIconHooks g_AgentIconHooks;

const TAgentIcon* FindAgentIcon(int32_t index, TAgentIcon& scratch)
{
    if (index < 0)
        return nullptr;
    if (const TAgentIcon* icon = g_AgentIconTable ? g_AgentIconTable->Agent(index) : nullptr)
        return icon;
    const int32_t image = g_AgentIconHooks.agentPortrait.IsSet() ? g_AgentIconHooks.agentPortrait(index) : -1;
    // The image field holds 16 bits, so a number above 32767 counts as no portrait instead of
    // being cut short.
    if (image < 0 || image > INT16_MAX)
        return nullptr;
    scratch = TAgentIcon{};
    scratch.used = true;
    scratch.image = int16_t(image);
    return &scratch;
}

void CAgentIconTable::Set(std::vector<TAgentIcon>& table, int32_t index, int16_t image, const char* name)
{
    if (index < 0)
        return;
    // Setting index 5 in an empty table makes six entries, and 0 to 4 still read as null. Growing
    // can move the entries, so pointers handed out earlier must not be kept across a Set.
    if (size_t(index) >= table.size())
        table.resize(size_t(index) + 1);
    TAgentIcon& entry = table[size_t(index)];
    entry.used = true;
    entry.image = image;
    entry.name = name ? name : "";
}

const TAgentIcon* CAgentIconTable::Find(const std::vector<TAgentIcon>& table, int32_t index)
{
    if (index < 0 || size_t(index) >= table.size() || !table[size_t(index)].used)
        return nullptr;
    return &table[size_t(index)];
}

void CAgentIconTable::SetAgent(int32_t index, int16_t image, const char* name)
{
    Set(m_agents, index, image, name);
}

void CAgentIconTable::SetClass(int32_t index, int16_t image, const char* name)
{
    Set(m_classes, index, image, name);
}

const TAgentIcon* CAgentIconTable::Agent(int32_t index) const
{
    return Find(m_agents, index);
}

const TAgentIcon* CAgentIconTable::Class(int32_t index) const
{
    return Find(m_classes, index);
}
