/*
 * Keeps the editor's view of the world: where the screen lies in it, which overlays each named
 * property entry shows, and what the status line says. Draw runs once a frame and picks either the
 * floor at full scale or the scaled overview picture, then adds the plates, the cursor and the
 * overlays of the current entry. SetOrigin moves the loaded world window along with the screen,
 * except in the overview. SelectProperties must have chosen an entry before commands or overlays
 * have any effect.
 */
#include "editor/EditorMapView.h"

#include "editor/CommandBar.h"
#include "editor/EditorMouse.h"
#include "editor/EditorServices.h"
#include "editor/StateBar.h"
#include "editor/StatementReader.h"
#include "core/Config.h"
#include "core/ReplacementFile.h"
#include "core/ShellState.h"
#include "graphics/DrawCommands.h"
#include "graphics/FloorRenderer.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/TiledBitmap.h"
#include "objects/ObjectManager.h"
#include "plates/EditorWindow.h"
#include "plates/PlateManager.h"
#include "platform/win32/GamePath.h"
#include "world/MapManager.h"
#include "world/RoofManager.h"
#include "world/TileRecord.h"
#include "world/World.h"
#include "world/WorldView.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <strings.h>

CEditorMapView* g_EditorMapView = nullptr;

namespace {

constexpr int32_t kOverviewLevel = 3;
constexpr int32_t kOverviewTile = 64;
constexpr int32_t kOverviewDepth = 32000;
// The plates stand in front of the world's sprites, as in the game.
constexpr int kViewPlateDepth = -1000;
static_assert(kViewLabelDepth > kViewPlateDepth, "labels lie behind the windows");
constexpr size_t kStatusTextSize = 1024;
constexpr int32_t kFrameWidth = 100;
constexpr int32_t kFrameHeight = 200;
constexpr uint16_t kFrameWindowColour = 0xF800;
constexpr uint16_t kFrameViewColour = 0x07E0;

// Compared with the number of the matched statement, so the order must stay that of
// kViewStatements.
enum EViewStatement : int32_t {
    kStatementEntry,
    kStatementObjects,
    kStatementTileGrid,
    kStatementCellGrid,
    kStatementObjectCubes,
    kStatementGroundCubes,
    kStatementUsedCells,
    kStatementTileScheme,
    kStatementTileHeight,
    kStatementCellHeight,
    kStatementOverview,
    kStatementRoofs,
};

// LoadProperties takes the key from word 2 of the entry line and a flag from word 1 of the others,
// counted from 0; a changed pattern needs those numbers changed too.
const char* const kViewStatements[] = {
    "property entry $",    "show_objects #",     "show_tile_grid #",   "show_cell_grid #",
    "show_object_cubes #", "show_ground_cubes #", "show_used_cells #", "show_tile_scheme #",
    "show_tile_height #",  "show_cell_height #", "show_overview #",    "show_roofs #",
};

// The flag a flag statement sets.
bool* ViewStatementFlag(ViewPropertyEntry& entry, int32_t statement)
{
    switch (statement) {
    case kStatementObjects: return &entry.show_objects;
    case kStatementTileGrid: return &entry.show_tile_grid;
    case kStatementCellGrid: return &entry.show_cell_grid;
    case kStatementObjectCubes: return &entry.show_object_cubes;
    case kStatementGroundCubes: return &entry.show_ground_cubes;
    case kStatementUsedCells: return &entry.show_used_cells;
    case kStatementTileScheme: return &entry.show_tile_scheme;
    case kStatementTileHeight: return &entry.show_tile_height;
    case kStatementCellHeight: return &entry.show_cell_height;
    case kStatementOverview: return &entry.show_overview;
    case kStatementRoofs: return &entry.show_roofs;
    // Reached for an entry line or a statement that matches nothing; LoadProperties then skips it.
    default: return nullptr;
    }
}

// The flag a plain toggle command inverts; null for the others.
bool* ViewCommandFlag(ViewPropertyEntry& entry, int32_t id)
{
    // The cell grid and cell height commands are left out on purpose: they switch each other off,
    // which OnCommand handles itself.
    switch (id) {
    case kViewTileGrid: return &entry.show_tile_grid;
    case kViewObjectCubes: return &entry.show_object_cubes;
    case kViewGroundCubes: return &entry.show_ground_cubes;
    case kViewUsedCells: return &entry.show_used_cells;
    case kViewTileScheme: return &entry.show_tile_scheme;
    case kViewObjects: return &entry.show_objects;
    case kViewTileHeight: return &entry.show_tile_height;
    case kViewIllegalHeights: return &entry.show_illegal_heights;
    case kViewOverview: return &entry.show_overview;
    case kViewRoofs: return &entry.show_roofs;
    default: return nullptr;
    }
}

void ShowStateText(const char* field, const char* text)
{
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    if (g_StateBar)
        g_StateBar->SetText(field, "%s", text);
}

void QueueViewLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    const int32_t values[5] = {x1, y1, x2, y2, colour};
    g_DrawCommandList.Add(kDrawLine, values);
}

} // namespace

