/*
 * Drives the program's window procedure and main loop pass with made-up messages and checks where
 * each one ends up. Most tests call the procedure directly through Send, Press and Release; a few
 * create a real window and post to its queue. Scripted plates, a menu and a diary entry write to
 * one shared log, so a test can compare the order in which they were asked as well as the outcome.
 * The outcome is read from globals such as the pending key, the release latch, the paused clock
 * and the quit flag. Those globals carry over from one step to the next, so the order of steps
 * within a test matters.
 */
#include "core/Config.h"
#include "editor/EditorShell.h"
#include "graphics/MouseDevice.h"
#include "gui/BMGui.h"
#include "menus/MainMenu.h"
#include "plates/LoadSavePlate.h"
#include "plates/PlateManager.h"
#include "shell/FrameFunctions.h"
#include "shell/GameSaving.h"
#include "shell/GameWiring.h"
#include "shell/LoadingOrder.h"
#include "shell/MainLoop.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/RecordingFrameFakes.h"
#include "shell/ShellTestSupport.h"
#include "shell/WindowProc.h"
#include "support/InertPlate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// An arbitrary handle that belongs to no window created here. Send hands it straight to the
// procedure, so the message tests need no real window.
HWND const kWindow = reinterpret_cast<HWND>(uintptr_t(77));

// Shared by the plate, the menu and the diary lambdas, so one comparison covers the order across
// all of them. SetUp clears it because the static vector outlives each test.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    MainWndProc(kWindow, message, wParam, lParam);
}

// Every press goes out with lParam 0, so the repeat bit Windows sets for a held key is never
// there. Two presses count as a repeat only because no Release came between them.
void Press(int key)
{
    Send(WM_KEYDOWN, WPARAM(key));
}

void Release(int key)
{
    Send(WM_KEYUP, WPARAM(key));
}

// A main menu that logs what reaches it and takes the keys it is told to.
class ScriptedMenu : public CFullScreen {
public:
    // The one key or character this menu reports as taken, on press, release and character alike.
    // The default -1 equals none of the codes sent here, so the menu then logs and declines
    // everything.
    int takenKey = -1;
    int KeyDown(int key, int modifiers) override
    {
        Log().push_back("menu down " + std::to_string(key) + " " + std::to_string(modifiers));
        return key == takenKey;
    }
    int KeyUp(int key, int) override
    {
        Log().push_back("menu up " + std::to_string(key));
        return key == takenKey;
    }
    int Char(int character, intptr_t) override
    {
        Log().push_back("menu char " + std::to_string(character));
        return character == takenKey;
    }
    void Build() override {}
    void Teardown() override {}
};

// A plate under every point that logs the keys offered to it, takes presses
// when told, and keeps the wheel's steps.
class WindowProcLogPlate : public InertPlate {
public:
    ~WindowProcLogPlate() override
    {
        if (destroyed)
            ++*destroyed;
    }
    int HitTest(int, int) override { return 1; }
    int KeyDown(int, int) override
    {
        Log().push_back("plate down");
        // The capture is already over when this returns. The procedure can tell a captured key
        // from an ordinary taken one only if it looked at the capture before offering the key to
        // the plates.
        if (endsCapture && g_BMGui)
            g_BMGui->m_hotkeyCapture = 0; // the plate took the key as the new hotkey
        return takesPress ? 1 : 0;
    }
    // Declines even when takesPress is set, so a release goes on to the screens and the bindings
    // after a press that was taken here.
    int KeyUp(int, int) override
    {
        Log().push_back("plate up");
        return 0;
    }
    int MouseWheel(int step) override
    {
        wheel.push_back(step);
        return 1;
    }

    bool takesPress = false;
    bool endsCapture = false;
    // Optional counter raised when the plate is destroyed. It must outlive the plate, which may be
    // freed as late as the fixture's destructor.
    int* destroyed = nullptr;
    std::vector<int> wheel;
};

