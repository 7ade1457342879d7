// The world editor's one map view: the view origin in world units, the
// per-module view properties of "editor\view_prop.dat" (which layers to
// draw), the state bar's mode text and timed message, the frame's drawing,
// and the drawing operations the modules and overlays use.
#pragma once

#include "editor/EditorTimer.h"
#include "world/ObjectSemantics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCellFloodArea;
class CEditorMouse;
class CEditorPolygon;
class CFloorRenderer;
class CFont;
class CLocationList;
class CRegionSet;
struct TLocation;
struct TEgg;
class CObjectInstance;
class CTiledBitmap;

constexpr char kViewPropertyFile[] = "editor\\view_prop.dat";
constexpr int32_t kViewMessageMs = 4000;
constexpr uint16_t kViewGridColour = 0x7BEF;
constexpr uint16_t kViewUsedCellColour = 0x7800;
constexpr uint16_t kViewSchemeColour = 0x001F;
constexpr uint16_t kViewIllegalColour = 0xF800;
constexpr uint16_t kViewWhite = 0xFFFF;

// View commands of the command bar's View group.
enum EViewCommand : int32_t {
    kViewTileGrid = 5001,
    kViewCellHeight = 5002,
    kViewCellGrid = 5003,
    kViewObjectCubes = 5004,
    kViewGroundCubes = 5005,
    kViewUsedCells = 5006,
    kViewTileScheme = 5007,
    kViewSave = 5008,
    kViewObjects = 5009,
    kViewTileHeight = 5010,
    kViewIllegalHeights = 5011,
    kViewOverviewMenu = 5012,
    kViewOverview = 5013,
    kViewRoofs = 5014,
};

// The layers one module's view shows, under the module's view key.
struct ViewPropertyEntry {
    std::string key;
    bool show_objects = true;
    bool show_tile_grid = false;
    bool show_cell_grid = false;
    bool show_cell_height = false;
    bool show_object_cubes = false;
    bool show_ground_cubes = false;
    bool show_used_cells = false;
    bool show_tile_scheme = false;
    bool show_tile_height = false;
    bool show_illegal_heights = false;
    bool show_overview = false;
    bool show_roofs = false;
};

// Writes the entries in the form of "editor\view_prop.dat" (show_illegal_heights
// is not kept); false when the file cannot be written.
bool WriteViewProperties(const char* path, const std::vector<const ViewPropertyEntry*>& entries);

class CEditorMapView {
public:
    // Origin (0, 0); reads the view properties.
    explicit CEditorMapView(CEditorMouse* mouse);
    ~CEditorMapView();
    CEditorMapView(const CEditorMapView&) = delete;
    CEditorMapView& operator=(const CEditorMapView&) = delete;

    // --- Properties ---
    // A missing file is told through a message; the list stays as it was.
    void LoadProperties();
    void LoadProperties(const char* path);
    // Silently nothing when the file cannot be written.
    void SaveProperties() const;
    void SaveProperties(const char* path) const;
    // The last entry of that key (any case) becomes current; one is made
    // when none matches.
    void SelectProperties(const char* key);
    ViewPropertyEntry* GetProperties() const { return m_current; }
    const std::vector<std::unique_ptr<ViewPropertyEntry>>& PropertyList() const { return m_properties; }
    void UpdateCommandChecks() const;
    // The view commands 5001-5014; the result is 0.
    int OnCommand(int32_t id);

    // --- Origin and coordinates ---
    // Clamped to the world; the world's tile window recentred when the view
    // left it.
    void SetOrigin(int32_t x, int32_t y);
    void Scroll(int32_t dx, int32_t dy);
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    void WorldToScreen(int32_t wx, int32_t wy, int32_t* sx, int32_t* sy) const;
    void ScreenToWorld(int32_t sx, int32_t sy, int32_t* wx, int32_t* wy) const;
    bool IsOverview() const { return m_current && m_current->show_overview; }

    // --- Frame ---
    void Draw();
    void DrawFloor();
    void DrawPlates();
    void DrawCursor();
    void DrawObjects();
    void DrawOverview();
    // The world map at the top right with the tile window and the view.
    void DrawOverviewFrame();

    // --- Status texts ---
    void SetModeText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Shown for 4 s, then the mode text returns.
    void ShowMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ShowObjectInfo(const CObjectInstance* instance);
    const std::string& ModeText() const { return m_modeText; }
    const std::string& MessageText() const { return m_messageText; }
    CEditorTimer& MessageTimer() { return m_messageTimer; }

    // --- Layers ---
    void DrawTileGrid(uint16_t colour);
    void DrawCellGrid(uint16_t colour, bool markBlocked);
    void DrawCellHeights(uint16_t colour);
    void DrawObjectCubes(bool ground);
    void DrawUsedCells(uint16_t colour);
    void DrawTileScheme(uint16_t colour);
    void DrawTileHeights();
    void DrawIllegalHeights();

