/*
 * Keeps the table of meta objects and finds the one a placed instance belongs to. The lookup first
 * narrows the table to entries that use the instance's type, then gathers the live instances of
 * those entries' part types, and last tries the instance in the place of each matching part. The
 * two scans leave their results in members of the list, so a new lookup overwrites the candidates
 * of the one before. Positions are compared after adding the box offsets of each object type. The
 * remaining code measures boxes and footprints and tells which instances count as protected.
 */
#include "editor/MetaObject.h"

#include "editor/EdgeRules.h"
#include "graphics/AnimationManager.h"
#include "objects/ObjectManager.h"
#include "world/CubeManager.h"
#include "world/World.h"

#include <strings.h>

#include <algorithm>
#include <climits>

CMetaObjectList* g_MetaObjectList = nullptr;

namespace {

// Instances store positions relative to the view origin, while meta object origins are absolute,
// so this is added on the way out and subtracted on the way back. Without a world it is 0 and the
// two systems coincide.
int32_t MetaWindowX()
{
    return g_World ? g_World->ViewOriginX() : 0;
}

int32_t MetaWindowY()
{
    return g_World ? g_World->ViewOriginY() : 0;
}

// The frame offsets of the type's animation, false when it has none.
bool AnimationOffsetOf(int32_t type, int32_t frame, int32_t* dx, int32_t* dy)
{
    // The type is checked before it indexes the parents, and the outputs stay untouched on every
    // false return, so callers must set them beforehand.
    if (!g_ObjectManager || type < 0 || type >= g_ObjectManager->ParentCount())
        return false;
    CAnimationManager* animations = g_ObjectManager->Animations();
    const int32_t animation = g_ObjectManager->Parent(type).animation;
    if (!animations || animation < 0 || animation >= animations->GetAnimationCount(kObjectAnimationList))
        return false;
    // From here on every path reaches the release below. The offsets are copied out in between, so
    // nothing keeps pointing into the record once the request is given back.
    const int32_t slot = animations->RequestAnimation(animation, kObjectAnimationList, 0);
    const TAnimationRecord* record = animations->GetAnimation(slot, kObjectAnimationList);
    bool found = false;
    if (record && record->frameCount > 0) {
        // A frame outside the record falls back to frame 0, which exists because the count was
        // just checked: with 4 frames, both 4 and -1 show frame 0.
        const TAnimationFrame& shown = record->frames[frame >= 0 && frame < record->frameCount ? frame : 0];
        *dx = shown.offset1;
        *dy = shown.offset2;
        found = true;
    }
    animations->ReleaseAnimation(slot, kObjectAnimationList, 0);
    return found;
}

} // namespace

// The record's names do not map straight across: its extent becomes the height and its width
// becomes the depth. Without a manager or a record the cube stays all zero, so position sums that
// use it are simply not shifted.
ImageCube GetObjectImageCube(int32_t type)
{
    ImageCube cube;
    const CCubeManager* cubes = g_ObjectManager ? g_ObjectManager->Cubes() : nullptr;
    const TCubeRecord* record = cubes ? cubes->ListCube(kObjectImageList, type) : nullptr;
    if (record) {
        cube.x0 = record->offsetX;
        cube.y0 = record->offsetY;
        cube.width = record->length;
        cube.height = record->extent;
        cube.depth = record->width;
    }
    return cube;
}

// ---- CMetaObject -------------------------------------------------------------------------------

void CMetaObject::SetName(const char* text)
{
    // The flag keeps an empty name apart from no name: "" is a name that GetName returns, while
    // null makes GetName return null.
    m_hasName = text != nullptr;
    m_name = text ? text : "";
}

bool CMetaObject::AddPart(int32_t type, int32_t x, int32_t y, int32_t z)
{
    if (GetPartCount() >= kMaxMetaParts)
        return false;
    // Depth shifts a point to the right, so y is folded into x once, here. A part given as x = 2,
    // y = 3 is stored as x = 5, y = 3, and its absolute place is then origin x + 5, origin y - 3
    // with no further correction.
    m_parts.push_back({type, x + y, y, z});
    return true;
}

bool CMetaObject::HasType(int32_t type) const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [type](const MetaObjectPart& part) { return part.type == type; });
}

int32_t CMetaObject::GetSizeX(bool firstOnly) const
{
    if (firstOnly && !m_parts.empty())
        return GetObjectImageCube(m_parts[0].type).width + 1;
    int32_t r = 0;
    for (const MetaObjectPart& part : m_parts) {
        const int32_t w = GetObjectImageCube(part.type).width;
        if (r < part.x + w)
            r = part.x - part.y + w + 1;
    }
    return r;
}

