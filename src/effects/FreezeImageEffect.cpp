/*
 * Turns a sprite into an iced likeness and moves the ice line over it. Init draws the picture into
 * a 16-bit array, derives the ice from it and builds the ice sprite, the unfrozen sprite, the mask
 * and the result image, which must agree in shape. Update advances the tick and invalidates the
 * cached result. Apply then chooses climbing, steady or sinking from the tick and the remaining
 * lifetime, and redraws the result only in the moving phases. Apply is fatal unless Init has made
 * a result image.
 */
#include "effects/FreezeImageEffect.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageFilter.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// The soft edge of the ice line: a fifth of the picture's height.
constexpr double kIceEdge = 0.2;

constexpr int32_t kIceTextureImage = 456;
constexpr int32_t kIceTextureList = 7;

// Read on every Init, so a change reaches only effects initialised afterwards.
FreezeTextureSource g_freezeTexture = nullptr;

// The ice's texture over the drawn target, in the target's shape and tinted
// pale blue; the program's tint is set back afterwards.
void OverlayIceTexture(uint16_t* pixels, int w, int h, const TSprite* shape)
{
    const TSprite* texture = nullptr;
    int32_t slot = -1;
    // A source function takes precedence, and slot then stays -1 so that nothing is released at
    // the end.
    if (g_freezeTexture) {
        texture = g_freezeTexture();
    } else if (g_ImageManager && kIceTextureList < g_ImageManager->ListCount() &&
               kIceTextureImage < g_ImageManager->GetImageCount(kIceTextureList)) {
        slot = g_ImageManager->RequestImage(kIceTextureImage, kIceTextureList);
        if (const TImageRecord* record = slot >= 0 ? g_ImageManager->GetImage(slot, kIceTextureList) : nullptr)
            texture = record->Sprite();
    }
    if (texture && !IsSpriteContainer(texture) && texture->width > 0 && texture->height > 0) {
        TSprite* clipped = nullptr;
        int capacity = 0;
        ClipSpriteByShape(texture, shape, &clipped, &capacity, 0, 0, 0, 1);
        if (clipped) {
            const TTintColour previous = GetTintRecord();
            SetTintColour(g_EffectIs565, 0.07f, 0.78f, 1.0f);
            BlitSpriteTinted(pixels, clipped, w, h, g_EffectIs565, 0, 0, 0);
            SetTintColourBytes(g_EffectIs565, previous.red, previous.green, previous.blue);
            MemFree(clipped);
        }
    }
    // Pairs with every successful request, even when the record was null or its texture unusable.
    if (slot >= 0)
        g_ImageManager->ReleaseImage(slot, kIceTextureList);
}

// Sums the same row counts that BlendTo walks, so a mask of this many bytes is filled exactly to
// its end.
size_t PixelCount(const TSprite* sprite)
{
    size_t count = 0;
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row))
        count += size_t(RowPixelCount(row));
    return count;
}

} // namespace

void SetFreezeTextureSource(FreezeTextureSource source)
{
    g_freezeTexture = source;
}

CFreezeImageEffect::~CFreezeImageEffect()
{
    FreeParts();
}

// Runs from Init, Release and the destructor, so it can run twice on one object; clearing m_mask
// keeps the second run from freeing the same block.
void CFreezeImageEffect::FreeParts()
{
    FreeSprite(&m_ice);
    FreeSprite(&m_unfrozen);
    MemFree(m_mask);
    m_mask = nullptr;
}

