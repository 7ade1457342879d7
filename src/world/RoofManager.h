// The roofs of the houses: pictures laid over the interiors, drawn through
// the sprite sorter while the leading hero is outside and faded out while
// he stands under cover; single roofs can be hidden by spells.
#pragma once

#include "graphics/ChainedImage.h"
#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CImageManager;

constexpr char kRoofTextFile[] = "dat\\roofs.txt";
constexpr int32_t kRoofFadeSteps = 15;
constexpr int32_t kRoofAlphaStep = 17;
// Clock counts after which an undrawn roof gives its picture back.
constexpr int32_t kRoofPictureAge = 160;
constexpr int32_t kRoofLineSize = 1024;
// The binary roofs of the quick-start folder.
constexpr char kRoofPictureFile[] = "static\\imagelists\\roofs.000";
constexpr char kRoofBinaryFile[] = "static\\imagelists\\roofs.dat";
// Roof pictures are cut into tiles of this size.
constexpr int32_t kRoofTileSize = 64;
// The editor module whose roofs show the corners of their pieces.
constexpr int32_t kRoofEditorModule = 11;
constexpr int32_t kRoofMarkerSize = 16;
constexpr int32_t kRoofMarkerColour = 2016;

// Roof manager states.
enum : int32_t {
    kRoofsCovered = 0,
    kRoofsShown = 1,
    kRoofsOffScreen = 2,
};

// A roof picture cut into tiles, shared by the roofs that show it.
class CRoofImage {
public:
    // One user less; at none the tiles go. Releasing a picture without
    // users is fatal.
    void Release();

    int32_t users = 0;
    int32_t image = -1, list = 0;
    CChainedImage tiles;
    // Position in the picture cache.
    int32_t slot = 0;
};

// Split lines of a roof picture, each list kept ascending: diagonal starts
// (values of x + y inside the picture) and row starts (values of y). The
// tiles between two starts of each list form a piece with depth keys of its
// own, so that a large roof sorts in parts against what stands under it.
class CRoofSplits {
public:
    CRoofSplits() = default;
    CRoofSplits(const CRoofSplits&) = delete;
    CRoofSplits& operator=(const CRoofSplits&) = delete;

    void AddDiagonalSplit(int32_t value);
    void AddRowSplit(int32_t value);
    void Clear();
    bool Empty() const { return diagonalStarts.empty() && rowStarts.empty(); }
    int32_t PieceCount() const { return int32_t(m_pieces.size()); }
    // The piece sprites, (diagonal starts + 1) x (row starts + 1), made once.
    void EnsurePieces();
    // The piece of the tile at (tx, ty) inside a picture, -1 when it lies
    // before the first start of a list.
    int32_t PieceOf(int32_t tx, int32_t ty) const;
    // Each piece's tiles of the picture at the roof sprite's screen position
    // go on a copy of the roof sprite whose depth keys move by the piece's
    // far bounds; pieces with a tile on screen go to the sorter (when there
    // is one). With `markers` each piece's corner is marked. The number of
    // pieces handed on.
    int32_t Emit(CChainedImage& picture, const CSortSprite& roof, int32_t width, int32_t height,
                 CSpriteSorter* sorter, bool markers, CSortSprite* const* tileNodes);
    CSortSprite& Piece(int32_t index) { return *m_pieces[size_t(index)]; }

    std::vector<int32_t> diagonalStarts;
    std::vector<int32_t> rowStarts;

private:
    std::vector<std::unique_ptr<CSortSprite>> m_pieces;
};

class CRoof {
public:
    int32_t x = 0, y = 0;
    int32_t height = 0;
    int32_t map = 0;
    int32_t image = -1, list = 0;
    // The picture while the roof holds it.
    CRoofImage* held = nullptr;
    int32_t offsetX = 0, offsetY = 0;
    int32_t listIndex = 0;
    CSortSprite sprite;
    int32_t width = 0, heightPixels = 0;
    CRoofSplits splits;
    int32_t lastDrawn = 0;
    int32_t hidden = 0;
    int32_t fade = 0;
    // The alpha of the last draw, -1 when it was not drawn.
    int32_t lastAlpha = -1;
    // Tiles (or pieces) handed to the sorter by the last draw.
    int32_t lastEmitted = 0;
    // The roof's own nodes for the tiles of its picture: roofs sharing a
    // picture are drawn in one frame without taking each other's nodes.
    std::vector<std::unique_ptr<CSortSprite>> tileNodes;
    CSortSprite* const* TileNodes(int32_t count);

private:
    std::vector<CSortSprite*> m_tileNodeList;
};

// One entry of the binary picture file's index.
struct TRoofPictureEntry {
    int32_t offset; // -1: the picture was not held when the file was written
    int32_t image;
    int32_t list;
};
constexpr int32_t kRoofPictureEntrySize = 12;

// The roof pictures, counted by their users; from the image manager (cut
// into tiles when first used) or, after a quick start, from the open
// binary picture file, whose pictures are cut already.
class CRoofImageCache {
public:
    CRoofImageCache() = default;
    ~CRoofImageCache();
    CRoofImageCache(const CRoofImageCache&) = delete;
    CRoofImageCache& operator=(const CRoofImageCache&) = delete;

