/*
 * Renders the frames of the screens that can cover the game and checks the order of their steps by
 * comparing a log of calls with a fixed list. The recording classes override draw, update and
 * input methods to write a line with Log; a test puts one in the screen's global pointer, sets the
 * mouse and the pending key, renders a frame and reads Calls(). The log grows until it is cleared,
 * so one list may span several frames. Later tests go through RunMainLoopPass and MainWndProc to
 * see which screen gets the pass or the message.
 */
#include "graphics/SpriteSorter.h"
#include "plates/Plate.h"
#include "plates/PlateManager.h"
#include "shell/GamePulse.h"
#include "shell/GameWiring.h"
#include "shell/MainLoop.h"
#include "shell/Player.h"
#include "world/RoofManager.h"
#include "shell/RecordingFrameFakes.h"
#include "shell/ShellTestSupport.h"
#include "graphics/TextBoxes.h"
#include "support/FontFixture.h"
#include "support/InertPlate.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The position as the expected lists spell it, without a space: At(5, 6) gives "5,6".
std::string At(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

// A plate that notes its updates and draws.
class RecordingPlate final : public InertPlate {
public:
    // The argument goes into the log because frames differ in it: the editor shell's second frame
    // passes 1 where its first passed 0.
    void Update(int ticked) override { Log("Plates Update " + std::to_string(ticked)); }
    // The depth is read through the pointer at the moment of the call, so the log holds the value
    // the frame started the plates with, -1000 in the monologue frame.
    void Draw(VorskedRenderer*, int, int, int* depth) override { Log("Plates Draw " + std::to_string(*depth)); }
};

// A screen's mouse operations, noted under its name.
void LogButton(const char* screen, const char* what, int button, int x, int y)
{
    // Joins the parts with single spaces: screen "Slots", what "MouseDown", button 0 at 7,9
    // becomes "Slots MouseDown 0 7,9". The lists compare whole strings, so a change here changes
    // every list with a button in it.
    Log(std::string(screen) + " " + what + " " + std::to_string(button) + " " + At(x, y));
}

void LogMove(const char* screen, int x, int y)
{
    Log(std::string(screen) + " MouseMove " + At(x, y));
}

// Stands in for the automap and notes what reaches it. Opening is left to the base class, so a
// test must still call Open() before the map counts as up. The key methods return true, the answer
// of a screen that has used the key.
class RecordingAutomap final : public CAutomapView {
public:
    RecordingAutomap() : CAutomapView(513, 513, 800, 600) {}
    void Draw(VorskedSurface*) override { Log("Automap Draw"); }
    void Update() override { Log("Automap Update"); }
    int MouseDown(int button, int x, int y) override
    {
        LogButton("Automap", "MouseDown", button, x, y);
        return 0;
    }
    int MouseUp(int button, int x, int y) override
    {
        LogButton("Automap", "MouseUp", button, x, y);
        return 0;
    }
    int MouseMove(int x, int y) override
    {
        LogMove("Automap", x, y);
        return 1;
    }
    bool KeyDown(int key, int) override
    {
        Log("Automap KeyDown " + std::to_string(key));
        return true;
    }
    bool KeyUp(int key, int) override
    {
        Log("Automap KeyUp " + std::to_string(key));
        return true;
    }
    bool Char(int character) override
    {
        Log("Automap Char " + std::to_string(character));
        return true;
    }
};

// Notes ResetInput as well as the mouse, so that the list shows the reset coming after the frame's
// button and move have been handed over.
class RecordingSaveSlots final : public CSaveSlotPlate {
public:
    void Draw(VorskedSurface*) override { Log("Slots Draw"); }
    void MouseDown(int button, int x, int y) override { LogButton("Slots", "MouseDown", button, x, y); }
    void MouseUp(int button, int x, int y) override { LogButton("Slots", "MouseUp", button, x, y); }
    void MouseMove(int x, int y) override { LogMove("Slots", x, y); }
    void ResetInput() override { Log("Slots ResetInput"); }
};

// Notes button presses without their position, unlike the other screens, so the lists read
// "Options MouseDown 0". A release closes the screen from inside its own mouse method, which lets
// a test watch the frame finish with a screen that has just closed.
class RecordingOptions final : public COptionsScreen {
public:
    void Draw(VorskedSurface*) override { Log("Options Draw"); }
    void MouseDown(int button, int, int) override { Log("Options MouseDown " + std::to_string(button)); }
    // Its close button acts on release.
    void MouseUp(int button, int, int) override
    {
        Log("Options MouseUp " + std::to_string(button));
        Close();
    }
    void MouseMove(int x, int y) override { Log("Options MouseMove " + At(x, y)); }
    void ResetControls() override { Log("Options ResetControls"); }
};

// Draw and Advance write separate lines, which fixes their order: the credits are drawn at their
// present place before they move on.
class RecordingCredits final : public CCredits {
public:
    void Draw(VorskedSurface*) override { Log("Credits Draw"); }
    void Advance() override { Log("Credits Advance"); }
};

// Show is not part of the base class, so tests that hold the picture through g_Scrying cast the
// pointer back to this type to open it.
class RecordingScrying final : public CScrying {
public:
    void Draw() override { Log("Scrying Draw"); }
    // Open without a picture file.
    void Show() { m_open = true; }
};

// Opening sets the flag and does nothing else, and it writes no line, so a list starts with the
// frame's own calls. The mouse methods return true, as taken.
class RecordingClueBook final : public CClueBook {
public:
    void Open() override { SetOpen(true); }
    void Update() override { Log("ClueBook Update"); }
    void Draw(VorskedRenderer*) override { Log("ClueBook Draw"); }
    bool MouseDown(int button, int x, int y) override
    {
        LogButton("ClueBook", "MouseDown", button, x, y);
        return true;
    }
    bool MouseUp(int button, int x, int y) override
    {
        LogButton("ClueBook", "MouseUp", button, x, y);
        return true;
    }
    bool MouseMove(int x, int y) override
    {
        LogMove("ClueBook", x, y);
        return true;
    }
};

class RecordingTooltip final : public CExtendedTooltip {
public:
    void Draw() override { Log("Tooltip Draw"); }
};

// The roofs' fade as the edit mode's steps find it.
std::string RoofFade()
{
    // Gives " roofs " and the counter, or nothing when no roof manager is set. The empty case
    // matters to the main loop test, which looks for the exact line "Edit DrawStatus".
    return g_RoofManager ? " roofs " + std::to_string(g_RoofManager->FadeCounter()) : "";
}

// HandleInput notes the pending key's value at the time of the call. With 'E' pending the line
// ends in 69, which proves that the key is still there when the input step runs and is cleared
// later in the frame.
class RecordingEditMode final : public CEditMode {
public:
    void Update() override { Log("Edit Update"); }
    void UpdateObjects() override { Log("Edit UpdateObjects" + RoofFade()); }
    void DrawSelection() override { Log("Edit DrawSelection"); }
    void DrawStatus() override { Log("Edit DrawStatus" + RoofFade()); }
    void HandleInput() override { Log("Edit HandleInput " + std::to_string(g_PendingKey)); }
};

// Its view starts at 0,0 and moves to 64,32 in UpdateInput. A frame that read the view before the
// input would log "SetViewPosition 0,0", so the numbers show which of the two came first.
class RecordingEditorShell final : public CEditorShell {
public:
    RecordingEditorShell() : CEditorShell(TBare{}) {}
    void UpdateInput() override
    {
        Log("Shell UpdateInput");
        m_viewX = 64;
        m_viewY = 32;
    }
    void OnFrame() override { Log("Shell OnFrame"); }
    void UpdateCapture() override { Log("Shell UpdateCapture"); }
    void ClearMouseEvents() override { Log("Shell ClearMouseEvents"); }
    LRESULT OnWindowMessage(UINT message, WPARAM, LPARAM) override
    {
        Log("Shell message " + std::to_string(message));
        return 0;
    }
    int32_t GetViewX() const override { return m_viewX; }
    int32_t GetViewY() const override { return m_viewY; }

private:
    int32_t m_viewX = 0;
    int32_t m_viewY = 0;
};

// Step reports false after noting the call; the frame goes on to the shell's UpdateCapture all the
// same.
class RecordingCapture final : public CWorldCapture {
public:
    bool Step() override
    {
        Log("Capture Step");
        return false;
    }
};

// Sets up what the frames share: a clock at zero with a tick period of 41, a mouse without a
// window, one recording plate and a recording tooltip. Screens are left out, so each test decides
// which one is up.
class ScreenFramesTest : public ShellTest {
protected:
    ScreenFramesTest()
    {
        g_GameClock = new CGameClock;
        g_GameClock->Record().tickPeriod = 41;
        g_GameClock->SetTicks(0);
        g_Mouse = new CMouse(nullptr);
        g_PlateManager = new CPlateManager;
        g_PlateManager->AddPlate(0, new RecordingPlate, 0, 0, 1);
        SetExtendedTooltip(new RecordingTooltip);
    }
    ~ScreenFramesTest() override
    {
        // The pointer is cleared after the delete because it is global and would otherwise still
        // point to the freed manager when the next test starts.
        delete g_PlateManager;
        g_PlateManager = nullptr;
    }

    static void PointAt(int x, int y)
    {
        g_Mouse->m_x = x;
        g_Mouse->m_y = y;
    }
    // Sets the held state and the click together, as a real press would. A frame clears the click
    // but the held state stays until PressLeft(false), which is how a test produces a release in a
    // later frame.
    static void PressLeft(bool down)
    {
        g_Mouse->m_leftDown = down;
        g_Mouse->m_leftClick = down;
    }
    // Looks at the clicks and leaves the held states alone: a button may stay down over many
    // frames, while a click belongs to one.
    static void ExpectInputCleared()
    {
        EXPECT_EQ(g_Mouse->m_leftClick, 0);
        EXPECT_EQ(g_Mouse->m_rightClick, 0);
    }

    // As a member it is built before the fixture's constructor body runs and destroyed after the
    // destructor's, so it is in place for the whole test.
    RecordingFrameFakes m_fakes;
};

using Golden = std::vector<std::string>;

// The automap's input comes after EndFrame, so a click acts on the map as it was just drawn. The
// button is handed over before the move and the update follows both. The pending 'M' is cleared
// without showing up as a key line, since keys reach the map through window messages.
TEST_F(ScreenFramesTest, AutomapFrameRunsItsStepsInOrder)
{
    g_TimeOfDay = new CTimeOfDay;
    // With 100 ticks to the hour the time asked for is 1200, twelve hours' worth. The list wants
    // it set before StartFrame, ahead of any drawing.
    g_TimeOfDay->m_ticksPerHour = 100;
    g_TimeOfDayLinks.setTwilightTime = [](int32_t time, int32_t immediately) {
        Log("SetTime " + std::to_string(time) + " " + std::to_string(immediately));
    };
    g_AutomapView = new RecordingAutomap;
    g_AutomapView->Open();
    g_PendingKey = 'M';
    PointAt(5, 6);
    PressLeft(true);
    RenderAutomapFrame();
    const Golden golden = {
        "SetTime 1200 1",
        "StartFrame 0",
        "Automap Draw",
        "Tooltip Draw",
        "EndScene",
        "RenderToSurface",
        "ShowSurface",
        "Lock",
        "Unlock",
        "EndFrame",
        "Automap MouseDown 0 5,6",
        "Automap MouseMove 5,6",
        "Automap Update",
    };
    EXPECT_EQ(Calls(), golden);
    EXPECT_EQ(g_PendingKey, 0);
    ExpectInputCleared();
}

// Notes where sprites are drawn, and draws nothing.
class SpriteNotingRenderer final : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        places.push_back({x, y});
    }
    // Places in the order of drawing. The test empties it between its two halves so that the
    // second half sees the automap frame's sprites alone.
    std::vector<std::pair<int32_t, int32_t>> places;
};

