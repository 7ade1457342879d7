/*
 * Paints a rectangle of one terrain into a window of tiles around the brush and redraws the
 * neighbouring tiles so that the terrains meet in fitting shapes. ApplyBrush runs fixed steps:
 * load the window, set the painted cells, repair one cell whose neighbourhood has no shape, spread
 * transition terrains outwards, write the changed tiles. The steps share m_work, the terrains
 * being edited, m_loaded, the same terrains as read, and the stack and queue of changes. The world
 * is written only in the last step.
 */
#include "editor/TerrainRules.h"

#include "world/World.h"

#include <algorithm>

namespace {

// Neighbour bits of the masks.
enum : int32_t {
    // The mask builders set 1 << k for neighbour k, so the order of kNeighbourDx and kNeighbourDy
    // and these values have to change together.
    kBitN = 1,
    kBitNE = 2,
    kBitE = 4,
    kBitSE = 8,
    kBitS = 16,
    kBitSW = 32,
    kBitW = 64,
    kBitNW = 128,
};

// The neighbours a repair of a no-shape mask sets; 0 for masks that have a
// shape. Row: the mask without its lowest four bits; column: those bits.
constexpr uint8_t kBrushRepairTable[256] = {
    7,   6,  5,   4,  3,   2,  1,   0, 20, 6,  5,  4,  16, 2,  1,  0,  // 0
    12,  6,  12,  4,  8,   2,  1,   0, 4,  4,  4,  4,  0,  0,  0,  0,  // 16
    80,  80, 5,   4,  80,  2,  1,   0, 20, 20, 20, 4,  16, 16, 16, 0,  // 32
    64,  64, 64,  4,  8,   2,  8,   0, 4,  4,  4,  4,  0,  0,  0,  0,  // 48
    129, 128, 5,  128, 129, 2, 1,   0, 20, 128, 5, 128, 16, 2, 16, 0,  // 64
    32,  32, 32,  4,  8,   8,  1,   0, 4,  128, 4, 4,  0,  0,  0,  0,  // 80
    16,  16, 16,  16, 16,  16, 16,  0, 16, 16, 16, 16, 16, 16, 16, 0,  // 96
    0,   0,  0,   0,  0,   0,  0,   0, 0,  0,  0,  0,  0,  0,  0,  0,  // 112
    65,  64, 5,   4,  65,  2,  1,   0, 65, 64, 5,  4,  16, 16, 1,  0,  // 128
    96,  64, 5,   4,  8,   8,  8,   0, 4,  4,  4,  4,  0,  0,  0,  0,  // 144
    80,  64, 65,  64, 65,  64, 1,   0, 80, 64, 5,  4,  16, 16, 1,  0,  // 160
    64,  64, 64,  64, 8,   64, 1,   0, 64, 64, 4,  4,  0,  0,  0,  0,  // 176
    1,   0,  1,   0,  1,   0,  1,   0, 1,  0,  1,  0,  1,  0,  1,  0,  // 192
    1,   0,  1,   0,  8,   0,  1,   0, 32, 0,  1,  0,  0,  0,  0,  0,  // 208
    1,   0,  1,   0,  1,   0,  1,   0, 16, 0,  1,  0,  16, 0,  16, 0,  // 224
    0,   0,  0,   0,  0,   0,  0,   0, 0,  0,  0,  0,  0,  0,  0,  0,  // 240
};

// Masks of system 0 and 1 of the four-shape terrains; 2 below; 3 the rest.
constexpr uint8_t kFourShapeZero[] = {68,  71,  88,  95,  116, 119, 124, 126, 127, 199,
                                      207, 223, 231, 240, 244, 245, 247, 252, 253, 255};
constexpr uint8_t kFourShapeOne[] = {64, 96, 195, 224, 227, 251};
constexpr uint8_t kFourShapeTwo[] = {4, 6, 14, 60, 62, 191};

bool BrushMaskIn(int32_t mask, const uint8_t* masks, size_t count)
{
    return std::find(masks, masks + count, uint8_t(mask)) != masks + count;
}

bool ClearBitsWithin(int32_t clear, int32_t set)
{
    return (clear & ~set) == 0;
}

// Cells and stack entries a stroke may queue; spreading stops queuing
// beyond it, so that a matrix that leads in circles cannot run away.
constexpr size_t kMaxBrushQueue = 4096;

// The outermost ring is left out because spreading and mask building read all eight neighbours of
// a cell and would step outside the arrays there.
bool IsInnerBrushCell(int32_t i, int32_t j)
{
    return i >= 1 && i <= kBrushWindow - 2 && j >= 1 && j <= kBrushWindow - 2;
}

} // namespace

