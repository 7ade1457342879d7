/*
 * Holds the wall types with their elements, and picks the edge case that fits the walls around a
 * point. Two parallel maps lead from a meta object's index back to its type and element, so
 * removals patch the maps as well as the lists. Cases are read with their meta names resolved at
 * once, which needs g_MetaObjectList filled beforehand; Finish() then takes the smallest heights
 * from that table. FindCase() turns neighbouring instances into a mask through the maps and looks
 * for it among the cases whose rule set bears the wall type's name.
 */
#include "editor/EdgeRules.h"

#include "editor/EditorData.h"

#include "core/ParseSentence.h"
#include "objects/ObjectManager.h"
#include "world/World.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

CEdgeRules g_EdgeRules;

namespace {

int16_t ClampEdgeShort(int32_t value)
{
    // Limits instead of wrapping: 40000 becomes 32767, where a plain cast would give a negative
    // size.
    return int16_t(std::clamp<int32_t>(value, SHRT_MIN, SHRT_MAX));
}

bool SameWallTypeName(const std::string& have, const char* name)
{
    // A null name matches nothing, not even a type whose name is empty.
    return name && strcasecmp(have.c_str(), name) == 0;
}

// Variants may swap a NORMAL element for a SPECIAL one.
bool CompatibleWallTypes(int32_t a, int32_t b)
{
    return a == b || (a == kWallNormal && b == kWallSpecial) || (a == kWallSpecial && b == kWallNormal);
}

// A name's place here is the index Load() uses for the case's inside and meta arrays, so the order
// must follow the edge constants.
const char* const kEdgeNames[kEdgeCount] = {"up", "left", "down", "right", "base"};

} // namespace

// ---- Reading -----------------------------------------------------------------------------------

int32_t CEdgeRules::AddWallElement(const char* wallTypeName, const WallElementRecord& record)
{
    // The type is created at its first mention, before the meta index is checked, so a rejected
    // record can still leave a new type without elements.
    int32_t t = FindWallType(wallTypeName);
    if (t < 0)
        t = AppendWallType(wallTypeName);
    if (t < 0 || record.meta < 0 || record.meta >= kMaxMetaObjects)
        return -1;
    WallTypeRecord& type = m_types[size_t(t)];
    if (int32_t(type.elements.size()) >= kMaxWallElements)
        return -1;
    type.elements.push_back({record.meta, record.width, record.depth, record.inside, record.wallType});
    // The smallest values ignore elements without that size.
    if (record.width != 0 && (record.width < type.minWidth || type.minWidth == 0))
        type.minWidth = ClampEdgeShort(record.width);
    if (record.depth != 0 && (record.depth < type.minDepth || type.minDepth == 0))
        type.minDepth = ClampEdgeShort(record.depth);
    const int32_t e = int32_t(type.elements.size()) - 1;
    // A later record for the same meta object overwrites the mapping, so lookups by meta lead to
    // the element added last.
    MapMeta(record.meta, t, e);
    return e;
}

void CEdgeRules::MapMeta(int32_t meta, int32_t t, int32_t e)
{
    if (meta < 0)
        return;
    // Both maps grow together and gaps read as unmapped: meta 7 on empty maps makes 8 entries, of
    // which 0 to 6 stay -1.
    if (meta >= int32_t(m_typeOfMeta.size())) {
        m_typeOfMeta.resize(size_t(meta) + 1, -1);
        m_elementOfMeta.resize(size_t(meta) + 1, -1);
    }
    m_typeOfMeta[size_t(meta)] = t;
    m_elementOfMeta[size_t(meta)] = e;
}

