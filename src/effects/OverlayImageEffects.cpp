/*
 * Turns 16-bit sprites into 32-bit pictures to lay one over another or to let one fade. The
 * animation overlay holds an animation slot from Init until its release; Update picks the frame
 * and Compute blends it, centred, over the source. The afterglow keeps two pictures: Update
 * smooths and fades the first into the second, then Apply makes a sprite of the second and swaps
 * them, so each result feeds the next step.
 */
#include "effects/FurtherImageEffects.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/AlphaBlend.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"

#include <algorithm>

namespace {

// The 16-bit sprite as a width × height picture of blue, green, red and
// alpha bytes: alpha 255 where it has pixels, 0 elsewhere; mirrored left
// to right when asked, with `border` empty columns on each side.
std::vector<uint32_t> OverlaySpriteToRgba(const TSprite* sprite, bool is565, bool mirror, int32_t border)
{
    const int32_t width = sprite->width + 2 * border;
    std::vector<uint32_t> picture(size_t(std::max(width, 0)) * size_t(std::max<int32_t>(sprite->height, 0)), 0);
    // The cast only satisfies the span walker, as the pixels are read and not written. Columns
    // that no span covers keep alpha 0.
    effect_pixels::ForEachSpan(const_cast<TSprite*>(sprite), [&](int y, int x, uint8_t* pixels, int count) {
        for (int i = 0; i < count; ++i) {
            const effect_pixels::TRgb c = effect_pixels::Split(effect_pixels::LoadPixel(pixels + 2 * i), is565);
            // Scales 5 bits (6 for green in 565) to 8 so that the top value gives 255: a red of 16
            // becomes 16 * 255 / 31 = 131.
            const uint32_t red = uint32_t(c.r * 255 / 31);
            const uint32_t green = uint32_t(c.g * 255 / (is565 ? 63 : 31));
            const uint32_t blue = uint32_t(c.b * 255 / 31);
            // With width 10 and border 8, column 0 lands at 8, or at 9 + 8 = 17 when mirrored.
            const int column = mirror ? sprite->width - 1 - (x + i) : x + i;
            picture[size_t(y) * size_t(width) + size_t(column + border)] =
                0xFF000000u | red << 16 | green << 8 | blue;
        }
    });
    return picture;
}

} // namespace

// ---- The animation overlay

CEffectAnimOverlay::~CEffectAnimOverlay()
{
    ReleaseAnimation();
}

// A slot of -1 means nothing is held, so a second call does nothing. The slot is given back under
// m_p.list, which must still be the list it was requested from.
void CEffectAnimOverlay::ReleaseAnimation()
{
    if (m_slot >= 0 && g_AnimationManager) {
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_slot, m_p.list))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_slot, m_p.list, 0);
    }
    m_slot = -1;
}

// The reserve holds the larger of the source and the largest frame, so any
// source of that size is laid over.
void CEffectAnimOverlay::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                              const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    m_nullNumber = 14;
    m_setsChanged = false;
    // Must come before m_p is overwritten, as the release uses the old list number.
    ReleaseAnimation();
    m_p = TAnimOverlayParameters{};
    if (parameters)
        std::memcpy(&m_p, parameters, sizeof m_p);
    m_frameCount = 0;
    int32_t largest = 0;
    // Both numbers are range-checked before the request; if they fail, the slot stays -1 and
    // Compute draws nothing.
    if (g_AnimationManager && m_p.list >= 0 && m_p.list < g_AnimationManager->ListCount() && m_p.animation >= 0 &&
        m_p.animation < g_AnimationManager->GetAnimationCount(m_p.list)) {
        m_slot = g_AnimationManager->RequestAnimation(m_p.animation, m_p.list, 1);
        const TAnimationRecord* record = m_slot >= 0 ? g_AnimationManager->GetAnimation(m_slot, m_p.list) : nullptr;
        if (record && record->frames) {
            m_frameCount = record->frameCount;
            for (int32_t i = 0; i < m_frameCount; ++i)
                if (const TImageRecord* frame = g_AnimationManager->GetFrame(m_slot, i, m_p.list))
                    if (const TSprite* sprite = frame->Sprite())
                        largest = std::max(largest, sprite->size);
        }
    }
    const int32_t sourceSize = image ? std::max(image->size, 0) : 0;
    FreeNewImage();
    m_reserve = std::max(largest, sourceSize);
    const size_t bytes = size_t(std::max(m_reserve, kSpriteHeadSize));
    m_newImage = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (13)", int(bytes));
    std::memset(m_newImage, 0, bytes);
    m_frame = 0;
    m_direction = 1;
    m_applied = 0;
    m_finished = 0;
}

