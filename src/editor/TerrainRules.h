// The editor's terrain table: the terrains of "editor\editor.dat" with
// their floor tiles by transition system and frequency class, the picture
// maps that tell a tile's terrain and system, and the tile brush, which
// paints a terrain on a 16 × 16 window of world tiles and repairs the
// borders around it along the transition matrix.
#pragma once

#include "editor/TransitionMatrix.h"
#include "world/TileRecord.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class CWorld;

// Transition systems: the shape in which a tile of a terrain meets others.
constexpr int32_t kTransitionSystems = 16;
constexpr int32_t kPlainSystem = 0;
constexpr int32_t kNoShapeSystem = 13;
// Terrains a table holds (the matrix's limit).
constexpr int32_t kMaxTerrains = kMaxMatrixTerrains;
// Picture numbers of tiles: int16 in the world file.
constexpr int32_t kMaxTilePicture = 0x7FFF;
// The brush's window and its largest size.
constexpr int32_t kBrushWindow = 16;
constexpr int32_t kBrushCentre = 8;
constexpr int32_t kMaxBrushSize = 8;
// The terrain that the brush's protect mode leaves alone.
constexpr int32_t kProtectedTerrain = 4;

constexpr char kBrushLogFile[] = "tbrush.log";
constexpr char kMatrixLogFile[] = "tmatrix.log";

// A floor picture and its cover (-1 none).
struct TTilePair {
    int16_t picture = 0;
    int16_t cover = -1;
    bool operator==(const TTilePair&) const = default;
};

// The tiles of one transition system: class 3, class 2, class 1 (also -1)
// and all other classes, in that order.
enum : int32_t {
    kTileListClass3,
    kTileListClass2,
    kTileListClass1,
    kTileListOther,
    kTileListCount,
};
using TTileSlot = std::array<std::vector<TTilePair>, kTileListCount>;

struct TerrainRecord {
    std::array<TTileSlot, kTransitionSystems> systems;
    std::string name;
    int32_t transition = -1;
    // -1 by default; 0 repairs cells that fit no shape with the transition
    // terrain's plain tile, 1 uses only systems 0 to 3.
    int32_t systemKind = -1;
    bool reflective = false;
};

// The neighbour order of the brush's masks: N, NE, E, SE, S, SW, W, NW.
constexpr int32_t kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kNeighbourDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// The system of a neighbour mask (a set bit: that neighbour fits).
int32_t ShapeOfMask(int32_t mask);
// The same for terrains of system kind 1 (systems 0 to 3).
int32_t FourShapeOfMask(int32_t mask);
// For masks of no shape: the neighbours whose terrain the repair sets.
int32_t RepairOfMask(int32_t mask);

// World tiles read and written by the brush since the last reset.
struct TBrushTileCounts {
    int64_t reads = 0;
    int64_t writes = 0;
};

class CTerrainRules {
public:
    // Deletes the brush log of an earlier run.
    CTerrainRules();
    CTerrainRules(const CTerrainRules&) = delete;
    CTerrainRules& operator=(const CTerrainRules&) = delete;

    // Reads the terrain section from the line after its opening line up to
    // "endsection terrain" or the end of the file; then builds the matrix
    // and writes the two logs.
    void Load(FILE* file);

    int32_t FindTerrain(const char* name) const;
    // -1 when the table is full.
    int32_t AddTerrain(const char* name);
    int32_t GetTerrainCount() const { return int32_t(m_terrains.size()); }
    // Null out of range.
    const char* GetTerrainName(int32_t n) const;
    const TerrainRecord* GetTerrain(int32_t n) const;
    bool HasTransition(int32_t n) const;
    int32_t GetTransition(int32_t n) const;
    int32_t GetSystemKind(int32_t n) const;
    bool IsReflective(int32_t n) const;

    void AddTile(int32_t terrain, int32_t system, int32_t picture, int32_t cover, int32_t tileClass,
                 bool accessory);
    void RegisterTile(int32_t terrain, int32_t system, int32_t picture, bool accessory);
    int32_t TerrainOfTile(int32_t picture, int32_t cover) const;
    int32_t SystemOfTile(int32_t picture, int32_t cover) const;
    bool IsAccessoryPicture(int32_t picture) const;
    int32_t GetTerrainAt(int32_t x, int32_t y);
    // Null for a terrain or system out of range.
    const TTileSlot* GetSlot(int32_t terrain, int32_t system) const;

