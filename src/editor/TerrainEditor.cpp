/*
 * Lets the user paint terrain on the map and mark tiles and cells with flags, by mouse, key and
 * menu command. One mode number steers it: SetMode stores it, and OnMouse, KeyOfMode and OnFrame
 * branch on it. Edits go to the tile records of g_World, the cell flags of g_CellManager and
 * g_ShroudMap, while g_TerrainRules picks the tiles. OnMouse keeps the tile under the mouse for
 * later keys and frames, and m_terrain is shared by palette, brush, fills and variations. The
 * palette and the variation window call back into the editor, so both must be closed or disowned
 * before it is destroyed.
 */
#include "editor/TerrainEditor.h"

#include "editor/AccessoryList.h"
#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/EditorShell.h"
#include "editor/ImageOverviewWindow.h"
#include "editor/MapViewLayers.h"
#include "editor/StateBar.h"
#include "editor/TerrainSketch.h"
#include "core/RandomTable.h"
#include "core/ShellState.h"
#include "graphics/ImageManager.h"
#include "graphics/ScreenText.h"
#include "graphics/ShroudMap.h"
#include "gui/BMSurface.h"
#include "plates/ControlPlate.h"
#include "plates/EditorWindow.h"
#include "plates/PlateManager.h"
#include "world/CellManager.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <algorithm>

namespace {

constexpr int32_t kTerrainTileUnits = 64;
// Half a tile, so a tile covers two by two cells and tile coordinates are doubled to get cell
// coordinates.
constexpr int32_t kTerrainCellUnits = 32;
constexpr int32_t kTileGroupWindowId = 7;
constexpr int32_t kTerrainImageList = 2;
constexpr int32_t kRandomTerrainFrames = 40;
constexpr int32_t kRandomBrushSize = 2;
constexpr int32_t kTextLimit = 2000;
constexpr int32_t kTerrainGrey = 0x7BEF;
// Both ends are included: FillWorld paints 501 - 10 + 1 = 492 tiles in each direction.
constexpr int32_t kFillWorldFirst = 10;
constexpr int32_t kFillWorldLast = 501;
// The world in map units: 0x8000 / 64 gives 512 tiles across, 0x10000 / 64 gives 1024 down, and
// kUpperRows splits the height in half.
constexpr int32_t kWorldUnitsX = 0x8000;
constexpr int32_t kWorldUnitsY = 0x10000;
constexpr int32_t kUpperRows = 512;

// The keypad's '*', '+', '-' and '/' come as the codes of 'j', 'k', 'm'
// and 'o'.
constexpr uint8_t kKeyBrushLarger = 'j';
// The lower-case code differs from the capital used for a letter key: 'o' shrinks the brush while
// 'O' in OnKey runs the objects command.
constexpr uint8_t kKeyBrushSmaller = 'o';
constexpr uint8_t kKeyNextAccessory = 'k';
constexpr uint8_t kKeyPreviousAccessory = 'm';
constexpr uint8_t kKeyTab = 0x09;
constexpr uint8_t kKeySpace = 0x20;

// A row whose first value is a command id belongs to that command's submenu. The submenu ids are
// the parent id plus 1, 2 and 3, in the order of the rectangle tables below; OnCommand relies on
// both. The row with kCommandTableEnd closes the table.
const TCommandTableRow kTerrainCommands[] = {
    {kCommandGroupExtra, "Tile Brush", kTerrainCommandBrush},
    {kCommandGroupExtra, "Inside/Outside", kTerrainCommandInside},
    {kCommandGroupExtra, "Reflection", kTerrainCommandReflection},
    {kCommandGroupExtra, "Fog", kTerrainCommandFog},
    {kCommandGroupExtra, "Block", kTerrainCommandBlock},
    {kCommandGroupExtra, "Shroud", kTerrainCommandShroud},
    {kCommandGroupExtra, "Variations", kTerrainCommandVariations},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Generate Terrain", kTerrainCommandGenerate},
    {kCommandGroupExtra, "Remove Error Tiles", kTerrainCommandRemoveErrors},
    {kCommandGroupExtra, "Generate Inside Tiles", kTerrainCommandInsideTiles},
    {kCommandGroupExtra, nullptr, kCommandSeparatorRow},
    {kCommandGroupExtra, "Block World Borders", kTerrainCommandBlockBorders},
    {kCommandGroupExtra, "Block Non Plateau Tiles...", kTerrainCommandBlockNonPlateau},
    {kCommandGroupExtra, "Block Plateau Tiles...", kTerrainCommandBlockPlateau},
    {kCommandGroupExtra, "Unblock Tiles...", kTerrainCommandUnblock},
    {kTerrainCommandBlockNonPlateau, "Upper World", kTerrainCommandBlockNonPlateau + 1},
    {kTerrainCommandBlockNonPlateau, "Lower World", kTerrainCommandBlockNonPlateau + 2},
    {kTerrainCommandBlockNonPlateau, "Complete", kTerrainCommandBlockNonPlateau + 3},
    {kTerrainCommandBlockPlateau, "Upper World", kTerrainCommandBlockPlateau + 1},
    {kTerrainCommandBlockPlateau, "Lower World", kTerrainCommandBlockPlateau + 2},
    {kTerrainCommandBlockPlateau, "Complete", kTerrainCommandBlockPlateau + 3},
    {kTerrainCommandUnblock, "Upper World", kTerrainCommandUnblock + 1},
    {kTerrainCommandUnblock, "Lower World", kTerrainCommandUnblock + 2},
    {kTerrainCommandUnblock, "Complete", kTerrainCommandUnblock + 3},
    {0, nullptr, kCommandTableEnd},
};

// The mode chosen by each of 7001-7008.
struct TTerrainModeCommand {
    int32_t command;
    int32_t mode;
};
// OnCommand searches this table before its switch, so a command listed here only changes the mode.
constexpr TTerrainModeCommand kTerrainModeCommands[] = {
    {kTerrainCommandBrush, kTerrainBrushMode},         {kTerrainCommandInside, kTerrainInsideMode},
    {kTerrainCommandReflection, kTerrainReflectionMode}, {kTerrainCommandFog, kTerrainFogMode},
    {kTerrainCommandBlock, kTerrainBlockMode},         {kTerrainCommandShroud, kTerrainShroudMode},
    {kTerrainCommandVariations, kTerrainVariationMode},
};

// The tile rectangles (x, y, width, height) of "Upper World", "Lower
// World" and "Complete".
struct TTerrainRect {
    int32_t x, y, width, height;
};
// In tiles, for the blocking passes. The index must match the submenu order, and each entry must
// cover the same area as its partner in kTerrainUnitRects: row 512 times 64 units is 0x8000.
constexpr TTerrainRect kTerrainTileRects[3] = {
    {0, 0, kWorldColumns, kUpperRows}, {0, kUpperRows, kWorldColumns, kUpperRows}, {0, 0, kWorldColumns, kWorldRows}};
// The same three areas in map units, because UnblockRect walks points and not tiles.
constexpr TTerrainRect kTerrainUnitRects[3] = {
    {0, 0, kWorldUnitsX, 0x8000}, {0, 0x8000, kWorldUnitsX, 0x8000}, {0, 0, kWorldUnitsX, kWorldUnitsY}};

// The mode texts; mode 0's depends on the terrain.
const char* const kTerrainModeTexts[8] = {
    nullptr,
    "tile brush / set/reset reflection property",
    "tile brush / set/reset fog property",
    "tile brush / set/reset inside property",
    "tile brush / tile-based accessory mode",
    "tile brush / set/reset fixed shroud",
    "tile brush / set/reset tile blocking",
    "tile brush / edit tile variations",
};

// Passes a palette click on to the editor given as data. The palette's destructor sends item -1
// the same way.
void TerrainPaletteChosen(void* data, int32_t item, int32_t)
{
    static_cast<CTerrainEditor*>(data)->OnPaletteItem(item);
}

void TerrainVariationChosen(void* data, int32_t entry, CImageOverviewWindow*)
{
    static_cast<CTerrainEditor*>(data)->OnVariationEntry(entry);
}

void TerrainLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    MapViewLine(x1, y1, x2, y2, colour);
}

