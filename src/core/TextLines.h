// Line-by-line reading of the text data files.
#pragma once

#include <cstddef>
#include <functional>

// Reads the text file at the game path in lines of at most lineSize - 1 bytes
// (a longer line arrives in pieces), each without its line end; `handle`
// returns false to stop. False when the file cannot be opened.
bool ReadTextLines(const char* path, size_t lineSize, const std::function<bool(char* line)>& handle);
