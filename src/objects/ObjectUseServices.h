// What the use of objects, the item functions and the item descriptions ask
// of the libraries above them: agents and the party, skills and statistics,
// voices and monologues, spells, plates and the message layer. The program
// installs the hooks; an empty one answers "none" and does nothing. Traps,
// cells, sounds, effects, the clock and the world's objects are called
// directly.
#pragma once

#include "core/Hook.h"
#include "world/ObjectSemantics.h"

#include <cstdint>

class CObjectInstance;

// The agent's use-with item: mode 0 none, 1 a world object (x, y, tile slot),
// 2 an inventory entry (inventory id, entry index).
struct TPendingUse {
    int32_t mode = 0;
    int32_t values[3] = {};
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

// The hooks of the use services; the game installs them.
struct TObjectUseHooks {
    static constexpr char kHookTable[] = "object use";
    // --- Agents and the party ---
    KEL_HOOK(agentExists, bool(int32_t agent));
    KEL_HOOK(agentFlags, int32_t(int32_t agent));
    KEL_HOOK(isPromoted, bool(int32_t agent));
    KEL_HOOK(hasVisualizer, bool(int32_t agent));
    KEL_HOOK(hasAgentMagic, bool(int32_t agent));
    // World position and height; false when there is no such agent.
    KEL_HOOK(agentPosition, bool(int32_t agent, int32_t* x, int32_t* y, int32_t* z));
    // The live cube of the agent's visual (its footprint), -1 none.
    KEL_HOOK(agentCube, int32_t(int32_t agent));
    // The agent's own inventory (list 0), -1 none.
    KEL_HOOK(agentInventory, int32_t(int32_t agent));
    // Party slot, -1 when not a member.
    KEL_HOOK(findPartyMember, int32_t(int32_t agent));
    KEL_HOOK(getPendingUse, bool(int32_t agent, TPendingUse* pending));
    KEL_HOOK(clearPendingUse, void(int32_t agent));
    KEL_HOOK(threatLevel, int32_t(int32_t x, int32_t y));
    KEL_HOOK(findAgentClass, int32_t(const char* name));
    // --- Voices, texts and story ---
    KEL_HOOK(heroVoice, void(int32_t agent, int32_t event));
    KEL_HOOK(floatText, void(int32_t agent, const char* text));
    // A spoken line of the current party member.
    KEL_HOOK(monologue, void(const char* text));
    // --- Statistics, food and boosts (party members) ---
    KEL_HOOK(getVitals, bool(int32_t agent, TVitals* vitals));
    KEL_HOOK(setVitals, void(int32_t agent, const TVitals& vitals));
    KEL_HOOK(addBoost, void(int32_t agent, int32_t type, int32_t size, int32_t ticks));
    // The stamina counter (300 a point) changed by delta, or set; then the
    // stamina is recomputed from it.
    KEL_HOOK(addStaminaCounter, void(int32_t agent, int32_t delta));
    KEL_HOOK(setStaminaCounter, void(int32_t agent, int32_t value));
    KEL_HOOK(eat, bool(int32_t agent, int32_t fullness, int32_t hours));
    // Recomputed attributes of a party member; false for anyone else.
    KEL_HOOK(viewerAttributes, bool(int32_t agent, TViewerAttributes* attributes));
    KEL_HOOK(weaponSkillModifiers, void(int32_t agent, int32_t statistic, int32_t* recuperation, int32_t* chance));
    // --- Skills of the current skill set ---
    // The level of a learnt skill by id, -1 when it is not learnt.
    KEL_HOOK(learntSkillLevel, int32_t(int32_t id));
    // The id and name of the skill of a code; false when none.
    KEL_HOOK(skillByCode, bool(int32_t code, int32_t* id, const char** name));
    KEL_HOOK(isSkillArmed, bool(int32_t id));
    KEL_HOOK(armSkill, void(int32_t id));
    KEL_HOOK(armedSkillCode, int32_t(int32_t agent));
    KEL_HOOK(improveSkill, void(int32_t id));
    KEL_HOOK(useBoobyTrap, void(int32_t kind, int32_t objectType));
    // "Poisonweapon" (34) or "Poisonousbody" (45) takes the poison type.
    KEL_HOOK(takePoison, void(int32_t skillId, int32_t objectType));
    KEL_HOOK(weaponPoison, void(int32_t statistic, int32_t* level, int32_t* hits));
    KEL_HOOK(playSkillSound, void(int32_t id, int32_t x, int32_t y, int32_t z, int32_t variant));
    // --- Spells and effects ---
    KEL_HOOK(castInvisibility, void(int32_t agent));
    KEL_HOOK(castTransformation, void(int32_t agent, int32_t classIndex, int32_t level));
    KEL_HOOK(spawnOutline, void(int32_t objectType, int32_t x, int32_t y, int32_t z));
    KEL_HOOK(openBook, void(int32_t book));
    KEL_HOOK(startRest, void(int32_t hours));
    KEL_HOOK(addAttractor, void(int32_t x, int32_t y, int32_t height, int32_t lifetime));
    // --- Inventories and messages ---
    KEL_HOOK(moveToInventory, void(int32_t inventory, int32_t objectType, const ObjectSemantics& semantics, int32_t x,
                                   int32_t y, int32_t state, int32_t agent, int32_t list));
    // Removes the entry (amount -1 the whole entry) now.
    KEL_HOOK(removeFromInventory, void(int32_t inventory, int32_t entry, int32_t owner, int32_t list, int32_t amount));
    // Posts the removal of an entry (a spent key).
    KEL_HOOK(sendRemoveFromInventory, void(int32_t inventoryId, int32_t entry));
    KEL_HOOK(requestUseObject, void(int32_t agent, int32_t x, int32_t y, int32_t slot));
    KEL_HOOK(useInventoryItem, void(int32_t list, int32_t inventory, int32_t entry, int32_t agent));
    KEL_HOOK(setQuickBarCount, void(int32_t key, int32_t count));
    // --- Plates ---
    // Opens the container window of inventory list 1's index under the name.
    KEL_HOOK(openContainerWindow, void(int32_t inventory, const char* name));
    // Asks the window of that name to close.
    KEL_HOOK(closeContainerWindow, void(const char* name));
};
extern TObjectUseHooks g_ObjectUseHooks;

// The use services as the object code asks them: the hooks, with the answer
// "none" of each where its hook is empty.
class CObjectUseServices {
public:
    // --- Agents and the party ---
    bool AgentExists(int32_t agent);
    int32_t AgentFlags(int32_t agent);
    bool IsPromoted(int32_t agent);
    bool HasVisualizer(int32_t agent);
    bool HasAgentMagic(int32_t agent);
    // World position and height; false when there is no such agent.
    int32_t AgentCube(int32_t agent);
    bool AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z);
    // The agent's own inventory (list 0), -1 none.
    int32_t AgentInventory(int32_t agent);
    // Party slot, -1 when not a member.
    int32_t FindPartyMember(int32_t agent);
    bool GetPendingUse(int32_t agent, TPendingUse* pending);
    void ClearPendingUse(int32_t agent);
    int32_t ThreatLevel(int32_t x, int32_t y);
    int32_t FindAgentClass(const char* name);
    // --- Voices, texts and story ---
    void HeroVoice(int32_t agent, int32_t event);
    void FloatText(int32_t agent, const char* text);
    // A spoken line of the current party member.
    void Monologue(const char* text);
    // --- Statistics, food and boosts (party members) ---
    bool GetVitals(int32_t agent, TVitals* vitals);
    void SetVitals(int32_t agent, const TVitals& vitals);
    void AddBoost(int32_t agent, int32_t type, int32_t size, int32_t ticks);
    // The stamina counter (300 a point) changed by delta, or set; then the
    // stamina is recomputed from it.
    void AddStaminaCounter(int32_t agent, int32_t delta);
    void SetStaminaCounter(int32_t agent, int32_t value);
    bool Eat(int32_t agent, int32_t fullness, int32_t hours);
    // Recomputed attributes of a party member; false for anyone else.
    bool ViewerAttributes(int32_t agent, TViewerAttributes* attributes);
    void WeaponSkillModifiers(int32_t agent, int32_t statistic, int32_t* recuperation, int32_t* chance);
    // --- Skills of the current skill set ---
    // The level of a learnt skill by id, -1 when it is not learnt.
    int32_t LearntSkillLevel(int32_t id);
    // The id and name of the skill of a code; false when none.
    bool SkillByCode(int32_t code, int32_t* id, const char** name);
    bool IsSkillArmed(int32_t id);
    void ArmSkill(int32_t id);
    int32_t ArmedSkillCode(int32_t agent);
    void ImproveSkill(int32_t id);
    void UseBoobyTrap(int32_t kind, int32_t objectType);
    // "Poisonweapon" (34) or "Poisonousbody" (45) takes the poison type.
    void TakePoison(int32_t skillId, int32_t objectType);
    void WeaponPoison(int32_t statistic, int32_t* level, int32_t* hits);
    void PlaySkillSound(int32_t id, int32_t x, int32_t y, int32_t z, int32_t variant);
    // --- Spells and effects ---
    void CastInvisibility(int32_t agent);
    void CastTransformation(int32_t agent, int32_t classIndex, int32_t level);
    void SpawnOutline(int32_t objectType, int32_t x, int32_t y, int32_t z);
    void OpenBook(int32_t book);
    void StartRest(int32_t hours);
    void AddAttractor(int32_t x, int32_t y, int32_t height, int32_t lifetime);
    // --- World objects ---
    // The view origin in world units.
    void ViewOrigin(int32_t* x, int32_t* y);
    // A temporary instance of the tile entry (x, y, slot), or null.
    CObjectInstance* MakeWorldInstance(int32_t x, int32_t y, int32_t slot);
    // The object turned into another type; the object that is left, or null.
    // An inventory entry takes the new type in place; a world object is
    // rebuilt and restamped.
    CObjectInstance* TransformObject(CObjectInstance* instance, int32_t objectType, int32_t dx, int32_t dy,
                                     int32_t place);
    // --- Inventories and messages ---
    void MoveToInventory(int32_t inventory, int32_t objectType, const ObjectSemantics& semantics, int32_t x, int32_t y,
                         int32_t state, int32_t agent, int32_t list);
    // Removes the entry (amount -1 the whole entry) now.
    void RemoveFromInventory(int32_t inventory, int32_t entry, int32_t owner, int32_t list, int32_t amount);
    // Posts the removal of an entry (a spent key).
    void SendRemoveFromInventory(int32_t inventoryId, int32_t entry);
    void RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t slot);
    void UseInventoryItem(int32_t list, int32_t inventory, int32_t entry, int32_t agent);
    void SetQuickBarCount(int32_t key, int32_t count);
    // --- Plates ---
    // Opens the container window of inventory list 1's index under the name.
    void OpenContainerWindow(int32_t inventory, const char* name);
    // Asks the window of that name to close.
    void CloseContainerWindow(const char* name);
};

CObjectUseServices& ObjectUseServices();