CEditorMapView::CEditorMapView(CEditorMouse* mouse)
    : m_mouse(mouse), m_floor(std::make_unique<CVorskedFloorRenderer>())
{
    // Sets the duration only; ShowMessage starts the timer.
    m_messageTimer.SetTimeout(kViewMessageMs);
    LoadProperties();
    if (g_BMGui)
        m_labelFont = GetEditorFont();
}

CEditorMapView::~CEditorMapView() = default;

void CEditorMapView::LoadProperties()
{
    LoadProperties(kViewPropertyFile);
}

void CEditorMapView::LoadProperties(const char* path)
{
    CStatementReader reader;
    reader.SetKeywords(kViewStatements, int32_t(std::size(kViewStatements)));
    // Without a file no entry is loaded, and SelectProperties makes entries with default values as
    // they are asked for.
    if (!reader.Open(path)) {
        ShowEditorMessage("The view property file format has changed\nAll values are being set to their default "
                          "values\nThis message box won't appear anymore when you saved\nyour custom preferences "
                          "the first time");
        return;
    }
    // Flag lines before the first entry line have no entry to go to and are dropped.
    ViewPropertyEntry* entry = nullptr;
    while (reader.ReadStatement()) {
        const int32_t match = reader.GetMatch();
        if (match == kStatementEntry) {
            auto made = std::make_unique<ViewPropertyEntry>();
            made->key = reader.GetString(2);
            // No statement of the file carries this flag, so each loaded entry starts with it on.
            made->show_illegal_heights = true;
            // The plain pointer stays good when the vector grows, since only the unique_ptr moves
            // and not the entry it owns.
            entry = made.get();
            m_properties.push_back(std::move(made));
        } else if (entry) {
            if (bool* flag = ViewStatementFlag(*entry, match))
                *flag = reader.GetInt(1) != 0;
        }
    }
}

void CEditorMapView::SaveProperties() const
{
    SaveProperties(kViewPropertyFile);
}

void CEditorMapView::SaveProperties(const char* path) const
{
    std::vector<const ViewPropertyEntry*> entries;
    // The pointers are borrowed from m_properties and used only during the write.
    for (const auto& entry : m_properties)
        entries.push_back(entry.get());
    WriteViewProperties(path, entries);
}

namespace {

// The key as the statement reader takes it back: quoted when it is empty,
// holds a blank or a tab, or begins with a quote. False for a key no line
// can carry (a quote or line break inside a quoted key, or a first
// character that makes it a number).
bool ViewKeyText(const std::string& key, std::string* text)
{
    if (key.find_first_of("\r\n") != std::string::npos)
        return false;
    if (!key.empty() && ((key[0] >= '0' && key[0] <= '9') || key[0] == '-'))
        return false;
    // A key such as old town is written in quotes, while town goes out bare.
    const bool quoted = key.empty() || key[0] == '"' || key.find_first_of(" \t") != std::string::npos;
    if (quoted && key.find('"') != std::string::npos)
        return false;
    *text = quoted ? '"' + key + '"' : key;
    return true;
}

} // namespace

