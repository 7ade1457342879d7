/*
 * Gives the tiles of the world a floor and a cover height, by key for the tile under the mouse or
 * by an estimate from the cell heights. For an estimate, SampleTileHeights collects the highest
 * sample in each of six slots, DecideTileHeight picks one slot by a rule table, and
 * EstimateTileHeight stores its value as both heights. Keys and commands use this same path for
 * one tile, the view or the world. OnFrame reads the visible tiles anew and draws their heights
 * over the map, with the samples of the tile under the mouse.
 */
#include "editor/TileHeightEditor.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/HeightEditor.h"
#include "editor/MapViewLayers.h"
#include "editor/StateBar.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/WinUser.h"
#include "world/CellManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

// The constructor clears it after showing the warning, so opening the module again stays quiet.
bool g_TileHeightWarningPending = true;

namespace {

constexpr int32_t kTileSampleRows = 500;
constexpr int32_t kTileSampleMaxY = 0xFFFF;
constexpr int32_t kTileSampleMaxX = 0x7FFF;
// Also the threshold in LoweredTileHeight: from this height on a big step cannot go below 0.
constexpr int32_t kTileHeightBigStep = 16;
// The file keeps the heights in 16 signed bits.
constexpr int32_t kTileHeightMax = 0x7FFF;
constexpr int32_t kTileCursorColour = 0xFFFF;
constexpr int32_t kTileFloorMarkColour = 0x07E0;
constexpr int32_t kTileCoverMarkColour = 0xF800;
constexpr int kTileSampleTextColour = 3;

const TCommandTableRow kTileHeightCommands[] = {
    {kCommandGroupExtra, "Generate Screen", kTileHeightScreen},
    {kCommandGroupExtra, "Generate Upper World", kTileHeightUpperWorld},
    {kCommandGroupExtra, "Generate Lower World", kTileHeightLowerWorld},
    {kCommandGroupExtra, "Generate Whole World", kTileHeightWholeWorld},
    {0, nullptr, kCommandTableEnd},
};

// Page Up and Home: + 1, or + 16 with Ctrl.
int32_t RaisedTileHeight(int32_t height, bool ctrl)
{
    // The cap keeps the sum within the 16 bits it is stored in: 32760 raised with Ctrl gives 32767
    // instead of a negative height.
    return std::min(height + (ctrl ? kTileHeightBigStep : 1), kTileHeightMax);
}

// Page Down and End: below 16 one down while above 0; from 16 on one
// down, or 16 with Ctrl.
int32_t LoweredTileHeight(int32_t height, bool ctrl)
{
    // Below one big step Ctrl makes no difference: 15 becomes 14 and 0 stays 0, while 16 with Ctrl
    // becomes 0 and 20 becomes 4.
    if (height < kTileHeightBigStep)
        return height > 0 ? height - 1 : height;
    return height - (ctrl ? kTileHeightBigStep : 1);
}

// A sample of (x, y) for the tile at (x0, y0): the column and band it counts
// in, false when its raised position lies in neither band.
bool TileSampleSlot(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t h, int32_t* column, int32_t* band)
{
    // A point of height h counts h units further up the map, so high ground well below the tile
    // can still reach it: a sample at y0 + 200 with height 200 lands at y0.
    const int32_t raised = y - h;
    if (raised < y0 - kCellUnits || raised >= y0 + 2 * kCellUnits)
        return false;
    *column = (x - x0) / kCellUnits;
    *band = (raised - y0) / kCellUnits;
    // Division rounds towards zero, so a raised position less than one cell above the tile still
    // falls into band 0, while exactly y0 - kCellUnits gives band -1 and is refused here. The
    // outputs are already written by then, so callers use them only on true.
    return *band >= 0 && *band <= 1 && *column >= 0 && *column <= 2;
}

// Every sample point of the tile with origin (x0, y0) and its height.
template <typename Visit>
void ForEachTileSample(int32_t x0, int32_t y0, Visit visit)
{
    // The rows run far beyond the tile's lower edge to catch high ground there, and the columns
    // include its right edge, which gives the third column of slots.
    for (int32_t row = y0; row < y0 + kTileSampleRows; row += kCellUnits)
        for (int32_t column = x0; column <= x0 + kTileUnits; column += kCellUnits) {
            // Points past the limits are held at the last position, so that one may be visited
            // several times.
            const int32_t y = std::min(row, kTileSampleMaxY);
            const int32_t x = std::min(column, kTileSampleMaxX);
            visit(x, y, GetEditorCellHeight((x + y) / kCellUnits, y / kCellUnits));
        }
}

using TTileRule = bool (*)(const TileHeightSamples&);
// Pairs a test with the slot that supplies the height; the member pointer lets the table name a
// slot of samples that do not exist yet.
struct TTileRuleRow {
    TTileRule holds;
    int32_t TileHeightSamples::*result;
};

// In order; the last rule that holds decides.
const TTileRuleRow kTileHeightRules[] = {
    {[](const TileHeightSamples& s) {
         // Five slots agree and the lower right one differs, so the common height wins. Five empty
         // slots match as well and yield -1.
         return s.l0 == s.m0 && s.m0 == s.l1 && s.l1 == s.m1 && s.m1 == s.r0 && s.l0 != s.r1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         // The left height wins over the right one: 5 in l0, m0 and l1 against 2 in the other
         // three gives 5.
         return s.l0 == s.m0 && s.m0 == s.l1 && s.r0 == s.r1 && s.r1 == s.m1 && s.m1 != s.l1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 == s.m0 && s.m0 == s.r0 && s.r0 == s.r1 && s.r1 == s.m1 && s.l1 == -1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         // The lower left slot may also be empty here, since -1 is below a real height.
         return s.l0 == s.m0 && s.m0 == s.r0 && s.l1 < s.l0 && s.m1 == -1 && s.r1 == -1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.r1 < s.l0 && s.m0 == -1 && s.r0 == -1 && s.l1 == -1 && s.m1 == -1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 != -1 && s.l0 == s.m0 && s.m0 == s.r0 && s.r0 == s.l1 && s.l1 == s.m1 && s.m1 == s.r1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 != -1 && s.l0 == s.m0 && s.m0 == s.r0 && s.l1 == -1 && s.m1 == -1 && s.r1 == -1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         // The upper band is empty, so the height has to come from the lower one.
         return s.l0 == -1 && s.m0 == -1 && s.r0 == -1 && s.r1 != -1 && s.r1 == s.m1 && s.m1 == s.l1;
     },
     &TileHeightSamples::l1},
    {[](const TileHeightSamples& s) {
         return s.l0 == s.m0 && s.m0 == s.r0 && s.r0 != s.r1 && s.l1 == -1 && s.m1 == s.r1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 == s.m0 && s.m0 != s.r0 && s.r0 == s.r1 && s.r1 == s.m1 && s.m1 == s.l1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         // The upper right slot decides against five equal ones: 5 in those and 8 in r0 gives 8.
         return s.r1 == s.m1 && s.m1 == s.l1 && s.l1 == s.l0 && s.l0 == s.m0 && s.m0 != s.r0;
     },
     &TileHeightSamples::r0},
    {[](const TileHeightSamples& s) {
         return s.l0 == s.m0 && s.m0 == s.r0 && s.r0 != s.l1 && s.l1 == s.m1 && s.m1 == s.r1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 == -1 && s.m0 == -1 && s.r0 != s.m1 && s.m1 == s.r1 && s.r0 != -1 && s.r1 != -1;
     },
     &TileHeightSamples::r0},
    {[](const TileHeightSamples& s) {
         // Here the odd slot loses: 8 in l0 and 5 in the other five gives 5.
         return s.l0 != -1 && s.m0 != -1 && s.l0 != s.m0 && s.m0 == s.r0 && s.r0 == s.l1 && s.l1 == s.m1 &&
                s.m1 == s.r1;
     },
     &TileHeightSamples::m0},
    {[](const TileHeightSamples& s) {
         return s.l0 != -1 && s.l0 == s.m0 && s.m0 == s.r0 && s.r0 == s.l1 && s.m1 == -1 && s.r1 == -1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 != -1 && s.l0 == s.m0 && s.m0 == s.r0 && s.r0 == s.l1 && s.m1 == -1 && s.r1 == s.l1;
     },
     &TileHeightSamples::l0},
    {[](const TileHeightSamples& s) {
         return s.l0 == -1 && s.m0 == s.r0 && s.r0 == s.l1 && s.l1 == s.m1 && s.m1 == s.r1 && s.r1 != -1;
     },
     &TileHeightSamples::r1},
};

// Both heights of the tile set to the value; nothing outside the world.
void SetBothTileHeights(int32_t column, int32_t row, int32_t height)
{
    if (!g_World)
        return;
    TileRecord tile;
    if (g_World->ReadTile(column, row, &tile) == 0)
        return;
    SetTileCoverHeight(tile, height);
    SetTileFloorHeight(tile, height);
    // The record that was read goes back with only the heights changed, so the tile keeps its
    // other fields.
    g_World->WriteTile(column, row, tile);
}

void EstimateTileRows(int32_t firstY, int32_t endY)
{
    // Steps through map units, one tile at a time, with endY excluded, so adjoining ranges can
    // share a boundary.
    for (int32_t y = firstY; y < endY; y += kTileUnits)
        for (int32_t x = 0; x < kWorldWidth; x += kTileUnits)
            CTileHeightEditor::EstimateTileHeight(x, y);
}

// A marker of height v at (px, py): a post and two crossing bars at its top.
void DrawTileHeightMarker(int32_t px, int32_t py, int32_t v, int32_t colour)
{
    // Screen y grows downwards, so the top is at py - v. For v 40 at (100, 200) the post ends at
    // (100, 160), the flat bar runs from x 85 to 115, and the slanted one from (85, 175) to (115,
    // 145).
    MapViewLine(px, py, px, py - v, colour);
    MapViewLine(px - 15, py - v, px + 15, py - v, colour);
    MapViewLine(px - 15, py - v + 15, px + 15, py - v - 15, colour);
}

} // namespace

