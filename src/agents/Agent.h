// The agent: every creature of the world. A base agent (`CAgent`) lives far
// from the view and runs a cheap update; near the view it is replaced by a
// promoted agent (`CNpc`), or a `CPartyMember` for a party member. The
// record fields are those of the saved record; the components and texts sit
// beside it and are handed over whenever the object is replaced.
#pragma once

#include "agents/AgentComponents.h"
#include "agents/AgentFight.h"
#include "agents/AgentRecord.h"
#include "agents/AgentSight.h"
#include "world/ObjectSemantics.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAgentClass;
class CItemStatistic;
class CSpriteCombiner;
class CStatistics;
class TSaveStream;
struct TSyncRecord;

constexpr int kEquipmentSlotCount = 11;
constexpr int32_t kAgentStartPosition = 500;

// A label of the NPC script: its word position and its name.
struct TScriptLabel {
    int32_t position = 0;
    std::string name;
};

// An item given to an agent (`CAgent::EquipItem`).
struct TEquipRequest {
    int32_t parent = 0;
    ObjectSemantics semantics{};
    int32_t force = 0;
    int32_t result = 0;
    int32_t notify = 0;
    int32_t x = 0, y = 0;
};

// Payment between agents (Trade.cpp): 1 paid, 0 not enough gold.
int32_t PayGold(int32_t payer, int32_t amount, int32_t receiver);

// The octagonal estimate of the distance between two points.
uint32_t OctagonalDistance(int32_t dx, int32_t dy);

class CAgent : public TAgentRecord {
public:
    CAgent();
    virtual ~CAgent();
    CAgent(const CAgent&) = delete;
    CAgent& operator=(const CAgent&) = delete;
    // Agent objects are remade at every promotion and demotion: their blocks
    // are kept for the next object of the same class (AgentBlocks.h).
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

    // One frame of the agent.
    virtual void Update();
    // One frame of walking; nonzero while the agent moves.
    virtual int32_t Walk();
    // Sprite height in pixels.
    virtual int32_t GetHeight() const { return 64; }
    virtual void Lock(int32_t frames);
    virtual void SetPeaceful(bool on);
    // A new class; `reset` takes the new class's values (monsters only).
    virtual void ChangeClass(int32_t classIndex, bool reset);
    // 0 base agent, 1 `CNpc`, 2 `CPartyMember`.
    virtual int32_t Kind() const { return 0; }

    bool IsPromoted() const { return Kind() != 0; }
    // The cell of the true position.
    int32_t TrueX() const { return MidpointValid ? X + Mx : X; }
    int32_t TrueY() const { return MidpointValid ? Y + My : Y; }
    int32_t CellX() const { return (TrueX() + TrueY()) / 32; }
    int32_t CellY() const { return TrueY() / 32; }

    // The class; its values block is copied whole over the agent's.
    void SetClass(CAgentClass* agentClass);
    CAgentClass* GetClass() const { return m_class; }

    // Facing (Part of the visualizer): the facing to turn to, one turn
    // step, and the steps a turn takes.
    void SetDirection(int32_t facing);
    void TurnStep();
    static int32_t TurnDistance(int32_t target, int32_t current);

    // Agent visuals (AgentVisuals.cpp): the visualizer of a promoted agent,
    // turning towards a point or agent, and actions played as sequences
    // (1 when one started).
    void CreateVisualizer();
    // Onto the midpoint of its cell, the midpoint offset taken off.
    void SnapToCellMidpoint();
    void FacePoint(int32_t x, int32_t y);
    void FaceAgent(const CAgent& other);
    int32_t PlayAction(int32_t action, int32_t standStill);
    int32_t PlayActionReversed(int32_t action, int32_t standStill);
    int32_t PlayActionPair(int32_t first, int32_t second, int32_t standStill);
    bool IsActionFree() const;
    // Everyday operations (AgentOperations.cpp): key image, displayed name,
    // conversation, poison and freeze spells, inventory plates, debug dump.
    void SetKeyImage(const char* name);
    std::string GetDisplayName() const;
    void StartDialog(int32_t member);
    void Poison(int32_t level, int32_t amount, int32_t caster);
    void Freeze(int32_t level, int32_t amount, int32_t caster);
    int32_t ShowInventory();
    int32_t ShowTogglePlate(int32_t page);
    virtual void Dump(FILE* file) const;

    // The monster statistics derived from the level and the difficulty.
    void ComputeMonsterStatistics();
    // The worn items handed to the character statistics (then their
    // recompute).
    void SyncStatisticsEquipment();
    void RecomputeStatistics();
    // A party member's worn items that gave the party's skill set nothing
    // yet (put on before the member joined or before the set was made) give
    // their skill bonuses now.
    void GiveWornSkillBonuses();
    // The statistics of a transformed party member from a monster class.
    void ApplyMonsterClassStatistics(const CAgentClass& agentClass);

    // Experience for a defeated agent (party members only), and the four
    // combat values of the status plate.
    virtual void AddExperience(int32_t value, int32_t source);
    void GetCombatValues(int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4) const;

