// The minimap: its picture from the 2048 tiles (grey without them), the
// corner that follows the view and stops at the bitmap's edges, the eight
// refreshes after a move, the hidden lower half, and the HUD's toggle that
// remembers where the plate stood.
#include "menus/Minimap.h"

#include "agents/Agent.h"
#include "agents/AgentRecord.h"
#include "agents/AlignmentManager.h"
#include "agents/Visualizer.h"
#include "core/Hook.h"
#include "core/Persist.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "menus/AutomapView.h"
#include "plates/PlateManager.h"
#include "rules/Statistics.h"
#include "tools/datawriters/SampleAutomap.h"
#include "world/RegionSet.h"

#include "support/NullRenderer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The position the automap hook reports. DrawAt sets it before each draw, since the view asks the
// hook where it is and takes no position from its caller.
int32_t g_minimapViewX = 0;
int32_t g_minimapViewY = 0;

class MinimapTest : public testing::Test {
protected:
    MinimapTest()
    {
        std::filesystem::create_directories("dat");
        g_AutomapHooks.viewPosition = [](int32_t* x, int32_t* y) {
            *x = g_minimapViewX;
            *y = g_minimapViewY;
        };
        // These two members have no initialisers, so they must be filled here before the globals
        // are replaced; the destructor puts the old values back.
        m_savedRenderer = g_VorskedRenderer;
        m_saved565 = g_VorskedDisplay565;
        g_VorskedRenderer = &m_renderer;
        g_VorskedDisplay565 = 1;
    }
    ~MinimapTest() override
    {
        g_VorskedRenderer = m_savedRenderer;
        g_VorskedDisplay565 = m_saved565;
    }

    void DrawAt(CMinimapView& view, int32_t x, int32_t y)
    {
        g_minimapViewX = x;
        g_minimapViewY = y;
        int depth = 0;
        view.Draw(&m_renderer, 10, 10, &depth);
    }

    CHookSnapshot m_hooks;
    TempDir m_dir;
    NullRenderer m_renderer;
    VorskedRenderer* m_savedRenderer;
    int32_t m_saved565;
};

} // namespace

TEST_F(MinimapTest, WithoutTilesThePictureIsGrey)
{
    CMinimapView view;
    // Asks for 300 by 250 to show that the view limits itself to 192 by 192. No tiles were
    // written, so the background stays closed and every pixel is grey.
    view.SetSize(300, 250);
    EXPECT_EQ(view.Width(), 192);
    EXPECT_EQ(view.Height(), 192);
    EXPECT_FALSE(view.Background().IsOpen());
    DrawAt(view, 5000, 5000);
    ASSERT_EQ(view.Picture().size(), size_t(192 * 192));
    for (uint16_t pixel : view.Picture())
        ASSERT_EQ(pixel, kMinimapGrey);
}

// One pixel covers 16 world units and the view sits in the middle of 192 pixels, so the corner is
// position / 16 - 96, held inside the 2048 by 4096 bitmap. For x, 100 gives -90 and becomes 0,
// 3000 gives 91, and 32700 gives 1947 and becomes 1856.
TEST_F(MinimapTest, TheCornerFollowsTheViewAndStopsAtTheBitmapsEdges)
{
    ASSERT_TRUE(WriteSampleAutomap(""));
    CMinimapView view;
    view.SetSize(192, 192);
    ASSERT_TRUE(view.Background().IsOpen());
    DrawAt(view, 100, 100);
    EXPECT_EQ(view.Left(), 0);
    EXPECT_EQ(view.Top(), 0);
    // Pixel (20, 30) shows world (20 * 16, 30 * 16).
    const uint16_t shown = view.Picture()[size_t(30) * 192 + 20];
    // A drawn pixel is the tile's colour with the bits of 0x0821 set as well, so the plain sample
    // colour would not match.
    EXPECT_EQ(shown, uint16_t(SampleAutomapColour(20 * 16, 30 * 16) | 0x0821));
    DrawAt(view, 3000, 4000);
    EXPECT_EQ(view.Left(), 3000 / 16 - 96);
    EXPECT_EQ(view.Top(), 4000 / 16 - 96);
    DrawAt(view, 32700, 65000);
    EXPECT_EQ(view.Left(), 2048 - 192);
    EXPECT_EQ(view.Top(), 4096 - 192);
    // Beyond the sample's tiles the picture is unknown ground.
    EXPECT_EQ(view.Picture()[0], kMinimapUnknown);
}

