// The rules of party members: fight mode, stamina and carried weight, food,
// what a member may equip, and taking items into an agent's inventory.
#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/HeroVoice.h"
#include "core/Config.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "world/PropertyLists.h"
#include "rules/OwnSkills.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "core/MessageManager.h"
#include "core/TimeOfDay.h"

#include <algorithm>

namespace {

constexpr int16_t kFollowLeaderWord = 108;
// The HUD button of fight mode and its pictures' ticks.
constexpr int32_t kFightSlot = 11;
constexpr int32_t kFightSlotTicks = 8;
constexpr int kNutritionSlots = 10;
// Upper limit for the sum of the amounts still being digested, not for the number of meals.
constexpr int32_t kNutritionLimit = 10;
constexpr int32_t kSkillRunning = 37;
constexpr int32_t kSkillBoobytrap = 36;
constexpr int32_t kSkillPoisonweapon = 34;
constexpr int32_t kSkillLockpick = 39;

// Gives -1 for a skill that is not learnt or when there is no skill set, so callers test for >= 0
// and level 0 still counts as learnt.
int32_t SkillLevel(int32_t id)
{
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(id) : nullptr;
    return skill ? skill->level : -1;
}

void RefreshEnergyIcons()
{
    if (g_AgentItemHooks.refreshEnergyIcons)
        g_AgentItemHooks.refreshEnergyIcons();
}

CItemStatistic* StatisticOf(const ObjectSemantics& semantics)
{
    if (!HasSemantic(semantics, kSemItemClass) && !HasSemantic(semantics, kSemItemStatistic))
        return nullptr;
    // The lookup gets a copy, so whatever it does to its argument stays out of the caller's
    // semantics.
    ObjectSemantics copy = semantics;
    return g_ItemLinkManager.GetStatistic(copy, false);
}

CCharacterStatistics* CharacterOf(CAgent& agent)
{
    return dynamic_cast<CCharacterStatistics*>(agent.m_statistics.get());
}

// Only a CNpc can hold an action sequence; for any other agent the answer is false.
bool ActionPlays(const CAgent& agent)
{
    const auto* npc = dynamic_cast<const CNpc*>(&agent);
    return npc && npc->m_actionSequence;
}

} // namespace

// Two independent checks, one on the item's minima and one on the skill its function asks for. An
// item with neither semantic passes.
bool CAgent::CanEquip(const ObjectSemantics& semantics)
{
    if (HasSemantic(semantics, kSemItemClass)) {
        const CItemStatistic* statistic = StatisticOf(semantics);
        CCharacterStatistics* character = statistic ? CharacterOf(*this) : nullptr;
        if (character) {
            // Recomputed first, so that the minima are compared with up-to-date statistics.
            // Without an item statistic or character statistics this check is left out.
            RecomputeStatistics();
            if (!character->MeetsMinimaWithMaxStamina(*statistic))
                return false;
        }
    }
    if (HasSemantic(semantics, kSemFunction)) {
        const int32_t kind = GetObjectSemantic(semantics, kSemFunction);
        // These kinds need the skill at least at the item's strength: strength 3 refuses level 2
        // and accepts level 3. Without a strength semantic any learnt level will do.
        if (kind >= 11 && kind <= 15) {
            const int32_t level = SkillLevel(kSkillBoobytrap);
            if (level < 0)
                return false;
            if (HasSemantic(semantics, kSemStrength) && level < GetObjectSemantic(semantics, kSemStrength))
                return false;
        } else if (kind == 17) {
            return SkillLevel(kSkillPoisonweapon) >= 0 || SkillLevel(kSkillPoisonousbody) >= 0;
        } else if (kind == 20) {
            return SkillLevel(kSkillLockpick) >= 0;
        }
    }
    return true;
}

// An empty weapon slot, or a weapon without a prototype, leaves the shield allowed.
bool CAgent::CanUseShield() const
{
    const CItemStatistic* weapon = m_equipment[kWeaponSlot];
    return !(weapon && weapon->prototype && weapon->prototype->twoHanded);
}