// The far edges lie at x + width and y + height, so the frames of two neighbouring tiles share a
// line.
void TerrainFrame(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    TerrainLine(x, y, x + width, y, colour);
    TerrainLine(x + width, y, x + width, y + height, colour);
    TerrainLine(x + width, y + height, x, y + height, colour);
    TerrainLine(x, y + height, x, y, colour);
}

// A plate on a layer goes with the manager's next update; others at once.
bool TerrainPlateShown(const CPlate* plate)
{
    // The position itself is not used; only the success of the lookup tells whether the plate is
    // on a layer. Without a plate manager the answer is false, and callers then delete the plate
    // themselves.
    int32_t x = 0;
    int32_t y = 0;
    return g_PlateManager && g_PlateManager->GetPlatePosition(plate, &x, &y);
}

bool TileInWorld(int32_t x, int32_t y)
{
    return x >= 0 && x < kWorldColumns && y >= 0 && y < kWorldRows;
}

} // namespace

// --- The terrain palette and its source ---

int32_t CTerrainPaletteSource::GetCount()
{
    return Rules() ? Rules()->GetTerrainCount() : 0;
}

// Shows each terrain by the floor picture of a plain tile. The image stays -1 when there are no
// rules or the rules offer no tile for the terrain.
void CTerrainPaletteSource::GetItem(int32_t index, int32_t* image, int32_t* list)
{
    *image = -1;
    *list = kTerrainImageList;
    if (!Rules())
        return;
    if (const std::optional<TTilePair> pair = Rules()->ChooseTile(index, kPlainSystem))
        *image = pair->picture;
}

CTerrainPalette::CTerrainPalette() : CTilePalette(nullptr)
{
    m_images = g_ScaledImageManager;
}

// Lets go of the source first, then reports item -1, on which the editor forgets its window
// pointer. Without that report the pointer would dangle after the user closed the window.
CTerrainPalette::~CTerrainPalette()
{
    SetSource(nullptr);
    if (m_clicked)
        m_clicked(m_clickedData, -1, 0);
}

int CTerrainPalette::MouseDown(int, int, int y)
{
    // The inverse of the layout in DrawToSurface: y = 130 gives 130 / 64 = item 2. A click below
    // the last item gives a number past the end, which OnPaletteItem rejects.
    if (m_clicked)
        m_clicked(m_clickedData, y / kTerrainTileUnits, 0);
    return -1;
}

void CTerrainPalette::DrawToSurface(CBMSurface* surface, int, int y, int)
{
    if (!m_images || !surface)
        return;
    for (int32_t i = 0; i < ItemCount(); ++i)
        BlitToEditorSurface(surface, ItemSprite(i), surface->left, y + kTerrainTileUnits * i);
}

// --- The module ---

CEditorModule* MakeTerrainEditor(CEditorMapView* view)
{
    return new CTerrainEditor(view);
}

// Opens the palette window and takes over the extra command group. The destructor undoes the same
// steps, so a change here needs its counterpart there.
CTerrainEditor::CTerrainEditor(CEditorMapView* view) : CEditorModule(view)
{
    OpenTileGroupWindow();
    if (m_view)
        m_view->SelectProperties("TILE_BRUSH");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(4002, true);
        g_CommandBar->CheckItem(4004, true);
        // Emptied before the rows are added, so that rows already in the group do not stay beside
        // these.
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kTerrainCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Terrain Editor");
}

