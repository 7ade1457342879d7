#include "core/FileUtils.h"
#include "core/RandomTable.h"
#include "graphics/FloorRenderer.h"
#include "graphics/ScreenFade.h"
#include "graphics/Targa.h"
#include "plates/LoadSavePlate.h"
#include "plates/PlateManager.h"
#include "shell/GameSaving.h"
#include "shell/Player.h"
#include "shell/RestSequence.h"
#include "shell/SaveLoadSteps.h"
#include "shell/RecordingFrameFakes.h"
#include "shell/ShellTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

void ObserveStep(const char* name)
{
    Log(std::string("step ") + name);
}

class FrameFunctionsTest : public ShellTest {
protected:
    FrameFunctionsTest()
    {
        g_GameClock = new CGameClock;
        g_GameClock->Record().tickPeriod = 41;
        g_GameClock->SetTicks(0);
        g_Server = new CServer;
        g_Server->AddLocalClient(nullptr, 0);
    }
    // Calls that are not step names.
    static std::vector<std::string> RendererCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : Calls())
            if (call.rfind("step ", 0) != 0)
                calls.push_back(call);
        return calls;
    }

    RecordingFrameFakes m_fakes;
};

TEST_F(FrameFunctionsTest, GameFrameRunsItsStepsInOrder)
{
    SetFrameStepObserver(ObserveStep);
    g_ScreenshotRequest = 1;
    RenderGameFrame();
    const std::vector<std::string> golden = {
        "step Pending load",
        "step Start frame",
        "StartFrame 0",
        "step Blank text",
        "step Mouse device",
        "step Centre view",
        "step Recorder",
        "step Voices",
        "step Rest sequence",
        "step Advance clock",
        "step Pulse",
        "step Plates",
        "step Highlight objects",
        "step Player view",
        "step Reveal shroud",
        "step Magic debug overlay",
        "step World centre",
        "step World effects",
        "step Projectiles",
        "step Sort sprites",
        "step Spell targets",
        "step Shooter game",
        "step Pause caption",
        "step Object tooltip",
        "step Extended tooltip",
        "step Magic effects",
        "step GUI and cursor",
        "step Render",
        "EndScene",
        "RenderToSurface",
        "step Post-render effects",
        "step Graphic items",
        "step Memory lists",
        "step Screenshot",
        "ShowSurface",
        "Lock",
        "CopyPixels",
        "Unlock",
        "step End frame",
        "ShowSurface",
        "EndFrame",
        "step Held mouse",
        "step World input",
        "step Recorder end frame",
        "step Save request",
    };
    EXPECT_EQ(Calls(), golden);
    EXPECT_EQ(GameFrameSteps().size(), 36u);
    EXPECT_EQ(g_ScreenshotRequest, 0);
}

TEST_F(FrameFunctionsTest, EveryStepHasItsOwnName)
{
    for (const TFrameStep& step : GameFrameSteps())
        EXPECT_EQ(FindGameFrameStep(step.name), &step) << step.name;
    EXPECT_EQ(CatchFatal([] { FindGameFrameStep("No such step"); }).text, "No step named \"No such step\"");
    // The world view draws in its own step, filled in by the world.
    ASSERT_NE(FindGameFrameStep("Player view"), nullptr);
    EXPECT_STREQ(FindGameFrameStep("Player view")->trace, "Entering showplayerview");
}

TEST_F(FrameFunctionsTest, OpenScreensKeepTheFrameFromBeingShown)
{
    CHookSnapshot hooks;
    struct Case {
        const char* name;
        void (*open)();
    } cases[] = {
        {"diary",
         [] {
             // The monster-log page has only the tabs' form.
             std::filesystem::create_directories("bmg");
             std::ofstream("bmg/diary.bmg") << "name \"DiaryMainPlate640\" begin form end form\n";
             g_Diary = new CDiary;
             g_Diary->Open(3);
             ASSERT_TRUE(g_Diary->IsOpen());
         }},
        {"automap", [] {
             g_AutomapView = new CAutomapView(513, 513, 800, 600);
             g_AutomapView->Open();
         }},
    };
    for (const Case& c : cases) {
        c.open();
        g_GameClock->Record().animationTicks = 0;
        Calls().clear();
        RenderGameFrame();
        EXPECT_EQ(RendererCalls(), (std::vector<std::string>{"StartFrame 0", "EndScene", "RenderToSurface", "EndFrame"}))
            << c.name;
        ResetScreens();
    }
}

