// What the agents reach of the game around them: the script interpreter, the
// enemy search, sight, the visual update, groups, eggs, alignments and the
// party. Each is a replaceable function; an absent one does nothing (or
// answers "none"), so agents run on their own in tests and tools.
#pragma once

#include "core/Hook.h"

#include <cstdint>

class CAgent;

struct TAgentSeams {
    static constexpr char kHookTable[] = "agents";
    // Enemy search (fights); true when a fight started.
    KEL_HOOK(lookForEnemy, bool(CAgent& agent));
    // One run of the NPC script.
    KEL_HOOK(runScript, void(CAgent& agent));
    // The visual update of an agent kept for drawing, with the window origin.
    KEL_HOOK(visualUpdate, void(CAgent& agent, int32_t originX, int32_t originY));
    // The group behaviours of one pulse.
    KEL_HOOK(groupBehaviours, void());
    // Hands an egg agent back to its egg (before it is removed).
    KEL_HOOK(returnToEgg, void(CAgent& agent));
    // The map the view is on.
    KEL_HOOK(currentMap, int32_t());
    // Agent index of the current party member, -1 without one.
    KEL_HOOK(currentPartyMember, int32_t());
    // Whether alignment a is hostile to b.
    KEL_HOOK(isHostile, bool(int32_t a, int32_t b));
    // Alignment id of a name, -1 when unknown; the name of an id, null.
    KEL_HOOK(findAlignment, int32_t(const char* name));
    KEL_HOOK(alignmentName, const char*(int32_t alignment));
    // Treasure table of a name, -1 when unknown.
    KEL_HOOK(findTreasure, int32_t(const char* name));
    // Story object index of a name, -1 when unknown.
    KEL_HOOK(findStoryObject, int32_t(const char* name));
    // The story events of the sight pass: `owner` started or stopped seeing
    // `seen`.
    KEL_HOOK(npcSighted, void(int32_t owner, int32_t seen));
    KEL_HOOK(npcLostSight, void(int32_t owner, int32_t seen));
    // Hero level of the monster identification skill, -1 when not learnt.
    KEL_HOOK(monsterIdentificationLevel, int32_t());
};

extern TAgentSeams g_AgentSeams;

int32_t CurrentMap();
int32_t CurrentPartyMember();
