// A test double of the use services: a class of overridable services whose
// defaults answer "none", installed into the use hooks for its lifetime.
#pragma once

#include "core/Hook.h"
#include "objects/ObjectUseServices.h"

class CUseServicesDouble {
public:
    CUseServicesDouble() = default;
    virtual ~CUseServicesDouble()
    {
        if (Current() == this)
            Current() = nullptr;
    }
    CUseServicesDouble(const CUseServicesDouble&) = delete;
    CUseServicesDouble& operator=(const CUseServicesDouble&) = delete;

    // Routes every use hook to this double until it ends (the hooks it
    // found are put back then).
    void Install()
    {
        Current() = this;
        g_ObjectUseHooks.agentExists = [](int32_t agent) { return Current()->AgentExists(agent); };
        g_ObjectUseHooks.agentFlags = [](int32_t agent) { return Current()->AgentFlags(agent); };
        g_ObjectUseHooks.isPromoted = [](int32_t agent) { return Current()->IsPromoted(agent); };
        g_ObjectUseHooks.hasVisualizer = [](int32_t agent) { return Current()->HasVisualizer(agent); };
        g_ObjectUseHooks.hasAgentMagic = [](int32_t agent) { return Current()->HasAgentMagic(agent); };
        g_ObjectUseHooks.agentPosition = [](int32_t agent, int32_t* x, int32_t* y, int32_t* z) {
            return Current()->AgentPosition(agent, x, y, z);
        };
        g_ObjectUseHooks.agentCube = [](int32_t agent) { return Current()->AgentCube(agent); };
        g_ObjectUseHooks.agentInventory = [](int32_t agent) { return Current()->AgentInventory(agent); };
        g_ObjectUseHooks.findPartyMember = [](int32_t agent) { return Current()->FindPartyMember(agent); };
        g_ObjectUseHooks.getPendingUse = [](int32_t agent, TPendingUse* pending) {
            return Current()->GetPendingUse(agent, pending);
        };
        g_ObjectUseHooks.clearPendingUse = [](int32_t agent) { return Current()->ClearPendingUse(agent); };
        g_ObjectUseHooks.threatLevel = [](int32_t x, int32_t y) { return Current()->ThreatLevel(x, y); };
        g_ObjectUseHooks.findAgentClass = [](const char* name) { return Current()->FindAgentClass(name); };
        g_ObjectUseHooks.heroVoice = [](int32_t agent, int32_t event) { return Current()->HeroVoice(agent, event); };
        g_ObjectUseHooks.floatText = [](int32_t agent, const char* text) { return Current()->FloatText(agent, text); };
        g_ObjectUseHooks.monologue = [](const char* text) { return Current()->Monologue(text); };
        g_ObjectUseHooks.getVitals = [](int32_t agent, TVitals* vitals) { return Current()->GetVitals(agent, vitals); };
        g_ObjectUseHooks.setVitals = [](int32_t agent, const TVitals& vitals) {
            return Current()->SetVitals(agent, vitals);
        };
        g_ObjectUseHooks.addBoost = [](int32_t agent, int32_t type, int32_t size, int32_t ticks) {
            return Current()->AddBoost(agent, type, size, ticks);
        };
        g_ObjectUseHooks.addStaminaCounter = [](int32_t agent, int32_t delta) {
            return Current()->AddStaminaCounter(agent, delta);
        };
        g_ObjectUseHooks.setStaminaCounter = [](int32_t agent, int32_t value) {
            return Current()->SetStaminaCounter(agent, value);
        };
        g_ObjectUseHooks.eat = [](int32_t agent, int32_t fullness, int32_t hours) {
            return Current()->Eat(agent, fullness, hours);
        };
        g_ObjectUseHooks.viewerAttributes = [](int32_t agent, TViewerAttributes* attributes) {
            return Current()->ViewerAttributes(agent, attributes);
        };
        g_ObjectUseHooks.weaponSkillModifiers = [](int32_t agent, int32_t statistic, int32_t* recuperation,
                                                   int32_t* chance) {
            return Current()->WeaponSkillModifiers(agent, statistic, recuperation, chance);
        };
        g_ObjectUseHooks.learntSkillLevel = [](int32_t id) { return Current()->LearntSkillLevel(id); };
        g_ObjectUseHooks.skillByCode = [](int32_t code, int32_t* id, const char** name) {
            return Current()->SkillByCode(code, id, name);
        };
        g_ObjectUseHooks.isSkillArmed = [](int32_t id) { return Current()->IsSkillArmed(id); };
        g_ObjectUseHooks.armSkill = [](int32_t id) { return Current()->ArmSkill(id); };
        g_ObjectUseHooks.armedSkillCode = [](int32_t agent) { return Current()->ArmedSkillCode(agent); };
        g_ObjectUseHooks.improveSkill = [](int32_t id) { return Current()->ImproveSkill(id); };
        g_ObjectUseHooks.useBoobyTrap = [](int32_t kind, int32_t objectType) {
            return Current()->UseBoobyTrap(kind, objectType);
        };
        g_ObjectUseHooks.takePoison = [](int32_t skillId, int32_t objectType) {
            return Current()->TakePoison(skillId, objectType);
        };
        g_ObjectUseHooks.weaponPoison = [](int32_t statistic, int32_t* level, int32_t* hits) {
            return Current()->WeaponPoison(statistic, level, hits);
        };
        g_ObjectUseHooks.playSkillSound = [](int32_t id, int32_t x, int32_t y, int32_t z, int32_t variant) {
            return Current()->PlaySkillSound(id, x, y, z, variant);
        };
        g_ObjectUseHooks.castInvisibility = [](int32_t agent) { return Current()->CastInvisibility(agent); };
        g_ObjectUseHooks.castTransformation = [](int32_t agent, int32_t classIndex, int32_t level) {
            return Current()->CastTransformation(agent, classIndex, level);
        };
        g_ObjectUseHooks.spawnOutline = [](int32_t objectType, int32_t x, int32_t y, int32_t z) {
            return Current()->SpawnOutline(objectType, x, y, z);
        };
        g_ObjectUseHooks.openBook = [](int32_t book) { return Current()->OpenBook(book); };
        g_ObjectUseHooks.startRest = [](int32_t hours) { return Current()->StartRest(hours); };
        g_ObjectUseHooks.addAttractor = [](int32_t x, int32_t y, int32_t height, int32_t lifetime) {
            return Current()->AddAttractor(x, y, height, lifetime);
        };
        g_ObjectUseHooks.moveToInventory = [](int32_t inventory, int32_t objectType, const ObjectSemantics& semantics,
                                              int32_t x, int32_t y, int32_t state, int32_t agent, int32_t list) {
            return Current()->MoveToInventory(inventory, objectType, semantics, x, y, state, agent, list);
        };
        g_ObjectUseHooks.removeFromInventory = [](int32_t inventory, int32_t entry, int32_t owner, int32_t list,
                                                  int32_t amount) {
            return Current()->RemoveFromInventory(inventory, entry, owner, list, amount);
        };
        g_ObjectUseHooks.sendRemoveFromInventory = [](int32_t inventoryId, int32_t entry) {
            return Current()->SendRemoveFromInventory(inventoryId, entry);
        };
        g_ObjectUseHooks.requestUseObject = [](int32_t agent, int32_t x, int32_t y, int32_t slot) {
            return Current()->RequestUseObject(agent, x, y, slot);
        };
        g_ObjectUseHooks.useInventoryItem = [](int32_t list, int32_t inventory, int32_t entry, int32_t agent) {
            return Current()->UseInventoryItem(list, inventory, entry, agent);
        };
        g_ObjectUseHooks.setQuickBarCount = [](int32_t key, int32_t count) {
            return Current()->SetQuickBarCount(key, count);
        };
        g_ObjectUseHooks.openContainerWindow = [](int32_t inventory, const char* name) {
            return Current()->OpenContainerWindow(inventory, name);
        };
        g_ObjectUseHooks.closeContainerWindow = [](const char* name) { return Current()->CloseContainerWindow(name); };
    }

