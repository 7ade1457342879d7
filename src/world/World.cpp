/*
 * Keeps a tile world that lives in one open file and serves it at three levels: single tiles read
 * from disk, a band of whole rows cached in memory, and a window of decoded tiles around the view.
 * Opening checks the file's layout once, and the later offset arithmetic relies on that check.
 * Writes go to the file first and are then mirrored into the row cache. A tile's slot count in the
 * file is fixed, so surplus objects go to an in-memory overflow list. The collision grid is
 * stamped from the tiles and that list together, so the list must be in place before a rebuild.
 */
#include "world/World.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/FileUtils.h"
#include "core/IndMemMan.h"
#include "core/ShellState.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "platform/win32/GamePath.h"
#include "world/CellManager.h"
#include "world/ObjectStore.h"
#include "world/QuickObjectGrid.h"
#include "world/WorldFileWriter.h"
#include "world/WorldSeams.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

// The destructor resets this pointer only while it still names the world being destroyed.
CWorld* g_World = nullptr;

namespace {

// Two little-endian 32-bit values: the tile's column and row relative to the block's origin.
constexpr int32_t kTransferHeaderSize = 8;

void Reason(char* reason, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Text longer than the buffer is cut, and vsnprintf still ends it with a zero as long as size is
// above 0.
void Reason(char* reason, int size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(reason, size_t(size), format, arguments);
    va_end(arguments);
}

// Stands in for tiles outside the world. The count of 0 makes loops over its entries do nothing,
// and -1 means no image.
TileRecord NoTile()
{
    TileRecord tile{};
    tile.floor = -1;
    tile.cover = -1;
    return tile;
}

bool InWorldTile(int32_t column, int32_t row)
{
    return column >= 0 && row >= 0 && column < kWorldColumns && row < kWorldRows;
}

} // namespace

TWorldManagers GameWorldManagers()
{
    TWorldManagers managers;
    managers.cells = g_CellManager;
    managers.objects = g_ObjectStoreHooks.gameStore();
    managers.images = g_ImageManager;
    managers.animations = g_AnimationManager;
    managers.quickGrid = &g_QuickObjectGrid;
    return managers;
}

// Checks the whole file before anything uses it. A row is a table of 16-bit column offsets
// followed by tile records, and those offsets count from the end of the table. On failure the
// reason is filled in and the layout may be half written, so the caller must discard it.
bool ReadWorldLayout(FILE* file, TWorldLayout* layout, char* reason, int reasonSize)
{
    if (std::fseek(file, 0, SEEK_END) != 0) {
        Reason(reason, reasonSize, "cannot be read");
        return false;
    }
    const long size = std::ftell(file);
    uint8_t table[kRowOffsetTableSize];
    uint8_t version[4];
    // The order matters, as each test stops the ones after it. A failed ftell gives -1 and is
    // caught by the lower bound; the upper bound keeps every file position within the int32_t
    // values that the offsets use.
    if (size < kRowOffsetTableSize + 4 || size > INT32_MAX || std::fseek(file, 0, SEEK_SET) != 0 ||
        std::fread(table, sizeof table, 1, file) != 1 || std::fseek(file, size - 4, SEEK_SET) != 0 ||
        std::fread(version, sizeof version, 1, file) != 1) {
        Reason(reason, reasonSize, "cut short");
        return false;
    }
    layout->version = GetLE32(version);
    // The extra last entry holds the file size, so the end of row r can be looked up as entry r +
    // 1 even for the last row. For that row the span includes the 4 version bytes.
    layout->rowOffsets.assign(kWorldRows + 1, int32_t(size));
    for (int32_t row = 0; row < kWorldRows; ++row)
        layout->rowOffsets[size_t(row)] = GetLE32(table + 4 * row);
    layout->tileOffsets.assign(size_t(kWorldRows) * kWorldColumns, 0);
    layout->tileCounts.assign(size_t(kWorldRows) * kWorldColumns, 0);

    const int64_t dataEnd = int64_t(size) - 4;
    std::vector<uint8_t> bytes;
    for (int32_t row = 0; row < kWorldRows; ++row) {
        // The last row ends before the version, the others where the next row starts. Requiring
        // room for the column table also forces the row offsets to rise. The sums are 64-bit so
        // that a huge offset cannot wrap around and pass.
        const int64_t start = layout->rowOffsets[size_t(row)];
        const int64_t end = row + 1 < kWorldRows ? int64_t(layout->rowOffsets[size_t(row) + 1]) : dataEnd;
        if (start < kRowOffsetTableSize || end > dataEnd || start + kRowTableSize > end) {
            Reason(reason, reasonSize, "row %d lies outside the file", row);
            return false;
        }
        bytes.resize(size_t(end - start));
        if (std::fseek(file, long(start), SEEK_SET) != 0 || std::fread(bytes.data(), bytes.size(), 1, file) != 1) {
            Reason(reason, reasonSize, "cut short");
            return false;
        }
        const int64_t records = int64_t(bytes.size()) - kRowTableSize;
        int64_t previousEnd = 0;
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            // The cast keeps offsets of 32768 and more positive.
            const int64_t at = uint16_t(GetLE16(&bytes[size_t(column) * 2]));
            if (at + kTileHeaderSize > records) {
                Reason(reason, reasonSize, "tile %d,%d lies outside its row", column, row);
                return false;
            }
            // Byte 6 of a tile record is its object count. The header is known to lie in the row
            // by now, so this byte can be read before the entries are checked.
            const int32_t count = bytes[size_t(kRowTableSize + at + 6)];
            if (count > kMaxTileObjects) {
                Reason(reason, reasonSize, "tile %d,%d holds %d objects", column, row, count);
                return false;
            }
            if (at + kTileHeaderSize + kTileEntrySize * count > records) {
                Reason(reason, reasonSize, "tile %d,%d lies outside its row", column, row);
                return false;
            }
            // Tiles must follow each other in column order. Gaps are accepted, but an overlap
            // would let a write to one tile change its neighbour.
            if (at < previousEnd) {
                Reason(reason, reasonSize, "tile %d,%d overlaps the tile before it", column, row);
                return false;
            }
            previousEnd = at + kTileHeaderSize + kTileEntrySize * count;
            const size_t index = size_t(row) * kWorldColumns + size_t(column);
            layout->tileOffsets[index] = uint16_t(at);
            layout->tileCounts[index] = uint8_t(count);
        }
    }
    return true;
}

