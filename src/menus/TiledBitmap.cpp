/*
 * Writes and reads a large 16-bit picture as a pair of files, one holding compressed tiles and the
 * other the offset where each tile begins. A reader calls Open, then SetView, then Update for each
 * view position; Update does nothing before those two. Update slides a window of slots over the
 * tile grid, keeps the tiles that stay inside it and fills the empty slots through LoadTile, which
 * decompresses a tile, adjusts its pixels and darkens them by the shroud. RefreshShroud repeats
 * just that darkening on the loaded tiles, for when the shroud has changed.
 */
#include "menus/TiledBitmap.h"

#include "core/ByteOrder.h"
#include "graphics/Lzo.h"
#include "graphics/ShroudMap.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// 32768 is 64 * 512 and 65536 is 64 * 1024, the tile side times the shroud cells, so a tile
// position times one of these, divided by the scale, gives a shroud cell directly.
constexpr int32_t kTiledWorldWidth = 32768;
constexpr int32_t kTiledWorldHeight = 65536;
constexpr int32_t kShroudCellsPerRow = 512;
constexpr int32_t kShroudCellRows = 1024;
// More index entries than this is a damaged index whatever the file holds.
constexpr long kAutomapMaxIndexBytes = 4L * (1 << 22);

// Tile of a bitmap pixel: truncated toward zero, one less for negatives.
int32_t TileOfPixel(int32_t value)
{
    // Plain division would put pixel -1 into tile 0 along with pixel 63; the step down makes it
    // tile -1, which InBitmap refuses.
    const int32_t tile = value / kAutomapTileSide;
    return value < 0 ? tile - 1 : tile;
}

