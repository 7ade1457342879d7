// Putting objects into the world and taking them out, finding them, and
// testing where an object fits.
#include "objects/ObjectManager.h"

#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "effects/ExplosionManager.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "objects/ObjectAgentSeams.h"
#include "sound/SoundManager.h"
#include "world/CellManager.h"
#include "world/CubeManager.h"
#include "world/MapManager.h"
#include "world/PropertyLists.h"
#include "world/QuickObjectGrid.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"
#include "world/World.h"
#include "world/WorldSeams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The world keeps objects below these bands (a whole tile short of the edge).
constexpr int32_t kPlaceLimitX = 32512;
constexpr int32_t kPlaceLimitY = 65280;
constexpr int32_t kSearchStep = 16;
// With steps of 16 this makes 15 rings around the wanted place.
constexpr int32_t kSearchLimit = 240;
// A dropped object's creation effect counts down from here.
constexpr int16_t kCreationEffectStart = 255;

// The order matters, since PoisonCloud picks the lists by position: 0, 1 and 2.
const char* const kCloudLists[3] = {"PoisonCloudAmount", "PoisonCloudDamage", "PoisonCloudRandomDamage"};

bool GameMode()
{
    return g_EditorFlag == 0;
}

CCellManager* Cells()
{
    return g_World ? g_World->Managers().cells : nullptr;
}

// The floor height at a world point. Cells store it in units of four, so a floorHeight of 3 gives
// 12. Points outside the map, or a missing cell manager, give 0.
int32_t CellFloor(int32_t x, int32_t y)
{
    CCellManager* cells = Cells();
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    if (!cells || x < 0 || y < 0 || !ValidCell(u, v))
        return 0;
    return 4 * cells->CellAt(u, v).floorHeight;
}

bool SameTile(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return x1 / kTileUnits == x2 / kTileUnits && y1 / kTileUnits == y2 / kTileUnits;
}

// Doors and chests are made closed.
void ApplyGivenSemantics(CObjectInstance* instance, int32_t mask, const uint8_t* values)
{
    // Null values mean that the type's own semantics stay, and mask is then ignored.
    if (!values)
        return;
    instance->semantics.mask = mask;
    // The full block is copied whatever the mask says, so values must point to at least
    // kSemanticValueBytes bytes.
    std::memcpy(instance->semantics.values, values, kSemanticValueBytes);
    if (HasSemantic(mask, kSemDoor) || HasSemantic(mask, kSemChest))
        SetObjectSemantic(instance->semantics, kSemClosed, 0);
}

// A random value in [0, range); 0 for an empty range.
int32_t RandomBelow(int32_t range)
{
    return range > 0 ? Rand() % range : 0;
}

// A cube of the manager taken for one test and freed on every exit.
class CTemporaryCube {
public:
    // cubes must not be null; the placement tests check Cubes() before making one.
    CTemporaryCube(CCubeManager* cubes, int32_t parent) : m_cubes(cubes), m_index(cubes->AddCube(parent, 0)) {}
    ~CTemporaryCube() { m_cubes->FreeCube(m_index); }
    // A copy would free the same cube index twice.
    CTemporaryCube(const CTemporaryCube&) = delete;
    CTemporaryCube& operator=(const CTemporaryCube&) = delete;
    int32_t Index() const { return m_index; }
    TLiveCube& Cube() { return m_cubes->Cube(m_index); }

private:
    CCubeManager* m_cubes;
    int32_t m_index;
};

// Both ends count as part of a range: 0 to 10 touches 10 to 20 but not 11 to 20. This is why an
// object resting on another is put one unit above its top.
bool RangesTouch(int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    return a0 <= b1 && b0 <= a1;
}

} // namespace

// The floor is measured under the type's anchor point; the origin turns the instance's
// view-relative position into a world one.
int32_t CObjectManager::AnchorFloorHeight(const CObjectInstance& instance, int32_t originX, int32_t originY) const
{
    const CParentObject& type = Parent(instance.parent);
    return CellFloor(originX + instance.x + type.anchorX, originY + instance.y + type.anchorY);
}

