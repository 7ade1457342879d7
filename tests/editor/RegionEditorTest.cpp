// The region editor: polygons drawn and named, click selection through
// overlapping regions, vertex and edge picks, outline edits that the point
// tests see at once, copies, the region files of every type read back by
// the game's reader, the list window and the region picture's file name.
#include "EditorBarsFixture.h"
#include "EditorMessages.h"

#include "editor/EditorMapView.h"
#include "editor/LookupWindows.h"
#include "editor/RegionEditor.h"
#include "editor/RegionListDialog.h"
#include "editor/TreasureInfo.h"
#include "editor/WorldCapture.h"
#include "plates/EditorListBox.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Drives a region editor with the menu commands, mouse frames and window confirmations a user
// would cause, then checks the region set, the unfinished outline and the messages. A drawing
// starts with the create command, gathers one vertex per press in the editor's polygon, and enters
// the current set when it is finished or when select mode is chosen. A finished ring is stored
// starting at the last point given, so vertex numbers in the tests run one ahead of the order of
// drawing. The region sets, the treasure info and the plate manager are shared globals, so the
// fixture empties the first two around its tests.
class RegionEditorTest : public EditorBarsFixture {
protected:
    RegionEditorTest()
    {
        // The folders come first because an ofstream does not create them; the layouts and the
        // empty property file follow, and the view and editor are built last.
        std::filesystem::create_directories("editor");
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        std::ofstream("editor/view_prop.dat") << "";
        // Regions left by an earlier test would shift the indexes and counts the tests expect.
        FreeRegionSets();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<CRegionEditor>(m_view.get());
    }
    ~RegionEditorTest() override
    {
        // The editor holds a raw pointer to the view, so it is destroyed first. The plate manager
        // then gets one update while the view still exists.
        m_editor.reset();
        if (g_PlateManager)
            g_PlateManager->Update(0);
        m_view.reset();
        FreeRegionSets();
        FreeTreasureInfo();
    }

    // One frame of the mouse at a world point (the view origin is 0, 0).
    void Mouse(int32_t x, int32_t y, bool pressed, bool held = false, bool released = false)
    {
        // Tests pass world points straight in as mouse positions, which works only while the
        // origin is 0, 0. A press frame also counts as held; a release frame has the button up. A
        // drag therefore takes three calls: pressed, held, released.
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = pressed;
        mouse.leftDown = pressed || held;
        mouse.leftReleased = released;
        m_editor->OnMouse(mouse);
    }
    void Click(int32_t x, int32_t y) { Mouse(x, y, true); }
    // A region of the current set through the given points.
    int32_t AddRegion(std::initializer_list<int32_t> xy)
    {
        // Fills the set directly, without the editor's polygon, submode or name window, so a test
        // can begin with finished regions.
        CRegionSet& set = m_editor->Set();
        set.BeginRegion();
        // The list is flat x, y pairs and must have an even length: an odd one would read past its
        // end and step over the stop condition.
        for (auto p = xy.begin(); p != xy.end(); p += 2)
            set.AddPoint(*p, *(p + 1));
        return set.FinishRegion();
    }
    // Leaves the editor in create mode with the outline open; the caller decides how it ends, by
    // the finish or the select command.
    void Draw(std::initializer_list<int32_t> xy)
    {
        m_editor->OnCommand(kRegionCmdCreate);
        for (auto p = xy.begin(); p != xy.end(); p += 2)
            Click(*p, *(p + 1));
    }

    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CRegionEditor> m_editor;
};

TEST_F(RegionEditorTest, LeavingCreateMakesARegionOfThreeVerticesOnly)
{
    Draw({100, 100, 200, 100, 150, 200});
    m_editor->OnCommand(kRegionCmdSelect);
    ASSERT_EQ(m_editor->Set().Count(), 1);
    EXPECT_EQ(m_editor->Set().At(0).name, "Region 0");
    EXPECT_EQ(m_editor->Set().VertexCount(0), 3);
    // The points have moved into the region, so the next drawing starts from nothing.
    EXPECT_EQ(m_editor->Polygon().GetCount(), 0);

    // Two vertices: refused, and the polygon keeps them.
    Draw({300, 300, 400, 300});
    m_editor->OnCommand(kRegionCmdSelect);
    EXPECT_EQ(m_editor->Set().Count(), 1);
    // Keeping the two points lets the user add the third instead of starting again.
    EXPECT_EQ(m_editor->Polygon().GetCount(), 2);
    EXPECT_EQ(EditorMessageTexts().back(), "A polygon needs at least 3 vertices! Region NOT created");
}