CTerrainEditor::~CTerrainEditor()
{
    if (g_CommandBar) {
        g_CommandBar->CheckItem(4002, false);
        g_CommandBar->CheckItem(4004, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
    // The window goes before its source: the palette holds a pointer to m_terrainSource until its
    // own destructor detaches it.
    CloseTileGroupWindow();
    delete m_terrainSource;
    m_terrainSource = nullptr;
    CloseVariationWindow();
}

void CTerrainEditor::OpenTileGroupWindow()
{
    // Overwrites the pointer, so a caller that reopens the window has to delete the old source
    // first, as OnCommand does. The editor owns the source; the palette only refers to it.
    m_terrainSource = new CTerrainPaletteSource;
    auto* palette = new CTerrainPalette;
    palette->SetCallback(TerrainPaletteChosen, this);
    palette->SetSource(m_terrainSource);
    m_tileGroupWindow = MakeTileGroupPlate(palette);
    if (!m_tileGroupWindow)
        return;
    m_tileGroupWindow->SetPersistKeys(kEditorWindowPersistKey, kTileGroupWindowId, 1, 0);
    int32_t x = 0;
    int32_t y = 0;
    GetEditorWindowPos(kEditorWindowPersistKey, kTileGroupWindowId, 1, 0, &x, &y);
    // Below the command bar, so that the window covers none of its menus.
    if (g_CommandBar)
        y = std::max(y, g_CommandBar->Bottom());
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, m_tileGroupWindow, x, y, 1);
}

void CTerrainEditor::CloseTileGroupWindow()
{
    // A local copy is needed because destroying the palette calls OnPaletteItem with -1, which
    // clears the member in the middle of this method.
    CControlPlate* window = m_tileGroupWindow;
    if (!window)
        return;
    window->Close();
    // The update runs at once so that the plate is destroyed here and not later: the palette's
    // destructor calls the editor and touches the source, and the editor's destructor is about to
    // release both.
    if (TerrainPlateShown(window))
        g_PlateManager->Update(0);
    else
        delete window;
    m_tileGroupWindow = nullptr;
}

void CTerrainEditor::OnPaletteItem(int32_t item)
{
    // A negative item means that the palette is being destroyed, so only the pointer is dropped
    // and the selected terrain stays.
    if (item < 0) {
        m_tileGroupWindow = nullptr;
        return;
    }
    // In variation mode m_terrain belongs to the clicked tile, so palette clicks are ignored. The
    // upper bound catches clicks below the last item.
    if (m_mode == kTerrainVariationMode || !g_TerrainRules || item >= g_TerrainRules->GetTerrainCount())
        return;
    m_terrain = item;
    SetBrushModeText();
}

void CTerrainEditor::SetBrushModeText()
{
    if (!m_view)
        return;
    const char* name = g_TerrainRules ? g_TerrainRules->GetTerrainName(m_terrain) : nullptr;
    // Terrain 0 counts as no selection, just like -1; the two fills also demand a terrain above 0.
    if (m_terrain <= 0 || !name)
        m_view->SetModeText("%s", "tile brush / no terrain selected");
    else
        m_view->SetModeText("tile brush / terrain='%s'", name);
}

void CTerrainEditor::SetMode(int32_t mode)
{
    // Closed on every call, even one that chooses the variation mode again or is rejected by the
    // range check below.
    CloseVariationWindow();
    if (mode < kTerrainBrushMode || mode > kTerrainVariationMode)
        return;
    m_mode = mode;
    // With both at -1 the variation window stays empty until a tile is clicked. The terrain chosen
    // for the brush is lost by this, so going straight back to the brush shows that none is
    // selected.
    if (mode == kTerrainVariationMode) {
        m_terrain = -1;
        m_variationSystem = -1;
    }
    if (mode == kTerrainBrushMode)
        SetBrushModeText();
    else if (m_view)
        m_view->SetModeText("%s", kTerrainModeTexts[mode]);
}

// Runs the base class first and returns its result on every path. After that come the reopening of
// the palette, the mode commands, the single commands and last the submenus.
int CTerrainEditor::OnCommand(int32_t id)
{
    const int result = CEditorModule::OnCommand(id);
    // "Tile Brush" also brings back a Tile Group Window the user closed.
    if (id == kTerrainCommandBrush && !m_tileGroupWindow) {
        // The source outlives a window the user closed, because the palette only detached from it.
        // It is freed before OpenTileGroupWindow replaces the pointer.
        delete m_terrainSource;
        m_terrainSource = nullptr;
        OpenTileGroupWindow();
    }
    for (const TTerrainModeCommand& row : kTerrainModeCommands)
        if (row.command == id) {
            SetMode(row.mode);
            return result;
        }
    switch (id) {
    case kTerrainCommandGenerate: {
        SketchImage sketch;
        sketch.Clear();
        // The terrain is generated only from a sketch that loaded; Free runs in both cases.
        if (sketch.Load(kSketchFile))
            sketch.GenerateTerrain();
        sketch.Free();
        return result;
    }
    case kTerrainCommandRemoveErrors:
        if (g_TerrainRules)
            g_TerrainRules->RemoveErrorTiles();
        return result;
    case kTerrainCommandBlockBorders: BlockWorldBorders(); return result;
    case kTerrainCommandInsideTiles:
        // Covers the upper 512 rows only, unlike the blocking commands, which offer both halves.
        if (g_TerrainRules)
            g_TerrainRules->GenerateInsideTiles(0, 0, kWorldColumns, kUpperRows);
        return result;
    default: break;
    }
    // Finds the submenu row by its offset: kTerrainCommandUnblock + 2 matches at n = 1 and clears
    // the lower world, from unit row 0x8000 on. An id that fits no row falls through and does
    // nothing more.
    for (int32_t n = 0; n < 3; ++n) {
        const TTerrainRect& tiles = kTerrainTileRects[n];
        const TTerrainRect& units = kTerrainUnitRects[n];
        if (id == kTerrainCommandBlockNonPlateau + 1 + n)
            BlockNonPlateauTiles(tiles.x, tiles.y, tiles.width, tiles.height);
        else if (id == kTerrainCommandBlockPlateau + 1 + n)
            BlockPlateauTiles(tiles.x, tiles.y, tiles.width, tiles.height);
        else if (id == kTerrainCommandUnblock + 1 + n)
            UnblockRect(units.x, units.y, units.width, units.height);
    }
    return result;
}

// --- Keys ---

bool CTerrainEditor::OnKey(const EditorKeyRecord& key)
{
    // The base class has the first say; a key it takes never reaches the editor's own keys.
    if (CEditorModule::OnKey(key))
        return true;
    // Key releases are not handled here, so each toggle below flips once per key-down record.
    if (!key.down || !key.key)
        return false;
    TileRecord tile;
    switch (key.key) {
    case 'A': SetMode(kTerrainAccessoryMode); return true;
    case 'D': SetMode(kTerrainBrushMode); return true;
    case 'E':
        if (g_TerrainRules)
            g_TerrainRules->ClearErrorCoverAt(m_tileX, m_tileY);
        return true;
    case 'F': SetMode(kTerrainFogMode); return true;
    case 'I': SetMode(kTerrainInsideMode); return true;
    case 'J':
        if (g_World && g_World->ReadTile(m_tileX, m_tileY, &tile)) {
            // Takes away the cover and the used flag; the floor tile and the other flags are
            // written back as they were read.
            tile.cover = -1;
            tile.flags &= uint8_t(~kTileFlagUsed);
            g_World->WriteTile(m_tileX, m_tileY, tile);
        }
        return true;
    case 'O': CEditorModule::OnCommand(kViewObjects); return true;
    // Applies to strokes by mouse only: the fills and the random painting pass false to
    // ApplyBrush.
    case 'P': m_protect = !m_protect; return true;
    case 'R': SetMode(kTerrainReflectionMode); return true;
    default: break;
    }
    // Letters handled above never arrive in KeyOfMode, so a new key for one mode must not reuse
    // any of them.
    return KeyOfMode(key);
}

// Returns true when the current mode uses the key, even if missing data or an empty list kept it
// from having an effect.
bool CTerrainEditor::KeyOfMode(const EditorKeyRecord& key)
{
    const int32_t accessories = g_AccessoryList ? g_AccessoryList->GetCount() : 0;
    switch (m_mode) {
    case kTerrainBrushMode:
        switch (key.key) {
        case kKeyTab:
            if (g_TerrainRules && g_World) {
                TileRecord tile;
                if (g_World->ReadTile(m_tileX, m_tileY, &tile)) {
                    const int32_t terrain = g_TerrainRules->TerrainOfTile(tile.floor, tile.cover);
                    // Picks up the terrain under the mouse. A tile that belongs to no known
                    // terrain leaves the current selection alone.
                    if (terrain >= 0 && terrain < g_TerrainRules->GetTerrainCount())
                        m_terrain = terrain;
                    SetBrushModeText();
                }
            }
            return true;
        case 'G':
            if (m_terrain > 0) {
                // Shift and Ctrl must both be held for the world fill; any other combination fills
                // just the visible part.
                if (key.shift && key.ctrl)
                    FillWorld();
                else
                    FillScreen();
            }
            return true;
        case 'H': m_randomPainting = !m_randomPainting; return true;
        case kKeyBrushLarger:
            // Both sides move together and are held within 0 to kMaxBrushSize, so repeated presses
            // at a limit change nothing.
            m_brushWidth = std::min(m_brushWidth + 1, kMaxBrushSize);
            m_brushHeight = std::min(m_brushHeight + 1, kMaxBrushSize);
            return true;
        case kKeyBrushSmaller:
            m_brushWidth = std::max(m_brushWidth - 1, 0);
            m_brushHeight = std::max(m_brushHeight - 1, 0);
            return true;
        case 'M': ClearTileBlocking(false); return true;
        case 'N': ClearTileBlocking(true); return true;
        default: return false;
        }
    case kTerrainAccessoryMode:
        switch (key.key) {
        case 'W':
            if (g_AccessoryList)
                g_AccessoryList->PlaceAtCursor(m_tileX, m_tileY);
            return true;
        case kKeyNextAccessory:
            // Wraps at both ends: with 5 accessories the next after 4 is 0, and the one before 0
            // is 4. With an empty list the selection stays.
            if (accessories > 0)
                m_accessory = m_accessory + 1 >= accessories ? 0 : m_accessory + 1;
            return true;
        case kKeyPreviousAccessory:
            if (accessories > 0)
                m_accessory = m_accessory - 1 < 0 ? accessories - 1 : m_accessory - 1;
            return true;
        default: return false;
        }
    case kTerrainBlockMode:
        if (key.key != 'U' || !m_view)
            return false;
        // Clears the blocking of the part of the map on screen, starting at the view's origin.
        UnblockRect(m_view->GetOriginX(), m_view->GetOriginY(), g_ScreenWidth, g_ScreenHeight);
        return true;
    case kTerrainVariationMode:
        if (key.key != kKeySpace)
            return false;
        // The old window is disowned before its pointer is overwritten, so it cannot report to the
        // editor about a window that has been replaced.
        CloseVariationWindow();
        m_variationWindow = new CImageOverviewWindow(TerrainVariationChosen, this);
        if (g_PlateManager)
            g_PlateManager->AddPlate(kEditorPlateLayer, m_variationWindow, kImageOverviewX, kImageOverviewY, 1);
        FillVariationWindow();
        return true;
    default: return false;
    }
}

// The mouse tile's blocking word and the tile flag of its four cells.
void CTerrainEditor::ClearTileBlocking(bool block)
{
    TileRecord tile;
    if (!g_World || !g_World->ReadTile(m_tileX, m_tileY, &tile))
        return;
    // Sets all sixteen bits of the word or none, so the whole tile is blocked or free.
    tile.blocking = block ? int16_t(-1) : int16_t(0);
    g_World->WriteTile(m_tileX, m_tileY, tile);
    const int32_t x = kTerrainTileUnits * m_tileX;
    const int32_t y = kTerrainTileUnits * m_tileY;
    // Keeps the cells in step with the tile record, one point per cell: tile (3, 2) starts at
    // (192, 128), and the points are x = 192 and 224 at y = 128 and 160. The flag is
    // kCellFlagTile, apart from the kCellFlagBlocked that is set by hand.
    for (const int32_t dy : {0, kTerrainCellUnits})
        for (const int32_t dx : {0, kTerrainCellUnits}) {
            if (block)
                SetCellFlagsAt(x + dx, y + dy, kCellFlagTile);
            else
                ClearCellFlagsAt(x + dx, y + dy, kCellFlagTile);
        }
}

// --- Cells under world points ---

namespace {

// Maps a world point to the skewed cell grid, where the column grows with y as well: (100, 70)
// gives column 170 / 32 = 5 and row 70 / 32 = 2. Negative points are refused first, since integer
// division would round -10 / 32 to 0 and hit a border cell. Null means that no cell lies there.
CellRecord* TerrainCellAt(int32_t wx, int32_t wy)
{
    if (!g_CellManager || wx < 0 || wy < 0)
        return nullptr;
    const int32_t column = (wx + wy) / kTerrainCellUnits;
    const int32_t row = wy / kTerrainCellUnits;
    return ValidCell(column, row) ? &g_CellManager->CellAt(column, row) : nullptr;
}

} // namespace

// Adds the bits to those already set; a point outside the grid is ignored, so callers need no
// bounds check.
void CTerrainEditor::SetCellFlagsAt(int32_t wx, int32_t wy, uint16_t bits)
{
    if (CellRecord* cell = TerrainCellAt(wx, wy))
        cell->flags |= bits;
}

void CTerrainEditor::ClearCellFlagsAt(int32_t wx, int32_t wy, uint16_t bits)
{
    // The complement is computed as an int, and the cast brings it back to the width of the flags.
    if (CellRecord* cell = TerrainCellAt(wx, wy))
        cell->flags &= uint16_t(~bits);
}

uint16_t CTerrainEditor::CellFlagsAt(int32_t wx, int32_t wy) const
{
    const CellRecord* cell = TerrainCellAt(wx, wy);
    // A point outside the grid reads as having no flags, so BlockMouse takes it for an unblocked
    // cell.
    return cell ? cell->flags : 0;
}

// --- Mouse ---

void CTerrainEditor::OnMouse(const EditorMouseRecord& mouse)
{
    CEditorModule::OnMouse(mouse);
    // Stored in every mode and before the switch, because the mode handlers, the keys and the
    // frame drawing all work on this tile.
    m_tileX = mouse.cellX;
    m_tileY = mouse.cellY;
    switch (m_mode) {
    case kTerrainBrushMode: BrushMouse(mouse); break;
    case kTerrainReflectionMode:
    case kTerrainFogMode:
    case kTerrainInsideMode: {
        if (!mouse.leftDown)
            break;
        // The three flag modes differ only in the bit they write; Ctrl clears it and a plain drag
        // sets it.
        const uint8_t bits = m_mode == kTerrainReflectionMode ? kTileFlagReflective
                             : m_mode == kTerrainFogMode      ? kTileFlagFog
                                                              : kTileFlagInside;
        if (mouse.ctrl)
            ClearTileFlag(m_tileX, m_tileY, bits);
        else
            SetTileFlag(m_tileX, m_tileY, bits);
        // Done after the flag is written, for the tile and its neighbours on the left and right:
        // at x = 10 the call covers tiles 9, 10 and 11 of that row.
        if (m_mode == kTerrainInsideMode && g_TerrainRules)
            g_TerrainRules->GenerateInsideTiles(m_tileX - 1, m_tileY, 3, 1);
        break;
    }
    case kTerrainAccessoryMode:
        if (mouse.leftDown && m_accessory >= 0 && g_AccessoryList && m_accessory < g_AccessoryList->GetCount())
            g_AccessoryList->Place(m_tileX, m_tileY, m_accessory);
        break;
    case kTerrainShroudMode:
        // The mouse position is relative to the view, so the origin is added to get map units. A
        // plain drag writes 0 and Ctrl writes 1.
        if (mouse.leftDown && m_view)
            g_ShroudMap.SetCellAt(m_view->GetOriginX() + mouse.x, m_view->GetOriginY() + mouse.y,
                                  mouse.ctrl ? 1 : 0);
        break;
    case kTerrainBlockMode: BlockMouse(mouse); break;
    case kTerrainVariationMode:
        if (!mouse.leftDown || !g_World || !g_TerrainRules)
            break;
        if (TileRecord tile; g_World->ReadTile(m_tileX, m_tileY, &tile)) {
            // The picked tile becomes the target of OnVariationEntry and is framed by OnFrame. It
            // is remembered even while no window is open, so a window opened later shows its
            // variations.
            m_lastX = m_tileX;
            m_lastY = m_tileY;
            m_terrain = g_TerrainRules->TerrainOfTile(tile.floor, tile.cover);
            m_variationSystem = g_TerrainRules->SystemOfTile(tile.floor, tile.cover);
            FillVariationWindow();
        }
        break;
    default: break;
    }
}

void CTerrainEditor::BrushMouse(const EditorMouseRecord& mouse)
{
    // Paints once per tile entered, not once per mouse record, so a held button does not apply the
    // brush again to a tile it rests on.
    if (mouse.leftDown && (m_tileX != m_lastX || m_tileY != m_lastY)) {
        // Without a selection m_terrain can be -1; the brush then paints terrain 0.
        if (g_TerrainRules)
            g_TerrainRules->ApplyBrush(m_tileX, m_tileY, std::max(m_terrain, 0), m_brushWidth, m_brushHeight,
                                       m_protect);
        m_lastX = m_tileX;
        m_lastY = m_tileY;
    }
    // Forgetting the last tile lets the next click paint the same tile again.
    if (mouse.leftReleased) {
        m_lastX = -1;
        m_lastY = -1;
    }
}

void CTerrainEditor::BlockMouse(const EditorMouseRecord& mouse)
{
    if (!m_view)
        return;
    const int32_t wx = m_view->GetOriginX() + mouse.x;
    const int32_t wy = m_view->GetOriginY() + mouse.y;
    // The first cell decides for the whole stroke: starting on a blocked cell makes the drag
    // unblock, starting on a free one makes it block. Deciding anew for each record would make a
    // cell flicker while the button is held on it.
    if (mouse.leftPressed)
        m_strokeUnblocks = (CellFlagsAt(wx, wy) & kCellFlagBlocked) != 0;
    if (!mouse.leftDown && !mouse.leftPressed)
        return;
    if (m_strokeUnblocks)
        ClearCellFlagsAt(wx, wy, kCellFlagBlocked);
    else
        SetCellFlagsAt(wx, wy, kCellFlagBlocked);
}

// --- Tile flags ---

void CTerrainEditor::SetTileFlag(int32_t x, int32_t y, uint8_t bits)
{
    TileRecord tile;
    if (!g_World || !g_World->ReadTile(x, y, &tile))
        return;
    tile.flags |= bits;
    g_World->WriteTile(x, y, tile);
}

void CTerrainEditor::ClearTileFlag(int32_t x, int32_t y, uint8_t bits)
{
    TileRecord tile;
    if (!g_World || !g_World->ReadTile(x, y, &tile))
        return;
    // The end flags go together with the inside flag, so no tile is left as the end of an inside
    // stretch it has ceased to belong to.
    if (m_mode == kTerrainInsideMode && bits == kTileFlagInside)
        tile.flags &= uint8_t(~(kTileFlagInside | kTileFlagLeftEnd | kTileFlagRightEnd));
    else
        tile.flags &= uint8_t(~bits);
    g_World->WriteTile(x, y, tile);
}

// --- Fills and blocking passes ---

void CTerrainEditor::PaintOneTile(int32_t x, int32_t y, const TTilePair& pair)
{
    // Writes both layers without fitting the neighbours to them. It uses g_World unchecked, so
    // callers must test it first.
    g_World->SetFloorTile(x, y, pair.picture);
    g_World->SetCoverTile(x, y, pair.cover);
}

void CTerrainEditor::FillScreen()
{
    if (!g_World || !g_TerrainRules || !m_view || m_terrain <= 0)
        return;
    // Chosen once, so the whole inner area gets the same floor and cover.
    const std::optional<TTilePair> pair = g_TerrainRules->ChooseTile(m_terrain, kPlainSystem);
    if (!pair)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    // The first tile is rounded up to one that starts on screen. With an origin of 100 and a
    // screen width of 1024, x0 is 163 / 64 = 2 and x1 is 1061 / 64 = 16.
    const int32_t x0 = (ox + kTerrainTileUnits - 1) / kTerrainTileUnits;
    const int32_t x1 = (ox + g_ScreenWidth - kTerrainTileUnits + 1) / kTerrainTileUnits;
    const int32_t y0 = (oy + kTerrainTileUnits - 1) / kTerrainTileUnits;
    const int32_t y1 = (oy + g_ScreenHeight - kTerrainTileUnits + 1) / kTerrainTileUnits;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            if (TileInWorld(x, y))
                PaintOneTile(x, y, *pair);
    // The ring one tile outside the filled area goes through the terrain rules instead of
    // PaintOneTile. In the example above its columns are 1 and 17. The corners are brushed in both
    // loops.
    for (int32_t x = x0 - 1; x <= x1 + 1; ++x) {
        g_TerrainRules->ApplyBrush(x, y0 - 1, m_terrain, 1, 1, false);
        g_TerrainRules->ApplyBrush(x, y1 + 1, m_terrain, 1, 1, false);
    }
    for (int32_t y = y0 - 1; y <= y1 + 1; ++y) {
        g_TerrainRules->ApplyBrush(x0 - 1, y, m_terrain, 1, 1, false);
        g_TerrainRules->ApplyBrush(x1 + 1, y, m_terrain, 1, 1, false);
    }
}

void CTerrainEditor::FillWorld()
{
    if (!g_World || !g_TerrainRules || m_terrain <= 0)
        return;
    const std::optional<TTilePair> pair = g_TerrainRules->ChooseTile(m_terrain, kPlainSystem);
    if (!pair)
        return;
    // Leaves tiles 0 to 9 and those from 502 on untouched. Unlike FillScreen, it brushes no ring
    // around the area.
    for (int32_t y = kFillWorldFirst; y <= kFillWorldLast; ++y)
        for (int32_t x = kFillWorldFirst; x <= kFillWorldLast; ++x)
            PaintOneTile(x, y, *pair);
}

void CTerrainEditor::BlockNonPlateauTiles(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!g_CellManager)
        return;
    // Two cells per tile each way; c and r count straight cells, and the skewed grid has the same
    // cell at column c + r. Tile (3, 2) alone gives r = 4 to 5 and c = 6 to 7, hence cells (10,
    // 4), (11, 4), (11, 5) and (12, 5). SetCellFlagsAt turns the point (32c, 32r) back into the
    // same cell.
    for (int32_t r = 2 * y; r < 2 * (y + height); ++r)
        for (int32_t c = 2 * x; c < 2 * (x + width); ++c)
            if (ValidCell(c + r, r) && !(g_CellManager->CellAt(c + r, r).flags & kCellFlagPlateau))
                SetCellFlagsAt(kTerrainCellUnits * c, kTerrainCellUnits * r, kCellFlagBlocked);
}

