/*
 * These tests check how a wall of a given length is put together from the pieces of a wall type.
 * One way picks pieces at random and takes the longest that fit; the other prepares the
 * candidates, builds a table for one exact length and then solves for it. Both leave their pieces
 * in the builder's result list, which the helpers copy out for comparison. The wall types come
 * from global edge rules, filled by the fixture or replaced by a loaded rule text, and the last
 * test places a result in the world and adds its junction pieces.
 */
#include "WallTestSupport.h"

#include "core/RandomTable.h"
#include "editor/EdgeRules.h"
#include "editor/MetaObject.h"
#include "editor/WallBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Stone walls of 64 and 128 long runs of the wall piece (63 long: a junction
// point every 64 units), with a barrel post at a free end.
const char kStoneWallRules[] = "startsection metaobjects\n"
                               "group stone\n"
                               "startdef metaobject WALL run\n"
                               "walltype NORMAL outside\n"
                               "object 0 0 0 0\n"
                               "enddef metaobject\n"
                               "startdef metaobject WALL long_run\n"
                               "size 128 9\n"
                               "object 0 0 0 0\n"
                               "object 0 right X 0 0 on 1\n"
                               "enddef metaobject\n"
                               "startdef metaobject WALL post\n"
                               "walltype EDGE outside\n"
                               "object 3 0 0 0\n"
                               "enddef metaobject\n"
                               "endsection metaobjects\n"
                               "startsection edgerules\n"
                               "startdef edgerules stone\n"
                               "case 02\n"
                               "edge left outside post\n"
                               "case 08\n"
                               "edge right outside post\n"
                               "case 0a\n"
                               "endsection edgerules\n";

// Wall type "b" given element by element: along x the 64, 64 and 32 long
// pieces of depth 8 count; a deeper one, a door and an inside piece do not;
// along the depth the 8 wide piece 128 deep. Wall type "tiny": one piece 1
// long.
class WallBuilderTest : public WallWorldTest {
protected:
    // Registers the pieces by hand, so the meta numbers in the expected results are the ones
    // listed here and no rule text has to be read.
    void SetUp() override
    {
        WallWorldTest::SetUp();
        struct {
            int32_t meta, width, depth;
            bool inside;
            int32_t type;
        } const elements[] = {{100, 64, 8, false, kWallNormal}, {101, 64, 8, false, kWallNormal},
                              {102, 32, 8, false, kWallNormal}, {103, 64, 16, false, kWallNormal},
                              {104, 16, 8, false, kWallDoor},   {105, 16, 8, true, kWallNormal},
                              {106, 8, 128, false, kWallNormal}};
        for (const auto& e : elements) {
            WallElementRecord record;
            record.meta = e.meta;
            record.width = e.width;
            record.depth = e.depth;
            record.inside = e.inside ? 1 : 0;
            record.wallType = e.type;
            g_EdgeRules.AddWallElement("b", record);
        }
        // With pieces 1 long, the number of pieces equals the length, which makes the result limit
        // and the small table easy to check.
        WallElementRecord tiny;
        tiny.meta = 200;
        tiny.width = 1;
        tiny.depth = 8;
        g_EdgeRules.AddWallElement("tiny", tiny);
    }

    std::vector<int32_t> Result(const CWallBuilder& builder) const
    {
        std::vector<int32_t> result;
        for (int32_t n = 0; n < builder.GetResultCount(); ++n)
            result.push_back(builder.GetResult(n));
        return result;
    }

    // The pieces' lengths along x in wall type "b".
    std::vector<int32_t> Lengths(const CWallBuilder& builder) const
    {
        std::vector<int32_t> lengths;
        // Compares lengths instead of numbers, because 100 and 101 are equally long and either may
        // be drawn.
        for (int32_t meta : Result(builder))
            lengths.push_back(g_EdgeRules.GetWidthOfMeta(meta));
        return lengths;
    }

    int32_t B() const { return g_EdgeRules.FindWallType("b"); }
};

std::set<std::string> WallLogFiles()
{
    std::set<std::string> names;
    // rfind with position 0 is a prefix test. Returning a set lets the caller find new logs by
    // comparing the names before and after.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().filename().string().rfind("dynamic", 0) == 0 && entry.path().extension() == ".log")
            names.insert(entry.path().filename().string());
    return names;
}

} // namespace