bool WriteViewProperties(const char* path, const std::vector<const ViewPropertyEntry*>& entries)
{
    TReplacementFile replacement;
    if (!replacement.Open(path))
        return false;
    FILE* file = replacement.File();
    bool ok = true;
    for (const ViewPropertyEntry* entry : entries) {
        const ViewPropertyEntry& e = *entry;
        std::string key;
        // A key that cannot be written costs only its own entry; the others are still saved and
        // the result can still be true.
        if (!ViewKeyText(e.key, &key))
            continue;
        // The fprintf stands before "&& ok" so that it runs even after a failure, while ok stays
        // false once it has been lost.
        ok = std::fprintf(file, "property entry %s\n", key.c_str()) > 0 && ok;
        // The cell height line twice: the file has always had it so.
        const std::pair<const char*, bool> lines[] = {
            {"show_objects", e.show_objects},           {"show_tile_grid", e.show_tile_grid},
            {"show_cell_grid", e.show_cell_grid},       {"show_cell_height", e.show_cell_height},
            {"show_object_cubes", e.show_object_cubes}, {"show_ground_cubes", e.show_ground_cubes},
            {"show_used_cells", e.show_used_cells},     {"show_tile_scheme", e.show_tile_scheme},
            {"show_tile_height", e.show_tile_height},   {"show_cell_height", e.show_cell_height},
            {"show_overview", e.show_overview},
        };
        for (const auto& [name, on] : lines)
            ok = std::fprintf(file, "  %s %d\n", name, int(on)) > 0 && ok;
        // Written apart from the table because it also ends the entry with a blank line.
        ok = std::fprintf(file, "  show_roofs %d\n\n", int(e.show_roofs)) > 0 && ok;
    }
    // A single failed write gives up the whole replacement, so Commit is never reached with an
    // incomplete text.
    if (!ok) {
        replacement.Abandon();
        return false;
    }
    return replacement.Commit();
}

void CEditorMapView::SelectProperties(const char* key)
{
    // A null key selects the entry with the empty name.
    const char* name = key ? key : "";
    ViewPropertyEntry* found = nullptr;
    // The search ignores case and does not stop at the first hit, so of several entries with the
    // same key the one loaded last is used.
    for (const auto& entry : m_properties)
        if (strcasecmp(entry->key.c_str(), name) == 0)
            found = entry.get();
    if (!found) {
        // An unknown key gets a new entry with the struct's defaults. It joins m_properties, so
        // the next save writes it as well.
        auto made = std::make_unique<ViewPropertyEntry>();
        made->key = name;
        found = made.get();
        m_properties.push_back(std::move(made));
    }
    m_current = found;
    UpdateCommandChecks();
}

void CEditorMapView::UpdateCommandChecks() const
{
    // Without a command bar the flags still change; only the check marks are not shown.
    if (!m_current || !g_CommandBar)
        return;
    const ViewPropertyEntry& e = *m_current;
    const std::pair<int32_t, bool> checks[] = {
        {kViewTileGrid, e.show_tile_grid},         {kViewCellGrid, e.show_cell_grid},
        {kViewCellHeight, e.show_cell_height},     {kViewObjectCubes, e.show_object_cubes},
        {kViewGroundCubes, e.show_ground_cubes},   {kViewUsedCells, e.show_used_cells},
        {kViewTileScheme, e.show_tile_scheme},     {kViewTileHeight, e.show_tile_height},
        {kViewObjects, e.show_objects},            {kViewIllegalHeights, e.show_illegal_heights},
        {kViewOverview, e.show_overview},          {kViewRoofs, e.show_roofs},
    };
    for (const auto& [id, on] : checks)
        g_CommandBar->CheckItem(id, on);
}

