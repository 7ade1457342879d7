/*
 * Keeps the cube shapes of each image list and an array of live cubes copied from them, and tests
 * live cubes against each other, points and segments. The constructor loads the lists, making or
 * padding their files; AddCube then copies a shape into a free slot, and the caller sets its
 * position. The tests reduce a cube to its footprint, and the blocking searches compare heights
 * separately. The callbacks at the end hand the same data to the sprite sorter through
 * g_CubeManager.
 */
#include "world/CubeManager.h"

#include "core/Error.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdio>

CCubeManager* g_CubeManager = nullptr;

namespace {

constexpr int kNameSize = 280;

// A footprint: corner (x, y), length along x, reach r along the diagonal.
struct Footprint {
    int32_t x;
    int32_t y;
    int32_t length;
    int32_t r;
};

// Raising lowers y alone and leaves x as it is. The halved width rounds toward zero: width 7 gives
// r = 3.
Footprint FootprintOf(const TLiveCube& cube, int32_t raise)
{
    return {cube.x, cube.y - raise, cube.length, cube.width / 2};
}

// Along the slanted sides px + py is constant, so two range checks are enough. With x 10, y 20,
// length 8 and r 4, the point (8, 23) has the sum 31, within 30 to 38, and is inside.
bool Holds(const Footprint& f, int32_t px, int32_t py)
{
    const int32_t sum = px + py;
    return py >= f.y && py <= f.y + f.r && sum >= f.x + f.y && sum <= f.x + f.y + f.length;
}

// The corners in range terms: py in {y, y + r}, px + py in {x + y, x + y + length}.
bool CornerIn(const Footprint& corners, const Footprint& f)
{
    for (int32_t py : {corners.y, corners.y + corners.r})
        for (int32_t sum : {corners.x + corners.y, corners.x + corners.y + corners.length})
            if (Holds(f, sum - py, py))
                return true;
    return false;
}

// Asked both ways because a small footprint well inside a large one holds none of the large one's
// corners.
bool Touch(const Footprint& p, const Footprint& q)
{
    return CornerIn(q, p) || CornerIn(p, q);
}

// Whether the open segments p1-p2 and q1-q2 cross strictly inside both.
bool Crosses(int32_t px1, int32_t py1, int32_t px2, int32_t py2, int32_t qx1, int32_t qy1, int32_t qx2,
             int32_t qy2)
{
    const int64_t dx = int64_t(px2) - px1;
    const int64_t dy = int64_t(py2) - py1;
    const int64_t ex = int64_t(qx2) - qx1;
    const int64_t ey = int64_t(qy2) - qy1;
    const int64_t denominator = dx * ey - dy * ex;
    // Parallel and zero-length segments count as not crossing, even when they overlap, and would
    // otherwise divide by zero.
    if (denominator == 0)
        return false;
    const int64_t wx = int64_t(qx1) - px1;
    const int64_t wy = int64_t(qy1) - py1;
    const double t = double(wx * ey - wy * ex) / double(denominator);
    const double u = double(wx * dy - wy * dx) / double(denominator);
    return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

bool RangesMeet(int32_t a1, int32_t a2, int32_t b1, int32_t b2)
{
    // Takes the ends in either order and counts a shared end: 5 to 3 and 5 to 9 meet at 5.
    return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

bool Solid(const TLiveCube& cube)
{
    return (cube.flags & kCubeInUse) && !(cube.flags & kCubeWalkThrough);
}

// The record's own flags are replaced by the live flags given, and the position starts at zero.
TLiveCube LiveCopy(const TCubeRecord& record, int16_t flags)
{
    TLiveCube cube{};
    static_cast<TCubeRecord&>(cube) = record;
    cube.flags = flags;
    return cube;
}

} // namespace

// A cheap first test on bounding boxes; it can be true for a segment that only passes beside a
// slanted side.
bool SegmentBoxMeetsFootprint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TLiveCube& cube)
{
    const Footprint f = FootprintOf(cube, 0);
    return RangesMeet(x1, x2, f.x - f.r, f.x + f.length) && RangesMeet(y1, y2, f.y, f.y + f.r);
}

// Only strict crossings count, so a segment wholly inside gives false; SegmentHitsOneCube tests
// the end points first for that case.
bool SegmentCrossesFootprint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TLiveCube& cube)
{
    const Footprint f = FootprintOf(cube, 0);
    const int32_t edges[4][4] = {
        {f.x, f.y, f.x + f.length, f.y},
        {f.x + f.length, f.y, f.x + f.length - f.r, f.y + f.r},
        {f.x - f.r, f.y + f.r, f.x - f.r + f.length, f.y + f.r},
        {f.x - f.r, f.y + f.r, f.x, f.y},
    };
    for (const auto& e : edges)
        if (Crosses(x1, y1, x2, y2, e[0], e[1], e[2], e[3]))
            return true;
    return false;
}