// Reports the creation itself first, then one event for each story region on the current map that
// holds the point. Overlapping regions each raise their own.
void CObjectManager::RaiseStoryCreation(int32_t storyId, int32_t x, int32_t y) const
{
    RaiseObjectEvent5(storyId);
    const CRegionSet* regions = g_RegionSets[kRegionStory];
    if (!regions)
        return;
    const int32_t map = g_MapManager.GetCurrentMap();
    for (int32_t n = 0; n < regions->Count(); ++n)
        if (regions->Contains(n, x, y, map))
            RaiseObjectEvent4(storyId, n);
}

// Adds an object to the world and, when the point lies in the view, keeps a live instance of it.
// The result is that instance's index. It is -1 for a bad type, but also after a successful
// creation outside the view, so -1 alone does not prove that nothing was made.
int32_t CObjectManager::CreateObject(int32_t parent, int32_t x, int32_t y, int32_t height, int32_t mask,
                                     const uint8_t* values, bool noTrigger)
{
    if (!g_World || parent < 0 || parent >= ParentCount())
        return -1;
    const int32_t ox = g_World->ViewOriginX();
    const int32_t oy = g_World->ViewOriginY();
    const int32_t spanX = kTileUnits * g_World->ViewWidth();
    const int32_t spanY = kTileUnits * g_World->ViewHeight();
    const bool gameMode = GameMode();

    // Outside the view the instance serves only to write the world entry and external record, and
    // is deleted again at the end of the block.
    if (x < ox || x > ox + spanX || y < oy || y > oy + spanY) {
        CObjectInstance* instance = NewInstance(parent);
        // Here the given point itself is passed as the origin, so the instance holds just the
        // offset from it: nothing in x, and the height in y.
        instance->x = 0;
        instance->y = height;
        instance->height = int16_t(height);
        instance->flags = 0;
        ApplyGivenSemantics(instance, mask, values);
        if (gameMode)
            SetObjectSemantic(instance->semantics, kSemPlayerBlock, 0);
        RemoveObjectSemantic(instance->semantics, kSemCanCarry);
        g_World->UpdateObject(kUpdateAdd, x, y, instance, true);
        if (instance->externalIndex >= 0)
            StoreExternalInfo(instance->externalIndex, instance->semantics, x, y + height, height, parent);
        if (HasSemantic(instance->semantics, kSemStoryId)) {
            // Given values take precedence; otherwise the id comes from the semantics the type
            // brought along.
            const int32_t id = values ? GetSemantic(values, mask, kSemStoryId)
                                      : GetObjectSemantic(instance->semantics, kSemStoryId);
            SetStoryObject(instance->externalIndex, 1, id);
            RaiseStoryCreation(id, x, y + height);
        }
        DeleteInstance(instance);
        return -1;
    }

    CObjectInstance* instance = NewInstance(parent);
    const CParentObject& type = Parent(parent);
    // Height 0 asks for the floor under the anchor. y is lowered by that floor because the height
    // is added back below: with y 1000, view origin 600 and floor 40, instance->y is 960 - 600 +
    // 40 = 400, the point asked for. A height of 40 passed in gives 440 instead.
    if (height == 0) {
        height = CellFloor(x + type.anchorX, y + type.anchorY);
        y -= height;
    }
    instance->frame = 0;
    if (Animations() && type.animation >= 0 && type.animation < Animations()->GetAnimationCount(1))
        instance->animation = Animations()->RequestAnimation(type.animation, 1, 1);
    instance->x = x - ox;
    instance->y = y - oy + height;
    instance->drawX = instance->x;
    instance->drawY = instance->y;
    instance->height = int16_t(height);
    // Equal heights keep UpdateMovingObjects from starting a fall.
    instance->targetHeight = int16_t(height);
    instance->fallSpeed = 0;
    instance->acceleration = 0;
    instance->flags = kInstancePlaced;
    ApplyGivenSemantics(instance, mask, values);
    RemoveObjectSemantic(instance->semantics, kSemCanCarry);
    // The cube needs the final position and height, so it is set after both. Like the instance, it
    // is relative to the view.
    if (Cubes() && instance->cube >= 0) {
        TLiveCube& cube = Cubes()->Cube(instance->cube);
        const int32_t r = cube.width / 2;
        cube.x = cube.offsetX + r + instance->x;
        cube.y = cube.offsetY - r + instance->y;
        cube.z = int32_t(height);
        cube.base = int16_t(height);
        cube.flags = int16_t(cube.flags & ~kCubeWalkThrough);
        if (type.flags & kSbNoLookThrough)
            cube.flags = int16_t(cube.flags & ~kCubeLookThrough);
        else
            cube.flags = int16_t(cube.flags | kCubeLookThrough);
    }
    const int32_t anchorX = ox + instance->x + type.anchorX;
    const int32_t anchorY = oy + instance->y + type.anchorY;
    if (gameMode) {
        SetObjectSemantic(instance->semantics, kSemPlayerBlock, 0);
        // Whether the object is inside is decided by the world at the anchor, overriding what the
        // given semantics said.
        if (g_World->IsPointCovered(anchorX, anchorY))
            SetObjectSemantic(instance->semantics, kSemInside, 0);
        else
            RemoveObjectSemantic(instance->semantics, kSemInside);
    }
    // The semantics are settled before this point, so the world entry and the external record
    // receive the same state.
    g_World->UpdateObject(kUpdateAdd, ox, oy, instance, true);
    if (instance->externalIndex >= 0)
        StoreExternalInfo(instance->externalIndex, instance->semantics, ox + instance->x, oy + instance->y, height,
                          parent);
    const bool story = HasSemantic(instance->semantics, kSemStoryId);
    if (story) {
        const int32_t id = GetObjectSemantic(instance->semantics, kSemStoryId);
        SetStoryObject(instance->externalIndex, 1, id);
        // Outside game mode the story object is registered, but no creation events are raised.
        if (gameMode)
            RaiseStoryCreation(id, anchorX, anchorY);
    }
    // A door made closed or a non-looping object takes its resting frame at once instead of
    // playing towards it.
    SyncAnimationFrame(instance);
    instance->flags |= kInstanceChanged;
    RebuildWorldQuickGrid();
    // The cloud may replace the object or remove it, hence the reassigned pointer and the null
    // test in the return. Story objects do not trigger one here.
    if (gameMode && !story && !noTrigger)
        instance = TriggerPoisonCloud(x, y, instance);
    return instance ? instance->index : -1;
}

