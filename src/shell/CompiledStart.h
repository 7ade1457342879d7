// The compiled start set "main\startup": a save-game folder written from a
// freshly started game, with the caches otherwise parsed from text, from
// which a new game starts.
#pragma once

constexpr char kCompiledStartFolder[] = "main\\startup";
constexpr char kTreasureCache[] = "dat\\treasure.cmp";

// Writes the set; 1 when every part was written, else 0.
int WriteCompiledStart(const char* folder);
// Builds the running game from the set at program start ("quickstart"):
// the set's map files where the working folder lacks them, the loaders,
// then the set loaded as a saved game. A missing set stops the program.
void LoadCompiledStart(const char* folder);
// Starts a new game from the set while the program runs: the set loaded,
// no game running until the new-hero screen makes the hero, the start
// events raised; false (the running game kept) when the set is missing or
// damaged.
bool StartFromCompiledStart(const char* folder);

// The program's own start set when no "quickstart" names one: the game as
// the loading order built it, saved behind the loading screen before the
// first screen opens. A new game after the story's end starts from it.
constexpr char kNewGameStartFolder[] = "dynamic\\newgame";
// Writes it; false (and NEW stays grey after the end) when it could not be.
bool WriteNewGameStart();
bool NewGameStartWritten();
