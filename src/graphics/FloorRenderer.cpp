#include "graphics/FloorRenderer.h"

#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"

#include <initializer_list>

namespace {

// Floor tiles lie behind every sorted sprite.
constexpr int32_t kFloorDepth = 0x7FFF;

} // namespace

void CVorskedFloorRenderer::BeginFloor(int32_t, int32_t) {}

void CVorskedFloorRenderer::DrawTile(int32_t screenX, int32_t screenY, const TSprite* floor, const TSprite* cover1,
                                     const TSprite* cover2, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    if (!g_VorskedRenderer)
        return;
    for (const TSprite* sprite : {floor, cover1, cover2})
        if (sprite)
            g_VorskedRenderer->DrawSprite(sprite, screenX, screenY, kFloorDepth, 0, 0, 0, 0);
}
