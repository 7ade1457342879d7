// The map view's overlays: markers of locations, eggs, generation points,
// regions and owned objects over the drawn world.
#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "editor/NpcList.h"

#include "agents/EggManager.h"
#include "core/Persist.h"
#include "core/ShellState.h"
#include "graphics/Font.h"
#include "graphics/ScreenText.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/ObjectSemantics.h"
#include "world/ObjectStore.h"
#include "world/RegionSet.h"
#include "world/World.h"

namespace {

// The overlays pick from these colours so that kinds of marker can be told apart at a glance; the
// colours of the eggs depend on their flags.
constexpr int32_t kOverlayYellow = 0xFFE0;
constexpr int32_t kOverlayOrange = 0xFBE0;
constexpr int32_t kOverlayCyan = 0x07FF;
// Half the diagonal of a location's diamond in pixels. The label gap of 7 must stay above it, or
// the text would start on the marker's right corner.
constexpr int32_t kOverlayMarkerHalf = 5;
constexpr int32_t kOverlayLabelGap = 7;
constexpr int32_t kOverlayLabelDepth = -100;
constexpr uint32_t kEggGeneratedFlag = 4;
constexpr uint32_t kEggMarkingFlag = 8;
constexpr int32_t kNpcOverlayLabelDrop = 6;

// Takes screen pixels, with 0 inside and the width and height outside: at a width of 800, x = 799
// passes and x = 800 does not.
bool OnOverlayScreen(int32_t x, int32_t y)
{
    return x >= 0 && x < g_ScreenWidth && y >= 0 && y < g_ScreenHeight;
}

int32_t CurrentOverlayMap()
{
    return g_MapManager.GetCurrentMap();
}

// The type's set; null for type 5 and types out of range.
const CRegionSet* OverlayRegionSet(int32_t type)
{
    // The range test must stand before the array access below. The slot it then reads may itself
    // be null, so callers test the result in either case.
    if (type < 0 || type >= kRegionTypeCount || type == kRegionTeleport)
        return nullptr;
    return g_RegionSets[type];
}

} // namespace

// An equal map number always matches. Without multiple maps, all numbers of 0 or less count as the
// same map: an egg with map -1 matches map 0 there, but an egg with map 2 does not.
bool EggOnMap(const TEgg& egg, int32_t map)
{
    return egg.map == map || (!g_MapManager.IsMultiMap() && egg.map <= 0 && map <= 0);
}

void CEditorMapView::DrawLocations(const CLocationList& list, int32_t colour)
{
    const bool multiMap = g_MapManager.IsMultiMap() != 0;
    for (int32_t n = 0; n < list.Count(); ++n) {
        // Without multiple maps there is nothing to filter, so the map field is not looked at and
        // the caller's colour is used. With multiple maps, only the current map's locations are
        // drawn, in white.
        if (!multiMap) {
            DrawLocation(list, n, colour);
            continue;
        }
        if (list.At(n).map == CurrentOverlayMap())
            DrawLocationRecord(list.At(n), n, kMapViewWhite);
    }
}

// Draws nothing for an index outside the list, so a caller may pass -1 for no location. The
// location's map is not tested here.
void CEditorMapView::DrawLocation(const CLocationList& list, int32_t n, int32_t colour)
{
    if (n >= 0 && n < list.Count())
        DrawLocationRecord(list.At(n), n, colour);
}

void CEditorMapView::DrawLocationRecord(const TLocation& location, int32_t n, int32_t colour)
{
    if (!location.named)
        return;
    // This marker works from the view origin directly: with an origin of 1000, a location at 1300
    // lands on pixel 300.
    const int32_t x = location.x - m_originX;
    const int32_t y = location.y - m_originY;
    if (x <= 0 || x >= g_ScreenWidth || y <= 0 || y >= g_ScreenHeight)
        return;
    // The four lines run clockwise from the top corner, each starting where the last one ended, so
    // the diamond closes at (x, y - 5).
    const int32_t h = kOverlayMarkerHalf;
    MapViewLine(x, y - h, x + h, y, colour);
    MapViewLine(x + h, y, x, y + h, colour);
    MapViewLine(x, y + h, x - h, y, colour);
    MapViewLine(x - h, y, x, y - h, colour);
    // The diamond does not depend on the font; without one only the label is left out. The number
    // in brackets is the location's index in its list.
    if (m_labelFont)
        m_labelFont->Printf(x + kOverlayLabelGap, y, kOverlayLabelDepth, 0, "%s  (%d)", location.name.c_str(), n);
}

