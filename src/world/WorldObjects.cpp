// The objects of the world: entries written from instances, the window
// populated with live instances, the queries under a point, the use of an
// object and the lock states of doors and chests.
#include "world/World.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/IndMemMan.h"
#include "core/Memory.h"
#include "core/SaveStream.h"
#include "core/StoryEvents.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/ObjectStore.h"
#include "world/QuickObjectGrid.h"
#include "world/TileSteps.h"
#include "world/WorldSeams.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Requests of one image list's cache: queued while a batch runs and the
// slot has the width the cache delivers, else made at once.
class CImageBatch {
public:
    CImageBatch(CImageManager* images, int32_t list) : m_images(images), m_list(list)
    {
        // Without an image manager there is no cache and no batch, and Request then fills slots
        // with -1.
        m_cache = images ? images->GetCache(list) : nullptr;
        m_begun = m_cache && m_cache->BeginRequests(images->GetImageCount(list), nullptr);
    }
    // Ends the batch if one was begun. Queued slots are passed by address, so they have to stay in
    // place until this object is destroyed.
    ~CImageBatch()
    {
        if (m_begun)
            m_images->EndBatchLoad(m_list);
    }
    CImageBatch(const CImageBatch&) = delete;
    CImageBatch& operator=(const CImageBatch&) = delete;

    // An int16 slot when the cache delivers 16-bit slots, else an int32 one.
    template <typename Slot>
    void Request(Slot* slot, int32_t image)
    {
        // The cache fills slots of one width, so a queued slot must match it. Tile floors and
        // covers are int16, an instance's imageBlock is int32; whichever does not match is
        // requested at once and converted.
        constexpr bool shortSlot = sizeof(Slot) == 2;
        if (!m_images)
            *slot = -1;
        else if (m_begun && (m_cache->ShortSlots() != 0) == shortSlot)
            m_cache->QueueRequest(slot, image);
        else
            *slot = Slot(m_images->RequestImage(image, m_list));
    }

private:
    CImageManager* m_images;
    int32_t m_list;
    TIndMemMan* m_cache = nullptr;
    bool m_begun = false;
};

// Animation requests of object animation list 1 with their frame images.
class CAnimationBatch {
public:
    explicit CAnimationBatch(CAnimationManager* animations) : m_animations(animations)
    {
        // A batch needs both a cache for the list and a successful BeginBatchLoad. If either is
        // absent, Request falls back to single requests.
        m_begun = animations && animations->GetCache(kObjectAnimationList) &&
                  animations->BeginBatchLoad(kObjectAnimationList, 1);
    }
    ~CAnimationBatch()
    {
        if (m_begun)
            m_animations->EndBatchLoad(kObjectAnimationList);
    }
    CAnimationBatch(const CAnimationBatch&) = delete;
    CAnimationBatch& operator=(const CAnimationBatch&) = delete;

    // The manager is used without a null test, so callers check it first, as PopulateTileWith and
    // PopulateOverflowWith do.
    void Request(int32_t* slot, int32_t animation)
    {
        if (m_begun)
            m_animations->GetCache(kObjectAnimationList)->QueueRequest(slot, animation);
        else
            *slot = m_animations->RequestAnimation(animation, kObjectAnimationList, 1);
    }

private:
    CAnimationManager* m_animations;
    bool m_begun = false;
};

// The key of a door or chest, -1 for other objects.
int32_t LockKey(const ObjectSemantics& semantics)
{
    // The door is tested first, so an object with both semantics takes its key from the door.
    if (HasSemantic(semantics, kSemDoor))
        return GetObjectSemantic(semantics, kSemDoor);
    if (HasSemantic(semantics, kSemChest))
        return GetObjectSemantic(semantics, kSemChest);
    return -1;
}

// Gives -1 for an object without a story id; callers test for >= 0 before they raise events or
// tell the story code.
int32_t StoryId(const CObjectInstance* instance)
{
    return HasSemantic(instance->semantics, kSemStoryId) ? GetObjectSemantic(instance->semantics, kSemStoryId) : -1;
}

bool SameTile(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return x1 / kTileUnits == x2 / kTileUnits && y1 / kTileUnits == y2 / kTileUnits;
}

} // namespace

// Groups the two batches that populating objects needs, so that one pass over many tiles can share
// them. Members are destroyed in reverse order, so the animation batch ends before the object
// image batch.
struct CWorld::PopulateBatches {
    PopulateBatches(CImageManager* images, CAnimationManager* animations)
        : objectImages(images, kObjectImageList), animations(animations)
    {
    }
    CImageBatch objectImages;
    CAnimationBatch animations;
};

// ---- Writing entries ---------------------------------------------------------------------

bool CWorld::CanWriteObjectAt(int32_t x, int32_t y) const
{
    // A world without an open file or object store refuses writes silently; a position outside the
    // world is also reported.
    if (!m_file || !m_managers.objects)
        return false;
    if (!InWorld(x, y)) {
        Warning("Object outside the world at %d,%d", x, y);
        return false;
    }
    return true;
}

// Gives the overflow entry behind a slot number, or null when the slot is a tile slot, lies past
// the table or belongs to a freed entry, whose tile is -1. The pointer leads into m_overflow
// itself, so writing through it changes the table.
TOverflowObject* CWorld::UsedTriple(int32_t slot)
{
    const int32_t n = OverflowTriple(slot);
    if (!IsOverflowSlot(slot) || n >= GetOverflowCount() || m_overflow[size_t(n)].tile == -1)
        return nullptr;
    return &m_overflow[size_t(n)];
}

namespace {

// Finds a place to reuse. Removing an object marks its entry deleted but leaves the tile's count
// alone, so the other objects of the tile keep their slot numbers.
int32_t FirstDeletedSlot(const TileRecord& tile)
{
    for (int32_t i = 0; i < tile.count; ++i)
        if (EntryDeleted(tile.entries[i].b))
            return i;
    return -1;
}

} // namespace

