// The strength spell's visual: its scripts, and a flame aura burnt around
// the target's sprite by a fire simulation fed with the sprite's shape,
// faded in over the last frames of the connect phase and out over the after
// phase through a working copy of the fire palette.
#pragma once

#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

struct TSprite;

// Heat cells of one byte: every step a cell becomes the mean of the three
// cells below it and the cell two rows below, less the cooling.
class CFireBuffer {
public:
    CFireBuffer(int32_t width, int32_t height);

    void Step();
    // The heat of each cell as a colour of the 256-entry palette into a
    // rectangle sprite of the buffer's size.
    void Render(TSprite* sprite, const uint16_t* palette) const;
    uint8_t& Cell(int32_t x, int32_t y) { return m_cells[size_t(y) * size_t(m_width) + size_t(x)]; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

    int32_t cooling = 1;

private:
    int32_t m_width;
    int32_t m_height;
    std::vector<uint8_t> m_cells;
};

// Random heat 0..255 into the cells under every opaque pixel of the sprite
// placed at (x, y), mirrored left to right when asked.
void DrawFireOnSprite(CFireBuffer& fire, const TSprite* sprite, int32_t x, int32_t y, int32_t mirrored);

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

    CFireBuffer fire;
    TSprite* aura = nullptr;
    uint16_t fullPalette[256] = {};
    uint16_t workingPalette[256] = {};
};

// The fire palette's red, green and blue at entry i.
void StrengthFireColour(int32_t i, int32_t rgb[3]);
