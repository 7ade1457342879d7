// The maintenance passes: the version upgrade, clearing of generated-item
// marks, the editor's check, update and repair, fog marking and the
// external-index report.
#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/MapUpdateHooks.h"
#include "world/ObjectStore.h"
#include "world/RegionSet.h"
#include "world/World.h"
#include "world/WorldPass.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

// The uses below test a hook before calling it. An empty one skips its step, except that without
// hasItemLink CheckItemHandles reports each item as invalid, and without ownerCandidate
// UpdatePropertyFields finds no owner.
TMapUpdateHooks g_MapUpdateHooks;

namespace {

// Parent check: a type index past the types becomes 0.
void CheckParent(TileObjectEntry& entry, int32_t parentCount)
{
    const int32_t parent = EntryParent(entry.b);
    if (parent < parentCount)
        return;
    Warning("Corrupt object parent index %d. Max is %d. Defaulting it to parent 0", parent, parentCount);
    // The type index occupies bits 10 to 23 of `b`, so the mask clears 0x00FFFC00 and leaves the
    // low ten bits and the flag byte alone. With 500 types, index 499 passes and 500 becomes 0.
    entry.b &= ~(uint32_t(0x3FFF) << 10);
}

// Makes the record agree with its tile entry: world position is the tile's origin plus the offset
// inside the tile, and height and type come from `b`. Callers therefore correct the parent and
// flags in the entry before they call this.
void StorePosition(CObjectStore& objects, int32_t index, const ObjectSemantics& semantics, int32_t column,
                   int32_t row, const TileObjectEntry& entry)
{
    objects.StoreExternalInfo(index, semantics, column * kTileUnits + EntryX(entry.a),
                              row * kTileUnits + EntryY(entry.a), EntryHeight(entry.b), EntryParent(entry.b));
}

// The world's version: the last four bytes of its file.
int32_t FileVersion(CWorld& world)
{
    return world.Version();
}

} // namespace

namespace {

// Writes the set after a rewrite and the game file; false (reported) when
// anything failed, leaving the old set.
bool FinishPass(CWorld& world, bool rewritten, TCompanionOrder order, TListOperation operation)
{
    // The name starts as the world file because a failed rewrite stops the condition below before
    // another call can set it.
    std::string failed = WorkingFile("world", kPassExtension);
    // The order matters: the rewrite has already run as an argument of the caller, so its
    // callbacks have changed the records in the store before WriteCompanionFiles saves them, and
    // the commit comes only once the whole set is on disk.
    if (!rewritten || !WriteCompanionFiles(world, kPassExtension, order, operation, &failed) ||
        !CommitWorkingSet(true, &failed)) {
        DiscardWorkingSet();
        Warning("Map NOT saved: %s could not be written. The old files are kept.", failed.c_str());
        return false;
    }
    return true;
}

// Rewrites the world through `update` for every tile entry (onTile true)
// and every overflow object merged into its row (onTile false), then writes
// the set; overflow objects whose tile is full stay in the list.
using TEntryUpdate = std::function<void(TileObjectEntry& entry, int32_t column, int32_t row, bool onTile)>;
bool RewriteEveryObject(CWorld& world, const TEntryUpdate& update, int32_t* written)
{
    TRewriteRules rules;
    rules.entry = [&](int32_t column, int32_t row, int32_t, TileRecord& out) {
        // `update` gets the slot inside `out` by reference, so what it changes in the entry goes
        // into the rewritten file.
        update(out.entries[out.count - 1], column, row, true);
        return true;
    };
    int32_t kept = 0;
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        for (const TOverflowObject& object : world.GetOverflowList()) {
            // The sign test has to come first, because division rounds toward zero: with 1000
            // columns, tile -5 would count as row 0 and then index `tiles` at -5. Tile 2003 would
            // be row 2, column 3.
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            TileRecord& out = tiles[object.tile % kWorldColumns];
            if (out.count >= kMaxTileObjects) {
                ++kept;
                continue;
            }
            out.entries[out.count++] = {object.a, object.b};
            // The count has already been raised, so the merged entry is the last one, just as in
            // the entry callback. False tells `update` that it came from the overflow list.
            update(out.entries[out.count - 1], object.tile % kWorldColumns, row, false);
        }
    };
    const std::string file = WorkingFile("world", kPassExtension);
    // RewriteWorld is evaluated as an argument, so the callbacks have finished, and `kept` is
    // final, before FinishPass starts writing the companion files.
    if (!FinishPass(world, world.RewriteWorld(file.c_str(), rules, written), TCompanionOrder::objectsFirst,
                    TListOperation::assignContainers))
        return false;
    if (kept > 0)
        Warning("%d overflow objects stay in the overflow list: their tiles are full", kept);
    return true;
}

} // namespace

