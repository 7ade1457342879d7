// Facings and the direction lists of actions: which entry of an action's
// list draws a facing (0 up, 4 left, 8 down, 12 right), and whether that
// entry is drawn mirrored.
#pragma once

#include <cstdint>

class CAgent;
struct TActionRecord;

// The entry for a facing in a list of `directionCount` entries; `mirror`
// (when given) tells whether it is drawn mirrored. Layouts of 9, 5 and 20
// directions; any other count draws entry 0.
int32_t DirectionEntry(int32_t directionCount, int32_t facing, bool* mirror);

// The entry for the agent's drawn facing, in `action` or, when null, in the
// action record of its current action; 0 for an agent without visualizer
// (`mirror` then untouched).
int32_t DirectionIndex(const CAgent& agent, bool* mirror, const TActionRecord* action = nullptr);
// The same for a given facing.
int32_t DirectionIndexFor(const CAgent& agent, int32_t facing, bool* mirror, const TActionRecord* action = nullptr);
