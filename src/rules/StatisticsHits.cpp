// The hit and damage rules of the statistics.
#include "core/RandomTable.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatistic.h"
#include "rules/CombatSkills.h"
#include "rules/PartyManager.h"
#include "rules/RulesHooks.h"
#include "rules/Statistics.h"

namespace {

// Example: with offence 40, defence 30 and level 5, a monster attacking a level 5 target has a
// chance of 40 + 50 - 30 - 5 = 55 percent. A level 5 character attacking the same defence has 40 +
// 50 - 30 + 5 = 65, as a character adds its own level instead of losing the target's.
constexpr float kHitBase = 50.0f;
constexpr float kChanceLow = 5.0f;
constexpr float kChanceHigh = 95.0f;
constexpr float kPercent = 0.01f;
constexpr float kRollFactor = 0.0001f;
// Passed to findShield as the type: this one for blows and projectiles, kMagicShield for the
// damage of EffectRule.
constexpr int32_t kBodyShield = 14;
constexpr int32_t kMagicShield = 15;
// Where a blow on a character lands, in percent per slot.
constexpr int32_t kHitLocationWeights[kStatisticsSlotCount] = {20, 0, 25, 0, 30, 0, 0, 10, 5, 5, 5};
// Odds are 1 in N for each WearItem call: 2 percent for a damaging item, 5 percent for the piece
// that gave armour.
constexpr int32_t kWeaponWearOdds = 50;
constexpr int32_t kArmourWearOdds = 20;

// The largest roll is 0.9999, so it compares directly with a chance held as a fraction.
float HitsRoll()
{
    return float(Rand() % 10000) * kRollFactor;
}

} // namespace

// Recomputes nothing itself: the callers must have recomputed both sides before they work out the
// chance. `p` is set on a miss too, and the callers use it again to decide whether armour counts.
// A chance of 130 is cut to 95, so p is 0.95 and rolls from 0.9501 up still miss; a hopeless
// chance keeps 5 percent.
bool CStatistics::HitRoll(float chance, float& p) const
{
    if (chance < kChanceLow)
        chance = kChanceLow;
    if (chance > kChanceHigh)
        chance = kChanceHigh;
    p = chance * kPercent;
    return HitsRoll() <= p;
}

// Works on the live absorption of the shield. With 10 left, damage 10 leaves 0 and the shield
// holds; damage 15 leaves -5, returns false and hands 5 back in `damage` for the caller to apply.
bool CStatistics::ShieldHolds(CStatistics& target, const CStatistics& attacker, int32_t type, int32_t& damage)
{
    int32_t* absorption = g_RulesHooks.findShield(target.Backreference, type);
    // A shield spent by an earlier blow of the pulse (it ends at its next
    // update) neither absorbs nor charges its overflow again.
    if (!absorption || *absorption <= 0)
        return false;
    // Kept before the write below, since the overflow is the damage less what the shield had, not
    // less what remains.
    const int32_t left = *absorption;
    *absorption = AddToStatistic(left, -int64_t(damage));
    // The impact is reported for a breaking shield as well. The absorption is read again
    // afterwards, so the pointer must still be valid after this hook.
    g_RulesHooks.shieldImpact(target.Backreference, attacker.Backreference, type);
    if (*absorption >= 0)
        return true;
    damage = AddToStatistic(damage, -int64_t(left));
    return false;
}