// Walks the cells as BlockNonPlateauTiles does, but tests for a height other than 0 and not for
// kCellFlagPlateau.
void CTerrainEditor::BlockPlateauTiles(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!g_CellManager)
        return;
    for (int32_t r = 2 * y; r < 2 * (y + height); ++r)
        for (int32_t c = 2 * x; c < 2 * (x + width); ++c)
            if (ValidCell(c + r, r) && MapViewCellHeight(g_CellManager, c + r, r) != 0)
                SetCellFlagsAt(kTerrainCellUnits * c, kTerrainCellUnits * r, kCellFlagBlocked);
}

// Takes map units and visits one point every 32 of them: a width of 64 from x = 10 touches x = 10
// and 42. Points outside the grid are ignored by ClearCellFlagsAt.
void CTerrainEditor::UnblockRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    for (int32_t dy = 0; dy < height; dy += kTerrainCellUnits)
        for (int32_t dx = 0; dx < width; dx += kTerrainCellUnits)
            ClearCellFlagsAt(x + dx, y + dy, kCellFlagBlocked);
}

void CTerrainEditor::BlockWorldBorders()
{
    // Walks all four sides of the upper world at once: a is x for the top and bottom edges and y
    // for the left and right ones. It ends at 0x7FE0, the last multiple of 32 below 0x8000.
    for (int32_t a = 0; a <= 0x7FE0; a += kTerrainCellUnits) {
        // Steps of a whole tile across the band: b takes the 12 values from 0 to 704.
        for (int32_t b = 0; b < 714; b += kTerrainTileUnits)
            g_ShroudMap.SetCellAt(a, b, 0);
        for (int32_t b = 32160; b < 0x7FFF; b += kTerrainTileUnits)
            g_ShroudMap.SetCellAt(a, b, 0);
        // Two neighbouring cell rows on each side make the barrier two cells thick: 512 and 544
        // are rows 16 and 17, 32160 and 32192 are rows 1005 and 1006.
        for (const int32_t b : {512, 544, 32192, 32160})
            SetCellFlagsAt(a, b, kCellFlagBlocked);
        for (int32_t b = 0; b < 714; b += kTerrainTileUnits)
            g_ShroudMap.SetCellAt(b, a, 0);
        for (int32_t b = 32022; b < 0x7FFF; b += kTerrainTileUnits)
            g_ShroudMap.SetCellAt(b, a, 0);
        // The same for the left and right sides. The values are no multiples of 32, yet 682 and
        // 714 still fall into neighbouring cells, 21 and 22 before the skew by y.
        for (const int32_t b : {682, 714, 32022, 31990})
            SetCellFlagsAt(b, a, kCellFlagBlocked);
    }
}

