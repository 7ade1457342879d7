/*
 * Changes 16-bit sprite images for a set of timed effects: disturbed rows, tinted bars, rings,
 * moving bands of light and whitened edges. Init stores the arguments and resets the state, Update
 * moves timers, positions and random values on by a tick, and Compute or Apply turns that state
 * into pixels. The snapshot and the value bars own copies made by CopyOfSprite and hand them out
 * from Apply. The others call Reserve in Init and alter the pixels of out in Compute, span by
 * span.
 */
#include "effects/FurtherImageEffects.h"

#include "core/Error.h"
#include "core/Memory.h"
#include "core/RandomTable.h"
#include "effects/MotionPath.h"
#include "graphics/EffectPixelFormat.h"

#include <cmath>
#include <cstdlib>

using effect_pixels::Join;
using effect_pixels::LoadPixel;
using effect_pixels::Split;
using effect_pixels::StorePixel;
using effect_pixels::TRgb;

namespace {

void CommonInit(CEffect& effect, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat)
{
    effect.m_a = a;
    effect.m_b = b;
    effect.m_lifetime = lifetime;
    effect.m_pixelFormat = pixelFormat;
}

// The caller owns the copy. It holds at least kSpriteHeadSize bytes, so a null image or one of
// size 0 still gives a readable, zeroed head. number goes into the error text alone.
TSprite* CopyOfSprite(const TSprite* image, int32_t number)
{
    const size_t bytes = size_t(image ? std::max(image->size, kSpriteHeadSize) : kSpriteHeadSize);
    auto* copy = static_cast<TSprite*>(MemAlloc(bytes, __FILE__, __LINE__));
    if (!copy)
        FatalError("CEffect:NewImage = new char [%d] fails (%d)", int(bytes), int(number));
    std::memset(copy, 0, bytes);
    if (image && image->size > 0)
        std::memcpy(copy, image, size_t(image->size));
    return copy;
}

// The flag block of the bar kinds is a plain value.
int32_t ValueOf(const void* parameters)
{
    // The pointer's bits are the number itself, so it must not be dereferenced.
    return int32_t(reinterpret_cast<intptr_t>(parameters));
}

// A nonzero direction counts down and stays at 1 (3, 2, 1, 1); zero counts up with no upper limit
// here.
void StepBarPosition(int32_t direction, int32_t& position)
{
    if (direction)
        position = std::max(position - 1, 1);
    else
        ++position;
}

} // namespace

// ---- The snapshot

void CEffectSnapshot::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                           const void*)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    FreeNewImage();
    m_newImage = CopyOfSprite(image, 1);
    m_applied = 1;
    m_finished = 0;
}

// Steps the lifetime directly, not through CEffect::Update, since the picture stays as Init copied
// it.
int CEffectSnapshot::Update(int32_t pixelFormat)
{
    m_pixelFormat = pixelFormat;
    return StepLifetime();
}

// Gives back the picture frozen by Init, whatever image comes in, until the effect is finished.
// The null test comes first, so even a finished effect needs its copy.
TSprite* CEffectSnapshot::Apply(TSprite* image, int32_t*)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (2)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    return m_newImage;
}

// ---- The hologram

void CEffectHologram::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                           const void*)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    m_nullNumber = 16;
    m_warning = "Warning : Hologram out of mem";
    m_setsChanged = false;
    Reserve(image, 6, 15);
    // A timer of -1 marks a row or band as idle: Compute passes it over and the next Update draws
    // its values.
    for (TNoiseRow& noise : m_noise)
        noise = {-1, 0, 0};
    for (TBand& band : m_bands)
        band = {-1, 0, 0, 0, 0, 0};
}

