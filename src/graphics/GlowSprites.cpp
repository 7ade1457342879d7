/*
 * Computes 8-bit coverage maps for discs, rings and stars, and keeps ready-made sprite sets of the
 * first two. The drawing functions write only the pixels inside their shape, so the buffer must
 * hold size * size bytes and be cleared beforehand. The sets do this for each sprite with one
 * reused map, own the sprites until they are destroyed, and hand out pointers by size.
 */
#include "graphics/GlowSprites.h"

#include "graphics/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRingWidth = 5;
constexpr float kGlowPi = 3.14159265f;

void NormaliseRange(int32_t& minimum, int32_t& maximum)
{
    // The order matters: the minimum is raised first, so 0 and -3 become 1 and 1. A set therefore
    // holds at least one sprite, which Get relies on.
    minimum = std::max(minimum, 1);
    maximum = std::max(maximum, minimum);
}

void FreeGlowSprites(std::vector<TSprite*>& sprites)
{
    for (TSprite*& sprite : sprites)
        FreeSprite(&sprite);
    sprites.clear();
}

} // namespace

void MakeDiscAlpha(uint8_t* buffer, int32_t size, int32_t radius)
{
    if (size < 1 || radius < 1)
        return;
    const float half = float(size) / 2.0f;
    const float limit = float(radius) * float(radius);
    for (int32_t i = 0; i < size; ++i)
        for (int32_t j = 0; j < size; ++j) {
            const float d = (float(i) - half) * (float(i) - half) + (float(j) - half) * (float(j) - half);
            // The strict test above keeps the root below the radius, so the value stays within a
            // byte. With radius 4 the centre gets 255 and a pixel 2 away gets 127.
            if (d < limit)
                buffer[i * size + j] = uint8_t((1.0f - std::sqrt(d) / float(radius)) * 255.0f);
        }
}

void MakeRingAlpha(uint8_t* buffer, int32_t size, int32_t inner, int32_t step, int32_t width)
{
    const int64_t innerEdge = int64_t(inner) * step;
    const int64_t low = innerEdge * innerEdge - int64_t(width) * width;
    const int64_t high = (innerEdge + width) * (innerEdge + width) - int64_t(width) * width;
    // A ring of no width has no pixels (and would divide by zero).
    if (size < 1 || high <= low)
        return;
    const int32_t first = -(size / 2);
    for (int32_t row = 0; row < size; ++row)
        for (int32_t column = 0; column < size; ++column) {
            const int64_t x = first + column, y = first + row;
            const int64_t a = x * x + y * y;
            if (a < low || a > high)
                continue;
            // The squared distance is scaled to 0 to 510 and folded at 255, so the ring is
            // brightest in its middle and fades both ways. With an inner edge and width of 5 the
            // range is 0 to 75: 25 gives 170, 38 gives 258 and so 253, 75 gives 1.
            const int64_t value = 2 * (255 * (a - low) / (high - low));
            buffer[row * size + column] = uint8_t(value > 255 ? 511 - value : value);
        }
}

void MakeStarAlpha(uint8_t* buffer, int32_t size, int32_t spikes, float spikeWidthDegrees, float rotationDegrees)
{
    if (size < 1 || spikes < 1)
        return;
    float rotation = std::fmod(rotationDegrees, 360.0f);
    if (rotation < 0.0f)
        rotation += 360.0f;
    // atan2 starts at -pi; the added half turn makes the angle non-negative, so the loop below
    // only has to subtract.
    const float turn = rotation * kGlowPi / 180.0f + kGlowPi;
    const float cosWidth = std::cos(spikeWidthDegrees * kGlowPi / 360.0f);
    const float period = 6.2831854f / float(spikes);
    const float stepSize = 2.0f / float(size);
    for (int32_t row = 0; row < size; ++row) {
        const float y = -1.0f + float(row) * stepSize;
        for (int32_t column = 0; column < size; ++column) {
            const float x = -1.0f + float(column) * stepSize;
            const float rho = std::sqrt(x * x + y * y);
            if (rho > 1.0f)
                continue;
            float theta = std::atan2(y, x) + turn;
            while (theta > period)
                theta -= period;
            // Mirroring folds each sector onto its spike's axis, so one spike serves for all.
            if (theta > period / 2.0f)
                theta = period - theta;
            // Distances are taken from the spike's tip on the unit circle. Their ratio is the
            // cosine of the angle at the tip: 1 on the axis gives 255, and the value falls to 0 at
            // half the spike width.
            const float along = 1.0f - rho * std::cos(theta);
            const float across = rho * std::sin(theta);
            const float length = std::sqrt(across * across + along * along);
            if (length <= 0.0f || cosWidth >= 1.0f)
                continue;
            const float u = along / length;
            if (u <= cosWidth)
                continue;
            const int32_t value = int32_t((u - cosWidth) / (1.0f - cosWidth) * 255.0f + 0.49f);
            uint8_t& pixel = buffer[row * size + column];
            // Keeping the brighter value lets a star be laid over a shape already in the buffer.
            pixel = uint8_t(std::max<int32_t>(pixel, std::min(value, 255)));
        }
    }
}

CGlowDiscSet::CGlowDiscSet(int32_t minimum, int32_t maximum)
{
    NormaliseRange(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    std::vector<uint8_t> map;
    for (int32_t size = minimum; size <= maximum; ++size) {
        map.assign(size_t(size) * size_t(size), 0);
        MakeDiscAlpha(map.data(), size, size / 2);
        m_sprites.push_back(CreateSprite8(map.data(), size, size));
    }
}

CGlowDiscSet::~CGlowDiscSet()
{
    FreeGlowSprites(m_sprites);
}

const TSprite* CGlowDiscSet::Get(int32_t size) const
{
    return m_sprites[size_t(std::clamp(size, m_minimum, m_maximum) - m_minimum)];
}

CGlowRingSet::CGlowRingSet(int32_t minimum, int32_t maximum)
{
    NormaliseRange(minimum, maximum);
    m_minimum = minimum;
    m_maximum = maximum;
    std::vector<uint8_t> map;
    // All rings share the largest size and differ in their inner edge: for 10 to 14 there are five
    // 14 x 14 sprites with edges 0 to 4, and Get(12) returns the one with edge 2.
    for (int32_t ring = 0; ring <= maximum - minimum; ++ring) {
        map.assign(size_t(maximum) * size_t(maximum), 0);
        MakeRingAlpha(map.data(), maximum, ring, 1, kRingWidth);
        m_sprites.push_back(CreateSprite8(map.data(), maximum, maximum));
    }
}

CGlowRingSet::~CGlowRingSet()
{
    FreeGlowSprites(m_sprites);
}

const TSprite* CGlowRingSet::Get(int32_t size) const
{
    return m_sprites[size_t(std::clamp(size, m_minimum, m_maximum) - m_minimum)];
}