int CEditorMapView::OnCommand(int32_t id)
{
    // Without a selected entry each command is ignored, saving included.
    if (!m_current)
        return 0;
    ViewPropertyEntry& e = *m_current;
    if (bool* flag = ViewCommandFlag(e, id)) {
        *flag = !*flag;
    } else if (id == kViewCellHeight) {
        // Cell heights and the cell grid exclude each other: switching one on switches the other
        // off, but switching one off leaves the other as it is.
        e.show_cell_height = !e.show_cell_height;
        if (e.show_cell_height)
            e.show_cell_grid = false;
    } else if (id == kViewCellGrid) {
        e.show_cell_grid = !e.show_cell_grid;
        if (e.show_cell_grid)
            e.show_cell_height = false;
    } else if (id == kViewSave) {
        SaveProperties();
    }
    // All marks are set again, since one command may have changed two flags.
    UpdateCommandChecks();
    return 0;
}

void CEditorMapView::SetOrigin(int32_t x, int32_t y)
{
    // The near edges are limited first, then the far ones: on a screen 800 wide x ends at
    // kWorldWidth - 800 at most.
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (x + g_ScreenWidth > kWorldWidth)
        x = kWorldWidth - g_ScreenWidth;
    if (y + g_ScreenHeight > kWorldHeight)
        y = kWorldHeight - g_ScreenHeight;
    m_originX = x;
    m_originY = y;
    // The overview does not need the world window, so only the origin is kept. DrawFloor calls
    // this again when the overview is left.
    if (IsOverview() || !g_World)
        return;
    const int32_t windowX = g_World->ViewOriginX();
    const int32_t windowY = g_World->ViewOriginY();
    // The span is how far the screen can move inside the loaded window: a window 2000 units wide
    // and a screen of 800 leave 1200.
    const int32_t spanX = g_World->ViewWidth() * kTileUnits - g_ScreenWidth;
    const int32_t spanY = g_World->ViewHeight() * kTileUnits - g_ScreenHeight;
    const int32_t insideX = x - windowX;
    const int32_t insideY = y - windowY;
    // While the screen lies within the window nothing is loaded. The flag makes the first call go
    // on even if the numbers happen to fit.
    if (m_windowPlaced && 0 <= insideX && insideX < spanX && 0 <= insideY && insideY < spanY)
        return;
    // Puts the screen in the middle of the new window: x = 5000 with a span of 1200 gives 4400,
    // leaving 600 units on either side. The inner max keeps the upper limit from falling below 0,
    // which std::clamp requires.
    const int32_t a = std::clamp(x - spanX / 2, 0, std::max(0, kWorldWidth - g_World->ViewWidth() * kTileUnits));
    const int32_t b = std::clamp(y - spanY / 2, 0, std::max(0, kWorldHeight - g_World->ViewHeight() * kTileUnits));
    // At the world's far edge the inside test above fails again and again, but the limited window
    // position stays the same, so a populated window is not loaded anew.
    if (a != windowX || b != windowY || !g_World->WindowPopulated()) {
        g_World->CenterOn(a, b);
        m_windowPlaced = true;
    }
}

void CEditorMapView::Scroll(int32_t dx, int32_t dy)
{
    // May be called with steps that lead out of the world; SetOrigin limits the result.
    SetOrigin(m_originX + dx, m_originY + dy);
}

void CEditorMapView::WorldToScreen(int32_t wx, int32_t wy, int32_t* sx, int32_t* sy) const
{
    int32_t x = wx - m_originX;
    int32_t y = wy - m_originY;
    // An overview that failed to open has no size to scale by, so the plain offset is given then.
    if (IsOverview() && m_overview && m_overview->Width() > 0 && m_overview->Height() > 0) {
        // Scales the offset from the origin: with a picture 1000 pixels wide, a quarter of
        // kWorldWidth becomes 250. The product is formed in 64 bits so that it cannot overflow.
        x = int32_t(int64_t(m_overview->Width()) * x / kWorldWidth);
        y = int32_t(int64_t(m_overview->Height()) * y / kWorldHeight);
    }
    *sx = x;
    *sy = y;
}