int16_t TileFloorHeight(const TileRecord& tile)
{
    return tile.word6;
}

int16_t TileCoverHeight(const TileRecord& tile)
{
    return tile.word5;
}

void SetTileFloorHeight(TileRecord& tile, int32_t height)
{
    // The value is cut to 16 bits, so callers have to stay at or below kTileHeightMax.
    tile.word6 = int16_t(height);
}

void SetTileCoverHeight(TileRecord& tile, int32_t height)
{
    tile.word5 = int16_t(height);
}

// Rounds the point down to its tile's origin, so a point anywhere in the tile gives the same
// result. Several samples can fall into one slot, and the highest is kept; a slot without samples
// keeps its initial value.
TileHeightSamples SampleTileHeights(int32_t x, int32_t y)
{
    const int32_t x0 = x / kTileUnits * kTileUnits;
    const int32_t y0 = y / kTileUnits * kTileUnits;
    TileHeightSamples samples;
    int32_t* slots[3][2] = {{&samples.l0, &samples.l1}, {&samples.m0, &samples.m1}, {&samples.r0, &samples.r1}};
    ForEachTileSample(x0, y0, [&](int32_t sx, int32_t sy, int32_t h) {
        int32_t column = 0;
        int32_t band = 0;
        if (TileSampleSlot(sx, sy, x0, y0, h, &column, &band))
            *slots[column][band] = std::max(*slots[column][band], h);
    });
    return samples;
}

