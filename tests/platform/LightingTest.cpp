// The software renderer's lights multiply what they light: at full strength
// a white light gives a darkened pixel back its daylight colour and a quarter
// more, brightens a daylit one by a quarter, scales by the record's
// intensity, never lights black and never washes a daylit pixel to white.
#include "platform/render/renderer/SoftLighting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 41;

uint16_t Pack565(uint32_t red, uint32_t green, uint32_t blue)
{
    return uint16_t(red << 11 | green << 5 | blue);
}

// A normal light at the target's centre: inner radius 10, outer 20.
LightSubmission NormalLight(float red, float green, float blue, float intensity)
{
    LightSubmission light{0, {}};
    const float colour[3] = {red, green, blue};
    std::memcpy(&light.words[3], colour, sizeof colour);
    std::memcpy(&light.words[9], &intensity, 4);
    light.words[12] = 20;
    light.words[13] = 10;
    return light;
}

// The centre pixel of a target filled with `fill` after the light.
uint16_t LitCentre(uint16_t fill, const LightSubmission& light, const float* shares)
{
    std::vector<uint16_t> pixels(size_t(kSide * kSide), fill);
    ApplyLight(PixelTarget{pixels.data(), kSide, kSide, kSide, true}, light, kSide / 2, kSide / 2, shares);
    EXPECT_EQ(pixels[0], fill) << "a corner beyond the outer radius changed";
    return pixels[size_t(kSide / 2 * kSide + kSide / 2)];
}

struct TLightCase {
    const char* name;
    uint16_t fill;
    float colour[3];
    float intensity;
    float share; // every channel's daylight share
    uint16_t expected;
};

TEST(LightingTest, ALightScalesThePixelByItsColourIntensityAndTheDarkness)
{
    const TLightCase cases[] = {
        // Daylight: a quarter more, so a bright pixel stays short of white.
        {"white by day", Pack565(20, 40, 20), {1, 1, 1}, 1.0f, 1.0f, Pack565(25, 50, 25)},
        {"bright by day", Pack565(28, 56, 28), {1, 1, 1}, 1.0f, 1.0f, Pack565(31, 63, 31)},
        // Night (share 0.3): back to the daylight colour plus a quarter.
        {"white by night", Pack565(8, 16, 8), {1, 1, 1}, 1.0f, 0.3f, Pack565(29, 57, 29)},
        // Only the channels of the light's colour.
        {"red by night", Pack565(8, 16, 8), {1, 0, 0}, 1.0f, 0.3f, Pack565(29, 16, 8)},
        {"warm by night", Pack565(8, 16, 8), {1.0f, 0.8f, 0.6f}, 1.0f, 0.3f, Pack565(29, 49, 20)},
        // The intensity scales the strength; 0 counts as 1, below 0 as none.
        {"half intensity", Pack565(8, 16, 8), {1, 1, 1}, 0.5f, 0.3f, Pack565(18, 37, 18)},
        {"unset intensity", Pack565(8, 16, 8), {1, 1, 1}, 0.0f, 0.3f, Pack565(29, 57, 29)},
        {"negative intensity", Pack565(8, 16, 8), {1, 1, 1}, -1.0f, 0.3f, Pack565(8, 16, 8)},
        // Black reflects nothing.
        {"black", 0, {1, 1, 1}, 4.0f, 0.3f, 0},
    };
    for (const TLightCase& c : cases) {
        const float shares[3] = {c.share, c.share, c.share};
        const uint16_t lit = LitCentre(c.fill, NormalLight(c.colour[0], c.colour[1], c.colour[2], c.intensity), shares);
        EXPECT_EQ(lit, c.expected) << c.name << ": got " << (lit >> 11) << "," << (lit >> 5 & 63) << "," << (lit & 31);
    }
}

TEST(LightingTest, TheLightFadesFromTheInnerToTheOuterRadius)
{
    std::vector<uint16_t> pixels(size_t(kSide * kSide), Pack565(8, 16, 8));
    const float shares[3] = {0.3f, 0.3f, 0.3f};
    ApplyLight(PixelTarget{pixels.data(), kSide, kSide, kSide, true}, NormalLight(1, 1, 1, 1), kSide / 2, kSide / 2,
               shares);
    const uint16_t* row = &pixels[size_t(kSide / 2 * kSide)];
    EXPECT_EQ(row[kSide / 2 + 10], Pack565(29, 57, 29)) << "the inner radius is lit fully";
    EXPECT_EQ(row[kSide / 2 + 15], Pack565(18, 37, 18)) << "halfway out, half the strength";
    EXPECT_EQ(row[kSide / 2 + 20], Pack565(8, 16, 8)) << "the outer radius is dark";
}

TEST(LightingTest, AnAbsorbingNoiseLightDarkensByItsColour)
{
    LightSubmission light{2, {}};
    const float colour[3] = {1.0f, 0.5f, 0.0f};
    std::memcpy(&light.words[3], colour, sizeof colour);
    light.words[12] = 40;              // radius
    light.words[14] = 1;               // absorb
    light.words[6] = 1;                          // time
    light.words[15] = light.words[16] = 1000000; // one noise cell over the target
    light.words[19] = 500000;                    // shift, half a cell
    std::vector<uint16_t> pixels(size_t(kSide * kSide), Pack565(20, 40, 20));
    ApplyLight(PixelTarget{pixels.data(), kSide, kSide, kSide, true}, light, kSide / 2, kSide / 2, nullptr);
    const uint16_t centre = pixels[size_t(kSide / 2 * kSide + kSide / 2)];
    const uint32_t red = centre >> 11, green = centre >> 5 & 63;
    EXPECT_LT(red, 20u) << "the light takes red away";
    EXPECT_LE(green, 40u);
    EXPECT_LT(red * 40, green * 20) << "red, taken fully, falls further than green, taken by half";
    EXPECT_EQ(centre & 31, 20u) << "blue is not in the light's colour";
}

} // namespace
