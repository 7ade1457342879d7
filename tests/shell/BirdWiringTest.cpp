// The birds through the program's wiring: the loading step reads the bird
// file into map 0 of a one-map world, the map manager's switch selects
// another map's birds, and the pulse step moves them by day.
#include "core/TimeOfDay.h"
#include "effects/BirdManager.h"
#include "effects/Weather.h"
#include "shell/BirdWiring.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/Player.h"
#include "shell/ShellTestSupport.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

namespace {

class BirdWiringTest : public ShellTest {
protected:
    BirdWiringTest() : m_keptPlayer(g_Player), m_keptTime(g_TimeOfDay)
    {
        InstallGameWiring();
        g_Player = &m_player;
        m_player.SetView(1000, 800);
        m_time.m_hour = 12;
        g_TimeOfDay = &m_time;
        g_RainLevel = 0;
        std::filesystem::create_directories("dat");
        const int32_t walk[kBirdKindCount] = {-1, -1, -1, -1};
        EXPECT_TRUE(WriteBirdConfiguration(kBirdConfigFile, walk));
        EXPECT_TRUE(WriteBirdFile(kBirdFile, {{{1400, 1400, kBirdEagle}}, {}, {{1500, 1500, kBirdButterflyA}}}));
    }
    ~BirdWiringTest() override
    {
        delete g_BirdManager;
        g_BirdManager = nullptr;
        g_Player = m_keptPlayer;
        g_TimeOfDay = m_keptTime;
    }

    CPlayer m_player;
    CPlayer* m_keptPlayer;
    CTimeOfDay m_time;
    CTimeOfDay* m_keptTime;
};

TEST_F(BirdWiringTest, TheLoadedBirdsFollowTheMapAndFlyInThePulse)
{
    ASSERT_EQ(g_MapManager.IsMultiMap(), 0);
    CreateBirdManager();
    ASSERT_NE(g_BirdManager, nullptr);
    EXPECT_EQ(g_BirdManager->CurrentMap(), 0) << "a one-map world keeps its birds as map 0";
    ASSERT_EQ(g_BirdManager->GetCount(), 1);
    RunPulseTickStep("Birds");
    EXPECT_EQ(g_BirdManager->GetBird(0)->m_flightTicks, 256);

    g_MapManagerSeams.setBirdsMap(2);
    EXPECT_EQ(g_BirdManager->CurrentMap(), 2);
    ASSERT_EQ(g_BirdManager->GetCount(), 1);
    EXPECT_NE(dynamic_cast<CButterflyA*>(g_BirdManager->GetBird(0)), nullptr);

    // At night the pulse leaves them be.
    g_MapManagerSeams.setBirdsMap(0);
    m_time.m_hour = 22;
    RunPulseTickStep("Birds");
    EXPECT_EQ(g_BirdManager->GetBird(0)->m_flightTicks, 256);
    DrawBirds();
}

} // namespace