// Sets off a cloud if the object's function calls for one, and tells whether it did. The instance
// is not altered beyond being refreshed from its external record.
bool CObjectManager::PoisonCloud(int32_t x, int32_t y, CObjectInstance* instance)
{
    if (instance->externalIndex >= 0)
        ReadExternalInfo(instance);
    if (!HasSemantic(instance->semantics, kSemFunction))
        return false;
    const int32_t function = GetObjectSemantic(instance->semantics, kSemFunction);
    if (function != 17 && function != 22)
        return false;
    // A missing level counts as 1, and so does one above 99, which keeps the row below from
    // exceeding 4.
    int32_t level = HasSemantic(instance->semantics, kSemFunctionParameter)
                        ? GetObjectSemantic(instance->semantics, kSemFunctionParameter)
                        : 1;
    if (level > 99)
        level = 1;
    // Twenty levels share a row of the property lists: level 45 reads row 2, level 99 row 4.
    const int32_t row = level / 20;
    auto at = [&](int n) { return g_PropertyLists.ValueAt(kCloudLists[n], row); };
    const CParentObject& type = Parent(instance->parent);
    int32_t extent = 0;
    if (Cubes() && instance->cube >= 0)
        extent = Cubes()->Cube(instance->cube).extent;
    // The cloud starts one unit above the object's top. Its damage is a fixed part plus a random
    // one: with 10 and a random range of 5 it lies between 10 and 14.
    if (g_ExplosionManager)
        g_ExplosionManager->CreateExplosion(-1, x + type.anchorX, y + type.anchorY, extent + instance->height + 1, 4,
                                            RandomBelow(at(2)) + at(1), at(0), level, -1);
    // True is returned even without an explosion manager, so TriggerPoisonCloud still uses up the
    // function.
    return true;
}