// Gives each test a fresh config and clock, an empty log and a key list that binds F7 to pausing.
// The paused clock is how the tests see that a binding fired.
class WindowProcTest : public ShellTest {
protected:
    void SetUp() override
    {
        Log().clear();
        g_Config = new CConfig;
        g_GameClock = new CGameClock;
        g_EventKeyTable = nullptr;
        // A binding: the pause event on F7.
        WriteTextFile("keylist.txt", "-14\t- f7\t-\n");
        g_GameEventHandlers[kPauseEvent] = TogglePause;
    }
    // The manager may already be gone, as after WM_DESTROY; the pointer is null then and the
    // delete does nothing. It is cleared here so that the base fixture's destructor, which runs
    // next, finds no dangling pointer.
    ~WindowProcTest() override
    {
        delete g_PlateManager;
        g_PlateManager = nullptr;
        for (TKeyScreen& screen : KeyScreens())
            if (std::string(screen.name) == "Diary")
                screen = TKeyScreen{"Diary", nullptr, nullptr, nullptr, nullptr};
    }

    // A plate of the real plate manager on the layer (a new manager each
    // time).
    WindowProcLogPlate& AddLogPlate(int layer)
    {
        // Deleting the old manager frees its plates too, so a reference returned by an earlier
        // call is dead after this line. Exactly one log plate exists at a time.
        delete g_PlateManager;
        g_PlateManager = new CPlateManager;
        auto* plate = new WindowProcLogPlate;
        g_PlateManager->AddPlate(layer, plate, 0, 0, 1);
        return *plate;
    }
};

// At namespace scope so that the lambda without captures put into the diary's entry can read it,
// while each case sets it anew.
bool g_diaryOpen = false;

} // namespace

// Pressing A sets the pending key. After it is cleared, two more presses without a release leave
// it 0, and only a release followed by a press sets it again.
TEST_F(WindowProcTest, HeldKeySetsThePendingKeyOncePerPress)
{
    Press('A');
    EXPECT_EQ(g_PendingKey, 'A');
    g_PendingKey = 0; // a frame cleared it
    Press('A');
    Press('A');
    EXPECT_EQ(g_PendingKey, 0) << "repeats of a held key are not new presses";
    Release('A');
    Press('A');
    EXPECT_EQ(g_PendingKey, 'A');
    // Shift, Ctrl and Alt alone are no keys.
    g_PendingKey = 0;
    Release('A');
    Press(VK_SHIFT);
    EXPECT_EQ(g_PendingKey, 0);
}

// Two full strokes of F7 pause the clock and resume it. The third release has no press before it;
// had it counted, the clock would be paused again.
TEST_F(WindowProcTest, GameBindingsActOnKeyRelease)
{
    Press(VK_F7);
    EXPECT_FALSE(g_GameClock->IsPaused()) << "the press does nothing";
    Release(VK_F7);
    EXPECT_TRUE(g_GameClock->IsPaused());
    Press(VK_F7);
    Release(VK_F7);
    EXPECT_FALSE(g_GameClock->IsPaused());
    // A release without its press through the normal route does nothing.
    Release(VK_F7);
    EXPECT_FALSE(g_GameClock->IsPaused());
    // With Ctrl held the key is another key.
    HoldKey(VK_CONTROL, true);
    Press(VK_F7);
    Release(VK_F7);
    HoldKey(VK_CONTROL, false);
    EXPECT_FALSE(g_GameClock->IsPaused());
}

