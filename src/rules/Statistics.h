// The statistics of an agent: monster statistics outside the party,
// character statistics for party members. Every value exists twice: the
// current value, which `Recompute` derives and the rules read, and the base
// value, the agent's own without equipment or boosts.
#pragma once

#include "rules/Boost.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CItemStatistic;
class TSaveStream;

// Damage type bits of the effect rules and `TakeDamage`.
enum : int32_t {
    kDamageLightning = 1,
    kDamageFire = 2,
    kDamagePoison = 4,
    kDamageSpirit = 8,
};

constexpr int kStatisticsSlotCount = 11;
// Equipment slots with a role of their own.
constexpr int kStatisticsWeaponSlot = 3;
constexpr int kStatisticsShieldSlot = 4;

// Saved record sizes: the shared part, a monster's, a character's.
constexpr int kStatisticsRecordBytes = 124;
constexpr int kMonsterStatisticsRecordBytes = 136;
constexpr int kCharacterStatisticsRecordBytes = 280;

class CCharacterStatistics;
class CMonsterStatistics;

// Dice rolled for one item at most: the count comes from the item files.
constexpr int32_t kMaxDiceRolls = 1000;

// A statistic with a change added, held within the int32 range: the values
// come from saves and item files and may be anything.
inline int32_t AddToStatistic(int32_t value, int64_t change)
{
    const int64_t sum = int64_t(value) + change;
    return int32_t(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
}

class CStatistics {
public:
    CStatistics() = default;
    CStatistics(const CStatistics&) = default;
    CStatistics& operator=(const CStatistics&) = default;
    virtual ~CStatistics() = default;

    virtual void Reset() = 0;
    virtual void Recompute() = 0;
    // The hit rules: the receiver is the attacker's statistics, the argument
    // the target's; 1 when the target lost hit points.
    virtual int32_t MeleeHitCharacter(CStatistics& target, int32_t damage) = 0;
    virtual int32_t MeleeHitMonster(CStatistics& target, int32_t damage) = 0;
    virtual int32_t EffectHitCharacter(CStatistics& target, int32_t typeBits, int32_t amount);
    virtual int32_t EffectHitMonster(CStatistics& target, int32_t typeBits, int32_t amount);
    virtual int32_t RangedHitCharacter(CStatistics& target, int32_t damage) = 0;
    virtual int32_t RangedHitMonster(CStatistics& target, int32_t damage) = 0;
    // Effect damage on these statistics themselves, without a shield.
    virtual int32_t TakeDamage(int32_t amount, int32_t typeBits);
    virtual void ApplyAttributeBoosts() {}
    virtual void ApplyBoosts();
    virtual void Save(TSaveStream& stream) const;
    virtual void Load(TSaveStream& stream);
    virtual void Dump(FILE* file) const;
    virtual bool IsCharacter() const = 0;

    // Conversion on joining or leaving the party; the boosts move along.
    std::unique_ptr<CCharacterStatistics> ToCharacterStatistics();
    std::unique_ptr<CMonsterStatistics> ToMonsterStatistics();

    // Boosts: a new one starting now; writes its id through `id` when given
    // and returns the counter's new value.
    int32_t AddBoost(int32_t type, int32_t value, int32_t duration, int32_t* id);
    // Rewrites the boost with that id and restarts its time; a warning and
    // nothing changed when no record has the id.
    void ChangeBoost(int32_t type, int32_t value, int32_t duration, int32_t id);
    bool BoostExpired(const CBoost& boost, uint32_t now) const;
    int32_t BoostCapacity() const { return int32_t(m_boosts.size()); }
    const CBoost* Boosts() const { return m_boosts.data(); }
    static void SaveBoostCounter(TSaveStream& stream);
    static void LoadBoostCounter(TSaveStream& stream);

    // The damage-type cut of the effect rules: the amount less each set
    // bit's resistance in turn, truncated.
    int32_t ResistedDamage(int32_t amount, int32_t typeBits) const;

    // Current block.
    int32_t Hp = 0;
    int32_t Mana = 0;
    int32_t MaxHitpoints = 0;
    int32_t MaxMana = 0;
    int32_t Offense = 0;
    int32_t Defense = 0;
    int32_t Level = 0;
    int32_t Sight = 0;
    int32_t Hearing = 0;
    int32_t ResistanceToLightning = 0;
    int32_t ResistanceToPoison = 0;
    int32_t ResistanceToFire = 0;
    int32_t ResistanceToSpirit = 0;
    // Base block (hit points and mana in this order).
    int32_t BaseHp = 0;
    int32_t BaseMaxHitpoints = 0;
    int32_t BaseMana = 0;
    int32_t BaseMaxMana = 0;
    int32_t BaseOffense = 0;
    int32_t BaseDefense = 0;
    int32_t BaseLevel = 0;
    int32_t BaseSight = 0;
    int32_t BaseHearing = 0;
    int32_t BaseResistanceToLightning = 0;
    int32_t BaseResistanceToPoison = 0;
    int32_t BaseResistanceToFire = 0;
    int32_t BaseResistanceToSpirit = 0;
    int32_t ChanceToHitBonus = 0;
    // Index of the owning agent; -1 until the agent sets it.
    int32_t Backreference = -1;
    // Records in use, expired ones included.
    int32_t BoostlistSize = 0;

protected:
    // The shared part of the record and the boosts behind the kind's part.
    void SaveShared(TSaveStream& stream) const;
    void LoadShared(TSaveStream& stream);
    void SaveBoostRecords(TSaveStream& stream) const;
    void LoadBoostRecords(TSaveStream& stream, int32_t capacity);
    void DumpShared(FILE* file) const;
    // Adds each active boost of the types [first, last] to its statistic.
    void ApplyBoostRange(int32_t first, int32_t last);
    // Recompute both, then the hit roll of a chance in percent: false on a
    // miss; the chance goes to `p`.
    bool HitRoll(float chance, float& p) const;
    // The shield of that spell type on the target takes the damage: true
    // when it held; otherwise the damage becomes what passed it.
    static bool ShieldHolds(CStatistics& target, const CStatistics& attacker, int32_t type, int32_t& damage);
    static int32_t EffectRule(CStatistics& attacker, CStatistics& target, int32_t typeBits, int32_t amount);

    // Sized to the capacity; records past BoostlistSize are unused.
    std::vector<CBoost> m_boosts;
    // The capacity as read from a record, until the records follow.
    int32_t m_loadedCapacity = 0;
};

class CMonsterStatistics : public CStatistics {
public:
    void Reset() override;
    void Recompute() override;
    int32_t MeleeHitCharacter(CStatistics& target, int32_t damage) override;
    int32_t MeleeHitMonster(CStatistics& target, int32_t damage) override;
    int32_t RangedHitCharacter(CStatistics& target, int32_t damage) override;
    int32_t RangedHitMonster(CStatistics& target, int32_t damage) override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void Dump(FILE* file) const override;
    bool IsCharacter() const override { return false; }
    // The values of another monster's statistics; the boosts and the owner
    // stay.
    void AssignValues(const CMonsterStatistics& from);

    // Experience given to the killer.
    int32_t Gain = 0;
    int32_t Armor = 0;
    // The monster's own gain; `Reset` copies it into `Gain`.
    int32_t InternalGain = 0;

private:
    int32_t MonsterHitMonster(CStatistics& target, int32_t damage);
};

enum : int32_t {
    kCharacterWarrior = 0,
    kCharacterWizard = 1,
    kCharacterSurvivor = 2,
};

// The factors of a character class.
struct TCharacterClassFactors {
    float hitpoints;
    float mana;
    float offense;
    float defense;
    float damage;
};
// The factors of a class; a class outside 0..2 takes the Warrior's.
const TCharacterClassFactors& CharacterClassFactors(int32_t characterClass);

class CCharacterStatistics : public CStatistics {
public:
    void Reset() override;
    void Recompute() override;
    int32_t MeleeHitCharacter(CStatistics&, int32_t) override { return 0; }
    int32_t MeleeHitMonster(CStatistics& target, int32_t damage) override;
    int32_t RangedHitCharacter(CStatistics&, int32_t) override { return 0; }
    int32_t RangedHitMonster(CStatistics& target, int32_t damage) override;
    void ApplyAttributeBoosts() override;
    void ApplyBoosts() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    void Dump(FILE* file) const override;
    bool IsCharacter() const override { return true; }

    // 1 when the item in the slot counts (an empty slot does): its minima
    // with maximum stamina, durability left, and no shield beside a
    // two-handed weapon.
    int32_t MeetsRequirements(int32_t slot) const;
    // The item's strength, intelligence, dexterity and stamina minima
    // against the current values, stamina as maximum stamina: the check of
    // `MeetsRequirements` and of whether an agent may use an item.
    bool MeetsMinimaWithMaxStamina(const CItemStatistic& item) const;
    // The same minima with the stamina left now: the check of putting an
    // item on.
    bool MeetsMinimaWithCurrentStamina(const CItemStatistic& item) const;
    // 1 when the item in the slot carries a charm naming the spell type.
    int32_t ItemHasSpellCharm(int32_t slot, int32_t spellType) const;
    // Adds to the experience; the level the new total reaches.
    int32_t AddExperience(int32_t amount);
    // The weapon damage of a party member's attack.
    void ComputeMeleeDamage(int32_t& damage);
    // The armour of the equipment piece a blow lands on.
    void ComputeArmorAbsorption(int32_t& armour);
    // The hero's weapon skill for the kind of weapon in hand (CombatSkills.cpp).
    void ApplyWeaponSkillDamage(int32_t& damage);
    // The item put into the slot gives its skill bonuses, once; nothing
    // without a skill set (the worn items give them when it comes).
    void GiveSkillBonuses(int32_t slot, const CItemStatistic& item);
    // The item leaving the slot takes back exactly what it gave.
    void TakeBackSkillBonuses(int32_t slot, const CItemStatistic& item);
    // Every worn item not withdrawn that has given nothing yet gives now;
    // whether one did.
    bool GiveWornSkillBonuses();

    static constexpr int32_t kSkillBonusNothingGiven = INT32_MIN;
    static constexpr int32_t kSkillBonusRecordedEntries = 6;
    static constexpr std::array<int32_t, kStatisticsSlotCount> NothingGivenRecords()
    {
        std::array<int32_t, kStatisticsSlotCount> records{};
        records.fill(kSkillBonusNothingGiven);
        return records;
    }

    int32_t Strength = 0;
    int32_t Dexterity = 0;
    int32_t Intelligence = 0;
    int32_t Stamina = 0;
    int32_t MaxStamina = 0;
    int32_t Experience = 0;
    int32_t Armor = 0;
    int32_t Damage = 0;
    int32_t CharacterClass = kCharacterWarrior;
    int32_t BaseStrength = 0;
    int32_t BaseDexterity = 0;
    int32_t BaseIntelligence = 0;
    int32_t BaseStamina = 0;
    int32_t BaseMaxStamina = 0;
    int32_t BaseExperience = 0;
    int32_t BaseArmor = 0;
    int32_t BaseDamage = 0;
    int32_t SkillBonusWithdrawn[kStatisticsSlotCount] = {};
    // What the item in each slot has given the party's skill set:
    // kSkillBonusNothingGiven, or for each of the item's first
    // kSkillBonusRecordedEntries bonus entries, in bits 5i to 5i + 4, the
    // levels it fell short of a full step (a skill at its top takes less).
    // 0, as in saves older than the record, is every entry in full.
    std::array<int32_t, kStatisticsSlotCount> SkillBonusGiven = NothingGivenRecords();
    // The live statistics of the equipped items; not owned.
    CItemStatistic* Equipment[kStatisticsSlotCount] = {};

private:
    bool TwoHandedWeapon() const;
    // Whether the agent is a party member that takes part in fights.
    bool OwnerFights() const;
    bool OwnerIsHero() const;
    // One wear draw of 1 in `odds` on the item.
    void WearItem(CItemStatistic& item, int32_t odds) const;
    void AddDiceDamage(const CItemStatistic& item, int32_t& damage) const;
    void SyncSkillBonuses(const bool excluded[kStatisticsSlotCount]);
    void CastCharms(const CItemStatistic& item, int32_t kind, int32_t trigger, int32_t caster, int32_t target,
                    bool bothLists = true) const;
    void CastProtectingCharms(int32_t attacker) const;
    int32_t MonsterHitCharacter(CStatistics& attacker, int32_t damage);
    int32_t MonsterShotCharacter(CStatistics& attacker, int32_t damage);
    friend class CMonsterStatistics;
};

// Experience a character needs for `level`: ((L³ - L) × 1000) / 3.
int64_t ExperienceForLevel(int32_t level);

// One skill step an item's skill bonus is worth.
constexpr int32_t kItemSkillBonusStep = 20;
// Gives every skill bonus of the item to the party's skill set, one step
// each, and answers the record of what they changed (see `SkillBonusGiven`).
int32_t GiveItemSkillBonuses(const CItemStatistic& item);
// Takes back from the party's skill set what the record says the item gave.
void TakeBackItemSkillBonuses(const CItemStatistic& item, int32_t given);

// While one is alive, recomputes leave the party's skill set and the
// withdrawn flags alone: a load reads the agents before the skills they were
// saved with, and a check of a save reads agents into scratch managers.
class CSkillBonusHold {
public:
    CSkillBonusHold();
    ~CSkillBonusHold();
    CSkillBonusHold(const CSkillBonusHold&) = delete;
    CSkillBonusHold& operator=(const CSkillBonusHold&) = delete;
};
bool SkillBonusesHeld();