TEST_F(WallBuilderTest, ARandomFillTakesTheLongestPieceThatFits)
{
    struct Case {
        int32_t length;
        bool axis;
        bool inside;
        bool filled;
        // For 48 the 64 long pieces are too long, 102 takes 32, and no outside piece fits the last
        // 16, so the fill fails but keeps what it placed. For 100, 64 and 32 leave 4 over. A
        // length of 0 or less counts as filled with no pieces.
        std::vector<int32_t> result;
    } const cases[] = {
        {48, true, false, false, {102}},
        {100, true, false, false, {-1, 102}},
        {0, true, false, true, {}},
        {-5, true, false, true, {}},
        {48, true, true, true, {105, 105, 105}},
        {256, false, false, true, {106, 106}},
        {100, false, false, false, {}},
    };
    // One builder serves all rows, which also shows that a new fill replaces the result of the one
    // before.
    CWallBuilder builder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(builder.FillRandom(B(), c.length, c.axis, c.inside), c.filled);
        EXPECT_EQ(builder.GetAxis(), c.axis);
        std::vector<int32_t> result = Result(builder);
        // -1: either of the two 64 long pieces.
        for (size_t n = 0; n < c.result.size() && n < result.size(); ++n)
            if (c.result[n] == -1 && (result[n] == 100 || result[n] == 101))
                result[n] = -1;
        // Comparing the whole lists also catches a wrong number of pieces, which the loop above
        // passes over.
        EXPECT_EQ(result, c.result);
    }

    // Two pieces of 64 (each either of the two) and one of 32.
    std::set<int32_t> firsts;
    // Forty seeds give both 64 long pieces ample chance to come first. A choice that always took
    // the same one would leave a single number in the set.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRand(seed);
        ASSERT_TRUE(builder.FillRandom(B(), 160, true, false));
        ASSERT_EQ(Lengths(builder), (std::vector<int32_t>{64, 64, 32}));
        firsts.insert(builder.GetResult(0));
    }
    EXPECT_EQ(firsts, (std::set<int32_t>{100, 101}));

    // Without candidates the last result stays.
    EXPECT_FALSE(builder.FillRandom(7, 64, true, false));
    // The three pieces are those of the last 160 long fill. Index 3 is one past them and gives -1.
    EXPECT_EQ(builder.GetResultCount(), 3);
    EXPECT_EQ(builder.GetResult(3), -1);
    builder.ClearResult();
    EXPECT_EQ(builder.GetResultCount(), 0);

    // A fill stops after 121 pieces, even when the length is not reached.
    EXPECT_FALSE(builder.FillRandom(g_EdgeRules.FindWallType("tiny"), 1000, true, false));
    EXPECT_EQ(builder.GetResultCount(), CWallBuilder::kResultLimit);
    // 120 pieces stay below the limit, so this length is still reached.
    EXPECT_TRUE(builder.FillRandom(g_EdgeRules.FindWallType("tiny"), 120, true, false));
}

TEST_F(WallBuilderTest, AnExactFillPrefersPiecesEndingOnTheGrid)
{
    CWallBuilder builder;
    ASSERT_TRUE(builder.Prepare(B(), true, false));
    // Only 100, 101 and 102 remain: the other pieces are too deep, a door, or for the inside.
    EXPECT_EQ(builder.GetCandidateCount(), 3);
    ASSERT_TRUE(builder.BuildTable(160));
    // Index n of the table stands for length n + 1, so 31 means 32 and 63 means 64. Candidate 2,
    // the 32 long piece, can end a wall of 32, while candidate 0 with its 64 cannot and holds -2.
    // Index 160 is past the last entry, 159, and reads as 0.
    EXPECT_EQ(builder.GetTableEntry(31, 2), 1);
    EXPECT_EQ(builder.GetTableEntry(31, 0), -2);
    EXPECT_EQ(builder.GetTableEntry(63, 0), 1);
    EXPECT_EQ(builder.GetTableEntry(160, 0), 0);
    ASSERT_TRUE(builder.Solve(160, true, 0));
    // The joints fall at 64 and 128, both on the grid, and the short piece is left for the end. Of
    // the two equally long pieces the first is used, without any chance involved.
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{100, 100, 102}));
    EXPECT_EQ(builder.GetTarget(), 160);
    // Off the grid by 32: the short piece first brings the wall onto it.
    ASSERT_TRUE(builder.Solve(160, true, 32));
    // Starting at 32, the short piece ends at 64, and the long ones then end at 128 and 192.
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{102, 100, 100}));

    EXPECT_FALSE(builder.Solve(192, true, 0)) << "no table for that length";
    // Along the depth the only piece is 128 deep, so 100 cannot be made. Building the table fails,
    // and solving for that length fails too.
    ASSERT_TRUE(builder.Prepare(B(), false, false));
    EXPECT_FALSE(builder.BuildTable(100));
    EXPECT_FALSE(builder.Solve(100, false, 0));
    // The table length must lie between 1 and kMaxTableLength; values outside are refused.
    EXPECT_FALSE(builder.BuildTable(0));
    EXPECT_FALSE(builder.BuildTable(CWallBuilder::kMaxTableLength + 1));
}