bool WriteAllBytes(FILE* file, const void* data, size_t size)
{
    // Zero bytes count as written, without a call.
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool CloseWritten(FILE* file, bool ok)
{
    // The error flag has to be read before fclose ends the stream.
    ok = ok && !std::ferror(file);
    // fclose stands first so that the file is closed even after a failed write; it also flushes,
    // so a full disk may show up only here.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int32_t AutomapLevelTag(int32_t level)
{
    if (level == 1)
        return 1024;
    return level == 2 ? 2048 : 4096;
}

std::string AutomapFileName(int32_t map, int32_t tag, const char* extension)
{
    if (map < 0 || map > 4)
        map = 0;
    char name[64];
    // Map 2 with tag 1024 and "lzb" gives "dat\automap_2_1024.lzb".
    std::snprintf(name, sizeof name, "dat\\automap_%d_%04d.%s", int(map), int(tag), extension);
    return name;
}

bool WriteAutomapTiles(const std::string& root, int32_t map, int32_t tag, const uint16_t* pixels, int32_t width,
                       int32_t height)
{
    const std::string folder = root.empty() ? std::string() : root + "\\";
    // A side of 0 passes and yields a bare header with an index of one offset; a side that would
    // leave partial tiles is refused before any file is touched.
    if (width < 0 || height < 0 || width % kAutomapTileSide || height % kAutomapTileSide)
        return false;
    const int32_t columns = width / kAutomapTileSide;
    const int32_t rows = height / kAutomapTileSide;
    std::vector<uint8_t> body(kAutomapHeaderBytes);
    PutLE32(body.data(), tag);
    PutLE32(body.data() + 4, tag * 2);
    PutLE32(body.data() + 8, width);
    PutLE32(body.data() + 12, height);
    std::vector<int32_t> offsets;
    uint8_t tile[kAutomapTileBytes];
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column) {
            // Taken before the tile is appended, so it is the tile's start counted from the
            // beginning of the file; the first is 16, just past the header.
            offsets.push_back(int32_t(body.size()));
            for (int32_t j = 0; j < kAutomapTileSide; ++j)
                for (int32_t i = 0; i < kAutomapTileSide; ++i) {
                    // With a width of 128, pixel (3, 2) of tile column 1, row 0 is at 2 * 128 + 67
                    // = 323.
                    const size_t at = size_t(row * kAutomapTileSide + j) * size_t(width) +
                                      size_t(column * kAutomapTileSide + i);
                    PutLE16(tile + 2 * (j * kAutomapTileSide + i), pixels[at]);
                }
            const std::vector<uint8_t> packed = LzoCompress(tile, kAutomapTileBytes);
            body.insert(body.end(), packed.begin(), packed.end());
        }
    // One more offset than there are tiles: LoadTile takes a tile's length as the next offset
    // minus its own, so the last tile needs this end mark.
    offsets.push_back(int32_t(body.size()));
    FILE* file = GameFopen((folder + AutomapFileName(map, tag, "lzb")).c_str(), "wb");
    // The arguments are evaluated first, so the bytes are written and then the file is closed. If
    // the index fails afterwards, the tile file stays on disk although the result is false.
    if (!file || !CloseWritten(file, WriteAllBytes(file, body.data(), body.size())))
        return false;
    std::vector<uint8_t> index(offsets.size() * 4);
    for (size_t n = 0; n < offsets.size(); ++n)
        PutLE32(index.data() + 4 * n, offsets[n]);
    file = GameFopen((folder + AutomapFileName(map, tag, "lzi")).c_str(), "wb");
    return file && CloseWritten(file, WriteAllBytes(file, index.data(), index.size()));
}

CTiledBitmap::~CTiledBitmap()
{
    Close();
}

bool CTiledBitmap::Open(int32_t map, int32_t level, bool keepCopies)
{
    // Also drops the slots, so SetView has to follow each Open before Update can load anything.
    Close();
    m_keepCopies = keepCopies;
    const int32_t tag = AutomapLevelTag(level);
    FILE* file = GameFopen(AutomapFileName(map, tag, "lzb").c_str(), "rb");
    if (!file)
        return false;
    uint8_t header[kAutomapHeaderBytes];
    if (std::fread(header, sizeof header, 1, file) != 1) {
        std::fclose(file);
        return false;
    }
    m_scaleX = GetLE32(header);
    m_scaleY = GetLE32(header + 4);
    m_width = GetLE32(header + 8);
    m_height = GetLE32(header + 12);
    const auto sane = [](int32_t value) { return value >= 0 && value <= kAutomapMaxSide; };
    // The index is opened only after the header's four values pass; ReadIndex may leave m_index as
    // it was, and the failure path clears it.
    if (!sane(m_scaleX) || !sane(m_scaleY) || !sane(m_width) || !sane(m_height) ||
        !ReadIndex(AutomapFileName(map, tag, "lzi"))) {
        std::fclose(file);
        m_scaleX = m_scaleY = m_width = m_height = 0;
        m_index.clear();
        return false;
    }
    // Set last, because IsOpen goes by this pointer: until here the object counts as closed.
    m_file = file;
    m_loadCount = 0;
    return true;
}

bool CTiledBitmap::ReadIndex(const std::string& path)
{
    FILE* file = GameFopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    // The length is bounded before the buffer is allocated, and has to be a whole number of 4-byte
    // offsets.
    ok = ok && length >= 0 && length % 4 == 0 && length <= kAutomapMaxIndexBytes && std::fseek(file, 0, SEEK_SET) == 0;
    std::vector<uint8_t> bytes(ok ? size_t(length) : 0);
    // An empty index is accepted without reading, since fread of zero bytes would return 0 and
    // look like a failure; LoadTile then finds no offsets and refuses each tile.
    ok = ok && (bytes.empty() || std::fread(bytes.data(), bytes.size(), 1, file) == 1);
    std::fclose(file);
    if (!ok)
        return false;
    m_index.resize(bytes.size() / 4);
    for (size_t n = 0; n < m_index.size(); ++n)
        m_index[n] = GetLE32(bytes.data() + 4 * n);
    return true;
}

void CTiledBitmap::Close()
{
    // Has to come before the slots are cleared: a slot holds its sprite by raw pointer, which
    // clearing the vector would not free.
    FreeTiles();
    m_slots.clear();
    m_columns = m_rows = 0;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_index.clear();
    m_scaleX = m_scaleY = m_width = m_height = 0;
}

void CTiledBitmap::FreeSlot(TSlot& slot)
{
    // The sprite lies over the tile's pixels, so it goes first, while they still exist.
    if (slot.sprite) {
        ReleaseSpriteTexture(slot.sprite, 1);
        FreeSprite(&slot.sprite);
    }
    // The release is given the pixel address as well, so it has to precede the reset that frees
    // that memory.
    if (slot.tile)
        ReleaseSpriteTexture(slot.tile.get(), 1);
    slot.tile.reset();
    slot.pristine.reset();
}

void CTiledBitmap::FreeTiles()
{
    for (TSlot& slot : m_slots)
        FreeSlot(slot);
}

void CTiledBitmap::SetView(int32_t width, int32_t height, int32_t marginColumns, int32_t marginRows)
{
    if (!IsOpen())
        return;
    m_viewWidth = std::clamp(width, 0, kAutomapMaxSide);
    m_viewHeight = std::clamp(height, 0, kAutomapMaxSide);
    m_marginColumns = std::clamp(marginColumns, 0, 64);
    m_marginRows = std::clamp(marginRows, 0, 64);
    // Adding 126 gives the most tiles a span of that many pixels can touch: 64 pixels touch up to
    // 2, 66 up to 3. A view 640 wide gives 766 / 64 = 11, and with a margin of 1 on both sides 13
    // columns.
    m_columns = (m_viewWidth + 126) / kAutomapTileSide + 2 * m_marginColumns;
    m_rows = (m_viewHeight + 126) / kAutomapTileSide + 2 * m_marginRows;
    FreeTiles();
    m_slots.clear();
    m_slots.resize(size_t(m_columns) * size_t(m_rows));
}

CTiledBitmap::TSlot* CTiledBitmap::SlotAt(int32_t column, int32_t row)
{
    // Slots are stored row by row relative to the window's origin, so an absolute tile position is
    // first shifted by it.
    const int32_t c = column - m_originColumn;
    const int32_t r = row - m_originRow;
    if (c < 0 || r < 0 || c >= m_columns || r >= m_rows || m_slots.empty())
        return nullptr;
    return &m_slots[size_t(r) * size_t(m_columns) + size_t(c)];
}

const CTiledBitmap::TSlot* CTiledBitmap::SlotAt(int32_t column, int32_t row) const
{
    return const_cast<CTiledBitmap*>(this)->SlotAt(column, row);
}

const uint16_t* CTiledBitmap::TileAt(int32_t column, int32_t row) const
{
    const TSlot* slot = SlotAt(column, row);
    return slot ? slot->tile.get() : nullptr;
}

const TSprite* CTiledBitmap::TileSprite(int32_t column, int32_t row) const
{
    const TSlot* slot = SlotAt(column, row);
    return slot && slot->tile ? slot->sprite : nullptr;
}

bool CTiledBitmap::InBitmap(int32_t column, int32_t row) const
{
    return column >= 0 && row >= 0 && column < m_width / kAutomapTileSide && row < m_height / kAutomapTileSide;
}

void CTiledBitmap::MoveWindow(int32_t originColumn, int32_t originRow)
{
    // Each place in the new window looks up the same absolute tile in the old one. SlotAt works
    // with the old origin here, so the origin members may change only after the loop.
    std::vector<TSlot> moved(m_slots.size());
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c)
            if (TSlot* old = SlotAt(originColumn + c, originRow + r)) {
                TSlot& slot = moved[size_t(r) * size_t(m_columns) + size_t(c)];
                slot.tile = std::move(old->tile);
                slot.pristine = std::move(old->pristine);
                // The old slot must lose its raw pointer, or FreeTiles below would free a sprite
                // now owned by the new slot. The pixels keep their address when the unique_ptr
                // moves, so the sprite still fits them.
                slot.sprite = std::exchange(old->sprite, nullptr);
            }
    // What the new window did not take leaves memory.
    FreeTiles();
    m_slots = std::move(moved);
    m_originColumn = originColumn;
    m_originRow = originRow;
}

