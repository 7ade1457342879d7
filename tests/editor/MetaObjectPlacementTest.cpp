/*
 * Places, finds, clears and removes small meta objects in a test world, then checks which live
 * instances remain, where and at what height. The tests go through the global g_MetaObjectList,
 * which the fixture fills from the rules text below; Meta turns a rule's name into its index
 * there. Points given to the placing calls are absolute, whereas an instance holds x and y
 * relative to the origin, so expectations convert between the two. Barrels can be cleared, but the
 * lever stops clearing and unforced removal. Within one test the live objects add up, so earlier
 * placements count in later expectations.
 */
#include "WallTestSupport.h"

#include "editor/MetaObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Barrels (box at (2, 4), 16 wide, 16 deep, 20 high) and a lever in use.
const char kPlacementRules[] = "startsection metaobjects\n"
                               "startdef metaobject NATURE single\n"
                               "object 3 0 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE pair\n"
                               "object 3 0 0 0\n"
                               "object 3 20 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE guarded\n"
                               "object 3 0 0 0\n"
                               "object 5 40 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE broken\n"
                               "object 3 0 0 0\n"
                               "object 99 20 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject NATURE raised\n"
                               "object 3 0 0 30\n"
                               "enddef metaobject\n"
                               "endsection metaobjects\n";

// Loads the same table for each test and gives it one anchor point. The parts in the table have y
// 0, so a part is expected at the anchor plus the x offset in its object line.
class MetaObjectPlacementTest : public WallWorldTest {
protected:
    void SetUp() override
    {
        WallWorldTest::SetUp();
        LoadRules(kPlacementRules);
        m_x = OriginX() + 800;
        m_y = OriginY() + 900;
    }

    // The live instance of the type whose box corner lies at the absolute point.
    CObjectInstance* At(int32_t type, int32_t x, int32_t y) const
    {
        // A barrel's box starts at (2, 4), so one placed at m_x holds x = m_x - 2 - OriginX(), and
        // adding the origin and x0 gives m_x again. Height is not compared: of two barrels stacked
        // on one point the first in the list is returned.
        const ImageCube cube = GetObjectImageCube(type);
        for (CObjectInstance* instance : LiveOfType(type))
            if (OriginX() + instance->x + cube.x0 == x && OriginY() + instance->y + cube.y0 == y)
                return instance;
        return nullptr;
    }

    // The heights are sorted so that an expected list does not depend on the order of the live
    // objects.
    std::vector<int32_t> Heights(int32_t type) const
    {
        std::vector<int32_t> heights;
        for (const CObjectInstance* instance : LiveOfType(type))
            heights.push_back(instance->height);
        std::sort(heights.begin(), heights.end());
        return heights;
    }

    int32_t m_x = 0;
    int32_t m_y = 0;
};

} // namespace

TEST_F(MetaObjectPlacementTest, PlacedPartsAreFoundAsTheirMetaObject)
{
    const int32_t guarded = Meta("guarded");
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, guarded, false, false), 0);
    CObjectInstance* barrel = At(kTypeBarrel, m_x, m_y);
    CObjectInstance* lever = At(kTypeLever, m_x + 40, m_y);
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(barrel->y, m_y - 4 - OriginY()) << "y of a ground object is its foot";

    int32_t ox = 0;
    int32_t oy = 0;
    // The search starts from the second part, so the lever's offset of 40 has to be taken off its
    // own position to give the origin m_x.
    EXPECT_EQ(g_MetaObjectList->FindMetaOfObject(lever, &ox, &oy), guarded);
    EXPECT_EQ(ox, m_x);
    EXPECT_EQ(oy, m_y);
    // Of the meta objects whose first part is a barrel, the first with the
    // most parts.
    EXPECT_EQ(g_MetaObjectList->FindMetaOfObject(barrel), Meta("pair"));
    // The number of parts plays no role here: the first definition in the table that begins with a
    // barrel is returned.
    EXPECT_EQ(g_MetaObjectList->FindByFirstType(barrel), Meta("single"));
    EXPECT_EQ(g_MetaObjectList->FindMetaOfObject(nullptr), -1);

    // The instances come in the order of the parts, barrel before lever, although the lever was
    // asked about.
    EXPECT_EQ(g_MetaObjectList->GetMetaInstances(lever, &ox, &oy), (std::vector<CObjectInstance*>{barrel, lever}));
    // A second barrel on the same spot: the answer holds one instance a part.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, Meta("single"), true, false), 0);
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 2u);
    // Null is accepted for both origin outputs.
    EXPECT_EQ(g_MetaObjectList->GetMetaInstances(lever, nullptr, nullptr).size(), 2u);

    CObjectInstance lone;
    lone.parent = kTypeWallX;
    // No definition in the table has a wall part, so there is neither an index nor an instance
    // list.
    EXPECT_EQ(g_MetaObjectList->FindMetaOfObject(&lone), -1);
    EXPECT_TRUE(g_MetaObjectList->GetMetaInstances(&lone, nullptr, nullptr).empty());
}

