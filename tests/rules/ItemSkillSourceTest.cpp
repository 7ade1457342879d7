/*
 * Checks the lookups InstallItemSkillSource puts into g_ObjectSeams: they answer from the set
 * g_SkillSet points at, find names whatever their case, fill the caller's record with the code and
 * level rule, and return false without a set or a match.
 */
#include "world/ObjectSeams.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"

#include <gtest/gtest.h>

TEST(ItemSkillSourceTest, TheItemGeneratorFindsSkillsByNameAndCode)
{
    CHookSnapshot hooks;
    InstallItemSkillSource();
    TItemSkill skill{};
    EXPECT_FALSE(g_ObjectSeams.skillByName("Sword", &skill)) << "no skill set yet";

    CSkillSet skills;
    AddEverySkill(skills);
    g_SkillSet = &skills;
    CSkill* sword = skills.FindSkillByName("sword");
    ASSERT_NE(sword, nullptr);
    sword->code = 61;
    sword->minLevel = 4;
    sword->levelStep = 2;
    EXPECT_EQ(skills.FindSkillByCode(61), sword);
    EXPECT_EQ(skills.FindSkillByCode(62), nullptr);
    ASSERT_TRUE(g_ObjectSeams.skillByName("SWORD", &skill));
    EXPECT_EQ(skill.code, 61);
    EXPECT_EQ(skill.minLevel, 4);
    EXPECT_EQ(skill.levelStep, 2);
    ASSERT_TRUE(g_ObjectSeams.skillByCode(61, &skill));
    EXPECT_EQ(skill.levelStep, 2);
    EXPECT_FALSE(g_ObjectSeams.skillByName("Swimming", &skill));
    EXPECT_FALSE(g_ObjectSeams.skillByCode(62, &skill));
    // The set is a local of this test, so the global must not outlive it.
    g_SkillSet = nullptr;
}