// --- Variations ---

void CTerrainEditor::FillVariationWindow()
{
    if (!m_variationWindow)
        return;
    // Images and tile list are emptied together, since an image's entry number is an index into
    // m_variationTiles. This comes before the checks below, so a tile without a known terrain
    // leaves an empty window and not the old pictures.
    m_variationWindow->ClearImages();
    m_variationTiles.clear();
    if (!g_TerrainRules || m_terrain < 0 || m_variationSystem < 0)
        return;
    const TTileSlot* slot = g_TerrainRules->GetSlot(m_terrain, m_variationSystem);
    if (!slot)
        return;
    for (const std::vector<TTilePair>& list : *slot)
        for (const TTilePair& pair : list) {
            // Numbers run on across the lists of the slot: lists of 3 and 2 pairs give entries 0
            // to 2 and 3 to 4.
            const int32_t entry = int32_t(m_variationTiles.size());
            m_variationTiles.push_back(pair);
            // A pair without a floor picture is shown by its cover.
            m_variationWindow->AddImage(pair.picture >= 0 ? pair.picture : pair.cover, entry);
        }
}

void CTerrainEditor::CloseVariationWindow()
{
    CImageOverviewWindow* window = m_variationWindow;
    if (!window)
        return;
    // The pointer is cleared and the window disowned before it is closed. A shown window lives on
    // until the manager's next update, when the editor may already be gone.
    m_variationWindow = nullptr;
    window->Disown();
    if (TerrainPlateShown(window))
        window->Close();
    else
        delete window;
}