// The automap shows no world: a floating text of the world stays off it,
// though its map position lies within the screen.
TEST_F(ScreenFramesTest, TheAutomapFrameDrawsNoFloatingTexts)
{
    FixtureFontTable fonts;
    g_AutomapView = new RecordingAutomap;
    g_AutomapView->Open();
    g_FloatText.Add(100, 120, "%s", "Ouch");
    SpriteNotingRenderer renderer;
    // The old renderer is kept because the new one is a local object: the global must not point to
    // it once the test returns.
    VorskedRenderer* kept = std::exchange(g_VorskedRenderer, &renderer);
    // Draws the text directly first. Without this proof that it can be seen, the check after the
    // automap frame would also pass if the text had never been drawable.
    g_FloatText.DrawAll(0, 0);
    EXPECT_FALSE(renderer.places.empty()) << "a view there shows the text";
    renderer.places.clear();
    RenderAutomapFrame();
    // The frame may draw other sprites, so only the text's surroundings are tested: x from 100 to
    // 199 and y from 100 to 139, around the place 100,120 where it was added.
    for (const auto& [x, y] : renderer.places)
        EXPECT_FALSE(x >= 100 && x < 200 && y >= 100 && y < 140) << "a glyph of the text at (" << x << ", " << y << ")";
    g_VorskedRenderer = kept;
    // The floating texts are global and outlive the test. Ticking one time more than the life of a
    // text lets this one run out before another test draws.
    for (int32_t tick = 0; tick <= kFloatTextLife; ++tick)
        g_FloatText.Tick();
}

