#include "core/Hook.h"
#include "shell/FrameFunctions.h"
#include "shell/GameFlow.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

namespace {

// The wiring leaves no hook empty but those waiting for their owner.
TEST(GameWiringTest, EveryHookIsInstalledOrWaitsForItsOwner)
{
    CHookSnapshot snapshot;
    InstallGameWiring();
    int listed = 0;
    ForEachHook([&](const CHookBase& hook) {
        ++listed;
        const TWaitingHook* waiting = FindWaitingHook(hook.Table(), hook.Name());
        if (waiting)
            EXPECT_FALSE(hook.IsSet()) << hook.Table() << "." << hook.Name() << " no longer waits for "
                                       << waiting->waitsFor;
        else
            EXPECT_TRUE(hook.IsSet()) << hook.Table() << "." << hook.Name() << " is empty";
    });
    EXPECT_GT(listed, kWaitingHookCount);
}

template <typename Step>
void ExpectEveryStepRunsOrWaits(std::span<Step> steps, const char* table)
{
    for (const Step& step : steps)
        EXPECT_TRUE(step.run || step.waitsFor) << table << ": " << step.name;
}

// A step without a function names the subsystem it waits for; on the
// loading screen a step may be its caption alone.
TEST(GameWiringTest, EveryStepRunsSomethingOrNamesWhatItWaitsFor)
{
    ExpectEveryStepRunsOrWaits(PulseTickSteps(), "pulse");
    ExpectEveryStepRunsOrWaits(PulseMessageSteps(), "pulse messages");
    ExpectEveryStepRunsOrWaits(GameFlowSteps(), "game flow");
    ExpectEveryStepRunsOrWaits(GameFrameSteps(), "game frame");
    for (auto steps : {ManagerLoadingSteps(), GameDataLoadingSteps(), StartGameSteps()})
        for (const TLoadingStep& step : steps)
            EXPECT_TRUE(step.run || step.waitsFor || step.caption) << step.name;
}

TEST(GameWiringTest, TheGameFlowRunsInItsOrder)
{
    std::string names;
    for (const TPulseStep& step : GameFlowSteps())
        names += std::string(step.name) + ";";
    EXPECT_EQ(names, "Moving objects;Agents back from eggs;Centre;Eggs;Agents;Music region;Follow light;");
}

} // namespace