// ---- Opening and closing ------------------------------------------------------------------

CWorld::CWorld(const char* fileName, int32_t viewWidth, int32_t viewHeight, const TWorldManagers& managers)
    : m_managers(managers), m_heightFile(managers.heightFile ? managers.heightFile : "")
{
    // Must come before Open, because it resets the row offsets that Open fills. With a null file
    // name the world stays without a file, and reads then yield empty tiles.
    SetViewSize(viewWidth, viewHeight);
    if (fileName) {
        FILE* file = GameFopen(fileName, "rb+");
        // The steps below need an open file, so this branch counts on FatalError not returning.
        if (!file) {
            CreateEmptyMap();
            FatalError("Don't panic. World recreated.");
        }
        m_file.reset(file);
        Open(fileName);
        RebuildCellGrid();
    }
    // Only a world that exists is asked for the tops of its objects.
    if (m_managers.cells)
        m_managers.cells->SetWorld(this);
}

CWorld::~CWorld()
{
    if (m_populated)
        ReleaseWindow();
    // Another world may have registered itself in the meantime, and its registration must survive.
    if (m_managers.cells && m_managers.cells->World() == this)
        m_managers.cells->SetWorld(nullptr);
    if (g_World == this)
        g_World = nullptr;
}

// Sets how many rows the cache holds: a view of 20 rows gives 2 * 20 + 64 = 104. The cap at the
// world's height keeps the clamp in LoadRowCache valid. Changing the size of a loaded cache would
// break the reuse of its rows, so the cache must be dropped first.
void CWorld::SetViewSize(int32_t viewWidth, int32_t viewHeight)
{
    m_viewWidth = std::clamp<int32_t>(viewWidth, 1, kWorldColumns);
    m_viewHeight = std::clamp<int32_t>(viewHeight, 1, kWorldRows);
    m_cachedRows = std::min(2 * m_viewHeight + 64, kWorldRows);
    m_layout.rowOffsets.assign(kWorldRows + 1, 0);
}

// Closes first, so that the old window is released and the cache dropped before their sizes
// change. The world has no file afterwards, until Reopen supplies one.
void CWorld::InitWindow(int32_t viewWidth, int32_t viewHeight)
{
    Close();
    SetViewSize(viewWidth, viewHeight);
    if (m_managers.cells)
        m_managers.cells->SetWorld(this);
}

// Expects m_file to be open already. On a bad layout the file is dropped and the offsets are
// zeroed before the error is raised, so no half-read layout stays in use.
void CWorld::Open(const char* fileName)
{
    m_fileName = fileName;
    char reason[128];
    if (!ReadWorldLayout(m_file.get(), &m_layout, reason, sizeof reason)) {
        m_file.reset();
        m_layout.rowOffsets.assign(kWorldRows + 1, 0);
        FatalError("Damaged world file %s: %s", fileName, reason);
    }
    // The cached bytes belong to the file that was open before, so the next load must not keep any
    // of them.
    m_cacheLoaded = false;
}

void CWorld::Close()
{
    // The window is released while m_window and its dimensions are still in place.
    if (m_populated)
        ReleaseWindow();
    m_window.clear();
    m_allocatedWidth = 0;
    m_allocatedHeight = 0;
    m_windowWidth = 0;
    m_windowHeight = 0;
    m_overflow.clear();
    m_file.reset();
    m_fileName.clear();
    m_cacheLoaded = false;
    m_rowCache.clear();
    if (m_managers.objects)
        m_managers.objects->CloseExternalInfo();
}

// Switches to another file, or to new contents, without destroying the world. The replacement is
// copied over the file that was open until now, while fileName is the one opened next. The
// caller's overflow list is taken over by swapping and comes back empty; without one the list
// starts empty.
void CWorld::Reopen(const char* fileName, const char* replacement, std::vector<TOverflowObject>* overflow)
{
    if (m_populated)
        ReleaseWindow();
    m_overflow.clear();
    if (overflow)
        m_overflow.swap(*overflow);
    // The handle is closed before the file under it is removed and replaced.
    m_file.reset();
    if (replacement) {
        GameRemove(m_fileName.c_str());
        CopyFileOrDie(replacement, m_fileName.c_str(), false);
    }
    FILE* file = GameFopen(fileName, "rb+");
    if (!file)
        FatalError("Can't open %s", fileName);
    m_file.reset(file);
    // Each step feeds the next: Open supplies the offsets, the cache refills at its former row,
    // the grid is stamped from tiles and overflow list, and the window reload comes last.
    Open(fileName);
    LoadRowCache(m_firstCachedRow);
    RebuildCellGrid();
    ReloadWindowAroundView();
    g_WorldSeams.loadingStep("try 1");
}