// The pause screen freezes the frame drawn as the clock stopped and dims it a
// step each frame; it is shown, and freed once the clock runs again.
TEST_F(FrameFunctionsTest, PausedClockShowsThePauseScreen)
{
    RecordingSurface& surface = static_cast<RecordingSurface&>(*g_VorskedSurface);
    const uint16_t frozen = surface.m_pixels[3];
    g_GameClock->Pause();
    RenderGameFrame();
    ASSERT_NE(g_PauseScreen, nullptr);
    EXPECT_EQ(g_PauseScreen->m_width, RecordingSurface::kWidth);
    EXPECT_EQ(g_PauseScreen->m_step, 2);
    EXPECT_EQ(g_PauseScreen->m_frameCopy[3], frozen);
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "ShowSurface"), Calls().end());
    CPauser* pauser = g_PauseScreen;
    RenderGameFrame();
    EXPECT_EQ(g_PauseScreen, pauser);
    EXPECT_EQ(g_PauseScreen->m_step, 3);
    // The last steps leave the dimmed picture in the surface.
    for (int frame = 0; frame < CPauser::StepCount(); ++frame)
        RenderGameFrame();
    EXPECT_EQ(std::vector<uint16_t>(surface.m_pixels, surface.m_pixels + RecordingSurface::kWidth),
              std::vector<uint16_t>(g_PauseScreen->m_dimmed, g_PauseScreen->m_dimmed + RecordingSurface::kWidth));
    g_GameClock->Resume();
    RenderGameFrame();
    EXPECT_EQ(g_PauseScreen, nullptr);
}

// A save window opened over a game the player paused is drawn, not frozen
// under the pause screen.
TEST_F(FrameFunctionsTest, TheSaveWindowOverAPausedGameShowsNoPauseScreen)
{
    g_GameClock->Pause();
    RequestGameSave();
    RunSaveRequest();
    ASSERT_TRUE(SaveWindowOpen());
    RenderGameFrame();
    EXPECT_EQ(g_PauseScreen, nullptr);
    ResetGameSaving();
    RenderGameFrame();
    EXPECT_NE(g_PauseScreen, nullptr) << "the player's pause shows again once the window is gone";
    g_GameClock->Resume();
    RenderGameFrame();
}

// So is the load window (Ctrl+F6): the names typed into it show.
TEST_F(FrameFunctionsTest, TheLoadWindowOverAPausedGameShowsNoPauseScreen)
{
    g_PlateManager = new CPlateManager;
    g_GameClock->Pause();
    AddLoadSavePlate(kLoadSaveLoad, 1, 0, 0);
    RenderGameFrame();
    EXPECT_EQ(g_PauseScreen, nullptr);
    CPlate* window = g_PlateManager->FindPlate(kLoadSavePlateName, nullptr);
    ASSERT_NE(window, nullptr);
    window->Close();
    RenderGameFrame();
    RenderGameFrame();
    EXPECT_NE(g_PauseScreen, nullptr) << "the player's pause shows again once the window is gone";
    g_GameClock->Resume();
    RenderGameFrame();
    delete g_PlateManager;
    g_PlateManager = nullptr;
}

TEST_F(FrameFunctionsTest, PausedFrameDrawsAndTakesInputButRunsNoTick)
{
    g_GameClock->Pause();
    g_Mouse = new CMouse(nullptr);
    g_Mouse->m_leftClick = 1;
    g_Mouse->m_rightClick = 1;
    g_PendingKey = 'A';
    FakeTimer::Now() += 1000;
    SetFrameStepObserver(ObserveStep);
    RenderGameFrame();
    EXPECT_EQ(g_GameClock->Record().gameTicks, 0u);
    EXPECT_EQ(g_GameClock->Record().processedTicks, 0u);
    const std::vector<std::string>& calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "step Player view"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "step World input"), calls.end());
    EXPECT_EQ(g_PendingKey, 0);
    EXPECT_EQ(g_Mouse->m_leftClick, 0);
    EXPECT_EQ(g_Mouse->m_rightClick, 0);
    // Running again, the frame carries a tick.
    g_GameClock->Resume();
    FakeTimer::Now() += 41;
    RenderGameFrame();
    EXPECT_EQ(g_GameClock->Record().processedTicks, 1u);
}

