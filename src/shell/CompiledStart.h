// The compiled start set "main\startup": a save-game folder written from a
// freshly started game, with the caches otherwise parsed from text, from
// which a new game starts.
#pragma once

constexpr char kCompiledStartFolder[] = "main\\startup";
constexpr char kTreasureCache[] = "dat\\treasure.cmp";

// Writes the set; 1 when every part was written, else 0.
int WriteCompiledStart(const char* folder);
// Starts a new game from the set while the program runs; false (the
// running game kept) when the set is missing or damaged.
bool StartFromCompiledStart(const char* folder);