bool CTiledBitmap::Update(int32_t x, int32_t y)
{
    if (!IsOpen() || m_slots.empty())
        return false;
    const int32_t firstColumn = TileOfPixel(x);
    const int32_t firstRow = TileOfPixel(y);
    // One past the view's last pixel is counted, so this can name a tile just outside the window;
    // the null test on the slot below covers that.
    const int32_t lastColumn = (x + m_viewWidth) / kAutomapTileSide;
    const int32_t lastRow = (y + m_viewHeight) / kAutomapTileSide;
    bool changed = false;
    // The window stays put until the view reaches into its margin. With 13 columns, a margin of 1,
    // origin -1 and a view 640 wide, x = 0 gives columns 0 to 10 and no move; x = 64 gives last
    // column 11, 11 + 1 >= 12, and the origin becomes 0.
    if (firstColumn - m_originColumn < m_marginColumns || firstRow - m_originRow < m_marginRows ||
        lastColumn - m_originColumn >= m_columns - m_marginColumns ||
        lastRow - m_originRow >= m_rows - m_marginRows) {
        const int32_t originColumn = firstColumn - m_marginColumns;
        const int32_t originRow = firstRow - m_marginRows;
        // The test above can hold for a window already in the right place; moving it again would
        // report a change that did not happen.
        if (originColumn != m_originColumn || originRow != m_originRow) {
            MoveWindow(originColumn, originRow);
            changed = true;
        }
    }
    int32_t loads = 0;
    // Tiles in view are loaded without a limit, but they count toward the two below, so the margin
    // waits while the view itself needs tiles. A tile that fails stays empty and is tried again at
    // the next call.
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            TSlot* slot = SlotAt(column, row);
            if (slot && !slot->tile && InBitmap(column, row) && LoadTile(*slot, column, row))
                ++loads;
        }
    // The margin fills gradually: two loads per call at most.
    for (int32_t r = 0; r < m_rows && loads < 2; ++r)
        for (int32_t c = 0; c < m_columns && loads < 2; ++c) {
            const int32_t column = m_originColumn + c;
            const int32_t row = m_originRow + r;
            TSlot& slot = m_slots[size_t(r) * size_t(m_columns) + size_t(c)];
            if (!slot.tile && InBitmap(column, row) && LoadTile(slot, column, row))
                ++loads;
        }
    return changed;
}

