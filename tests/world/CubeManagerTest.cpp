/*
 * Checks how CCubeManager makes and pads its list files, hands out live cubes and tests their
 * footprints against each other, against points and against segments. A list holds shape records
 * of 16 bytes; AddCube copies one into a live cube, which then gets its place and flags. The file
 * tests work in a temporary folder with made-up image counts, while LiveCubeTest keeps its only
 * list in memory and touches no file. A footprint is a parallelogram bounded in y and in x + y,
 * and height counts against y when a cube is projected.
 */
#include "support/ManagerTestSupport.h"
#include "support/TestSupport.h"

#include "world/CubeManager.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A placed footprint: corner (x, y), length, width (reach = width / 2),
// base and extent of the box, height z.
struct Placed {
    int32_t x, y, length, width, base, extent, z;
};

// One memory-only list; every cube is appended to it and placed.
class LiveCubeTest : public testing::Test {
protected:
    // The first mask has bit 0 set, so list 0 is memory-only and accepts AppendListCube. Without
    // images it starts empty, and the first shape appended becomes image 0.
    CCubeManager cubes{"collide", 1, nullptr, 1u, 0u};

    int32_t Place(const Placed& p, int16_t flags = kCubeInUse)
    {
        TCubeRecord shape{};
        shape.length = int16_t(p.length);
        shape.width = int16_t(p.width);
        shape.base = int16_t(p.base);
        shape.extent = int16_t(p.extent);
        const int32_t image = cubes.AppendListCube(shape, 0);
        const int32_t i = cubes.AddCube(image, 0);
        TLiveCube& cube = cubes.Cube(i);
        cube.x = p.x;
        cube.y = p.y;
        cube.z = p.z;
        // Replaces what AddCube set: a cube in a reused slot comes back as walk-through, and the
        // overlap and segment searches would skip it.
        cube.flags = flags;
        return i;
    }
};

// Footprint A: 100 <= py <= 110 and 200 <= px + py <= 240, box 0 to 50.
constexpr Placed kA{100, 100, 40, 20, 0, 50, 0};

// The manager is given this path with backslashes, but its files are found under the form with
// slashes.
std::string ListName(int n)
{
    return "static/imagelists/collide." + std::to_string(n);
}

} // namespace

TEST(CubeManagerTest, StartUpMakesAndPadsTheListFiles)
{
    TempDir dir;
    std::filesystem::create_directories("static/imagelists");
    // List n holds n + 1 images; list 4's file is short, list 5's long.
    std::vector<int32_t> counts;
    for (int n = 0; n < kTestImageLists; ++n)
        counts.push_back(n + 1);
    auto images = ImagesWithCounts(counts);
    TCubeRecord marked{};
    marked.length = 7;
    marked.flags = 99;
    WriteCubeListFile("static\\imagelists\\collide.4", {marked, marked});
    WriteCubeListFile("static\\imagelists\\collide.5", std::vector<TCubeRecord>(9, marked));

    CCubeManager* cubes = MakeGameCubeManager(images.get());
    for (int n = 0; n < kTestImageLists; ++n) {
        // Lists 2, 3, 11 and 13 do not exist and list 14 lives in memory only, so none of these
        // has a file.
        const bool made = n != 2 && n != 3 && n != 11 && n < 13;
        EXPECT_EQ(std::filesystem::exists(ListName(n)), made) << n;
        if (!made || n == 4 || n == 5)
            continue;
        EXPECT_EQ(ReadBinaryFile(ListName(n)), Bytes(size_t(16 * (n + 1)), 0)) << n;
        EXPECT_EQ(cubes->ListSize(n), n + 1);
    }
    // Padded with zero records after the two kept ones; the long list keeps all nine.
    const Bytes padded = ReadBinaryFile(ListName(4));
    ASSERT_EQ(padded.size(), 16u * 5);
    // Record 0 is intact: its length starts at byte 6 and its flags at byte 14.
    EXPECT_EQ(padded[6], 7);
    EXPECT_EQ(padded[14], 99);
    // Two kept records fill bytes 0 to 31; the three zero records added for images 2 to 4 bring
    // the file to 80 bytes.
    EXPECT_EQ(Bytes(padded.begin() + 32, padded.end()), Bytes(16 * 3, 0));
    EXPECT_EQ(cubes->ListSize(4), 5);
    EXPECT_EQ(cubes->ListCube(4, 1)->length, 7);
    EXPECT_EQ(ReadBinaryFile(ListName(5)).size(), 16u * 9);
    EXPECT_EQ(cubes->ListSize(5), 9);
    for (int n : {2, 3, 11, 13}) {
        EXPECT_FALSE(cubes->HasList(n)) << n;
        EXPECT_EQ(cubes->ListCube(n, 0), nullptr);
    }
    EXPECT_TRUE(cubes->HasList(14));
    EXPECT_EQ(cubes->ListSize(14), 0);
    // As many free live cubes as records in all lists.
    int32_t records = 0;
    for (int n = 0; n < kTestImageLists; ++n)
        records += cubes->ListSize(n);
    EXPECT_EQ(cubes->LiveCount(), records);
    EXPECT_EQ(cubes->Cube(0).flags, 0);
    delete cubes;

    // Without the folder nothing can be made.
    std::filesystem::remove_all("static");
    FatalResult result = CatchFatal([&] { delete MakeGameCubeManager(images.get()); });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Error opening cube list 0");
}