int32_t CStatistics::ResistedDamage(int32_t amount, int32_t typeBits) const
{
    // Ordered by damage type bit (lightning, fire, poison, spirit), which is not the order of the
    // fields in the class. A new type needs its place here and a higher loop bound.
    const int32_t resistances[] = {ResistanceToLightning, ResistanceToFire, ResistanceToPoison, ResistanceToSpirit};
    float x = float(amount);
    // Each cut works on what the one before left: 100 with lightning 50 and fire 20 becomes 50,
    // then 40, not 30. A negative resistance raises the amount: -50 turns 100 into 150.
    for (int bit = 0; bit < 4; ++bit)
        if (typeBits & (1 << bit))
            x = x - x * float(resistances[bit]) * kPercent;
    // Held within the int32 range before the cast.
    if (!(x < 2147483648.0f))
        return x > 0.0f ? INT32_MAX : 0;
    if (x <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(x);
}

// Effects have no hit roll. The shield comes before the resistances, so it is charged the uncut
// amount: 30 against a shield of 10 passes 20, and a resistance of 50 then leaves a loss of 10.
int32_t CStatistics::EffectRule(CStatistics& attacker, CStatistics& target, int32_t typeBits, int32_t amount)
{
    attacker.Recompute();
    target.Recompute();
    if (ShieldHolds(target, attacker, kMagicShield, amount))
        return 0;
    const int32_t d = target.ResistedDamage(amount, typeBits);
    // Truncation can end here: 1 point at 50 percent resistance is 0.5, which becomes 0 and counts
    // as no hit.
    if (d < 1)
        return 0;
    target.Hp = AddToStatistic(target.Hp, -int64_t(d));
    return 1;
}

int32_t CStatistics::EffectHitCharacter(CStatistics& target, int32_t typeBits, int32_t amount)
{
    return EffectRule(*this, target, typeBits, amount);
}

int32_t CStatistics::EffectHitMonster(CStatistics& target, int32_t typeBits, int32_t amount)
{
    return EffectRule(*this, target, typeBits, amount);
}

int32_t CStatistics::TakeDamage(int32_t amount, int32_t typeBits)
{
    // The resistances read next are derived values, so they must be current before the cut.
    Recompute();
    const int32_t d = ResistedDamage(amount, typeBits);
    if (d < 1)
        return 0;
    // Nothing stops at 0 here: the hit points may go negative, and the caller learns only that
    // some were lost.
    Hp = AddToStatistic(Hp, -int64_t(d));
    return 1;
}

// Shared by the melee and ranged rules, and by the character rules when their target turns out to
// be a monster. The order is hit roll, armour, then shield, so a blow that armour stops never
// charges the shield.
int32_t CMonsterStatistics::MonsterHitMonster(CStatistics& target, int32_t damage)
{
    Recompute();
    target.Recompute();
    float p = 0;
    if (!HitRoll(float(Offense) + kHitBase - float(target.Defense) - float(target.Level), p))
        return 0;
    // A second roll against the same p decides whether armour counts, so the surer the hit, the
    // likelier the armour. A tenth is taken in whole points: armour 35 removes 3. The kind is
    // tested because the cast below is valid for monster statistics only.
    if (HitsRoll() < p && !target.IsCharacter())
        damage = AddToStatistic(damage, -int64_t(static_cast<CMonsterStatistics&>(target).Armor / 10));
    if (damage < 1)
        return 0;
    if (ShieldHolds(target, *this, kBodyShield, damage))
        return 0;
    target.Hp = AddToStatistic(target.Hp, -int64_t(damage));
    return 1;
}

int32_t CMonsterStatistics::MeleeHitMonster(CStatistics& target, int32_t damage)
{
    return MonsterHitMonster(target, damage);
}

int32_t CMonsterStatistics::RangedHitMonster(CStatistics& target, int32_t damage)
{
    return MonsterHitMonster(target, damage);
}

int32_t CMonsterStatistics::MeleeHitCharacter(CStatistics& target, int32_t damage)
{
    // The target's real kind decides, not the method called; the cast below relies on this test.
    if (!target.IsCharacter())
        return MonsterHitMonster(target, damage);
    return static_cast<CCharacterStatistics&>(target).MonsterHitCharacter(*this, damage);
}

int32_t CMonsterStatistics::RangedHitCharacter(CStatistics& target, int32_t damage)
{
    if (!target.IsCharacter())
        return MonsterHitMonster(target, damage);
    return static_cast<CCharacterStatistics&>(target).MonsterShotCharacter(*this, damage);
}

// A monster's blow at these statistics.
int32_t CCharacterStatistics::MonsterHitCharacter(CStatistics& attacker, int32_t damage)
{
    attacker.Recompute();
    Recompute();
    float p = 0;
    // The roles are turned round here: the receiver is the target, so offence comes from the
    // argument and defence and level from this object.
    if (!HitRoll(float(attacker.Offense) + kHitBase - float(Defense) - float(Level), p))
        return 0;
    int32_t armour = 0;
    // Runs only after a hit, and may already wear the struck piece even if the next roll then
    // cancels its armour.
    ComputeArmorAbsorption(armour);
    if (armour != 0 && HitsRoll() > p)
        armour = 0;
    damage = AddToStatistic(damage, -int64_t(armour / 10));
    if (damage < 1)
        return 0;
    if (ShieldHolds(*this, attacker, kBodyShield, damage))
        return 0;
    Hp = AddToStatistic(Hp, -int64_t(damage));
    // Reached only when hit points were lost, so a blow stopped by armour or shield sets off
    // neither charms nor skills. The skills get the damage left after both.
    if (OwnerFights()) {
        CastProtectingCharms(attacker.Backreference);
        CombatSkills::AfterMonsterBlow(*this, attacker.Backreference, damage);
    }
    return 1;
}

// A monster's projectile at these statistics: a blow that block arrows may
// weaken first, and that no skill answers.
int32_t CCharacterStatistics::MonsterShotCharacter(CStatistics& attacker, int32_t damage)
{
    attacker.Recompute();
    Recompute();
    float p = 0;
    if (!HitRoll(float(attacker.Offense) + kHitBase - float(Defense) - float(Level), p))
        return 0;
    // Comes before armour and shield, so both work on the weakened damage.
    if (OwnerFights())
        CombatSkills::BlockArrows(*this, damage);
    int32_t armour = 0;
    ComputeArmorAbsorption(armour);
    if (armour != 0 && HitsRoll() > p)
        armour = 0;
    damage = AddToStatistic(damage, -int64_t(armour / 10));
    if (damage < 1)
        return 0;
    if (ShieldHolds(*this, attacker, kBodyShield, damage))
        return 0;
    Hp = AddToStatistic(Hp, -int64_t(damage));
    if (OwnerFights())
        CastProtectingCharms(attacker.Backreference);
    return 1;
}

int32_t CCharacterStatistics::RangedHitMonster(CStatistics& target, int32_t damage)
{
    Recompute();
    target.Recompute();
    float p = 0;
    // Unlike the melee rule, this adds no ChanceToHitBonus and keeps the damage the caller passed.
    if (!HitRoll(float(Offense) + kHitBase - float(target.Defense) + float(Level), p))
        return 0;
    if (HitsRoll() < p && !target.IsCharacter())
        damage = AddToStatistic(damage, -int64_t(static_cast<CMonsterStatistics&>(target).Armor / 10));
    if (damage < 1)
        return 0;
    if (ShieldHolds(target, *this, kBodyShield, damage))
        return 0;
    target.Hp = AddToStatistic(target.Hp, -int64_t(damage));
    return 1;
}

// The damage argument is ignored: the blow is built from strength, the class factor, the equipment
// and the skills.
int32_t CCharacterStatistics::MeleeHitMonster(CStatistics& target, int32_t)
{
    Recompute();
    target.Recompute();
    float p = 0;
    if (!HitRoll(float(Offense) + kHitBase - float(target.Defense) + float(Level) + float(ChanceToHitBonus), p))
        return 0;
    int32_t damage = int32_t(float(Strength) * CharacterClassFactors(CharacterClass).damage);
    if (OwnerFights()) {
        const bool twoHanded = TwoHandedWeapon();
        for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
            CItemStatistic* item = Equipment[slot];
            // The empty slot must be tested first, as MeetsRequirements answers 1 for it. All
            // slots are visited, so any usable item with dice or a flat bonus adds damage, not
            // just the weapon.
            if (!item || (slot == kStatisticsShieldSlot && twoHanded) || !MeetsRequirements(slot))
                continue;
            if (item->diceAdd || item->diceType)
                WearItem(*item, kWeaponWearOdds);
            AddDiceDamage(*item, damage);
            // Attack charms are cast on the hit itself, even if armour or a shield then takes all
            // the damage.
            CastCharms(*item, kCharmCast, kCharmAttacking, Backreference, target.Backreference);
        }
        CombatSkills::MeleeBlow(*this, target.Backreference, damage);
        ApplyWeaponSkillDamage(damage);
    }
    if (HitsRoll() <= p && !target.IsCharacter())
        damage = AddToStatistic(damage, -int64_t(static_cast<CMonsterStatistics&>(target).Armor / 10));
    if (damage < 1)
        return 0;
    if (ShieldHolds(target, *this, kBodyShield, damage))
        return 0;
    target.Hp = AddToStatistic(target.Hp, -int64_t(damage));
    return 1;
}

