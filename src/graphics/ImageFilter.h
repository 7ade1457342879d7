// Pixel operations on 16-bit images and sprites: grey and relief images, the
// dripping "frozen" look, cross-fades and mask blends, the correction
// (gamma) table, outline glows, and the polar tables of the vortex and
// portal pictures.
//
// Images are plain arrays of width × height pixels, row by row. An output
// image is passed as a pointer to a pointer: when it points to null, a new
// image of width × height pixels is made with MemAlloc and stored there (the
// caller frees it with MemFree). Channels: 5-6-5 r = p >> 11, g = bits 5-10,
// b = bits 0-4; 5-5-5 r = p >> 10, g = bits 5-9, b = bits 0-4.
#pragma once

#include "graphics/Sprite.h"

#include <cstdint>

// ---- Settings --------------------------------------------------------------------

// The layout the operations without a layout argument use: 1 for 5-6-5 (at
// start), 0 for 5-5-5; set from the display layout when the render library
// is set up. The green maximum follows it (63 or 31).
extern int32_t g_FilterLayout565;
extern int32_t g_FilterGreenMax;
// Whether the vector forms are used (the processor has MMX).
extern int32_t g_FilterSIMD;
void SetFilterPixelLayout(int is565);

// ---- Images ------------------------------------------------------------------------

// out = compose(clamp((a.r + b.r) / divisorRed, 0, 31), the same for green up
// to the green maximum, and blue), with a = A & maskA, b = B & maskB.
uint16_t* AddImages(const uint16_t* imageA, const uint16_t* imageB, uint16_t** out, int width, int height,
                    int divisorRed, int divisorGreen, int divisorBlue, uint16_t maskA, uint16_t maskB);
// Grey level L = int(0.587 g + 0.299 r + 0.114 b) (5-6-5 green halved); a
// visible pixel never turns 0. Out pixel L × 2113 (5-6-5) or L × 1057.
uint16_t* GreyImage(const uint16_t* image, uint16_t** out, int width, int height);
// Shaded relief of a grey image lit from (angle1, angle2); the border rows
// and columns are 0. The colour image and `ignored` are not used.
uint16_t* ReliefImage(const uint16_t* grey, const uint16_t* colour, uint16_t** out, int width, int height,
                      int ignored, double angle1, double angle2);
// The frozen, dripping look of a figure: a new MemAlloc'd image. Draws from
// Rand(), so the picture depends on the generator's state.
uint16_t* DripImage(const uint16_t* image, int width, int height);

// out = A × (256 − f) + B × f per channel, rounded, for rows of `width`
// pixels of A and B into rows of width + extra pixels of out; f ≤ 0 copies A,
// f ≥ 255 copies B. The MMX form gives the same bits.
void CrossFadeImages(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height, int extra,
                     int factor, int is565);
void CrossFadeImagesPlain(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height,
                          int extra, int factor, int is565);
void CrossFadeImagesMMX(const uint16_t* imageA, const uint16_t* imageB, uint16_t* out, int width, int height,
                        int extra, int factor, int is565);

// ---- Sprites of one shape ----------------------------------------------------------

// The three sprites share rows and spans; the pixel count is taken from B.
// factor ≥ 1 copies B, ≤ 0 copies A, else each channel is
// int((1 − f) A + f B + 0.5).
void CrossFadeSprites(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, float factor, int is565);
// Per pixel with c = mask byte: channel = (A × (255 − c) + B × c) >> 8.
void BlendByMask(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, const uint8_t* mask, int is565);

// A larger sprite (by 2 × radius + 4 each way) with a glow of `glowColour`
// fading out around the sprite's outline.
TSprite* MakeOutlineGlow(const TSprite* sprite, int radius, uint16_t glowColour);

// ---- Correction table ----------------------------------------------------------------

// Builds the 65,536-entry table for the current layout; 0.5 gives identity.
void BuildGammaTable(double gamma);
const uint16_t* GetGammaTable();
// Every pixel replaced by its table entry (containers: every member).
void ApplyGammaTableToSprite(TSprite* sprite);
void ApplyGammaTableToImage(uint16_t* pixels, int count);

// ---- Polar tables ------------------------------------------------------------------------

