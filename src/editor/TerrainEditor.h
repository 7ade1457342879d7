// Editor module 1, the Terrain Editor: paints the floor with the tile
// brush, sets the tiles' reflection, fog and inside flags, the fixed shroud
// and the cell blocking, places tile accessories, steps through a tile's
// variations and runs the whole-map passes of its command group. Its Tile
// Group Window lists the terrains to paint with.
#pragma once

#include "editor/EditorModule.h"
#include "editor/ImageWidgets.h"
#include "editor/TerrainRules.h"

#include <cstdint>
#include <vector>

class CControlPlate;
class CImageOverviewWindow;
class CPlate;

enum ETerrainMode : int32_t {
    kTerrainBrushMode = 0,
    kTerrainReflectionMode = 1,
    kTerrainFogMode = 2,
    kTerrainInsideMode = 3,
    kTerrainAccessoryMode = 4,
    kTerrainShroudMode = 5,
    kTerrainBlockMode = 6,
    kTerrainVariationMode = 7,
};

enum ETerrainCommand : int32_t {
    kTerrainCommandBrush = 7001,
    kTerrainCommandInside = 7002,
    kTerrainCommandReflection = 7003,
    kTerrainCommandFog = 7004,
    kTerrainCommandBlock = 7005,
    kTerrainCommandShroud = 7006,
    kTerrainCommandVariations = 7008,
    kTerrainCommandGenerate = 7009,
    kTerrainCommandRemoveErrors = 7010,
    kTerrainCommandBlockBorders = 7011,
    kTerrainCommandInsideTiles = 7012,
    kTerrainCommandBlockNonPlateau = 7100,
    kTerrainCommandBlockPlateau = 7200,
    kTerrainCommandUnblock = 7300,
};

// Tile flag bits and the cell's blocking flag.
constexpr uint8_t kTileFlagUsed = 0x01;
constexpr uint8_t kTileFlagReflective = 0x02;
constexpr uint8_t kTileFlagInside = 0x04;
constexpr uint8_t kTileFlagFog = 0x08;
constexpr uint8_t kTileFlagLeftEnd = 0x10;
constexpr uint8_t kTileFlagRightEnd = 0x20;
constexpr uint16_t kCellFlagBlocked = 0x200;
constexpr uint16_t kCellFlagPlateau = 0x400;
constexpr uint16_t kCellFlagTile = 0x01;

// The Tile Group Window's list: the terrains, each by the floor picture of
// a plain tile of it (image list 2).
class CTerrainPaletteSource : public CPaletteSource {
public:
    // Null rules: the editor's terrain table.
    explicit CTerrainPaletteSource(CTerrainRules* rules = nullptr) : m_rules(rules) {}
    int32_t GetCount() override;
    void GetItem(int32_t index, int32_t* image, int32_t* list) override;

private:
    CTerrainRules* Rules() const { return m_rules ? m_rules : g_TerrainRules; }
    CTerrainRules* m_rules;
};

// The terrain palette: its items lie 64 pixels apart; any press chooses the
// item under it at once. The callback's negative item: the palette is gone.
class CTerrainPalette : public CTilePalette {
public:
    // Images of the editor's scaled lists.
    CTerrainPalette();
    ~CTerrainPalette() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int, int, int) override { return -1; }
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;
    int Refresh() override { return 1; }
};

class CTerrainEditor : public CEditorModule {
public:
    explicit CTerrainEditor(CEditorMapView* view);
    ~CTerrainEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    void SetMode(int32_t mode);
    void FillScreen();
    void FillWorld();
    void SetTileFlag(int32_t x, int32_t y, uint8_t bits);
    void ClearTileFlag(int32_t x, int32_t y, uint8_t bits);
    void BlockWorldBorders();
    // In world units.
    void UnblockRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // In tiles.
    void BlockNonPlateauTiles(int32_t x, int32_t y, int32_t width, int32_t height);
    void BlockPlateauTiles(int32_t x, int32_t y, int32_t width, int32_t height);
    void FillVariationWindow();
    void CloseVariationWindow();
    // The symbols of the screen's tiles' transition systems.
    void DrawTileSchemes();

    int32_t Mode() const { return m_mode; }
    int32_t CurrentTerrain() const { return m_terrain; }
    int32_t BrushWidth() const { return m_brushWidth; }
    int32_t BrushHeight() const { return m_brushHeight; }
    bool Protect() const { return m_protect; }
    bool RandomPainting() const { return m_randomPainting; }
    int32_t CurrentAccessory() const { return m_accessory; }
    int32_t VariationSystem() const { return m_variationSystem; }
    int32_t LastTileX() const { return m_lastX; }
    int32_t LastTileY() const { return m_lastY; }
    CControlPlate* TileGroupWindow() const { return m_tileGroupWindow; }
    CImageOverviewWindow* VariationWindow() const { return m_variationWindow; }
    const std::vector<TTilePair>& VariationTiles() const { return m_variationTiles; }

    // The palette's choice; negative: the window is gone.
    void OnPaletteItem(int32_t item);
    // The variation window's choice; negative: the window is gone.
    void OnVariationEntry(int32_t entry);

private:
    void OpenTileGroupWindow();
    void CloseTileGroupWindow();
    void SetBrushModeText();
    void PaintOneTile(int32_t x, int32_t y, const TTilePair& pair);
    void SetCellFlagsAt(int32_t wx, int32_t wy, uint16_t bits);
    void ClearCellFlagsAt(int32_t wx, int32_t wy, uint16_t bits);
    uint16_t CellFlagsAt(int32_t wx, int32_t wy) const;
    void ClearTileBlocking(bool block);
    void DrawBrushFrame();
    void DrawFlagFrame();
    void DrawAccessoryFrame();
    void BrushMouse(const EditorMouseRecord& mouse);
    void BlockMouse(const EditorMouseRecord& mouse);
    bool KeyOfMode(const EditorKeyRecord& key);

    int32_t m_mode = kTerrainBrushMode;
    int32_t m_terrain = 0;
    int32_t m_tileX = 0;
    int32_t m_tileY = 0;
    bool m_randomPainting = false;
    int32_t m_randomTerrain = 0;
    int32_t m_randomCounter = 0;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
    int32_t m_brushWidth = 1;
    int32_t m_brushHeight = 1;
    bool m_protect = false;
    CControlPlate* m_tileGroupWindow = nullptr;
    CTerrainPaletteSource* m_terrainSource = nullptr;
    CImageOverviewWindow* m_variationWindow = nullptr;
    std::vector<TTilePair> m_variationTiles;
    int32_t m_accessory = -1;
    int32_t m_variationSystem = -1;
    // The block stroke: true while it unblocks.
    bool m_strokeUnblocks = false;
};

// The editor shell's maker of module 1.
CEditorModule* MakeTerrainEditor(CEditorMapView* view);
