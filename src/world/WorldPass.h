// What the whole-map passes share: the rules of one world rewrite, the
// record checks, the working-file set written under temporary names, and
// the hooks into the libraries above (inventories, item statistics, books,
// story tables, editor messages).
#pragma once

#include "core/Hook.h"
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
// How many game files the passes have packed in this run.
int32_t GameFilePackCount();
// Deletes the pass's files.
void DiscardWorkingSet();
// dynamic\{base}.{ext}.
std::string WorkingFile(const char* base, const char* ext);

// What a container's contents index comes to against the containers'
// inventory list (list 1).
struct TContainerInventory {
    // False without the list; nothing else is set then.
    bool listLoaded = false;
    int32_t contents = 0;
    // A new inventory was made for the container.
    bool created = false;
};

// What the passes ask of the libraries above the world.
struct TWorldPassHooks {
    static constexpr char kHookTable[] = "world passes";
    // The editor's message box.
    KEL_HOOK(showEditorMessage, void(const char* text));
    // Write the story-object table and its names; false when they could not
    // be (empty: the open map's files are copied).
    KEL_HOOK(saveStoryObjects, bool(const char* path));
    KEL_HOOK(saveObjectNames, bool(const char* path));
    // Enters or removes a story object of an external record.
    KEL_HOOK(setStoryObject, void(int32_t externalIndex, int32_t add, int32_t storyId));
    // The inventory lists, after the operation, written and archived into
    // the file; true without lists, false when it could not be written.
    KEL_HOOK(writeInventoryLists, bool(const char* path, TListOperation operation));
    // The item statistics; false when they could not be written.
    KEL_HOOK(saveItemStatistics, bool(const char* path));
    // The books; false when they could not be written whole.
    KEL_HOOK(saveBooks, bool(const char* path));
    // `contents` when it names an inventory of the containers' list, else a
    // new one (0 names none).
    KEL_HOOK(containerInventory, TContainerInventory(int32_t contents));
    // Deletes the object of that tile slot at that world position from the
    // live world, its live instance included (empty: from disk only).
    KEL_HOOK(deleteObject, void(int32_t x, int32_t y, int32_t slot));
};
extern TWorldPassHooks g_WorldPassHooks;

// Through the editor's hook, else a plain box.
void ShowEditorMessage(const char* text);
// A pass packs the open map alone into the game file, which in multi-map
// mode would drop the other maps: there it says `message` and true.
bool RefusedInMultiMap(const char* message);
// A pass drops an object from the live world: through the hook, so that a
// live instance goes with its entry, else the entry alone.
void DeletePassObject(CWorld& world, int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t slot);