CObjectInstance* CObjectManager::TriggerPoisonCloud(int32_t x, int32_t y, CObjectInstance* instance)
{
    if (!PoisonCloud(x, y, instance))
        return instance;
    // The function is removed and saved before the object is used, so the same object does not set
    // off a second cloud.
    RemoveObjectSemantic(instance->semantics, kSemFunction);
    WriteExternalInfo(instance);
    if (!g_World)
        return instance;
    // The break goes by the object's own place: the point given may lie in
    // the tile below it.
    int32_t atX = g_World->ViewOriginX() + instance->x;
    int32_t atY = g_World->ViewOriginY() + instance->y;
    int32_t slot = instance->tileSlot;
    // The place and slot are passed by address and may come back changed, and the use may replace
    // the instance. The old pointer is therefore dropped and the object looked up again; the
    // result is null if none is found.
    g_World->ApplyObjectUse(&atX, &atY, &slot);
    return FindObject(atX, atY, slot);
}

// Sets off the cloud but leaves the function in place, unlike TriggerPoisonCloud. BreakObject
// calls it just before the object is replaced.
bool CObjectManager::CheckPoisonCloud(int32_t x, int32_t y, CObjectInstance* instance)
{
    return PoisonCloud(x, y, instance);
}

// Removes a live object if one matches the exact position and slot, and otherwise just the world's
// stored entry. Objects standing on it are not dropped; RemoveAndDrop does that first.
void CObjectManager::DeleteObject(int32_t x, int32_t y, int32_t slot)
{
    if (!g_World)
        return;
    const int32_t ox = g_World->ViewOriginX();
    const int32_t oy = g_World->ViewOriginY();
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        CObjectInstance* instance = Instance(i);
        if (instance->tileSlot == slot && ox + instance->x == x && oy + instance->y == y) {
            instance->flags |= kInstanceChanged;
            // The world reads the entry to remove from the instance, so this must come before
            // DeleteInstance.
            g_World->UpdateObject(kUpdateRemove, ox, oy, instance, true);
            DeleteInstance(instance);
            RebuildWorldQuickGrid();
            // The loop must not go on, since the instance list has just changed under it.
            return;
        }
    }
    uint32_t a = 0;
    uint32_t b = 0;
    if (!InWorld(x, y) || !g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b))
        return;
    g_World->UpdateObjectRaw(kUpdateRemove, x, y, a, b, slot, true);
}

// Looks among the live instances only, and matches by tile and slot, so a point elsewhere in the
// same tile finds the object too.
CObjectInstance* CObjectManager::FindObject(int32_t x, int32_t y, int32_t slot)
{
    if (!g_World)
        return nullptr;
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        CObjectInstance* instance = Instance(i);
        if (instance->tileSlot == slot &&
            SameTile(g_World->ViewOriginX() + instance->x, g_World->ViewOriginY() + instance->y, x, y))
            return instance;
    }
    return nullptr;
}

// Builds an instance from the world's stored entry instead of searching the live ones, so it also
// works outside the view. Null means that there is no world, a point outside it or no such entry.
CObjectInstance* CObjectManager::GetObjectAt(int32_t x, int32_t y, int32_t slot)
{
    uint32_t a = 0;
    uint32_t b = 0;
    if (!g_World || !InWorld(x, y) || !g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b))
        return nullptr;
    return g_World->MakeObjectInstance(x, y, slot, a, b);
}

