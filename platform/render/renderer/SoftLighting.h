// The world layers the software renderer lays over the frame's world
// sprites: the six light kinds, which scale the pixels, and the shroud grid,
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
// Each channel's share of its light the daylight leaves (1 in full daylight).
void DaylightShares(const TDaylight& daylight, float shares[3]);

// What a light adds on top of giving back the darkness, at full strength.
constexpr float kLightHeadroom = 0.25f;
// The largest intensity a light record may ask for.
constexpr float kLightMaxIntensity = 4.0f;
// Lights the pixels; its positions are world offsets from the view centre,
// which lies at (centreX, centreY) on screen. A pixel's channel is
// multiplied by 1 + s x colour x (1 / share - 1 + kLightHeadroom), s the
// light's shape at the pixel times its intensity (the real at byte 36, 0
// counting as 1), kept within 0 to 1, and share the daylight's share of the
// channel (null: full daylight). So a white light at full strength gives a
// darkened pixel back its daylight colour and a quarter more, brightens a
// daylit one by a quarter, and never lights black. An absorbing noise light
// takes s x colour of the pixel away instead.
void ApplyLight(const PixelTarget& target, const LightSubmission& light, int32_t centreX, int32_t centreY,
                const float shares[3] = nullptr);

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
