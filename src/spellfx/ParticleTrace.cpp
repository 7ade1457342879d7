/*
 * Samples a motion path into a ring of whole-number points and draws the stretch from tail to head
 * as glow sprites. Each update first moves the tail, once the age has passed the delay, and then
 * writes new points at the head until the lifetime ends. Nothing is drawn until MakeGlowImages has
 * run; it shares out the ring size that the constructor fixed among its images. Drawing reads the
 * ring without changing it, so it can be repeated between updates.
 */
#include "spellfx/ParticleTrace.h"

#include "core/RandomTable.h"
#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "spellfx/ScriptRuntime.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kTraceDrawIdBase = 12345678;

int32_t GlowChannel(float value)
{
    // The inner clamp comes before the cast because converting a float outside the integer range
    // is undefined.
    return std::clamp(int32_t(std::clamp(value, 0.0f, 1.0f) * 255.0f), 0, 255);
}

} // namespace

int32_t GlowColour(float red, float green, float blue)
{
    // Factors 1, 0.5 and 0 become 255, 127 and 0, packed as 0xFF7F00.
    return GlowChannel(red) * 65536 + GlowChannel(green) * 256 + GlowChannel(blue);
}

CParticleTrace::CParticleTrace(std::unique_ptr<CMotionPath> path, int32_t pointsPerUpdate, int32_t delay,
                               int32_t lifetime)
    : m_path(std::move(path)), m_pointsPerUpdate(std::max(pointsPerUpdate, 1)), m_lifetime(std::max(lifetime, 1)),
      m_delay(std::max(delay, 0))
{
    // One update's worth of spare slots keeps a full trail from wrapping its head onto the tail,
    // which would read as empty. With 2 points and a delay of 3 the ring has 8 slots and at most 6
    // are live.
    m_ring.assign(size_t(m_pointsPerUpdate) * size_t(m_delay + 1), TPoint{0, 0, 0});
    m_colours.push_back({1.0f, 1.0f, 1.0f});
}

CParticleTrace::~CParticleTrace()
{
    FreeImages();
}

void CParticleTrace::SetColor(float red, float green, float blue)
{
    m_colours.assign(1, TColour{red, green, blue});
    m_gradientFlag = 0.0f;
}

void CParticleTrace::SetColorGradient(float startRed, float startGreen, float startBlue, float endRed,
                                      float endGreen, float endBlue)
{
    const float n = float(m_pointsPerUpdate);
    m_colours.clear();
    // The tail moves by whole updates, so entry 0 falls on the first point sampled in an update.
    for (int32_t i = 0; i < m_pointsPerUpdate; ++i)
        m_colours.push_back({startRed + float(i) * (endRed - startRed) / n,
                             startGreen + float(i) * (endGreen - startGreen) / n,
                             startBlue + float(i) * (endBlue - startBlue) / n});
    m_gradientFlag = 1.0f;
}

void CParticleTrace::FreeImages()
{
    for (TSprite*& image : m_images) {
        ReleaseSpriteTexture(image, 1);
        FreeSprite(&image);
    }
    m_images.clear();
}

void CParticleTrace::MakeGlowImages(int32_t largest)
{
    FreeImages();
    if (largest % 2 == 0)
        --largest;
    largest = std::max(largest, 3);
    // A largest size of 8 becomes 7 and gives 3 images of 7, 5 and 3 pixels. A ring of 8 then
    // yields 2 points per image; more images than ring slots yield 0.
    const int32_t count = (largest - 3) / 2 + 1;
    m_pointsPerImage = RingSize() / count;
    std::vector<uint8_t> map;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t size = largest - 2 * j;
        const float half = float(size) / 2.0f;
        const float limit = float(size) * float(size) / 4.0f;
        map.assign(size_t(size) * size_t(size), 0);
        for (int32_t r = 0; r < size; ++r)
            for (int32_t q = 0; q < size; ++q) {
                // The limit is half squared, so the brightness factor stays within 0 to 1. At size
                // 3 the pixel (1, 1) has d = 0.5 and gets 135.
                const float d = (float(r) - half) * (float(r) - half) + (float(q) - half) * (float(q) - half);
                if (d <= limit)
                    map[size_t(r * size + q)] = uint8_t((1.0f - std::sqrt(d) / half) * 255.0f + 0.45f);
            }
        m_images.push_back(CreateSprite8(map.data(), size, size));
    }
}

