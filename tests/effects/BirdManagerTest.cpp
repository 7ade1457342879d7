// The birds and butterflies: the day and rain gate, the per-map table, the
// editor's removal, the three kinds' flight rules, the directions, the bird
// file's reader and writer and the configuration's rebuild into the user's
// data folder.
#include "core/TimeOfDay.h"
#include "effects/BirdManager.h"
#include "effects/Weather.h"
#include "graphics/DrawCommands.h"
#include "platform/win32/UserDataPath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace bird_manager_test {

// Indexed by bird kind. The values differ so that an entry read for the wrong kind shows up.
constexpr int32_t kWalk[kBirdKindCount] = {10, 19, 28, 37};

// Sets up what the manager's constructor and update read from outside: a valid configuration on
// disk, a private user data folder, noon, no rain and map 0. A test changes only the part it is
// about.
class BirdManagerTest : public testing::Test {
protected:
    BirdManagerTest() : m_userData("KEL_USER_DATA", (m_dir.Path() + "/user").c_str())
    {
        std::filesystem::create_directories("dat");
        EXPECT_TRUE(WriteBirdConfiguration(kBirdConfigFile, kWalk));
        m_time.m_hour = 12;
        g_TimeOfDay = &m_time;
        g_RainLevel = 0;
        // Tests that load a file without calling SetMap expect to stand on map 0.
        g_BirdHooks.currentMap = [] { return 0; };
    }
    // g_TimeOfDay points at a member of this fixture, so it must be nulled before that member is
    // gone.
    ~BirdManagerTest() override
    {
        g_TimeOfDay = nullptr;
        g_RainLevel = 0;
    }

    // Must stay the first member: the initialiser of m_userData builds its path from m_dir, and
    // members are initialised in declaration order.
    TempDir m_dir;
    ScopedEnvironment m_userData;
    CTimeOfDay m_time;
};

// The world point of a map point at the birds' start height.
void HomeOf(int32_t mapX, int32_t mapY, float out[3])
{
    // MapToWorld overwrites its arguments, hence the copies. In a world position index 1 is the
    // height, so the tests compare indexes 0 and 2 with this result.
    int32_t x = mapX, y = mapY, h = kBirdStartHeight;
    MapToWorld(x, y, h);
    out[0] = float(x);
    out[1] = float(y);
    out[2] = float(h);
}

TEST_F(BirdManagerTest, TheConfigurationIsReadFromTheInstalledFile)
{
    // The constructor takes no path; it finds the file the fixture wrote by itself.
    CBirdManager birds;
    for (int32_t kind = 0; kind < kBirdKindCount; ++kind)
        EXPECT_EQ(birds.WalkAnimation(kind), kWalk[kind]);
}

TEST_F(BirdManagerTest, AMissingConfigurationIsRebuiltIntoTheUserFolderOnly)
{
    // Takes away the file the fixture wrote. The user folder has none yet either, so the
    // constructor has to rebuild it.
    std::filesystem::remove("dat/birds.cfg");
    g_BirdHooks.hasCharacterIndex = [] { return true; };
    // Answers 100 plus the kind for a known name, so kind 3 becomes 103 and a mix-up of names
    // would show. -1 stands for a character that was not found.
    g_BirdHooks.walkAnimation = [](const char* name) {
        for (int32_t kind = 0; kind < kBirdKindCount; ++kind)
            if (std::string(name) == kBirdKindNames[kind])
                return 100 + kind;
        return -1;
    };
    {
        CBirdManager birds;
        EXPECT_EQ(birds.WalkAnimation(3), 103);
    }
    EXPECT_FALSE(std::filesystem::exists("dat/birds.cfg")) << "the installed tree is left alone";
    const Bytes written = ReadBinaryFile(UserDataPath("dat\\birds.cfg", false));
    // A count and four entries of 4 bytes each: 4 + 4 × 4 = 20. The entry of kind 3 therefore
    // starts at 4 + 3 × 4 = 16.
    ASSERT_EQ(written.size(), 20u);
    EXPECT_EQ(Int32At(written, 0), 4);
    EXPECT_EQ(Int32At(written, 16), 103);

    // The next start takes the user's copy without the character index.
    g_BirdHooks.hasCharacterIndex = [] { return false; };
    // With no character index a rebuild would be fatal, so getting 101 proves that the file
    // written above was read.
    CBirdManager again;
    EXPECT_EQ(again.WalkAnimation(1), 101);
}

