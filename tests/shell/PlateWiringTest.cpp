// The plates in the wired program: the pulse updates them once per tick,
// the tooltip follows the player's mouse, and a message box on its modal
// layer takes the window's keys until it is answered.
#include "shell/ShellTestSupport.h"

#include "plates/ExtendedTooltip.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/Mouse.h"
#include "shell/PlateSystem.h"
#include "shell/WindowProc.h"
#include "support/InertPlate.h"

#include <gtest/gtest.h>

namespace {

// Checks the plate wiring by running single named pulse steps or window messages and then looking
// at the plates' state. The fixture installs the game wiring first and the plate system after it;
// the tests add their plates to the shared g_PlateManager.
class TickCountingPlate final : public InertPlate {
public:
    // A nonzero argument counts as a tick, zero as a mere frame, so the test can tell which kind
    // of update the pulse made.
    void Update(int ticked) override { (ticked ? ticks : frames) += 1; }
    int ticks = 0;
    int frames = 0;
};

class PlateWiringTest : public ShellTest {
protected:
    PlateWiringTest()
    {
        InstallGameWiring();
        InstallPlateSystem();
    }
};

} // namespace

TEST_F(PlateWiringTest, ThePulseUpdatesThePlatesOncePerTick)
{
    auto* plate = new TickCountingPlate;
    g_PlateManager->AddPlate(1, plate, 0, 0, 1);
    RunPulseTickStep("Plates");
    EXPECT_EQ(plate->ticks, 1);
    EXPECT_EQ(plate->frames, 0);
}

TEST_F(PlateWiringTest, TheTooltipShowsWhenThePlayersMouseRests)
{
    g_Mouse = new CMouse(nullptr);
    g_Mouse->m_x = 200;
    g_Mouse->m_y = 150;
    const int owner = 0;
    ExtendedTooltip()->SetText(&owner, "A sword");
    // Two steps with the mouse at rest are still too few; the third one shows the tooltip.
    RunPulseTickStep("Extended tooltip");
    RunPulseTickStep("Extended tooltip");
    EXPECT_FALSE(ExtendedTooltip()->IsShown());
    RunPulseTickStep("Extended tooltip");
    EXPECT_TRUE(ExtendedTooltip()->IsShown());
}

TEST_F(PlateWiringTest, AMessageBoxTakesTheKeysUntilEnterAnswersIt)
{
    CMessagePlate* box = ShowMessagePlate(320, "Key already assigned");
    ASSERT_NE(box, nullptr);
    auto* below = new TickCountingPlate;
    g_PlateManager->AddPlate(1, below, 0, 0, 1);
    MainWndProc(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    MainWndProc(nullptr, WM_KEYUP, VK_RETURN, 0);
    EXPECT_TRUE(box->IsClosing());
    // Enter only marks the box as closing. This update takes it off its layer, and the plate below
    // must survive it.
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->PlateCount(kMessagePlateLayer), 0);
    EXPECT_EQ(g_PlateManager->PlateAt(1, 0), below);
}