TEST_F(WindowProcTest, KeysGoThroughThePlatesAndTheScreensInOrder)
{
    // Each row gives who takes F7 (code 118) and the exact log expected. A press is offered to the
    // plates, then the open diary, then the active menu, and becomes the pending key only if all
    // decline. A release takes the same way and reaches the binding last. In the diary row the
    // menu is active as well, yet it logs nothing because the diary took both messages.
    struct Case {
        const char* name;
        bool plateTakes;
        bool diaryOpen;
        bool menuActive;
        int menuTakes;
        std::vector<std::string> log;
        bool paused;    // the binding on F7 fired on release
        int pendingKey; // the press became the pending key
    } cases[] = {
        {"nobody takes it", false, false, false, -1, {"plate down", "plate up"}, true, VK_F7},
        // The release still goes its way: the plate does not take it.
        {"a plate takes the press", true, false, false, -1, {"plate down", "plate up"}, true, 0},
        {"the open diary first", false, true, true, VK_F7,
         {"plate down", "diary down", "plate up", "diary up"}, false, 0},
        {"the active menu", false, false, true, VK_F7,
         {"plate down", "menu down 118 0", "plate up", "menu up 118"}, false, 0},
        {"the menu declines", false, false, true, -1,
         {"plate down", "menu down 118 0", "plate up", "menu up 118"}, true, VK_F7},
    };
    // The diary's entry is the program's own: it is put back afterwards.
    TKeyScreen* diaryScreen = nullptr;
    for (TKeyScreen& screen : KeyScreens())
        if (std::string(screen.name) == "Diary")
            diaryScreen = &screen;
    ASSERT_NE(diaryScreen, nullptr);
    // The copy is taken here, before the loop overwrites the entry, and the destructor writes it
    // back however the test body is left.
    struct Restore {
        TKeyScreen* screen;
        TKeyScreen kept;
        ~Restore() { *screen = kept; }
    } restore{diaryScreen, *diaryScreen};
    for (const Case& c : cases) {
        Log().clear();
        // A set latch keeps a release from firing its binding. Starting each case with 1 means a
        // case that expects the pause also proves that the press cleared the latch.
        g_KeyReleaseLatch = 1;
        g_PendingKey = 0;
        g_GameClock->Resume();
        AddLogPlate(1).takesPress = c.plateTakes;
        g_diaryOpen = c.diaryOpen;
        for (TKeyScreen& screen : KeyScreens()) {
            if (std::string(screen.name) == "Diary") {
                screen.isOpen = [] { return g_diaryOpen; };
                screen.keyDown = [](int, int) {
                    Log().push_back("diary down");
                    return true;
                };
                screen.keyUp = [](int, int) {
                    Log().push_back("diary up");
                    return true;
                };
            }
        }
        // The previous case's menu is freed first. The new one stays inactive unless the case
        // opens it, which is why the first two rows expect no menu lines.
        delete g_MainMenu;
        auto* menu = new ScriptedMenu;
        menu->takenKey = c.menuTakes;
        g_MainMenu = menu;
        if (c.menuActive)
            menu->Open();
        Press(VK_F7);
        Release(VK_F7);
        EXPECT_EQ(Log(), c.log) << c.name;
        EXPECT_EQ(g_GameClock->IsPaused(), c.paused) << c.name;
        EXPECT_EQ(g_PendingKey, c.pendingKey) << c.name;
    }
}

TEST_F(WindowProcTest, InTheEditorAKeysReleaseReachesThePlates)
{
    // The editor shell reads the frame's key itself; the plates get the
    // press and, for a field's Backspace or Enter, the release.
    struct TBareShell : CEditorShell {
        TBareShell() : CEditorShell(TBare{}) {}
    } shell;
    // Declared after the shell, so it is destroyed first and the global stops pointing at the
    // shell before the shell itself goes.
    struct Unset {
        ~Unset()
        {
            g_EditorShell = nullptr;
            g_EditorFlag = 0;
            g_EditorSubMode = 0;
        }
    } unset;
    g_EditorShell = &shell;
    g_EditorFlag = 1;
    g_EditorSubMode = 2;
    g_KeyReleaseLatch = 1;
    AddLogPlate(1);
    for (const int key : {int('A'), int(VK_BACK)}) {
        Press(key);
        Release(key);
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"plate down", "plate up", "plate down", "plate up"}));
    EXPECT_FALSE(g_GameClock->IsPaused());
}

