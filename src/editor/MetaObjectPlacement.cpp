// Putting meta objects into the world and taking them out, through the
// object manager; clearing what stands in their way.
#include "editor/MetaObject.h"

#include "objects/ObjectManager.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <algorithm>

namespace {

// Left edge of the view in world coordinates, 0 without a world. Instances keep x and y relative
// to this origin, so it is subtracted before comparing with them and added before a position goes
// to the world.
int32_t PlaceWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t PlaceWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The floor height of the cell (column u, row v), 0 outside the grid.
int32_t MetaCellHeight(int32_t u, int32_t v)
{
    CCellManager* cells = g_World ? g_World->Managers().cells : nullptr;
    if (!cells || !ValidCell(u, v))
        return 0;
    // Floor heights count in steps of four: a cell with floorHeight 3 stands at 12.
    return 4 * cells->CellAt(u, v).floorHeight;
}

// Also false without an object manager, so a true answer covers both its presence and the range of
// the type.
bool KnownMetaPartType(int32_t type)
{
    return g_ObjectManager && type >= 0 && type < g_ObjectManager->ParentCount();
}

// The height an object of the type created at (x, y) with height z comes
// to rest at: a height of 0 takes the floor under the type's anchor.
int32_t RestingHeight(int32_t type, int32_t x, int32_t y, int32_t z)
{
    if (z != 0 || !KnownMetaPartType(type))
        return z;
    const CParentObject& parent = g_ObjectManager->Parent(type);
    const int32_t ax = x + parent.anchorX;
    const int32_t ay = y + parent.anchorY;
    if (ax < 0 || ay < 0)
        return 0;
    return MetaCellHeight(CellU(ax, ay), CellV(ay));
}

// Compares in view coordinates, from the corner of the instance's box. Footprints use half the
// depth: a cube 32 deep covers 16 rows.
bool InstanceFootprintOverlaps(const CObjectInstance& instance, int32_t x, int32_t y, int32_t w, int32_t e)
{
    const ImageCube cube = GetObjectImageCube(instance.parent);
    return CMetaObjectList::FootprintsOverlap(instance.x + cube.x0, instance.y + cube.y0, cube.width, cube.depth / 2,
                                              x, y, w, e);
}

} // namespace

// Takes x and y relative to the view. The result starts as the floor at one point of the footprint
// and is raised above every instance whose footprint it overlaps.
int32_t CMetaObjectList::GetGroundHeight(int32_t meta, int32_t x, int32_t y) const
{
    const int32_t wx = PlaceWindowX();
    const int32_t wy = PlaceWindowY();
    const int32_t w = GetExtentX(meta);
    const int32_t e = GetExtentDepth(meta);
    const int32_t fy = wy + y - e / 2;
    // Columns are slanted, so the row position is added to x before dividing. With the view at 0,
    // x 100, y 200, w 40 and e 32, fy is 184 and the cell is column 324 / 32 = 10, row 184 / 32 =
    // 5.
    int32_t height = MetaCellHeight((wx + x + w + fy) / 32, fy / 32);
    if (!g_ObjectManager)
        return height;
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        const CObjectInstance& instance = *g_ObjectManager->Instance(i);
        // The 1 leaves a gap above the object: one at height 12 with a cube 20 high asks for 33.
        if (InstanceFootprintOverlaps(instance, x, y, w, e))
            height = std::max(height, instance.height + 1 + GetObjectImageCube(instance.parent).height);
    }
    return height;
}

// Here x and y name the corner of the image cube, and with onGround z counts from the floor.
// Returns the index of the new instance, or -1 for an unknown type.
int32_t CMetaObjectList::PlaceObject(int32_t x, int32_t y, int32_t z, int32_t type, bool onGround)
{
    if (!KnownMetaPartType(type))
        return -1;
    const ImageCube cube = GetObjectImageCube(type);
    if (onGround)
        z += MetaCellHeight((x + cube.width + cube.depth / 2 + y) / 32, (y + cube.depth / 2) / 32);
    SubtractAnimationOffset(x, y, type, 0);
    return g_ObjectManager->CreateObject(type, x - cube.x0, y - z - cube.y0, z, 0, nullptr, false);
}

// Unlike PlaceObject it leaves out the cube's x0 and y0, and z is taken as an absolute height.
int32_t CMetaObjectList::PlaceObjectRaw(int32_t x, int32_t y, int32_t z, int32_t type)
{
    if (!KnownMetaPartType(type))
        return -1;
    SubtractAnimationOffset(x, y, type, 0);
    return g_ObjectManager->CreateObject(type, x, y - z, z, 0, nullptr, false);
}

