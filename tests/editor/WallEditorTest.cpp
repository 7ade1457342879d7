// The wall editor over the wall tests' world: walls dragged through the
// module's mouse and preview, the junction pieces of the edge rules at both
// ends; doors, windows, inside and outside forms, variations, removal with
// attachments, attachments and torches; keys and the region; the map view's
// meta-object drawing.
#include "EditorMessages.h"
#include "WallTestSupport.h"

#include "core/ShellState.h"
#include "editor/EditorMapView.h"
#include "editor/MapViewLayers.h"
#include "editor/ObjectTypeFiles.h"
#include "editor/WallEditor.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/SpriteSorter.h"
#include "graphics/VorskedBinding.h"
#include "objects/ObjectManager.h"
#include "platform/win32/GamePath.h"
#include "platform/win32/WinUser.h"
#include "support/NullRenderer.h"
#include "world/ParentObject.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Stone: runs 64 long (type 0), a depth run 128 deep (type 1), an edge post
// (type 2) at free ends, two doors (types 4 and 6), a window like the run
// (type 4) and an inner run (type 6) in the tests that load them; long: a
// run of two 64 pieces (type 4) only.
const std::string kWallHead = "startsection metaobjects\n"
                              "group stone\n"
                              "startdef metaobject WALL run\n"
                              "walltype NORMAL outside\n"
                              "object 0 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL deep\n"
                              "size 9 128\n"
                              "object 1 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL post\n"
                              "walltype EDGE outside\n"
                              "object 2 0 0 0\n"
                              "enddef metaobject\n";
const std::string kWallTail = "endsection metaobjects\n"
                              "startsection edgerules\n"
                              "startdef edgerules stone\n"
                              "case 02\n"
                              "edge left outside post\n"
                              "case 08\n"
                              "edge right outside post\n"
                              "endsection edgerules\n";
const std::string kLongType = "group long\n"
                              "startdef metaobject WALL long_run\n"
                              "walltype NORMAL outside\n"
                              "size 128 9\n"
                              "object 4 0 0 0\n"
                              "object 4 right X 0 0 on 1\n"
                              "enddef metaobject\n";

std::string WallElementMeta(const char* name, const char* kind, int32_t type)
{
    return std::string("startdef metaobject WALL ") + name + "\nwalltype " + kind + "\nobject " +
           std::to_string(type) + " 0 0 0\nenddef metaobject\n";
}

// A barrel hung on runs as the "torch".
const std::string kTorch = "group hangings\n"
                           "startdef metaobject ATTACH torch\n"
                           "placement on 0\n"
                           "object 3 0 0 0\n"
                           "enddef metaobject\n";

class WallEditorTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        m_screenWidth = g_ScreenWidth;
        m_screenHeight = g_ScreenHeight;
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        ASSERT_TRUE(GameMakeFolder("editor"));
        WriteTextFile("editor/view_prop.dat", "");
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_view->SetOrigin(OriginX() + 512, OriginY() + 512);
        g_SpriteSorter = &m_sorter;
    }
    void TearDown() override
    {
        g_SpriteSorter = nullptr;
        m_editor.reset();
        m_view.reset();
        g_ScreenWidth = m_screenWidth;
        g_ScreenHeight = m_screenHeight;
        WallWorldTest::TearDown();
    }

    CWallEditor& Editor()
    {
        if (!m_editor)
            m_editor = std::make_unique<CWallEditor>(m_view.get());
        return *m_editor;
    }
    int32_t ViewX() const { return m_view->GetOriginX(); }
    int32_t ViewY() const { return m_view->GetOriginY(); }
    // A grid point well inside the view and the loaded window.
    int32_t GridX() const { return (ViewX() / 64 + 4) * 64; }
    int32_t GridY() const { return (ViewY() / 64 + 4) * 64; }

    void Key(int key, bool shift = false)
    {
        EditorKeyRecord record;
        record.key = uint8_t(key);
        record.shift = shift ? 1 : 0;
        record.down = 1;
        Editor().OnKey(record);
    }
    // A mouse event over the absolute point (x, y).
    void Mouse(int32_t x, int32_t y, bool pressed, bool down, bool released, bool ctrl = false)
    {
        EditorMouseRecord record;
        record.x = x - ViewX();
        record.y = y - ViewY();
        record.leftPressed = pressed;
        record.leftDown = down;
        record.leftReleased = released;
        record.ctrl = ctrl;
        Editor().OnMouse(record);
    }
    void Click(int32_t x, int32_t y, bool ctrl = false)
    {
        Mouse(x, y, true, true, false, ctrl);
        Mouse(x, y, false, false, true, ctrl);
    }
    // The drag the module sees from grid point to grid point: the points
    // are (x, y - 1) of the grid points under the mouse.
    void Drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        Mouse(x1 + 5, y1 + 5, true, true, false);
        Mouse(x2 + 5, y2 + 5, false, true, false);
        Editor().DrawWallPreview();
        Mouse(x2 + 5, y2 + 5, false, false, true);
    }
    // The next sort's pick under the pointer.
    void PickNext(const CObjectInstance* instance)
    {
        if (!instance) {
            m_sorter.m_hitCount = 0;
            return;
        }
        m_sorter.m_hits[0] = {instance->index, kPickObject, 3};
        m_sorter.m_hitCount = 1;
    }

    // Absolute cube origins and types of the live objects, sorted.
    using Placed = std::tuple<int32_t, int32_t, int32_t>;
    std::vector<Placed> Pieces() const
    {
        std::vector<Placed> pieces;
        for (int32_t i = 0; i < LiveCount(); ++i) {
            const CObjectInstance* instance = Live(i);
            const ImageCube cube = GetObjectImageCube(instance->parent);
            pieces.emplace_back(instance->parent, OriginX() + instance->x + cube.x0,
                                OriginY() + instance->y + cube.y0);
        }
        std::sort(pieces.begin(), pieces.end());
        return pieces;
    }
    // A piece of the meta object with its cube origin at the absolute point.
    CObjectInstance* Put(const char* meta, int32_t x, int32_t y)
    {
        const int32_t n = g_MetaObjectList->PlaceMetaObject(x, y, 0, Meta(meta), true, false);
        return n >= 0 ? Live(n) : nullptr;
    }
    // A single object with its cube origin at the absolute point.
    CObjectInstance* PutObject(int32_t type, int32_t x, int32_t y)
    {
        const ImageCube cube = GetObjectImageCube(type);
        const int32_t n = m_objects->CreateObject(type, x - cube.x0, y - cube.y0, 0, 0, nullptr, false);
        return n >= 0 ? Live(n) : nullptr;
    }

    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CWallEditor> m_editor;
    CSpriteSorter m_sorter;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};

