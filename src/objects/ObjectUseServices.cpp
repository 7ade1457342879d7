/*
 * Carries the questions and orders of the object code to the hooks in g_ObjectUseHooks, through
 * one shared object that holds no state of its own. Where the answer for "none" is -1, or where
 * results come back through pointers that must be cleared, the method tests the hook itself;
 * otherwise it calls the hook directly and relies on what an empty one answers. The view origin,
 * world instances and transformations use no hook: they go to g_World and g_ObjectManager, with a
 * fallback when those are null.
 */
#include "objects/ObjectUseServices.h"

#include "objects/ObjectManager.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

// Read at each call, so a hook installed later takes effect from the next call on.
TObjectUseHooks g_ObjectUseHooks;

CObjectUseServices& ObjectUseServices()
{
    // Built on the first call and then shared, so callers may keep the reference, as CObjectUse
    // does.
    static CObjectUseServices services;
    return services;
}

bool CObjectUseServices::AgentExists(int32_t agent)
{
    return g_ObjectUseHooks.agentExists(agent);
}

// The answer is a bit set: 0x48 & kAgentFlagPartyMember is 0x40, a party member.
int32_t CObjectUseServices::AgentFlags(int32_t agent)
{
    return g_ObjectUseHooks.agentFlags(agent);
}

bool CObjectUseServices::IsPromoted(int32_t agent)
{
    return g_ObjectUseHooks.isPromoted(agent);
}

bool CObjectUseServices::HasVisualizer(int32_t agent)
{
    return g_ObjectUseHooks.hasVisualizer(agent);
}

bool CObjectUseServices::HasAgentMagic(int32_t agent)
{
    return g_ObjectUseHooks.hasAgentMagic(agent);
}

bool CObjectUseServices::AgentPosition(int32_t agent, int32_t* x, int32_t* y, int32_t* z)
{
    return g_ObjectUseHooks.agentPosition(agent, x, y, z);
}

int32_t CObjectUseServices::AgentCube(int32_t agent)
{
    // Cube 0 is valid to callers, which test for >= 0, so "none" has to be -1.
    return g_ObjectUseHooks.agentCube ? g_ObjectUseHooks.agentCube(agent) : -1;
}

int32_t CObjectUseServices::AgentInventory(int32_t agent)
{
    // Callers take 0 as a real inventory index; -1 makes Unlock() and ActorCount() go on without
    // an inventory.
    return g_ObjectUseHooks.agentInventory ? g_ObjectUseHooks.agentInventory(agent) : -1;
}

int32_t CObjectUseServices::FindPartyMember(int32_t agent)
{
    return g_ObjectUseHooks.findPartyMember ? g_ObjectUseHooks.findPartyMember(agent) : -1;
}

// Must leave the pending use in place: one use asks twice, and ClearPendingUse ends it.
bool CObjectUseServices::GetPendingUse(int32_t agent, TPendingUse* pending)
{
    return g_ObjectUseHooks.getPendingUse(agent, pending);
}

void CObjectUseServices::ClearPendingUse(int32_t agent)
{
    g_ObjectUseHooks.clearPendingUse(agent);
}

int32_t CObjectUseServices::ThreatLevel(int32_t x, int32_t y)
{
    return g_ObjectUseHooks.threatLevel(x, y);
}

int32_t CObjectUseServices::FindAgentClass(const char* name)
{
    return g_ObjectUseHooks.findAgentClass ? g_ObjectUseHooks.findAgentClass(name) : -1;
}

// The agent can be negative, since a use by the story also ends in a voice event.
void CObjectUseServices::HeroVoice(int32_t agent, int32_t event)
{
    g_ObjectUseHooks.heroVoice(agent, event);
}

void CObjectUseServices::FloatText(int32_t agent, const char* text)
{
    g_ObjectUseHooks.floatText(agent, text);
}

void CObjectUseServices::Monologue(const char* text)
{
    g_ObjectUseHooks.monologue(text);
}

