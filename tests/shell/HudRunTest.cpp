// The HUD on the sample game as a player sees it: the bar at the bottom
// with its buttons and the hero's gauges from the first frames; a click on
// its skills button opens the research plate over the world, Escape closes
// it; a right click on the bar makes it a strip at the screen's bottom edge,
// another brings it back; a click on the spells button (which names itself
// in a tooltip under the pointer) shows the skill bar's pages with the
// armed-skill button, a second hides them. Every shown
// frame is compared with the hashes kept in golden/.
#include "WorldPlayback.h"

#include "support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kHudGoldenFile = "hud_frames.txt";
constexpr int kHudEscape = 27;
// The bar's left edge and top on the 800 × 600 screen; the skills button
// (the tenth) and a point of the bar's own panel.
constexpr int kHudLeft = (800 - 660) / 2;
constexpr int kHudTop = 600 - 101;
constexpr int kHudSkillsX = kHudLeft + 18 + 52 * 9 + 16;
constexpr int kHudButtonY = kHudTop + 56 + 16;
constexpr int kHudPanelX = kHudLeft + 6;
constexpr int kHudPanelY = kHudTop + 50;
constexpr int kHudResearchClick = 12;
constexpr int kHudEscapeFrame = 22;
constexpr int kHudMinimise = 28;
constexpr int kHudRestore = 34;
constexpr int kHudSpellsShow = 40;
constexpr int kHudSpellsHide = 46;
constexpr int kHudFrames = 52;
// The spells button (the fifth place of the slot form) and the skill bar's
// armed-skill button at the screen's right edge.
constexpr int kHudSpellsX = kHudLeft + 18 + 52 * 4;
constexpr int kHudSpellsY = kHudTop + 56;
constexpr int kHudArmedX = 800 - 49;
constexpr int kHudArmedY = 600 - 128;

TMouseState HudMouse(int frame)
{
    if (frame == kHudResearchClick)
        return playback::ClickAt(kHudSkillsX, kHudButtonY);
    if (frame == kHudSpellsShow || frame == kHudSpellsHide)
        return playback::ClickAt(kHudSpellsX + 16, kHudSpellsY + 16);
    TMouseState mouse = playback::RestingAt(kHudPanelX + 200, kHudPanelY);
    if (frame == kHudRestore)
        mouse = playback::RestingAt(400, 597);
    mouse.rightClick = frame == kHudMinimise || frame == kHudRestore ? 1 : 0;
    return mouse;
}

uint32_t PixelAt(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const size_t at = (size_t(y) * picture.width + x) * 3;
    return uint32_t(picture.rgb[at]) << 16 | uint32_t(picture.rgb[at + 1]) << 8 | picture.rgb[at + 2];
}

// The research plate's backdrop colour (30, 40, 36) at its centre.
bool ShowsResearch(const RgbPicture& picture)
{
    const uint32_t c = PixelAt(picture, 400 - 290 + 100, 300 - 170 + 100);
    return (c >> 16) < 40 && ((c >> 8) & 0xFF) >= 36 && ((c >> 8) & 0xFF) < 48;
}

// The bar's panel (40, 34, 28) beside its first button.
bool ShowsBar(const RgbPicture& picture)
{
    const uint32_t c = PixelAt(picture, kHudPanelX, kHudPanelY);
    return (c >> 16) >= 36 && (c >> 16) < 48 && (c & 0xFF) < 36;
}

// The armed-skill look, a green square (40, 165, 40) in a light frame,
// with its top-left corner at (x, y).
bool ShowsArmedLook(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const uint32_t inside = PixelAt(picture, x + 10, y + 10);
    const uint32_t frame = PixelAt(picture, x, y + 10);
    return (inside >> 16) < 48 && ((inside >> 8) & 0xFF) >= 160 && ((inside >> 8) & 0xFF) < 172 &&
           (inside & 0xFF) < 48 && (frame >> 16) >= 224 && (frame & 0xFF) >= 224;
}

// The tooltip's box (76, 127, 229 as the screen's 5-6-5 pixels hold it)
// just right of a pointer at (x, y).
bool ShowsTooltipAt(const RgbPicture& picture, uint32_t x, uint32_t y)
{
    const uint32_t c = PixelAt(picture, x + 22, y + 2);
    return (c >> 16) >= 70 && (c >> 16) < 80 && ((c >> 8) & 0xFF) >= 120 && ((c >> 8) & 0xFF) < 132 &&
           (c & 0xFF) >= 224;
}

// ---- The potions and weapons buttons of a hero who carries neither

constexpr const char* kHudEmptyGoldenFile = "hud_empty_pages_frames.txt";
constexpr int kHudPotionsX = kHudLeft + 18 + 52 * 5 + 16;
constexpr int kHudWeaponsX = kHudLeft + 18 + 52 * 3 + 16;
constexpr int kHudPotionsClick = 10;
constexpr int kHudWeaponsClick = 60;
constexpr int kHudEmptyFrames = 70;

