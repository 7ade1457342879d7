// The zoom map: a second map display beside the automap. Its zoom levels
// (a picture file and the looks of eight item kinds each), its location
// list with descriptions, pictures, scales and links, the sets of visited
// ids and their filters, the tiled picture renderer, and the shroud mask
// through which pictures are blitted.
//
// Picture file: int32 width, height, tile width, tile height, then the
// 64 x 64 tiles of 8192 bytes (5-6-5) in row order from offset 16.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TSprite;

enum : int32_t {
    kZoomItemLocation = 0,
    kZoomItemBuried = 1,
    kZoomItemCharacter = 2,
    kZoomItemCharacter0 = 3,
    kZoomItemCharacter1 = 4,
    kZoomItemCharacter2 = 5,
    kZoomItemNote = 6,
    kZoomItemWaypoint = 7,
    kZoomItemKinds = 8,
};

struct TZoomVisual {
    bool defined = false;
    int32_t isImage = 1;
    int32_t number = 0;
    int32_t list = 0;
    // From the picture managers; -1 none.
    int32_t handle = -1;
};

struct TZoomLevel {
    std::string fileName;
    TZoomVisual normal[kZoomItemKinds];
    TZoomVisual highlight[kZoomItemKinds];
    int32_t sensitivity = -1;
};

// A picture to draw: the sprite and its offsets.
struct TZoomPicture {
    const TSprite* sprite = nullptr;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

class CZoomInfo {
public:
    CZoomInfo() = default;
    ~CZoomInfo();
    CZoomInfo(const CZoomInfo&) = delete;
    CZoomInfo& operator=(const CZoomInfo&) = delete;

    // A missing file leaves no levels; a file without levels and every
    // syntax error end the program.
    void Parse(const char* file);
    void Clear();
    // Kind 2 with sub-kind 0 to 2 takes kinds 3 to 5; kind 8 and others
    // give no picture.
    TZoomPicture GetVisual(int32_t kind, int32_t subKind, bool highlight) const;
    // The visual record GetVisual reads (null for none).
    const TZoomVisual* VisualRecord(int32_t kind, int32_t subKind, bool highlight) const;
    const char* FileName() const;
    void Tick() { ++m_frame; }

    int32_t LevelCount() const { return int32_t(m_levels.size()); }
    const TZoomLevel& Level(int32_t n) const { return m_levels[size_t(n)]; }
    int32_t CurrentLevel() const { return m_current; }
    void SetCurrentLevel(int32_t level);

private:
    std::vector<TZoomLevel> m_levels;
    int32_t m_current = 0;
    int32_t m_frame = 0;
    bool m_requested = false;
};

struct TZoomLink {
    int32_t target = 0;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct TZoomLocation {
    // The block's id.
    std::string name;
    std::string description;
    int32_t imageList = -1;
    int32_t imageIndex = -1;
    int32_t x = -1;
    int32_t y = -1;
    float scale = 0.0f;
    int32_t level = 0;
    std::vector<TZoomLink> links;
};

class ZoomMapLocationList {
public:
    // A missing file leaves the list empty; syntax errors end the program.
    void Parse(const char* file);
    int32_t Count() const { return int32_t(m_locations.size()); }
    // Null outside the list.
    const TZoomLocation* Location(int32_t index) const;

private:
    std::vector<TZoomLocation> m_locations;
};

// Ids in ascending order in the first Count() slots; the capacity grows by
// 4 and free slots hold -1.
class CZoomMapIdSet {
public:
    bool Contains(int32_t id) const;
    void Insert(int32_t id);
    void Clear();
    // int32 count, int32 capacity, count x int32 ids; little-endian.
    bool Save(FILE* file) const;
    // False, the set untouched, for a short or damaged stream.
    bool Load(FILE* file);

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return int32_t(m_slots.size()); }
    int32_t Slot(int32_t n) const { return m_slots[size_t(n)]; }

private:
    int32_t m_count = 0;
    std::vector<int32_t> m_slots;
};

// (id, enabled) pairs in file order.
class CZoomMapIdFilter {
public:
    // The file's `id` n statements, each appended; a missing file adds
    // nothing. Syntax errors end the program.
    void Read(const char* file);
    void Add(int32_t id) { m_pairs.push_back({id, false}); }
    // Enables the pairs whose ids the set holds; their number.
    int32_t Apply(const CZoomMapIdSet& set);
    int32_t EnabledCount() const { return m_enabled; }
    // The pair of the n-th enabled one; -1 when none.
    int32_t NthEnabled(int32_t n) const;
    // -1 outside.
    int32_t IdOf(int32_t pair) const;
    int32_t PairCount() const { return int32_t(m_pairs.size()); }

private:
    struct Pair {
        int32_t id;
        bool enabled;
    };
    std::vector<Pair> m_pairs;
    int32_t m_enabled = 0;
};

constexpr int32_t kZoomTileSize = 64;
constexpr int32_t kZoomTileBytes = kZoomTileSize * kZoomTileSize * 2;
constexpr int32_t kZoomPictureHeader = 16;
// Pictures larger than this many pixels a side are refused.
constexpr int32_t kZoomMaxPictureSide = 65536;

// Writes a picture file of width x height pixels (row order); the tiles'
// parts outside the picture are 0. False when it cannot be written.
bool WriteZoomMapPicture(const char* file, const uint16_t* pixels, int32_t width, int32_t height);

class CZoomMapRenderer {
public:
    // `extent`: the world size that the picture's width and height span.
    CZoomMapRenderer(int32_t viewWidth, int32_t viewHeight, int32_t extent);
    ~CZoomMapRenderer();
    CZoomMapRenderer(const CZoomMapRenderer&) = delete;
    CZoomMapRenderer& operator=(const CZoomMapRenderer&) = delete;