bool CObjectUseServices::GetVitals(int32_t agent, TVitals* vitals)
{
    return g_ObjectUseHooks.getVitals(agent, vitals);
}

void CObjectUseServices::SetVitals(int32_t agent, const TVitals& vitals)
{
    g_ObjectUseHooks.setVitals(agent, vitals);
}

void CObjectUseServices::AddBoost(int32_t agent, int32_t type, int32_t size, int32_t ticks)
{
    g_ObjectUseHooks.addBoost(agent, type, size, ticks);
}

void CObjectUseServices::AddStaminaCounter(int32_t agent, int32_t delta)
{
    g_ObjectUseHooks.addStaminaCounter(agent, delta);
}

void CObjectUseServices::SetStaminaCounter(int32_t agent, int32_t value)
{
    g_ObjectUseHooks.setStaminaCounter(agent, value);
}

bool CObjectUseServices::Eat(int32_t agent, int32_t fullness, int32_t hours)
{
    return g_ObjectUseHooks.eat(agent, fullness, hours);
}

bool CObjectUseServices::ViewerAttributes(int32_t agent, TViewerAttributes* attributes)
{
    return g_ObjectUseHooks.viewerAttributes(agent, attributes);
}

void CObjectUseServices::WeaponSkillModifiers(int32_t agent, int32_t statistic, int32_t* recuperation, int32_t* chance)
{
    // Without a hook both results are set to 0, so the caller never reads unset variables.
    if (g_ObjectUseHooks.weaponSkillModifiers) {
        g_ObjectUseHooks.weaponSkillModifiers(agent, statistic, recuperation, chance);
        return;
    }
    *recuperation = 0;
    *chance = 0;
}

int32_t CObjectUseServices::LearntSkillLevel(int32_t id)
{
    // Level 0 would read as a learnt skill, so a missing hook answers -1.
    return g_ObjectUseHooks.learntSkillLevel ? g_ObjectUseHooks.learntSkillLevel(id) : -1;
}

bool CObjectUseServices::SkillByCode(int32_t code, int32_t* id, const char** name)
{
    return g_ObjectUseHooks.skillByCode(code, id, name);
}

bool CObjectUseServices::IsSkillArmed(int32_t id)
{
    return g_ObjectUseHooks.isSkillArmed(id);
}

void CObjectUseServices::ArmSkill(int32_t id)
{
    g_ObjectUseHooks.armSkill(id);
}

int32_t CObjectUseServices::ArmedSkillCode(int32_t agent)
{
    return g_ObjectUseHooks.armedSkillCode ? g_ObjectUseHooks.armedSkillCode(agent) : -1;
}

void CObjectUseServices::ImproveSkill(int32_t id)
{
    g_ObjectUseHooks.improveSkill(id);
}

void CObjectUseServices::UseBoobyTrap(int32_t kind, int32_t objectType)
{
    g_ObjectUseHooks.useBoobyTrap(kind, objectType);
}

void CObjectUseServices::TakePoison(int32_t skillId, int32_t objectType)
{
    g_ObjectUseHooks.takePoison(skillId, objectType);
}

void CObjectUseServices::WeaponPoison(int32_t statistic, int32_t* level, int32_t* hits)
{
    // Both results are zeroed without a hook, as in WeaponSkillModifiers.
    if (g_ObjectUseHooks.weaponPoison) {
        g_ObjectUseHooks.weaponPoison(statistic, level, hits);
        return;
    }
    *level = 0;
    *hits = 0;
}

void CObjectUseServices::PlaySkillSound(int32_t id, int32_t x, int32_t y, int32_t z, int32_t variant)
{
    g_ObjectUseHooks.playSkillSound(id, x, y, z, variant);
}

void CObjectUseServices::CastInvisibility(int32_t agent)
{
    g_ObjectUseHooks.castInvisibility(agent);
}

void CObjectUseServices::CastTransformation(int32_t agent, int32_t classIndex, int32_t level)
{
    g_ObjectUseHooks.castTransformation(agent, classIndex, level);
}

