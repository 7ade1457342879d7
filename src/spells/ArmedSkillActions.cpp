// The five arming types (lock pick, pick pocket, identify, repair, lightning
// charm) and the Apply operations the player's next click runs.
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/StoryEvents.h"
#include "core/Translator.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "rules/ThiefSkills.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/ArmedActions.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SpellTypes.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

// The hooks are defined here once. The repair and pick pocket operations below reach the panels
// only through them.
TArmedActionHooks g_ArmedActionHooks;

namespace {

constexpr char kLightningCharmName[] = "Lightning damage";
constexpr int32_t kLightningCharmLevel = 20;

// Returned by reference, so the value Setup writes and the countdown in Update both land in the
// instance's own bytes.
int32_t& ArmedLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

// Identify and the lightning charm have no case of their own and share the lock pick visual
// through the default.
CMagicVisual* MakeArmedVisual(int32_t type)
{
    switch (type) {
    case kSpellPickpocket:
        return new CMagicPickPocket;
    case kSpellRepair:
        return new CMagicRepair;
    default:
        return new CMagicLockPick;
    }
}

// The downcast to CNpc relies on the IsPromoted test before it. A null or unpromoted agent gives
// null, so callers need no check of their own.
CVisualizer* ArmedVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

// A negative index gives null without asking the manager, so -1 can stand for "no agent"
// throughout.
CAgent* ArmedAgent(int32_t index)
{
    return g_AgentManager && index >= 0 ? g_AgentManager->GetAgent(index) : nullptr;
}

// The hero is the agent in party slot 0.
CAgent* ArmedHero()
{
    return g_PartyManager ? ArmedAgent(g_PartyManager->GetMemberAgent(0)) : nullptr;
}

// Without a visualizer the message is dropped silently. The callers still finish their work, since
// the text is only feedback.
void FloatMessage(CAgent* agent, int32_t number)
{
    CVisualizer* visualizer = ArmedVisualizer(agent);
    if (!visualizer)
        return;
    const char* text = g_Translator.GetText(kLockPickTextGroup, number);
    // The text goes in as an argument and not as the format, so a percent sign in a translation is
    // printed as it stands.
    visualizer->FloatText("%s", text ? text : "");
}

CSkill* LearntSkill(int32_t id)
{
    return g_SkillSet ? g_SkillSet->FindLearntSkill(id) : nullptr;
}

// The world object at (x, y, index) with its external info read again.
CObjectInstance* ArmedObject(int32_t x, int32_t y, int32_t index)
{
    CObjectInstance* object = g_ObjectManager ? g_ObjectManager->FindObject(x, y, index) : nullptr;
    if (object)
        g_ObjectManager->ReadExternalInfo(object);
    return object;
}

// Writes the object's semantics back after a statistic has changed. The view origin is added to
// its position first: origin 100 and x 5 are stored as 105. The manager is used unchecked, so pass
// only an object that ArmedObject found, which proves the manager exists.
void StoreObject(CObjectInstance& object)
{
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    g_ObjectManager->StoreExternalInfo(object.externalIndex, object.semantics, ox + object.x, oy + object.y,
                                       object.height, object.parent);
}

// An opened inventory; released unchanged unless told otherwise.
struct TOpenInventory {
    // The list number is checked before it indexes the manager array. A bad list or index leaves
    // the inventory null, which Statistic and the destructor both accept.
    TOpenInventory(int32_t list, int32_t index)
    {
        if (list >= 0 && list < kInventoryListCount && g_InventoryManagers[list] && index >= 0)
            inventory = g_InventoryManagers[list]->GetInventory(index);
    }
    // Releasing here covers the early returns of the operations too. They only have to set the
    // changed flag before leaving.
    ~TOpenInventory()
    {
        if (inventory)
            ReleaseInventory(inventory, changed);
    }
    // A copy would release the same inventory a second time.
    TOpenInventory(const TOpenInventory&) = delete;
    TOpenInventory& operator=(const TOpenInventory&) = delete;

    // Gives null for an inventory that did not open or an entry outside 0 to EntryCount() - 1, so
    // one null test in the caller covers both.
    CItemStatistic* Statistic(int32_t entry)
    {
        if (!inventory || entry < 0 || entry >= inventory->EntryCount())
            return nullptr;
        return g_ItemLinkManager.GetStatistic(inventory->Item(entry).semantics, true);
    }

    TInventory* inventory = nullptr;
    bool changed = false;
};

// -1 means repair is not learnt. Callers test for >= 0, because 0 is a usable table value.
int32_t RepairQuality()
{
    CSkill* skill = LearntSkill(kSkillIdRepair);
    return skill ? SpellTable("RepairQuality").At(skill->level) : -1;
}

} // namespace

