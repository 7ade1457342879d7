/*
 * Carries a meta object while it is dragged: taking it from the table or the world, moving and
 * snapping it, and putting it down. SetMeta() or PickUp() has to choose the object first, since
 * the part count and the loading of semantics and images depend on it. The semantics gathered
 * then, one record per part, go along to the placement call. The free functions at the end do the
 * snapping arithmetic and place the map view's single held object, without using the drag state.
 */
#include "editor/DragInfo.h"

#include "editor/EditorMapView.h"
#include "editor/MetaObject.h"
#include "graphics/ImageManager.h"
#include "objects/ObjectManager.h"
#include "world/ObjectInstance.h"
#include "world/ParentObject.h"
#include "world/World.h"

#include <cstring>

namespace {

int32_t DragWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t DragWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The type's default semantics; false when it has no parent record.
bool DragTypeDefaults(int32_t type, ObjectSemantics& out)
{
    if (!g_ObjectManager || type < 0 || type >= g_ObjectManager->ParentCount())
        return false;
    out = g_ObjectManager->Parent(type).defaults;
    return true;
}

} // namespace

CDragInfo::~CDragInfo()
{
    ReleaseImages();
}

bool CDragInfo::SetMeta(int32_t meta, bool withDefaults)
{
    if (meta == -1 || !g_MetaObjectList)
        return false;
    const CMetaObject* object = g_MetaObjectList->GetMetaObject(meta);
    if (!object)
        return false;
    // Reached only once the object is found, so an unknown index leaves the current one in hand. A
    // failed load of the defaults comes later and leaves the new object set without semantics.
    m_meta = meta;
    m_object = object;
    m_partCount = object->GetPartCount();
    if (!withDefaults)
        return true;
    return LoadDefaultSemantics();
}

bool CDragInfo::PickUp(const CObjectInstance* instance, int32_t worldX, int32_t worldY, bool remove)
{
    if (!g_MetaObjectList || !instance)
        return false;
    int32_t x = 0;
    int32_t y = 0;
    const int32_t meta = g_MetaObjectList->FindMetaOfObject(instance, &x, &y);
    if (meta == -1)
        return false;
    m_meta = meta;
    m_object = g_MetaObjectList->GetMetaObject(meta);
    m_partCount = m_object ? m_object->GetPartCount() : 0;
    m_x = x;
    m_y = y;
    // The distance from the grabbed point to the origin, which MoveTo() adds back so the object
    // does not jump: origin 100 grabbed at 130 gives -30, and moving to 150 puts the origin at
    // 120.
    m_grabX = x - worldX;
    m_grabY = y - worldY;
    // This needs the origin set above, and must run before the removal because it finds the parts
    // among the instances still standing.
    if (!LoadWorldSemantics())
        return false;
    if (remove)
        g_MetaObjectList->RemoveMetaObjectAt(x, y, meta, true);
    return true;
}

int32_t CDragInfo::GetFirstType() const
{
    return m_object ? m_object->GetFirstType() : -1;
}

const ObjectSemantics* CDragInfo::GetPartSemantics(int32_t n) const
{
    if (!m_semantics || n < 0 || n >= m_partCount)
        return nullptr;
    return &m_semantics[size_t(n)];
}

ObjectSemantics* CDragInfo::PartSemanticsForEdit(int32_t n)
{
    // The cast only drops the const the getter adds; the array itself is not const.
    return const_cast<ObjectSemantics*>(GetPartSemantics(n));
}

bool CDragInfo::HasStoryObject() const
{
    if (!m_semantics)
        return false;
    for (int32_t n = 0; n < m_partCount; ++n)
        if (HasSemantic(m_semantics[size_t(n)], kSemStoryId))
            return true;
    return false;
}

void CDragInfo::MoveTo(int32_t x, int32_t y, bool snap)
{
    m_x = x + m_grabX;
    m_y = y + m_grabY;
    if (snap)
        Snap();
}

void CDragInfo::Snap()
{
    if (!m_object)
        return;
    const int32_t width = m_object->GetSizeX(false) - 1;
    // SnapFootprint() wants the last offset covered, not the size, with depth halved: a size of 32
    // gives width 31 and depth 31 >> 1 = 15.
    const int32_t depth = (m_object->GetSizeZ(false) - 1) >> 1;
    SnapFootprint(m_x, m_y, width, depth);
}

int32_t CDragInfo::Place()
{
    if (!g_MetaObjectList)
        return -1;
    // The attached position is used as given, without snapping. The dragged one stays untouched in
    // m_x and m_y, ready for when the attachment is cleared.
    if (m_attached)
        return g_MetaObjectList->PlaceMetaObjectOnGround(m_meta, m_attachedX, m_attachedY, m_semantics.get());
    return g_MetaObjectList->PlaceMetaObjectOnGround(m_meta, m_x, m_y, m_semantics.get());
}

void CDragInfo::SetAttached(int32_t x, int32_t y)
{
    m_attached = true;
    m_attachedX = x;
    m_attachedY = y;
}

bool CDragInfo::LoadDefaultSemantics()
{
    m_semantics.reset();
    if (!m_object)
        return false;
    // Filled aside and moved in only when each part has succeeded, so a failure leaves m_semantics
    // null rather than half filled.
    auto records = std::make_unique<ObjectSemantics[]>(size_t(m_partCount));
    for (int32_t p = 0; p < m_partCount; ++p)
        if (!DragTypeDefaults(m_object->GetPart(p).type, records[size_t(p)]))
            return false;
    m_semantics = std::move(records);
    return true;
}

