// The spawn patterns: free functions that lay out animated effects in a
// shape in one call, each optionally with a pain point where it plays. Every
// effect and pain point joins its world-effect list; the pattern keeps
// nothing. Points are world integers (x east, y height, z depth), converted
// to map points before anything is made. Most patterns give each effect a
// start delay one larger than the previous one and return the next free
// delay, so that patterns chain.
#pragma once

#include <cstdint>

struct TImageRecord;

// The steps a pattern runs at most: effects, pain points, rings and columns
// each take one, whatever its spacing, angle step or end points.
constexpr int32_t kSpawnMostSteps = 4096;

// The pain point a pattern attaches to each effect; kind 0 repeating,
// 1 damage, 2 poison, 3 freeze, other values none.
struct CPainPointInfo {
    int32_t source = -1;
    int32_t amount = 0;
    int32_t damageType = 0;
    // Alignment id; -1 hits every agent.
    int32_t alignment = -1;
    int32_t radius = 0;
    int32_t kind = 0;
    int32_t reaction = -1;
    int32_t cooldown = 0;
};

int32_t SpawnArcPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                        int32_t list, int32_t firstDelay, const CPainPointInfo* info);
int32_t SpawnLinePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                         int32_t list, float spacing, int32_t firstDelay, const CPainPointInfo* info,
                         int32_t repeats);
int32_t SpawnLinePatternAtOnce(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                               int32_t animation, int32_t list, float spacing, int32_t delay,
                               const CPainPointInfo* info, int32_t repeats);
int32_t SpawnArchedLinePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                               int32_t animation, int32_t list, float spacing, int32_t firstDelay, float amplitude,
                               float startPhase, const CPainPointInfo* info);
int32_t SpawnWallPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                         int32_t list, float spacing, int32_t delay, const CPainPointInfo* info, int32_t repeats);
// The line of kind-5 effects (drawn at once with alpha).
int32_t SpawnLinePattern2(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                          int32_t list, float spacing, int32_t firstDelay, const CPainPointInfo* info,
                          int32_t repeats);
int32_t SpawnRingsOutward(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                          int32_t firstDelay, int32_t innerRadius, int32_t outerRadius, float angleStep,
                          const CPainPointInfo* info, int32_t repeats);
int32_t SpawnRingPattern(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                         int32_t firstDelay, int32_t outerRadius, int32_t innerRadius, float angleStep,
                         const CPainPointInfo* info);
int32_t SpawnRingPattern2(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                          int32_t firstDelay, int32_t outerRadius, int32_t innerRadius, float angleStep,
                          const CPainPointInfo* info);
int32_t SpawnSineWavePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                             int32_t animation, int32_t list, float spacing, int32_t firstDelay, float phaseStep,
                             float amplitude, const CPainPointInfo* info, int32_t repeats);
void SpawnPainPointLine(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, float spacing,
                        int32_t delay, const CPainPointInfo* info, int32_t lifetime);
// A start, a looping and an end animation in sequence at one point; the
// delay after the end animation.
int32_t SpawnLoopedEffect(int32_t startAnimation, int32_t loopAnimation, int32_t endAnimation, int32_t list, int32_t x,
                          int32_t y, int32_t z, int32_t totalDuration, const CPainPointInfo* info,
                          int32_t firstDelay);
int32_t SpawnScatterOnSprite(int32_t x, int32_t y, int32_t z, const TImageRecord* image, int32_t animation,
                             int32_t list, int32_t count, int32_t maximumDelay);
int32_t SpawnOutlinePattern(int32_t x, int32_t y, int32_t z, const TImageRecord* image, int32_t animation,
                            int32_t list, int32_t scale, int32_t rowSpacing, int32_t delay);
int32_t SpawnSpriteSweepPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                const TImageRecord* from, const TImageRecord* to, int32_t animation, int32_t list,
                                int32_t scale, int32_t rowSpacing, int32_t duration);

// The frame count of an animation; 0 when there is none.
int32_t SpawnFrameCount(int32_t animation, int32_t list);
