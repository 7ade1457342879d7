// The forest editor: a seeded layout reaches its coverage with placed
// templates inside the target and apart from each other; a layout without
// templates does nothing; the keys and the mouse drive the selection and
// the polygon; a template captured from the world is placed again on the
// 64-unit grid, and a layout's objects are placed at their offsets.
#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "WallTestSupport.h"

#include "editor/CommandBar.h"
#include "editor/EditorMapView.h"
#include "editor/LookupWindows.h"
#include "support/TestSupport.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include "editor/ForestEditor.h"
#include "editor/TemplateStore.h"
#include "platform/win32/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// Vertex 0 is the upper left corner and vertex 2 the lower right, provided x0 <= x1 and y0 <= y1.
// Tests below read the bounds of a box from those two vertices, so the order matters.
CEditorPolygon ForestBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CEditorPolygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Sets down because the editor ignores a key record that is not held; a test clears the field
// again to show that.
EditorKeyRecord ForestKey(int key)
{
    EditorKeyRecord record;
    record.key = uint8_t(key);
    record.down = 1;
    return record;
}

// With both flags left out this is a plain move. A drag is a press, moves without flags, and then
// a record with released set.
EditorMouseRecord ForestMouse(int32_t x, int32_t y, bool pressed = false, bool released = false)
{
    EditorMouseRecord record;
    record.x = x;
    record.y = y;
    record.leftPressed = pressed;
    record.leftReleased = released;
    return record;
}

// The store is declared before the generator because members are constructed in that order and the
// generator is built on it. Templates added to the store later are still seen by the generator.
class ForestGeneratorTest : public testing::Test {
protected:
    ForestGeneratorTest() : m_generator(m_store) {}
    CTemplateStore m_store;
    CForestGenerator m_generator;
};

TEST_F(ForestGeneratorTest, ASeededLayoutReachesItsCoverageWithTemplatesApartAndInside)
{
    m_store.AddType("copses");
    m_store.AddTemplate(ForestBox(0, 0, 64, 64), -1);
    m_store.AddTemplate(CEditorPolygon({{0, 0}, {96, 0}, {48, 80}}), -1);
    // The target measures 640 by 640, or 409600 square units. Reaching 40 percent takes 163840,
    // which is 40 of the 64-unit squares or somewhat more of the triangles at 3840 each, well over
    // the 20 asserted below.
    const CEditorPolygon target = ForestBox(1000, 2000, 1640, 2640);
    m_generator.SetSeed(7);
    m_generator.SetTarget(target);
    m_generator.Start(0);
    // A step ends at the first overlapping candidate: the last few percent
    // take hundreds of frames.
    for (int frame = 0; frame < 1000 && m_generator.GetRatio() < 40; ++frame)
        m_generator.Step(kForestStepAttempts);
    // The loop also ends after 1000 frames, so this check tells a reached coverage from an
    // exhausted limit.
    EXPECT_GE(m_generator.GetRatio(), 40);
    const int32_t count = m_generator.GetInstanceCount();
    ASSERT_GT(count, 20);
    int64_t covered = 0;
    for (int32_t n = 0; n < count; ++n) {
        const TemplateInstance& instance = m_generator.GetInstance(n);
        covered += instance.outline.GetArea();
        EXPECT_TRUE(TargetHoldsOutline(target, instance.outline)) << n;
        // The outline is the template's moved by the offsets.
        CEditorPolygon expected(m_store.GetTemplate(0, instance.templateIndex).outline);
        // A copy of the outline is moved, so the template in the store keeps its own coordinates
        // for the next instance.
        expected.Move(instance.offsetX, instance.offsetY);
        EXPECT_EQ(instance.outline.GetVertex(0)->x, expected.GetVertex(0)->x) << n;
        EXPECT_EQ(instance.outline.GetVertex(0)->y, expected.GetVertex(0)->y) << n;
        // Starting at n + 1 visits each pair once and does not compare an outline with itself.
        for (int32_t m = n + 1; m < count; ++m)
            EXPECT_FALSE(TemplateOutlinesOverlap(instance.outline, m_generator.GetInstance(m).outline))
                << n << " and " << m;
    }
    // The generator's running total must equal the sum of the single areas. That sum is the area
    // truly covered because the outlines do not overlap.
    EXPECT_EQ(m_generator.GetCoveredArea(), covered);
    // The ratio is a whole percentage, rounded down. Multiplying before dividing keeps the
    // fraction from being lost: 163840 * 100 / 409600 is 40, while dividing first would give 0.
    EXPECT_EQ(m_generator.GetRatio(), int32_t(covered * 100 / target.GetArea()));

    // The same seed lays out the same forest.
    CForestGenerator again(m_store);
    // A separate generator on the same store gets the same seed, target and step size, and stops
    // on the same condition, so the two runs can be compared instance by instance.
    again.SetSeed(7);
    again.SetTarget(target);
    again.Start(0);
    for (int frame = 0; frame < 1000 && again.GetRatio() < 40; ++frame)
        again.Step(kForestStepAttempts);
    // This has to be an ASSERT, since the loop below indexes the second layout with the first
    // one's count.
    ASSERT_EQ(again.GetInstanceCount(), count);
    for (int32_t n = 0; n < count; ++n)
        EXPECT_EQ(std::tie(again.GetInstance(n).offsetX, again.GetInstance(n).offsetY),
                  std::tie(m_generator.GetInstance(n).offsetX, m_generator.GetInstance(n).offsetY));
    // Starting again discards the layout.
    again.Start(0);
    EXPECT_EQ(again.GetInstanceCount(), 0);
    EXPECT_EQ(again.GetRatio(), 0);
}