void CTerrainEditor::OnVariationEntry(int32_t entry)
{
    // A negative entry tells that the window is gone, so the pointer is dropped without closing
    // anything.
    if (entry < 0) {
        m_variationWindow = nullptr;
        return;
    }
    // The list may be shorter than the entry number suggests, and the last tile is (-1, -1) after
    // a brush stroke ends; either case paints nothing.
    if (entry >= int32_t(m_variationTiles.size()) || !g_World || !TileInWorld(m_lastX, m_lastY))
        return;
    PaintOneTile(m_lastX, m_lastY, m_variationTiles[size_t(entry)]);
}

// --- Frame ---

void CTerrainEditor::OnFrame()
{
    if (!m_view)
        return;
    // The map is drawn first, so that the marks of the current mode come on top of it.
    m_view->Draw();
    switch (m_mode) {
    case kTerrainBrushMode: DrawBrushFrame(); break;
    case kTerrainReflectionMode:
    case kTerrainFogMode:
    case kTerrainInsideMode: DrawFlagFrame(); break;
    case kTerrainAccessoryMode: DrawAccessoryFrame(); break;
    case kTerrainBlockMode: m_view->DrawCellGrid(kTerrainGrey, true); break;
    case kTerrainVariationMode:
        // No frame while no tile is remembered, which is the case when m_lastX is -1.
        if (m_lastX >= 0)
            TerrainFrame(kTerrainTileUnits * m_lastX - m_view->GetOriginX(), kTerrainTileUnits * m_lastY - m_view->GetOriginY(),
                         kTerrainTileUnits, kTerrainTileUnits, kMapViewWhite);
        break;
    default: break;
    }
}