// A rest started by object use is carried by the game frame: every frame is
// shown, black while the fade holds, and both the fade and the rest end.
TEST_F(FrameFunctionsTest, ARestShowsEveryFrameAndEnds)
{
    RecordingSurface& surface = static_cast<RecordingSurface&>(*g_VorskedSurface);
    ASSERT_TRUE(CRestSequence::Start(8));
    int frames = 0;
    int black = 0;
    for (; frames < 200 && (CRestSequence::Running() || g_FadeBlack.Running()); ++frames) {
        std::fill(std::begin(surface.m_pixels), std::end(surface.m_pixels), uint16_t(0x1234));
        Calls().clear();
        RenderGameFrame();
        ASSERT_EQ(std::count(Calls().begin(), Calls().end(), "ShowSurface"), 1) << "frame " << frames;
        black += std::all_of(std::begin(surface.m_pixels), std::end(surface.m_pixels),
                             [](uint16_t pixel) { return pixel == 0; });
    }
    EXPECT_FALSE(CRestSequence::Running());
    EXPECT_FALSE(g_FadeBlack.Running());
    // 20 frames out, black for the 8 hours held and the turn, 20 in, the end.
    EXPECT_EQ(frames, kFadeSteps + 9 + kFadeSteps + 1);
    EXPECT_EQ(black, 9);
}

TEST_F(FrameFunctionsTest, ScreenshotsAreNumberedJpegFiles)
{
    std::filesystem::create_directories("capture");
    WriteTextFile("capture/Keltaron_3.jpg", "old");
    WriteTextFile("capture/Keltaron_x.jpg", "not numbered");
    for (const char* expected : {"capture/Keltaron_4.jpg", "capture/Keltaron_5.jpg"}) {
        g_ScreenshotRequest = 1;
        RenderGameFrame();
        const std::vector<unsigned char> bytes = ReadBinaryFile(expected);
        ASSERT_GT(bytes.size(), 4u) << expected;
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xD8);
    }
    // Without a request, nothing is written.
    RenderGameFrame();
    EXPECT_FALSE(std::filesystem::exists("capture/Keltaron_6.jpg"));
    EXPECT_EQ(NextFreeFileNumber("capture\\Keltaron_*.jpg", "Keltaron_%d.jpg"), 6);
}

TEST_F(FrameFunctionsTest, ScreenshotMakesItsFolder)
{
    g_ScreenshotRequest = 1;
    RenderMenuFrame();
    EXPECT_TRUE(std::filesystem::exists("capture/Keltaron_1.jpg"));
}

int g_floorRows = 0;
int g_floorTiles = 0;

