/*
 * Drives the plateau editor with mouse, key and command records and checks what it holds and what
 * it places. The first two tests need no world: they check the corner bits of hand-made runs and
 * the colour rule for outline edges. The others draw the same parallelogram or step the cell
 * height, and follow the path from outline to raised outline, to runs with wall pieces, and to
 * placed objects and cell heights. A wall type has to be chosen before there are any runs.
 */
#include "EditorMessages.h"
#include "WallTestSupport.h"

#include "editor/EditorMapView.h"
#include "editor/HeightEditor.h"
#include "editor/LookupWindows.h"
#include "editor/MapViewLayers.h"
#include "editor/PlateauEditor.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/CellManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Wall type "cliffs": pieces 64 along x (box 63 long, 8 deep, 60 high) and
// 128 along the depth (8 wide), each for the outside and the inside, and a
// post for the corner where the top run and the right diagonal end.
const char kPlateauRules[] = "startsection metaobjects\n"
                             "group cliffs\n"
                             "startdef metaobject WALL cliff_x\n"
                             "walltype NORMAL outside\n"
                             "size 64 8\n"
                             "object 0 0 0 0\n"
                             "enddef metaobject\n"
                             "startdef metaobject WALL cliff_depth\n"
                             "walltype NORMAL outside\n"
                             "size 8 128\n"
                             "object 1 0 0 0\n"
                             "enddef metaobject\n"
                             "startdef metaobject WALL cliff_x_inside\n"
                             "walltype NORMAL inside\n"
                             "size 64 8\n"
                             "object 6 0 0 0\n"
                             "enddef metaobject\n"
                             "startdef metaobject WALL cliff_depth_inside\n"
                             "walltype NORMAL inside\n"
                             "size 8 128\n"
                             "object 1 0 0 0\n"
                             "enddef metaobject\n"
                             "startdef metaobject WALL cliff_post\n"
                             "walltype EDGE outside\n"
                             "size 8 16\n"
                             "object 2 0 0 0\n"
                             "enddef metaobject\n"
                             "endsection metaobjects\n"
                             "startsection edgerules\n"
                             "startdef edgerules CLIFFS\n"
                             "case 8c\n"
                             "edge left outside cliff_post\n"
                             "edge down outside cliff_post\n"
                             "endsection edgerules\n";

// A parallelogram on the grid: bottom A-B, right diagonal B-C rising to the
// right, top C-D, left diagonal D-A.
constexpr TPolygonVertex kA{1280, 2560}, kB{1536, 2560}, kC{1792, 2304}, kD{1536, 2304};

// The world with the cliffs rules loaded, a map view and the editor on it. Tests give points in
// world units; Mouse turns them into window positions.
class PlateauEditorTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        LoadRules(kPlateauRules);
        m_view = std::make_unique<CEditorMapView>(nullptr);
        // With this origin corner A (1280, 2560) is at window position (256, 512).
        m_view->SetOrigin(1024, 2048);
        m_editor = std::make_unique<CPlateauEditor>(m_view.get());
    }
    void TearDown() override
    {
        // The editor was given a bare pointer to the view, so it has to go first.
        m_editor.reset();
        m_view.reset();
        WallWorldTest::TearDown();
    }

    // Takes world units and subtracts the view's origin. leftDown is set only together with a
    // press, so the moves in the middle of a drag arrive without it: the editor has to carry the
    // drag from the press to the release by itself.
    void Mouse(int32_t wx, int32_t wy, bool pressed = false, bool released = false)
    {
        EditorMouseRecord mouse;
        mouse.x = wx - m_view->GetOriginX();
        mouse.y = wy - m_view->GetOriginY();
        mouse.leftPressed = pressed;
        mouse.leftReleased = released;
        mouse.leftDown = pressed;
        m_editor->OnMouse(mouse);
    }
    // Clicks near the corners: they snap to the grid.
    void DrawParallelogram()
    {
        // The command comes first because entering this mode empties the outline.
        m_editor->OnCommand(kPlateauCommandBase + kPlateauCreatePolygon);
        // Each click is 20 right of and 25 above its corner: (1300, 2535) has to become A (1280,
        // 2560). Four clicks are enough; the edge from D back to A is implied.
        for (const TPolygonVertex& v : {kA, kB, kC, kD})
            Mouse(v.x + 20, v.y - 25, true);
    }
    // Sends a key press and expects the editor to take it, so it suits only keys the editor
    // handles.
    void Key(int32_t key, bool ctrl)
    {
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.ctrl = ctrl ? 1 : 0;
        record.down = 1;
        EXPECT_TRUE(m_editor->OnKey(record));
    }
    int32_t Cliffs() const { return g_EdgeRules.FindWallType("cliffs"); }
    // Copies the corners into pairs that gtest can compare and print. The result is a snapshot and
    // doesn't follow later edits.
    std::vector<std::pair<int32_t, int32_t>> Vertices(const CEditorPolygon& polygon) const
    {
        std::vector<std::pair<int32_t, int32_t>> points;
        for (int32_t i = 0; i < polygon.GetCount(); ++i)
            points.push_back({polygon.GetVertex(i)->x, polygon.GetVertex(i)->y});
        return points;
    }

    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CPlateauEditor> m_editor;
};

