// Equipment rules of a character: requirements, wear, the skill bonuses of
// unusable items, spell charms, and experience into levels.
#include "core/RandomTable.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"

#include <climits>
#include <cstdint>
#include <cmath>

namespace {

// The skill a bonus entry names (an index into the skill names), or null.
CSkill* EquipmentBonusSkill(const ItemSkillBonus& bonus)
{
    const CItemStatList& names = SkillNames();
    if (!g_SkillSet || bonus.skill < 0 || bonus.skill >= names.Count())
        return nullptr;
    return g_SkillSet->FindSkillByName(names.GetEntry(bonus.skill));
}

} // namespace

void AdjustItemSkillBonuses(const CItemStatistic& item, int32_t delta)
{
    if (!item.prototype)
        return;
    for (const auto& bonus : item.prototype->skillBonuses)
        if (const CSkill* skill = bonus ? EquipmentBonusSkill(*bonus) : nullptr)
            g_SkillSet->AdjustSkillByCode(skill->code, delta);
}

int32_t CCharacterStatistics::MeetsRequirements(int32_t slot) const
{
    if (slot < 0 || slot >= kStatisticsSlotCount)
        return 1;
    const CItemStatistic* item = Equipment[slot];
    if (!item)
        return 1;
    if (slot == kStatisticsShieldSlot && TwoHandedWeapon())
        return 0;
    return MeetsMinimaWithMaxStamina(*item) && item->currentShape > 0;
}

bool CCharacterStatistics::MeetsMinimaWithMaxStamina(const CItemStatistic& item) const
{
    return Strength >= item.minStrength && Intelligence >= item.minIntelligence && MaxStamina >= item.minStamina &&
           Dexterity >= item.minDexterity;
}

bool CCharacterStatistics::MeetsMinimaWithCurrentStamina(const CItemStatistic& item) const
{
    return Strength >= item.minStrength && Intelligence >= item.minIntelligence && Stamina >= item.minStamina &&
           Dexterity >= item.minDexterity;
}

void CCharacterStatistics::SyncSkillBonuses(const bool excluded[kStatisticsSlotCount])
{
    if (!g_SkillSet)
        return;
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
        const CItemStatistic* item = Equipment[slot];
        if (excluded[slot] && !SkillBonusWithdrawn[slot]) {
            if (item) {
                AdjustItemSkillBonuses(*item, -kItemSkillBonusStep);
                SkillBonusWithdrawn[slot] = 1;
            }
        } else if (!excluded[slot] && SkillBonusWithdrawn[slot]) {
            if (item)
                AdjustItemSkillBonuses(*item, kItemSkillBonusStep);
            SkillBonusWithdrawn[slot] = 0;
        }
    }
}

int32_t CCharacterStatistics::ItemHasSpellCharm(int32_t slot, int32_t spellType) const
{
    const CItemStatistic* item = slot >= 0 && slot < kStatisticsSlotCount ? Equipment[slot] : nullptr;
    if (!item)
        return 0;
    for (const auto* list : {&item->permanentCharms, &item->removableCharms})
        for (const CharmRef& ref : *list) {
            if (!ref.charm)
                continue;
            for (int32_t i = 0; i < ref.charm->spellNames.Count(); ++i)
                if (SpellNameToIndex(ref.charm->spellNames.GetEntry(i)) == spellType)
                    return 1;
        }
    return 0;
}

void CCharacterStatistics::WearItem(CItemStatistic& item, int32_t odds) const
{
    if (Rand() % odds >= 1)
        return;
    if (g_RulesHooks.noWear(Backreference))
        return;
    --item.currentShape;
    g_RulesHooks.itemWorn();
}

int32_t CCharacterStatistics::AddExperience(int32_t amount)
{
    const int64_t sum = int64_t(Experience) + amount;
    Experience = int32_t(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
    const int32_t total = Experience;
    if (total == 0)
        return 0;
    const double b = double(total) * 3 * 0.001;
    const double discriminant = b * b - 0.14814814814814814;
    // Below 129 the root has no real value; such totals are level 1.
    if (discriminant < 0)
        return 1;
    const double d = std::pow((b + std::sqrt(discriminant)) * 0.5, 1.0 / 3.0);
    const double level = d + 1 / (3 * d);
    if (!std::isfinite(level) || level < 1)
        return 1;
    return level >= double(INT_MAX) ? INT_MAX : int32_t(level);
}