// Adds, removes or rewrites the stored entry of an instance, whose world position is the origin
// plus its own x and y. Adding takes the first deleted slot of the tile, or an overflow entry if
// the tile has none. Removing and rewriting rely on tileSlot naming the entry and on the position
// still lying in the tile that holds it.
void CWorld::UpdateObject(int32_t mode, int32_t originX, int32_t originY, CObjectInstance* instance, bool stamp)
{
    const int32_t x = originX + instance->x;
    const int32_t y = originY + instance->y;
    if (!CanWriteObjectAt(x, y))
        return;
    CObjectStore* objects = m_managers.objects;
    // With stamp false the cell manager is left null, which skips the stamping in both modes that
    // would do it.
    CCellManager* cells = stamp ? m_managers.cells : nullptr;
    const int32_t column = x / kTileUnits;
    const int32_t row = y / kTileUnits;
    const int32_t mask = instance->semantics.mask;
    TileRecord tile;
    ReadTile(column, row, &tile);
    uint32_t a = 0;
    uint32_t b = 0;
    if (mode == kUpdateAdd) {
        // The external index is part of the encoded entry, so it has to be allocated before the
        // entry is built or passed to the overflow table.
        instance->externalIndex = objects->AllocExternalInfo();
        if (cells)
            cells->StampObject(x, y, instance->height, instance->parent, mask);
        const int32_t slot = FirstDeletedSlot(tile);
        if (slot < 0) {
            AddOverflowObject(originX, originY, instance);
            return;
        }
        EncodeTileObject(originX, originY, instance, &a, &b, false);
        tile.entries[slot] = {a, b};
        WriteTile(column, row, tile);
        instance->tileSlot = slot;
        return;
    }
    if (mode == kUpdateRemove) {
        // The object is unstamped with the height, type and mask it has now, so these must still
        // be the ones it was stamped with.
        if (cells)
            cells->UnstampObject(x, y, instance->height, instance->parent, mask);
        objects->FreeExternalInfo(instance->externalIndex);
    }
    const int32_t slot = instance->tileSlot;
    // An overflow entry is freed by setting its tile to -1. A rewrite encodes the entry again and
    // recomputes the tile as row * kWorldColumns + column, so a changed tile is followed there.
    if (IsOverflowSlot(slot)) {
        TOverflowObject* object = UsedTriple(slot);
        if (object && mode == kUpdateRemove) {
            object->tile = -1;
        } else if (object) {
            EncodeTileObject(originX, originY, instance, &object->a, &object->b, false);
            object->tile = row * kWorldColumns + column;
        }
        return;
    }
    if (slot < 0 || slot >= tile.count)
        return;
    // Removing also writes the entry back, encoded with the deleted mark, so the slot can be found
    // by FirstDeletedSlot later.
    EncodeTileObject(originX, originY, instance, &a, &b, mode == kUpdateRemove);
    tile.entries[slot] = {a, b};
    WriteTile(column, row, tile);
}

// Does the work of UpdateObject for callers that hold the two entry words and no instance. The
// caller gets no new slot number or external index back when adding.
void CWorld::UpdateObjectRaw(int32_t mode, int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t slot, bool stamp)
{
    if (!CanWriteObjectAt(x, y))
        return;
    CObjectStore* objects = m_managers.objects;
    CCellManager* cells = stamp ? m_managers.cells : nullptr;
    const int32_t column = x / kTileUnits;
    const int32_t row = y / kTileUnits;
    // Read first, because the add branch replaces the external index in a and the remove branch
    // frees the record. An added object is therefore stamped with the mask of the record its entry
    // named on entry to this method.
    const int32_t mask = objects->GetExternalMask(EntryExternal(a));
    TileRecord tile;
    ReadTile(column, row, &tile);
    if (mode == kUpdateAdd) {
        // The low 12 bits of a stay and the new external index goes in from bit 12 up. With index
        // 5 and low bits 0x123 the word becomes 0x5123.
        a = (a & 0xFFF) | uint32_t(objects->AllocExternalInfo()) << 12;
        if (cells)
            cells->StampObject(x, y, EntryHeight(b), EntryParent(b), mask);
        const int32_t deleted = FirstDeletedSlot(tile);
        if (deleted < 0) {
            AddOverflowEntry(x, y, a, b);
            return;
        }
        tile.entries[deleted] = {a, b};
        WriteTile(column, row, tile);
        return;
    }
    if (mode == kUpdateRemove) {
        if (cells)
            cells->UnstampObject(x, y, EntryHeight(b), EntryParent(b), mask);
        objects->FreeExternalInfo(EntryExternal(a));
    }
    // For an overflow slot a rewrite replaces tile and both words together, while a removal just
    // marks the entry free and leaves the words behind.
    if (IsOverflowSlot(slot)) {
        TOverflowObject* object = UsedTriple(slot);
        if (object && mode == kUpdateRemove)
            object->tile = -1;
        else if (object)
            *object = {row * kWorldColumns + column, a, b};
        return;
    }
    if (slot < 0 || slot >= tile.count)
        return;
    // Only the b word changes on removal: the deleted mark is set in its top byte, and a keeps its
    // old external index. Searches must therefore test for deletion before they compare indices.
    if (mode == kUpdateRemove)
        tile.entries[slot].b = b | uint32_t(kEntryDeleted) << 24;
    else
        tile.entries[slot] = {a, b};
    WriteTile(column, row, tile);
}

// Fetches the entry words for a slot. The slot alone picks an overflow entry, so column and row
// matter only for tile slots. Both words are zero when the result is false. A tile entry marked
// deleted is still returned as found.
bool CWorld::GetObjectEntry(int32_t column, int32_t row, int32_t slot, uint32_t* a, uint32_t* b)
{
    *a = 0;
    *b = 0;
    if (IsOverflowSlot(slot)) {
        const TOverflowObject* object = UsedTriple(slot);
        if (!object)
            return false;
        *a = object->a;
        *b = object->b;
        return true;
    }
    TileRecord tile;
    ReadTile(column, row, &tile);
    if (slot < 0 || slot >= tile.count)
        return false;
    *a = tile.entries[slot].a;
    *b = tile.entries[slot].b;
    return true;
}

