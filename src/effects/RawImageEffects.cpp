/*
 * Bends images along sine tables and fades pixels towards grey. The wave and
 * CEffectDesaturateImage work on bare 16-bit buffers of m_a by m_b pixels passed through TSprite
 * pointers, while CEffectDesaturate works on the spans of a sprite. Both desaturations keep a
 * TDesaturation: Init sets it up, Update asks Tick whether a step is due, and the next image is
 * computed with Share as the strength.
 */
#include "effects/FurtherImageEffects.h"

#include "core/Error.h"
#include "core/Memory.h"

#include <cmath>
#include <cstdint>

namespace {

uint8_t* AllocRawImage(int32_t width, int32_t height, int32_t number)
{
    // Two bytes a pixel, so 640 by 480 takes 614400. Negative sizes count as zero, and at least 2
    // bytes are requested so that an empty image still has a buffer.
    const size_t bytes = size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 2;
    auto* image = static_cast<uint8_t*>(MemAlloc(std::max<size_t>(bytes, 2), __FILE__, __LINE__));
    if (!image)
        FatalError("CEffect:NewImage = new char [%d] fails (%d)", int(bytes), int(number));
    std::memset(image, 0, std::max<size_t>(bytes, 2));
    return image;
}

// Never negative, whatever the sign of the value.
int32_t WrapIndex(int32_t value, int32_t count)
{
    // The remainder takes the sign of the value: -7 % 5 is -2, which becomes 3. The count must not
    // be zero.
    const int32_t m = value % count;
    return m < 0 ? m + count : m;
}

} // namespace

// ---- The wave

void CEffectWave::Init(const TSprite*, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                       const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    // The pointer's own value is the starting phase; it is not read through.
    m_phase = int32_t(reinterpret_cast<intptr_t>(parameters));
    FreeNewImage();
    m_newImage = reinterpret_cast<TSprite*>(AllocRawImage(a, b, 3));
    const int32_t w = std::max(a, 1), h = std::max(b, 1);
    const float inverseW = 1.0f / float(w), inverseH = 1.0f / float(h);
    const float twoPi = 6.2831855f;
    m_columns.assign(size_t(w), 0);
    m_rows.assign(size_t(h), 0);
    // m_columns holds vertical shifts of up to 4 pixels either way and m_rows horizontal ones of
    // up to 6. The added h and w vanish when Apply wraps the sums.
    for (int32_t x = 0; x < w; ++x)
        m_columns[size_t(x)] = h + int32_t(4.0 * std::sin(double(float(x) * inverseW * twoPi)));
    for (int32_t y = 0; y < h; ++y)
        m_rows[size_t(y)] = w + int32_t(6.0 * std::sin(double(float(y) * inverseH * twoPi)));
    m_applied = 0;
    m_finished = 0;
}

int CEffectWave::Update(int32_t pixelFormat)
{
    ++m_phase;
    return CEffect::Update(pixelFormat);
}

// Images under 6 × 4 pixels give negative table values: the indices wrap
// into the image all the same.
TSprite* CEffectWave::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (4");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    // The last result stands while the source pointer is the same and the caller reports no
    // change.
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    if (!image || m_a <= 0 || m_b <= 0)
        return m_newImage;
    *changed = 1;
    const int32_t w = m_a, h = m_b;
    const auto* src = reinterpret_cast<const uint8_t*>(image);
    auto* out = reinterpret_cast<uint8_t*>(m_newImage);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The column look-up uses the row already shifted, so sy comes first. At 200 by 100
            // and phase 0, pixel (25, 0) finds m_columns[25] = 102, so sy is 2; m_rows[2] is 200,
            // so sx is 25.
            const int32_t sy = WrapIndex(y + m_columns[size_t(WrapIndex(m_phase + x + y, w))], h);
            const int32_t sx = WrapIndex(x + m_rows[size_t(WrapIndex(m_phase + sy + 100, h))], w);
            const uint16_t p = effect_pixels::LoadPixel(src + 2 * (size_t(sy) * size_t(w) + size_t(sx)));
            effect_pixels::StorePixel(out + 2 * (size_t(y) * size_t(w) + size_t(x)), p);
        }
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}

// ---- The desaturation

void TDesaturation::Setup(const TDesaturateParameters& parameters, int32_t& lifetime)
{
    m_p = parameters;
    // The lifetime is used up by steps, not by calls, so 30 with a delay of 3 becomes 10.
    if (lifetime > 0 && m_p.delay > 0)
        lifetime /= m_p.delay;
    m_delayCounter = 0;
    m_step = 0;
}