// Chooses a slot or a bag place and leaves the move itself to the message manager. The return
// value is 0 only when the agent has no usable inventory; request.result is 1 only when the item
// was sent to an equipment slot, so it tells equipping from stowing.
int32_t CAgent::EquipItem(TEquipRequest& request)
{
    request.result = 0;
    if (Inventory == -1 || InventoryList < 0 || InventoryList >= kInventoryListCount ||
        !g_InventoryManagers[InventoryList])
        return 0;
    // Cleared before a place is chosen, so stowing the item in the bag ends both states too.
    ExtraFlags &= ~uint32_t(XF_Invisible | XF_InShadows);
    TInventory* inventory = g_InventoryManagers[InventoryList]->GetInventory(Inventory);
    int32_t x = request.x;
    int32_t y = request.y;
    const int32_t id = MakeInventoryId(InventoryList, Inventory);
    if ((StateFlags & SF_PartyMember) && HasSemantic(request.semantics, kSemSlot)) {
        int32_t slot = GetObjectSemantic(request.semantics, kSemSlot);
        // A taken ring slot gives way to the other ring slot if that one is free. Any other taken
        // slot becomes -1, which sends the item to the bag.
        if (!inventory->IsSlotFree(slot)) {
            if (slot == kRingSlotA && inventory->IsSlotFree(kRingSlotB))
                slot = kRingSlotB;
            else if (slot == kRingSlotB && inventory->IsSlotFree(kRingSlotA))
                slot = kRingSlotA;
            else
                slot = -1;
        }
        // While an action sequence is running nothing is put on; the item is stowed instead.
        if (ActionPlays(*this))
            slot = -1;
        if (request.force || slot != -1) {
            const CItemStatistic* statistic = StatisticOf(request.semantics);
            const CCharacterStatistics* character = CharacterOf(*this);
            // This asks for the minima with current stamina where CanEquip asks with maximum
            // stamina, so an item that CanEquip accepts may still end in the bag.
            if (slot != -1 && (!statistic || !character || character->MeetsMinimaWithCurrentStamina(*statistic))) {
                if (x == 0 && y == 0)
                    inventory->FindFreePlace(x, y, request.parent);
                ReleaseInventory(inventory, false);
                if (g_MessageManager)
                    g_MessageManager->MoveToInventory(id, request.parent, request.semantics.mask,
                                                      request.semantics.values, x, y, slot, Index, InventoryList,
                                                      0, false);
                request.result = 1;
                return 1;
            }
        }
    }
    // Both coordinates at 0 mean that no place was chosen. A place fitting the picture is tried
    // first, then any free place; a given position skips both searches.
    if (x == 0 && y == 0 && !inventory->FindPlaceForPicture(x, y, request.parent))
        inventory->FindFreePlace(x, y, request.parent);
    ReleaseInventory(inventory, false);
    if (g_MessageManager)
        g_MessageManager->MoveToInventory(id, request.parent, request.semantics.mask, request.semantics.values, x, y,
                                          -1, Index, InventoryList, 0, false);
    return 1;
}