// Replaces an object's semantics in each place that holds them: cell stamps, external record,
// world entry and live instance. Height, type and external index are read back from the stored
// entry and stay as they are.
void CObjectManager::SetObjectSemantics(int32_t x, int32_t y, int32_t slot, const ObjectSemantics& semantics)
{
    uint32_t a = 0;
    uint32_t b = 0;
    if (!g_World || !InWorld(x, y) || !g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b))
        return;
    const int32_t height = EntryHeight(b);
    const int32_t parent = EntryParent(b);
    const int32_t external = EntryExternal(a);
    // A temporary instance serves as input for the encoder. Its x and y are world coordinates,
    // which is why the origin passed is 0, 0.
    CObjectInstance image;
    image.x = x;
    image.y = y;
    image.height = int16_t(height);
    image.parent = parent;
    image.externalIndex = external;
    image.semantics = semantics;
    uint32_t newA = 0;
    uint32_t newB = 0;
    EncodeTileObject(0, 0, &image, &newA, &newB, false);
    ExternalObjectInfo old;
    // The old record must be read before StoreExternalInfo overwrites it, because removing the
    // stamp takes the mask it was made with.
    ReadExternalRecord(external, &old);
    CCellManager* cells = Cells();
    if (cells)
        cells->UnstampObject(x, y, height, parent, old.semantics.mask);
    // kSemCanCarry is left out of the stored copy, while the stamp and the live instance get the
    // semantics as given.
    ObjectSemantics stored = semantics;
    RemoveObjectSemantic(stored, kSemCanCarry);
    StoreExternalInfo(external, stored, x, y, height, parent);
    if (cells)
        cells->StampObject(x, y, height, parent, semantics.mask);
    g_World->UpdateObjectRaw(kUpdateRewrite, x, y, newA, newB, slot, false);
    if (CObjectInstance* live = FindObject(x, y, slot))
        live->semantics = semantics;
}

// Collects the object and whatever is stacked on it, then works out where each would land if the
// object were gone. The given object comes first in the list. The landing data is written into the
// live instances as a side effect; callers use StartObjectMove to put the new heights into the
// world entries. Without cubes the list holds just the object and nothing is changed.
std::vector<int32_t> CObjectManager::FindOverlappingObjects(CObjectInstance* instance)
{
    std::vector<int32_t> list{instance->index};
    if (!Cubes())
        return list;
    auto extent = [&](const CObjectInstance* held) { return held->cube >= 0 ? Cubes()->Cube(held->cube).extent : 0; };
    auto touch = [&](const CObjectInstance* a, const CObjectInstance* b) {
        return a->cube >= 0 && b->cube >= 0 && Cubes()->CubesOverlap(a->cube, b->cube, false);
    };
    // The list grows while it is walked, so whole stacks are found; indices stay valid when
    // push_back moves the storage, where iterators would not.
    for (size_t n = 0; n < list.size(); ++n) {
        const CObjectInstance* current = Instance(list[n]);
        for (int32_t i = 0; i < InstanceCount(); ++i) {
            const CObjectInstance* other = Instance(i);
            if (std::find(list.begin(), list.end(), i) != list.end())
                continue;
            // Resting means starting exactly one unit above the top. On an object at height 0 with
            // extent 31, one at 32 joins the list, and through it one at 64.
            if (other->height == current->height + extent(current) + 1 && touch(other, current))
                list.push_back(i);
        }
    }
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    for (size_t e = 0; e < list.size(); ++e) {
        CObjectInstance* entry = Instance(list[e]);
        // The floor is the lowest possible landing height; supports found below can raise it.
        const int32_t floor = AnchorFloorHeight(*entry, ox, oy);
        entry->targetHeight = int16_t(floor);
        entry->fallSpeed = 1;
        entry->acceleration = 2;
        for (int32_t i = 0; i < InstanceCount(); ++i) {
            const CObjectInstance* other = Instance(i);
            // The object itself and entries not yet settled cannot give support. Entries earlier
            // in the list can, because their targetHeight is already final.
            if (i == instance->index || std::find(list.begin() + ptrdiff_t(e), list.end(), i) != list.end())
                continue;
            const int32_t top = other->targetHeight + extent(other);
            // The highest support below the entry wins. In the stack of 0, 32 and 64 with extents
            // of 31, the second lands on floor 0, its top is then 31, and the third lands at 32.
            if (top < entry->height && top >= entry->targetHeight && touch(other, entry))
                entry->targetHeight = int16_t(std::max(top + 1, floor));
        }
    }
    return list;
}