namespace {

// Files may grow to `bytes` only while it lives: a write past that fails
// (EFBIG) instead of stopping the program.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Must come before the limit is lowered: by default SIGXFSZ ends the process, and only
        // when it is ignored does the write return an error.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        // Only the soft limit changes. A process without privileges cannot raise a lowered hard
        // limit again, so the destructor could not undo that.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit()
    {
        // The limit goes back first, so that no write can exceed it once the old signal handler is
        // in place.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = SIG_DFL;
};

} // namespace

// A list file that cannot be made or padded on disk (the disk is full)
// warns with the list's number; the list still has a record per image in
// memory and the start goes on.
TEST(CubeManagerTest, AListFileThatCannotBeWrittenWarns)
{
    TempDir dir;
    std::filesystem::create_directories("static/imagelists");
    auto images = ImagesWithCounts({5});
    struct Case {
        const char* what;
        size_t recordsOnDisk; // before the start; none: no file
        size_t warnings;
    } cases[] = {
        {"padding a short file", 2, 1},
        {"making a missing file (and padding what was made)", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ListName(0));
        if (c.recordsOnDisk)
            WriteCubeListFile("static\\imagelists\\collide.0", std::vector<TCubeRecord>(c.recordsOnDisk));
        Boxes().shown.clear();
        // Declared outside the block so that the manager outlives the limit. The limit holds for
        // the whole process and should cover nothing but the start-up.
        std::unique_ptr<CCubeManager> cubes;
        {
            // Exactly the size the file already has: with two records that is 32 bytes, so the
            // first byte of padding fails. With none it is 0, and making and padding the file fail
            // in turn, which gives two warnings.
            TFileSizeLimit full(16 * c.recordsOnDisk);
            cubes = std::make_unique<CCubeManager>("static\\imagelists\\collide", 1, images.get(), 0u, 0u);
        }
        EXPECT_EQ(cubes->ListSize(0), 5);
        EXPECT_EQ(ReadBinaryFile(ListName(0)).size(), 16 * c.recordsOnDisk);
        const std::vector<std::string> texts = ShownBoxTexts(true);
        ASSERT_EQ(texts.size(), c.warnings);
        for (const std::string& text : texts)
            EXPECT_NE(text.find("Error writing cube list 0"), std::string::npos) << text;
    }
}

