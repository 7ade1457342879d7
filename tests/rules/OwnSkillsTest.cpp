/*
 * Drives monster identification, survival, feigning death, wisdom, poisonous body and the lending
 * skills against statistics records held by the fixture. SetUp writes the skill tables to
 * dat/props.dat, fills one wolf and points the hooks at the fixture. A skill then takes its amount
 * from a table, reaches the wolf or the hero through a hook, and leaves its result in the hero's
 * record, a return value or the list of feign calls. Tests that need other tables rewrite the file
 * first and reset g_PropertyLists after it.
 */
#include "core/GameClock.h"
#include "core/Hook.h"
#include "rules/OwnSkills.h"
#include "rules/SkillHooks.h"
#include "rules/Statistics.h"
#include "support/TestSupport.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct OwnSkillWorld {
    CMonsterStatistics wolf;
    CCharacterStatistics hero;
    TIdentifiedAgent facts;
    int32_t feignState = 0;
    std::vector<bool> feigns;
};
// The hooks below capture nothing, so they reach the running test's world through this pointer.
OwnSkillWorld* s_own = nullptr;

class OwnSkillsTest : public testing::Test {
protected:
    void SetUp() override
    {
        s_own = &m_world;
        std::filesystem::create_directory("dat");
        // The entries of a list belong to level steps of 20: level 0 takes the first and level 40
        // the third, so wisdom at level 40 adds 30 percent.
        WriteTextFile("dat/props.dat", "skilllist MonsterIdentificationLevel list 6,7,8,9,10\n"
                                       "skilllist SurvivalHitpointDelta list 3,4,5,6,7\n"
                                       "skilllist SurvivalHitpointRate list 0,1,1,1,1\n"
                                       "skilllist WisdomExperienceBoostList list 10,20,30,40,50\n"
                                       "skilllist FeignDeathManaLost list 50,40,30,20,10\n");
        g_PropertyLists.Reset();
        m_world.facts.displayName = "Wolf";
        m_world.facts.statistics = &m_world.wolf;
        m_world.facts.armor = 4;
        m_world.facts.lowestDamage = 2;
        m_world.facts.damageRange = 3;
        m_world.wolf.Level = 7;
        m_world.wolf.Hp = 30;
        m_world.wolf.Defense = 10;
        m_world.wolf.ResistanceToFire = 15;
        g_SkillAgentHooks.identifiedAgent = [](int32_t, TIdentifiedAgent* facts) {
            *facts = s_own->facts;
            return true;
        };
        g_SkillAgentHooks.currentMemberStatistics = []() -> const CStatistics* { return &s_own->hero; };
        g_SkillAgentHooks.heroFeignState = [] { return s_own->feignState; };
        g_SkillAgentHooks.feignDeath = [](bool down) { s_own->feigns.push_back(down); };
        g_SkillHooks.heroStatistics = []() -> CStatistics* { return &s_own->hero; };
    }
    void TearDown() override
    {
        s_own = nullptr;
        g_PropertyLists.Reset();
    }
    TempDir m_dir;
    CHookSnapshot m_hooks;
    OwnSkillWorld m_world;
};

// The lines of a description: without a text table each is "Undefined".
int CountLines(const std::string& text)
{
    int count = 0;
    // Searching on from one character past the last match counts each occurrence once, as the word
    // cannot overlap itself.
    for (size_t at = text.find("Undefined"); at != std::string::npos; at = text.find("Undefined", at + 1))
        ++count;
    return count;
}

TEST_F(OwnSkillsTest, IdentificationNeedsTheTableLevelAndShowsMoreWithTheSkill)
{
    CMonsterIdentificationSkill skill;
    std::string text;
    skill.level = 0;
    EXPECT_EQ(skill.DescribeAgent(3, &text), 0) << "level 7 is above the table's 6";
    // Level 20 moves to the second entry, 7, which the wolf's level 7 just meets.
    skill.level = 20;
    ASSERT_EQ(skill.DescribeAgent(3, &text), 1);
    // rfind from position 0 can match there and nowhere else, so this tests the start of the text.
    EXPECT_EQ(text.rfind("Wolf\n", 0), 0u);
    // Level, damage, armour and hit points: no group, resistances, offense
    // or hit chance.
    EXPECT_EQ(CountLines(text), 4);
    m_world.facts.inGroup = true;
    skill.level = 80;
    ASSERT_EQ(skill.DescribeAgent(3, &text), 1);
    // Then the fire resistance (the others are 0), offense and defense, the
    // group, the hit chance and the sight line as well.
    EXPECT_EQ(CountLines(text), 9);
}

TEST_F(OwnSkillsTest, SurvivalHealsUpToTheMaximumOnItsPeriod)
{
    CSurvivalSkill survival;
    // At level 0 the list gives 3 points: 8 + 3 would be 11, so the first heal stops at 10, while
    // the later one goes from 1 to 4.
    m_world.hero.Hp = 8;
    m_world.hero.MaxHitpoints = 10;
    survival.ApplyLevel();
    EXPECT_EQ(survival.period, 0);
    EXPECT_EQ(survival.amount, 3);
    survival.Regenerate();
    EXPECT_EQ(m_world.hero.Hp, 10) << "never above the maximum";
    m_world.hero.Hp = 1;
    survival.Regenerate();
    EXPECT_EQ(m_world.hero.Hp, 4) << "period 0 heals on every update";
}