TEST(TemplateOutlineTest, OutlinesOnTheSameLinesOverlapAndTheTargetHoldsWhatLiesOnIt)
{
    const CEditorPolygon square = ForestBox(0, 0, 64, 64);
    // Shared edges and corners are where a crossing test easily goes wrong, so most rows lie on
    // the square's own lines. Touching at x = 64 counts as overlap; a gap of one unit, at 65, does
    // not.
    struct Case {
        const char* what;
        CEditorPolygon other;
        bool overlaps;
    } cases[] = {
        {"the same square", ForestBox(0, 0, 64, 64), true},
        {"half way down, on the same vertical lines", ForestBox(0, 32, 64, 96), true},
        {"half way right, on the same horizontal lines", ForestBox(32, 0, 96, 64), true},
        {"a smaller one inside sharing a corner", ForestBox(0, 0, 32, 32), true},
        {"crossing", ForestBox(32, 32, 96, 96), true},
        {"touching along an edge", ForestBox(64, 0, 128, 64), true},
        {"apart by one unit", ForestBox(65, 0, 129, 64), false},
        {"a triangle apart", CEditorPolygon({{70, 0}, {100, 0}, {100, 30}}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TemplateOutlinesOverlap(square, c.other), c.overlaps) << c.what;
        // The order of the two outlines must not matter, so each row is also asked the other way
        // round.
        EXPECT_EQ(TemplateOutlinesOverlap(c.other, square), c.overlaps) << c.what;
    }
    const CEditorPolygon target = ForestBox(0, 0, 640, 640);
    EXPECT_TRUE(TargetHoldsOutline(target, ForestBox(10, 10, 74, 74)));
    // Here the border belongs to the inside: 576 + 64 is exactly 640 and is held. The next box
    // ends at 664 and is refused, although its upper side runs along the target's own top line.
    EXPECT_TRUE(TargetHoldsOutline(target, ForestBox(576, 576, 640, 640))) << "on the right and lower sides";
    EXPECT_FALSE(TargetHoldsOutline(target, ForestBox(600, 0, 664, 64))) << "past the right side on the top line";
    EXPECT_FALSE(TargetHoldsOutline(target, ForestBox(-1, 10, 63, 74)));
}

TEST_F(ForestGeneratorTest, ADenseLayoutOfSquaresNeverCoversAnyPointTwice)
{
    // Squares of 64 and 32 packed into 512 × 512 for many frames; checked
    // by their boxes, apart from the polygon code.
    m_store.AddType("squares");
    m_store.AddTemplate(ForestBox(0, 0, 64, 64), -1);
    m_store.AddTemplate(ForestBox(0, 0, 32, 32), -1);
    const CEditorPolygon target = ForestBox(512, 512, 1024, 1024);
    m_generator.SetSeed(5);
    m_generator.SetTarget(target);
    m_generator.Start(0);
    // There is no early stop at a ratio, so the generator keeps trying long after free space has
    // become scarce, which is when a missed overlap would be most likely to show.
    for (int frame = 0; frame < 1500; ++frame)
        m_generator.Step(kForestStepAttempts);
    const int32_t count = m_generator.GetInstanceCount();
    ASSERT_GT(count, 30);
    EXPECT_LE(m_generator.GetRatio(), 100);
    for (int32_t n = 0; n < count; ++n) {
        const CEditorPolygon& a = m_generator.GetInstance(n).outline;
        // Vertices 0 and 2 bound the box because moving an outline keeps the order in which
        // ForestBox lists its corners.
        EXPECT_GE(a.GetVertex(0)->x, 512);
        EXPECT_GE(a.GetVertex(0)->y, 512);
        EXPECT_LE(a.GetVertex(2)->x, 1024);
        EXPECT_LE(a.GetVertex(2)->y, 1024);
        for (int32_t m = n + 1; m < count; ++m) {
            const CEditorPolygon& b = m_generator.GetInstance(m).outline;
            // Two boxes are apart when, on one axis, one ends before or where the other begins.
            // Equality passes here, so this is looser than TemplateOutlinesOverlap, which counts
            // touching as overlap: a box ending at 576 and one starting there are apart.
            const bool apart = a.GetVertex(2)->x <= b.GetVertex(0)->x || b.GetVertex(2)->x <= a.GetVertex(0)->x ||
                               a.GetVertex(2)->y <= b.GetVertex(0)->y || b.GetVertex(2)->y <= a.GetVertex(0)->y;
            EXPECT_TRUE(apart) << n << " and " << m;
        }
    }
}

TEST_F(ForestGeneratorTest, ALayoutWithoutTemplatesOrTargetWidthPlacesNothing)
{
    m_store.AddType("empty");
    m_store.AddType("one");
    // A template goes to the type added last, so "one" receives it and type 0 stays empty.
    m_store.AddTemplate(ForestBox(0, 0, 8, 8), -1);
    // The first three rows have a good target and a type that gives no template; the last three
    // use type 1, which has one, so the target alone is the reason nothing is placed.
    struct Case {
        const char* what;
        int32_t type;
        CEditorPolygon target;
    } cases[] = {
        {"no type", -1, ForestBox(0, 0, 640, 640)},
        {"a type without templates", 0, ForestBox(0, 0, 640, 640)},
        {"a type the store no longer has", 5, ForestBox(0, 0, 640, 640)},
        {"a target of no width", 1, CEditorPolygon({{10, 0}, {10, 100}, {10, 50}})},
        {"a target of no height", 1, CEditorPolygon({{0, 10}, {100, 10}, {50, 10}})},
        {"no target", 1, CEditorPolygon()},
    };
    for (const Case& c : cases) {
        m_generator.SetTarget(c.target);
        m_generator.Start(c.type);
        m_generator.Step(kForestStepAttempts);
        EXPECT_EQ(m_generator.GetInstanceCount(), 0) << c.what;
        EXPECT_EQ(m_generator.GetRatio(), 0) << c.what;
        // Placing and painting run on the empty layout too, and have to cope with having no
        // instances.
        m_generator.PlaceObjects();
        m_generator.PaintBaseFloor();
        m_generator.PaintTemplateFloor();
    }
}

// The module on the command bar: item 4014 checked and its commands in
// "Extra" while it lives; a warning when the template file cannot be
// written; Space opens and closes the template types' lookup window.
TEST_F(EditorBarsFixture, TheForestEditorHoldsTheExtraGroupAndWarnsOfAnUnwritableTemplateFile)
{
    std::filesystem::create_directories("editor");
    std::filesystem::create_directories("bmg");
    ASSERT_TRUE(WriteSampleEditorLayouts("."));
    WriteTextFile("editor/view_prop.dat", "");
    CEditorMapView view(nullptr);
    auto* bar = new CCommandBar(nullptr, nullptr, 0, 0, true);
    bar->AddItems(kEditorCommandTable);
    g_PlateManager->AddPlate(kEditorPlateLayer, bar, 0, 0, 1);
    g_CommandBar = bar;
    // Gives null when either the group or the item is missing. The same lookup can therefore be
    // used after the editor is gone, when the extra group no longer holds its commands.
    const auto item = [bar](int32_t group, int32_t id) -> const CCommandMenuItem* {
        const CCommandMenu* menu = bar->Root()->FindGroup(group);
        return menu ? menu->FindItem(id) : nullptr;
    };
    {
        // The editor lives in a block of its own so that what its destructor takes back can be
        // checked after the closing brace.
        CForestEditor editor(&view);
        EXPECT_EQ(view.ModeText(), kForestModeText);
        ASSERT_NE(item(1004, kForestModuleCommand), nullptr);
        EXPECT_TRUE(item(1004, kForestModuleCommand)->checked);
        EXPECT_NE(item(kCommandGroupExtra, 12001), nullptr) << "Add To Template List";
        EXPECT_NE(item(12002, 12011), nullptr) << "Generate All";
        EXPECT_NE(item(15001, 15004), nullptr) << "Import Templates";
        // The warning is raised on construction, before any command. No template file has been
        // saved at this point; once one has been, further down, a new editor stays silent.
        EXPECT_EQ(EditorMessageTexts(), (std::vector<std::string>{"Cannot write to templates.dat - your changes will be lost!"}));
        DeleteEditorMessages();

        editor.OnKey(ForestKey(VK_SPACE));
        ASSERT_NE(editor.TypeWindow(), nullptr);
        EXPECT_EQ(editor.TypeWindow()->ListType(), kLookupTemplateTypes);
        editor.OnKey(ForestKey(VK_SPACE));
        EXPECT_EQ(editor.TypeWindow(), nullptr);
        // Generation without a type says so every frame.
        editor.Polygon() = ForestBox(0, 0, 640, 640);
        // Generation is entered although no type is selected, as the mode text shows.
        editor.OnCommand(12009);
        EXPECT_EQ(view.ModeText(), "forest template mode / generation...");
        // The key is used up by ending the generation. Otherwise Space would have opened the type
        // window, which the next checks rule out.
        editor.OnKey(ForestKey(VK_SPACE));
        EXPECT_EQ(editor.GetSubmode(), kForestNoSubmode) << "any key ends the generation";
        EXPECT_EQ(editor.TypeWindow(), nullptr) << "and does nothing else";
        // Opens the window once more and leaves it open on purpose, so that the editor's end has a
        // window to close.
        editor.OnKey(ForestKey(VK_SPACE));
    }
    EXPECT_FALSE(item(1004, kForestModuleCommand)->checked);
    EXPECT_EQ(item(kCommandGroupExtra, 12001), nullptr);
    EXPECT_EQ(g_PlateManager->FindPlate("LookupWindow", nullptr), nullptr) << "the type window went with the module";

    // With a template file in place, the second editor below has nothing to warn about.
    g_TemplateStore.Save(kTemplateStoreFile);
    {
        CForestEditor editor(&view);
        EXPECT_TRUE(EditorMessageTexts().empty());
    }
    std::filesystem::remove("editor/templates.000");
    // The bar was made for this test, so the global must not go on pointing at it.
    g_CommandBar = nullptr;
}

// Adds an empty global template store to the wall tests' world. The store outlives a single test,
// so it is cleared on both sides, and type 0 is then the first type a test adds.
class ForestEditorTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        g_TemplateStore.Clear();
    }
    void TearDown() override
    {
        g_TemplateStore.Clear();
        WallWorldTest::TearDown();
    }

    // The live objects as (type, x, y) of their box corners, sorted.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> LiveCorners() const
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> corners;
        for (int32_t n = 0; n < LiveCount(); ++n) {
            // An object's position is relative to the world origin, and its image cube adds the
            // offset to the box corner. The sum is the coordinate PlaceObject was given, so tests
            // can compare the two directly.
            const ImageCube cube = GetObjectImageCube(Live(n)->parent);
            corners.emplace_back(Live(n)->parent, OriginX() + Live(n)->x + cube.x0,
                                 OriginY() + Live(n)->y + cube.y0);
        }
        // Sorting by type, then x, then y makes the comparison independent of the order in which
        // objects are held.
        std::sort(corners.begin(), corners.end());
        return corners;
    }
};