TEST_F(WallBuilderTest, TheTableGoesToANumberedLog)
{
    CWallBuilder builder;
    // The fill also leaves its candidates in the builder, and the later BuildTable call relies on
    // them, as there is no Prepare in between.
    ASSERT_TRUE(builder.FillRandom(g_EdgeRules.FindWallType("tiny"), 3, true, false));
    const std::set<std::string> before = WallLogFiles();
    builder.WriteLog();
    ASSERT_TRUE(builder.BuildTable(3));
    builder.WriteLog();
    std::set<std::string> added;
    for (const std::string& name : WallLogFiles())
        if (!before.count(name))
            added.insert(name);
    // Both calls must create a file, even the first one, which has no table to write.
    ASSERT_EQ(added.size(), 2u);
    std::vector<std::string> names(added.begin(), added.end());
    // The number, left-aligned in two characters, grows with every log.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // The number starts after the seven letters of "dynamic", and stoi stops at the first
        // character that is no digit. Sorting the names as text would put 10 before 9.
        return std::stoi(a.substr(7)) < std::stoi(b.substr(7));
    });
    const int first = std::stoi(names[0].substr(7));
    char expected[32];
    // The first number is read from the file name and not assumed, since other logs may have been
    // written earlier. With a single digit the name has a space before the dot, as in "dynamic3
    // .log".
    std::snprintf(expected, sizeof expected, "dynamic%-2d.log", first + 1);
    EXPECT_EQ(names[1], expected);
    EXPECT_EQ(ReadWholeFile(names[0]), "") << "no table after a fill";
    // One line for each index from 0 to 2, with one column because there is a single candidate.
    EXPECT_EQ(ReadWholeFile(names[1]), "0     1  \n1     1  \n2     1  \n");
}

TEST_F(WallBuilderTest, EndPiecesCountTheirExtent)
{
    // Drops the fixture's own wall types, so that only the stone rules are in force.
    g_EdgeRules.Reset();
    LoadRules(kStoneWallRules);
    const int32_t stone = g_EdgeRules.FindWallType("stone");
    const int32_t run = Meta("run");
    const int32_t longRun = Meta("long_run");
    const int32_t post = Meta("post");
    // A post is 16 long: 17 with its gap.
    CWallBuilder builder;
    // Two posts take 34 of the 290, and the remaining 256 is exactly two long runs.
    EXPECT_TRUE(builder.FillWithEnds(stone, 290, true, false, post, post));
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{post, longRun, longRun, post}));
    EXPECT_TRUE(builder.FillWithEnds(stone, 81, true, false, post, -1));
    // 81 less 17 leaves 64 for one run. The first end piece lands at the back of the result,
    // because a wall is placed from the last piece to the first.
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{run, post}));
    // The two posts need 34, more than the 20 there are. The rest is negative and counts as
    // filled, so only the posts remain.
    EXPECT_TRUE(builder.FillWithEnds(stone, 20, true, false, post, post)) << "ends longer than the wall";
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{post, post}));
    EXPECT_TRUE(builder.FillWithEnds(stone, 0, true, false, -1, -1));
    EXPECT_EQ(builder.GetResultCount(), 0);
    // 83 remain after the post: one run of 64 fits and 19 are left over. The fill fails, and its
    // result then holds the run without the post.
    EXPECT_FALSE(builder.FillWithEnds(stone, 100, true, false, post, -1));
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{run}));
}

