// What the agent's own operations reach of the conversation and plate code:
// starting a conversation with its plate, and opening the inventory and
// toggle plates of an agent. Each may be absent (nothing is shown).
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;

// Pages of the toggle plate (-1 picks one): the equipment, then the status
// plate's two inner views.
enum : int32_t {
    kTogglePageChoose = -1,
    kTogglePageShield = 0,
    kTogglePageStatus = 1,
    kTogglePageSecondStatus = 2,
};

// The plate layer and name of the conversation plate an agent opens.
constexpr int32_t kDialogPlateLayer = 4;
constexpr const char kDialogPlateName[] = "Internal dialogplate";

struct TAgentPlateSeams {
    static constexpr char kHookTable[] = "agent plates";
    // Starts conversation `dialog` between the party member and the agent.
    KEL_HOOK(startConversation, void(int32_t dialog, int32_t member, CAgent& agent));
    // Makes the conversation plate of the agent under `name`, with its close
    // button forced when `forceClose`, at (0, 0) of plate layer `layer`.
    KEL_HOOK(showDialogPlate, void(CAgent& agent, const char* name, bool forceClose, int32_t layer));
    // Opens the inventory plate, or a page of the toggle plate, of the
    // agent's inventory holder; 1 when shown.
    KEL_HOOK(showInventory, int32_t(CAgent& agent));
    KEL_HOOK(showTogglePlate, int32_t(CAgent& agent, int32_t page));
    // Whether a conversation runs (the dialog wrapper's dialog is set).
    KEL_HOOK(conversationRunning, bool());
};

extern TAgentPlateSeams g_AgentPlateSeams;
// The conversation plates' close-button switch.
extern bool g_DialogPlateCloseButton;