    // The saved record bytes: `Thissize` - 4 of them, slots written 0 or 1.
    // A promoted agent writes its true position (midpoint folded in).
    virtual void WriteRecord(uint8_t* out) const;
    // Takes the fields of saved record bytes; pointer slots keep the saved
    // presence words, which the loader reads and then clears.
    virtual void ReadRecord(const uint8_t* in);

    // NPC script (NpcScript.cpp). One line compiled into `words` (room for
    // 64) as the statement at word `position`: its word count, 0 for none,
    // -1 for "end npc".
    int32_t ParseScriptLine(const char* line, int16_t* words, int32_t position);
    // The lines up to "end npc" or the end of the file, appended to the
    // program.
    void ReadScript(std::FILE* file);
    // Statement numbers of "remove" and "goto label" into word positions.
    void ResolveLineNumbers();
    void InsertProgramLine(int32_t position, const int16_t* words);
    void RemoveProgramLine(int32_t position);
    int32_t WordPositionOfStatement(int32_t n) const;
    // Variable references around a save and after a load.
    void ConvertScriptPointersForWriting();
    void ConvertScriptPointersFromReading();
    int32_t AddLabel(const char* name, int32_t position);
    // Position of the first label of that name (any case), -1 when none.
    int32_t FindLabel(const char* name) const;
    void ClearLabels();
    static void WriteLabel(TSaveStream& stream, const TScriptLabel& label);
    static TScriptLabel ReadLabel(TSaveStream& stream);

    // Movement on the cell grid (AgentMovement.cpp, AgentApproach.cpp). A
    // base agent does not walk: it is placed on its goal at once.
    virtual int32_t MoveTo(int32_t column, int32_t row);
    virtual int32_t SetPosition(int32_t column, int32_t row, int32_t map);
    virtual void StandStill();
    virtual void Arrive();
    virtual void SetWalkAction();
    virtual int32_t Approach(int32_t agent);
    virtual void StepAside() {}
    virtual int32_t Flee(int32_t /*radius*/) { return 0; }
    void SetRunning(int32_t on, int32_t ordered);
    void UpdateReservedCell();
    void UpdateHeight();
    void RaiseRegionEvents();
    bool HasClassAction(int32_t action) const;
    bool IsWalkingAction() const;
    // NPC script interpreter (NpcScriptInterpreter.cpp) and behaviours
    // (Agent.cpp, made through the behaviour hooks).
    void RunScript();
    // Jumps to the frame's entry mark; nothing for an unknown frame.
    virtual void StartScriptFrame(int32_t frameId);
    void ListScript(std::string& text, int32_t count);
    void SetBehaviour(int32_t id, int32_t param, int32_t alt);
    // Parks the behaviour inside a walk-to behaviour to the cell.
    void PushWalkToBehaviour(int32_t column, int32_t row, int32_t map);
    // Set when the script ran away or named what does not exist; not saved.
    bool m_scriptDisabled = false;
    // Party member rules and trade (PartyRules.cpp, Trade.cpp).
    bool CanEquip(const ObjectSemantics& semantics);
    bool CanUseShield() const;
    int32_t EquipItem(TEquipRequest& request);
    void SetFightMode(int32_t mode);
    void SetFollowLeader(bool on);
    int32_t EvaluateTrade(int32_t customer);
    int32_t CompleteTrade(int32_t other);
    void BalanceTradeWithGold(int32_t other, bool merchant);
    int32_t GetInventoryValue() const;
    // Fights (AgentFight.cpp): the enemy search (true when a fight
    // started), starting or retargeting a fight (tactic id 0: one of the
    // class's two), stopping it, the attack chosen (0 normal, 1 second, 2
    // special) and a direct shot at an agent.
    bool LookForEnemy();
    void StartFight(int32_t target, int32_t tacticId);
    // A new fight component of the agent's kind (client, party or plain).
    void MakeFight(int32_t target, int32_t tacticId);
    void StopFight();
    int32_t ChooseAttack(int32_t& damage, int32_t& effect);
    void ShootAt(int32_t launcherKind, CAgent* target, int32_t damage, int32_t effect);
    // Synchronisation records (AgentSync.cpp): the record describing the
    // agent (1), and taking one over.
    int32_t GetSyncRecord(TSyncRecord& record) const;
    virtual void Synchronise(const TSyncRecord& record);
    void NoOp1() {}
    void NoOp2() {}

    // Owned texts and components.
    std::string m_name;
    std::unique_ptr<CStatistics> m_statistics;
    // The alignment (id in the alignment table, -1 none).
    int32_t m_alignment = -1;
    std::unique_ptr<CAgentFight> m_fight;
    std::unique_ptr<CAgentSight> m_sight;
    std::unique_ptr<CAgentMagic> m_magic;
    std::unique_ptr<CAgentBehaviour> m_behaviour;
    std::vector<int16_t> m_program;
    std::vector<int32_t> m_regions;
    std::vector<TScriptLabel> m_labels;
    // The items worn in the equipment slots, as the inventory holder keeps
    // them (a mask of 0 is an empty slot), and their statistics, taken
    // again whenever the item statistics are rebuilt.
    ObjectSemantics m_worn[kEquipmentSlotCount] = {};
    CItemStatistic* m_equipment[kEquipmentSlotCount] = {};
    // Clothed figures (AgentKeyImage.cpp): the key image its clothing
    // visualizer composes from.
    std::shared_ptr<CSpriteCombiner> m_keyImage;

protected:
    // Sets the pointer slots of a record copy from the live pointers.
    void FillSlots(TAgentRecord& record) const;
    // Runs the fight component; false when the agent has none.
    bool RunFight();
    void SearchOrScript();