// Callers must have checked the object manager. perPart wins over one and needs a record for each
// part, in part order; with neither, the mask is 0. The result is that of the last part, -1 when
// there are none.
int32_t CMetaObjectList::CreateParts(const CMetaObject& meta, int32_t x, int32_t y, int32_t z,
                                     const ObjectSemantics* one, const ObjectSemantics* perPart)
{
    int32_t result = -1;
    for (int32_t p = 0; p < meta.GetPartCount(); ++p) {
        const MetaObjectPart& part = meta.GetPart(p);
        const ImageCube cube = GetObjectImageCube(part.type);
        int32_t px = x + part.x - cube.x0;
        // Height and depth both lower the screen row: y 300, y0 0, part.y 16, part.z 20 and z 12
        // give 252, for an object at height 32.
        int32_t py = y - cube.y0 - part.y - part.z - z;
        SubtractAnimationOffset(px, py, part.type, 0);
        const ObjectSemantics* given = perPart ? &perPart[p] : one;
        result = g_ObjectManager->CreateObject(part.type, px, py, z + part.z, given ? given->mask : 0,
                                               given ? given->values : nullptr, false);
    }
    return result;
}

int32_t CMetaObjectList::PlaceMetaObject(int32_t x, int32_t y, int32_t z, int32_t meta, bool keep, bool mark)
{
    const CMetaObject* object = GetMetaObject(meta);
    if (!object || !g_World)
        return -1;
    // Nothing is cleared for a piece that cannot be made whole.
    for (int32_t p = 0; p < object->GetPartCount(); ++p)
        if (!KnownMetaPartType(object->GetPart(p).type))
            return -1;
    const int32_t wx = PlaceWindowX();
    const int32_t wy = PlaceWindowY();
    if (!keep) {
        // A separate pass before creation: clearing part by part while creating could delete parts
        // of this same meta object placed a moment earlier.
        for (int32_t p = 0; p < object->GetPartCount(); ++p) {
            const MetaObjectPart& part = object->GetPart(p);
            const ImageCube cube = GetObjectImageCube(part.type);
            // With z + part.z equal to 0 the part rests on the floor, so the volume is cleared
            // from there: over a floor at 12, a cube 20 high clears heights 12 to 32.
            const int32_t base = RestingHeight(part.type, x + part.x - cube.x0, y - cube.y0 - part.y, z + part.z);
            ClearVolume(x + part.x - wx, y - wy - part.y, base, cube.width, cube.depth / 2, cube.height);
        }
    }
    int32_t result = -1;
    for (int32_t p = 0; p < object->GetPartCount(); ++p) {
        const MetaObjectPart& part = object->GetPart(p);
        const ImageCube cube = GetObjectImageCube(part.type);
        int32_t px = x + part.x - cube.x0;
        int32_t py = y - cube.y0 - part.y - part.z - z;
        SubtractAnimationOffset(px, py, part.type, 0);
        result = g_ObjectManager->CreateObject(part.type, px, py, z + part.z, 0, nullptr, false);
        if (!mark || result < 0)
            continue;
        CObjectInstance* instance = g_ObjectManager->Instance(result);
        SetObjectSemantic(instance->semantics, kSemInside, 0);
        // The external record, if there is one, takes world coordinates and is stored before
        // ReadExternalInfo reads it back.
        if (instance->externalIndex >= 0)
            g_ObjectManager->StoreExternalInfo(instance->externalIndex, instance->semantics, wx + instance->x,
                                               wy + instance->y, instance->height, instance->parent);
        g_World->UpdateObject(kUpdateRewrite, wx, wy, instance, true);
        g_ObjectManager->ReadExternalInfo(instance);
    }
    return result;
}

int32_t CMetaObjectList::PlaceMetaObjectWith(int32_t x, int32_t y, int32_t z, int32_t meta,
                                             const ObjectSemantics* semantics)
{
    const CMetaObject* object = GetMetaObject(meta);
    if (!object || !g_World || !g_ObjectManager)
        return -1;
    return CreateParts(*object, x, y, z, semantics, nullptr);
}

