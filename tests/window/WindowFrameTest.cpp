// The SDL2 window library in a real X server (ctest runs this program under
// xvfb-run): its window, its frames and its input as window messages.
#include "graphics/VorskedBinding.h"

#include "core/Config.h"
#include "graphics/Sprite.h"
#include "shell/VideoPlayer.h"
#include "support/RenderTestSupport.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleScreens.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// The implementation numbers given to StartRenderLibrary and to the configuration block: 0 draws
// into an SDL window, 1 draws without one.
const int kWindow = 0;
const int kHeadless = 1;

// Finds the library's window by trying SDL's ids, which count up from 1. A window opened after a
// restart gets a new id, so the first one alone would not do. The lowest live id wins, and null is
// returned when none of 1 to 63 is alive.
SDL_Window* LibraryWindow()
{
    for (Uint32 id = 1; id < 64; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            return window;
    }
    return nullptr;
}

// Looks for messages (which runs the window's pump) and dispatches them.
void Drain()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // WM_QUIT belongs to no window, so dispatching it would reach no window procedure and
        // leave no trace. It is logged by hand for CountLogged, and the loop goes on to empty the
        // rest of the queue.
        if (message.message == WM_QUIT) {
            WindowLog().push_back({nullptr, WM_QUIT, message.wParam, 0});
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Gives the first entry that matches both values, or null. The pointer leads into the log itself,
// so it is good only until the log is cleared or grows.
const LoggedMessage* FindLogged(UINT message, WPARAM wParam)
{
    for (const LoggedMessage& entry : WindowLog()) {
        if (entry.message == message && entry.wParam == wParam)
            return &entry;
    }
    return nullptr;
}

// SDL_PushEvent gives 1 when the event was queued, 0 when a filter dropped it and a negative
// number on an error, so only 1 will do. The ASSERT leaves this helper only; the calling test runs
// on, though marked as failed.
void Push(SDL_Event event)
{
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// A pushed event does not change SDL's own keyboard state, so the key state the tests ask for has
// to come from the events themselves.
void PushKey(bool down, SDL_Keycode sym, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    Push(event);
}

// The click count travels with the event: a press with 2 clicks is what the mouse test expects to
// see as a double click.
void PushButton(bool down, Uint8 button, Uint8 clicks, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    Push(event);
}

void PushWindowEvent(Uint8 what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    Push(event);
}

// A 16 x 16 sprite: a ring of two colours around a transparent middle.
TSprite* MakeRing()
{
    std::vector<uint16_t> pixels(16 * 16, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int dx = x - 8, dy = y - 8;
            int distance = dx * dx + dy * dy;
            // Squared distances from 16 to 63 make the ring, from radius 4 up to but not including
            // 8. On row 8, x = 1 gives 49 and is coloured, x = 0 gives 64 and stays clear, as does
            // the centre with 0.
            if (distance >= 16 && distance < 64)
                pixels[size_t(y * 16 + x)] = (x + y) % 2 ? 0xFFE0 : 0x07FF;
        }
    }
    return CreateSprite16(pixels.data(), 16, 16);
}

// Draws one fixed scene and shows it, so that frames of different implementations and modes can be
// compared. It is laid out for 640 x 480 whatever the mode. The white box is filled after the
// scene has gone to the surface and must still end up there, which the configuration test checks.
void DrawScene()
{
    TSprite* ring = MakeRing();
    DllVorskedStartFrame(7);
    g_VorskedRenderer->SetViewPosition(0, 0);
    g_VorskedRenderer->FillBox(0, 0, 10, 640, 480, 32, 64, 128);
    g_VorskedRenderer->FillBox(100, 50, 0, 200, 120, 255, 0, 0);
    // Overlaps the red box from x 250 to 299 and y 100 to 169, so the frame also shows which of
    // the two lies in front.
    g_VorskedRenderer->FillBox(250, 100, -5, 100, 100, 0, 255, 0);
    // The rings run down the diagonal from (-8, -8) to (619, 467). The first is cut off at the top
    // left, and the last, reaching to row 482, at the bottom of a 480-line screen.
    for (int i = 0; i < 20; ++i)
        g_VorskedRenderer->DrawSprite(ring, i * 33 - 8, i * 25 - 8, i % 3 - 1, 0, 0, 0, 0);
    g_VorskedRenderer->DrawSpriteAlpha(ring, 300, 150, -10, 0, 0, 0, 128, 0, 1);
    g_VorskedRenderer->EndScene();
    g_VorskedRenderer->RenderToSurface(g_VorskedSurface);
    g_VorskedRenderer->FillBox(600, 440, 0, 80, 80, 255, 255, 255);
    g_VorskedRenderer->ShowSurface(g_VorskedSurface);
    DllVorskedEndFrame();
    // The texture cache lets go of the sprite before it is freed, or it would keep an entry for
    // memory that is gone.
    g_VorskedTextureCache->Release(ring, 1);
    FreeSprite(&ring);
}

// Starts the library with its window anew for each test and leaves the message log empty. A failed
// ASSERT in SetUp keeps the test body from running, so the tests can rely on m_window being a
// window at their start.
class WindowLibrary : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartRenderLibrary(kWindow), 1);
        ASSERT_NE(g_VorskedRenderer, nullptr);
        m_window = reinterpret_cast<HWND>(DllVorskedGetInfo(kVorskedInfoWindow));
        ASSERT_TRUE(IsWindow(m_window));
        // The messages of the start-up are handled and then forgotten, so that counts such as the
        // single WM_CLOSE cover only what the test itself pushed.
        Drain();
        WindowLog().clear();
    }

    RenderSession m_session;
    HWND m_window = nullptr;
};

} // namespace