// Builds an instance from an entry, without animation, image or external record; the callers add
// those. The position is stored as given, so it may be relative to the view, as in populating, or
// a world position, as from MakeObjectInstance. An unknown type gives null, which callers have to
// handle.
CObjectInstance* CWorld::NewEntryInstance(int32_t x, int32_t y, int32_t slot, uint32_t a, uint32_t b)
{
    CObjectStore* objects = m_managers.objects;
    const int32_t parent = EntryParent(b);
    if (!objects || parent >= objects->ParentCount()) {
        DebugPrint("Object type %d at %d,%d is not in objects.000", parent, x, y);
        return nullptr;
    }
    CObjectInstance* instance = objects->NewInstance(parent);
    instance->externalIndex = EntryExternal(a);
    instance->x = x;
    instance->y = y;
    instance->drawX = x;
    instance->drawY = y;
    instance->tileSlot = slot;
    instance->height = int16_t(EntryHeight(b));
    instance->fallSpeed = 0;
    instance->acceleration = 0;
    // Cleared before the stored flags are applied, so that nothing remains but what the entry
    // sets.
    instance->flags = 0;
    ApplyTileObjectFlags(EntryFlags(b), instance);
    instance->frame = 0;
    return instance;
}

// Makes a single instance outside the populating pass, so the animation is requested at once and
// the external record is read whatever the type. UseAt works on such an instance when the object
// has no live one.
CObjectInstance* CWorld::MakeObjectInstance(int32_t x, int32_t y, int32_t slot, uint32_t a, uint32_t b)
{
    CObjectInstance* instance = NewEntryInstance(x, y, slot, a, b);
    if (!instance)
        return nullptr;
    CAnimationManager* animations = m_managers.animations;
    const int32_t animation = m_managers.objects->Parent(instance->parent).animation;
    // An animation number outside the list is passed over here, and the draw position then stays
    // equal to the position.
    if (animations && animation >= 0 && animation < animations->GetAnimationCount(kObjectAnimationList)) {
        instance->animation = animations->RequestAnimation(animation, kObjectAnimationList, 1);
        const TAnimationRecord* record = animations->GetAnimation(instance->animation, kObjectAnimationList);
        if (record && record->frameCount > 0) {
            // The offsets of frame 0 move just the draw position; x and y keep naming the object's
            // place in the world.
            instance->drawX += record->frames[0].offset1;
            instance->drawY += record->frames[0].offset2;
        }
    }
    m_managers.objects->ReadExternalInfo(instance);
    return instance;
}

// Looks through the tile's own entries first and then the overflow table. Deleted entries are
// skipped because they may still carry an index that has since been given to another object. The
// result is a slot number usable with GetObjectEntry, or -1.
int32_t CWorld::FindSlotOfExternal(int32_t x, int32_t y, int32_t externalIndex)
{
    if (!InWorld(x, y))
        return -1;
    TileRecord tile;
    ReadTile(x / kTileUnits, y / kTileUnits, &tile);
    for (int32_t i = 0; i < tile.count; ++i)
        if (!EntryDeleted(tile.entries[i].b) && EntryExternal(tile.entries[i].a) == externalIndex)
            return i;
    const int32_t index = TileIndexAt(x, y);
    // Freed overflow entries need no test of their own: their tile is -1, which does not match the
    // index of a tile inside the world.
    for (int32_t n = 0; n < GetOverflowCount(); ++n)
        if (m_overflow[size_t(n)].tile == index && EntryExternal(m_overflow[size_t(n)].a) == externalIndex)
            return OverflowSlot(n);
    return -1;
}

// Takes tile coordinates, not a position, and checks them itself. If several objects of the type
// lie on the tile, the first tile entry wins, and overflow entries come after those.
int32_t CWorld::FindSlotOfParent(int32_t column, int32_t row, int32_t parent)
{
    if (column < 0 || row < 0 || column >= kWorldColumns || row >= kWorldRows)
        return -1;
    TileRecord tile;
    ReadTile(column, row, &tile);
    for (int32_t i = 0; i < tile.count; ++i)
        if (!EntryDeleted(tile.entries[i].b) && EntryParent(tile.entries[i].b) == parent)
            return i;
    const int32_t index = row * kWorldColumns + column;
    for (int32_t n = 0; n < GetOverflowCount(); ++n)
        if (m_overflow[size_t(n)].tile == index && EntryParent(m_overflow[size_t(n)].b) == parent)
            return OverflowSlot(n);
    return -1;
}

// A result of 0 means either that the object has no semantics or that nothing could be looked up;
// callers cannot tell the two apart.
int32_t CWorld::GetEntryMask(int32_t x, int32_t y, int32_t slot)
{
    uint32_t a = 0;
    uint32_t b = 0;
    if (!InWorld(x, y) || !GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b) || !m_managers.objects)
        return 0;
    return m_managers.objects->GetExternalMask(EntryExternal(a));
}

// ---- The window ------------------------------------------------------------------------------

void CWorld::LoadWindowAround(int32_t tx, int32_t ty)
{
    // The window starts kWindowMargin tiles before the view, or at 0 near the edge. For a tx of
    // kWindowMargin + 5, x0 is 5, x1 is tx + m_viewWidth and m_viewTileX is kWindowMargin, so the
    // margin lies to the left. For a tx of 0 the view starts at the window's first column and the
    // margin lies to the right. Rows work the same way.
    const int32_t x0 = tx <= kWindowMargin ? 0 : tx - kWindowMargin;
    const int32_t y0 = ty <= kWindowMargin ? 0 : ty - kWindowMargin;
    const int32_t x1 = std::min(kWorldColumns, x0 + m_viewWidth + kWindowMargin);
    const int32_t y1 = std::min(kWorldRows, y0 + m_viewHeight + kWindowMargin);
    LoadWindow(x0, y0, x1, y1);
    m_viewTileX = tx - x0;
    m_viewTileY = ty - y0;
}