bool CTiledBitmap::LoadTile(TSlot& slot, int32_t column, int32_t row)
{
    if (!m_file || !InBitmap(column, row))
        return false;
    // Tiles are numbered row by row: at a width of 1024, 16 tiles per row, column 3 of row 2 is
    // number 35.
    const int64_t n = int64_t(column) + int64_t(row) * (m_width / kAutomapTileSide);
    if (n + 1 >= int64_t(m_index.size()))
        return false;
    const int32_t start = m_index[size_t(n)];
    const int32_t end = m_index[size_t(n) + 1];
    if (start < kAutomapHeaderBytes || end < start || end - start > kAutomapMaxTileBytes)
        return false;
    const size_t length = size_t(end - start);
    // The buffer only grows and is reused from tile to tile.
    if (m_readBuffer.size() < length)
        m_readBuffer.resize(length);
    if (std::fseek(m_file, start, SEEK_SET) != 0 ||
        (length && std::fread(m_readBuffer.data(), length, 1, m_file) != 1))
        return false;
    std::unique_ptr<uint16_t[]> tile(new uint16_t[kAutomapTilePixels]);
    uint8_t bytes[kAutomapTileBytes];
    if (LzoDecompress(m_readBuffer.data(), int32_t(length), bytes, kAutomapTileBytes) != kAutomapTileBytes)
        return false;
    for (int32_t i = 0; i < kAutomapTilePixels; ++i)
        tile[size_t(i)] = uint16_t(GetLE16(bytes + 2 * i));
    // Conversion comes before the OR below, so the forced bits stand in the final pixel format,
    // the one ApplyShroud masks.
    if (g_VorskedRenderer && !g_VorskedDisplay565)
        TileTo555(tile.get());
    for (int32_t i = 0; i < kAutomapTilePixels; ++i)
        tile[size_t(i)] |= kAutomapShrouded;
    slot.tile = std::move(tile);
    if (m_keepCopies) {
        // Copied before any darkening, because ApplyShroud restores from it. Without a copy a
        // darkened pixel cannot come back until the tile is loaded anew.
        slot.pristine.reset(new uint16_t[kAutomapTilePixels]);
        std::memcpy(slot.pristine.get(), slot.tile.get(), kAutomapTileBytes);
    }
    slot.sprite = MakeRectShapeSprite(slot.tile.get(), kAutomapTileSide, kAutomapTileSide, 0);
    ++m_loadCount;
    ApplyShroud(slot, column, row);
    return true;
}