// Gives 1 only after the upgraded set has been committed. A current map, an unknown version and a
// failed write all give 0, the last two with a warning. The versions differ in what the entry
// callback does to the records and in the inventory list operation.
int CWorld::UpgradeMap(const char*)
{
    const int32_t version = FileVersion(*this);
    if (version == kWorldVersion)
        return 0;
    Warning("Upgrading map from %d to %d", version, kWorldVersion);
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    const std::string world = WorkingFile("world", kPassExtension);
    TRewriteRules rules;
    if (version == 102) {
        rules.entry = [&](int32_t, int32_t, int32_t, TileRecord& out) {
            TileObjectEntry& entry = out.entries[out.count - 1];
            CheckParent(entry, parents);
            ExternalObjectInfo record;
            objects->ReadExternalRecord(EntryExternal(entry.a), &record);
            // False drops the entry from the rewritten tile; the ghost's record is not written
            // back.
            if (IsGhostRecord(record))
                return false;
            // Only these three semantics go. The record is written back whole, so its stored
            // position and type stay as they were read, unlike in the 101 branch.
            for (int bit : {kSemTreasure, kSemItemStatistic, kSemGenerated})
                RemoveObjectSemantic(record.semantics, bit);
            objects->WriteExternalRecord(EntryExternal(entry.a), &record);
            return true;
        };
        if (!FinishPass(*this, RewriteWorld(world.c_str(), rules, nullptr), TCompanionOrder::objectsFirst,
                        TListOperation::stripItemSemantics))
            return 0;
    } else if (version == 101) {
        // This branch has no ghost test and keeps each entry it is given. StorePosition renews the
        // record's position, height and type from the tile entry along with the reduced semantics.
        rules.entry = [&](int32_t column, int32_t row, int32_t, TileRecord& out) {
            TileObjectEntry& entry = out.entries[out.count - 1];
            CheckParent(entry, parents);
            ExternalObjectInfo record;
            objects->ReadExternalRecord(EntryExternal(entry.a), &record);
            RemoveObjectSemantic(record.semantics, kSemItemClass);
            RemoveObjectSemantic(record.semantics, kSemItemStatistic);
            StorePosition(*objects, EntryExternal(entry.a), record.semantics, column, row, entry);
            return true;
        };
        if (!FinishPass(*this, RewriteWorld(world.c_str(), rules, nullptr), TCompanionOrder::objectsFirst,
                        TListOperation::none))
            return 0;
    } else {
        // Older tile records (8-byte headers) are refused when the file is
        // opened, so only the two current layouts arrive here.
        Warning("Map version %d cannot be upgraded", version);
        return 0;
    }
    Warning("Map upgraded.- You have to restart");
    return 1;
}