TEST_F(ScreenFramesTest, AutomapGetsButtonChangesOnceAndUpdatesOncePerTickPeriod)
{
    g_AutomapView = new RecordingAutomap;
    g_AutomapView->Open();
    // Keeps the mouse and update lines and drops the rest. The prefix "Automap M" matches
    // MouseDown, MouseUp and MouseMove, but not "Automap Draw". The log is cleared on the way out,
    // so every call returns what happened since the one before.
    auto screenCalls = [] {
        Golden calls;
        for (const std::string& call : Calls())
            if (call.rfind("Automap M", 0) == 0 || call == "Automap Update")
                calls.push_back(call);
        Calls().clear();
        return calls;
    };
    // The first frame updates the map although the timer has not moved since the start.
    PointAt(0, 0);
    RenderAutomapFrame();
    EXPECT_EQ(screenCalls(), (Golden{"Automap MouseMove 0,0", "Automap Update"}));
    // Held over two frames, within one tick period: one press, no update.
    g_Mouse->m_rightDown = 1;
    // Advances by exactly the tick period. Neither of the next two frames updates the map; it
    // takes the further step of 1, making 42, so the period has to be exceeded and not just
    // reached. The move is sent in every frame, even with the pointer at rest.
    FakeTimer::Now() += 41;
    RenderAutomapFrame();
    RenderAutomapFrame();
    EXPECT_EQ(screenCalls(), (Golden{"Automap MouseDown 1 0,0", "Automap MouseMove 0,0", "Automap MouseMove 0,0"}));
    g_Mouse->m_rightDown = 0;
    FakeTimer::Now() += 1;
    RenderAutomapFrame();
    EXPECT_EQ(screenCalls(), (Golden{"Automap MouseUp 1 0,0", "Automap MouseMove 0,0", "Automap Update"}));
}