// Writes to fixed file names, not to the name the constructor was given, and creates an empty list
// of free external records beside the map.
void CWorld::CreateEmptyMap()
{
    WriteEmptyWorldFile(kNewWorldFile);
    if (!WriteExternalFreeList(kNewExternalFreeFile, {}))
        FatalError("Error creating %s", kNewExternalFreeFile);
    Warning("Map created. (%d Objects)", 0);
}

bool CWorld::EditorMode() const
{
    return g_EditorFlag != 0;
}

void CWorld::RefreshInstances()
{
    g_WorldSeams.refreshInstances();
}

// ---- Reading and writing tiles -------------------------------------------------------------

bool CWorld::RowCached(int32_t row) const
{
    // The upper bound is exclusive. The flag is tested as well, since the first row number
    // outlives a dropped cache.
    return m_cacheLoaded && row >= m_firstCachedRow && row < m_firstCachedRow + m_cachedRows;
}

int64_t CWorld::TileFileOffset(int32_t column, int32_t row) const
{
    // Row start, plus the row's column table, plus the tile's offset behind that table. Callers
    // check the coordinates beforehand.
    const size_t index = size_t(row) * kWorldColumns + size_t(column);
    return int64_t(RowOffset(row)) + kRowTableSize + m_layout.tileOffsets[index];
}

uint8_t* CWorld::CachedTileBytes(int32_t column, int32_t row)
{
    // The cache is one unbroken copy of the file from its first row on, so a file offset minus
    // that row's offset is the position in the cache. Valid only when RowCached holds for the row.
    return m_rowCache.data() + (TileFileOffset(column, row) - RowOffset(m_firstCachedRow));
}

// Returns 0 and an empty tile for coordinates outside the world or when no file is open, so
// callers may pass any position. SetTileImage relies on that 0.
int32_t CWorld::ReadTile(int32_t column, int32_t row, TileRecord* tile)
{
    if (!m_file || !InWorldTile(column, row)) {
        *tile = NoTile();
        return 0;
    }
    if (RowCached(row))
        return ReadTileRecordBytes(CachedTileBytes(column, row), tile);
    uint8_t bytes[kTileSlotSize];
    // The count from the layout gives the exact record length, so one read is enough and the
    // header need not be looked at first.
    const int32_t count = m_layout.tileCounts[size_t(row) * kWorldColumns + size_t(column)];
    const int32_t size = kTileHeaderSize + kTileEntrySize * count;
    if (std::fseek(m_file.get(), long(TileFileOffset(column, row)), SEEK_SET) != 0 ||
        std::fread(bytes, size_t(size), 1, m_file.get()) != 1)
        FatalError("Can't read %s", m_fileName.c_str());
    return ReadTileRecordBytes(bytes, tile);
}

// The narrowing to long loses nothing, because ReadWorldLayout refuses files larger than
// INT32_MAX.
void CWorld::WriteAt(int64_t offset, const uint8_t* bytes, size_t size)
{
    // Others copy the file by name: every write reaches it at once.
    if (std::fseek(m_file.get(), long(offset), SEEK_SET) != 0 || std::fwrite(bytes, size, 1, m_file.get()) != 1 ||
        std::fflush(m_file.get()) != 0)
        FatalError("Can't write %s", m_fileName.c_str());
}

void CWorld::WriteTile(int32_t column, int32_t row, const TileRecord& tile)
{
    if (!m_file || !InWorldTile(column, row))
        return;
    // Records are packed within a row. One more entry would run into the next tile, and one fewer
    // would contradict the counts taken at opening. Callers with a different number of objects go
    // through PutTileRecord.
    if (tile.count != m_layout.tileCounts[size_t(row) * kWorldColumns + size_t(column)])
        FatalError("Tile %d,%d of %s cannot change its size", column, row, m_fileName.c_str());
    uint8_t bytes[kTileSlotSize];
    const int32_t size = WriteTileRecordBytes(tile, bytes);
    WriteAt(TileFileOffset(column, row), bytes, size_t(size));
    // Every cached row stays as the file has it.
    if (RowCached(row))
        std::memcpy(CachedTileBytes(column, row), bytes, size_t(size));
    if (EditorMode())
        RefreshWindowTile(column, row, tile);
}

// Turns a world tile into an index into the window, or -1 if it is not in the view. If the view
// starts at tile 100,50, sits at 10,5 in a window 60 wide, tile 103,52 gives (5 + 2) * 60 + 10 + 3
// = 433. Window tiles around the view also give -1.
int32_t CWorld::ViewSlotOfTile(int32_t column, int32_t row) const
{
    if (!m_populated)
        return -1;
    const int32_t c = column - m_viewOriginX / kTileUnits;
    const int32_t r = row - m_viewOriginY / kTileUnits;
    if (c < 0 || r < 0 || c >= m_viewWidth || r >= m_viewHeight || m_viewTileX + c >= m_windowWidth ||
        m_viewTileY + r >= m_windowHeight)
        return -1;
    return (m_viewTileY + r) * m_windowWidth + m_viewTileX + c;
}

// In a populated window the slot holds what RequestImage returned, not the image number from the
// file. The old request must be released before the slot is overwritten, or nothing would remember
// it.
void CWorld::ReplaceWindowImage(int16_t* slot, int32_t image)
{
    CImageManager* images = m_managers.images;
    if (*slot != -1 && images)
        images->ReleaseImage(*slot, kTileImageList);
    *slot = image == -1 || !images ? int16_t(-1) : int16_t(images->RequestImage(image, kTileImageList));
}