void CTiledBitmap::ApplyShroud(TSlot& slot, int32_t column, int32_t row)
{
    if (!slot.tile || m_scaleX <= 0 || m_scaleY <= 0)
        return;
    // Pixels per shroud cell: scale 1024 gives 2, 4096 gives 8. The horizontal value serves both
    // directions, which fits files whose vertical scale is twice the horizontal, as the shroud has
    // twice as many rows as columns.
    const int32_t g = m_scaleX / kShroudCellsPerRow;
    if (g < 1 || g > kAutomapTileSide)
        return;
    // Cells across one tile, 32 at 2 pixels per cell; used to leave alone a tile whose cells would
    // run beyond the shroud.
    const int32_t n = kAutomapTileSide / g;
    const int64_t firstColumn = int64_t(column) * kTiledWorldWidth / m_scaleX;
    const int64_t firstRow = int64_t(row) * kTiledWorldHeight / m_scaleY;
    if (firstColumn < 0 || firstRow < 0 || firstColumn + n - 1 > kShroudCellsPerRow ||
        firstRow + n - 1 > kShroudCellRows)
        return;
    // Starts again from the undarkened pixels, so cells uncovered since the last time show the
    // picture again.
    if (slot.pristine)
        std::memcpy(slot.tile.get(), slot.pristine.get(), kAutomapTileBytes);
    // The pixels are about to change, so a texture made from the old ones must not stay in use;
    // the sprite itself is kept.
    if (slot.sprite)
        ReleaseSpriteTexture(slot.sprite, 0);
    const uint8_t* grid = ShroudGrid();
    if (!grid)
        return;
    uint16_t* pixels = slot.tile.get();
    for (int32_t j = 0; j < kAutomapTileSide; ++j) {
        // At scale 1024, tile column 3 begins at cell 3 * 32768 / 1024 = 96, and its pixel 5 reads
        // cell 96 + 5 / 2 = 98.
        const uint8_t* cells = grid + size_t(firstRow + j / g) * kShroudColumns + size_t(firstColumn);
        uint16_t* line = pixels + j * kAutomapTileSide;
        for (int32_t i = 0; i < kAutomapTileSide; ++i)
            if (cells[i / g] & kAutomapCoveredBit)
                line[i] &= kAutomapShrouded;
    }
}

void CTiledBitmap::RefreshShroud()
{
    // Empty slots are passed too; ApplyShroud returns at once for them.
    for (int32_t r = 0; r < m_rows; ++r)
        for (int32_t c = 0; c < m_columns; ++c)
            ApplyShroud(m_slots[size_t(r) * size_t(m_columns) + size_t(c)], m_originColumn + c, m_originRow + r);
}