// ---- The arming types

int32_t* SpellArmedAction::ArmedField(CMagicSemantic& engine, int32_t type)
{
    // The one place that ties a type to its engine field. Begin sets the field, Update watches it
    // and End clears it. An arming type without a case here would never be armed, and Update would
    // end it on its first pulse with life above 1.
    switch (type) {
    case kSpellLockpick:
        return &engine.armedLockPickLevel;
    case kSpellPickpocket:
        return &engine.armedPickPocketLevel;
    case kSpellIdentify:
        return &engine.armedIdentifyLevel;
    case kSpellRepair:
        return &engine.armedRepairLevel;
    case kSpellLightningCharm:
        return &engine.armedLightningCharmLevel;
    default:
        return nullptr;
    }
}

bool SpellArmedAction::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // The action can wait for a click as long as the spell has frames, so the countdown starts
    // from totalFrames once the standard setup has run.
    ArmedLife(instance) = instance.totalFrames;
    return true;
}

// Arms the action only for exactly one target and a known owner. Otherwise no visual is made and
// no field is set.
void SpellArmedAction::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1 || !instance.owner)
        return;
    if (g_MagicVisualManager) {
        CMagicVisual* visual = MakeArmedVisual(instance.Type());
        visual->instance = &instance;
        instance.visual = visual;
        g_MagicVisualManager->AddSpell(visual, 0, true);
    }
    // The field works as a flag here: 1 is armed, whatever the skill level. The Apply operations
    // look up the level themselves when the click comes.
    if (int32_t* field = ArmedField(*instance.owner, instance.Type()))
        *field = 1;
    if (instance.Type() == kSpellPickpocket) {
        CreateSpellSound(instance);
        instance.owner->PlaySpellSound(instance, 0, instance.source);
    }
}

// Waits for the click or for the time to run out. With life 3 and the field still set, two pulses
// keep running (life 2, then 1), the third asks for End (life 0) and the fourth reports finished.
int32_t SpellArmedAction::Update(CSpellInstance& instance)
{
    int32_t& life = ArmedLife(instance);
    if (life == 0)
        return kSpellFinished;
    // The test sees the value before the decrement, so life is already 0 when End is asked for.
    if (life-- == 1)
        return kSpellCallEnd;
    CMagicSemantic* engine = instance.owner;
    const int32_t* field = engine ? ArmedField(*engine, instance.Type()) : nullptr;
    if (field && *field != 0)
        return kSpellKeepRunning;
    // The pockets stay open while the panel shows them.
    if (engine && instance.Type() == kSpellPickpocket && engine->pickPocketMark != -1)
        return kSpellKeepRunning;
    // The field was cleared by an Apply operation, so the click has been used. Zeroing life makes
    // the next Update report finished instead of counting on.
    life = 0;
    // These two sound when the click is used, while pick pocket sounds in Begin. Update sees only
    // the cleared field, so a click that met no item sounds as well.
    if (instance.Type() == kSpellRepair || instance.Type() == kSpellLightningCharm) {
        CreateSpellSound(instance);
        if (engine && !instance.targets.empty())
            engine->PlaySpellSound(instance, 0, instance.targets[0]);
    }
    if (instance.visual)
        instance.visual->EndNow();
    return kSpellCallEnd;
}

// Clearing the field matters when the time ran out unused: otherwise a later click would still run
// the action.
void SpellArmedAction::End(CSpellInstance& instance)
{
    SpellCastingFinished(instance);
    if (CMagicSemantic* engine = instance.owner) {
        if (int32_t* field = ArmedField(*engine, instance.Type()))
            *field = 0;
        if (instance.Type() == kSpellPickpocket)
            engine->pickPocketMark = -1;
    }
    // Without a visual nothing else would end the instance.
    if (!instance.visual)
        instance.done = 1;
}

// ---- The Apply operations

