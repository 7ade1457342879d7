/*
 * Keeps the windows, the message queue, the key states and the pointer position in one static
 * WindowState, and implements the Windows calls on top of it. Calls that look for messages first
 * run the registered pumps, which may post to the queue, and then search it. DispatchMessageA
 * hands a taken message to its window's procedure, while SendMessageA calls the procedure directly
 * and bypasses the queue. A library loaded at run time reaches the same state through
 * kWindowSystem. Nothing here takes a lock, so the calls belong on one thread.
 */
#include "platform/win32/WinUser.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

// A window is a number handed out once; a destroyed window's handle never
// names another window.
struct WindowRecord {
    WNDPROC procedure;
};

struct MessagePump {
    void (*pump)(void* context);
    void* context;
};

struct WindowState {
    std::map<uintptr_t, WindowRecord> windows;
    // Starts at 1 because 0 is the null handle, and only counts up.
    uintptr_t nextWindow = 1;
    std::deque<MSG> queue;
    // A flag beside the queue, so TakeMessage can offer WM_QUIT after the queued messages. Posting
    // it twice still gives one WM_QUIT, with the later code.
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<MessagePump> pumps;
    // Indexed by virtual key; each byte combines kKeyDown and kKeyToggled.
    BYTE keys[256] = {};
    POINT cursor{0, 0};
};

WindowState& State()
{
    static WindowState state;
    return state;
}

constexpr BYTE kKeyDown = 0x80;
constexpr BYTE kKeyToggled = 0x01;

// The record stays in place while other windows come and go, since a map does not move its nodes,
// but it dies with its own window.
WindowRecord* FindWindow(HWND window)
{
    auto found = State().windows.find(reinterpret_cast<uintptr_t>(window));
    return found == State().windows.end() ? nullptr : &found->second;
}

void ForgetWindow(HWND window)
{
    WindowState& state = State();
    state.windows.erase(reinterpret_cast<uintptr_t>(window));
    std::erase_if(state.queue, [window](const MSG& message) { return message.hwnd == window; });
}

void RunPumps()
{
    // A pump may add or remove pumps while it runs; one removed meanwhile is
    // not called (its context may be gone).
    std::vector<MessagePump> pumps = State().pumps;
    for (const MessagePump& pump : pumps) {
        // Read afresh for each pump, because the one before may have changed the list. A pump
        // added during this round is first called in the next.
        const std::vector<MessagePump>& live = State().pumps;
        bool registered = std::any_of(live.begin(), live.end(), [&](const MessagePump& entry) {
            return entry.pump == pump.pump && entry.context == pump.context;
        });
        if (registered)
            pump.pump(pump.context);
    }
}

// A null window accepts messages of any window, and two zero limits accept any message; otherwise
// both limits are inclusive.
bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && message.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// WM_QUIT ignores the window filter but not the range: with WM_KEYDOWN to WM_CHAR it is held back
// and stays pending.
bool QuitMatches(UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (WM_QUIT >= filterMin && WM_QUIT <= filterMax);
}

// Takes (or looks at) the first message the filter lets through; WM_QUIT is
// the thread's own message and passes any window filter.
bool TakeMessage(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    WindowState& state = State();
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *out = *it;
        // Erasing invalidates the iterator, so the loop must be left right after it.
        if (remove)
            state.queue.erase(it);
        return true;
    }
    if (state.quitPosted && QuitMatches(filterMin, filterMax)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(state.quitCode);
        out->time = timeGetTime();
        if (remove)
            state.quitPosted = false;
        return true;
    }
    return false;
}

// The toggle bit flips only when a key goes from up to down, so key repeat leaves it alone. Press,
// repeat, release, press takes a fresh key through 0x81, 0x81, 0x01 and 0x80.
void SetKeyDown(int virtualKey, bool down)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    BYTE* keys = State().keys;
    BYTE& key = keys[virtualKey];
    if (down && !(key & kKeyDown))
        key ^= kKeyToggled;
    key = BYTE(down ? (key | kKeyDown) : (key & ~kKeyDown));

    // The side-neutral modifier is held while either side is.
    static const int kSides[][3] = {
        {VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
        {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
        {VK_MENU, VK_LMENU, VK_RMENU},
    };
    for (const auto& sides : kSides) {
        if (virtualKey != sides[1] && virtualKey != sides[2])
            continue;
        // Uses the side keys as just updated: with both Shifts down, releasing one keeps VK_SHIFT
        // held, and releasing the second lets it go.
        bool held = ((keys[sides[1]] | keys[sides[2]]) & kKeyDown) != 0;
        BYTE& neutral = keys[sides[0]];
        if (held && !(neutral & kKeyDown))
            neutral ^= kKeyToggled;
        neutral = BYTE(held ? (neutral | kKeyDown) : (neutral & ~kKeyDown));
    }
}

void ReleaseAllKeys()
{
    // The toggle bits survive, so the Caps Lock state is not lost with the keyboard.
    for (BYTE& key : State().keys)
        key &= BYTE(~kKeyDown);
}

void AddMessagePump(void (*pump)(void*), void* context)
{
    State().pumps.push_back({pump, context});
}

void RemoveMessagePump(void (*pump)(void*), void* context)
{
    std::erase_if(State().pumps,
                  [&](const MessagePump& entry) { return entry.pump == pump && entry.context == context; });
}

void SetCursorPosition(int x, int y)
{
    State().cursor = {x, y};
}

void ReleaseWindow(HWND window)
{
    ForgetWindow(window);
}

// The entries are matched by position, so their order must follow the members of WindowSystem.
const WindowSystem kWindowSystem = {
    CreateProgramWindow, ReleaseWindow, PostMessageA,    SendMessageA,   SetKeyDown,
    ReleaseAllKeys,      AddMessagePump, RemoveMessagePump, IsCursorShown, SetCursorPosition,
};

HINSTANCE__ g_programInstance = {&kWindowSystem};

} // namespace