    // --- Drawing operations (screen pixels; colour -1 is white) ---
    void DrawCross(int32_t x, int32_t y, int32_t colour);
    void DrawSquare(int32_t x, int32_t y, int32_t colour);
    void DrawDiamond(int32_t x, int32_t y, int32_t colour);
    void DrawBox(int32_t x, int32_t y, int32_t width, int32_t depth, int32_t colour);
    void DrawCubeShape(int32_t x, int32_t y, int32_t width, int32_t height, int32_t depth, int32_t colour);
    void DrawImageCube(int32_t x, int32_t y, int32_t image, int32_t colour);
    void DrawImageCubeShape(int32_t x, int32_t y, int32_t image, int32_t colour);
    void DrawObjectImage(int32_t x, int32_t y, int32_t list, int32_t image, int32_t colour);
    void DrawObjectImageAt(int32_t x, int32_t y, int32_t lift, int32_t list, int32_t image);
    // The picture alone, its top-left at (x, y); false without it.
    bool DrawImageSprite(int32_t x, int32_t y, int32_t list, int32_t image);
    void DrawObjectCube(const CObjectInstance* instance, int32_t colour);
    void DrawMetaObject(int32_t x, int32_t y, int32_t metaObject, bool marked);
    void DrawMetaObjectCubes(int32_t x, int32_t y, int32_t lift, int32_t metaObject, int32_t which);
    void DrawPolygon(const CEditorPolygon& polygon, int32_t colour, int32_t highlighted, bool showVertices,
                     int32_t selected);
    void DrawPolygonAt(int32_t x, int32_t y, const CEditorPolygon& polygon, int32_t colour);
    void DrawCellCursor(int32_t sx, int32_t sy);
    // Every cell of the screen the area holds (its Contains (column, row)),
    // raised by its height.
    void DrawCellArea(const CCellFloodArea& area, int32_t colour);
    template <typename Area>
    void DrawCellArea(const Area& area, int32_t colour)
    {
        DrawCellAreaWith(
            [](const void* a, int32_t s, int32_t r) { return bool(static_cast<const Area*>(a)->Contains(s, r)); },
            &area, colour);
    }
    void DrawCellAreaWith(bool (*contains)(const void* area, int32_t column, int32_t row), const void* area,
                          int32_t colour);

    // --- Overlays of the world data the modules edit ---
    // In multi-map mode the current map's locations in white, else all in
    // the colour.
    void DrawLocations(const CLocationList& list, int32_t colour);
    // A named location strictly inside the screen: a diamond and its label.
    void DrawLocation(const CLocationList& list, int32_t n, int32_t colour);
    void DrawLocationRecord(const TLocation& location, int32_t n, int32_t colour);
    // The current map's eggs on the screen: yellow generated, orange marking
    // an agent, else cyan.
    void DrawEggs();
    // Every NPC of the editor's NPC list (made and loaded on first use) on
    // the screen: a white diamond with its name below; one NPC in a colour.
    void DrawNpcs();
    void DrawNpcLabels(int32_t n, int32_t colour);
    // The current map's eggs whose point lies in the world rectangle, its
    // bounds included.
    void DrawEggsInRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
    // The named generation points of the current map; colour 0 is red.
    void DrawLocationMarkers(int32_t colour);
    // Region types 0-4, 6 and 7; others draw nothing.
    void DrawRegionsOfType(int32_t type);
    // Outlines walk the vertices from vertex 0 (the ring's anchor), the
    // numbering of the region set's vertex edits.
    void DrawRegionSet(int32_t type, int32_t colour, int32_t selected, int32_t selectedColour, int32_t selectedVertex,
                       int32_t vertexColour);
    void DrawRegion(int32_t type, int32_t n, int32_t colour, bool showVertices, int32_t selectedVertex,
                    int32_t vertexColour);
    void DrawRegionOffset(int32_t type, int32_t n, int32_t dx, int32_t dy, int32_t colour);
    // The live objects whose owner semantic is `owner`.
    void DrawOwnedObjects(int32_t owner);

    // --- The object held in the editor's mouse ---
    void SetMouseObject(const CObjectInstance* instance);
    bool IsMouseHolding() const;
    int32_t GetMouseObjectType() const;
    const ObjectSemantics* GetMouseObjectSemantics() const;
    void ClearMouseObject();

    CEditorMouse* Mouse() const { return m_mouse; }
    CFont* LabelFont() const { return m_labelFont; }
    bool WindowPlaced() const { return m_windowPlaced; }
    CTiledBitmap* OverviewImage() const { return m_overview.get(); }
    // The buffer the egg query of the overlays fills; grows as needed.
    std::vector<void*>& ObjectIdBuffer() { return m_objectIds; }

private:
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    CEditorMouse* m_mouse;
    std::unique_ptr<CTiledBitmap> m_overview;
    bool m_windowPlaced = false;
    std::vector<std::unique_ptr<ViewPropertyEntry>> m_properties;
    ViewPropertyEntry* m_current = nullptr;
    std::string m_modeText;
    std::string m_messageText;
    CEditorTimer m_messageTimer;
    CFont* m_labelFont = nullptr;
    std::vector<void*> m_objectIds;
    std::unique_ptr<CFloorRenderer> m_floor;
};

// The editor's one view while the editor shell exists.
extern CEditorMapView* g_EditorMapView;

// Whether the egg lies on the map; a single-map world's eggs keep -1 or 0.
bool EggOnMap(const TEgg& egg, int32_t map);
