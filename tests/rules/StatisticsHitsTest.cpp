/*
 * Drives melee, ranged and effect hits between monsters and heroes and checks the return value,
 * the hit points lost, what is left of a shield and the wear on items. Hooks installed in SetUp
 * stand in for the shields and spell procs and record into file-scope state, which is cleared
 * before each test. Where an outcome hangs on chance, SeedWhere first looks for a seed whose draws
 * satisfy a predicate, and the hit is then made with those draws. The predicate must therefore
 * draw in the same order as the code it prepares for.
 */
#include "StatisticsFixture.h"
#include "support/RandScript.h"

#include <utility>

namespace {

// The shields of the test: one absorption per agent and type, and the
// impacts played.
struct TShieldRecord {
    // No test gives an agent the index -1, so a cleared record means that nobody has a shield.
    int32_t agent = -1;
    int32_t type = -1;
    int32_t absorption = 0;
};
TShieldRecord s_shield;
std::vector<std::pair<int32_t, int32_t>> s_impacts;
std::vector<std::vector<int32_t>> s_procs;

class StatisticsHitsTest : public StatisticsFixture {
protected:
    void SetUp() override
    {
        StatisticsFixture::SetUp();
        s_shield = {};
        s_impacts.clear();
        s_procs.clear();
        // Hands out a pointer to the stored absorption, so the code under test changes the record
        // itself and the tests can read what is left.
        g_RulesHooks.findShield = [](int32_t target, int32_t type) -> int32_t* {
            return target == s_shield.agent && type == s_shield.type ? &s_shield.absorption : nullptr;
        };
        g_RulesHooks.shieldImpact = [](int32_t target, int32_t attacker, int32_t) {
            s_impacts.emplace_back(target, attacker);
        };
        g_RulesHooks.castOnHitProcs = [](int32_t caster, int32_t target, int32_t type, int32_t level, int32_t) {
            s_procs.push_back({caster, target, type, level});
        };
    }

    // A monster that is agent `index`.
    static std::unique_ptr<CMonsterStatistics> Monster(int32_t index, int32_t hp = 100)
    {
        // Reset comes after the base values because Hp is not assigned here, yet the tests count
        // losses from it. Resistances and defence may still be changed afterwards and take effect.
        auto monster = std::make_unique<CMonsterStatistics>();
        monster->Backreference = index;
        monster->BaseHp = monster->BaseMaxHitpoints = hp;
        monster->BaseLevel = 1;
        monster->Reset();
        return monster;
    }
};

TEST_F(StatisticsHitsTest, ABodyShieldTakesTheBlowFirst)
{
    // Type 14 takes melee blows. Against a blow of 30, absorption 20 ends at -10 and lets 10
    // through, 50 keeps 20, and exactly 30 ends at 0 with nothing passing, which counts as not
    // landed.
    struct Case {
        int32_t absorption;
        int32_t landed;
        int32_t shieldAfter;
        int32_t hpAfter;
    };
    const Case cases[] = {{20, 1, -10, 90}, {50, 0, 20, 100}, {30, 0, 0, 100}};
    for (const Case& c : cases) {
        auto attacker = Monster(1);
        auto target = Monster(2);
        s_shield = {2, 14, c.absorption};
        s_impacts.clear();
        // Chance 50 - level 1: a hit, the armour roll does not matter.
        ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f; }), 0u);
        EXPECT_EQ(attacker->MeleeHitMonster(*target, 30), c.landed) << c.absorption;
        EXPECT_EQ(s_shield.absorption, c.shieldAfter);
        EXPECT_EQ(target->Hp, c.hpAfter);
        EXPECT_EQ(s_impacts, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}}));
    }
    // The magic shield takes effects, not blows.
    auto attacker = Monster(1);
    auto target = Monster(2);
    s_shield = {2, 15, 50};
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.48f; }), 0u);
    // The blow passes whole, 100 - 30 = 70, and leaves the shield at 50, so the effect of 30 that
    // follows is absorbed and 20 remains.
    EXPECT_EQ(attacker->MeleeHitMonster(*target, 30), 1);
    EXPECT_EQ(target->Hp, 70);
    EXPECT_EQ(attacker->EffectHitMonster(*target, 0, 30), 0);
    EXPECT_EQ(s_shield.absorption, 20);
}

