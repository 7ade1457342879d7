#include "core/GameClock.h"
#include "core/Hook.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMGui.h"
#include "gui/BmgLayout.h"
#include "menus/Minimap.h"
#include "plates/ControlPlate.h"
#include "plates/KeyBindingPlate.h"
#include "plates/PlateManager.h"
#include "shell/QuickSlotPlate.h"
#include "shell/ShellTestSupport.h"
#include "shell/FrameFunctions.h"
#include "shell/GameFlow.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"
#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <utility>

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
    for (const Step& step : steps) {
        EXPECT_TRUE(step.run || step.waitsFor) << table << ": " << step.name;
        // A step whose function exists waits for nothing.
        EXPECT_FALSE(step.run && step.waitsFor) << table << ": " << step.name << " waits for " << step.waitsFor;
    }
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

namespace {

class WiredShellTest : public ShellTest {
protected:
    WiredShellTest() { InstallGameWiring(); }
    ~WiredShellTest() override
    {
        delete g_BMGui;
        g_BMGui = nullptr;
    }
};

// The events the key-bindings window offers a row for act through the
// handlers the wiring installs, the window's own key and the pause key
// among them; the minimap key opens and closes the minimap.
TEST_F(WiredShellTest, TheKeyBindingsWindowsEventsHaveTheirHandlers)
{
    for (int event : {0, 1, 9, 10, 13, 15, 19})
        EXPECT_NE(g_GameEventHandlers[event], nullptr) << event;
    EXPECT_EQ(g_GameEventHandlers[1], &ToggleKeyBindingsPlate);
    EXPECT_EQ(g_GameEventHandlers[13], &TogglePause);
    EXPECT_EQ(g_GameEventHandlers[15], &ToggleMinimapPlate);
}

// The start screen's layout is read from "bmg\startup.bmg" by the installed
// reader.
TEST_F(WiredShellTest, TheStartScreensLayoutIsRead)
{
    g_BMGui = new CBMGui(0);
    std::filesystem::create_directories("bmg");
    WriteTextFile("bmg/startup.bmg", "name \"Start\"\n"
                                     "begin form\n"
                                     "  begin static name \"New game\" end static position (20, 10)\n"
                                     "  begin static name \"Quit\" end static position (20, 40)\n"
                                     "end form\n");
    std::unique_ptr<CBMControl> root(LoadBmgObject("startup.bmg"));
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<CBMFormControl*>(root.get()), nullptr);
    CStartScreen screen(nullptr);
    screen.Open();
    EXPECT_TRUE(screen.IsActive());
}

// Each form the plates ask of the sample tree's layout files is there: a
// file the panels write keeps the forms others put in it.
TEST_F(WiredShellTest, TheSampleLayoutsHoldEveryFormThePlatesLoad)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    g_BMGui = new CBMGui(0);
    const std::pair<const char*, const char*> forms[] = {
        {"dialogpl.bmg", "DualDialog"}, {"dialogpl.bmg", "DialogLog"}, {"dialogpl.bmg", "Monologue"},
        {"dialogpl.bmg", "BookText"},   {"dialogpl.bmg", "BookImage"}, {"automap.bmg", "TeleportPlate"},
        {"inventpl.bmg", "Quickslot Plate"},
    };
    for (const auto& [file, name] : forms) {
        std::unique_ptr<CBMControl> form(LoadBmgObject(file, name, 0));
        EXPECT_NE(form, nullptr) << file << " " << name;
    }
}

// A plate's content that counts the wheel's steps.
class WheelCounter final : public CBMControl {
public:
    int MouseWheel(int direction) override
    {
        steps += direction;
        return 1;
    }
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int HitTest(int, int) override { return 1; }
    int Refresh() override { return 0; }
    int steps = 0;
};

// WM_MOUSEWHEEL reaches the control of the front plate through the plate
// manager; a turn of 0 reaches nothing.
TEST_F(WiredShellTest, TheWheelReachesTheFrontPlatesControl)
{
    InstallPlateSystem();
    auto* counter = new WheelCounter;
    g_PlateManager->AddPlate(kKeyBindingsLayer, new CControlPlate(counter, 40, 40), 10, 10, 1);
    for (int delta : {WHEEL_DELTA, WHEEL_DELTA, -WHEEL_DELTA, 0})
        MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    EXPECT_EQ(counter->steps, 1);
    // A hidden layer's plate is passed over.
    g_PlateManager->SetLayerVisible(kKeyBindingsLayer, 0);
    MainWndProc(nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(counter->steps, 1);
}

// The quick-slot plate's form is the quick bar the hotkeys look up, until
// the plate goes.
TEST_F(WiredShellTest, TheQuickSlotPlateRegistersItsForm)
{
    InstallPlateSystem();
    CQuickBarPlate* plate = CreateQuickSlotPlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_NE(g_QuickBarForm, nullptr);
    DestroyPlateSystem();
    EXPECT_EQ(g_QuickBarForm, nullptr);
}

// Function keys released over the quick bar's layer start hotkey capture.
TEST_F(WiredShellTest, FunctionKeysOverTheQuickBarStartHotkeyCapture)
{
    g_BMGui = new CBMGui(0);
    InstallPlateSystem();
    g_Mouse = new CMouse(nullptr);
    g_PlateManager->AddPlate(kQuickBarLayer, new CControlPlate(new WheelCounter, 40, 40), 100, 100, 1);
    g_KeyReleaseLatch = 0;
    g_Mouse->m_x = 10;
    g_Mouse->m_y = 10;
    MainWndProc(nullptr, WM_KEYUP, VK_F3, 0);
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 0) << "away from the quick bar";
    g_KeyReleaseLatch = 0;
    g_Mouse->m_x = 110;
    g_Mouse->m_y = 110;
    MainWndProc(nullptr, WM_KEYUP, VK_F3, 0);
    EXPECT_EQ(g_BMGui->m_hotkeyCapture, 1);
}

} // namespace
