// Equipment rules of a character: requirements, wear, the skill bonuses of
// unusable items, spell charms, and experience into levels.
#include "core/RandomTable.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"

#include <algorithm>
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

// Counts the CSkillBonusHold objects now alive. A count rather than a flag lets holds nest: the
// bonuses stay held until the last object is gone.
int32_t g_skillBonusHolds = 0;

// Each recorded entry takes five bits of the record, so a shortfall of 0 to 31 fits; entry 1 sits
// in bits 5 to 9.
constexpr int32_t kShortfallBits = 5;
constexpr int32_t kShortfallMask = (1 << kShortfallBits) - 1;

// The levels the skill counts for a bonus: a skill not learnt counts one
// step below level 0, so teaching it is a full step.
int32_t BonusLevel(const CSkill& skill)
{
    return skill.learnt ? skill.level : -kItemSkillBonusStep;
}

} // namespace

CSkillBonusHold::CSkillBonusHold()
{
    ++g_skillBonusHolds;
}

CSkillBonusHold::~CSkillBonusHold()
{
    --g_skillBonusHolds;
}

bool SkillBonusesHeld()
{
    return g_skillBonusHolds > 0;
}

// Raises each named skill by one step and returns what could not be given, not what was: 0 bits
// mean a full step. An entry that fell 3 short stores 3, which as entry 1 is 3 << 5 = 96.
// TakeBackItemSkillBonuses needs this record to lower the skills by the same amounts.
int32_t GiveItemSkillBonuses(const CItemStatistic& item)
{
    int32_t record = 0;
    if (!item.prototype)
        return record;
    int32_t entry = 0;
    for (const auto& bonus : item.prototype->skillBonuses) {
        int32_t given = 0;
        if (const CSkill* named = bonus ? EquipmentBonusSkill(*bonus) : nullptr) {
            const CSkill* skill = g_SkillSet->FindSkillByCode(named->code);
            // The level is read before and after the adjustment, so the record holds the real
            // change, whatever AdjustSkillByCode made of the request. An entry without a skill
            // leaves given at 0 and is recorded as a full step short.
            const int32_t before = BonusLevel(*skill);
            g_SkillSet->AdjustSkillByCode(named->code, kItemSkillBonusStep);
            // The clamp keeps the shortfall between 0 and one step, so it can't go negative and
            // spill into the bits of other entries.
            given = std::clamp(BonusLevel(*skill) - before, 0, kItemSkillBonusStep);
        }
        // Entries past the record are taken back in full.
        if (entry < CCharacterStatistics::kSkillBonusRecordedEntries)
            record |= (kItemSkillBonusStep - given) << (kShortfallBits * entry);
        // Null entries are counted too, because the take-back finds its bits by the same position
        // in the list.
        ++entry;
    }
    return record;
}

// Undoes GiveItemSkillBonuses from its record. With 96 as the record, entry 1 reads (96 >> 5) & 31
// = 3 and its skill goes down by a step less 3. The nothing-given mark must be tested first, as it
// is no set of shortfalls.
void TakeBackItemSkillBonuses(const CItemStatistic& item, int32_t given)
{
    if (!item.prototype || given == CCharacterStatistics::kSkillBonusNothingGiven)
        return;
    int32_t entry = 0;
    for (const auto& bonus : item.prototype->skillBonuses) {
        const int32_t shortfall = entry < CCharacterStatistics::kSkillBonusRecordedEntries
                                      ? (given >> (kShortfallBits * entry)) & kShortfallMask
                                      : 0;
        ++entry;
        // Capping the shortfall at one step keeps the amount from turning negative, which would
        // raise the skill instead.
        const int32_t amount = kItemSkillBonusStep - std::min(shortfall, kItemSkillBonusStep);
        if (const CSkill* skill = bonus ? EquipmentBonusSkill(*bonus) : nullptr; skill && amount > 0)
            g_SkillSet->AdjustSkillByCode(skill->code, -amount);
    }
}

