// A set of named polygons of one type on the maps of the world, with the
// area index that finds the smallest region holding a point, the region
// being drawn by the editor and the story scripts' marks.
//
// File: "Keltaron RegionsV1.0" and its zero, int32 tag length, the type
// tag, int32 count, then per record int32 0, int32 0, int32 deleted, int32
// map and, for a present record, int32 N, the name with its zero and one
// spare byte (N + 1 bytes), int32 P and P points {double x, double y,
// int32 0, int32 0}, starting at the point appended last. Older files have
// no header and no map.
#pragma once

#include "core/Persist.h"
#include "graphics/FastPoly.h"
#include "graphics/ShroudMap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

enum : int32_t {
    kRegionStory = 0,
    kRegionMusic = 1,
    kRegionReverb = 2,
    kRegionTreasure = 3,
    kRegionMonster = 4,
    kRegionTeleport = 5,
    kRegionDungeon = 6,
    kRegionTraps = 7,
    kRegionTypeCount
};

// One region: its ring of points (the anchor is the last), name, deleted
// flag and map.
struct CRegion {
    std::vector<TRingPoint> points;
    std::string name;
    int32_t deleted = 0;
    int32_t map = -1;

    CRegion() = default;
    // Copies link their own ring.
    CRegion(const CRegion& other) : points(other.points), name(other.name), deleted(other.deleted), map(other.map)
    {
        LinkRing();
    }
    CRegion& operator=(const CRegion& other)
    {
        if (this != &other) {
            points = other.points;
            name = other.name;
            deleted = other.deleted;
            map = other.map;
            LinkRing();
        }
        return *this;
    }
    CRegion(CRegion&&) noexcept = default;
    CRegion& operator=(CRegion&&) noexcept = default;

    // The point appended last, or null without points.
    const TRingPoint* Anchor() const { return points.empty() ? nullptr : &points.back(); }
    // Links the points into a ring in their order.
    void LinkRing();
};

class CRegionSet {
public:
    explicit CRegionSet(int32_t type = kRegionStory);
    ~CRegionSet();
    CRegionSet(const CRegionSet&) = delete;
    CRegionSet& operator=(const CRegionSet&) = delete;

    // --- Queries ---
    int32_t FindRegionAt(int32_t x, int32_t y, int32_t map, int32_t first) const;
    int32_t FindPartAt(int32_t x, int32_t y, int32_t map, int32_t first) const;
    int32_t Contains(int32_t n, int32_t x, int32_t y, int32_t map) const;
    const CFastPoly* GetRegion(int32_t n) const;
    int32_t FindByName(const char* name) const;
    int32_t GetAreaKey(int32_t n) const;

    // --- Marks ---
    int32_t Mark(int32_t id);
    int32_t IsMarked(int32_t id) const;
    void Unmark(int32_t id);
    void SaveMarks();
    void LoadMarks();

    // --- Files ---
    void Load(const char* path);
    // Through a temporary file; false (a warning, the old file kept) when
    // it cannot be written.
    bool Save(const char* path);
    // A record, name or point cut short, or a point that is not a number,
    // is fatal ("Error reading regions"); a point outside the world is moved
    // to its edge with a warning naming `fileName` and the region.
    void Read(FILE* file, const char* fileName = nullptr);
    void Write(FILE* file) const;
    int32_t ExportSymbols(FILE* file) const;

    // --- Building ---
    void BeginRegion();
    int32_t AddPoint(int32_t x, int32_t y);
    int32_t FinishRegion();
    void DeleteRegion(int32_t n);
    void SetName(int32_t n, const char* name);
    int32_t ImportRegion(const CRegion& record);
    void RebuildIndex();
    // Appends a present region through the points (x, y pairs); its index.
    int32_t AddRegion(const double* points, int32_t count, int32_t second, int32_t third, int32_t map);

    // --- Outline edits (the editor's; vertex 0 is the anchor, vertex i lies
    // i steps after it). Each renews the region's point test at once; an
    // index out of range or a deleted region changes nothing (false).
    bool MoveRegion(int32_t n, int32_t dx, int32_t dy);
    // The new point follows vertex i; the anchor stays.
    bool InsertVertex(int32_t n, int32_t i, int32_t x, int32_t y);
    // Refused below three vertices; removing the anchor makes the point
    // after it the anchor.
    bool DeleteVertex(int32_t n, int32_t i);
    bool MoveVertex(int32_t n, int32_t i, int32_t dx, int32_t dy);
    // The region's points from vertex 0 on.
    bool VertexAt(int32_t n, int32_t i, double* x, double* y) const;
    int32_t VertexCount(int32_t n) const { return n >= 0 && n < Count() ? int32_t(At(n).points.size()) : 0; }

    // --- Drawing and tools ---
    void DrawPoints(int32_t viewX, int32_t viewY) const;
    void DrawDebug(int32_t viewX, int32_t viewY) const;
    void DrawRegionOutline(int32_t n, int32_t viewX, int32_t viewY, int32_t colour) const;
    // 1 with a point inside region n; 0 when none was found within a bounded
    // number of tries (x and y then hold the box's corner).
    int32_t RandomPointInside(int32_t n, int32_t& x, int32_t& y) const;
    int32_t WritePiece(const char* path);
    int32_t ReadPart(const char* path, int32_t x, int32_t y, int32_t pointsOnly, CRegion* points);
    void Tick() {}
    void Idle() {}

    int32_t Count() const { return int32_t(m_regions.size()); }
    int32_t Type() const { return m_type; }
    int32_t IsDrawing() const { return m_drawing; }
    int32_t DrawnCount() const { return int32_t(m_drawn.size() / 2); }
    const CRegion& At(int32_t n) const { return m_regions[size_t(n)]; }
    int32_t MarkCount() const { return int32_t(m_marks.size()); }
    int32_t MarkAt(int32_t i) const { return m_marks[size_t(i)]; }
    // The records as the shroud's dungeon mask reads them: the ring's
    // anchor, 0, the deleted flag and the map.
    const TDungeonRegion& Region(int32_t index) const { return m_records[size_t(index)]; }
    const TDungeonRegion* Records() const { return m_records.data(); }

private:
    struct TAreaEntry {
        int32_t key;
        int32_t region;
    };

    void Clear();
    void Install(int32_t slot, CRegion&& region);
    int32_t FreeSlot() const;
    bool Present(int32_t n) const { return n >= 0 && n < Count() && !m_regions[size_t(n)].deleted; }
    CRegion DrawnRing() const;
    void RefreshRecords();
    // Vertex i's place in the region's points.
    static size_t VertexSlot(const CRegion& region, int32_t i);
    // The region's point test and the sorted index after an outline edit.
    void RenewPolygon(int32_t n);

    std::vector<int32_t> m_drawn; // x, y pairs
    std::vector<CRegion> m_regions;
    std::vector<TAreaEntry> m_areaIndex;
    int32_t m_drawing = 0;
    int32_t m_type;
    std::vector<int32_t> m_marks;
    std::vector<std::unique_ptr<CFastPoly>> m_polygons;
    std::vector<TDungeonRegion> m_records;
};

// The loaded sets by type; the teleport set lives with the spell engine.
extern CRegionSet* g_RegionSets[kRegionTypeCount];
// Makes the set of the type and reads its file from the map manager's
// region folder.
void LoadRegionSet(int32_t type);
void FreeRegionSets();
// The story header declares the story regions of the loaded set.
void InstallRegionStoryExport();
