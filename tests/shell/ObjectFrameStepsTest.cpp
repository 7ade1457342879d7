/*
 * Looks up pulse steps by name and runs the trap step directly, without a game loop, against a
 * hand-built region, trap, view and mouse. The steps take no arguments, so the test hands them its
 * objects through globals and puts those back at the end.
 */
#include "shell/FrameFunctions.h"
#include "shell/GamePulse.h"
#include "shell/Mouse.h"
#include "shell/ObjectFrameSteps.h"
#include "shell/PlayerView.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// Returns the first step whose name matches exactly, or null for an unknown name, so callers check
// before calling the result.
void (*PulseStep(const char* name))()
{
    for (TPulseStep& step : PulseTickSteps())
        if (std::strcmp(step.name, name) == 0)
            return step.run;
    return nullptr;
}

// The pulse's trap step reveals the trap under the mouse, counting from the
// view's position.
TEST(ObjectFrameStepsTest, TheTrapStepRevealsTheTrapUnderTheMouse)
{
    ASSERT_NE(PulseStep("Traps"), nullptr);
    ASSERT_NE(PulseStep("Game flow"), nullptr);
    ASSERT_NE(FindGameFrameStep("World effects")->run, nullptr);
    // Without managers the steps do nothing.
    PulseStep("Traps")();
    PulseStep("Game flow")();

    CRegionSet regions(kRegionTraps);
    CRegionSet* previousRegions = std::exchange(g_RegionSets[kRegionTraps], &regions);
    regions.BeginRegion();
    for (auto [x, y] : {std::pair{1050, 1050}, {1150, 1050}, {1150, 1150}, {1050, 1150}})
        regions.AddPoint(x, y);
    regions.SetName(regions.FinishRegion(), "plate");
    CTrapManager traps;
    for (const char* line : {"trap 0", "frame 0", "melee damage amount 3", "region trigger plate"})
        traps.ParseTrap(line);
    g_TrapManager = &traps;
    auto view = std::make_unique<CPlayerView>();
    view->SetView(1000, 1000);
    g_PlayerView = view.get();
    g_Mouse = new CMouse(nullptr);
    // With the view at 1000, the mouse points at world (1100, 1100), the middle of the 1050 to
    // 1150 plate.
    g_Mouse->m_x = 100;
    g_Mouse->m_y = 100;

    for (int pulse = 0; pulse < 20; ++pulse)
        PulseStep("Traps")();
    // Twenty pulses over the plate add one each.
    EXPECT_EQ(traps.Trap(0)->reveal, 20);
    // World x becomes 1300, outside the plate.
    g_Mouse->m_x = 300;
    PulseStep("Traps")();
    EXPECT_FALSE(traps.Trap(0)->IsDisarmed());

    delete g_Mouse;
    g_Mouse = nullptr;
    // The globals point at locals, so they are cleared before those go out of scope.
    g_PlayerView = nullptr;
    g_TrapManager = nullptr;
    g_RegionSets[kRegionTraps] = previousRegions;
}

} // namespace
