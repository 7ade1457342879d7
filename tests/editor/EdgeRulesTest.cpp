/*
 * Checks how wall types, their elements and the edge cases are read from the rules text, kept in
 * g_EdgeRules and looked up again. Elements name meta objects by index, and a map leads back from
 * a meta object to its wall type and element, so removals have to keep both directions in step.
 * FindCase turns the pieces standing around a junction point into a bit mask and looks for that
 * mask in the rule set of their wall type. The rules depend on g_MetaObjectList: it must exist
 * before they load, and deleting it empties them.
 */
#include "WallTestSupport.h"

#include "editor/EdgeRules.h"
#include "core/Hook.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "shell/GameWiring.h"
#include "tools/datawriters/SampleEditorData.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using EdgeRulesTest = WallWorldTest;

// Builds one wall element for the tests that fill the tables by hand. Without the last two
// arguments it is a NORMAL outside piece.
WallElementRecord WallRecord(int32_t meta, int32_t width, int32_t depth, bool inside = false, int32_t type = kWallNormal)
{
    WallElementRecord record;
    record.meta = meta;
    record.width = width;
    record.depth = depth;
    record.inside = inside ? 1 : 0;
    record.wallType = type;
    return record;
}

// The wall types of the junction tests. Stone: x-direction runs (63 long, a
// junction point every 64), a depth-direction run, a pillar whose width
// equals its footprint depth, an inner run and a barrel post; brick: a run
// of another look.
const char kJunctionRules[] = "startsection metaobjects\n"
                              "group stone\n"
                              "startdef metaobject WALL run\n"
                              "walltype NORMAL outside\n"
                              "object 0 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL deep\n"
                              "object 1 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL pillar\n"
                              "object 2 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL inner\n"
                              "walltype NORMAL inside\n"
                              "object 6 0 0 0\n"
                              "enddef metaobject\n"
                              "startdef metaobject WALL post\n"
                              "walltype EDGE outside\n"
                              "object 3 0 0 0\n"
                              "enddef metaobject\n"
                              "group brick\n"
                              "startdef metaobject WALL brick_run\n"
                              "walltype NORMAL outside\n"
                              "object 4 0 0 0\n"
                              "enddef metaobject\n"
                              "endsection metaobjects\n"
                              "startsection edgerules\n"
                              "startdef edgerules stone\n"
                              "case 01\n"
                              "case 02\n"
                              "edge left outside post\n"
                              "case 08\n"
                              "edge right outside post\n"
                              "case 0a\n"
                              "case 09\n"
                              "case 22\n"
                              "case 0c\n"
                              "startdef edgerules BRICK\n"
                              "case 08\n"
                              "case 0a\n"
                              "endsection edgerules\n";

} // namespace