// Works on the clear bits. Mask 253 leaves only north-east clear and gives 9; mask 124 leaves
// north-west, north and north-east clear and gives 1; mask 0 fits no row and gives kNoShapeSystem.
int32_t ShapeOfMask(int32_t mask)
{
    const int32_t clear = ~mask & 0xFF;
    struct TShape {
        int32_t exact;
        int32_t system;
    };
    static constexpr TShape kExact[] = {
        {0, 0},  {kBitNE, 9}, {kBitSE, 10}, {kBitSW, 11}, {kBitNW, 12}, {kBitNE | kBitSW, 14}, {kBitSE | kBitNW, 15},
    };
    // The exact rows go first: a lone clear corner also lies within a side of the second table, so
    // mask 253 would otherwise come out as 1.
    for (const TShape& shape : kExact)
        if (clear == shape.exact)
            return shape.system;
    static constexpr TShape kWithin[] = {
        {kBitNW | kBitN | kBitNE, 1},
        {kBitNE | kBitE | kBitSE, 3},
        {kBitSE | kBitS | kBitSW, 5},
        {kBitSW | kBitW | kBitNW, 7},
        {kBitNW | kBitN | kBitNE | kBitE | kBitSE, 2},
        {kBitNE | kBitE | kBitSE | kBitS | kBitSW, 4},
        {kBitSE | kBitS | kBitSW | kBitW | kBitNW, 6},
        {kBitSW | kBitW | kBitNW | kBitN | kBitNE, 8},
    };
    // The three-bit rows stand before the five-bit rows that contain them, so the tightest fit
    // wins.
    for (const TShape& shape : kWithin)
        if (ClearBitsWithin(clear, shape.exact))
            return shape.system;
    return kNoShapeSystem;
}

int32_t FourShapeOfMask(int32_t mask)
{
    if (BrushMaskIn(mask, kFourShapeZero, std::size(kFourShapeZero)))
        return 0;
    if (BrushMaskIn(mask, kFourShapeOne, std::size(kFourShapeOne)))
        return 1;
    if (BrushMaskIn(mask, kFourShapeTwo, std::size(kFourShapeTwo)))
        return 2;
    return 3;
}

// The result holds the bits to add to the mask. For mask 0 it is 7, north, north-east and east,
// and the mask 7 that follows has shape 6.
int32_t RepairOfMask(int32_t mask)
{
    return kBrushRepairTable[mask & 0xFF];
}

void CTerrainRules::ApplyBrush(int32_t x, int32_t y, int32_t terrain, int32_t width, int32_t height, bool protect)
{
    if (!World() || terrain < -1 || terrain >= kMaxTerrains)
        return;
    // The window reaches 8 cells past the brush position.
    width = std::clamp(width, 0, kMaxBrushSize);
    height = std::clamp(height, 0, kMaxBrushSize);
    m_protect = protect;
    m_brushTerrain = terrain;
    m_brushX = x;
    m_brushY = y;
    m_queue.clear();
    m_queueRead = 0;
    LoadWorkWindow();

    m_stack.clear();
    for (int32_t i = kBrushCentre; i < kBrushCentre + width; ++i)
        for (int32_t j = kBrushCentre; j < kBrushCentre + height; ++j)
            PushChange(i, j, terrain);
    m_queue.clear();
    m_queueRead = 0;
    for (const TPush& push : m_stack)
        SetCell(push.i, push.j, push.terrain);
    // CheckTerrainMap appends its changes to the same stack, so this count marks where the repairs
    // begin.
    const size_t painted = m_stack.size();
    CheckTerrainMap();
    for (size_t n = painted; n < m_stack.size(); ++n)
        SetCell(m_stack[n].i, m_stack[n].j, m_stack[n].terrain);
    // Spreading adds entries while it runs, so the size is read anew each round; the queue limit
    // makes sure that the loop ends.
    while (m_queueRead < m_queue.size())
        SpreadTransitions();
    WriteWorkWindow();
}

void CTerrainRules::LoadWorkWindow()
{
    // The window's tiles inside the world, read as one block.
    const int32_t x0 = std::max(m_brushX - kBrushCentre, 0);
    const int32_t y0 = std::max(m_brushY - kBrushCentre, 0);
    const int32_t x1 = std::min(m_brushX - kBrushCentre + kBrushWindow, kWorldColumns);
    const int32_t y1 = std::min(m_brushY - kBrushCentre + kBrushWindow, kWorldRows);
    if (x0 < x1 && y0 < y1) {
        World()->ReadTileBlock(x0, y0, x1, y1, m_block);
        m_tileCounts.reads += int64_t(x1 - x0) * (y1 - y0);
    }
    for (int32_t i = 0; i < kBrushWindow; ++i) {
        for (int32_t j = 0; j < kBrushWindow; ++j) {
            const int32_t x = m_brushX - kBrushCentre + i;
            const int32_t y = m_brushY - kBrushCentre + j;
            // Cells beyond the world keep these defaults, so neighbour lookups at its edge still
            // read defined values.
            m_work[i][j] = 0;
            m_tiles[i][j] = TTilePair{0, -1};
            if (x < x0 || y < y0 || x >= x1 || y >= y1)
                continue;
            const TileRecord& tile = m_block[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)];
            m_tiles[i][j] = TTilePair{tile.floor, tile.cover};
            m_work[i][j] = int16_t(TerrainOfTile(tile.floor, tile.cover));
        }
    }
    // m_loaded stays as read while m_work changes; comparing the two later tells which cells the
    // stroke altered.
    std::copy(&m_work[0][0], &m_work[0][0] + kBrushWindow * kBrushWindow, &m_loaded[0][0]);
}