TEST(PlateauListTest, CornerBitsSayWhichRunsMeetAtAPoint)
{
    CPlateauList list;
    // A horizontal run ending at (640, 640) and a diagonal run starting
    // there, both with the inside on their probe side; an outside diagonal
    // ending at (0, 640); nothing at (64, 64).
    list.AddEdge(384, 640, 256, true, true);
    // A diagonal's length counts the way right and the way up together: 256 is 128 right and 128
    // up, so this run ends at (768, 512).
    list.AddEdge(640, 640, 256, false, true);
    // Ends at (-128 + 128, 768 - 128) = (0, 640).
    list.AddEdge(-128, 768, 256, false, false);
    struct Case {
        int32_t x, y;
        uint8_t bits;
    };
    // A diagonal's start gives 1, a horizontal start 2, a diagonal's end 4 and a horizontal end 8.
    // A run with the inside flag adds the same bit times 16. At (640, 640) a horizontal run ends
    // (8 and 128) and a diagonal starts (1 and 16).
    const Case cases[] = {
        {640, 640, 8 | 128 | 1 | 16},
        {384, 640, 2 | 32},
        {768, 512, 4 | 64},
        {0, 640, 4},
        {-128, 768, 1},
        {64, 64, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.CornerBits(c.x, c.y), c.bits) << c.x << "," << c.y;
    EXPECT_EQ(list.CornerBits(640, 640), 153);
}

TEST(PlateauListTest, OnlyHorizontalAndRisingDiagonalEdgesOnTheGridAreGreen)
{
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        int32_t colour;
    };
    // Each white case breaks one rule. The last one still rises at exactly 45 degrees, since 64 +
    // 256 and 190 + 130 are both 320, so only its end off the grid makes it white.
    const Case cases[] = {
        {"horizontal on the grid", 64, 128, 256, 128, kPlateauOnGridColour},
        {"rising to the right", 64, 256, 192, 128, kPlateauOnGridColour},
        {"the same diagonal walked back", 192, 128, 64, 256, kPlateauOnGridColour},
        {"falling to the right", 64, 128, 192, 256, kMapViewWhite},
        {"vertical", 64, 128, 64, 256, kMapViewWhite},
        {"steeper than 45 degrees", 64, 256, 128, 64, kMapViewWhite},
        {"horizontal off the grid", 64, 130, 256, 130, kMapViewWhite},
        {"rising, one end off the grid", 64, 256, 190, 130, kMapViewWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPlateauEditor::OutlineEdgeColour(c.x1, c.y1, c.x2, c.y2), c.colour) << c.name;
}

TEST_F(PlateauEditorTest, ClicksDrawTheOutlineOnTheGridAndMovingItOffTheGridTurnsItWhite)
{
    DrawParallelogram();
    EXPECT_EQ(m_view->ModeText(), "plateau mode / create polygon");
    using P = std::pair<int32_t, int32_t>;
    ASSERT_EQ(Vertices(m_editor->Outline()), (std::vector<P>{{1280, 2560}, {1536, 2560}, {1792, 2304}, {1536, 2304}}));
    // A reference to the editor's own outline, so the checks after the drag see the moved corners.
    const CEditorPolygon& outline = m_editor->Outline();
    for (int32_t i = 0; i < 4; ++i) {
        // For i = 3 this asks for corner 4 of four, which has to come round to the first one, so
        // that the closing edge D-A is checked too.
        const TPolygonVertex a = *outline.GetVertex(i), b = *outline.GetVertex(i + 1);
        EXPECT_EQ(CPlateauEditor::OutlineEdgeColour(a.x, a.y, b.x, b.y), kPlateauOnGridColour) << i;
    }

    // Changing to this mode keeps the outline, unlike entering Create Polygon.
    m_editor->OnCommand(kPlateauCommandBase + kPlateauMovePolygon);
    Mouse(1400, 2500, true);
    // A step on the way must not add to the total: from the press at (1400, 2500) to the release
    // at (1450, 2470) the outline moves by 50 and -30, so A ends at (1330, 2530).
    Mouse(1430, 2490);
    Mouse(1450, 2470, false, true);
    EXPECT_FALSE(m_editor->Dragging());
    Mouse(1600, 2400);
    EXPECT_EQ(Vertices(outline), (std::vector<P>{{1330, 2530}, {1586, 2530}, {1842, 2274}, {1586, 2274}}))
        << "moved by the drag, not snapped, and not after the release";
    for (int32_t i = 0; i < 4; ++i) {
        const TPolygonVertex a = *outline.GetVertex(i), b = *outline.GetVertex(i + 1);
        // The move keeps every slope, so the edges turn white only because their ends have left
        // the grid.
        EXPECT_EQ(CPlateauEditor::OutlineEdgeColour(a.x, a.y, b.x, b.y), kMapViewWhite) << i;
    }

    // Entering Create Polygon again starts a new outline.
    m_editor->OnCommand(kPlateauCommandBase + kPlateauCreatePolygon);
    EXPECT_EQ(m_editor->Outline().GetCount(), 0);
}

TEST_F(PlateauEditorTest, VerticesArePickedBelowTwentyUnitsThenMovedDeletedOrInserted)
{
    DrawParallelogram();
    using P = std::pair<int32_t, int32_t>;
    m_editor->OnCommand(kPlateauCommandBase + kPlateauMoveVertex);
    // Plain moves without a button already pick the vertex under the cursor: 19 units away is near
    // enough, 20 is not. B is index 1.
    Mouse(kB.x + 19, kB.y);
    EXPECT_EQ(m_editor->SelectedVertex(), 1);
    Mouse(kB.x + 20, kB.y);
    EXPECT_EQ(m_editor->SelectedVertex(), -1);
    // Offset (12, -5) is 13 units from B, inside the pick distance.
    Mouse(kB.x + 12, kB.y - 5, true);
    EXPECT_TRUE(m_editor->Dragging());
    // The corner goes to the grid point nearest the cursor: x 1636 becomes 1664, which is B + 128,
    // and y 2570 goes back to 2560.
    Mouse(kB.x + 100, kB.y + 10);
    Mouse(kB.x + 100, kB.y + 10, false, true);
    EXPECT_EQ(Vertices(m_editor->Outline())[1], (P{kB.x + 128, kB.y})) << "snapped to the grid";

    m_editor->OnCommand(kPlateauCommandBase + kPlateauDeleteVertex);
    Mouse(kB.x + 128, kB.y + 3, true);
    EXPECT_EQ(Vertices(m_editor->Outline()), (std::vector<P>{{1280, 2560}, {1792, 2304}, {1536, 2304}}));
    // Deleting shifts the later indices, so no selection may stay behind.
    EXPECT_EQ(m_editor->SelectedVertex(), -1);

    m_editor->OnCommand(kPlateauCommandBase + kPlateauInsertVertex);
    // The outline is now A, C, D. The closing edge D-A lies on x + y = 3840 and this click sums to
    // 3843, about two units away, while the edge A-C passes some 60 units below it. The new corner
    // goes after D, at the end of the list.
    Mouse(1410, 2433, true);
    EXPECT_EQ(Vertices(m_editor->Outline()),
              (std::vector<P>{{1280, 2560}, {1792, 2304}, {1536, 2304}, {1410, 2433}}))
        << "inserted after the picked edge (the last), not snapped";
    EXPECT_EQ(m_editor->SelectedEdge(), -1);
}

TEST_F(PlateauEditorTest, KeypadPlusAndMinusStepTheCellHeightNeverBelowZero)
{
    struct Step {
        int32_t key;
        bool ctrl;
        int32_t height;
    };
    // The steps build on one another: 4 for the plain key, 16 with Ctrl. The last one starts at 0
    // and has to stay there.
    const Step steps[] = {
        {kVkKeypadPlus, false, 4}, {kVkKeypadPlus, true, 20}, {kVkKeypadMinus, false, 16},
        {kVkKeypadMinus, true, 0}, {kVkKeypadMinus, false, 0},
    };
    for (const Step& step : steps) {
        Key(step.key, step.ctrl);
        EXPECT_EQ(m_editor->CellHeight(), step.height);
        EXPECT_EQ(m_view->MessageText(), "Cell height " + std::to_string(step.height));
    }
    // 70 steps of 16 would add 1120, enough to run into the upper limit.
    for (int32_t n = 0; n < 70; ++n)
        Key(kVkKeypadPlus, true);
    EXPECT_EQ(m_editor->CellHeight(), kPlateauMaxCellHeight) << "the cell grid holds no more";
}

// Only C and D move, 16 right and 16 up. That slides them along their diagonals: x + y stays 4096
// for C and 3840 for D, so the sides keep their lines while the top edge rises.
TEST_F(PlateauEditorTest, WithoutAWallTypeTheRaisedOutlineMovesOnlyTheEdgesWithTheInsideBelow)
{
    DrawParallelogram();
    m_editor->ComputeRaisedOutline();
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(Vertices(m_editor->RaisedOutline()),
              (std::vector<P>{{1280, 2560}, {1536, 2560}, {1808, 2288}, {1552, 2288}}));
    // Runs belong to a wall type, so raising the outline alone makes none.
    EXPECT_EQ(m_editor->PlateauList().GetEdgeCount(), 0);
}

TEST_F(PlateauEditorTest, AWallTypeTurnsEveryEdgeIntoARunWithItsCornersAndElements)
{
    DrawParallelogram();
    ASSERT_GE(Cliffs(), 0);
    // Choosing the type is enough to fill the list: the cell height is taken from the rules'
    // minimum and the runs are built without a further command.
    CPlateauEditor::OnWallTypeChosen(m_editor.get(), Cliffs(), nullptr);
    EXPECT_EQ(m_editor->WallType(), Cliffs());
    EXPECT_EQ(m_editor->CellHeight(), g_EdgeRules.GetMinHeight(Cliffs()));
    EXPECT_GT(m_editor->CellHeight(), 0);

    const CPlateauList& list = m_editor->PlateauList();
    ASSERT_EQ(list.GetEdgeCount(), 4);
    const int32_t post = Meta("cliff_post");
    const int32_t depth = g_EdgeRules.GetMinDepth(Cliffs());
    const int32_t width = g_EdgeRules.GetMinWidth(Cliffs());
    // What one run should hold. Runs keep the order of the outline's edges, but each starts at its
    // left end whichever way it was clicked: the top was drawn from C to D and starts at D. Corner
    // values are those of the grid corners, even where the start has been shifted, so B-C still
    // has B's 9. C's 140 is hexadecimal 8c, the case in the rules above. An element of -1 means
    // that no piece is named for that end.
    struct Expected {
        const char* name;
        bool horizontal, inside;
        int32_t startX, startY, length;
        uint8_t startCorner, endCorner;
        int32_t startElement, endElement;
    };
    // Corners: A 2 | 1 | 16, B 8 | 1, C 4 | 8 | 128, D 2 | 32 | 4 | 64. Only
    // the case 8c (C) names pieces: the left one ends the top run, the down
    // one the right diagonal. A run whose end corner has no diagonal start
    // and no horizontal end grows by the depth (A-D); one that starts where
    // a horizontal run ends starts half a depth up the diagonal, a depth
    // shorter (B-C); diagonals start a width further left.
    const Expected expected[] = {
        {"bottom A-B", true, false, kA.x, kA.y, 256, 19, 9, -1, -1},
        {"right B-C", false, false, kB.x + depth / 2 - width, kB.y - depth / 2, 512 - depth, 9, 140, -1, post},
        {"top D-C", true, true, kD.x, kD.y, 256, 102, 140, -1, post},
        {"left A-D", false, true, kA.x - width, kA.y, 512 + depth, 19, 102, -1, -1},
    };
    for (int32_t n = 0; n < 4; ++n) {
        const PlateauEdge& edge = *list.GetEdge(n);
        const Expected& e = expected[n];
        EXPECT_EQ(edge.horizontal, e.horizontal) << e.name;
        EXPECT_EQ(edge.inside, e.inside) << e.name;
        EXPECT_EQ(edge.startX, e.startX) << e.name;
        EXPECT_EQ(edge.startY, e.startY) << e.name;
        EXPECT_EQ(edge.length, e.length) << e.name;
        EXPECT_EQ(edge.startCorner, e.startCorner) << e.name;
        EXPECT_EQ(edge.endCorner, e.endCorner) << e.name;
        EXPECT_EQ(edge.startElement, e.startElement) << e.name;
        EXPECT_EQ(edge.endElement, e.endElement) << e.name;
        EXPECT_GT(list.GetElementCount(n), 0) << e.name;
    }
    EXPECT_EQ(list.GetElement(2, 0), post) << "the builder's order starts with the end piece";
    // There are four runs, so index 4 is past the end. Like a piece index past a run's count in
    // the next line, it gives -1 instead of reading beyond the list.
    EXPECT_EQ(list.GetElement(4, 0), -1);
    EXPECT_EQ(list.GetElement(0, list.GetElementCount(0)), -1);
}

TEST_F(PlateauEditorTest, GeneratingPlacesTheWallsRaisesTheCellsAndTheHeightsAreSaved)
{
    DrawParallelogram();
    CPlateauEditor::OnWallTypeChosen(m_editor.get(), Cliffs(), nullptr);
    const int32_t height = m_editor->CellHeight();
    // Counted before generating and expected to be zero, so that the walls found later can only
    // come from the command.
    const size_t before =
        LiveOfType(kTypeWallX).size() + LiveOfType(kTypeWallInner).size() + LiveOfType(kTypeWallDepth).size();
    m_editor->OnCommand(kPlateauCommandBase + kPlateauGenerate);
    EXPECT_EQ(m_view->ModeText(), "plateau mode / generate plateau");
    std::vector<CObjectInstance*> runsX = LiveOfType(kTypeWallX);
    const std::vector<CObjectInstance*> insideX = LiveOfType(kTypeWallInner);
    runsX.insert(runsX.end(), insideX.begin(), insideX.end());
    const std::vector<CObjectInstance*> runsDepth = LiveOfType(kTypeWallDepth);
    EXPECT_EQ(before, 0u);
    EXPECT_GT(runsX.size(), 0u);
    EXPECT_GT(runsDepth.size(), 0u);
    // The last run placed, the left diagonal, stands whole on its walk: one
    // unit in from its start, each piece a depth extent plus one further.
    const PlateauEdge& left = *m_editor->PlateauList().GetEdge(3);
    // The walk starts one unit right of and one above the run's start, then goes up the diagonal.
    int32_t x = left.startX + 1;
    int32_t y = left.startY - 1;
    // Pieces are stored from the end of the run to its start, so going from the start needs the
    // reverse order.
    for (auto element = left.elements.rbegin(); element != left.elements.rend(); ++element) {
        const int32_t type = *element == Meta("cliff_post") ? kTypePost : kTypeWallDepth;
        int32_t found = 0;
        // Live objects hold positions relative to the origin, so it is added back before
        // comparing. The count has to be exactly one: a missing piece gives 0, a piece placed
        // twice gives 2.
        for (const CObjectInstance* piece : LiveOfType(type))
            found += OriginX() + piece->x == x && OriginY() + piece->y == y;
        EXPECT_EQ(found, 1) << "piece at " << x << "," << y;
        const int32_t step = g_MetaObjectList->GetExtentDepth(*element) + 1;
        x += step;
        y -= step;
    }

    // Inside: the middle of the plateau; outside: beyond its right diagonal.
    CCellManager* cells = EditorCellGrid();
    // A cell stores its floor height in units of 4, so it is multiplied back to compare with
    // CellHeight. The column depends on both x and y, the row on y alone.
    const auto heightAt = [&](const CCellManager& grid, int32_t x, int32_t y) {
        return 4 * int32_t(grid.CellAt(CellU(x, y), CellV(y)).floorHeight);
    };
    // At y 2432 the drawn outline runs from x 1408 to 1664, at y 2520 from 1320 to 1576. So the
    // first two points are inside, 1850 is beyond the right side, and y 2700 is below the bottom
    // edge at 2560.
    EXPECT_EQ(heightAt(*cells, 1536, 2432), height);
    EXPECT_EQ(heightAt(*cells, 1420, 2520), height);
    EXPECT_EQ(heightAt(*cells, 1850, 2432), 0);
    EXPECT_EQ(heightAt(*cells, 1536, 2700), 0);

    ASSERT_TRUE(cells->Save("dynamic\\plateau_heights.000"));
    // A fresh grid, so the heights compared below can only come from the saved file.
    CCellManager readBack(nullptr, nullptr);
    readBack.Load("dynamic\\plateau_heights.000");
    for (const auto& [x, y] : {std::pair{1536, 2432}, {1420, 2520}, {1850, 2432}, {1536, 2700}})
        EXPECT_EQ(heightAt(readBack, x, y), heightAt(*cells, x, y)) << x << "," << y;
}

TEST_F(PlateauEditorTest, TheWallTypeWindowOpensOnceAndGoesWithTheModule)
{
    EditorMessageLayer layer;
    std::filesystem::create_directories("bmg");
    ASSERT_TRUE(WriteSampleEditorLayouts("."));
    DrawParallelogram();
    m_editor->OnCommand(kPlateauCommandBase + kPlateauSelectWallType);
    // The second command has to find the window already open: the plate count below stays at 1.
    m_editor->OnCommand(kPlateauCommandBase + kPlateauSelectWallType);
    ASSERT_NE(m_editor->WallTypeWindow(), nullptr);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(g_PlateManager->GetPlatePosition(m_editor->WallTypeWindow(), &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(kPlateauWindowX, kPlateauWindowY));
    auto* window = dynamic_cast<CLookupWindow*>(m_editor->WallTypeWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ListType(), kLookupWallTypes);
    // The editor is destroyed here, while the message layer and the plate manager still exist, to
    // show that it takes its window along. The reset in TearDown then has nothing left to do.
    m_editor.reset();
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0);
}

} // namespace
