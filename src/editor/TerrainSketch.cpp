/*
 * Paints terrain from a picture: Load reads a Targa file into a buffer that the object owns, and
 * GenerateTerrain applies the tile brush for each pixel whose colour is in the table. Pixel (k, j)
 * is painted at world tile (k, kSketchFirstRow + j), and other colours start no stroke. Load has
 * to succeed first, since GenerateTerrain does nothing without pixels.
 */
#include "editor/TerrainSketch.h"

#include "editor/EditorServices.h"
#include "editor/TerrainRules.h"
#include "core/Memory.h"
#include "graphics/Targa.h"
#include "world/World.h"

#include <algorithm>

const TSketchColour kSketchColourTable[kSketchColourCount] = {
    {"final_dungeon_a", 0x47, 0x3F, 0x3D},
    {"final_dungeon_b", 0x12, 0x1F, 0x27},
    {"final_dungeon_outside", 0x15, 0x44, 0x60},
    {"Final_dungeon_inside", 0x52, 0x50, 0x2E},
};

void SketchImage::Clear()
{
    m_pixels = nullptr;
    m_width = 0;
    m_height = 0;
}

void SketchImage::Free()
{
    if (m_pixels)
        MemFree(m_pixels);
    Clear();
}

// The old image goes first, so a failed load leaves the object empty. The second Free also
// releases a buffer that arrived with an unusable size.
bool SketchImage::Load(const char* path)
{
    Free();
    int width = -1;
    int height = -1;
    if (path && LoadTarga(&m_pixels, &width, &height, path) && m_pixels && width > 0 && height > 0) {
        m_width = width;
        m_height = height;
        return true;
    }
    Free();
    ShowEditorMessage("%s", "Error reading image!");
    return false;
}

void SketchImage::GenerateTerrain(CTerrainRules* rules)
{
    CTerrainRules* table = rules ? rules : g_TerrainRules;
    if (!table || !m_pixels)
        return;
    if (m_width != kSketchWidth) {
        ShowEditorMessage("%s", "Cannot generate terrain - image width<>512");
        return;
    }
    if (m_height > kSketchMaxRows) {
        ShowEditorMessage("%s", "Cannot generate terrain - image height>1024");
        return;
    }
    // All names are resolved before the first stroke, so a missing terrain leaves the map
    // untouched.
    int32_t terrains[kSketchColourCount];
    for (int32_t n = 0; n < kSketchColourCount; ++n) {
        terrains[n] = table->FindTerrain(kSketchColourTable[n].terrain);
        if (terrains[n] < 0) {
            ShowEditorMessage("Failed getting index for %s", kSketchColourTable[n].terrain);
            return;
        }
    }
    // The world's row cache follows the rows the brush works on, so that
    // its window is read from memory; it goes back where it was at the end.
    CWorld* world = table->World();
    const int32_t cachedFirst = world ? world->FirstCachedRow() : 0;
    const int32_t cachedRows = world ? world->CachedRows() : 0;
    int32_t cacheFirst = -1;
    for (int32_t j = 0; j < m_height; ++j) {
        const int32_t top = kSketchFirstRow + j - kBrushCentre;
        const int32_t end = std::min(top + kBrushWindow, kWorldRows);
        // The cache moves only when the brush window would run past its end. With 64 rows cached
        // from row 100, it stays until top is 149, where end is 165 and exceeds 164.
        if (world && cachedRows > kBrushWindow && (cacheFirst < 0 || end > cacheFirst + cachedRows)) {
            cacheFirst = std::min(top, kWorldRows - cachedRows);
            world->CacheRowsFrom(cacheFirst);
        }
        const uint8_t* pixel = m_pixels + size_t(j) * size_t(m_width) * 3;
        for (int32_t k = 0; k < m_width; ++k, pixel += 3)
            for (int32_t n = 0; n < kSketchColourCount; ++n) {
                const TSketchColour& colour = kSketchColourTable[n];
                if (pixel[0] == colour.blue && pixel[1] == colour.green && pixel[2] == colour.red)
                    table->ApplyBrush(k, kSketchFirstRow + j, terrains[n], kSketchBrushSize, kSketchBrushSize,
                                      false);
            }
    }
    // cacheFirst is still -1 if the cache was not moved.
    if (world && cacheFirst >= 0)
        world->CacheRowsFrom(cachedFirst);
}