void CCharacterStatistics::AddDiceDamage(const CItemStatistic& item, int32_t& damage) const
{
    // A zero diceType would divide by zero in the remainder, so it skips the rolls, but diceAdd
    // still counts. Two dice of type 6 with diceAdd 3 add 5 to 15.
    if (item.diceType != 0)
        for (int32_t i = 0; i < item.numDice && i < kMaxDiceRolls; ++i)
            damage = AddToStatistic(damage, Rand() % item.diceType + 1);
    damage = AddToStatistic(damage, item.diceAdd);
}

// Walks the second charm list, then the first (only the second for
// `bothLists` false), casting each matching charm's spells.
void CCharacterStatistics::CastCharms(const CItemStatistic& item, int32_t kind, int32_t trigger, int32_t caster,
                                      int32_t target, bool bothLists) const
{
    for (const auto* list : {&item.permanentCharms, &item.removableCharms}) {
        for (const CharmRef& ref : *list) {
            if (!ref.charm || ref.charm->kind != kind || ref.charm->when != trigger)
                continue;
            for (int32_t i = 0; i < ref.charm->spellNames.Count(); ++i)
                g_RulesHooks.castOnHitProcs(caster, target, SpellNameToIndex(ref.charm->spellNames.GetEntry(i)),
                                            ref.level, 0);
        }
        if (!bothLists)
            break;
    }
}

