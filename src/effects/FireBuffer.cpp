/*
 * Simulates fire as a grid of 8-bit heat cells and turns it into 16-bit pixels through a palette
 * indexed by heat. DrawFireOnSprite stamps hot cells in a sprite's shape, Step spreads and cools
 * them, and ToSprite or ToImage reads the current grid. The flame steps in place; the double
 * buffers swap two grids first, so Propagate reads the previous picture from m_back while it
 * writes m_heat.
 */
#include "effects/FireBuffer.h"

#include "core/Memory.h"
#include "core/RandomTable.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// Returns a zeroed grid on a 32-byte boundary; the 32 extra bytes cover the shift of at most 31.
// Only the pointer stored in *allocation may go to MemFree, not the grid.
uint8_t* CFireBuffer::AlignedGrid(int32_t cells, uint8_t** allocation)
{
    *allocation = static_cast<uint8_t*>(MemAlloc(size_t(cells) + 32, __FILE__, __LINE__));
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*allocation) + 31) & ~uintptr_t(31);
    uint8_t* grid = reinterpret_cast<uint8_t*>(at);
    std::memset(grid, 0, size_t(cells));
    return grid;
}

CFireBuffer::CFireBuffer(int32_t width, int32_t height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_cells(m_width * m_height), m_mask(m_cells - 1)
{
    m_heat = AlignedGrid(m_cells, &m_allocation);
}

CFireBuffer::~CFireBuffer()
{
    MemFree(m_allocation);
}

// Zero heat becomes a gap between spans. The first pass collects the spans because the block's
// size and pixel offset depend on them: heat 0 0 5 7 0 9 gives (2,2) and (5,1), three pixels. The
// caller owns the returned MemAlloc block.
TSprite* CFireBuffer::ToSprite(const uint16_t* palette)
{
    // Spans: the maximal runs of non-zero heat of each row.
    auto rows = std::vector<std::vector<std::pair<int32_t, int32_t>>>(size_t(m_height));
    size_t rowBytes = 0, pixels = 0;
    for (int32_t y = 0; y < m_height; ++y) {
        const uint8_t* heat = m_heat + size_t(y) * size_t(m_width);
        for (int32_t x = 0; x < m_width;) {
            if (!heat[x]) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < m_width && heat[x])
                ++x;
            rows[size_t(y)].emplace_back(start, x - start);
            pixels += size_t(x - start);
        }
        rowBytes += size_t(RowRecordSize(int(rows[size_t(y)].size())));
    }
    const size_t total = size_t(kSpriteHeadSize) + rowBytes + 2 * pixels;
    auto* block = static_cast<uint8_t*>(MemAlloc(total, __FILE__, __LINE__));
    auto* sprite = reinterpret_cast<TSprite*>(block);
    sprite->size = int32_t(total);
    sprite->pixelOffset = int32_t(kSpriteHeadSize + rowBytes);
    sprite->width = int16_t(m_width);
    sprite->height = int16_t(m_height);
    uint8_t* row = block + kSpriteHeadSize;
    uint8_t* out = block + sprite->pixelOffset;
    int32_t field = 0;
    for (int32_t y = 0; y < m_height; ++y) {
        const auto& spans = rows[size_t(y)];
        SpriteWrite16(row, int(spans.size()));
        SpriteWrite32(row + 2, field);
        const uint8_t* heat = m_heat + size_t(y) * size_t(m_width);
        for (size_t i = 0; i < spans.size(); ++i) {
            SpriteWrite16(row + 6 + 4 * i, spans[i].first);
            SpriteWrite16(row + 8 + 4 * i, spans[i].second);
            for (int32_t k = 0; k < spans[i].second; ++k) {
                SpriteWrite16(out, palette[heat[spans[i].first + k]]);
                out += 2;
                field += 2;
            }
        }
        SpriteWrite16(row + 6 + 4 * spans.size(), int(spans.size()));
        row += RowRecordSize(int(spans.size()));
    }
    return sprite;
}

void CFireBuffer::ToImage(uint16_t* pixels, const uint16_t* palette)
{
    for (int32_t i = 0; i < m_cells; ++i)
        pixels[i] = palette[m_heat[i]];
}

// Averages three cells of the row below and one two rows down, then subtracts m_decay: four cells
// of 100 with decay 3 give 97. Working in place needs the ascending order, in which no cell read
// lies before the one written.
void CFlameBuffer::Step()
{
    const int32_t w = m_width;
    // Each cell reads the row below and the one below that, by linear index,
    // before they are rewritten.
    const int32_t last = m_cells - 2 * w;
    for (int32_t c = 0; c < last; ++c) {
        const int32_t below = c + w;
        const int32_t right = below + 1 < m_cells ? m_heat[below + 1] : 0;
        const int32_t sum = m_heat[below - 1 >= 0 ? below - 1 : 0] + m_heat[below] + right + m_heat[c + 2 * w];
        m_heat[c] = uint8_t(std::max(sum / 4 - m_decay, 0));
    }
    // The last two rows lack a full source below and are cleared, so new heat must be put in
    // before the next Step to feed the flame.
    std::memset(m_heat + std::max(last, 0), 0, size_t(m_cells - std::max(last, 0)));
}

CDoubleFireBuffer::CDoubleFireBuffer(int32_t width, int32_t height) : CFireBuffer(width, height)
{
    m_back = AlignedGrid(m_cells, &m_backAllocation);
}

