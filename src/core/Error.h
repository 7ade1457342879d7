// Error boxes and the silent debug outputs.
#pragma once

#include <cstdint>

// Formats into the 1,028-byte message buffer of the error boxes.
constexpr int kMessageBufferSize = 1028;

// The exit code of a program that a fatal error or a No to a warning ended.
constexpr int kFatalExitCode = 1;

// Stops the program: beep, shut the display, the box, exit code 1.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A recoverable oddity. Speaks before the configuration exists and in debug
// mode (unless "no warning"); the user may answer No, which ends the program
// (exit code 1).
void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

void Beep();

// Debug and trace prints: they write nothing.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AgentTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
int StrongDebugCheck(int32_t value);
void WriteTraceFile(int n);

// What FatalError does with its text once formatted; the default shows the box
// and exits. A replacement must not return (tests throw).
using FatalErrorHandler = void (*)(const char* text);
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

// Set while the render library is loaded: shuts it down so the display is
// closed before a fatal box shows.
using FatalDisplayShutdown = void (*)();
void SetFatalDisplayShutdown(FatalDisplayShutdown shutdown);
