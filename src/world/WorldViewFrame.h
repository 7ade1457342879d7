// The world's part of a game frame: the cover test of the roofs, the floor,
// the visible objects and the roofs, handed to the floor renderer and the
// sprite sorter. The frame then sorts and presents.
#pragma once

#include <cstdint>

class CEffectProcessor;
class CFloorRenderer;
class CRoofManager;
class CSpriteSorter;
class CWorld;

struct TWorldViewFrame {
    CWorld* world = nullptr;
    // May be null: no roofs.
    CRoofManager* roofs = nullptr;
    CSpriteSorter* sorter = nullptr;
    CFloorRenderer* floor = nullptr;
    // May be null: no image effects (no highlight).
    CEffectProcessor* effects = nullptr;
};

// Draws the world with the screen's top-left corner at world (scrollX,
// scrollY); (heroX, heroY) is the leading hero's position (or the world
// point at the screen's middle), whose cover decides whether roofs show.
void DrawWorldView(const TWorldViewFrame& frame, int32_t scrollX, int32_t scrollY, int32_t heroX, int32_t heroY);