// One list covers two frames, because the log is not cleared between them. The button comes
// through as a press in the first and a release in the second, each once, while the unmoved
// pointer is reported in both. The plates get 0 both times.
TEST_F(ScreenFramesTest, DiscPlateFrameRunsItsStepsInOrder)
{
    g_SaveSlotPlate = new RecordingSaveSlots;
    PointAt(7, 9);
    PressLeft(true);
    RenderDiscPlateFrame();
    PressLeft(false);
    RenderDiscPlateFrame();
    const Golden golden = {
        "StartFrame 0",
        "Plates Update 0",
        "Slots Draw",
        "Slots MouseDown 0 7,9",
        "Slots MouseMove 7,9",
        "Slots ResetInput",
        "EndFrame",
        "StartFrame 0",
        "Plates Update 0",
        "Slots Draw",
        "Slots MouseUp 0 7,9",
        "Slots MouseMove 7,9",
        "Slots ResetInput",
        "EndFrame",
    };
    EXPECT_EQ(Calls(), golden);
    ExpectInputCleared();
}

TEST_F(ScreenFramesTest, OptionsFrameDestroysTheScreenOnceItClosedAndTheGameReturns)
{
    // Building the screen already writes a line, so the log is checked and cleared before the
    // first frame.
    g_OptionsScreen = new RecordingOptions;
    EXPECT_EQ(Calls(), (Golden{"CopyPixels"})) << "the still of the screen, taken on opening";
    Calls().clear();
    PointAt(3, 4);
    PressLeft(true);
    // This frame is rendered directly; the later ones go through the main loop, which picks the
    // screen itself.
    RenderOptionsFrame();
    EXPECT_EQ(Calls(), (Golden{"StartFrame 0", "Plates Update 0", "Options Draw", "ShowSurface", "EndFrame",
                               "Options MouseDown 0", "Options MouseMove 3,4", "Options ResetControls"}));
    // An assertion that stops the test: the frames below need the screen still to exist.
    ASSERT_NE(g_OptionsScreen, nullptr);
    ExpectInputCleared();

    // Releasing the button closes it: the frame ends with the screen gone.
    PressLeft(false);
    Calls().clear();
    // The release closes the screen in the middle of the frame, yet the move and ResetControls
    // still reach it. It must therefore be destroyed after its last call, not in the mouse method,
    // and be gone when the pass returns.
    ASSERT_TRUE(RunMainLoopPass());
    EXPECT_EQ(Calls(), (Golden{"StartFrame 0", "Plates Update 0", "Options Draw", "ShowSurface", "EndFrame",
                               "Options MouseUp 0", "Options MouseMove 3,4", "Options ResetControls"}));
    EXPECT_EQ(g_OptionsScreen, nullptr);
    EXPECT_EQ(g_ModeEntered[kModeOptions], 1);
    // Set this late on purpose: step names would otherwise mix into the lists above. The next pass
    // must begin with the game frame's first step, "Pending load", which shows that the game is
    // back.
    SetFrameStepObserver([](const char* step) { Log(std::string("step ") + step); });
    Calls().clear();
    ASSERT_TRUE(RunMainLoopPass());
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().front(), "step Pending load");
    EXPECT_EQ(g_ModeEntered[kModeGame], 1);
}