CDoubleFireBuffer::~CDoubleFireBuffer()
{
    MemFree(m_backAllocation);
}

void CDoubleFireBuffer::Step()
{
    std::swap(m_heat, m_back);
    // The allocations swap along with the grids so that each grid stays paired with its own block.
    std::swap(m_allocation, m_backAllocation);
    Propagate();
}

void CDiffuseFireBuffer::Diffuse(int32_t decay)
{
    const int32_t w = m_width, n = m_cells;
    const int32_t offset = m_dy * w + m_dx;
    // Wraps the linear index; n is added because % keeps the sign, so -1 in 64 cells becomes 63.
    // The left neighbour of column 0 is the last cell of the row above.
    auto at = [&](int32_t i) { return int32_t(m_back[((i % n) + n) % n]); };
    for (int32_t i = 0; i < n; ++i) {
        const int32_t value = (at(i - w) + at(i + w) + at(i - 1) + at(i + 1)) / 4 - decay;
        m_heat[(((i + offset) % n) + n) % n] = uint8_t(std::max(value, 0));
    }
}

void CDiffuseFireBuffer::Propagate()
{
    Diffuse(0);
}

void CCoolingFireBuffer::Propagate()
{
    // Index wrapping makes the top and bottom rows neighbours; emptying both in the source keeps
    // heat from spreading between them.
    std::memset(m_back, 0, size_t(m_width));
    std::memset(m_back + m_cells - m_width, 0, size_t(m_width));
    Diffuse(m_decay);
}

CRemapFireBuffer::CRemapFireBuffer(int32_t width, int32_t height) : CDoubleFireBuffer(width, height)
{
    // Two bytes per 16-bit entry. While the entries are zero, each cell reads cell 0.
    uint8_t* grid = AlignedGrid(m_cells * 2, &m_tableAllocation);
    m_table = reinterpret_cast<uint16_t*>(grid);
}

CRemapFireBuffer::~CRemapFireBuffer()
{
    MemFree(m_tableAllocation);
}

void CRemapFireBuffer::Propagate()
{
    for (int32_t i = 0; i < m_cells; ++i)
        m_heat[i] = m_back[m_table[i] % m_cells];
    if (m_decay != 0) {
        for (int32_t i = 0; i < m_cells; ++i)
            m_heat[i] = uint8_t(std::max(int32_t(m_heat[i]) - m_decay, 0));
    }
}

CBurstFireBuffer::CBurstFireBuffer(int32_t width, int32_t height) : CRemapFireBuffer(width, height)
{
    BuildTable();
}

// Points each cell at a source 2.5 cells toward the centre, so heat moves outward. In a 64 by 64
// grid, row 32, column 42 has rx -10 and m 0.25 and reads column 39. The 16-bit entries hold full
// indexes only up to 65536 cells.
void CBurstFireBuffer::BuildTable()
{
    const int32_t w = m_width, h = m_height;
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const int32_t ry = h / 2 - r, rx = w / 2 - c;
            const double d = double(ry) * ry + double(rx) * rx;
            int32_t entry = r * w + c;
            if (d > 0.1) {
                const double m = 2.5 / std::sqrt(d);
                const int32_t cell = w * int32_t(ry * m + r) + int32_t(rx * m + c);
                entry = ((cell % m_cells) + m_cells) % m_cells;
            }
            m_table[r * w + c] = uint16_t(entry);
        }
    }
}

void DrawFireOnSprite(CFireBuffer* buffer, const TSprite* sprite, int32_t x, int32_t y, int32_t mirror,
                      int32_t upsideDown, int32_t range, int32_t base)
{
    if (!buffer || !sprite || IsSpriteContainer(sprite))
        return;
    uint8_t table[256];
    const int32_t spread = std::max(range, 1);
    // Values run from base to base + spread - 1; a sum over 255 wraps to a low heat.
    for (uint8_t& value : table)
        value = uint8_t(base + Rand() % spread);
    const int32_t w = buffer->Width(), h = buffer->Height();
    if (x >= w || y >= h || x + sprite->width <= 0 || y + sprite->height <= 0)
        return;
    uint8_t* heat = buffer->Heat();
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int32_t r = 0; r < sprite->height; ++r, row = NextSpriteRow(row)) {
        const int32_t gy = y + (upsideDown ? sprite->height - 1 - r : r);
        if (gy < 0 || gy >= h)
            continue;
        for (int span = 0; span < RowSpanCount(row); ++span) {
            const int32_t sx = RowSpanStart(row, span), n = RowSpanLength(row, span);
            // Mirroring flips the whole span: start 2, length 4 in width 10 begins at x + 4.
            int32_t gx = mirror ? x + (sprite->width - sx - n) : x + sx;
            // Filled 128 cells at a time from random windows of the table.
            for (int32_t done = 0; done < n;) {
                const int32_t chunk = std::min(n - done, 128);
                // A start up to 127 plus k up to 127 reaches 254, inside the 256 entries.
                const int32_t start = Rand() % 128;
                for (int32_t k = 0; k < chunk; ++k) {
                    const int32_t cx = gx + done + k;
                    if (cx >= 0 && cx < w)
                        heat[gy * w + cx] = table[start + k];
                }
                done += chunk;
            }
        }
    }
}
