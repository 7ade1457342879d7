// The spell engine: every spell, skill effect and timed status effect runs
// as one instance of a pool of 128, started from a cast request and driven
// once per pulse by the Begin, Update and End handlers of its spell type.
#pragma once

#include "core/Hook.h"
#include "core/SpellRequest.h"
#include "spellfx/SpellInstance.h"

#include <cstdint>
#include <memory>
#include <vector>

class CRegionSet;
class TSaveStream;

constexpr int32_t kSpellTypeCount = 83;
constexpr int32_t kSpellManaCostCount = 85;
constexpr int32_t kSpellPoolSize = 128;
// The longest phase, in pulses, that a table may give: sums of phases and
// of the types' own lengths then stay far inside 32 bits.
constexpr int32_t kSpellLongestPhase = 1 << 24;
// Request bytes shared by the conventions of the types.
constexpr int32_t kSpellLifeByte = 60;
constexpr int32_t kSpellDelayByte = 64;
// The portal's region in the teleport region set, and the key pairing it
// with another.
constexpr int32_t kPortalRegionOwnerByte = 68;
constexpr int32_t kPortalPairKeyByte = 72;

// A flag word's bits that a running instance has set on an agent and clears
// at its End.
struct TSpellAgentMark {
    int32_t agent;
    uint32_t extraFlags;
    uint32_t stateFlags;
};
// What running instances hold outside their slots: marks on agents and a
// share of the special-effect count.
struct TSpellHeld {
    std::vector<TSpellAgentMark> marks;
    int32_t specialEffects = 0;
};

class CMagicSemantic {
public:
    CMagicSemantic();
    ~CMagicSemantic();
    CMagicSemantic(const CMagicSemantic&) = delete;
    CMagicSemantic& operator=(const CMagicSemantic&) = delete;

    // Starts a spell from a copy of the request; null when the pool is full
    // or the type refuses (a type without rules is refused with a warning).
    CSpellInstance* CastSpell(const CSpellRequest& request);
    // Once per pulse: the deferred calls, then every active instance.
    void Update();
    void UpdateInstance(CSpellInstance& instance);
    // Once per rendered frame: the pictures of sources and targets.
    void RefreshSprites();
    // Once per rendered frame: the deferred calls and every record's place,
    // and the leader's light direction.
    void RefreshTargets();
    // Runs at the start of the next pass; the new count.
    int32_t PushDeferredCall(TSpellHandler function, int32_t index);
    // Places the instance's sound at the record's world point and plays it.
    void PlaySpellSound(CSpellInstance& instance, int32_t variant, const CSpellTarget& at);

    // --- Queries (active instances in pool order) ---
    int32_t FindSpellOnTarget(int32_t npc, int32_t type, int32_t from) const;
    int32_t FindSpellBySource(int32_t npc, int32_t type, int32_t from) const;
    int32_t IsNpcInvolved(int32_t npc) const;
    // An agent leaves play: the spells on it end, and what it summoned dies.
    void EndSpellsOnTarget(int32_t npc);
    void CancelInvisibility(int32_t npc);
    void CancelShadows(int32_t npc);
    void CastShieldImpact(int32_t npc, int32_t attacker, const CSpellInstance& shield);
    void NotifyRelationChange(int32_t agentA, int32_t agentB);
    // The other portal of the pair whose region is `region`: its arrival
    // point (map coordinates), pair key and map; 0 when there is none.
    int32_t FindLinkedPortal(int32_t region, int32_t* x, int32_t* y, int32_t* key, int32_t* map) const;
    // Every portal of the pair ends now; 1.
    int32_t ClosePortals(int32_t key);
    void DrawDebugOverlay() const;

    // --- Save and load ("Magic" block) ---
    // The count written is that of the spells the save keeps.
    void Save(TSaveStream& stream);
    // The spells of the running game go without their Ends, and nothing of
    // theirs stays armed.
    void Load(TSaveStream& stream);
    // What the running instances of the types a save keeps (true) or drops
    // (false) hold.
    TSpellHeld Held(bool kept);
    void ResetArmedActions();
    // Reads a block into a scratch engine: the save's damage stops it.
    static void Check(TSaveStream& stream);
    void ReleaseAll();
    void LoadManaCosts(const char* path);

    // --- Records of an instance ---
    void FillInSource(CSpellInstance& instance);
    void FillInTarget(CSpellInstance& instance);
    // False for a type without rules.
    bool SetTypeHandlers(CSpellInstance& instance) const;
    // The current map, or -1 when the record has no picture.
    static int32_t RefreshTarget(CSpellTarget& record);
    // The picture of the record's image, unless it has none or only the
    // visual manager's placeholder.
    static void RefreshPicture(CSpellTarget& record);
    void BuildRingTargets(CSpellInstance& instance, int32_t count, int32_t radius);
    void BuildScatterTargets(CSpellInstance& instance, int32_t count, int32_t spread);
    // Nothing in the game calls these three yet.
    // An NPC caster runs its sight pass; what it sees becomes the targets.
    void BuildSeenAgentTargets(CSpellInstance& instance);
    // The request's target NPC, the hostiles the caster sees, then the
    // request's target again: at most maxCount records.
    void BuildHostileTargets(const CSpellRequest& request, CSpellInstance& instance, int32_t maxCount);
    // One target copying the caster's place and look; phases 20, 20, 200, 20.
    void BuildSourceCopyTarget(CSpellInstance& instance);
    // The four phases of the instance's type and level; the total.
    int32_t TakeTiming(CSpellInstance& instance) const;

