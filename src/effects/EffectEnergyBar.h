// The energy bar of the head-up display and of the toolkit's bar control: a
// working copy of the bar picture whose part right of the level (read
// through a pointer, in percent) is darkened to a quarter, with optional
// rising bubbles. Kept by its owner, which calls Apply, Update and Release.
#pragma once

#include "effects/EffectProcessor.h"
#include "graphics/SpriteBubbles.h"

#include <cstdint>
#include <vector>

struct TEnergyBarParameters {
    const int32_t* level;
    // The bar in sprite pixels.
    int32_t left, top, right, bottom;
    int32_t bubbles;
};

class CEffectEnergyBar : public CEffect {
public:
    CEffectEnergyBar() = default;
    ~CEffectEnergyBar() override;
    CEffectEnergyBar(const CEffectEnergyBar&) = delete;
    CEffectEnergyBar& operator=(const CEffectEnergyBar&) = delete;

    // `parameters` is a TEnergyBarParameters; a and b are not used.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    // The working copy for the current level; recomputed unless applied and
    // `changed` is 0, and then sets `changed`. Null without a picture.
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    // Moves the bubbles and counts the frame.
    int Update(int32_t pixelFormat) override;
    // Frees the copies and the bubbles; always 1.
    int Release() override;

    // The older call forms of the bar controls: the block as six words,
    // the picture, one frame further, and the end.
    void Init(const TSprite* source, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const intptr_t params[6]);
    TSprite* Produce(const TSprite* source, int32_t* rebuild);
    void Advance(int32_t frames);
    void End() { Release(); }

    int32_t Frame() const { return m_frame; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<TSpriteBubble>& Bubbles() const { return m_bubbles; }
    const std::vector<int32_t>& BubbleSpeeds() const { return m_speedY; }

private:
    // New random values for bubble n, all but its height.
    void StartBubble(size_t n);

    TEnergyBarParameters m_parameters{};
    TSprite* m_base = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_frame = 0;
    // The bubbles and their speeds (the x speed is always 0).
    std::vector<TSpriteBubble> m_bubbles;
    std::vector<int32_t> m_speedX;
    std::vector<int32_t> m_speedY;
};
