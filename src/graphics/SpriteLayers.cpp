// Merging placed sprites into one through a canvas of runs.
#include "graphics/SpriteShape.h"

#include "core/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A canvas of 256 × 256 cells of 16 bytes takes 1,048,576 bytes; the other 32 cover the shift to a
// 32-byte boundary in the constructor, which moves forward by 1 to 32 bytes.
constexpr size_t kWorkAreaBytes = 1048608;

using Cell = TLayerWorkArea::Cell;

// Lays [u, v) of `layer` over a row of runs; `source` is the byte offset of
// the pixel at u in that layer's pixel data.
void LayRun(Cell* row, int u, int v, int layer, int32_t source)
{
    // Runs tile the row from cell 0 without gaps, so stepping by length reaches the run that holds
    // u. Cells inside a run may be stale and must not be read. Callers pass 0 ≤ u < v ≤ 256.
    int a = 0;
    while (a + row[a].length <= u)
        a += row[a].length;
    const int end = a + row[a].length;
    // The remainder at v is written before the run at a is shortened or, when a equals u,
    // overwritten, because it is made from that run's old length and source. Laying [10, 20) on
    // one empty run of 256 leaves runs of 10, 10 and 236 cells.
    if (v < end) {
        // The span lies inside one run: the rest of that run starts at v.
        row[v] = Cell{end - v, row[a].layer, row[a].source + (v - a) * 2, 0};
    } else {
        int b = end;
        while (b < kLayerCanvasSize && b + row[b].length <= v)
            b += row[b].length;
        // A run beginning exactly at v needs no new cell, and at v = 256 this row has no cell to
        // write. With runs [0, 10) and [10, 30), laying [5, 20) starts the remainder at 20 with 10
        // cells and a source 20 bytes further on.
        if (b < kLayerCanvasSize && b < v)
            row[v] = Cell{b + row[b].length - v, row[b].layer, row[b].source + (v - b) * 2, 0};
    }
    if (a < u)
        row[a].length = u - a;
    row[u] = Cell{v - u, layer, source, 0};
}

} // namespace

TLayerWorkArea::TLayerWorkArea()
    : m_raw(MEM_ALLOC(kWorkAreaBytes))
{
    const uintptr_t raw = reinterpret_cast<uintptr_t>(m_raw);
    m_cells = reinterpret_cast<Cell*>(raw - raw % 32 + 32);
}

TLayerWorkArea::~TLayerWorkArea()
{
    MemFree(m_raw);
}

