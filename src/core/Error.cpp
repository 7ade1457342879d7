#include "core/Error.h"
#include "core/Config.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void ShowFatalBoxAndExit(const char* text)
{
    MessageBoxA(nullptr, text, nullptr, MB_OK);
    std::exit(kFatalExitCode);
}

FatalErrorHandler g_fatalHandler = ShowFatalBoxAndExit;
FatalDisplayShutdown g_displayShutdown = nullptr;
int g_traceCounter = 0;

} // namespace

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler)
{
    FatalErrorHandler old = g_fatalHandler;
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
    if (g_displayShutdown) {
        FatalDisplayShutdown shutdown = g_displayShutdown;
        g_displayShutdown = nullptr;
        shutdown();
    }
    g_fatalHandler(text);
    std::exit(kFatalExitCode);
}

void Warning(const char* format, ...)
{
    static const char kSuffix[] = "\nProceed ?";
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text - (sizeof kSuffix - 1), format, args);
    va_end(args);
    ShowCursor(TRUE);

    bool speak = true;
    if (g_Config) {
        if (!g_Config->debug) {
            speak = false;
        } else {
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

void DebugPrint(const char*, ...) {}
void AgentTrace(const char*, ...) {}

int StrongDebugCheck(int32_t)
{
    return 0;
}

void WriteTraceFile(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "deb%d.trc", n);
    int counter = g_traceCounter++;
    FILE* file = GameFopen(name, "wt");
    if (!file)
        return;
    std::fprintf(file, "Trace data %d\n", counter);
    std::fclose(file);
}
