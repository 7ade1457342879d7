// A glowing trail behind a motion path: a ring of sampled points drawn from
// the tail to the head as glow discs that grow towards the head, in one
// colour or a gradient that repeats for each update's points.
#pragma once

#include "effects/MotionPath.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScriptDrawTarget;
struct TSprite;

// The effect draw of the glow sprites: additive, full intensity.
constexpr int32_t kGlowEffectMode = 4;
constexpr int32_t kGlowEffectFlags = 0x8000;
constexpr int32_t kGlowEffectAlpha = 255;

// 0xRRGGBB of three factors 0 to 1 (each truncated, clamped into the byte).
int32_t GlowColour(float red, float green, float blue);

class CParticleTrace {
public:
    struct TPoint {
        int32_t x, y, z;
    };
    struct TColour {
        float red, green, blue;
    };

    // Values below their minimum are raised: points and lifetime to 1,
    // delay to 0.
    CParticleTrace(std::unique_ptr<CMotionPath> path, int32_t pointsPerUpdate, int32_t delay, int32_t lifetime);
    ~CParticleTrace();
    CParticleTrace(const CParticleTrace&) = delete;
    CParticleTrace& operator=(const CParticleTrace&) = delete;

    void SetColor(float red, float green, float blue);
    // One colour per point of an update; the last stops one step short of
    // the end colour.
    void SetColorGradient(float startRed, float startGreen, float startBlue, float endRed, float endGreen,
                          float endBlue);
    // Odd sizes from the largest (made odd, at least 3) down to 3.
    void MakeGlowImages(int32_t largest);
    // 1 once the lifetime is over and the tail has met the head.
    int32_t Update();
    void Draw(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ, int32_t depth);
    // Points nearer than the reference go one in front of the depth, the
    // others seven behind.
    void DrawSplitDepth(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ, int32_t referenceZ,
                        int32_t depth);

    int32_t RingSize() const { return int32_t(m_ring.size()); }
    int32_t Head() const { return m_head; }
    int32_t Tail() const { return m_tail; }
    const TPoint& Point(int32_t index) const { return m_ring[size_t(index)]; }
    int32_t ImageCount() const { return int32_t(m_images.size()); }
    const TSprite* Image(int32_t index) const { return m_images[size_t(index)]; }
    int32_t PointsPerImage() const { return m_pointsPerImage; }
    bool HasGradient() const { return m_gradientFlag != 0.0f; }
    const std::vector<TColour>& Colours() const { return m_colours; }

private:
    void FreeImages();
    void DrawPoints(CScriptDrawTarget& renderer, int32_t cameraX, int32_t cameraZ, int32_t depth, bool split,
                    int32_t splitV);

    std::unique_ptr<CMotionPath> m_path;
    int32_t m_pointsPerUpdate;
    int32_t m_lifetime;
    int32_t m_delay;
    int32_t m_age = 0;
    std::vector<TPoint> m_ring;
    int32_t m_head = 0;
    int32_t m_tail = 0;
    std::vector<TColour> m_colours;
    float m_gradientFlag = 0.0f;
    std::vector<TSprite*> m_images;
    int32_t m_pointsPerImage = 0;
};
