// What the agent manager's group operations, hero creation and experience
// reach of parts of the game built on top of the agents: harm and death,
// regions and eggs, the hero's voice, the energy slots and the stat points. Each is a replaceable function; an
// absent one does nothing (or answers "no"), so the manager runs on its own
// in tests and tools.
#pragma once

#include "core/Hook.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class CAgent;
class CAgentClass;
class CAgentManager;
class CEggManager;
class CHeroSpecial;
class CNpc;
struct ObjectSemantics;

struct TAgentManagerHooks {
    static constexpr char kHookTable[] = "agent manager";
    // Groups: the agent joins the group of a kind and parameter, which sets
    // its `Group` and `GroupIndex`.
    KEL_HOOK(joinGroup, void(CAgent& agent, int32_t kind, int32_t param));
    // Takes a removed agent out of its group.
    KEL_HOOK(leaveGroup, void(CAgent& agent));
    // A loaded agent table: the groups are made anew from their members,
    // of the kinds the loaded eggs hold.
    KEL_HOOK(rejoinGroups, void(CAgentManager& manager, const CEggManager& eggs));

    // The hero: the level-up icon of an energy slot and the stat-upgrade
    // entry and points.
    KEL_HOOK(setSlotIcon, void(int32_t slot, const int32_t* frames, int32_t count, int32_t ticks));
    KEL_HOOK(addStatSetPoints, void(int32_t agent, const int32_t upgrade[4], int32_t points));
    // An item came into a party member's inventory: the quick-item page it
    // belongs to is rebuilt.
    KEL_HOOK(refreshQuickItem, void(int32_t objectType, const ObjectSemantics& semantics));
    // Whether egg agents of the class report attacks on them.
    KEL_HOOK(reportsAttacks, bool(const CAgentClass& agentClass));
    // `CMagicSemantic::NotifyRelationChange`.
    KEL_HOOK(relationChanged, void(int32_t victim, int32_t attacker));
};

extern TAgentManagerHooks g_AgentManagerHooks;

// Sets an alignment's relation towards another in g_AlignmentManager.
void SetAlignmentRelationById(int32_t from, int32_t to, int32_t value);
// The party manager's current agent, -1 none.
int32_t PartyCurrentAgent();
// Agent 0 joins the party as the game starts and becomes its current member.
void JoinAgentZero();
// The story compiler's symbols of the agents and of their classes.
void ExportNpcSymbolsTo(FILE* file, int localise);
void ExportClassSymbolsTo(FILE* file, int localise);