TMouseState HudEmptyPagesMouse(int frame)
{
    if (frame == kHudPotionsClick)
        return playback::ClickAt(kHudPotionsX, kHudButtonY);
    if (frame == kHudWeaponsClick)
        return playback::ClickAt(kHudWeaponsX, kHudButtonY);
    return playback::RestingAt(frame < kHudWeaponsClick ? kHudPotionsX : kHudWeaponsX, kHudButtonY);
}

// Pixels of the hero's words (yellow: red and green high, blue low) over
// the world above the bar.
int SaidPixels(const RgbPicture& picture)
{
    int said = 0;
    for (uint32_t y = 40; y < 480; ++y)
        for (uint32_t x = 100; x < 700; ++x) {
            const uint32_t c = PixelAt(picture, x, y);
            said += (c >> 16) >= 224 && ((c >> 8) & 0xFF) >= 224 && (c & 0xFF) < 64;
        }
    return said;
}

} // namespace

// The sample hero carries no potions and no weapons: each button opens its
// page of the quick bar, which holds nothing, and the hero says why in
// words that rise over its head and fade.
TEST_F(ShellTest, ThePotionsAndWeaponsButtonsOfAHeroWhoCarriesNoneSayWhy)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    playback::WritePlayback("empty.rec", kHudEmptyFrames, HudEmptyPagesMouse, {});
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "empty.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    std::vector<int> said;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (picture.width == 800u)
            said.push_back(SaidPixels(picture));
    }
    ASSERT_GE(said.size(), size_t(kHudEmptyFrames));
    const size_t start = said.size() - size_t(kHudEmptyFrames);
    EXPECT_EQ(said[start + kHudPotionsClick - 1], 0) << "nothing said before the click";
    EXPECT_GT(said[start + kHudPotionsClick + 3], 50) << "the potions button says nothing";
    EXPECT_EQ(said[start + kHudWeaponsClick - 1], 0) << "the words have faded";
    EXPECT_GT(said[start + kHudWeaponsClick + 3], 50) << "the weapons button says nothing";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kHudEmptyGoldenFile);
}

TEST_F(ShellTest, TheHudShowsOnTheSampleGameOpensResearchAndFoldsToAStrip)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    std::vector<playback::TPlaybackKey> keys = {{kHudEscapeFrame, kHudEscape, 0}};
    playback::WritePlayback("hud.rec", kHudFrames, HudMouse, keys);
    const ProgramResult result = playback::RunPlayback(m_dir.Path(), "hud.rec");
    ASSERT_TRUE(result.exited) << "the program did not end by itself";
    EXPECT_EQ(result.exitCode, 0);

    const std::vector<std::filesystem::path> files = SortedFrameFiles("frames");
    ASSERT_GE(files.size(), size_t(kHudFrames));
    std::vector<bool> bar;
    std::vector<bool> research;
    std::vector<bool> armed;
    std::vector<bool> tooltip;
    for (const std::filesystem::path& file : files) {
        const RgbPicture picture = ReadPng(file.string());
        if (picture.width != 800u)
            continue;
        bar.push_back(ShowsBar(picture));
        research.push_back(ShowsResearch(picture));
        armed.push_back(ShowsArmedLook(picture, kHudArmedX, kHudArmedY));
        tooltip.push_back(ShowsTooltipAt(picture, kHudSpellsX + 16, kHudSpellsY + 16));
    }
    // Frames are counted from the end: the playback's last frames are its last.
    ASSERT_GE(bar.size(), size_t(kHudFrames));
    const size_t end = bar.size();
    const size_t start = end - size_t(kHudFrames);
    EXPECT_TRUE(bar[start + 4]) << "the bar shows from the start";
    EXPECT_FALSE(research[start + 4]);
    EXPECT_TRUE(research[start + kHudResearchClick + 3]) << "the skills button opens the research plate";
    EXPECT_FALSE(research[start + kHudEscapeFrame + 3]) << "Escape closes it";
    EXPECT_FALSE(bar[start + kHudMinimise + 3]) << "a right click folds the bar";
    EXPECT_TRUE(bar[start + kHudSpellsShow - 2]) << "another brings it back";
    EXPECT_FALSE(armed[start + kHudSpellsShow - 1]) << "the skill bar's pages start hidden";
    EXPECT_TRUE(armed[start + kHudSpellsShow + 3]) << "the spells button shows them";
    EXPECT_FALSE(armed[start + kHudSpellsHide + 3]) << "a second click hides them again";
    // The spells button names itself where the pointer clicked it.
    EXPECT_FALSE(tooltip[start + kHudSpellsShow - 1]);
    const auto clicked = tooltip.begin() + long(start + kHudSpellsShow);
    EXPECT_NE(std::find(clicked, clicked + 3, true), clicked + 3) << "no tooltip at the spells button";

    playback::ExpectGoldenFrames(HashFrameFiles(files), kHudGoldenFile);
}