// Copies field by field because floor and cover need image requests. The window tile's count and
// entries are left as they were.
void CWorld::RefreshWindowTile(int32_t column, int32_t row, const TileRecord& tile)
{
    const int32_t slot = ViewSlotOfTile(column, row);
    if (slot < 0)
        return;
    TileRecord& shown = WindowTile(slot);
    ReplaceWindowImage(&shown.floor, tile.floor);
    ReplaceWindowImage(&shown.cover, tile.cover);
    shown.blocking = tile.blocking;
    shown.flags = tile.flags;
    shown.word4 = tile.word4;
    shown.word5 = tile.word5;
    shown.word6 = tile.word6;
    shown.word7 = tile.word7;
}

// Fits a tile with any number of objects into the slots the file has. With 2 slots and 5 entries,
// entries 0 and 1 go to the file and the live ones among 2 to 4 to the overflow list. With 5 slots
// and 2 entries, slots 2 to 4 are written as deleted.
void CWorld::PutTileRecord(int32_t column, int32_t row, const TileRecord& tile)
{
    if (!m_file || !InWorldTile(column, row))
        return;
    TileRecord current;
    ReadTile(column, row, &current);
    // Must precede the additions below, which use the same tile index and would otherwise be freed
    // at once.
    FreeOverflowObjectsOfTile(column * kTileUnits, row * kTileUnits);
    TileRecord written = tile;
    written.count = std::min<uint8_t>(written.count, kMaxTileObjects);
    for (int32_t i = current.count; i < written.count; ++i)
        if (!EntryDeleted(written.entries[i].b))
            AddOverflowEntry(column * kTileUnits, row * kTileUnits, written.entries[i].a, written.entries[i].b);
    // The deleted mark sits in the top byte of b; readers skip such a slot without looking at its
    // external index.
    for (int32_t i = written.count; i < current.count; ++i)
        written.entries[i] = {0, uint32_t(kEntryDeleted) << 24};
    written.count = current.count;
    WriteTile(column, row, written);
}

// Empties the tile but keeps its record length by marking every entry deleted. Unlike
// PutTileRecord it leaves the external records of the overflow objects alone and only frees their
// list slots.
void CWorld::ClearTileRecord(int32_t column, int32_t row)
{
    if (!m_file || !InWorldTile(column, row))
        return;
    TileRecord tile;
    ReadTile(column, row, &tile);
    for (int32_t i = 0; i < tile.count; ++i)
        tile.entries[i].b |= uint32_t(kEntryDeleted) << 24;
    tile.floor = -1;
    tile.cover = -1;
    const bool editor = EditorMode();
    uint8_t bytes[kTileSlotSize];
    const int32_t size = WriteTileRecordBytes(tile, bytes);
    WriteAt(TileFileOffset(column, row), bytes, size_t(size));
    if (RowCached(row))
        std::memcpy(CachedTileBytes(column, row), bytes, size_t(size));
    // Only the editor sees the change in the window at once. There the extra words are reset too,
    // while the file keeps their old values.
    const int32_t slot = editor ? ViewSlotOfTile(column, row) : -1;
    if (slot >= 0) {
        TileRecord& shown = WindowTile(slot);
        ReplaceWindowImage(&shown.floor, -1);
        ReplaceWindowImage(&shown.cover, -1);
        shown.word4 = -1;
        shown.word5 = -1;
        shown.word6 = -1;
        shown.word7 = 0;
    }
    const int32_t index = row * kWorldColumns + column;
    for (TOverflowObject& object : m_overflow)
        if (object.tile == index)
            object.tile = -1;
}

// Fills the buffer row by row, x1 - x0 tiles per row, and accepts rectangles that reach beyond the
// world. For x0 = -2 and x1 = 5, the first two tiles of each row are empty ones and columns 0 to 4
// come from the file.
void CWorld::ReadTileBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TileRecord* buffer)
{
    const int32_t width = x1 - x0;
    // The columns inside the world; a row outside the cache is read from
    // the file in one piece.
    const int32_t first = std::max(x0, 0);
    const int32_t last = std::min(x1, kWorldColumns);
    for (int32_t row = y0; row < y1; ++row) {
        TileRecord* out = buffer + size_t(row - y0) * size_t(std::max(width, 0));
        // The tile-by-tile path covers cached rows, where no disk access is needed, and rows or
        // column ranges wholly outside the world, for which the span below would be meaningless.
        if (!m_file || row < 0 || row >= kWorldRows || RowCached(row) || first >= last) {
            for (int32_t column = x0; column < x1; ++column)
                ReadTile(column, row, &out[column - x0]);
            continue;
        }
        for (int32_t column = x0; column < first; ++column)
            out[column - x0] = NoTile();
        for (int32_t column = last; column < x1; ++column)
            out[column - x0] = NoTile();
        // Finds the smallest byte range that covers the wanted tiles, so that the row costs one
        // seek and one read.
        int64_t from = TileFileOffset(first, row);
        int64_t to = from;
        for (int32_t column = first; column < last; ++column) {
            const int64_t at = TileFileOffset(column, row);
            const int32_t count = m_layout.tileCounts[size_t(row) * kWorldColumns + size_t(column)];
            from = std::min(from, at);
            to = std::max(to, at + kTileHeaderSize + int64_t(kTileEntrySize) * count);
        }
        m_blockBytes.resize(size_t(to - from));
        if (std::fseek(m_file.get(), long(from), SEEK_SET) != 0 ||
            std::fread(m_blockBytes.data(), m_blockBytes.size(), 1, m_file.get()) != 1)
            FatalError("Can't read %s", m_fileName.c_str());
        for (int32_t column = first; column < last; ++column)
            ReadTileRecordBytes(m_blockBytes.data() + (TileFileOffset(column, row) - from), &out[column - x0]);
    }
}