// Stands the meta object on the floor or on top of what is already there; nothing is cleared.
int32_t CMetaObjectList::PlaceMetaObjectOnGround(int32_t meta, int32_t x, int32_t y, const ObjectSemantics* records)
{
    const CMetaObject* object = GetMetaObject(meta);
    if (!object || !g_World || !g_ObjectManager)
        return -1;
    const int32_t z = GetGroundHeight(meta, x - PlaceWindowX(), y - PlaceWindowY());
    return CreateParts(*object, x, y, z, nullptr, records);
}

// True also when there was nothing to remove. Without force a protected part ends the work with
// false, and the parts removed before it stay removed.
bool CMetaObjectList::RemoveMetaObjectAt(int32_t x, int32_t y, int32_t meta, bool force)
{
    const CMetaObject* object = GetMetaObject(meta);
    if (!object || !g_ObjectManager)
        return true;
    const int32_t wx = PlaceWindowX();
    const int32_t wy = PlaceWindowY();
    auto snapshot = [] {
        std::vector<CObjectInstance*> instances;
        for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i)
            instances.push_back(g_ObjectManager->Instance(i));
        return instances;
    };
    std::vector<CObjectInstance*> instances = snapshot();
    if (instances.empty())
        return true;
    for (int32_t p = 0; p < object->GetPartCount(); ++p) {
        const MetaObjectPart& part = object->GetPart(p);
        const ImageCube cube = GetObjectImageCube(part.type);
        const int32_t ax = x + part.x - cube.x0 - wx;
        const int32_t ay = y - cube.y0 - part.y - wy;
        auto found = std::find_if(instances.begin(), instances.end(), [&](const CObjectInstance* instance) {
            return instance->parent == part.type && instance->x == ax && instance->y == ay;
        });
        // An absent part is no failure, so a partly demolished piece can still be taken away.
        if (found == instances.end())
            continue;
        if (!force && IsProtectedObject(*found))
            return false;
        g_ObjectManager->RemoveAndDrop(wx, wy, *found);
        // Removal changes the manager's list, so the old pointers must not be searched again.
        instances = snapshot();
    }
    return true;
}

// Returns the index of the first instance from first onwards that touches a part, or -1; passing
// the last result + 1 continues the search. Height plays no role.
int32_t CMetaObjectList::FindBlockingObject(int32_t meta, int32_t x, int32_t y, int32_t, int32_t first) const
{
    const CMetaObject* object = GetMetaObject(meta);
    if (!object || !g_ObjectManager)
        return -1;
    for (int32_t i = std::max(first, 0); i < g_ObjectManager->InstanceCount(); ++i) {
        const CObjectInstance& instance = *g_ObjectManager->Instance(i);
        for (int32_t p = 0; p < object->GetPartCount(); ++p) {
            const MetaObjectPart& part = object->GetPart(p);
            const ImageCube cube = GetObjectImageCube(part.type);
            if (InstanceFootprintOverlaps(instance, x + part.x, y - part.y, cube.width - 1, cube.depth / 2 - 1))
                return i;
        }
    }
    return -1;
}

// x and y are relative to the view. Deletes each overlapping instance until it meets a protected
// one, which ends the walk with false; earlier deletions are kept.
bool CMetaObjectList::WalkAndClear(int32_t x, int32_t y, int32_t w, int32_t e, bool vertical, int32_t z, int32_t h)
{
    if (!g_ObjectManager)
        return true;
    const int32_t wx = PlaceWindowX();
    const int32_t wy = PlaceWindowY();
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount();) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        bool hit = InstanceFootprintOverlaps(*instance, x, y, w, e);
        if (hit && vertical) {
            const int32_t top = instance->height + GetObjectImageCube(instance->parent).height;
            // Both ends count as contact: an object at 10 with a cube 20 high is hit by a volume
            // starting at 30, not by one starting at 31.
            hit = instance->height <= z + h && z <= top;
        }
        if (!hit) {
            ++i;
            continue;
        }
        if (IsProtectedObject(instance))
            return false;
        g_ObjectManager->DeleteObject(wx + instance->x, wy + instance->y, instance->tileSlot);
        // The walk goes on at the same index, unless the object stayed.
        if (i < g_ObjectManager->InstanceCount() && g_ObjectManager->Instance(i) == instance)
            ++i;
    }
    return true;
}

bool CMetaObjectList::ClearFootprint(int32_t x, int32_t y, int32_t w, int32_t e)
{
    return WalkAndClear(x, y, w, e, false, 0, 0);
}

bool CMetaObjectList::ClearVolume(int32_t x, int32_t y, int32_t z, int32_t w, int32_t e, int32_t h)
{
    return WalkAndClear(x, y, w, e, true, z, h);
}
