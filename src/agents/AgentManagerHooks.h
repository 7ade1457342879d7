// What the agent manager's group operations, hero creation and experience
// reach of parts of the game built on top of the agents: harm and death,
// regions and eggs, the visualizer and key images, the hero's voice, the
// energy slots and the stat points. Each is a replaceable function; an
// absent one does nothing (or answers "no"), so the manager runs on its own
// in tests and tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

class CAgent;
class CAgentClass;
class CAgentManager;
class CHeroSpecial;
class CNpc;

struct TAgentManagerHooks {
    // Harm: the agent dies (`Die`), is hit by an effect (`HitByEffect`).
    void (*die)(CAgent& agent, int32_t how) = nullptr;
    void (*hitByEffect)(CAgent& agent, int32_t source, int32_t caster, int32_t a, int32_t b, int32_t c) = nullptr;
    // Regions: whether a point lies in a region; tells the region's eggs
    // that its agents were killed.
    bool (*regionContains)(int32_t region, int32_t x, int32_t y) = nullptr;
    void (*regionAgentsKilled)(int32_t region) = nullptr;
    // Groups: the agent joins the group of a kind and parameter, which sets
    // its `Group` and `GroupIndex`.
    void (*joinGroup)(CAgent& agent, int32_t kind, int32_t param) = nullptr;
    // Takes a removed agent out of its group.
    void (*leaveGroup)(CAgent& agent) = nullptr;
    // A loaded agent table: the groups are made anew from their members.
    void (*rejoinGroups)(CAgentManager& manager) = nullptr;

    // The visualizer of a promoted agent: draw it, choose its current
    // animation, advance its four counters (sight refresh), test a hit box,
    // and test whether it overlaps an image placed at (x, y, z).
    void (*draw)(CNpc& agent, int32_t viewX, int32_t viewY) = nullptr;
    void (*refreshAnimation)(CNpc& agent, int32_t viewX, int32_t viewY) = nullptr;
    void (*advanceCounters)(CNpc& agent) = nullptr;
    bool (*boxHit)(CNpc& agent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t z) = nullptr;
    bool (*overlapsImage)(CNpc& agent, int32_t image, int32_t x, int32_t y, int32_t z) = nullptr;
    // The agent index that owns an image, -1 none.
    int32_t (*imageOwner)(int32_t image) = nullptr;
    // The sight update of one agent.
    void (*sightUpdate)(CAgent& agent) = nullptr;

    // Key images (`SetKeyImage` with "%s.key"); `saved` is the key image a
    // transformation keeps. Dropping one lowers the key-image counter.
    void (*setKeyImage)(CAgent& agent, const char* name, bool saved) = nullptr;
    void (*dropKeyImage)(CAgent& agent, bool saved) = nullptr;
    // `CreateVisualizer`, and `SetPosition` on the cell of a point.
    void (*createVisualizer)(CAgent& agent) = nullptr;
    void (*setPosition)(CAgent& agent, int32_t x, int32_t y) = nullptr;
    // The class special of a hero type (agent, hero class, type); null
    // makes the plain special.
    std::unique_ptr<CHeroSpecial> (*makeSpecial)(int32_t agent, int32_t heroClass, int32_t type) = nullptr;
    // A temporary inventory holder attached and deleted: gives the agent
    // its inventory.
    void (*makeInventory)(CAgent& agent) = nullptr;

    // The hero: voice set, a spoken voice event, a floating text over an
    // agent in a colour, a class sound variant of its visualizer, the
    // level-up icon of an energy slot, the stat-upgrade entry and points,
    // and the Wisdom skill's boost of an experience amount.
    void (*setVoiceSet)(int32_t set) = nullptr;
    void (*sayVoice)(int32_t agent, int32_t event) = nullptr;
    void (*floatText)(CAgent& agent, const char* text, int32_t colour) = nullptr;
    void (*playSound)(CAgent& agent, int32_t variant) = nullptr;
    void (*setSlotIcon)(int32_t slot, const int32_t* frames, int32_t count, int32_t ticks) = nullptr;
    void (*addStatSetPoints)(int32_t agent, const int32_t upgrade[4], int32_t points) = nullptr;
    int32_t (*wisdomBoost)(int32_t amount) = nullptr;
    // Whether egg agents of the class report attacks on them.
    bool (*reportsAttacks)(const CAgentClass& agentClass) = nullptr;
    // `CMagicSemantic::NotifyRelationChange`.
    void (*relationChanged)(int32_t victim, int32_t attacker) = nullptr;
    // Sets an alignment's relation towards another (by ids).
    void (*setRelation)(int32_t from, int32_t to, int32_t value) = nullptr;
};

const TAgentManagerHooks& AgentManagerHooks();
void SetAgentManagerHooks(const TAgentManagerHooks& hooks);

// Sets an alignment's relation towards another in g_AlignmentManager.
void SetAlignmentRelationById(int32_t from, int32_t to, int32_t value);
// The party manager's current agent, -1 none.
int32_t PartyCurrentAgent();
// Agent 0 joins the party as the game starts and becomes its current member.
void JoinAgentZero();
// The story compiler's symbols of the agents and of their classes.
void ExportNpcSymbolsTo(FILE* file, int localise);
void ExportClassSymbolsTo(FILE* file, int localise);