TEST_F(StatisticsHitsTest, AShieldSpentByOneBlowTakesNoPartInTheNextOfThePulse)
{
    // Blows of 30 and then 20 before the shield's next update ends it.
    struct Case {
        // A shield at zero or below is skipped: it absorbs nothing, its value no longer changes
        // and no impact is played. With 20, the first blow costs 10 and the second its full 20,
        // giving 70, while the shield stays at -10.
        int32_t absorption;
        int32_t shieldAfter;
        int32_t hpAfter;
        size_t impacts;
    };
    const Case cases[] = {
        {20, -10, 70, 1}, // the first blow spends it: 10, then the 20 pass
        {30, 0, 80, 1},   // the first leaves nothing: the second passes whole
        {40, -10, 90, 2}, // the second spends what is left: 10 passes
        {0, 0, 50, 0},    // nothing left from the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absorption);
        auto attacker = Monster(1);
        auto target = Monster(2);
        s_shield = {2, 15, c.absorption};
        s_impacts.clear();
        attacker->EffectHitMonster(*target, 0, 30);
        attacker->EffectHitMonster(*target, 0, 20);
        EXPECT_EQ(s_shield.absorption, c.shieldAfter);
        EXPECT_EQ(target->Hp, c.hpAfter);
        EXPECT_EQ(s_impacts.size(), c.impacts);
    }
}

TEST_F(StatisticsHitsTest, ResistancesCutEffectsInTurn)
{
    // Each matching resistance cuts what the one before it left: 100 with lightning and fire at 50
    // becomes 50, then 25. A negative resistance adds damage, so -50 turns 100 into 150, and with
    // no type bits no resistance applies. A loss of zero is reported as not landed.
    struct Case {
        int32_t amount;
        int32_t typeBits;
        int32_t lightning, fire, poison, spirit;
        int32_t landed;
        int32_t lost;
    };
    const Case cases[] = {
        {100, 1 | 2, 50, 50, 0, 0, 1, 25},
        {9, 4, 0, 0, 90, 0, 0, 0},    // 0.9 is nothing
        {100, 8, 0, 0, 0, 150, 0, 0}, // beyond 100 heals nothing either
        {100, 8, 0, 0, 0, -50, 1, 150},
        {100, 0, 90, 90, 90, 90, 1, 100},
    };
    for (const Case& c : cases) {
        auto attacker = Monster(1);
        auto target = Monster(2, 1000);
        target->BaseResistanceToLightning = c.lightning;
        target->BaseResistanceToFire = c.fire;
        target->BaseResistanceToPoison = c.poison;
        target->BaseResistanceToSpirit = c.spirit;
        EXPECT_EQ(attacker->EffectHitMonster(*target, c.typeBits, c.amount), c.landed) << c.amount << " " << c.typeBits;
        EXPECT_EQ(1000 - target->Hp, c.lost);
        // TakeDamage without an attacker must give the same result and the same loss as the effect
        // hit above.
        auto self = Monster(3, 1000);
        self->BaseResistanceToLightning = c.lightning;
        self->BaseResistanceToFire = c.fire;
        self->BaseResistanceToPoison = c.poison;
        self->BaseResistanceToSpirit = c.spirit;
        EXPECT_EQ(self->TakeDamage(c.amount, c.typeBits), c.landed);
        EXPECT_EQ(1000 - self->Hp, c.lost);
    }
}

TEST_F(StatisticsHitsTest, TheChanceIsClampedToFiveAndNinetyFive)
{
    auto attacker = Monster(1);
    auto target = Monster(2);
    // Defence 200 would push the chance below zero, but it stops at 0.05: a roll above 0.06 misses
    // and one below 0.04 hits. The thresholds keep 0.01 away from the limit.
    target->BaseDefense = 200;
    ASSERT_NE(SeedWhere([] { return HitRollValue() > 0.06f; }), 0u);
    EXPECT_EQ(attacker->MeleeHitMonster(*target, 10), 0);
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.04f && HitRollValue() > 0.06f; }), 0u);
    EXPECT_EQ(attacker->MeleeHitMonster(*target, 10), 1);
    EXPECT_EQ(target->Hp, 90);
    // Here the chance would pass 1, but it stops at 0.95, so a roll above 0.96 still misses.
    target->BaseDefense = -500;
    ASSERT_NE(SeedWhere([] { return HitRollValue() > 0.96f; }), 0u);
    EXPECT_EQ(attacker->MeleeHitMonster(*target, 10), 0);
}

TEST_F(StatisticsHitsTest, ArmourOnTheSlotABlowLandsOnTakesATenth)
{
    struct Case {
        bool armourRollPasses;
        int32_t lost;
    };
    for (const Case c : {Case{true, 7}, Case{false, 10}}) {
        auto monster = Monster(1);
        auto hero = Hero();
        CItemStatistic& helmet = Item();
        helmet.armorClass = 30;
        hero->Equipment[0] = &helmet;
        const int32_t before = hero->Hp;
        // Hit roll, location 0 to 19 (slot 0), no wear, the armour roll.
        const bool passes = c.armourRollPasses;
        // The chance is 0.29 and serves both the hit and the armour roll. Rolls are kept 0.01
        // clear of it so that float rounding cannot change the outcome. The && chain stops at the
        // first failed condition, so a seed is accepted only when the draws match in this order.
        ASSERT_NE(SeedWhere([passes] {
                      const float p = 0.5f - 0.2f - 0.01f;
                      return HitRollValue() < p - 0.01f && Rand() % 100 < 20 && Rand() % 20 >= 1 &&
                             (passes ? HitRollValue() < p - 0.01f : HitRollValue() > p + 0.01f);
                  }),
                  0u);
        // With armour class 30 a blow of 10 costs 7 if the armour roll passes and the full 10 if
        // it fails.
        EXPECT_EQ(monster->MeleeHitCharacter(*hero, 10), 1);
        EXPECT_EQ(before - hero->Hp, c.lost) << c.armourRollPasses;
        EXPECT_EQ(helmet.currentShape, 10);
    }
}

