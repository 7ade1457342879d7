#include "rules/Statistics.h"

#include "core/ByteOrder.h"
#include "core/SaveStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

constexpr int kValueWords = int(sizeof(TStatisticValues) / 4);

void WriteWords(TSaveStream& stream, const int32_t* words, int count)
{
    for (int i = 0; i < count; ++i) {
        uint8_t bytes[4];
        PutLE32(bytes, words[i]);
        stream.Write(bytes, sizeof bytes);
    }
}

void ReadWords(TSaveStream& stream, int32_t* words, int count)
{
    for (int i = 0; i < count; ++i) {
        uint8_t bytes[4] = {};
        stream.Read(bytes, sizeof bytes);
        words[i] = GetLE32(bytes);
    }
}

} // namespace

void CStatistics::ResetToBase()
{
    TStatisticValues& v = values;
    v.level = v.baseLevel;
    v.experience = v.baseExperience;
    if (v.baseMaxHitPoints < v.baseHitPoints)
        v.baseMaxHitPoints = v.baseHitPoints;
    v.maxHitPoints = v.baseMaxHitPoints;
    v.hitPoints = v.baseHitPoints;
    v.maxMana = v.baseMaxMana;
    v.mana = v.baseMana;
    Recompute();
}

void CStatistics::Recompute()
{
    TStatisticValues& v = values;
    v.offense = v.baseOffense;
    v.defense = v.baseDefense;
    v.protection = v.baseProtection;
    v.sight = v.baseSight;
    v.hearing = v.baseHearing;
    for (int i = 0; i < kResistanceCount; ++i)
        v.resistance[i] = v.baseResistance[i];
}

void CStatistics::Save(TSaveStream& stream) const
{
    int32_t words[kValueWords];
    std::memcpy(words, &values, sizeof words);
    WriteWords(stream, words, kValueWords);
    WriteWords(stream, &ownerIndex, 1);
}

void CStatistics::Load(TSaveStream& stream)
{
    int32_t words[kValueWords];
    ReadWords(stream, words, kValueWords);
    std::memcpy(&values, words, sizeof words);
    ReadWords(stream, &ownerIndex, 1);
}

std::unique_ptr<CCharacterStatistics> CStatistics::ToCharacterStatistics(int32_t owner) const
{
    auto character = std::make_unique<CCharacterStatistics>();
    character->values = values;
    character->ownerIndex = owner;
    if (const auto* self = dynamic_cast<const CCharacterStatistics*>(this)) {
        *character = *self;
        character->ownerIndex = owner;
    }
    return character;
}

std::unique_ptr<CMonsterStatistics> CStatistics::ToMonsterStatistics(int32_t owner) const
{
    auto monster = std::make_unique<CMonsterStatistics>();
    monster->values = values;
    monster->ownerIndex = owner;
    return monster;
}

int64_t ExperienceForLevel(int32_t level)
{
    const int64_t l = level;
    return (l * l * l - l) * 1000 / 3;
}

int32_t CCharacterStatistics::AddExperience(int32_t amount)
{
    const int64_t total = int64_t(values.experience) + amount;
    values.experience = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    values.baseExperience = values.experience;
    // The level cap keeps the cube within 64 bits.
    while (values.level < 10000 && values.experience >= ExperienceForLevel(values.level + 1))
        ++values.level;
    values.baseLevel = values.level;
    return values.level;
}

void CCharacterStatistics::ResetToBase()
{
    strength = baseStrength;
    dexterity = baseDexterity;
    intelligence = baseIntelligence;
    stamina = baseStamina;
    maxStamina = baseMaxStamina;
    CStatistics::ResetToBase();
}

void CCharacterStatistics::Save(TSaveStream& stream) const
{
    CStatistics::Save(stream);
    const int32_t extra[] = {strength,      baseStrength, dexterity,      baseDexterity, intelligence,
                             baseIntelligence, stamina,    maxStamina,     baseStamina,   baseMaxStamina,
                             heroClass,     offenseBonus};
    WriteWords(stream, extra, int(std::size(extra)));
}

void CCharacterStatistics::Load(TSaveStream& stream)
{
    CStatistics::Load(stream);
    int32_t* fields[] = {&strength,      &baseStrength, &dexterity,    &baseDexterity,
                         &intelligence,  &baseIntelligence, &stamina,  &maxStamina,
                         &baseStamina,   &baseMaxStamina, &heroClass, &offenseBonus};
    for (int32_t* field : fields)
        ReadWords(stream, field, 1);
}