TEST_F(ForestEditorTest, KeysStepTheTypeAndTemplateOnlyWhereTheyMayAndGenerationNeedsAPolygon)
{
    g_TemplateStore.AddType("a");
    g_TemplateStore.AddTemplate(ForestBox(0, 0, 64, 64), -1);
    g_TemplateStore.AddTemplate(ForestBox(0, 0, 32, 32), -1);
    g_TemplateStore.AddType("b");
    g_TemplateStore.AddType("c");
    // The editor also works without a map view, which keeps these tests clear of plates and texts.
    CForestEditor editor(nullptr);
    EXPECT_EQ(editor.GetSubmode(), kForestNoSubmode);
    // The rows build on one another: the type and template carry over, and the submode alone is
    // set anew. The type goes -1, 0, 2, 0 and the template, with two to choose from, goes 0, 1, 0,
    // 1.
    struct Step {
        const char* what;
        int key;
        int32_t submodeBefore;
        int32_t type;
        int32_t templ;
    } steps[] = {
        {"page up outside placing", VK_PRIOR, kForestNoSubmode, -1, -1},
        {"numpad + from none selects the first type", VK_ADD, kForestNoSubmode, 0, -1},
        {"numpad - from the first wraps to the last", VK_SUBTRACT, kForestNoSubmode, 2, -1},
        {"numpad + wraps to the first", VK_ADD, kForestNoSubmode, 0, -1},
        {"page up from none selects template 0", VK_PRIOR, kForestPlaceSingle, 0, 0},
        {"page up", VK_PRIOR, kForestPlaceWithTiles, 0, 1},
        {"page up wraps", VK_PRIOR, kForestPlaceSingle, 0, 0},
        {"page down wraps from 0 to the last", VK_NEXT, kForestPlaceSingle, 0, 1},
        {"numpad + forgets the template", VK_ADD, kForestPlaceSingle, 1, -1},
        {"page up on a type without templates", VK_PRIOR, kForestPlaceSingle, 1, -1},
    };
    for (const Step& s : steps) {
        editor.SetSubmode(s.submodeBefore);
        // The key counts as handled even where it changes nothing, such as page up outside the
        // placing submodes.
        EXPECT_TRUE(editor.OnKey(ForestKey(s.key))) << s.what;
        EXPECT_EQ(editor.GetSelectedType(), s.type) << s.what;
        EXPECT_EQ(editor.GetSelectedTemplate(), s.templ) << s.what;
    }

    // 'G' with fewer than three vertices keeps the submode.
    editor.SetSubmode(kForestAddVertex);
    editor.Polygon().Append(0, 0);
    editor.Polygon().Append(640, 0);
    editor.OnKey(ForestKey('G'));
    EXPECT_EQ(editor.GetSubmode(), kForestAddVertex);
    // The third vertex is what lets 'G' through. The selected type "b" has no templates, and that
    // does not stop the submode from being entered.
    editor.Polygon().Append(640, 640);
    editor.OnKey(ForestKey('G'));
    EXPECT_EQ(editor.GetSubmode(), kForestGenerate);
    // While generating any key ends it and does nothing else.
    EXPECT_TRUE(editor.OnKey(ForestKey(VK_ADD)));
    EXPECT_EQ(editor.GetSubmode(), kForestNoSubmode);
    // Numpad + would have stepped the type from 1 to 2, so the unchanged 1 shows that the key was
    // spent on ending the generation.
    EXPECT_EQ(editor.GetSelectedType(), 1);
    // A key that is not held any more counts for nothing.
    EditorKeyRecord up = ForestKey(VK_ADD);
    up.down = 0;
    EXPECT_FALSE(editor.OnKey(up));
    EXPECT_EQ(editor.GetSelectedType(), 1);
}