void CEditorMapView::DrawNpcs()
{
    const CNpcList* npcs = GetNpcList();
    for (int32_t n = 0; n < npcs->GetCount(); ++n)
        DrawNpcLabels(n, kMapViewWhite);
}

// Checks the index itself, so it can be called for a single entry as well as from the loop in
// DrawNpcs. An entry whose point is off the screen loses its label along with its marker.
void CEditorMapView::DrawNpcLabels(int32_t n, int32_t colour)
{
    const CNpcList* npcs = GetNpcList();
    if (n < 0 || n >= npcs->GetCount())
        return;
    const NpcEntry& npc = npcs->GetNpc(n);
    const int32_t x = npc.x - m_originX;
    const int32_t y = npc.y - m_originY;
    if (x < 0 || y < 0 || x >= g_ScreenWidth || y >= g_ScreenHeight)
        return;
    MapViewDiamond(x, y, colour);
    ScreenPrintfAt(x, y + kNpcOverlayLabelDrop, 0, "%s", npc.name.c_str());
}

void CEditorMapView::DrawEggs()
{
    if (!g_EggManager)
        return;
    const int32_t map = CurrentOverlayMap();
    for (int32_t i = 0; i < g_EggManager->Count(); ++i) {
        const TEgg& egg = g_EggManager->Egg(i);
        // The map test comes before the conversion to screen pixels, so eggs of other maps cost no
        // more than a comparison.
        if (!EggOnMap(egg, map))
            continue;
        int32_t sx = 0;
        int32_t sy = 0;
        WorldToScreen(egg.x, egg.y, &sx, &sy);
        if (!OnOverlayScreen(sx, sy))
            continue;
        // The generated flag wins when both are set: flags of 12 give yellow, 8 gives orange, and
        // an egg with neither bit is cyan.
        const int32_t colour = (egg.flags & kEggGeneratedFlag) ? kOverlayYellow
                               : (egg.flags & kEggMarkingFlag) ? kOverlayOrange
                                                               : kOverlayCyan;
        DrawDiamond(sx, sy, colour);
    }
}

// The rectangle is in world units and includes its edges: with x1 = 100 and x2 = 200, eggs at 100
// and at 200 are both drawn. The corners must be in ascending order, since x1 > x2 matches no egg.
void CEditorMapView::DrawEggsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    if (!g_EggManager)
        return;
    const int32_t map = CurrentOverlayMap();
    for (int32_t i = 0; i < g_EggManager->Count(); ++i) {
        const TEgg& egg = g_EggManager->Egg(i);
        if (!EggOnMap(egg, map) || egg.x < x1 || egg.x > x2 || egg.y < y1 || egg.y > y2)
            continue;
        int32_t sx = 0;
        int32_t sy = 0;
        WorldToScreen(egg.x, egg.y, &sx, &sy);
        if (OnOverlayScreen(sx, sy))
            DrawDiamond(sx, sy, colour);
    }
}

void CEditorMapView::DrawLocationMarkers(int32_t colour)
{
    const CLocationList* list = g_LocationLists[kLocationGeneration];
    if (!list)
        return;
    // A colour of 0 selects the default red, so black cannot be asked for.
    const int32_t shown = colour == 0 ? kMapViewRed : colour;
    for (int32_t n = 0; n < list->Count(); ++n) {
        const TLocation& location = list->At(n);
        if (!location.named || location.map != CurrentOverlayMap())
            continue;
        int32_t sx = 0;
        int32_t sy = 0;
        WorldToScreen(location.x, location.y, &sx, &sy);
        if (OnOverlayScreen(sx, sy))
            DrawSquare(sx, sy, shown);
    }
}

void CEditorMapView::DrawRegionsOfType(int32_t type)
{
    // A type without a set draws nothing. The set receives the view origin and draws its own
    // points, without going through DrawRegion.
    if (const CRegionSet* set = OverlayRegionSet(type))
        set->DrawPoints(m_originX, m_originY);
}

void CEditorMapView::DrawRegionSet(int32_t type, int32_t colour, int32_t selected, int32_t selectedColour,
                                   int32_t selectedVertex, int32_t vertexColour)
{
    const CRegionSet* set = OverlayRegionSet(type);
    if (!set)
        return;
    for (int32_t n = 0; n < set->Count(); ++n) {
        // Only the selected region shows its vertices. A selection of -1 equals no index, so all
        // regions then take the plain colour.
        if (n == selected)
            DrawRegion(type, n, selectedColour, true, selectedVertex, vertexColour);
        else
            DrawRegion(type, n, colour, false, -1, kMapViewWhite);
    }
}

