/*
 * Tests the image browser without drawing anything real. One test builds browsers from lists of
 * image counts and reads the message boxes that construction raises; the other swaps the global
 * renderer for one that records sprite positions, then checks the grid and which entries a draw
 * reaches.
 */
#include "shell/ImageBrowser.h"
#include "shell/ShellTestSupport.h"
#include "support/ManagerTestSupport.h"
#include "support/NullRenderer.h"

#include <utility>
#include <vector>

namespace {

class PlacingRenderer final : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t, int32_t, int32_t, int32_t) override
    {
        // Positions are kept in call order, so placed[n] is the nth sprite drawn since the last
        // clear.
        placed.push_back({x, y});
        EXPECT_EQ(depth, -32000);
    }
    std::vector<std::pair<int32_t, int32_t>> placed;
};

TEST_F(ShellTest, ImageBrowserChecksTheScaledListsAgainstTheNormalOnes)
{
    // An empty scaled list raises no warning (5 normal against 0 scaled in the first case), but
    // scaled images without normal ones do (2 against 0 in the last).
    struct Case {
        const char* name;
        std::vector<int32_t> normal;
        std::vector<int32_t> scaled;
        std::vector<std::string> warnings;
    } cases[] = {
        {"matching", {3, 5, 2}, {3, 0, 2}, {}},
        {"list 2 short", {3, 5, 2}, {3, 5, 1}, {"Scaled images don't match normal images in list 2(1 vs 2)"}},
        {"both lists", {1, 0, 0}, {4, 0, 2},
         {"Scaled images don't match normal images in list 0(4 vs 1)",
          "Scaled images don't match normal images in list 2(2 vs 0)"}},
    };
    for (const Case& c : cases) {
        // The boxes outlive a single case, so earlier warnings would otherwise be counted again.
        Boxes().shown.clear();
        auto normal = ImagesWithCounts(c.normal);
        CImageBrowser browser(normal.get(), ImagesWithCounts(c.scaled));
        std::vector<std::string> shown;
        for (const ShownBox& box : Boxes().shown)
            shown.push_back(box.text.substr(0, box.text.find('\n')));
        EXPECT_EQ(shown, c.warnings) << c.name;
        EXPECT_EQ(browser.ListsMatch(), c.warnings.empty()) << c.name;
        // The index follows the scaled list 0, not the normal one: 4 entries in the last case,
        // where normal has 1.
        EXPECT_EQ(browser.Index().size(), size_t(c.scaled[0])) << c.name;
    }
}

TEST_F(ShellTest, ImageBrowserLaysThumbnailsOutInCells)
{
    auto normal = ImagesWithCounts({30});
    CImageBrowser browser(normal.get(), ImagesWithCounts({30}));
    // 800 x 600: six cells across, four down.
    EXPECT_EQ(browser.Columns(), 6);
    EXPECT_EQ(browser.Rows(), 4);
    int32_t x = 0;
    int32_t y = 0;
    // Entry 7 is column 7 % 6 = 1, row 7 / 6 = 1, in cells of 128 pixels.
    browser.CellPosition(7, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(128, 128));

    PlacingRenderer renderer;
    VorskedRenderer* kept = g_VorskedRenderer;
    g_VorskedRenderer = &renderer;
    // A full screen holds 24 of the 30; from entry 20 on, the last ten.
    browser.Draw(0);
    // (128 - 2) / 2 = 63.
    EXPECT_EQ(renderer.placed.size(), 24u);
    // The 2 x 2 thumbnails sit in the middle of their cells.
    EXPECT_EQ(renderer.placed[0], std::make_pair(63, 63));
    EXPECT_EQ(renderer.placed[23], std::make_pair(5 * 128 + 63, 3 * 128 + 63));
    renderer.placed.clear();
    browser.Draw(20);
    EXPECT_EQ(renderer.placed.size(), 10u);
    renderer.placed.clear();
    browser.Draw(30);
    EXPECT_TRUE(renderer.placed.empty());
    // The global must stop pointing at the local renderer before that is destroyed; the EXPECT
    // checks above don't return early, so this line is reached even when one fails.
    g_VorskedRenderer = kept;
}

} // namespace