TEST(CubeManagerTest, OnlyMemoryListsTakeCubesAtRunTime)
{
    TempDir dir;
    auto images = ImagesWithCounts({2});
    // List 0 has a file, list 1 is memory-only through the first mask and list 2 is named in the
    // second. Only list 1 takes cubes; a refused call returns -1 and leaves the list unchanged.
    CCubeManager cubes("collide", 3, images.get(), 1u << 1, 1u << 2);
    TCubeRecord shape{};
    shape.length = 5;
    EXPECT_EQ(cubes.AppendListCube(shape, 0), -1);
    EXPECT_EQ(cubes.ListSize(0), 2);
    EXPECT_EQ(cubes.ListCube(0, 0)->length, 0);
    EXPECT_EQ(cubes.AppendListCube(shape, 2), -1);
    EXPECT_EQ(cubes.AppendListCube(shape, 1), 0);
    EXPECT_EQ(cubes.AppendListCube(shape, 1), 1);
    EXPECT_EQ(cubes.ListCube(1, 1)->length, 5);
}

TEST_F(LiveCubeTest, LiveCubesAreReusedFromTheLowestFreeIndex)
{
    TCubeRecord shape{};
    shape.offsetX = 3;
    shape.extent = 9;
    // Must not reach the live cube, whose flags are set by AddCube alone.
    shape.flags = 77;
    cubes.AppendListCube(shape, 0);
    // The array starts empty: the first cube grows it.
    EXPECT_EQ(cubes.AddCube(0, 0), 0);
    EXPECT_EQ(cubes.LiveCount(), kCubeGrowth);
    EXPECT_EQ(cubes.Cube(0).flags, kCubeInUse) << "an appended cube is not walk-through";
    EXPECT_EQ(cubes.Cube(0).offsetX, 3);
    EXPECT_EQ(cubes.Cube(0).extent, 9);
    for (int32_t i = 1; i < 12; ++i)
        ASSERT_EQ(cubes.AddCube(0, 0), i);
    EXPECT_EQ(cubes.Cube(5).flags, kCubeInUse | kCubeWalkThrough) << "a reused cube is";
    EXPECT_EQ(cubes.FirstFree(), 12);

    cubes.FreeCube(9);
    EXPECT_EQ(cubes.FirstFree(), 9);
    cubes.FreeCube(5);
    EXPECT_EQ(cubes.Cube(5).flags, 0);
    EXPECT_EQ(cubes.FirstFree(), 5);
    EXPECT_EQ(cubes.AddCube(0, 0), 5);
    EXPECT_EQ(cubes.Cube(5).flags, 3);
    // The search for the next free slot goes on from 5 and passes 6 to 8, which are in use. Once 9
    // is taken, 10 and 11 are passed the same way.
    EXPECT_EQ(cubes.FirstFree(), 9) << "past every used cube";
    EXPECT_EQ(cubes.AddCube(0, 0), 9);
    EXPECT_EQ(cubes.FirstFree(), 12);

    // An image without a cube record takes a zero shape.
    const int32_t bare = cubes.AddCube(4, 0);
    EXPECT_EQ(cubes.Cube(bare).offsetX, 0);
    EXPECT_EQ(cubes.Cube(bare).extent, 0);
    EXPECT_EQ(cubes.Cube(bare).flags, 3);

    // Full: the array grows by the growth step.
    while (cubes.AddCube(0, 0) < kCubeGrowth - 1) {
    }
    EXPECT_EQ(cubes.AddCube(0, 0), kCubeGrowth);
    EXPECT_EQ(cubes.LiveCount(), 2 * kCubeGrowth);
    EXPECT_EQ(cubes.Cube(kCubeGrowth).flags, kCubeInUse);
}