void CWorld::CacheRowsFrom(int32_t first)
{
    LoadRowCache(first);
}

// Expects the buffer layout of ReadTileBlock. A floor of -1 keeps the floor that is there, but a
// cover of -1 is written and removes the old cover.
void CWorld::WriteTileBlockFloors(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileRecord* buffer)
{
    for (int32_t row = y0; row < y1; ++row) {
        for (int32_t column = x0; column < x1; ++column) {
            const TileRecord& tile = buffer[(row - y0) * (x1 - x0) + (column - x0)];
            if (tile.floor != -1)
                SetFloorTile(column, row, tile.floor);
            SetCoverTile(column, row, tile.cover);
        }
    }
}

// Changes one image word, chosen by the member pointer, in the file and then in the view. The
// window slot is updated here because WriteTile does so only in the editor.
void CWorld::SetTileImage(int32_t column, int32_t row, int32_t image, int16_t TileRecord::*word)
{
    TileRecord tile;
    if (ReadTile(column, row, &tile) == 0)
        return;
    tile.*word = int16_t(image);
    WriteTile(column, row, tile);
    const int32_t slot = ViewSlotOfTile(column, row);
    if (slot >= 0)
        ReplaceWindowImage(&(WindowTile(slot).*word), image);
}

void CWorld::SetFloorTile(int32_t column, int32_t row, int32_t image)
{
    SetTileImage(column, row, image, &TileRecord::floor);
}

void CWorld::SetCoverTile(int32_t column, int32_t row, int32_t image)
{
    SetTileImage(column, row, image, &TileRecord::cover);
}

// ---- Row cache and window --------------------------------------------------------------------

void CWorld::LoadRowCache(int32_t first)
{
    if (!m_file)
        return;
    // Near the bottom the band is moved up so that it always holds the full number of rows.
    first = std::clamp(first, 0, kWorldRows - m_cachedRows);
    const int32_t end = first + m_cachedRows;
    const int64_t base = RowOffset(first);
    std::vector<uint8_t> cache(size_t(int64_t(m_layout.rowOffsets[size_t(end)]) - base));
    auto readRows = [&](int32_t from, int32_t to) {
        if (from >= to)
            return;
        const int64_t at = RowOffset(from);
        const size_t size = size_t(int64_t(m_layout.rowOffsets[size_t(to)]) - at);
        if (std::fseek(m_file.get(), long(at), SEEK_SET) != 0 ||
            std::fread(cache.data() + (at - base), size, 1, m_file.get()) != 1)
            FatalError("Can't read %s", m_fileName.c_str());
        m_cacheRowsRead += to - from;
    };
    // The rows the cache holds already are kept; only the others are read.
    const int32_t oldFirst = m_firstCachedRow;
    // With 104 cached rows, a move from first row 100 to 150 keeps rows 150 to 203 and reads 204
    // to 253. Without a loaded cache both bounds equal the end, so the range is empty and
    // everything is read.
    const int32_t keepFrom = m_cacheLoaded ? std::max(first, oldFirst) : end;
    const int32_t keepTo = m_cacheLoaded ? std::min(end, oldFirst + m_cachedRows) : end;
    if (keepFrom < keepTo) {
        const int64_t from = RowOffset(keepFrom);
        const int64_t to = m_layout.rowOffsets[size_t(keepTo)];
        std::memcpy(cache.data() + (from - base), m_rowCache.data() + (from - RowOffset(oldFirst)), size_t(to - from));
        readRows(first, keepFrom);
        readRows(keepTo, end);
    } else {
        readRows(first, end);
    }
    // The new bytes and the first row must change together, because cache positions are computed
    // from that row's offset.
    m_rowCache.swap(cache);
    m_firstCachedRow = first;
    m_cacheLoaded = true;
}

void CWorld::ReloadRowCache()
{
    // Clearing the flag stops LoadRowCache from keeping the rows in memory, so they all come from
    // the file again.
    m_cacheLoaded = false;
    LoadRowCache(m_firstCachedRow);
}

// Loads the clamped rectangle as the new window. An empty rectangle, or no file, leaves the old
// window untouched. Floor and cover hold the file's image numbers at this point, and m_populated
// is not set here.
void CWorld::LoadWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    x0 = std::clamp(x0, 0, kWorldColumns);
    x1 = std::clamp(x1, 0, kWorldColumns);
    y0 = std::clamp(y0, 0, kWorldRows);
    y1 = std::clamp(y1, 0, kWorldRows);
    if (!m_file || x0 >= x1 || y0 >= y1)
        return;
    // Has to happen before the tiles are overwritten, since their slots may hold requested images.
    if (m_populated)
        ReleaseWindow();
    if (!m_cacheLoaded || y0 < m_firstCachedRow || y1 > m_firstCachedRow + m_cachedRows) {
        // Starts the band half its length above the window. With 104 rows and y0 = 300 that is row
        // 248; with y0 = 1000 the band would pass the end, so it starts at 1024 - 104 = 920.
        int32_t first = std::max(y0 - m_cachedRows / 2, 0);
        if (first + m_cachedRows + 1 >= kWorldRows)
            first = kWorldRows - m_cachedRows;
        LoadRowCache(first);
    }
    const int32_t width = x1 - x0;
    const int32_t height = y1 - y0;
    // The buffer only grows. A smaller window reuses it with its own width as the row stride, and
    // the tiles behind it are left over from before.
    if (m_allocatedWidth * m_allocatedHeight < width * height) {
        m_window.assign(size_t(width * height), NoTile());
        m_allocatedWidth = width;
        m_allocatedHeight = height;
    }
    m_windowWidth = width;
    m_windowHeight = height;
    m_windowX = x0;
    m_windowY = y0;
    for (int32_t row = y0; row < y1; ++row)
        for (int32_t column = x0; column < x1; ++column)
            ReadTile(column, row, &m_window[size_t((row - y0) * width + (column - x0))]);
}

