#include "graphics/FloorRenderer.h"

#include "graphics/ImageListFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"

#include <initializer_list>

namespace {

// Floor pictures lie behind every sorted sprite.
constexpr int32_t kFloorDepth = 0x7FFF;

} // namespace

CVorskedFloorRenderer::~CVorskedFloorRenderer()
{
    FreeFrameSprites();
}

void CVorskedFloorRenderer::FreeFrameSprites()
{
    for (TSprite*& sprite : m_frameSprites)
        FreeSprite(&sprite);
    m_frameSprites.clear();
}

void CVorskedFloorRenderer::BeginFloor(int32_t, int32_t)
{
    // The previous frame has been rendered by now.
    FreeFrameSprites();
}

void CVorskedFloorRenderer::DrawTile(int32_t screenX, int32_t screenY, const TImageRecord* floor,
                                     const TImageRecord* cover1, const TImageRecord* cover2, int32_t, int32_t,
                                     int32_t, int32_t, int32_t)
{
    if (!g_VorskedRenderer)
        return;
    for (const TImageRecord* picture : {floor, cover1, cover2}) {
        if (!picture || !picture->data)
            continue;
        const TSprite* sprite = picture->Sprite();
        if (!(picture->flags & kImageIsSprite)) {
            m_frameSprites.push_back(
                CreateSprite16(static_cast<const uint16_t*>(picture->data), kRawTileSide, kRawTileSide));
            sprite = m_frameSprites.back();
        }
        if (sprite)
            g_VorskedRenderer->DrawSprite(sprite, screenX, screenY, kFloorDepth, 0, 0, 0, 0);
    }
}