TEST_F(LiveCubeTest, FootprintsOverlapWhenACornerLiesInTheOther)
{
    struct Case {
        const char* what;
        Placed b;
        bool overlap;
        bool overlapTop;
    };
    // Edges count as inside: a corner at (140, 100) has x + y = 240 and touches A, one at (141,
    // 100) has 241 and does not. The plus sign covers y 80 to 130 and x + y 215 to 225; it crosses
    // A, but no corner of either lies in the other, so it is no overlap.
    const Case cases[] = {
        {"the same place", kA, true, true},
        {"far away", {400, 400, 40, 20, 0, 50, 0}, false, false},
        {"a corner inside", {130, 105, 40, 20, 0, 50, 0}, true, true},
        {"touching along the far edge", {90, 110, 40, 20, 0, 50, 0}, true, true},
        {"touching at the right end", {140, 100, 40, 20, 0, 50, 0}, true, true},
        {"one unit apart", {141, 100, 40, 20, 0, 50, 0}, false, false},
        {"crossing like a plus sign", {135, 80, 10, 100, 0, 50, 0}, false, false},
        {"behind, with the same upper face", {120, 80, 40, 20, 0, 30, 0}, false, true},
    };
    const int32_t a = Place(kA);
    for (const Case& c : cases) {
        const int32_t b = Place(c.b);
        EXPECT_EQ(cubes.CubesOverlap(a, b, false), c.overlap) << c.what;
        EXPECT_EQ(cubes.CubesOverlap(b, a, false), c.overlap) << c.what;
        // With true the upper faces are compared, each moved up by its extent. The cube behind
        // starts at 80 - 30 = 50 and A at 100 - 50 = 50, so they meet although their footprints do
        // not.
        EXPECT_EQ(cubes.CubesOverlap(a, b, true), c.overlapTop) << c.what;
        cubes.FreeCube(b);
    }
    EXPECT_TRUE(CCubeManager::AlwaysOverlaps(a, a));
}

TEST_F(LiveCubeTest, CoverAndPointTestsTakeTheHeightIntoTheProjection)
{
    const int32_t a = Place({100, 100, 40, 20, 0, 50, 10});
    // Point tests: the footprint moves up by z (and by the extent with top).
    struct PointCase {
        int32_t px, py;
        bool top;
        bool inside;
    };
    // With z 10 the footprint covers y 90 to 100 and x + y 190 to 230, so (130, 100) is just
    // inside. With top it moves up 50 more, to y 40 to 50 and x + y 140 to 180: (90, 50) is inside
    // and (89, 50) is not.
    const PointCase points[] = {
        {110, 95, false, true},  {110, 105, false, false}, {100, 90, false, true},
        {130, 100, false, true}, {131, 100, false, false}, {110, 45, true, true},
        {110, 95, true, false},  {90, 50, true, true},      {89, 50, true, false},
    };
    for (const PointCase& p : points)
        EXPECT_EQ(cubes.PointInCube(a, p.top, p.px, p.py), p.inside) << p.px << "," << p.py << " top " << p.top;

    // A cube on the floor under a's upper face: 100 - 50 - 10 = 40.
    const int32_t under = Place({115, 45, 40, 20, 0, 10, 0});
    // Its corner lies in a's footprint but far from a's upper face at y 40 to 50. Only the upper
    // face decides whether a cube is covered.
    const int32_t beside = Place({130, 100, 40, 20, 0, 10, 0});
    EXPECT_TRUE(cubes.CubeCovers(under, a));
    EXPECT_FALSE(cubes.CubeCovers(beside, a));
    EXPECT_FALSE(cubes.CubeCovers(a, under)) << "under's upper face lies at 45 - 10 = 35";
}