void CEdgeRules::Load(FILE* file)
{
    if (!file)
        return;
    auto sentence = std::make_unique<TParseSentence>("", nullptr, false);
    std::string ruleSet;
    bool hasRuleSet = false;
    // Edge lines fill the case appended last; before the first case they
    // have none to fill and are skipped.
    bool appended = false;
    char line[kEditorDataLineSize];
    while (ReadEditorDataLine(file, line)) {
        if (!SplitEditorDataWords(*sentence, line))
            continue;
        // Stops right after the section's end line, leaving the file at whatever follows it.
        if (sentence->Match("endsection edgerules"))
            break;
        if (sentence->Match("startdef edgerules $")) {
            ruleSet = sentence->tokens[2];
            hasRuleSet = true;
        } else if (sentence->Match("case $")) {
            if (!hasRuleSet || GetCaseCount() >= kMaxEdgeCases)
                continue;
            EdgeCase added;
            added.ruleSet = ruleSet;
            // The mask is written in hexadecimal: "21" is read as 33. A word that is not a number
            // gives 0.
            added.mask = int32_t(std::strtoul(sentence->tokens[1], nullptr, 16) & 0xFFFFFFFFu);
            m_cases.push_back(added);
            appended = true;
        } else if (sentence->Match("edge $ $ $") && appended) {
            EdgeCase& last = m_cases.back();
            for (int edge = 0; edge < kEdgeCount; ++edge) {
                if (strcasecmp(sentence->tokens[1], kEdgeNames[edge]) != 0)
                    continue;
                // Any word other than "inside" counts as outside.
                last.inside[edge] = strcasecmp(sentence->tokens[2], "inside") == 0 ? 1 : 0;
                // The name is looked up now and only the index kept, so a meta object added to the
                // table later does not reach this case.
                last.meta[edge] = g_MetaObjectList ? g_MetaObjectList->FindByName(sentence->tokens[3]) : -1;
            }
        } else if (!sentence->Match("edge $ $ $")) {
            // An edge line ahead of the first case is well formed, so it is passed over in
            // silence; only unknown sentences are reported.
            ReportEditorDataLine(*sentence);
        }
    }
}

void CEdgeRules::Finish()
{
    for (WallTypeRecord& type : m_types) {
        // Zero stands for "none yet", and elements without a height are passed over: heights 0, 96
        // and 64 give 64, and a type with no usable element gets 0.
        int32_t smallest = 0;
        for (const WallElement& element : type.elements) {
            if (element.meta == -1 || !g_MetaObjectList)
                continue;
            const int32_t height = g_MetaObjectList->GetExtentHeight(element.meta);
            if (height != 0 && (smallest == 0 || height < smallest))
                smallest = height;
        }
        type.minHeight = ClampEdgeShort(smallest);
    }
}

void CEdgeRules::Reset()
{
    // The maps hold indices into m_types, so they are emptied along with it.
    Clear();
    m_typeOfMeta.clear();
    m_elementOfMeta.clear();
    m_cases.clear();
}

// ---- Wall types --------------------------------------------------------------------------------

const char* CEdgeRules::GetName(int32_t t) const
{
    return t >= 0 && t < GetCount() ? m_types[size_t(t)].name.c_str() : nullptr;
}

int32_t CEdgeRules::FindWallType(const char* name) const
{
    for (int32_t t = 0; t < GetCount(); ++t)
        if (SameWallTypeName(m_types[size_t(t)].name, name))
            return t;
    return -1;
}

int32_t CEdgeRules::AppendWallType(const char* name)
{
    if (GetCount() >= kMaxWallTypes)
        return -1;
    WallTypeRecord type;
    type.name = name ? name : "";
    m_types.push_back(std::move(type));
    return GetCount() - 1;
}

void CEdgeRules::RemoveWallType(int32_t t)
{
    if (t < 0 || t >= GetCount())
        return;
    const int32_t last = GetCount() - 1;
    // The last type will fill the gap, so its metas are renumbered here. Removing type 1 of 5
    // unmaps the metas of type 1 and turns 4 into 1 for those of type 4. An index to the last type
    // kept elsewhere no longer holds afterwards.
    for (size_t m = 0; m < m_typeOfMeta.size(); ++m) {
        if (m_typeOfMeta[m] == t) {
            m_typeOfMeta[m] = -1;
            m_elementOfMeta[m] = -1;
        } else if (m_typeOfMeta[m] == last) {
            m_typeOfMeta[m] = t;
        }
    }
    // Skipped for the last type, which would otherwise be moved onto itself before being popped.
    if (t != last)
        m_types[size_t(t)] = std::move(m_types[size_t(last)]);
    m_types.pop_back();
}

