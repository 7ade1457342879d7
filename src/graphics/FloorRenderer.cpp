/*
 * Submits the floor pictures of visible tiles to the render library as sprites at one far depth.
 * Raw tiles are wrapped in sprites cached by pixel address; when the pixels are released, the
 * listener moves the sprite to a waiting list that the next BeginFloor frees. The live renderers
 * form a linked list from the static s_firstRenderer, so that the one release callback can reach
 * each of them.
 */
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

CVorskedFloorRenderer* CVorskedFloorRenderer::s_firstRenderer = nullptr;

CVorskedFloorRenderer::CVorskedFloorRenderer()
{
    m_nextRenderer = s_firstRenderer;
    s_firstRenderer = this;
    SetSpriteReleaseListener(ForgetReleasedTile);
}

CVorskedFloorRenderer::~CVorskedFloorRenderer()
{
    // Unlinking comes first, so that a release reported during the loops below cannot change
    // m_frameSprites while it is walked.
    for (CVorskedFloorRenderer** link = &s_firstRenderer; *link; link = &(*link)->m_nextRenderer) {
        if (*link == this) {
            *link = m_nextRenderer;
            break;
        }
    }
    if (!s_firstRenderer)
        SetSpriteReleaseListener(nullptr);
    // A frame not rendered yet may hold draws of them.
    for (auto& [pixels, sprite] : m_tileSprites)
        m_frameSprites.push_back(sprite);
    for (TSprite* sprite : m_frameSprites)
        ReleaseSpriteTexture(sprite, 1);
    FreeFrameSprites();
}

void CVorskedFloorRenderer::ForgetReleasedTile(const void* pixels)
{
    for (CVorskedFloorRenderer* renderer = s_firstRenderer; renderer; renderer = renderer->m_nextRenderer) {
        if (renderer->m_tileSprites.empty())
            continue;
        const auto found = renderer->m_tileSprites.find(pixels);
        if (found == renderer->m_tileSprites.end())
            continue;
        if (found->second)
            renderer->m_frameSprites.push_back(found->second);
        // Another picture may later get the same address and must not find this sprite.
        renderer->m_tileSprites.erase(found);
    }
}

const TSprite* CVorskedFloorRenderer::TileSprite(const void* pixels)
{
    // A failed creation leaves a null entry, so the next draw tries again.
    TSprite*& sprite = m_tileSprites[pixels];
    if (!sprite)
        sprite = CreateSprite16(static_cast<const uint16_t*>(pixels), kRawTileSide, kRawTileSide);
    return sprite;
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
        // Pictures stored as sprites are drawn directly; the others are raw squares of
        // kRawTileSide pixels and need a cached sprite.
        const TSprite* sprite = (picture->flags & kImageIsSprite) ? picture->Sprite() : TileSprite(picture->data);
        if (sprite)
            g_VorskedRenderer->DrawSprite(sprite, screenX, screenY, kFloorDepth, 0, 0, 0, 0);
    }
}