// The latch separates the two ways a plate can take a key. F7 taken during a capture leaves it at
// 1 and the release does nothing; F8 taken with no capture sets it to 0.
TEST_F(WindowProcTest, KeyCapturedAsHotkeyDoesNotActOnRelease)
{
    CBMGui gui(0);
    g_BMGui = &gui;
    struct Unset {
        ~Unset() { g_BMGui = nullptr; }
    } unset;
    gui.m_hotkeyCapture = 1;
    WindowProcLogPlate& plate = AddLogPlate(1);
    plate.takesPress = plate.endsCapture = true;
    Press(VK_F7);
    EXPECT_EQ(g_KeyReleaseLatch, 1);
    Release(VK_F7);
    EXPECT_FALSE(g_GameClock->IsPaused());
    // A key a plate takes without a capture going on acts on release again.
    Press(VK_F8);
    EXPECT_EQ(g_KeyReleaseLatch, 0);
    Release(VK_F8);
    // F1 to F12 released over a plate of layer 6 start a capture.
    g_Mouse = new CMouse(nullptr);
    // Layer 5 has to come first. The capture is 0 at this point and must stay 0 there; after layer
    // 6 it is 1, and these new plates do not clear it.
    for (const int layer : {5, 6}) {
        AddLogPlate(layer);
        Press(VK_F3);
        Release(VK_F3);
        EXPECT_EQ(gui.m_hotkeyCapture, layer == 6 ? 1 : 0) << layer;
    }
}

// One running story rather than separate cases: each chord depends on the plate, save request,
// input lock or menu the previous ones left behind.
TEST_F(WindowProcTest, BuiltInKeys)
{
    CPlayer player;
    g_Player = &player;
    g_PlateManager = new CPlateManager;
    RecordingFrameFakes fakes;
    ResetGameSaving();
    // Runs before the fakes and the player are destroyed, so the plates are freed while both still
    // exist and the global does not keep the address of a local player.
    struct Unset {
        ~Unset()
        {
            ResetGameSaving();
            delete g_PlateManager;
            g_PlateManager = nullptr;
            g_Player = nullptr;
        }
    } unset;
    // The picture taken on Escape is written to dynamic/shot.xxx, and the checks below tell by
    // that file whether one was taken.
    std::filesystem::create_directory("dynamic");
    g_MainMenu = new CMainMenu;

    // A full stroke of the key with Ctrl held or not. Ctrl is let go at the end in either case, so
    // no chord affects the next.
    auto chord = [](int key, bool ctrl) {
        HoldKey(VK_CONTROL, ctrl);
        Press(key);
        Release(key);
        HoldKey(VK_CONTROL, false);
    };
    chord(VK_F5, false);
    chord(VK_F6, false);
    EXPECT_FALSE(GameSaveRequested()) << "F5 and F6 need Ctrl";
    EXPECT_EQ(g_PlateManager->PlateCount(1), 0) << "F5 and F6 need Ctrl";
    chord(VK_F5, true);
    EXPECT_TRUE(GameSaveRequested());
    chord(VK_F6, true);
    ASSERT_EQ(g_PlateManager->PlateCount(1), 1);
    auto* plate = dynamic_cast<CLoadSavePlate*>(g_PlateManager->PlateAt(1, 0));
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Mode(), kLoadSaveLoad);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 113);
    // The open plate takes the keys: Escape closes it and opens no menu.
    chord(VK_ESCAPE, false);
    EXPECT_TRUE(plate->IsClosing());
    EXPECT_FALSE(g_MainMenu->IsActive());
    EXPECT_FALSE(std::filesystem::exists("dynamic/shot.xxx"));
    // Escape only marked the plate as closing; this update removes it from the manager. The plate
    // pointer must not be used after this.
    g_PlateManager->Update(0);
    ASSERT_EQ(g_PlateManager->PlateCount(1), 0);
    // Drops the request left by the earlier Ctrl+F5. Otherwise the check under the input lock
    // would see that old request and fail.
    ResetGameSaving();
    player.m_inputLock = kPlayerInputLocked;
    chord(VK_F5, true);
    EXPECT_FALSE(GameSaveRequested()) << "no save request while the player's input is locked";

    // Escape takes the screen for the save pictures before the menu opens.
    EXPECT_FALSE(std::filesystem::exists("dynamic/shot.xxx"));
    // The input lock is still set here: it holds back the save request but not Escape.
    chord(VK_ESCAPE, false);
    EXPECT_TRUE(g_MainMenu->IsActive());
    EXPECT_TRUE(std::filesystem::exists("dynamic/shot.xxx"));
    // With the first picture removed, a file found after the next Escape could only be a new one.
    std::filesystem::remove("dynamic/shot.xxx");
    chord(VK_ESCAPE, false);
    EXPECT_FALSE(std::filesystem::exists("dynamic/shot.xxx")) << "Escape with the menu up does nothing more";

    EXPECT_EQ(g_ScreenshotRequest, 0);
    chord(VK_F11, true);
    EXPECT_EQ(g_ScreenshotRequest, 1);
}

