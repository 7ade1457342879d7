// Meta objects: named sets of world objects with fixed offsets from a common
// origin, placed and removed as one piece (wall elements, nature pieces,
// attachments). The table is read from the "metaobjects" section of
// "editor\editor.dat" and refers to its entries by index everywhere.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CObjectInstance;
struct ObjectSemantics;

enum MetaObjectKind : int32_t {
    // A definition whose kind word is none of the three.
    kMetaUnset = -1,
    kMetaWall = 0,
    kMetaNature = 1,
    kMetaAttach = 2,
};

enum WallType : int32_t {
    kWallNormal = 0,
    kWallWindow = 1,
    kWallDoor = 2,
    kWallSpecial = 3,
    kWallEdge = 4,
};

// Sane bounds of what the section may define.
constexpr int32_t kMaxMetaObjects = 32768;
constexpr int32_t kMaxMetaParts = 256;
// Numbers of the file are clamped to this magnitude, and the offsets of
// relative parts to the next, so that offsets add up without overflow.
constexpr int32_t kMaxMetaNumber = 1 << 20;
constexpr int32_t kMaxMetaOffset = 1 << 24;

// The collision box of an object type (its picture in object image list 0):
// footprint corner offset, width along x, height, and depth; a point d deep
// behind (x, y) lies at (x + d, y - d). All zero for a type without a box.
struct ImageCube {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
};
ImageCube GetObjectImageCube(int32_t type);

// One part: its object type and its offsets; x holds the file's x plus y.
struct MetaObjectPart {
    int32_t type;
    int32_t x;
    int32_t y;
    int32_t z;
};

// What the reader hands to the edge rules for every WALL meta object.
struct WallElementRecord {
    int32_t meta = -1;
    int32_t width = -1;
    int32_t depth = -1;
    uint8_t inside = 0;
    int32_t wallType = kWallNormal;
};

class CMetaObject {
public:
    void SetName(const char* text);
    // Null when it has none.
    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }

    // False when the meta object holds kMaxMetaParts already.
    bool AddPart(int32_t type, int32_t x, int32_t y, int32_t z);
    int32_t GetPartCount() const { return int32_t(m_parts.size()); }
    const MetaObjectPart& GetPart(int32_t n) const { return m_parts[size_t(n)]; }
    // -1 without parts.
    int32_t GetFirstType() const { return m_parts.empty() ? -1 : m_parts[0].type; }
    bool HasType(int32_t type) const;
    int32_t GetSizeX(bool firstOnly) const;
    int32_t GetSizeY(bool firstOnly) const;
    int32_t GetSizeZ(bool firstOnly) const;

    int32_t kind = kMetaUnset;
    // Its place in the table.
    int32_t index = -1;

private:
    std::vector<MetaObjectPart> m_parts;
    std::string m_name;
    bool m_hasName = false;
};

// The footprint test: (px, py) lies in the parallelogram of the cube
// standing at (x, y) with width w and footprint depth e.
bool PointInFootprint(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t e);
// Move a point by the offsets of the frame of the type's animation (frame 0
// when the frame is past its end); nothing for a type without animation.
void SubtractAnimationOffset(int32_t& x, int32_t& y, int32_t type, int32_t frame);
void AddAnimationOffset(int32_t& x, int32_t& y, int32_t type, int32_t frame);

class CMetaObjectList {
public:
    CMetaObjectList();
    // Forgets the edge rules' wall types and cases too when this is the
    // editor's table: they name its indices.
    ~CMetaObjectList();
    CMetaObjectList(const CMetaObjectList&) = delete;
    CMetaObjectList& operator=(const CMetaObjectList&) = delete;

    // Reads the section from the stream, positioned after its opening line,
    // up to and including "endsection metaobjects".
    void Load(FILE* file);

    int32_t GetCount() const { return int32_t(m_metas.size()); }
    // Null outside the table.
    CMetaObject* GetMetaObject(int32_t n) const;
    // The new index; -1 (and the meta object dropped) when the table is full.
    int32_t Add(std::unique_ptr<CMetaObject> meta);
    const std::vector<CMetaObject*>& GetKeyList() const { return m_keys; }
    // The meta object must be in the table.
    void AppendKey(CMetaObject* meta) { m_keys.push_back(meta); }

