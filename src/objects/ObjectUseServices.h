// What the use of objects, the item functions and the item descriptions ask
// of the game around them: agents and the party, skills and statistics,
// voices and monologues, story events, traps, cells, plates, effects and the
// message layer. The default services answer "none" and do nothing, so the
// object code runs on its own in tests and tools; the game installs its own.
#pragma once

#include "world/ObjectSemantics.h"

#include <cstdint>

class CObjectInstance;

// Story events raised by object use and identification.
enum class EObjectStoryEvent : int32_t {
    // (story id, user agent)
    kObjectUsed,
    // (used type, target type)
    kModule10Event1,
    // (used type, target's story id)
    kModule10Event2,
    // (used item's story id, target type)
    kObjectUsedOn,
    // (story id)
    kObjectOpened,
    kObjectUnlocked,
    kObjectIdentified,
};

// The agent's use-with item: mode 0 none, 1 a world object (x, y, tile slot),
// 2 an inventory entry (inventory id, entry index).
struct TPendingUse {
    int32_t mode = 0;
    int32_t values[3] = {};
};

// What a use reads of a trap.
struct TTrapView {
    int32_t state = 0;
    int32_t stateCount = 0;
    int32_t direction = 1;
    bool broken = false;
};

// The vital statistics of a party member that the functions change.
struct TVitals {
    int32_t hitPoints = 0, maxHitPoints = 0;
    int32_t mana = 0, maxMana = 0;
    int32_t stamina = 0, maxStamina = 0;
};

// The attributes of a viewer that item requirements are compared with.
struct TViewerAttributes {
    int32_t strength = 0, dexterity = 0, intelligence = 0, stamina = 0;
};

// Agent flags read by the use.
enum : int32_t {
    kAgentFlagPartyMember = 0x40,
    kAgentFlagDyingOrDead = 0x180,
};

class CObjectUseServices {
public:
    virtual ~CObjectUseServices() = default;

    // --- Agents and the party ---
    virtual bool AgentExists(int32_t /*agent*/) { return false; }
    virtual int32_t AgentFlags(int32_t /*agent*/) { return 0; }
    virtual bool IsPromoted(int32_t /*agent*/) { return false; }
    virtual bool HasVisualizer(int32_t /*agent*/) { return false; }
    virtual bool HasAgentMagic(int32_t /*agent*/) { return false; }
    // World position and height; false when there is no such agent.
    virtual bool AgentPosition(int32_t /*agent*/, int32_t* /*x*/, int32_t* /*y*/, int32_t* /*z*/) { return false; }
    // The agent's own inventory (list 0), -1 none.
    virtual int32_t AgentInventory(int32_t /*agent*/) { return -1; }
    // Party slot, -1 when not a member.
    virtual int32_t FindPartyMember(int32_t /*agent*/) { return -1; }
    virtual bool GetPendingUse(int32_t /*agent*/, TPendingUse* /*pending*/) { return false; }
    virtual void ClearPendingUse(int32_t /*agent*/) {}
    virtual int32_t ThreatLevel(int32_t /*x*/, int32_t /*y*/) { return 0; }
    virtual int32_t FindAgentClass(const char* /*name*/) { return -1; }

    // --- Voices, texts and story ---
    virtual void HeroVoice(int32_t /*agent*/, int32_t /*event*/) {}
    virtual void FloatText(int32_t /*agent*/, const char* /*text*/) {}
    // A spoken line of the current party member.
    virtual void Monologue(const char* /*text*/) {}
    virtual void RaiseStoryEvent(EObjectStoryEvent /*kind*/, int32_t /*a*/, int32_t /*b*/) {}

    // --- Statistics, food and boosts (party members) ---
    virtual bool GetVitals(int32_t /*agent*/, TVitals* /*vitals*/) { return false; }
    virtual void SetVitals(int32_t /*agent*/, const TVitals& /*vitals*/) {}
    virtual void AddBoost(int32_t /*agent*/, int32_t /*type*/, int32_t /*size*/, int32_t /*ticks*/) {}
    // The stamina counter (300 a point) changed by delta, or set; then the
    // stamina is recomputed from it.
    virtual void AddStaminaCounter(int32_t /*agent*/, int32_t /*delta*/) {}
    virtual void SetStaminaCounter(int32_t /*agent*/, int32_t /*value*/) {}
    virtual bool Eat(int32_t /*agent*/, int32_t /*fullness*/, int32_t /*hours*/) { return false; }
    virtual int32_t TicksPerHour() { return 1; }
    virtual int32_t GameRate() { return 1; }
    // Recomputed attributes of a party member; false for anyone else.
    virtual bool ViewerAttributes(int32_t /*agent*/, TViewerAttributes* /*attributes*/) { return false; }
    virtual void WeaponSkillModifiers(int32_t /*agent*/, int32_t /*statistic*/, int32_t* recuperation,
                                      int32_t* chance)
    {
        *recuperation = 0;
        *chance = 0;
    }

    // --- Skills of the current skill set ---
    // The level of a learnt skill by id, -1 when it is not learnt.
    virtual int32_t LearntSkillLevel(int32_t /*id*/) { return -1; }
    // The id and name of the skill of a code; false when none.
    virtual bool SkillByCode(int32_t /*code*/, int32_t* /*id*/, const char** /*name*/) { return false; }
    virtual bool IsSkillArmed(int32_t /*id*/) { return false; }
    virtual void ArmSkill(int32_t /*id*/) {}
    virtual int32_t ArmedSkillCode(int32_t /*agent*/) { return -1; }
    virtual void ImproveSkill(int32_t /*id*/) {}
    virtual void UseBoobyTrap(int32_t /*kind*/, int32_t /*objectType*/) {}
    // "Poisonweapon" (34) or "Poisonousbody" (45) takes the poison type.
    virtual void TakePoison(int32_t /*skillId*/, int32_t /*objectType*/) {}
    virtual void WeaponPoison(int32_t /*statistic*/, int32_t* level, int32_t* hits)
    {
        *level = 0;
        *hits = 0;
    }
    virtual void PlaySkillSound(int32_t /*id*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int32_t /*variant*/) {}