void CEdgeRules::Clear()
{
    m_types.clear();
}

int32_t CEdgeRules::GetMinWidth(int32_t t) const
{
    return t >= 0 && t < GetCount() ? m_types[size_t(t)].minWidth : 0;
}

int32_t CEdgeRules::GetMinDepth(int32_t t) const
{
    return t >= 0 && t < GetCount() ? m_types[size_t(t)].minDepth : 0;
}

int32_t CEdgeRules::GetMinHeight(int32_t t) const
{
    return t >= 0 && t < GetCount() ? m_types[size_t(t)].minHeight : 0;
}

// ---- Elements ----------------------------------------------------------------------------------

const WallElement* CEdgeRules::Element(int32_t t, int32_t e) const
{
    if (t < 0 || t >= GetCount() || e < 0 || e >= GetElementCount(t))
        return nullptr;
    // The pointer goes into the type's vector; adding or removing elements or types can invalidate
    // it.
    return &m_types[size_t(t)].elements[size_t(e)];
}

WallElement* CEdgeRules::Element(int32_t t, int32_t e)
{
    // std::as_const selects the const overload; without it this method would call itself without
    // end.
    return const_cast<WallElement*>(std::as_const(*this).Element(t, e));
}

int32_t CEdgeRules::GetElementCount(int32_t t) const
{
    return t >= 0 && t < GetCount() ? int32_t(m_types[size_t(t)].elements.size()) : 0;
}

int32_t CEdgeRules::GetElementMeta(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element ? element->meta : -1;
}

int32_t CEdgeRules::GetElementWidth(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element ? element->width : 0;
}

int32_t CEdgeRules::GetElementDepth(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element ? element->depth : 0;
}

int32_t CEdgeRules::GetElementType(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element ? element->wallType : -1;
}

bool CEdgeRules::IsElementInside(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element && element->inside != 0;
}

void CEdgeRules::SetElementType(int32_t t, int32_t e, int32_t type)
{
    if (WallElement* element = Element(t, e))
        element->wallType = type;
}

void CEdgeRules::SetElementInside(int32_t t, int32_t e, bool inside)
{
    if (WallElement* element = Element(t, e))
        element->inside = inside ? 1 : 0;
}

int32_t CEdgeRules::AddElement(int32_t t, int32_t meta, int32_t width, int32_t depth)
{
    if (t < 0 || t >= GetCount() || GetElementCount(t) >= kMaxWallElements)
        return -1;
    WallTypeRecord& type = m_types[size_t(t)];
    type.elements.push_back({meta, width, depth, 0, kWallNormal});
    // The smallest values stay the smallest: a larger element leaves them.
    if (depth < width) {
        // An element wider than deep runs along the width, so its depth is the wall's thickness
        // and only that is compared; otherwise the width is. An element of 64 by 16 can lower
        // minDepth to 16, one of 16 by 64 minWidth, and a square one counts for minWidth.
        if (type.minDepth == 0 || depth < type.minDepth)
            type.minDepth = ClampEdgeShort(depth);
    } else if (type.minWidth == 0 || width < type.minWidth) {
        type.minWidth = ClampEdgeShort(width);
    }
    return int32_t(type.elements.size()) - 1;
}

int32_t CEdgeRules::AddEmptyElement(int32_t t)
{
    if (t < 0 || t >= GetCount() || GetElementCount(t) >= kMaxWallElements)
        return -1;
    // The smallest values are left alone, as the new element has no size from the caller yet.
    m_types[size_t(t)].elements.emplace_back();
    return GetElementCount(t) - 1;
}

