/*
 * Works out current statistics from base values for monsters and characters. Reset takes the base
 * values over directly, while Recompute starts from them again and then lets the boosts work on
 * the result. For a character, Recompute also adds the equipment and derives hitpoints, mana,
 * offense and defense from the attributes and the class factors. Since items can change the
 * attributes that other items require, it repeats until no worn item fails. The rest converts one
 * kind of statistics into the other and gives the experience curve.
 */
#include "rules/Statistics.h"

#include "objects/ItemStatistic.h"
#include "rules/RulesHooks.h"

TRulesHooks g_RulesHooks;

namespace {

constexpr TCharacterClassFactors kClassFactors[] = {
    {6.0f, 3.0f, 2.0f, 1.5f, 0.2f},
    {4.0f, 6.0f, 1.5f, 1.5f, 0.1f},
    {5.0f, 4.0f, 1.5f, 2.0f, 0.1428571f},
};

// Held within the int32 range before the cast.
int32_t Times(int32_t value, float factor)
{
    // The cast drops the fraction: 7 times 1.5 gives 10. The limits are compared as floats because
    // 2147483647 has no exact float, and casting a value outside int32 would be undefined.
    const float product = float(value) * factor;
    if (product >= 2147483648.0f)
        return INT32_MAX;
    if (product <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(product);
}

// The values `Recompute` restarts from their base; the rest stay.
void RestartShared(CStatistics& s)
{
    // The current hitpoints and mana are left out on purpose of this list's callers: a Recompute
    // must not heal.
    s.MaxHitpoints = s.BaseMaxHitpoints;
    s.MaxMana = s.BaseMaxMana;
    s.Offense = s.BaseOffense;
    s.Defense = s.BaseDefense;
    s.Sight = s.BaseSight;
    s.Hearing = s.BaseHearing;
    s.ResistanceToLightning = s.BaseResistanceToLightning;
    s.ResistanceToPoison = s.BaseResistanceToPoison;
    s.ResistanceToFire = s.BaseResistanceToFire;
    s.ResistanceToSpirit = s.BaseResistanceToSpirit;
}

// Offense .. ResistanceToSpirit, Level included.
void ResetNine(CStatistics& s)
{
    RestartShared(s);
    // Level restarts only here, so Recompute leaves it as it stands.
    s.Level = s.BaseLevel;
}

} // namespace

// A class outside 0 to 2 uses the first row, so the index is valid for any value.
const TCharacterClassFactors& CharacterClassFactors(int32_t characterClass)
{
    return kClassFactors[characterClass >= 0 && characterClass < 3 ? characterClass : 0];
}

// Restores hitpoints and mana as well, unlike Recompute. The boost list is not emptied here.
void CMonsterStatistics::Reset()
{
    Hp = BaseHp;
    MaxHitpoints = BaseMaxHitpoints;
    Mana = BaseMana;
    MaxMana = BaseMaxMana;
    ResetNine(*this);
    Gain = InternalGain;
}

void CMonsterStatistics::AssignValues(const CMonsterStatistics& from)
{
    // The assignment below overwrites the whole object, so the boosts, their count and the back
    // reference are set aside and put back. They belong to this object and not to the values
    // copied.
    const std::vector<CBoost> boosts = m_boosts;
    const int32_t size = BoostlistSize;
    const int32_t owner = Backreference;
    *this = from;
    m_boosts = boosts;
    BoostlistSize = size;
    Backreference = owner;
}

void CMonsterStatistics::Recompute()
{
    // The restart has to come first, since it overwrites the values the boosts work on.
    RestartShared(*this);
    ApplyAttributeBoosts();
    ApplyBoosts();
}

void CCharacterStatistics::Reset()
{
    const TCharacterClassFactors& f = CharacterClassFactors(CharacterClass);
    ResetNine(*this);
    Stamina = BaseStamina;
    MaxStamina = BaseMaxStamina;
    Strength = BaseStrength;
    Dexterity = BaseDexterity;
    Intelligence = BaseIntelligence;
    Experience = BaseExperience;
    Armor = BaseArmor;
    Damage = BaseDamage;
    // Replaces the maximum ResetNine has just set. The character ends with full hitpoints and
    // mana, and the derived figures become the new BaseHp and BaseMana too.
    MaxHitpoints = Times(BaseMaxStamina, f.hitpoints);
    MaxMana = Times(BaseIntelligence, f.mana);
    BaseHp = Hp = MaxHitpoints;
    BaseMana = Mana = MaxMana;
    // Whole tens only: a base strength of 25 adds 2 to the poison resistance.
    ResistanceToPoison = AddToStatistic(BaseResistanceToPoison, BaseStrength / 10);
    ResistanceToFire = AddToStatistic(BaseResistanceToFire, BaseDexterity / 10);
    Offense = Times(BaseDexterity, f.offense);
    Defense = Times(BaseDexterity, f.defense);
}

// Looks at what lies in the weapon slot, whether or not its requirements are met, so even an
// excluded two-handed weapon keeps the shield out.
bool CCharacterStatistics::TwoHandedWeapon() const
{
    const CItemStatistic* weapon = Equipment[kStatisticsWeaponSlot];
    return weapon && weapon->prototype && weapon->prototype->twoHanded;
}

void CCharacterStatistics::Recompute()
{
    const TCharacterClassFactors& f = CharacterClassFactors(CharacterClass);
    // Lives across the rounds: a slot once excluded stays out. The applied flags start afresh in
    // each round, along with the statistics.
    bool excluded[kStatisticsSlotCount] = {};
    // Each restart excludes one more slot, so this settles within the slots.
    for (int round = 0; round <= kStatisticsSlotCount; ++round) {
        RestartShared(*this);
        Armor = BaseArmor;
        Damage = BaseDamage;
        MaxStamina = BaseMaxStamina;
        Strength = BaseStrength;
        Dexterity = BaseDexterity;
        Intelligence = BaseIntelligence;
        // Slots in order; an item that fails is tried again after a later
        // slot's bonus was added (a ring's strength for the weapon before it).
        bool applied[kStatisticsSlotCount] = {};
        // With strength 10, a weapon needing 12 and a ring of +3 in a later slot, the first pass
        // skips the weapon and takes the ring, the second takes the weapon at 13, and the third
        // adds nothing and ends the loop.
        for (bool added = true; added;) {
            added = false;
            for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
                if (slot == kStatisticsShieldSlot && TwoHandedWeapon())
                    excluded[slot] = true;
                const CItemStatistic* item = Equipment[slot];
                if (!item || excluded[slot] || applied[slot] || !MeetsRequirements(slot))
                    continue;
                Strength = AddToStatistic(Strength, item->changeStrength);
                Intelligence = AddToStatistic(Intelligence, item->changeIntelligence);
                Dexterity = AddToStatistic(Dexterity, item->changeDexterity);
                MaxStamina = AddToStatistic(MaxStamina, item->changeStamina);
                applied[slot] = added = true;
            }
        }
        for (int slot = 0; slot < kStatisticsSlotCount; ++slot)
            if (Equipment[slot] && !applied[slot])
                excluded[slot] = true;
        // Comes before the derived values, so a boost to an attribute also reaches hitpoints,
        // mana, offense and defense.
        ApplyAttributeBoosts();
        MaxHitpoints = Times(MaxStamina, f.hitpoints);
        MaxMana = Times(Intelligence, f.mana);
        Offense = AddToStatistic(Offense, Times(Dexterity, f.offense));
        Defense = AddToStatistic(Defense, Times(Dexterity, f.defense));
        for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
            const CItemStatistic* item = Equipment[slot];
            if (!item || excluded[slot])
                continue;
            if (!MeetsRequirements(slot)) {
                excluded[slot] = true;
                continue;
            }
            MaxHitpoints = AddToStatistic(MaxHitpoints, item->hitPoints);
            MaxMana = AddToStatistic(MaxMana, item->magicPoints);
            ResistanceToPoison = AddToStatistic(ResistanceToPoison, item->resistPoison);
            ResistanceToFire = AddToStatistic(ResistanceToFire, item->resistFire);
            ResistanceToSpirit = AddToStatistic(ResistanceToSpirit, item->resistSpiritual);
            ResistanceToLightning = AddToStatistic(ResistanceToLightning, item->resistLightning);
            Offense = AddToStatistic(Offense, item->offenseValue);
            Defense = AddToStatistic(Defense, item->defenseValue);
            Sight = AddToStatistic(Sight, item->sight);
            // The floor holds after each item, so slot order matters: sight 3 with items of -5 and
            // then +2 ends at 3, not at 1.
            if (Sight < 1)
                Sight = 1;
            Hearing = AddToStatistic(Hearing, item->hearing);
            if (Hearing < 1)
                Hearing = 1;
        }
        ApplyBoosts();
        // Capped after the boosts, so a raised maximum counts. Hitpoints and mana are only lowered
        // here, never filled up.
        if (Hp > MaxHitpoints)
            Hp = MaxHitpoints;
        if (Mana > MaxMana)
            Mana = MaxMana;
        // Only the first failing slot is dropped before everything is worked out again, because
        // the others may pass once its effects are gone.
        int failing = -1;
        for (int slot = 0; slot < kStatisticsSlotCount && failing < 0; ++slot)
            if (!excluded[slot] && Equipment[slot] && !MeetsRequirements(slot))
                failing = slot;
        if (failing < 0)
            break;
        excluded[failing] = true;
    }
    SyncSkillBonuses(excluded);
}