bool CDragInfo::LoadWorldSemantics()
{
    m_semantics.reset();
    if (!m_object || !g_ObjectManager)
        return false;
    auto records = std::make_unique<ObjectSemantics[]>(size_t(m_partCount));
    const int32_t windowX = DragWindowX();
    const int32_t windowY = DragWindowY();
    for (int32_t p = 0; p < m_partCount; ++p) {
        const MetaObjectPart& part = m_object->GetPart(p);
        bool matched = false;
        // Every instance is tried; the last match wins.
        for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
            CObjectInstance* instance = g_ObjectManager->Instance(i);
            if (!instance || instance->parent != part.type)
                continue;
            const ImageCube cube = GetObjectImageCube(instance->parent);
            // Instance positions are relative to the view origin, the meta object's are not, and a
            // part's y counts upwards. With m_x 500, part.x 32 and windowX 400, the instance's
            // cube must start at x 132; with m_y 300, part.y 16 and windowY 200, at y 84.
            if (instance->x + cube.x0 != m_x + part.x - windowX || instance->y + cube.y0 != m_y - part.y - windowY)
                continue;
            g_ObjectManager->ReadExternalInfo(instance);
            records[size_t(p)] = instance->semantics;
            matched = true;
        }
        // A part with no matching instance takes its type's defaults; the whole load fails only
        // when the type has no parent record either.
        if (!matched && !DragTypeDefaults(part.type, records[size_t(p)]))
            return false;
    }
    m_semantics = std::move(records);
    return true;
}

void CDragInfo::RequestImages()
{
    // Gives back the earlier set first; otherwise a second request would add to m_images on top of
    // it.
    ReleaseImages();
    if (!g_ImageManager || !m_object)
        return;
    for (int32_t p = 0; p < m_partCount; ++p)
        m_images.push_back(g_ImageManager->RequestImage(m_object->GetPart(p).type, 0));
}

void CDragInfo::ReleaseImages()
{
    if (g_ImageManager)
        for (int32_t slot : m_images)
            g_ImageManager->ReleaseImage(slot, 0);
    // Emptied even without a manager, so no slot can be released twice.
    m_images.clear();
}

void SnapFootprint(int32_t& x, int32_t& y, int32_t width, int32_t depth, int32_t originX, int32_t originY)
{
    int32_t wx = x + originX;
    int32_t wy = y + originY;
    // Depth: keep y - depth .. y between two row lines, moving to the nearer
    // side (a tie moves down).
    const int32_t a = wy - wy % 32;
    const int32_t b = a + 32;
    const int32_t u = wy - depth;
    const int32_t c = u - u % 32;
    // True when the span crosses more row lines than its depth requires. For y 40 and depth 15 the
    // span is 25..40 and 15 < 64 - 0 - 32; since 25 is not less than 24, y becomes 0 + 32 + 15 =
    // 47 and the span 32..47.
    if (depth < b - c - 32) {
        if ((wy - depth) - c < b - wy)
            wy = a - 1;
        else
            wy = c + 32 + depth;
    }
    // Width, along the diagonal lines through the new y (a tie moves right).
    const int32_t e = wy % 32;
    // The cell sides are diagonals on which x + y is constant, so adding e compares wx as if it
    // stood on the row line above.
    const int32_t left = (wx + e) - (wx + e) % 32 - 32;
    const int32_t bottom = wy - wy % 32 + 32;
    const int32_t right = (wx + width + e) - (wx + width + e) % 32;
    if (width < right - left - 32) {
        // Slides wx down its diagonal to the bottom line, where left is measured. For wx 40, wy 47
        // and width 20: left 0, right 64, t 23; 21 < 23, so wx becomes 0 + 17 + 32 = 49, exactly
        // on a diagonal.
        const int32_t t = wx - (bottom - wy);
        if ((right - t) - width < t - left)
            wx = left - (wy - bottom) + 32;
        else
            wx = right - (wy - bottom) - width - 33;
    }
    x = wx - originX;
    y = wy - originY;
}

void SnapFootprintToCell(int32_t& x, int32_t& y, int32_t width, int32_t depth)
{
    const int32_t originX = g_EditorMapView ? g_EditorMapView->GetOriginX() : 0;
    const int32_t originY = g_EditorMapView ? g_EditorMapView->GetOriginY() : 0;
    SnapFootprint(x, y, width, depth, originX, originY);
}

int32_t PlaceHeldObject(int32_t x, int32_t y)
{
    if (!g_EditorMapView || !g_ObjectManager || !g_EditorMapView->IsMouseHolding())
        return 0;
    const int32_t type = g_EditorMapView->GetMouseObjectType();
    const ObjectSemantics* semantics = g_EditorMapView->GetMouseObjectSemantics();
    int32_t height = 0;
    if (type < 0 || !g_ObjectManager->CanPlaceCube(x, y, type, &height, -1))
        return 0;
    // The height CanPlaceCube() reported is taken off y and also passed on: y 200 with height 32
    // creates the object at y 168.
    return g_ObjectManager->CreateObject(type, x, y - height, height, semantics ? semantics->mask : 0,
                                         semantics ? semantics->values : nullptr, false);
}