// Changes one cell and queues it so that its neighbours get examined. The limit also counts
// entries already read; once it is reached, the cell still changes but no longer spreads.
void CTerrainRules::SetCell(int32_t i, int32_t j, int32_t terrain)
{
    if (i < 0 || j < 0 || i >= kBrushWindow || j >= kBrushWindow)
        return;
    m_work[i][j] = int16_t(terrain);
    if (IsInnerBrushCell(i, j) && m_queue.size() < kMaxBrushQueue)
        m_queue.push_back({int8_t(i), int8_t(j)});
}

void CTerrainRules::PushChange(int32_t i, int32_t j, int32_t terrain)
{
    if (m_stack.size() < kMaxBrushQueue)
        m_stack.push_back({terrain, int8_t(i), int8_t(j)});
}

// A neighbour that may not border the cell's terrain becomes the next
// terrain on the way, and spreads in turn.
void CTerrainRules::SpreadTransitions()
{
    // The entry is copied because SetCell may grow the queue and move its storage. The terrain is
    // read only now, so a cell changed again after queuing spreads its latest value.
    const TCell cell = m_queue[m_queueRead++];
    const int32_t t = m_work[cell.i][cell.j];
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t ni = cell.i + kNeighbourDx[k];
        const int32_t nj = cell.j + kNeighbourDy[k];
        const int32_t n = m_work[ni][nj];
        const int32_t b = m_matrix.Get(t, n);
        if (b != n && b != -1)
            SetCell(ni, nj, b);
    }
}

// A bit is set where the matrix answers t in either direction, or -1 from t to the neighbour. A
// terrain without a transition gets 255, which is shape 0, so the map check leaves it alone.
int32_t CTerrainRules::CellMask(int32_t i, int32_t j, int32_t t) const
{
    if (!HasTransition(t))
        return 255;
    int32_t mask = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t n = m_work[i + kNeighbourDx[k]][j + kNeighbourDy[k]];
        const int32_t toward = m_matrix.Get(t, n);
        if (toward == t || m_matrix.Get(n, t) == t || toward == -1)
            mask |= 1 << k;
    }
    return mask;
}

// The no-shape repair: the first cell whose neighbourhood fits no tile
// shape pushes the changes that give it one.
void CTerrainRules::CheckTerrainMap()
{
    for (int32_t i = 1; i <= kBrushWindow - 2; ++i) {
        for (int32_t j = 1; j <= kBrushWindow - 2; ++j) {
            const int32_t t = m_work[i][j];
            if (t == -1)
                continue;
            const int32_t mask = CellMask(i, j, t);
            if (GetSystemKind(t) == 1 || ShapeOfMask(mask) != kNoShapeSystem)
                continue;
            // A cell of the brush terrain, or one the stroke changed, keeps its terrain and gains
            // neighbours of it; other cells give way instead, in the loop below.
            if (t == m_brushTerrain || t != m_loaded[i][j]) {
                const int32_t repair = RepairOfMask(mask);
                for (int32_t k = 0; k < 8; ++k) {
                    const int32_t ni = i + kNeighbourDx[k];
                    const int32_t nj = j + kNeighbourDy[k];
                    // A terrain other than the brush's may only take back cells that were its own
                    // when loaded, so a repair does not push it over new ground.
                    if ((repair & (1 << k)) && (m_loaded[ni][nj] == t || t == m_brushTerrain))
                        PushChange(ni, nj, t);
                }
                return;
            }
            for (int32_t k = 0; k < 8; ++k) {
                const int32_t n = m_work[i + kNeighbourDx[k]][j + kNeighbourDy[k]];
                // The first neighbouring terrain that may border t directly replaces the cell.
                // Without one the scan goes on to the next cell.
                if (n != t && m_matrix.Get(t, n) == n) {
                    PushChange(i, j, n);
                    return;
                }
            }
        }
    }
}

