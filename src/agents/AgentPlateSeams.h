// What the agent's own operations reach of the conversation and plate code:
// starting a conversation with its plate, and opening the inventory and
// toggle plates of an agent. Each may be absent (nothing is shown).
#pragma once

#include <cstdint>

class CAgent;

// Pages of the toggle plate.
enum : int32_t {
    kTogglePageStatus = 0,
    kTogglePageShield = 1,
    kTogglePageResearch = 2,
    kTogglePageStatistics = 3,
};

// The plate layer and name of the conversation plate an agent opens.
constexpr int32_t kDialogPlateLayer = 4;
constexpr const char kDialogPlateName[] = "Internal dialogplate";

struct TAgentPlateSeams {
    // Every party member peaceful (on) or not; absent: the agent manager's
    // party members are set peaceful one by one.
    void (*setAllPeaceful)(int32_t on) = nullptr;
    // Starts conversation `dialog` between the party member and the agent.
    void (*startConversation)(int32_t dialog, int32_t member, CAgent& agent) = nullptr;
    // Makes the conversation plate of the agent under `name`, with its close
    // button forced when `forceClose`, at (0, 0) of plate layer `layer`.
    void (*showDialogPlate)(CAgent& agent, const char* name, bool forceClose, int32_t layer) = nullptr;
    // The conversation plates' close-button switch.
    bool closeButton = true;
    // Opens the inventory plate, or a page of the toggle plate, of the
    // agent's inventory holder; 1 when shown.
    int32_t (*showInventory)(CAgent& agent) = nullptr;
    int32_t (*showTogglePlate)(CAgent& agent, int32_t page) = nullptr;
};

const TAgentPlateSeams& AgentPlateSeams();
void SetAgentPlateSeams(const TAgentPlateSeams& seams);
