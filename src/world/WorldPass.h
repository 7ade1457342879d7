// What the whole-map passes share: the rules of one world rewrite, the
// record checks, the working-file set written under temporary names, and
// the seams of subsystems built later (story tables, editor messages).
#pragma once

#include "world/ExternalObjectInfo.h"
#include "world/TileRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CObjectStore;
class CWorld;

// The rules a pass fills in. Every callback may be empty.
struct TRewriteRules {
    // The tile before its entries: `in` is the file's record (its entries
    // may be dropped by setting its count to 0); `out` its header copy with
    // words 4 and 7 zero and no entries.
    std::function<void(int32_t column, int32_t row, TileRecord& in, TileRecord& out)> tile;
    // A live entry just appended to `out` as its last slot (the input slot
    // given); false drops it again.
    std::function<bool(int32_t column, int32_t row, int32_t slot, TileRecord& out)> entry;
    // After the tiles of a row: the overflow merge into the row's tiles.
    std::function<void(int32_t row, TileRecord* tiles)> mergeRow;
};

// Whether a record cannot belong to a live object: a free record or
// semantics that do not fit.
bool IsGhostRecord(const ExternalObjectInfo& record);
// A container whose contents index names no inventory of list 1 gets a new
// one; true when the record was changed (the caller writes it back).
bool RepairContainer(ExternalObjectInfo& record);
// A kept record's repairs: its container, and a generated object kept only
// as treasure (no longer generated, treasure only while it has an
// inventory). Writes the record back when changed; false when the object is
// generated and no treasure (the caller removes it).
bool SettleKeptRecord(CObjectStore* objects, int32_t external, ExternalObjectInfo& record);

// The extension a pass writes its set under before it replaces ".001".
constexpr char kPassExtension[] = "w01";
constexpr char kSetExtension[] = "001";

// Which inventory list operation precedes the master archive.
enum class TListOperation { none, assignContainers, stripItemSemantics };

// The files of the set in the order a pass writes them.
// (recordsWritten: the pass wrote the records and free list itself.)
enum class TCompanionOrder { freeListFirst, objectsFirst, recordsWritten };

// Writes the companion files dynamic\{base}.{ext} of the set; false naming
// the first one that could not be written (in *failed).
bool WriteCompanionFiles(CWorld& world, const char* ext, TCompanionOrder order, TListOperation operation,
                         std::string* failed);
// Packs the game file from the pass's files and gives them the set's
// names; on any failure the pass's files are deleted, the old set and game
// file stay, and false names what failed.
bool CommitWorkingSet(bool packGame, std::string* failed);
// Deletes the pass's files.
void DiscardWorkingSet();
// dynamic\{base}.{ext}.
std::string WorkingFile(const char* base, const char* ext);

// What the passes ask of subsystems built later; each may be unset.
struct TWorldPassSeams {
    // The editor's message box.
    void (*showEditorMessage)(const char* text) = nullptr;
    // Write the story-object table and its names; false when they could
    // not be (unset: the open map's files are copied).
    bool (*saveStoryObjects)(const char* path) = nullptr;
    bool (*saveObjectNames)(const char* path) = nullptr;
    // Enters or removes a story object of an external record.
    void (*setStoryObject)(int32_t externalIndex, int32_t add, int32_t storyId) = nullptr;
    // A new object of the type at world (x, y) with its defaults (unset: the
    // world's own entry with a record of the type's defaults).
    void (*createObject)(int32_t parent, int32_t x, int32_t y, int32_t height) = nullptr;
};
TWorldPassSeams SetWorldPassSeams(const TWorldPassSeams& seams);
const TWorldPassSeams& WorldPassSeams();

// Through the editor's seam, else a plain box.
void ShowEditorMessage(const char* text);