    // The open name again does nothing. A missing file, or a header that is
    // not of 64 x 64 tiles or promises more than the file holds, leaves it
    // closed; false then.
    bool Open(const char* file);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // The view around world (x, y) into `buffer`, whose rows are view width
    // + extra pitch pixels; the point itself as a white 2 x 2 block.
    void Draw(int32_t worldX, int32_t worldY, uint16_t* buffer, int32_t extraPitch);
    // The world point at the view's centre after the clamping of Draw.
    void ClampedCentre(int32_t worldX, int32_t worldY, int32_t* outX, int32_t* outY) const;

    int32_t PictureWidth() const { return m_width; }
    int32_t PictureHeight() const { return m_height; }
    int32_t WindowColumns() const { return m_columns; }
    int32_t WindowRows() const { return m_rows; }
    // Tiles read from the file so far.
    int32_t TilesLoaded() const { return m_tilesLoaded; }

private:
    void Scroll(int32_t left, int32_t top);
    void LoadTile(int32_t slot, int32_t column, int32_t row);
    // The view's top left in picture pixels for world (x, y).
    void ViewOrigin(int32_t worldX, int32_t worldY, int32_t* left, int32_t* top) const;

    int32_t m_viewWidth;
    int32_t m_viewHeight;
    int32_t m_extent;
    FILE* m_file = nullptr;
    std::string m_name;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_across = 0;
    int32_t m_down = 0;
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    double m_sx = 0.0, m_sy = 0.0;
    double m_inverseX = 0.0, m_inverseY = 0.0;
    int32_t m_lastX = -10000;
    int32_t m_lastY = -10000;
    // The window's first tile column and row.
    int32_t m_windowColumn = 0;
    int32_t m_windowRow = 0;
    // Per window slot: the picture tile it holds (-1 none) and its pixels.
    std::vector<int32_t> m_slotTile;
    std::vector<uint16_t> m_tiles;
    int32_t m_tilesLoaded = 0;
};

// The run-length form of the non-zero cells of a grid rectangle, scaled:
// a sprite of spans without pixels.
std::vector<uint8_t> BuildRunLengthMask(const uint8_t* grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        int32_t rowLength, int32_t scaleX, int32_t scaleY);
// Copies the pixels of `picture` (mask-sized, `picturePitch` pixels a row)
// that the mask's spans cover to `dst` at (x, y), clipped to width x height.
void BlitSpriteWithMask16(uint16_t* dst, int32_t dstPitch, int32_t width, int32_t height, int32_t x, int32_t y,
                          const std::vector<uint8_t>& mask, const uint16_t* picture, int32_t picturePitch);

// The explored shroud cells as a mask, rebuilt when the scale changes and
// dropped 200 ticks after its last draw.
class CShroudMask {
public:
    // `grid`: 513 bytes a row, `rows` rows; it stays the caller's.
    CShroudMask(const uint8_t* grid, int32_t rows);

    void Draw(uint16_t* dst, int32_t dstPitch, int32_t width, int32_t height, int32_t x, int32_t y,
              const uint16_t* picture, int32_t picturePitch, int32_t scaleX, int32_t scaleY);
    void Tick();
    void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    bool HasMask() const { return !m_mask.empty(); }
    int32_t Countdown() const { return m_countdown; }

private:
    const uint8_t* m_grid;
    int32_t m_rows;
    int32_t m_x1 = 0, m_y1 = 0, m_x2 = 513, m_y2 = 513;
    std::vector<uint8_t> m_mask;
    int32_t m_scaleX = -1;
    int32_t m_scaleY = -1;
    int32_t m_countdown = 0;
};

// A requested animation played once between two times.
class CZoomMapAnimation {
public:
    CZoomMapAnimation(int32_t animation, int32_t list, uint32_t start, uint32_t end);
    ~CZoomMapAnimation();
    CZoomMapAnimation(const CZoomMapAnimation&) = delete;
    CZoomMapAnimation& operator=(const CZoomMapAnimation&) = delete;

    int32_t FrameAt(uint32_t time) const;
    // Centred on (x, y).
    void Draw(uint16_t* dst, int32_t width, int32_t height, int32_t extra, int32_t x, int32_t y,
              uint32_t time) const;

private:
    int32_t m_list;
    int32_t m_handle;
    uint32_t m_start;
    uint32_t m_end;
};

// A value moving towards a target.
struct CZoomMapSmoother {
    float position = 0.0f;
    float velocity = 0.0f;
    float target = 0.0f;

    void Step()
    {
        const float previous = position;
        position += velocity;
        velocity = (target - previous) * 0.6f;
    }
};