// Removes an object and lets what stood on it fall. The search and the moves come before the
// deletion, because they need the object's cube and the indices taken while it was still there.
void CObjectManager::RemoveAndDrop(int32_t originX, int32_t originY, CObjectInstance* instance)
{
    const std::vector<int32_t> list = FindOverlappingObjects(instance);
    for (int32_t index : list) {
        CObjectInstance* entry = Instance(index);
        if (entry != instance && entry->targetHeight != entry->height)
            StartObjectMove(originX + entry->x, originY + entry->y, entry->tileSlot, entry->targetHeight, 2);
    }
    DeleteObject(originX + instance->x, originY + instance->y, instance->tileSlot);
}

// Tests whether a type fits at a point, standing on the floor or on things that allow it. *height
// is written only on success.
bool CObjectManager::CanPlaceCube(int32_t x, int32_t y, int32_t parent, int32_t* height, int32_t ignoredCube)
{
    if (!Cubes() || parent < 0 || parent >= ParentCount())
        return false;
    CTemporaryCube temporary(Cubes(), parent);
    TLiveCube& cube = temporary.Cube();
    const int32_t length = cube.length;
    const int32_t width = cube.width;
    // The world limits and the floor are both tested at the point x + length, y - width / 2, not
    // at the type's anchor as in CanObjectBePlaced.
    if (x + length < 0 || x + length >= kPlaceLimitX || y - width / 2 < 0 || y - width / 2 >= kPlaceLimitY)
        return false;
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    cube.x = width / 2 + x + cube.offsetX - ox;
    cube.y = y + cube.offsetY - width / 2 - oy;
    int32_t z = CellFloor(x + length, y - width / 2);
    cube.z = z;
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        const CObjectInstance* other = Instance(i);
        if (other->cube < 0 || other->cube == ignoredCube || other->cube == temporary.Index())
            continue;
        if (!Cubes()->CubesOverlap(temporary.Index(), other->cube, false))
            continue;
        // One overlapping object that nothing may be put on is enough to refuse the place.
        if (!(Parent(other->parent).flags & kSbPutOn))
            return false;
        const TLiveCube& below = Cubes()->Cube(other->cube);
        // The highest support decides: with the floor at 8 and an object at z 8 with extent 30,
        // the new one stands at 39.
        z = std::max(z, below.z + below.extent + 1);
    }
    *height = z;
    return true;
}