    // The picture with one user more.
    CRoofImage* Get(CImageManager* images, int32_t image, int32_t list);
    int32_t Users(int32_t image, int32_t list) const;
    int32_t Count() const { return int32_t(m_pictures.size()); }
    CRoofImage& Picture(int32_t slot) { return *m_pictures[size_t(slot)]; }
    // Frees every picture, closes the picture file and forgets its index.
    void DropAll();

    // The picture file: count, index, then every held picture; false when a
    // write fails.
    bool Write(FILE* file) const;
    // Reads the count and the index and keeps the file open for the
    // pictures; false (and no file) when the index does not fit the file.
    bool Open(FILE* file);
    bool HasFile() const { return m_file != nullptr; }
    const std::vector<TRoofPictureEntry>& Index() const { return m_index; }

private:
    CRoofImage* Find(int32_t image, int32_t list) const;
    void ReadPicture(CRoofImage& picture, int32_t offset);

    std::vector<std::unique_ptr<CRoofImage>> m_pictures;
    std::vector<TRoofPictureEntry> m_index;
    FILE* m_file = nullptr;
};

class CRoofManager {
public:
    CRoofManager() = default;
    CRoofManager(const CRoofManager&) = delete;
    CRoofManager& operator=(const CRoofManager&) = delete;

    // Where the roofs draw: pictures, the sorter (null: nothing is handed
    // on) and the game clock count.
    void SetSources(CImageManager* images, CSpriteSorter* sorter) 
    {
        m_images = images;
        m_sorter = sorter;
    }
    void SetClock(int32_t clock) { m_clock = clock; }
    // The active editor module (-1 none); the roof editor's marks the pieces.
    void SetEditorModule(int32_t module) { m_editorModule = module; }

    // The text roof file; a missing one changes nothing.
    void Load(const char* path);
    // The number of roofs written, -1 when the file cannot be written.
    int32_t SaveText(const char* path) const;
    // The binary pictures (cut into tiles) and roofs of the quick-start
    // folder. A file that cannot be opened for writing is fatal; false
    // when a write fails.
    bool SaveBinary(const char* picturePath, const char* roofPath);
    // A missing picture file leaves no roofs; a missing roof file only the
    // picture index. Reading stops at a roof that does not fit the file.
    void LoadBinary(const char* picturePath, const char* roofPath);
    void SetCurrentMap(int32_t map);
    void ClearRoofs();
    void AddRoof(std::unique_ptr<CRoof> roof);
    void RemoveRoof(int32_t listIndex);

    // Once per frame: picture release, fades, then the roofs drawn.
    void Update(int32_t viewX, int32_t viewY);
    // The cover test for the point of the leading hero (or the screen's
    // middle): covered when the world says so.
    void CheckPlayerUnderRoof(bool covered) { UpdateFade(covered ? 0 : 1); }
    void UpdateFade(int32_t notCovered);
    void SetRoofsHiddenAt(int32_t x, int32_t y, int32_t map, int32_t hide);

    // The roof editor's roof being placed, apart from the lists.
    CRoof& GetSelectedRoofPiece() { return *m_selected; }
    CRoof& SetSelectedRoofPiece(int32_t x, int32_t y, int32_t height, int32_t offsetX, int32_t offsetY);
    // Gives back its picture and takes the new one's size.
    void SetSelectedRoofImage(int32_t image, int32_t list);
    // Drawn at full alpha, whatever the fades.
    void DrawSelectedRoof(int32_t viewX, int32_t viewY);
    // Appends it on the current map and starts an empty one.
    void AddSelectedRoof();

    int32_t GetState() const { return m_state; }
    bool Changing() const { return m_changing != 0; }
    int32_t FadeCounter() const { return m_fadeCounter; }
    int32_t RoofCount() const { return int32_t(m_roofs.size()); }
    CRoof& Roof(int32_t index) { return *m_roofs[size_t(index)]; }
    int32_t CurrentCount() const { return int32_t(m_current.size()); }
    CRoof& Current(int32_t index) { return *m_current[size_t(index)]; }
    int32_t CurrentMap() const { return m_map; }
    CRoofImageCache& Pictures() { return m_pictures; }

private:
    void Draw(CRoof& roof, int32_t viewX, int32_t viewY, int32_t alpha);
    bool OnScreen(const CRoof& roof, int32_t viewX, int32_t viewY) const;
    void ReleasePicture(CRoof& roof);
    void TakePicture(CRoof& roof);
    // The map manager's current map, -1 counting as 0.
    static int32_t ManagerMap();

    std::vector<CRoof*> m_current;
    int32_t m_fadeCounter = 0;
    int32_t m_changing = 0;
    CRoofImageCache m_pictures;
    int32_t m_state = kRoofsCovered;
    int32_t m_map = 0;
    std::vector<std::unique_ptr<CRoof>> m_roofs;
    CImageManager* m_images = nullptr;
    CSpriteSorter* m_sorter = nullptr;
    int32_t m_clock = 0;
    int32_t m_viewX = 0, m_viewY = 0;
    int32_t m_editorModule = -1;
    std::unique_ptr<CRoof> m_selected = std::make_unique<CRoof>();
};

extern CRoofManager* g_RoofManager;
