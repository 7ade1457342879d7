// The one place that joins the libraries: every hook and seam of the game is
// installed here, by the program's entry and by tests that need the real
// wiring.
#pragma once

// One hook left empty on purpose: its owner is not built yet.
struct TWaitingHook {
    const char* table;
    const char* name;
    const char* waitsFor;
};

void InstallGameWiring();

// The hooks InstallGameWiring leaves empty, each with what it waits for.
extern const TWaitingHook kWaitingHooks[];
extern const int kWaitingHookCount;

// The hook the waiting list names, or null.
const TWaitingHook* FindWaitingHook(const char* table, const char* name);
// Writes every live hook, one a line: table, name and "set", "empty" or
// "waits for <subsystem>", separated by tabs; false when the file cannot be
// made. The program writes it when KEL_HOOK_LIST names a file.
bool WriteHookList(const char* path);
constexpr const char* kHookListVariable = "KEL_HOOK_LIST";