void CMagicSemantic::ApplyLockPick(int32_t x, int32_t y, int32_t index)
{
    // Disarmed before any check, so one click uses up the action whatever comes of it. The other
    // Apply operations do the same.
    armedLockPickLevel = 0;
    if (index == -1)
        return;
    CAgent* hero = ArmedHero();
    CSkill* skill = LearntSkill(kSkillIdLockpick);
    if (!skill) {
        FloatMessage(hero, kLockPickNotLearnt);
        return;
    }
    CObjectInstance* object = g_ObjectManager ? g_ObjectManager->FindObject(x, y, index) : nullptr;
    if (!object) {
        FloatMessage(hero, kLockPickNoObject);
        return;
    }
    const int32_t strength = GetObjectSemantic(object->semantics, kSemStrength);
    // The skill's table value must exceed a twentieth of the lock's strength, rounded down.
    // Strength 50 gives 2, so a value of 3 opens it and 2 does not. The 64-bit step keeps the
    // subtraction from overflowing.
    if (int64_t(SpellTable("LockPickLevel").At(skill->level)) - 1 < strength / 20) {
        FloatMessage(hero, kLockPickTooStrong);
        return;
    }
    // Asked for only after the strength test, so a lock that is too strong never gets as far as
    // using a pick.
    auto* lockpick = dynamic_cast<CLockpickSkill*>(skill);
    if (!lockpick || lockpick->UseLockPick() == 0) {
        FloatMessage(hero, kLockPickNoTool);
        return;
    }
    g_ObjectManager->ReadExternalInfo(object);
    // The changes are made on a copy and take effect through SetObjectSemantics.
    ObjectSemantics semantics = object->semantics;
    const bool story = HasSemantic(semantics, kSemStoryId);
    const int32_t storyId = GetObjectSemantic(semantics, kSemStoryId);
    // The action is a toggle: a locked object is unlocked, and an unlocked one is locked. Objects
    // with a story id raise event 8 or 7 accordingly, then event 9 in both cases.
    if (HasSemantic(semantics, kSemLocked)) {
        RemoveObjectSemantic(semantics, kSemLocked);
        g_ObjectManager->SetObjectSemantics(x, y, index, semantics);
        if (story) {
            RaiseObjectEvent8(storyId);
            RaiseObjectEvent9(storyId, 1);
        }
    } else {
        SetSemanticBytes(semantics.values, semantics.mask, kSemLocked, 0, 0);
        // Locking an open object also closes it. Unlocking leaves the closed mark alone.
        if (!HasSemantic(semantics, kSemClosed))
            SetSemanticBytes(semantics.values, semantics.mask, kSemClosed, 0, 0);
        g_ObjectManager->SetObjectSemantics(x, y, index, semantics);
        if (story) {
            RaiseObjectEvent7(storyId);
            RaiseObjectEvent9(storyId, 1);
        }
    }
    FloatMessage(hero, kLockPickDone);
}

void CMagicSemantic::ApplyIdentifyToWorldItem(int32_t x, int32_t y, int32_t index)
{
    armedIdentifyLevel = 0;
    if (index == -1)
        return;
    CObjectInstance* object = ArmedObject(x, y, index);
    CItemStatistic* statistic = object ? g_ItemLinkManager.GetStatistic(object->semantics, true) : nullptr;
    if (!statistic)
        return;
    statistic->identified = 1;
    StoreObject(*object);
}

// Kept apart from the armed version so that an item can be identified without touching
// armedIdentifyLevel.
void CMagicSemantic::IdentifyInventoryItem(int32_t list, int32_t inventory, int32_t entry)
{
    if (list == -1)
        return;
    TOpenInventory open(list, inventory);
    if (CItemStatistic* statistic = open.Statistic(entry)) {
        statistic->identified = 1;
        open.changed = true;
    }
}

void CMagicSemantic::ApplyIdentifyToInventoryItem(int32_t list, int32_t inventory, int32_t entry)
{
    armedIdentifyLevel = 0;
    IdentifyInventoryItem(list, inventory, entry);
}

void CMagicSemantic::ApplyRepairToWorldItem(int32_t x, int32_t y, int32_t index)
{
    armedRepairLevel = 0;
    if (index == -1)
        return;
    CObjectInstance* object = ArmedObject(x, y, index);
    CItemStatistic* statistic = object ? g_ItemLinkManager.GetStatistic(object->semantics, true) : nullptr;
    if (!statistic)
        return;
    if (const int32_t quality = RepairQuality(); quality >= 0) {
        if (statistic->maxShape < 1)
            statistic->maxShape = 1;
        int32_t restored = SpellPercentOf(statistic->maxShape, quality);
        if (restored < 0)
            restored = 1;
        // Repair only ever raises the shape. If the skill restores to 40, an item at 10 goes to 40
        // and one at 60 stays.
        if (restored > statistic->currentShape)
            statistic->currentShape = restored;
        g_ArmedActionHooks.updateEnergySlotIcons();
    }
    StoreObject(*object);
}

