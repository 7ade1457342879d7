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
};

TWorldViewSettings& WorldViewSettings();

// The day-time fog: 0 with "no fog"; by the hour otherwise (hour 9 rising,
// 10 to 18 full, 19 falling). In hours 9 and 19 `remembered` keeps the
// value until it moves by more than the threshold.
float ComputeFogFactor(const TWorldViewSettings& settings, float* remembered);