void CWorld::LoadWindowAt(int32_t column, int32_t row)
{
    LoadWindowAround(std::clamp(column, 0, kWorldColumns - 1), std::clamp(row, 0, kWorldRows - 1));
}

// Drops images that were released but are still cached. This happens only under a memory limit;
// with memoryLimit at -1 they stay in the cache for reuse.
void CWorld::FlushReleasedImages()
{
    if (!g_Config || g_Config->memoryLimit == -1 || !m_managers.images)
        return;
    for (int32_t list = 0; list < m_managers.images->ListCount(); ++list)
        if (TIndMemMan* cache = m_managers.images->GetCache(list))
            cache->FlushReleased();
}

void CWorld::CenterOn(int32_t x, int32_t y)
{
    // The old window goes first: releasing needs its size and the image slots in its tile records,
    // which loading a new window replaces.
    if (m_populated)
        ReleaseWindow();
    // A view outside the world would put the window's slots outside it.
    const int32_t tx = std::clamp(x / kTileUnits, 0, kWorldColumns - 1);
    const int32_t ty = std::clamp(y / kTileUnits, 0, kWorldRows - 1);
    LoadWindowAround(tx, ty);
    // Set first: the lock states applied while populating stamp at world
    // positions.
    m_viewOriginX = tx * kTileUnits;
    m_viewOriginY = ty * kTileUnits;
    PopulateWindow(m_viewOriginX, m_viewOriginY);
    // Flushed after populating, so images that the old and the new window share can be requested
    // again before released ones are dropped.
    FlushReleasedImages();
    RefreshInstances();
}

// Loads and populates again around the present view, with the origin first moved back to the start
// of its tile: 2 * kTileUnits + 7 becomes 2 * kTileUnits when a tile has more than 7 units. Unlike
// CenterOn it neither releases the old window nor refreshes the instances.
void CWorld::ReloadWindowAroundView()
{
    m_viewOriginX = m_viewOriginX / kTileUnits * kTileUnits;
    m_viewOriginY = m_viewOriginY / kTileUnits * kTileUnits;
    LoadWindowAround(m_viewOriginX / kTileUnits, m_viewOriginY / kTileUnits);
    PopulateWindow(m_viewOriginX, m_viewOriginY);
    FlushReleasedImages();
}

// Moves the instance's live cube to where the object is drawn. An object without a cube is left
// alone. With setFlags false the look-through and walk-through flags keep the values they had.
void CWorld::PlaceCube(CObjectInstance* instance, bool setFlags)
{
    CCubeManager* cubes = m_managers.objects->Cubes();
    if (!cubes || instance->cube < 0)
        return;
    TLiveCube& cube = cubes->Cube(instance->cube);
    // Half the width is added in x but taken off in y. With a draw position of 100,100, both
    // offsets 4 and a width of 10, the cube lands at 109,99.
    cube.x = instance->drawX + cube.offsetX + cube.width / 2;
    cube.y = instance->drawY + cube.offsetY - cube.width / 2;
    cube.z = instance->height;
    cube.base = instance->height;
    if (!setFlags)
        return;
    // The type's flag forbids looking through, so the cube's bit is its opposite. Walking through
    // comes from the instance's own semantics and is set directly.
    if (m_managers.objects->Parent(instance->parent).flags & kSbNoLookThrough)
        cube.flags = int16_t(cube.flags & ~kCubeLookThrough);
    else
        cube.flags = int16_t(cube.flags | kCubeLookThrough);
    if (HasSemantic(instance->semantics, kSemWalkThrough))
        cube.flags = int16_t(cube.flags | kCubeWalkThrough);
    else
        cube.flags = int16_t(cube.flags & ~kCubeWalkThrough);
}

// Turns the loaded tile records into a live window: images for floors and covers, instances for
// tile and overflow objects, then lock states and the quick grid. It expects LoadWindow to have
// filled m_window and the view position inside it to be set.
void CWorld::PopulateWindow(int32_t originX, int32_t originY)
{
    if (m_windowWidth <= 0 || m_windowHeight <= 0)
        return;
    {
        // The batches live in this inner block so that they end, and their queued requests with
        // them, before the window is marked populated and the lock states and grid work on it.
        PopulateBatches batches(m_managers.images, m_managers.animations);
        CImageBatch tileImages(m_managers.images, kTileImageList);
        for (int32_t row = 0; row < m_windowHeight; ++row) {
            for (int32_t column = 0; column < m_windowWidth; ++column) {
                TileRecord& tile = m_window[size_t(row * m_windowWidth + column)];
                // A missing floor and one flagged kTileFloorZero both use image 0. The request
                // then replaces the image number in the record by a cache slot, so from here on
                // the window's floor and cover are no longer image numbers.
                tile.floor = int16_t(tile.floor == -1 || (tile.flags & kTileFloorZero) ? 0 : tile.floor);
                tileImages.Request(&tile.floor, tile.floor);
                if (tile.cover != -1)
                    tileImages.Request(&tile.cover, tile.cover);
                // Instances are placed relative to the view. With m_viewTileX at 3, window column
                // 1 starts at -2 * kTileUnits, left of the view.
                PopulateTileWith(batches, (column - m_viewTileX) * kTileUnits, (row - m_viewTileY) * kTileUnits,
                                 tile);
            }
        }
        PopulateOverflowWith(batches, m_windowX, m_windowY, m_windowX + m_windowWidth, m_windowY + m_windowHeight,
                             originX, originY);
    }
    m_populated = true;
    // Lock states come after the instances exist and their door and chest records are read, since
    // they compare keys and the locked semantic. The grid is rebuilt last, from the finished
    // instances.
    ApplyLockStates();
    if (m_managers.quickGrid)
        m_managers.quickGrid->Rebuild();
}