    int32_t FindByName(const char* name) const;
    int32_t FindByType(int32_t type) const;
    int32_t FindByFirstType(const CObjectInstance* instance) const;
    // The meta object a live instance belongs to and its absolute origin;
    // -1 when none (also for null).
    int32_t FindMetaOfObject(const CObjectInstance* instance, int32_t* originX, int32_t* originY);
    int32_t FindMetaOfObject(const CObjectInstance* instance);
    // The live instances making up the meta object found for the instance,
    // in the object manager's order, at most one per part; empty when none.
    std::vector<CObjectInstance*> GetMetaInstances(const CObjectInstance* instance, int32_t* originX,
                                                   int32_t* originY);

    int32_t GetExtentX(int32_t meta) const;
    int32_t GetExtentHeight(int32_t meta) const;
    int32_t GetExtentDepth(int32_t meta) const;

    // Points relative to the world window unless said otherwise.
    int32_t GetGroundHeight(int32_t meta, int32_t x, int32_t y) const;
    // Absolute points; the new live instance's index or -1.
    static int32_t PlaceObject(int32_t x, int32_t y, int32_t z, int32_t type, bool onGround);
    static int32_t PlaceObjectRaw(int32_t x, int32_t y, int32_t z, int32_t type);
    // Absolute origin. Unless keep, what stands in each part's volume is
    // cleared first; with mark every part gets the inside mark. A meta
    // object with a part of no known type changes nothing: -1. Else the
    // last creation's result.
    int32_t PlaceMetaObject(int32_t x, int32_t y, int32_t z, int32_t meta, bool keep, bool mark);
    int32_t PlaceMetaObjectWith(int32_t x, int32_t y, int32_t z, int32_t meta, const ObjectSemantics* semantics);
    // Absolute point; records (one per part) may be null.
    int32_t PlaceMetaObjectOnGround(int32_t meta, int32_t x, int32_t y, const ObjectSemantics* records);
    // Absolute point. False when a protected part stopped it (unless force);
    // the parts removed before stay removed.
    bool RemoveMetaObjectAt(int32_t x, int32_t y, int32_t meta, bool force);
    // The first live instance from `first` on in the meta object's way.
    int32_t FindBlockingObject(int32_t meta, int32_t x, int32_t y, int32_t z, int32_t first = 0) const;
    // False when a protected object stopped the walk.
    bool ClearFootprint(int32_t x, int32_t y, int32_t w, int32_t e);
    // Only objects whose height range meets [z, z + h] are cleared.
    bool ClearVolume(int32_t x, int32_t y, int32_t z, int32_t w, int32_t e, int32_t h);

    void CollectCandidates(int32_t type);
    void CollectCandidateInstances();
    int32_t GetCandidateCount() const { return int32_t(m_candidates.size()); }
    int32_t GetCandidate(int32_t n) const { return m_candidates[size_t(n)]; }
    const std::vector<CObjectInstance*>& GetCandidateInstances() const { return m_candidateInstances; }

    static bool IsMechanismObject(CObjectInstance* instance);
    static bool IsProtectedObject(CObjectInstance* instance);
    static bool FootprintsOverlap(int32_t ax, int32_t ay, int32_t aw, int32_t ae, int32_t bx, int32_t by, int32_t bw,
                                  int32_t be);

private:
    bool WalkAndClear(int32_t x, int32_t y, int32_t w, int32_t e, bool vertical, int32_t z, int32_t h);
    int32_t CreateParts(const CMetaObject& meta, int32_t x, int32_t y, int32_t z, const ObjectSemantics* one,
                        const ObjectSemantics* perPart);

    std::vector<std::unique_ptr<CMetaObject>> m_metas;
    std::vector<CMetaObject*> m_keys;
    std::vector<int32_t> m_candidates;
    std::vector<CObjectInstance*> m_candidateInstances;
};

// The editor's table; created and deleted by the editor shell.
extern CMetaObjectList* g_MetaObjectList;