// ---- Cells ------------------------------------------------------------------------------------

int32_t CWorld::ExternalMask(int32_t index, const std::vector<int32_t>& masks)
{
    // The masks read in bulk answer first. An index beyond them is looked up singly in the object
    // store, and without a store the mask is 0.
    if (index >= 0 && size_t(index) < masks.size())
        return masks[size_t(index)];
    return m_managers.objects ? m_managers.objects->GetExternalMask(index) : 0;
}

void CWorld::StampEntry(int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t mask)
{
    // Entries store their position relative to the tile's corner, hence the sum. The cell manager
    // must exist, which the callers check before stamping.
    m_managers.cells->StampObject(x + EntryX(a), y + EntryY(a), EntryHeight(b), EntryParent(b), mask);
}

void CWorld::StampTile(int32_t column, int32_t row, const TileRecord& tile, const std::vector<int32_t>& masks)
{
    const int32_t x = column * kTileUnits;
    const int32_t y = row * kTileUnits;
    // Stamping only adds to a cell, so old flags have to be cleared before a tile is stamped
    // again.
    if (tile.blocking != 0)
        m_managers.cells->Cell(CellIndexAt(x, y)).flags |= kCellBlocked;
    // Deleted slots stand for nothing: their external record is free or
    // belongs to another object by now.
    for (int32_t i = 0; i < tile.count; ++i)
        if (!EntryDeleted(tile.entries[i].b))
            StampEntry(x, y, tile.entries[i].a, tile.entries[i].b,
                       ExternalMask(EntryExternal(tile.entries[i].a), masks));
}

void CWorld::StampOverflow(int32_t column0, int32_t row0, int32_t column1, int32_t row1,
                           const std::vector<int32_t>& masks)
{
    // A negative tile marks a free list slot. The others hold row * kWorldColumns + column, which
    // the remainder and the quotient take apart again.
    for (const TOverflowObject& object : m_overflow) {
        if (object.tile < 0)
            continue;
        const int32_t column = object.tile % kWorldColumns;
        const int32_t row = object.tile / kWorldColumns;
        if (column < column0 || column >= column1 || row < row0 || row >= row1)
            continue;
        StampEntry(column * kTileUnits, row * kTileUnits, object.a, object.b,
                   ExternalMask(EntryExternal(object.a), masks));
    }
}

// Builds the grid anew: heights first, then tiles, overflow objects and the blocked edge, with
// WriteBorder last. Rows are read straight from the file, so the row cache is neither needed nor
// moved.
void CWorld::RebuildCellGrid()
{
    CCellManager* cells = m_managers.cells;
    if (!cells)
        return;
    cells->Clear();
    cells->Load(m_heightFile.c_str());
    cells->ClearStrayWalkOnFlags();
    // Reads the masks in one go, which spares a store lookup for each object in the world.
    const std::vector<int32_t> masks =
        m_managers.objects ? m_managers.objects->ReadExternalMasks() : std::vector<int32_t>();
    if (m_file) {
        // Row 1023 lies in the grid's border.
        std::vector<uint8_t> bytes;
        for (int32_t row = 0; row < kWorldRows - 1; ++row) {
            const int32_t start = RowOffset(row);
            bytes.resize(size_t(RowOffset(row + 1) - start));
            if (std::fseek(m_file.get(), start, SEEK_SET) != 0 ||
                std::fread(bytes.data(), bytes.size(), 1, m_file.get()) != 1)
                FatalError("Can't read %s", m_fileName.c_str());
            TileRecord tile;
            for (int32_t column = 0; column < kWorldColumns; ++column) {
                ReadTileRecordBytes(&bytes[size_t(kRowTableSize + m_layout.tileOffsets[size_t(row) * kWorldColumns +
                                                                                        size_t(column)])],
                                    &tile);
                StampTile(column, row, tile, masks);
            }
        }
    }
    StampOverflow(0, 0, kWorldColumns, kWorldRows, masks);
    // The edge cells are blocked by adding the flag, so whatever the objects stamped there stays.
    for (int32_t x = 0; x < kWorldWidth; x += kTileUnits) {
        cells->Cell(CellIndexAt(x, 0)).flags |= kCellBlocked;
        cells->Cell(CellIndexAt(x, kWorldHeight - kTileUnits)).flags |= kCellBlocked;
    }
    for (int32_t y = 0; y < kCoveredHalfY; y += kTileUnits) {
        cells->Cell(CellIndexAt(0, y)).flags |= kCellBlocked;
        cells->Cell(CellIndexAt(kWorldWidth - kTileUnits, y)).flags |= kCellBlocked;
    }
    cells->WriteBorder();
}