void CTerrainEditor::DrawBrushFrame()
{
    // Random painting is tied to drawing: while it is on, every frame in brush mode changes the
    // map somewhere on screen.
    if (m_randomPainting && g_TerrainRules && g_TerrainRules->GetTerrainCount() > 0) {
        // Counting past 40 means that the terrain changes on every 41st frame, while the place
        // changes on each one.
        if (++m_randomCounter > kRandomTerrainFrames) {
            m_randomTerrain = Rand() % g_TerrainRules->GetTerrainCount();
            m_randomCounter = 0;
        }
        // At least 1, because a screen smaller than a tile would otherwise make the remainder
        // below divide by zero.
        const int32_t rows = std::max(g_ScreenHeight / kTerrainTileUnits, 1);
        const int32_t columns = std::max(g_ScreenWidth / kTerrainTileUnits, 1);
        const int32_t y = m_view->GetOriginY() / kTerrainTileUnits + Rand() % rows;
        const int32_t x = m_view->GetOriginX() / kTerrainTileUnits + Rand() % columns;
        g_TerrainRules->ApplyBrush(x, y, m_randomTerrain, kRandomBrushSize, kRandomBrushSize, false);
    }
    const int32_t sx = kTerrainTileUnits * m_tileX - m_view->GetOriginX();
    const int32_t sy = kTerrainTileUnits * m_tileY - m_view->GetOriginY();
    // A brush one tile wide or high gets a second, grey frame of two by two tiles that begins one
    // tile above the mouse tile.
    if (m_brushWidth == 1 || m_brushHeight == 1)
        TerrainFrame(sx, sy - kTerrainTileUnits, 2 * kTerrainTileUnits, 2 * kTerrainTileUnits, kTerrainGrey);
    TerrainFrame(sx, sy, kTerrainTileUnits * m_brushWidth, kTerrainTileUnits * m_brushHeight, kMapViewWhite);
    TileRecord tile;
    // The tile is read only inside the world, and the labels are left out when it lies 2000 units
    // or more to the right or below. The first line is the terrain number, the second the floor
    // and cover tile.
    if (TileInWorld(m_tileX, m_tileY) && sx < kTextLimit && sy < kTextLimit && g_World &&
        g_World->ReadTile(m_tileX, m_tileY, &tile)) {
        const int32_t terrain = g_TerrainRules ? g_TerrainRules->TerrainOfTile(tile.floor, tile.cover) : 0;
        ScreenPrintfAt(sx, sy, kViewLabelDepth, "%d", terrain);
        ScreenPrintfAt(sx, sy + 10, kViewLabelDepth, "%d/%d", tile.floor, tile.cover);
    }
}