CCubeManager::CCubeManager(const char* baseName, int32_t listCount, CImageManager* images,
                           uint32_t memoryOnlyMask, uint32_t skippedMask)
    : m_lists(size_t(std::max(listCount, 0))), m_baseName(baseName ? baseName : ""), m_images(images)
{
    size_t total = 0;
    for (int32_t n = 0; n < ListCount(); ++n) {
        // Shifting by 32 or more is undefined, so lists past 31 get no bit and are read from their
        // files.
        const uint32_t bit = n < 32 ? 1u << n : 0;
        List& list = m_lists[size_t(n)];
        if (skippedMask & bit)
            continue;
        list.present = true;
        if (memoryOnlyMask & bit) {
            list.memoryOnly = true;
            continue;
        }
        ReadListFile(n, m_images ? m_images->GetImageCount(n) : 0);
        total += list.cubes.size();
    }
    m_live.assign(total, TLiveCube{});
}

CCubeManager::~CCubeManager()
{
    if (g_CubeManager == this)
        g_CubeManager = nullptr;
}

void CCubeManager::ReadListFile(int32_t list, int32_t imageCount)
{
    char name[kNameSize];
    std::snprintf(name, sizeof name, "%s.%d", m_baseName.c_str(), list);
    FILE* file = GameFopen(name, "rb+");
    // The mode "rb+" needs an existing file, so a missing one is written with zero records and
    // then opened again.
    if (!file) {
        const std::vector<TCubeRecord> zeros(size_t(std::max(imageCount, 0)), TCubeRecord{});
        if (!WriteCubeListFile(name, zeros))
            Warning("Error writing cube list %d", list);
        file = GameFopen(name, "rb+");
        if (!file)
            FatalError("Error opening cube list %d", list);
    }
    std::vector<TCubeRecord>& cubes = m_lists[size_t(list)].cubes;
    cubes = ReadCubeRecords(file);
    // A longer file keeps its extra records. With 40 bytes and 5 images, two whole records are
    // read and three zero records go in from byte 32. The seek is also required between reading
    // and writing one stream.
    if (int32_t(cubes.size()) < imageCount) {
        // Pads after the last whole record.
        std::fseek(file, long(cubes.size()) * kCubeRecordSize, SEEK_SET);
        const std::vector<TCubeRecord> zeros(size_t(imageCount) - cubes.size(), TCubeRecord{});
        // Checked through the flush: buffered records fail only there.
        if (!WriteCubeRecords(file, zeros.data(), zeros.size()) || std::fflush(file) != 0)
            Warning("Error writing cube list %d", list);
        cubes.insert(cubes.end(), zeros.begin(), zeros.end());
    }
    std::fclose(file);
}

bool CCubeManager::HasList(int32_t list) const
{
    return list >= 0 && list < ListCount() && m_lists[size_t(list)].present;
}

int32_t CCubeManager::ListSize(int32_t list) const
{
    return HasList(list) ? int32_t(m_lists[size_t(list)].cubes.size()) : 0;
}

const TCubeRecord* CCubeManager::ListCube(int32_t list, int32_t image) const
{
    if (image < 0 || image >= ListSize(list))
        return nullptr;
    // Points into the list's vector, so a later AppendListCube on that list can invalidate it.
    return &m_lists[size_t(list)].cubes[size_t(image)];
}

int32_t CCubeManager::AppendListCube(const TCubeRecord& cube, int32_t list)
{
    if (!HasList(list) || !m_lists[size_t(list)].memoryOnly)
        return -1;
    std::vector<TCubeRecord>& cubes = m_lists[size_t(list)].cubes;
    cubes.push_back(cube);
    return int32_t(cubes.size()) - 1;
}

int32_t CCubeManager::AddCube(int32_t image, int32_t list)
{
    const TCubeRecord* found = ListCube(list, image);
    const TCubeRecord shape = found ? *found : TCubeRecord{};
    const int32_t count = LiveCount();
    // No slot below m_firstFree is free, so the search can start there; FreeCube lowers the mark
    // to keep this true.
    for (int32_t i = std::max(m_firstFree, 0); i < count; ++i) {
        if (m_live[size_t(i)].flags & kCubeInUse)
            continue;
        m_live[size_t(i)] = LiveCopy(shape, kCubeInUse | kCubeWalkThrough);
        m_firstFree = i + 1;
        while (m_firstFree < count && (m_live[size_t(m_firstFree)].flags & kCubeInUse))
            ++m_firstFree;
        return i;
    }
    // Resizing can move the array, so references taken from Cube() must not be kept across this
    // call. With 512 slots all in use it grows to 768, takes slot 512 and leaves 513 onward free.
    m_live.resize(size_t(count) + kCubeGrowth, TLiveCube{});
    m_live[size_t(count)] = LiveCopy(shape, kCubeInUse);
    m_firstFree = count + 1;
    return count;
}

