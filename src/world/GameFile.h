// The game file: the working files of a map, each Huffman-compressed on its
// own and joined into one archive without header, kept in
// "local\{user}\game.{ext}" between runs. Members are named {base}.{ext}
// without a folder and unpack into {base}.{work} of the working folder.
//
// Members in archive order: world, objects, extfree, zanobjects, zannames,
// height, items, shroud, books, then "edcubes.bin" (as edcubes.{ext}) and
// the inventory master (master.{ext}) when they exist. The inventory master
// is itself an archive of the inventory record files.
//
// Every member is extracted by its plain name inside the working folder; no
// stored folder is followed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Unpacks the user's game file (or "main\game.sav" when it has none) into
// "dynamic\": 1 when the world files were unpacked, 0 when no game file
// could be read ("No game file (%s)", "Error reading game file").
int UnpackGameFile(const char* gameExtension, const char* workExtension);

// Compresses the working files {base}.{source} of the folder (null:
// "dynamic") and archives them into "game.{ext}" of the game folder beside
// it (null: "local\{user}"). The archive is written beside the game file
// and renamed over it, so a failed pack leaves the old one in place; the
// source files always stay. 1 on success, 0 on failure (with a warning
// naming the member or folder; the reason the game file could not be
// written also in *failure when given).
int PackGameFile(const char* sourceExtension, const char* gameExtension, const char* folder, const char* gameFolder,
                 std::string* failure = nullptr);

// Unpacks an open game file (from its current position) into the folder,
// the working files named {base}.{work}. 0 for a null or empty file, else 1.
// The caller closes the file.
int UnpackMapGameFile(FILE* file, const char* gameExtension, const char* workExtension, const char* folder);

// Decompresses the source into the target; 0.
int UnpackFile(const char* source, const char* target);
// -1 when the source cannot be read, else compresses it into the target; 0.
int PackFile(const char* source, const char* target);

// The single-file save game "savegames\{name}" of the tools: packed from
// the numbered files of "savegames\scratch" and unpacked into "dynamic\".
// The numbered files are deleted only once the save game is written.
int PackSaveGame(int32_t number, const char* name);
int UnpackSaveGame(const char* name);

// The user name of the configuration's role line ("Anybody" without one).
const char* GameUserName();
// The configured game extension ("sav" without a configuration).
const char* GameExtension();