TEST_F(WallEditorTest, DraggedWallsPlaceTheBuildersElementsAndTheJunctionPieces)
{
    LoadRules(kWallHead + kLongType + kWallTail);
    ASSERT_EQ(g_EdgeRules.GetCount(), 2);
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    const int32_t y = gy - 1;
    struct Case {
        const char* what;
        int32_t wallType;
        int32_t dx, dy;
        std::vector<Placed> pieces;
    } const cases[] = {
        // x direction, length 256 from x + 1; a post before the first run
        // and one after the last.
        {"four runs with posts",
         0,
         256,
         0,
         {{kTypeWallX, gx + 1, y},
          {kTypeWallX, gx + 65, y},
          {kTypeWallX, gx + 129, y},
          {kTypeWallX, gx + 193, y},
          {kTypePost, gx + 1 - 9, y},
          {kTypePost, gx + 257, y}}},
        // dx -64, dy 64: the depth direction, 128 long, from the start less
        // dy and the smallest width (9); no case for its ends.
        {"a depth run", 0, -64, 64, {{kTypeWallDepth, gx - 64 - 9 + 1, y + 64}}},
        // dx -192, dy 64: the x direction from the end's x, at the start's y;
        // the run ending at the start gets a post.
        {"runs back to the left",
         0,
         -192,
         64,
         {{kTypeWallX, gx - 191, y}, {kTypeWallX, gx - 127, y}, {kTypeWallX, gx - 63, y}, {kTypePost, gx + 1, y}}},
        // 192 of pieces 128 long: the piece that fits is placed.
        {"a partial wall", 1, 192, 0, {{kTypeWallOther, gx + 1, y}, {kTypeWallOther, gx + 65, y}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_editor.reset();
        Key('P');
        while (Editor().GetWallType() < c.wallType)
            Key(VK_ADD);
        Drag(gx, gy, gx + c.dx, gy + c.dy);
        EXPECT_FALSE(Editor().IsDrawing());
        std::vector<Placed> expected = c.pieces;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Pieces(), expected);
        while (LiveCount() > 0)
            m_objects->DeleteObject(OriginX() + Live(0)->x, OriginY() + Live(0)->y, Live(0)->tileSlot);
    }

    // A wall dragged over the object under the pointer clears it; the
    // module holds on to nothing that is gone.
    m_editor.reset();
    Key(VK_ADD);
    Key('P');
    CObjectInstance* barrel = PutObject(kTypeBarrel, gx + 100, gy - 1);
    ASSERT_NE(barrel, nullptr);
    PickNext(barrel);
    Drag(gx, gy, gx + 256, gy);
    EXPECT_TRUE(LiveOfType(kTypeBarrel).empty());
    const CObjectInstance* info = Editor().GetInfoInstance();
    bool live = info == nullptr;
    for (int32_t i = 0; i < LiveCount(); ++i)
        live = live || Live(i) == info;
    EXPECT_TRUE(live);
    PickNext(nullptr);
    while (LiveCount() > 0)
        m_objects->DeleteObject(OriginX() + Live(0)->x, OriginY() + Live(0)->y, Live(0)->tileSlot);

    // Without a wall type a drag builds nothing.
    m_editor.reset();
    Key('P');
    Drag(gx, gy, gx + 256, gy);
    EXPECT_EQ(LiveCount(), 0);
}

TEST_F(WallEditorTest, ADragTheWallTypeCannotBuildIsTold)
{
    LoadRules(kWallHead + kLongType +
              "group flat\nstartdef metaobject WALL flat_run\nwalltype NORMAL outside\nsize 64 9\nobject 0 0 0 "
              "0\nenddef metaobject\nstartdef metaobject WALL flat_post\nwalltype EDGE outside\nsize 24 "
              "16\nobject 2 0 0 0\nenddef metaobject\n" +
              kWallTail);
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    Key(VK_ADD);
    Key('P');
    Drag(gx, gy, gx + 128, gy);
    EXPECT_EQ(LiveOfType(kTypeWallX).size(), 2u);
    EXPECT_EQ(m_view->MessageText(), "");

    // What the wall type cannot build is told, with the length asked for:
    // the long type has no piece of 64; the flat type no depth piece (its
    // thinnest element is its post).
    struct Case {
        int32_t wallType;
        int32_t dx, dy;
        const char* message;
    } const cases[] = {{1, 64, 0, "No horiz. with 64"}, {2, -64, 64, "No vert. with 128"}};
    for (const Case& c : cases) {
        while (Editor().GetWallType() < c.wallType)
            Key(VK_ADD);
        const int32_t before = LiveCount();
        Drag(gx + 512, gy, gx + 512 + c.dx, gy + c.dy);
        EXPECT_EQ(LiveCount(), before);
        EXPECT_EQ(m_view->MessageText(), c.message);
    }
}

TEST_F(WallEditorTest, TheDepthRunIsShortenedAtAWallEnd)
{
    LoadRules(kWallHead + kWallTail);
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    Key(VK_ADD);
    Key('P');
    // A run whose front edge holds the depth run's lower end (q.x - 9).
    ASSERT_NE(Put("run", gx - 64 - 9 - 30, gy + 63), nullptr);
    EXPECT_TRUE(Editor().HasWallEndAt(gx - 64 - 9, gy + 63));
    Mouse(gx + 5, gy + 5, true, true, false);
    Mouse(gx - 64 + 5, gy + 64 + 5, false, true, false);
    Editor().DrawWallPreview();
    EXPECT_FALSE(Editor().GetWallAxis());
    EXPECT_EQ(Editor().GetWallOriginX(), gx - 64 - 9 + 4);
    EXPECT_EQ(Editor().GetWallOriginY(), gy - 1 + 64 - 4);
    EXPECT_EQ(Editor().Builder().GetResultCount(), 0) << "119 units: no depth piece fits";
}

TEST_F(WallEditorTest, KeysChooseSubModesWallTypesDoorsAndRegions)
{
    LoadRules(kWallHead + WallElementMeta("door_a", "DOOR outside", kTypeWallOther) +
              WallElementMeta("door_b", "DOOR outside", kTypeWallInner) + kLongType + kTorch + kWallTail);
    CRegionSet regions(0);
    CRegionSet* const savedRegions = g_RegionSets[0];
    g_RegionSets[0] = &regions;

    // Numpad + stops at the last wall type, - at the first.
    for (int n = 0; n < 4; ++n)
        Key(VK_ADD);
    EXPECT_EQ(Editor().GetWallType(), 1);
    Key(VK_SUBTRACT);
    Key(VK_SUBTRACT);
    EXPECT_EQ(Editor().GetWallType(), 0);

    // D enters the door mode, then steps through the doors, wrapping.
    // The first D takes the first door at once, so that a click puts it in.
    Key('D');
    EXPECT_EQ(Editor().GetSubMode(), kWallModeDoor);
    EXPECT_EQ(m_view->ModeText(), "wall editing mode / submode insert door");
    EXPECT_EQ(Editor().GetDoor(), Meta("door_a"));
    Key('D');
    EXPECT_EQ(Editor().GetDoor(), Meta("door_b"));
    Key('D');
    EXPECT_EQ(Editor().GetDoor(), Meta("door_a"));
    // A click puts the door in at (G.x + 1, G.y - 1), then draw mode.
    Click(GridX() + 5, GridY() + 5);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallOther, GridX() + 1, GridY() - 1}}));
    EXPECT_EQ(Editor().GetSubMode(), kWallModeDraw);
    // A wall type without doors: none current, a click places nothing and
    // says why.
    Key(VK_ADD);
    Key('D');
    Key('D');
    EXPECT_EQ(Editor().GetDoor(), -1);
    Click(GridX() + 64 * 3, GridY() + 5);
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_EQ(m_view->MessageText(), "No door in walltype long");

    // Numpad + in the attach mode steps through the attachments, wrapping.
    Key('A');
    EXPECT_EQ(Editor().GetAttachEntry(), -1);
    Key(VK_ADD);
    EXPECT_EQ(Editor().GetAttachEntry(), 0);
    Key(VK_ADD);
    EXPECT_EQ(Editor().GetAttachEntry(), 0);
    Key(VK_SUBTRACT);
    EXPECT_EQ(Editor().GetAttachEntry(), 0);
    EXPECT_EQ(Editor().GetWallType(), 1);

    // Every letter's sub-mode and its line.
    const std::vector<std::tuple<int, int32_t, const char*>> letters = {
        {'P', kWallModeDraw, "wall editing mode / submode draw"},
        {'S', kWallModeSelect, "wall editing mode / submode select - not implemented yet"},
        {'W', kWallModeWindow, "wall editing mode / submode insert window"},
        {'F', kWallModeFinalize, "wall editing mode / submode finalize"},
        {'L', kWallModeSchematic, "wall editing mode / schematic mode"},
        {'R', kWallModeRemove, "wall editing mode / remove wall-elements"},
        {'I', kWallModeInside, "wall editing mode / change to inside wall"},
        {'O', kWallModeOutside, "wall editing mode / change to outside wall"},
        {'C', kWallModeVariation, "wall editing mode / change wall elements (variations)"},
        {'T', kWallModeTorch, "wall editing mode / attach torch mode"},
        {'Z', kWallModeSeeThrough, "see_through hack / submode none"},
        // Escape leaves any sub-mode, the see-through one too.
        {VK_ESCAPE, kWallModeNone, "wall editing mode / submode none"},
    };
    for (const auto& [key, mode, line] : letters) {
        Key(key);
        EXPECT_EQ(Editor().GetSubMode(), mode) << char(key);
        EXPECT_EQ(m_view->ModeText(), line);
    }
    Key('H');
    EXPECT_TRUE(Editor().GetDoorAxis());
    Key('V');
    EXPECT_FALSE(Editor().GetDoorAxis());
    Key('M');
    EXPECT_TRUE(Editor().GetWarning());
    Key('X', true);
    EXPECT_TRUE(Editor().GetInside()) << "the Shift state of the last key";

    // Q draws a region; Enter finishes it; Q again deletes it first.
    Key('Q');
    EXPECT_EQ(Editor().GetSubMode(), kWallModeRegion);
    for (auto [dx, dy] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {256, 0}, {256, 256}})
        Click(GridX() + dx + 5, GridY() + dy + 5);
    EXPECT_EQ(Editor().GetRegion(), -1);
    Key(VK_RETURN);
    EXPECT_EQ(Editor().GetSubMode(), kWallModeFinalize);
    const int32_t region = Editor().GetRegion();
    ASSERT_GE(region, 0);
    EXPECT_EQ(regions.GetRegion(region) != nullptr, true);
    Key('Q');
    EXPECT_EQ(Editor().GetRegion(), -2);
    EXPECT_EQ(regions.GetRegion(region), nullptr) << "the finished region is deleted";
    // Leaving the region mode with points pending finishes the region; a
    // single point makes none.
    Click(GridX() + 5, GridY() + 5);
    Key('P');
    EXPECT_EQ(Editor().GetRegion(), -2);
    g_RegionSets[0] = savedRegions;
}

