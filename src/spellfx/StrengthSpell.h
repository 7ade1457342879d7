// The strength spell's visual: its scripts, and a flame aura burnt around
// the target's sprite by a fire simulation fed with the sprite's shape,
// faded in over the last frames of the connect phase and out over the after
// phase through a working copy of the fire palette.
#pragma once

#include "effects/FireBuffer.h"
#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

struct TSprite;

// The heat of each cell as a colour of the 256-entry palette into a
// rectangle sprite of the buffer's size.
void RenderFire(const CFireBuffer& fire, TSprite* sprite, const uint16_t* palette);

constexpr int32_t kStrengthAuraWidth = 128;
constexpr int32_t kStrengthAuraHeight = 192;
constexpr int32_t kStrengthFireCooling = 8;

class CStrengthSpell : public CInterpreterSpell {
public:
    // With `scripts` false, for a visual about to be loaded.
    explicit CStrengthSpell(bool scripts = true);
    ~CStrengthSpell() override;
    void Execute() override;
    int32_t Tick() override;
    const char* GetClassName() const override { return "CStrengthSpell"; }

    // Where the target's sprite sits inside the aura picture.
    void AuraOffset(int32_t& dx, int32_t& dy) const;
    // The working palette for script frame f (entry 0 always black).
    void FadePalette(int32_t f);

    CFlameBuffer fire;
    TSprite* aura = nullptr;
    uint16_t fullPalette[256] = {};
    uint16_t workingPalette[256] = {};
};

// The fire palette's red, green and blue at entry i.
void StrengthFireColour(int32_t i, int32_t rgb[3]);
