// The tileheight editor: the floor and cover draw heights of the world's
// tiles, typed in per tile with keys, copied and pasted between tiles, or
// estimated from the raised cells below a tile (one tile, the tiles in view,
// or a half of the world) by a fixed decision table made for catacomb
// plateaus.
#pragma once

#include "editor/EditorModule.h"
#include "world/TileRecord.h"

#include <cstdint>
#include <vector>


constexpr int32_t kTileHeightEditorModule = 18;
constexpr int32_t kTileHeightEditorCommand = 4010;

// Commands of the "Extra" group.
enum ETileHeightCommand : int32_t {
    kTileHeightUpperWorld = 18001,
    kTileHeightLowerWorld = 18002,
    kTileHeightWholeWorld = 18003,
    kTileHeightScreen = 18004,
};

constexpr char kTileHeightWarning[] =
    "Currently under development. Works only reliable with catacomb plateaus. Might cause problems with other "
    "plateaus!!!!";
constexpr char kTileHeightQuestion[] = "Are you A-B-S-O-L-U-T-E-L-Y (!!!!!) sure you want to do that?";

// Set for the whole run until the first tileheight editor has warned.
extern bool g_TileHeightWarningPending;

// The draw heights of a tile header: floor (bytes 12-13, -1 the cell
// grid's height) and cover (bytes 10-11, -1 the floor height).
int16_t TileFloorHeight(const TileRecord& tile);
int16_t TileCoverHeight(const TileRecord& tile);
void SetTileFloorHeight(TileRecord& tile, int32_t height);
void SetTileCoverHeight(TileRecord& tile, int32_t height);

// The greatest raised cell height seen per sample column (left, middle,
// right) and band (0, 1); -1 where none was seen.
struct TileHeightSamples {
    int32_t l0 = -1, l1 = -1, m0 = -1, m1 = -1, r0 = -1, r1 = -1;
};

// The samples of the tile under the world point, from the cell grid.
TileHeightSamples SampleTileHeights(int32_t x, int32_t y);
// The decision table; -1 when no rule matches.
int32_t DecideTileHeight(const TileHeightSamples& samples);

class CTileHeightEditor : public CEditorModule {
public:
    explicit CTileHeightEditor(CEditorMapView* view);
    ~CTileHeightEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;

    // Both heights of the tile under the world point become the estimate
    // (0 when no rule matches).
    static void EstimateTileHeight(int32_t x, int32_t y);
    // The tiles in view: cleared to 0, or estimated.
    void ProcessViewTiles(bool clear);
    // The question's answers. They use no state of the module, which may be
    // gone by the time the answer comes.
    static void EstimateUpperWorld(void* module, int32_t, intptr_t);
    static void EstimateLowerWorld(void* module, int32_t, intptr_t);
    static void EstimateWholeWorld(void* module, int32_t, intptr_t);

    int32_t CopiedFloorHeight() const { return m_copiedFloor; }
    int32_t CopiedCoverHeight() const { return m_copiedCover; }

private:
    void CloseWarning();
    // The tile under the mouse, in tiles.
    void MouseTile(int32_t* column, int32_t* row) const;
    void ChangeMouseTile(int32_t key, bool ctrl);
    void DrawSamples(int32_t x0, int32_t y0) const;

    CEditorMapView* m_tileView;
    std::vector<TileRecord> m_tiles;
    int32_t m_capacity = 0;
    int32_t m_copiedFloor = -1;
    int32_t m_copiedCover = -1;
};

CEditorModule* MakeTileHeightEditor(CEditorMapView* view);