void CEdgeRules::RemoveElement(int32_t t, int32_t e)
{
    const WallElement* removed = Element(t, e);
    if (!removed)
        return;
    std::vector<WallElement>& elements = m_types[size_t(t)].elements;
    const int32_t last = int32_t(elements.size()) - 1;
    // Copied out because removed points into the vector, where the last element may soon overwrite
    // it.
    const int32_t meta = removed->meta;
    // The same meta object can appear in several elements while the map knows only one, so the
    // entry is cleared only if it points at this very element.
    if (meta >= 0 && meta < int32_t(m_typeOfMeta.size()) && m_typeOfMeta[size_t(meta)] == t &&
        m_elementOfMeta[size_t(meta)] == e) {
        m_typeOfMeta[size_t(meta)] = -1;
        m_elementOfMeta[size_t(meta)] = -1;
    }
    // The last element fills the gap, which changes its index, so its map entry must follow.
    // Removing element 1 of 4 moves element 3 to index 1; the order of the elements is not kept.
    if (e != last) {
        elements[size_t(e)] = elements[size_t(last)];
        const int32_t moved = elements[size_t(e)].meta;
        if (moved >= 0 && moved < int32_t(m_typeOfMeta.size()) && m_typeOfMeta[size_t(moved)] == t &&
            m_elementOfMeta[size_t(moved)] == last)
            m_elementOfMeta[size_t(moved)] = e;
    }
    elements.pop_back();
}

bool CEdgeRules::IsMinWidthElement(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element && element->width == GetMinWidth(t);
}

bool CEdgeRules::IsMinDepthElement(int32_t t, int32_t e) const
{
    const WallElement* element = Element(t, e);
    return element && element->depth == GetMinDepth(t);
}

// ---- Maps --------------------------------------------------------------------------------------

bool CEdgeRules::IsWallMeta(int32_t m) const
{
    return WallTypeOfMeta(m) != -1;
}

int32_t CEdgeRules::WallTypeOfMeta(int32_t m) const
{
    return m >= 0 && m < int32_t(m_typeOfMeta.size()) ? m_typeOfMeta[size_t(m)] : -1;
}

int32_t CEdgeRules::ElementOfMeta(int32_t m) const
{
    return m >= 0 && m < int32_t(m_elementOfMeta.size()) ? m_elementOfMeta[size_t(m)] : -1;
}

int32_t CEdgeRules::GetWidthOfMeta(int32_t m) const
{
    // An unmapped meta object yields -1 for both indices, which the element lookup turns into
    // width 0.
    return GetElementWidth(WallTypeOfMeta(m), ElementOfMeta(m));
}

int32_t CEdgeRules::WallTypeOfObject(const CObjectInstance* instance) const
{
    if (!g_MetaObjectList || !instance)
        return -1;
    return WallTypeOfMeta(g_MetaObjectList->FindMetaOfObject(instance));
}

// ---- Element searches --------------------------------------------------------------------------

int32_t CEdgeRules::FindElement(int32_t t, int32_t width, int32_t depth, bool inside, int32_t type) const
{
    // The first match in list order wins, and the result is its meta index, not its place in the
    // list.
    for (int32_t e = 0; e < GetElementCount(t); ++e) {
        const WallElement& element = *Element(t, e);
        if (element.width == width && element.depth == depth && (element.inside != 0) == inside &&
            element.wallType == type)
            return element.meta;
    }
    return -1;
}

bool CEdgeRules::IsMinElement(int32_t t, int32_t e, int32_t type, bool byDepth) const
{
    // There is no null check here: callers must pass a valid pair, as the loops bounded by
    // GetElementCount() do.
    const WallElement& element = *Element(t, e);
    if (element.wallType != type)
        return false;
    return byDepth ? element.depth == GetMinDepth(t) : element.width == GetMinWidth(t);
}

int32_t CEdgeRules::FindMinElement(int32_t t, int32_t type, bool byDepth) const
{
    for (int32_t e = 0; e < GetElementCount(t); ++e)
        if (IsMinElement(t, e, type, byDepth))
            return Element(t, e)->meta;
    return -1;
}

int32_t CEdgeRules::FindMinElementInside(int32_t t, int32_t type, bool byDepth, bool inside) const
{
    for (int32_t e = 0; e < GetElementCount(t); ++e)
        if (IsMinElement(t, e, type, byDepth) && (Element(t, e)->inside != 0) == inside)
            return Element(t, e)->meta;
    return -1;
}

