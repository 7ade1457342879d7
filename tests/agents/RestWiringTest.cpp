// Resting in the game: object use starts it, the game frame's rest step
// carries it, and no game time passes meanwhile.
#include "agents/AgentManager.h"
#include "shell/AgentUseServices.h"
#include "shell/RestWiring.h"
#include "rules/Statistics.h"
#include "shell/FrameFunctions.h"
#include "core/GameClock.h"
#include "shell/RestSequence.h"
#include "core/TimeOfDay.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RestWiring, ObjectUseRestsThroughTheGameFramesWithoutTime)
{
    CAgentManager agents;
    g_AgentManager = &agents;
    auto hero = std::make_unique<CPartyMember>();
    hero->StateFlags |= SF_PartyMember;
    auto statistics = std::make_unique<CCharacterStatistics>();
    statistics->values.hitPoints = 2;
    statistics->values.maxHitPoints = 30;
    hero->m_statistics = std::move(statistics);
    agents.AddAgent(std::move(hero));
    SetClockTimeSource([]() -> DWORD { return 1000; }, [](DWORD) {});
    CGameClock clock;
    clock.Record().gameTicks = clock.Record().processedTicks = 77;
    g_GameClock = &clock;
    CTimeOfDay time;
    time.m_hour = 9;
    g_TimeOfDay = &time;

    InstallRestSequence();
    TFrameStep* step = FindGameFrameStep("Rest sequence");
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->run, nullptr);
    void (*const restRun)() = step->run;
    CAgentUseServices services;
    services.StartRest(8);
    EXPECT_TRUE(CRestSequence::Running());
    for (int frame = 0; frame < 42; ++frame)
        step->run();
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_EQ(agents.GetAgent(0)->m_statistics->values.hitPoints, 30);
    EXPECT_EQ(clock.Record().gameTicks, 77u);
    EXPECT_EQ(clock.Record().processedTicks, 77u);
    EXPECT_EQ(time.m_hour, 9);
    EXPECT_EQ(time.m_pulseCount, 0);

    step->run = restRun;
    SetRestSeams({});
    g_TimeOfDay = nullptr;
    g_GameClock = nullptr;
    SetClockTimeSource(nullptr, nullptr);
    g_AgentManager = nullptr;
}

} // namespace