TEST_F(RegionEditorTest, FinishAsksForTheNameAndSelectsTheNewRegion)
{
    // Nothing is being drawn yet, which gets a different message from an outline that is too
    // short.
    m_editor->OnCommand(kRegionCmdFinish);
    EXPECT_EQ(EditorMessageTexts().back(), "First you CREATE a region THEN you FINISH it!");
    Draw({100, 100, 200, 100});
    m_editor->OnCommand(kRegionCmdFinish);
    EXPECT_EQ(EditorMessageTexts().back(), "Lazy bumb! More than two points isn't too much asked for a POLYGON!");
    EXPECT_EQ(m_editor->InputWindow(), nullptr);

    // The refused finish neither cleared the polygon nor left create mode, so this one press
    // completes the triangle.
    Click(150, 200);
    m_editor->OnCommand(kRegionCmdFinish);
    CInputWindow* input = m_editor->InputWindow();
    ASSERT_NE(input, nullptr);
    input->SetText("Old Mill");
    // Confirming creates the region and closes the window, so the input pointer is not used after
    // this call.
    input->Confirm();
    EXPECT_EQ(m_editor->InputWindow(), nullptr);
    ASSERT_EQ(m_editor->Set().Count(), 1);
    EXPECT_EQ(m_editor->Set().At(0).name, "Old Mill");
    EXPECT_EQ(m_editor->Selected(), 0);
    EXPECT_EQ(m_editor->Submode(), kRegionSelect);
    EXPECT_EQ(m_editor->Polygon().GetCount(), 0);
    g_PlateManager->Update(0);
}

TEST_F(RegionEditorTest, ClicksStepThroughOverlappingRegions)
{
    AddRegion({0, 0, 400, 0, 400, 400, 0, 400});
    AddRegion({100, 100, 500, 100, 500, 500, 100, 500});
    AddRegion({1000, 1000, 1100, 1000, 1100, 1100});
    m_editor->OnCommand(kRegionCmdSelect);
    // The point (200, 200) lies in regions 0 and 1. The first click takes 0, the second moves on
    // to 1 and the third wraps back to 0; region 2 does not contain the point and is skipped.
    const int32_t expected[] = {0, 1, 0};
    for (int32_t n : expected) {
        Click(200, 200);
        EXPECT_EQ(m_editor->Selected(), n);
    }
    // Outside every point test, a vertex nearer than 10 still selects.
    Click(1106, 1100);
    EXPECT_EQ(m_editor->Selected(), 2);
    // No region contains this point and no vertex is near, so the click clears the selection
    // instead of keeping region 2.
    Click(3000, 3000);
    EXPECT_EQ(m_editor->Selected(), -1);
}

TEST_F(RegionEditorTest, VertexAndEdgePicksKeepTheirRadii)
{
    // Vertex 0 is the last point given: (0, 100).
    AddRegion({0, 0, 100, 0, 100, 100, 0, 100});
    m_editor->SetSelected(0);
    struct Case {
        int32_t x, y, vertex;
    } vertices[] = {
        {103, 0, 2},  // 3 from vertex 2 (100, 0)
        {0, 108, 0},  // 8 from vertex 0
        {111, 0, -1}, // 11 from the nearest
    };
    // The cases run in order on one selection: the last follows a successful pick of vertex 0, so
    // its -1 shows that a miss also clears the old vertex.
    for (const Case& c : vertices) {
        m_editor->PickVertex(c.x, c.y);
        EXPECT_EQ(m_editor->SelectedVertex(), c.vertex) << c.x << "," << c.y;
    }
    m_editor->SetSelected(0);
    // The edge from vertex 1 (0, 0) to vertex 2 (100, 0).
    m_editor->PickEdge(50, 9);
    EXPECT_EQ(m_editor->SelectedVertex(), 1);
    // At 10 from the edge the pick fails, while 9 succeeded: the limit itself is outside. The miss
    // drops vertex 1 as well.
    m_editor->PickEdge(50, -10);
    EXPECT_EQ(m_editor->SelectedVertex(), -1);
}

