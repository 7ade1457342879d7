// What the world effects ask of the floors above them: the live cubes, the
// world window and the player's view, drawing at once through the renderer,
// the agents a pain point reaches, and the projectiles and spawn patterns
// some animated effects start. The shell installs them all.
#pragma once

#include "core/Hook.h"

#include <cstdint>

struct TCubeRecord;
struct TImageRecord;
struct TSprite;

// An agent a pain point may reach: promoted, alive and with a cube.
struct TEffectAgent {
    int32_t index = -1;
    // World point of its middle (x, y with their sub-cell parts, z raised
    // by half its cube's height, through MapToWorld).
    int32_t x = 0, y = 0, z = 0;
    // The three extents of its cube.
    int32_t a = 0, b = 0, c = 0;
    bool peaceful = false;
};

// A direct draw: with alpha set an alpha sprite (alpha 255, white), else a
// sorted-depth sprite carrying the cube kind, height, cover flag and box.
struct TEffectDirectDraw {
    const TSprite* sprite = nullptr;
    int32_t x = 0, y = 0;
    int32_t depth = 0;
    int32_t id = 0;
    bool alpha = false;
    int32_t cubeKind = 0;
    int32_t z = 0;
    int32_t covered = 0;
    int32_t world1[3] = {0, 0, 0};
    int32_t world2[3] = {0, 0, 0};
    int32_t intensity = 255;
};

struct TEffectWorldHooks {
    static constexpr char kHookTable[] = "effect world";
    // Live cubes: a new one with the shape of the image's cube, -1 for none.
    KEL_HOOK(addCube, int32_t(int32_t image, int32_t list));
    KEL_HOOK(freeCube, void(int32_t cube));
    // The cube's shape, null for an invalid cube; the caller may reshape it.
    KEL_HOOK(cubeShape, TCubeRecord*(int32_t cube));
    // The shape the cube list of an image list holds for an image; null
    // when it has none.
    KEL_HOOK(listCube, const TCubeRecord*(int32_t list, int32_t image));
    // Places the cube's corner relative to the world window, both heights z.
    KEL_HOOK(placeCube, void(int32_t cube, int32_t x, int32_t y, int32_t z));
    // The point the world was last centred on (multiples of 64).
    KEL_HOOK(worldCentre, void(int32_t* x, int32_t* y));
    // The player's view origin on the map plane.
    KEL_HOOK(viewOrigin, void(int32_t* x, int32_t* y));
    KEL_HOOK(tileCovered, bool(int32_t x, int32_t y));
    KEL_HOOK(drawDirect, void(const TEffectDirectDraw& draw));
    // A launch at a world point: launcher kind, value, the request's flag.
    KEL_HOOK(launchProjectile, void(int32_t kind, int32_t value, int32_t flag, const int32_t point[3]));
    // The outline pattern of the line flight's trail at a world point.
    KEL_HOOK(spawnOutline, void(int32_t x, int32_t y, int32_t z, const TImageRecord* image));
    // The world point of an agent followed by an effect (x, y with their
    // sub-cell parts, z plus half its cube's height); false when it does not
    // exist, is not promoted or has no cube.
    KEL_HOOK(agentPoint, bool(int32_t agent, float point[3]));
};
extern TEffectWorldHooks g_EffectWorld;

// What pain points do to the agents.
struct TPainAgentHooks {
    static constexpr char kHookTable[] = "pain agents";
    // The next agent of the active list from *cursor on that is promoted,
    // alive and has a cube; false at the end.
    KEL_HOOK(nextAgent, bool(int32_t* cursor, TEffectAgent* agent));
    KEL_HOOK(isHostile, bool(int32_t alignment, int32_t agent));
    KEL_HOOK(hitByAgent, void(int32_t victim, int32_t source, int32_t amount));
    KEL_HOOK(hitByEffect, void(int32_t victim, int32_t source, int32_t amount, int32_t damageType));
    KEL_HOOK(flee, void(int32_t agent));
    KEL_HOOK(poison, void(int32_t agent));
    KEL_HOOK(freeze, void(int32_t agent));
    // Alignments saved by name; -1 for none.
    KEL_HOOK(alignmentName, const char*(int32_t alignment));
    KEL_HOOK(findAlignment, int32_t(const char* name));
};
extern TPainAgentHooks g_PainAgents;