TEST_F(StatisticsHitsTest, ArmourInSlotsOfWeightZeroNeverCounts)
{
    auto hero = Hero();
    for (int slot : {1, 3, 5, 6}) {
        CItemStatistic& piece = Item();
        piece.armorClass = 50;
        hero->Equipment[slot] = &piece;
    }
    // The location is drawn at random, so many repeats are needed to cover it. Starting from -1
    // shows that the zero was really written.
    for (int i = 0; i < 200; ++i) {
        int32_t armour = -1;
        hero->ComputeArmorAbsorption(armour);
        EXPECT_EQ(armour, 0);
    }
}

TEST_F(StatisticsHitsTest, CharactersNeverHitCharacters)
{
    auto hero = Hero();
    auto other = Hero();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(hero->MeleeHitCharacter(*other, 50), 0);
        EXPECT_EQ(hero->RangedHitCharacter(*other, 50), 0);
    }
    // Reset gives a hero with these base values 60 hit points, so 60 means that nothing was lost
    // in forty attempts.
    EXPECT_EQ(other->Hp, 60);
}

TEST_F(StatisticsHitsTest, AHeroBlowIsStrengthAndDiceAndCastsAttackingCharms)
{
    auto hero = Hero();
    hero->BaseStrength = 30;
    auto monster = Monster(9);
    CItemStatistic& sword = Item();
    sword.numDice = 2;
    sword.diceType = 6;
    sword.diceAdd = 1;
    CItemCharm charm;
    charm.kind = kCharmCast;
    charm.when = kCharmAttacking;
    charm.spellNames.Add("Fire damage");
    sword.removableCharms.push_back({&charm, 40, 0});
    hero->Equipment[kStatisticsWeaponSlot] = &sword;
    int32_t dice[2] = {};
    // Hit (chance 20 + 50 - 0 + 1), no wear, two dice, armour roll.
    ASSERT_NE(SeedWhere([&dice] {
                  if (!(HitRollValue() < 0.7f && Rand() % 50 >= 1))
                      return false;
                  dice[0] = Rand() % 6 + 1;
                  dice[1] = Rand() % 6 + 1;
                  return true;
              }),
              0u);
    // The 999 passed in has no effect for a hero, whose damage comes from strength and weapon.
    // Dice of 3 and 5, for example, give 6 + 8 + 1 = 15.
    EXPECT_EQ(hero->MeleeHitMonster(*monster, 999), 1);
    // 30 x 0.2 = 6, the dice and 1.
    EXPECT_EQ(100 - monster->Hp, 6 + dice[0] + dice[1] + 1);
    // Caster 5 is the hero and target 9 the monster; the spell name resolves to type 25, and 40 is
    // the level stored with the charm.
    EXPECT_EQ(s_procs, (std::vector<std::vector<int32_t>>{{5, 9, 25, 40}}));
    EXPECT_EQ(hero->ItemHasSpellCharm(kStatisticsWeaponSlot, 25), 1);
    EXPECT_EQ(hero->ItemHasSpellCharm(kStatisticsWeaponSlot, 26), 0);
    EXPECT_EQ(hero->ItemHasSpellCharm(2, 25), 0);

    // A member that takes no part in fights adds neither dice nor charms.
    m_party.Member(0)->flags |= kMemberTransform50;
    s_procs.clear();
    const int32_t before = monster->Hp;
    ASSERT_NE(SeedWhere([] { return HitRollValue() < 0.7f; }), 0u);
    EXPECT_EQ(hero->MeleeHitMonster(*monster, 999), 1);
    EXPECT_EQ(before - monster->Hp, 6);
    EXPECT_TRUE(s_procs.empty());
}