// A fuller test than CanPlaceCube: it compares height ranges, so an object may fit above or below
// another, and it can also check for agents. Passing -1 for an ignored cube ignores none. *height
// is written only on success.
bool CObjectManager::CanObjectBePlaced(int32_t x, int32_t y, int32_t parent, int32_t* height, int32_t ignoredCube1,
                                       int32_t ignoredCube2, bool noAgent)
{
    if (parent < 0 || parent >= ParentCount() || !Cubes()) {
        Warning("Can object be placed bug present (%d,%d,%d)", x, y, parent);
        return false;
    }
    const CParentObject& type = Parent(parent);
    CTemporaryCube temporary(Cubes(), parent);
    TLiveCube& cube = temporary.Cube();
    const int32_t px = x + type.anchorX;
    const int32_t py = y + type.anchorY;
    if (px < 0 || px >= kPlaceLimitX || py < 0 || py >= kPlaceLimitY) {
        Warning("Can object be placed bug present (%d,%d,%d)", x, y, parent);
        return false;
    }
    const int32_t ox = g_World ? g_World->ViewOriginX() : 0;
    const int32_t oy = g_World ? g_World->ViewOriginY() : 0;
    const int32_t r = cube.width / 2;
    cube.x = cube.offsetX + r + x - ox;
    cube.y = y - oy + cube.offsetY - r;
    int32_t ground = 0;
    // The tile's own height is preferred. Without a tile the cell's surface and floor are added
    // and scaled by four, so 2 and 5 give 28; with neither, the ground is 0.
    const TileRecord* tile = g_World ? g_World->TileAt(px, py) : nullptr;
    if (tile) {
        ground = tile->word6;
    } else if (CCellManager* cells = Cells(); cells && ValidCell(CellU(px, py), CellV(py))) {
        const CellRecord& cell = cells->CellAt(CellU(px, py), CellV(py));
        ground = 4 * (cell.surfaceHeight + cell.floorHeight);
    }
    int32_t z = ground;
    cube.z = z;
    cube.base = int16_t(z);
    auto counted = [&](const CObjectInstance* other) {
        return other->cube >= 0 && other->cube != ignoredCube1 && other->cube != ignoredCube2 &&
               other->cube != temporary.Index();
    };
    for (int32_t i = 0; i < InstanceCount(); ++i) {
        const CObjectInstance* other = Instance(i);
        if (!counted(other) || !(Parent(other->parent).flags & kSbPutOn))
            continue;
        // Only a surface that meets the CubeCovers test raises the object; other overlaps are left
        // to the collision test below.
        if (Cubes()->CubeCovers(temporary.Index(), other->cube)) {
            const TLiveCube& below = Cubes()->Cube(other->cube);
            z = std::max(z, below.z + below.extent + 1);
        }
    }
    // A collision needs both the height ranges and the cubes to meet, so something well above or
    // below atZ does not count.
    auto collides = [&](int32_t atZ) {
        for (int32_t i = 0; i < InstanceCount(); ++i) {
            const CObjectInstance* other = Instance(i);
            if (!counted(other))
                continue;
            const TLiveCube& held = Cubes()->Cube(other->cube);
            if (RangesTouch(held.base, held.base + held.extent, atZ, atZ + cube.extent) &&
                Cubes()->CubesOverlap(temporary.Index(), other->cube, false))
                return true;
        }
        return false;
    };
    // The top of the highest support is tried first. If that space is taken, the object may still
    // fit on the ground beneath, and it is refused only when both collide.
    if (collides(z)) {
        z = ground;
        if (collides(z))
            return false;
    }
    const TObjectAgentSeams& seams = g_ObjectAgentSeams;
    // The agent check is an optional hook, asked last with the height chosen above; a result of 0
    // or more names an agent in the way.
    if (!noAgent && seams.findCollidingAgent && seams.findCollidingAgent(temporary.Index(), cube.x, cube.y, z) >= 0)
        return false;
    *height = z;
    return true;
}

int32_t CObjectManager::DropObject(int32_t x, int32_t y, int32_t height, int32_t parent,
                                   const ObjectSemantics& semantics, bool effect, bool noTrigger)
{
    const int32_t index = CreateObject(parent, x, y, height, semantics.mask, semantics.values, noTrigger);
    // Starts the countdown that UpdateMovingObjects turns into the creation spell. An object made
    // outside the view has no instance, so it gets no effect.
    if (effect && index >= 0)
        Instance(index)->effectCountdown = kCreationEffectStart;
    return index;
}

