// Resting in the game: object use starts it through the program's wiring,
// the game frame's rest step carries it, and no game time passes meanwhile.
#include "agents/AgentManager.h"
#include "core/GameClock.h"
#include "core/Hook.h"
#include "core/TimeOfDay.h"
#include "graphics/ScreenFade.h"
#include "objects/ObjectUseServices.h"
#include "rules/Statistics.h"
#include "shell/FrameFunctions.h"
#include "shell/GameWiring.h"
#include "shell/RestSequence.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RestWiring, ObjectUseRestsThroughTheGameFramesWithoutTime)
{
    // The snapshot has to exist before InstallGameWiring replaces the hooks, so that its
    // destructor can put the earlier ones back for the other tests.
    CHookSnapshot hooks;
    InstallGameWiring();
    CAgentManager agents;
    g_AgentManager = &agents;
    auto hero = std::make_unique<CPartyMember>();
    hero->StateFlags |= SF_PartyMember;
    auto statistics = std::make_unique<CCharacterStatistics>();
    statistics->Hp = 2;
    statistics->MaxHitpoints = 30;
    hero->m_statistics = std::move(statistics);
    agents.AddAgent(std::move(hero));
    SetClockTimeSource([]() -> DWORD { return 1000; }, [](DWORD) {});
    CGameClock clock;
    // Both counters start at 77 rather than 0, so a reset would show up as plainly as an advance
    // when they are compared after the rest.
    clock.Record().gameTicks = clock.Record().processedTicks = 77;
    g_GameClock = &clock;
    CTimeOfDay time;
    time.m_hour = 9;
    g_TimeOfDay = &time;

    TFrameStep* step = FindGameFrameStep("Rest sequence");
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->run, nullptr);
    ObjectUseServices().StartRest(8);
    EXPECT_TRUE(CRestSequence::Running());
    EXPECT_TRUE(g_FadeBlack.Running()) << "the game's fade to black";
    // Each call stands for one game frame. Within these 42 steps the sequence has to end by itself
    // and the health has to rise from 2 to its maximum of 30.
    for (int frame = 0; frame < 42; ++frame)
        step->run();
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_EQ(agents.GetAgent(0)->m_statistics->Hp, 30);
    EXPECT_EQ(clock.Record().gameTicks, 77u);
    EXPECT_EQ(clock.Record().processedTicks, 77u);
    EXPECT_EQ(time.m_hour, 9);
    EXPECT_EQ(time.m_pulseCount, 0);

    // The fade is a global that outlives the test, so its counters go back to -1 by hand. The
    // pointers cleared next refer to locals of this test.
    g_FadeBlack.m_outCounter = g_FadeBlack.m_inCounter = -1;
    g_TimeOfDay = nullptr;
    g_GameClock = nullptr;
    SetClockTimeSource(nullptr, nullptr);
    g_AgentManager = nullptr;
}

} // namespace