// Notes the button changes the menu frame passes on.
class RecordingMenu final : public CFullScreen {
public:
    int MouseDown(int button, int x, int y) override
    {
        Log("MouseDown " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int MouseUp(int button, int, int) override
    {
        Log("MouseUp " + std::to_string(button));
        return 1;
    }
    int MouseMove(int, int) override { return 1; }
    int KeyDown(int, int) override { return 0; }
    int Char(int, intptr_t) override { return 0; }
    int KeyUp(int, int) override { return 0; }
    void Draw() override { Log("Draw"); }
    void Tick(int arg) override { Log("Tick " + std::to_string(arg)); }
    void Build() override {}
    void Teardown() override {}
};

// The floor renderer of the view, counting what the menu frame asks of it.
class CountingFloor final : public CFloorRenderer {
public:
    void BeginFloor(int32_t, int32_t) override { ++g_floorRows; }
    void DrawTile(int32_t, int32_t, const TImageRecord* floor, const TImageRecord* cover1, const TImageRecord* cover2,
                  int32_t, int32_t, int32_t, int32_t, int32_t heightV) override
    {
        EXPECT_EQ(floor, nullptr);
        EXPECT_EQ(cover1, nullptr);
        EXPECT_EQ(cover2, nullptr);
        EXPECT_EQ(heightV, kEmptyFloorTile);
        ++g_floorTiles;
    }
    void SetTileFog(float) override {}
};

TEST_F(FrameFunctionsTest, MenuFrameClearsTheFloorAndPassesButtonChangesOnce)
{
    g_floorRows = 0;
    g_floorTiles = 0;
    CPlayer player;
    player.SetFloor(std::make_unique<CountingFloor>());
    g_Player = &player;
    g_MainMenu = new RecordingMenu;
    g_MainMenu->Open();
    g_Mouse = new CMouse(nullptr);
    RenderMenuFrame();
    // 800 x 600 in 64-pixel cells: 13 columns by 10 rows, after the last
    // world floor was dropped.
    EXPECT_EQ(g_floorTiles, 13 * 10);
    EXPECT_EQ(g_floorRows, 1);
    g_Player = nullptr;
    EXPECT_EQ(RendererCalls(),
              (std::vector<std::string>{"StartFrame 0", "SetViewPosition 0,0", "Draw", "EndScene", "RenderToSurface",
                                        "ShowSurface", "Lock", "Unlock", "EndFrame", "Tick 1"}));

    g_Mouse->m_leftDown = 1;
    g_Mouse->m_x = 7;
    g_Mouse->m_y = 9;
    g_Mouse->m_leftClick = 1;
    Calls().clear();
    RenderMenuFrame();
    RenderMenuFrame();
    g_Mouse->m_leftDown = 0;
    RenderMenuFrame();
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MouseDown 0 7,9"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "MouseUp 0"), 1);
    EXPECT_EQ(g_Mouse->m_leftClick, 0);
}

} // namespace

namespace {

// A release starts a grab period: the next frame grabs the screen after the
// GUI, and the sprite goes once the period is over or a game is loaded.
TEST_F(FrameFunctionsTest, TheFrameGrabberGrabsForItsPeriodAndIsFreedByALoad)
{
    g_TimeOfDay = new CTimeOfDay;
    g_FrameGrabber.Release(FrameGrabberTick());
    RenderGameFrame();
    EXPECT_NE(g_FrameGrabber.m_sprite, nullptr);
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "CopyPixels"), Calls().end());
    g_TimeOfDay->m_pulseCount = kGrabPeriod;
    RenderGameFrame();
    EXPECT_EQ(g_FrameGrabber.m_sprite, nullptr) << "the period is over";

    g_FrameGrabber.Release(FrameGrabberTick());
    RenderGameFrame();
    ASSERT_NE(g_FrameGrabber.m_sprite, nullptr);
    StartLoadedGame();
    EXPECT_EQ(g_FrameGrabber.m_sprite, nullptr);
    EXPECT_EQ(g_FrameGrabber.m_start, -kGrabPeriod);
}

// The grab takes the picture last shown. After a loading screen (a map
// switch behind it) that is the loading picture: the period ends without a
// picture and the new map shows as it is. A picture grabbed before the
// loading screen keeps fading out.
TEST_F(FrameFunctionsTest, AGrabAfterALoadingScreenTakesNoPicture)
{
    g_TimeOfDay = new CTimeOfDay;
    std::filesystem::create_directories("static");
    const uint8_t sky[2 * 2 * 3] = {200, 20, 20, 200, 20, 20, 200, 20, 20, 200, 20, 20};
    ASSERT_EQ(WriteTarga(sky, 2, 2, "static/back.tga"), 1);
    auto showLoadingScreen = [] {
        const int32_t drawn = LoadingScreenFramesDrawn();
        ShowLoadingScreen();
        CloseLoadingScreen();
        ASSERT_EQ(LoadingScreenFramesDrawn(), drawn + 1);
    };

    RenderGameFrame();
    showLoadingScreen();
    g_FrameGrabber.Release(FrameGrabberTick());
    RenderGameFrame();
    EXPECT_EQ(g_FrameGrabber.m_sprite, nullptr) << "the loading picture";
    EXPECT_EQ(g_FrameGrabber.m_start, -kGrabPeriod);
    RenderGameFrame();
    EXPECT_EQ(g_FrameGrabber.m_sprite, nullptr) << "the new map is no picture to fade from";

    g_FrameGrabber.Release(FrameGrabberTick());
    RenderGameFrame();
    const TSprite* grabbed = g_FrameGrabber.m_sprite;
    ASSERT_NE(grabbed, nullptr) << "a world frame before it";
    showLoadingScreen();
    RenderGameFrame();
    EXPECT_EQ(g_FrameGrabber.m_sprite, grabbed);
}

} // namespace