// Tries the wanted place, then square rings of growing size around it, ignoring agents. On success
// x, y and height hold the place found; on failure x and y are unchanged and height is 0.
bool CObjectManager::FindPlaceForObject(int32_t* x, int32_t* y, int32_t* height, int32_t parent)
{
    *height = 0;
    if (CanObjectBePlaced(*x, *y, parent, height, -1, -1, true))
        return true;
    // CanObjectBePlaced has already refused a bad type, but Parent must not be asked for it
    // either.
    if (parent < 0 || parent >= ParentCount())
        return false;
    const CParentObject& type = Parent(parent);
    // Candidates whose anchor leaves the world bands are skipped quietly.
    auto tryAt = [&](int32_t tx, int32_t ty) {
        const int32_t px = tx + type.anchorX;
        const int32_t py = ty + type.anchorY;
        // The same limits as in CanObjectBePlaced, tested first because that method logs a warning
        // for such points.
        if (px < 0 || px >= kPlaceLimitX || py < 0 || py >= kPlaceLimitY)
            return false;
        if (!CanObjectBePlaced(tx, ty, parent, height, -1, -1, true))
            return false;
        *x = tx;
        *y = ty;
        return true;
    };
    // The step along a side equals the ring's distance, so for d = 32 f takes just *x - 32 and *x.
    // *x and *y can serve as the centre throughout, as tryAt changes them only when the search
    // ends.
    for (int32_t d = kSearchStep; d <= kSearchLimit; d += kSearchStep) {
        for (int32_t f = *x - d; f < *x + d; f += d)
            if (tryAt(f, *y - d) || tryAt(f, *y + d))
                return true;
        for (int32_t e = *y - d; e < *y + d; e += d)
            if (tryAt(*x - d, e) || tryAt(*x + d, e))
                return true;
    }
    *height = 0;
    return false;
}

// Story objects are refused. A lever is usable when its trap is missing or reports itself
// harmless, and other objects are usable.
bool CObjectManager::CanUseObject(int32_t, const ObjectSemantics& semantics) const
{
    if (HasSemantic(semantics, kSemStoryId))
        return false;
    if (!HasSemantic(semantics, kSemLever))
        return true;
    const CTrap* trap = g_TrapManager ? g_TrapManager->Trap(GetObjectSemantic(semantics, kSemLever)) : nullptr;
    return !trap || trap->IsHarmless() == 1;
}

namespace {

void PlaySound(CSoundInstance* handle, int32_t x, int32_t y, int32_t height, int32_t variant, bool atListener)
{
    // The object types' sound instances are the sound manager's.
    auto* sound = reinterpret_cast<KelSoundInstance*>(handle);
    // A type without a sound, or a game without a sound manager, stays silent.
    if (!sound || !g_SoundManager)
        return;
    // From kCoveredHalfY on, a point counts as covered without a look at its tile; elsewhere the
    // tile's flags decide.
    bool covered = y >= kCoveredHalfY;
    if (!covered && g_World)
        if (const TileRecord* tile = g_World->TileAt(x, y))
            covered = (tile->flags & (kTileInside | kTileHalfCoveredFirst | kTileHalfCoveredSecond)) != 0;
    float position[3];
    if (atListener) {
        // Using the listener's own three coordinates takes distance and direction out of the
        // sound.
        std::copy(g_SoundManager->ListenerPosition(), g_SoundManager->ListenerPosition() + 3, position);
    } else {
        MapToWorldPosition(x, y, height, position);
    }
    // The position is set before playing so that the sound does not start at the place of its last
    // use.
    g_SoundManager->SetInstancePosition(sound, position, covered ? 1 : 0);
    g_SoundManager->PlayVariant(sound, variant);
}

} // namespace

// Plays a type's sound without needing an instance, so the height is taken as 0.
void CObjectManager::PlayObjectSound(int32_t parent, int32_t x, int32_t y, int32_t variant, bool atListener)
{
    if (parent >= 0 && parent < ParentCount())
        PlaySound(ParentSound(parent), x, y, 0, variant, atListener);
}

// As PlayObjectSound, but at the instance's height. The place is still passed in, since the
// instance's own x and y are relative to the view.
void CObjectManager::PlayInstanceSound(CObjectInstance* instance, int32_t x, int32_t y, int32_t variant,
                                       bool atListener)
{
    if (instance && instance->parent >= 0 && instance->parent < ParentCount())
        PlaySound(ParentSound(instance->parent), x, y, instance->height, variant, atListener);
}
