/*
 * Checks the path from choosing a hero type to a hero standing in the world. InstallHeroStart sets
 * the g_StartThroughHero callback, and calling that with a type must turn the waiting agent 0 into
 * this hero without moving it. The agent has to be placed and joined to the party before the call,
 * as the loop does for each type.
 */
#include "AgentFixture.h"

#include "agents/AgentManagerHooks.h"
#include "agents/HeroParty.h"
#include "agents/HeroStart.h"
#include "agents/Visualizer.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "shell/AgentWiring.h"
#include "shell/ProgramEntry.h"
#include "core/StoryEvents.h"
#include "graphics/SpriteCombiner.h"
#include "world/CellManager.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Runs with a cell manager of its own and with empty hooks. TearDown clears the globals while
// m_cells and m_party still exist, because members are destroyed only after it.
class HeroStartTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_cells = std::make_unique<CCellManager>(nullptr, nullptr);
        g_CellManager = m_cells.get();
        g_PartyManager = &m_party;
        m_hooks = g_AgentManagerHooks;
        g_AgentManagerHooks = TAgentManagerHooks{};
        g_ZandreEvents.Clear();
        // The hero types' key images: descriptions without layers.
        std::filesystem::create_directories("static/heroes");
        for (const char* name : {"warm", "wizm", "surm", "warf", "wizf", "surf"})
            WriteTextFile(std::string("static/heroes/") + name + ".key", "");
        m_class = m_manager.AddClass(
            ReadClass("set animation name man\nhas action still\nhas action walk\nset as player\nend class\n",
                      "Villager"));
    }
    void TearDown() override
    {
        g_AgentManagerHooks = m_hooks;
        // Set by InstallHeroStart inside the test, so it is cleared here to keep the callback from
        // reaching later tests.
        g_StartThroughHero = nullptr;
        g_PartyManager = nullptr;
        g_CellManager = nullptr;
        g_ZandreEvents.Clear();
        AgentFixture::TearDown();
    }

    std::unique_ptr<CCellManager> m_cells;
    CPartyManager m_party;
    TAgentManagerHooks m_hooks;
    int32_t m_class = -1;
};

} // namespace

TEST_F(HeroStartTest, ChosenHeroStandsVisibleOnItsStartCellWithTheTypeValues)
{
    struct Case {
        int32_t type;
        int32_t strength, dexterity, intelligence, stamina, heroClass;
    };
    // One type for each class. Type and class are different numbers: type 4 has class 1 and type 5
    // has class 2.
    const Case cases[] = {{0, 15, 10, 10, 10, 0}, {4, 10, 10, 15, 10, 1}, {5, 10, 15, 10, 10, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Agent 0 as the game start leaves it: placed by its start script,
        // then joined to the party.
        const int32_t index = m_manager.AddAgent("Hero", m_class);
        // The start works on agent 0, so any other index would make the rest of the case
        // meaningless.
        ASSERT_EQ(index, 0);
        m_manager.GetAgent(0)->SetPosition(60, 30, 0);
        m_manager.AddToParty(0);
        InstallHeroStart();
        ASSERT_NE(g_StartThroughHero, nullptr);
        g_StartThroughHero(c.type);

        // Fetched after the start, because joining replaced the agent that was placed before.
        auto* hero = dynamic_cast<CPartyMember*>(m_manager.GetAgent(0));
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(hero->m_visualizer, nullptr);
        ASSERT_NE(hero->m_keyImage, nullptr);
        EXPECT_EQ(hero->m_keyImage->Base(), HeroType(c.type)->keyImage);
        // The cell given to SetPosition must survive both the joining and the new figure.
        EXPECT_EQ(hero->CellX(), 60);
        EXPECT_EQ(hero->CellY(), 30);
        EXPECT_EQ(hero->CurrentMap, 0);
        ASSERT_NE(hero->m_special, nullptr);
        EXPECT_EQ(hero->m_special->type, c.type);
        const auto& stats = dynamic_cast<const CCharacterStatistics&>(*hero->m_statistics);
        // The base values are compared, not the derived ones, so nothing added on top can hide a
        // wrong start value.
        EXPECT_EQ(stats.BaseStrength, c.strength);
        EXPECT_EQ(stats.BaseDexterity, c.dexterity);
        EXPECT_EQ(stats.BaseIntelligence, c.intelligence);
        EXPECT_EQ(stats.BaseStamina, c.stamina);
        EXPECT_EQ(stats.CharacterClass, c.heroClass);
        // Frees index 0 and empties the party; without this the next case would fail at its index
        // check.
        m_manager.RemoveAgent(0);
        m_party.Release();
    }
}