// Goes through the whole table without stopping, because a later match overrides an earlier one.
// The result is -1 when no rule holds or the chosen slot is empty.
int32_t DecideTileHeight(const TileHeightSamples& samples)
{
    int32_t result = -1;
    for (const TTileRuleRow& rule : kTileHeightRules)
        if (rule.holds(samples))
            result = samples.*rule.result;
    return result;
}

CTileHeightEditor::CTileHeightEditor(CEditorMapView* view) : CEditorModule(view), m_tileView(view)
{
    if (m_tileView)
        m_tileView->SelectProperties("TILEHEIGHT_EDIT");
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kTileHeightEditorCommand, true);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
        g_CommandBar->AddItems(kTileHeightCommands);
    }
    if (g_StateBar)
        g_StateBar->SetText("module_name", "%s", "Tileheight Editor");
    if (g_TileHeightWarningPending) {
        // Passed through %s so that a percent sign in the text is not read as a format.
        ShowEditorMessage("%s", kTileHeightWarning);
        g_TileHeightWarningPending = false;
    }
}

// The warning belongs to the module: Escape closes it, and so does leaving.
void CTileHeightEditor::CloseWarning()
{
    if (!g_PlateManager)
        return;
    bool closed = false;
    // Each search continues after the plate found last, so several copies of the warning are
    // closed. The closed plate still serves as that position, so Update runs only after the loop.
    for (CPlate* plate = g_PlateManager->FindPlate("MessagePlate", nullptr); plate;
         plate = g_PlateManager->FindPlate("MessagePlate", plate)) {
        const auto* message = dynamic_cast<const CMessagePlate*>(plate);
        // Compared by text, so message plates with other contents stay open.
        if (message && std::strcmp(message->Text(), kTileHeightWarning) == 0) {
            plate->Close();
            closed = true;
        }
    }
    if (closed)
        g_PlateManager->Update(0);
}

