/*
 * Keeps timed and permanent changes to statistics as records stamped with the pulse count, and
 * adds the running ones to the statistics on request. Expired records stay in the list: applying
 * skips them and AddBoost reuses their slots. Ids come from one counter shared by all statistics
 * objects, which is saved and loaded separately.
 */
#include "rules/Boost.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "core/TimeOfDay.h"
#include "rules/Statistics.h"

int32_t g_BoostCounter = 0;

uint32_t BoostNow()
{
    return g_TimeOfDay ? uint32_t(g_TimeOfDay->m_pulseCount) : 0u;
}

bool CStatistics::BoostExpired(const CBoost& boost, uint32_t now) const
{
    // The unsigned difference stays right when the pulse count wraps. The last pulse is included:
    // a duration of 100 started at 1000 still runs at 1100 and has expired at 1101.
    return boost.duration != kBoostPermanent && now - boost.start > uint32_t(boost.duration);
}

int32_t CStatistics::AddBoost(int32_t type, int32_t value, int32_t duration, int32_t* id)
{
    const uint32_t now = BoostNow();
    CBoost* record = nullptr;
    for (int32_t i = 0; i < BoostlistSize && !record; ++i)
        if (BoostExpired(m_boosts[size_t(i)], now))
            record = &m_boosts[size_t(i)];
    if (!record) {
        if (BoostlistSize >= BoostCapacity())
            m_boosts.resize(m_boosts.size() + kBoostGrowth);
        record = &m_boosts[size_t(BoostlistSize++)];
    }
    *record = {type, value, duration, now, g_BoostCounter};
    if (id)
        *id = g_BoostCounter;
    // The result is one more than the id stored in the record; ChangeBoost needs the value written
    // through id.
    return ++g_BoostCounter;
}

void CStatistics::ChangeBoost(int32_t type, int32_t value, int32_t duration, int32_t id)
{
    for (int32_t i = 0; i < BoostlistSize; ++i) {
        CBoost& boost = m_boosts[size_t(i)];
        if (boost.id == id) {
            // The duration restarts from now, so an expired record whose slot was not yet reused
            // becomes active again.
            boost = {type, value, duration, BoostNow(), id};
            return;
        }
    }
    Warning("Can't find back boost with ID %d", id);
}

void CStatistics::ApplyBoostRange(int32_t first, int32_t last)
{
    // Indexed directly by boost type, so the order must match the type constants. Values are added
    // to the current statistics; a second pass without resetting them would add the boosts twice.
    int32_t* const targets[] = {&MaxHitpoints,          &MaxMana,           &Offense,          &Defense,
                                &Sight,                 &Hearing,           &ResistanceToLightning,
                                &ResistanceToPoison,    &ResistanceToFire,  &ResistanceToSpirit};
    auto* character = IsCharacter() ? static_cast<CCharacterStatistics*>(this) : nullptr;
    const uint32_t now = BoostNow();
    for (int32_t i = 0; i < BoostlistSize; ++i) {
        const CBoost& boost = m_boosts[size_t(i)];
        if (boost.type < first || boost.type > last || BoostExpired(boost, now))
            continue;
        if (boost.type <= kBoostResistanceToSpirit) {
            *targets[boost.type] = AddToStatistic(*targets[boost.type], boost.value);
            continue;
        }
        if (!character)
            continue;
        int32_t* const attributes[] = {&character->Strength, &character->Dexterity, &character->Intelligence,
                                       &character->MaxStamina, &character->Armor, &character->Damage};
        int32_t& attribute = *attributes[boost.type - kBoostStrength];
        attribute = AddToStatistic(attribute, boost.value);
    }
}

void CStatistics::ApplyBoosts()
{
    ApplyBoostRange(kBoostMaxHitpoints, kBoostResistanceToSpirit);
}

void CCharacterStatistics::ApplyAttributeBoosts()
{
    ApplyBoostRange(kBoostStrength, kBoostMaxStamina);
}

void CCharacterStatistics::ApplyBoosts()
{
    // Strength to MaxStamina are left out here and need ApplyAttributeBoosts.
    ApplyBoostRange(kBoostMaxHitpoints, kBoostResistanceToSpirit);
    ApplyBoostRange(kBoostArmor, kBoostDamage);
}

void CStatistics::SaveBoostCounter(TSaveStream& stream)
{
    uint8_t bytes[4];
    PutLE32(bytes, g_BoostCounter);
    stream.Write(bytes, sizeof bytes);
}

void CStatistics::LoadBoostCounter(TSaveStream& stream)
{
    stream.RequireBytes(4, "the boost counter");
    uint8_t bytes[4] = {};
    stream.Read(bytes, sizeof bytes);
    // Restoring the counter keeps new ids from repeating those given out before the save.
    g_BoostCounter = GetLE32(bytes);
}