void CEditorMapView::ScreenToWorld(int32_t sx, int32_t sy, int32_t* wx, int32_t* wy) const
{
    // The reverse of WorldToScreen, so scaling comes before the origin is added. Both divisions
    // drop the remainder, and a point sent there and back can be slightly off.
    if (IsOverview() && m_overview && m_overview->Width() > 0 && m_overview->Height() > 0) {
        sx = int32_t(int64_t(sx) * kWorldWidth / m_overview->Width());
        sy = int32_t(int64_t(sy) * kWorldHeight / m_overview->Height());
    }
    *wx = sx + m_originX;
    *wy = sy + m_originY;
}

void CEditorMapView::Draw()
{
    if (IsOverview())
        DrawOverview();
    else
        DrawFloor();
    // When a message has had its time the mode text returns. Stopping the timer makes this happen
    // once and not in each later frame.
    if (m_messageTimer.IsRunning() && m_messageTimer.IsExpired()) {
        m_messageTimer.Stop();
        ShowStateText("module_name", m_modeText.c_str());
    }
    // Plates and cursor are drawn in the overview too, hence before the return below; the overlays
    // after it belong to the full-scale view only.
    DrawPlates();
    DrawCursor();
    if (!m_current || m_current->show_overview)
        return;
    const ViewPropertyEntry& e = *m_current;
    if (e.show_objects)
        DrawObjects();
    if (e.show_tile_grid)
        DrawTileGrid(kViewGridColour);
    if (e.show_cell_grid)
        DrawCellGrid(kViewGridColour, false);
    if (e.show_cell_height)
        DrawCellHeights(kViewGridColour);
    if (e.show_object_cubes)
        DrawObjectCubes(false);
    if (e.show_ground_cubes)
        DrawObjectCubes(true);
    if (e.show_used_cells)
        DrawUsedCells(kViewUsedCellColour);
    if (e.show_tile_scheme)
        DrawTileScheme(kViewSchemeColour);
    if (e.show_tile_height)
        DrawTileHeights();
    if (e.show_illegal_heights)
        DrawIllegalHeights();
    if (e.show_roofs && g_RoofManager) {
        g_RoofManager->UpdateFade(1);
        g_RoofManager->Update(m_originX, m_originY);
    }
}

void CEditorMapView::DrawFloor()
{
    // An overview still held here means that it has just been switched off. It is freed, and
    // SetOrigin runs again because the world window did not follow the origin meanwhile.
    if (m_overview) {
        m_overview.reset();
        SetOrigin(m_originX, m_originY);
    }
    if (!g_World)
        return;
    // The world draws for the editor: the whole screen, no fog.
    TWorldViewSettings& settings = WorldViewSettings();
    // These settings are shared, so they are written anew before each floor drawing.
    settings.screenWidth = g_ScreenWidth;
    settings.screenHeight = g_ScreenHeight;
    settings.editorMode = true;
    settings.noFog = g_Config && g_Config->noFog;
    settings.pixelFormat = g_Config ? g_Config->rgb565 : 1;
    if (g_VorskedRenderer)
        g_VorskedRenderer->SetViewPosition(m_originX, m_originY);
    // The world wants the position within its window: origin 5000 and window origin 4400 give 600.
    g_World->DrawFloor(m_originX - g_World->ViewOriginX(), m_originY - g_World->ViewOriginY(), *m_floor);
}

void CEditorMapView::DrawPlates()
{
    if (g_PlateManager && g_VorskedRenderer) {
        // Draw gets the depth by address, so each frame starts from a fresh copy of the constant.
        int depth = kViewPlateDepth;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    }
}

void CEditorMapView::DrawCursor()
{
    if (m_mouse)
        m_mouse->Draw();
}

void CEditorMapView::DrawObjects()
{
    if (!g_World || !g_SpriteSorter)
        return;
    // Roofs are passed along only when the current entry shows them; null otherwise.
    const CRoofManager* roofs = m_current && m_current->show_roofs ? g_RoofManager : nullptr;
    g_World->BuildVisibleObjects(m_originX - g_World->ViewOriginX(), m_originY - g_World->ViewOriginY(),
                                 *g_SpriteSorter, roofs);
}