TEST_F(RegionEditorTest, OutlineEditsReachThePointTestAtOnce)
{
    AddRegion({0, 0, 100, 0, 100, 100, 0, 100});
    CRegionSet& set = m_editor->Set();
    m_editor->SetSelected(0);
    // The point test takes a map number besides the point, and a new region belongs to the map
    // that is current when it is made.
    const int32_t map = g_MapManager.GetCurrentMap();

    // The arguments are a distance, not a target: the square now spans x 1000 to 1100 and y 0 to
    // 100.
    m_editor->MoveRegion(1000, 0);
    EXPECT_FALSE(set.Contains(0, 50, 50, map));
    EXPECT_TRUE(set.Contains(0, 1050, 50, map));

    // A point after vertex 2 (1100, 0) pulls the right edge out.
    m_editor->InsertVertex(2, 1300, 50);
    // The new point becomes vertex 3, and the old vertex 3 (1100, 100) moves up to 4.
    EXPECT_EQ(set.VertexCount(0), 5);
    EXPECT_TRUE(set.Contains(0, 1200, 50, map));
    double x = 0, y = 0;
    ASSERT_TRUE(set.VertexAt(0, 0, &x, &y));
    EXPECT_EQ(x, 1000.0) << "the anchor stays";
    EXPECT_EQ(y, 100.0);

    // Also a distance: vertex 3 goes from (1300, 50) to (1500, 50), which brings x 1400 inside.
    m_editor->MoveVertex(3, 200, 0);
    EXPECT_TRUE(set.Contains(0, 1400, 50, map));
    // Without the pulled-out point the right edge is back at x 1100, so x 1200 falls outside
    // again.
    m_editor->DeleteVertex(3);
    EXPECT_FALSE(set.Contains(0, 1200, 50, map));
    EXPECT_EQ(set.VertexCount(0), 4);

    // Deleting the anchor makes the point after it the anchor.
    m_editor->DeleteVertex(0);
    // The anchor (1000, 100) is gone and the former vertex 1 (1000, 0) now has index 0; the
    // indexes after it drop by one too.
    ASSERT_EQ(set.VertexCount(0), 3);
    ASSERT_TRUE(set.VertexAt(0, 0, &x, &y));
    EXPECT_EQ(x, 1000.0);
    EXPECT_EQ(y, 0.0);
    // Below three vertices: refused.
    m_editor->DeleteVertex(1);
    EXPECT_EQ(set.VertexCount(0), 3);
    EXPECT_EQ(EditorMessageTexts().back(), "A region keeps at least 3 vertices");
}