// Mode 1 turns fight mode on, 0 off and -1 toggles it. Asking for the mode already in force does
// nothing, so the event is raised only on a real change.
void CAgent::SetFightMode(int32_t mode)
{
    const bool on = (StateFlags & SF_FightMode) != 0;
    if (mode == -1)
        mode = on ? 0 : 1;
    // The HUD's fight button is the hero's.
    static const int32_t kFightOnPictures[4] = {415, 416, 417, 418};
    static const int32_t kFightOffPictures[4] = {237, 238, 239, 240};
    const bool shown = Index == 0 && g_AgentManagerHooks.setSlotIcon;
    if (mode == 1 && !on) {
        StateFlags |= SF_FightMode;
        ExtraFlags |= XF_FightModeShown;
        RaiseItemEvent(EItemEvent::FightMode, Index, 1);
        if (shown)
            g_AgentManagerHooks.setSlotIcon(kFightSlot, kFightOnPictures, 4, kFightSlotTicks);
    } else if (mode == 0 && on) {
        StateFlags &= ~uint32_t(SF_FightMode);
        ExtraFlags &= ~uint32_t(XF_FightModeShown);
        RaiseItemEvent(EItemEvent::FightMode, Index, 0);
        // Only an agent that isn't moving is put into its standing pose; a walking one keeps its
        // walk.
        if (CellDx == 0.0f && CellDy == 0.0f)
            StandStill();
        if (shown)
            g_AgentManagerHooks.setSlotIcon(kFightSlot, kFightOffPictures, 4, kFightSlotTicks);
    }
}

void CAgent::SetFollowLeader(bool on)
{
    const int32_t pc = ProgramCounter;
    // The range test comes before the read, so a counter outside the program counts as not
    // standing on the follow word. This check also keeps a repeated call from inserting a second
    // line, and lets switching off remove nothing but a follow line.
    const bool atFollow = pc >= 0 && size_t(pc) < m_program.size() && m_program[size_t(pc)] == kFollowLeaderWord;
    if (on) {
        if (!atFollow) {
            const int16_t line[64] = {kFollowLeaderWord};
            InsertProgramLine(pc, line);
        }
    } else if (atFollow) {
        RemoveProgramLine(pc);
    }
}

// Each nutrition slot holds an amount and the pulse at which it ends. With 4 and 3 still running,
// eating 3 more makes 10 and is accepted, while 4 would make 11 and returns 0. Ten running meals
// also refuse, whatever their sum.
int32_t CPartyMember::Eat(int32_t amount, int32_t hours)
{
    const int32_t now = g_TimeOfDay ? g_TimeOfDay->m_pulseCount : 0;
    const int32_t perHour = g_TimeOfDay && g_TimeOfDay->m_ticksPerHour > 0 ? g_TimeOfDay->m_ticksPerHour : 1;
    int32_t sum = 0;
    int ended = -1;
    for (int n = 0; n < kNutritionSlots; ++n) {
        // A meal whose end pulse equals now is already over. The last ended slot found is the one
        // reused.
        if (Nutrition[n][1] > now)
            sum += Nutrition[n][0];
        else
            ended = n;
    }
    if (amount + sum > kNutritionLimit || ended < 0)
        return 0;
    Nutrition[ended][0] = amount;
    // At pulse 1000 with 50 ticks an hour, a meal of 2 hours ends at pulse 1100.
    Nutrition[ended][1] = now + hours * perHour;
    return 1;
}