// Gives a step of the game's tables a function for the test and puts the
// step's own back at its end.
template <typename Step>
class StepStandIn {
public:
    // Takes the present function before putting in the new one, so the destructor has something to
    // restore. The step is read at once and must not be null, so the name looked up has to exist
    // in the table. The new function is a plain pointer, which means a lambda passed here cannot
    // capture.
    StepStandIn(Step* step, void (*run)()) : m_step(step), m_kept(step->run) { step->run = run; }
    ~StepStandIn() { m_step->run = m_kept; }
    StepStandIn(const StepStandIn&) = delete;
    StepStandIn& operator=(const StepStandIn&) = delete;

private:
    // Points into the game's own table rather than at a copy, which is why the change is seen by
    // the frame and must be undone.
    Step* m_step;
    void (*m_kept)();
};

TPulseStep* FindPulseTickStep(const char* name)
{
    for (TPulseStep& step : PulseTickSteps())
        if (std::string(step.name) == name)
            return &step;
    return nullptr;
}

// The voices and the world input are the game frame's steps, the
// monologue the pulse's.
TEST_F(ScreenFramesTest, MonologueFrameRunsItsStepsInOrderWithoutAGameTick)
{
    g_Scrying = new RecordingScrying;
    static_cast<RecordingScrying*>(g_Scrying)->Show();
    const StepStandIn<TFrameStep> voices(FindGameFrameStep("Voices"), [] { Log("Voices"); });
    const StepStandIn<TPulseStep> monologues(FindPulseTickStep("Monologues"), [] { Log("Monologues"); });
    const StepStandIn<TFrameStep> input(FindGameFrameStep("World input"), [] {
        Log("WorldInput");
        ClearFrameInput();
    });
    g_PendingKey = 'Q';
    PressLeft(true);
    // Far more than one tick period of 41 goes by, enough for 24 ticks. Both tick counts still
    // have to be 0 afterwards, so the frame keeps the game's time standing.
    FakeTimer::Now() += 1000;
    RenderMonologueFrame();
    const Golden golden = {
        "StartFrame 0",
        "SetViewPosition 0,0",
        "Voices",
        "Plates Update 0",
        "Monologues",
        "Tooltip Draw",
        "Plates Draw -1000",
        "EndScene",
        "RenderToSurface",
        "Lock",
        "Unlock",
        "Scrying Draw",
        "ShowSurface",
        "EndFrame",
        "WorldInput",
    };
    EXPECT_EQ(Calls(), golden);
    EXPECT_EQ(g_GameClock->Record().gameTicks, 0u);
    EXPECT_EQ(g_GameClock->Record().processedTicks, 0u);
    EXPECT_EQ(g_PendingKey, 0);
    ExpectInputCleared();
}