int CEffectHologram::Update(int32_t pixelFormat)
{
    for (TNoiseRow& noise : m_noise) {
        // New timers run from 0 to 15. A row that draws 0 is not shown and is drawn again on the
        // next tick.
        if (noise.timer > 0) {
            --noise.timer;
            noise.row += noise.speed;
        } else {
            noise.timer = Rand() & 15;
            noise.row = (Rand() & 255) - 64;
            noise.speed = (Rand() & 3) - 1;
        }
    }
    for (TBand& band : m_bands) {
        if (band.timer > 0) {
            --band.timer;
            band.shift += band.shiftSpeed;
            // The start moves while the end stays, so the band grows or shrinks at its upper edge.
            // Start 10 and end 13 cover rows 11 to 13; a tick at speed 1 leaves 12 and 13.
            band.start += band.startSpeed;
        } else {
            band.timer = (Rand() & 3) + 1;
            band.start = (Rand() & 255) - 64;
            band.end = band.start + (Rand() & 7);
            band.startSpeed = Rand() % 3 - 1;
            band.shift = (Rand() & 3) + 2;
            if (Rand() & 1)
                band.shift = -band.shift;
            band.shiftSpeed = Rand() % 3 - 1;
        }
    }
    return CEffect::Update(pixelFormat);
}

void CEffectHologram::Compute(const TSprite* source, TSprite* out)
{
    const bool is565 = g_EffectIs565 != 0;
    const uint8_t* sourceBase = SpritePixelBase(source);
    effect_pixels::ForEachSpan(out, [&](int y, int, uint8_t* pixels, int count) {
        bool noisy = false;
        for (const TNoiseRow& noise : m_noise)
            noisy = noisy || (noise.timer > 0 && noise.row == y);
        // Noise takes precedence over the bands. Red and green stay, and blue becomes a random 0
        // to 23, as 31 * 3 / 4 is 23 in integers.
        if (noisy) {
            for (int i = 0; i < count; ++i) {
                const TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
                StorePixel(pixels + 2 * i, Join(c.r, c.g, (Rand() & 31) * 3 / 4, is565));
            }
            return;
        }
        const TBand* band = nullptr;
        for (const TBand& b : m_bands)
            if (!band && b.timer > 0 && b.start < y && y <= b.end)
                band = &b;
        if (!band)
            return;
        // The span's own pixels in the source (the copy keeps its offsets).
        const uint8_t* original = sourceBase + (pixels - SpritePixelBase(out));
        for (int j = 0; j < count; ++j) {
            // Reads the source because a negative shift in out would meet pixels already written
            // by this loop. An index outside the span takes its first pixel: with 10 pixels and
            // shift 3, pixels 0 to 6 take 3 to 9, and 7 to 9 take pixel 0.
            const int index = band->shift + j;
            const int from = index >= 0 && index < count ? index : 0;
            StorePixel(pixels + 2 * j, LoadPixel(original + 2 * from));
        }
    });
}

// ---- The value bars

void CEffectBars::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                       const void* parameters)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    FreeNewImage();
    MemFree(m_base);
    m_base = CopyOfSprite(image, 17);
    m_newImage = CopyOfSprite(image, 17);
    // The pointer is kept, not the contents, so the block must outlive the effect; Apply reads its
    // current values.
    m_block = static_cast<const int32_t*>(parameters);
    m_drawn = false;
    m_applied = 0;
    m_finished = 0;
}

int CEffectBars::Release()
{
    MemFree(m_base);
    m_base = nullptr;
    return CEffect::Release();
}