TEST_F(MinimapTest, ThePictureIsRebuiltEightMoreTimesAfterTheLastMove)
{
    ASSERT_TRUE(WriteSampleAutomap(""));
    CMinimapView view;
    view.SetSize(192, 192);
    DrawAt(view, 3000, 3000);
    EXPECT_EQ(view.RefreshCount(), 1);
    DrawAt(view, 3200, 3000);
    EXPECT_EQ(view.RefreshCount(), 2);
    // Twelve draws in place are more than the countdown allows: the first kMinimapRefreshes
    // rebuild the picture, the rest leave the count alone.
    for (int n = 0; n < 12; ++n)
        DrawAt(view, 3200, 3000);
    EXPECT_EQ(view.RefreshCount(), 2 + kMinimapRefreshes);
    EXPECT_EQ(view.Countdown(), 0);
}

// Tile row 30 starts at pixel 30 * 64 = 1920, and the lower half of the bitmap at 2048. The 40
// rows reach down to 2560, so tiles exist below 2048 in both cases; at a top of 1900 they stay
// unknown only because the view starts too high.
TEST_F(MinimapTest, TheLowerHalfShowsOnlyWhenTheViewStartsAtTileRowThirty)
{
    // One column of 40 tile rows at the 2048 level.
    std::vector<uint16_t> pixels(size_t(64) * 64 * 40, 0x1234);
    ASSERT_TRUE(WriteAutomapTiles("", 0, 2048, pixels.data(), 64, 64 * 40));
    CMinimapView view;
    view.SetSize(192, 192);
    struct TCase {
        int32_t top;
        bool lowerShown;
    };
    for (const TCase& c : {TCase{1900, false}, TCase{1920, true}}) {
        SCOPED_TRACE(c.top);
        // Turns the corner formula round: for a top of 1900, (1900 + 96) * 16 = 31936, and 31936 /
        // 16 - 96 is 1900 again. The x of 96 * 16 puts the left edge at 0, over the only column of
        // tiles.
        DrawAt(view, 96 * 16, (c.top + 96) * 16);
        ASSERT_EQ(view.Top(), c.top);
        const uint16_t upper = view.Picture()[size_t(10) * 192 + 10];
        // Samples four rows below the halfway line: picture row 152 for a top of 1900 and 132 for
        // 1920, both bitmap row 2052.
        const uint16_t lower = view.Picture()[size_t(2048 - c.top + 4) * 192 + 10];
        EXPECT_EQ(upper, uint16_t(0x1234 | 0x0821));
        EXPECT_EQ(lower, c.lowerShown ? uint16_t(0x1234 | 0x0821) : kMinimapUnknown);
    }
}

TEST_F(MinimapTest, TheHudButtonTogglesThePlateWhichRemembersItsPlace)
{
    ASSERT_TRUE(WriteSampleAutomap(""));
    std::filesystem::create_directories("bmg");
    WriteTextFile("bmg/automap.bmg", SampleAutomapLayout());
    CBMGui gui(0);
    g_BMGui = &gui;
    g_PlateManager = new CPlateManager;
    ToggleMinimapPlate();
    CMinimapPlate* plate = FindMinimapPlate();
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->Control(), nullptr) << "the form shows the control";
    // The plate is 200 wide: 199 is the last column that hits.
    EXPECT_EQ(plate->HitTest(199, 0), 1);
    EXPECT_EQ(plate->HitTest(200, 0), 0);
    g_PlateManager->SetPlatePosition(1, plate, 100, 120);
    // The second toggle only marks the plate as closing and Update removes it, so the old pointer
    // must be looked up again after the third toggle makes a new plate.
    ToggleMinimapPlate();
    EXPECT_TRUE(plate->IsClosing());
    g_PlateManager->Update(1);
    EXPECT_EQ(FindMinimapPlate(), nullptr);
    ToggleMinimapPlate();
    plate = FindMinimapPlate();
    ASSERT_NE(plate, nullptr);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(plate, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
    // A map change re-opens the picture.
    int depth = 0;
    // Drawing first gives the view a real corner, so the -1 below can only come from
    // RefreshMinimap.
    plate->Control()->View().Draw(&m_renderer, 0, 0, &depth);
    RefreshMinimap(3);
    EXPECT_EQ(plate->Control()->View().Left(), -1);
    delete g_PlateManager;
    g_PlateManager = nullptr;
    g_BMGui = nullptr;
    DeletePersist();
}

namespace {

// A promoted agent with a visual at (x, y) on map 0.
std::unique_ptr<CNpc> MinimapFigure(int32_t x, int32_t y, int32_t alignment)
{
    auto npc = std::make_unique<CNpc>();
    npc->X = x;
    npc->Y = y;
    npc->CurrentMap = 0;
    npc->m_alignment = alignment;
    npc->m_visualizer = std::make_unique<CVisualizer>();
    return npc;
}

} // namespace

