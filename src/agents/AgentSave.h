// One agent in a saved game: the record bytes, then its statistics, texts,
// components, program, regions and labels; a promoted agent adds its path,
// a party member its transformation and special. What the floors above
// rebuild after a load (behaviours) or read before a save (stat points)
// is reached through hooks.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <memory>
#include <string>

class CAgent;
class CAgentBehaviour;
class CAgentManager;
class CHeroSpecial;
class CPartyMember;
class TSaveStream;

struct TAgentSaveSeams {
    static constexpr char kHookTable[] = "agent save";
    // The behaviour the factory makes for a loaded agent; unset: a plain one.
    KEL_HOOK(makeBehaviour, std::unique_ptr<CAgentBehaviour>(CAgent& agent, int32_t id, int32_t param, int32_t alt));
    // The member's unspent stat points, taken before a save; unset: kept.
    KEL_HOOK(unspentStatPoints, int32_t(const CPartyMember& member));
};

extern TAgentSaveSeams g_AgentSaveSeams;

// The kind word of the agent block.
enum : int32_t {
    kSavedEmpty = 0,
    kSavedAgent = 1,
    kSavedNpc = 2,
    kSavedPartyMember = 3,
};
constexpr char kSavedAgentTag[] = "new npc";

void SaveAgent(TSaveStream& stream, CAgent& agent);
// A new agent of the kind read from the stream; `classes` gives the class
// by index. Damage stops through FatalError. The name of a saved key image
// lands in `keyImage` (empty: none): the image is made once the running
// agents are gone, so that their key-image numbers are free again.
std::unique_ptr<CAgent> LoadAgent(TSaveStream& stream, int32_t kind, const CAgentManager& classes,
                                  std::string& keyImage);
// The listed agents' loaded inventories go into holders: equipment from the
// equipped entries, and a party member's weight and overload.
void EquipLoadedAgents(CAgentManager& manager);