void CCharacterStatistics::CastProtectingCharms(int32_t attacker) const
{
    const bool twoHanded = TwoHandedWeapon();
    for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
        const CItemStatistic* item = Equipment[slot];
        // Requirements are not asked here, and the false argument limits the cast to the
        // permanentCharms list.
        if (item && !(slot == kStatisticsShieldSlot && twoHanded))
            CastCharms(*item, kCharmCast, kCharmUponHit, Backreference, attacker, false);
    }
}

void CCharacterStatistics::ComputeMeleeDamage(int32_t& damage)
{
    Recompute();
    damage = 0;
    // Only the member at index 0 gets item damage; for others the result is the accuracy bonus
    // alone.
    if (OwnerIsHero() && OwnerFights()) {
        const bool twoHanded = TwoHandedWeapon();
        for (int slot = 0; slot < kStatisticsSlotCount; ++slot) {
            CItemStatistic* item = Equipment[slot];
            if (!item || (slot == kStatisticsShieldSlot && twoHanded) || !MeetsRequirements(slot))
                continue;
            AddDiceDamage(*item, damage);
            if (item->diceAdd || item->diceType)
                WearItem(*item, kWeaponWearOdds);
        }
    }
    damage = AddToStatistic(damage, CombatSkills::AccuracyBonus(*this));
    if (damage < 0)
        damage = 0;
}

void CCharacterStatistics::ComputeArmorAbsorption(int32_t& armour)
{
    armour = 0;
    if (!OwnerFights())
        return;
    // The weights add up to 100, so a draw of 0 to 99 finds a slot: 0 to 19 gives slot 0, 20 to 44
    // slot 2, 45 to 74 the shield slot. A slot of weight 0 leaves the sum unchanged and is never
    // picked. Changed weights should still total 100.
    const int32_t draw = Rand() % 100;
    int32_t slot = 0;
    for (int32_t sum = 0; slot < kStatisticsSlotCount; ++slot) {
        sum += kHitLocationWeights[slot];
        if (sum > draw)
            break;
    }
    CItemStatistic* item = slot < kStatisticsSlotCount ? Equipment[slot] : nullptr;
    // A bare location ends here with armour 0, before the skill below can add to it.
    if (!item || (slot == kStatisticsShieldSlot && TwoHandedWeapon()))
        return;
    if (item->armorClass != 0 && MeetsRequirements(slot)) {
        armour = item->armorClass;
        WearItem(*item, kArmourWearOdds);
    }
    CombatSkills::IncreasedDefense(armour);
}

bool CCharacterStatistics::OwnerFights() const
{
    // False without a party manager, so the callers then skip equipment, charms and skills.
    return g_PartyManager && g_PartyManager->MemberFights(Backreference);
}

bool CCharacterStatistics::OwnerIsHero() const
{
    return g_PartyManager && g_PartyManager->FindMember(Backreference) == 0;
}