TEST_F(WindowLibrary, FramesMatchTheHeadlessLibrary)
{
    EXPECT_STREQ(DllVorskedGetIdentification(), "Keltaron software renderer, SDL2 window");
    SDL_Window* window = LibraryWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Keltaron");
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    for (bool pixels555 : {false, true}) {
        SCOPED_TRACE(pixels555 ? "5-5-5" : "5-6-5");
        // Needed on the second pass, since the first one ends with the headless library in use.
        ASSERT_EQ(StartRenderLibrary(kWindow), 1);
        ASSERT_EQ(ApplyScreen(640, 480, pixels555), 1);
        DrawScene();
        Drain();
        std::vector<uint16_t> shown = ReadScreen();
        // The pixel lies under the clear centre of the first ring, so the background of 32, 64,
        // 128 shows. In 5-6-5 its parts become 4, 16 and 16, which is 0x2210; in 5-5-5 they become
        // 4, 8 and 16, which is 0x1110.
        EXPECT_EQ(shown[0], pixels555 ? 0x1110 : 0x2210);
        EXPECT_EQ(shown[60 * 640 + 110], pixels555 ? 0x7C00 : 0xF800);

        // Starts from the configuration in use and changes the implementation alone, so a
        // difference between the frames can only come from that.
        VorskedConfiguration block = CurrentVorskedConfiguration();
        block.implementation = kHeadless;
        ASSERT_EQ(ApplyVorsked(block), 1);
        ASSERT_EQ(ApplyScreen(640, 480, pixels555), 1);
        DrawScene();
        EXPECT_TRUE(ReadScreen() == shown) << "the window's frame differs from the headless one";
    }
}

TEST_F(WindowLibrary, WindowFollowsTheConfiguration)
{
    ASSERT_EQ(ApplyScreen(1024, 768, false), 1);
    SDL_Window* window = LibraryWindow();
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0;
    SDL_RenderGetLogicalSize(SDL_GetRenderer(window), &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(g_VorskedSurface->Width(), 1024);
    DrawScene();
    Drain();
    // The white box starts at (600, 440) and so covers this pixel. The far corner below is outside
    // the whole scene and stays black.
    EXPECT_EQ(*g_VorskedSurface->PixelAddress(639, 479), 0xFFFF);
    EXPECT_EQ(*g_VorskedSurface->PixelAddress(1023, 767), 0);
}

// A mode applied for good resizes the window; a video's passing 640 x 480
// is shown scaled into the window as it stands, which keeps its size.
TEST_F(WindowLibrary, AVideosModeKeepsTheWindowsSize)
{
    // Fetched once and used to the end, so the test also relies on the mode changes keeping this
    // same window.
    SDL_Window* window = LibraryWindow();
    ASSERT_NE(window, nullptr);
    auto windowSize = [window] {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        return std::pair<int, int>(width, height);
    };
    // The size of the picture that SDL scales into the window; it may differ from the window's own
    // size, and during a video it does.
    auto logicalSize = [window] {
        int width = 0, height = 0;
        SDL_RenderGetLogicalSize(SDL_GetRenderer(window), &width, &height);
        return std::pair<int, int>(width, height);
    };
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));
    // The same 640 x 480 that a video uses further down, but applied for good here, so this time
    // the window must shrink.
    ASSERT_EQ(ApplyScreen(640, 480, false), 1);
    EXPECT_EQ(windowSize(), std::make_pair(640, 480)) << "the display page's choice resizes the window";
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));

    TempDir dir;
    ASSERT_TRUE(MakeVideoWithFfmpeg("narrow.bik", "color=c=red:size=320x240", 2, 50));
    // The player works with the program's globals, so the test puts its own values in and hands
    // the old ones back at the end.
    CConfig* config = g_Config;
    g_Config = new CConfig;
    const int screenWidth = g_ScreenWidth, screenHeight = g_ScreenHeight;
    g_ScreenWidth = 800;
    g_ScreenHeight = 600;
    ResetVideoDisplaySize();
    // Switched and not restored, as the first start-up video does.
    PlayVideo("narrow.bik", 1, 0, 0);
    EXPECT_EQ(g_VorskedSurface->Width(), 640) << "the video switched the mode";
    EXPECT_EQ(logicalSize(), std::make_pair(640, 480));
    EXPECT_EQ(windowSize(), std::make_pair(800, 600)) << "the window shrank for the video";
    // Switched and restored, as the menu's intro.
    ASSERT_EQ(ApplyScreen(800, 600, false), 1);
    // With 1 as the third argument the old mode returns after the video, where the 0 above left
    // the surface at 640.
    PlayVideo("narrow.bik", 1, 1, 0);
    EXPECT_EQ(g_VorskedSurface->Width(), 800);
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));
    // A mode applied afterwards resizes the window again.
    ASSERT_EQ(ApplyScreen(1024, 768, false), 1);
    EXPECT_EQ(windowSize(), std::make_pair(1024, 768));

    ResetVideoDisplaySize();
    g_ScreenWidth = screenWidth;
    g_ScreenHeight = screenHeight;
    delete g_Config;
    g_Config = config;
}