HINSTANCE GetModuleHandleA(const char* moduleName)
{
    return moduleName ? nullptr : &g_programInstance;
}

HWND CreateProgramWindow(WNDPROC procedure)
{
    if (!procedure)
        return nullptr;
    WindowState& state = State();
    HWND window = reinterpret_cast<HWND>(state.nextWindow++);
    // The record must exist before WM_CREATE is sent, since SendMessageA looks the handle up. The
    // procedure's answer is ignored and cannot stop the creation.
    state.windows[reinterpret_cast<uintptr_t>(window)] = WindowRecord{procedure};
    SendMessageA(window, WM_CREATE, 0, 0);
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (!FindWindow(window))
        return FALSE;
    // Sent while the window is still known, so its procedure can use the handle; whatever it posts
    // to the window meanwhile is dropped by ForgetWindow.
    SendMessageA(window, WM_DESTROY, 0, 0);
    ForgetWindow(window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return FindWindow(window) ? TRUE : FALSE;
}

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!message)
        return FALSE;
    RunPumps();
    return TakeMessage(message, window, filterMin, filterMax, (removeMessage & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message || (window && !FindWindow(window)))
        return -1;
    for (;;) {
        RunPumps();
        if (TakeMessage(message, window, filterMin, filterMax, true))
            return message->message == WM_QUIT ? FALSE : TRUE;
        // The pumps have to be polled, and this short sleep keeps the loop from occupying a
        // processor.
        usleep(1000);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD milliseconds, DWORD)
{
    const DWORD start = timeGetTime();
    for (;;) {
        RunPumps();
        // Any queued message ends the wait, even one already seen and left there with PM_NOREMOVE;
        // the wake mask plays no part.
        if (!State().queue.empty() || State().quitPosted)
            return WAIT_OBJECT_0;
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        const DWORD waited = timeGetTime() - start;
        if (milliseconds != INFINITE && waited >= milliseconds)
            return WAIT_TIMEOUT;
        // The window's events arrive through the pumps, so look again soon.
        DWORD nap = 5;
        // Shortens the last nap to the time left, which is above zero here because the timeout was
        // checked first. A timeout of 0 runs the pumps once and never naps.
        if (milliseconds != INFINITE && milliseconds - waited < nap)
            nap = milliseconds - waited;
        usleep(useconds_t(nap) * 1000);
    }
}

BOOL WaitMessage()
{
    return MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0;
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message || message->message != WM_KEYDOWN)
        return FALSE;
    switch (message->wParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        // These keys' codes are the characters they type.
        PostMessageA(message->hwnd, WM_CHAR, message->wParam, message->lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message)
        return 0;
    WindowRecord* record = FindWindow(message->hwnd);
    // The window may have been destroyed after the message was taken, and a message posted without
    // a window has none to go to.
    if (!record)
        return 0;
    return record->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted and queues a message for the thread itself.
    if (window && !FindWindow(window))
        return FALSE;
    MSG entry{};
    entry.hwnd = window;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    entry.time = timeGetTime();
    State().queue.push_back(entry);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = FindWindow(window);
    if (!record)
        return 0;
    // The procedure may destroy the window; call a copy.
    WNDPROC procedure = record->procedure;
    return procedure(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    State().quitPosted = true;
    State().quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    // The window's procedure is entered again with WM_DESTROY before WM_CLOSE has returned.
    if (message == WM_CLOSE)
        DestroyWindow(window);
    return 0;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    *point = State().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    SetCursorPosition(x, y);
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    // The point is left as it is, because screen and client coordinates share their origin.
    return point && FindWindow(window) ? TRUE : FALSE;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    return (State().keys[virtualKey] & kKeyDown) ? SHORT(0x8000) : SHORT(0);
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    BYTE key = State().keys[virtualKey];
    // A held key gives a negative value, so callers may test the sign; held and toggled is 0x8001.
    return SHORT(((key & kKeyDown) ? 0x8000 : 0) | ((key & kKeyToggled) ? 1 : 0));
}

void ResetWindowSystem()
{
    // Windows vanish without WM_DESTROY and the pumps must be added again. nextWindow is kept, so
    // a handle from before the reset cannot name a new window.
    WindowState& state = State();
    state.windows.clear();
    state.queue.clear();
    state.quitPosted = false;
    state.quitCode = 0;
    state.pumps.clear();
    std::memset(state.keys, 0, sizeof state.keys);
    state.cursor = {0, 0};
}