TEST_F(LiveCubeTest, SegmentsHitAFootprintWithinTheBoxHeight)
{
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2, z;
        bool hit;
    };
    // A spans x 90 to 140 in all, but less at any one y. The point (135, 108) is within that
    // range, yet its x + y is 243, past the slanted edge at 240. The box height includes both
    // ends, 0 and 50.
    const Case cases[] = {
        {"starting inside at the box's top", 110, 105, 300, 300, 50, true},
        {"starting inside above the box", 110, 105, 300, 300, 51, false},
        {"starting inside below the box", 110, 105, 300, 300, -1, false},
        {"ending inside", 0, 0, 110, 105, 0, true},
        {"crossing through", 80, 105, 160, 105, 25, true},
        {"crossing diagonally", 95, 115, 135, 95, 25, true},
        {"passing above", 80, 95, 160, 95, 25, false},
        {"passing left of the slanted edge", 85, 100, 92, 100, 25, false},
        {"beyond the x range", 141, 104, 160, 104, 25, false},
        {"in range beyond the slanted edge", 135, 108, 140, 108, 25, false},
        {"along the near edge", 100, 100, 140, 100, 25, true},
    };
    const int32_t a = Place(kA);
    for (const Case& c : cases) {
        EXPECT_EQ(cubes.SegmentHitsOneCube(c.x1, c.y1, c.x2, c.y2, c.z, a), c.hit) << c.what;
        EXPECT_EQ(cubes.SegmentHitsOneCube(c.x2, c.y2, c.x1, c.y1, c.z, a), c.hit) << c.what << " reversed";
    }

    // Against all cubes: skipped ones, walk-through ones, masked flags and free cubes do not count.
    Place(kA, kCubeInUse | kCubeWalkThrough);
    const int32_t lookThrough = Place(kA, kCubeInUse | kCubeLookThrough);
    cubes.FreeCube(Place(kA));
    // The two indices after the segment are cubes to skip, -1 for none; then come the flags that
    // rule a cube out, and the height. With a skipped the look-through cube still stops the
    // segment, until it is skipped or masked as well.
    EXPECT_TRUE(cubes.SegmentHitsCube(80, 105, 160, 105, -1, -1, 0, 25));
    EXPECT_TRUE(cubes.SegmentHitsCube(80, 105, 160, 105, a, -1, 0, 25));
    EXPECT_FALSE(cubes.SegmentHitsCube(80, 105, 160, 105, a, lookThrough, 0, 25));
    EXPECT_FALSE(cubes.SegmentHitsCube(80, 105, 160, 105, a, -1, kCubeLookThrough, 25));
    EXPECT_FALSE(cubes.SegmentHitsCube(80, 95, 160, 95, -1, -1, 0, 25));
}

TEST_F(LiveCubeTest, FindOverlappingCubeTriesAPlaceAndPutsTheCubeBack)
{
    const int32_t moving = Place({0, 0, 40, 20, 10, 20, 0});
    Place(kA, kCubeInUse | kCubeWalkThrough);
    const int32_t higher = Place({100, 100, 40, 20, 31, 10, 0});
    cubes.FreeCube(Place(kA));
    // The box of the moving cube spans 10 to 30 and that of the higher one 31 to 41, so they miss
    // by one. Adding the 5 passed here would give 15 to 35 and a hit, so the boxes are compared
    // without it.
    EXPECT_EQ(cubes.FindOverlappingCube(moving, 110, 100, 5), -1);
    const int32_t solid = Place({100, 100, 40, 20, 30, 10, 0});
    EXPECT_EQ(cubes.FindOverlappingCube(moving, 110, 100, 5), solid) << "height ranges 10-30 and 30-40 meet";
    EXPECT_EQ(cubes.FindOverlappingCube(moving, 300, 100, 5), -1);
    EXPECT_EQ(cubes.FindOverlappingCube(solid, 100, 100, 0), higher) << "the cube itself is not counted";
    // The cube is only moved for the test, so its own place must be back after hits and misses
    // alike.
    EXPECT_EQ(cubes.Cube(moving).x, 0);
    EXPECT_EQ(cubes.Cube(moving).y, 0);
    EXPECT_EQ(cubes.Cube(moving).z, 0);
}