int CEffectAnimOverlay::Update(int32_t pixelFormat)
{
    if (m_frameCount > 0) {
        // With 4 frames, mode 0 stops on frame 3 and finishes, mode 1 goes from 3 to 0, and other
        // modes run 0, 1, 2, 3, 2, 1, 0, 1.
        m_frame += m_direction;
        if (m_frame >= m_frameCount) {
            if (m_p.mode == 0) {
                m_frame = m_frameCount - 1;
                m_finished = 1;
            } else if (m_p.mode == 1) {
                m_frame = 0;
            } else {
                m_direction = -1;
                m_frame = std::max(m_frameCount - 2, 0);
            }
        }
        if (m_frame <= 0) {
            m_frame = 0;
            m_direction = 1;
        }
    }
    return CEffect::Update(pixelFormat);
}

void CEffectAnimOverlay::Compute(const TSprite* source, TSprite* out)
{
    if (m_slot < 0 || m_frame < 0 || m_frame >= m_frameCount)
        return;
    const TImageRecord* frame = g_AnimationManager->GetFrame(m_slot, m_frame, m_p.list);
    const TSprite* sprite = frame ? frame->Sprite() : nullptr;
    if (!sprite || IsSpriteContainer(sprite))
        return;
    const std::vector<uint32_t> picture = OverlaySpriteToRgba(sprite, m_pixelFormat != 0, false, 0);
    // The parameters name the centre: x 50 with a sprite 21 wide puts the left edge at 40.
    BlendSpriteRgba(source, picture.data(), sprite->width, sprite->height, m_p.x - sprite->width / 2,
                    m_p.y - sprite->height / 2, out, m_pixelFormat);
}

// ---- The afterglow

CEffectAfterglow::~CEffectAfterglow() = default;

void CEffectAfterglow::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                            const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    FreeNewImage();
    // The 16 extra columns are the border of 8 on each side; a container or no image gives no
    // rows. The parameters pointer is only a flag: non-null mirrors the picture.
    m_width = image && !IsSpriteContainer(image) ? image->width + 16 : 16;
    m_height = image && !IsSpriteContainer(image) ? image->height : 0;
    if (image && !IsSpriteContainer(image))
        m_first = OverlaySpriteToRgba(image, pixelFormat != 0, parameters != nullptr, 8);
    else
        m_first.assign(size_t(m_width) * size_t(m_height), 0);
    m_second.assign(m_first.size(), 0);
    m_counter = 0;
    m_applied = 0;
    m_finished = 0;
}

int CEffectAfterglow::Release()
{
    m_first.clear();
    m_second.clear();
    return CEffect::Release();
}

int CEffectAfterglow::Update(int32_t pixelFormat)
{
    FreeNewImage();
    if (!m_first.empty()) {
        SmoothImage(m_first.data(), m_second.data(), m_width, m_height);
        // Alpha drops by 8 and stops at 0, so 255 becomes 247, and 8 or less becomes 0.
        for (uint32_t& pixel : m_second) {
            const uint32_t alpha = pixel >> 24;
            pixel = (pixel & 0x00FFFFFFu) | (alpha > 8 ? alpha - 8 : 0) << 24;
        }
    }
    ++m_counter;
    return CEffect::Update(pixelFormat);
}

TSprite* CEffectAfterglow::Apply(TSprite*, int32_t*)
{
    if (m_finished)
        return nullptr;
    // A second call between updates returns the same sprite, as converting and swapping again
    // would bring back the older picture.
    if (m_applied && m_newImage)
        return m_newImage;
    FreeNewImage();
    if (m_height > 0)
        m_newImage = ConvertBitmapToSprite32(m_second.data(), m_width, m_height);
    std::swap(m_first, m_second);
    m_applied = 1;
    return m_newImage;
}