// A slot that already has a record is refused, so the same item can't raise its skills twice.
// Holds are not tested here; the callers do that.
void CCharacterStatistics::GiveSkillBonuses(int32_t slot, const CItemStatistic& item)
{
    if (slot < 0 || slot >= kStatisticsSlotCount || !g_SkillSet ||
        SkillBonusGiven[size_t(slot)] != kSkillBonusNothingGiven)
        return;
    SkillBonusGiven[size_t(slot)] = GiveItemSkillBonuses(item);
}

void CCharacterStatistics::TakeBackSkillBonuses(int32_t slot, const CItemStatistic& item)
{
    if (slot < 0 || slot >= kStatisticsSlotCount)
        return;
    if (g_SkillSet)
        TakeBackItemSkillBonuses(item, SkillBonusGiven[size_t(slot)]);
    // Cleared even without a skill set, so the slot can be given bonuses again later.
    SkillBonusGiven[size_t(slot)] = kSkillBonusNothingGiven;
}

// Gives the bonuses of worn items that have no record yet and tells whether there were any. Slots
// withdrawn by SyncSkillBonuses are passed over, since their item is excluded at the moment.
bool CCharacterStatistics::GiveWornSkillBonuses()
{
    if (!g_SkillSet || SkillBonusesHeld())
        return false;
    bool gave = false;
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot)
        if (Equipment[slot] && !SkillBonusWithdrawn[slot] &&
            SkillBonusGiven[size_t(slot)] == kSkillBonusNothingGiven) {
            GiveSkillBonuses(slot, *Equipment[slot]);
            gave = true;
        }
    return gave;
}

// An empty or out-of-range slot counts as met. A shield fails beside a two-handed weapon whatever
// its minima, and an item with no shape left fails too.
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

// Acts only when a slot's exclusion changes: SkillBonusWithdrawn remembers the last state, so
// calling again with the same array neither takes nor gives twice.
void CCharacterStatistics::SyncSkillBonuses(const bool excluded[kStatisticsSlotCount])
{
    if (!g_SkillSet || SkillBonusesHeld())
        return;
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
        const CItemStatistic* item = Equipment[slot];
        // Without this an item put into the slot later would get nothing, because GiveSkillBonuses
        // refuses a slot that still has a record.
        if (!item)
            SkillBonusGiven[size_t(slot)] = kSkillBonusNothingGiven;
        if (excluded[slot] && !SkillBonusWithdrawn[slot]) {
            if (item) {
                TakeBackSkillBonuses(slot, *item);
                SkillBonusWithdrawn[slot] = 1;
            }
        } else if (!excluded[slot] && SkillBonusWithdrawn[slot]) {
            if (item)
                GiveSkillBonuses(slot, *item);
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

// Takes one point of shape with a chance of 1 in odds; odds is a divisor, so it must not be 0, and
// 1 wears on every call. The number is drawn before noWear is asked, so the random sequence moves
// on equally either way.
void CCharacterStatistics::WearItem(CItemStatistic& item, int32_t odds) const
{
    if (Rand() % odds >= 1)
        return;
    if (g_RulesHooks.noWear(Backreference))
        return;
    --item.currentShape;
    g_RulesHooks.itemWorn();
}

// Adds to the total, held at the int32 limits, and returns the level it is worth. The level is the
// whole part of the real root of L³ - L = 0.003 x total, found by Cardano's formula. A total of
// 5000 gives b = 15 and a root of about 2.6, so level 2; level 3 starts at about 8000.
int32_t CCharacterStatistics::AddExperience(int32_t amount)
{
    const int64_t sum = int64_t(Experience) + amount;
    Experience = int32_t(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
    const int32_t total = Experience;
    // Only a total of exactly 0 is level 0; 1 to 128 already count as level 1.
    if (total == 0)
        return 0;
    const double b = double(total) * 3 * 0.001;
    const double discriminant = b * b - 0.14814814814814814;
    // Below 129 the root has no real value; such totals are level 1.
    if (discriminant < 0)
        return 1;
    const double d = std::pow((b + std::sqrt(discriminant)) * 0.5, 1.0 / 3.0);
    const double level = d + 1 / (3 * d);
    // A total of -129 or less passes the discriminant test but takes the cube root of a negative
    // number, which pow answers with NaN; that becomes level 1.
    if (!std::isfinite(level) || level < 1)
        return 1;
    return level >= double(INT_MAX) ? INT_MAX : int32_t(level);
}
