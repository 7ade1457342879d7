#include "world/World.h"

#include "graphics/VorskedBinding.h"

#include <climits>

namespace {

constexpr int32_t kBlockSide = 64;
// Behind everything else of the frame.
constexpr int32_t kBlackFloorDepth = INT32_MAX;

int32_t BlockOffset(int32_t value)
{
    const int32_t rest = value % kBlockSide;
    return rest < 0 ? rest + kBlockSide : rest;
}

} // namespace

void CWorld::DrawBlackFloor(int32_t x, int32_t y)
{
    VorskedRenderer* renderer = g_VorskedRenderer;
    if (!renderer)
        return;
    renderer->SetViewPosition(m_viewOriginX + x, m_viewOriginY + y);
    // Boxes rather than a sprite of black pixels: a sprite's zero pixels are
    // transparent.
    for (int32_t sy = -BlockOffset(y); sy < g_ScreenHeight; sy += kBlockSide)
        for (int32_t sx = -BlockOffset(x); sx < g_ScreenWidth; sx += kBlockSide)
            renderer->FillBox(sx, sy, kBlackFloorDepth, kBlockSide, kBlockSide, 0, 0, 0);
}
