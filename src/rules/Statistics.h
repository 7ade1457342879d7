// The statistics of an agent as far as the agents reach them: monster
// statistics for ordinary agents, character statistics for party members.
// Every value has a base form that the class and the rules write and a
// current form that the recompute derives from it.
#pragma once

#include <cstdint>
#include <memory>

class TSaveStream;

enum EResistance : int32_t {
    kResistLightning = 0,
    kResistFire = 1,
    kResistPoison = 2,
    kResistSpirit = 3,
    kResistanceCount = 4,
};

// The values both kinds share: 31 values and the three monster values
// behind them, in this order.
struct TStatisticValues {
    int32_t level = 0, baseLevel = 0;
    int32_t experience = 0, baseExperience = 0;
    int32_t hitPoints = 0, maxHitPoints = 0, baseHitPoints = 0, baseMaxHitPoints = 0;
    int32_t mana = 0, maxMana = 0, baseMana = 0, baseMaxMana = 0;
    int32_t offense = 0, baseOffense = 0;
    int32_t defense = 0, baseDefense = 0;
    int32_t protection = 0, baseProtection = 0;
    int32_t sight = 0, baseSight = 0;
    int32_t hearing = 0, baseHearing = 0;
    int32_t resistance[kResistanceCount] = {};
    int32_t baseResistance[kResistanceCount] = {};
    int32_t experienceValue = 0;
    // Monster values: armour, the internal gain and the "Gain" percentage.
    int32_t armour = 0, internalGain = 0, gain = 0;
};
static_assert(sizeof(TStatisticValues) == 34 * 4);

class CCharacterStatistics;
class CMonsterStatistics;

class CStatistics {
public:
    virtual ~CStatistics() = default;

    // Current values from the base values.
    virtual void ResetToBase();
    // Current values from base values and boosts (no boosts are kept yet).
    virtual void Recompute();
    // Counts the timed boosts down once per tick.
    virtual void Tick() {}
    virtual void Save(TSaveStream& stream) const;
    virtual void Load(TSaveStream& stream);
    virtual bool IsCharacter() const = 0;

    // New character statistics with these values, owned by `owner`.
    std::unique_ptr<CCharacterStatistics> ToCharacterStatistics(int32_t owner) const;
    // Party membership: new monster statistics with these values (leaving
    // the party), owned by `owner`.
    std::unique_ptr<CMonsterStatistics> ToMonsterStatistics(int32_t owner) const;

    // Hit rules (this statistics attack the victim's): non-zero when the hit
    // landed, the victim's hit points having fallen by what got through.
    // Melee: lands when offense + a roll of 0..19 reaches the victim's
    // defense; the amount less the victim's protection (a monster's armour)
    // gets through. The alternative rule (shots) always lands and halves
    // the protection. The effect rule hands the amount and its damage kinds
    // to the victim's `TakeDamage`.
    virtual int32_t MeleeHit(CStatistics& victim, int32_t amount);
    virtual int32_t AlternativeHit(CStatistics& victim, int32_t amount);
    virtual int32_t EffectHit(CStatistics& victim, int32_t amount, int32_t kinds);
    // Damage of kinds (bit n: resistance n) cut by the highest of their
    // resistances (in percent); non-zero when any hit point was lost.
    virtual int32_t TakeDamage(int32_t amount, int32_t kinds);

    TStatisticValues values;
    // The agent index of the owner.
    int32_t ownerIndex = -1;
};

class CMonsterStatistics : public CStatistics {
public:
    bool IsCharacter() const override { return false; }
};

enum EHeroClass : int32_t {
    kHeroWarrior = 0,
    kHeroWizard = 1,
    kHeroSurvivor = 2,
};

class CCharacterStatistics : public CStatistics {
public:
    void ResetToBase() override;
    void Save(TSaveStream& stream) const override;
    void Load(TSaveStream& stream) override;
    bool IsCharacter() const override { return true; }

    int32_t strength = 0, baseStrength = 0;
    int32_t dexterity = 0, baseDexterity = 0;
    int32_t intelligence = 0, baseIntelligence = 0;
    int32_t stamina = 0, maxStamina = 0, baseStamina = 0, baseMaxStamina = 0;
    int32_t heroClass = kHeroWarrior;
    int32_t offenseBonus = 0;

    // Experience: adds the amount and raises the level while the threshold
    // of the next level is passed; the new level.
    int32_t AddExperience(int32_t amount);
};

// Experience a character needs for `level`: ((L³ - L) × 1000) / 3.
int64_t ExperienceForLevel(int32_t level);
