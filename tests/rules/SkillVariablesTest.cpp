/*
 * Checks skill lookup by name and id, then the path by which TGlobalVars reads and writes live
 * game data. SkillLevel with a skill's name reaches that skill's level, while SP_Sword uses the
 * level of Sword to pick an element of the property list given as the name. The fixture writes the
 * data files first, then fills the skill set and installs both sources; the variables are loaded
 * last, inside the tests.
 */
#include "core/GlobalVars.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "support/TestSupport.h"
#include "world/PropertyLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

TEST(SkillSetTest, SkillsAreFoundByNameInAnyCase)
{
    CSkillSet skills;
    AddEverySkill(skills);
    CSkill* sword = skills.FindSkillByName("SWORD");
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->id, 65);
    EXPECT_STREQ(sword->TableName(), "Sword");
    EXPECT_EQ(sword->level, 0);
    EXPECT_EQ(skills.FindSkillByName("detecttraps")->id, 35);
    EXPECT_EQ(skills.FindSkillByName("SpiritualDamage")->id, 96);
    EXPECT_EQ(skills.FindSkillByName("Spikes")->id, 1);
    EXPECT_EQ(skills.FindSkillByName("Swords"), nullptr);
    EXPECT_EQ(skills.FindSkillByName(nullptr), nullptr);
    std::set<std::string> names;
    // A set drops duplicates, so its size matches the count only if no two skills share a table
    // name.
    for (int id = 1; id <= kSkillCount; ++id)
        names.insert(skills.GetSkill(id)->TableName());
    EXPECT_EQ(names.size(), size_t(kSkillCount));
    EXPECT_EQ(skills.GetSkill(0), nullptr);
    EXPECT_EQ(skills.GetSkill(97), nullptr);
}

namespace {

class SkillVariablesTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory("dat");
        WriteTextFile("dat/props.dat", "skilllist SwordRecuperationTime list 50,40,30,20,10\n");
        WriteTextFile("dat/global.dat",
                      "var SkillLevel,Sword,0\n"
                      "var SP_Sword,SwordRecuperationTime,0\n");
        g_PropertyLists.Reset();
        g_SkillSet = &skills;
        AddEverySkill(skills);
        InstallSkillLevelSource();
        InstallPropertyListSource();
    }
    void TearDown() override
    {
        // The skill set is a member of the fixture and is destroyed after this call, so nothing
        // global may still lead to it.
        SetSkillLevelFinder(nullptr);
        SetPropertyListFinder(nullptr);
        g_SkillSet = nullptr;
        g_PropertyLists.Reset();
    }
    TempDir dir;
    CSkillSet skills;
};

int32_t ValueOf(const TVars& vars, const char* name, const char* category)
{
    // The -99 stays in place if GetValue writes nothing, and no expectation here matches it.
    int32_t value = -99;
    vars.GetValue(name, category, &value);
    return value;
}

} // namespace

TEST_F(SkillVariablesTest, HooksReachTheSkillAndThePropertyElementTheyName)
{
    TGlobalVars vars;
    vars.LoadAll();
    // Level 45 reads as 45 / 20 = 2, and the same 2 indexes 50,40,30,20,10 to give 30.
    skills.FindSkillByName("Sword")->level = 45;
    EXPECT_EQ(ValueOf(vars, "sword", "SkillLevel"), 2);
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "SP_Sword"), 30);

    vars.SetValue("SwordRecuperationTime", "Sp_Sword", 33);
    int32_t count = 0;
    int32_t* list = g_PropertyLists.GetPropertyList("SwordRecuperationTime", &count);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(list[2], 33);
    EXPECT_EQ(list[1], 40);

    // Writing goes the other way: 4 becomes level 4 x 20 = 80, which moves the list index to 4,
    // the last element.
    vars.SetValue("Sword", "SkillLevel", 4);
    EXPECT_EQ(skills.FindSkillByName("Sword")->level, 80);
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "SP_Sword"), 10);
}

TEST_F(SkillVariablesTest, WithoutTheGameSkillSetTheStoredValuesStand)
{
    // With no skill set to reach, the 0 comes from global.dat and the 3 is kept as written instead
    // of becoming level 60.
    g_SkillSet = nullptr;
    TGlobalVars vars;
    vars.LoadAll();
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 0);
    vars.SetValue("Sword", "SkillLevel", 3);
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 3);
}