int CWorld::ClearItemInstanceFlags()
{
    // The callback below expects the current layout, so a map of another version has to go through
    // UpgradeMap first.
    if (FileVersion(*this) != kWorldVersion)
        FatalError("Can't clear item generation fields - map versions do not match !!!");
    Warning("Clearing item instance flags - automatic bugfix (Savegames bug fix 10-6-01) - You'r current savegames "
            "are obsolete !!!");
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    TRewriteRules rules;
    rules.entry = [&](int32_t, int32_t, int32_t, TileRecord& out) {
        TileObjectEntry& entry = out.entries[out.count - 1];
        CheckParent(entry, parents);
        ExternalObjectInfo record;
        objects->ReadExternalRecord(EntryExternal(entry.a), &record);
        if (IsGhostRecord(record))
            return false;
        // Unlike the upgrade from 102, this leaves kSemTreasure in place. Ghost entries are
        // dropped in both.
        RemoveObjectSemantic(record.semantics, kSemItemStatistic);
        RemoveObjectSemantic(record.semantics, kSemGenerated);
        objects->WriteExternalRecord(EntryExternal(entry.a), &record);
        return true;
    };
    const std::string world = WorkingFile("world", kPassExtension);
    return FinishPass(*this, RewriteWorld(world.c_str(), rules, nullptr), TCompanionOrder::objectsFirst,
                      TListOperation::stripItemSemantics)
               ? 1
               : 0;
}

// True means that the checked map was saved, not that it had no faults: illegal tiles, parents and
// indices are corrected or dropped with a warning on the way. False comes from multi-map mode or a
// failed write.
bool CWorld::CheckMap()
{
    if (RefusedInMultiMap("Cannot check the map in multi map mode"))
        return false;
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    // Without an image manager 0x7FFF stands in as the limit, so the tile tests below leave
    // indices under 32767 alone.
    const int32_t images = m_managers.images ? m_managers.images->GetImageCount(kTileImageList) : 0x7FFF;
    // External indices count records, not object types.
    const int32_t records = objects->GetExternalCount();
    TRewriteRules rules;
    rules.tile = [&](int32_t, int32_t, TileRecord&, TileRecord& out) {
        // Only the upper bound is tested here and for the cover, so a cover of -1 passes
        // unchanged. With 300 images, 299 stays and 300 is replaced.
        if (out.floor >= images) {
            Warning("Illegal tile index (%d) - setting to 0", out.floor);
            out.floor = 0;
        }
        if (out.cover >= images) {
            Warning("Illegal cover tile index (%d) - setting to -1", out.cover);
            out.cover = -1;
        }
    };
    rules.entry = [&](int32_t column, int32_t row, int32_t, TileRecord& out) {
        TileObjectEntry& entry = out.entries[out.count - 1];
        // This test comes before ReadExternalRecord so that no record past the end of the store is
        // asked for. The last legal index is records - 1.
        if (EntryExternal(entry.a) >= records) {
            Warning("Illegal external index (%d) - removing object", EntryExternal(entry.a));
            return false;
        }
        CheckParent(entry, parents);
        ExternalObjectInfo record;
        objects->ReadExternalRecord(EntryExternal(entry.a), &record);
        StorePosition(*objects, EntryExternal(entry.a), record.semantics, column, row, entry);
        return true;
    };
    // The overflow list joins its tiles while they have room; the rest stays
    // in the list.
    rules.mergeRow = [&](int32_t row, TileRecord* tiles) {
        for (const TOverflowObject& object : m_overflow) {
            if (object.tile < 0 || object.tile / kWorldColumns != row)
                continue;
            TileRecord& out = tiles[object.tile % kWorldColumns];
            // An overflow object with an illegal external index is passed over without a warning
            // and does not enter the tile.
            if (out.count >= kMaxTileObjects || EntryExternal(object.a) >= records)
                continue;
            out.entries[out.count++] = {object.a, object.b};
            // Merged objects go through the same checks as tile entries, with -1 because they have
            // no input slot. The entry has to be appended first, since the callback works on the
            // last slot, and a refusal takes it off again.
            if (!rules.entry(object.tile % kWorldColumns, row, -1, out))
                --out.count;
        }
    };
    int32_t written = 0;
    const std::string world = WorkingFile("world", kPassExtension);
    if (!FinishPass(*this, RewriteWorld(world.c_str(), rules, &written), TCompanionOrder::objectsFirst,
                    TListOperation::assignContainers))
        return false;
    Warning("Map checked and saved. You have to reload to see the effects. (%d Objects)", written);
    return true;
}

