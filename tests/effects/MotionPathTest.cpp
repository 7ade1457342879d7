// The twelve kinds of motion path: their steps and positions, their clones
// and their saved form.
#include "core/Hook.h"
#include "core/SaveStream.h"
#include "effects/MotionPath.h"
#include "graphics/VorskedBinding.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace motion_path_test {

struct Point {
    float x = 0, y = 0, z = 0;
};

// Takes a non-const reference because asking for a position can change the path: the wobble
// advances its phase in GetPosition. A path that writes nothing comes back as (0, 0, 0), so a test
// of that case has to pass its own marker values instead of using this helper.
Point PositionOf(CMotionPath& path)
{
    Point p;
    path.GetPosition(p.x, p.y, p.z);
    return p;
}

// A save stream on a temporary file, read back from the start.
class PathFile {
public:
    PathFile() : m_file(std::tmpfile()) { m_stream.SetFile(m_file); }
    // The file was made by std::tmpfile, so closing it also removes it from disk.
    ~PathFile() { std::fclose(m_file); }
    // The object owns its FILE; a copy would close the same handle a second time.
    PathFile(const PathFile&) = delete;
    PathFile& operator=(const PathFile&) = delete;

    TSaveStream& Stream() { return m_stream; }
    // Returns what was written from the start up to the current file position, so it has to be
    // called straight after the writing and before any read. It leaves the file at its start,
    // which is what lets CreateMotionPath load from the same stream next; some tests call it for
    // that rewind alone.
    std::vector<uint8_t> Bytes()
    {
        std::fflush(m_file);
        const long end = std::ftell(m_file);
        // std::ftell gives -1 on failure; that becomes an empty vector instead of a huge size.
        std::vector<uint8_t> bytes(size_t(end > 0 ? end : 0));
        std::rewind(m_file);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), m_file), bytes.size());
        std::rewind(m_file);
        return bytes;
    }

private:
    FILE* m_file;
    TSaveStream m_stream;
};

// Puts a word together from little-endian bytes whatever the byte order of the host: 8, 0, 0, 0
// gives 8. The bytes are widened to uint32_t before the shift, since 0x80 or more shifted by 24
// does not fit a signed int. The caller has to make sure that four bytes exist from `at` on.
int32_t WordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
}

// Reinterprets the stored bits as a float; a cast by value would turn the bits of 1.0f into
// 1065353216.
float FloatAt(const std::vector<uint8_t>& bytes, size_t at)
{
    return std::bit_cast<float>(WordAt(bytes, at));
}

TEST(MotionPathTest, BallisticAndSeekingPointsMoveByTheirVelocity)
{
    // Position (0, 0, 0), velocity (1, 0, 0), acceleration (0, 1, 0). A step moves by the old
    // velocity and only then accelerates, so y is still 0 after the first step and becomes 1 with
    // the second.
    CBallisticPath ballistic(0, 0, 0, 1, 0, 0, 0, 1, 0);
    ballistic.Step();
    EXPECT_EQ(PositionOf(ballistic).x, 1.0f);
    EXPECT_EQ(PositionOf(ballistic).y, 0.0f);
    ballistic.Step();
    EXPECT_EQ(PositionOf(ballistic).x, 2.0f);
    EXPECT_EQ(PositionOf(ballistic).y, 1.0f);

    CSeekPointPath seek;
    // Words 3 to 5 are the velocity and words 6 to 8 the target, here (100, 0, 0). The first step
    // moves by the old velocity of 0 and then sets word 3 to 0.8; that speed shows in the position
    // one step later.
    seek.Init({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f, {}, {}, {}});
    seek.Step();
    EXPECT_EQ(PositionOf(seek).x, 0.0f);
    EXPECT_FLOAT_EQ(seek.P(3), 0.8f);
    seek.Step();
    EXPECT_FLOAT_EQ(PositionOf(seek).x, 0.8f);

    CFixedPath fixed(5, 6, 7);
    fixed.Step();
    EXPECT_EQ(PositionOf(fixed).z, 7.0f);
}

