// The world layers the software renderer lays over the frame's world
// sprites: the six light kinds, added to the pixels, and the shroud grid,
// which darkens each pixel by the level of the cells around it.
#pragma once

#include "platform/render/renderer/SpriteDrawing.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Bytes of the largest light record.
constexpr int32_t kLightRecordBytes = 116;
constexpr int32_t kShroudGridColumns = 513;
constexpr int32_t kShroudGridRows = 1025;

struct LightSubmission {
    int32_t kind; // 0 normal, 1 shockwave, 2 noise, 3 periodic shockwave, 4 polar, 5 cylinder
    int32_t words[kLightRecordBytes / 4];
};

// Adds the light; its positions are world offsets from the view centre,
// which lies at (centreX, centreY) on screen.
void ApplyLight(const PixelTarget& target, const LightSubmission& light, int32_t centreX, int32_t centreY);

// The world's daylight: its colour mode (0 full, 1 tinted, 2 night), the
// tint, the level (1 day, 0 night) and this frame's flash.
struct TDaylight {
    int32_t mode = 0;
    float colour[3] = {1, 1, 1};
    float level = 1;
    float flash[3] = {0, 0, 0};
};
// The share of its light a pixel keeps at night.
constexpr float kNightShare = 0.3f;
// Scales the world layer's pixels by the daylight, then adds the flash;
// full daylight without a flash leaves them alone.
void ApplyDaylight(const PixelTarget& target, const TDaylight& daylight);

// Darkens the frame by the grid, the screen's top-left corner at map-plane
// point (viewX, viewY): level 15 black, 0 untouched, blended between cell
// centres.
void ApplyShroud(const PixelTarget& target, const uint8_t* grid, int32_t viewX, int32_t viewY);

// A point the party explores from, in map-plane pixels, and how far it sees.
struct ShroudExplorer {
    int32_t x, y, radius;
};
// The largest radius and the most points one frame takes.
constexpr int32_t kShroudMaxRadius = 4096;
constexpr size_t kShroudMaxExplorers = 64;

// One fog step: every cell whose centre lies within an explorer's radius
// loses `step` levels (down to 0) once, however many explorers reach it.
// Held cells (bit 4) and bits 4-7 stay as they are.
void LowerShroud(uint8_t* grid, std::span<const ShroudExplorer> explorers, int32_t step);
