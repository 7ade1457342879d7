/*
 * Tests dragging a meta object: snapping its footprint to the cell lines, choosing it from the
 * palette, picking it up in the world and placing it again. The snap tests call SnapFootprint
 * alone. The others load rules with one meta object, two barrels 20 apart, place objects through
 * g_MetaObjectList and compare the semantics CDragInfo holds with those of the placed instances.
 */
#include "WallTestSupport.h"

#include "editor/DragInfo.h"
#include "editor/MetaObject.h"

#include <gtest/gtest.h>

namespace {

// Two barrels side by side (box at (2, 4), 16 wide, 16 deep).
const char kDragRules[] = "startsection metaobjects\n"
                          "startdef metaobject NATURE pair\n"
                          "object 3 0 0 0\n"
                          "object 3 20 0 0\n"
                          "enddef metaobject\n"
                          "endsection metaobjects\n";

class DragInfoTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        LoadRules(kDragRules);
        m_x = OriginX() + 800;
        m_y = OriginY() + 900;
    }

    // Finds a barrel by the left edge of its box, the x that placing works with. The instance's
    // own x counts from the world origin and lies cube.x0 further left: with the box at 2, a
    // barrel placed at m_x has 798, and 798 + 2 gives the 800 of SetUp.
    CObjectInstance* BarrelAt(int32_t x) const
    {
        const ImageCube cube = GetObjectImageCube(kTypeBarrel);
        for (CObjectInstance* instance : LiveOfType(kTypeBarrel))
            if (OriginX() + instance->x + cube.x0 == x)
                return instance;
        return nullptr;
    }

    int32_t m_x = 0;
    int32_t m_y = 0;
};

} // namespace

TEST(DragInfoSnapTest, TheFootprintMovesToTheNearerSideOfTheCellLines)
{
    // Depth 8 at y 98 crosses the row line at 96: up by 3 beats down by 6;
    // then the 31-wide footprint crosses a diagonal and moves 3 left.
    int32_t x = 100;
    int32_t y = 98;
    SnapFootprint(x, y, 31, 8);
    EXPECT_EQ(x, 97);
    EXPECT_EQ(y, 95);
    // A tie in depth moves down.
    x = 0;
    y = 100;
    // From 100 the way up to 95 is 5 units and the way down to 104 is 4, with 4 units of the depth
    // on either side of the line at 96.
    SnapFootprint(x, y, 0, 8);
    EXPECT_EQ(y, 104);
    // The origin only shifts where the lines are.
    x = 100 - 64;
    y = 98 - 32;
    // 36 + 64 and 66 + 32 give 100 and 98 again, so the moves are those of the first call.
    SnapFootprint(x, y, 31, 8, 64, 32);
    EXPECT_EQ(x, 97 - 64);
    EXPECT_EQ(y, 95 - 32);
}

TEST(DragInfoSnapTest, ASnappedFootprintStaysWhereItIs)
{
    for (int32_t y = 40; y < 140; y += 3)
        for (int32_t x = 40; x < 140; x += 5) {
            int32_t sx = x;
            int32_t sy = y;
            SnapFootprint(sx, sy, 31, 8);
            int32_t again = sx;
            int32_t againY = sy;
            SnapFootprint(again, againY, 31, 8);
            EXPECT_EQ(again, sx) << x << "," << y;
            EXPECT_EQ(againY, sy) << x << "," << y;
            EXPECT_LE(std::abs(sx - x) + std::abs(sy - y), 64) << x << "," << y;
        }
}

TEST_F(DragInfoTest, APaletteChoiceHasDefaultsOrNoSemanticsAtAll)
{
    CDragInfo drag;
    EXPECT_FALSE(drag.SetMeta(-1, true));
    ASSERT_TRUE(drag.SetMeta(Meta("pair"), false));
    EXPECT_EQ(drag.GetPartCount(), 2);
    EXPECT_EQ(drag.GetFirstType(), kTypeBarrel);
    // Without defaults a part has a null pointer, not an empty record, so callers must check it.
    EXPECT_EQ(drag.GetPartSemantics(0), nullptr);
    EXPECT_FALSE(drag.HasStoryObject());
    ASSERT_TRUE(drag.SetMeta(Meta("pair"), true));
    ASSERT_NE(drag.GetPartSemantics(1), nullptr);
    EXPECT_EQ(drag.GetPartSemantics(2), nullptr);
    EXPECT_EQ(drag.GetPartSemantics(1)->mask, g_ObjectManager->Parent(kTypeBarrel).defaults.mask);
}

TEST_F(DragInfoTest, APickUpTakesTheWorldsSemanticsAndDefaultsForAMissingPart)
{
    ObjectSemantics keyed{};
    SetObjectSemantic(keyed, kSemKey, 9);
    ASSERT_GE(g_MetaObjectList->PlaceMetaObjectWith(m_x, m_y, 0, Meta("pair"), &keyed), 0);
    CObjectInstance* first = BarrelAt(m_x);
    CObjectInstance* second = BarrelAt(m_x + 20);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    g_ObjectManager->RemoveAndDrop(OriginX(), OriginY(), second);
    ASSERT_EQ(LiveOfType(kTypeBarrel).size(), 1u);

    // Copying (no removal) leaves the world as it was.
    CDragInfo drag;
    ASSERT_TRUE(drag.PickUp(BarrelAt(m_x), m_x + 5, m_y + 3, false));
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 1u);
    // The grab offset is the object's corner less the cursor: m_x - (m_x + 5) = -5.
    EXPECT_EQ(drag.GetGrabX(), -5);
    EXPECT_EQ(drag.GetGrabY(), -3);
    ASSERT_NE(drag.GetPartSemantics(1), nullptr);
    EXPECT_EQ(GetObjectSemantic(*drag.GetPartSemantics(0), kSemKey), 9);
    EXPECT_FALSE(HasSemantic(*drag.GetPartSemantics(1), kSemKey)) << "the missing part gets its type's defaults";

    // Moved and placed: both parts stand, each with its own semantics.
    CDragInfo moved;
    ASSERT_TRUE(moved.PickUp(BarrelAt(m_x), m_x, m_y, true));
    EXPECT_TRUE(LiveOfType(kTypeBarrel).empty());
    // Picked up exactly at its corner, the object has no grab offset, so the barrels land at m_x +
    // 200 and m_x + 220.
    moved.MoveTo(m_x + 200, m_y, false);
    EXPECT_GE(moved.Place(), 0);
    CObjectInstance* placed = BarrelAt(m_x + 200);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(BarrelAt(m_x + 220), nullptr);
    g_ObjectManager->ReadExternalInfo(placed);
    EXPECT_EQ(GetObjectSemantic(placed->semantics, kSemKey), 9);
}

TEST_F(DragInfoTest, AnObjectOfNoMetaObjectIsNotPickedUp)
{
    const int32_t lever = g_MetaObjectList->PlaceObject(m_x, m_y, 0, kTypeLever, false);
    ASSERT_GE(lever, 0);
    CDragInfo drag;
    // Removal is asked for here, yet a refused pick-up must leave the lever standing and the drag
    // without a meta object.
    EXPECT_FALSE(drag.PickUp(g_ObjectManager->Instance(lever), m_x, m_y, true));
    EXPECT_EQ(LiveOfType(kTypeLever).size(), 1u);
    EXPECT_EQ(drag.GetMetaIndex(), -1);
}