TEST_F(MetaObjectPlacementTest, PlacingClearsTheVolumeAtItsHeight)
{
    const int32_t single = Meta("single");
    // In the pair's first footprint: a barrel on the ground and one high
    // above; in its second footprint a lever in use.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x + 4, m_y, 0, single, true, false), 0);
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x + 4, m_y, 200, single, true, false), 0);
    ASSERT_GE(m_objects->CreateObject(kTypeLever, m_x + 22, m_y, 0, 0, nullptr, false), 0);
    EXPECT_EQ(Heights(kTypeBarrel), (std::vector<int32_t>{0, 200}));

    // The new barrels fill heights 0 to 20. The old ground barrel meets that span and goes, the
    // one at 200 does not, which leaves the two new ones at 0 and the old one at 200.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, Meta("pair"), false, false), 0);
    EXPECT_EQ(Heights(kTypeBarrel), (std::vector<int32_t>{0, 0, 200}));
    ASSERT_NE(At(kTypeBarrel, m_x + 4, m_y), nullptr) << "the one high above stays";
    EXPECT_EQ(At(kTypeBarrel, m_x + 4, m_y)->height, 200);
    EXPECT_NE(At(kTypeBarrel, m_x, m_y), nullptr);
    EXPECT_NE(At(kTypeBarrel, m_x + 20, m_y), nullptr);
    EXPECT_EQ(LiveOfType(kTypeLever).size(), 1u) << "a protected object is never cleared";

    // Kept: nothing cleared.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, Meta("pair"), true, false), 0);
    // The fifth argument asks to keep what stands there, so the three barrels become five, with
    // two on the same spots.
    EXPECT_EQ(LiveOfType(kTypeBarrel).size(), 5u);

    // A piece that cannot be made whole clears nothing.
    const int32_t before = LiveCount();
    // The second part has type 99, which cannot be made. The refusal must come before any
    // clearing, or the barrels under the first part would be lost with nothing put in their place.
    // Index 77 below lies outside the table and is refused too.
    EXPECT_EQ(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, Meta("broken"), false, false), -1);
    EXPECT_EQ(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, 77, false, false), -1);
    EXPECT_EQ(LiveCount(), before);

    // A part's own height counts: the raised barrel clears what stands at
    // 30 to 50 only.
    const int32_t x2 = m_x + 400;
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(x2, m_y, 0, single, true, false), 0);
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(x2, m_y, 100, single, true, false), 0);
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(x2, m_y, 40, single, true, false), 0);
    // The raised part spans 30 to 50. The barrel at 40 spans 40 to 60 and is cleared; those at 0
    // to 20 and 100 to 120 are not touched.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(x2, m_y, 0, Meta("raised"), false, false), 0);
    std::vector<int32_t> there;
    // Barrels from the first half of the test are still alive, so only those at x2 are collected.
    for (const CObjectInstance* instance : LiveOfType(kTypeBarrel))
        if (instance->x == x2 - 2 - OriginX())
            there.push_back(instance->height);
    std::sort(there.begin(), there.end());
    EXPECT_EQ(there, (std::vector<int32_t>{0, 30, 100}));
}

TEST_F(MetaObjectPlacementTest, ClearingStopsAtAProtectedObject)
{
    const int32_t single = Meta("single");
    // The lever is made first and so has live index 0, the value FindBlockingObject gives below.
    ASSERT_GE(m_objects->CreateObject(kTypeLever, m_x + 2, m_y, 0, 0, nullptr, false), 0);
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x + 4, m_y, 300, single, true, false), 0);
    // Window-relative footprint: the lever comes first and stops the walk.
    EXPECT_FALSE(g_MetaObjectList->ClearFootprint(m_x - OriginX(), m_y - OriginY(), 40, 8));
    EXPECT_EQ(LiveCount(), 2);
    EXPECT_EQ(g_MetaObjectList->FindBlockingObject(single, m_x - OriginX(), m_y - OriginY(), 0), 0);
    EXPECT_EQ(g_MetaObjectList->FindBlockingObject(single, m_x - OriginX() + 500, m_y - OriginY(), 0), -1);

    // Ground height: one above the top of what stands under the footprint.
    EXPECT_EQ(g_MetaObjectList->GetGroundHeight(single, m_x - OriginX(), m_y - OriginY()), 300 + 1 + 20);
    EXPECT_EQ(g_MetaObjectList->GetGroundHeight(single, m_x - OriginX() + 500, m_y - OriginY()), 0);

    // Without the lever the footprint is cleared at any height.
    m_objects->DeleteObject(OriginX() + Live(0)->x, OriginY() + Live(0)->y, Live(0)->tileSlot);
    // No height is passed, so even the barrel at 300 goes.
    EXPECT_TRUE(g_MetaObjectList->ClearFootprint(m_x - OriginX(), m_y - OriginY(), 40, 8));
    EXPECT_EQ(LiveCount(), 0);
}

