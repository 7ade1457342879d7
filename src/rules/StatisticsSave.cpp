// The saved record of the statistics and their text dump.
#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "objects/ItemStatistic.h"
#include "rules/Statistics.h"

#include <cstdio>

namespace {

// A sane bound on boost records of one agent read from a file.
constexpr int32_t kMaxLoadedBoosts = 1 << 16;

// Takes pointers to the fields so that saving and loading can share one field list. Each word goes
// out in little-endian order whatever the machine.
void PutWords(TSaveStream& stream, const int32_t* const* words, int count)
{
    for (int i = 0; i < count; ++i) {
        uint8_t bytes[4];
        PutLE32(bytes, *words[i]);
        stream.Write(bytes, sizeof bytes);
    }
}

void GetWords(TSaveStream& stream, int32_t* const* words, int count)
{
    for (int i = 0; i < count; ++i) {
        // Zeroed first, so bytes the read leaves untouched count as 0 instead of stray stack
        // contents.
        uint8_t bytes[4] = {};
        stream.Read(bytes, sizeof bytes);
        *words[i] = GetLE32(bytes);
    }
}

void PutWord(TSaveStream& stream, int32_t value)
{
    const int32_t* words[] = {&value};
    PutWords(stream, words, 1);
}

// Also serves to step over a word whose value is not wanted.
int32_t GetWord(TSaveStream& stream)
{
    int32_t value = 0;
    int32_t* words[] = {&value};
    GetWords(stream, words, 1);
    return value;
}

} // namespace

// The order of this list is the file format, used by both SaveShared and LoadShared. Moving,
// adding or removing a field makes existing records read into the wrong fields.
#define KEL_SHARED_FIELDS(s)                                                                                    \
    &s.Hp, &s.Mana, &s.MaxHitpoints, &s.MaxMana, &s.Offense, &s.Defense, &s.Level, &s.Sight, &s.Hearing,      \
        &s.ResistanceToLightning, &s.ResistanceToPoison, &s.ResistanceToFire, &s.ResistanceToSpirit, &s.BaseHp,  \
        &s.BaseMaxHitpoints, &s.BaseMana, &s.BaseMaxMana, &s.BaseOffense, &s.BaseDefense, &s.BaseLevel,         \
        &s.BaseSight, &s.BaseHearing, &s.BaseResistanceToLightning, &s.BaseResistanceToPoison,                    \
        &s.BaseResistanceToFire, &s.BaseResistanceToSpirit, &s.ChanceToHitBonus, &s.Backreference

void CStatistics::SaveShared(TSaveStream& stream) const
{
    const int32_t* words[] = {KEL_SHARED_FIELDS((*this))};
    // 28 fields of 4 bytes; the three words written after them bring the shared part to the 124
    // bytes of kStatisticsRecordBytes.
    static_assert(sizeof words / sizeof *words * 4 == 112);
    PutWords(stream, words, int(sizeof words / sizeof *words));
    // The array pointer's word means nothing in the file.
    PutWord(stream, 0);
    PutWord(stream, BoostlistSize);
    // The capacity, not just the number in use, is stored because SaveBoostRecords writes unused
    // records too.
    PutWord(stream, BoostCapacity());
}

void CStatistics::LoadShared(TSaveStream& stream)
{
    // Asked for up front, before any field is overwritten.
    stream.RequireBytes(kStatisticsRecordBytes, "statistics");
    int32_t* words[] = {KEL_SHARED_FIELDS((*this))};
    GetWords(stream, words, int(sizeof words / sizeof *words));
    // Skips the placeholder word; without this read, the two counts after it would be taken from
    // the wrong place.
    GetWord(stream);
    BoostlistSize = GetWord(stream);
    // Held in a member because a monster's or character's own fields lie between this word and the
    // records it counts.
    m_loadedCapacity = GetWord(stream);
}

#undef KEL_SHARED_FIELDS

void CStatistics::SaveBoostRecords(TSaveStream& stream) const
{
    // Writes records past BoostlistSize as well, so that their number matches the saved capacity.
    for (const CBoost& boost : m_boosts) {
        // The start time is unsigned while PutWords takes signed words, so a signed copy carries
        // the same 32 bits.
        const int32_t start = int32_t(boost.start);
        const int32_t* words[] = {&boost.type, &boost.value, &boost.duration, &start, &boost.id};
        static_assert(sizeof words / sizeof *words * 4 == kBoostRecordBytes);
        PutWords(stream, words, 5);
    }
}