int32_t CEdgeRules::FindNextMinElement(int32_t currentMeta, int32_t t, int32_t type, bool byDepth) const
{
    const int32_t count = GetElementCount(t);
    int32_t current = -1;
    // There is no break, so if the meta object occurs more than once the search goes on from its
    // last occurrence.
    for (int32_t e = 0; e < count; ++e)
        if (Element(t, e)->meta == currentMeta)
            current = e;
    // Starts behind the current element, or at 0 when it is last or not found. With 4 elements and
    // current 2 the order is 3, 0, 1, 2, so the current one comes back only when no other fits. An
    // empty list skips the loop, and with it the modulo by zero.
    const int32_t start = current >= 0 && current < count - 1 ? current + 1 : 0;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t e = (start + step) % count;
        if (IsMinElement(t, e, type, byDepth))
            return Element(t, e)->meta;
    }
    return -1;
}

int32_t CEdgeRules::SetDepthByWidth(int32_t t, int32_t width, int32_t depth, bool inside)
{
    for (int32_t e = 0; e < GetElementCount(t); ++e) {
        WallElement& element = *Element(t, e);
        if (element.width != width)
            continue;
        // Depths are written along the way, so elements after the returned one keep theirs. A
        // depth of 0 never returns early: it resets each element of that width and ends with -1.
        element.depth = depth;
        if ((element.inside != 0) == inside && depth != 0)
            return element.meta;
    }
    return -1;
}

int32_t CEdgeRules::FindNextVariant(int32_t t, int32_t e) const
{
    const WallElement* base = Element(t, e);
    if (!base)
        return -1;
    const int32_t count = GetElementCount(t);
    // The last step comes back to e itself, so an element without variants gives its own index; -1
    // means that t or e was invalid. With 3 elements and e = 2 the order is 0, 1, 2. The result is
    // an index, not a meta.
    for (int32_t step = 1; step <= count; ++step) {
        const int32_t k = (e + step) % count;
        const WallElement& other = *Element(t, k);
        if (other.width == base->width && other.depth == base->depth && other.inside == base->inside &&
            CompatibleWallTypes(other.wallType, base->wallType))
            return k;
    }
    return -1;
}

// ---- Cases -------------------------------------------------------------------------------------

const EdgeCase* CEdgeRules::GetCase(int32_t n) const
{
    // The pointer goes into m_cases and does not survive further loading or a reset.
    return n >= 0 && n < GetCaseCount() ? &m_cases[size_t(n)] : nullptr;
}