TEST_F(EdgeRulesTest, CasesAreReadInFileOrder)
{
    // The meta objects get their indices in file order, piece 0 and post 1, and the edges refer to
    // these. An edge line belongs to the case before it in the same rule set, so the one between
    // "startdef edgerules stone" and "case 0a" is dropped.
    LoadRules("startsection metaobjects\n"
              "group stone\n"
              "startdef metaobject WALL piece\n"
              "object 0 0 0 0\n"
              "enddef metaobject\n"
              "startdef metaobject WALL post\n"
              "object 2 0 0 0\n"
              "enddef metaobject\n"
              "endsection metaobjects\n"
              "startsection edgerules\n"
              "case 01\n"
              "edge up outside piece\n"
              "startdef edgerules stone\n"
              "edge left outside piece\n"
              "case 0a\n"
              "edge left outside piece\n"
              "edge RIGHT Inside post\n"
              "edge up outside piece\n"
              "edge up outside nothing\n"
              "edge sideways outside piece\n"
              "case 3F\n"
              "startdef edgerules other\n"
              "case 02\n"
              "startdef edgerules stone\n"
              "case 04\n"
              "edge down outside post\n"
              "edge base inside piece\n"
              "endsection edgerules\n"
              "startsection edgerules\n"
              "startdef edgerules more\n"
              "case zz\n"
              "endsection edgerules\n");
    // The edge columns run up, left, down, right, base. In case 0a "edge up" first names piece and
    // then the unknown "nothing", and the later line wins with -1; "sideways" is no edge and
    // changes nothing. "case zz" has no hex digits and still makes a case, with mask 0.
    struct {
        const char* ruleSet;
        int32_t mask;
        int32_t meta[kEdgeCount];
        int32_t inside[kEdgeCount];
    } const expected[] = {
        {"stone", 0x0A, {-1, 0, -1, 1, -1}, {0, 0, 0, 1, 0}},
        {"stone", 0x3F, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}},
        {"other", 0x02, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}},
        {"stone", 0x04, {-1, -1, 1, -1, 0}, {0, 0, 0, 0, 1}},
        {"more", 0x00, {-1, -1, -1, -1, -1}, {0, 0, 0, 0, 0}},
    };
    ASSERT_EQ(g_EdgeRules.GetCaseCount(), 5) << "a case before any rule set is skipped";
    for (int32_t n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const EdgeCase& c = *g_EdgeRules.GetCase(n);
        // Going back to "stone" after "other" does not gather the cases by rule set, and the
        // second section adds to the first: the list keeps the order of the text.
        EXPECT_EQ(c.ruleSet, expected[n].ruleSet);
        EXPECT_EQ(c.mask, expected[n].mask);
        for (int edge = 0; edge < kEdgeCount; ++edge) {
            EXPECT_EQ(c.meta[edge], expected[n].meta[edge]) << edge;
            EXPECT_EQ(c.inside[edge], expected[n].inside[edge]) << edge;
        }
    }
    EXPECT_EQ(g_EdgeRules.GetCase(5), nullptr);
}

