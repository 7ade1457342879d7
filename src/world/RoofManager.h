// The roofs of the houses: pictures laid over the interiors, drawn through
// the sprite sorter while the leading hero is outside and faded out while
// he stands under cover; single roofs can be hidden by spells.
#pragma once

#include "graphics/SpriteSorter.h"

#include <cstdint>
#include <memory>
#include <vector>

class CImageManager;

constexpr char kRoofTextFile[] = "dat\\roofs.txt";
constexpr int32_t kRoofFadeSteps = 15;
constexpr int32_t kRoofAlphaStep = 17;
// Clock counts after which an undrawn roof gives its picture back.
constexpr int32_t kRoofPictureAge = 160;
constexpr int32_t kRoofLineSize = 1024;

// Roof manager states.
enum : int32_t {
    kRoofsCovered = 0,
    kRoofsShown = 1,
    kRoofsOffScreen = 2,
};

class CRoof {
public:
    int32_t x = 0, y = 0;
    int32_t height = 0;
    int32_t map = 0;
    int32_t image = -1, list = 0;
    // Image-cache slot of the held picture, -1 none.
    int32_t held = -1;
    int32_t offsetX = 0, offsetY = 0;
    int32_t listIndex = 0;
    CSortSprite sprite;
    int32_t width = 0, heightPixels = 0;
    std::vector<int32_t> diagonalStarts;
    std::vector<int32_t> rowStarts;
    int32_t lastDrawn = 0;
    int32_t hidden = 0;
    int32_t fade = 0;
    // The alpha of the last draw, -1 when it was not drawn.
    int32_t lastAlpha = -1;
};

// Shared roof pictures, counted by their users.
class CRoofImageCache {
public:
    // The picture's image-cache slot, one user more.
    int32_t Get(CImageManager* images, int32_t image, int32_t list);
    // One user less; releasing a picture without users is fatal.
    void Release(int32_t image, int32_t list);
    int32_t Users(int32_t image, int32_t list) const;
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        int32_t image, list, slot, users;
    };
    Entry* Find(int32_t image, int32_t list);
    std::vector<Entry> m_entries;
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

    // The text roof file; a missing one changes nothing.
    void Load(const char* path);
    // The number of roofs written, -1 when the file cannot be written.
    int32_t SaveText(const char* path) const;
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
    const CRoofImageCache& Pictures() const { return m_pictures; }

private:
    void Draw(CRoof& roof, int32_t viewX, int32_t viewY, int32_t alpha);
    bool OnScreen(const CRoof& roof, int32_t viewX, int32_t viewY) const;
    void ReleasePicture(CRoof& roof);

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
    std::unique_ptr<CRoof> m_selected = std::make_unique<CRoof>();
};

extern CRoofManager* g_RoofManager;
