/*
 * Writes the files of a world rewrite under a temporary extension and then swaps them in for the
 * current set, so that a pass that fails while writing leaves the current files alone. Once the
 * rewritten world file exists, WriteCompanionFiles adds the others from the store, the managers
 * and g_WorldPassHooks, stopping at the first failure. CommitWorkingSet packs the game file if
 * asked and renames the files it finds, while DiscardWorkingSet clears them away after a failure.
 * The remaining functions serve the passes themselves: they check and repair external records,
 * drop objects and refuse work in multi-map mode.
 */
#include "world/WorldPass.h"

#include "core/Error.h"
#include "graphics/ShroudMap.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/Win32.h"
#include "world/CellManager.h"
#include "world/GameFile.h"
#include "world/MapManager.h"
#include "world/ObjectStore.h"
#include "world/World.h"
#include "world/WorldFileWriter.h"

#include <cstdio>

namespace {

// Every base of the working-file set.
constexpr const char* kSetBases[] = {"world",      "objects", "extfree", "master", "zanobjects",
                                     "zannames",   "height",  "items",   "shroud", "books"};

bool Exists(const std::string& path)
{
    return GameFileExists(path.c_str());
}

// The size on disk, -1 when the file cannot be opened.
int64_t SizeOnDisk(const std::string& path)
{
    FILE* file = GameFopen(path.c_str(), "rb");
    if (!file)
        return -1;
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    std::fclose(file);
    return size;
}

// A byte copy; false when either side fails.
bool CopyWhole(const std::string& from, const std::string& to)
{
    FILE* in = GameFopen(from.c_str(), "rb");
    if (!in)
        return false;
    FILE* out = GameFopen(to.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    size_t got;
    // fread gives 0 both at the end of the file and on an error, so the ferror test after the loop
    // tells the two apart. A short write ends the loop through `ok`.
    while (ok && (got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = std::fwrite(buffer, 1, got, out) == got;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    // fclose stands before `ok` so that the output is closed even after a failed copy, and its
    // result counts because buffered bytes may reach the disk only now.
    return std::fclose(out) == 0 && ok;
}

// The open map's file of that base, copied when no saver is set.
bool SaveOrCopy(bool (*save)(const char*), const char* base, const std::string& path)
{
    if (save)
        return save(path.c_str());
    const std::string current = WorkingFile(base, "000");
    if (Exists(current))
        return CopyWhole(current, path);
    // An empty table: count 0.
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    const uint8_t zero[4] = {};
    const bool ok = std::fwrite(zero, 4, 1, file) == 1;
    return std::fclose(file) == 0 && ok;
}

} // namespace

// containerInventory, writeInventoryLists and saveItemStatistics are called below without a test
// for an empty hook, so they have to be set before records are repaired or companion files
// written.
TWorldPassHooks g_WorldPassHooks;

void ShowEditorMessage(const char* text)
{
    if (g_WorldPassHooks.showEditorMessage)
        g_WorldPassHooks.showEditorMessage(text);
    else
        MessageBoxA(nullptr, text, "Editor", MB_OK);
}

bool RefusedInMultiMap(const char* message)
{
    if (!g_MapManager.IsMultiMap())
        return false;
    ShowEditorMessage(message);
    return true;
}

void DeletePassObject(CWorld& world, int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t slot)
{
    // The hook takes no world argument, so it serves g_World alone; an object of another CWorld
    // goes through UpdateObjectRaw on that world.
    if (&world == g_World && g_WorldPassHooks.deleteObject)
        g_WorldPassHooks.deleteObject(x, y, slot);
    else
        world.UpdateObjectRaw(kUpdateRemove, x, y, a, b, slot, true);
}

bool IsGhostRecord(const ExternalObjectInfo& record)
{
    return record.semantics.mask == -1 || !SemanticsFit(record.semantics.values, record.semantics.mask);
}

bool RepairContainer(ExternalObjectInfo& record)
{
    if (!HasSemantic(record.semantics, kSemInventory))
        return false;
    const TContainerInventory settled =
        g_WorldPassHooks.containerInventory(GetObjectSemantic(record.semantics, kSemInventory));
    if (!settled.created)
        return false;
    // The index is passed as two bytes, the high one first: contents 300 (0x12C) goes in as 1 and
    // 44. Bits above the low 16 are not stored.
    SetSemanticBytes(record.semantics.values, record.semantics.mask, kSemInventory, (settled.contents >> 8) & 0xFF,
                     settled.contents & 0xFF);
    return true;
}

bool SettleKeptRecord(CObjectStore* objects, int32_t external, ExternalObjectInfo& record)
{
    // A container repair is written back even when the record then turns out to be generated
    // without treasure and the result is false.
    bool changed = RepairContainer(record);
    bool keep = true;
    if (HasSemantic(record.semantics, kSemGenerated)) {
        if (HasSemantic(record.semantics, kSemTreasure)) {
            if (!HasSemantic(record.semantics, kSemInventory))
                RemoveObjectSemantic(record.semantics, kSemTreasure);
            RemoveObjectSemantic(record.semantics, kSemGenerated);
            changed = true;
        } else {
            keep = false;
        }
    }
    if (changed)
        objects->WriteExternalRecord(external, &record);
    return keep;
}

std::string WorkingFile(const char* base, const char* ext)
{
    char path[128];
    std::snprintf(path, sizeof path, "dynamic\\%s.%s", base, ext);
    return path;
}

bool WriteCompanionFiles(CWorld& world, const char* ext, TCompanionOrder order, TListOperation operation,
                         std::string* failed)
{
    CObjectStore* objects = world.Managers().objects;
    auto fail = [failed](const std::string& path) {
        if (failed)
            *failed = path;
        return false;
    };
    const std::string freeList = WorkingFile("extfree", ext);
    const std::string records = WorkingFile("objects", ext);
    auto writeFreeList = [&] { return WriteExternalFreeList(freeList.c_str(), objects->FreeList()); };
    // Every record the store holds must be on disk, not only the file.
    auto writeRecords = [&] {
        // The count is widened to 64 bits before the multiplication, so a large store cannot
        // overflow the expected size.
        const int64_t expected = int64_t(objects->GetExternalCount()) * kExternalRecordSize;
        return objects->SaveExternalInfo(records.c_str()) && SizeOnDisk(records) >= expected;
    };
    // With recordsWritten neither branch runs, and the records and free list of the calling pass
    // are left as they are.
    if (order == TCompanionOrder::freeListFirst) {
        if (!writeFreeList())
            return fail(freeList);
        if (!writeRecords())
            return fail(records);
    } else if (order == TCompanionOrder::objectsFirst) {
        if (!writeRecords())
            return fail(records);
        if (!writeFreeList())
            return fail(freeList);
    }
    const std::string master = WorkingFile("master", ext);
    if (!g_WorldPassHooks.writeInventoryLists(master.c_str(), operation))
        return fail(master);
    const std::string story = WorkingFile("zanobjects", ext);
    if (!SaveOrCopy(g_WorldPassHooks.saveStoryObjects.Get(), "zanobjects", story))
        return fail(story);
    const std::string names = WorkingFile("zannames", ext);
    if (!SaveOrCopy(g_WorldPassHooks.saveObjectNames.Get(), "zannames", names))
        return fail(names);
    const std::string height = WorkingFile("height", ext);
    const bool heightSaved = world.Managers().cells ? world.Managers().cells->Save(height.c_str())
                                                    : CopyWhole(WorkingFile("height", "000"), height);
    if (!heightSaved)
        return fail(height);
    const std::string items = WorkingFile("items", ext);
    if (!g_WorldPassHooks.saveItemStatistics(items.c_str()))
        return fail(items);
    const std::string shroud = WorkingFile("shroud", ext);
    // Removing the file first keeps a leftover of an earlier pass from meeting the size test
    // below.
    GameRemove(shroud.c_str());
    // The expected size is one byte, plus the grid when there is one; a longer file is refused as
    // well as a shorter one.
    const int64_t shroudSize = 1 + (ShroudGrid() ? kShroudGridSize : 0);
    if (!g_ShroudMap.Save(shroud.c_str()) || SizeOnDisk(shroud) != shroudSize)
        return fail(shroud);
    const std::string books = WorkingFile("books", ext);
    GameRemove(books.c_str());
    // Without the hook SaveOrCopy may write a zero count, which is exactly the 4 bytes the size
    // test asks for.
    const bool booksSaved = g_WorldPassHooks.saveBooks ? g_WorldPassHooks.saveBooks(books.c_str())
                                                       : SaveOrCopy(nullptr, "books", books);
    // A books data file holds its count at least.
    if (!booksSaved || SizeOnDisk(books) < 4)
        return fail(books);
    return true;
}

void DiscardWorkingSet()
{
    for (const char* base : kSetBases)
        GameRemove(WorkingFile(base, kPassExtension).c_str());
}

namespace {
int32_t g_gameFilePacks = 0;
} // namespace

int32_t GameFilePackCount()
{
    return g_gameFilePacks;
}

bool CommitWorkingSet(bool packGame, std::string* failed)
{
    // Only the open map of a world of several maps is in the working
    // folder: a game file packed from it would lose the others.
    if (packGame && g_MapManager.IsMultiMap()) {
        DiscardWorkingSet();
        if (failed)
            *failed = "the game file of a world of several maps (only its open map is here)";
        return false;
    }
    std::string reason;
    // Packing works on the files under the pass's extension, so it has to come before the renames;
    // a failure here leaves the ".001" files untouched.
    if (packGame && !PackGameFile(kPassExtension, GameExtension(), nullptr, nullptr, &reason)) {
        DiscardWorkingSet();
        if (failed)
            *failed = reason.empty() ? std::string("the game file") : "the game file (" + reason + ")";
        return false;
    }
    if (packGame)
        ++g_gameFilePacks;
    bool ok = true;
    for (const char* base : kSetBases) {
        const std::string from = WorkingFile(base, kPassExtension);
        // A base the pass did not write keeps its present file: FixMap writes only world and
        // extfree, so the other eight stay.
        if (!Exists(from))
            continue;
        const std::string to = WorkingFile(base, kSetExtension);
        GameRemove(to.c_str());
        if (GameRename(from.c_str(), to.c_str()) != 0) {
            // `ok` is still true only at the first failed rename, so *failed keeps that name while
            // the loop goes on with the remaining bases.
            if (failed && ok)
                *failed = to;
            ok = false;
        }
    }
    return ok;
}
