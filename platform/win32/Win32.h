// The small part of the Windows interface the program uses, on Linux.
#pragma once

#include <cstdint>
#include <string>

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = unsigned int;
using LONG = int32_t;
using LONGLONG = int64_t;

struct HWND__;
using HWND = HWND__*;
using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(intptr_t(-1));

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

struct LARGE_INTEGER {
    LONGLONG QuadPart;
};

// Message box types and answers.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box and returns the button chosen. With no display the text goes
// to stderr and the box's default (first) button is the answer.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Lets tests answer boxes and read what they said; null restores the real box.
using MessageBoxHook = int (*)(const char* text, const char* caption, UINT type);
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// A box's text broken into lines of at most kMessageBoxColumns characters
// (at blanks; a longer word in pieces), so that the box fits the smallest
// screen; the text's own line breaks stay.
constexpr int kMessageBoxColumns = 60;
std::string WrapMessageBoxText(const char* text);

// The answer a box of this type gives when nobody is there to click.
int DefaultMessageBoxAnswer(UINT type);

BOOL MessageBeep(UINT type);

// Returns the display counter; the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);
bool IsCursorShown();

DWORD GetCurrentDirectoryA(DWORD size, char* buffer);

// The calling thread's last error code, set by the failing platform calls.
DWORD GetLastError();
void SetLastError(DWORD error);


// A named semaphore is one per user and name: a lock file named after it in
// the user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder),
// held while a handle of the creating process is open. When another handle
// holds it, the handle returned is one that holds nothing and the last error
// is ERROR_ALREADY_EXISTS. Null (last error set) when the file cannot be made.
HANDLE CreateSemaphoreA(void* attributes, LONG initialCount, LONG maximumCount, const char* name);
BOOL CloseHandle(HANDLE handle);

// Raises the number of C streams the process may hold open; the number now
// allowed (at most `wanted`), or -1.
int _setmaxstdio(int wanted);

// Whether a desktop display can be reached (an X11 or Wayland session).
bool DisplayAvailable();
BOOL SetCurrentDirectoryA(const char* path);

// Milliseconds since an arbitrary start, wrapping as an unsigned 32-bit value.
DWORD timeGetTime();
// Suspends the thread for at least this many milliseconds.
void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Asks for one line of text (hidden while typed when `hidden`). Reads from the
// terminal when one is attached; otherwise refuses. Returns false on refusal.
bool PromptText(const char* prompt, char* out, int outSize, bool hidden);

using PromptTextHook = bool (*)(const char* prompt, char* out, int outSize, bool hidden);
PromptTextHook SetPromptTextHook(PromptTextHook hook);