void CEditorMapView::DrawOverview()
{
    const int32_t sw = g_ScreenWidth;
    const int32_t sh = g_ScreenHeight;
    // The object is kept even if the map's picture cannot be opened, so a failed opening is not
    // repeated each frame.
    if (!m_overview) {
        m_overview = std::make_unique<CTiledBitmap>();
        if (m_overview->Open(g_MapManager.GetCurrentMap(), kOverviewLevel, false))
            m_overview->SetView(sw, sh, 1, 1);
    }
    const int32_t width = m_overview->Width();
    const int32_t height = m_overview->Height();
    // The sizes are divisors below, so an empty picture must end here.
    if (!m_overview->IsOpen() || width <= 0 || height <= 0)
        return;
    // The screen's extent in world units keeps the picture on the screen.
    int32_t x = std::max(m_originX, 0);
    int32_t y = std::max(m_originY, 0);
    // The world units the screen covers at this scale: a screen of 800 over a picture 1600 wide
    // covers half of kWorldWidth.
    const int32_t e = int32_t(int64_t(sw) * kWorldWidth / width);
    const int32_t f = int32_t(int64_t(sh) * kWorldHeight / height);
    if (x + e > kWorldWidth - 1)
        x = kWorldWidth - e;
    if (y + f > kWorldHeight - 1)
        y = kWorldHeight - f;
    // Stored directly and not through SetOrigin, whose limits are those of a screen at full scale.
    m_originX = x;
    m_originY = y;
    // The picture's pixel at the screen's upper left corner, from which the tiles are counted.
    const int32_t c = int32_t(int64_t(width) * x / kWorldWidth);
    const int32_t d = int32_t(int64_t(height) * y / kWorldHeight);
    m_overview->Update(c, d);
    if (!g_VorskedRenderer)
        return;
    // The tiles are placed in screen coordinates, so the view position must be 0. The first column
    // then begins at -(c % 64), partly left of the screen.
    g_VorskedRenderer->SetViewPosition(0, 0);
    // Counts the tiles that touch the screen, a cut one at the left included. For a width of 800,
    // c = 0 gives 863 / 64 = 13, and c = 50 gives 849 / 64 + 1 = 14.
    const int32_t columns = c % kOverviewTile == 0 ? (sw + kOverviewTile - 1) / kOverviewTile
                                                   : (sw + c % kOverviewTile - 1) / kOverviewTile + 1;
    const int32_t rows = d % kOverviewTile == 0 ? (sh + kOverviewTile - 1) / kOverviewTile
                                                : (sh + d % kOverviewTile - 1) / kOverviewTile + 1;
    // A missing tile stays black: nothing is drawn there.
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            if (const TSprite* tile = m_overview->TileSprite(c / kOverviewTile + column, d / kOverviewTile + row))
                g_VorskedRenderer->DrawSprite(tile, column * kOverviewTile - c % kOverviewTile,
                                              row * kOverviewTile - d % kOverviewTile, kOverviewDepth, 0, 0, 0, 0);
}

