/*
 * Exercises the message queue, windows, key states, message pumps and module calls. Windows made
 * here share one procedure, which appends what it hears to a common log; tests post, peek, get or
 * dispatch messages and then compare the results with that log. The window system and the log are
 * process-wide, so the fixture resets both before a test and the window system again after it.
 * Some tests go through the function table on the program's module handle, which acts on the same
 * state as the plain calls.
 */
#include "platform/win32/LibLoader.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// One call of the window procedure; lParam is not recorded.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};

// Returns a reference to the single log that the procedure writes and the tests read. SetUp
// empties it, so positions count from the start of the test.
std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

// Records before it acts, so the log shows messages in the order they arrived. WM_DESTROY asks for
// a quit with code 3, and WM_USER + 1 answers 42 to prove that the procedure really ran. The rest
// goes to the default handling, which is what turns WM_CLOSE into destruction.
LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({window, message, wParam});
    if (message == WM_DESTROY)
        PostQuitMessage(3);
    if (message == WM_USER + 1)
        return 42;
    return DefWindowProcA(window, message, wParam, lParam);
}

class WindowSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetWindowSystem();
        Log().clear();
    }
    void TearDown() override { ResetWindowSystem(); }

    // Takes and dispatches every queued message; the messages taken.
    std::vector<UINT> Drain()
    {
        std::vector<UINT> taken;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(message.message);
            // A peek reports WM_QUIT like an ordinary message, unlike GetMessageA, whose result
            // becomes 0. The loop therefore stops by itself, after noting it and without
            // dispatching it.
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return taken;
    }
};

} // namespace

TEST_F(WindowSystemTest, PostedMessagesArriveInOrder)
{
    HWND window = CreateProgramWindow(Procedure);
    ASSERT_NE(window, nullptr);
    // WM_CREATE reaches the procedure during creation, without passing through the queue.
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].message, WM_CREATE);

    EXPECT_TRUE(PostMessageA(window, WM_KEYDOWN, 'A', 0));
    EXPECT_TRUE(PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4)));
    EXPECT_TRUE(PostMessageA(window, WM_KEYUP, 'A', 0));

    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_KEYDOWN);
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_KEYDOWN) << "looking does not take";
    EXPECT_EQ(message.hwnd, window);

    // A range filter passes over what it does not want.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_KEYUP, WM_KEYUP, PM_REMOVE));
    EXPECT_EQ(message.message, WM_KEYUP);
    // The mouse move was older than the key release taken above, yet the filter left it in place.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    EXPECT_EQ(GET_X_LPARAM(message.lParam), 3);
    EXPECT_EQ(GET_Y_LPARAM(message.lParam), 4);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    // The failed peek left the structure alone, so it still holds the mouse move. Dispatching is
    // what brings a posted message to the procedure.
    EXPECT_EQ(DispatchMessageA(&message), 0);
    EXPECT_EQ(Log().back().message, WM_MOUSEMOVE);
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 42) << "sent messages skip the queue";
}

TEST_F(WindowSystemTest, WindowFilterKeepsOtherWindowsMessages)
{
    HWND first = CreateProgramWindow(Procedure);
    HWND second = CreateProgramWindow(Procedure);
    PostMessageA(first, WM_USER, 1, 0);
    PostMessageA(second, WM_USER, 2, 0);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
    // Posted last but taken first, because the filter skips the other window's message without
    // losing it.
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
}

TEST_F(WindowSystemTest, CloseDestroysTheWindowAndQuitComesLast)
{
    HWND window = CreateProgramWindow(Procedure);
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);

    // Dispatching WM_CLOSE destroys the window, whose WM_DESTROY posts the quit. The key press was
    // queued before that happened, yet it goes with the window.
    EXPECT_EQ(Drain(), (std::vector<UINT>{WM_CLOSE, WM_QUIT}))
        << "the key posted to the window was dropped with it";
    // Creation, close and destruction. WM_QUIT belongs to no window, so the procedure does not see
    // it.
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[1].message, WM_CLOSE);
    EXPECT_EQ(Log()[2].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(window));
    // An answer of 42 would mean that the procedure still ran for a dead window.
    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 0);

    // Handles are never reused.
    HWND next = CreateProgramWindow(Procedure);
    EXPECT_NE(next, window);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowSystemTest, QuitWaitsForPostedMessagesAndPassesAnyWindowFilter)
{
    HWND window = CreateProgramWindow(Procedure);
    PostQuitMessage(5);
    PostMessageA(window, WM_USER, 0, 0);
    MSG message{};
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_USER);
    // The quit was requested before WM_USER was posted, yet it comes after it, so it does not hold
    // a place in the queue. GetMessageA marks it by returning 0 and still fills in the message
    // with the exit code.
    EXPECT_EQ(GetMessageA(&message, window, 0, 0), FALSE);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "taken once";
    // Without a structure to fill the result is -1, which is neither the 0 of a quit nor a
    // message; a loop that tests only for non-zero would run on.
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
}

TEST_F(WindowSystemTest, TranslateTypesControlCharacters)
{
    HWND window = CreateProgramWindow(Procedure);
    struct Case {
        UINT message;
        WPARAM key;
        bool types;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_BACK, true}, {WM_KEYDOWN, VK_TAB, true},  {WM_KEYDOWN, VK_RETURN, true},
        {WM_KEYDOWN, VK_ESCAPE, true}, {WM_KEYDOWN, 'A', false},   {WM_KEYDOWN, VK_F1, false},
        {WM_KEYUP, VK_RETURN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.message << " " << c.key);
        MSG key{};
        key.hwnd = window;
        key.message = c.message;
        key.wParam = c.key;
        EXPECT_EQ(TranslateMessage(&key), c.types ? TRUE : FALSE);
        MSG typed{};
        // Peeks in the negative cases too, which proves that nothing was queued and leaves the
        // queue empty for the next case.
        EXPECT_EQ(PeekMessageA(&typed, nullptr, 0, 0, PM_REMOVE), c.types ? TRUE : FALSE);
        if (c.types) {
            EXPECT_EQ(typed.message, WM_CHAR);
            // The virtual key codes of these keys equal their control characters, for example 13
            // for Return, so key and character can be compared directly.
            EXPECT_EQ(typed.wParam, c.key);
        }
    }
}