// The game's own world input step, as the program is wired: the player
// controller takes the frame's mouse, then the key and the clicks are gone.
TEST_F(ScreenFramesTest, TheMonologueFramesInputReachesThePlayerController)
{
    InstallGameWiring();
    g_Scrying = new RecordingScrying;
    static_cast<RecordingScrying*>(g_Scrying)->Show();
    CPlayer player;
    g_Player = &player;
    // Two different numbers, so that swapped axes would fail.
    PointAt(123, 45);
    g_PendingKey = 'Q';
    PressLeft(true);
    RenderMonologueFrame();
    // Cleared before the local player goes out of scope; the values are then read from the object
    // itself.
    g_Player = nullptr;
    EXPECT_EQ(player.m_frameMouseX, 123);
    EXPECT_EQ(player.m_frameMouseY, 45);
    EXPECT_EQ(g_PendingKey, 0);
    ExpectInputCleared();
}

// Neither the key nor the click leads to a line of the credits, but both are used up, so they
// cannot act on the screen that follows.
TEST_F(ScreenFramesTest, CreditsFrameRunsItsStepsInOrder)
{
    g_Credits = new RecordingCredits;
    g_PendingKey = 'C';
    PressLeft(true);
    RenderCreditsFrame();
    EXPECT_EQ(Calls(),
              (Golden{"StartFrame 0", "Plates Update 0", "Credits Draw", "Credits Advance", "ShowSurface", "EndFrame"}));
    EXPECT_EQ(g_PendingKey, 0);
    ExpectInputCleared();
}

// The clue book takes its mouse before it updates and draws, so a click shows in the same frame.
// This is the reverse of the automap, whose input follows the drawing. The held right button
// arrives as button 1.
TEST_F(ScreenFramesTest, ClueBookFrameRunsItsStepsInOrder)
{
    g_ClueBook = new RecordingClueBook;
    g_ClueBook->Open();
    PointAt(2, 8);
    g_Mouse->m_rightDown = 1;
    RenderClueBookFrame();
    const Golden golden = {
        "StartFrame 0",
        "Plates Update 0",
        "ClueBook MouseDown 1 2,8",
        "ClueBook MouseMove 2,8",
        "ClueBook Update",
        "ClueBook Draw",
        "EndScene",
        "RenderToSurface",
        "ShowSurface",
        "EndFrame",
    };
    EXPECT_EQ(Calls(), golden);
}

// The edit mode's frame in the program as it is wired: a step table whose
// world steps give way to the overview's while the overview is on. The
// roofs take their step at the edit mode's view after its status.
TEST_F(ScreenFramesTest, EditModeFrameRunsItsStepTableInOrder)
{
    InstallGameWiring();
    CRoofManager roofs;
    // One step of fading in brings the counter to its full value. The expected lines are built
    // from that, so the assertion stops the test if the start is wrong.
    roofs.UpdateFade(1);
    ASSERT_EQ(roofs.FadeCounter(), kRoofFadeSteps) << "the roofs fade in";
    g_RoofManager = &roofs;
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    SetFrameStepObserver([](const char* step) { Log(std::string("step ") + step); });
    struct Case {
        const char* name;
        bool overview;
        Golden golden;
    };
    // The status is drawn before the roofs' step and the objects are updated after it. The first
    // therefore sees the full counter and the second one less.
    const std::string fade = " roofs " + std::to_string(kRoofFadeSteps);
    const std::string faded = " roofs " + std::to_string(kRoofFadeSteps - 1);
    // The world case has to come first: it uses up one step of the fade, and a second world case
    // behind it would start one lower. The overview case runs no roof step and no input step, but
    // it does clear the key.
    const Case cases[] = {
        {"world",
         false,
         {"step Frame start", "StartFrame 0", "step Recorder", "step Input", "Edit HandleInput 69", "step Sorter view",
          "step Status", "Edit DrawStatus" + fade, "step Roofs", "step Sort sprites", "step GUI", "step Text boxes",
          "step Render", "EndScene", "RenderToSurface", "step Selection", "Edit DrawSelection", "step Draw commands",
          "Lock", "Unlock", "step Show", "ShowSurface", "step Frame end", "EndFrame", "step Script frame",
          "step Objects", "Edit UpdateObjects" + faded, "step Recorder end frame", "step Clear input"}},
        {"overview",
         true,
         {"step Frame start", "StartFrame 0", "step Recorder", "step Overview", "Edit Update", "step GUI",
          "step Text boxes", "step Render", "EndScene", "RenderToSurface", "step Draw commands", "Lock", "Unlock",
          "step Show", "ShowSurface", "step Frame end", "EndFrame", "step Recorder end frame", "step Clear input"}},
    };
    for (const Case& c : cases) {
        // A new edit mode for each case, so the overview is off until the case switches it on.
        // Deleting a null pointer in the first round does nothing.
        delete g_EditMode;
        g_EditMode = new RecordingEditMode;
        if (c.overview)
            g_EditMode->ToggleOverviewBuffer();
        g_PendingKey = 'E';
        PressLeft(true);
        Calls().clear();
        RenderEditorFrame();
        EXPECT_EQ(Calls(), c.golden) << c.name;
        EXPECT_EQ(g_PendingKey, 0) << c.name;
        ExpectInputCleared();
    }
    EXPECT_EQ(sorter.m_scrollX, g_EditMode->ViewX());
    g_SpriteSorter = nullptr;
    g_RoofManager = nullptr;
}