TEST_F(WallEditorTest, WindowsReplaceElementsOfTheirSizeAndSide)
{
    LoadRules(kWallHead + WallElementMeta("window", "WINDOW outside", kTypeWallOther) + kWallTail);
    const int32_t x = GridX() + 1;
    const int32_t y = GridY() - 1;
    Key('W');
    // A depth run has no window of its size: no outline, a click does nothing.
    CObjectInstance* deep = Put("deep", x + 300, y);
    PickNext(deep);
    Click(x + 300, y);
    EXPECT_EQ(Editor().PickedObject(), nullptr);
    m_objects->DeleteObject(OriginX() + deep->x, OriginY() + deep->y, deep->tileSlot);

    PickNext(Put("run", x, y));
    Click(x, y);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallOther, x, y}}));
    // Ctrl + click turns it back.
    PickNext(Live(0));
    Click(x, y, true);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallX, x, y}}));
}

TEST_F(WallEditorTest, InsideAndOutsideFormsCarryTheInsideMark)
{
    LoadRules(kWallHead + WallElementMeta("inner", "NORMAL inside", kTypeWallInner) + kWallTail);
    const int32_t x = GridX() + 1;
    const int32_t y = GridY() - 1;
    Key(VK_ADD);
    Key('I');
    PickNext(Put("run", x, y));
    Click(x, y);
    std::vector<CObjectInstance*> inner = LiveOfType(kTypeWallInner);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_TRUE(HasSemantic(inner[0]->semantics, kSemInside));
    EXPECT_TRUE(LiveOfType(kTypeWallX).empty());
    // The inner run has no case of the stone rules at its ends (they ask
    // for outside runs): no posts.
    EXPECT_EQ(LiveCount(), 1);

    Key('O');
    PickNext(inner[0]);
    Click(x, y);
    std::vector<CObjectInstance*> runs = LiveOfType(kTypeWallX);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(HasSemantic(runs[0]->semantics, kSemInside));
    // The outside run gets its posts: both ends are free.
    EXPECT_EQ(LiveOfType(kTypePost).size(), 2u);

    // Without an inside form the element itself is marked, and unmarked.
    CObjectInstance* deep = Put("deep", x + 400, y);
    Key('I');
    PickNext(deep);
    Click(x + 400, y);
    EXPECT_TRUE(HasSemantic(deep->semantics, kSemInside));
    Key('O');
    PickNext(deep);
    Click(x + 400, y);
    EXPECT_FALSE(HasSemantic(deep->semantics, kSemInside));
    EXPECT_EQ(LiveOfType(kTypeWallDepth).size(), 1u);
}