TEST_F(WindowLibrary, KeysBecomeKeyMessagesAndKeyState)
{
    // The two codes differ for keys that exist on both sides: left Shift arrives as VK_SHIFT in
    // the message but is held as VK_LSHIFT in the state. Left Alt is VK_MENU in both.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int message; // the virtual key of the message
        int held;    // the key the state shows held
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A', 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z', 'Z'},
        {SDLK_5, SDL_SCANCODE_5, '5', '5'},
        {SDLK_F1, SDL_SCANCODE_F1, VK_F1, VK_F1},
        {SDLK_F12, SDL_SCANCODE_F12, VK_F12, VK_F12},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VK_SHIFT, VK_LSHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VK_CONTROL, VK_RCONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, VK_MENU, VK_MENU},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_NUMPAD7},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VK_OEM_1, VK_OEM_1},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, VK_LEFT, VK_LEFT},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, VK_SPACE, VK_SPACE},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, VK_PRINT, VK_PRINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WindowLog().clear();
        PushKey(true, c.sym, c.scancode);
        Drain();
        const LoggedMessage* down = FindLogged(WM_KEYDOWN, WPARAM(c.message));
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->window, m_window);
        // Bit 31 of a key message's lParam is clear for a press and set for a release.
        EXPECT_EQ(uint32_t(down->lParam) >> 31, 0u);
        EXPECT_NE(GetAsyncKeyState(c.held) & 0x8000, 0);

        PushKey(false, c.sym, c.scancode);
        Drain();
        const LoggedMessage* up = FindLogged(WM_KEYUP, WPARAM(c.message));
        ASSERT_NE(up, nullptr);
        // The top two bits together: 3 means that the key is being released and was down before.
        EXPECT_EQ(uint32_t(up->lParam) >> 30, 3u);
        // The whole value must be 0, not just the held bit.
        EXPECT_EQ(GetAsyncKeyState(c.held), 0);
    }

    // A key without a virtual key says nothing.
    WindowLog().clear();
    PushKey(true, SDLK_MUTE, SDL_SCANCODE_MUTE);
    Drain();
    EXPECT_EQ(CountLogged(WM_KEYDOWN), 0u);
}