// Position and size are in tiles, not world units. The far edge is taken from the unclamped start,
// so x0 = -3 with a width of 10 covers columns 0 to 6.
void CWorld::ClearCellsInRect(int32_t x0, int32_t y0, int32_t width, int32_t height)
{
    CCellManager* cells = m_managers.cells;
    if (!cells)
        return;
    const int32_t column0 = std::max(x0, 0);
    const int32_t row0 = std::max(y0, 0);
    const int32_t column1 = std::min(x0 + width, kWorldColumns);
    const int32_t row1 = std::min(y0 + height, kWorldRows - 1);
    // The whole rectangle is cleared before anything is stamped. In a single pass, clearing a
    // later cell would wipe what an earlier tile had stamped into it.
    for (int32_t row = row0; row < row1; ++row)
        for (int32_t column = column0; column < column1; ++column)
            cells->Cell(CellIndexAt(column * kTileUnits, row * kTileUnits)).flags = 0;
    const std::vector<int32_t> masks =
        m_managers.objects ? m_managers.objects->ReadExternalMasks() : std::vector<int32_t>();
    TileRecord tile;
    for (int32_t row = row0; row < row1; ++row) {
        for (int32_t column = column0; column < column1; ++column) {
            ReadTile(column, row, &tile);
            StampTile(column, row, tile, masks);
        }
    }
    StampOverflow(column0, row0, column1, row1, masks);
}

// Writes the world position, height and parent of each live tile object into its external record.
// The record is read first so that its semantics are stored back unchanged. Objects in the
// overflow list are not visited.
void CWorld::StoreAllObjectPositions()
{
    CObjectStore* objects = m_managers.objects;
    if (!objects)
        return;
    TileRecord tile;
    for (int32_t row = 0; row < kWorldRows - 1; ++row) {
        for (int32_t column = 0; column < kWorldColumns; ++column) {
            ReadTile(column, row, &tile);
            for (int32_t i = 0; i < tile.count; ++i) {
                const TileObjectEntry& entry = tile.entries[i];
                if (EntryDeleted(entry.b))
                    continue;
                ExternalObjectInfo record;
                objects->ReadExternalRecord(EntryExternal(entry.a), &record);
                objects->StoreExternalInfo(EntryExternal(entry.a), record.semantics,
                                           column * kTileUnits + EntryX(entry.a), row * kTileUnits + EntryY(entry.a),
                                           EntryHeight(entry.b), EntryParent(entry.b));
            }
        }
    }
}

// ---- Transfer records ----------------------------------------------------------------------

void CWorld::WriteMapTileToDiskFile(FILE* stream, int32_t column, int32_t row, int32_t x0, int32_t y0)
{
    TileRecord tile;
    ReadTile(column, row, &tile);
    // Collects the live entries and the tile's overflow objects into one gapless record, so the
    // receiver need not know which list an object came from. Together they must fit into
    // kMaxTileObjects.
    TileRecord out = tile;
    out.count = 0;
    std::memset(out.entries, 0, sizeof out.entries);
    auto add = [&](uint32_t a, uint32_t b) {
        if (out.count >= kMaxTileObjects)
            FatalError("Error in compression in WriteMapTileToDiskFile");
        out.entries[out.count++] = {a, b};
    };
    for (int32_t i = 0; i < tile.count; ++i)
        if (!EntryDeleted(tile.entries[i].b))
            add(tile.entries[i].a, tile.entries[i].b);
    const int32_t index = row * kWorldColumns + column;
    for (const TOverflowObject& object : m_overflow)
        if (object.tile == index)
            add(object.a, object.b);

    // The tile part has a fixed size whatever the count, and only the semantics behind it vary in
    // number. Unused bytes are zero.
    std::vector<uint8_t> bytes(size_t(kTransferHeaderSize + kTileSlotSize + kSemanticsRecordSize * out.count), 0);
    // Relative coordinates let a block be put down elsewhere: column 103 written with x0 = 100 is
    // stored as 3 and lands on column 43 when read with x0 = 40.
    PutLE32(&bytes[0], column - x0);
    PutLE32(&bytes[4], row - y0);
    WriteTileRecordBytes(out, &bytes[kTransferHeaderSize]);
    for (int32_t i = 0; i < out.count; ++i) {
        ExternalObjectInfo record = FreeExternalRecord();
        if (m_managers.objects)
            m_managers.objects->ReadExternalRecord(EntryExternal(out.entries[i].a), &record);
        WriteSemanticsRecord(record.semantics,
                             &bytes[size_t(kTransferHeaderSize + kTileSlotSize + kSemanticsRecordSize * i)]);
    }
    if (std::fwrite(bytes.data(), bytes.size(), 1, stream) != 1)
        FatalError("Can't write the tile transfer record of %d,%d", column, row);
}

// Reads one record and places it in the world. False means the stream ended, the record was cut,
// its count was too high or its tile lies outside the world; nothing has been changed or allocated
// in these cases.
bool CWorld::ReadMapTileFromDiskFile(FILE* stream, int32_t x0, int32_t y0)
{
    uint8_t header[kTransferHeaderSize + kTileSlotSize];
    if (std::fread(header, sizeof header, 1, stream) != 1)
        return false;
    const int32_t column = x0 + GetLE32(header);
    const int32_t row = y0 + GetLE32(header + 4);
    const int32_t count = header[kTransferHeaderSize + 6];
    if (count > kMaxTileObjects)
        return false;
    // The semantics are read before the position is checked, so a record outside the world is
    // still consumed whole and the stream stands at the next one.
    std::vector<uint8_t> semantics(size_t(kSemanticsRecordSize * count));
    if (count > 0 && std::fread(semantics.data(), semantics.size(), 1, stream) != 1)
        return false;
    if (!InWorldTile(column, row))
        return false;
    TileRecord tile;
    ReadTileRecordBytes(header + kTransferHeaderSize, &tile);
    for (int32_t i = 0; i < tile.count; ++i) {
        TileObjectEntry& entry = tile.entries[i];
        if (EntryDeleted(entry.b) || !m_managers.objects)
            continue;
        // The stored external index belongs to the world the record was written from, so each live
        // object gets a new record here. Deleted entries get none.
        const int32_t index = m_managers.objects->AllocExternalInfo();
        m_managers.objects->StoreExternalInfo(index, ReadSemanticsRecord(&semantics[size_t(kSemanticsRecordSize * i)]),
                                              column * kTileUnits + EntryX(entry.a), row * kTileUnits + EntryY(entry.a),
                                              EntryHeight(entry.b), EntryParent(entry.b));
        // The low 12 bits of a are kept and the index fills the bits above: with index 5,
        // 0x00123ABC becomes 0x00005ABC.
        entry.a = (entry.a & 0xFFF) | uint32_t(index) << 12;
    }
    PutTileRecord(column, row, tile);
    return true;
}