TEST_F(WallEditorTest, VariationsCycleOnAClickAndNotOnADrag)
{
    LoadRules(kWallHead + WallElementMeta("carved", "SPECIAL outside", kTypeWallOther) + kWallTail);
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    Key('C');
    CObjectInstance* run = Put("run", gx + 1, gy - 1);
    SetObjectSemantic(run->semantics, kSemInside, 0);
    // A drag from one grid point to the next does nothing.
    PickNext(run);
    Mouse(gx + 5, gy + 5, true, true, false);
    Mouse(gx + 64 + 5, gy + 5, false, false, true);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallX, gx + 1, gy - 1}}));
    // A click steps to the next variant, keeping the inside mark; the last
    // wraps to the first.
    Click(gx + 5, gy + 5);
    std::vector<CObjectInstance*> carved = LiveOfType(kTypeWallOther);
    ASSERT_EQ(carved.size(), 1u);
    EXPECT_EQ(LiveCount(), 1);
    EXPECT_TRUE(HasSemantic(carved[0]->semantics, kSemInside));
    PickNext(carved[0]);
    Click(gx + 5, gy + 5);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallX, gx + 1, gy - 1}}));
}

TEST_F(WallEditorTest, ReplacingKeepsTheOldElementWhenNothingCanBeMade)
{
    // The window's type is past the object types: it cannot be made.
    LoadRules(kWallHead + kWallTail);
    CMetaObject* window = nullptr;
    {
        auto meta = std::make_unique<CMetaObject>();
        meta->kind = kMetaWall;
        meta->AddPart(kWallTestTypeCount + 3, 0, 0, 0);
        window = meta.get();
        g_MetaObjectList->Add(std::move(meta));
    }
    CObjectInstance* run = Put("run", GridX() + 1, GridY() - 1);
    CObjectInstance* picked = run;
    EXPECT_EQ(Editor().ReplaceElement(picked, window->index), nullptr);
    EXPECT_EQ(picked, run);
    EXPECT_EQ(LiveCount(), 1);
}

