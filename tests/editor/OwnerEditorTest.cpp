// The owner editor: selection rectangles, upright and slanted, their hits
// on object footprints, and owners set and cleared on live objects by a
// click and by rectangles, written back to the world.
#include "editor/OwnerEditor.h"

#include "EditorMessages.h"
#include "WallTestSupport.h"
#include "editor/EditorMapView.h"
#include "editor/NpcList.h"
#include "world/MapUpdateHooks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TBox {
    int32_t x, y, w, h;
    bool operator==(const TBox&) const = default;
};

TBox RectBox(int32_t sx, int32_t sy, int32_t ex, int32_t ey)
{
    CSelectionRect rect;
    rect.SetStart(sx, sy);
    rect.SetEnd(ex, ey);
    TBox box{};
    EXPECT_TRUE(rect.GetBox(&box.x, &box.y, &box.w, &box.h));
    return box;
}

TEST(SelectionRectTest, DragDirectionsGiveRectanglesOrParallelograms)
{
    // Lower right and upper left give the same upright box.
    EXPECT_EQ(RectBox(10, 20, 50, 60), (TBox{10, 20, 41, 41}));
    EXPECT_EQ(RectBox(50, 60, 10, 20), (TBox{10, 20, 41, 41}));
    // Upper right and lower left are slanted: height below 1.
    EXPECT_EQ(RectBox(10, 60, 50, 20), (TBox{10, 60, 0, -41}));
    EXPECT_EQ(RectBox(50, 20, 10, 60), (TBox{10, 60, 0, -41}));
    EXPECT_EQ(RectBox(0, 100, 100, 80), (TBox{0, 100, 80, -21}));

    CSelectionRect empty;
    int32_t x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(empty.GetBox(&x, &y, &w, &h));
    EXPECT_EQ(empty.GetDiagonal(), -1);
    EXPECT_FALSE(empty.HitsFootprint(0, 0, 10, 10));
    CSelectionRect rect;
    rect.SetStart(0, 0);
    rect.SetEnd(100, 0);
    EXPECT_EQ(rect.GetDiagonal(), 103);
}

TEST(SelectionRectTest, SegmentsCrossOnlyInsideBoth)
{
    EXPECT_TRUE(SegmentsCross(0, 0, 10, 10, 0, 10, 10, 0));
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 10, 10, 10, 20, 0)) << "touching at an end";
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 5, 0, 15, 0)) << "along one line";
    EXPECT_FALSE(SegmentsCross(0, 0, 10, 0, 0, 5, 10, 5)) << "parallel";
    EXPECT_FALSE(SegmentsCross(0, 0, 4, 4, 0, 10, 10, 0)) << "short of the other";
}

TEST(SelectionRectTest, FootprintsUnderTheBox)
{
    CSelectionRect upright;
    upright.SetStart(100, 100);
    upright.SetEnd(200, 200);
    struct {
        int32_t px, py, w, d;
        bool hit;
    } const uprightCases[] = {
        {150, 150, 10, 10, true},  // wholly inside
        {90, 150, 20, 10, true},   // its bottom edge crosses the box's left
        {300, 150, 10, 10, false}, // right of it
        {150, 90, 10, 10, false},  // its corner above the box
        {150, 215, 10, 10, false}, // below it
        {60, 150, 20, 10, false},  // left of it
    };
    for (const auto& c : uprightCases)
        EXPECT_EQ(upright.HitsFootprint(c.px, c.py, c.w, c.d), c.hit) << c.px << "," << c.py;

    // Slanted from (0, 100) up to (100, 80): the band between the diagonals.
    CSelectionRect slanted;
    slanted.SetStart(0, 100);
    slanted.SetEnd(100, 80);
    EXPECT_TRUE(slanted.HitsFootprint(30, 90, 10, 4));
    EXPECT_FALSE(slanted.HitsFootprint(30, 130, 10, 4));
    EXPECT_FALSE(slanted.HitsFootprint(300, 90, 10, 4));
}

// An owner editor whose pick is the test's object.
class PickingOwnerEditor final : public COwnerEditor {
public:
    using COwnerEditor::COwnerEditor;
    void PickObjectAtCursor() override { m_pickedObject = picked; }
    CObjectInstance* picked = nullptr;
};

class OwnerEditorTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        FreeNpcList();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<PickingOwnerEditor>(m_view.get());
        m_x = OriginX() + 800;
        m_y = OriginY() + 900;
        for (int32_t n = 0; n < 3; ++n)
            ASSERT_GE(CMetaObjectList::PlaceObject(m_x + 100 * n, m_y, 0, kTypeBarrel, false), 0);
        ASSERT_EQ(LiveOfType(kTypeBarrel).size(), 3u);
    }
    void TearDown() override
    {
        m_editor.reset();
        m_view.reset();
        FreeNpcList();
        DeleteEditorMessages();
        WallWorldTest::TearDown();
    }
    void Mouse(int32_t x, int32_t y, bool pressed, bool released, bool shift, bool ctrl = false)
    {
        EditorMouseRecord mouse;
        mouse.x = x - m_view->GetOriginX();
        mouse.y = y - m_view->GetOriginY();
        mouse.leftPressed = pressed;
        mouse.leftReleased = released;
        mouse.shift = shift;
        mouse.ctrl = ctrl;
        m_editor->OnMouse(mouse);
    }
    // Shift-drag in world units.
    void Drag(int32_t sx, int32_t sy, int32_t ex, int32_t ey, bool ctrl = false)
    {
        Mouse(sx, sy, true, false, true, ctrl);
        Mouse(ex, ey, false, false, false);
        Mouse(ex, ey, false, true, false);
    }
    static int32_t OwnerOf(const CObjectInstance* instance)
    {
        return HasSemantic(instance->semantics, kSemProperty) ? GetObjectSemantic(instance->semantics, kSemProperty)
                                                               : -1;
    }
    std::vector<int32_t> Owners() const
    {
        std::vector<int32_t> owners;
        for (const CObjectInstance* barrel : LiveOfType(kTypeBarrel))
            owners.push_back(OwnerOf(barrel));
        return owners;
    }

    EditorMessageLayer m_messages;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<PickingOwnerEditor> m_editor;
    int32_t m_x = 0;
    int32_t m_y = 0;
};

TEST_F(OwnerEditorTest, SetOwnerNeedsAnOwnerAndRectanglesSetAndClearIt)
{
    m_editor->OnCommand(kOwnerCommandSet);
    ASSERT_FALSE(EditorMessageTexts().empty());
    EXPECT_EQ(EditorMessageTexts().back(), "No owner selected!");

    m_editor->SetOwner(2);
    {
        // The world's property-field update asks for the owner chosen here.
        CHookSnapshot hooks;
        InstallOwnerEditorHooks();
        EXPECT_EQ(g_MapUpdateHooks.ownerCandidate(), 2);
    }
    // The first two barrels under one rectangle; a plain Shift-drag drops it
    // for a rectangle around the third, Shift + Ctrl keeps both.
    Drag(m_x - 10, m_y - 40, m_x + 130, m_y + 10);
    ASSERT_EQ(m_editor->Rects().size(), 1u);
    Drag(m_x + 190, m_y - 40, m_x + 240, m_y + 10);
    ASSERT_EQ(m_editor->Rects().size(), 1u);
    Drag(m_x - 10, m_y - 40, m_x + 30, m_y + 10, true);
    ASSERT_EQ(m_editor->Rects().size(), 2u);
    m_editor->OnCommand(kOwnerCommandSet);
    EXPECT_TRUE(m_editor->Rects().empty());
    EXPECT_EQ(Owners(), (std::vector<int32_t>{2, -1, 2}));

    // Clear Owner takes semantic 26 away whatever its value.
    m_editor->SetOwner(5);
    Drag(m_x + 190, m_y - 40, m_x + 240, m_y + 10);
    m_editor->OnCommand(kOwnerCommandClear);
    EXPECT_EQ(Owners(), (std::vector<int32_t>{2, -1, -1}));
}

TEST_F(OwnerEditorTest, AClickSetsOrWithCtrlClearsThePickedObjectsOwner)
{
    CObjectInstance* barrel = LiveOfType(kTypeBarrel)[1];
    m_editor->picked = barrel;
    // Without an owner the object is written back unchanged.
    Mouse(m_x + 100, m_y, true, false, false);
    EXPECT_EQ(OwnerOf(barrel), -1);
    m_editor->SetOwner(3);
    Mouse(m_x + 100, m_y, true, false, false);
    EXPECT_EQ(OwnerOf(barrel), 3);
    // The world's entry keeps it: the live object is read back from disk.
    barrel->semantics = ObjectSemantics{};
    m_objects->ReadExternalInfo(barrel);
    EXPECT_EQ(OwnerOf(barrel), 3);
    // Tab reads the picked object's owner.
    m_editor->SetOwner(1);
    m_editor->OnKey(EditorKeyRecord{0x09, 0, 0, 1});
    EXPECT_EQ(m_editor->Owner(), 3);
    Mouse(m_x + 100, m_y, true, false, false, true);
    EXPECT_EQ(OwnerOf(barrel), -1);
}

} // namespace