TEST_F(WindowProcTest, CharactersAndTheWheel)
{
    auto* menu = new ScriptedMenu;
    g_MainMenu = menu;
    menu->Open();
    menu->takenKey = 'x';
    Send(WM_CHAR, 'x');
    Send(WM_CHAR, 'y');
    EXPECT_EQ(Log(), (std::vector<std::string>{"menu char 120", "menu char 121"}));

    const WindowProcLogPlate& plate = AddLogPlate(1);
    // The wheel's delta is the signed high word. Only its sign counts: 120 gives one step of 1,
    // and -240 gives a single -1, not two.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, -240));
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 0));
    EXPECT_EQ(plate.wheel, (std::vector<int>{1, -1})) << "a delta of 0 sends nothing";
}

// Coming back must restore the state from before, not simply resume: a clock that was already
// paused when the window lost focus stays paused.
TEST_F(WindowProcTest, ActivationPausesTheClock)
{
    struct Case {
        bool pausedBefore;
        bool pausedAfter;
    } cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        if (c.pausedBefore)
            g_GameClock->Pause();
        else
            g_GameClock->Resume();
        Send(WM_ACTIVATE, WA_INACTIVE);
        EXPECT_EQ(g_InactiveFlag, 1);
        EXPECT_TRUE(g_GameClock->IsPaused());
        Send(WM_ACTIVATE, WA_ACTIVE);
        EXPECT_EQ(g_InactiveFlag, 0);
        EXPECT_EQ(g_GameClock->IsPaused(), c.pausedAfter);
    }
    // Pressing and releasing Caps Lock switches its toggle on without any message to the
    // procedure, so the flag can become 1 only when the activation reads the keyboard.
    HoldKey(VK_CAPITAL, true);
    HoldKey(VK_CAPITAL, false);
    Send(WM_ACTIVATE, WA_CLICKACTIVE);
    EXPECT_EQ(g_CapsLock, 1) << "read from the keyboard on activation";
    // Once the program quits, activation is ignored.
    g_QuitFlag = 1;
    Send(WM_ACTIVATE, WA_INACTIVE);
    EXPECT_EQ(g_InactiveFlag, 0);
}

TEST_F(WindowProcTest, DestroyEndsTheLoop)
{
    // Static, so the lambda below can count without a capture. It is set to 0 again separately
    // because a static keeps its value if the test runs twice in one process.
    static int destroyed = 0;
    destroyed = 0;
    AddLogPlate(1).destroyed = &destroyed;
    g_WindowProcLinks.destroyMouseDevice = [] { ++destroyed; };
    Send(WM_DESTROY);
    EXPECT_EQ(g_QuitFlag, 1);
    EXPECT_EQ(destroyed, 2) << "the plates and the mouse device";
    EXPECT_EQ(g_PlateManager, nullptr);
    MSG message;
    // Taking the message out of the queue also keeps WM_QUIT from reaching a later test on this
    // thread.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
}

namespace {

// Counts the flushes of the texture cache.
class CountingCache : public VorskedTextureCache {
public:
    void ReleaseAll() override { ++flushes; }
    void Release(const void*, int32_t) override {}
    int flushes = 0;
};

} // namespace

// The expected counts are running totals. Opening the menu and returning to the game each add a
// flush. The save-slot screen adds none, and neither does the return from it, since the last
// tracked mode was already the game.
TEST_F(ShellTest, TextureCacheFlushesOnlyWhenATrackedModeStarts)
{
    CountingCache cache;
    g_VorskedTextureCache = &cache;
    g_MainMenu = new CMainMenu;
    ASSERT_STREQ(FrameChoices()[5].name, "Save-slot screen");

    struct Pass {
        const char* name;
        bool menu;
        bool saveSlots;
        int flushes;
    } passes[] = {
        {"the first frame of the game", false, false, 1},
        {"the game goes on", false, false, 1},
        {"the main menu opens", true, false, 2},
        {"back to the game", false, false, 3},
        {"the save-slot screen", false, true, 3},
        {"back from the save slots", false, false, 3},
    };
    for (const Pass& pass : passes) {
        if (pass.menu)
            g_MainMenu->Open();
        else
        {
            // The close is requested and ticked before the pass, so that the pass already runs as
            // a game frame.
            g_MainMenu->RequestClose();
            g_MainMenu->Tick(1);
        }
        delete g_SaveSlotPlate;
        g_SaveSlotPlate = pass.saveSlots ? new CSaveSlotPlate : nullptr;
        EXPECT_TRUE(RunMainLoopPass());
        EXPECT_EQ(cache.flushes, pass.flushes) << pass.name;
    }
    // The cache is a local object, so the global must let go of it before the test returns.
    g_VorskedTextureCache = nullptr;
}