    CAgentClass* m_class = nullptr;
    friend std::unique_ptr<CAgent> PromoteAgent(CAgent& agent);
    friend std::unique_ptr<CAgent> DemoteAgent(CAgent& agent);
    // Saved games: the class is taken back without copying its values.
    friend std::unique_ptr<CAgent> LoadAgent(TSaveStream& stream, int32_t kind, const class CAgentManager& classes,
                                             std::string& keyImage);
};

class CNpc : public CAgent, public TNpcRecord {
public:
    CNpc();
    ~CNpc() override;

    void Update() override;
    int32_t Kind() const override { return 1; }
    void ChangeClass(int32_t classIndex, bool reset) override;
    void WriteRecord(uint8_t* out) const override;
    void ReadRecord(const uint8_t* in) override;

    // The one frame of a conversation's direct move.
    virtual void UpdateDirectMove();
    // Drops the path (`ClearPath`).
    void ClearPath();
    // Agent visuals (AgentVisuals.cpp): the per-pulse visual update, and the
    // height of the current animation.
    void UpdateVisual(int32_t originX, int32_t originY);
    int32_t GetHeight() const override;
    void Dump(FILE* file) const override;
    // Script frames also end an action sequence and the path.
    void StartScriptFrame(int32_t frameId) override;

    std::unique_ptr<CActionSequence> m_actionSequence;
    std::unique_ptr<CVisualizer> m_visualizer;
    // Path cells as (column, row) pairs.
    std::vector<int16_t> m_path;

    // Path walking (AgentMovement.cpp, AgentApproach.cpp).
    int32_t MoveTo(int32_t column, int32_t row) override;
    int32_t SetPosition(int32_t column, int32_t row, int32_t map) override;
    int32_t Walk() override;
    void StandStill() override;
    void SetWalkAction() override;
    // Whether the current action's animation is marked to restart when the
    // agent comes to stand.
    bool ActionRestarts() const;
    // The visual's frame back to the current action's start frame.
    void RestartActionFrame();
    int32_t Approach(int32_t agent) override;
    void StepAside() override;
    int32_t Flee(int32_t radius) override;
    virtual int32_t WalkStraightTo(int32_t column, int32_t row);
    virtual int32_t CheckWalkCollision(int32_t column, int32_t row);
    int32_t AvoidDynamicObstacle();
    void StartStep();
    void SetDirectionTowards(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow);
    void CompleteDirectMove();
    bool HasPath() const { return PathLength > 0; }
    // Synchronisation records (AgentSync.cpp).
    void Synchronise(const TSyncRecord& record) override;

private:
    bool FleeFromRepulsive();
};

class CPartyMember : public CNpc, public TPartyRecord {
public:
    CPartyMember();
    ~CPartyMember() override;

    void Update() override;
    int32_t Kind() const override { return 2; }
    void WriteRecord(uint8_t* out) const override;
    void ReadRecord(const uint8_t* in) override;

    // Experience: a companion's half goes to the hero (HeroParty.cpp).
    void AddExperience(int32_t value, int32_t source) override;
    void Dump(FILE* file) const override;

    // Turns the member into a creature of a monster class, or back with -1;
    // nothing when already transformed (or not, for -1). `Transformed`
    // (PartyTransformation.cpp).
    int32_t Transform(int32_t classIndex);

    // Party member rules (PartyRules.cpp).
    int32_t Eat(int32_t amount, int32_t hours);
    void UpdateStamina();
    void ApplyWeaponTiming();

    // Party member movement (PartyMovement.cpp): re-planned at every node,
    // corners cut, stamina spent and regained, arrivals noted.
    int32_t Walk() override;
    void Arrive() override;
    int32_t MoveTo(int32_t column, int32_t row) override;
    int32_t SetPosition(int32_t column, int32_t row, int32_t map) override;
    int32_t WalkStraightTo(int32_t column, int32_t row) override;
    int32_t CheckWalkCollision(int32_t column, int32_t row) override;
    void TryRun(int32_t wanted);
    int32_t WalkToPoint(int32_t x, int32_t y);
    void ChooseStep();
    void StartDirectedMove(float dx, float dy, int32_t frames);
    void UpdateNearAgents();
    void CheckMarkedRegions();

    std::unique_ptr<CHeroSpecial> m_special;
    // What a transformation keeps to turn back.
    std::unique_ptr<CVisualizer> m_savedVisualizer;
    std::shared_ptr<CSpriteCombiner> m_savedKeyImage;
    std::unique_ptr<CHeroSpecial> m_savedSpecial;
    std::unique_ptr<CStatistics> m_savedStatistics;
    int32_t m_savedAlignment = -1;
};