TEST_F(BirdManagerTest, ARebuildWithoutTheCharactersIsFatal)
{
    std::filesystem::remove("dat/birds.cfg");
    // Neither folder holds a configuration now, and without the index there is nothing to build
    // one from.
    g_BirdHooks.hasCharacterIndex = [] { return false; };
    FatalResult result = CatchFatal([] { CBirdManager birds; });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Can't create birdmanager configuration");

    g_BirdHooks.hasCharacterIndex = [] { return true; };
    // The index exists this time, but one name fails. A single -1 is enough to stop the rebuild,
    // and the message names the kind.
    g_BirdHooks.walkAnimation = [](const char* name) { return std::string(name) == "Eagle" ? -1 : 5; };
    result = CatchFatal([] { CBirdManager birds; });
    EXPECT_TRUE(result.raised);
    EXPECT_EQ(result.text, "Can't get Eagle");
}

TEST_F(BirdManagerTest, TheBirdFileRoundTripsThroughSaveAndLoad)
{
    // The outer list is the maps, the inner ones their birds as map x, map y and kind: two birds
    // on map 0 and one on map 1.
    ASSERT_TRUE(WriteBirdFile(kBirdFile, {{{1000, 1200, 1}, {1100, 1300, 3}}, {{900, 800, 0}}}));
    CBirdManager birds;
    ASSERT_TRUE(birds.Load(kBirdFile));
    EXPECT_EQ(birds.MapCount(), 2);
    EXPECT_EQ(birds.CurrentMap(), 0);
    // The count covers the selected map only, so 2 and not 3.
    ASSERT_EQ(birds.GetCount(), 2);
    EXPECT_NE(dynamic_cast<CButterflyA*>(birds.GetBird(0)), nullptr);
    EXPECT_NE(dynamic_cast<CBird*>(birds.GetBird(1)), nullptr);
    EXPECT_EQ(birds.GetBird(1)->m_index, 1);
    float home[3];
    HomeOf(1100, 1300, home);
    EXPECT_EQ(birds.GetBird(1)->m_position[0], home[0]);
    EXPECT_EQ(birds.GetBird(1)->m_position[1], float(kBirdStartHeight));
    EXPECT_EQ(birds.GetBird(1)->m_position[2], home[2]);

    ASSERT_TRUE(birds.Save("again.000"));
    Bytes expected = {'b', 'r', 'd', '0'};
    // After the four magic bytes: the number of maps, then for each map its bird count and three
    // numbers per bird. The birds of the map not selected are written too, and positions come back
    // as map points, not as the world points the birds fly in.
    for (int32_t value : {2, 2, 1000, 1200, 1, 1100, 1300, 3, 1, 900, 800, 0})
        AppendInt32(expected, value);
    EXPECT_EQ(ReadBinaryFile("again.000"), expected);
}

TEST_F(BirdManagerTest, ABadFileLeavesTheBirdsAsTheyWere)
{
    ASSERT_TRUE(WriteBirdFile(kBirdFile, {{{1000, 1200, 1}}}));
    CBirdManager birds;
    ASSERT_TRUE(birds.Load(kBirdFile));
    Bytes cut = ReadBinaryFile("dat/birds.000");
    // The file is 4 + 4 + 4 + 12 = 24 bytes; without the last four the only bird lacks its kind.
    cut.resize(cut.size() - 4);
    Bytes foreign = ReadBinaryFile("dat/birds.000");
    foreign[3] = '1';
    Bytes huge = {'b', 'r', 'd', '0'};
    AppendInt32(huge, 1);
    // One map that claims 0x7fffffff birds with no bytes behind it. The reader has to compare the
    // count with what is left before relying on it.
    AppendInt32(huge, 0x7fffffff);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"cut short", cut}, {"other magic", foreign}, {"count past the end", huge}};
    for (const auto& c : cases) {
        WriteBinaryFile("bad.000", c.bytes);
        EXPECT_FALSE(birds.Load("bad.000")) << c.name;
        // A refused file must not touch the loaded birds, so the old table may be replaced only
        // after the whole file has been read.
        EXPECT_EQ(birds.GetCount(), 1) << c.name;
    }
    EXPECT_FALSE(birds.Load("missing.000"));
    EXPECT_EQ(birds.GetCount(), 1);
}