namespace {

LRESULT IgnoreMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

// The played keys and wheel steps of one frame: the characters typed and the
// wheel deltas, as the window receives them.
struct TPlayedInput {
    std::vector<int> characters;
    std::vector<int> wheel;
    bool operator==(const TPlayedInput&) const = default;
};

// A recording replayed through the frame's recorder step: each key reaches
// the window as the window system would deliver it, and the wheel steps
// recorded as values of their own come back as wheel messages.
TEST_F(FrameFunctionsTest, PlayedKeysTypeWhatTheirModifiersTypeAndTheWheelIsPlayedBack)
{
    struct Frame {
        int key;
        int modifiers;
        std::vector<int> wheel;
        TPlayedInput played;
    } frames[] = {
        {'K', 0, {}, {{'k'}, {}}},
        {'K', 4, {}, {{'K'}, {}}},        // Shift types the capital
        {'K', 1, {}, {{}, {}}},           // Ctrl and Alt type nothing
        {'K', 2, {}, {{}, {}}},
        {'7', 0, {}, {{'7'}, {}}},
        {'7', 1, {}, {{}, {}}},
        {0, 0, {-1, 1}, {{}, {-WHEEL_DELTA, WHEEL_DELTA}}},
    };
    InitRandomTable();
    {
        CInputRecorder recorder("played.rec", CInputRecorder::kRecording);
        for (const Frame& frame : frames) {
            if (frame.key)
                recorder.RecordKey(frame.key, frame.modifiers);
            for (int step : frame.wheel)
                recorder.RecordValueA(step);
            recorder.NextFrame();
        }
        recorder.Close();
    }
    InitRandomTable();
    g_MainWindow = CreateProgramWindow(IgnoreMessages);
    g_InputRecorder = new CInputRecorder("played.rec", CInputRecorder::kPlayback);
    for (const Frame& frame : frames) {
        ASSERT_TRUE(g_InputRecorder->IsPlaying()) << "the playback went out of step";
        FindGameFrameStep("Recorder")->run();
        TPlayedInput played;
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_CHAR)
                played.characters.push_back(int(message.wParam));
            if (message.message == WM_MOUSEWHEEL)
                played.wheel.push_back(GET_WHEEL_DELTA_WPARAM(message.wParam));
        }
        EXPECT_EQ(played, frame.played) << "key " << frame.key << " with modifiers " << frame.modifiers;
        g_InputRecorder->NextFrame();
    }
}

// A wheel turned while a recording runs is recorded once per message, in the
// frame that follows it.
TEST_F(FrameFunctionsTest, TheWheelIsRecordedAsItTurns)
{
    InitRandomTable();
    g_InputRecorder = new CInputRecorder("wheel.rec", CInputRecorder::kRecording);
    MainWndProc(reinterpret_cast<HWND>(uintptr_t(5)), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    MainWndProc(reinterpret_cast<HWND>(uintptr_t(5)), WM_MOUSEWHEEL, MAKEWPARAM(0, 0), 0);
    MainWndProc(reinterpret_cast<HWND>(uintptr_t(5)), WM_MOUSEWHEEL, MAKEWPARAM(0, 3 * WHEEL_DELTA), 0);
    g_InputRecorder->NextFrame();
    g_InputRecorder->Close();
    delete g_InputRecorder;
    g_InputRecorder = nullptr;

    InitRandomTable();
    CInputRecorder playback("wheel.rec", CInputRecorder::kPlayback);
    std::vector<int32_t> steps;
    for (int32_t step = 0; playback.PlayValueA(&step);)
        steps.push_back(step);
    EXPECT_EQ(steps, (std::vector<int32_t>{-1, 1})) << "a delta of 0 is no step";
}

} // namespace