CTileHeightEditor::~CTileHeightEditor()
{
    CloseWarning();
    if (g_CommandBar) {
        g_CommandBar->CheckItem(kTileHeightEditorCommand, false);
        g_CommandBar->ClearGroup(kCommandGroupExtra);
    }
}

int CTileHeightEditor::OnCommand(int32_t id)
{
    // The three world commands only open a question and hand it the function to run; the screen
    // command works at once.
    switch (id) {
    case kTileHeightUpperWorld: AskEditorQuestion(kTileHeightQuestion, EstimateUpperWorld, this, nullptr, nullptr); return 0;
    case kTileHeightLowerWorld: AskEditorQuestion(kTileHeightQuestion, EstimateLowerWorld, this, nullptr, nullptr); return 0;
    case kTileHeightWholeWorld: AskEditorQuestion(kTileHeightQuestion, EstimateWholeWorld, this, nullptr, nullptr); return 0;
    case kTileHeightScreen: ProcessViewTiles(false); return 0;
    default: return CEditorModule::OnCommand(id);
    }
}

// Adds the view's origin to the mouse position and divides down to tiles; without a view the
// origin counts as 0.
void CTileHeightEditor::MouseTile(int32_t* column, int32_t* row) const
{
    const int32_t ox = m_tileView ? m_tileView->GetOriginX() : 0;
    const int32_t oy = m_tileView ? m_tileView->GetOriginY() : 0;
    *column = (ox + m_mouseX) / kTileUnits;
    *row = (oy + m_mouseY) / kTileUnits;
}