void CStatistics::LoadBoostRecords(TSaveStream& stream, int32_t capacity)
{
    m_boosts.clear();
    // Tested before the resize, where a negative capacity would turn into a huge unsigned size.
    // Accepted capacities are 0 to 65536.
    if (capacity < 0 || capacity > kMaxLoadedBoosts)
        stream.RequireBytes(-1, "boost records");
    // The product is taken in 64 bits, and the bytes must be there before memory is set aside for
    // the records.
    stream.RequireBytes(int64_t(capacity) * kBoostRecordBytes, "boost records");
    m_boosts.resize(size_t(capacity));
    for (CBoost& boost : m_boosts) {
        int32_t start = 0;
        int32_t* words[] = {&boost.type, &boost.value, &boost.duration, &start, &boost.id};
        GetWords(stream, words, 5);
        // Undoes the conversion made on saving, so start times above INT32_MAX survive the round
        // trip.
        boost.start = uint32_t(start);
    }
    // The records in use never pass the records there are.
    if (BoostlistSize < 0)
        BoostlistSize = 0;
    // A record claiming 7 in use with a capacity of 5 is cut to 5, which keeps indexes below
    // BoostlistSize inside m_boosts.
    if (BoostlistSize > capacity)
        BoostlistSize = capacity;
}

void CStatistics::Save(TSaveStream& stream) const
{
    SaveShared(stream);
    SaveBoostRecords(stream);
}

void CStatistics::Load(TSaveStream& stream)
{
    // Must come first: it sets the capacity that the next call reads the records by.
    LoadShared(stream);
    LoadBoostRecords(stream, m_loadedCapacity);
}

void CMonsterStatistics::Save(TSaveStream& stream) const
{
    // The monster's three words stand between the shared part and the boosts: 124 + 12 gives the
    // 136 bytes that Load asks for. Load has to read the parts in this same order.
    SaveShared(stream);
    const int32_t* words[] = {&Gain, &Armor, &InternalGain};
    PutWords(stream, words, 3);
    SaveBoostRecords(stream);
}

void CMonsterStatistics::Load(TSaveStream& stream)
{
    // Covers the whole fixed part, so a record too short for the monster's words is noticed before
    // the shared fields change. The boosts are checked separately, once their capacity is known.
    stream.RequireBytes(kMonsterStatisticsRecordBytes, "monster statistics");
    LoadShared(stream);
    int32_t* words[] = {&Gain, &Armor, &InternalGain};
    GetWords(stream, words, 3);
    LoadBoostRecords(stream, m_loadedCapacity);
}

// Like the shared list, this order is the file format for both directions. It needs members of the
// same names in scope, so it works only inside CCharacterStatistics.
#define KEL_CHARACTER_FIELDS                                                                                    \
    &Strength, &Dexterity, &Intelligence, &Stamina, &MaxStamina, &Experience, &Armor, &Damage, &CharacterClass, \
        &BaseStrength, &BaseDexterity, &BaseIntelligence, &BaseStamina, &BaseMaxStamina, &BaseExperience,       \
        &BaseArmor, &BaseDamage

void CCharacterStatistics::Save(TSaveStream& stream) const
{
    SaveShared(stream);
    const int32_t* words[] = {KEL_CHARACTER_FIELDS};
    // 124 shared bytes, 17 fields of 4 and two words for each of the 11 slots: 124 + 68 + 88 =
    // 280. A new field fails to compile here until the record size is changed with it.
    static_assert(kStatisticsRecordBytes + sizeof words / sizeof *words * 4 + kStatisticsSlotCount * 8 ==
                  kCharacterStatisticsRecordBytes);
    PutWords(stream, words, int(sizeof words / sizeof *words));
    for (int32_t flag : SkillBonusWithdrawn)
        PutWord(stream, flag);
    // The equipment pointers' words, written 0 before, hold what each item gave.
    for (int32_t given : SkillBonusGiven)
        PutWord(stream, given);
    SaveBoostRecords(stream);
}