TEST(MotionPathTest, HelixAndBraidTurnAboutTheirLine)
{
    const float start[3] = {10, 20, 0}, alongZ[3] = {10, 20, 100};
    // The line of 100 is split into 10 steps, so the centre advances 10 a step. The radius starts
    // at 5 and grows by 1, the angle starts at 0 and grows by 0.5.
    CHelixPath helix(start, alongZ, 10, 5.0f, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(helix.u[0], 1.0f);
    EXPECT_EQ(helix.w[1], 1.0f) << "a line along z uses the frame (1, 0, 0), (0, 1, 0)";
    // Two steps more than the 10 the line was divided into, so that the centre has to pass the
    // end: 12 × 10 = 120.
    for (int i = 0; i < 12; ++i)
        helix.Step();
    EXPECT_FLOAT_EQ(helix.P(2), 120.0f) << "the centre keeps moving past the end";
    const Point p = PositionOf(helix);
    // The 12th step used radius 5 + 11 and angle 11 × 0.5.
    EXPECT_NEAR(p.x, 10 + 16 * std::cos(5.5f), 1e-3f);
    EXPECT_NEAR(p.y, 20 + 16 * std::sin(5.5f), 1e-3f);

    const float end[3] = {110, 20, 0};
    // The swing phase starts at 0.6 and advances by 0.3 a step; the centre covers the 100 along x
    // in 10 steps.
    CBraidPath braid(start, end, 10, 33.0f, 0.3f, 0.6f, 0.4f, 0.0f);
    const Point first = PositionOf(braid);
    EXPECT_EQ(first.x, 10.0f) << "before the first step it reports its start";
    EXPECT_EQ(first.y, 20.0f);
    // The swing is already worked out at construction from the starting phase: 33 × sin(0.6) is
    // about 18.63.
    EXPECT_FLOAT_EQ(braid.swing, 33.0f * std::sin(0.6f));
    braid.Step();
    EXPECT_FLOAT_EQ(braid.swingPhase, 0.9f);
    // One step of 100 / 10 from the start at 10.
    EXPECT_FLOAT_EQ(braid.P(0), 20.0f);
}

TEST(MotionPathTest, TheWobbleMovesItsPhaseInStepAndInEveryPositionAsked)
{
    CWobblePath wobble;
    // Mode 1: rest (0, 5, 0), x amplitude 10, phase 0, step 0.25.
    wobble.Init({0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.25f, TPathWord(1), {}, {}});
    // Brings the phase to 0.25. The PositionOf after it adds another 0.25 before taking the sine,
    // hence sin(0.5), and the second PositionOf gives sin(0.75). The order and number of position
    // calls are therefore part of the expected values.
    wobble.Step();
    Point p = PositionOf(wobble);
    EXPECT_FLOAT_EQ(p.x, 10 * std::sin(0.5f)) << "the position is taken after its own phase step";
    p = PositionOf(wobble);
    EXPECT_FLOAT_EQ(wobble.P(7), 0.75f) << "a step and two positions: three phase steps";
    EXPECT_FLOAT_EQ(p.x, 10 * std::sin(0.75f));
    EXPECT_EQ(p.y, 5.0f);

    CWobblePath falling;
    // Mode 2 uses words 3 to 5 as velocity and words 6 to 8 as acceleration, moving before
    // accelerating: x goes 1, 2, 3 while y stays at 2 for the first step and drops to 1 in the
    // second.
    falling.Init({1.0f, 2.0f, 3.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, TPathWord(2), {}, {}});
    falling.Step();
    falling.Step();
    EXPECT_EQ(PositionOf(falling).x, 3.0f);
    EXPECT_EQ(PositionOf(falling).y, 1.0f);

    CWobblePath standing;
    standing.Init({1.0f, 2.0f, 3.0f, {}, {}, {}, {}, {}, {}, TPathWord(7), {}, {}});
    standing.Step();
    // Marker values that no calculation from (1, 2, 3) would be likely to give; the zeros of
    // PositionOf could not tell an untouched output from a written one.
    Point untouched{-1, -2, -3};
    standing.GetPosition(untouched.x, untouched.y, untouched.z);
    EXPECT_EQ(untouched.x, -1.0f) << "another mode writes nothing";
}

TEST(MotionPathTest, TheSplineRunsFromTheFirstPointToTheLast)
{
    const float points[6] = {0, 0, 0, 100, 50, 0};
    // Two points travelled in 4 steps. Both ends are repeated because a Catmull-Rom segment needs
    // a neighbour on either side, which gives 2 + 2 = 4 stored points; word 0 of the record holds
    // that stored count.
    CSplinePath spline(2, points, 0, 4);
    EXPECT_EQ(spline.PointCount(), 4) << "the ends are doubled";
    EXPECT_EQ(spline.IntP(0), 4);
    EXPECT_EQ(PositionOf(spline).x, 0.0f);
    float last = 0;
    for (int i = 0; i < 4; ++i) {
        spline.Step();
        const float x = PositionOf(spline).x;
        // Strictly greater, so a step that stands still or runs backwards fails even if the path
        // ends in the right place.
        EXPECT_GT(x, last);
        last = x;
    }
    EXPECT_FLOAT_EQ(last, 100.0f);
    EXPECT_FLOAT_EQ(PositionOf(spline).y, 50.0f);
    spline.Step();
    EXPECT_FLOAT_EQ(PositionOf(spline).x, 100.0f) << "past the end it stays";

    // Beyond 1 the point N - 2, below 0 the point 1.
    const float kept[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
    float out[3];
    // Each point in `kept` holds its own index as its coordinates, so out[0] tells which point was
    // chosen. With N = 4, the parameter 2 is held at point 2 and -1 at point 1; the outer two
    // points serve as neighbours only.
    EvaluateCatmullRom(2.0f, 4, kept, out);
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EvaluateCatmullRom(-1.0f, 4, kept, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    // Too few points to span a segment: no read beyond them.
    CSplinePath lone(1, kept + 3, 1, 4);
    // `kept + 3` skips three floats and so passes point 1, (1, 1, 1), as the single point. The
    // position is that point itself.
    EXPECT_EQ(PositionOf(lone).x, 1.0f);
}

TEST(MotionPathTest, SpiralAndOrbitCircleTheirCentres)
{
    // Centre (100, 40, 200), radius 10 growing by 2, angle 0 turning by 0.5. The first position
    // uses the starting values, 100 + 10 × cos(0), and the next Step uses radius 12 and angle 0.5.
    CSpiralPath spiral(100, 40, 200, 10, 2, 0, 0.5f);
    Point p = PositionOf(spiral);
    EXPECT_FLOAT_EQ(p.x, 110.0f) << "made with one step";
    EXPECT_EQ(p.y, 40.0f);
    spiral.Step();
    p = PositionOf(spiral);
    EXPECT_NEAR(p.x, 100 + 12 * std::cos(0.5f), 1e-4f);
    EXPECT_NEAR(p.z, 200 + 12 * std::sin(0.5f), 1e-4f);

    // Radius 10, both angles 0, turning by 0.5 and 0.25 a step. The first angle turns in the x-y
    // plane, the second tilts towards z: after one step z is 10 × sin(0.25), and the cosine of
    // 0.25 shortens the x-y part.
    COrbitPath orbit(0, 0, 0, 10, 0, 0, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(PositionOf(orbit).x, 10.0f);
    orbit.Step();
    p = PositionOf(orbit);
    EXPECT_NEAR(p.y, 10 * std::sin(0.5f) * std::cos(0.25f), 1e-5f);
    EXPECT_NEAR(p.z, 10 * std::sin(0.25f), 1e-5f);
}

// Replaces the agent lookups of the motion paths with fixed answers. Agent 4 is the one agent that
// exists, and s_aimAt can take away its aim point in the middle of a test.
class CarriedPathTest : public ::testing::Test {
protected:
    CarriedPathTest()
    {
        g_MotionPathHooks.agentWorldPoint = [](int32_t agent, float* point) {
            // A false result leaves `point` unwritten, which is how a path learns that its agent
            // is not there.
            if (agent != 4)
                return false;
            point[0] = 1000;
            point[1] = 10;
            point[2] = 2000;
            return true;
        };
        g_MotionPathHooks.agentAimPoint = [](int32_t agent, float* point) {
            if (!s_aimAt || agent != 4)
                return false;
            point[0] = 100;
            point[1] = 0;
            point[2] = 0;
            return true;
        };
        // The flag is static and outlives a fixture object, so it is set again for the next test
        // after one that cleared it.
        s_aimAt = true;
    }

    // Static because the hooks are lambdas without captures and cannot reach a member of the
    // fixture object.
    static inline bool s_aimAt = true;
    // Members are constructed before the constructor body runs, so this object exists before the
    // hooks are replaced.
    CHookSnapshot m_hooks;
};

TEST_F(CarriedPathTest, AnAgentCarriesItsInnerPath)
{
    // Both turn rates are 0, so the inner point stays at (10, 0, 0) however often it is stepped.
    // The expected sums are thus inner point plus agent point plus offset: 10 + 1000 + 1, 0 + 10 +
    // 2 and 0 + 2000 + 3.
    auto orbit = std::make_shared<COrbitPath>(0, 0, 0, 10, 0, 0, 0, 0);
    CAgentOffsetPath carried(orbit, 4, 1, 2, 3);
    carried.Step();
    const Point p = PositionOf(carried);
    EXPECT_EQ(p.x, 10 + 1000 + 1.0f);
    EXPECT_EQ(p.y, 10 + 2.0f);
    EXPECT_EQ(p.z, 2000 + 3.0f);

    CAgentOffsetPath gone(orbit, 5, 0, 0, 0);
    EXPECT_EQ(PositionOf(gone).x, 10.0f) << "without the agent: the inner path alone";

    // A clone shares the inner path.
    std::unique_ptr<CMotionPath> clone = carried.Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<CAgentOffsetPath&>(*clone).Inner(), orbit.get());
}

TEST_F(CarriedPathTest, TheHomingPathTurnsTowardsItsAgentAndFliesOnWithoutIt)
{
    // Speed 5 towards agent 4, whose aim point lies at (100, 0, 0), gives a first velocity of (5,
    // 0, 0). Turning may change the direction, but the length has to stay 5.
    CHomingPath homing(0, 0, 0, 5, 4);
    EXPECT_FLOAT_EQ(homing.velocity[0], 5.0f);
    homing.Step();
    EXPECT_FLOAT_EQ(PositionOf(homing).x, 5.0f);
    EXPECT_NEAR(std::sqrt(homing.velocity[0] * homing.velocity[0] + homing.velocity[1] * homing.velocity[1]), 5.0f,
                1e-4f);

    s_aimAt = false;
    // Read after the first step, because that step may have turned the velocity; this is the value
    // the path keeps once the aim point is gone.
    const float v = homing.velocity[0];
    homing.Step();
    homing.Step();
    EXPECT_FLOAT_EQ(PositionOf(homing).x, 5.0f + 2 * v) << "straight on once the agent is gone";

    // The hook knows no agent 9, so there is no direction to start in and the velocity stays 0.
    CHomingPath unaimed(0, 0, 0, 5, 9);
    EXPECT_EQ(unaimed.velocity[0], 0.0f);
}

TEST(MotionPathSaveTest, ACarriedOrbitSavesBothRecords)
{
    auto orbit = std::make_shared<COrbitPath>(1, 2, 3, 10, 0.5f, 0.25f, 0.1f, 0.2f);
    CAgentOffsetPath carried(orbit, 4, 7, 8, 9);
    PathFile file;
    carried.Save(file.Stream());
    const std::vector<uint8_t> bytes = file.Bytes();
    // Id and twelve words for the carrier, then the same for its inner path: 52 + 52 = 104 bytes.
    ASSERT_EQ(bytes.size(), 4u + 48 + 4 + 48);
    EXPECT_EQ(WordAt(bytes, 0), 8);
    // Word 0 of the record belongs to the inner path in memory. It is written as 0, and the inner
    // path follows as a record of its own at byte 52.
    EXPECT_EQ(WordAt(bytes, 4), 0) << "no address on disk";
    EXPECT_EQ(WordAt(bytes, 8), 4);
    EXPECT_EQ(FloatAt(bytes, 12), 7.0f);
    EXPECT_EQ(WordAt(bytes, 52), 1);
    // The inner record starts at 56, behind its id; 12 bytes on is word 3, the orbit's radius.
    EXPECT_EQ(FloatAt(bytes, 56 + 12), 10.0f);

    std::unique_ptr<CMotionPath> loaded = CreateMotionPath(file.Stream());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Type(), kPathAgentOffset);
    const CMotionPath* inner = static_cast<CAgentOffsetPath&>(*loaded).Inner();
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, orbit.get()) << "a fresh inner path";
    EXPECT_EQ(inner->Type(), kPathOrbit);
    EXPECT_EQ(inner->P(4), 0.5f);
    EXPECT_EQ(loaded->IntP(1), 4);
}

TEST(MotionPathSaveTest, EveryKindComesBackAsItWasSaved)
{
    const float start[3] = {1, 2, 3}, end[3] = {50, 60, 70};
    const float points[9] = {0, 0, 0, 5, 5, 5, 9, 1, 2};
    std::vector<std::unique_ptr<CMotionPath>> paths;
    paths.push_back(std::make_unique<CBallisticPath>(1, 2, 3, 4, 5, 6, 7, 8, 9));
    paths.push_back(std::make_unique<COrbitPath>(1, 2, 3, 4, 5, 6, 7, 8));
    paths.push_back(std::make_unique<CFixedPath>(1, 2, 3));
    paths.push_back(std::make_unique<CSeekPointPath>());
    paths.push_back(std::make_unique<CHelixPath>(start, end, 8, 5.0f, 1.0f, 0.5f, 0.25f));
    paths.push_back(std::make_unique<CBraidPath>(start, end, 8, 5.0f, 0.3f, 0.6f, 0.4f, 0.1f));
    auto wobble = std::make_unique<CWobblePath>();
    wobble->Init({1.0f, 2.0f, 3.0f, 0.5f, 0.5f, 4.0f, 4.0f, 0.0f, 0.2f, TPathWord(1), {}, {}});
    paths.push_back(std::move(wobble));
    paths.push_back(std::make_unique<CSplinePath>(3, points, 0, 6));
    paths.push_back(std::make_unique<CAgentOffsetPath>(std::make_shared<CFixedPath>(1, 1, 1), 2, 0, 0, 0));
    paths.push_back(std::make_unique<CCursorPath>(std::make_shared<CFixedPath>(1, 1, 1)));
    paths.push_back(std::make_unique<CHomingPath>(1, 2, 3, 4, -1));
    paths.push_back(std::make_unique<CSpiralPath>(1, 2, 3, 4, 5, 6, 7));
    // Bytes after the 52 of id and record.
    const size_t further[kPathKindCount] = {0, 0, 0, 0, 48, 56, 0, 8 + 5 * 12, 52, 52, 28, 12};
    for (auto& path : paths) {
        SCOPED_TRACE(path->Type());
        // Steps once before saving, so that the file has to hold a state under way and not just
        // what a constructor would set up again.
        path->Step();
        PathFile file;
        path->Save(file.Stream());
        const std::vector<uint8_t> bytes = file.Bytes();
        EXPECT_EQ(bytes.size(), 52 + further[path->Type()]);
        EXPECT_EQ(WordAt(bytes, 0), path->Type());
        std::unique_ptr<CMotionPath> loaded = CreateMotionPath(file.Stream());
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->Type(), path->Type());
        // Steps both on from the save. A field missing from the file may not show at once, but
        // would pull the two apart here. Exact equality is fair because both sides do the same
        // float operations on the same bits.
        for (int step = 0; step < 3; ++step) {
            path->Step();
            loaded->Step();
            // One position from each side per step: asking the wobble advances its phase, so an
            // extra call on one side would break the comparison.
            const Point a = PositionOf(*path), b = PositionOf(*loaded);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
        }
        std::unique_ptr<CMotionPath> clone = path->Clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->Type(), path->Type());
    }
}