TEST_F(ForestEditorTest, TheMouseDrawsMovesAndEditsThePolygon)
{
    CForestEditor editor(nullptr);
    editor.OnCommand(14002);
    ASSERT_EQ(editor.GetSubmode(), kForestAddVertex);
    // Each corner gets a move and then a press. Four vertices come out of eight records, so a move
    // alone adds nothing.
    for (auto [x, y] : {std::pair{100, 100}, {300, 100}, {300, 300}, {100, 300}}) {
        editor.OnMouse(ForestMouse(x, y));
        editor.OnMouse(ForestMouse(x, y, true));
    }
    ASSERT_EQ(editor.Polygon().GetCount(), 4);

    // Move vertex: picked only within 9 units; dragged while held.
    editor.OnCommand(14006);
    editor.OnMouse(ForestMouse(310, 100));
    EXPECT_EQ(editor.GetSelectedVertex(), -1) << "10 units away";
    // Vertex 1 stands at (300, 100), so this is 9 units away, the furthest distance at which it is
    // still picked.
    editor.OnMouse(ForestMouse(309, 100));
    EXPECT_EQ(editor.GetSelectedVertex(), 1);
    editor.OnMouse(ForestMouse(309, 100, true));
    EXPECT_TRUE(editor.IsDragging());
    editor.OnMouse(ForestMouse(350, 80));
    editor.OnMouse(ForestMouse(350, 80, false, true));
    EXPECT_FALSE(editor.IsDragging());
    // The vertex lands on the mouse itself. The 9 units between the two at the press are not kept,
    // or x would be 341.
    EXPECT_EQ(editor.Polygon().GetVertex(1)->x, 350);
    EXPECT_EQ(editor.Polygon().GetVertex(1)->y, 80);

    // Insert vertex into the edge 3 -> 0, then it moves with the mouse.
    editor.OnCommand(14007);
    // The point lies on the edge from vertex 3 at (100, 300) back to vertex 0 at (100, 100). The
    // new vertex goes behind vertex 3 as index 4, and the submode changes so that it can be
    // dragged at once.
    editor.OnMouse(ForestMouse(100, 200, true));
    EXPECT_EQ(editor.GetSubmode(), kForestMoveVertex);
    ASSERT_EQ(editor.Polygon().GetCount(), 5);
    EXPECT_EQ(editor.Polygon().GetVertex(4)->y, 200);

    // Delete vertex.
    editor.OnCommand(14005);
    editor.OnMouse(ForestMouse(100, 200, true));
    EXPECT_EQ(editor.Polygon().GetCount(), 4);

    // Move polygon: a click outside starts no drag; inside it drags.
    editor.OnCommand(14003);
    // The polygon starts at x = 100, so (20, 20) is outside it. The release that follows ends the
    // click before the next press.
    editor.OnMouse(ForestMouse(20, 20, true));
    EXPECT_FALSE(editor.IsDragging());
    editor.OnMouse(ForestMouse(20, 20, false, true));
    editor.OnMouse(ForestMouse(200, 200, true));
    EXPECT_TRUE(editor.IsDragging());
    // The mouse moves by (10, 30) from the press at (200, 200), and the polygon moves by the same
    // amount: vertex 0 goes from (100, 100) to (110, 130).
    editor.OnMouse(ForestMouse(210, 230));
    editor.OnMouse(ForestMouse(210, 230, false, true));
    EXPECT_EQ(editor.Polygon().GetVertex(0)->x, 110);
    EXPECT_EQ(editor.Polygon().GetVertex(0)->y, 130);
}