TEST_F(MetaObjectPlacementTest, RemovingStopsAtAProtectedPartUnlessForced)
{
    const int32_t guarded = Meta("guarded");
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, guarded, false, false), 0);
    ASSERT_EQ(LiveCount(), 2);
    // Parts are removed in their order and nothing is put back on failure: a false result can
    // leave the piece half removed.
    EXPECT_FALSE(g_MetaObjectList->RemoveMetaObjectAt(m_x, m_y, guarded, false));
    EXPECT_TRUE(LiveOfType(kTypeBarrel).empty()) << "the part before the lever is gone";
    EXPECT_EQ(LiveOfType(kTypeLever).size(), 1u);
    // The barrel is already gone, and a missing part does not make the removal fail.
    EXPECT_TRUE(g_MetaObjectList->RemoveMetaObjectAt(m_x, m_y, guarded, true));
    EXPECT_EQ(LiveCount(), 0);
    EXPECT_TRUE(g_MetaObjectList->RemoveMetaObjectAt(m_x, m_y, guarded, false)) << "nothing there";
}

TEST_F(MetaObjectPlacementTest, AMarkedPieceCarriesTheInsideMarkToItsRecord)
{
    const int32_t pair = Meta("pair");
    // The result is the live index of the last part placed, here the barrel at offset 20.
    const int32_t last = g_MetaObjectList->PlaceMetaObject(m_x, m_y, 0, pair, false, true);
    ASSERT_GE(last, 0);
    ASSERT_EQ(LiveCount(), 2);
    EXPECT_EQ(Live(last), At(kTypeBarrel, m_x + 20, m_y));
    for (CObjectInstance* instance : LiveOfType(kTypeBarrel)) {
        EXPECT_TRUE(HasSemantic(instance->semantics, kSemInside));
        ASSERT_GE(instance->externalIndex, 0);
        ExternalObjectInfo record{};
        // The mark has to be in the external record as well as in the live instance, so the record
        // is read back.
        ASSERT_TRUE(m_objects->ReadExternalRecord(instance->externalIndex, &record));
        EXPECT_TRUE(HasSemantic(record.semantics, kSemInside));
    }
    ASSERT_GE(g_MetaObjectList->PlaceMetaObject(m_x + 300, m_y, 0, pair, false, false), 0);
    ASSERT_NE(At(kTypeBarrel, m_x + 300, m_y), nullptr);
    EXPECT_FALSE(HasSemantic(At(kTypeBarrel, m_x + 300, m_y)->semantics, kSemInside));
}

TEST_F(MetaObjectPlacementTest, PlacingWithSemanticsAndOnTheGround)
{
    ObjectSemantics chest{};
    SetObjectSemantic(chest, kSemCount, 3);
    // The one set of semantics is given to both parts.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObjectWith(m_x, m_y, 0, Meta("pair"), &chest), 0);
    for (const CObjectInstance* instance : LiveOfType(kTypeBarrel))
        EXPECT_EQ(GetObjectSemantic(instance->semantics, kSemCount), 3);

    // On the ground: on top of the pair, each part with its own record.
    ObjectSemantics records[2]{};
    SetObjectSemantic(records[1], kSemCount, 9);
    // The array holds one entry for each part, in part order. The ground height is 0 + 20 + 1 =
    // 21, so the second part is looked for at height 21 and offset 20, less the 2 of its box
    // corner.
    ASSERT_GE(g_MetaObjectList->PlaceMetaObjectOnGround(Meta("pair"), m_x, m_y, records), 0);
    CObjectInstance* top = nullptr;
    for (CObjectInstance* instance : LiveOfType(kTypeBarrel))
        if (instance->height == 21 && instance->x == m_x + 20 - 2 - OriginX())
            top = instance;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(GetObjectSemantic(top->semantics, kSemCount), 9);

    // Single objects by their box corner, or raw by their picture corner.
    const int32_t n = CMetaObjectList::PlaceObject(m_x + 500, m_y, 5, kTypeBarrel, true);
    ASSERT_GE(n, 0);
    EXPECT_EQ(Live(n)->height, 5);
    EXPECT_EQ(At(kTypeBarrel, m_x + 500, m_y), Live(n));
    const int32_t raw = CMetaObjectList::PlaceObjectRaw(m_x + 600, m_y, 0, kTypeBarrel);
    ASSERT_GE(raw, 0);
    // Raw placing takes the point as the picture corner, so the box offset of 2 is not taken off
    // as it is for PlaceObject.
    EXPECT_EQ(Live(raw)->x, m_x + 600 - OriginX());
    EXPECT_EQ(CMetaObjectList::PlaceObject(m_x, m_y, 0, 99, false), -1);
}