// The shell's input sets the view, and both the renderer and the sprite sorter must then have
// 64,32 in the same frame. The capture's step comes after EndFrame, and the mouse events are
// cleared last so that everything before can still read them.
TEST_F(ScreenFramesTest, EditorShellFrameRunsItsStepsInOrder)
{
    g_EditorShell = new RecordingEditorShell;
    g_WorldCapture = new RecordingCapture;
    CSpriteSorter sorter;
    g_SpriteSorter = &sorter;
    g_PendingKey = 'A';
    RenderEditorShellFrame();
    const Golden golden = {
        "StartFrame 0",
        "Shell UpdateInput",
        "Plates Update 0",
        // The view of this frame's input, before the shell draws.
        "SetViewPosition 64,32",
        "Shell OnFrame",
        // The view's markers go into the scene, under the windows: nothing
        // is drawn on the finished surface.
        "EndScene",
        "RenderToSurface",
        "ShowSurface",
        "EndFrame",
        "Capture Step",
        "Shell UpdateCapture",
        "Shell ClearMouseEvents",
    };
    EXPECT_EQ(Calls(), golden);
    EXPECT_EQ(sorter.m_scrollX, 64);
    EXPECT_EQ(sorter.m_scrollY, 32);
    EXPECT_EQ(g_PendingKey, 0) << "the frame's key is used up";
    // The plates' update flag alternates.
    Calls().clear();
    // The first frame's list has "Plates Update 0"; one more frame must give 1, and give it once.
    RenderEditorShellFrame();
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "Plates Update 1"), 1);
    g_SpriteSorter = nullptr;
}

// A call that only one frame makes.
const char* const kFrameMarks[] = {"Credits Draw",      "Automap Draw", "ClueBook Draw", "Slots Draw",
                                   "Options Draw",      "Shell UpdateInput", "Edit DrawStatus", "Scrying Draw",
                                   "step Start frame"};