TEST_F(BirdManagerTest, AnUnknownKindLeavesAnEmptyEntry)
{
    // Kind 7 is outside the four known kinds; the valid bird behind it shows that reading goes on.
    ASSERT_TRUE(WriteBirdFile(kBirdFile, {{{1000, 1200, 7}, {1000, 1200, 2}}}));
    CBirdManager birds;
    ASSERT_TRUE(birds.Load(kBirdFile));
    ASSERT_EQ(birds.GetCount(), 2);
    // The entry stays as a null, which keeps the next bird at index 1. Callers of GetBird must
    // expect null.
    EXPECT_EQ(birds.GetBird(0), nullptr);
    EXPECT_NE(dynamic_cast<CButterflyB*>(birds.GetBird(1)), nullptr);
    // Nothing is compared here: the update only has to get past the null entry.
    birds.Update(1000, 1000);
}

TEST_F(BirdManagerTest, SelectingANewMapGrowsTheTable)
{
    ASSERT_TRUE(WriteBirdFile(kBirdFile, {{{1000, 1200, 1}}, {}}));
    CBirdManager birds;
    ASSERT_TRUE(birds.Load(kBirdFile));
    // The file has maps 0 and 1; selecting 5 adds empty maps up to that index, six in all.
    birds.SetMap(5);
    EXPECT_EQ(birds.MapCount(), 6);
    EXPECT_EQ(birds.CurrentMap(), 5);
    EXPECT_EQ(birds.GetCount(), 0);
    // A negative map is ignored and leaves the selection alone. Going back to map 0 then shows
    // that growing the table kept its bird.
    birds.SetMap(-1);
    EXPECT_EQ(birds.CurrentMap(), 5);
    birds.SetMap(0);
    EXPECT_EQ(birds.GetCount(), 1);
}

TEST_F(BirdManagerTest, RemovingABirdMovesTheLastIntoItsPlace)
{
    CBirdManager birds;
    EXPECT_EQ(birds.AddBird(1, 100, 100), nullptr) << "no map selected";
    birds.SetMap(0);
    birds.AddBird(kBirdButterflyA, 100, 100);
    birds.AddBird(kBirdButterflyB, 200, 100);
    CBirdObject* last = birds.AddBird(kBirdCircling, 300, 100);
    // Unlike Load, AddBird leaves no empty entry for an unknown kind: the count after one removal
    // is 2, from three birds.
    EXPECT_EQ(birds.AddBird(9, 300, 100), nullptr);
    // The last bird moves from index 2 to 0 and its m_index is rewritten, so removal does not keep
    // the order and indexes held elsewhere go stale.
    birds.RemoveBird(0);
    ASSERT_EQ(birds.GetCount(), 2);
    EXPECT_EQ(birds.GetBird(0), last);
    EXPECT_EQ(last->m_index, 0);
    // An index past the end is ignored.
    birds.RemoveBird(5);
    EXPECT_EQ(birds.GetCount(), 2);
}

// Hours 8 to 17 without rain move the birds; else they stay put.
TEST_F(BirdManagerTest, BirdsFlyByDayOnlyAndNotInTheRain)
{
    ASSERT_TRUE(WriteBirdFile(kBirdFile, {{{1000, 1200, kBirdEagle}}}));
    const struct {
        int32_t hour;
        int32_t rain;
        bool flies;
    } cases[] = {{7, 0, false}, {8, 0, true}, {12, 0, true}, {17, 0, true}, {18, 0, false}, {12, 5, false}};
    for (const auto& c : cases) {
        // A new manager per case, so that flight ticks left from an earlier case cannot pass for a
        // start.
        CBirdManager birds;
        ASSERT_TRUE(birds.Load(kBirdFile));
        m_time.m_hour = c.hour;
        g_RainLevel = c.rain;
        EXPECT_EQ(CBirdManager::Daytime(), c.flies) << c.hour << " " << c.rain;
        birds.Update(2000, 2000);
        // The eagle sets out at once when it may.
        EXPECT_EQ(birds.GetBird(0)->m_flightTicks, c.flies ? 256 : 0) << c.hour << " " << c.rain;
    }
}

TEST_F(BirdManagerTest, AnEagleCrossesTheViewForTwoHundredFiftySixTicks)
{
    CEagle eagle(1000, 1200, 0, -1);
    // The first step only sets the flight up with its full 256 ticks; the countdown begins with
    // the second.
    eagle.Step(2000, 2000);
    ASSERT_EQ(eagle.m_flightTicks, 256);
    EXPECT_GE(eagle.m_position[1], 196.0f);
    EXPECT_LT(eagle.m_position[1], 260.0f);
    const float speed = std::hypot(eagle.m_velocity[0], eagle.m_velocity[2]);
    // Both courses are accepted: along one axis the speed is 24, on a diagonal each part is 12,
    // which gives 24 × √0.5, about 16.97.
    EXPECT_TRUE(std::fabs(speed - 24.0f) < 0.01f || std::fabs(speed - 24.0f * std::sqrt(0.5f)) < 0.01f) << speed;
    const float x = eagle.m_position[0];
    eagle.Step(2000, 2000);
    EXPECT_EQ(eagle.m_flightTicks, 255);
    EXPECT_EQ(eagle.m_position[0], x + eagle.m_velocity[0]);
}