TSprite* CEffectBars::Apply(TSprite* image, int32_t* changed)
{
    if (!m_newImage)
        FatalError("CEffect:NewImage == NULL (18)");
    if (m_finished) {
        m_applied = 0;
        return image;
    }
    if (m_applied && image == m_lastSource && !*changed)
        return m_newImage;
    *changed = 1;
    m_lastSource = image;
    m_applied = 1;
    // m_drawn covers the first drawing, when m_remembered holds nothing to compare with. The
    // comparison reads sizeof m_remembered bytes, so the block must be that long even with few
    // bars. Without a block the plain copy is returned.
    if (!m_block || (m_drawn && std::memcmp(m_remembered, m_block, sizeof m_remembered) == 0))
        return m_newImage;
    std::memcpy(m_remembered, m_block, sizeof m_remembered);
    m_drawn = true;
    // The tint blends with what is there, so each redraw starts from the untouched m_base;
    // otherwise the red would build up.
    std::memcpy(m_newImage, m_base, size_t(std::max(m_base->size, kSpriteHeadSize)));
    const bool is565 = m_pixelFormat != 0;
    const int32_t count = m_block[0];
    const auto* bars = reinterpret_cast<const TBar*>(m_block + 1);
    for (int32_t n = 0; n < count; ++n) {
        const TBar bar = bars[n];
        if (bar.maximum <= 0)
            continue;
        // Whole percent first, then columns: value 50 of 200 between x0 10 and x1 50 gives 25
        // percent of 40, so 10 columns are filled.
        const int32_t filled = bar.value * 100 / bar.maximum * (bar.x1 - bar.x0) / 100;
        if (filled <= 0)
            continue;
        effect_pixels::ForEachSpan(m_newImage, [&](int y, int x, uint8_t* pixels, int length) {
            if (y < bar.y0 || y >= bar.y1)
                return;
            for (int i = 0; i < length; ++i) {
                const int column = x + i;
                if (column < bar.x0 || column >= bar.x0 + filled)
                    continue;
                // The image's share o rises from 0.1 at the left edge, and full red makes up the
                // rest. With 10 filled columns the last one has o = 0.91.
                const float o = 0.9f * float(column - bar.x0) / float(filled) + 0.1f;
                const TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
                StorePixel(pixels + 2 * i, Join(int32_t(o * float(c.r) + (1 - o) * 31.0f), int32_t(o * float(c.g)),
                                                int32_t(o * float(c.b)), is565));
            }
        });
    }
    return m_newImage;
}

// ---- The water circles

void CEffectWaterCircles::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                               const void*)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    m_nullNumber = 36;
    m_warning = "Warning : Watercircles out of mem";
    m_setsChanged = false;
    Reserve(image, 6, 35);
    for (TRing& ring : m_rings)
        ring = TRing{};
}

int CEffectWaterCircles::Update(int32_t pixelFormat)
{
    // The centres fall inside the image of the two int parameters.
    const int32_t w = std::max(m_a, 1), h = std::max(m_b, 1);
    for (TRing& ring : m_rings) {
        if (ring.timer > 0) {
            --ring.timer;
            ring.strength += ring.strengthStep;
            ++ring.steps;
            continue;
        }
        ring.x = Rand() % w;
        ring.y = Rand() % h;
        ring.wR = 0.2f;
        ring.wG = 0.6f;
        ring.wB = 0.6f + 0.4f * float(Rand()) / 32767.0f;
        ring.strength = 1.0f;
        ring.timer = (Rand() & 7) + 1;
        // Brings the strength to 0 as the timer runs out: a timer of 4 gives 1, 0.75, 0.5, 0.25,
        // 0.
        ring.strengthStep = -1.0f / float(ring.timer);
        ring.speed = (Rand() & 1) + 1;
        ring.width = (Rand() & 1) + 2;
        ring.steps = 0;
    }
    return CEffect::Update(pixelFormat);
}

