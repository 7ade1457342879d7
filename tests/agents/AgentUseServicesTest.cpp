/*
 * Checks the services through which item uses reach agents: vitals, stamina, pending uses, skills
 * and eating. The fixture puts one party member with known statistics into an agent manager,
 * publishes the manager and a full skill set through globals, and calls the services with that
 * member's index.
 */
#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "shell/AgentUseServices.h"
#include "rules/SkillSet.h"
#include "support/SkillSetSupport.h"
#include "rules/Statistics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class AgentUseServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_AgentManager = &m_agents;
        g_SkillSet = &m_skills;
        AddEverySkill(m_skills);
        InstallAgentUseServices();
        auto member = std::make_unique<CPartyMember>();
        member->StateFlags |= SF_PartyMember;
        auto statistics = std::make_unique<CCharacterStatistics>();
        statistics->Hp = 5;
        statistics->MaxHitpoints = 50;
        statistics->MaxStamina = 10;
        member->m_statistics = std::move(statistics);
        m_hero = m_agents.AddAgent(std::move(member));
    }
    // Runs before the fixture's members are destroyed, so the globals never point at a dead
    // manager or skill set.
    void TearDown() override
    {
        g_SkillSet = nullptr;
        g_AgentManager = nullptr;
    }

    CAgentManager m_agents;
    CSkillSet m_skills;
    CHookSnapshot m_hooks;
    CAgentUseServices m_services;
    int32_t m_hero = -1;
};

TEST_F(AgentUseServicesTest, AgentsAndTheirStatistics)
{
    EXPECT_TRUE(m_services.AgentExists(m_hero));
    EXPECT_FALSE(m_services.AgentExists(m_hero + 1));
    EXPECT_EQ(m_services.FindPartyMember(m_hero), 0);
    EXPECT_TRUE(m_services.IsPromoted(m_hero));
    TVitals vitals;
    ASSERT_TRUE(m_services.GetVitals(m_hero, &vitals));
    EXPECT_EQ(vitals.maxHitPoints, 50);
    // The vitals are a copy: they are read, changed and written back whole, and the second read
    // shows that the change reached the agent.
    vitals.hitPoints = 40;
    m_services.SetVitals(m_hero, vitals);
    // 2000 + 2000 would make 4000, but a maximum of 10 allows 10 * 300 = 3000, which reads back as
    // 10 points.
    m_services.SetStaminaCounter(m_hero, 2000);
    m_services.AddStaminaCounter(m_hero, 2000);
    ASSERT_TRUE(m_services.GetVitals(m_hero, &vitals));
    EXPECT_EQ(vitals.hitPoints, 40);
    // The counter is capped at 300 a point of the maximum.
    EXPECT_EQ(vitals.stamina, 10);

    CAgent* hero = m_agents.GetAgent(m_hero);
    hero->PendingUseKind = 2;
    hero->PendingUse[1] = 7;
    TPendingUse pending;
    ASSERT_TRUE(m_services.GetPendingUse(m_hero, &pending));
    EXPECT_EQ(pending.mode, 2);
    EXPECT_EQ(pending.values[1], 7);
    m_services.ClearPendingUse(m_hero);
    EXPECT_EQ(hero->PendingUseKind, 0);
}

TEST_F(AgentUseServicesTest, SkillsAreLearntByImproving)
{
    // -1 means not learnt, which has to stay apart from level 0, the level of a skill just learnt.
    EXPECT_EQ(m_services.LearntSkillLevel(35), -1);
    m_services.ImproveSkill(35);
    EXPECT_EQ(m_services.LearntSkillLevel(35), 0) << "learnt at level 0";
    EXPECT_EQ(m_skills.skillPoints, 0) << "the book brings the point it spends";
    for (int n = 0; n < 6; ++n)
        m_services.ImproveSkill(35);
    EXPECT_EQ(m_services.LearntSkillLevel(35), 99);
}

TEST_F(AgentUseServicesTest, StomachHoldsTenFullness)
{
    EXPECT_TRUE(m_services.Eat(m_hero, 6, 2));
    // 6 + 5 would pass 10, so the meal is refused and must add nothing; otherwise the 4 below,
    // which fills the stomach to exactly 10, would not fit.
    EXPECT_FALSE(m_services.Eat(m_hero, 5, 2));
    EXPECT_TRUE(m_services.Eat(m_hero, 4, 2));
}

} // namespace