    // --- Agents and the party ---
    virtual bool AgentExists(int32_t /*agent*/) { return false; }
    virtual int32_t AgentFlags(int32_t /*agent*/) { return 0; }
    virtual bool IsPromoted(int32_t /*agent*/) { return false; }
    virtual bool HasVisualizer(int32_t /*agent*/) { return false; }
    virtual bool HasAgentMagic(int32_t /*agent*/) { return false; }
    // World position and height; false when there is no such agent.
    virtual bool AgentPosition(int32_t /*agent*/, int32_t* /*x*/, int32_t* /*y*/, int32_t* /*z*/) { return false; }
    // The live cube of the agent's visual, -1 none.
    virtual int32_t AgentCube(int32_t /*agent*/) { return -1; }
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
    // --- Statistics, food and boosts (party members) ---
    virtual bool GetVitals(int32_t /*agent*/, TVitals* /*vitals*/) { return false; }
    virtual void SetVitals(int32_t /*agent*/, const TVitals& /*vitals*/) {}
    virtual void AddBoost(int32_t /*agent*/, int32_t /*type*/, int32_t /*size*/, int32_t /*ticks*/) {}
    // The stamina counter (300 a point) changed by delta, or set; then the
    // stamina is recomputed from it.
    virtual void AddStaminaCounter(int32_t /*agent*/, int32_t /*delta*/) {}
    virtual void SetStaminaCounter(int32_t /*agent*/, int32_t /*value*/) {}
    virtual bool Eat(int32_t /*agent*/, int32_t /*fullness*/, int32_t /*hours*/) { return false; }
    // Recomputed attributes of a party member; false for anyone else.
    virtual bool ViewerAttributes(int32_t /*agent*/, TViewerAttributes* /*attributes*/) { return false; }
    virtual void WeaponSkillModifiers(int32_t /*agent*/, int32_t /*statistic*/, int32_t* recuperation, int32_t* chance)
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
    virtual void SpawnOutline(int32_t /*objectType*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void OpenBook(int32_t /*book*/) {}
    virtual void StartRest(int32_t /*hours*/) {}
    virtual void AddAttractor(int32_t /*x*/, int32_t /*y*/, int32_t /*height*/, int32_t /*lifetime*/) {}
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
    // --- Plates ---
    // Opens the container window of inventory list 1's index under the name.
    virtual void OpenContainerWindow(int32_t /*inventory*/, const char* /*name*/) {}
    // Asks the window of that name to close.
    virtual void CloseContainerWindow(const char* /*name*/) {}

private:
    static CUseServicesDouble*& Current()
    {
        static CUseServicesDouble* current = nullptr;
        return current;
    }

    CHookSnapshot m_hooks;
};