void CObjectUseServices::SpawnOutline(int32_t objectType, int32_t x, int32_t y, int32_t z)
{
    g_ObjectUseHooks.spawnOutline(objectType, x, y, z);
}

void CObjectUseServices::OpenBook(int32_t book)
{
    g_ObjectUseHooks.openBook(book);
}

void CObjectUseServices::StartRest(int32_t hours)
{
    g_ObjectUseHooks.startRest(hours);
}

void CObjectUseServices::AddAttractor(int32_t x, int32_t y, int32_t height, int32_t lifetime)
{
    g_ObjectUseHooks.addAttractor(x, y, height, lifetime);
}

void CObjectUseServices::MoveToInventory(int32_t inventory, int32_t objectType, const ObjectSemantics& semantics,
                                         int32_t x, int32_t y, int32_t state, int32_t agent, int32_t list)
{
    g_ObjectUseHooks.moveToInventory(inventory, objectType, semantics, x, y, state, agent, list);
}

// Takes effect at once, so entry indexes held by the caller may be out of date on return; UseWith
// corrects those of its target.
void CObjectUseServices::RemoveFromInventory(int32_t inventory, int32_t entry, int32_t owner, int32_t list,
                                             int32_t amount)
{
    g_ObjectUseHooks.removeFromInventory(inventory, entry, owner, list, amount);
}

// Takes the inventory's id, not a list and index as RemoveFromInventory does.
void CObjectUseServices::SendRemoveFromInventory(int32_t inventoryId, int32_t entry)
{
    g_ObjectUseHooks.sendRemoveFromInventory(inventoryId, entry);
}

void CObjectUseServices::RequestUseObject(int32_t agent, int32_t x, int32_t y, int32_t slot)
{
    g_ObjectUseHooks.requestUseObject(agent, x, y, slot);
}

void CObjectUseServices::UseInventoryItem(int32_t list, int32_t inventory, int32_t entry, int32_t agent)
{
    g_ObjectUseHooks.useInventoryItem(list, inventory, entry, agent);
}

// The key is an object type plus kQuickBarKeyBase, and the count is the new total, not a
// difference.
void CObjectUseServices::SetQuickBarCount(int32_t key, int32_t count)
{
    g_ObjectUseHooks.setQuickBarCount(key, count);
}

void CObjectUseServices::OpenContainerWindow(int32_t inventory, const char* name)
{
    g_ObjectUseHooks.openContainerWindow(inventory, name);
}

// The name must be the one given to OpenContainerWindow; it is the only link between the two
// calls.
void CObjectUseServices::CloseContainerWindow(const char* name)
{
    g_ObjectUseHooks.closeContainerWindow(name);
}

void CObjectUseServices::ViewOrigin(int32_t* x, int32_t* y)
{
    *x = g_World ? g_World->ViewOriginX() : 0;
    *y = g_World ? g_World->ViewOriginY() : 0;
}

// Null without an object manager or when the lookup finds nothing. The use code deletes the
// instance when the use is over.
CObjectInstance* CObjectUseServices::MakeWorldInstance(int32_t x, int32_t y, int32_t slot)
{
    return g_ObjectManager ? g_ObjectManager->GetObjectAt(x, y, slot) : nullptr;
}

CObjectInstance* CObjectUseServices::TransformObject(CObjectInstance* instance, int32_t objectType, int32_t dx,
                                                     int32_t dy, int32_t place)
{
    // An object type outside the table changes nothing and hands the instance back, so the caller
    // carries on with the object as it was.
    if (!instance || !g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return instance;
    if (place == 0) {
        // The instance keeps its address but loses its old semantics: a locked entry of type 12
        // turned into type 40 has just the defaults of type 40. The offsets dx and dy play no part
        // here.
        instance->parent = objectType;
        instance->semantics = g_ObjectManager->Parent(objectType).defaults;
        return instance;
    }
    // A world object leaves its cells and takes those of its new type.
    return g_ObjectManager->TransformObject(instance, objectType, dx, dy, true);
}