// A saved amount at the int32 end still heals only up to the maximum.
TEST_F(OwnSkillsTest, SurvivalWithTheLargestSavedAmountHealsToTheMaximum)
{
    CSurvivalSkill survival;
    // Set directly, without ApplyLevel, so no table bounds it. 5 + INT32_MAX does not fit an
    // int32, so the sum has to be limited without wrapping.
    survival.amount = INT32_MAX;
    m_world.hero.Hp = 5;
    m_world.hero.MaxHitpoints = 10;
    survival.Regenerate();
    EXPECT_EQ(m_world.hero.Hp, 10);
}

TEST_F(OwnSkillsTest, FeignDeathCostsManaToDropAndNothingToStandUp)
{
    CFeignDeathSkill feign;
    // At level 0 the mana cost equals minLevel, so 4 mana is refused. The drop itself then takes
    // the table's 50 percent of what the hero has: 10 becomes 5.
    feign.minLevel = 5;
    feign.level = 0;
    m_world.hero.Mana = 4;
    feign.Use();
    EXPECT_TRUE(m_world.feigns.empty()) << "less mana than the cost";
    m_world.hero.Mana = 10;
    feign.Use();
    EXPECT_EQ(m_world.feigns, std::vector<bool>{true});
    EXPECT_EQ(feign.active, 1);
    EXPECT_EQ(m_world.hero.Mana, 5) << "half the mana at step 0";
    // State 1 makes the next Use stand the hero up, which leaves the mana alone; state 2 makes it
    // do nothing.
    m_world.feignState = 1;
    feign.Use();
    EXPECT_EQ(m_world.feigns, (std::vector<bool>{true, false}));
    EXPECT_EQ(feign.active, 0);
    EXPECT_EQ(m_world.hero.Mana, 5);
    m_world.feignState = 2;
    feign.Use();
    EXPECT_EQ(m_world.feigns.size(), 2u) << "the dead do not feign";
}

TEST_F(OwnSkillsTest, WisdomAndPoisonousBodyCharges)
{
    CWisdomSkill wisdom;
    wisdom.level = 40;
    EXPECT_EQ(wisdom.BoostExperience(250), 250 + 75);
    CPoisonousBodySkill body;
    int32_t strength = -1;
    EXPECT_EQ(body.TakeCharge(&strength), 0);
    body.charges = 1;
    body.strength = 30;
    EXPECT_EQ(body.TakeCharge(&strength), 1);
    EXPECT_EQ(strength, 30);
    EXPECT_EQ(body.charges, 0);
}

TEST_F(OwnSkillsTest, WisdomAndFeignDeathTakeTheirPercentagesOfAnyWordHeld)
{
    // One table word serves both skills. At 150 percent of INT32_MAX mana the share is 3221225470,
    // past int32, yet the remainder -1073741823 comes out exactly, so the limit applies to the
    // final result and not to the share. A negative percentage turns the loss of mana into a gain,
    // held at INT32_MAX.
    struct Case {
        const char* table;
        int32_t amount;
        int32_t boosted;
        int32_t mana, manaAfter;
    };
    const Case cases[] = {
        {"2147483647", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN},
        {"2147483647", -1000, INT32_MIN, 1000, INT32_MIN},
        {"-2147483648", 1000, INT32_MIN, INT32_MAX, INT32_MAX},
        {"150", INT32_MAX, INT32_MAX, INT32_MAX, -1073741823},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        WriteTextFile("dat/props.dat", std::string("list WisdomExperienceBoostList\nentry ") + c.table +
                                           "\nlist FeignDeathManaLost\nentry " + c.table + "\n");
        g_PropertyLists.Reset();
        CWisdomSkill wisdom;
        wisdom.level = 0;
        EXPECT_EQ(wisdom.BoostExperience(c.amount), c.boosted);
        CFeignDeathSkill feign;
        feign.minLevel = 0;
        feign.level = 0;
        m_world.feignState = 0;
        m_world.hero.Mana = c.mana;
        feign.Use();
        EXPECT_EQ(m_world.hero.Mana, c.manaAfter);
    }
}

TEST_F(OwnSkillsTest, LendingSkillsOfTheLargestTableWordsHoldTheStatistics)
{
    WriteTextFile("dat/props.dat", "list RangersightBoost\nentry 2147483647\nentry 2147483647\n"
                                   "list AntimagicBoost\nentry -2147483648\nentry -2147483648\n");
    g_PropertyLists.Reset();
    m_world.hero.BaseSight = 10;
    m_world.hero.BaseResistanceToFire = -10;
    CRangersightSkill sight;
    CAntimagicSkill antimagic;
    for (CSkill* skill : {static_cast<CSkill*>(&sight), static_cast<CSkill*>(&antimagic)}) {
        skill->learnt = 1;
        skill->level = kSkillLevelStep;
        skill->ApplyLevel();
    }
    EXPECT_EQ(m_world.hero.BaseSight, INT32_MAX);
    EXPECT_EQ(m_world.hero.BaseResistanceToFire, INT32_MIN);
    // Both entries are lent at this level and their sum is held at INT32_MAX. The sight that
    // started at 10 is held there too, so taking the loan back leaves 0 and not 10.
    sight.Forgotten();
    antimagic.Forgotten();
    EXPECT_EQ(m_world.hero.BaseSight, 0) << "what was lent, held, is taken back";
    EXPECT_EQ(m_world.hero.BaseResistanceToFire, 0);
}

} // namespace