// Populates one tile with batches of its own, which end when it returns. The tile's floor and
// cover are not touched.
void CWorld::PopulateTile(int32_t x, int32_t y, TileRecord& tile)
{
    PopulateBatches batches(m_managers.images, m_managers.animations);
    PopulateTileWith(batches, x, y, tile);
}

void CWorld::PopulateTileWith(PopulateBatches& batches, int32_t x, int32_t y, TileRecord& tile)
{
    CObjectStore* objects = m_managers.objects;
    for (int32_t i = 0; i < tile.count; ++i) {
        const TileObjectEntry& entry = tile.entries[i];
        if (EntryDeleted(entry.b))
            continue;
        // The loop index becomes the instance's tileSlot, so skipping deleted entries must not
        // renumber the ones after them.
        CObjectInstance* instance = NewEntryInstance(x + EntryX(entry.a), y + EntryY(entry.a), i, entry.a, entry.b);
        if (!instance)
            continue;
        instance->targetHeight = instance->height;
        const int32_t animation = objects->Parent(instance->parent).animation;
        // -1 means the type has no animation. Other numbers outside the list are fatal here,
        // whereas PopulateOverflowWith warns and goes on.
        if (animation != -1 && m_managers.animations) {
            if (animation < 0 || animation >= m_managers.animations->GetAnimationCount(kObjectAnimationList))
                FatalError("Animation %d not present in object animation list (objects.000 requested it)", animation);
            batches.animations.Request(&instance->animation, animation);
        }
        // Doors, levers and chests can differ from their type's defaults, so their own record is
        // read now. For other objects it is read if the tile asks for it, and otherwise put off
        // until UseAt reads it.
        if ((tile.flags & kTileReadExternal) || HasSemantic(instance->semantics, kSemDoor) ||
            HasSemantic(instance->semantics, kSemLever) || HasSemantic(instance->semantics, kSemChest))
            objects->ReadExternalInfo(instance);
        // The type number doubles as the image number in the object image list.
        batches.objectImages.Request(&instance->imageBlock, instance->parent);
        PlaceCube(instance, true);
    }
}

void CWorld::PopulateOverflowObjects(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t originX,
                                     int32_t originY)
{
    PopulateBatches batches(m_managers.images, m_managers.animations);
    PopulateOverflowWith(batches, x0, y0, x1, y1, originX, originY);
}

// Creates instances for overflow entries in a range of tiles. The two corners may come in either
// order and both ends count as inside. The origin is subtracted from the stored world positions,
// so these instances share the view-relative coordinates of the tile objects.
void CWorld::PopulateOverflowWith(PopulateBatches& batches, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                  int32_t originX, int32_t originY)
{
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return;
    const int32_t columnLow = std::min(x0, x1);
    const int32_t columnHigh = std::max(x0, x1);
    const int32_t rowLow = std::min(y0, y1);
    const int32_t rowHigh = std::max(y0, y1);
    for (int32_t n = 0; n < GetOverflowCount(); ++n) {
        const TOverflowObject object = m_overflow[size_t(n)];
        if (object.tile < 0)
            continue;
        // Undoes row * kWorldColumns + column: the remainder is the column and the quotient the
        // row.
        const int32_t column = object.tile % kWorldColumns;
        const int32_t row = object.tile / kWorldColumns;
        if (column < columnLow || column > columnHigh || row < rowLow || row > rowHigh)
            continue;
        CObjectInstance* instance = NewEntryInstance(OverflowX(object) - originX, OverflowY(object) - originY,
                                                     OverflowSlot(n), object.a, object.b);
        if (!instance)
            continue;
        instance->targetHeight = instance->height;
        const int32_t animation = objects->Parent(instance->parent).animation;
        if (animation != -1 && m_managers.animations) {
            // The object is shown by its type's picture instead.
            if (animation < 0 || animation >= m_managers.animations->GetAnimationCount(kObjectAnimationList))
                Warning("Out of bounds animation request");
            else
                batches.animations.Request(&instance->animation, animation);
        }
        batches.objectImages.Request(&instance->imageBlock, instance->parent);
        PlaceCube(instance, false);
    }
}

void CWorld::ReleaseWindow()
{
    // Floor and cover hold cache slots only after populating; before that they are image numbers,
    // which must not be released. Writing -1 afterwards keeps a slot from being released twice.
    if (m_populated) {
        for (int32_t i = 0; i < m_windowWidth * m_windowHeight; ++i) {
            TileRecord& tile = m_window[size_t(i)];
            for (int16_t* slot : {&tile.floor, &tile.cover}) {
                if (*slot != -1 && m_managers.images)
                    m_managers.images->ReleaseImage(*slot, kTileImageList);
                *slot = -1;
            }
        }
    }
    m_populated = false;
    // Instances are cleared even if the window was not populated, and the grid is rebuilt after
    // that so it does not keep entries for them.
    if (m_managers.objects)
        m_managers.objects->ClearInstances();
    if (m_managers.quickGrid)
        m_managers.quickGrid->Rebuild();
}

// ---- Queries -----------------------------------------------------------------------------------

TileRecord* CWorld::TileAt(int32_t x, int32_t y)
{
    // Works in tiles from the view origin, then adds the view's place in the window. With
    // m_viewTileX 3, m_viewTileY 2, a window 20 wide and column and row both 1, the record is
    // number (2 + 1) * 20 + 3 + 1 = 64.
    const int32_t column = (x - m_viewOriginX) / kTileUnits;
    const int32_t row = (y - m_viewOriginY) / kTileUnits;
    if (column < 0 || row < 0 || column >= m_viewWidth || row >= m_viewHeight)
        return nullptr;
    // Near the right and bottom edges the window is smaller than the view.
    if (m_viewTileX + column >= m_windowWidth || m_viewTileY + row >= m_windowHeight || m_viewTileX < 0 ||
        m_viewTileY < 0)
        return nullptr;
    return &m_window[size_t((m_viewTileY + row) * m_windowWidth + m_viewTileX + column)];
}

