// The hit rules of the statistics.
#include "core/RandomTable.h"
#include "rules/Statistics.h"

#include <algorithm>

namespace {

int32_t StatisticsHitsProtection(const CStatistics& victim)
{
    return victim.IsCharacter() ? victim.values.protection : victim.values.armour;
}

int32_t StatisticsHitsApply(CStatistics& victim, int32_t amount)
{
    victim.values.hitPoints -= std::max(amount, 0);
    return 1;
}

} // namespace

int32_t CStatistics::MeleeHit(CStatistics& victim, int32_t amount)
{
    if (values.offense + Rand() % 20 < victim.values.defense)
        return 0;
    return StatisticsHitsApply(victim, amount - StatisticsHitsProtection(victim));
}

int32_t CStatistics::AlternativeHit(CStatistics& victim, int32_t amount)
{
    return StatisticsHitsApply(victim, amount - StatisticsHitsProtection(victim) / 2);
}

int32_t CStatistics::EffectHit(CStatistics& victim, int32_t amount, int32_t kinds)
{
    return victim.TakeDamage(amount, kinds);
}

int32_t CStatistics::TakeDamage(int32_t amount, int32_t kinds)
{
    int32_t resistance = 0;
    for (int32_t n = 0; n < kResistanceCount; ++n)
        if (kinds & (1 << n))
            resistance = std::max(resistance, values.resistance[n]);
    const int32_t lost = amount * (100 - std::clamp(resistance, 0, 100)) / 100;
    if (lost <= 0)
        return 0;
    values.hitPoints -= lost;
    return 1;
}