TEST(MotionPathSaveTest, TheBraidWritesItsOutputAfterTheSwing)
{
    const float start[3] = {1, 2, 3}, end[3] = {50, 60, 70};
    CBraidPath braid(start, end, 8, 5.0f, 0.3f, 0.6f, 0.4f, 0.1f);
    braid.Step();
    PathFile file;
    braid.Save(file.Stream());
    const std::vector<uint8_t> bytes = file.Bytes();
    // Nine floats of the braid come between the record and the swing. The swing is at 88, its
    // phase at 92 and the three outputs from 96 to 107, which ends the file at 52 + 56 = 108
    // bytes.
    const size_t after = 52 + 36;
    EXPECT_EQ(FloatAt(bytes, after), braid.swing);
    EXPECT_EQ(FloatAt(bytes, after + 4), braid.swingPhase);
    EXPECT_EQ(FloatAt(bytes, after + 8), braid.output[0]);
    EXPECT_EQ(FloatAt(bytes, after + 16), braid.output[2]);
}

TEST(MotionPathSaveTest, AnUnknownIdGivesNoPathAfterFourBytes)
{
    PathFile file;
    // Ids run from 0 to 11, so 12 is the first unknown one. The four bytes after it must stay
    // unread, as the file position of 4 shows.
    const uint8_t bytes[8] = {12, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    file.Stream().Write(bytes, sizeof bytes);
    // Called for its rewind; without it the load would start at the end of the written bytes.
    file.Bytes();
    EXPECT_EQ(CreateMotionPath(file.Stream()), nullptr);
    EXPECT_EQ(std::ftell(file.Stream().GetFile()), 4);

    // A spline whose point count overruns any sane bound is a damaged save.
    PathFile damaged;
    std::vector<uint8_t> record(4 + 48 + 8, 0);
    record[0] = 7;
    // Word 0 of the record, lowest byte first, becomes 0x7FFFFFFF: a spline of 2147483647 points
    // in a file of 60 bytes. The load has to raise the fatal error instead of acting on that
    // count.
    record[4] = 0xFF;
    record[5] = 0xFF;
    record[6] = 0xFF;
    record[7] = 0x7F;
    damaged.Stream().Write(record.data(), record.size());
    damaged.Bytes();
    const FatalResult result = CatchFatal([&] { CreateMotionPath(damaged.Stream()); });
    EXPECT_TRUE(result.raised);
}

TEST(MotionPathSaveTest, CarriedPathsNestedBeyondTheBoundAreADamagedSave)
{
    // Each level: id 8, twelve words, then the next level; a fixed point last.
    const auto nested = [](int levels) {
        std::vector<uint8_t> bytes;
        for (int level = 0; level < levels; ++level) {
            // Id and twelve words, all zero but the id. The next level starts right behind, just
            // as Save lays out an inner path.
            std::vector<uint8_t> record(52, 0);
            record[0] = uint8_t(kPathAgentOffset);
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        std::vector<uint8_t> fixed(52, 0);
        fixed[0] = uint8_t(kPathFixed);
        bytes.insert(bytes.end(), fixed.begin(), fixed.end());
        return bytes;
    };
    {
        PathFile file;
        // Exactly the permitted depth, which must still load.
        const std::vector<uint8_t> bytes = nested(kMaxCarriedPathDepth);
        file.Stream().Write(bytes.data(), bytes.size());
        file.Bytes();
        std::unique_ptr<CMotionPath> loaded = CreateMotionPath(file.Stream());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Type(), kPathAgentOffset);
    }
    PathFile file;
    const std::vector<uint8_t> bytes = nested(100000);
    file.Stream().Write(bytes.data(), bytes.size());
    file.Bytes();
    const FatalResult result = CatchFatal([&] { CreateMotionPath(file.Stream()); });
    EXPECT_TRUE(result.raised);
    // The text names level 9, so the load gives up there and does not work through the 100000
    // levels of the file.
    EXPECT_EQ(result.text, "Damaged save file: motion paths carried 9 deep");
    // The bound is counted afresh for the next load.
    PathFile again;
    // A single level is enough: had the failed load left its depth count standing, even this file
    // would be refused.
    const std::vector<uint8_t> one = nested(1);
    again.Stream().Write(one.data(), one.size());
    again.Bytes();
    EXPECT_NE(CreateMotionPath(again.Stream()), nullptr);
}

} // namespace motion_path_test
