// What the world view of a frame reads besides the world: the screen, the
// switches of the configuration and the editor, and the time of day. The
// frame (game or editor) fills it before drawing.
#pragma once

#include <cstdint>

class CFloorRenderer;
class CRoofManager;
class CSpriteSorter;

// The tile value that also means no cover.
constexpr int16_t kNoCoverTile = 1996;
// Image flags of the tile pictures.
constexpr int32_t kTileImageOverlay = 0x1;
constexpr int32_t kTileImageSecondCover = 0x2;
constexpr float kDaytimeFog = 0.7f;
// The remembered fog factor changes only by more than this.
constexpr float kFogChangeThreshold = 0.0007f;
// Sprite flags of the object pass.
constexpr int32_t kShadowFlags = 136;
constexpr int32_t kObjectSpriteFlag = 1 << 22;
constexpr int32_t kAdditiveSpriteFlag = 1 << 21;

struct TWorldViewSettings {
    int32_t screenWidth = 640;
    int32_t screenHeight = 480;
    // The configuration's "no fog".
    bool noFog = false;
    bool editorMode = false;
    // 1 marks the tiles drawn as not inside, 2 the objects drawn as inside.
    int32_t debugDisplayMode = 0;
    // The time of day: the hour, the ticks left in it and per hour.
    int32_t hour = 12;
    int32_t ticksLeft = 0;
    int32_t ticksPerHour = 1;
    // Whether Alt is held; read from the key layer when not overridden.
    int32_t altOverride = -1;
    // The configuration's 5-6-5 flag, for the highlight's glow.
    int32_t pixelFormat = 1;
};

// Object sprite marks (the mark word of the sort sprite).
constexpr int32_t kMarkInside = 0x01;
constexpr int32_t kMarkLightBlocker = 0x02;
constexpr int32_t kMarkLightBridge = 0x04;
constexpr int32_t kMarkAdditive = 0x10;
// The instance flag of a highlighted object.
constexpr int32_t kInstanceHighlighted = 0x02;
// Lights are emitted this far beyond the screen (plus the picture's size).
constexpr int32_t kLightMargin = 300;

// The highlight's glow radius for a drawn picture of that size (none: 0 × 0):
// half its diagonal held in 32..64, 100 without a picture; `cut` tells
// whether it was cut down to 64.
int32_t HighlightRadius(int32_t width, int32_t height, bool drawn, bool* cut);

TWorldViewSettings& WorldViewSettings();

// The day-time fog: 0 with "no fog"; by the hour otherwise (hour 9 rising,
// 10 to 18 full, 19 falling). In hours 9 and 19 `remembered` keeps the
// value until it moves by more than the threshold.
float ComputeFogFactor(const TWorldViewSettings& settings, float* remembered);