// Only the flags are cleared; shape and position stay until AddCube reuses the slot. The index
// must be that of an existing slot.
void CCubeManager::FreeCube(int32_t index)
{
    m_live[size_t(index)].flags = 0;
    if (index < m_firstFree)
        m_firstFree = index;
}

bool CCubeManager::CubesOverlap(int32_t a, int32_t b, bool top) const
{
    const TLiveCube& p = Cube(a);
    const TLiveCube& q = Cube(b);
    return Touch(FootprintOf(p, top ? p.extent : 0), FootprintOf(q, top ? q.extent : 0));
}

bool CCubeManager::CubeCovers(int32_t i, int32_t a) const
{
    const TLiveCube& upper = Cube(a);
    // Cube i is taken unraised, its own z ignored, while a is raised by both its height and its
    // extent.
    return Touch(FootprintOf(Cube(i), 0), FootprintOf(upper, upper.extent + upper.z));
}

bool CCubeManager::PointInCube(int32_t i, bool top, int32_t px, int32_t py) const
{
    const TLiveCube& cube = Cube(i);
    return Holds(FootprintOf(cube, cube.z + (top ? cube.extent : 0)), px, py);
}

int32_t CCubeManager::FindOverlappingCube(int32_t a, int32_t x, int32_t y, int32_t z)
{
    // The cube itself is moved for the search because CubesOverlap works by index, so the saved
    // copy must be put back whether or not something is found.
    TLiveCube& moved = Cube(a);
    const TLiveCube saved = moved;
    moved.x = x;
    moved.y = y;
    moved.z = z;
    int32_t found = -1;
    for (int32_t i = 0; i < LiveCount() && found < 0; ++i) {
        const TLiveCube& other = Cube(i);
        if (i == a || !Solid(other))
            continue;
        if (!RangesMeet(other.base, other.base + other.extent, moved.base, moved.base + moved.extent))
            continue;
        if (CubesOverlap(a, i, false))
            found = i;
    }
    moved = saved;
    return found;
}

bool CCubeManager::SegmentHitsOneCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t z, int32_t i) const
{
    const TLiveCube& cube = Cube(i);
    // The one height z holds for the whole segment, and both bounds count: base 0 with extent 40
    // takes z 40 but not 41.
    if (z < cube.base || z > cube.base + cube.extent)
        return false;
    if (!SegmentBoxMeetsFootprint(x1, y1, x2, y2, cube))
        return false;
    const Footprint f = FootprintOf(cube, 0);
    if (Holds(f, x1, y1) || Holds(f, x2, y2))
        return true;
    return SegmentCrossesFootprint(x1, y1, x2, y2, cube);
}

bool CCubeManager::SegmentHitsCube(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t skip1, int32_t skip2,
                                   int32_t flagMask, int32_t z) const
{
    for (int32_t i = 0; i < LiveCount(); ++i) {
        const TLiveCube& cube = Cube(i);
        // A skip index of -1 matches no cube, and a flagMask of 0 leaves none out.
        if (i == skip1 || i == skip2 || !Solid(cube) || (cube.flags & flagMask))
            continue;
        if (SegmentHitsOneCube(x1, y1, x2, y2, z, i))
            return true;
    }
    return false;
}

CCubeManager* MakeGameCubeManager(CImageManager* images)
{
    const uint32_t memoryOnly = 1u << 13 | 1u << 14 | 1u << 15;
    // List 13 is in both masks and skipping wins, so AppendListCube accepts only lists 14 and 15.
    const uint32_t skipped = 1u << 2 | 1u << 3 | 1u << 11 | 1u << 13;
    return new CCubeManager("static\\imagelists\\collide", 16, images, memoryOnly, skipped);
}

namespace {

bool ReadLiveCube(uint32_t index, TSortCube* out)
{
    if (!g_CubeManager || index >= uint32_t(g_CubeManager->LiveCount()))
        return false;
    const TLiveCube& cube = g_CubeManager->Cube(int32_t(index));
    *out = {cube.length, cube.extent, cube.width, cube.x, cube.y, cube.z, cube.wallKind};
    return true;
}

int16_t ReadListCubeDrawFlags(int32_t list, uint32_t index)
{
    const TCubeRecord* record = g_CubeManager ? g_CubeManager->ListCube(list, int32_t(index)) : nullptr;
    return record ? record->wallKind : 0;
}

} // namespace

// Both callbacks look up g_CubeManager on each call, so they can be installed before it is set;
// until then they answer false and 0.
void InstallSorterCubes()
{
    g_SorterWorld.liveCube = ReadLiveCube;
    g_SorterWorld.listCubeDrawFlags = ReadListCubeDrawFlags;
}
