// One agent in a saved game: the record bytes, then its statistics, texts,
// components, program, regions and labels; a promoted agent adds its path,
// a party member its transformation and special. What other parts of the
// game rebuild after a load (behaviours, specials, inventories, drawing)
// is reached through replaceable functions.
#pragma once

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
    // The behaviour the factory makes for a loaded agent; unset: a plain one.
    std::unique_ptr<CAgentBehaviour> (*makeBehaviour)(CAgent& agent, int32_t id, int32_t param, int32_t alt) = nullptr;
    // Hero creation for a loaded member with a special of `type`; unset: a
    // bare special of that type.
    std::unique_ptr<CHeroSpecial> (*makeSpecial)(CPartyMember& member, int32_t type) = nullptr;
    // The special's own block; unset: none.
    void (*saveSpecial)(TSaveStream& stream, const CHeroSpecial& special) = nullptr;
    void (*loadSpecial)(TSaveStream& stream, CHeroSpecial& special) = nullptr;
    // The member's unspent stat points, taken before a save; unset: kept.
    int32_t (*unspentStatPoints)(const CPartyMember& member) = nullptr;
    // After the agent block, its inventories and groups: the visualizers.
    void (*agentsLoaded)(CAgentManager& manager) = nullptr;
};

TAgentSaveSeams SetAgentSaveSeams(const TAgentSaveSeams& seams);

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