const EdgeCase* CEdgeRules::FindCase(int32_t x, int32_t y) const
{
    if (!g_ObjectManager || !g_MetaObjectList)
        return nullptr;
    // Instance positions are relative to the view, so its origin is added to compare them with the
    // absolute point.
    const int32_t wx = g_World ? g_World->ViewOriginX() : 0;
    const int32_t wy = g_World ? g_World->ViewOriginY() : 0;
    int32_t mask = 0;
    int32_t wallType = -1;
    // Adds the side of the element of meta m; false when its wall type is
    // not the first neighbour's.
    auto addSide = [&](int32_t bit, int32_t m) {
        const int32_t t = WallTypeOfMeta(m);
        // The first neighbour sets the wall type, and each later one has to agree with it.
        if (wallType < 0)
            wallType = t;
        else if (t != wallType)
            return false;
        mask |= bit;
        // An inside element sets a second bit, the side's own bit shifted up, so one mask tells
        // both which sides are taken and how they face.
        if (IsElementInside(t, ElementOfMeta(m)))
            mask |= bit << kEdgeMaskInsideShift;
        return true;
    };
    // The wall meta of an instance, -1 for any other.
    auto wallMetaOf = [this](const CObjectInstance* instance) {
        const int32_t m = g_MetaObjectList->FindMetaOfObject(instance);
        return m >= 0 && IsWallMeta(m) ? m : -1;
    };
    bool left = false;
    int32_t leftX = 0;
    int32_t leftY = 0;
    int32_t leftW = 0;
    int32_t leftE = 0;
    const int32_t count = g_ObjectManager->InstanceCount();
    for (int32_t i = 0; i < count; ++i) {
        const CObjectInstance* instance = g_ObjectManager->Instance(i);
        const ImageCube cube = GetObjectImageCube(instance->parent);
        const int32_t X = wx + instance->x + cube.x0;
        const int32_t Y = wy + instance->y + cube.y0;
        const int32_t W = cube.width;
        const int32_t E = cube.depth / 2;
        // X + W + 1 is the first column past the element, so it must end right before the point.
        // Up and left test the same position and differ only in direction: with X 100, W 15 and E
        // 31 it is up for x 116, with W 31 and E 15 it is left for x 132.
        const bool up = X + W + 1 == x && Y == y && W <= E;
        const bool right = X == x && Y == y && E < W;
        // Depth shifts an element's back to the right by E while it goes up by E. With X 100, Y
        // 232, W 15 and E 31 the matching point is (148, 200).
        const bool down = X + W + E + 2 == x && Y - E - 1 == y;
        const bool leftSide = X + W + 1 == x && Y == y && E < W;
        // The geometry first: the meta-object search is the costly part.
        if (!(up || right || down || leftSide))
            continue;
        const int32_t m = wallMetaOf(instance);
        if (m < 0)
            continue;
        // Walls of two different types meeting at the point fit no case, so the search ends at
        // once.
        if ((up && !addSide(kEdgeMaskUp, m)) || (right && !addSide(kEdgeMaskRight, m)) ||
            (down && !addSide(kEdgeMaskDown, m)) || (leftSide && !addSide(kEdgeMaskLeft, m)))
            return nullptr;
        if (leftSide) {
            left = true;
            leftX = X;
            leftY = Y;
            leftW = W;
            leftE = E;
        }
    }
    // The up test above looks only at the point itself. When a left element was found but no up
    // one, a second pass looks behind the left one's depth: for leftX 100, leftY 200, leftW 63 and
    // leftE 7, an element whose X + width is 171 and whose Y is 192.
    if (left && !(mask & kEdgeMaskUp)) {
        // A depth-direction element standing behind the left one's right end.
        for (int32_t i = 0; i < count; ++i) {
            const CObjectInstance* instance = g_ObjectManager->Instance(i);
            const ImageCube cube = GetObjectImageCube(instance->parent);
            const int32_t X = wx + instance->x + cube.x0;
            const int32_t Y = wy + instance->y + cube.y0;
            if (X + cube.width != leftX + leftW + 1 + leftE || Y != leftY - leftE - 1)
                continue;
            const int32_t m = wallMetaOf(instance);
            if (m >= 0 && !addSide(kEdgeMaskUp, m))
                return nullptr;
        }
    }
    // No wall touches the point, so wallType is still -1 and there is no name to look up.
    if (mask == 0)
        return nullptr;
    const char* name = GetName(wallType);
    // Sides and inside bits must match exactly in the low byte; higher bits of a case's mask are
    // ignored. The first fitting case in reading order wins.
    for (const EdgeCase& candidate : m_cases)
        if ((candidate.mask & 0xFF) == mask && SameWallTypeName(candidate.ruleSet, name))
            return &candidate;
    return nullptr;
}

// ---- The editor data file ----------------------------------------------------------------------

void InstallWallRuleReaders()
{
    TEditorDataReaders& readers = EditorDataReaders();
    // The readers look at the global table when they run, not when they are installed, so it may
    // be created in between.
    readers.sections[kEditorSectionMetaObjects] = [](FILE* file) {
        if (g_MetaObjectList)
            g_MetaObjectList->Load(file);
    };
    // The cases name meta objects of the table: without one they are left
    // unread, and the edge rules stay as empty as the table.
    readers.sections[kEditorSectionEdgeRules] = [](FILE* file) {
        if (g_MetaObjectList)
            g_EdgeRules.Load(file);
    };
    // The smallest heights come from the table's extents, so they are computed in the finish step
    // rather than by either section's reader.
    readers.finish = [] { g_EdgeRules.Finish(); };
}