TEST_F(RegionEditorTest, MouseEditsInTheirSubmodes)
{
    AddRegion({0, 0, 100, 0, 100, 100, 0, 100});
    m_editor->OnCommand(kRegionCmdMove);
    // This refusal appears as text on the view, not as an editor message, and the editor falls
    // back to select mode.
    EXPECT_EQ(m_view->MessageText(), "Please select a region first");
    EXPECT_EQ(m_editor->Submode(), kRegionSelect);
    m_editor->SetSelected(0);

    m_editor->OnCommand(kRegionCmdMove);
    // Press, drag, release: the region moves by (80 - 50, 60 - 50) = (30, 10), so vertex 1 goes
    // from (0, 0) to (30, 10).
    Mouse(50, 50, true);
    Mouse(80, 60, false, true);
    Mouse(80, 60, false, false, true);
    double x = 0, y = 0;
    m_editor->Set().VertexAt(0, 1, &x, &y);
    EXPECT_EQ(x, 30.0);
    EXPECT_EQ(y, 10.0);

    // Snapped to the tile grid, the drag ends on the nearest multiples of 64.
    m_editor->OnCommand(kRegionCmdSnap);
    m_editor->OnCommand(kRegionCmdMoveVertex);
    struct Case {
        int32_t x, y, endX, endY;
    } cases[] = {{95, 31, 64, 0}, {96, 32, 128, 64}};
    // Frames without a button still update the current point. Halves round up: 95 gives 64 but 96
    // gives 128, and 31 gives 0 but 32 gives 64.
    for (const Case& c : cases) {
        Mouse(c.x, c.y, false);
        EXPECT_EQ(m_editor->CurrentX(), c.endX);
        EXPECT_EQ(m_editor->CurrentY(), c.endY);
    }
    // Vertex 1 (30, 10) dragged from its snapped point (0, 0) to (128, 64).
    Mouse(30, 10, false);
    // The frame before the press picks the vertex, and it must measure from the unsnapped mouse:
    // the snapped point (0, 0) is about 32 away from (30, 10), beyond the pick radius.
    ASSERT_EQ(m_editor->SelectedVertex(), 1);
    Mouse(30, 10, true);
    Mouse(100, 40, false, true);
    Mouse(100, 40, false, false, true);
    m_editor->Set().VertexAt(0, 1, &x, &y);
    // The snapped distance (128, 64) is added to the old position: 30 + 128 = 158 and 10 + 64 =
    // 74. The vertex keeps its offset from the grid and does not land on it.
    EXPECT_EQ(x, 158.0);
    EXPECT_EQ(y, 74.0);

    // A press on an edge inserts after its first vertex.
    m_editor->OnCommand(kRegionCmdInsertVertex);
    Mouse(130, 110, false);
    // The hover frame before this chose the edge; the press acts on that choice. The point is a
    // corner shared by two edges, so the test checks the count, not the index.
    Mouse(130, 110, true);
    EXPECT_EQ(m_editor->Set().VertexCount(0), 5);
    m_editor->OnCommand(kRegionCmdDeleteVertex);
    Mouse(130, 110, false);
    Mouse(130, 110, true);
    EXPECT_EQ(m_editor->Set().VertexCount(0), 4);
}

TEST_F(RegionEditorTest, CopiesGoToAnotherSetOnly)
{
    m_editor->CopySelectedRegion(kRegionMusic);
    EXPECT_EQ(EditorMessageTexts().back(), "No region selected");
    AddRegion({0, 0, 100, 0, 100, 100});
    m_editor->Set().SetName(0, "Square");
    m_editor->SetSelected(0);
    // This command names the type being edited, so the copy is refused even though a region is
    // selected.
    m_editor->OnCommand(9022);
    EXPECT_EQ(EditorMessageTexts().back(), "Can't copy to itself");
    m_editor->OnCommand(9023);
    // The second copy finds "Square" in the music set and adds nothing. Names decide what counts
    // as a duplicate, which is why the region was named first.
    m_editor->OnCommand(9023);
    const CRegionSet& music = EditorRegionSet(kRegionMusic);
    ASSERT_EQ(music.Count(), 1) << "a name already there is not copied again";
    EXPECT_EQ(music.At(0).name, "Square");
    EXPECT_EQ(music.VertexCount(0), 3);
}

TEST_F(RegionEditorTest, SwitchingTheTypeKeepsTheDrawingAndClearsTheSelection)
{
    AddRegion({0, 0, 100, 0, 100, 100});
    m_editor->SetSelected(0);
    Draw({500, 500, 600, 500});
    m_editor->OnCommand(9015);
    EXPECT_EQ(m_editor->Type(), kRegionMonster);
    // An index has meaning only within its own set, so it is dropped, while the open outline
    // belongs to no set yet and survives.
    EXPECT_EQ(m_editor->Selected(), -1);
    EXPECT_EQ(m_editor->Submode(), kRegionCreate);
    EXPECT_EQ(m_editor->Polygon().GetCount(), 2);
    EXPECT_EQ(m_view->MessageText(), "editing monster regions");
}

