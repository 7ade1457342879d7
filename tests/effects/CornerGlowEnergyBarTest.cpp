// The corner glow of the menu-tree buttons and the energy bar of the HUD and
// the bar control: their rules pixel by pixel, the bar's caching and
// bubbles, and both side by side against golden pictures in each layout.
#include "core/RandomTable.h"
#include "effects/EffectCornerGlow.h"
#include "effects/EffectEnergyBar.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageFilter.h"
#include "graphics/Sprite.h"

#include <gtest/gtest.h>

#include <vector>

namespace corner_glow_energy_bar_test {

// Wider than the bar area used below, which ends at column 56, so that the untouched columns at
// the right can be checked too.
constexpr int kBarWidth = 60;
constexpr int kBarHeight = 12;

// Takes raw channel values, green up to 63 in 5-6-5 and up to 31 in 5-5-5. Nothing is masked, so a
// larger value would spill into the next channel.
uint16_t Pixel(int red, int green, int blue, bool is565)
{
    return is565 ? uint16_t(red << 11 | green << 5 | blue) : uint16_t(red << 10 | green << 5 | blue);
}

// Sets both layout flags the two effects go by.
class LayoutScope {
public:
    explicit LayoutScope(bool is565)
    {
        SetEffectPixelFormat(is565 ? 1 : 0);
        SetFilterPixelLayout(is565 ? 1 : 0);
    }
    // Goes back to 5-6-5, not to the layout found before. The tests without a scope rely on that
    // layout.
    ~LayoutScope()
    {
        SetEffectPixelFormat(1);
        SetFilterPixelLayout(1);
    }
    // The destructor resets global flags, so a copy going out of scope would end the layout too
    // early.
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
};

// A sprite's pixels in a width × height grid, 0 where it has none.
std::vector<uint16_t> Grid(const TSprite* sprite)
{
    std::vector<uint16_t> grid(size_t(sprite->width) * size_t(sprite->height), 0);
    const uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int y = 0; y < sprite->height; ++y, row = NextSpriteRow(row)) {
        // A row stores only the pixels of its spans, so this pointer runs on from one span to the
        // next while the span's start gives the column. Columns between spans keep the 0.
        const uint8_t* pixels = RowPixels(base, row);
        for (int span = 0; span < RowSpanCount(row); ++span)
            for (int i = 0; i < RowSpanLength(row, span); ++i, pixels += 2)
                grid[size_t(y * sprite->width + RowSpanStart(row, span) + i)] = uint16_t(SpriteRead16(pixels));
    }
    return grid;
}

// A bar picture: a ramp of colour with a transparent notch at the top left.
TSprite* BarSource(bool is565, int width = kBarWidth, int height = kBarHeight)
{
    // Green uses the full range of its layout. The ramps never reach 0 in a channel, so only the
    // notch counts as transparent.
    const int greenMax = is565 ? 63 : 31;
    std::vector<uint16_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] =
                x < 3 && y < 2 ? 0 : Pixel(31 - x * 20 / width, 8 + y * (greenMax - 8) / height, 4 + x % 20, is565);
    return CreateSprite16(pixels.data(), width, height);
}

// The parameter is the layout: 1 for 5-6-5, 0 for 5-5-5.
class CornerGlowEnergyBarTest : public testing::TestWithParam<int> {};

TEST_P(CornerGlowEnergyBarTest, TheCornerGlowBlendsOnlyNearItsCorners)
{
    const bool is565 = GetParam() != 0;
    LayoutScope layout(is565);
    TSprite* source = BarSource(is565, 48, 40);
    const std::vector<uint16_t> before = Grid(source);
    CEffectCornerGlow glow;
    glow.Init(source, -1, -1, -1, -1, &kMenuButtonGlow);
    int32_t changed = 0;
    // Passing no picture shows that the glow works from the one given to Init; the second call
    // must return the same sprite.
    TSprite* result = glow.Apply(nullptr, &changed);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(glow.Apply(source, &changed), result) << "computed once";
    const std::vector<uint16_t> after = Grid(result);
    const int w = 48, h = 40, greenMax = is565 ? 63 : 31, redShift = is565 ? 11 : 10;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint16_t p = before[size_t(y * w + x)], q = after[size_t(y * w + x)];
            // Distances are counted along both sides together. From the bottom right the last
            // pixel (47, 39) has distance 2, not 0, so the two corners are not exact mirrors.
            const bool nearTopLeft = x + y < 30, nearBottomRight = h + w - x - y < 30;
            if (!p || (!nearTopLeft && !nearBottomRight)) {
                EXPECT_EQ(q, p) << x << "," << y;
                continue;
            }
            // At 48 × 40 this cannot happen: one zone needs x + y below 30, the other above 58. In
            // a smaller picture both blends would apply, and the single rule below would not fit.
            if (nearTopLeft && nearBottomRight)
                continue;
            // One corner: each channel by the rule.
            const float weight = float(30 - (nearTopLeft ? x + y : h + w - x - y)) * 0.75f / 30.0f;
            // At (5, 5) the weight is 20 × 0.75 / 30 = 0.5. Red is 29 there, and 14.5 + 0.5 × 0.7
            // × 31 = 25.35 is cut to 25. Because the result is cut, not rounded, the order of the
            // float operations matters.
            const int red = int(((1 - weight) * float(p >> redShift & 31) * (1.0f / 31.0f) + weight * 0.7f) * 31);
            const int green =
                int(((1 - weight) * float(p >> 5 & greenMax) * g_EffectGreenScale + weight * 0.63f) * float(greenMax));
            const int blue = int(((1 - weight) * float(p & 31) * (1.0f / 31.0f) + weight * 0.25f) * 31);
            EXPECT_EQ(q, Pixel(red, green, blue, is565)) << x << "," << y;
        }
    // Its lifetime of -1 never ends it; without a picture it ends at once.
    EXPECT_EQ(glow.Update(is565), 0);
    CEffectCornerGlow empty;
    empty.Init(nullptr, -1, -1, -1, -1, &kMenuButtonGlow);
    // 1 reports that the effect has ended.
    EXPECT_EQ(empty.Update(is565), 1);
    FreeSprite(&source);
}

