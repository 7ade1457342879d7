// What the agent manager's group operations, hero creation and experience
// reach of parts of the game built on top of the agents: harm and death,
// regions and eggs, the visualizer and key images, the hero's voice, the
// energy slots and the stat points. Each is a replaceable function; an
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

    // The visualizer of a promoted agent: draw it, choose its current
    // animation, test a hit box,
    // and test whether it overlaps an image placed at (x, y, z).
    KEL_HOOK(draw, void(CNpc& agent, int32_t viewX, int32_t viewY));
    KEL_HOOK(refreshAnimation, void(CNpc& agent, int32_t viewX, int32_t viewY));
        KEL_HOOK(boxHit, bool(CNpc& agent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z));
    KEL_HOOK(overlapsImage, bool(CNpc& agent, int32_t image, int32_t x, int32_t y, int32_t z));
    // The agent index that owns an image, -1 none.
    KEL_HOOK(imageOwner, int32_t(int32_t image));


    // The hero: the level-up icon of an energy slot, the stat-upgrade entry
    // and points, and the Wisdom skill's boost of an experience amount.
    KEL_HOOK(setSlotIcon, void(int32_t slot, const int32_t* frames, int32_t count, int32_t ticks));
    KEL_HOOK(addStatSetPoints, void(int32_t agent, const int32_t upgrade[4], int32_t points));
    KEL_HOOK(wisdomBoost, int32_t(int32_t amount));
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