TEST_F(RegionEditorTest, EveryTypeSavesToItsFileForTheGamesReader)
{
    // Each row supplies the command that selects the type, a text used here as the region's name,
    // and the file the save must write.
    for (const TRegionTypeRow& row : kRegionTypeRows) {
        SCOPED_TRACE(row.file);
        m_editor->OnCommand(row.selectItem);
        Draw({100, 100, 300, 100, 200, 300});
        m_editor->OnCommand(kRegionCmdFinish);
        ASSERT_NE(m_editor->InputWindow(), nullptr);
        m_editor->InputWindow()->SetText(row.selectText);
        m_editor->InputWindow()->Confirm();
        m_editor->OnCommand(kRegionCmdSave);
        g_PlateManager->Update(0);

        // A separate set does the reading, so what is checked comes from the file and not from the
        // editor's memory.
        CRegionSet read(row.type);
        read.Load((std::string("dat\\") + row.file).c_str());
        ASSERT_EQ(read.Count(), 1);
        EXPECT_EQ(read.At(0).name, row.selectText);
        EXPECT_TRUE(read.Contains(0, 200, 150, g_MapManager.GetCurrentMap()));
        // The file starts the ring at its anchor; read back, the ring has
        // the same points in the same turn.
        std::vector<std::pair<double, double>> ring;
        for (int32_t i = 0; i < read.VertexCount(0); ++i) {
            double x = 0, y = 0;
            read.VertexAt(0, i, &x, &y);
            ring.emplace_back(x, y);
        }
        const std::vector<std::pair<double, double>> drawn = {{100, 100}, {300, 100}, {200, 300}};
        ASSERT_EQ(ring.size(), 3u);
        // The ring may begin at a different vertex after reading, so it is turned until the first
        // drawn point leads. For example (200, 300), (100, 100), (300, 100) becomes the drawn
        // order; a reversed ring would still differ.
        const auto start = std::find(ring.begin(), ring.end(), drawn[0]);
        ASSERT_NE(start, ring.end());
        std::rotate(ring.begin(), start, ring.end());
        EXPECT_EQ(ring, drawn);
    }
    // Loading reads the file back into the set being edited.
    m_editor->OnCommand(9013);
    // Deletes in memory only; the file keeps the region, so the load below can bring it back.
    m_editor->Set().DeleteRegion(0);
    m_editor->OnCommand(kRegionCmdLoad);
    ASSERT_EQ(m_editor->Set().Count(), 1);
    EXPECT_EQ(m_editor->Set().At(0).name, "Normal Regions");
}

TEST_F(RegionEditorTest, TreasureRegionNamesMustComeBackFromTheTreasureInfo)
{
    struct Case {
        const char* name;
        bool fits;
    } cases[] = {
        {"Dragon hoard", true}, {"", true}, {"say \"hi\"", false}, {"two\nlines", false},
        {"7 chests", false},    {"-x", false},
    };
    // Quotes, line breaks and a leading digit or minus sign are refused for treasure regions,
    // while an empty name passes. Story regions accept all six names.
    for (const Case& c : cases) {
        EXPECT_EQ(RegionNameFits(kRegionTreasure, c.name), c.fits) << c.name;
        EXPECT_TRUE(RegionNameFits(kRegionStory, c.name)) << c.name;
    }
    m_editor->OnCommand(9016);
    Draw({100, 100, 300, 100, 200, 300});
    m_editor->OnCommand(kRegionCmdFinish);
    m_editor->InputWindow()->SetText("7 chests");
    m_editor->InputWindow()->Confirm();
    // The name is checked on confirming, before the region is made, so the set stays empty.
    EXPECT_EQ(m_editor->Set().Count(), 0);
    EXPECT_EQ(m_editor->Polygon().GetCount(), 3) << "the outline waits for a better name";
    g_PlateManager->Update(0);
}