// 128 × 128 tables indexed [row][column] around (63, 63), filled by
// BuildPolarTables; the portal pictures read them directly.
extern int32_t g_FilterDistance[128][128];       // rounded distance
extern int32_t g_FilterAngle[128][128];          // angle in 128 steps of a turn
extern int32_t g_FilterSpiral[128][128];         // (angle × 0.15 + distance × 0.1) × 81.48733
extern int32_t g_FilterScaledDistance[128][128]; // distance × 16.297466
extern int32_t g_FilterPolarX[128][128];         // [radius][angle step] → x
extern int32_t g_FilterPolarY[128][128];         // [radius][angle step] → y
extern int32_t g_FilterSine[512];                // (sin + 1) × 120 over a turn
extern int32_t g_FilterTablesReady;

void BuildPolarTables();
void InitFilterTablesOnce();

// The whirled picture of a 128 × 128 source for `step` (0: the source
// remapped inside the circle of radius 63, 0 outside).
void RenderVortexImage(const uint16_t* source, uint16_t* out, int ignoredWidth, int ignoredHeight, int step);
// out[i + 128] = (s[i] + s[i + 127] + 4 s[i + 128] + s[i + 129] + s[i + 256]) / 8 per
// channel for i < 16128, both images 128 pixels wide (neighbours wrap
// through the flat array at row ends).
void BlurImage128(const uint16_t* source, uint16_t* out);

// The dissolve effect's filter hook: does nothing.
void FilterNoOp(int, int, int, int, int, int, int, int, int);

// ---- Operations the game does not call --------------------------------------------
// Kept so the library is complete; all use the current layout.

// `given`, or a new MemAlloc'd image of width × height pixels.
uint16_t* AllocFilterImage(uint16_t* given, int width, int height);
uint32_t* AllocFilterImage32(uint32_t* given, int width, int height);
// Pixels whose r, g and b each lie in [low, high] (inclusive) become `colour`.
void ReplaceColourRange(uint16_t* pixels, int count, const int low[3], const int high[3], uint16_t colour);
// Each channel × (third byte of the pixel's 3-byte entry) >> 8; *out may be
// the image itself (in place), an image, or null (made).
uint16_t* ShadeImageByBytes(const uint16_t* image, const uint8_t* entries, uint16_t** out, int width, int height);
// Each channel + channel × factor / 256, capped; one factor byte per pixel.
void BrightenImageByBytes(uint16_t* pixels, const uint8_t* factors, int count);
// Smoothing of the bytes of 4-byte pixels along rows, in place:
// half itself + a quarter of each neighbour (one neighbour at the row ends);
// a quarter each of itself and both neighbours;
// weights 1/8, 1/4, 1/4, 1/4, 1/8 over five pixels (the neighbours the row has).
void SmoothRows32(uint8_t* pixels, int width, int height);
void SmoothRows32Quarter(uint8_t* pixels, int width, int height);
void SmoothRows32Wide(uint8_t* pixels, int width, int height);
// GreyImage on a sprite's pixels in place.
void GreySprite(TSprite* sprite);
// Blue doubled (31 from 16 up); in 5-6-5 green loses its lowest bit.
void BoostSpriteBlue(TSprite* sprite);
// Rows within half of `bandHeight` of `row` blend towards `colour`: fully
// on that row, less towards the band's edges.
void TintSpriteBand(TSprite* sprite, int row, int bandHeight, uint16_t colour);
struct TintCircle {
    int x, y, radius;
};
// Pixels within a circle's radius f of its centre blend towards `colour`
// with weight (f² − v) / (2f²), v the squared distance.
void TintSpriteCircles(TSprite* sprite, const TintCircle* circles, int count, uint16_t colour);
// Pixels in [x1, x2) × [y1, y2) become (p >> 2) & 0x39E7 (0x1CE7 in 5-5-5).
void DarkenSpriteRect(TSprite* sprite, int x1, int y1, int x2, int y2);
// CrossFadeSprites with a factor per pixel, each clamped to 0..1.
void CrossFadeSpritesByValues(const TSprite* spriteA, const TSprite* spriteB, TSprite* out, const float* factors,
                              int is565);
// The 5-point smoothing of BlurImage128 for any width (rows 1 to height − 2).
void BlurImage(const uint16_t* source, uint16_t* out, int width, int height);
// Per channel max(0, pixel channel − colour channel).
void SubtractColour(uint16_t* pixels, int count, uint16_t colour);
// Contrast about the middle: channels become f × (c − 16) + 16 (5 bits) or
// f × (c − 32) + 32 (6 bits), clamped, a 0 entry raised to 1.
void ContrastImage(uint16_t* pixels, int count, float factor);
void ContrastSprite(TSprite* sprite, float factor);
// 40 entries of 100, then 60 entries int((n × 0.016666668)² × 100 + 0.5) for
// n from 60 down to 1.
void BuildFadeTable(int32_t table[100]);