void CEffectWaterCircles::Compute(const TSprite*, TSprite* out)
{
    const bool is565 = g_EffectIs565 != 0;
    const float greenMax = float(g_EffectGreenMax);
    struct TActiveRing {
        const TRing* ring;
        float lo, hi;
    };
    // Must have room for as many rings as m_rings holds, and so must row below.
    TActiveRing active[10];
    int activeCount = 0;
    for (const TRing& ring : m_rings) {
        if (ring.timer <= 0)
            continue;
        // The bounds are squared distances, which avoids a square root per pixel. Three steps at
        // speed 2 and width 2 give r 6.5, lo 42.25 - 4 = 38.25 and hi 72.25 - 4 = 68.25.
        const float r = float(ring.steps * ring.speed) + 0.5f;
        const float width2 = float(ring.width * ring.width);
        const float lo = r * r - width2;
        const float hi = (r + float(ring.width)) * (r + float(ring.width)) - width2;
        if (hi > lo)
            active[activeCount++] = {&ring, lo, hi};
    }
    effect_pixels::ForEachSpan(out, [&](int y, int x, uint8_t* pixels, int count) {
        // Only the rings that reach this row are tried along it.
        TActiveRing row[10];
        int rowCount = 0;
        for (int n = 0; n < activeCount; ++n) {
            const float dy = float(y - active[n].ring->y);
            if (dy * dy <= active[n].hi)
                row[rowCount++] = active[n];
        }
        for (int i = 0; i < count && rowCount > 0; ++i) {
            TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
            bool touched = false;
            for (int n = 0; n < rowCount; ++n) {
                const TRing& ring = *row[n].ring;
                const float dx = float(x + i - ring.x), dy = float(y - ring.y);
                const float d2 = dx * dx + dy * dy;
                if (d2 < row[n].lo || d2 > row[n].hi)
                    continue;
                // Climbs from 0 at lo to 1 halfway, then falls to 0 at hi. Between 38.25 and
                // 68.25, a d2 of 60.75 gives 1.5, which folds back to 0.5.
                float f = (d2 - row[n].lo) / (row[n].hi - row[n].lo) * 2.0f;
                f = ring.strength * (f <= 1.0f ? f : 2.0f - f);
                c.r += int32_t(f * ring.wR * 31.0f + 0.5f);
                c.g += int32_t(f * greenMax * ring.wG + 0.5f);
                c.b += int32_t(f * ring.wB * 31.0f + 0.5f);
                touched = true;
            }
            if (touched)
                StorePixel(pixels + 2 * i, Join(c.r, c.g, c.b, is565));
        }
    });
}

// ---- The health bar

void CEffectHealthBar::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                            const void* parameters)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    m_nullNumber = 38;
    m_warning = "Warning : HealthBar out of mem";
    m_setsChanged = false;
    Reserve(image, 6, 37);
    static constexpr float kPoints[7 * 3] = {0.44f, 0.44f, 0.44f, 0.44f, 0.44f, 0.44f, 0.26f,
                                             0.22f, 0.82f, 0.0f,  0.37f, 0.72f, 0.5f,  0.63f,
                                             0.86f, 1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  1.0f};
    // Compute looks these colours up by image row. A Catmull-Rom curve can overshoot its points,
    // hence the clamp to 0 to 1.
    for (int i = 0; i < 150; ++i) {
        float colour[3];
        EvaluateCatmullRom(float(i) / 150.0f, 7, kPoints, colour);
        for (int k = 0; k < 3; ++k)
            m_colours[i][k] = std::clamp(colour[k], 0.0f, 1.0f);
    }
    m_direction = ValueOf(parameters);
    m_position = m_direction ? lifetime : 0;
}

int CEffectHealthBar::Update(int32_t pixelFormat)
{
    StepBarPosition(m_direction, m_position);
    return CEffect::Update(pixelFormat);
}

void CEffectHealthBar::Compute(const TSprite*, TSprite* out)
{
    const bool is565 = g_EffectIs565 != 0;
    // The half height d swings with the position: 5 at 0, 15 at 5, about 25 at 10. The centre e
    // climbs 10 rows a position, so height 100 and position 3 give row 70.
    const int32_t d = int32_t(15.0 - 10.0 * std::cos(double(m_position) * 0.31415927));
    const int32_t e = out->height - 10 * m_position;
    if (d <= 0)
        return;
    effect_pixels::ForEachSpan(out, [&](int y, int, uint8_t* pixels, int count) {
        if (y < e - d || y >= e + d)
            return;
        float a = float(y + d - e) / float(d);
        // Folds the ramp back below the centre. With e 70 and d 15, row 55 gives 0, row 70 gives
        // 1, and row 77 gives 1.47, folded to 0.53.
        if (a > 1.0f)
            a = 2.0f - a;
        const float* colour = m_colours[std::min(y, 149)];
        const float greenMax = float(g_EffectGreenMax);
        for (int i = 0; i < count; ++i) {
            const TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
            StorePixel(pixels + 2 * i,
                       Join(c.r + int32_t(a * colour[0] * 31.0f), c.g + int32_t(a * colour[1] * greenMax),
                            c.b + int32_t(a * colour[2] * 31.0f), is565));
        }
    });
}

