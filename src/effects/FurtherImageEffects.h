// Image effects the game does not create: a scorch that a point light burns
// into an image and that fades over a number of frames, a frozen snapshot,
// a sine wave, desaturation, an animation overlay, a hologram, value bars,
// spreading water circles, two moving light bands, an afterglow and an
// outline.
//
// The raw kinds (the wave, the raw desaturation and the raw scorch) work on
// a plain array of a × b 16-bit pixels (the two int parameters of Init):
// their source and result travel through the sprite pointers of `CEffect`
// as such arrays.
#pragma once

#include "effects/EffectPixels.h"

#include <cstdint>
#include <vector>

// ---- The scorch

struct TFireballCrashParameters {
    int32_t x, y;
    // 0, 1 or 2.
    int32_t plane;
    int32_t planeSize;
    float radius;
    int32_t frameCount;
    int32_t frameDelay;
    float light[3];
};
static_assert(sizeof(TFireballCrashParameters) == 40);

// The darkening both scorch kinds share.
class TScorch {
public:
    void Setup(const TFireballCrashParameters& parameters);
    // One tick; true once the frame counter reached the frame count.
    bool Step(int32_t& applied);
    // Darkens `count` pixels of image row `row` starting at column `column`.
    void Span(int32_t row, int32_t column, uint8_t* pixels, int32_t count, bool is565) const;
    // Works out the effective radius for the frame.
    void BeginFrame();

    TFireballCrashParameters m_p{};
    float m_planeOffset = 0;
    int32_t m_frame = 0;
    int32_t m_delay = 0;
    float m_r2 = 0;
};

class CEffectFireballCrash : public CReserveEffect {
public:
    // Reserves 4 × the sprite's size; `parameters` is the block.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

    const TScorch& Scorch() const { return m_scorch; }

private:
    void Compute(const TSprite* source, TSprite* out) override;

    TScorch m_scorch;
};

class CEffectFireballCrashImage : public CEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

private:
    TScorch m_scorch;
};

// ---- The raw kinds

class CEffectWave : public CEffect {
public:
    // `parameters` carries the starting phase as its value.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

    const std::vector<int32_t>& Columns() const { return m_columns; }
    const std::vector<int32_t>& Rows() const { return m_rows; }

private:
    std::vector<int32_t> m_columns;
    std::vector<int32_t> m_rows;
    int32_t m_phase = 0;
};

struct TDesaturateParameters {
    int32_t delay;
    int32_t period;
    int32_t pingPong;
};
static_assert(sizeof(TDesaturateParameters) == 12);

// The steps both desaturations share.
class TDesaturation {
public:
    void Setup(const TDesaturateParameters& parameters, int32_t& lifetime);
    // True when the tick stepped (the delay ran out).
    bool Tick();
    // The grey share of this step (resets the step counter at its end).
    float Share();
    uint16_t Pixel(uint16_t p, float f, bool is565, bool rounded) const;

    TDesaturateParameters m_p{};
    int32_t m_delayCounter = 0;
    int32_t m_step = 0;
};

class CEffectDesaturate : public CReserveEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

    int32_t Step() const { return m_desaturation.m_step; }

private:
    void Compute(const TSprite* source, TSprite* out) override;

    TDesaturation m_desaturation;
};

class CEffectDesaturateImage : public CEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

private:
    TDesaturation m_desaturation;
};

// ---- The sprite kinds

class CEffectSnapshot : public CEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;
};

class CEffectHologram : public CReserveEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

    struct TNoiseRow {
        int32_t row, speed, timer;
    };
    struct TBand {
        int32_t start, end, shift, shiftSpeed, startSpeed, timer;
    };

private:
    void Compute(const TSprite* source, TSprite* out) override;

    TNoiseRow m_noise[6]{};
    TBand m_bands[5]{};
};

struct TBarsHeader {
    int32_t count;
};
struct TBar {
    int32_t x0, y0, x1, y1, value, maximum;
};
static_assert(sizeof(TBar) == 24);

class CEffectBars : public CEffect {
public:
    // `parameters` stays the caller's: the count, then the bars.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Release() override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;

private:
    TSprite* m_base = nullptr;
    const int32_t* m_block = nullptr;
    int32_t m_remembered[7] = {};
    bool m_drawn = false;
};

class CEffectWaterCircles : public CReserveEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

    struct TRing {
        int32_t timer;
        int32_t x, y;
        float strength, strengthStep;
        int32_t speed, steps;
        float wR, wG, wB;
        int32_t width;
    };
    TRing m_rings[10]{};

private:
    void Compute(const TSprite* source, TSprite* out) override;
};

class CEffectHealthBar : public CReserveEffect {
public:
    // `parameters` carries the direction flag as its value.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

    float m_colours[150][3] = {};

private:
    void Compute(const TSprite* source, TSprite* out) override;

    int32_t m_direction = 0;
    int32_t m_position = 0;
};

class CEffectWhiteOnlyBar : public CReserveEffect {
public:
    // `parameters` carries the direction flag as its value.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

private:
    void Compute(const TSprite* source, TSprite* out) override;

    int32_t m_band = 0;
    int32_t m_direction = 0;
    int32_t m_position = 0;
};

class CEffectOutline : public CReserveEffect {
public:
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;

private:
    void Compute(const TSprite* source, TSprite* out) override;
};

// ---- Kinds over pictures of their own

struct TAnimOverlayParameters {
    int32_t animation, list, x, y, mode;
};

class CEffectAnimOverlay : public CReserveEffect {
public:
    ~CEffectAnimOverlay() override;
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Update(int32_t pixelFormat) override;

    int32_t Frame() const { return m_frame; }

private:
    void Compute(const TSprite* source, TSprite* out) override;
    void ReleaseAnimation();

    TAnimOverlayParameters m_p{};
    int32_t m_slot = -1;
    int32_t m_frameCount = 0;
    int32_t m_frame = 0;
    int32_t m_direction = 1;
};

class CEffectAfterglow : public CEffect {
public:
    ~CEffectAfterglow() override;
    // `parameters` carries the mirror flag as its value.
    void Init(const TSprite* image, int32_t a, int32_t b, int32_t lifetime, int32_t pixelFormat,
              const void* parameters) override;
    int Release() override;
    TSprite* Apply(TSprite* image, int32_t* changed) override;
    int Update(int32_t pixelFormat) override;

    int32_t Counter() const { return m_counter; }

private:
    std::vector<uint32_t> m_first;
    std::vector<uint32_t> m_second;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_counter = 0;
};