// Answers from the window, so a tile outside the view counts as not covered. Positions from
// kCoveredHalfY on count as covered without a look at the tile.
bool CWorld::IsTileCovered(int32_t x, int32_t y)
{
    if (y >= kCoveredHalfY)
        return true;
    const TileRecord* tile = TileAt(x, y);
    return tile && (tile->flags & kTileInside);
}

// Unlike IsTileCovered this reads the tile itself, so it works for points outside the view, and it
// lets the tile's flags decide for the exact point.
bool CWorld::IsPointCovered(int32_t x, int32_t y)
{
    if (y >= kCoveredHalfY)
        return true;
    if (!InWorld(x, y))
        return false;
    TileRecord tile;
    ReadTile(x / kTileUnits, y / kTileUnits, &tile);
    return IsPointCoveredByFlags(tile.flags, x, y);
}

int32_t CWorld::WindowTileIndexAt(int32_t x, int32_t y)
{
    // TileAt serves only as a test that the point is in view. The tile is read again because the
    // window's record holds cache slots, and the caller gets an image number.
    if (!TileAt(x, y) || !InWorld(x, y))
        return -1;
    TileRecord tile;
    ReadTile(x / kTileUnits, y / kTileUnits, &tile);
    if (tile.cover != -1 && IsPointCoveredByFlags(tile.flags, x, y))
        return tile.cover;
    return tile.floor;
}

bool CWorld::FindObjectAt(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut)
{
    // -1 is not a mask here: it selects the test for doors that are closed but not locked.
    return FindObjectByTest(x, y, xOut, yOut, slotOut, -1);
}

bool CWorld::FindObjectNearCell(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut,
                                int32_t semantics)
{
    return FindObjectByTest(x, y, xOut, yOut, slotOut, semantics);
}

// Finds an object whose footprint holds the cell of the point. A tile object must have the wanted
// semantics in its type's defaults and in its own external record. Overflow objects are searched
// when the tiles give nothing, and for those the own record alone decides.
bool CWorld::FindObjectByTest(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut, int32_t semantics)
{
    CObjectStore* objects = m_managers.objects;
    const int32_t cell = CellIndexAt(x, y);
    if (!objects || cell < 0 || !InWorld(x, y))
        return false;
    const bool doors = semantics == -1;
    const CCubeManager* cubes = objects->Cubes();
    auto holds = [&](int32_t parent, int32_t objectX, int32_t objectY) {
        // A type without a listed cube is tested with an empty record.
        const TCubeRecord* found = cubes ? cubes->ListCube(kObjectImageList, parent) : nullptr;
        return CellInFootprint(found ? *found : TCubeRecord{}, objectX, objectY, cell) != 0;
    };
    auto wanted = [&](int32_t mask) {
        if (doors)
            return HasSemantic(mask, kSemClosed) && !HasSemantic(mask, kSemLocked);
        // One shared bit is enough; the object need not have the whole requested set.
        return (mask & semantics) != 0;
    };
    const int32_t tx = x / kTileUnits;
    const int32_t ty = y / kTileUnits;
    TileRecord tile;
    const bool found = ScanTileSteps(tx, ty, 8, [&](int32_t column, int32_t row) {
        ReadTile(column, row, &tile);
        for (int32_t i = 0; i < tile.count; ++i) {
            const TileObjectEntry& entry = tile.entries[i];
            const int32_t parent = EntryParent(entry.b);
            if (EntryDeleted(entry.b) || parent >= objects->ParentCount())
                continue;
            const int32_t defaults = objects->Parent(parent).defaults.mask;
            if (doors ? !HasSemantic(defaults, kSemDoor) : (defaults & semantics) == 0)
                continue;
            if (!wanted(objects->GetExternalMask(EntryExternal(entry.a))))
                continue;
            const int32_t objectX = column * kTileUnits + EntryX(entry.a);
            const int32_t objectY = row * kTileUnits + EntryY(entry.a);
            if (holds(parent, objectX, objectY)) {
                *xOut = objectX;
                *yOut = objectY;
                *slotOut = i;
                return true;
            }
        }
        return false;
    });
    // The door search ends with the tile entries; the overflow table is searched for the other
    // semantics only.
    if (found || doors)
        return found;
    for (int32_t n = 0; n < GetOverflowCount(); ++n) {
        const TOverflowObject& object = m_overflow[size_t(n)];
        if (object.tile < 0)
            continue;
        const int32_t column = object.tile % kWorldColumns;
        const int32_t row = object.tile / kWorldColumns;
        // Objects up to 7 tiles away in each direction are considered: for tx 10 that is columns 3
        // to 17.
        if (std::abs(column - tx) >= 8 || std::abs(row - ty) >= 8 ||
            !wanted(objects->GetExternalMask(EntryExternal(object.a))))
            continue;
        // For an overflow object the position handed out is the start of its tile. Together with
        // the slot that still identifies it, as FindLiveObject compares tiles and not exact
        // positions.
        if (holds(EntryParent(object.b), OverflowX(object), OverflowY(object))) {
            *xOut = column * kTileUnits;
            *yOut = row * kTileUnits;
            *slotOut = OverflowSlot(n);
            return true;
        }
    }
    return false;
}

// ---- Use -----------------------------------------------------------------------------------------

CObjectInstance* CWorld::FindLiveObject(int32_t x, int32_t y, int32_t slot)
{
    // Slot numbers repeat from tile to tile, so the tile has to match too. Instance positions are
    // relative to the view, hence the origin is added. Null sends UseAt to the stored entry.
    CObjectStore* objects = m_managers.objects;
    if (!objects || !m_populated)
        return nullptr;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        if (instance->tileSlot == slot && SameTile(m_viewOriginX + instance->x, m_viewOriginY + instance->y, x, y))
            return instance;
    }
    return nullptr;
}