// Rebuilds each object's record from its type's present defaults and carries over chosen values of
// the old record, so edits to the types reach objects already placed. Tile entries and overflow
// objects share one lambda but keep different values. Story objects are left out of the rebuild,
// apart from a missing strength.
bool CWorld::UpdateMap()
{
    if (RefusedInMultiMap("Cannot update with parent data in multi map mode"))
        return false;
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    // Rebuilds one entry's record from its type; `tile` false for an
    // overflow entry.
    auto update = [&](TileObjectEntry& entry, int32_t column, int32_t row, bool tile) {
        CheckParent(entry, parents);
        CParentObject& type = objects->Parent(EntryParent(entry.b));
        // `type` is a reference into the store, so the closed mark is set on the shared type.
        // `fresh`, copied from the defaults below, gets it, and so do later entries of that type.
        if (tile && (HasSemantic(type.defaults, kSemDoor) || HasSemantic(type.defaults, kSemChest)))
            SetObjectSemantic(type.defaults, kSemClosed, 0);
        const int32_t index = EntryExternal(entry.a);
        ExternalObjectInfo old;
        objects->ReadExternalRecord(index, &old);
        ObjectSemantics& was = old.semantics;
        if (tile && HasSemantic(was, kSemUseOn))
            Warning("Contact Tov - use_on object safety net activated (Object at %d,%d)", column * kTileUnits,
                    row * kTileUnits);
        // A story object keeps its record and entry flags. Only a tile object without strength
        // gets one: if its type has strength 40, 40 is added and the record stored, while a type
        // strength of 0 or less changes nothing.
        if (HasSemantic(was, kSemStoryId)) {
            const int strength = GetObjectSemantic(type.defaults, kSemStrength);
            if (tile && HasSemantic(type.defaults, kSemStrength) && strength > 0 && !HasSemantic(was, kSemStrength)) {
                ObjectSemantics kept = was;
                SetObjectSemantic(kept, kSemStrength, strength);
                StorePosition(*objects, index, kept, column, row, entry);
            }
            return;
        }
        // The hook works on `was` itself, so it has to run before values are taken from there into
        // `fresh`.
        if (HasSemantic(was, kSemItemStatistic) && g_MapUpdateHooks.dropDerivedStatistic)
            g_MapUpdateHooks.dropDerivedStatistic(was);
        ObjectSemantics fresh = type.defaults;
        // Copies one value from the old record over the type's default. Where the old record lacks
        // the semantic, the default in `fresh` stands.
        auto take = [&](int bit) {
            if (HasSemantic(was, bit))
                SetObjectSemantic(fresh, bit, GetObjectSemantic(was, bit));
        };
        // These values survive only while the type still has the semantic: an object whose type is
        // no longer a door loses its old door value. The next group is carried over whatever the
        // type says.
        for (int bit : {kSemDoor, kSemChest, kSemLever, kSemKey})
            if (HasSemantic(type.defaults, bit))
                take(bit);
        for (int bit : {kSemLocked, kSemFunction, kSemFunctionParameter, kSemProperty})
            take(bit);
        // A stored count of 0 or less becomes 1, while 7 stays 7. Without a stored count the
        // type's default applies.
        if (HasSemantic(was, kSemCount))
            SetObjectSemantic(fresh, kSemCount, std::max(GetObjectSemantic(was, kSemCount), 1));
        // An overflow object does not carry these two over: its strength is the type's default,
        // and the invisible semantic is removed further down.
        if (tile) {
            take(kSemInvisible);
            take(kSemStrength);
        }
        if (HasSemantic(type.defaults, kSemInventory)) {
            // An old contents index is offered for reuse; 0 names no inventory and so asks for a
            // new one. Without a loaded list the type's default contents stay in `fresh`.
            const TContainerInventory settled = g_WorldPassHooks.containerInventory(
                HasSemantic(was, kSemInventory) ? GetObjectSemantic(was, kSemInventory) : 0);
            if (settled.listLoaded) {
                SetSemanticBytes(fresh.values, fresh.mask, kSemInventory, (settled.contents >> 8) & 0xFF,
                                 settled.contents & 0xFF);
                // The contents get the same owner as the container's old property value, or -1
                // when it had none.
                if (g_MapUpdateHooks.setContentsOwner)
                    g_MapUpdateHooks.setContentsOwner(settled.contents, HasSemantic(was, kSemProperty)
                                                                           ? GetObjectSemantic(was, kSemProperty)
                                                                           : -1);
            }
        }
        uint8_t flags = EntryFlags(entry.b);
        // Sets or clears one flag and leaves the others: from flags 5, switching flag 4 off gives
        // 1.
        auto follow = [&flags](uint8_t flag, bool on) { flags = on ? uint8_t(flags | flag) : uint8_t(flags & ~flag); };
        // Being inside belongs to the placed object and not to its type, so the old record decides
        // and a default from the type is removed. The value is 0 because the presence of the
        // semantic is what gets tested.
        if (HasSemantic(was, kSemInside))
            SetObjectSemantic(fresh, kSemInside, 0);
        else
            RemoveObjectSemantic(fresh, kSemInside);
        follow(kEntryInside, HasSemantic(was, kSemInside));
        follow(kEntryInvisible, HasSemantic(was, kSemInvisible));
        // Move and walk-through follow the rebuilt semantics, so a change in the type shows in the
        // entry's flags too; inside and invisible above follow the old record.
        follow(kEntryMove, HasSemantic(fresh, kSemMove));
        follow(kEntryWalkThrough, HasSemantic(fresh, kSemWalkThrough));
        if (tile) {
            follow(kEntryBroken, false);
        } else {
            // An overflow object stays broken if it was, in both the record and the flag, whereas
            // a tile entry has its broken flag cleared.
            if (HasSemantic(was, kSemBroken))
                SetObjectSemantic(fresh, kSemBroken, 0);
            else
                RemoveObjectSemantic(fresh, kSemBroken);
            follow(kEntryBroken, HasSemantic(was, kSemBroken));
            RemoveObjectSemantic(fresh, kSemInvisible);
        }
        // Only the top byte is replaced, so the type index checked at the start stays in the lower
        // 24 bits.
        entry.b = (entry.b & 0x00FFFFFFu) | uint32_t(flags) << 24;
        StorePosition(*objects, index, fresh, column, row, entry);
    };
    int32_t written = 0;
    if (!RewriteEveryObject(*this, update, &written))
        return false;
    Warning("Map updated and saved. You'll have to reload to see any effect. (%d Objects)", written);
    return true;
}

