// The world of the current map: the world file of 512 × 1024 tiles with the
// object entries of every tile, kept open and rewritten tile by tile in
// place; the rows around the view held in a row cache; the window of tiles
// around the view with the live objects made from its entries; the objects
// outside the file (the overflow list); the lock states of doors and chests;
// and the operations that write objects through to their tiles, the cell
// grid and the external records.
#pragma once

#include "effects/EffectProcessor.h"
#include "world/TileRecord.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CAnimationManager;
class CCellManager;
class CCubeManager;
class CEditorPolygon;
class CEffect;
class CEffectProcessor;
class CFloorRenderer;
class CRoofManager;
class CSortSprite;
class CSpriteSorter;
struct TImageRecord;
class CImageManager;
class CListZapTreasure;
class CObjectInstance;
class CRegionSet;
struct TRewriteRules;
class CObjectStore;
class CQuickObjectGrid;

constexpr char kWorldFile[] = "dynamic\\world.000";
constexpr char kNewWorldFile[] = "dynamic\\world.001";
constexpr char kNewExternalFreeFile[] = "dynamic\\extfree.001";
constexpr char kHeightFile[] = "dynamic\\height.000";
constexpr char kModifyFile[] = "dynamic\\modify.000";

constexpr int32_t kObjectImageList = 0;
constexpr int32_t kObjectAnimationList = 1;
constexpr int32_t kTileImageList = 2;
// Tiles of the window beyond the view on each side.
constexpr int32_t kWindowMargin = 16;
constexpr int32_t kLockUnlocked = 0x8000;

// UpdateObject modes (any other rewrites in place).
enum : int32_t {
    kUpdateRewrite = 0,
    kUpdateAdd = 1,
    kUpdateRemove = 2,
};

// The managers a world works with. The image, animation and quick-grid
// pointers may be null (no pictures, no animations, no grid).
struct TWorldManagers {
    CCellManager* cells = nullptr;
    CObjectStore* objects = nullptr;
    CImageManager* images = nullptr;
    CAnimationManager* animations = nullptr;
    CQuickObjectGrid* quickGrid = nullptr;
    // The height file of the current map.
    const char* heightFile = kHeightFile;
};

// The game's managers: the globals.
TWorldManagers GameWorldManagers();

// Where the rows and tiles of an open world file lie.
struct TWorldLayout {
    // The 1024 row offsets and, as entry 1024, the file size.
    std::vector<int32_t> rowOffsets;
    // Per tile (row × 512 + column): its offset in its row and its count.
    std::vector<uint16_t> tileOffsets;
    std::vector<uint8_t> tileCounts;
    int32_t version = 0;
};

// Reads and checks the layout of an open world file: every row and every
// tile record must lie inside the file and inside its row, with at most 15
// objects. False with the reason (cut to its size) when it does not.
bool ReadWorldLayout(FILE* file, TWorldLayout* layout, char* reason, int reasonSize);

class CWorld {
public:
    // Opens the world file "rb+" and rebuilds the cell grid from it; without
    // a name, a world without file (InitWindow). A missing file writes an
    // empty map and stops with "Don't panic. World recreated."; a damaged
    // one is refused. Destroy the world before the managers it was given.
    CWorld(const char* fileName, int32_t viewWidth, int32_t viewHeight,
           const TWorldManagers& managers = GameWorldManagers());
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // Leaves the world without file, with a view of that size.
    void InitWindow(int32_t viewWidth, int32_t viewHeight);
    // Releases the window, drops the overflow list, closes the world file
    // and the object store's external-info file.
    void Close();
    // Switches to another file, first replacing the current one by a copy
    // of `replacement` when given; rebuilds the cells and the window. The
    // overflow list starts as `overflow` (empty when null).
    void Reopen(const char* fileName, const char* replacement, std::vector<TOverflowObject>* overflow = nullptr);

