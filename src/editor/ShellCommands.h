// The jobs behind the editor shell's file and world commands: the record of
// the object-image cube offsets and its update, the removal of doubled
// objects, the book generation, the key-list and region exports, and the
// parsing behind the Goto windows. Each job answers the text the shell
// shows (empty: nothing to tell). Files are written whole or not at all.
#pragma once

#include <cstdint>
#include <string>

constexpr char kCubeRecordFile[] = "dynamic\\edcubes.bin";
constexpr char kBookIdFile[] = "editor\\book_gen.txt";
constexpr char kKeyListExportFile[] = "export\\keylist.txt";
constexpr char kRegionExportFile[] = "regions.txt";
constexpr char kReverbRegionExportFile[] = "sound\\reverbregions.dat";
constexpr char kMusicRegionExportFile[] = "sound\\musicregions.dat";
constexpr char kTeleportPrompt[] = "Teleport position (x y)|(x.y)|(x:y)|(x-y)";
constexpr char kCubesDecreasedMessage[] =
    "Problem: The amount of object cubes has decreased!\nCheck your imagelists. If it doesn't help\n"
    "contact your software vendor.";
constexpr char kCubesChangedMessage[] = "Cubes have changed - update cubes BEFORE you continue to edit!";
constexpr char kCubeRecordErrorMessage[] = "Error updating edcubes.bin";

// At the editor's start: compares the record with cube list 0; new cubes
// enter the record silently.
std::string CheckCubeFile();
// Moves every placed object whose type's cube moved since the record was
// written back onto its old place, and renews the record. The record is
// renewed before any object moves: when it cannot be written nothing
// moves, so no run moves an object twice. `logName` names the log (the
// time-based name when null).
std::string UpdateCubeData(const char* logName = nullptr);
// The log's name from the time: a letter 'A' + value per 4-bit group, the
// lowest first, until the rest is 0.
std::string CubeLogName(int64_t time);
// Removes the earlier of two entries of a tile with the same place, height
// and type. Every tile is checked first: the world changes only when the
// whole pass can run.
std::string RemoveDoubleObjects();
// Gives the empty and generated books of the external records a book text
// id of editor\book_gen.txt, shuffled.
std::string GenerateBooks();
// The keys, doors, chests and levers of dynamic\objects.000 as a table.
std::string ExportKeyList();
// regions.txt and the reverb and music region files.
void ExportRegions();
// The two numbers of a teleport text; false when the second is missing.
bool ParseTeleportPosition(const char* text, int32_t* x, int32_t* y);
// The "Select Map..." item of map n (from 1): "%dst map" and so on by the
// last digit alone.
std::string MapItemText(int32_t n);