void CCharacterStatistics::Load(TSaveStream& stream)
{
    stream.RequireBytes(kCharacterStatisticsRecordBytes, "character statistics");
    LoadShared(stream);
    int32_t* words[] = {KEL_CHARACTER_FIELDS};
    GetWords(stream, words, int(sizeof words / sizeof *words));
    // All the flags come before the given records in the file, and the loop below needs them to
    // judge each record.
    for (int32_t& flag : SkillBonusWithdrawn)
        flag = GetWord(stream);
    // Six entries of 5 bits fill bits 0 to 29, so the mask is 2^30 - 1 and still fits a signed
    // 32-bit value.
    constexpr int32_t kRecordBits = (1 << (5 * kSkillBonusRecordedEntries)) - 1;
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
        // The marker for nothing given is INT32_MIN, so it comes back through the negative test. A
        // value of 3 means the first bonus entry fell 3 levels short and the others were given in
        // full.
        const int32_t given = GetWord(stream);
        // A withdrawn item has nothing given; stray high bits are no record.
        SkillBonusGiven[size_t(slot)] =
            given < 0 || SkillBonusWithdrawn[slot] ? kSkillBonusNothingGiven : given & kRecordBits;
    }
    LoadBoostRecords(stream, m_loadedCapacity);
    // The file holds no item pointers, so old ones must not outlive the load. The items are not
    // owned and are not deleted; the slots stay empty until they are set again.
    for (CItemStatistic*& item : Equipment)
        item = nullptr;
}

#undef KEL_CHARACTER_FIELDS

void CStatistics::DumpShared(FILE* file) const
{
    static const char* const kNames[] = {"Hp",      "Mana",    "MaxHitpoints", "MaxMana",
                                         "Offense", "Defense", "Level",        "Sight",
                                         "Hearing", "ResistanceToLightning",   "ResistanceToPoison",
                                         "ResistanceToFire",   "ResistanceToSpirit"};
    const int32_t current[] = {Hp,    Mana,    MaxHitpoints,          MaxMana,            Offense,
                               Defense, Level, Sight,                 Hearing,            ResistanceToLightning,
                               ResistanceToPoison, ResistanceToFire,  ResistanceToSpirit};
    // Listed in the order of the names above, with mana second, which differs from the declaration
    // order of the base fields. The three arrays must stay in step, 13 entries each.
    const int32_t base[] = {BaseHp,        BaseMana,      BaseMaxHitpoints,         BaseMaxMana,
                            BaseOffense,   BaseDefense,   BaseLevel,                BaseSight,
                            BaseHearing,   BaseResistanceToLightning, BaseResistanceToPoison,
                            BaseResistanceToFire,         BaseResistanceToSpirit};
    // Both blocks print under the same names: the first set of lines is the current values, the
    // second the base values.
    for (const int32_t* block : {current, base})
        for (int i = 0; i < 13; ++i)
            std::fprintf(file, "\n%s=%d", kNames[i], block[i]);
    std::fprintf(file, "\nBackreference=%d", Backreference);
    std::fprintf(file, "\nBoostlistSize=%d", BoostlistSize);
    // BoostlistSize is a public field, so the loop also stops at the number of records that exist.
    for (int32_t i = 0; i < BoostlistSize && i < BoostCapacity(); ++i) {
        const CBoost& b = m_boosts[size_t(i)];
        std::fprintf(file, "\nDuration=%d,TimeStarted=%d,Type=%d,Value=%d", b.duration, int32_t(b.start), b.type,
                     b.value);
    }
}

void CStatistics::Dump(FILE* file) const
{
    DumpShared(file);
}

void CMonsterStatistics::Dump(FILE* file) const
{
    DumpShared(file);
    std::fprintf(file, "\nMonster statistics");
    std::fprintf(file, "\nGain=%d InternalGain=%d", Gain, InternalGain);
}

void CCharacterStatistics::Dump(FILE* file) const
{
    DumpShared(file);
    static const char* const kNames[] = {"Strength", "Dexterity",  "Intelligence", "Stamina",
                                         "MaxStamina", "Experience", "Armor",      "Damage"};
    const int32_t current[] = {Strength, Dexterity, Intelligence, Stamina, MaxStamina, Experience, Armor, Damage};
    const int32_t base[] = {BaseStrength,   BaseDexterity,  BaseIntelligence, BaseStamina,
                            BaseMaxStamina, BaseExperience, BaseArmor,        BaseDamage};
    // As in the shared dump, current values come first and base values second under the same eight
    // names.
    for (const int32_t* block : {current, base})
        for (int i = 0; i < 8; ++i)
            std::fprintf(file, "\n%s %d", kNames[i], block[i]);
    std::fprintf(file, "\nHitpoints %d", BaseHp);
    std::fprintf(file, "\nMax hitpoints %d", BaseMaxHitpoints);
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
        const CItemStatistic* item = Equipment[slot];
        // Empty slots print nothing, while an item without a prototype prints an empty name.
        if (item)
            std::fprintf(file, "\nItem %d name = %s", slot, item->prototype ? item->prototype->name.c_str() : "");
    }
}