// Unlike CellMask, this looks at the neighbour's transition terrain: a neighbour whose transition
// is t counts as t. A neighbour with matrix entry -1 counts too, except for four-shape terrains.
int32_t CTerrainRules::WriteMask(int32_t i, int32_t j, int32_t t) const
{
    const bool fourShapes = GetSystemKind(t) == 1;
    int32_t mask = 0;
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t n = m_work[i + kNeighbourDx[k]][j + kNeighbourDy[k]];
        if (GetTransition(n) == t || n == t || (m_matrix.Get(t, n) == -1 && !fourShapes))
            mask |= 1 << k;
    }
    return mask;
}

void CTerrainRules::WriteWorkWindow()
{
    // Inner cells whose tile is not on the world's outer rows and columns.
    const int32_t firstI = std::max(1, kBrushCentre + 1 - m_brushX);
    // Cell i lies at world column m_brushX - kBrushCentre + i, and the bounds keep that between 1
    // and kWorldColumns - 2. With m_brushX 0 the first cell is kBrushCentre + 1, world column 1.
    const int32_t lastI = std::min(kBrushWindow - 2, kBrushCentre + kWorldColumns - 2 - m_brushX);
    const int32_t firstJ = std::max(1, kBrushCentre + 1 - m_brushY);
    const int32_t lastJ = std::min(kBrushWindow - 2, kBrushCentre + kWorldRows - 2 - m_brushY);
    for (int32_t i = firstI; i <= lastI; ++i) {
        for (int32_t j = firstJ; j <= lastJ; ++j) {
            int32_t t = m_work[i][j];
            const TTilePair loaded = m_tiles[i][j];
            if (m_protect && (t == kProtectedTerrain || m_loaded[i][j] == kProtectedTerrain ||
                              IsAccessoryPicture(loaded.picture)))
                continue;
            if (t == -1)
                continue;
            int32_t mask = WriteMask(i, j, t);
            if (GetSystemKind(t) == 0 && ShapeOfMask(mask) == kNoShapeSystem) {
                // Drawn as the plain tile of its transition terrain when
                // that fits every neighbour.
                int32_t r = GetTransition(t);
                for (int32_t k = 0; k < 8 && r != -1; ++k) {
                    const int32_t n = m_work[i + kNeighbourDx[k]][j + kNeighbourDy[k]];
                    const int32_t toward = m_matrix.Get(r, n);
                    if (toward != r && toward != n)
                        r = -1;
                }
                // Mask 255 gives shape 0 in both shape functions, so the replacement is plain
                // whatever its system kind. m_work keeps the old terrain, so the masks of later
                // cells do not shift.
                if (r != -1) {
                    t = r;
                    mask = 255;
                }
            }
            const int32_t system = GetSystemKind(t) == 1 ? FourShapeOfMask(mask) : ShapeOfMask(mask);
            std::optional<TTilePair> tile;
            // A tile that already has the right terrain and shape is not chosen anew, which keeps
            // its present variation.
            if (t != m_loaded[i][j] || SystemOfTile(loaded.picture, loaded.cover) != system) {
                tile = ChooseTile(t, system);
                if (!tile)
                    tile = FallbackTile(t);
            } else if (i == kBrushCentre && j == kBrushCentre) {
                // Painting the same terrain again steps through its variations.
                tile = NextVariation(loaded.picture, loaded.cover);
            }
            if (tile)
                SetTileFromBrush(m_brushX - kBrushCentre + i, m_brushY - kBrushCentre + j, tile->picture,
                                 tile->cover, IsReflective(t));
        }
    }
}

void CTerrainRules::SetTileFromBrush(int32_t x, int32_t y, int32_t picture, int32_t cover, bool reflective)
{
    // The record as loaded: the stroke writes each tile at most once.
    const int32_t x0 = std::max(m_brushX - kBrushCentre, 0);
    const int32_t y0 = std::max(m_brushY - kBrushCentre, 0);
    const int32_t x1 = std::min(m_brushX - kBrushCentre + kBrushWindow, kWorldColumns);
    const int32_t y1 = std::min(m_brushY - kBrushCentre + kBrushWindow, kWorldRows);
    if (x < x0 || y < y0 || x >= x1 || y >= y1)
        return;
    // The index repeats the clipped window of LoadWorkWindow, so m_brushX and m_brushY must not
    // change between the two. Starting from the loaded record keeps the fields the brush does not
    // set.
    TileRecord tile = m_block[size_t(y - y0) * size_t(x1 - x0) + size_t(x - x0)];
    if (picture != -1)
        tile.floor = int16_t(picture);
    tile.cover = int16_t(cover);
    if (reflective)
        tile.flags |= kTileReflection;
    else
        tile.flags = uint8_t(tile.flags & ~kTileReflection);
    World()->WriteTile(x, y, tile);
    ++m_tileCounts.writes;
}