void CFreezeImageEffect::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                              const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    const int32_t* ticks = parameters ? static_cast<const int32_t*>(parameters) : kFreezeFadeTicks;
    m_fadeIn = ticks[0];
    m_fadeOut = ticks[1];
    m_ticks = 0;
    m_applied = 0;
    m_finished = 0;
    // Both calls precede the early return, so a reused effect keeps no parts of its previous
    // picture.
    FreeNewImage();
    FreeParts();
    // Without a plain picture there is nothing to freeze and no result
    // image: applying such an effect is fatal.
    if (!image || IsSpriteContainer(image) || image->width <= 0 || image->height <= 0)
        return;
    const int w = image->width, h = image->height;
    const size_t count = size_t(w) * size_t(h);
    // Zero stands for an uncovered pixel, so the array must be cleared before the sprite is drawn
    // into it.
    std::vector<uint16_t> own(count, 0);
    BlitSprite16(own.data(), image, w, h, 0, 0, 0);
    uint16_t* ice = DripImage(own.data(), w, h);
    OverlayIceTexture(ice, w, h, image);
    m_ice = CreateSprite16(ice, w, h);
    // The target's own pixels in the ice's shape (the drips included).
    for (size_t i = 0; i < count; ++i)
        own[i] = ice[i] == 0 ? 0 : own[i] == 0 ? 1 : own[i];
    MemFree(ice);
    // The array is now non-zero exactly where the ice is. A drip over an uncovered pixel holds 1,
    // since 0 would drop it from the shape and put the two sprites' spans out of step with the
    // shared mask.
    m_unfrozen = CreateSprite16(own.data(), w, h);
    const size_t bytes = SpriteBlockSize(m_ice);
    m_newImage = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    const size_t pixels = PixelCount(m_ice);
    m_mask = static_cast<uint8_t*>(MemAlloc(pixels > 0 ? pixels : 1, __FILE__, __LINE__));
    if (!m_newImage || !m_mask)
        FatalError("CEffect:NewImage = new char [%d] fails (9)", int(bytes));
    CopySprite(m_newImage, m_ice);
}

int CFreezeImageEffect::Release()
{
    FreeNewImage();
    FreeParts();
    return 1;
}

int CFreezeImageEffect::Update(int32_t pixelFormat)
{
    m_applied = 0;
    m_pixelFormat = pixelFormat;
    // The count stops at INT32_MAX; a wrap to negative would make Apply take the effect for
    // climbing again.
    if (m_ticks < INT32_MAX)
        ++m_ticks;
    return StepLifetime();
}

// Measures f upwards from the bottom, so the top row has f = 1. With h = 100 and e = 0.5, row 60
// (f = 0.4) is below the line and gives 255, row 40 (f = 0.6) lies in the soft edge and gives 127,
// and row 20 (f = 0.8) gives 0. The factor 5.0 is 1 / kIceEdge, so the two must change together.
int32_t CFreezeImageEffect::RowIce(int32_t y, int32_t h, float e)
{
    const double f = 1.0 - double(y) / double(h);
    if (f < e)
        return 255;
    if (e + kIceEdge < f)
        return 0;
    return int32_t((1.0 - (f - e) * 5.0) * 255.0);
}

void CFreezeImageEffect::BlendTo(float e)
{
    // Mask bytes exist only for covered pixels, so this index runs on across rows instead of
    // restarting at a multiple of the width.
    size_t at = 0;
    const uint8_t* row = SpriteFirstRow(m_ice);
    for (int y = 0; y < m_ice->height; ++y, row = NextSpriteRow(row)) {
        const int n = RowPixelCount(row);
        std::memset(m_mask + at, RowIce(y, m_ice->height, e), size_t(n));
        at += size_t(n);
    }
    BlendByMask(m_unfrozen, m_ice, m_newImage, m_mask, m_pixelFormat);
}

TSprite* CFreezeImageEffect::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (10)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    // The cached result holds only until the next Update, for the same source pointer and while
    // the caller reports no change.
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    m_lastSource = image;
    m_applied = 1;
    // Climbing wins when both phases apply. With 8 ticks each way, tick 2 puts the line at 0.25,
    // and a remaining lifetime of 6 puts it at 0.75. A negative lifetime never sinks.
    const bool climbing = m_fadeIn > 0 && m_ticks <= m_fadeIn;
    const bool sinking = !climbing && m_lifetime >= 0 && m_fadeOut > 0 && m_lifetime < m_fadeOut;
    if (!climbing && !sinking)
        return m_newImage;
    // Reached only when the pixels are about to be rewritten, so steady frames keep their texture.
    ReleaseSpriteTexture(m_newImage, 0);
    if (climbing && m_ticks == m_fadeIn)
        CrossFadeSprites(m_unfrozen, m_ice, m_newImage, 1.0f, m_pixelFormat);
    else if (climbing)
        BlendTo(float(m_ticks) / float(m_fadeIn));
    else
        BlendTo(float(m_lifetime) / float(m_fadeOut));
    *changed = 1;
    return m_newImage;
}