// Sets the owner of each object anew from its position: those inside the story regions get the
// candidate, the others lose their property semantic. Without a candidate or without regions, each
// visited object therefore loses it.
bool CWorld::UpdatePropertyFields()
{
    if (RefusedInMultiMap("Cannot update property fields in multi map mode"))
        return false;
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    const int32_t candidate = g_MapUpdateHooks.ownerCandidate ? g_MapUpdateHooks.ownerCandidate() : -1;
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    const int32_t map = g_MapManager.GetCurrentMap();
    auto update = [&](TileObjectEntry& entry, int32_t column, int32_t row, bool) {
        CheckParent(entry, parents);
        const CParentObject& type = objects->Parent(EntryParent(entry.b));
        // The region test uses the object's anchor point, not the corner of its image offset.
        // StorePosition below still stores the position without the anchor.
        const int32_t x = column * kTileUnits + EntryX(entry.a) + type.anchorX;
        const int32_t y = row * kTileUnits + EntryY(entry.a) + type.anchorY;
        // The null test must stand before Contains, since the story region set may be absent.
        const bool owned = candidate >= 0 && regions && regions->Contains(0, x, y, map);
        const int32_t index = EntryExternal(entry.a);
        ExternalObjectInfo record;
        objects->ReadExternalRecord(index, &record);
        if (owned)
            SetObjectSemantic(record.semantics, kSemProperty, candidate);
        else
            RemoveObjectSemantic(record.semantics, kSemProperty);
        StorePosition(*objects, index, record.semantics, column, row, entry);
    };
    int32_t written = 0;
    if (!RewriteEveryObject(*this, update, &written))
        return false;
    Warning("Map property fields updated and saved. You have to reload to see the effects. (%d Objects)", written);
    return true;
}

