// What the agents reach of the game around them: the script interpreter, the
// enemy search, sight, the visual update, groups, eggs, alignments and the
// party. Each is a replaceable function; an absent one does nothing (or
// answers "none"), so agents run on their own in tests and tools.
#pragma once

#include <cstdint>

class CAgent;

struct TAgentSeams {
    // Enemy search (fights); true when a fight started.
    bool (*lookForEnemy)(CAgent& agent) = nullptr;
    // One run of the NPC script.
    void (*runScript)(CAgent& agent) = nullptr;
    // The visual update of an agent kept for drawing, with the window origin.
    void (*visualUpdate)(CAgent& agent, int32_t originX, int32_t originY) = nullptr;
    // The group behaviours of one pulse.
    void (*groupBehaviours)() = nullptr;
    // Hands an egg agent back to its egg (before it is removed).
    void (*returnToEgg)(CAgent& agent) = nullptr;
    // The map the view is on.
    int32_t (*currentMap)() = nullptr;
    // Agent index of the current party member, -1 without one.
    int32_t (*currentPartyMember)() = nullptr;
    // Whether alignment a is hostile to b.
    bool (*isHostile)(int32_t a, int32_t b) = nullptr;
    // Alignment id of a name, -1 when unknown; the name of an id, null.
    int32_t (*findAlignment)(const char* name) = nullptr;
    const char* (*alignmentName)(int32_t alignment) = nullptr;
    // Treasure table of a name, -1 when unknown.
    int32_t (*findTreasure)(const char* name) = nullptr;
    // Clears the occupancy mark of an agent's cell in the cell grid.
    void (*clearOccupancy)(int32_t cellX, int32_t cellY) = nullptr;
    // Story object index of a name, -1 when unknown.
    int32_t (*findStoryObject)(const char* name) = nullptr;
    // The story events of the sight pass: `owner` started or stopped seeing
    // `seen`.
    void (*npcSighted)(int32_t owner, int32_t seen) = nullptr;
    void (*npcLostSight)(int32_t owner, int32_t seen) = nullptr;
    // Hero level of the monster identification skill, -1 when not learnt.
    int32_t (*monsterIdentificationLevel)() = nullptr;
};

const TAgentSeams& AgentSeams();
void SetAgentSeams(const TAgentSeams& seams);

int32_t CurrentMap();
int32_t CurrentPartyMember();