// ---- The white band

void CEffectWhiteOnlyBar::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                               const void* parameters)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    m_nullNumber = 51;
    m_warning = "Warning : WhiteOnlyBar out of mem";
    m_setsChanged = false;
    Reserve(image, 6, 50);
    const int32_t height = image ? image->height : 0;
    // Sized so that the band crosses the image in one lifetime: 120 rows in 8 ticks give 15. A
    // lifetime of 0 takes the full height and avoids the division; one longer than the height
    // gives 0, and Compute draws nothing.
    m_band = lifetime > 0 ? height / lifetime : height;
    m_direction = ValueOf(parameters);
    m_position = m_direction ? lifetime : 0;
}

int CEffectWhiteOnlyBar::Update(int32_t pixelFormat)
{
    StepBarPosition(m_direction, m_position);
    return CEffect::Update(pixelFormat);
}

void CEffectWhiteOnlyBar::Compute(const TSprite*, TSprite* out)
{
    const bool is565 = g_EffectIs565 != 0;
    const int32_t e = out->height - m_band * m_position;
    const int32_t u = m_band / 2;
    if (u <= 0)
        return;
    effect_pixels::ForEachSpan(out, [&](int y, int, uint8_t* pixels, int count) {
        if (y < e - u || y >= e + u)
            return;
        const float v = 1.0f - float(std::abs(y - e)) / float(u);
        const int32_t addR = int32_t(15.5f * v + 0.5f);
        // A 6-bit green channel has twice the range, so the most it gains is 32 instead of 16.
        const int32_t addG = m_pixelFormat ? int32_t(31.5f * v + 0.5f) : int32_t(15.5f * v + 0.5f);
        const int32_t addB = int32_t(23.25f * v + 0.5f);
        for (int i = 0; i < count; ++i) {
            const TRgb c = Split(LoadPixel(pixels + 2 * i), is565);
            StorePixel(pixels + 2 * i, Join(c.r + addR, c.g + addG, c.b + addB, is565));
        }
    });
}

// ---- The outline

void CEffectOutline::Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
                          const void*)
{
    CommonInit(*this, a, b, lifetime, pixelFormat);
    m_nullNumber = 12;
    m_warning = "Warning : Outline out of mem";
    m_setsChanged = false;
    Reserve(image, 6, 11);
    m_dirty = 1;
}

// Works along rows alone: the ends of each span are whitened, while the middle of a long upper or
// lower edge stays unchanged.
void CEffectOutline::Compute(const TSprite*, TSprite* out)
{
    constexpr int kBorder = 3;
    constexpr float kMix = 0.6f;
    const bool is565 = g_EffectIs565 != 0;
    const TRgb colour = Split(0xFFFF, is565);
    const auto mix = [&](uint8_t* pixel) {
        const TRgb c = Split(LoadPixel(pixel), is565);
        StorePixel(pixel, Join(int32_t(kMix * float(colour.r) + (1 - kMix) * float(c.r)),
                               int32_t(kMix * float(colour.g) + (1 - kMix) * float(c.g)),
                               int32_t(kMix * float(colour.b) + (1 - kMix) * float(c.b)), is565));
    };
    effect_pixels::ForEachSpan(out, [&](int, int, uint8_t* pixels, int count) {
        // Of 10 pixels the first and last three are mixed; a span of 6 or fewer is mixed whole.
        for (int i = 0; i < count; ++i)
            if (count <= 2 * kBorder || i < kBorder || i >= count - kBorder)
                mix(pixels + 2 * i);
    });
}
