// The edge rules: the wall types of the wall editor, each a set of WALL meta
// objects (its elements), and the cases of the "edgerules" section of
// "editor\editor.dat" that say which pieces go where walls meet.
#pragma once

#include "editor/MetaObject.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CObjectInstance;

// Sane bounds of what the file may define.
constexpr int32_t kMaxWallTypes = 1024;
constexpr int32_t kMaxWallElements = 4096;
constexpr int32_t kMaxEdgeCases = 65536;

// Neighbour mask bits of a junction: a wall element of the wall type
// touches it from that side; the high nibble repeats them for inside
// elements.
enum : int32_t {
    kEdgeMaskUp = 0x01,
    kEdgeMaskRight = 0x02,
    kEdgeMaskDown = 0x04,
    kEdgeMaskLeft = 0x08,
    kEdgeMaskInsideShift = 4,
};

// The five pieces of a case, in their order.
enum EEdge : int {
    kEdgeUp,
    kEdgeLeft,
    kEdgeDown,
    kEdgeRight,
    kEdgeBase,
    kEdgeCount,
};

struct WallElement {
    int32_t meta = -1;
    int32_t width = 0;
    int32_t depth = 0;
    uint8_t inside = 0;
    int32_t wallType = kWallNormal;
};

struct WallTypeRecord {
    std::string name;
    int16_t minWidth = 0;
    int16_t minDepth = 0;
    int16_t minHeight = 0;
    std::vector<WallElement> elements;
};

struct EdgeCase {
    std::string ruleSet;
    // Only the low byte is compared.
    int32_t mask = 0;
    // Per edge: the meta index (-1 no piece) and the inside flag.
    int32_t meta[kEdgeCount] = {-1, -1, -1, -1, -1};
    int32_t inside[kEdgeCount] = {};
};

class CEdgeRules {
public:
    CEdgeRules() = default;
    ~CEdgeRules() { Reset(); }
    CEdgeRules(const CEdgeRules&) = delete;
    CEdgeRules& operator=(const CEdgeRules&) = delete;

    // Reads the section from the stream, positioned after its opening line,
    // up to and including "endsection edgerules". The meta objects it names
    // are looked up in g_MetaObjectList.
    void Load(FILE* file);
    // Once the whole file is read: the smallest heights of the wall types.
    void Finish();
    // Files the element under the wall type of that name (made when
    // missing); its element number, -1 when no more fit.
    int32_t AddWallElement(const char* wallTypeName, const WallElementRecord& record);
    // Forgets the wall types, the maps and the cases.
    void Reset();

    // --- Wall types ---
    int32_t GetCount() const { return int32_t(m_types.size()); }
    // Null outside the range.
    const char* GetName(int32_t t) const;
    int32_t FindWallType(const char* name) const;
    // -1 when no more fit.
    int32_t AppendWallType(const char* name);
    // The last wall type takes place t; the maps follow.
    void RemoveWallType(int32_t t);
    // Frees every wall type.
    void Clear();
    int32_t GetMinWidth(int32_t t) const;
    int32_t GetMinDepth(int32_t t) const;
    int32_t GetMinHeight(int32_t t) const;

    // --- Elements ---
    int32_t GetElementCount(int32_t t) const;
    // -1 outside the ranges.
    int32_t GetElementMeta(int32_t t, int32_t e) const;
    int32_t GetElementWidth(int32_t t, int32_t e) const;
    int32_t GetElementDepth(int32_t t, int32_t e) const;
    int32_t GetElementType(int32_t t, int32_t e) const;
    bool IsElementInside(int32_t t, int32_t e) const;
    void SetElementType(int32_t t, int32_t e, int32_t type);
    void SetElementInside(int32_t t, int32_t e, bool inside);
    // A NORMAL outside element; the maps are not touched. Its width (its
    // depth when that is the smaller) becomes the wall type's smallest when
    // it is smaller. -1 for a bad wall type or when no more fit.
    int32_t AddElement(int32_t t, int32_t meta, int32_t width, int32_t depth);
    int32_t AddEmptyElement(int32_t t);
    // The last element takes place e; the maps follow.
    void RemoveElement(int32_t t, int32_t e);
    bool IsMinWidthElement(int32_t t, int32_t e) const;
    bool IsMinDepthElement(int32_t t, int32_t e) const;

    // --- Meta index maps ---
    bool IsWallMeta(int32_t m) const;
    int32_t WallTypeOfMeta(int32_t m) const;
    int32_t ElementOfMeta(int32_t m) const;
    // 0 for a meta index of no element.
    int32_t GetWidthOfMeta(int32_t m) const;
    int32_t WallTypeOfObject(const CObjectInstance* instance) const;

    // --- Element searches: meta indices, -1 when none ---
    int32_t FindElement(int32_t t, int32_t width, int32_t depth, bool inside, int32_t type) const;
    int32_t FindMinElement(int32_t t, int32_t type, bool byDepth) const;
    int32_t FindMinElementInside(int32_t t, int32_t type, bool byDepth, bool inside) const;
    int32_t FindNextMinElement(int32_t currentMeta, int32_t t, int32_t type, bool byDepth) const;
    int32_t SetDepthByWidth(int32_t t, int32_t width, int32_t depth, bool inside);
    // An element number.
    int32_t FindNextVariant(int32_t t, int32_t e) const;

    // --- Cases ---
    int32_t GetCaseCount() const { return int32_t(m_cases.size()); }
    const EdgeCase* GetCase(int32_t n) const;
    // The case of the junction at the absolute point, or null.
    const EdgeCase* FindCase(int32_t x, int32_t y) const;

private:
    const WallElement* Element(int32_t t, int32_t e) const;
    WallElement* Element(int32_t t, int32_t e);
    bool IsMinElement(int32_t t, int32_t e, int32_t type, bool byDepth) const;
    void MapMeta(int32_t meta, int32_t t, int32_t e);

    std::vector<WallTypeRecord> m_types;
    std::vector<int32_t> m_typeOfMeta;
    std::vector<int32_t> m_elementOfMeta;
    std::vector<EdgeCase> m_cases;
};

// The editor's edge rules, which live as long as the program.
extern CEdgeRules g_EdgeRules;

// Registers the readers of the "metaobjects" and "edgerules" sections of
// "editor\editor.dat" and the edge rules' finish (g_MetaObjectList and
// g_EdgeRules); both sections are read only while the table exists.
void InstallWallRuleReaders();