// A butterfly past its range heads back on either side of home.
TEST_F(BirdManagerTest, AButterflyIsKeptNearHomeOnBothSides)
{
    for (int side : {1, -1}) {
        // Repeated because a step can end differently: the butterfly may settle to rest, and such
        // runs are skipped below.
        for (int run = 0; run < 20; ++run) {
            CButterflyA butterfly(1000, 1200, 0, -1);
            // 200 units out from home and still moving outward at 4, so without the range rule it
            // would go on leaving.
            butterfly.m_position[0] = float(butterfly.m_home[0] + side * 200);
            butterfly.m_position[1] = 50;
            butterfly.m_velocity[0] = float(side * 4);
            butterfly.Step(0, 0);
            if (butterfly.m_rest == 0) {
                // Multiplying by the side folds both cases into one test: at side -1 a velocity of
                // +4 gives -4, which is homeward.
                EXPECT_LE(side * butterfly.m_velocity[0], 0.0f) << "side " << side;
            }
        }
    }
}

TEST_F(BirdManagerTest, AButterflyBelowTheGroundRises)
{
    g_BirdHooks.groundHeight = [](int32_t, int32_t) { return 40; };
    CButterflyB butterfly(1000, 1200, 0, -1);
    // 20 is below the ground height of 40 that the hook reports, so the step must set an upward
    // speed.
    butterfly.m_position[1] = 20;
    butterfly.Step(0, 0);
    EXPECT_EQ(butterfly.m_velocity[1], 8.0f);
}

TEST_F(BirdManagerTest, ACirclingBirdIsLiftedAndLoops)
{
    CBird bird(1000, 1200, 0, -1);
    bird.m_position[1] = 100;
    bird.Step(0, 0);
    EXPECT_EQ(bird.m_position[1], 384.0f);
    // Exactly 16 belongs to angle 0: the velocity is taken before the angle grows by 0.01.
    EXPECT_EQ(bird.m_velocity[0], 16.0f);
    EXPECT_FLOAT_EQ(bird.m_circleAngle, 0.01f);
    // 6.28 + 0.01 passes a full turn of about 6.283, so the angle restarts at 0 and the turn
    // flips. Zero is allowed in the last check because the next step starts from that angle.
    bird.m_circleAngle = 6.28f;
    bird.Step(0, 0);
    EXPECT_EQ(bird.m_circleAngle, 0.0f);
    EXPECT_EQ(bird.m_circleTurn, 1);
    bird.Step(0, 0);
    // Turning the other way: z against the angle's sine.
    EXPECT_LE(bird.m_velocity[2], 0.0f);
}

TEST(BirdDirectionTest, MovementsGiveTheirDirections)
{
    // Sixteen directions, counted from +z: a quarter turn is 4, so -x is 4, -z is 8 and +x is 12.
    // Diagonals lie halfway: (1, 1) falls between 12 and 16, at 14.
    const struct {
        float dx, dz;
        int32_t direction;
    } cases[] = {{1, 0, 12}, {0, 1, 0}, {-1, 0, 4}, {0, -1, 8}, {1, 1, 14}, {-1, -1, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(BirdDirection(0, 0, c.dx, c.dz, 3), c.direction) << c.dx << " " << c.dz;
    EXPECT_EQ(BirdDirection(5, 5, 5, 5, 3), 3) << "no movement keeps the direction";
}

TEST(BirdDirectionTest, UpperDirectionsMirrorTheLowerAnimations)
{
    bool mirrored = false;
    // Directions above 8 use animation 16 - direction, mirrored: 12 gives 4 and 9 gives 7.
    // Direction 8 is its own mirror image and stays plain, so the flag must also be written when
    // it is false.
    EXPECT_EQ(CBirdObject::AnimationOfDirection(12, &mirrored), 4);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(CBirdObject::AnimationOfDirection(8, &mirrored), 8);
    EXPECT_FALSE(mirrored);
    EXPECT_EQ(CBirdObject::AnimationOfDirection(9, &mirrored), 7);
    EXPECT_TRUE(mirrored);
}

} // namespace bird_manager_test
