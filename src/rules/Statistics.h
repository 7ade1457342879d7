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