    // --- Spells and effects ---
    virtual void CastInvisibility(int32_t /*agent*/) {}
    virtual void CastTransformation(int32_t /*agent*/, int32_t /*classIndex*/, int32_t /*level*/) {}
    // Trap effect kind 4 (damage, with its damage type) or 5 (spawn) on the user.
    virtual void ApplyTrapEffect(int32_t /*kind*/, int32_t /*damageType*/, int32_t /*strength*/, int32_t /*agent*/) {}
    // The key's picture rising over a live object, and the locked animation.
    virtual void ShowKeyEffect(int32_t /*keyType*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void ShowLockedEffect(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void SpawnOutline(int32_t /*objectType*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void OpenBook(int32_t /*book*/) {}
    virtual void StartRest(int32_t /*hours*/) {}
    virtual void AddAttractor(int32_t /*x*/, int32_t /*y*/, int32_t /*height*/, int32_t /*lifetime*/) {}

    // --- Sounds ---
    // The type's sound variant at a world point; without a point (x -1) at
    // the listener.
    virtual void PlayObjectSound(int32_t /*objectType*/, int32_t /*variant*/, int32_t /*x*/, int32_t /*y*/) {}

    // --- Traps ---
    virtual bool GetTrap(int32_t /*index*/, TTrapView* /*trap*/) { return false; }
    virtual void SetTrapDirection(int32_t /*index*/, int32_t /*direction*/) {}
    virtual void TriggerTrap(int32_t /*index*/, int32_t /*state*/, int32_t /*x*/, int32_t /*y*/, int32_t /*height*/,
                             int32_t /*agent*/)
    {
    }

    // --- World objects ---
    // The view origin in world units.
    virtual void ViewOrigin(int32_t* x, int32_t* y)
    {
        *x = 0;
        *y = 0;
    }
    // A temporary instance of the tile entry (x, y, slot), or null.
    virtual CObjectInstance* MakeWorldInstance(int32_t /*x*/, int32_t /*y*/, int32_t /*slot*/) { return nullptr; }
    virtual void DeleteWorldObject(int32_t /*x*/, int32_t /*y*/, int32_t /*slot*/) {}
    // Rewrites the tile entry of a world object from the instance.
    virtual void UpdateWorldObject(int32_t /*x*/, int32_t /*y*/, CObjectInstance* /*instance*/) {}
    virtual void StampObject(CObjectInstance* /*instance*/, bool /*stamp*/) {}
    // Moves the point to a free place for the type; false (nothing moved)
    // when there is none.
    virtual bool FindPlaceForObject(int32_t* /*x*/, int32_t* /*y*/, int32_t* /*height*/, int32_t /*objectType*/)
    {
        return false;
    }
    virtual void DropObject(int32_t /*x*/, int32_t /*y*/, int32_t /*height*/, int32_t /*objectType*/,
                            const ObjectSemantics& /*semantics*/, bool /*effect*/, bool /*noTrigger*/)
    {
    }
    // The object turned into another type; the object that is left, or null.
    // By default the instance takes the new type in place.
    virtual CObjectInstance* TransformObject(CObjectInstance* instance, int32_t objectType, int32_t /*dx*/,
                                             int32_t /*dy*/, int32_t /*place*/);

    // --- Inventories and messages ---
    virtual void MoveToInventory(int32_t /*inventory*/, int32_t /*objectType*/, const ObjectSemantics& /*semantics*/,
                                 int32_t /*x*/, int32_t /*y*/, int32_t /*state*/, int32_t /*agent*/, int32_t /*list*/)
    {
    }
    // Removes the entry (amount -1 the whole entry) now.
    virtual void RemoveFromInventory(int32_t /*inventory*/, int32_t /*entry*/, int32_t /*owner*/, int32_t /*list*/,
                                     int32_t /*amount*/)
    {
    }
    // Posts the removal of an entry (a spent key).
    virtual void SendRemoveFromInventory(int32_t /*inventoryId*/, int32_t /*entry*/) {}
    virtual void RequestUseObject(int32_t /*agent*/, int32_t /*x*/, int32_t /*y*/, int32_t /*slot*/) {}
    virtual void UseInventoryItem(int32_t /*list*/, int32_t /*inventory*/, int32_t /*entry*/, int32_t /*agent*/) {}
    virtual void SetQuickBarCount(int32_t /*key*/, int32_t /*count*/) {}

    // --- Treasure ---
    // Rolls the table into the inventory (list, index); by default the
    // treasure manager's Generate.
    virtual void GenerateTreasure(int32_t table, int32_t level, int32_t list, int32_t index, bool magical,
                                  int32_t owner);

    // --- Plates ---
    // Opens the container window of inventory list 1's index under the name.
    virtual void OpenContainerWindow(int32_t /*inventory*/, const char* /*name*/) {}
    // Asks the window of that name to close.
    virtual void CloseContainerWindow(const char* /*name*/) {}
};

// The installed services (the do-nothing ones when none is installed).
CObjectUseServices& ObjectUseServices();
// Installs services (null: the do-nothing ones); returns the previous ones.
CObjectUseServices* SetObjectUseServices(CObjectUseServices* services);