int32_t CMetaObject::GetSizeY(bool firstOnly) const
{
    if (firstOnly && !m_parts.empty())
        return GetObjectImageCube(m_parts[0].type).height + 1;
    int32_t r = 0;
    for (const MetaObjectPart& part : m_parts) {
        const int32_t h = GetObjectImageCube(part.type).height;
        if (r < part.z + h)
            r = part.z + h + 1;
    }
    return r;
}

int32_t CMetaObject::GetSizeZ(bool firstOnly) const
{
    if (firstOnly && !m_parts.empty())
        return GetObjectImageCube(m_parts[0].type).depth + 1;
    int32_t r = 0;
    for (const MetaObjectPart& part : m_parts) {
        const int32_t d = GetObjectImageCube(part.type).depth;
        if (r < part.y + d)
            r = part.y + d + 1;
    }
    return r;
}

// ---- Free functions ----------------------------------------------------------------------------

bool PointInFootprint(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t e)
{
    return x + y <= px + py && px + py < x + y + w && y - e < py && py <= y;
}

bool CMetaObjectList::FootprintsOverlap(int32_t ax, int32_t ay, int32_t aw, int32_t ae, int32_t bx, int32_t by,
                                        int32_t bw, int32_t be)
{
    // Corners in order round the parallelogram: the two in front, then the two behind, shifted
    // right and up by the depth. For (10, 20) with width 4 and depth 3 they are (10, 20), (14,
    // 20), (17, 17) and (13, 17).
    const int32_t acx[4] = {ax, ax + aw, ax + aw + ae, ax + ae};
    const int32_t acy[4] = {ay, ay, ay - ae, ay - ae};
    const int32_t bcx[4] = {bx, bx + bw, bx + bw + be, bx + be};
    const int32_t bcy[4] = {by, by, by - be, by - be};
    // A corner of one lies in the other only where their bounding boxes meet.
    if (*std::max_element(acx, acx + 4) < *std::min_element(bcx, bcx + 4) ||
        *std::max_element(bcx, bcx + 4) < *std::min_element(acx, acx + 4) ||
        *std::max_element(acy, acy + 4) < *std::min_element(bcy, bcy + 4) ||
        *std::max_element(bcy, bcy + 4) < *std::min_element(acy, acy + 4))
        return false;
    // Both directions are tried, since a small footprint inside a large one contains none of the
    // large one's corners.
    for (int c = 0; c < 4; ++c)
        if (PointInFootprint(acx[c], acy[c], bx, by, bw, be) || PointInFootprint(bcx[c], bcy[c], ax, ay, aw, ae))
            return true;
    return false;
}

// Undoes AddAnimationOffset when called with the same type and frame.
void SubtractAnimationOffset(int32_t& x, int32_t& y, int32_t type, int32_t frame)
{
    int32_t dx = 0;
    int32_t dy = 0;
    if (AnimationOffsetOf(type, frame, &dx, &dy)) {
        x -= dx;
        y -= dy;
    }
}

void AddAnimationOffset(int32_t& x, int32_t& y, int32_t type, int32_t frame)
{
    int32_t dx = 0;
    int32_t dy = 0;
    if (AnimationOffsetOf(type, frame, &dx, &dy)) {
        x += dx;
        y += dy;
    }
}

// ---- CMetaObjectList: the table --------------------------------------------------------------

CMetaObjectList::CMetaObjectList() = default;

CMetaObjectList::~CMetaObjectList()
{
    // Other lists may come and go without touching the edge rules. The comparison works only while
    // the global still points here, so it must be cleared after the delete, not before.
    if (g_MetaObjectList == this)
        g_EdgeRules.Reset();
}

// The table keeps ownership. Each meta object has its own allocation, so the pointer stays good
// when the table grows.
CMetaObject* CMetaObjectList::GetMetaObject(int32_t n) const
{
    return n >= 0 && n < GetCount() ? m_metas[size_t(n)].get() : nullptr;
}

int32_t CMetaObjectList::Add(std::unique_ptr<CMetaObject> meta)
{
    if (!meta || GetCount() >= kMaxMetaObjects)
        return -1;
    // Set before the append, when the count is still the position the entry is about to take.
    meta->index = GetCount();
    m_metas.push_back(std::move(meta));
    return GetCount() - 1;
}

