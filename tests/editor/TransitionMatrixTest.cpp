/*
 * These tests check a matrix that tells, for two terrains, which terrain comes next on the way
 * from the row's terrain to the column's, with -1 where there is no way. Pairs are collected first
 * and take effect only when the matrix is built, and a later build takes in pairs added since. The
 * helpers build a matrix from a list of pairs and copy it into plain rows, so that whole matrices
 * can be compared at once.
 */
#include "editor/TransitionMatrix.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using MatrixRows = std::vector<std::vector<int32_t>>;

CTransitionMatrix BuiltMatrix(const std::vector<std::pair<int32_t, int32_t>>& pairs)
{
    CTransitionMatrix matrix;
    for (const auto& [a, b] : pairs)
        matrix.AddTransition(a, b);
    matrix.Build();
    return matrix;
}

MatrixRows RowsOf(const CTransitionMatrix& matrix)
{
    // The matrix is square, and an empty one gives no rows at all, which equals the {} expected
    // for no pairs.
    MatrixRows rows(size_t(matrix.GetSize()));
    for (int32_t r = 0; r < matrix.GetSize(); ++r)
        for (int32_t c = 0; c < matrix.GetSize(); ++c)
            rows[size_t(r)].push_back(matrix.Get(r, c));
    return rows;
}

} // namespace

TEST(TransitionMatrixTest, PairsOneTwoThreeTwoFourThreeGiveTheWorkedMatrix)
{
    const CTransitionMatrix matrix = BuiltMatrix({{1, 2}, {3, 2}, {4, 3}});
    // The size is the highest terrain number plus one, so terrain 4 gives 5. Terrain 0 is in no
    // pair but still has its row and column.
    ASSERT_EQ(matrix.GetSize(), 5);
    // 1 and 3 both lead to 2, so they may touch; 1 reaches 4 through 3
    // (the resolved neighbour 3 replaces the first choice 2).
    const MatrixRows expected = {
        {0, -1, -1, -1, -1},
        {-1, 1, 2, 3, 3},
        {-1, 1, 2, 3, 3},
        {-1, 1, 2, 3, 4},
        {-1, 3, 3, 3, 4},
    };
    EXPECT_EQ(RowsOf(matrix), expected);
    // Entries are two characters wide, padded with a zero and followed by a space, so -1 fills its
    // place exactly.
    EXPECT_EQ(matrix.DumpText(), "transition matrix dump\n----------------------\n"
                                 "00 -1 -1 -1 -1 \n"
                                 "-1 01 02 03 03 \n"
                                 "-1 01 02 03 03 \n"
                                 "-1 01 02 03 04 \n"
                                 "-1 03 03 03 04 \n"
                                 "\n\n");
}

TEST(TransitionMatrixTest, UnconnectedTerrainsHaveNoWay)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> pairs;
        MatrixRows expected;
    };
    // The order within a pair counts. In the chain, 2 ends one pair and starts the other, so 1
    // reaches 3 through 2. Had both pairs ended in 2, 1 and 3 could touch directly.
    const Case cases[] = {
        {"no pairs", {}, {}},
        // 0 and 3 are in no pair: only their diagonal is set.
        {"two groups and a lone terrain",
         {{1, 2}, {4, 5}},
         {{0, -1, -1, -1, -1, -1},
          {-1, 1, 2, -1, -1, -1},
          {-1, 1, 2, -1, -1, -1},
          {-1, -1, -1, 3, -1, -1},
          {-1, -1, -1, -1, 4, 5},
          {-1, -1, -1, -1, 4, 5}}},
        // A chain: the far ends meet through the middle.
        {"chain", {{1, 2}, {2, 3}}, {{0, -1, -1, -1}, {-1, 1, 2, 2}, {-1, 1, 2, 3}, {-1, 2, 2, 3}}},
    };
    for (const Case& c : cases) {
        const CTransitionMatrix matrix = BuiltMatrix(c.pairs);
        EXPECT_EQ(RowsOf(matrix), c.expected) << c.what;
        // Indices just outside the matrix give -1, the same answer as for terrains without a way.
        // For the empty matrix even (0, 0) is outside.
        EXPECT_EQ(matrix.Get(-1, 0), -1) << c.what;
        EXPECT_EQ(matrix.Get(0, int32_t(c.expected.size())), -1) << c.what;
    }
    EXPECT_EQ(CTransitionMatrix().DumpText(), "transition matrix dump\n----------------------\n\n\n");
}

TEST(TransitionMatrixTest, PairsWithoutATerrainAreIgnoredAndABuildAddsLaterPairs)
{
    CTransitionMatrix matrix;
    matrix.AddTransition(-1, 2);
    matrix.AddTransition(2, -1);
    // Terrain numbers must stay below kMaxMatrixTerrains, so the limit itself is already refused.
    matrix.AddTransition(1, kMaxMatrixTerrains);
    EXPECT_EQ(matrix.GetPairCount(), 0);
    matrix.AddTransition(1, 2);
    matrix.Build();
    // Terrain 3 is still unknown: the size is 3, so column 3 lies outside.
    EXPECT_EQ(matrix.Get(1, 3), -1);
    matrix.AddTransition(2, 3);
    // The pair 1, 2 survived the first build. Together with 2, 3 it now links 1 and 3 through 2 in
    // both directions.
    matrix.Build();
    EXPECT_EQ(matrix.GetSize(), 4);
    EXPECT_EQ(matrix.Get(1, 3), 2);
    EXPECT_EQ(matrix.Get(3, 1), 2);
}

TEST(TransitionMatrixTest, TheDumpIsAppendedToItsLog)
{
    TempDir dir;
    const CTransitionMatrix matrix = BuiltMatrix({{1, 0}});
    matrix.Dump("tmatrix.log");
    matrix.Dump("tmatrix.log");
    const std::string once = "transition matrix dump\n----------------------\n00 01 \n00 01 \n\n\n";
    // Two dumps must leave the text twice, so the second call may not truncate the file.
    EXPECT_EQ(ReadWholeFile("tmatrix.log"), once + once);
    // A log that cannot be opened is left out.
    matrix.Dump("missing/folder/tmatrix.log");
    matrix.Dump("");
}