    // --- Tiles ---
    // The tile's record (16 + 8n bytes of it); its size, 0 outside the world.
    int32_t ReadTile(int32_t column, int32_t row, TileRecord* tile);
    // The tile's number of entry slots in the file, without reading it; 0
    // outside the world or without a file.
    int32_t TileSlotCount(int32_t column, int32_t row) const
    {
        if (!m_file || column < 0 || row < 0 || column >= kWorldColumns || row >= kWorldRows)
            return 0;
        return m_layout.tileCounts[size_t(row) * kWorldColumns + size_t(column)];
    }
    // Writes the record over the tile's, which must have its count.
    void WriteTile(int32_t column, int32_t row, const TileRecord& tile);
    // Replaces the record keeping the tile's size: extra live entries go to
    // the overflow list, missing ones are deleted slots.
    void PutTileRecord(int32_t column, int32_t row, const TileRecord& tile);
    void ClearTileRecord(int32_t column, int32_t row);
    // The tiles of [x0, x1) × [y0, y1), row by row; tiles outside the world
    // as ReadTile gives them. A row outside the row cache is one read.
    void ReadTileBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TileRecord* buffer);
    // Moves the row cache to start at `first` (kept inside the world): a
    // long run of reads and writes there is served from memory. The rows it
    // holds already are kept.
    void CacheRowsFrom(int32_t first);
    void WriteTileBlockFloors(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TileRecord* buffer);
    void SetFloorTile(int32_t column, int32_t row, int32_t image);
    void SetCoverTile(int32_t column, int32_t row, int32_t image);
    void ReloadRowCache();
    // Writes an empty world to dynamic\world.001 with an empty free list.
    void CreateEmptyMap();

    // --- Cells ---
    void RebuildCellGrid();
    void ClearCellsInRect(int32_t x0, int32_t y0, int32_t width, int32_t height);
    void StoreAllObjectPositions();

    // --- Transfer records of region part files ---
    void WriteMapTileToDiskFile(FILE* stream, int32_t column, int32_t row, int32_t x0, int32_t y0);
    // False for a record that is cut short or holds more than 15 objects.
    bool ReadMapTileFromDiskFile(FILE* stream, int32_t x0, int32_t y0);

    // --- Overflow list ---
    int32_t AddOverflowObject(int32_t originX, int32_t originY, CObjectInstance* instance);
    int32_t AddOverflowEntry(int32_t x, int32_t y, uint32_t a, uint32_t b);
    void MoveOverflowObjects(int32_t x, int32_t y, int32_t column2, int32_t row2);
    void DropOverflowObjectsOfTile(int32_t x, int32_t y);
    void FreeOverflowObjectsOfTile(int32_t x, int32_t y);
    int32_t GetOverflowCount() const { return int32_t(m_overflow.size()); }
    std::vector<TOverflowObject>& GetOverflowList() { return m_overflow; }
    void WriteModifyBlock(const char* fileName = kModifyFile) const;
    void ReadModifyBlock(const char* fileName = kModifyFile);

    // --- Objects ---
    void UpdateObject(int32_t mode, int32_t originX, int32_t originY, CObjectInstance* instance, bool stamp);
    void UpdateObjectRaw(int32_t mode, int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t slot, bool stamp);
    bool GetObjectEntry(int32_t column, int32_t row, int32_t slot, uint32_t* a, uint32_t* b);
    // A live instance at world (x, y) from an entry.
    CObjectInstance* MakeObjectInstance(int32_t x, int32_t y, int32_t slot, uint32_t a, uint32_t b);
    int32_t FindSlotOfExternal(int32_t x, int32_t y, int32_t externalIndex);
    int32_t FindSlotOfParent(int32_t column, int32_t row, int32_t parent);
    int32_t GetEntryMask(int32_t x, int32_t y, int32_t slot);

    // --- Window ---
    // The window loaded and populated around the tile of (x, y), which
    // becomes the view origin.
    void CenterOn(int32_t x, int32_t y);
    void LoadWindowAt(int32_t column, int32_t row);
    // Loads the tiles of [x0, x1) × [y0, y1) into the window.
    void LoadWindow(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void PopulateWindow(int32_t originX, int32_t originY);
    void PopulateTile(int32_t x, int32_t y, TileRecord& tile);
    void PopulateOverflowObjects(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t originX, int32_t originY);
    void ReleaseWindow();

    // --- Queries ---
    // The window tile under the point, null outside the view or the window.
    TileRecord* TileAt(int32_t x, int32_t y);
    bool IsTileCovered(int32_t x, int32_t y);
    bool IsPointCovered(int32_t x, int32_t y);
    int32_t WindowTileIndexAt(int32_t x, int32_t y);
    bool FindObjectAt(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut);
    bool FindObjectNearCell(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut,
                            int32_t semantics);

    // --- Use ---
    void UseObject(int32_t actor, int32_t x, int32_t y, int32_t slot, void* record);
    void ApplyObjectUse(int32_t* x, int32_t* y, int32_t* slot);

    // --- Lock states ---
    void LockByKey(int32_t key);
    void UnlockByKey(int32_t key);
    void ApplyLockState(uint16_t state);
    void ApplyLockStates();
    void SaveState();
    void LoadState();
    const std::vector<uint16_t>& LockStates() const { return m_locks; }

    // --- Heights over cells ---
    int32_t GetObjectTopAtPoint(int32_t x, int32_t y);
    // The highest top over the point's cell leaving out the first object
    // whose top is `leaveOut`.
    int32_t GetTopHeightAt(int32_t x, int32_t y, int32_t leaveOut);
    int32_t RaiseObjectsOverCell(int32_t x, int32_t y, int32_t raise);
    void RaisePlateau(const CEditorPolygon& polygon, int32_t height);
    void ApplyTreasureInfo() {}
    // The editor's treasure generation step: nothing to do.
    void GenerateTreasures() {}

    // --- View ---
    // The view black: the renderer's view position becomes the view origin +
    // (x, y), and a black 64 x 64 box fills each 64 x 64 step of the
    // screen, the steps starting at (-(x mod 64), -(y mod 64)).
    void DrawBlackFloor(int32_t x, int32_t y);
    // --- View (screen top-left (sx, sy) relative to the view origin) ---
    // The floor pass: every visible tile with its pictures, heights and fog.
    void DrawFloor(int32_t sx, int32_t sy, CFloorRenderer& renderer);
    // The object pass: the sort sprite of every visible live object to the
    // sorter, with its lights and its image effects (the highlight);
    // objects inside houses stay hidden while the roofs show. Ends the
    // highlight's once-per-frame guard.
    void BuildVisibleObjects(int32_t sx, int32_t sy, CSpriteSorter& sorter, const CRoofManager* roofs,
                             CEffectProcessor* effects = nullptr);
    // The mouse-over glow of live instance `index` under key (101, external
    // index + 1000), once per frame; with `toggle`, asking again for the
    // highlighted object takes the glow away.
    void HighlightObject(CEffectProcessor* effects, int32_t index, int32_t option, int32_t toggle, float red,
                         float green, float blue);
    int32_t HighlightKey() const { return m_highlightKey; }
    // The plain form of the object pass for the view offset (x, y): every
    // drawable instance except lights, movers, walk-throughs and invisible
    // ones, from the last to the first, with its picture, screen position
    // and cube corners.
    void CollectViewObjects(int32_t x, int32_t y, CSpriteSorter& sorter);
    // Debug: the collision box of every live object whose picture lies on
    // the screen, as a wire box and a queued vertical line.
    void DrawObjectCubes(int32_t sx, int32_t sy);
    // The summed sprite sizes of the pictures of all live instances.
    int64_t GetInstanceImageBytes();
    float LastFogFactor() const { return m_fog; }
    int32_t LastFloorX() const { return m_lastFloorX; }
    int32_t LastFloorY() const { return m_lastFloorY; }

    // --- State ---
    bool IsOpen() const { return m_file != nullptr; }
    const std::string& FileName() const { return m_fileName; }
    int32_t RowOffset(int32_t row) const { return m_layout.rowOffsets[size_t(row)]; }
    int32_t FileSize() const { return m_layout.rowOffsets[kWorldRows]; }
    int32_t Version() const { return m_layout.version; }
    int32_t ViewWidth() const { return m_viewWidth; }
    int32_t ViewHeight() const { return m_viewHeight; }
    int32_t ViewOriginX() const { return m_viewOriginX; }
    int32_t ViewOriginY() const { return m_viewOriginY; }
    int32_t ViewTileX() const { return m_viewTileX; }
    int32_t ViewTileY() const { return m_viewTileY; }
    int32_t WindowX() const { return m_windowX; }
    int32_t WindowY() const { return m_windowY; }
    int32_t WindowWidth() const { return m_windowWidth; }
    int32_t WindowHeight() const { return m_windowHeight; }
    bool WindowPopulated() const { return m_populated; }
    TileRecord& WindowTile(int32_t index) { return m_window[size_t(index)]; }
    int32_t FirstCachedRow() const { return m_firstCachedRow; }
    int32_t CachedRows() const { return m_cachedRows; }
    // Rows read from the file into the row cache so far.
    int64_t CacheRowsRead() const { return m_cacheRowsRead; }
    const TWorldManagers& Managers() const { return m_managers; }
    void SetHeightFileName(const char* name) { m_heightFile = name ? name : ""; }

    // --- Whole-map passes (WorldCompression, WorldPasses, WorldDelta) ---
    // The editor's save: the packed world and its working files as the
    // ".001" set, then the game file. The set is written beside under
    // temporary names and replaces the old one only when all is whole;
    // false (with a message) when nothing was saved.
    bool CompressWorld();
    // The packed world into the file, then the map's free list and shroud;
    // false when the file could not be written.
    bool CompressTo(const char* path);
    // Renumbers the external records in world order into the ".001" set.
    bool CompressAtStart();
    // Moves one overflow object a tile to the right (the next row after
    // the last column); false on the last tile of the world.
    bool MoveOverflowObjectRight(int32_t triple);
    // Scratch copy n of the world and its companion files in
    // "savegames\scratch"; false when a file could not be written.
    bool SaveScratch(int32_t n);
    // Reopens the working files ".000" and reloads the window.
    void ReloadWorkingFiles();
    // Upgrades an older world file into the ".001" set: 0 when it is
    // already current, 1 after an upgrade.
    int UpgradeMap(const char* fileName);
    int ClearItemInstanceFlags();
    bool CheckMap();
    bool UpdateMap();
    // Owners (semantic 26) from the owner mark of the agents and region 0
    // of the story region set; the ".001" set and the game file.
    bool UpdatePropertyFields();
    // Reports items whose item class has no link, or differs from their
    // type's; writes nothing.
    void CheckItemHandles();
    bool FixMap();
    void WarpFog();
    // Reports entries whose external index is out of range or used twice;
    // the number of problems.
    int32_t CheckExternalIndices();
    // The world delta against the reference copies; the track file.
    bool WriteDelta(const char* referenceWorld, const char* referenceObjects, const char* deltaFile);
    bool RebuildFromDelta(const char* referenceWorld, const char* referenceObjects, const uint8_t* delta,
                          size_t size);
    bool MakeTrackFile(const char* currentWorld, const char* referenceWorld, const char* trackFile);
    void MergeTrackFile(const char* trackFile);
    // The cut-down compression that keeps the tiles inside the regions.
    bool ZapTreasureAndCompress(CListZapTreasure* list, const CRegionSet* regions, int32_t map);
    // One rewrite of the open world file into `path` by the pass's rules;
    // false when it could not be read or written.
    bool RewriteWorld(const char* path, TRewriteRules& rules, int32_t* objectCount);

private:
    // What the object passes give every node they add.
    void SetObjectNode(CSortSprite& sprite, const CObjectInstance& instance, TImageRecord* picture, int32_t dx,
                       int32_t dy) const;
    // The light of an `sb_light` object near the screen, relative to the
    // screen centre's reference point.
    void EmitObjectLight(const CObjectInstance& instance, const TImageRecord& picture, int32_t dx, int32_t dy,
                         const int32_t* reference, bool gameLowerHalf) const;
    struct FileCloser {
        void operator()(FILE* file) const { std::fclose(file); }
    };

    void SetViewSize(int32_t viewWidth, int32_t viewHeight);
    void Open(const char* fileName);
    void WriteAt(int64_t offset, const uint8_t* bytes, size_t size);
    bool RowCached(int32_t row) const;
    uint8_t* CachedTileBytes(int32_t column, int32_t row);
    int64_t TileFileOffset(int32_t column, int32_t row) const;
    // Makes the cache hold rows [first, first + cached rows), reading only
    // the rows it does not hold yet.
    void LoadRowCache(int32_t first);
    bool EditorMode() const;
    // The window slot of a tile inside the view, or -1.
    int32_t ViewSlotOfTile(int32_t column, int32_t row) const;
    void ReplaceWindowImage(int16_t* slot, int32_t image);
    // Sets the floor or cover word of a tile, in the file and the view.
    void SetTileImage(int32_t column, int32_t row, int32_t image, int16_t TileRecord::*word);
    void RefreshWindowTile(int32_t column, int32_t row, const TileRecord& tile);
    // Whether an object at world (x, y) can be written; a point outside the
    // world is refused with a warning.
    bool CanWriteObjectAt(int32_t x, int32_t y) const;
    // The triple a slot with bit 31 names, null when it is not in use.
    TOverflowObject* UsedTriple(int32_t slot);
    void StampEntry(int32_t x, int32_t y, uint32_t a, uint32_t b, int32_t mask);
    void StampTile(int32_t column, int32_t row, const TileRecord& tile, const std::vector<int32_t>& masks);
    void StampOverflow(int32_t column0, int32_t row0, int32_t column1, int32_t row1,
                       const std::vector<int32_t>& masks);
    int32_t ExternalMask(int32_t index, const std::vector<int32_t>& masks);
    void ReloadWindowAroundView();
    void FlushReleasedImages();
    void RefreshInstances();
    // The window around view origin tile (tx, ty), without populating it.
    void LoadWindowAround(int32_t tx, int32_t ty);
    // The image and animation requests of one population, loaded together.
    struct PopulateBatches;
    void PopulateTileWith(PopulateBatches& batches, int32_t x, int32_t y, TileRecord& tile);
    void PopulateOverflowWith(PopulateBatches& batches, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              int32_t originX, int32_t originY);
    CObjectInstance* NewEntryInstance(int32_t x, int32_t y, int32_t slot, uint32_t a, uint32_t b);
    void PlaceCube(CObjectInstance* instance, bool setFlags);
    // Doors that can be opened (semantics -1), or objects with any of the
    // semantics, whose footprint holds the point's cell.
    bool FindObjectByTest(int32_t x, int32_t y, int32_t* xOut, int32_t* yOut, int32_t* slotOut, int32_t semantics);
    CObjectInstance* FindLiveObject(int32_t x, int32_t y, int32_t slot);
    // A used object that was at (fromX, fromY, slot) and is now at (toX,
    // toY): rewritten in place within its tile, else removed there and added
    // at its new place. Positions are relative to the origin given for each
    // step (the rewrite takes the add's).
    void WriteBackUsedObject(CObjectInstance* object, int32_t fromX, int32_t fromY, int32_t slot, int32_t removeX,
                             int32_t removeY, int32_t toX, int32_t toY, int32_t addX, int32_t addY, bool stamp);
    // A use (or a break) of the object at (x, y, slot), written back; the
    // object's new place, false when nothing came of it.
    bool UseAt(int32_t actor, int32_t* x, int32_t* y, int32_t* slot, void* record, bool breaking);
    void SetLockState(int32_t key, bool unlocked);
    // Applies the state to one instance; 1 unlocked, 2 locked, 0 nothing.
    int ApplyLockStateTo(CObjectInstance* instance, uint16_t state, bool raiseEvents);
    int32_t TopOver(int32_t x, int32_t y, int32_t leaveOut);
    // The used overflow objects within seven tiles of tile (tx, ty) whose
    // footprint holds the cell, with their type's box.
    template <typename Visit>
    void ForOverflowOverCell(const CCubeManager* cubes, int32_t tx, int32_t ty, int32_t cell, Visit visit);
    // Lifts an entry's word B by `raise` unless its object was lifted
    // already; its top.
    int32_t RaiseEntry(uint32_t* b, int32_t externalIndex, int32_t extent, int32_t raise);
    int32_t RaiseEntryOverCell(TileRecord& tile, int32_t firstSlot, int32_t tileX, int32_t tileY, int32_t cell,
                               int32_t raise, int32_t* top);

    TWorldManagers m_managers;
    std::vector<TileRecord> m_window;
    int32_t m_viewWidth = 64;
    int32_t m_viewHeight = 64;
    std::unique_ptr<FILE, FileCloser> m_file;
    std::string m_fileName;
    std::string m_heightFile;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;
    int32_t m_windowX = 0;
    int32_t m_windowY = 0;
    TWorldLayout m_layout;
    int32_t m_firstCachedRow = 128;
    int32_t m_cachedRows = 192;
    bool m_cacheLoaded = false;
    std::vector<uint8_t> m_rowCache;
    // The bytes of one row piece read by ReadTileBlock.
    std::vector<uint8_t> m_blockBytes;
    int64_t m_cacheRowsRead = 0;
    int32_t m_allocatedWidth = 0;
    int32_t m_allocatedHeight = 0;
    int32_t m_viewTileX = 16;
    int32_t m_viewTileY = 16;
    int32_t m_viewOriginX = 0;
    int32_t m_viewOriginY = 0;
    bool m_populated = false;
    std::vector<TOverflowObject> m_overflow;
    std::vector<uint16_t> m_locks;
    // External indices already lifted by the running RaisePlateau.
    std::vector<int32_t> m_raised;
    // The mouse-over highlight: its key (-1 none), its effect, and whether
    // one was set in this frame.
    int32_t m_highlightKey = -1;
    CHeldEffect m_highlightEffect;
    bool m_highlightSet = false;
    float m_fog = 0;
    float m_rememberedFog = 0;
    int32_t m_lastFloorX = 0;
    int32_t m_lastFloorY = 0;

    void DrawFloorTile(const TileRecord& tile, int32_t x, int32_t y, int32_t column, int32_t row,
                       CFloorRenderer& renderer);
    // The view tile at view column and row, null outside the view.
    const TileRecord* ViewTile(int32_t column, int32_t row);
};

// The first live entry from `firstSlot` on whose footprint (its type's cube
// placed at the entry's world position) holds the cell, with its top
// (height + the cube's vertical extent); -1 when none.
int32_t FindEntryOverCell(const CCubeManager* cubes, const TileRecord& tile, int32_t firstSlot, int32_t tileX,
                          int32_t tileY, int32_t cell, int32_t* top);

extern CWorld* g_World;