int32_t CParticleTrace::Update()
{
    ++m_age;
    const int32_t size = RingSize();
    // The tail gives up its slots before the head writes new ones. With a delay of 3 it first
    // moves in the fourth update.
    if (m_age > m_delay) {
        // The tail never passes the head, not even when updated after the end.
        const int32_t shown = (m_head - m_tail + size) % size;
        m_tail = (m_tail + std::min(m_pointsPerUpdate, shown)) % size;
    }
    // Sampling stops here, so a lifetime of 10 samples in 9 updates; later calls only let the tail
    // catch up.
    if (m_age >= m_lifetime)
        return m_tail == m_head ? 1 : 0;
    for (int32_t i = 0; i < m_pointsPerUpdate; ++i) {
        float position[3] = {0.0f, 0.0f, 0.0f};
        // Reading before stepping keeps the path's starting position in the trail. Without a path
        // the points stay at the origin.
        if (m_path) {
            m_path->GetPosition(position[0], position[1], position[2]);
            m_path->Step();
        }
        m_ring[size_t(m_head)] = {int32_t(position[0]), int32_t(position[1]), int32_t(position[2])};
        m_head = (m_head + 1) % size;
    }
    return 0;
}

void CParticleTrace::Draw(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ, int32_t depth)
{
    DrawPoints(renderer, cameraX, cameraZ, depth, false, 0);
}

void CParticleTrace::DrawSplitDepth(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ,
                                    int32_t referenceZ, int32_t depth)
{
    // Halved like the v of each point, so that both sides of the depth comparison use the same
    // scale.
    DrawPoints(renderer, cameraX, cameraZ, depth, true, (referenceZ - cameraZ) / 2);
}

void CParticleTrace::DrawPoints(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ, int32_t depth,
                                bool split, int32_t splitV)
{
    if (m_images.empty())
        return;
    int32_t image = ImageCount() - 1;
    if (m_age < m_delay) {
        // A trail still short of its length starts with a larger disc. With
        // more images than points each image covers one point.
        const int32_t perImage = std::max(m_pointsPerImage, 1);
        // With 3 images, 2 points each, 2 points per update and a delay of 3, age 1 starts at
        // image 0 and age 2 at image 1.
        image = std::max(image - (m_delay - m_age) * m_pointsPerUpdate / perImage, 0);
    }
    int32_t drawId = kTraceDrawIdBase + (Rand() & 0xFFFF);
    int32_t covered = 0;
    size_t colour = 0;
    const int32_t size = RingSize();
    for (int32_t index = m_tail; index != m_head; index = (index + 1) % size) {
        const TPoint& point = m_ring[size_t(index)];
        const TSprite* sprite = m_images[size_t(image)];
        const int32_t v = (point.z - cameraZ) / 2;
        const TColour& c = m_colours[colour];
        if (m_gradientFlag != 0.0f)
            colour = (colour + 1) % m_colours.size();
        const int32_t pointDepth = !split ? depth : v < splitV ? depth - 1 : depth + 7;
        renderer.DrawEffect(sprite, g_ScreenCentreX - sprite->width / 2 + point.x - cameraX + v,
                            g_ScreenCentreY - sprite->height / 2 - point.y - v, pointDepth, drawId++,
                            kGlowEffectMode, kGlowEffectFlags, kGlowEffectAlpha, GlowColour(c.red, c.green, c.blue));
        // A per-image count of 2 keeps an image for 3 points, and 0 changes it after each point.
        // Image 0 is the largest and serves whatever points remain.
        if (++covered == m_pointsPerImage + 1) {
            covered = 0;
            if (image > 0)
                --image;
        }
    }
}