// Only reports and changes neither tiles nor records. An item is counted at most once, as a wrong
// handle or as a mismatch with its type, because the class is compared with the type's only when
// its handle is valid. The overflow list is not visited.
void CWorld::CheckItemHandles()
{
    CObjectStore* objects = m_managers.objects;
    int32_t wrong = 0;
    int32_t mismatches = 0;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            ReadTile(column, row, &tile);
            for (int32_t slot = 0; slot < tile.count; ++slot) {
                const TileObjectEntry& entry = tile.entries[slot];
                if (EntryDeleted(entry.b))
                    continue;
                ExternalObjectInfo record;
                objects->ReadExternalRecord(EntryExternal(entry.a), &record);
                if (!HasSemantic(record.semantics, kSemItemClass))
                    continue;
                const int32_t itemClass = GetObjectSemantic(record.semantics, kSemItemClass);
                const int32_t parent = EntryParent(entry.b);
                if (!g_MapUpdateHooks.hasItemLink || !g_MapUpdateHooks.hasItemLink(itemClass)) {
                    Warning("Item at %d,%d has invalid handle (%d)", column * kTileUnits, row * kTileUnits,
                            itemClass);
                    ++wrong;
                } else if (parent < objects->ParentCount()) {
                    const ObjectSemantics& defaults = objects->Parent(parent).defaults;
                    const int32_t typeClass = GetObjectSemantic(defaults, kSemItemClass);
                    // The type's class counts only if the type has the semantic, so an item whose
                    // type names no class is no mismatch.
                    if (HasSemantic(defaults, kSemItemClass) && typeClass != itemClass) {
                        Warning("Item at %d,%d has a different item class than its parent (%d vs %d)",
                                column * kTileUnits, row * kTileUnits, itemClass, typeClass);
                        ++mismatches;
                    }
                }
            }
        }
    Warning("%d handles are wrong\n%d mismatches", wrong, mismatches);
}