TEST_F(WindowSystemTest, KeyStateFromTheInstanceTable)
{
    // Key changes enter through this table, while the plain calls below read them back.
    const WindowSystem* windows = GetModuleHandleA(nullptr)->windowSystem;
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(GetModuleHandleA("other"), nullptr);

    windows->setKeyDown('A', true);
    EXPECT_EQ(GetAsyncKeyState('A') & 0x8000, 0x8000);
    EXPECT_EQ(GetAsyncKeyState('B'), 0);
    windows->setKeyDown('A', false);
    EXPECT_EQ(GetAsyncKeyState('A'), 0);

    // Either side holds the neutral modifier.
    windows->setKeyDown(VK_LCONTROL, true);
    windows->setKeyDown(VK_RCONTROL, true);
    windows->setKeyDown(VK_LCONTROL, false);
    // The neutral code stays down until both sides are up: the left key is released here, but the
    // right one still holds it.
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LCONTROL), 0);
    windows->setKeyDown(VK_RCONTROL, false);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);

    // Caps Lock toggles with each press, not with its release or a repeat.
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);
    windows->setKeyDown(VK_CAPITAL, true);
    windows->setKeyDown(VK_CAPITAL, true);
    // The high bit says the key is down, the low bit that it is toggled. The second press without
    // a release is a repeat and does not toggle back. The mask drops the sign bits that the 16-bit
    // result gains when widened.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 0xFFFF, 0x8001);
    windows->setKeyDown(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
    windows->setKeyDown(VK_CAPITAL, true);
    windows->setKeyDown(VK_CAPITAL, false);
    EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);

    windows->setKeyDown(VK_LSHIFT, true);
    windows->setKeyDown(VK_LBUTTON, true);
    // Covers mouse buttons as well as keys, and the neutral shift follows its left side.
    windows->releaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);

    // Codes outside 1 to 255 are ignored when set and read as up, so they cannot reach past the
    // key table.
    for (int key : {0, -1, 256, 100000}) {
        windows->setKeyDown(key, true);
        EXPECT_EQ(GetAsyncKeyState(key), 0);
        EXPECT_EQ(GetKeyState(key), 0);
    }
}

TEST_F(WindowSystemTest, PumpsDeliverWhenTheProgramLooks)
{
    struct Pump {
        HWND window;
        int runs = 0;
        static void Run(void* context)
        {
            auto* pump = static_cast<Pump*>(context);
            // Posts on the first run alone; later runs just count, so one message can be expected.
            if (++pump->runs == 1)
                GetModuleHandleA(nullptr)->windowSystem->postMessage(pump->window, WM_KEYDOWN, VK_F5, 0);
        }
    };
    const WindowSystem* windows = GetModuleHandleA(nullptr)->windowSystem;
    Pump pump{windows->createWindow(Procedure)};
    windows->addMessagePump(Pump::Run, &pump);

    MSG message{};
    // The queue is empty until this call. The peek runs the pumps before it looks, so it finds
    // what the pump posts in the same call.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, WPARAM(VK_F5));
    EXPECT_EQ(pump.runs, 1);

    // A pump is identified by function and context together, so both must be the same as when it
    // was added.
    windows->removeMessagePump(Pump::Run, &pump);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(pump.runs, 1);

    // A window its owner takes away hears nothing more.
    windows->postMessage(pump.window, WM_USER, 0, 0);
    windows->releaseWindow(pump.window);
    EXPECT_FALSE(IsWindow(pump.window));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Releasing differs from destroying: the pending message is dropped and no WM_DESTROY is sent,
    // so creation remains the last thing the window heard.
    EXPECT_EQ(Log().back().message, WM_CREATE);
}

TEST_F(WindowSystemTest, PumpRemovedByAnotherIsNotCalled)
{
    struct Pump {
        Pump* other = nullptr;
        int runs = 0;
        static void Run(void* context)
        {
            auto* pump = static_cast<Pump*>(context);
            ++pump->runs;
            if (pump->other)
                GetModuleHandleA(nullptr)->windowSystem->removeMessagePump(Run, pump->other);
        }
    };
    const WindowSystem* windows = GetModuleHandleA(nullptr)->windowSystem;
    Pump second;
    // Declared after second because it needs its address. It is also registered first, so it runs
    // while the other is still waiting for its turn.
    Pump first{&second};
    windows->addMessagePump(Pump::Run, &first);
    windows->addMessagePump(Pump::Run, &second);
    MSG message{};
    // The removal happens in the middle of a round. The removed pump must be skipped in that same
    // round, because its owner may free the context as soon as it is removed.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, 0);
}

TEST(LibLoader, ProgramFileAndMissingLibraries)
{
    char path[4096];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(path).size(), length);
    // Compares the files themselves, not the spelling of their paths.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    char tiny[4];
    // A path that does not fit gives 0, so a cut path is not mistaken for a whole one.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), 0u);

    EXPECT_EQ(LoadLibraryA("/nonexistent/vorsk1.so"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "DllVorskedInit"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), FALSE);
}