int32_t CMetaObjectList::FindByName(const char* name) const
{
    if (!name)
        return -1;
    for (int32_t n = 0; n < GetCount(); ++n) {
        const char* have = m_metas[size_t(n)]->GetName();
        // Entries without a name are passed over, and among names that differ only in case the
        // lowest index wins.
        if (have && strcasecmp(have, name) == 0)
            return n;
    }
    return -1;
}

int32_t CMetaObjectList::FindByType(int32_t type) const
{
    for (int32_t n = 0; n < GetCount(); ++n)
        if (m_metas[size_t(n)]->HasType(type))
            return n;
    return -1;
}

int32_t CMetaObjectList::FindByFirstType(const CObjectInstance* instance) const
{
    if (!instance)
        return -1;
    for (int32_t n = 0; n < GetCount(); ++n)
        if (m_metas[size_t(n)]->GetFirstType() == instance->parent)
            return n;
    return -1;
}

void CMetaObjectList::CollectCandidates(int32_t type)
{
    m_candidates.clear();
    for (int32_t n = 0; n < GetCount(); ++n)
        if (m_metas[size_t(n)]->HasType(type))
            m_candidates.push_back(n);
}

// Works on the result of CollectCandidates, which must have run first for the wanted type. The
// list holds plain pointers to the object manager's instances, so it describes the world only as
// it was at this call.
void CMetaObjectList::CollectCandidateInstances()
{
    m_candidateInstances.clear();
    if (!g_ObjectManager)
        return;
    std::vector<int32_t> types;
    for (int32_t n : m_candidates) {
        const CMetaObject& meta = *m_metas[size_t(n)];
        for (int32_t p = 0; p < meta.GetPartCount(); ++p)
            types.push_back(meta.GetPart(p).type);
    }
    // Sorting serves both steps that follow: unique drops only neighbouring duplicates, and the
    // binary search needs ordered types.
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* instance = g_ObjectManager->Instance(i);
        if (std::binary_search(types.begin(), types.end(), instance->parent))
            m_candidateInstances.push_back(instance);
    }
}

int32_t CMetaObjectList::FindMetaOfObject(const CObjectInstance* instance, int32_t* originX, int32_t* originY)
{
    if (!instance)
        return -1;
    const int32_t wx = MetaWindowX();
    const int32_t wy = MetaWindowY();
    const int32_t t = instance->parent;
    const ImageCube own = GetObjectImageCube(t);
    CollectCandidates(t);
    CollectCandidateInstances();
    int32_t result = -1;
    for (int32_t n : m_candidates) {
        const CMetaObject& meta = *m_metas[size_t(n)];
        // The meta object with the most parts wins, and on a tie the one with the lower index,
        // because an equal count is skipped too.
        if (result >= 0 && m_metas[size_t(result)]->GetPartCount() >= meta.GetPartCount())
            continue;
        // Part 0 exists, since a candidate has at least the part that matched the type.
        const MetaObjectPart& first = meta.GetPart(0);
        const ImageCube firstCube = GetObjectImageCube(first.type);
        for (int32_t j = 0; j < meta.GetPartCount(); ++j) {
            const MetaObjectPart& part = meta.GetPart(j);
            if (part.type != t)
                continue;
            // Assume the instance is this part and solve for the origin. With the window at (100,
            // 200), the instance at (10, 20), no box offset and a part at x = 5, y = 3, the origin
            // is (105, 223).
            const int32_t ox = wx + instance->x + own.x0 - part.x;
            const int32_t oy = wy + instance->y + own.y0 + part.y;
            // Where the first part would have to stand for that origin, back in window
            // coordinates. For the origin (105, 223) and a first part without offsets this is (5,
            // 23).
            const int32_t ax = ox + first.x - firstCube.x0 - wx;
            const int32_t ay = oy - firstCube.y0 - first.y - wy;
            // Only the first part is looked for, so the other parts may be missing. An instance of
            // the first part's type fits as part 0 by its own position.
            const bool anchored =
                std::any_of(m_candidateInstances.begin(), m_candidateInstances.end(), [&](const CObjectInstance* c) {
                    return c->parent == first.type && c->x == ax && c->y == ay;
                });
            if (!anchored)
                continue;
            // A later candidate with more parts may overwrite the result and the origin together.
            // When nothing fits, the caller's origin variables are left as they were.
            result = n;
            if (originX)
                *originX = ox;
            if (originY)
                *originY = oy;
            break;
        }
    }
    return result;
}

int32_t CMetaObjectList::FindMetaOfObject(const CObjectInstance* instance)
{
    return FindMetaOfObject(instance, nullptr, nullptr);
}

