/*
 * Darkens a round scorch mark into a picture and shrinks it to nothing over a set number of
 * frames. For each pixel, the drawing code works out which point of a plane in space the pixel
 * shows, then dims it by the distance of that point from a centre. Two effect kinds share this:
 * one works through the spans of a sprite, the other through a bare pixel buffer. Updating moves
 * the frame on and clears the applied mark; the squared radius must be refreshed before spans are
 * drawn.
 */
#include "effects/FurtherImageEffects.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/VorskedBinding.h"

#include <algorithm>

void TScorch::Setup(const TFireballCrashParameters& parameters)
{
    m_p = parameters;
    m_frame = 0;
    m_delay = m_p.frameDelay;
    // The projection is sx = X + Y/2 and sy = Z + Y/2, measured from the screen centre with sy
    // upward. Planes 0 and 1 solve it with Y equal to the plane size: width 640, x 400 and size 64
    // give 80 - 32 = 48.
    const float size = float(m_p.planeSize);
    switch (m_p.plane) {
    case 0:
        m_planeOffset = float(m_p.x - g_ScreenWidth / 2) - size * 0.5f;
        break;
    case 1:
        m_planeOffset = float(g_ScreenHeight / 2 - m_p.y) - size * 0.5f;
        break;
    default:
        m_planeOffset = size;
        break;
    }
    BeginFrame();
}

void TScorch::BeginFrame()
{
    // The radius falls linearly: 40 at frame 5 of 10 gives 20, so m_r2 is 400.
    const float r = m_p.frameCount > 0
                        ? m_p.radius * float(m_p.frameCount - m_frame) / float(m_p.frameCount)
                        : 0.0f;
    m_r2 = r * r;
}

bool TScorch::Step(int32_t& applied)
{
    if (m_frame >= m_p.frameCount)
        return true;
    // A delay of 3 advances the frame on each third call, a delay of 0 or 1 on each call.
    if (--m_delay <= 0) {
        m_delay = m_p.frameDelay;
        ++m_frame;
        applied = 0;
    }
    return m_frame >= m_p.frameCount;
}

void TScorch::Span(int32_t row, int32_t column, uint8_t* pixels, int32_t count, bool is565) const
{
    using namespace effect_pixels;
    const float P = m_planeOffset;
    const float F = float(m_p.x - g_ScreenWidth / 2);
    const float G = float(g_ScreenHeight / 2 - m_p.y - row);
    const float D = float(column);
    float X, Y, Z, first, second;
    // Each case fixes one coordinate and solves the projection for the other two. Y is depth and Z
    // is height, hence the swapped light indices below.
    switch (m_p.plane) {
    case 0:
        X = P;
        Y = (F + D - P) * 2;
        Z = G - (F + D - P);
        break;
    case 1:
        Z = P;
        Y = (G - P) * 2;
        X = F + D - (G - P);
        break;
    default:
        Y = P;
        X = F + D - P * 0.5f;
        Z = G - P * 0.5f;
        break;
    }
    const float ex = X - m_p.light[0], ey = Y - m_p.light[2], ez = Z - m_p.light[1];
    float d2 = ex * ex + ey * ey + ez * ez;
    // Forward differences save a full distance per pixel. On plane 0 a step right adds 2 to Y and
    // takes 1 from Z, so d2 grows by 4ey + 4 - 2ez + 1, and that growth itself rises by 10.
    if (m_p.plane == 0) {
        first = 4 * ey + 5 - 2 * ez;
        second = 10;
    } else {
        first = 2 * ex + 1;
        second = 2;
    }
    const float r2 = m_r2;
    for (int32_t i = 0; i < count; ++i) {
        if (d2 < r2) {
            // Black at the centre, unchanged at the rim: d2 100 with r2 400 gives 0.25, so a
            // component of 20 becomes 5.
            const float k = r2 <= 0.0001f ? 0.0f : d2 / r2;
            const TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
            StorePixel(pixels + 2 * i, Join(int32_t(float(c.r) * k + 0.5f), int32_t(float(c.g) * k + 0.5f),
                                            int32_t(float(c.b) * k + 0.5f), is565));
        }
        d2 += first;
        first += second;
    }
}

// ---- The sprite kind

void CEffectFireballCrash::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                                const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    m_nullNumber = 32;
    m_warning = "Warning : Fireball crash out of mem";
    Reserve(image, 4, 30);
    TFireballCrashParameters block{};
    if (parameters)
        std::memcpy(&block, parameters, sizeof block);
    m_scorch.Setup(block);
    m_lastSource = image;
}

TSprite* CEffectFireballCrash::Apply(TSprite* image, int32_t* changed)
{
    if (m_newImage && !m_finished && image != m_lastSource)
        FatalError("Fireballcrash : Suspicious pointer mismatch (31)");
    SetEffectPixelFormat(m_pixelFormat);
    return CReserveEffect::Apply(image, changed);
}

void CEffectFireballCrash::Compute(const TSprite*, TSprite* out)
{
    // Step moves the frame without touching m_r2, so it is refreshed here. The source is not read;
    // out must already hold the pixels.
    m_scorch.BeginFrame();
    const bool is565 = m_pixelFormat != 0;
    effect_pixels::ForEachSpan(out, [&](int y, int x, uint8_t* pixels, int count) {
        m_scorch.Span(y, x, pixels, count, is565);
    });
}

int CEffectFireballCrash::Update(int32_t)
{
    if (m_finished)
        return 1;
    if (m_scorch.Step(m_applied))
        m_finished = 1;
    return m_finished;
}

// ---- The raw kind

void CEffectFireballCrashImage::Init(const TSprite*, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                                     const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    FreeNewImage();
    // Two bytes per pixel without a header; negative sizes count as zero.
    const size_t bytes = size_t(std::max(a, 0)) * size_t(std::max(b, 0)) * 2;
    m_newImage = static_cast<TSprite*>(MemAlloc(std::max<size_t>(bytes, 2), __FILE__, __LINE__));
    if (!m_newImage)
        FatalError("CEffect:NewImage = new char [%d] fails (33)", int(bytes));
    TFireballCrashParameters block{};
    if (parameters)
        std::memcpy(&block, parameters, sizeof block);
    m_scorch.Setup(block);
    m_applied = 0;
    m_finished = 0;
}

TSprite* CEffectFireballCrashImage::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (34)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    // The earlier result is reused only for the same source, with no change reported and no new
    // frame since.
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    if (!image)
        return m_newImage;
    const size_t bytes = size_t(std::max(m_a, 0)) * size_t(std::max(m_b, 0)) * 2;
    // Each frame starts from a fresh copy, because darkening the last result again would compound
    // the fade.
    std::memcpy(m_newImage, image, bytes);
    m_scorch.BeginFrame();
    auto* pixels = reinterpret_cast<uint8_t*>(m_newImage);
    const bool is565 = g_EffectIs565 != 0;
    for (int32_t y = 0; y < m_b; ++y)
        m_scorch.Span(y, 0, pixels + size_t(y) * size_t(m_a) * 2, m_a, is565);
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}

int CEffectFireballCrashImage::Update(int32_t)
{
    if (m_finished)
        return 1;
    if (m_scorch.Step(m_applied))
        m_finished = 1;
    return m_finished;
}