TEST_F(WallEditorTest, AVariationThatCannotBeMadeKeepsTheElement)
{
    // The carved run's type is past the object types.
    LoadRules(kWallHead + "startdef metaobject WALL carved\nwalltype SPECIAL outside\nsize 64 9\nobject " +
              std::to_string(kWallTestTypeCount + 3) + " 0 0 0\nenddef metaobject\n" + kWallTail);
    ASSERT_NE(Meta("carved"), -1);
    const int32_t gx = GridX();
    const int32_t gy = GridY();
    CObjectInstance* run = Put("run", gx + 1, gy - 1);
    Key('C');
    PickNext(run);
    Click(gx + 5, gy + 5);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallX, gx + 1, gy - 1}}));
    EXPECT_EQ(Editor().PickedObject(), run);
}

TEST_F(WallEditorTest, RemovingAnElementTakesWhatHangsOnIt)
{
    LoadRules(kWallHead + kTorch + kWallTail);
    const int32_t x = GridX() + 1;
    const int32_t y = GridY() - 1;
    CObjectInstance* run = Put("run", x, y);
    // The barrel's footprint depth is 8: on the front face its origin lies
    // 9 below the run's; on the right-hand face 2 up and 2 + 64 right.
    ASSERT_NE(PutObject(kTypeBarrel, x + 20, y + 9), nullptr);
    ASSERT_NE(PutObject(kTypeBarrel, x + 66, y - 2), nullptr);
    // A post standing on the front face is no attachment.
    ASSERT_NE(PutObject(kTypePost, x + 40, y + 9), nullptr);
    // A barrel elsewhere stays.
    ASSERT_NE(PutObject(kTypeBarrel, x + 20, y + 100), nullptr);
    ASSERT_EQ(LiveCount(), 5);
    Key('R');
    PickNext(run);
    Mouse(x, y, true, true, false);
    EXPECT_EQ(Editor().GetInfoInstance(), nullptr);
    EXPECT_EQ(Editor().PickedObject(), nullptr);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypePost, x + 40, y + 9}, {kTypeBarrel, x + 20, y + 100}}));
    PickNext(nullptr);

    // By position: the first wall element whose cube origin is there.
    Put("run", x, y);
    Editor().RemoveWallElementAt(x + 1, y);
    EXPECT_EQ(LiveOfType(kTypeWallX).size(), 1u);
    Editor().RemoveWallElementAt(x, y);
    EXPECT_TRUE(LiveOfType(kTypeWallX).empty());
}

TEST_F(WallEditorTest, AttachmentsAndTorchesHangWhereTheElementStands)
{
    LoadRules(kWallHead + kTorch + kWallTail);
    const int32_t x = GridX() + 1;
    const int32_t y = GridY() - 1;
    CObjectInstance* run = Put("run", x, y);
    // Sub-mode 5 with the first attachment.
    Key('A');
    Key(VK_ADD);
    PickNext(run);
    Click(x, y);
    std::vector<CObjectInstance*> barrels = LiveOfType(kTypeBarrel);
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_EQ(Pieces(), std::vector<Placed>({{kTypeWallX, x, y}, {kTypeBarrel, x, y}}));
    EXPECT_FALSE(HasSemantic(barrels[0]->semantics, kSemInside));
    m_objects->DeleteObject(OriginX() + barrels[0]->x, OriginY() + barrels[0]->y, barrels[0]->tileSlot);

    // Sub-mode 13 finds the torch for the element; the torch is marked.
    Key('T');
    PickNext(run);
    Mouse(x, y, false, false, false);
    EXPECT_EQ(Editor().GetAttachEntry(), 0);
    Click(x, y);
    barrels = LiveOfType(kTypeBarrel);
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_TRUE(HasSemantic(barrels[0]->semantics, kSemInside));

    // A depth run is no place for it.
    CObjectInstance* deep = Put("deep", x + 400, y);
    PickNext(deep);
    Mouse(x + 400, y, false, false, false);
    EXPECT_EQ(Editor().GetAttachEntry(), -1);
}

