// The NPC script interpreter's pieces beside the agent's own operations
// (`CAgent::RunScript`, `StartScriptFrame`, `ListScript`).
#pragma once

#include <cstdint>

class CAgent;

// Statements one call of `RunScript` carries out at most: a chain of
// statements that never waits (a cycle of gotos) stops the script there.
constexpr int32_t kScriptStepBudget = 256;

// Stops an agent's script for good (a script that runs away or names what
// does not exist); the agent then stands as at the end of its program.
void DisableScript(CAgent& agent);
