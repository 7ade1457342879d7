// Terrain from a sketch: a picture 512 pixels wide whose pixels, one per
// tile, paint the lower world's terrain by a table of four colours.
#pragma once

#include <cstdint>

class CTerrainRules;

constexpr char kSketchFile[] = "editor\\map_sketch.tga";
constexpr int32_t kSketchWidth = 512;
// Rows land at tile rows 512 + j, so at most 512 of them.
constexpr int32_t kSketchMaxRows = 512;
constexpr int32_t kSketchFirstRow = 512;
constexpr int32_t kSketchBrushSize = 2;

struct TSketchColour {
    const char* terrain;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
constexpr int32_t kSketchColourCount = 4;
extern const TSketchColour kSketchColourTable[kSketchColourCount];

class SketchImage {
public:
    SketchImage() = default;
    ~SketchImage() { Free(); }
    SketchImage(const SketchImage&) = delete;
    SketchImage& operator=(const SketchImage&) = delete;

    void Clear();
    // "Error reading image!" when the picture cannot be read.
    bool Load(const char* path);
    // Paints the lower world; every refusal is told and paints nothing.
    // Null rules: the editor's terrain table.
    void GenerateTerrain(CTerrainRules* rules = nullptr);
    void Free();

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const uint8_t* Pixels() const { return m_pixels; }

private:
    // Blue, green, red, top row first.
    uint8_t* m_pixels = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