    CSpellInstance& Instance(int32_t index) { return m_pool[size_t(index)]; }
    const CSpellInstance& Instance(int32_t index) const { return m_pool[size_t(index)]; }
    int32_t IndexOf(const CSpellInstance& instance) const { return int32_t(&instance - m_pool.data()); }
    int32_t FirstFree() const { return m_firstFree; }
    int32_t ActiveCount() const;
    int32_t DeferredCount() const { return int32_t(m_deferred.size()); }
    int32_t ManaCost(int32_t type) const;
    CRegionSet* TeleportRegions() const { return m_teleportRegions.get(); }

    // --- Armed actions: the player's next click (-1 cancels) ---
    void EndTelekinesis() { armedTelekinesisLevel = 0; }
    void ApplyLockPick(int32_t x, int32_t y, int32_t index);
    void ApplyIdentifyToWorldItem(int32_t x, int32_t y, int32_t index);
    // List -1 does nothing; leaves the identify arming as it is.
    void IdentifyInventoryItem(int32_t list, int32_t inventory, int32_t entry);
    // The armed identify's click on an inventory entry: spends the arming,
    // then identifies (list -1 only cancels).
    void ApplyIdentifyToInventoryItem(int32_t list, int32_t inventory, int32_t entry);
    void ApplyRepairToWorldItem(int32_t x, int32_t y, int32_t index);
    void ApplyRepairToInventoryItem(int32_t list, int32_t inventory, int32_t entry);
    void ApplyLightningCharmToWorldItem(int32_t x, int32_t y, int32_t index);
    void ApplyLightningCharmToInventoryItem(int32_t list, int32_t inventory, int32_t entry);
    // 0 nothing armed, the index when the NPC cannot be robbed, 1 when its
    // inventory is busy, the panel's result when it opened, else -1.
    int32_t ApplyPickPocket(int32_t agentIndex);
    // An item taken from the victim (class, amount), or (-1, -1) when the
    // panel closes.
    void EndPickPocket(int32_t item, int32_t amount);

    int32_t specialEffectCount = 0;
    int32_t armedTelekinesisLevel = 0;
    int32_t armedLockPickLevel = 0;
    int32_t armedPickPocketLevel = 0;
    int32_t pickPocketVictim = -1;
    int32_t pickPocketMark = -1;
    int32_t armedRepairLevel = 0;
    int32_t armedLightningCharmLevel = 0;
    int32_t armedIdentifyLevel = 0;
    int32_t heroManaCost[kSpellManaCostCount] = {};

private:
    struct TDeferredCall {
        TSpellHandler function;
        int32_t index;
    };

    void RunDeferredCalls();
    void Release(CSpellInstance& instance);
    void AdvanceFirstFree(int32_t from);
    void RefreshPictures(CSpellInstance& instance);
    void CancelType(int32_t npc, int32_t type, bool clearLife);
    // The pool entries and the rest of the block, into this engine.
    void ReadPool(TSaveStream& stream);
    // A loaded teleport region that no loaded portal owns would stay for
    // good: it goes.
    void DropOrphanPortalRegions();

    std::unique_ptr<CRegionSet> m_teleportRegions;
    std::vector<CSpellInstance> m_pool;
    int32_t m_firstFree = 0;
    std::vector<TDeferredCall> m_deferred;
};

// While it lives, the agents carry none of the flags that spells a save
// drops have set on them, unless a spell it keeps holds them too: a save
// writes its agents inside it. The flags are put back as they were.
class TDroppedSpellMarks {
public:
    explicit TDroppedSpellMarks(CMagicSemantic* engine);
    ~TDroppedSpellMarks();
    TDroppedSpellMarks(const TDroppedSpellMarks&) = delete;
    TDroppedSpellMarks& operator=(const TDroppedSpellMarks&) = delete;

private:
    std::vector<TSpellAgentMark> m_lifted;
};

// The NPC targets of an instance include the agent.
bool SpellHasNpcTarget(const CSpellInstance& instance, int32_t npc);
// The agent of an NPC record, null for other records and vanished agents.
class CAgent;
CAgent* SpellRecordAgent(const CSpellTarget& record);
// The caster's casting is over: its magic component lets it go.
void SpellCastingFinished(CSpellInstance& instance);
// The spell's sound, key (7, type, 0), made once.
void CreateSpellSound(CSpellInstance& instance);

extern CMagicSemantic* g_MagicSemantic;

// What the engine asks of the program above it: the mouse's point and
// picture and the player's leader.
struct TSpellEngineShellHooks {
    static constexpr char kHookTable[] = "spell engine shell";
    // The mouse point plus the view origin (map coordinates); false without
    // a mouse.
    KEL_HOOK(mousePoint, bool(int32_t* x, int32_t* y));
    // The cursor's current picture: image, list and hot spot; false without.
    KEL_HOOK(cursorPicture, bool(int32_t* image, int32_t* list, int32_t* hotX, int32_t* hotY));
    // The agent the player leads, -1 none.
    KEL_HOOK(leader, int32_t());
};
extern TSpellEngineShellHooks g_SpellEngineShellHooks;
