#include "rules/PartyManager.h"
#include "rules/Statistics.h"

#include <gtest/gtest.h>

TEST(PartyManagerTest, MembersJoinOnceAndTheFirstBecomesCurrent)
{
    CPartyManager party;
    EXPECT_EQ(party.CurrentAgent(), -1);
    EXPECT_EQ(party.AddMember(0), 1);
    EXPECT_EQ(party.AddMember(7), 2);
    EXPECT_EQ(party.AddMember(7), 2);
    EXPECT_EQ(party.CurrentAgent(), 0);
    EXPECT_EQ(party.FindMember(7), 1);
    EXPECT_EQ(party.FindMember(3), -1);
    EXPECT_EQ(party.GetMemberAgent(1), 7);
    EXPECT_EQ(party.GetMemberAgent(2), -1);
    EXPECT_EQ(party.GetMemberAgent(-1), -1);
}

TEST(PartyManagerTest, SelectionAndRemovalKeepACurrentMember)
{
    CPartyManager party;
    party.AddMember(0);
    party.AddMember(4);
    party.AddMember(9);
    party.SelectMember(2, 0);
    EXPECT_EQ(party.CurrentAgent(), 9);
    party.SelectMember(1, 1);
    EXPECT_EQ(party.CurrentAgent(), 4);
    EXPECT_TRUE(party.Member(2)->flags & kMemberSelected);
    party.SelectMember(0, 0);
    EXPECT_FALSE(party.Member(1)->flags & kMemberSelected);
    party.SelectMember(5, 0); // outside: nothing
    EXPECT_EQ(party.CurrentAgent(), 0);

    party.SelectMember(2, 0);
    party.RemoveMember(4); // before the current one
    EXPECT_EQ(party.CurrentAgent(), 9);
    party.RemoveMember(9); // the current one
    EXPECT_EQ(party.CurrentAgent(), 0);
    party.RemoveMember(0);
    EXPECT_EQ(party.CurrentAgent(), -1);
    EXPECT_EQ(party.MemberCount(), 0);
}

TEST(CharacterExperienceTest, LevelsRiseWhileThresholdsArePassed)
{
    struct Case {
        int32_t level, experience, amount, newLevel;
    };
    const Case cases[] = {
        {1, 0, 1999, 1}, {1, 0, 2000, 2}, {1, 0, 20000, 4}, {2, 2000, 5999, 2}, {2, 2000, 6000, 3}, {0, 0, 0, 1},
    };
    EXPECT_EQ(ExperienceForLevel(2), 2000);
    EXPECT_EQ(ExperienceForLevel(10), 330000);
    for (const Case& c : cases) {
        CCharacterStatistics stats;
        stats.values.level = c.level;
        stats.values.experience = c.experience;
        EXPECT_EQ(stats.AddExperience(c.amount), c.newLevel) << c.level << " + " << c.amount;
        EXPECT_EQ(stats.values.experience, c.experience + c.amount);
        EXPECT_EQ(stats.values.baseLevel, c.newLevel);
    }
}

TEST(CharacterExperienceTest, LeavingThePartyKeepsTheValues)
{
    CCharacterStatistics character;
    character.values.maxHitPoints = 17;
    character.values.level = 6;
    const auto monster = character.ToMonsterStatistics(3);
    EXPECT_FALSE(monster->IsCharacter());
    EXPECT_EQ(monster->values.maxHitPoints, 17);
    EXPECT_EQ(monster->values.level, 6);
    EXPECT_EQ(monster->ownerIndex, 3);
}