TEST_F(EdgeRulesTest, WallTypesAndTheirElements)
{
    CEdgeRules& rules = g_EdgeRules;
    // The returned number is the element's place within its own wall type, so it starts at 0 again
    // for brick and clay below.
    EXPECT_EQ(rules.AddWallElement("stone", WallRecord(0, 64, 8)), 0);
    EXPECT_EQ(rules.AddWallElement("STONE", WallRecord(1, 96, 16)), 1);
    EXPECT_EQ(rules.AddWallElement("stone", WallRecord(2, 0, 4)), 2);
    EXPECT_EQ(rules.GetCount(), 1) << "one wall type whatever the case of its name";
    // The widths were 64, 96 and 0: 96 is larger and 0 is passed over, so 64 stays. The depths 8,
    // 16 and 4 give 4.
    EXPECT_EQ(rules.GetMinWidth(0), 64) << "a later element counts when smaller and not 0";
    EXPECT_EQ(rules.GetMinDepth(0), 4);
    EXPECT_EQ(rules.AddWallElement("brick", WallRecord(3, 32, 8)), 0);
    EXPECT_EQ(rules.AddWallElement("clay", WallRecord(4, 32, 8)), 0);
    EXPECT_EQ(rules.GetCount(), 3);

    // Out of range: none, never element 0's meta object.
    for (auto [t, e] : std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {0, -1}, {3, 0}, {-1, 0}}) {
        EXPECT_EQ(rules.GetElementMeta(t, e), -1) << t << "," << e;
        // The pairs with a good wall type are there for their bad element. For them 7 is asked
        // instead, so that GetName gets an index out of range in each round.
        EXPECT_EQ(rules.GetName(t < 0 || t >= 3 ? t : 7), nullptr);
    }
    EXPECT_EQ(rules.WallTypeOfMeta(99), -1);
    EXPECT_EQ(rules.ElementOfMeta(-1), -1);
    EXPECT_FALSE(rules.IsWallMeta(-5));
    EXPECT_EQ(rules.GetWidthOfMeta(1), 96);

    // The last wall type takes the place of a removed one; the maps follow.
    rules.RemoveWallType(0);
    // Of stone, brick and clay, clay moves from 2 to 0 while brick keeps 1. Indices of wall types
    // held across a removal may therefore name another type afterwards.
    ASSERT_EQ(rules.GetCount(), 2);
    EXPECT_STREQ(rules.GetName(0), "clay");
    EXPECT_EQ(rules.WallTypeOfMeta(4), 0);
    EXPECT_FALSE(rules.IsWallMeta(0));
    EXPECT_FALSE(rules.IsWallMeta(1));
    EXPECT_EQ(rules.WallTypeOfMeta(3), 1);
    // Brick is now the last one, so nothing moves into its place and clay must keep index 0.
    rules.RemoveWallType(1);
    EXPECT_EQ(rules.GetCount(), 1);
    EXPECT_FALSE(rules.IsWallMeta(3));
    EXPECT_EQ(rules.WallTypeOfMeta(4), 0);
    // An index past the end is ignored.
    rules.RemoveWallType(5);
    EXPECT_EQ(rules.GetCount(), 1);

    // Elements: the last takes the place of a removed one.
    const int32_t t = rules.AppendWallType("pieces");
    for (int32_t m = 10; m < 13; ++m)
        rules.AddWallElement("pieces", WallRecord(m, 64, 8));
    // Meta objects 10, 11 and 12 become 12 and 11. The map entry of 12 has to change from element
    // 2 to 0, and 10 must no longer count as a wall piece.
    rules.RemoveElement(t, 0);
    ASSERT_EQ(rules.GetElementCount(t), 2);
    EXPECT_EQ(rules.GetElementMeta(t, 0), 12);
    EXPECT_EQ(rules.ElementOfMeta(12), 0);
    EXPECT_FALSE(rules.IsWallMeta(10));
    rules.RemoveElement(t, 1);
    EXPECT_EQ(rules.GetElementCount(t), 1);
    EXPECT_FALSE(rules.IsWallMeta(11));
    rules.RemoveElement(t, 4);
    EXPECT_EQ(rules.GetElementCount(t), 1);

    // Elements added by hand: NORMAL, outside; one smallest value set.
    EXPECT_EQ(rules.AddElement(t, 20, 200, 6), 1);
    EXPECT_EQ(rules.GetMinDepth(t), 6);
    EXPECT_EQ(rules.GetMinWidth(t), 64);
    EXPECT_EQ(rules.AddElement(t, 21, 5, 300), 2);
    EXPECT_EQ(rules.GetMinWidth(t), 5);
    // A larger element leaves the smallest values as they are.
    EXPECT_EQ(rules.AddElement(t, 23, 400, 90), 3);
    EXPECT_EQ(rules.AddElement(t, 24, 70, 80), 4);
    EXPECT_EQ(rules.GetMinDepth(t), 6);
    EXPECT_EQ(rules.GetMinWidth(t), 5);
    // Removing from the back keeps the others where they are. Taking 3 first would move element 4
    // into its place.
    rules.RemoveElement(t, 4);
    rules.RemoveElement(t, 3);
    EXPECT_EQ(rules.GetElementType(t, 2), kWallNormal);
    EXPECT_FALSE(rules.IsElementInside(t, 2));
    EXPECT_FALSE(rules.IsWallMeta(20)) << "the maps are left to the caller";
    // There is no wall type 9, so nothing is added and the answer is -1.
    EXPECT_EQ(rules.AddElement(9, 22, 5, 5), -1);
    // An empty element is a real entry that takes the next index, to be filled in by the setters.
    EXPECT_EQ(rules.AddEmptyElement(t), 3);
    EXPECT_EQ(rules.AddEmptyElement(-1), -1);
    rules.SetElementType(t, 3, kWallWindow);
    rules.SetElementInside(t, 3, true);
    EXPECT_EQ(rules.GetElementType(t, 3), kWallWindow);
    EXPECT_TRUE(rules.IsElementInside(t, 3));
    rules.Clear();
    EXPECT_EQ(rules.GetCount(), 0);
}