// Stores an object after use. If it is still on its tile, the entry and external record are
// rewritten; otherwise it is removed from the old tile and added to the new one. Remove and add
// have separate origins because UpdateObject adds the origin to the object's x and y.
void CWorld::WriteBackUsedObject(CObjectInstance* object, int32_t fromX, int32_t fromY, int32_t slot, int32_t removeX,
                                 int32_t removeY, int32_t toX, int32_t toY, int32_t addX, int32_t addY, bool stamp)
{
    CObjectStore* objects = m_managers.objects;
    if (SameTile(toX, toY, fromX, fromY)) {
        // Changed in place: the cells are the use engine's.
        UpdateObject(kUpdateRewrite, addX, addY, object, false);
        objects->StoreExternalInfo(object->externalIndex, object->semantics, toX, toY, object->height, object->parent);
        return;
    }
    // The object is first put back where its stored entry is, so the removal reaches the right
    // tile and slot. With fromX 1030 and removeX 1000, x becomes 30 and UpdateObject arrives at
    // 1030 again.
    object->x = fromX - removeX;
    object->y = fromY - removeY;
    object->tileSlot = slot;
    const int32_t storyId = StoryId(object);
    UpdateObject(kUpdateRemove, removeX, removeY, object, stamp);
    object->x = toX - addX;
    object->y = toY - addY;
    UpdateObject(kUpdateAdd, addX, addY, object, stamp);
    // Has to follow the add, which gave the object a new external index; the record of the old one
    // was freed by the removal. For the same reason the story code is told the new index below.
    objects->StoreInstanceInfo(object, toX, toY, object->height, object->parent);
    if (storyId >= 0 && g_WorldSeams.setStoryObject)
        g_WorldSeams.setStoryObject(object->externalIndex, 1, storyId);
}

// Uses or breaks the object at a position and slot, and on success updates all three to where it
// ended up. A live instance is used in place; without one, a temporary instance is made from the
// stored entry and deleted afterwards. False means the engine gave no result and nothing was
// written back here.
bool CWorld::UseAt(int32_t actor, int32_t* x, int32_t* y, int32_t* slot, void* record, bool breaking)
{
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return false;
    const TWorldSeams& seams = g_WorldSeams;
    // Both engines are optional; one that is not set gives null, which counts as a failed use.
    auto engine = [&](int32_t atX, int32_t atY, CObjectInstance* instance, int32_t place) -> CObjectInstance* {
        if (breaking)
            return seams.breakObject ? seams.breakObject(instance) : nullptr;
        return seams.useAndTransform ? seams.useAndTransform(atX, atY, instance, actor, place, record) : nullptr;
    };
    const int32_t originX = m_viewOriginX;
    const int32_t originY = m_viewOriginY;
    if (CObjectInstance* live = FindLiveObject(*x, *y, *slot)) {
        objects->ReadExternalInfo(live);
        // Kept before the call, because the engine may change the type of the very instance it is
        // given.
        const int32_t parent = live->parent;
        CObjectInstance* result = engine(originX + live->x, originY + live->y, live, -1);
        if (!result)
            return false;
        const int32_t newX = originX + result->x;
        const int32_t newY = originY + result->y;
        const int32_t newSlot = result->tileSlot;
        if (newX != *x || newY != *y || newSlot != *slot) {
            DebugPrint("U1:%d,%d,%d becomes %d,%d,%d (IN MEMORY)", *x, *y, *slot, newX, newY, newSlot);
            if (newSlot != *slot)
                Warning("U1:Use has a tile index problem");
        }
        // Cells are restamped only for an object that moved and kept its type, and not after
        // breaking. The slot is taken from the result again afterwards, since adding it to another
        // tile can assign a new one.
        WriteBackUsedObject(result, *x, *y, *slot, originX, originY, newX, newY, originX, originY,
                            !breaking && result->parent == parent);
        *x = newX;
        *y = newY;
        *slot = result->tileSlot;
        return true;
    }

    uint32_t a = 0;
    uint32_t b = 0;
    if (!InWorld(*x, *y) || !GetObjectEntry(*x / kTileUnits, *y / kTileUnits, *slot, &a, &b))
        Warning("U1:Tried to use non existing object !!!");
    CObjectInstance* temporary = MakeObjectInstance(*x, *y, *slot, a, b);
    if (!temporary)
        return false;
    // The engine gets the world position separately, so the instance's own position is made
    // relative to it and starts at 0. What the engine leaves in x is then a displacement: 30 from
    // a start of 500 gives newX 530.
    temporary->x -= *x;
    temporary->y -= *y;
    temporary->drawX -= *x;
    temporary->drawY -= *y;
    const int32_t parent = temporary->parent;
    CObjectInstance* result = engine(*x, *y, temporary, 1);
    if (!result) {
        objects->DeleteInstance(temporary);
        return false;
    }
    const int32_t newX = *x + result->x;
    const int32_t newY = *y + result->y;
    const int32_t newSlot = result->tileSlot;
    // The new position is passed as the origin for adding, so the object's own offset must be zero
    // or the displacement would count twice.
    result->x = 0;
    result->y = 0;
    if (newSlot != *slot)
        Warning("U1:Use has a little tile index problem. !!! BUGGGER ALERT !!!");
    WriteBackUsedObject(result, *x, *y, *slot, *x, *y, newX, newY, newX, newY, !breaking && result->parent == parent);
    if (newX != *x || newY != *y || newSlot != *slot)
        DebugPrint("U1:%d,%d,%d becomes %d,%d,%d (ON DISK)", *x, *y, *slot, newX, newY, result->tileSlot);
    *x = newX;
    *y = newY;
    *slot = result->tileSlot;
    // The object lives on only in its tile.
    objects->DeleteInstance(result);
    return true;
}

void CWorld::UseObject(int32_t actor, int32_t x, int32_t y, int32_t slot, void* record)
{
    // The final position and slot land in this method's own parameters and are dropped.
    UseAt(actor, &x, &y, &slot, record, false);
}

