// What the picture buttons of people read of the agents until the agent
// record holds it: per agent index and per agent class index the icon (an
// image of image list 3) and the name, and the player's hero name.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <string>
#include <vector>

struct TAgentIcon {
    bool used = false;
    int16_t image = 0;
    std::string name;
};

class CAgentIconTable {
public:
    void SetAgent(int32_t index, int16_t image, const char* name);
    void SetClass(int32_t index, int16_t image, const char* name);
    // Null for an index that holds nothing.
    const TAgentIcon* Agent(int32_t index) const;
    const TAgentIcon* Class(int32_t index) const;

private:
    static void Set(std::vector<TAgentIcon>& table, int32_t index, int16_t image, const char* name);
    static const TAgentIcon* Find(const std::vector<TAgentIcon>& table, int32_t index);

    std::vector<TAgentIcon> m_agents;
    std::vector<TAgentIcon> m_classes;
};

extern CAgentIconTable* g_AgentIconTable;

// The agents' own portraits (image list 3), asked for an agent the table
// holds nothing for; -1 for none.
struct TAgentIconHooks {
    static constexpr char kHookTable[] = "agent icons";
    KEL_HOOK(agentPortrait, int32_t(int32_t index));
};
extern TAgentIconHooks g_AgentIconHooks;

// The picture of an agent: the table's entry, else its own portrait filled
// into `scratch`; null when it has none.
const TAgentIcon* FindAgentIcon(int32_t index, TAgentIcon& scratch);

// The player's hero name: "Hero" until the new-hero screen stores one. It
// fills the name field of a save's quick info: 63 characters and the zero.
constexpr int kHeroNameSize = 64;
extern char g_HeroName[kHeroNameSize];