TEST_F(ForestEditorTest, ACapturedTemplateIsPlacedAgainOnTheGrid)
{
    // Two barrels and a post inside the polygon, one barrel outside.
    const int32_t bx = OriginX() + 640;
    const int32_t by = OriginY() + 700;
    ASSERT_GE(CMetaObjectList::PlaceObject(bx + 10, by + 20, 0, kTypeBarrel, false), 0);
    ASSERT_GE(CMetaObjectList::PlaceObject(bx + 70, by + 40, 0, kTypePost, false), 0);
    // The polygon used below ends at bx + 150, so this barrel must not turn up in the template.
    ASSERT_GE(CMetaObjectList::PlaceObject(bx + 500, by + 40, 0, kTypeBarrel, false), 0);
    g_TemplateStore.AddType("camp");
    CForestEditor editor(nullptr);

    // Without a type: nothing is added and the polygon goes all the same.
    editor.Polygon() = ForestBox(bx - 30, by - 30, bx + 150, by + 100);
    editor.OnCommand(12001);
    EXPECT_EQ(g_TemplateStore.GetTemplateCount(0), 0);
    EXPECT_EQ(editor.Polygon().GetCount(), 0);
    EXPECT_EQ(editor.GetSubmode(), kForestAddVertex);

    editor.OnKey(ForestKey(VK_ADD));
    editor.Polygon() = ForestBox(bx - 30, by - 30, bx + 150, by + 100);
    // The key does the same as command 12001 did above, this time with a type selected to receive
    // the template.
    editor.OnKey(ForestKey('A'));
    ASSERT_EQ(g_TemplateStore.GetTemplateCount(0), 1);
    const CEditorTemplate& captured = g_TemplateStore.GetTemplate(0, 0);
    // The template's origin is the polygon's upper left corner rounded down to the 64-unit grid: a
    // corner at 1000 gives 1000 - 40 = 960. Objects and outline are stored relative to it.
    const int32_t ox = (bx - 30) - (bx - 30) % 64;
    const int32_t oy = (by - 30) - (by - 30) % 64;
    std::vector<std::tuple<int32_t, int32_t, int32_t>> objects;
    for (const TemplateObject& object : captured.objects)
        objects.emplace_back(object.type, object.x, object.y);
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                           {kTypePost, bx + 70 - ox, by + 40 - oy}, {kTypeBarrel, bx + 10 - ox, by + 20 - oy}}));
    EXPECT_EQ(captured.outline.GetVertex(0)->x, bx - 30 - ox) << "the outline is relative to the origin";
    EXPECT_EQ(captured.outline.GetVertex(0)->y, by - 30 - oy);
    // One cell for each tile corner inside, relative to the origin tile.
    ASSERT_FALSE(captured.cells.empty());
    // A cell counts tiles from the origin tile. Adding ox / 64, which is exact because ox lies on
    // the grid, and multiplying by 64 gives the corner in world units, and that corner must be
    // inside the captured polygon.
    for (const TemplateTerrainCell& cell : captured.cells) {
        EXPECT_TRUE(ForestBox(bx - 30, by - 30, bx + 150, by + 100)
                        .Contains((ox / 64 + cell.tileX) * 64, (oy / 64 + cell.tileY) * 64));
        EXPECT_EQ(cell.terrain, -1) << "no terrain table";
    }

    // Place single at the mouse: the anchor lands on the 64-unit grid.
    editor.OnCommand(12010);
    editor.OnKey(ForestKey(VK_PRIOR));
    ASSERT_EQ(editor.GetSelectedTemplate(), 0);
    const int32_t mx = OriginX() + 1500;
    const int32_t my = OriginY() + 1300;
    int32_t ax = 0;
    int32_t ay = 0;
    editor.GetPlacementAnchor(mx, my, &ax, &ay);
    const CEditorPolygon& outline = captured.outline;
    // The outline is centred on the mouse and the result rounded to the nearest grid line. It is
    // 180 units wide, so a mouse at 1000 gives 1000 - 90 + 32 = 942, which is 14 whole tiles, or
    // 896.
    EXPECT_EQ(ax, (mx - (outline.GetMaxX() - outline.GetMinX()) / 2 + 32) / 64 * 64);
    EXPECT_EQ(ay, (my - (outline.GetMaxY() - outline.GetMinY()) / 2 + 32) / 64 * 64);
    const auto before = LiveCorners();
    editor.OnMouse(ForestMouse(mx, my, true));
    auto after = LiveCorners();
    ASSERT_EQ(after.size(), before.size() + 2);
    // Taking out the corners that were there before leaves just the two new objects, wherever
    // sorting put them. The size check above makes sure there are exactly two more.
    for (const auto& corner : before)
        after.erase(std::find(after.begin(), after.end(), corner));
    // The anchor takes the place of the captured origin, so the distances between the objects are
    // the same as in the original group.
    EXPECT_EQ(after, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{
                         {kTypePost, ax + bx + 70 - ox, ay + by + 40 - oy},
                         {kTypeBarrel, ax + bx + 10 - ox, ay + by + 20 - oy}}));
}