void CEditorMapView::DrawOverviewFrame()
{
    const int32_t sw = g_ScreenWidth;
    const int32_t sh = g_ScreenHeight;
    // The frame sits at the upper right: on a screen 800 wide it runs from 699 to 799.
    const int32_t left = sw - kFrameWidth - 1;
    QueueViewLine(left, 0, sw - 1, 0, kViewWhite);
    QueueViewLine(sw - 1, 0, sw - 1, kFrameHeight, kViewWhite);
    QueueViewLine(sw - 1, kFrameHeight, left, kFrameHeight, kViewWhite);
    QueueViewLine(left, kFrameHeight, left, 0, kViewWhite);
    // Draws a closed outline; w and h are distances to the far lines, so the outline covers w + 1
    // by h + 1 pixels.
    auto rectangle = [](int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
        QueueViewLine(x, y, x + w, y, colour);
        QueueViewLine(x + w, y, x + w, y + h, colour);
        QueueViewLine(x + w, y + h, x, y + h, colour);
        QueueViewLine(x, y + h, x, y, colour);
    };
    if (g_World) {
        // The view origin is in world units but kWorldColumns counts tiles, hence the final
        // division by kTileUnits. Multiplying first keeps the small frame's precision, which
        // dividing first would lose.
        const int32_t wx = left + (g_World->ViewOriginX() * kFrameWidth / kWorldColumns) / kTileUnits;
        const int32_t wy = (g_World->ViewOriginY() * kFrameHeight / kWorldRows) / kTileUnits;
        // The window's size is already in tiles, so no division by kTileUnits is needed here.
        rectangle(wx, wy, g_World->ViewWidth() * kFrameWidth / kWorldColumns,
                  g_World->ViewHeight() * kFrameHeight / kWorldRows, kFrameWindowColour);
    }
    // Origin and screen size are both in world units and are scaled by the world's full size, on
    // top of the frame's left edge.
    rectangle(left + m_originX * kFrameWidth / kWorldWidth, m_originY * kFrameHeight / kWorldHeight,
              sw * kFrameWidth / kWorldWidth, sh * kFrameHeight / kWorldHeight, kFrameViewColour);
}

void CEditorMapView::SetModeText(const char* format, ...)
{
    char text[kStatusTextSize];
    va_list arguments;
    va_start(arguments, format);
    // Longer text is cut to 1023 characters and stays terminated.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Kept so that Draw can put it back after a message. A mode text set while a message is
    // showing replaces it at once.
    m_modeText = text;
    ShowStateText("module_name", text);
}

void CEditorMapView::ShowMessage(const char* format, ...)
{
    char text[kStatusTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    m_messageText = text;
    ShowStateText("module_name", text);
    // A new message starts the time afresh, so it does not inherit what was left of the one
    // before.
    m_messageTimer.SetTimeout(kViewMessageMs);
    m_messageTimer.Start();
}

void CEditorMapView::ShowObjectInfo(const CObjectInstance* instance)
{
    if (!g_StateBar)
        return;
    if (!instance) {
        g_StateBar->SetText("object_info", "%s", "no object");
        return;
    }
    // The parent number is checked before the lookup; an unknown one still shows its index and
    // height, with an empty name.
    const bool known = g_ObjectManager && instance->parent >= 0 && instance->parent < g_ObjectManager->ParentCount();
    const char* name = known ? g_ObjectManager->Parent(instance->parent).name : "";
    // The precision limits the name to its field's size, so a name filling the whole field needs
    // no terminator.
    g_StateBar->SetText("object_info", "index=%d height=%d name=%.*s", int(instance->parent), int(instance->height),
                        int(kParentNameSize), name);
}

void CEditorMapView::SetMouseObject(const CObjectInstance* instance)
{
    if (!m_mouse || !instance)
        return;
    // An object already held is cleared first, so the mouse takes the new one with nothing in
    // hand.
    if (m_mouse->HasObjectInMouse())
        m_mouse->ClearObjectInMouse();
    m_mouse->SetObjectInMouse(instance->parent, instance->semantics);
}

bool CEditorMapView::IsMouseHolding() const
{
    return m_mouse && m_mouse->HasObjectInMouse();
}

int32_t CEditorMapView::GetMouseObjectType() const
{
    // -1 stands for an empty mouse, so callers need not ask IsMouseHolding first.
    return IsMouseHolding() ? m_mouse->GetObjectInMouseType() : -1;
}

const ObjectSemantics* CEditorMapView::GetMouseObjectSemantics() const
{
    // Points to the mouse's own semantics rather than a copy, so it should not be kept once the
    // held object changes. Null when nothing is held.
    return IsMouseHolding() ? &m_mouse->GetObjectInMouseSemantics() : nullptr;
}

void CEditorMapView::ClearMouseObject()
{
    if (m_mouse)
        m_mouse->ClearObjectInMouse();
}