TEST_F(EdgeRulesTest, ElementSearches)
{
    CEdgeRules& rules = g_EdgeRules;
    // 0 door 64 × 8, 1 plain, 2 door 64 × 8, 3 door 64 × 16, 4 special,
    // 5 plain inside, 6 plain 32 × 8 inside.
    rules.AddWallElement("s", WallRecord(20, 64, 8, false, kWallDoor));
    rules.AddWallElement("s", WallRecord(21, 64, 8, false, kWallNormal));
    rules.AddWallElement("s", WallRecord(22, 64, 8, false, kWallDoor));
    rules.AddWallElement("s", WallRecord(23, 64, 16, false, kWallDoor));
    rules.AddWallElement("s", WallRecord(24, 64, 8, false, kWallSpecial));
    rules.AddWallElement("s", WallRecord(25, 64, 8, true, kWallNormal));
    rules.AddWallElement("s", WallRecord(26, 32, 8, true, kWallNormal));
    // Element 6 alone gives the smallest width 32, and no door is that narrow. The searches below
    // depend on this.
    EXPECT_EQ(rules.GetMinWidth(0), 32);
    EXPECT_EQ(rules.GetMinDepth(0), 8);

    EXPECT_EQ(rules.FindElement(0, 64, 8, true, kWallNormal), 25);
    // The 64 × 16 piece is a door, and FindElement wants the type to match along with the size and
    // the side.
    EXPECT_EQ(rules.FindElement(0, 64, 16, false, kWallNormal), -1);
    // The flag picks the measure: true looks for the smallest depth, 8, and false for the smallest
    // width, 32. The doors are 64 wide, so the second call finds none. These searches answer with
    // meta object indices, not element indices.
    EXPECT_EQ(rules.FindMinElement(0, kWallDoor, true), 20);
    EXPECT_EQ(rules.FindMinElement(0, kWallDoor, false), -1);
    // With the side given as well, the smallest depth is met first by 25, and the smallest width
    // only by 26.
    EXPECT_EQ(rules.FindMinElementInside(0, kWallNormal, true, true), 25);
    EXPECT_EQ(rules.FindMinElementInside(0, kWallNormal, false, true), 26);
    // Repeated calls cycle through the doors of the smallest depth.
    EXPECT_EQ(rules.FindNextMinElement(20, 0, kWallDoor, true), 22);
    EXPECT_EQ(rules.FindNextMinElement(22, 0, kWallDoor, true), 20);
    EXPECT_EQ(rules.FindNextMinElement(99, 0, kWallDoor, true), 20);
    EXPECT_EQ(rules.FindNextMinElement(20, 0, kWallWindow, true), -1);

    // Variants: same size and side, equal or NORMAL/SPECIAL type.
    EXPECT_EQ(rules.FindNextVariant(0, 1), 4);
    EXPECT_EQ(rules.FindNextVariant(0, 4), 1);
    EXPECT_EQ(rules.FindNextVariant(0, 0), 2);
    EXPECT_EQ(rules.FindNextVariant(0, 3), 3) << "itself when no other fits";
    // Element 5 likewise finds only itself: 6 is on the same side but 32 wide. Index 7 is past the
    // end and gives -1.
    EXPECT_EQ(rules.FindNextVariant(0, 5), 5);
    EXPECT_EQ(rules.FindNextVariant(0, 7), -1);

    // Depths set by width; the walk ends at the first of the side.
    EXPECT_EQ(rules.SetDepthByWidth(0, 64, 12, true), 25);
    EXPECT_EQ(rules.GetElementDepth(0, 4), 12);
    EXPECT_EQ(rules.GetElementDepth(0, 6), 8);
    // The depth is still written, so element 6 has 0 afterwards even though the call reports -1.
    EXPECT_EQ(rules.SetDepthByWidth(0, 32, 0, true), -1) << "a depth of 0 ends nothing";
    EXPECT_EQ(rules.GetElementDepth(0, 6), 0);
}