// MinimapMarkerOf gives 0 for the first member itself, 1 for an enemy, 2 for a friend and -1 for
// no marker. Each row spoils one condition at a time, so a wrong result points to the rule that
// failed.
TEST(MinimapMarkerTest, MarkersBySightRegionAndHostilityOfThePartysFirstMember)
{
    TempDir dir;
    WriteTextFile("alignment.dat", "new alignment Good\nnew entity People\n"
                                   "new alignment Evil\ndefault 10\nnew entity Monsters\n");
    CAlignmentManager alignments;
    alignments.ReadFile("alignment.dat");
    // The matrix is built from the alignments just read, so it has to come after ReadFile.
    alignments.BuildHostilityMatrix();
    CAlignmentManager* const savedAlignments = g_AlignmentManager;
    g_AlignmentManager = &alignments;
    const int32_t people = alignments.FindAlignment("People")->Id;
    const int32_t monsters = alignments.FindAlignment("Monsters")->Id;
    // Story region 0 from (0, 0) to (1000, 1000).
    CRegionSet regions(kRegionStory);
    regions.BeginRegion();
    for (auto [x, y] : {std::pair{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}})
        regions.AddPoint(x, y);
    regions.FinishRegion();
    CRegionSet* const savedRegions = g_RegionSets[kRegionStory];
    g_RegionSets[kRegionStory] = &regions;

    // Sight 5: within 160 of the member.
    std::unique_ptr<CNpc> first = MinimapFigure(900, 500, people);
    first->m_statistics = std::make_unique<CCharacterStatistics>();
    // Sight counts 32 units a point: 5 * 32 = 160. From x = 900, an agent at 1000 is 100 away and
    // seen, and one at 1100 is 200 away and not. The one at 1050 is in sight at 150 but beyond the
    // region's edge at 1000.
    first->m_statistics->Sight = 5;
    struct TMarkerCase {
        const char* what;
        int32_t x, y;
        bool hostile;
        uint32_t stateFlags, extraFlags;
        bool visual;
        bool inRegion;
        int32_t marker;
        // Defaults to the region's own map, so only the last row has to name it.
        int32_t mapOffset = 0;
    };
    const TMarkerCase cases[] = {
        {"a friend in sight", 1000, 500, false, 0, 0, true, false, 2},
        {"an enemy in sight", 1000, 500, true, 0, 0, true, false, 1},
        {"an enemy out of sight", 1100, 500, true, 0, 0, true, false, -1},
        {"an invisible enemy", 950, 500, true, 0, XF_Invisible, true, false, -1},
        {"a dead enemy", 950, 500, true, SF_Dead, 0, true, false, -1},
        {"remains", 950, 500, true, SF_Remains, 0, true, false, -1},
        {"a held enemy", 950, 500, true, 0, XF_Frozen, true, false, 1},
        {"an enemy without a visual", 950, 500, true, 0, 0, false, false, -1},
        {"an enemy outside the member's region", 1050, 500, true, 0, 0, true, true, -1},
        {"an enemy inside the member's region", 950, 500, true, 0, 0, true, true, 1},
        {"an enemy at that point of another map", 950, 500, true, 0, 0, true, true, -1, 1},
    };
    for (const TMarkerCase& c : cases) {
        // The list belongs to the first member and is shared by all rows, so it is rebuilt each
        // time. An empty list sets no region limit; the entry 0 is the index of the story region
        // above.
        first->m_regions.clear();
        if (c.inRegion)
            first->m_regions.push_back(0);
        std::unique_ptr<CNpc> agent = MinimapFigure(c.x, c.y, c.hostile ? monsters : people);
        agent->StateFlags = c.stateFlags;
        agent->ExtraFlags = c.extraFlags;
        // Taken from the region's map, so the last row differs from the row before it by the map
        // alone.
        agent->CurrentMap = regions.At(0).map + c.mapOffset;
        if (!c.visual)
            agent->m_visualizer.reset();
        EXPECT_EQ(MinimapMarkerOf(*agent, *first), c.marker) << c.what;
    }
    first->m_regions.clear();
    EXPECT_EQ(MinimapMarkerOf(*first, *first), 0) << "the first member";
    // Another member of the party is measured like anyone else.
    std::unique_ptr<CNpc> member = MinimapFigure(1200, 500, people);
    // 1200 is 300 away from the first member, beyond the 160 of its sight, and the party flag
    // makes no exception.
    member->StateFlags = SF_PartyMember;
    EXPECT_EQ(MinimapMarkerOf(*member, *first), -1);

    // The globals point to locals of this test, so they are restored before those are destroyed.
    g_RegionSets[kRegionStory] = savedRegions;
    g_AlignmentManager = savedAlignments;
}