void CTerrainEditor::DrawFlagFrame()
{
    if (!g_World)
        return;
    const int32_t ox = m_view->GetOriginX();
    const int32_t oy = m_view->GetOriginY();
    // Rounds down, so the first tile may start off screen: an origin of 100 gives x0 = 1, drawn at
    // 64 - 100 = -36.
    const int32_t x0 = ox / kTerrainTileUnits;
    const int32_t y0 = oy / kTerrainTileUnits;
    for (int32_t y = y0; y < y0 + g_ScreenHeight / kTerrainTileUnits; ++y)
        for (int32_t x = x0; x < x0 + g_ScreenWidth / kTerrainTileUnits; ++x) {
            TileRecord tile;
            if (!g_World->ReadTile(x, y, &tile))
                continue;
            const int32_t sx = kTerrainTileUnits * x - ox;
            const int32_t sy = kTerrainTileUnits * y - oy;
            // Only the flag of the current mode is marked. An inside tile also shows its ends:
            // "IL-" is a left end, "I--" a tile with neither.
            if (m_mode == kTerrainReflectionMode && (tile.flags & kTileFlagReflective))
                ScreenPrintfAt(sx, sy, kViewLabelDepth, "%s", "R");
            else if (m_mode == kTerrainFogMode && (tile.flags & kTileFlagFog))
                ScreenPrintfAt(sx, sy, kViewLabelDepth, "%s", "F");
            else if (m_mode == kTerrainInsideMode && (tile.flags & kTileFlagInside))
                ScreenPrintfAt(sx, sy, kViewLabelDepth, "I%c%c", (tile.flags & kTileFlagLeftEnd) ? 'L' : '-',
                                   (tile.flags & kTileFlagRightEnd) ? 'R' : '-');
        }
}

void CTerrainEditor::DrawAccessoryFrame()
{
    // Covers both a missing list and a selection for which the list returns null; the text then
    // replaces the frame.
    const Accessory* accessory = g_AccessoryList ? g_AccessoryList->GetAccessory(m_accessory) : nullptr;
    if (!accessory) {
        ScreenPrintf(0, 30, "%s", "no accessory selected");
        return;
    }
    if (accessory->name)
        ScreenPrintf(0, 30, "current accessory: (%d) %s", m_accessory, accessory->name->c_str());
    else
        ScreenPrintf(0, 30, "current accessory: (%d) [unnamed]", m_accessory);
    // The frame grows right and down from the mouse tile by the accessory's size in tiles: a size
    // of 3 by 2 is drawn 192 by 128 units large.
    TerrainFrame(kTerrainTileUnits * m_tileX - m_view->GetOriginX(), kTerrainTileUnits * m_tileY - m_view->GetOriginY(),
                 kTerrainTileUnits * accessory->sizeX, kTerrainTileUnits * accessory->sizeY, kMapViewWhite);
}

// Does nothing while the mouse tile is outside the world, whatever the mode.
void CTerrainEditor::DrawTileSchemes()
{
    if (!m_view || !TileInWorld(m_tileX, m_tileY))
        return;
    m_view->DrawTileScheme(kMapViewBlue);
}