// Junction points of x-direction runs lie where a run starts (its footprint
// corner) and one unit past where it ends.
TEST_F(EdgeRulesTest, TheCaseOfAJunctionFollowsItsNeighbours)
{
    LoadRules(kJunctionRules);
    const int32_t x = OriginX() + 640;
    const int32_t y = OriginY() + 640;
    struct Piece {
        const char* meta;
        int32_t x, y;
    };
    // A piece that ends at the junction is placed at x less its box width plus one: 63 + 1 = 64
    // for a run, 16 + 1 = 17 for the post. In the mask 0x02 stands for a run starting here, 0x08
    // for one ending here, 0x01 for a piece going back and 0x04 for one coming forward; an inner
    // run that starts here adds 0x20. Runs on both sides thus give 0x02 + 0x08 = 0x0A. A mask of
    // -1 goes with a null rule set and means that no case may be found.
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
        int32_t mask;
        const char* ruleSet;
    } const cases[] = {
        {"nothing", {}, -1, nullptr},
        {"a run starting here", {{"run", x, y}}, 0x02, "stone"},
        {"a run ending here", {{"run", x - 64, y}}, 0x08, "stone"},
        {"runs on both sides", {{"run", x - 64, y}, {"run", x, y}}, 0x0A, "stone"},
        {"a brick run ending here", {{"brick_run", x - 64, y}}, 0x08, "BRICK"},
        {"two wall types", {{"brick_run", x - 64, y}, {"run", x, y}}, -1, nullptr},
        {"a pillar as wide as deep", {{"pillar", x - 9, y}}, 0x01, "stone"},
        {"an inner run starting here", {{"inner", x, y}}, 0x22, "stone"},
        // Behind the right end of the run that ends here: x + E and 5 up.
        {"a deep run behind a left run", {{"run", x - 64, y}, {"deep", x + 4 - 8, y - 5}}, 0x09, "stone"},
        {"a deep run in front", {{"deep", x - 127 - 8 - 2, y + 127 + 1}, {"run", x - 64, y}}, 0x0C, "stone"},
        {"an edge post ending here", {{"post", x - 17, y}}, 0x08, "stone"},
        {"a run a unit off", {{"run", x + 1, y}}, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Piece& piece : c.pieces)
            ASSERT_GE(g_MetaObjectList->PlaceMetaObject(piece.x, piece.y, 0, Meta(piece.meta), true, false), 0);
        // All pieces must stand before the question is asked, since the mask is made from what is
        // in the world at that moment.
        const EdgeCase* found = g_EdgeRules.FindCase(x, y);
        if (c.ruleSet) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->mask, c.mask);
            // Mask 0x08 occurs in both rule sets, so the mask alone does not prove that the right
            // case was found. The rules spell the set BRICK and the group brick: the match ignores
            // case, and the case keeps its own spelling.
            EXPECT_EQ(found->ruleSet, c.ruleSet);
        } else {
            EXPECT_EQ(found, nullptr);
        }
        // The cases share one junction point, so a piece left standing would change the mask of
        // the next case.
        for (const Piece& piece : c.pieces)
            EXPECT_TRUE(g_MetaObjectList->RemoveMetaObjectAt(piece.x, piece.y, Meta(piece.meta), false));
        EXPECT_EQ(LiveCount(), 0);
    }
}

// The edge rules live with the table whose meta objects they name.
TEST_F(EdgeRulesTest, WithoutTheTableNoRuleIsRead)
{
    delete g_MetaObjectList;
    // The pointer is cleared because the loader has to see that there is no table; a stale one
    // would still look valid.
    g_MetaObjectList = nullptr;
    LoadRules(kJunctionRules);
    EXPECT_EQ(g_EdgeRules.GetCount(), 0);
    EXPECT_EQ(g_EdgeRules.GetCaseCount(), 0);
    EXPECT_EQ(g_EdgeRules.FindCase(OriginX(), OriginY()), nullptr);
}

