// Pictures drawn in code: floor tiles, objects and a walking figure, for the
// sample data tree and for tests that want pictures that look like
// something. Pixels are 5-6-5.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TSprite;

uint16_t Rgb565(int red, int green, int blue);

// A width × height picture of 16-bit pixels; 0 is transparent.
class CPicture {
public:
    CPicture(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint16_t At(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
    const uint16_t* Pixels() const { return m_pixels.data(); }

    void Set(int x, int y, uint16_t colour);
    // Clipped to the picture.
    void FillRect(int x, int y, int width, int height, uint16_t colour);
    void FillEllipse(int centreX, int centreY, int radiusX, int radiusY, uint16_t colour);
    // A new sprite of the picture (MemAlloc'd; FreeSprite it).
    TSprite* ToSprite() const;
    // Half as wide and half as high (at least one pixel): every second
    // pixel of every second row.
    CPicture HalfSize() const;

private:
    int m_width;
    int m_height;
    std::vector<uint16_t> m_pixels;
};

// Floor tiles of 64 × 64: 0 grass, 1 paving stones, 2 water, 3 sand; then
// the water tiles whose sides or corners show sand, one per transition
// shape (systems 1 to 12, 14 and 15, in that order); the terrain editor's
// error mark; the four quarters of a pond in grass (north-west, north-east,
// south-west, south-east); two paving tiles with a mosaic; the floors of
// the dungeon that a terrain sketch paints: grey flagstones, dark slate,
// the blue rock around it and the olive floor of its halls.
constexpr int kSampleFloorKinds = 4;
constexpr int kSampleShoreTileFirst = 4;
constexpr int kSampleShoreTileCount = 14;
constexpr int kSampleErrorTile = kSampleShoreTileFirst + kSampleShoreTileCount;
constexpr int kSamplePondTileFirst = kSampleErrorTile + 1;
constexpr int kSampleMosaicTileFirst = kSamplePondTileFirst + 4;
constexpr int kSampleDungeonTileFirst = kSampleMosaicTileFirst + 2;
constexpr int kSampleDungeonTileCount = 4;
constexpr int kSampleTileCount = kSampleDungeonTileFirst + kSampleDungeonTileCount;
CPicture DrawSampleTile(int kind);
// The transition system of a shore tile (kind from kSampleShoreTileFirst).
int SampleShoreSystem(int kind);
// Objects: 0 a tree, 1 a barrel, 2 a chest, 3 a piece of wall 64 wide.
constexpr int kSampleObjectCount = 4;
constexpr int kSampleWallPieceType = 3;
CPicture DrawSampleObject(int kind);
// A 32 × 64 figure: frame 0 standing, 1 to 4 the steps of a walk.
constexpr int kSampleFigureFrames = 5;
CPicture DrawSampleFigure(int frame);
// The figure's face, 32 × 32.
CPicture DrawSamplePortrait();