// Breaks the object, with no actor and no record. The caller's values change only if that
// succeeds, while targeting is cancelled in either case.
void CWorld::ApplyObjectUse(int32_t* x, int32_t* y, int32_t* slot)
{
    g_WorldSeams.cancelTargeting();
    int32_t newX = *x;
    int32_t newY = *y;
    int32_t newSlot = *slot;
    if (!UseAt(-1, &newX, &newY, &newSlot, nullptr, true))
        return;
    *x = newX;
    *y = newY;
    *slot = newSlot;
}

// ---- Lock states -------------------------------------------------------------------------------

void CWorld::SetLockState(int32_t key, bool unlocked)
{
    // A state packs the key in the low 15 bits with kLockUnlocked beside it. Key 5 locked is
    // stored as 0x0005.
    const uint16_t state = uint16_t((key & 0x7FFF) | (unlocked ? kLockUnlocked : 0));
    // The search ignores the flag, so setting a known key replaces its state and the list keeps a
    // single entry per key. Objects outside the window get the state when they are next populated.
    auto found = std::find_if(m_locks.begin(), m_locks.end(),
                              [key](uint16_t held) { return (held & 0x7FFF) == (key & 0x7FFF); });
    if (found != m_locks.end())
        *found = state;
    else
        m_locks.push_back(state);
    ApplyLockState(state);
}

void CWorld::LockByKey(int32_t key)
{
    SetLockState(key, false);
}

void CWorld::UnlockByKey(int32_t key)
{
    SetLockState(key, true);
}

// Brings one object to the given state and returns 0 for no change, 1 for unlocked and 2 for
// locked. An object without a key has -1, which cannot equal a 15-bit key. A change is written to
// the cells, the stored entry and the external record.
int CWorld::ApplyLockStateTo(CObjectInstance* instance, uint16_t state, bool raiseEvents)
{
    if (LockKey(instance->semantics) != (state & 0x7FFF))
        return 0;
    const bool unlocked = (state & kLockUnlocked) != 0;
    const bool locked = HasSemantic(instance->semantics, kSemLocked);
    // True when the object is already in the wanted state: for an unlock of an object without
    // kSemLocked both sides are true. This also keeps events from being raised again each time the
    // window is populated.
    if (unlocked == !locked)
        return 0;
    CCellManager* cells = m_managers.cells;
    const int32_t x = m_viewOriginX + instance->x;
    const int32_t y = m_viewOriginY + instance->y;
    // Unstamped with the old mask and stamped again with the new one further down, because the
    // semantics are part of what is stamped.
    if (cells)
        cells->UnstampObject(x, y, instance->height, instance->parent, instance->semantics.mask);
    if (unlocked) {
        RemoveObjectSemantic(instance->semantics, kSemLocked);
    } else {
        // Locking also closes the object, but unlocking leaves it closed.
        SetObjectSemantic(instance->semantics, kSemLocked, 0);
        SetObjectSemantic(instance->semantics, kSemClosed, 0);
        if (raiseEvents && StoryId(instance) >= 0)
            RaiseObjectEvent7(StoryId(instance));
    }
    if (cells)
        cells->StampObject(x, y, instance->height, instance->parent, instance->semantics.mask);
    // Stamp is false because the cells have been updated just above.
    UpdateObject(kUpdateRewrite, m_viewOriginX, m_viewOriginY, instance, false);
    m_managers.objects->StoreExternalInfo(instance->externalIndex, instance->semantics, x, y, instance->height,
                                          instance->parent);
    // The unlock event comes after the new state is stored, while the lock event is raised before
    // that.
    if (unlocked && raiseEvents && StoryId(instance) >= 0)
        RaiseObjectEvent8(StoryId(instance));
    return unlocked ? 1 : 2;
}

// Applies one state to the live instances without raising events; ApplyLockStates, which runs on
// populating, does raise them.
void CWorld::ApplyLockState(uint16_t state)
{
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i)
        ApplyLockStateTo(objects->Instance(i), state, false);
}

// Gives the newly populated instances the remembered states. Doors and chests whose key has no
// entry in m_locks keep the state from their own record.
void CWorld::ApplyLockStates()
{
    CObjectStore* objects = m_managers.objects;
    if (!objects || m_locks.empty())
        return;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        const int32_t key = LockKey(instance->semantics);
        if (key < 0)
            continue;
        auto found = std::find_if(m_locks.begin(), m_locks.end(),
                                  [key](uint16_t held) { return (held & 0x7FFF) == (key & 0x7FFF); });
        if (found != m_locks.end())
            ApplyLockStateTo(instance, *found, true);
    }
}

// Writes a 4-byte count and then 2 bytes per state, both little-endian, in one block: three locks
// take 10 bytes. LoadState depends on this layout.
void CWorld::SaveState()
{
    const int32_t count = int32_t(m_locks.size());
    std::vector<uint8_t> bytes(4 + 2 * m_locks.size());
    PutLE32(bytes.data(), count);
    for (size_t i = 0; i < m_locks.size(); ++i)
        PutLE16(&bytes[4 + 2 * i], m_locks[i]);
    g_SaveStream.Write(bytes.data(), bytes.size());
}

// Replaces the list but does not touch live objects; the states reach them when a window is next
// populated.
void CWorld::LoadState()
{
    m_locks.clear();
    uint8_t countBytes[4];
    g_SaveStream.Read(countBytes, sizeof countBytes);
    const int32_t count = GetLE32(countBytes);
    uint8_t* block = nullptr;
    // ReadArray supplies the block, which is freed here after the states are converted from
    // little-endian. If it yields none, the list stays empty.
    g_SaveStream.ReadArray(reinterpret_cast<void**>(&block), count, 2);
    for (int32_t i = 0; i < count && block; ++i)
        m_locks.push_back(uint16_t(GetLE16(block + 2 * i)));
    if (block)
        MemFree(block);
}