// Works out the change d for one update, where later rules override earlier ones, then applies it
// to StaminaCounter and derives the visible stamina from that.
void CPartyMember::UpdateStamina()
{
    int32_t d = 5 * StaminaDirection;
    const int32_t running = SkillLevel(kSkillRunning);
    if (running >= 0 && StaminaDirection < 0) {
        // Levels 0 to 99 pick list entries 0 to 4, so level 45 takes entry 2. The skill changes
        // only the drain, not the recovery.
        d = StaminaDirection * g_PropertyLists.ValueAt("ThiefRunningSkill", std::clamp(running, 0, 99) / 20);
    }
    // Shadows drain 5 even if the direction was recovery; the party parameter bit and excess
    // weight below each replace that with 10.
    if (ExtraFlags & XF_InShadows)
        d = -5;
    if (PartyParameter & 1)
        d = -10;
    const int32_t capacity = CarryingCapacity(*this);
    const int32_t weight = ClassValues.CurrentWeight;
    if (weight > capacity) {
        // The flag keeps the text and the voice to one warning for each time the member goes over
        // capacity.
        if (!(ExtraFlags & XF_OverCapacity)) {
            FloatAgentGameText(Index, 83);
            g_HeroVoice.Say(1);
            ExtraFlags |= XF_OverCapacity;
        }
        d = -10;
        if (!(StateFlags & SF_Overloaded)) {
            StateFlags |= SF_Overloaded;
            RefreshEnergyIcons();
        }
    } else if (IsOverloaded(weight, capacity) && !(StateFlags & SF_Overloaded)) {
        // Overloaded but still within capacity: the member is warned and flagged, while d stays as
        // it was.
        g_HeroVoice.Say(2);
        StateFlags |= SF_Overloaded;
        FloatAgentGameText(Index, 84);
        RefreshEnergyIcons();
    }
    // With a capacity of 100, weight 101 warns, 100 keeps the flag and 99 clears it, so that the
    // next excess warns again.
    if (weight < capacity)
        ExtraFlags &= ~uint32_t(XF_OverCapacity);
    // A special move holds back recovery but lets a drain through.
    if ((StateFlags & SF_SpecialMove) && d > 0)
        d = 0;
    // A drain the counter can't cover empties it and ends the shadows: 4 left with d = -5 comes
    // here, while 5 left reaches 0 in the other branch and keeps the flag for this update.
    if (d < 0 && StaminaCounter < -d) {
        ExtraFlags &= ~uint32_t(XF_InShadows);
        StaminaCounter = 0;
    } else {
        StaminaCounter += d;
    }
    auto* character = dynamic_cast<CCharacterStatistics*>(m_statistics.get());
    if (character) {
        // The counter runs at 300 to a stamina point. With a maximum of 20 it is capped at 6000,
        // and a counter of 299 still shows 0 points. A negative maximum counts as 0.
        const uint32_t most = 300u * uint32_t(std::max(character->MaxStamina, 0));
        StaminaCounter = int32_t(std::min(uint32_t(StaminaCounter), most));
        character->Stamina = StaminaCounter / 300;
    }
    // A learnt Survival skill heals the hero at its period.
    if (CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kSkillSurvival) : nullptr)
        if (auto* survival = dynamic_cast<CSurvivalSkill*>(skill))
            survival->Regenerate();
}

// Sets the time between blows: 8 without a weapon, otherwise the weapon kind's value less the gain
// from a matching learnt skill and the weapon's speed.
void CPartyMember::ApplyWeaponTiming()
{
    int32_t time = 8;
    if (const CItemStatistic* weapon = m_equipment[kWeaponSlot]) {
        time = ItemKindToValue(weapon);
        static const struct {
            int32_t kind;
            const char* skill;
            const char* list;
        } kWeaponSkills[] = {
            {72, "Sword", "SwordRecuperationTime"}, {73, "Mace", "MaceRecuperationTime"},
            {74, "Axe", "AxeRecuperationTime"},     {75, "Hammer", "HammerRecuperationTime"},
            {76, "Spear", "SpearRecuperationTime"}, {77, "Bow", "BowRecuperationTime"},
            {78, "Crossbow", "CrossbowRecuperationTime"},
        };
        const int32_t kind = GetItemKind(weapon);
        for (const auto& w : kWeaponSkills) {
            const CSkill* skill = g_SkillSet ? g_SkillSet->FindSkillByName(w.skill) : nullptr;
            // Only the row of the weapon's own kind can count, and its list is read by level in
            // steps of 20.
            if (w.kind == kind && skill && skill->learnt)
                time -= g_PropertyLists.ValueAt(w.list, std::clamp(skill->level, 0, 99) / 20);
        }
        // A kind value of 12, a skill gain of 2 and a speed of 3 leave 7. A very fast weapon stops
        // at 0 instead of going negative.
        time = std::max(time - weapon->speed, 0);
    }
    if (g_Config && g_Config->smooth)
        time *= 2;
    // The counter is set along with the speed, so the wait starts over at the full new time.
    ClassValues.FightSpeed = int16_t(time);
    ClassValues.FightSpeedCounter = int16_t(time);
}
