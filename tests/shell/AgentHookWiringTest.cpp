// The agents' hooks as the game's wiring installs them: the hero's death
// and the followed agent reach the player controller, treasure names the
// treasure tables, a killed region's eggs go quiet, and a launched shot is
// kept while its flight waits.
#include "shell/ShellTestSupport.h"

#include "agents/AgentClass.h"
#include "agents/AgentHarm.h"
#include "agents/AgentManagerHooks.h"
#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/FightSeams.h"
#include "agents/Visualizer.h"
#include "objects/TreasureManager.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

namespace {

class AgentHookWiringTest : public ShellTest {
protected:
    AgentHookWiringTest() { InstallGameWiring(); }
    ~AgentHookWiringTest() override
    {
        g_Player = m_player;
        g_EggManager = m_eggs;
        g_RegionSets[kRegionStory] = m_storyRegions;
        g_TreasureManager.Clear();
        ClearLaunchedShots();
    }

    // What the test replaces, put back as it ends.
    CPlayer* m_player = g_Player;
    CEggManager* m_eggs = g_EggManager;
    CRegionSet* m_storyRegions = g_RegionSets[kRegionStory];
};

TEST_F(AgentHookWiringTest, TheHerosDeathTheFollowedAgentAndTheInputLockReachThePlayer)
{
    EXPECT_EQ(g_VisualizerWorld.followed(), -1) << "no player controller";
    CPlayer player;
    g_Player = &player;
    g_AgentHarmSeams.setHeroDead(true);
    EXPECT_EQ(player.m_leaderDead, 1);
    g_AgentHarmSeams.setHeroDead(false);
    EXPECT_EQ(player.m_leaderDead, 0);

    player.m_followedAgent = 4;
    EXPECT_EQ(g_VisualizerWorld.followed(), 4);

    EXPECT_FALSE(FightAct::InputLocked());
    player.m_inputLock = kPlayerInputLocked;
    EXPECT_TRUE(FightAct::InputLocked());
    // The game runs as its own server: it decides the fights.
    EXPECT_FALSE(FightAct::IsClient());
}

TEST_F(AgentHookWiringTest, TreasureNamesOfClassesAndScriptsFindTheTreasureTables)
{
    WriteTextFile("gold.txt", "range 1,1\n");
    WriteTextFile("gems.txt", "range 1,2\n");
    const int32_t gold = g_TreasureManager.AddTableFromFile("Gold", "gold.txt");
    const int32_t gems = g_TreasureManager.AddTableFromFile("Gems", "gems.txt");
    const struct {
        const char* name;
        int32_t table;
    } cases[] = {{"Gold", gold}, {"GEMS", gems}, {"gems", gems}, {"Silver", -1}};
    for (const auto& c : cases) {
        CAgentClass agentClass;
        agentClass.ParseLine((std::string("set treasure type ") + c.name).c_str());
        EXPECT_EQ(agentClass.agentTemplate.TreasureType, c.table) << c.name;
    }
}

TEST_F(AgentHookWiringTest, ALaunchedShotIsKeptWhileItsFlightWaits)
{
    for (int32_t shot = 0; shot < int32_t(kLaunchedShotsKept) + 3; ++shot) {
        TFightProjectile projectile;
        projectile.shooter = shot;
        FightAct::LaunchProjectile(projectile);
    }
    const auto& shots = LaunchedShots();
    ASSERT_EQ(shots.size(), kLaunchedShotsKept);
    EXPECT_EQ(shots.front().shooter, 3) << "the oldest give way";
    EXPECT_EQ(shots.back().shooter, int32_t(kLaunchedShotsKept) + 2);
}

} // namespace