TEST_F(StatisticsHitsTest, MeleeDamageOfTheHeroRollsTheDiceAndWearsTheWeapon)
{
    auto hero = Hero();
    CItemStatistic& axe = Item();
    axe.numDice = 1;
    axe.diceType = 4;
    axe.diceAdd = -10;
    hero->Equipment[kStatisticsWeaponSlot] = &axe;
    // The first condition only uses up the draw of the die, so that the second falls on the wear
    // draw. Even a roll of 4 gives 4 - 10 = -6, which is raised to 0.
    ASSERT_NE(SeedWhere([] { return Rand() % 4 >= 0 && Rand() % 50 < 1; }), 0u);
    int32_t damage = -1;
    hero->ComputeMeleeDamage(damage);
    EXPECT_EQ(damage, 0) << "never negative";
    EXPECT_EQ(axe.currentShape, 9) << "the wear draw hit";

    // No wear while the agent is spared.
    g_RulesHooks.noWear = [](int32_t agent) { return agent == 5 ? 1 : 0; };
    ASSERT_NE(SeedWhere([] { return Rand() % 4 >= 0 && Rand() % 50 < 1; }), 0u);
    hero->ComputeMeleeDamage(damage);
    EXPECT_EQ(axe.currentShape, 9);
}

TEST_F(StatisticsHitsTest, AShieldAtItsLimitsHoldsWhatItAbsorbsAndWhatPasses)
{
    // Hit points may go far below zero: 3000 against 1000 passes 2000, and 100 - 2000 = -1900. A
    // spent shield is not subtracted from, so INT32_MIN stays as it is instead of wrapping.
    struct Case {
        int32_t absorption, amount;
        int32_t landed, shieldAfter, hpAfter;
    };
    const Case cases[] = {
        {1000, 3000, 1, -2000, -1900},
        {-5, INT32_MAX, 1, -5, 100 - INT32_MAX},
        {INT32_MIN, 1, 1, INT32_MIN, 99},
        {INT32_MAX, INT32_MAX, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absorption);
        auto attacker = Monster(1);
        auto target = Monster(2);
        s_shield = {2, 15, c.absorption};
        EXPECT_EQ(attacker->EffectHitMonster(*target, 0, c.amount), c.landed);
        EXPECT_EQ(s_shield.absorption, c.shieldAfter);
        EXPECT_EQ(target->Hp, c.hpAfter);
    }
}

TEST_F(StatisticsHitsTest, ValuesFromFilesAtTheirLimitsNeitherWrapNorLoop)
{
    // Dice of a worn weapon: count, sides, addition, and the damage.
    struct DiceCase {
        int32_t numDice;
        int32_t diceType;
        int32_t diceAdd;
        int32_t damage;
    };
    // No seed is needed: one-sided dice always sum to their count, and the 2d6 case reaches the
    // limit with any roll. Sums are held at INT32_MAX, negative totals become 0, and a huge count
    // rolls 1000 dice.
    const DiceCase dice[] = {
        {2, 6, INT32_MAX, INT32_MAX},
        {1, 1, INT32_MIN, 0},
        // A dice count from a damaged file rolls a bounded number.
        {INT32_MAX, 1, 0, 1000},
        {INT32_MAX, 1, INT32_MAX, INT32_MAX},
    };
    for (const DiceCase& c : dice) {
        auto hero = Hero();
        CItemStatistic& weapon = Item();
        weapon.numDice = c.numDice;
        weapon.diceType = c.diceType;
        weapon.diceAdd = c.diceAdd;
        hero->Equipment[kStatisticsWeaponSlot] = &weapon;
        int32_t damage = -1;
        hero->ComputeMeleeDamage(damage);
        EXPECT_EQ(damage, c.damage) << c.numDice << " " << c.diceAdd;
    }

    // Effect damage on a monster: hit points before, amount, type bits, the
    // lightning resistance, and what follows.
    struct WoundCase {
        int32_t hp;
        int32_t amount;
        int32_t bits;
        int32_t resistance;
        int32_t result;
        int32_t hpAfter;
    };
    // Damage and hit points are held within the int32 range. From -5, losing INT32_MAX would fall
    // below the minimum, so Hp stops at INT32_MIN. A resistance of -1000000000 raises 1000 to
    // about ten thousand million, which is cut to INT32_MAX before it is subtracted.
    const WoundCase wounds[] = {
        {100, INT32_MAX, 0, 0, 1, 100 - INT32_MAX},
        {-5, INT32_MAX, 0, 0, 1, INT32_MIN},
        {100, 1000, kDamageLightning, -1000000000, 1, 100 - INT32_MAX},
        {100, 1000, kDamageLightning, 1000000000, 0, 100},
    };
    for (const WoundCase& c : wounds) {
        CMonsterStatistics monster;
        // Hp is set directly and Reset is not called, so the starting value is exactly the one in
        // the case, even a negative one.
        monster.Hp = c.hp;
        monster.BaseResistanceToLightning = c.resistance;
        EXPECT_EQ(monster.TakeDamage(c.amount, c.bits), c.result) << c.hp << " " << c.resistance;
        EXPECT_EQ(monster.Hp, c.hpAfter) << c.hp << " " << c.resistance;
    }
}

} // namespace