// ---- Overflow list ---------------------------------------------------------------------------

int32_t CWorld::AddOverflowEntry(int32_t x, int32_t y, uint32_t a, uint32_t b)
{
    // Reuses the first free slot before growing the list. Slots are never erased one by one,
    // because instances remember their position and later entries would shift.
    const TOverflowObject object{TileIndexAt(x, y), a, b};
    for (size_t n = 0; n < m_overflow.size(); ++n) {
        if (m_overflow[n].tile == -1) {
            m_overflow[n] = object;
            return int32_t(n);
        }
    }
    m_overflow.push_back(object);
    return int32_t(m_overflow.size()) - 1;
}

int32_t CWorld::AddOverflowObject(int32_t originX, int32_t originY, CObjectInstance* instance)
{
    uint32_t a = 0;
    uint32_t b = 0;
    EncodeTileObject(originX, originY, instance, &a, &b, false);
    const int32_t n = AddOverflowEntry(originX + instance->x, originY + instance->y, a, b);
    // The instance keeps its list position in encoded form, so it must be set after the entry has
    // found its slot.
    instance->tileSlot = OverflowSlot(n);
    return n;
}

// The source is given in world units, the target in tiles. Only the tile index changes, so an
// object keeps its place within the tile, and its external record is not updated. A target outside
// the world changes nothing.
void CWorld::MoveOverflowObjects(int32_t x, int32_t y, int32_t column2, int32_t row2)
{
    const int32_t index = TileIndexAt(x, y);
    if (!InWorldTile(column2, row2))
        return;
    for (TOverflowObject& object : m_overflow)
        if (object.tile == index)
            object.tile = row2 * kWorldColumns + column2;
}

// Frees the list slots but not the external records, which distinguishes it from
// FreeOverflowObjectsOfTile.
void CWorld::DropOverflowObjectsOfTile(int32_t x, int32_t y)
{
    const int32_t index = TileIndexAt(x, y);
    for (TOverflowObject& object : m_overflow)
        if (object.tile == index)
            object.tile = -1;
}

void CWorld::FreeOverflowObjectsOfTile(int32_t x, int32_t y)
{
    const int32_t index = TileIndexAt(x, y);
    for (TOverflowObject& object : m_overflow) {
        if (object.tile != index)
            continue;
        // The external record is given back as well, so nothing may refer to its index afterwards.
        if (m_managers.objects)
            m_managers.objects->FreeExternalInfo(EntryExternal(object.a));
        object.tile = -1;
    }
}

// Stores a count and then the tile, a and b of each slot. Free slots are written too, so positions
// in the list stay the same after reading.
void CWorld::WriteModifyBlock(const char* fileName) const
{
    FILE* file = GameFopen(fileName, "wb");
    if (!file)
        FatalError("Can't open modify.000");
    std::vector<uint8_t> bytes(4 + size_t(kOverflowRecordSize) * m_overflow.size());
    PutLE32(bytes.data(), int32_t(m_overflow.size()));
    for (size_t n = 0; n < m_overflow.size(); ++n) {
        uint8_t* record = &bytes[4 + n * kOverflowRecordSize];
        PutLE32(record, m_overflow[n].tile);
        PutLE32(record + 4, int32_t(m_overflow[n].a));
        PutLE32(record + 8, int32_t(m_overflow[n].b));
    }
    const bool written = std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    // Closing comes first in the test, so it happens even after a failed write. Its result counts
    // because buffered bytes may only fail to reach the disk at that moment.
    if (std::fclose(file) != 0 || !written)
        FatalError("Can't write %s", fileName);
}

// Replaces the list. A missing file is no error and leaves it empty, as does a count of zero or
// less.
void CWorld::ReadModifyBlock(const char* fileName)
{
    m_overflow.clear();
    FILE* file = GameFopen(fileName, "rb");
    if (!file)
        return;
    int32_t count = 0;
    uint8_t record[kOverflowRecordSize];
    // A cut file keeps the triples that are whole.
    if (ReadLE32(file, count))
        for (int32_t n = 0; n < count && std::fread(record, sizeof record, 1, file) == 1; ++n) {
            // The bound matters because StampOverflow splits this value into a column and a row
            // without checking them against the world. The slot is kept as a free one rather than
            // skipped, so the following positions do not move.
            int32_t tile = GetLE32(record);
            // A triple outside the world is taken as free.
            if (tile < -1 || tile >= kWorldColumns * kWorldRows)
                tile = -1;
            m_overflow.push_back({tile, uint32_t(GetLE32(record + 4)), uint32_t(GetLE32(record + 8))});
        }
    std::fclose(file);
}