// Builds the external records anew: the store is emptied, then each entry gets a newly allocated
// record made from its type's defaults and its own flags. Values kept only in the old records,
// such as counts, locks and story ids, are not carried over.
bool CWorld::FixMap()
{
    CObjectStore* objects = m_managers.objects;
    const int32_t parents = objects->ParentCount();
    objects->ZapExternalInfo();
    TRewriteRules rules;
    rules.entry = [&](int32_t column, int32_t row, int32_t, TileRecord& out) {
        TileObjectEntry& entry = out.entries[out.count - 1];
        CheckParent(entry, parents);
        const int32_t index = objects->AllocExternalInfo();
        ObjectSemantics fresh = objects->Parent(EntryParent(entry.b)).defaults;
        if (HasSemantic(fresh, kSemInventory)) {
            // Index 0 names no inventory, so each container asks for a new one; the old contents
            // index went with the old record.
            const TContainerInventory settled = g_WorldPassHooks.containerInventory(0);
            if (settled.listLoaded)
                SetSemanticBytes(fresh.values, fresh.mask, kSemInventory, (settled.contents >> 8) & 0xFF,
                                 settled.contents & 0xFF);
        }
        const uint8_t flags = EntryFlags(entry.b);
        // With the old records gone, the entry's flags are the remaining source for these five
        // states. A set flag adds its semantic, but a clear one does not remove a default of the
        // type.
        for (auto [flag, bit] : {std::pair{kEntryInside, kSemInside}, std::pair{kEntryBroken, kSemBroken},
                                 std::pair{kEntryInvisible, kSemInvisible}, std::pair{kEntryMove, kSemMove},
                                 std::pair{kEntryWalkThrough, kSemWalkThrough}})
            if (flags & flag)
                SetObjectSemantic(fresh, bit, 0);
        // The low 12 bits hold the offset in the tile and stay; the record index goes above them,
        // so index 5 is added as 20480 (5 << 12). This has to precede the return, as the entry is
        // written with its new index.
        entry.a = (entry.a & 0xFFF) | uint32_t(index) << 12;
        StorePosition(*objects, index, fresh, column, row, entry);
        return true;
    };
    int32_t written = 0;
    const std::string world = WorkingFile("world", kPassExtension);
    const std::string freeList = WorkingFile("extfree", kPassExtension);
    std::string failed = world;
    bool ok = RewriteWorld(world.c_str(), rules, &written);
    // The assignment inside the condition keeps the result in `ok`, so `failed` changes only when
    // this very step went wrong.
    if (ok && !(ok = WriteExternalFreeList(freeList.c_str(), objects->FreeList())))
        failed = freeList;
    // False leaves the game file unpacked: only the world and free list files are replaced here.
    if (ok)
        ok = CommitWorkingSet(false, &failed);
    if (ok && !(ok = WriteExternalFreeList(kExternalFreeFile, objects->FreeList())))
        failed = kExternalFreeFile;
    if (!ok) {
        DiscardWorkingSet();
        Warning("Map NOT saved: %s could not be written. The old files are kept.", failed.c_str());
        return false;
    }
    Warning("Map fixed. Don't do it again !!!(%d Objects)", written);
    return true;
}

// Marks tiles whose floor is 201 to 206, both ends included, so 206 gets the flag and 207 does
// not. Only matching tiles are written back, and since the flag is added with OR, a second run
// changes nothing more.
void CWorld::WarpFog()
{
    Warning("Stand by for fog warping...");
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            ReadTile(column, row, &tile);
            if (tile.floor >= 201 && tile.floor <= 206) {
                tile.flags |= kTileFog;
                WriteTile(column, row, tile);
            }
        }
    Warning("Fog warping complete.");
}

// Checks that tile entries point to existing records and that no two share one, and returns the
// number of problems without correcting them. Deleted slots are looked at too, unlike in
// CheckItemHandles, but the overflow list is not.
int32_t CWorld::CheckExternalIndices()
{
    const int32_t records = m_managers.objects->GetExternalCount();
    std::vector<bool> seen(size_t(records), false);
    int32_t problems = 0;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows; ++row)
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            ReadTile(column, row, &tile);
            for (int32_t slot = 0; slot < tile.count; ++slot) {
                const int32_t index = EntryExternal(tile.entries[slot].a);
                // The range test also protects `seen`, which has one place per record. Of three
                // entries with index 7 the first marks it and the other two count as problems.
                if (index >= records) {
                    Warning("Problem - EOL out of range : stored size is %d, list size is %d", index, records);
                    ++problems;
                } else if (seen[size_t(index)]) {
                    Warning("Problem - EOL uniqueness not guaranteed anymore.");
                    ++problems;
                } else {
                    seen[size_t(index)] = true;
                }
            }
        }
    return problems;
}
