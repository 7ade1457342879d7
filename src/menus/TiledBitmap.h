// The picture behind the automap and the minimap: one map area at one zoom
// level, stored as 64 x 64 tiles of 16-bit pixels, each LZO1X-compressed, in
// "dat\automap_<map>_<tag>.lzb" with its tile offsets in the matching
// ".lzi". Only a window of tiles around the view stays loaded; every loaded
// tile is darkened where the shroud still covers the world.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TSprite;

constexpr int32_t kAutomapTileSide = 64;
constexpr int32_t kAutomapTilePixels = kAutomapTileSide * kAutomapTileSide;
constexpr int32_t kAutomapTileBytes = kAutomapTilePixels * 2; // 8192
constexpr int32_t kAutomapHeaderBytes = 16;
// Every loaded pixel is ORed with this, so no pixel is 0 (transparent) and a
// shrouded pixel becomes exactly this value.
constexpr uint16_t kAutomapShrouded = 0x0821;
// Bit of a shroud cell that means covered.
constexpr uint8_t kAutomapCoveredBit = 8;
// Outside this a tile read from a file is refused as damaged.
constexpr int32_t kAutomapMaxSide = 1 << 16;
constexpr int32_t kAutomapMaxTileBytes = 1 << 20;

// The level tag of a zoom level: 1 reads 1024, 2 reads 2048, others 4096.
int32_t AutomapLevelTag(int32_t level);
// "dat\automap_<map>_<tag>.lzb" or ".lzi"; a map outside 0..4 names map 0.
std::string AutomapFileName(int32_t map, int32_t tag, const char* extension);

// Writes the pair of files for one map and tag from a whole bitmap of
// width x height pixels (multiples of 64), row by row; the scales are the
// tag and twice the tag. Under the folder `root` (empty: the working
// folder). False when a file cannot be written whole.
bool WriteAutomapTiles(const std::string& root, int32_t map, int32_t tag, const uint16_t* pixels, int32_t width,
                       int32_t height);

class CTiledBitmap {
public:
    CTiledBitmap() = default;
    ~CTiledBitmap();
    CTiledBitmap(const CTiledBitmap&) = delete;
    CTiledBitmap& operator=(const CTiledBitmap&) = delete;

    // False, everything closed, when a file is missing or damaged.
    bool Open(int32_t map, int32_t level, bool keepCopies);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Frees every tile and makes empty slots for the view; only while open.
    void SetView(int32_t width, int32_t height, int32_t marginColumns, int32_t marginRows);
    // (x, y): bitmap pixel of the view's top-left corner. True when tiles
    // were released or moved.
    bool Update(int32_t x, int32_t y);
    void RefreshShroud();

    int32_t ScaleX() const { return m_scaleX; }
    int32_t ScaleY() const { return m_scaleY; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    int32_t OriginColumn() const { return m_originColumn; }
    int32_t OriginRow() const { return m_originRow; }
    int32_t WindowColumns() const { return m_columns; }
    int32_t WindowRows() const { return m_rows; }
    // The loaded tile of an absolute tile position, null when it is not.
    const uint16_t* TileAt(int32_t column, int32_t row) const;
    // A sprite over that tile for drawing, null when it is not loaded.
    const TSprite* TileSprite(int32_t column, int32_t row) const;
    // Tiles read since the last open.
    int32_t LoadCount() const { return m_loadCount; }

private:
    struct TSlot {
        std::unique_ptr<uint16_t[]> tile;
        std::unique_ptr<uint16_t[]> pristine;
        TSprite* sprite = nullptr;
    };

    bool ReadIndex(const std::string& path);
    void FreeSlot(TSlot& slot);
    void FreeTiles();
    // The slot of an absolute tile, null outside the window.
    TSlot* SlotAt(int32_t column, int32_t row);
    const TSlot* SlotAt(int32_t column, int32_t row) const;
    bool LoadTile(TSlot& slot, int32_t column, int32_t row);
    void ApplyShroud(TSlot& slot, int32_t column, int32_t row);
    void MoveWindow(int32_t originColumn, int32_t originRow);
    bool InBitmap(int32_t column, int32_t row) const;

    FILE* m_file = nullptr;
    int32_t m_scaleX = 0;
    int32_t m_scaleY = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<int32_t> m_index;
    int32_t m_viewWidth = 0;
    int32_t m_viewHeight = 0;
    int32_t m_marginColumns = 0;
    int32_t m_marginRows = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    int32_t m_originColumn = 0;
    int32_t m_originRow = 0;
    std::vector<TSlot> m_slots;
    bool m_keepCopies = false;
    std::vector<uint8_t> m_readBuffer;
    int32_t m_loadCount = 0;
};
