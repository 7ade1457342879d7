// Every file the program touches is named by a game path: backslashes as
// separators and letter case that need not match the disk. These functions
// map such a path to the file system and open files through that mapping.
#pragma once

#include <cstdio>
#include <string>

// Backslash becomes slash and each component that does not exist as written
// is looked up in its folder without regard to case. Components that match
// nothing are kept as written, so new files are created under their own name.
std::string MapGamePath(const char* path);

// fopen through MapGamePath. Text mode (a mode without 'b') reads CR-LF as LF.
FILE* GameFopen(const char* path, const char* mode);

int GameRemove(const char* path);
int GameRename(const char* from, const char* to);
bool GameFileExists(const char* path);
bool GameIsFolder(const char* path);
// Creates one folder; true when it exists afterwards.
bool GameMakeFolder(const char* path);