// The main loop picks the first screen that is up, by priority.
TEST_F(ScreenFramesTest, MainLoopChoosesTheFrameOfTheScreenThatIsUp)
{
    // One screen set-up with the line that marks its frame. The mark must be one of kFrameMarks,
    // or no expectation would ask for it. A tracked mode of -1 matches no counter, so a frame with
    // -1 must leave every mode count at 0.
    struct Case {
        const char* name;
        void (*setUp)();
        const char* frameMark;
        int trackedMode;
    } cases[] = {
        {"credits", [] { g_Credits = new RecordingCredits; }, "Credits Draw", kModeCredits},
        {"open automap",
         [] {
             g_AutomapView = new RecordingAutomap;
             g_AutomapView->Open();
         },
         "Automap Draw", kModeAutomap},
        {"credits before the automap",
         [] {
             // Both screens are up here, so the result depends on priority alone; the "options
             // before the editor" case does the same.
             g_Credits = new RecordingCredits;
             g_AutomapView = new RecordingAutomap;
             g_AutomapView->Open();
         },
         "Credits Draw", kModeCredits},
        {"closed automap", [] { g_AutomapView = new RecordingAutomap; }, "step Start frame", kModeGame},
        {"open clue book",
         [] {
             g_ClueBook = new RecordingClueBook;
             g_ClueBook->Open();
         },
         "ClueBook Draw", -1},
        {"closed clue book", [] { g_ClueBook = new RecordingClueBook; }, "step Start frame", kModeGame},
        {"save slots", [] { g_SaveSlotPlate = new RecordingSaveSlots; }, "Slots Draw", -1},
        {"options", [] { g_OptionsScreen = new RecordingOptions; }, "Options Draw", kModeOptions},
        {"editor shell",
         [] {
             g_EditorFlag = 1;
             g_EditorShell = new RecordingEditorShell;
         },
         "Shell UpdateInput", -1},
        {"edit mode",
         [] {
             g_EditorFlag = 1;
             g_EditorSubMode = 0;
             g_EditMode = new RecordingEditMode;
         },
         "Edit DrawStatus", -1},
        {"options before the editor",
         [] {
             g_EditorFlag = 1;
             g_EditorShell = new RecordingEditorShell;
             g_OptionsScreen = new RecordingOptions;
         },
         "Options Draw", kModeOptions},
        {"monologue picture",
         [] {
             g_Scrying = new RecordingScrying;
             static_cast<RecordingScrying*>(g_Scrying)->Show();
         },
         "Scrying Draw", kModeMonologue},
        {"closed monologue picture", [] { g_Scrying = new RecordingScrying; }, "step Start frame", kModeGame},
    };
    // The game frame has no recording class and is known by its step "Start frame". The edit
    // mode's frame also reports steps, but its first is called "Frame start" and does not match.
    SetFrameStepObserver([](const char* step) { Log(std::string("step ") + step); });
    for (const Case& c : cases) {
        // Starts each case without the screens of the one before. The tooltip is set again after
        // the reset, and the mode counters return to 0 so that one pass can be seen as exactly 1.
        ResetScreens();
        SetExtendedTooltip(new RecordingTooltip);
        for (int& entered : g_ModeEntered)
            entered = 0;
        c.setUp();
        // Cleared after the set-up, because building the options screen writes a line of its own.
        Calls().clear();
        ASSERT_TRUE(RunMainLoopPass()) << c.name;
        // Exactly one frame's mark.
        for (const char* mark : kFrameMarks) {
            const bool expected = std::string(mark) == c.frameMark;
            // Whole lines are counted, not prefixes, and the marks of the other frames must be
            // absent.
            EXPECT_EQ(std::count(Calls().begin(), Calls().end(), mark), expected ? 1 : 0) << c.name << ": " << mark;
        }
        for (int mode = 0; mode < kTrackedModeCount; ++mode)
            EXPECT_EQ(g_ModeEntered[mode], mode == c.trackedMode ? 1 : 0) << c.name << " mode " << mode;
    }
}

TEST_F(ScreenFramesTest, OpenAutomapTakesKeysAndKeepsTheGameFrameFromBeingShown)
{
    g_AutomapView = new RecordingAutomap;
    // An invented handle that serves as a value to pass along; there is no window behind it.
    HWND window = reinterpret_cast<HWND>(uintptr_t(77));
    // Closed, it sees nothing.
    MainWndProc(window, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(Calls().empty());
    // The key sent while the map was closed may have become the pending key. It is set to 0 here
    // so that the check below speaks for the open map.
    g_PendingKey = 0;
    g_KeyReleaseLatch = 1;
    g_AutomapView->Open();
    MainWndProc(window, WM_KEYDOWN, 'A', 0);
    MainWndProc(window, WM_KEYUP, 'A', 0);
    MainWndProc(window, WM_CHAR, 'a', 0);
    EXPECT_EQ(Calls(), (Golden{"Automap KeyDown 65", "Automap KeyUp 65", "Automap Char 97"}));
    // The key taken by the map does not become the pending key.
    EXPECT_EQ(g_PendingKey, 0);

    Calls().clear();
    // Calls the game's frame directly, past the main loop's choice, with the map still open. The
    // frame may run but must not show its surface over the map.
    RenderGameFrame();
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "ShowSurface"), 0);
}

TEST_F(ScreenFramesTest, EditorShellGetsTheMouseMessagesOnlyInItsSubMode)
{
    g_EditorShell = new RecordingEditorShell;
    HWND window = reinterpret_cast<HWND>(uintptr_t(77));
    // The press is sent before the sub-mode changes and the release after it, so just the press
    // may appear in the log.
    g_EditorFlag = 1;
    MainWndProc(window, WM_LBUTTONDOWN, 0, 0);
    g_EditorSubMode = 1;
    MainWndProc(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Calls(), (Golden{"Shell message " + std::to_string(WM_LBUTTONDOWN)}));
}

} // namespace