TSprite* CombineSpriteLayers(TLayerWorkArea* area, const TSprite* const* sprites, const int* x, const int* y,
                             int count, int* minX, int* minY)
{
    count = std::min(count, kMaxSpriteLayers);
    // Resetting cell 0 is enough to empty a row, since the other cells are reached only through
    // run lengths.
    for (int row = 0; row < kLayerCanvasSize; ++row)
        area->Row(row)[0] = Cell{kLayerCanvasSize, 0, 0, 0};
    // Places come from chain descriptions that files can carry: they are
    // added in 64 bits and only then cut to the canvas.
    int64_t wideLeft = kLayerCanvasSize, wideTop = kLayerCanvasSize, wideRight = -1, wideBottom = -1;
    for (int i = 0; i < count; ++i) {
        const TSprite* sprite = sprites[i];
        wideLeft = std::min<int64_t>(wideLeft, x[i]);
        wideTop = std::min<int64_t>(wideTop, y[i]);
        wideRight = std::max<int64_t>(wideRight, int64_t(x[i]) + sprite->width);
        wideBottom = std::max<int64_t>(wideBottom, int64_t(y[i]) + sprite->height);
        const uint8_t* row = SpriteFirstRow(sprite);
        for (int r = 0; r < sprite->height; ++r, row = NextSpriteRow(row)) {
            const int64_t canvasRow = int64_t(y[i]) + r;
            if (canvasRow < 0 || canvasRow >= kLayerCanvasSize)
                continue;
            int32_t source = RowPixelField(row);
            for (int s = 0; s < RowSpanCount(row); ++s) {
                const int length = RowSpanLength(row, s);
                const int64_t u = int64_t(x[i]) + RowSpanStart(row, s);
                const int64_t v = u + length;
                const int cu = int(std::clamp<int64_t>(u, 0, kLayerCanvasSize));
                const int cv = int(std::clamp<int64_t>(v, 0, kLayerCanvasSize));
                // Clipping on the left skips pixels too: a span at u = -3 is laid from 0 with its
                // source 6 bytes further on.
                if (cu < cv)
                    LayRun(area->Row(int(canvasRow)), cu, cv, i + 1, source + int32_t(cu - u) * 2);
                // Advances for clipped spans as well, as a row's pixels lie one span after
                // another.
                source += length * 2;
            }
        }
    }
    const int left = int(std::clamp<int64_t>(wideLeft, 0, kLayerCanvasSize));
    const int top = int(std::clamp<int64_t>(wideTop, 0, kLayerCanvasSize));
    const int right = int(std::clamp<int64_t>(wideRight, 0, kLayerCanvasSize));
    const int bottom = int(std::clamp<int64_t>(wideBottom, 0, kLayerCanvasSize));
    *minX = left;
    *minY = top;
    // Without sprites the bounds stay inverted, left 256 against right 0, so a count of 0 also
    // gives null.
    if (right <= left || bottom <= top)
        return nullptr;

    // Count, then write: spans are maximal sequences of non-empty runs.
    size_t header = kSpriteHeadSize;
    size_t pixels = 0;
    for (int row = top; row < bottom; ++row) {
        const Cell* cells = area->Row(row);
        int spans = 0;
        bool inSpan = false;
        // Starts at 0 and not at left, because only cell 0 is sure to begin a run.
        for (int c = 0; c < right; c += cells[c].length) {
            const bool filled = cells[c].layer != 0;
            if (filled) {
                pixels += size_t(std::min(cells[c].length, right - c));
                // Runs of different layers that touch count as one span: layer 2 at [4, 6) over
                // layer 1 at [0, 10) makes three runs, one span and 10 pixels.
                spans += inSpan ? 0 : 1;
            }
            inSpan = filled;
        }
        header += size_t(RowRecordSize(spans));
    }
    const size_t total = header + pixels * 2;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(total));
    auto* result = reinterpret_cast<TSprite*>(block);
    result->size = int32_t(total);
    result->pixelOffset = int32_t(header);
    result->width = int16_t(right - left);
    result->height = int16_t(bottom - top);
    uint8_t* record = block + kSpriteHeadSize;
    uint8_t* out = block + header;
    std::vector<int16_t> spans;
    for (int row = top; row < bottom; ++row) {
        const Cell* cells = area->Row(row);
        spans.clear();
        const int32_t field = int32_t(out - (block + header));
        bool inSpan = false;
        // The walk and the cut at right must match the counting loop, or records and pixels would
        // not fit the block sized there.
        for (int c = 0; c < right; c += cells[c].length) {
            const bool filled = cells[c].layer != 0;
            if (filled) {
                const int length = std::min(cells[c].length, right - c);
                if (!inSpan) {
                    spans.push_back(int16_t(c - left));
                    spans.push_back(0);
                }
                spans.back() = int16_t(spans.back() + length);
                const TSprite* from = sprites[cells[c].layer - 1];
                std::memcpy(out, SpritePixelBase(from) + cells[c].source, size_t(length) * 2);
                out += length * 2;
            }
            inSpan = filled;
        }
        const int n = int(spans.size() / 2);
        SpriteWrite16(record, n);
        SpriteWrite32(record + 2, field);
        for (int i = 0; i < 2 * n; ++i)
            SpriteWrite16(record + 6 + 2 * i, spans[size_t(i)]);
        SpriteWrite16(record + 6 + 4 * n, n);
        record += RowRecordSize(n);
    }
    return result;
}