bool TDesaturation::Tick()
{
    // A delay of 3 gives one true, then three false, then true again.
    if (m_delayCounter != 0) {
        --m_delayCounter;
        return false;
    }
    m_delayCounter = m_p.delay;
    ++m_step;
    return true;
}

float TDesaturation::Share()
{
    // With period 4 the steps give 0.25, 0.5, 0.75, 1, then 0 and round again; with ping-pong they
    // come back down through 0.75, 0.5 and 0.25 to 0.
    if ((!m_p.pingPong && m_step > m_p.period) || (m_p.pingPong && m_step == 2 * m_p.period))
        m_step = 0;
    if (m_p.period <= 0)
        return 1.0f;
    float f = float(m_step) / float(m_p.period);
    if (f > 1.0f)
        f = m_p.pingPong ? std::max(2.0f - f, 0.0f) : 1.0f;
    return f;
}

uint16_t TDesaturation::Pixel(uint16_t p, float f, bool is565, bool rounded) const
{
    const effect_pixels::TRgb c = effect_pixels::Split(p, is565);
    const float half = rounded ? 0.5f : 0.0f;
    // Grey is on the 5-bit scale, so 6-bit green gets half its weight here and grey is doubled for
    // it below. White in 565, rounded, gives 10.85 + 14.175 + 6.2 + 0.5, cut to 31, and at full
    // strength a green of 62.
    const float grey = float(int32_t(0.35f * float(c.r) + (is565 ? 0.225f : 0.45f) * float(c.g) +
                                     0.2f * float(c.b) + half));
    const float keep = 1.0f - f;
    const int32_t r = int32_t(f * grey + keep * float(c.r) + half);
    const int32_t b = int32_t(f * grey + keep * float(c.b) + half);
    const int32_t g = int32_t(keep * float(c.g) + (is565 ? 2.0f * f : f) * grey + half);
    return effect_pixels::Join(r, g, b, is565);
}

void CEffectDesaturate::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                             const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    m_nullNumber = 6;
    Reserve(image, 6, 5);
    TDesaturateParameters block{1, 1, 0};
    if (parameters)
        std::memcpy(&block, parameters, sizeof block);
    // Needs m_lifetime set already, as Setup may divide it.
    m_desaturation.Setup(block, m_lifetime);
}

int CEffectDesaturate::Update(int32_t pixelFormat)
{
    m_pixelFormat = pixelFormat;
    // Between steps neither the image nor the lifetime moves.
    if (!m_desaturation.Tick())
        return m_finished;
    m_applied = 0;
    return StepLifetime();
}

// Changes out in place and ignores the source, so out must already hold the source's pixels.
void CEffectDesaturate::Compute(const TSprite*, TSprite* out)
{
    const float f = m_desaturation.Share();
    const bool is565 = m_pixelFormat != 0;
    effect_pixels::ForEachSpan(out, [&](int, int, uint8_t* pixels, int count) {
        for (int i = 0; i < count; ++i)
            effect_pixels::StorePixel(
                pixels + 2 * i, m_desaturation.Pixel(effect_pixels::LoadPixel(pixels + 2 * i), f, is565, true));
    });
}

void CEffectDesaturateImage::Init(const TSprite*, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                                  const void* parameters)
{
    m_a = a;
    m_b = b;
    m_lifetime = lifetime;
    m_pixelFormat = pixelFormat;
    FreeNewImage();
    m_newImage = reinterpret_cast<TSprite*>(AllocRawImage(a, b, 7));
    TDesaturateParameters block{1, 1, 0};
    if (parameters)
        std::memcpy(&block, parameters, sizeof block);
    m_desaturation.Setup(block, m_lifetime);
    m_applied = 0;
    m_finished = 0;
}

int CEffectDesaturateImage::Update(int32_t pixelFormat)
{
    m_pixelFormat = pixelFormat;
    if (!m_desaturation.Tick())
        return m_finished;
    m_applied = 0;
    return StepLifetime();
}

TSprite* CEffectDesaturateImage::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (8)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    if (!image || m_a <= 0 || m_b <= 0)
        return m_newImage;
    *changed = 1;
    const float f = m_desaturation.Share();
    const bool is565 = m_pixelFormat != 0;
    const auto* src = reinterpret_cast<const uint8_t*>(image);
    auto* out = reinterpret_cast<uint8_t*>(m_newImage);
    const size_t count = size_t(m_a) * size_t(m_b);
    // Results are cut, not rounded, here, unlike in the sprite version.
    for (size_t i = 0; i < count; ++i)
        effect_pixels::StorePixel(out + 2 * i,
                                  m_desaturation.Pixel(effect_pixels::LoadPixel(src + 2 * i), f, is565, false));
    m_lastSource = image;
    m_applied = 1;
    return m_newImage;
}