// The new object takes over the boosts with the shared values, and the source's list is emptied so
// that they are not held twice. The caller owns the result; the source object remains.
std::unique_ptr<CCharacterStatistics> CStatistics::ToCharacterStatistics()
{
    auto character = std::make_unique<CCharacterStatistics>();
    static_cast<CStatistics&>(*character) = *this;
    m_boosts.clear();
    BoostlistSize = 0;
    // Works back from the monster's figures, fractions dropped: 125 base hitpoints give strength
    // and stamina 20, and a base offense of 45 gives dexterity 15.
    const int32_t strength = int32_t(float(character->BaseMaxHitpoints) / 6.0f);
    character->BaseStrength = character->Strength = strength;
    character->BaseDexterity = character->Dexterity = int32_t(float(character->BaseOffense) / 3.0f);
    character->Intelligence = 0;
    character->BaseStamina = character->Stamina = strength;
    character->BaseMaxStamina = character->MaxStamina = strength;
    character->BaseExperience = character->Experience = 0;
    // Armor belongs to the two derived classes and not to the shared base, so the cast has to
    // match the real type.
    const int32_t armour = IsCharacter() ? static_cast<const CCharacterStatistics*>(this)->Armor
                                         : static_cast<const CMonsterStatistics*>(this)->Armor;
    character->BaseArmor = character->Armor = armour;
    // Runs last, because it derives the maxima, offense and defense from the base attributes set
    // above.
    character->Reset();
    return character;
}

std::unique_ptr<CMonsterStatistics> CStatistics::ToMonsterStatistics()
{
    auto monster = std::make_unique<CMonsterStatistics>();
    static_cast<CStatistics&>(*monster) = *this;
    m_boosts.clear();
    BoostlistSize = 0;
    // Reset does not touch a monster's Armor, so the value set here stays.
    monster->Armor = IsCharacter() ? static_cast<const CCharacterStatistics*>(this)->Armor
                                   : static_cast<const CMonsterStatistics*>(this)->Armor;
    monster->Reset();
    return monster;
}

// Levels 1, 2, 3 and 10 give 0, 2000, 8000 and 330000. The division is exact, as l * l * l - l is
// a multiple of 3. In 32 bits the product would overflow from level 130 on.
int64_t ExperienceForLevel(int32_t level)
{
    const int64_t l = level;
    return (l * l * l - l) * 1000 / 3;
}