TEST_P(CornerGlowEnergyBarTest, TheBarIsDarkenedRightOfTheLevel)
{
    const bool is565 = GetParam() != 0;
    LayoutScope layout(is565);
    TSprite* source = BarSource(is565);
    const std::vector<uint16_t> before = Grid(source);
    // Shifting the whole pixel by two quarters its channels but pushes low bits into the neighbour
    // below. The mask clears them: 31 becomes 7 in a five-bit channel.
    const uint16_t mask = is565 ? 0x39E7 : 0x1CE7;
    const struct {
        int32_t level;
        int edge;
    } cases[] = {{50, 28}, {0, 0}, {100, 56}, {-20, 0}, {250, 56}, {33, 18}};
    // The edge is level × 56 / 100 rounded down, with the level held within 0 to 100: 33 gives 18,
    // -20 gives 0 and 250 gives 56.
    for (const auto& c : cases) {
        int32_t level = c.level;
        // The bar gets the address of the level, so the variable must outlive it. The area runs
        // from column 0, row 2 up to but not including column 56, row 10; the last number is the
        // bubble count.
        const TEnergyBarParameters block{&level, 0, 2, 56, 10, 0};
        CEffectEnergyBar bar;
        bar.Init(source, 0, 0, -1, is565, &block);
        int32_t changed = 0;
        const std::vector<uint16_t> after = Grid(bar.Apply(source, &changed));
        EXPECT_EQ(changed, 1);
        for (int y = 0; y < kBarHeight; ++y)
            for (int x = 0; x < kBarWidth; ++x) {
                const uint16_t p = before[size_t(y * kBarWidth + x)];
                const bool dark = x >= c.edge && x < 56 && y >= 2 && y < 10;
                ASSERT_EQ(after[size_t(y * kBarWidth + x)], dark ? uint16_t((p >> 2) & mask) : p)
                    << "level " << c.level << " at " << x << "," << y;
            }
    }
    FreeSprite(&source);
}

TEST(EnergyBarTest, TheBarIsRecomputedOnlyWhenAskedOrAfterATick)
{
    TSprite* source = BarSource(true);
    int32_t level = 100;
    const TEnergyBarParameters block{&level, 0, 2, 56, 9, 0};
    CEffectEnergyBar bar;
    bar.Init(source, 0, 0, -1, 1, &block);
    int32_t changed = 0;
    TSprite* first = bar.Apply(source, &changed);
    // Copied into a grid, so later results can be compared with it whatever happens to the sprite.
    const std::vector<uint16_t> full = Grid(first);
    // The level changes behind the effect's back, and the next Apply must not notice.
    level = 0;
    changed = 0;
    EXPECT_EQ(Grid(bar.Apply(source, &changed)), full) << "applied and unchanged: the cached picture";
    EXPECT_EQ(changed, 0);
    // The flag works both ways: going in as 1 it says that the picture before this effect changed.
    changed = 1;
    EXPECT_NE(Grid(bar.Apply(source, &changed)), full) << "a changed chain recomputes";
    // The cached picture now shows level 0, so getting the full one back after the tick proves a
    // new computation.
    level = 100;
    EXPECT_EQ(bar.Update(1), 0);
    EXPECT_EQ(bar.Frame(), 1);
    changed = 0;
    EXPECT_EQ(Grid(bar.Apply(source, &changed)), full) << "a tick clears the applied flag";
    EXPECT_EQ(bar.Release(), 1);
    // After Release there is no picture to hand out, even with a source passed in.
    EXPECT_EQ(bar.Apply(source, &changed), nullptr);
    FreeSprite(&source);
}

