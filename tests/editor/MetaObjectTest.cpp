/*
 * Reads meta object definitions from rules text and checks what they become: entries in the table,
 * group and location lists, wall elements and attachments. Most tests build a section with
 * MetaObjectsSection, load it, then query the globals g_MetaObjectList, NatureGroups,
 * NatureLocations, g_EdgeRules and TorchList, which refer to a definition by its table index. A
 * part's stored x is the file's x plus its y, so many expected values contain y twice over. The
 * remaining tests cover measuring, limits on numbers from the file, stepping through attachments,
 * and overlap of slanted footprints.
 */
#include "WallTestSupport.h"

#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MetaObjectTest = WallWorldTest;

// The body must end with a line break, or its last line would run into the closing "endsection".
std::string MetaObjectsSection(const std::string& body)
{
    return "startsection metaobjects\n" + body + "endsection metaobjects\n";
}

// The entries of a group list as "group: name=value, ..." lines.
std::vector<std::string> MetaGroupLines(const CObjectGroupList& list)
{
    // An entry's value is the table index of its meta object, so a line shows both the grouping
    // and what each entry points to.
    std::vector<std::string> lines;
    for (int32_t g = 0; g < list.GetCount(); ++g) {
        std::string line = std::string(list.GetName(g) ? list.GetName(g) : "(none)") + ":";
        for (int32_t e = 0; e < list.GetEntryCount(g); ++e)
            line += std::string(" ") + list.GetEntryName(g, e) + "=" + std::to_string(list.GetEntryValue(g, e));
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// One long text mixes valid definitions with stray, unnamed and unclosed ones, so that the indices
// checked below also show that a dropped definition uses up no number.
TEST_F(MetaObjectTest, DefinitionsAreFiledByKind)
{
    LoadRules(MetaObjectsSection("location ignored\n"
                          "group trees\n"
                          "startdef metaobject NATURE oak\n"
                          "location forest\n"
                          "object 3 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject nature\n"
                          "object 3 10 0 0\n"
                          "enddef metaobject\n"
                          "group stores\n"
                          "startdef metaobject NATURE barrels\n"
                          "object 3 0 0 0\n"
                          "object 3 20 4 0\n"
                          "type key\n"
                          "enddef metaobject\n"
                          "group walls\n"
                          "startdef metaobject WALL plain\n"
                          "walltype NORMAL inside\n"
                          "size 64 -1\n"
                          "object 0 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject WALL kept\n"
                          "size 40 0\n"
                          "object 0 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject WALL lost\n"
                          "type KEY\n"
                          "object 0 0 0 0\n"
                          "startdef metaobject WALL door\n"
                          "walltype door outside\n"
                          "object 0 0 0 0\n"
                          "enddef metaobject\n"
                          "placement on 5\n"
                          "startdef metaobject ATTACH lamp\n"
                          "placement on 0\n"
                          "object 3 front 0 Y 0 on 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject ATTACH\n"
                          "object 3 0 0 0\n"
                          "this line matches nothing\n"
                          "enddef metaobject\n"
                          "enddef metaobject\n"
                          "startdef metaobject NATURE unfinished\n"
                          "object 3 0 0 0\n") +
              "startdef metaobject NATURE outside_the_section\n"
              "object 3 0 0 0\n"
              "enddef metaobject\n");

    // The second "startdef" dropped "lost" and its key line; "unfinished"
    // never closed; the last definition lies outside the section.
    ASSERT_EQ(g_MetaObjectList->GetCount(), 8);
    // "lost" takes no index, so "door" directly follows "kept" as 5. A definition without a name
    // still counts and has a null name.
    const char* const names[] = {"oak", nullptr, "barrels", "plain", "kept", "door", "lamp", nullptr};
    for (int32_t n = 0; n < 8; ++n) {
        const CMetaObject* meta = g_MetaObjectList->GetMetaObject(n);
        EXPECT_EQ(meta->index, n);
        EXPECT_STREQ(meta->GetName(), names[n]) << n;
    }
    EXPECT_EQ(Meta("BARRELS"), 2) << "names are found without regard to case";
    EXPECT_EQ(g_MetaObjectList->GetMetaObject(1)->kind, kMetaNature);
    EXPECT_EQ(g_MetaObjectList->GetMetaObject(2)->GetPartCount(), 2);
    EXPECT_EQ(g_MetaObjectList->GetMetaObject(2)->GetPart(1).x, 24) << "x holds the file's x plus y";
    // Only "barrels" is listed: the key line of "lost" went with its definition.
    ASSERT_EQ(g_MetaObjectList->GetKeyList().size(), 1u);
    EXPECT_EQ(g_MetaObjectList->GetKeyList()[0], g_MetaObjectList->GetMetaObject(2));

    // A group stays in force until the next group line, so the unnamed object also falls under
    // "trees". A location holds for its own definition only: "forest" has just the oak, and the
    // location line before the first definition creates no entry.
    EXPECT_EQ(MetaGroupLines(*NatureGroups),
              (std::vector<std::string>{"trees: oak=0 <not defined>=1", "stores: barrels=2"}));
    EXPECT_EQ(MetaGroupLines(*NatureLocations),
              (std::vector<std::string>{"forest: oak=0", "<unknown>: <not defined>=1", "<undefined>: barrels=2"}));

    // The wall elements: sizes from the size line unless it holds -1, the
    // type and side carried over from the previous WALL definition.
    const int32_t walls = g_EdgeRules.FindWallType("WALLS");
    // The group name in force, "walls", serves as the wall type's name and is found here in
    // capitals.
    ASSERT_EQ(walls, 0);
    ASSERT_EQ(g_EdgeRules.GetElementCount(walls), 3);
    struct {
        int32_t meta, width, depth;
        bool inside;
        int32_t type;
    } const elements[] = {{3, 64, 9, true, kWallNormal}, {4, 40, 0, true, kWallNormal}, {5, 64, 9, false, kWallDoor}};
    // "plain" gives -1 for its depth, so 9 comes from the piece's box, 8 + 1. "kept" has its own
    // 40 and 0 and takes over NORMAL inside from "plain". "door" has no size line and is measured
    // as 63 + 1 = 64 by 8 + 1 = 9.
    for (int32_t e = 0; e < 3; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(g_EdgeRules.GetElementMeta(walls, e), elements[e].meta);
        EXPECT_EQ(g_EdgeRules.GetElementWidth(walls, e), elements[e].width);
        EXPECT_EQ(g_EdgeRules.GetElementDepth(walls, e), elements[e].depth);
        EXPECT_EQ(g_EdgeRules.IsElementInside(walls, e), elements[e].inside);
        EXPECT_EQ(g_EdgeRules.GetElementType(walls, e), elements[e].type);
        EXPECT_EQ(g_EdgeRules.WallTypeOfMeta(elements[e].meta), walls);
        EXPECT_EQ(g_EdgeRules.ElementOfMeta(elements[e].meta), e);
    }
    EXPECT_EQ(g_EdgeRules.GetMinWidth(walls), 40);
    EXPECT_EQ(g_EdgeRules.GetMinDepth(walls), 9) << "a depth of 0 is no smallest depth";
    EXPECT_EQ(g_EdgeRules.GetMinHeight(walls), 60) << "resolved once the file is read";
    EXPECT_FALSE(g_EdgeRules.IsWallMeta(2));

    // The attachments: the placement type stays for the next ATTACH
    // definition, the name does not.
    ASSERT_EQ(TorchList->GetCount(), 2);
    EXPECT_STREQ(TorchList->GetName(0), "lamp");
    EXPECT_EQ(TorchList->GetMetaIndex(0), 6);
    // The second attachment has no placement line of its own and keeps type 0 from "lamp".
    EXPECT_EQ(TorchList->GetPlacementType(0), kTypeWallX);
    EXPECT_EQ(TorchList->GetName(1), nullptr);
    EXPECT_EQ(TorchList->GetMetaIndex(1), 7);
    EXPECT_EQ(TorchList->GetPlacementType(1), kTypeWallX);
}

// The first part of the definition is a wall piece (box 63 wide, 8 deep, 60 high)
// at file (10, 5, 2), stored x 15; the new part is a barrel (16, 16, 20).
TEST_F(MetaObjectTest, RelativePartsStartFromTheirReferencePart)
{
    // Reference parts are counted from 1 in the file. With an axis letter, x is the reference's
    // stored 15 plus the shift plus the new y: "front center Y center" gives y = 5 - 9 = -4, x =
    // 15 + (63 - 16) / 2 - 4 = 34 with the half rounded down, and z = 2 + (60 - 20) / 2 = 22. In
    // the lines without a letter, y and z add up to 9, the reference's 5 and 2 plus the last value
    // 2.
    struct Case {
        const char* kind;
        const char* line;
        int32_t parts;
        int32_t x, y, z;
    } const cases[] = {
        {"NATURE", "object 3 front center Y center on 1", 2, 34, -4, 22},
        {"NATURE", "object 3 front 3 Y 0 on 1", 2, 14, -4, 2},
        {"NATURE", "object 3 right X center center on 1", 2, 82, 3, 22},
        {"NATURE", "object 3 left X 1 2 on 1", 2, 4, 6, 4},
        {"NATURE", "object 3 back CENTER Y 0 on 1", 2, 47, 9, 2},
        {"NATURE", "object 3 top center center Z on 1", 2, 41, 3, 63},
        {"NATURE", "object 3 front 1 2 on 1", 2, 21, -4, 13},
        {"NATURE", "object 3 right 1 2 on 1", 2, 21, -58, 67},
        {"NATURE", "object 3 left 1 2 on 1", 2, 21, 22, -13},
        {"NATURE", "object 3 back 1 2 on 1", 2, 21, 9, 0},
        {"NATURE", "object 3 top 1 2 on 1", 2, -37, -53, 62},
        // Against the box of the type the attachment hangs on, from zero.
        {"ATTACH", "object 3 front 0 Y 0 on 0", 2, -9, -9, 0},
        {"WALL", "object 3 front 0 Y 0 on 0", 1, 0, 0, 0},
        {"NATURE", "object 3 front 0 Y 0 on 2", 1, 0, 0, 0},
        {"NATURE", "object 3 front 0 Y 0 on -1", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.line);
        // The global table is replaced for each case, so that the count of 1 and index 0 belong to
        // this case's definition.
        delete g_MetaObjectList;
        g_MetaObjectList = new CMetaObjectList;
        LoadRules(MetaObjectsSection(std::string("group g\nstartdef metaobject ") + c.kind + " m\nplacement on 0\n" +
                              "object 0 10 5 2\n" + c.line + "\nenddef metaobject\n"));
        ASSERT_EQ(g_MetaObjectList->GetCount(), 1);
        const CMetaObject& meta = *g_MetaObjectList->GetMetaObject(0);
        // A count of 1 means the relative line was refused: "on 0" in a WALL definition, or a
        // reference to a part that does not exist yet. The definition itself is still filed with
        // its first part.
        ASSERT_EQ(meta.GetPartCount(), c.parts);
        if (c.parts < 2)
            continue;
        const MetaObjectPart& part = meta.GetPart(1);
        EXPECT_EQ(part.type, kTypeBarrel);
        EXPECT_EQ(part.x, c.x);
        EXPECT_EQ(part.y, c.y);
        EXPECT_EQ(part.z, c.z);
    }
}

TEST_F(MetaObjectTest, SizesAndExtents)
{
    // With no parts there is no first type, and the size is 0 instead of a box read from a missing
    // part.
    CMetaObject meta;
    EXPECT_EQ(meta.GetFirstType(), -1);
    EXPECT_EQ(meta.GetSizeX(true), 0);
    meta.AddPart(kTypeWallX, 10, 5, 0);
    meta.AddPart(kTypeWallX, 0, 0, 0);
    EXPECT_EQ(meta.GetFirstType(), kTypeWallX);
    EXPECT_TRUE(meta.HasType(kTypeWallX));
    EXPECT_FALSE(meta.HasType(kTypeBarrel));
    // With true only the first part is measured, 63 + 1; with false the parts' offsets count as
    // well.
    EXPECT_EQ(meta.GetSizeX(true), 64);
    EXPECT_EQ(meta.GetSizeX(false), 74) << "15 - 5 + 63 + 1; the second part lies within";
    // Z is the depth here and Y the height: 5 + 8 + 1 = 14 for the depth, and 60 + 1 = 61 for the
    // first part's height.
    EXPECT_EQ(meta.GetSizeZ(false), 14);
    EXPECT_EQ(meta.GetSizeY(true), 61);

    // Barrels 20 high whose tops lie at 5 then 6, and the other way round.
    CMetaObject rising;
    rising.AddPart(kTypeBarrel, 0, 0, -15);
    rising.AddPart(kTypeBarrel, 0, 0, -14);
    // The order of the parts matters: the same tops, 5 and 6, give 6 when the higher one comes
    // last and 7 when it comes first.
    EXPECT_EQ(rising.GetSizeY(false), 6);
    CMetaObject falling;
    falling.AddPart(kTypeBarrel, 0, 0, -14);
    falling.AddPart(kTypeBarrel, 0, 0, -15);
    EXPECT_EQ(falling.GetSizeY(false), 7);

    LoadRules(MetaObjectsSection("startdef metaobject NATURE pile\n"
                          "object 3 0 0 0\n"
                          "object 0 30 4 10\n"
                          "enddef metaobject\n"));
    // Unlike the sizes above, extents add no 1 and use the stored x: the wall piece lies at 30 + 4
    // = 34 and is 63 wide. Its height is 10 + 60 = 70.
    EXPECT_EQ(g_MetaObjectList->GetExtentX(0), 34 + 63);
    EXPECT_EQ(g_MetaObjectList->GetExtentHeight(0), 70);
    EXPECT_EQ(g_MetaObjectList->GetExtentDepth(0), 8);
    EXPECT_EQ(g_MetaObjectList->GetExtentX(1), 0) << "outside the table";
    EXPECT_EQ(g_MetaObjectList->GetMetaObject(-1), nullptr);
    // The wall piece is the second part, so this search looks beyond the first part of a
    // definition.
    EXPECT_EQ(g_MetaObjectList->FindByType(0), 0);
    EXPECT_EQ(g_MetaObjectList->FindByType(kTypeLever), -1);
}

TEST_F(MetaObjectTest, WhatTheFileGivesIsBounded)
{
    std::string body = "startdef metaobject NATURE many\n";
    // Ten lines more than a definition can hold; the surplus is dropped and the definition is
    // still filed.
    for (int n = 0; n < kMaxMetaParts + 10; ++n)
        body += "object 3 " + std::to_string(n) + " 0 0\n";
    body += "enddef metaobject\n"
            "startdef metaobject NATURE chain\n"
            "object 3 0 0 0\n";
    // Each part against the one before: the offsets would grow past any
    // integer without their bound.
    for (int n = 1; n <= 200; ++n)
        body += "object 3 right 1000000 1000000 on " + std::to_string(n) + "\n";
    body += "enddef metaobject\n"
            "startdef metaobject NATURE far\n"
            "object 3 99999999999 -99999999999 7\n"
            "object 3 front 7x Y word on 1\n"
            "enddef metaobject\n";
    LoadRules(MetaObjectsSection(body));
    ASSERT_EQ(g_MetaObjectList->GetCount(), 3);
    EXPECT_EQ(g_MetaObjectList->GetMetaObject(0)->GetPartCount(), kMaxMetaParts);
    const CMetaObject& chain = *g_MetaObjectList->GetMetaObject(1);
    ASSERT_EQ(chain.GetPartCount(), 201);
    EXPECT_EQ(chain.GetPart(200).y, kMaxMetaOffset);
    // Each step raises z by 17, the barrel's width of 16 plus 1, so z reaches 3400 uncut while y
    // runs into its bound.
    EXPECT_EQ(chain.GetPart(200).z, 200 * 17);
    // The stored x is a sum of two offsets that are each bounded, so it can reach twice the bound.
    EXPECT_EQ(chain.GetPart(200).x, 2 * kMaxMetaOffset);
    const CMetaObject& far = *g_MetaObjectList->GetMetaObject(2);
    ASSERT_EQ(far.GetPartCount(), 2);
    // Both numbers are cut before they are added, so the stored x is kMaxMetaNumber -
    // kMaxMetaNumber = 0.
    EXPECT_EQ(far.GetPart(0).y, -kMaxMetaNumber);
    EXPECT_EQ(far.GetPart(0).x, 0);
    EXPECT_EQ(far.GetPart(0).z, 7);
    // A value word counts by its leading number, 0 without one.
    EXPECT_EQ(far.GetPart(1).y, -kMaxMetaNumber - 9);
    // "7x" counts as 7 and "word" as 0. The 7 is added to the reference's x of 0 and to the new y,
    // which lies 9 in front of the reference: half the barrel's depth of 16, plus 1.
    EXPECT_EQ(far.GetPart(1).x, 7 - kMaxMetaNumber - 9);
    EXPECT_EQ(far.GetPart(1).z, 7);
}

TEST_F(MetaObjectTest, TheAttachmentsOfAType)
{
    LoadRules(MetaObjectsSection("startdef metaobject ATTACH torch\n"
                          "placement on 0\n"
                          "object 3 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject ATTACH hook\n"
                          "object 5 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject ATTACH lamp\n"
                          "placement on 1\n"
                          "object 5 0 0 0\n"
                          "enddef metaobject\n"
                          "startdef metaobject ATTACH Torch\n"
                          "placement on 0\n"
                          "object 5 0 0 0\n"
                          "enddef metaobject\n"));
    // Names that differ only in case are not merged, so "torch" and "Torch" are entries 0 and 3.
    // "hook" keeps type 0 from the definition before it.
    ASSERT_EQ(TorchList->GetCount(), 4);
    CObjectInstance onWall;
    onWall.parent = kTypeWallX;
    CObjectInstance onDeep;
    onDeep.parent = kTypeWallDepth;
    int32_t x = 9, y = 9, z = 9;
    EXPECT_TRUE(TorchList->CanAttach(1, &onWall, &x, &y, &z));
    // A successful call overwrites all three outputs, which started at 9.
    EXPECT_EQ(x + y + z, 0);
    EXPECT_FALSE(TorchList->CanAttach(2, &onWall, &x, &y, &z));
    // Entry 4 is one past the end and is refused like an entry that does not fit.
    EXPECT_FALSE(TorchList->CanAttach(4, &onWall, &x, &y, &z));
    EXPECT_EQ(TorchList->FindTorchFor(&onWall, &x, &y, &z), 0);
    // "lamp" does hang on this type, but being attachable is not enough to be returned as the
    // torch.
    EXPECT_EQ(TorchList->FindTorchFor(&onDeep, &x, &y, &z), -1);

    // Entries 0, 1 and 3 fit the wall and only 2 fits the deep piece. Stepping skips what does not
    // fit and wraps around, so 3 leads to 0, and a lone match leads to itself. The start need not
    // fit: from 2 on the wall the steps go to 3 and 1. A start of -1 gives the first or last
    // match, while 4 is outside the list and gives -1 both ways.
    struct {
        const CObjectInstance* instance;
        int32_t n, next, previous;
    } const steps[] = {
        {&onWall, 0, 1, 3}, {&onWall, 1, 3, 0}, {&onWall, 3, 0, 1},  {&onWall, 2, 3, 1},
        {&onDeep, 2, 2, 2}, {&onDeep, 0, 2, 2}, {&onWall, 4, -1, -1}, {&onWall, -1, 0, 3},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.n);
        EXPECT_EQ(TorchList->NextFor(step.instance, step.n), step.next);
        EXPECT_EQ(TorchList->PreviousFor(step.instance, step.n), step.previous);
    }
}

// Footprints against footprint A at (0, 0), 16 wide and 8 deep: a corner
// on A's front or left edge lies in it, one on its right or back edge not.
TEST(MetaFootprintTest, FootprintsOverlapWhenACornerLiesInTheOther)
{
    // Footprints run from their y towards smaller y, and their left edge moves right by one for
    // each unit back. B at (0, 8) has its back left corner at (8, 0), on A's front edge, and
    // overlaps; at (8, 8) that corner is (16, 0), on A's right edge, and does not.
    struct {
        int32_t bx, by, bw, be;
        bool overlap;
    } const cases[] = {
        {16, 0, 16, 8, true},   {17, 0, 16, 8, false}, {-16, 0, 16, 8, true}, {-17, 0, 16, 8, false},
        {0, 8, 16, 8, true},    {8, 8, 16, 8, false},  {0, 9, 16, 8, false},  {8, -8, 16, 8, true},
        {8, -9, 16, 8, false},  {4, -2, 2, 2, true},   {-40, 40, 100, 60, true}, {500, 0, 16, 8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bx) + "," + std::to_string(c.by));
        EXPECT_EQ(CMetaObjectList::FootprintsOverlap(0, 0, 16, 8, c.bx, c.by, c.bw, c.be), c.overlap);
        // The answer must not depend on which footprint is named first, also when one lies wholly
        // inside the other and only the inner one's corners can decide.
        EXPECT_EQ(CMetaObjectList::FootprintsOverlap(c.bx, c.by, c.bw, c.be, 0, 0, 16, 8), c.overlap);
    }
    EXPECT_TRUE(PointInFootprint(0, 0, 0, 0, 16, 8));
    EXPECT_FALSE(PointInFootprint(16, 0, 0, 0, 16, 8));
    EXPECT_FALSE(PointInFootprint(8, -8, 0, 0, 16, 8));
    // At y = -7 the left edge has moved to x = 7 and the right edge to 23, so 9 lies inside; one
    // unit further back is the excluded back edge.
    EXPECT_TRUE(PointInFootprint(9, -7, 0, 0, 16, 8));
}
