// Walks over the object entries of the world's tiles on disk (not the live
// instances of the loaded window), for the editor's bulk operations: moving
// objects of some types, deleting or re-heighting the objects inside a
// polygon, collecting them, and listing doors, chests, keys and levers.
// One scan is made on the stack per use; it works on g_World and
// g_ObjectManager.
#pragma once

#include <cstdint>
#include <vector>

class CEditorPolygon;

// Four values whose meaning is the filling operation's:
// FindInPolygon: footprint x, footprint y, height, object type;
// the collectors: world x, world y, slot (overflow: index | bit 31), number.
struct ScanEntry {
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
};

// One record of a shift list: every object of `type` moves by (dx, dy).
struct ScanShift {
    int32_t type;
    int32_t dx;
    int32_t dy;
};

// Door numbers carry this bit in the doors-and-chests list.
constexpr int32_t kScanDoorMark = int32_t(0x80000000u);

class CWorldObjectScan {
public:
    // Called for every live entry; world (column × 64 + x, row × 64 + y).
    using TCollector = void (*)(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot, uint32_t a,
                                uint32_t b);

    CWorldObjectScan() = default;
    CWorldObjectScan(const CWorldObjectScan&) = delete;
    CWorldObjectScan& operator=(const CWorldObjectScan&) = delete;

    int32_t GetCount() const { return int32_t(m_entries.size()); }
    const ScanEntry* GetEntries() const { return m_entries.data(); }

    // Every object whose footprint (at its entry y, without the height)
    // touches the polygon, from the tiles of the polygon's box (ten more to
    // the left and above) and from the overflow list.
    void FindInPolygon(CEditorPolygon& polygon);
    // Appends (footprint x, footprint y, height, type) when the footprint of
    // the type's cube at (x, y) touches the polygon.
    bool AddIfInPolygon(const CEditorPolygon& polygon, int32_t x, int32_t y, int32_t height, int32_t type);

    // Empties the list and calls the collector for every live tile entry,
    // rows then columns, then for every used overflow triple.
    void ForEach(TCollector collector);
    static void CollectDoorsAndChests(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot, uint32_t a,
                                      uint32_t b);
    static void CollectKeys(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot, uint32_t a,
                            uint32_t b);
    static void CollectLevers(CWorldObjectScan* scan, int32_t column, int32_t row, int32_t slot, uint32_t a,
                              uint32_t b);

    // Moves every tile object whose type is in the list by its record's
    // offset, each exactly once (all are found before any is moved). An
    // object whose new place would leave the world stays. The number moved.
    int32_t ShiftObjectsByType(const ScanShift* shifts, int32_t count);

    // Over the whole map, footprints at the ground point (entry y + height).
    // Objects with a story-object id stay.
    int32_t DeleteInPolygon(CEditorPolygon& polygon);
    // Objects below the height of the cell under their footprint's right
    // corner are raised to it, standing on the same ground point.
    int32_t ElevateToCellHeight(CEditorPolygon& polygon);
    // Heights change by delta, kept within 0 .. 1023; the entry y moves
    // against the change so that the ground point stays.
    int32_t ChangeHeightInPolygon(CEditorPolygon& polygon, int32_t delta);

    void Append(const ScanEntry& entry) { m_entries.push_back(entry); }
    void Clear() { m_entries.clear(); }

private:
    // A live tile entry found by a walk.
    struct TFound {
        int32_t column;
        int32_t row;
        int32_t slot;
        int32_t extra;
    };
    template <typename Select>
    std::vector<TFound> CollectTileEntries(Select select);
    // The entries whose ground touches the polygon.
    std::vector<TFound> CollectTouching(const CEditorPolygon& polygon);
    // The found entry's words again; false when it is gone or deleted.
    static bool ReadFoundEntry(const TFound& item, uint32_t& a, uint32_t& b);

    std::vector<ScanEntry> m_entries;
};

// Whether the footprint of a cube (offset, length along x, width across)
// placed at (x, y) touches the polygon: its first corner inside, or one of
// its four edges crossing the outline.
struct TCubeRecord;
bool FootprintTouchesPolygon(const CEditorPolygon& polygon, const TCubeRecord& cube, int32_t x, int32_t y);

// Re-creates the tile object at (column, row, slot) at world (x, y) with
// the height, keeping its type and semantics; false when there is no entry.
bool RecreateWorldObject(int32_t column, int32_t row, int32_t slot, int32_t x, int32_t y, int32_t height);
