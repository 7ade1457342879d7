// The energy-bar image effect in its least form: a private copy of the
// source sprite and a bar picture rebuilt from a value read through a
// pointer (0 to 100), which shows that share of its width from the left.
// Only 16-bit sprites.
#pragma once

#include <cstdint>

struct TSprite;

class CEffectEnergyBar {
public:
    CEffectEnergyBar() = default;
    ~CEffectEnergyBar();
    CEffectEnergyBar(const CEffectEnergyBar&) = delete;
    CEffectEnergyBar& operator=(const CEffectEnergyBar&) = delete;

    // params[0] points at the value (int32); the other words are kept.
    void Init(const TSprite* source, int32_t unused0, int32_t unused1, int32_t lifetime, int32_t second,
              const intptr_t params[6]);
    // The current picture; rebuilt from the value when *rebuild is set.
    TSprite* Produce(const TSprite* source, int32_t* rebuild);
    void Advance(int32_t frames);
    void End();

    int32_t Frame() const { return m_frame; }

private:
    void Rebuild();

    uint8_t* m_original = nullptr;
    uint8_t* m_warped = nullptr;
    int32_t m_bytes = 0;
    const int32_t* m_value = nullptr;
    int32_t m_lifetime = 0;
    int32_t m_frame = 0;
};