TEST_F(ForestEditorTest, TheLayoutsObjectsArePlacedAtTheirOffsetsEachTimeTheCommandRuns)
{
    g_TemplateStore.AddType("grove");
    g_TemplateStore.AddTemplate(ForestBox(0, 0, 64, 64), -1);
    // The object belongs to the template added just before, and its 16 and 20 are offsets from
    // that template's origin.
    g_TemplateStore.AddObject(16, 20, 0, kTypeBarrel, -1);
    CForestEditor editor(nullptr);
    // The seed is set before the command that starts the generation, so the layout comes out the
    // same on each run.
    editor.Generator().SetSeed(3);
    editor.OnKey(ForestKey(VK_ADD));
    const int32_t x0 = OriginX() + 400;
    const int32_t y0 = OriginY() + 500;
    editor.Polygon() = ForestBox(x0, y0, x0 + 400, y0 + 400);
    editor.OnCommand(12009);
    ASSERT_EQ(editor.GetSubmode(), kForestGenerate);
    // The generator is stepped directly, as no frames run here. The target holds at most 39
    // squares of 64 by area, and a few are enough for the checks.
    for (int frame = 0; frame < 40; ++frame)
        editor.Generator().Step(kForestStepAttempts);
    const int32_t count = editor.Generator().GetInstanceCount();
    ASSERT_GT(count, 2);
    editor.OnCommand(14002);
    // The layout has to outlive the submode, because the placing command below works from it.
    EXPECT_EQ(editor.Generator().GetInstanceCount(), count) << "leaving generation keeps the layout";

    editor.OnCommand(12006);
    std::vector<std::tuple<int32_t, int32_t, int32_t>> expected;
    for (int32_t n = 0; n < count; ++n) {
        const TemplateInstance& instance = editor.Generator().GetInstance(n);
        // The target was given in world units, so the instance offsets are too, and adding the
        // object's own offset gives its place in the world.
        expected.emplace_back(kTypeBarrel, instance.offsetX + 16, instance.offsetY + 20);
    }
    std::sort(expected.begin(), expected.end());
    // The whole list of live objects is compared, so the command may add nothing beyond the one
    // barrel of each instance.
    EXPECT_EQ(LiveCorners(), expected);
    editor.OnCommand(12006);
    // The command does not remember that it has run. The second run puts another barrel at each
    // place, giving 2 * count.
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), size_t(2 * count)) << "twice placed, twice there";
}

} // namespace