TEST_F(WindowLibrary, TextBecomesCharacters)
{
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // Seven bytes of UTF-8: one for the a, two for the e acute, three for the euro sign and one
    // for the exclamation mark.
    std::strcpy(text.text.text, "a\xC3\xA9\xE2\x82\xAC!"); // a, e acute, euro sign, !
    Push(text);
    // SDL sends no text event for backspace, so its character has to come from the key press.
    PushKey(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    Drain();
    std::vector<WPARAM> typed;
    for (const LoggedMessage& entry : WindowLog()) {
        if (entry.message == WM_CHAR)
            typed.push_back(entry.wParam);
    }
    // The e acute arrives as its single code 0xE9, while the euro sign, U+20AC, does not fit into
    // a byte and yields no character.
    EXPECT_EQ(typed, (std::vector<WPARAM>{'a', 0xE9, '!', VK_BACK}));
}

TEST_F(WindowLibrary, MouseBecomesMouseMessages)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 100;
    motion.motion.y = 50;
    Push(motion);
    PushButton(true, SDL_BUTTON_LEFT, 1, 101, 51);
    PushButton(false, SDL_BUTTON_LEFT, 1, 101, 51);
    // The second press must arrive as WM_LBUTTONDBLCLK instead of another WM_LBUTTONDOWN; its
    // release is an ordinary one.
    PushButton(true, SDL_BUTTON_LEFT, 2, 102, 52);
    PushButton(false, SDL_BUTTON_LEFT, 2, 102, 52);
    PushButton(true, SDL_BUTTON_RIGHT, 1, 103, 53);
    PushButton(false, SDL_BUTTON_RIGHT, 1, 103, 53);
    // Left without a release, so that the key state at the end has one button held.
    PushButton(true, SDL_BUTTON_MIDDLE, 1, 104, 54);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // No position is given with the wheel, so its message must carry the last known one, the
    // middle button's (104, 54).
    wheel.wheel.y = -2;
    Push(wheel);
    Drain();

    struct Expected {
        UINT message;
        int x, y;
    };
    const Expected expected[] = {
        {WM_MOUSEMOVE, 100, 50},     {WM_LBUTTONDOWN, 101, 51},  {WM_LBUTTONUP, 101, 51},
        {WM_LBUTTONDBLCLK, 102, 52}, {WM_LBUTTONUP, 102, 52},    {WM_RBUTTONDOWN, 103, 53},
        {WM_RBUTTONUP, 103, 53},     {WM_MBUTTONDOWN, 104, 54},  {WM_MOUSEWHEEL, 104, 54},
    };
    std::vector<LoggedMessage> mouse;
    for (const LoggedMessage& entry : WindowLog()) {
        // The mouse messages have consecutive numbers between these two, so other messages in the
        // log, such as those for activation, are left out.
        if (entry.message >= WM_MOUSEMOVE && entry.message <= WM_MOUSEWHEEL)
            mouse.push_back(entry);
    }
    // The loop below indexes the expected list by the same number, so an extra message must end
    // the test here.
    ASSERT_EQ(mouse.size(), std::size(expected));
    for (size_t i = 0; i < mouse.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mouse[i].message, expected[i].message);
        EXPECT_EQ(GET_X_LPARAM(mouse[i].lParam), expected[i].x);
        EXPECT_EQ(GET_Y_LPARAM(mouse[i].lParam), expected[i].y);
    }
    // SDL counts notches and Windows counts WHEEL_DELTA, 120, for each: two notches towards the
    // user give -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(mouse.back().wParam), -2 * WHEEL_DELTA);
    EXPECT_NE(GetAsyncKeyState(VK_MBUTTON) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(WindowLibrary, ActivationIsSentAndClosingEndsTheLoop)
{
    // Its release is not pushed in this test, so only the loss of the focus can clear the key's
    // state.
    PushKey(true, SDLK_a, SDL_SCANCODE_A);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // Activation is sent while the program only looks at the queue; posted
    // messages wait to be dispatched.
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_NE(FindLogged(WM_ACTIVATE, WA_INACTIVE), nullptr);
    // The key press is still waiting in the queue, as looking with PM_NOREMOVE dispatches nothing.
    EXPECT_EQ(CountLogged(WM_KEYDOWN), 0u);
    EXPECT_EQ(GetAsyncKeyState('A'), 0) << "held keys are let go";

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Drain();
    EXPECT_NE(FindLogged(WM_ACTIVATE, WA_ACTIVE), nullptr);

    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Drain();
    // One close event must run the whole chain once: the window is asked to close, is destroyed,
    // and the quit message ends the loop. Drain itself logs that last one.
    EXPECT_EQ(CountLogged(WM_CLOSE), 1u);
    EXPECT_EQ(CountLogged(WM_DESTROY), 1u);
    EXPECT_EQ(CountLogged(WM_QUIT), 1u);
    EXPECT_FALSE(IsWindow(m_window));
}

TEST_F(WindowLibrary, CursorFollowsTheProgramsCounter)
{
    // ShowCursor moves a counter by one and returns its new value; the cursor shows while it is 0
    // or more. From 0, one FALSE gives -1 and hides it, and one TRUE brings it back. The starting
    // value is not known, hence the loops.
    int counter = ShowCursor(FALSE);
    while (counter >= 0)
        counter = ShowCursor(FALSE);
    Drain();
    // SDL_QUERY only asks for SDL's cursor state and does not change it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    while (counter < 0)
        counter = ShowCursor(TRUE);
    Drain();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}