namespace {

// The ring's edges from vertex 0 (the anchor) round to it again, edge i
// starting at vertex i.
template <typename Edge>
void WalkRegionRing(const CRegionSet& set, int32_t n, Edge edge)
{
    // With no vertices the loop body never runs, which also keeps the remainder below from
    // dividing by zero.
    const int32_t count = set.VertexCount(n);
    for (int32_t i = 0; i < count; ++i) {
        TRingPoint from{}, to{};
        set.VertexAt(n, i, &from.x, &from.y);
        // The remainder closes the ring: with 4 vertices, edge 3 runs from vertex 3 to (3 + 1) % 4
        // = 0.
        set.VertexAt(n, (i + 1) % count, &to.x, &to.y);
        edge(from, to, i);
    }
}

// The common gate of DrawRegion and DrawRegionOffset. It returns the set only if region n exists,
// is not deleted and, with multiple maps, lies on the current map; a null result means draw
// nothing.
const CRegionSet* DrawableRegion(int32_t type, int32_t n)
{
    const CRegionSet* set = OverlayRegionSet(type);
    if (!set || n < 0 || n >= set->Count())
        return nullptr;
    const CRegion& region = set->At(n);
    if (region.deleted != 0)
        return nullptr;
    if (g_MapManager.IsMultiMap() && region.map != g_MapManager.GetCurrentMap())
        return nullptr;
    return set;
}

} // namespace

void CEditorMapView::DrawRegion(int32_t type, int32_t n, int32_t colour, bool showVertices, int32_t selectedVertex,
                                int32_t vertexColour)
{
    const CRegionSet* set = DrawableRegion(type, n);
    if (!set)
        return;
    WalkRegionRing(*set, n, [&](const TRingPoint& from, const TRingPoint& to, int32_t edge) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        WorldToScreen(int32_t(from.x), int32_t(from.y), &x1, &y1);
        WorldToScreen(int32_t(to.x), int32_t(to.y), &x2, &y2);
        MapViewLine(x1, y1, x2, y2, colour);
        // Each vertex starts exactly one edge, so drawing the square at the edge's start gives
        // every vertex one square. The edge number is therefore also the vertex number compared
        // with the selection; -1 leaves them all green.
        if (showVertices)
            DrawSquare(x1, y1, edge == selectedVertex ? vertexColour : kMapViewGreen);
    });
}

// Shows the outline as it would lie after a move by (dx, dy) in world units; the stored region
// stays unchanged.
void CEditorMapView::DrawRegionOffset(int32_t type, int32_t n, int32_t dx, int32_t dy, int32_t colour)
{
    const CRegionSet* set = DrawableRegion(type, n);
    if (!set)
        return;
    WalkRegionRing(*set, n, [&](const TRingPoint& from, const TRingPoint& to, int32_t) {
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The coordinates become signed before the offset is added, so a negative dx or dy moves
        // the outline left or up.
        WorldToScreen(int32_t(from.x) + dx, int32_t(from.y) + dy, &x1, &y1);
        WorldToScreen(int32_t(to.x) + dx, int32_t(to.y) + dy, &x2, &y2);
        MapViewLine(x1, y1, x2, y2, colour);
    });
}

void CEditorMapView::DrawOwnedObjects(int32_t owner)
{
    CObjectStore* objects = g_World ? g_World->Managers().objects : nullptr;
    if (!objects)
        return;
    for (int32_t i = 0; i < objects->InstanceCount(); ++i) {
        CObjectInstance* instance = objects->Instance(i);
        // Slots of the store can be empty, so the index runs over all of them and skips the null
        // ones.
        if (!instance)
            continue;
        // The external info has to be read before the semantics are examined; the flag spares
        // instances that already have it a second read.
        if (!(instance->flags & kInstanceExternalRead))
            objects->ReadExternalInfo(instance);
        // The presence test comes first, so an object without the property semantic is never
        // compared with the owner by its value alone.
        if (HasSemantic(instance->semantics, kSemProperty) &&
            GetObjectSemantic(instance->semantics, kSemProperty) == owner)
            DrawObjectCube(instance, kMapViewWhite);
    }
}
