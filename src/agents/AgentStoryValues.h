// The story value of an agent: a number that only the story sets and reads
// (0 until it does); the status plate words it.
#pragma once

#include <cstdint>

int32_t AgentStoryValue(int32_t agent);
void SetAgentStoryValue(int32_t agent, int32_t value);
// Every agent back to 0 (a new game or a load).
void ClearAgentStoryValues();