// Changes the heights in a copy of the tile and writes it back at the end. C, unknown keys and a
// refused V return early, which skips both the write and the message.
void CTileHeightEditor::ChangeMouseTile(int32_t key, bool ctrl)
{
    int32_t column = 0;
    int32_t row = 0;
    MouseTile(&column, &row);
    TileRecord tile;
    if (!g_World || g_World->ReadTile(column, row, &tile) == 0)
        return;
    const int32_t floor = TileFloorHeight(tile);
    const int32_t cover = TileCoverHeight(tile);
    switch (key) {
    case VK_PRIOR: SetTileFloorHeight(tile, RaisedTileHeight(floor, ctrl)); break;
    case VK_NEXT: SetTileFloorHeight(tile, LoweredTileHeight(floor, ctrl)); break;
    case VK_HOME: SetTileCoverHeight(tile, RaisedTileHeight(cover, ctrl)); break;
    case VK_END: SetTileCoverHeight(tile, LoweredTileHeight(cover, ctrl)); break;
    case VK_DELETE:
        SetTileFloorHeight(tile, 0);
        SetTileCoverHeight(tile, 0);
        break;
    case 'C':
        m_copiedFloor = floor;
        m_copiedCover = cover;
        return;
    case 'V':
        // A -1 in either value counts as nothing copied.
        if (m_copiedFloor == -1 || m_copiedCover == -1)
            return;
        SetTileFloorHeight(tile, m_copiedFloor);
        SetTileCoverHeight(tile, m_copiedCover);
        break;
    default: return;
    }
    g_World->WriteTile(column, row, tile);
    if (m_tileView)
        m_tileView->ShowMessage("Tile height: floor %d, cover %d", TileFloorHeight(tile), TileCoverHeight(tile));
}

bool CTileHeightEditor::OnKey(const EditorKeyRecord& key)
{
    // The base class gets the key first, and what it handles does not reach the tile. Releases
    // stop here too, so a press is not applied a second time on letting go.
    if (CEditorModule::OnKey(key) || !key.down)
        return true;
    const bool ctrl = key.ctrl != 0;
    switch (key.key) {
    case VK_ESCAPE: CloseWarning(); break;
    case 'S':
        if (m_tileView)
            EstimateTileHeight(m_tileView->GetOriginX() + m_mouseX, m_tileView->GetOriginY() + m_mouseY);
        break;
    case 'G': ProcessViewTiles(ctrl); break;
    default: ChangeMouseTile(key.key, ctrl); break;
    }
    return true;
}

void CTileHeightEditor::EstimateTileHeight(int32_t x, int32_t y)
{
    const int32_t result = DecideTileHeight(SampleTileHeights(x, y));
    // The maximum turns an undecided -1 into height 0. Both old heights are overwritten, those set
    // by key included.
    SetBothTileHeights(x / kTileUnits, y / kTileUnits, std::max(result, 0));
}

void CTileHeightEditor::ProcessViewTiles(bool clear)
{
    if (!m_tileView)
        return;
    const int32_t ox = m_tileView->GetOriginX();
    const int32_t oy = m_tileView->GetOriginY();
    // Starting at the tile that contains the origin takes in tiles cut off by the upper and left
    // screen edges.
    for (int32_t y = oy / kTileUnits * kTileUnits; y < oy + g_ScreenHeight; y += kTileUnits)
        for (int32_t x = ox / kTileUnits * kTileUnits; x < ox + g_ScreenWidth; x += kTileUnits) {
            if (clear)
                SetBothTileHeights(x / kTileUnits, y / kTileUnits, 0);
            else
                EstimateTileHeight(x, y);
        }
}

// The unused parameters belong to the callback form that the question expects. This half stops
// before kCoveredHalfY, where the lower one starts.
void CTileHeightEditor::EstimateUpperWorld(void*, int32_t, intptr_t)
{
    EstimateTileRows(0, kCoveredHalfY);
}

void CTileHeightEditor::EstimateLowerWorld(void*, int32_t, intptr_t)
{
    EstimateTileRows(kCoveredHalfY, kWorldHeight);
}

void CTileHeightEditor::EstimateWholeWorld(void* module, int32_t argument, intptr_t value)
{
    EstimateUpperWorld(module, argument, value);
    EstimateLowerWorld(module, argument, value);
}