std::vector<CObjectInstance*> CMetaObjectList::GetMetaInstances(const CObjectInstance* instance, int32_t* originX,
                                                                int32_t* originY)
{
    std::vector<CObjectInstance*> found;
    int32_t ox = 0;
    int32_t oy = 0;
    // A failed lookup gives -1, which GetMetaObject turns into null, so the list is empty and the
    // caller's origins stay unwritten.
    const CMetaObject* meta = GetMetaObject(FindMetaOfObject(instance, &ox, &oy));
    if (!meta || !g_ObjectManager)
        return found;
    if (originX)
        *originX = ox;
    if (originY)
        *originY = oy;
    const int32_t wx = MetaWindowX();
    const int32_t wy = MetaWindowY();
    for (int32_t i = 0; i < g_ObjectManager->InstanceCount(); ++i) {
        CObjectInstance* candidate = g_ObjectManager->Instance(i);
        const ImageCube cube = GetObjectImageCube(candidate->parent);
        for (int32_t k = 0; k < meta->GetPartCount(); ++k) {
            const MetaObjectPart& part = meta->GetPart(k);
            // The same equation as in FindMetaOfObject, now checked for every part. Height is not
            // compared: part.z plays no role in the match.
            if (part.type == candidate->parent && wx + candidate->x + cube.x0 == ox + part.x &&
                wy + candidate->y + cube.y0 == oy - part.y) {
                found.push_back(candidate);
                break;
            }
        }
        // Room for one instance a part: what stands beyond belongs to another.
        if (int32_t(found.size()) == meta->GetPartCount())
            break;
    }
    return found;
}

namespace {

// The largest of `reach` over the parts; 0 for no meta object or no part.
template <typename Reach>
int32_t MetaPartExtent(const CMetaObject* object, Reach reach)
{
    if (!object || object->GetPartCount() == 0)
        return 0;
    // Starting from the minimum instead of 0 keeps negative extents: a single part at z = -10 with
    // height 4 gives -6.
    int32_t extent = INT32_MIN;
    for (int32_t p = 0; p < object->GetPartCount(); ++p) {
        const MetaObjectPart& part = object->GetPart(p);
        extent = std::max(extent, reach(part, GetObjectImageCube(part.type)));
    }
    return extent;
}

} // namespace

int32_t CMetaObjectList::GetExtentX(int32_t meta) const
{
    return MetaPartExtent(GetMetaObject(meta), [](const MetaObjectPart& part, const auto& cube) {
        // The stored x already includes the depth, so a part given as x = 2, y = 3 with width 4
        // reaches 9, not 6.
        return part.x + cube.width;
    });
}

int32_t CMetaObjectList::GetExtentHeight(int32_t meta) const
{
    return MetaPartExtent(GetMetaObject(meta), [](const MetaObjectPart& part, const auto& cube) {
        return part.z + cube.height;
    });
}

int32_t CMetaObjectList::GetExtentDepth(int32_t meta) const
{
    return MetaPartExtent(GetMetaObject(meta), [](const MetaObjectPart& part, const auto& cube) {
        // Only half the depth counts, rounded down: y = 3 with depth 5 gives 5.
        return part.y + cube.depth / 2;
    });
}

bool CMetaObjectList::IsMechanismObject(CObjectInstance* instance)
{
    if (!instance)
        return false;
    // The semantics are read on demand, which is why the instance is not const. Without an object
    // manager they are judged as they stand.
    if (!(instance->flags & kInstanceExternalRead) && g_ObjectManager)
        g_ObjectManager->ReadExternalInfo(instance);
    const ObjectSemantics& semantics = instance->semantics;
    // A story id counts by its mere presence, while a door or lever needs a value above 0.
    return HasSemantic(semantics, kSemStoryId) ||
           (HasSemantic(semantics, kSemDoor) && GetObjectSemantic(semantics, kSemDoor) > 0) ||
           (HasSemantic(semantics, kSemLever) && GetObjectSemantic(semantics, kSemLever) > 0);
}

bool CMetaObjectList::IsProtectedObject(CObjectInstance* instance)
{
    if (!instance)
        return false;
    if (!(instance->flags & kInstanceExternalRead) && g_ObjectManager)
        g_ObjectManager->ReadExternalInfo(instance);
    // Keys are tested here because IsMechanismObject does not know them. A key with value 0 does
    // not protect by itself.
    if (HasSemantic(instance->semantics, kSemKey) && GetObjectSemantic(instance->semantics, kSemKey) > 0)
        return true;
    return IsMechanismObject(instance);
}