TEST_F(RegionEditorTest, TheListWindowNamesDeletesAndClearsTheSelection)
{
    AddRegion({0, 0, 100, 0, 100, 100});
    AddRegion({200, 0, 300, 0, 300, 100});
    m_editor->Set().SetName(1, "Bridge");
    m_editor->OnCommand(kRegionCmdShowList);
    CRegionListDialog* list = m_editor->ListWindow();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->List()->Count(), 2);
    // The index is padded to three places, so 0 appears as "[  0]".
    EXPECT_EQ(list->List()->Item(0).text, "[  0](map " + std::to_string(g_MapManager.GetCurrentMap()) + ") Region 0");
    EXPECT_EQ(list->List()->Item(1).text, "[  1](map " + std::to_string(g_MapManager.GetCurrentMap()) + ") Bridge");

    list->List()->SelectValue(0);
    // Puts the selected region's present name into the edit field; confirming later writes the
    // field back to the region.
    list->NameSelected();
    EXPECT_EQ(list->NameText(), std::string("Region 0"));
    list->SetNameText("Ford");
    list->ConfirmName();
    EXPECT_EQ(m_editor->Set().At(0).name, "Ford");
    // No save command was sent: confirming a name in the list writes the region file by itself.
    CRegionSet saved(kRegionStory);
    saved.Load("dat\\region.000");
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.At(0).name, "Ford");

    m_editor->SetSelected(1);
    list->List()->SelectValue(1);
    list->DeleteSelected();
    EXPECT_EQ(m_editor->Selected(), -1);
    // A deleted region keeps its slot and is only marked, so the indexes of other regions do not
    // shift.
    EXPECT_TRUE(m_editor->Set().At(1).deleted);
    EXPECT_EQ(list->List()->Item(1).text, "[  1](no map) <unused region>");
    // The editor's edits of the gone region are refused quietly.
    m_editor->SetSelected(1);
    m_editor->MoveRegion(10, 10);
    m_editor->InsertVertex(0, 5, 5);
    EXPECT_EQ(m_editor->Set().VertexCount(1), 0);

    m_editor->OnKey({' ', 0, 0, 1});
    EXPECT_EQ(m_editor->ListWindow(), nullptr);
}

TEST_F(RegionEditorTest, TreasureCommandsKeepTheTreasureInfo)
{
    m_editor->OnCommand(kRegionCmdGenerateTreasures);
    EXPECT_EQ(EditorMessageTexts().back(), "Please select the treasure region man\n(just to be at the save side)");
    EXPECT_EQ(g_TreasureInfo, nullptr);
    // Saving before any use writes nothing.
    m_editor->OnCommand(kRegionCmdSaveCandidates);
    // The refused command loaded nothing, so there is no list in memory that could overwrite a
    // file.
    EXPECT_FALSE(std::filesystem::exists("editor/treasure_info.dat"));

    std::ofstream("editor/treasure_info.dat") << "candidate 8\n";
    m_editor->OnCommand(9016);
    m_editor->OnCommand(kRegionCmdGenerateTreasures);
    ASSERT_NE(g_TreasureInfo, nullptr);
    EXPECT_EQ(g_TreasureInfo->Candidates(), (std::vector<int32_t>{8}));
    // Toggling adds 9 and the save stores 8 and 9. Toggling 8 then removes it in memory, and
    // loading restores both, so the file replaces the list.
    g_TreasureInfo->ToggleCandidate(9);
    m_editor->OnCommand(kRegionCmdSaveCandidates);
    g_TreasureInfo->ToggleCandidate(8);
    m_editor->OnCommand(kRegionCmdLoadCandidates);
    EXPECT_EQ(g_TreasureInfo->Candidates(), (std::vector<int32_t>{8, 9}));
}

TEST_F(RegionEditorTest, ThePicturesNameStaysInTheCaptureFolder)
{
    // Spaces, dots, slashes and colons become underscores, so "..\..\" turns into six of them and
    // cannot leave the folder. An empty name falls back to "region", and a long one is cut to 64
    // characters.
    EXPECT_EQ(RegionCaptureFile("Old Mill"), "capture\\Old_Mill.png");
    EXPECT_EQ(RegionCaptureFile("..\\..\\system"), "capture\\______system.png");
    EXPECT_EQ(RegionCaptureFile("a/b:c"), "capture\\a_b_c.png");
    EXPECT_EQ(RegionCaptureFile(""), "capture\\region.png");
    EXPECT_EQ(RegionCaptureFile(std::string(200, 'x').c_str()), "capture\\" + std::string(64, 'x') + ".png");

    m_editor->CaptureRegion(1);
    EXPECT_EQ(EditorMessageTexts().back(), "Please select a region first!");
    // All points on one x: no picture.
    AddRegion({100, 0, 100, 50, 100, 100});
    // The points span x 100 to 100, so the picture would have no width, and the capture object is
    // never made.
    m_editor->SetSelected(0);
    m_editor->CaptureRegion(1);
    EXPECT_EQ(g_WorldCapture, nullptr);
}

} // namespace