// Draws just the samples that TileSampleSlot accepts, so the screen shows what an estimate of this
// tile would use. The view is not tested here; OnFrame does that before calling.
void CTileHeightEditor::DrawSamples(int32_t x0, int32_t y0) const
{
    const int32_t ox = m_tileView->GetOriginX();
    const int32_t oy = m_tileView->GetOriginY();
    ForEachTileSample(x0, y0, [&](int32_t x, int32_t y, int32_t h) {
        int32_t column = 0;
        int32_t band = 0;
        if (!TileSampleSlot(x, y, x0, y0, h, &column, &band))
            return;
        m_tileView->DrawCellCursor(x - ox, y - oy);
        ScreenPrintfAt(x - ox, y - oy, 0, "\r%c%d", kTileSampleTextColour, h);
    });
}

void CTileHeightEditor::OnFrame()
{
    if (!m_tileView)
        return;
    m_tileView->Draw();
    const int32_t ox = m_tileView->GetOriginX();
    const int32_t oy = m_tileView->GetOriginY();
    const int32_t firstColumn = ox / kTileUnits;
    const int32_t firstRow = oy / kTileUnits;
    // The + 1 takes in the column cut off at the right screen edge, and the second limit stops at
    // the world's last column.
    const int32_t width = std::min((ox + g_ScreenWidth) / kTileUnits - firstColumn + 1, kWorldColumns - firstColumn);
    const int32_t height = std::min((oy + g_ScreenHeight) / kTileUnits - firstRow + 1, kWorldRows - firstRow);
    if (g_World && width > 0 && height > 0) {
        // The buffer only grows. A smaller view uses its front part, packed to the current width,
        // so the index below multiplies by width.
        if (width * height > m_capacity) {
            m_tiles.assign(size_t(width) * size_t(height), TileRecord{});
            m_capacity = width * height;
        }
        g_World->ReadTileBlock(firstColumn, firstRow, firstColumn + width, firstRow + height, m_tiles.data());
    }
    int32_t mouseColumn = 0;
    int32_t mouseRow = 0;
    MouseTile(&mouseColumn, &mouseRow);
    const int32_t cursorX = mouseColumn * kTileUnits - ox;
    const int32_t cursorY = mouseRow * kTileUnits - oy;
    MapViewLine(cursorX, cursorY, cursorX + kTileUnits, cursorY, kTileCursorColour);
    MapViewLine(cursorX + kTileUnits, cursorY, cursorX + kTileUnits, cursorY + kTileUnits, kTileCursorColour);
    MapViewLine(cursorX + kTileUnits, cursorY + kTileUnits, cursorX, cursorY + kTileUnits, kTileCursorColour);
    MapViewLine(cursorX, cursorY + kTileUnits, cursorX, cursorY, kTileCursorColour);
    if (g_World && width > 0 && height > 0)
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const TileRecord& tile = m_tiles[size_t(row) * size_t(width) + size_t(column)];
                const int32_t sx = (firstColumn + column) * kTileUnits - ox;
                const int32_t sy = (firstRow + row) * kTileUnits - oy;
                // The two markers stand at swapped offsets, 30, 34 and 34, 30, so equal heights do
                // not hide each other.
                if (TileFloorHeight(tile) > 0)
                    DrawTileHeightMarker(sx + 30, sy + 34, TileFloorHeight(tile), kTileFloorMarkColour);
                if (TileCoverHeight(tile) > 0)
                    DrawTileHeightMarker(sx + 34, sy + 30, TileCoverHeight(tile), kTileCoverMarkColour);
            }
    DrawSamples(mouseColumn * kTileUnits, mouseRow * kTileUnits);
}

CEditorModule* MakeTileHeightEditor(CEditorMapView* view)
{
    // Created with new and not kept here, so the caller has to delete it.
    return new CTileHeightEditor(view);
}
