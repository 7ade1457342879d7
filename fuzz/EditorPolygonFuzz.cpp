// The editor polygon's file form (inside the template store): what loads
// saves to the same bytes and loads again; the queries run on it.
#include "fuzz/FuzzSupport.h"

#include "platform/win32/GamePath.h"
#include "world/EditorPolygon.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr char kPolygonFile[] = "editor\\polygon.bin";

// Reads from the start whatever the current position, and leaves the file at its end.
std::vector<uint8_t> PolygonFileBytes(FILE* file)
{
    std::vector<uint8_t> bytes;
    std::rewind(file);
    int c = 0;
    while ((c = std::getc(file)) != EOF)
        bytes.push_back(uint8_t(c));
    return bytes;
}

// v + d held to the int32 range.
int32_t PolygonFuzzOffset(int32_t v, int64_t d)
{
    // The sum is made in 64 bits, where it cannot overflow: INT32_MAX with d = 7 stays INT32_MAX.
    return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
}

} // namespace

// Nothing here runs under FuzzGuarded, so a fatal error from the polygon code ends the process as
// a finding, just as the aborts do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile(kPolygonFile, data, size);
    FILE* file = GameFopen(kPolygonFile, "rb");
    if (!file)
        std::abort();
    CEditorPolygon polygon;
    const bool loaded = polygon.Load(file);
    std::fclose(file);
    // Refusing a file is fine, but a refused load must leave the polygon empty.
    if (!loaded) {
        if (polygon.GetCount() != 0)
            std::abort();
        return 0;
    }
    FILE* saved = std::tmpfile();
    if (!polygon.Save(saved))
        std::abort();
    const std::vector<uint8_t> bytes = PolygonFileBytes(saved);
    // The saved form may be shorter than the sample, since bytes after the polygon are ignored,
    // but it must match the sample's beginning. The size test comes first to keep the comparison
    // inside data.
    if (bytes.size() > size || !std::equal(bytes.begin(), bytes.end(), data))
        std::abort();
    // PolygonFileBytes left the position at the end.
    std::rewind(saved);
    CEditorPolygon again;
    if (!again.Load(saved) || again.GetCount() != polygon.GetCount())
        std::abort();
    std::fclose(saved);

    // Relies on a successful load giving at least one vertex.
    const TPolygonVertex& first = *polygon.GetVertex(0);
    polygon.Contains(first.x, first.y);
    polygon.FindNearestVertex(PolygonFuzzOffset(first.x, 7), PolygonFuzzOffset(first.y, -7));
    polygon.FindNearestEdge(PolygonFuzzOffset(first.x, -3), PolygonFuzzOffset(first.y, 5));
    polygon.UpdateBounds();
    polygon.GetArea();
    polygon.IntersectsSegment(polygon.GetMinX(), polygon.GetMinY(), polygon.GetMaxX(), polygon.GetMaxY());
    polygon.Overlaps(again);
    polygon.ContainsPolygon(again);
    int32_t x = polygon.GetMaxX();
    int32_t y = polygon.GetMinY();
    polygon.SnapToGrid(&x, &y, 64, 32);
    polygon.IsOnGrid(x, y, 64, 32);
    // Quadratic: small polygons only.
    if (polygon.GetCount() <= 64)
        polygon.CrossesShifted(first.x, PolygonFuzzOffset(0, -int64_t(first.y)));
    polygon.NormalizeOrientation();
    polygon.Move(first.x, first.y);
    return 0;
}
