// The strength aura: the fire palette's fades over the connect and after
// phases (the colours kept here frame by frame), its placement on a
// mirrored sprite, and the fire fed by the sprite's shape.
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "spellfx/SpellInstance.h"
#include "spellfx/StrengthSpell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class StrengthAuraTest : public ::testing::Test {
protected:
    StrengthAuraTest() : m_layout(g_EffectIs565)
    {
        g_EffectIs565 = 1;
        m_instance.cast = 2;
        m_instance.connect = 20;
        m_instance.execute = 10;
        m_instance.after = 8;
        m_instance.targets.resize(1);
    }
    ~StrengthAuraTest() override { g_EffectIs565 = m_layout; }

    int32_t m_layout;
    CSpellInstance m_instance;
};

TEST_F(StrengthAuraTest, TheFirePaletteRunsFromBlackOverRedAndYellowToWhite)
{
    CStrengthSpell aura(false);
    EXPECT_EQ(aura.fullPalette[0], 0);
    EXPECT_EQ(aura.fullPalette[2], 3) << "dark blue 0, 0, 24";
    EXPECT_EQ(aura.fullPalette[32], 19 << 11) << "156, 0, 0";
    EXPECT_EQ(aura.fullPalette[128], 31 << 11 | 46 << 5) << "252, 184, 0";
    EXPECT_EQ(aura.fullPalette[255], 0xFFFF) << "252, 252, 252";
    int32_t rgb[3];
    StrengthFireColour(8, rgb);
    EXPECT_EQ(rgb[0], 36) << "half way from black to 72, 0, 20";
    EXPECT_EQ(rgb[2], 10);
}

// Entry 255 of the working palette frame by frame: black until the last ten
// frames of the connect phase, faded in, full through the execute phase,
// faded out over the after phase.
TEST_F(StrengthAuraTest, TheWorkingPaletteFadesInAtTheEndOfConnectAndOutOverTheAfterPhase)
{
    CStrengthSpell aura(false);
    aura.instance = &m_instance;
    struct Case {
        int32_t frame;
        uint16_t white;
        uint16_t orange;
    } golden[] = {
        {2, 0, 0},                                            // cast over, connect just begun: black
        {12, 0, 0},                                           // scale 0
        {13, 3 << 11 | 6 << 5 | 3, 3 << 11 | 4 << 5},         // scale 25
        {17, 15 << 11 | 31 << 5 | 15, 15 << 11 | 23 << 5},    // scale 128
        {21, 27 << 11 | 56 << 5 | 27, 27 << 11 | 41 << 5},    // scale 230
        {22, 0xFFFF, 31 << 11 | 46 << 5},                     // execute: the full palette
        {31, 0xFFFF, 31 << 11 | 46 << 5},
        {32, 0xFFFF, 31 << 11 | 46 << 5},                     // after begins: scale 256
        {36, 15 << 11 | 31 << 5 | 15, 15 << 11 | 23 << 5},    // scale 128
        {39, 3 << 11 | 7 << 5 | 3, 3 << 11 | 5 << 5},         // scale 32
    };
    for (const Case& c : golden) {
        SCOPED_TRACE(c.frame);
        aura.FadePalette(c.frame);
        EXPECT_EQ(aura.workingPalette[0], 0);
        EXPECT_EQ(aura.workingPalette[255], c.white);
        EXPECT_EQ(aura.workingPalette[128], c.orange);
    }
}

TEST_F(StrengthAuraTest, WithoutAConnectPhaseTheAuraShowsOnlyInTheAfterPhase)
{
    m_instance.connect = 0;
    CStrengthSpell aura(false);
    aura.instance = &m_instance;
    for (int32_t f = 2; f < 12; ++f) {
        aura.FadePalette(f);
        EXPECT_EQ(aura.workingPalette[255], 0) << f;
    }
    aura.FadePalette(16);
    EXPECT_EQ(aura.workingPalette[255], 15 << 11 | 31 << 5 | 15);
}

TEST_F(StrengthAuraTest, TheAuraStaysOnAMirroredSpriteAndTheFireBurnsOnlyUnderItsShape)
{
    // A 4 x 2 picture whose left column is transparent.
    const std::vector<uint16_t> pixels = {0, 1, 1, 1, 0, 1, 1, 1};
    TSprite* sprite = CreateSprite16(pixels.data(), 4, 2);
    ASSERT_NE(sprite, nullptr);
    CSpellTarget& target = m_instance.targets[0];
    target.picture = sprite;
    CStrengthSpell aura(false);
    aura.instance = &m_instance;
    int32_t dx = 0, dy = 0;
    aura.AuraOffset(dx, dy);
    EXPECT_EQ(dx, 64);
    EXPECT_EQ(dy, 128);
    target.kind |= kTargetKindMirrored;
    aura.AuraOffset(dx, dy);
    EXPECT_EQ(dx, 60) << "64 less the width";

    CFlameBuffer fire(8, 4);
    DrawFireOnSprite(&fire, sprite, 2, 1, 1, 0, 256, 0);
    // Mirrored, the transparent column lands on the right: x 5 stays cold.
    int32_t heated = 0;
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool under = y >= 1 && y <= 2 && x >= 2 && x <= 4;
            if (!under) {
                EXPECT_EQ(fire.Heat()[y * 8 + x], 0) << x << "," << y;
            }
            heated += under && fire.Heat()[y * 8 + x] ? 1 : 0;
        }
    EXPECT_GT(heated, 0);
    FreeSprite(&sprite);
}

TEST(StrengthFireTest, TheAuraShowsEachCellThroughThePalette)
{
    CFlameBuffer fire(3, 2);
    fire.Heat()[1] = 7;
    fire.Heat()[5] = 9;
    const std::vector<uint16_t> blank(6, 0);
    TSprite* aura = MakeRectSprite(blank.data(), 3, 2, 0);
    uint16_t palette[256] = {};
    for (int i = 0; i < 256; ++i)
        palette[i] = uint16_t(1000 + i);
    RenderFire(fire, aura, palette);
    const uint8_t* base = SpritePixelBase(aura);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(SpriteRead16(base + RowPixelField(SpriteRowAt(aura, y)) + 2 * x),
                      1000 + fire.Heat()[y * 3 + x]) << x << "," << y;
    FreeSprite(&aura);
}

} // namespace
