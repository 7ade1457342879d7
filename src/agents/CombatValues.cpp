// The four combat values of a hero that the status plate shows, from its
// character statistics and equipment, with the terms of the monster
// derivation for the hero's level.
#include "agents/Agent.h"
#include "agents/MonsterStatistics.h"
#include "objects/ItemStatistic.h"
#include "rules/Statistics.h"

#include <algorithm>

namespace {

float D(int n)
{
    return g_DifficultyValues[n - 1];
}

float Clamp(float chance)
{
    return std::min(std::max(chance, D(4)), D(5));
}

float StrengthFactor(int32_t heroClass)
{
    switch (heroClass) {
    case kCharacterWizard:
        return 0.1f;
    case kCharacterSurvivor:
        return 0.142857f;
    default:
        return 0.2f;
    }
}

} // namespace

void CAgent::GetCombatValues(int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4) const
{
    *out1 = *out2 = *out3 = *out4 = 0;
    const auto* stats = dynamic_cast<const CCharacterStatistics*>(m_statistics.get());
    if (!stats)
        return;
    const CCharacterStatistics& v = *stats;
    const float L = float(v.Level);
    const TMonsterTerms t = ComputeMonsterTerms(v.Level, 0);
    const float R = std::max(1.0f, t.Q);
    *out1 = std::max(1, int32_t(float(v.BaseMaxHitpoints) / R));
    *out2 = int32_t(100.0f * Clamp(float(v.BaseOffense) + D(1) - t.B + float(stats->ChanceToHitBonus) + L) * 0.01f);
    *out3 = int32_t(100.0f * Clamp(D(2) + t.A - float(v.BaseDefense) - L) * 0.01f);
    // The armour of the usable worn items against their average damage. The
    // item files' dice may be anything: sums and products in 64 bits.
    int64_t armourSum = 0, minimum = 0, maximum = 0;
    for (int32_t slot = 0; slot < kStatisticsSlotCount; ++slot) {
        const CItemStatistic* item = stats->Equipment[slot];
        if (!item || !stats->MeetsRequirements(slot))
            continue;
        armourSum += item->armorClass;
        minimum += int64_t(item->diceType ? item->numDice : 0) + item->diceAdd;
        maximum += int64_t(item->numDice) * item->diceType + item->diceAdd;
    }
    const int64_t average =
        (minimum + maximum + 2 * int64_t(float(stats->Strength) * StrengthFactor(stats->CharacterClass))) / 2;
    int32_t armour = AddToStatistic(0, armourSum);
    // No armour at all counts as 1 (the value is a ratio).
    if (average < 0 || armour == 0)
        armour = 1;
    *out4 = int32_t(t.Y / float(armour));
}