    std::optional<TTilePair> ChooseTile(int32_t terrain, int32_t system) const;
    std::optional<TTilePair> FallbackTile(int32_t terrain) const;
    std::optional<TTilePair> NextVariation(int32_t picture, int32_t cover) const;

    void SetErrorCover(int32_t cover) { m_errorCover = cover; }
    int32_t GetErrorCover() const { return m_errorCover; }
    void ClearErrorCoverAt(int32_t x, int32_t y);
    void RemoveErrorTiles();
    void GenerateInsideTiles(int32_t x, int32_t y, int32_t width, int32_t height);

    const CTransitionMatrix& GetMatrix() const { return m_matrix; }
    void DeclareTransition(int32_t terrain, const char* name);
    void WriteBrushLog() const;
    std::string BrushLogText() const;

    // --- Tile brush ---
    // Paints `terrain` on width × height tiles from (x, y) (sizes 0 to 8)
    // and repairs the borders around them.
    void ApplyBrush(int32_t x, int32_t y, int32_t terrain, int32_t width, int32_t height, bool protect);
    // The world the brush works on; null: the game's world.
    void SetWorld(CWorld* world) { m_world = world; }
    CWorld* World() const;
    const TBrushTileCounts& GetTileCounts() const { return m_tileCounts; }
    void ResetTileCounts() { m_tileCounts = {}; }

private:
    struct TCell {
        int8_t i;
        int8_t j;
    };
    struct TPush {
        int32_t terrain;
        int8_t i;
        int8_t j;
    };

    void LoadWorkWindow();
    void SetCell(int32_t i, int32_t j, int32_t terrain);
    void PushChange(int32_t i, int32_t j, int32_t terrain);
    void SpreadTransitions();
    void CheckTerrainMap();
    void WriteWorkWindow();
    void SetTileFromBrush(int32_t x, int32_t y, int32_t picture, int32_t cover, bool reflective);
    int32_t CellMask(int32_t i, int32_t j, int32_t terrain) const;
    int32_t WriteMask(int32_t i, int32_t j, int32_t terrain) const;
    std::optional<TTilePair> ChooseFrom(const std::vector<TTilePair>& list) const;

    CTransitionMatrix m_matrix;
    std::vector<TerrainRecord> m_terrains;
    std::vector<uint8_t> m_terrainOfPicture;
    std::vector<uint8_t> m_systemOfPicture;
    std::vector<uint8_t> m_accessoryOfPicture;
    int32_t m_errorCover = -1;

    // Brush state: cell (i, j) is world tile (x - 8 + i, y - 8 + j).
    int16_t m_work[kBrushWindow][kBrushWindow] = {};
    int16_t m_loaded[kBrushWindow][kBrushWindow] = {};
    TTilePair m_tiles[kBrushWindow][kBrushWindow] = {};
    // The window's tiles inside the world as loaded, row by row.
    TileRecord m_block[kBrushWindow * kBrushWindow] = {};
    // Bounded; they start large enough for every ordinary stroke.
    std::vector<TCell> m_queue;
    size_t m_queueRead = 0;
    std::vector<TPush> m_stack;
    int32_t m_brushTerrain = 0;
    int32_t m_brushX = 0;
    int32_t m_brushY = 0;
    bool m_protect = false;
    CWorld* m_world = nullptr;
    TBrushTileCounts m_tileCounts;
};

// The editor's terrain table; created and deleted by the editor shell.
extern CTerrainRules* g_TerrainRules;

// A number word of the rule file, limited to the int32 range.
int32_t ParseTerrainNumber(const char* word);

// The log files of the terrain table, in the user's data folder (empty
// without one).
std::string TerrainLogPath(const char* name);

// Registers the readers of the "terrain" and "accessories" sections of
// "editor\editor.dat" (they fill g_TerrainRules and g_AccessoryList).
void InstallTerrainDataReaders();