// The wall editor's drag from S to S + 320 along x: the pieces from the last
// of the result to the first from S + 1 on, then the pieces of the
// junctions' cases at both ends.
TEST_F(WallBuilderTest, AWallRunWithItsJunctionPieces)
{
    g_EdgeRules.Reset();
    LoadRules(kStoneWallRules);
    const int32_t stone = g_EdgeRules.FindWallType("stone");
    const int32_t sx = OriginX() + 1023;
    const int32_t sy = OriginY() + 1023;
    const int32_t ex = sx + 320;

    CWallBuilder builder;
    ASSERT_TRUE(builder.FillRandom(stone, 320, true, false));
    EXPECT_EQ(Result(builder), (std::vector<int32_t>{Meta("long_run"), Meta("long_run"), Meta("run")}));
    int32_t px = sx + 1;
    // Going backwards puts the short run at sx + 1 and the long ones at sx + 65 and sx + 193.
    for (int32_t n = builder.GetResultCount() - 1; n >= 0; --n) {
        const int32_t meta = builder.GetResult(n);
        ASSERT_GE(g_MetaObjectList->PlaceMetaObject(px, sy, 0, meta, false, false), 0);
        // An extent does not include the gap of one unit to the next piece: a run of 63 moves the
        // position on by 64.
        px += g_MetaObjectList->GetExtentX(meta) + 1;
    }
    // 64 + 128 + 128 = 320, so the position ends just past the far junction.
    EXPECT_EQ(px, ex + 1);
    // Looks up the edge case at a junction and places its pieces: base and left ones so that they
    // end at x, right ones from x + 1 on. It returns the case's mask, or -1 if no case matches.
    auto placeJunction = [&](int32_t x, int32_t y) {
        const EdgeCase* found = g_EdgeRules.FindCase(x + 1, y);
        if (!found)
            return -1;
        if (found->meta[kEdgeBase] != -1)
            g_MetaObjectList->PlaceMetaObject(x - g_MetaObjectList->GetExtentX(found->meta[kEdgeBase]), y, 0,
                                              found->meta[kEdgeBase], false, false);
        if (found->meta[kEdgeLeft] != -1)
            g_MetaObjectList->PlaceMetaObject(x - g_MetaObjectList->GetExtentX(found->meta[kEdgeLeft]), y, 0,
                                              found->meta[kEdgeLeft], false, false);
        if (found->meta[kEdgeRight] != -1)
            g_MetaObjectList->PlaceMetaObject(x + 1, y, 0, found->meta[kEdgeRight], false, false);
        return found->mask;
    };
    // Bit 0x02 stands for a wall starting at the junction and 0x08 for one ending there. The near
    // end has only the first and the far end only the second, so each gets one post. The runs must
    // already be placed, since the mask comes from what stands in the world.
    EXPECT_EQ(placeJunction(sx, sy), 0x02);
    EXPECT_EQ(placeJunction(ex, sy), 0x08);

    // The wall pieces every 64 units, the posts against both ends.
    std::vector<int32_t> pieces;
    for (const CObjectInstance* instance : LiveOfType(kTypeWallX)) {
        EXPECT_EQ(OriginY() + instance->y, sy);
        pieces.push_back(OriginX() + instance->x);
    }
    std::sort(pieces.begin(), pieces.end());
    // Five pieces come from three results, because each long run consists of two wall objects 64
    // apart.
    EXPECT_EQ(pieces, (std::vector<int32_t>{sx + 1, sx + 65, sx + 129, sx + 193, sx + 257}));
    std::vector<int32_t> posts;
    for (const CObjectInstance* instance : LiveOfType(kTypeBarrel))
        posts.push_back(OriginX() + instance->x + 2);
    std::sort(posts.begin(), posts.end());
    EXPECT_EQ(posts, (std::vector<int32_t>{sx - 16, ex + 1}));

    // Now every junction of the run has a neighbour on both sides.
    for (int32_t x : {sx, sx + 64, sx + 192, ex}) {
        // The posts now count as neighbours, so both ends show 0x02 and 0x08 together, like the
        // inner joints. sx + 128 is left out, as it lies inside a long run.
        const EdgeCase* found = g_EdgeRules.FindCase(x + 1, sy);
        ASSERT_NE(found, nullptr) << x - sx;
        EXPECT_EQ(found->mask, 0x0A) << x - sx;
    }
}
