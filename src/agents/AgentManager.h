// The agent manager: the owner of every agent and agent class. It hands out
// 16-bit agent indices (the lowest free one first), runs every agent once
// per game tick, promotes agents near the view and demotes far ones, keeps
// the promoted agents drawn this frame and those fighting the current party
// member, and holds the monster difficulty.
#pragma once

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentVariables.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAgentManager {
public:
    CAgentManager();
    ~CAgentManager();
    CAgentManager(const CAgentManager&) = delete;
    CAgentManager& operator=(const CAgentManager&) = delete;

    // A new base agent of the class with its name (null: none) at the first
    // free index; that index. With a clothing name the agent is a clothed
    // one; a group kind other than -1 with a parameter of 0 or more names
    // its group.
    int32_t AddAgent(const char* name, int32_t classIndex, const char* clothing = nullptr,
                     int32_t groupKind = -1, int32_t groupParam = -1);
    // Puts an agent built elsewhere at the first free index; that index.
    int32_t AddAgent(std::unique_ptr<CAgent> agent);
    void RemoveAgent(int32_t index);
    // Null for a free index or one outside the table.
    CAgent* GetAgent(int32_t index) const
    {
        return index >= 0 && index < m_agentCount ? m_agents[size_t(index)].get() : nullptr;
    }
    // Table entries in use (highest index + 1).
    int32_t Count() const { return m_agentCount; }
    int32_t CountAgents() const;
    int32_t FirstFree() const { return m_firstFree; }

    // Promotion and demotion of the agent stored under an index.
    void PromoteAgentAt(int32_t index);
    void DemoteAgentAt(int32_t index);

    // Classes, in definition order; the class index is the position.
    int32_t AddClass(std::unique_ptr<CAgentClass> agentClass);
    CAgentClass* GetClass(int32_t index) const;
    int32_t ClassCount() const { return int32_t(m_classes.size()); }
    int32_t FindClass(const char* name) const;
    void ClearClasses() { m_classes.clear(); }
    int32_t FindAgentByName(const char* name) const;
    int32_t FindInventoryOwner(int32_t list, int32_t inventoryId) const;

    // Type of agent 0's class special, -1 without one.
    int32_t GetHeroSpecialType() const;
    // The highest level among non-party agents hostile to the current party
    // member within 512 pixels whose level is above 1, else the member's
    // own level; 1 without a current member.
    int32_t GetThreatLevel() const;
    // The next drawn agent from `*position` on (which moves past it) that is
    // promoted, alive, visible and has seen `target`; -1 at the end.
    int32_t FindSeeingAgent(int32_t target, int32_t* position) const;

    // Every agent of the group stops fighting and takes the alignment.
    void SetGroupAlignment(int32_t group, int32_t alignment);
    // Every living agent but `index` whose fight is against it stops.
    void StopFightsAgainst(int32_t index);
    // Removes the agents made later than the list that came from an egg,
    // or the first of one egg.
    void RemoveGeneratedAgents();
    void RemoveEggAgents(int32_t egg);

    // Named tactics and behaviours of the class definitions.
    void AddSymbol(const char* category, const char* name, int16_t value);
    bool FindSymbol(const char* category, const char* name, int16_t* value) const;

    // The scripts' preprocess parts, run in passes until every agent has
    // ended its own (at most kStartScriptPasses, then a warning for each
    // agent still preprocessing); then a warning for each agent without a
    // place.
    void RunStartScripts();
    static constexpr int32_t kStartScriptPasses = 1000;

    // Once per tick, in this order.
    void RespawnFromEggs();
    void ProcessAgents(int32_t centreX, int32_t centreY, int32_t originX, int32_t originY);

    // Agent indices drawn this frame, and those fighting the current party
    // member (nearest first).
    const std::vector<int32_t>& SlotList() const { return m_slots; }
    const std::vector<int32_t>& Attackers() const { return m_attackers; }
    // Sets the drawn agents without a pass (tests and tools).
    void SetSlotList(std::vector<int32_t> slots) { m_slots = std::move(slots); }

    // Monster difficulty: preset 0, 1 or 2.
    void SetDifficulty(int32_t level);
    int32_t Difficulty() const { return m_difficulty; }

    // Every party member's equipment from the statistics of its worn items.
    void RecomputePartyEquipment();

    // Group harm, hostility, drawing, symbols and the hero's party
    // (AgentManagerOps.cpp, HeroParty.cpp).
    void KillSummonedBy(int32_t index);
    void KillAgentsInRegion(int32_t region);
    // Each drawn agent within the radius is hit by an effect of the source
    // agent (`AgentHitByEffect`); the number hit.
    int32_t HitAgentsInRadius(int32_t source, int32_t x, int32_t y, int32_t radius, int32_t amount, int32_t kinds,
                              int32_t showEffects, int32_t ignoreInvisibility);
    // The first drawn, living agent hostile to the alignment whose cube the
    // step from (x, y) by (w, h) meets anywhere along it at height z; -1.
    int32_t FindHostileHit(int32_t x, int32_t y, int32_t w, int32_t h, int32_t z, int32_t alignment) const;
    int32_t FindCollidingAgent(int32_t image, int32_t x, int32_t y, int32_t z, bool strict) const;
    // The agent of the slot list whose visual's current cube is the image,
    // -1 none.
    int32_t ImageOwner(int32_t image) const;
    int32_t CountHostilesNearHero(int32_t* count, int32_t* strength) const;
    void DeclareHostility(int32_t attacker, int32_t victim);
    void RefreshSight();
    void DrawAgents(int32_t viewX, int32_t viewY);
    void RefreshAnimations(int32_t viewX, int32_t viewY);
    void ExportNpcSymbols(FILE* file, bool translated) const;
    void ExportClassSymbols(FILE* file, bool translated) const;
    int32_t CreateHero(int32_t type, bool withStats);
    void RaiseHeroTypeEvent(bool raise);
    void AddToParty(int32_t index);
    void RemoveFromParty(int32_t index);

    // Reads the agent list file: classes, agents with their scripts, agent
    // variables (AgentList.cpp).
    void readnpclist(const char* path);

    // Saved games (AgentSave.cpp): the class block and the agent block. A
    // load reads the whole block before the running table changes; damage
    // stops through FatalError.
    void SaveClasses(TSaveStream& stream) const;
    void SaveAgents(TSaveStream& stream);
    void LoadClasses(TSaveStream& stream);
    void LoadAgents(TSaveStream& stream);

    // Named values of the scripts and the story engine.
    CAgentVariables Variables;

    int32_t ListAgentCount = 0;
    int32_t DemoteRadius = 2048;
    int32_t PromoteRadius = 1024;
    // Off for a load that only checks a save: its agents get no visualizers.
    bool VisualsOnLoad = true;
    int32_t RespawnEnabled = 1;

private:
    // Stores `agent` under `index`, the old object deleted and the
    // statistics moved into the new one.
    void Replace(int32_t index, std::unique_ptr<CAgent> agent);
    void RebuildAttackers();
    bool InvolvedInSpell(int32_t index) const;
    // Whether the agent at `index` may leave the table this pulse.
    bool MayRespawn(int32_t index) const;

    std::vector<int32_t> m_slots;
    std::vector<std::unique_ptr<CAgent>> m_agents;
    std::vector<uint8_t> m_free;
    int32_t m_agentCount = 0;
    int32_t m_firstFree = -1;
    std::vector<std::unique_ptr<CAgentClass>> m_classes;
    std::vector<int32_t> m_attackers;
    int32_t m_difficulty = 1;
    std::map<std::string, int16_t> m_symbols;
};

extern CAgentManager* g_AgentManager;

// The agent of the running manager at the index, or null.
CAgent* AgentAt(int32_t index);

// Promotion and demotion: the new object of the other class with the
// record copied and the components handed over; the old object is left
// without them (the statistics stay with it for the caller to move).
std::unique_ptr<CAgent> PromoteAgent(CAgent& agent);
std::unique_ptr<CAgent> DemoteAgent(CAgent& agent);

// The sprite sorter's pick reads an agent of g_AgentManager; false when
// there is none.
struct TPickAgent;
bool ReadPickAgent(int32_t index, TPickAgent* out);
// What the item links read of an agent of g_AgentManager: strength,
// dexterity, intelligence, stamina, maximum stamina and level; false when
// there is none.
bool AgentItemValues(int32_t index, int32_t values[6]);
// The party's equipment recomputed in g_AgentManager.
void RecomputeAgentsPartyEquipment();
// Every party member of g_AgentManager gives the skill bonuses its worn
// items have not given yet.
void GivePartyWornSkillBonuses();