TEST_F(WallEditorTest, SeeThroughAsksThenRewritesTheObjectTypes)
{
    EditorMessageLayer layer;
    LoadRules(kWallHead + kWallTail);
    ASSERT_TRUE(GameMakeFolder("static"));
    std::filesystem::remove("static/objects.000");
    CObjectInstance* run = Put("run", GridX() + 1, GridY() - 1);
    const int32_t flags = m_objects->Parent(kTypeWallX).flags;
    Key('Z');
    PickNext(run);
    Click(GridX() + 1, GridY() - 1);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>({kWallSeeThroughQuestion}));
    EXPECT_EQ(m_objects->Parent(kTypeWallX).flags, flags) << "nothing before the answer";
    EXPECT_FALSE(std::filesystem::exists("static/objects.000"));

    // The answer: the flag toggled and every type record written.
    ASSERT_TRUE(CWallEditor::ToggleSeeThrough(kTypeWallX));
    EXPECT_EQ(m_objects->Parent(kTypeWallX).flags, flags ^ kSbNoLookThrough);
    EXPECT_EQ(std::filesystem::file_size("static/objects.000"), uintmax_t(kWallTestTypeCount) * 148u);
    std::filesystem::remove("static/objects.000");
    ASSERT_TRUE(CWallEditor::ToggleSeeThrough(kTypeWallX));
    EXPECT_EQ(m_objects->Parent(kTypeWallX).flags, flags);
    EXPECT_EQ(std::filesystem::file_size("static/objects.000"), uintmax_t(kWallTestTypeCount) * 148u);
    EXPECT_FALSE(CWallEditor::ToggleSeeThrough(kWallTestTypeCount));

    // A rewrite that fails (the temporary file's name is a folder) is told,
    // and the flag in memory goes back to what the file holds.
    DeleteEditorMessages();
    const Bytes before = ReadBinaryFile("static/objects.000");
    ASSERT_TRUE(std::filesystem::create_directories("static/objects.000.tmp"));
    EXPECT_FALSE(CWallEditor::ToggleSeeThrough(kTypeWallX));
    EXPECT_EQ(m_objects->Parent(kTypeWallX).flags, flags);
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>({kObjectTypesNotSaved}));
}

TEST_F(WallEditorTest, PartnersNeighbourMaskAndDirectionCodes)
{
    LoadRules(kWallHead + kWallTail);
    const int32_t x = GridX() + 1;
    const int32_t y = GridY() - 1;
    CObjectInstance* left = Put("run", x - 64, y);
    CObjectInstance* middle = Put("run", x, y);
    EXPECT_FALSE(Editor().FindPartners(middle)) << "only one partner";
    CObjectInstance* right = Put("run", x + 64, y);
    EXPECT_TRUE(Editor().FindPartners(middle));
    EXPECT_EQ(Editor().GetPartner(0), left);
    EXPECT_EQ(Editor().GetPartner(1), right);
    EXPECT_EQ(Editor().FindWallElementAt(x, y, 0, 0), middle);
    EXPECT_EQ(Editor().FindWallElementAt(0, 0, x + 64 + 63 + 4, y - 4), right) << "by its back corner";

    // A run starting and one ending at the junction x + 64.
    EXPECT_EQ(Editor().WallNeighbourMask(x + 64, y), 0x0A);
    EXPECT_EQ(Editor().WallNeighbourMask(x + 1000, y), 0);

    struct Code {
        int32_t dx, dy;
        bool xRunning;
        int32_t code;
    } const codes[] = {
        {-10, -10, true, 8}, {-30, -10, true, 1}, {-10, 10, true, 6}, {-30, 10, true, 1},
        {10, -10, true, 5},  {30, -10, true, 4},  {10, 10, true, 7},  {30, 10, true, 4},
        {-10, -10, false, 10}, {-30, 10, false, 12}, {-10, 10, false, 3}, {10, 0, false, 11},
        {30, -10, false, 9},   {10, -10, false, 2},
    };
    for (const Code& c : codes)
        EXPECT_EQ(CWallEditor::DirectionCode(100, 100, 100 + c.dx, 100 + c.dy, c.xRunning), c.code)
            << c.dx << "," << c.dy << "," << c.xRunning;
}

// ---- The map view's meta-object drawing ----------------------------------------------------------

using WallLine = std::array<int32_t, 5>;

std::vector<WallLine> WallLinesOf(const std::function<void()>& draw)
{
    const int32_t first = g_DrawCommandList.Count();
    draw();
    std::vector<WallLine> lines;
    for (int32_t i = first; i < g_DrawCommandList.Count(); ++i) {
        const int32_t* v = g_DrawCommandList.At(i).values;
        lines.push_back({v[0], v[1], v[2], v[3], v[4]});
    }
    return lines;
}

class WallSpriteRecorder : public NullRenderer {
public:
    void DrawSprite(const TSprite*, int32_t x, int32_t y, int32_t depth, int32_t flags, int32_t, int32_t,
                    int32_t last) override
    {
        drawn.push_back({x, y, depth, flags, last});
    }
    std::vector<std::array<int32_t, 5>> drawn;
};