// The sample's rules, as its writer makes them, through the program's wiring
// and the editor's loader.
TEST(WallRulesSampleTest, TheSampleWallRulesLoad)
{
    // Taken before InstallGameWiring, so that it holds the hooks as they were without the wiring.
    CHookSnapshot hooks;
    InstallGameWiring();
    TempDir dir;
    ASSERT_TRUE(WriteSampleEditorData(dir.Path().c_str()));
    // g_EdgeRules is global and may still hold rules of an earlier test, which would shift the
    // counts and indices checked below. The table and the lists are made here because this test
    // has no fixture, and they must exist before LoadEditorData fills them.
    g_EdgeRules.Reset();
    g_MetaObjectList = new CMetaObjectList;
    NatureGroups = new CObjectGroupList;
    NatureLocations = new CObjectGroupList;
    TorchList = new CTorchList;
    LoadEditorData();

    const CMetaObjectList& metas = *g_MetaObjectList;
    EXPECT_EQ(metas.GetCount(), 13);
    ASSERT_EQ(metas.GetKeyList().size(), 1u);
    EXPECT_STREQ(metas.GetKeyList()[0]->GetName(), "key");
    EXPECT_EQ(NatureGroups->FindGroup("trees"), 0);
    EXPECT_EQ(NatureGroups->GetEntryValue(NatureGroups->FindGroup("stores"), 0), metas.FindByName("barrels"));
    ASSERT_EQ(TorchList->GetCount(), 2);
    EXPECT_EQ(TorchList->GetMetaIndex(0), metas.FindByName("barrel_on_wall"));
    EXPECT_EQ(TorchList->GetPlacementType(0), 3);
    EXPECT_STREQ(TorchList->GetName(1), "torch");
    EXPECT_EQ(TorchList->GetPlacementType(1), 3);

    const int32_t stone = g_EdgeRules.FindWallType("stone");
    ASSERT_EQ(stone, 0);
    ASSERT_EQ(g_EdgeRules.GetElementCount(stone), 7);
    EXPECT_EQ(g_EdgeRules.GetElementMeta(stone, 2), metas.FindByName("stone_door"));
    EXPECT_EQ(g_EdgeRules.GetElementType(stone, 2), kWallDoor);
    EXPECT_EQ(g_EdgeRules.GetElementType(stone, 3), kWallEdge);
    EXPECT_EQ(g_EdgeRules.GetElementWidth(stone, 1), 128);
    // Sizes are one more than the box: 8 deep gives 9, and 63 long gives the 64 checked below.
    EXPECT_EQ(g_EdgeRules.GetMinDepth(stone), 9);
    // The window and its shuttered variation, the inner piece: each as long
    // and deep as the plain piece, whose box is 63 long and 8 deep.
    const std::pair<const char*, int32_t> forms[] = {{"stone_window", kWallWindow}, {"stone_window_shutters", kWallWindow},
                                                     {"stone_wall_inner", kWallNormal}};
    // Elements 4 to 6 pair with forms[0] to forms[2], and of these three only the last, the inner
    // piece, is inside.
    for (int32_t e = 4; e < 7; ++e) {
        EXPECT_EQ(g_EdgeRules.GetElementMeta(stone, e), metas.FindByName(forms[e - 4].first)) << e;
        EXPECT_EQ(g_EdgeRules.GetElementType(stone, e), forms[e - 4].second) << e;
        EXPECT_EQ(g_EdgeRules.GetElementWidth(stone, e), 64) << e;
        EXPECT_EQ(g_EdgeRules.GetElementDepth(stone, e), 9) << e;
        EXPECT_EQ(bool(g_EdgeRules.IsElementInside(stone, e)), e == 6) << e;
    }
    // The two windows agree in size, side and type, so each is the other's next variant.
    EXPECT_EQ(g_EdgeRules.FindNextVariant(stone, 4), 5);
    EXPECT_EQ(g_EdgeRules.FindNextVariant(stone, 5), 4);
    ASSERT_EQ(g_EdgeRules.GetCaseCount(), 4);
    // The third case belongs to a point where a run starts with nothing before it, and its left
    // edge names the post.
    EXPECT_EQ(g_EdgeRules.GetCase(2)->mask, 0x02);
    EXPECT_EQ(g_EdgeRules.GetCase(2)->meta[kEdgeLeft], metas.FindByName("stone_post"));
    EXPECT_EQ(g_EdgeRules.GetCase(0)->meta[kEdgeRight], metas.FindByName("stone_wall"));

    // Deleting the table has to empty g_EdgeRules as well, since its elements and cases hold
    // nothing but indices into that table.
    delete g_MetaObjectList;
    g_MetaObjectList = nullptr;
    EXPECT_EQ(g_EdgeRules.GetCount(), 0) << "the rules go with the table whose indices they name";
    EXPECT_EQ(g_EdgeRules.GetCaseCount(), 0);
    delete NatureGroups;
    NatureGroups = nullptr;
    delete NatureLocations;
    NatureLocations = nullptr;
    delete TorchList;
    TorchList = nullptr;
}