void CMagicSemantic::ApplyRepairToInventoryItem(int32_t list, int32_t inventory, int32_t entry)
{
    armedRepairLevel = 0;
    if (list == -1)
        return;
    TOpenInventory open(list, inventory);
    CItemStatistic* statistic = open.Statistic(entry);
    if (!statistic)
        return;
    if (const int32_t quality = RepairQuality(); quality >= 0) {
        // From the maximum as it was: an item at 0 keeps its durability.
        int32_t restored = SpellPercentOf(statistic->maxShape, quality);
        if (restored < 0)
            restored = 0;
        if (statistic->maxShape < 1)
            statistic->maxShape = 1;
        if (restored > statistic->currentShape)
            statistic->currentShape = restored;
    }
    open.changed = true;
    g_ArmedActionHooks.updateEnergySlotIcons();
}

void CMagicSemantic::ApplyLightningCharmToWorldItem(int32_t x, int32_t y, int32_t index)
{
    armedLightningCharmLevel = 0;
    if (index == -1)
        return;
    CObjectInstance* object = ArmedObject(x, y, index);
    CItemStatistic* statistic = object ? g_ItemLinkManager.GetStatistic(object->semantics, true) : nullptr;
    if (!statistic)
        return;
    // The charm has a fixed name and level, so no skill is read here.
    statistic->AddCharmByName(kLightningCharmName, kLightningCharmLevel, 0);
    StoreObject(*object);
}

void CMagicSemantic::ApplyLightningCharmToInventoryItem(int32_t list, int32_t inventory, int32_t entry)
{
    armedLightningCharmLevel = 0;
    if (list == -1)
        return;
    TOpenInventory open(list, inventory);
    CItemStatistic* statistic = open.Statistic(entry);
    if (!statistic)
        return;
    statistic->AddCharmByName(kLightningCharmName, kLightningCharmLevel, 0);
    open.changed = true;
}

// Returns 0 when not armed, -1 for no target or a failed theft, the agent's own index when it
// cannot be robbed this way, and 1 when its inventory is already loaded or has no manager.
// Otherwise the result is the panel's.
int32_t CMagicSemantic::ApplyPickPocket(int32_t agentIndex)
{
    if (armedPickPocketLevel == 0)
        return 0;
    armedPickPocketLevel = 0;
    if (agentIndex == -1) {
        pickPocketMark = -1;
        pickPocketVictim = -1;
        return -1;
    }
    CAgent* victim = ArmedAgent(agentIndex);
    if (!victim || victim->InventoryList != 0)
        return agentIndex;
    CSkill* skill = LearntSkill(kSkillIdPickpocket);
    const int32_t reach = skill ? SpellTable("PickPocketLevel").At(skill->level) : 0;
    const int32_t level = victim->m_statistics ? victim->m_statistics->Level : 0;
    // An equal level is enough: reach 5 robs a level 5 victim but not level 6. Without the skill
    // reach is 0. Peaceful victims always catch the thief.
    if (reach < level || (victim->StateFlags & SF_Peaceful) != 0) {
        RaiseNpcItemTakenEvent(agentIndex, kPickPocketGoldClass, kPickPocketGoldAmount);
        FloatMessage(victim, kPickPocketCaught);
        pickPocketVictim = -1;
        pickPocketMark = -1;
        return -1;
    }
    TInventoryManager* manager = g_InventoryManagers[0];
    if (!manager || manager->IsLoaded(victim->Inventory))
        return 1;
    // The armed field is already 0, so this mark alone keeps Update running while the panel is
    // open. It is set before the panel opens.
    pickPocketMark = victim->Inventory;
    pickPocketVictim = agentIndex;
    return g_ArmedActionHooks.openPickPocketPlate(victim->Inventory);
}

// Called with an item when one is taken, or with -1 when there is none. An item without a recorded
// victim is ignored.
void CMagicSemantic::EndPickPocket(int32_t item, int32_t amount)
{
    if (item != -1 && pickPocketVictim == -1)
        return;
    if (item != -1) {
        CAgent* victim = ArmedAgent(pickPocketVictim);
        // The count is raised before the test, so the first theft from an agent goes unreported
        // (1) and the second raises the event (2).
        if (victim && victim->InventoryList == 0 && ++victim->PickPocketCount > 1)
            RaiseNpcItemTakenEvent(pickPocketVictim, item, amount);
    }
    if (item == -1)
        armedPickPocketLevel = 0;
    g_ArmedActionHooks.closePickPocketPlate();
    // Resetting the mark lets Update end the spell, so taking one item closes the theft.
    pickPocketVictim = -1;
    pickPocketMark = -1;
}
