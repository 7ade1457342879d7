/*
 * Formats messages into fixed buffers and passes them to message boxes or to replaceable
 * functions. A fatal error goes through the current handler, which either ends the program or
 * throws; RunRefusingFatal uses the second way to turn it into a return value. The handler, the
 * display shutdown and the debug hook are plain globals without locking.
 */
#include "core/Error.h"
#include "core/Config.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

FatalDisplayShutdown g_displayShutdown = nullptr;

// The program ends: its display goes first, once.
void CloseDisplayForEnd()
{
    if (!g_displayShutdown)
        return;
    FatalDisplayShutdown shutdown = g_displayShutdown;
    // Cleared before the call, so a fatal error raised inside the shutdown does not start it a
    // second time.
    g_displayShutdown = nullptr;
    shutdown();
}

[[noreturn]] void ShowFatalBoxAndExit(const char* text)
{
    CloseDisplayForEnd();
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    std::exit(kFatalExitCode);
}

FatalErrorHandler g_fatalHandler = ShowFatalBoxAndExit;

// Thrown by the handler RunRefusingFatal puts in place.
struct TFatalRefusal {
    // A copy, because the buffer FatalError formats into is gone once the exception has left that
    // function.
    std::string text;
};

[[noreturn]] void ThrowRefusal(const char* text)
{
    throw TFatalRefusal{text};
}
int g_traceCounter = 0;
DebugPrintHook g_debugPrintHook = nullptr;

} // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler)
{
    FatalErrorHandler old = g_fatalHandler;
    // Null puts the default handler back, so the pointer can be called without a test.
    g_fatalHandler = handler ? handler : ShowFatalBoxAndExit;
    return old;
}

void SetFatalDisplayShutdown(FatalDisplayShutdown shutdown)
{
    g_displayShutdown = shutdown;
}

void FatalError(const char* format, ...)
{
    Beep();
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // A handler that refuses throws and the game goes on with its display.
    g_fatalHandler(text);
    // Reached only when a handler returns. The function is declared not to return, so it ends the
    // program itself.
    CloseDisplayForEnd();
    std::exit(kFatalExitCode);
}

bool RunRefusingFatal(const std::function<void()>& work, std::string& text)
{
    // The handler outside comes back on every way out.
    struct THandlerBack {
        // Keeps whatever handler was in place, so nested calls each restore the one outside them.
        FatalErrorHandler old = SetFatalErrorHandler(ThrowRefusal);
        ~THandlerBack() { SetFatalErrorHandler(old); }
    } back;
    try {
        work();
    } catch (const TFatalRefusal& refusal) {
        // Only a refusal is caught. Other exceptions from `work` pass through, with the old
        // handler restored on the way.
        text = refusal.text;
        return false;
    }
    return true;
}

void InformationBox(const char* format, ...)
{
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // ShowCursor counts up and down, so each TRUE needs its FALSE.
    ShowCursor(TRUE);
    MessageBoxA(nullptr, text, "Keltaron", MB_OK);
    ShowCursor(FALSE);
}

void Warning(const char* format, ...)
{
    static const char kSuffix[] = "\nProceed ?";
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    // Leaves room for the suffix of 10 characters: at most 1,017 characters of message, 10 of
    // suffix and the closing zero fill the 1,028 bytes.
    std::vsnprintf(text, sizeof text - (sizeof kSuffix - 1), format, args);
    va_end(args);
    ShowCursor(TRUE);

    bool speak = true;
    if (g_Config) {
        if (!g_Config->debug) {
            speak = false;
        } else {
            // Passed through "%s" because the text is already formatted and may contain percent
            // signs.
            DebugPrint("%s", text);
            if (!g_Config->warnings)
                speak = false;
        }
    }
    if (speak) {
        std::strcat(text, kSuffix);
        if (MessageBoxA(nullptr, text, "Message from 'Keltaron'", MB_YESNO) == IDNO)
            std::exit(kFatalExitCode);
    }
    ShowCursor(FALSE);
}

void Beep()
{
    MessageBeep(UINT(-1));
}

DebugPrintHook SetDebugPrintHook(DebugPrintHook hook)
{
    DebugPrintHook old = g_debugPrintHook;
    g_debugPrintHook = hook;
    return old;
}

void DebugPrint(const char* format, ...)
{
    // Without a hook the formatting is skipped as well.
    if (!g_debugPrintHook)
        return;
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_debugPrintHook(text);
}
void AgentTrace(const char*, ...) {}

int StrongDebugCheck(int32_t)
{
    return 0;
}

void WriteTraceFile(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "deb%d.trc", n);
    // Counts calls, so a file that fails to open still uses up a number.
    int counter = g_traceCounter++;
    FILE* file = GameFopen(name, "wt");
    if (!file)
        return;
    std::fprintf(file, "Trace data %d\n", counter);
    std::fclose(file);
}