TEST_F(WallEditorTest, MetaObjectsDrawTheirPartsAndCubes)
{
    // Barrels side by side: the second 17 to the right (its x holds x + y).
    LoadRules("startsection metaobjects\ngroup stores\nstartdef metaobject NATURE barrels\n"
              "object 3 0 0 0\nobject 3 right X 0 0 on 1\nenddef metaobject\nendsection metaobjects\n");
    const int32_t meta = Meta("barrels");
    ASSERT_GE(meta, 0);
    const CMetaObject& object = *g_MetaObjectList->GetMetaObject(meta);
    ASSERT_EQ(object.GetPartCount(), 2);
    const MetaObjectPart second = object.GetPart(1);

    CImageManager* const images = g_ImageManager;
    VorskedRenderer* const renderer = g_VorskedRenderer;
    WallSpriteRecorder recorder;
    g_ImageManager = m_images.get();
    g_VorskedRenderer = &recorder;
    const std::vector<WallLine> none = WallLinesOf([&] {
        m_view->DrawMetaObject(100, 200, meta, false);
        m_view->DrawMetaObject(100, 200, meta, true);
        m_view->DrawMetaObject(100, 200, -1, true);
    });
    g_ImageManager = images;
    g_VorskedRenderer = renderer;
    EXPECT_TRUE(none.empty());
    // The barrel's cube offset is (2, 4).
    const std::vector<std::array<int32_t, 5>> drawn = {
        {98, 196, 0, 0, 0},
        {100 + second.x - 2, 196 - second.y - second.z, 1, 0, 0},
        {98, 196, 0, kMapViewMarkedFlags, 1},
        {100 + second.x - 2, 196 - second.y - second.z, 1, kMapViewMarkedFlags, 1},
    };
    EXPECT_EQ(recorder.drawn, drawn);

    const int32_t w = object.GetSizeX(false);
    const int32_t h = object.GetSizeY(false);
    const int32_t d = object.GetSizeZ(false);
    struct Case {
        int32_t which;
        std::function<void()> expected;
    } const cases[] = {
        {1, [&] { MapViewCubeShape(100, 170, w, h, d, kMapViewWhite); }},
        {2,
         [&] {
             MapViewCubeShape(100, 170, 16, 20, 8, kMapViewWhite);
             MapViewCubeShape(100 + second.x, 170 - second.y, 16, 20, 8, kMapViewWhite);
         }},
        {4, [&] { MapViewBox(100, 200, w, d, kMapViewWhite); }},
        {8,
         [&] {
             MapViewBox(100, 200, 16, 8, kMapViewWhite);
             MapViewBox(100 + second.x, 200 - second.y, 16, 8, kMapViewWhite);
         }},
        {0, [] {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WallLinesOf([&] { m_view->DrawMetaObjectCubes(100, 200, 30, meta, c.which); }),
                  WallLinesOf(c.expected))
            << c.which;
    EXPECT_TRUE(WallLinesOf([&] { m_view->DrawMetaObjectCubes(100, 200, 30, -1, 15); }).empty());
}

// Cells of one column of the sheared grid.
struct WallColumnArea {
    int32_t column;
    int Contains(int32_t s, int32_t) const { return s == column ? 1 : 0; }
};

TEST_F(WallEditorTest, ACellAreaOutlinesTheCellsItHolds)
{
    TMapViewFrame frame;
    frame.originX = 256;
    frame.originY = 256;
    frame.screenWidth = 128;
    frame.screenHeight = 64;
    // The cell at screen (97, 63) is column (353 + 319) / 32 = 21.
    const WallColumnArea area{21};
    const auto contains = [](const void* a, int32_t s, int32_t r) {
        return bool(static_cast<const WallColumnArea*>(a)->Contains(s, r));
    };
    const std::vector<WallLine> lines = WallLinesOf([&] { MapViewCellArea(frame, contains, &area, kMapViewRed); });
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.size() % 4, 0u) << "four edges a cell";
    for (const WallLine& line : lines) {
        EXPECT_EQ(line[4], kMapViewRed);
        // Every drawn cell's column is 21: its bottom-left corner (x, y)
        // has (x + 256 + y + 256) / 32 = 21.
    }
    const WallLine first = lines[0];
    EXPECT_EQ((first[0] + 256 + first[1] + 256) / 32, 21);
    EXPECT_TRUE(WallLinesOf([&] { MapViewCellArea(frame, nullptr, &area, kMapViewRed); }).empty());
    // Through the view: any area type with Contains.
    EXPECT_EQ(WallLinesOf([&] { m_view->DrawCellArea(WallColumnArea{-5}, kMapViewRed); }).size(), 0u);
}

} // namespace
