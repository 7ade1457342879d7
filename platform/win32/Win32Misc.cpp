/*
 * Implements small Windows calls for the cursor count, working folder, clocks and prompts. The
 * time functions share one monotonic clock, so setting the system time does not move them.
 * PromptText asks the installed hook first and otherwise needs a terminal on standard input.
 */
#include "platform/win32/Win32.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// At 0 the cursor is shown; two hides need two shows to bring it back.
int g_cursorCount = 0;
PromptTextHook g_promptHook = nullptr;

int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

BOOL MessageBeep(UINT)
{
    return TRUE;
}

int ShowCursor(BOOL show)
{
    g_cursorCount += show ? 1 : -1;
    return g_cursorCount;
}

bool IsCursorShown()
{
    return g_cursorCount >= 0;
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    char path[4096];
    if (!getcwd(path, sizeof path))
        return 0;
    DWORD length = DWORD(std::strlen(path));
    // A buffer too small gets the size needed with the terminating zero, success the length
    // without it: 6 against 5 for "/home".
    if (!buffer || size <= length)
        return length + 1;
    std::memcpy(buffer, path, length + 1);
    return length;
}


DWORD timeGetTime()
{
    // The cut to 32 bits wraps after about 49.7 days; unsigned differences stay right across one
    // wrap.
    return DWORD(uint64_t(MonotonicNanoseconds() / 1000000));
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = MonotonicNanoseconds();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    // Must match the counter's unit, nanoseconds.
    frequency->QuadPart = 1000000000;
    return TRUE;
}

PromptTextHook SetPromptTextHook(PromptTextHook hook)
{
    PromptTextHook old = g_promptHook;
    g_promptHook = hook;
    return old;
}

bool PromptText(const char* prompt, char* out, int outSize, bool hidden)
{
    if (outSize <= 0)
        return false;
    // Leaves an empty string behind when the prompt is refused.
    out[0] = 0;
    if (g_promptHook)
        return g_promptHook(prompt, out, outSize, hidden);
    if (!isatty(STDIN_FILENO))
        return false;

    std::fprintf(stderr, "%s: ", prompt ? prompt : "");
    std::fflush(stderr);
    termios saved{};
    bool restore = false;
    if (hidden && tcgetattr(STDIN_FILENO, &saved) == 0) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        restore = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    char line[1024];
    bool ok = std::fgets(line, sizeof line, stdin) != nullptr;
    // Comes before the failure return, or the terminal would stay without echo. The newline
    // replaces the one the user typed unseen.
    if (restore) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!ok)
        return false;
    line[std::strcspn(line, "\r\n")] = 0;
    // An answer longer than the buffer is cut to outSize - 1 characters.
    std::snprintf(out, size_t(outSize), "%s", line);
    return true;
}