TEST(EnergyBarTest, BubblesRiseAndStartAgainBelow)
{
    // Bubbles are drawn from the shared random table; a fixed seed makes the run repeatable.
    SeedRand(7);
    TSprite* source = BarSource(true);
    int32_t level = 60;
    const TEnergyBarParameters block{&level, 0, 2, 56, 10, 5};
    CEffectEnergyBar bar;
    bar.Init(source, 0, 0, -1, 1, &block);
    ASSERT_EQ(bar.Bubbles().size(), 5u);
    for (size_t n = 0; n < bar.Bubbles().size(); ++n) {
        const TSpriteBubble& bubble = bar.Bubbles()[n];
        EXPECT_GE(bubble.x, 0);
        EXPECT_LE(bubble.x, 56);
        EXPECT_GE(bubble.y, 2);
        EXPECT_LE(bubble.y, 10);
        EXPECT_GE(bubble.size, 5);
        EXPECT_LE(bubble.size, 11);
        // Rows count downward, so a negative speed rises.
        EXPECT_TRUE(bar.BubbleSpeeds()[n] == -1 || bar.BubbleSpeeds()[n] == -2);
        EXPECT_GE(bubble.red, 15);
        EXPECT_LE(bubble.red, 30);
    }
    const std::vector<TSpriteBubble> start = bar.Bubbles();
    const std::vector<int32_t> speeds = bar.BubbleSpeeds();
    bar.Update(1);
    for (size_t n = 0; n < start.size(); ++n)
        if (start[n].y + speeds[n] + start[n].size >= 2) {
            EXPECT_EQ(bar.Bubbles()[n].y, start[n].y + speeds[n]);
        }
    // Each passes the top within a few ticks and starts below the bar.
    for (int tick = 0; tick < 30; ++tick)
        bar.Update(1);
    // A restart lies at most one largest bubble, 11, below the bar's bottom at 10.
    for (const TSpriteBubble& bubble : bar.Bubbles())
        EXPECT_LE(bubble.y, 10 + 11);
    int32_t changed = 1;
    EXPECT_NE(bar.Apply(source, &changed), nullptr);
    FreeSprite(&source);
}

// Panel 0 the bar, 1 its corner glow, 2 and 3 the energy bar at 40 % without
// and with bubbles.
TEST_P(CornerGlowEnergyBarTest, TheEffectsMatchTheirGoldenPictures)
{
    const bool is565 = GetParam() != 0;
    LayoutScope layout(is565);
    constexpr int kPanels = 4;
    TSprite* source = BarSource(is565);
    std::vector<uint16_t> picture(size_t(kBarWidth * kPanels * kBarHeight), 0);
    auto put = [&](const TSprite* sprite, int panel) {
        const std::vector<uint16_t> grid = Grid(sprite);
        for (int y = 0; y < kBarHeight; ++y)
            for (int x = 0; x < kBarWidth; ++x) {
                const uint16_t p = grid[size_t(y * kBarWidth + x)];
                // 5-5-5 green widened by one bit, so no value is lost.
                const uint16_t wide = is565 ? p : uint16_t((p >> 10 & 31) << 11 | (p >> 5 & 31) << 6 | (p & 31));
                picture[size_t(y * kBarWidth * kPanels + panel * kBarWidth + x)] = wide;
            }
    };
    put(source, 0);
    // The same colour and strength as in the corner test, but with 12 for the last number to suit
    // a picture only 12 rows high.
    const TCornerGlowParameters corners{0.7f, 0.63f, 0.25f, 0.75f, kCornerTopLeft | kCornerBottomRight, 12};
    CEffectCornerGlow glow;
    glow.Init(source, -1, -1, -1, -1, &corners);
    int32_t changed = 0;
    put(glow.Apply(source, &changed), 1);
    int32_t level = 40;
    for (int bubbles : {0, 3}) {
        // Seeded again for each bar, so the bubbles of panel 3 do not depend on numbers drawn
        // earlier.
        SeedRand(11);
        const TEnergyBarParameters block{&level, 0, 2, 56, 10, bubbles};
        CEffectEnergyBar bar;
        bar.Init(source, 0, 0, -1, is565, &block);
        // At level 40 the dark part starts at column 40 × 56 / 100 = 22.
        changed = 1;
        put(bar.Apply(source, &changed), bubbles ? 3 : 2);
    }
    FreeSprite(&source);
    // A golden picture per layout, because 5-5-5 computes green in coarser steps and its result
    // differs even after widening.
    EXPECT_TRUE(MatchesGolden(is565 ? "corner_glow_energy_bar_565.png" : "corner_glow_energy_bar_555.png", picture,
                              kBarWidth * kPanels, kBarHeight));
}

INSTANTIATE_TEST_SUITE_P(Layouts, CornerGlowEnergyBarTest, testing::Values(1, 0));

} // namespace corner_glow_energy_bar_test
