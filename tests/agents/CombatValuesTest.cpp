/*
 * Checks the four numbers that CAgent::GetCombatValues works out from an agent's character
 * statistics and worn items. The fixture gives one hero fixed statistics; the tests change these
 * through m_stats or put local items into m_equipment, and Out then syncs the equipment and reads
 * one result. The armour tests watch the fourth value, which fits about 14.43 divided by the
 * armour and cut to a whole number: 14 without armour, 7 for armour 2, 2 for armour 7.
 */
#include "agents/Agent.h"
#include "agents/MonsterStatistics.h"
#include "objects/ItemStatistic.h"
#include "rules/Statistics.h"

#include <gtest/gtest.h>

namespace {

class CombatValuesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetDifficultyValues();
        auto stats = std::make_unique<CCharacterStatistics>();
        stats->Level = 1;
        stats->BaseMaxHitpoints = 40;
        stats->BaseOffense = 10;
        stats->BaseDefense = 5;
        stats->Strength = 10;
        // Take the raw pointer before the move empties stats. The hero owns the object afterwards,
        // so m_stats is valid only while m_hero keeps these statistics.
        m_stats = stats.get();
        m_hero.m_statistics = std::move(stats);
    }
    void TearDown() override { ResetDifficultyValues(); }

    // n counts from 1. The sync runs before the values are read, so a test can change items or
    // statistics and simply call this again.
    int32_t Out(int n)
    {
        int32_t out[4];
        m_hero.SyncStatisticsEquipment();
        m_hero.GetCombatValues(&out[0], &out[1], &out[2], &out[3]);
        return out[n - 1];
    }

    CAgent m_hero;
    CCharacterStatistics* m_stats = nullptr;
};

} // namespace

TEST_F(CombatValuesTest, LevelOneHeroAtPresetOne)
{
    // Q = 13 / (20 × 0.49); Y = (7.5 - 0.4246) × 0.51 × 4.
    EXPECT_EQ(Out(1), 30);
    EXPECT_EQ(Out(2), 57);
    EXPECT_EQ(Out(3), 48);
    EXPECT_EQ(Out(4), 14);
    // A bonus of 100 would lift 57 far past 95, so the result has to stop at that limit. The
    // defence of 100 below does the same downwards, from 48 to 5.
    m_stats->ChanceToHitBonus = 100;
    EXPECT_EQ(Out(2), 95);
    m_stats->BaseDefense = 100;
    EXPECT_EQ(Out(3), 5);
}

TEST_F(CombatValuesTest, OnlyUsableWornItemsCountTheirArmour)
{
    CItemStatistic helmet, shield, heavy;
    for (CItemStatistic* item : {&helmet, &shield, &heavy})
        item->currentShape = 1;
    helmet.armorClass = 2;
    shield.armorClass = 5;
    heavy.armorClass = 100;
    // One point above the hero's Strength of 10, so the 100 armour must be left out.
    heavy.minStrength = 11;
    m_hero.m_equipment[0] = &helmet;
    m_hero.m_equipment[3] = &heavy;
    EXPECT_EQ(Out(4), 7);
    m_hero.m_equipment[5] = &shield;
    EXPECT_EQ(Out(4), 2);
    // A negative average damage counts as no armour.
    helmet.diceAdd = -20;
    // The helmet's average is -20 and the shield has no dice, so the sum is negative and the
    // shield's armour is dropped too: armour 5 would give 2.
    EXPECT_EQ(Out(4), 14);
}

TEST_F(CombatValuesTest, ArmourCountsByTheCharacterRulesRequirements)
{
    CItemStatistic helmet;
    helmet.armorClass = 2;
    helmet.currentShape = 1;
    m_hero.m_equipment[0] = &helmet;
    struct Case {
        const char* what;
        int32_t itemLevel, currentShape, minStamina;
        int32_t expected;
    } cases[] = {
        {"usable", 0, 1, 0, 7},
        {"the item's level is no requirement", 9, 1, 0, 7},
        {"a broken item counts for nothing", 0, 0, 0, 14},
        {"maximum stamina below the minimum", 0, 1, 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        helmet.itemLevel = c.itemLevel;
        helmet.currentShape = c.currentShape;
        helmet.minStamina = c.minStamina;
        EXPECT_EQ(Out(4), c.expected);
    }
}

TEST_F(CombatValuesTest, WithoutCharacterStatisticsAllAreZero)
{
    CAgent monster;
    monster.m_statistics = std::make_unique<CMonsterStatistics>();
    // Nonzero start values show that the call writes the zeros itself.
    int32_t out[4] = {9, 9, 9, 9};
    monster.GetCombatValues(&out[0], &out[1], &out[2], &out[3]);
    EXPECT_EQ(out[0] + out[1] + out[2] + out[3], 0);
}

TEST_F(CombatValuesTest, ShieldBesideTwoHandedWeaponDoesNotCount)
{
    CItemPrototype kind;
    CItemStatistic weapon, shield;
    weapon.currentShape = shield.currentShape = 1;
    weapon.prototype = &kind;
    weapon.armorClass = 1;
    shield.armorClass = 6;
    m_hero.m_equipment[3] = &weapon;
    m_hero.m_equipment[4] = &shield;
    // Armour 7 with the shield, 1 without it.
    EXPECT_EQ(Out(4), 2);
    // The weapon points at kind, so this change makes it two-handed.
    kind.twoHanded = 1;
    EXPECT_EQ(Out(4), 14);
}

TEST_F(CombatValuesTest, DiceAndArmourAtTheirLimitsNeitherWrapNorFlipTheRatio)
{
    // Two worn items; the ratio is 7 for armour 2 and 14 without armour.
    struct Case {
        const char* what;
        int32_t numDice, diceType, diceAdd, armorClass;
        int32_t expected;
    };
    // 65536 x 32768 is 2147483648, one more than int32 holds. 49152 x 32768 still fits, but two
    // such items sum to 3221225472.
    const Case cases[] = {
        {"count x sides past int32", 65536, 32768, 0, 1, 7},
        {"products summed past int32", 49152, 32768, 0, 1, 7},
        {"largest count and sides", INT32_MAX, INT32_MAX, 0, 1, 7},
        {"additions past int32", 0, 0, INT32_MAX, 1, 7},
        {"additions below int32", 1, 1, INT32_MIN, 1, 14},
        {"armour past int32", 1, 4, 0, INT32_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CItemStatistic first, second;
        for (CItemStatistic* item : {&first, &second}) {
            item->currentShape = 1;
            item->numDice = c.numDice;
            item->diceType = c.diceType;
            item->diceAdd = c.diceAdd;
            item->armorClass = c.armorClass;
        }
        // The items are new objects on each turn of the loop, so both slots must be set again
        // before Out reads them.
        m_hero.m_equipment[0] = &first;
        m_hero.m_equipment[2] = &second;
        EXPECT_EQ(Out(4), c.expected);
    }
}
