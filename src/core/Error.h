// Error boxes and the silent debug outputs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Formats into the 1,028-byte message buffer of the error boxes.
constexpr int kMessageBufferSize = 1028;

// The exit code of a program that a fatal error or a No to a warning ended.
constexpr int kFatalExitCode = 1;

// Stops the program: beep, then the handler; the default one closes the
// display, shows the box and exits with code 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A recoverable oddity. Speaks before the configuration exists and in debug
// mode (unless "no warning"); the user may answer No, which ends the program
// (exit code 1).
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// What the player must read whatever the configuration (a refused load, a
// start that cannot go on): a box with an OK button, caption "Keltaron".
void InformationBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Beep();

// Debug and trace prints: they write nothing.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Where debug prints go, formatted (tests read them); none by default.
using DebugPrintHook = void (*)(const char* text);
DebugPrintHook SetDebugPrintHook(DebugPrintHook hook);
void AgentTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int StrongDebugCheck(int32_t value);
void WriteTraceFile(int n);

// What FatalError does with its text once formatted; the default closes the
// display, shows the box and exits. A replacement must not return: one that
// throws (a load's check refusing a save, tests) leaves the display open.
using FatalErrorHandler = void (*)(const char* text);
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Runs `work` with a fatal error turned into a refusal: false, with the
// error's text in `text`, instead of the end of the program. Only for work
// that leaves nothing half changed when it stops (checks, reads into scratch
// objects, unpacking before the game exists).
bool RunRefusingFatal(const std::function<void()>& work, std::string& text);

// Set while the render library is loaded: shuts it down so the display is
// closed before the box of a fatal error that ends the program.
using FatalDisplayShutdown = void (*)();
void SetFatalDisplayShutdown(FatalDisplayShutdown shutdown);
