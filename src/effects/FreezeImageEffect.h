// The frozen look of an ice spell's target: the picture turns to ice, which
// climbs from the bottom row to the top over the first ticks, stays, and
// sinks back over the last ticks of the effect's lifetime.
#pragma once

#include "effects/EffectProcessor.h"

#include <cstdint>

// The ice spells' parameter block: ticks of climbing in, ticks of sinking back.
inline constexpr int32_t kFreezeFadeTicks[2] = {8, 8};

// Where the ice's texture comes from: an 8-bit intensity picture, or null
// for none. Unset, it is image 456 of image list 7 of the image manager.
using FreezeTextureSource = const TSprite* (*)();
void SetFreezeTextureSource(FreezeTextureSource source);

class CFreezeImageEffect : public CEffect {
public:
    CFreezeImageEffect() = default;
    CFreezeImageEffect(const CFreezeImageEffect&) = delete;
    CFreezeImageEffect& operator=(const CFreezeImageEffect&) = delete;
    ~CFreezeImageEffect() override;

    // Makes the ice picture of `image` and the picture of its own pixels in
    // the ice's shape. `parameters` points at the fade-in and fade-out ticks
    // (two int32); kFreezeFadeTicks when null.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Release() override;
    // The target as the ice stands now; the source only keys the cache.
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

    // How much of row y of h rows shows ice (0 none, 255 all) while the ice
    // line stands at e (0: the bottom, 1: the top).
    static int32_t RowIce(int32_t y, int32_t h, float e);

    const TSprite* Ice() const { return m_ice; }
    const TSprite* Unfrozen() const { return m_unfrozen; }
    int32_t Ticks() const { return m_ticks; }

private:
    void FreeParts();
    // NewImage becomes the unfrozen picture with ice up to the line e.
    void BlendTo(float e);

    TSprite* m_ice = nullptr;
    TSprite* m_unfrozen = nullptr;
    // One byte per pixel of the ice picture, in span order.
    uint8_t* m_mask = nullptr;
    int32_t m_fadeIn = kFreezeFadeTicks[0];
    int32_t m_fadeOut = kFreezeFadeTicks[1];
    int32_t m_ticks = 0;
};