TEST_F(ShellTest, TheMouseDeviceIsMadeOnlyForDirectInputWithoutDebugging)
{
    struct TDeviceCase {
        int32_t debug, directInput;
        bool made;
    };
    // The first entry names its type because the list's element type is deduced from it. Of the
    // three combinations only DirectInput on with debugging off makes a device.
    for (const TDeviceCase& c : {TDeviceCase{0, 1, true}, {0, 0, false}, {1, 1, false}}) {
        delete g_Config;
        g_Config = new CConfig;
        g_Config->debug = c.debug;
        g_Config->directInput = c.directInput;
        const TLoadingStep& step = ManagerLoadingSteps()[0];
        // The step is fetched by position, so its name is checked first; a reordered list then
        // fails here instead of running some other step.
        ASSERT_STREQ(step.name, "Mouse device");
        ASSERT_NE(step.run, nullptr);
        step.run();
        EXPECT_EQ(g_MouseDevice != nullptr, c.made) << c.debug << " " << c.directInput;
        delete g_MouseDevice;
        g_MouseDevice = nullptr;
    }
}

TEST_F(ShellTest, TheMouseDeviceFollowsTheWindowsActivationAndGoesWithTheWindow)
{
    // Connects the window procedure to the mouse device, so that activation and the window's end
    // reach the object made below.
    InstallGameWiring();
    g_MouseDevice = new CMouseDevice;
    HWND window = CreateProgramWindow(MainWndProc);
    // Straight to the procedure: an inactive window's pass waits for a message.
    MainWndProc(window, WM_ACTIVATE, WA_INACTIVE, 0);
    ASSERT_NE(g_MouseDevice, nullptr);
    EXPECT_EQ(g_MouseDevice->m_active, 0);
    MainWndProc(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(g_MouseDevice->m_active, 1);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(RunMainLoopPass());
    EXPECT_EQ(g_MouseDevice, nullptr) << "the window's end freed it";
}

// The game frame reads an active mouse device through the player's mouse;
// an inactive one is left alone.
TEST_F(ShellTest, TheGameFramePollsAnActiveMouseDeviceThroughTheMouse)
{
    g_MouseDevice = new CMouseDevice;
    g_Mouse = new CMouse(nullptr);
    const int32_t startX = g_Mouse->m_x;
    SetCursorPos(120, 80);
    RunGameFrameStep("Mouse device");
    // The cursor was moved to (120, 80), but the device has not been activated yet, so the step
    // must leave the mouse where it was.
    EXPECT_EQ(g_Mouse->m_x, startX);
    g_MouseDevice->m_active = 1;
    RunGameFrameStep("Mouse device");
    EXPECT_EQ(g_Mouse->m_x, 120);
    EXPECT_EQ(g_Mouse->m_y, 80);
    delete g_Mouse;
    g_Mouse = nullptr;
    delete g_MouseDevice;
    g_MouseDevice = nullptr;
}

TEST_F(ShellTest, InactiveWindowSleepsUntilAMessage)
{
    g_InactiveFlag = 1;
    HWND window = CreateProgramWindow(MainWndProc);
    // Posted before the pass on purpose: an inactive pass waits for a message, and with an empty
    // queue it would not return.
    PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(RunMainLoopPass());
    EXPECT_EQ(g_InactiveFlag, 0) << "the activation was handled";
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(RunMainLoopPass());
    EXPECT_EQ(g_QuitFlag, 1);
}
