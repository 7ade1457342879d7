// Line-by-line reading of the text data files.
#pragma once

#include <cstddef>
#include <functional>

class TPackFile;

// Reads the text file at the game path in lines of at most lineSize - 1 bytes
// (a longer line arrives in pieces), each without its line end; `handle`
// returns false to stop. False when the file cannot be opened.
bool ReadTextLines(const char* path, size_t lineSize, const std::function<bool(char* line)>& handle);

// The same from the pack's entry of that name when a pack is given and holds
// one, else from the file in the folder.
bool ReadTextLines(TPackFile* pack, const char* path, size_t lineSize,
                   const std::function<bool(char* line)>& handle);
