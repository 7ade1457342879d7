/*
 * Follows the monster generator from its text file to the eggs it places, and back to text and
 * save bytes. SetUp first adds the classes, regions and generation location and puts the region
 * and location sets into the globals, because reading the file turns names into class and region
 * indices. GenerateForRegion then fills an egg manager from the region's settings and marks the
 * region as generated, which keeps later unforced calls from filling it again. One test runs the
 * same path from the egg pulse, with the global generator in place of the fixture's.
 */
#include "AgentFixture.h"
#include "TestParty.h"

#include "agents/AgentSeams.h"
#include "agents/EggManager.h"
#include "agents/EggPulse.h"
#include "agents/MonsterGenerator.h"
#include "core/SaveStream.h"
#include "graphics/FastPoly.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

// Monster region 0 "Forest": a 640 x 640 box from (2048, 2048) on map -1;
// region 1 "Nowhere" has a box but no inside point (its corners lie on one
// line); region 2 "Line" is a box of width 0.
const double kForest[] = {2048, 2048, 2688, 2048, 2688, 2688, 2048, 2688};
// The three points (2048, 2048), (2368, 2368) and (2688, 2688) share one diagonal: the bounding
// box is 640 x 640, yet the area is 0.
const double kNowhere[] = {2048, 2048, 2368, 2368, 2688, 2688};
const double kLine[] = {2048, 2048, 2048, 2368, 2048, 2688};

// Looks the region up through the global set, so it works only while the fixture's regions are
// installed there.
bool Inside(int32_t region, int32_t x, int32_t y, int32_t map)
{
    return g_RegionSets[kRegionMonster]->Contains(region, x, y, map) != 0;
}

// Lines apply to the group or region opened last. The region names "wolves" while the group is
// "Wolves", so names must match without regard to case, and 1,5 has a decimal comma.
const char* kFile = "new group Wolves\n"
                    "add class Wolf probability 70\n"
                    "add class Bear probability 30\n"
                    "add behavior Surround probability 100\n"
                    "\n"
                    "new group Bears\n"
                    "add class Bear probability 100\n"
                    "\n"
                    "new region Forest\n"
                    "add group wolves probability 60\n"
                    "add group Bears probability 40\n"
                    "set cluster factor 4\n"
                    "set monster amount 20\n"
                    "set min distance 2\n"
                    "set power base 1,5\n";

// Holds a generator that has read kFile, an empty egg manager for it to fill, and the regions and
// locations the globals point to during a test.
class MonsterGeneratorTest : public AgentFixture {
protected:
    void SetUp() override
    {
        AgentFixture::SetUp();
        m_wolf = m_manager.AddClass(ReadClass("set animation name man\nhas action still\nend class\n", "Wolf"));
        m_bear = m_manager.AddClass(ReadClass("set animation name man\nhas action still\nend class\n", "Bear"));
        m_manager.GetClass(m_wolf)->name = "Wolf";
        m_manager.GetClass(m_bear)->name = "Bear";
        const std::pair<const double*, const char*> regions[] = {
            {kForest, "Forest"}, {kNowhere, "Nowhere"}, {kLine, "Line"}};
        // Corner counts, two doubles to a corner: the 8 numbers of kForest make 4, the 6 of the
        // other two make 3.
        const int32_t corners[] = {4, 3, 3};
        for (int32_t n = 0; n < 3; ++n) {
            // Tests name regions by number, so each must get the index of its place in the array:
            // 0 Forest, 1 Nowhere, 2 Line.
            ASSERT_EQ(m_regions.AddRegion(regions[n].first, corners[n], 0, 0, -1), n);
            m_regions.SetName(n, regions[n].second);
        }
        m_oldRegions = g_RegionSets[kRegionMonster];
        g_RegionSets[kRegionMonster] = &m_regions;
        // One generation location inside the forest; no cell grid, so every
        // point is free.
        m_locations.Add(2100, 2100, "camp");
        m_oldLocations = g_LocationLists[kLocationGeneration];
        g_LocationLists[kLocationGeneration] = &m_locations;
        // A world of one map: the eggs' map -1 is the view's.
        g_MapManager = CMapManager();
        // Reading comes last: classes and regions named in the file have to exist by then, and a
        // region that is not known is not taken up.
        WriteTextFile("monstergen.dat", kFile);
        m_generator.ReadFile("monstergen.dat");
    }
    void TearDown() override
    {
        // The globals point at members of this fixture, which die with it, so the former sets go
        // back before the base class tears down.
        g_LocationLists[kLocationGeneration] = m_oldLocations;
        g_RegionSets[kRegionMonster] = m_oldRegions;
        AgentFixture::TearDown();
    }

    // Flattens the eggs to place, class and group, in the order of the manager, so that two runs
    // can be compared whole. Behaviour and flags are not part of the comparison.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> Eggs() const
    {
        std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> list;
        for (int32_t i = 0; i < m_eggs.Count(); ++i) {
            const TEgg& e = m_eggs.Egg(i);
            list.emplace_back(e.x, e.y, e.classIndex, e.group);
        }
        return list;
    }

    CMonsterGenerator m_generator;
    CEggManager m_eggs;
    CRegionSet m_regions{kRegionMonster};
    CRegionSet* m_oldRegions = nullptr;
    CLocationList m_locations{kLocationGeneration, "none.000"};
    CLocationList* m_oldLocations = nullptr;
    int32_t m_wolf = 0;
    int32_t m_bear = 0;
};

TEST_F(MonsterGeneratorTest, APartyMemberEnteringARegionHasItFilledOnce)
{
    // The pulse works on the global generator and egg manager, so this test fills those and
    // empties them again at its end.
    g_MonsterGenerator.ReadFile("monstergen.dat");
    g_EggManager = &m_eggs;
    // Replaces the region lookup with one that knows only region 0 and gives -1 elsewhere; the
    // earlier lookup is kept to be put back.
    const TMonsterRegionAt oldLookup =
        SetMonsterRegionLookup([](int32_t x, int32_t y, int32_t map) { return Inside(0, x, y, map) ? 0 : -1; });
    TTestParty party;
    ResetEggPulse();
    const int32_t member = m_manager.AddAgent("Hero", m_wolf);
    party.SetCurrent(member);
    m_manager.ListAgentCount = m_manager.Count();
    CAgent* hero = m_manager.GetAgent(member);
    // Both coordinates at 100 lie outside the forest box of 2048 to 2688, and 2300 further down
    // lies inside it. Moving between the two is how the hero enters and leaves.
    hero->X = hero->Y = 100;
    // The view centre lies far from every egg: none hatches.
    RunEggPulse(30000, 60000);
    EXPECT_EQ(m_eggs.Count(), 0);
    EXPECT_EQ(LastEnteredMonsterRegion(), -1);

    hero->X = hero->Y = 2300;
    RunEggPulse(30000, 60000);
    EXPECT_EQ(LastEnteredMonsterRegion(), 0);
    const int32_t placed = m_eggs.Count();
    EXPECT_GT(placed, 0);
    EXPECT_EQ(g_MonsterGenerator.regions[0].generated, 1);
    // Staying, leaving and coming back place nothing more: the region is done.
    RunEggPulse(30000, 60000);
    hero->X = hero->Y = 100;
    RunEggPulse(30000, 60000);
    hero->X = hero->Y = 2300;
    RunEggPulse(30000, 60000);
    EXPECT_EQ(m_eggs.Count(), placed);

    SetMonsterRegionLookup(oldLookup);
    ResetEggPulse();
    g_EggManager = nullptr;
    g_MonsterGenerator.Clear();
}

TEST_F(MonsterGeneratorTest, FileIsRead)
{
    ASSERT_EQ(m_generator.groups.size(), 2u);
    EXPECT_EQ(m_generator.groups[0].classes.size(), 2u);
    // The file says "Bear"; what is stored is the class index, not the name.
    EXPECT_EQ(m_generator.groups[0].classes[1].id, m_bear);
    EXPECT_EQ(m_generator.groups[0].behaviours[0].id, FindGroupBehaviour("Surround"));
    ASSERT_EQ(m_generator.regions.size(), 1u);
    const CMonsterRegion& r = m_generator.regions[0];
    EXPECT_EQ(r.clusterFactor, 4);
    EXPECT_EQ(r.monsterAmount, 20);
    EXPECT_EQ(r.minDistance, 2);
    EXPECT_DOUBLE_EQ(r.powerBase, 1.5);
    ASSERT_EQ(r.groups.size(), 2u);
    EXPECT_FLOAT_EQ(r.groups[0].weight, 60);

    // The number may also stand in quotes and use a point. The line changes region 0, which is
    // still the current one after the file was read.
    m_generator.ParseLine("set power base \"2.2500\"");
    EXPECT_DOUBLE_EQ(m_generator.regions[0].powerBase, 2.25);
    // The factor does not go below 1, so a 0 in the file is stored as 1.
    m_generator.ParseLine("set cluster factor 0");
    EXPECT_EQ(m_generator.regions[0].clusterFactor, 1);
    // An unknown region leaves the current one current.
    m_generator.ParseLine("new region Swamp");
    m_generator.ParseLine("set monster amount 7");
    EXPECT_EQ(m_generator.regions.size(), 1u);
    EXPECT_EQ(m_generator.regions[0].monsterAmount, 7);
}

// Generation has random numbers of its own that repeat for the same region, so a forced run
// reproduces the eggs exactly and the C library's sequence goes on undisturbed.
TEST_F(MonsterGeneratorTest, ForcedRegenerationGivesTheSameEggsAndKeepsTheGameRandom)
{
    std::srand(77);
    const int first = std::rand();
    std::srand(77);
    m_generator.GenerateForRegion(m_eggs, 0, false);
    // After srand(77) the next number must again be the first one of that seed. Had the generator
    // called rand even once in between, a later number of the sequence would come out.
    EXPECT_EQ(std::rand(), first);
    EXPECT_EQ(m_generator.regions[0].generated, 1);
    const auto eggs = Eggs();
    ASSERT_FALSE(eggs.empty());
    for (int32_t i = 0; i < m_eggs.Count(); ++i) {
        EXPECT_TRUE(m_eggs.Egg(i).flags & kEggGenerated);
        EXPECT_TRUE(Inside(0, m_eggs.Egg(i).x, m_eggs.Egg(i).y, -1));
    }
    // Not forced: nothing changes; forced: the same eggs again.
    m_generator.GenerateForRegion(m_eggs, 0, false);
    EXPECT_EQ(Eggs(), eggs);
    // A forced run must not add to the eggs of the run before: the list stays as long as it was.
    m_generator.GenerateForRegion(m_eggs, 0, true);
    EXPECT_EQ(Eggs(), eggs);
}

// An amount of 0 or a cluster factor of 1 gives no eggs even when forced, and the region is not
// marked as generated, so it can still be filled once its settings change.
TEST_F(MonsterGeneratorTest, SettingsThatPlaceNothing)
{
    const struct {
        int32_t amount, factor;
    } cases[] = {{0, 4}, {20, 1}};
    for (const auto& c : cases) {
        CMonsterRegion& r = m_generator.regions[0];
        r.monsterAmount = c.amount;
        r.clusterFactor = c.factor;
        r.generated = 0;
        m_generator.GenerateForRegion(m_eggs, 0, true);
        EXPECT_EQ(m_eggs.Count(), 0);
        EXPECT_EQ(r.generated, 0);
    }
}

TEST_F(MonsterGeneratorTest, LoopsEndOnAwkwardRegions)
{
    // Power base 1 spreads the clusters evenly.
    m_generator.regions[0].powerBase = 1.0;
    m_generator.GenerateForRegion(m_eggs, 0, true);
    EXPECT_GT(m_eggs.Count(), 0);

    // No inside point and a box of width 0 end without eggs.
    int32_t x = 0, y = 0;
    // A region without an inside point reports failure with 0 instead of searching on for ever.
    EXPECT_EQ(m_regions.RandomPointInside(1, x, y), 0);
    ASSERT_NE(m_regions.GetRegion(2), nullptr);
    EXPECT_EQ(m_regions.GetRegion(2)->MinX(), m_regions.GetRegion(2)->MaxX());
    // Copies the forest's settings and changes only the region number, so the amount of 20 would
    // ask for eggs; that none appear is due to the shape alone.
    CMonsterRegion none = m_generator.regions[0];
    none.region = 1;
    CEggManager empty;
    CLocationList noSeeds(kLocationGeneration, "none.000");
    // With an empty location list no generation location can supply a point. The list is local, so
    // the fixture's own goes back before the test ends.
    g_LocationLists[kLocationGeneration] = &noSeeds;
    // Ending without eggs still counts as success: the return value is true while the egg count
    // stays 0.
    EXPECT_TRUE(m_generator.GenerateRegion(empty, none));
    none.region = 2;
    EXPECT_TRUE(m_generator.GenerateRegion(empty, none));
    g_LocationLists[kLocationGeneration] = &m_locations;
    EXPECT_EQ(empty.Count(), 0);
}

// Fewer than three monsters stay single, with group and behaviour -1. From three on they share one
// group number and one behaviour.
TEST_F(MonsterGeneratorTest, GroupsOfThreeShareABehaviourAndANumber)
{
    TGeneratorRandom random;
    const CMonsterGroup& wolves = m_generator.groups[0];
    // An egg already in group 6 makes the next group number 7. It is also egg 0, so the pair that
    // follows is eggs 1 and 2, and the three are eggs 3 to 5.
    m_eggs.AddEgg(0, 0, m_wolf, 6, -1, -1, -1, false);
    EXPECT_EQ(wolves.Generate(m_eggs, random, 100, 100, 2), 2);
    EXPECT_EQ(m_eggs.Egg(1).group, -1);
    EXPECT_EQ(m_eggs.Egg(1).behaviour, -1);
    EXPECT_EQ(wolves.Generate(m_eggs, random, 100, 100, 3), 3);
    for (int32_t i = 3; i < 6; ++i) {
        EXPECT_EQ(m_eggs.Egg(i).group, 7);
        EXPECT_EQ(m_eggs.Egg(i).behaviour, FindGroupBehaviour("Surround"));
    }
    // Probabilities below 100 can leave a draw without a class.
    CMonsterGroup thin;
    thin.name = "Thin";
    // A weight of 0.5 falls far short of 100, so many of the 50 draws find no class. The returned
    // number counts the eggs placed, not the draws, and a message box names the group.
    thin.classes.push_back({m_wolf, 0.5f});
    Boxes().shown.clear();
    EXPECT_LT(thin.Generate(m_eggs, random, 0, 0, 50), 50);
    ASSERT_FALSE(Boxes().shown.empty());
    EXPECT_NE(Boxes().shown[0].text.find("Incorrect distribution in group Thin"), std::string::npos);
}

TEST_F(MonsterGeneratorTest, SaveBlockRoundTripAndDamage)
{
    m_generator.GenerateForRegion(m_eggs, 0, false);
    // The file is closed before it is read back; otherwise bytes could still sit in the stdio
    // buffer and be absent from the result.
    auto save = [](const CMonsterGenerator& g, const char* path) {
        FILE* file = std::fopen(path, "wb");
        TSaveStream stream;
        stream.SetFile(file);
        g.Save(stream);
        std::fclose(file);
        return ReadBinaryFile(path);
    };
    const Bytes first = save(m_generator, "gen.sav");
    CMonsterGenerator loaded;
    FILE* file = std::fopen("gen.sav", "rb");
    TSaveStream stream;
    stream.SetFile(file);
    loaded.Load(stream);
    std::fclose(file);
    // The mark travels with the save, so a region filled before saving is not filled a second time
    // after loading.
    EXPECT_EQ(loaded.regions[0].generated, 1);
    EXPECT_DOUBLE_EQ(loaded.regions[0].powerBase, 1.5);
    // Saving what was loaded must give the same bytes, which also covers fields that are not
    // checked one by one.
    EXPECT_EQ(save(loaded, "again.sav"), first);

    Bytes damaged = first;
    // Overwrites the four bytes at offset 4 with 1 << 28, which is 268435456. Loading must stop
    // with a fatal error.
    PutInt32(damaged, 4, 1 << 28);
    WriteBinaryFile("bad.sav", damaged);
    file = std::fopen("bad.sav", "rb");
    stream.SetFile(file);
    EXPECT_TRUE(CatchFatal([&] { loaded.Load(stream); }).raised);
    std::fclose(file);
    // The generator already held two groups from the good load, and the failed one must leave them
    // in place.
    EXPECT_EQ(loaded.groups.size(), 2u);
}

} // namespace

namespace {

// The editor's form of the file, in the sample's line ends and decimal
// comma: what "Save Eggs" must leave alone while nothing changed, and keep
// when it writes a change.
constexpr char kEditorFormFile[] = "new group \"Wolves\"\r\n"
                                   "add class \"Wolf\" probability 70\r\n"
                                   "add class \"Bear\" probability 30\r\n"
                                   "add behavior \"Surround\" probability 100\r\n"
                                   "\r\n"
                                   "new region \"Forest\"\r\n"
                                   "add group \"Wolves\" probability 60\r\n"
                                   "set cluster factor 4\r\n"
                                   "set monster amount 20\r\n"
                                   "set min distance 2\r\n"
                                   "set power base \"2,0000\"\r\n"
                                   "\r\n";

// Reads each form, changes two values, writes the file and reads it again. Changed compares with
// what was last read or written, so it is false after reading, true after the edit and false after
// Write.
TEST_F(MonsterGeneratorTest, TheWriterKeepsTheFormItReadAndTheGameReadsItBack)
{
    struct Case {
        const char* name;
        const char* file;
    } cases[] = {
        {"line ends and decimal comma of the sample", kEditorFormFile},
        {"the reader's own test file", kFile},
    };
    for (const Case& c : cases) {
        WriteTextFile("form.dat", c.file);
        CMonsterGenerator read;
        read.ReadFile("form.dat");
        EXPECT_FALSE(read.Changed()) << c.name;
        // Compares pointers, not text, which is enough to pick the first case. kFile has unquoted
        // names, so its text is not expected to come out unaltered.
        if (c.file == kEditorFormFile) {
            EXPECT_EQ(read.Text(), c.file) << "the editor's form comes out as it went in";
        }

        read.regions[0].monsterAmount = 21;
        read.regions[0].powerBase = 1.75;
        EXPECT_TRUE(read.Changed()) << c.name;
        ASSERT_TRUE(read.Write("form.dat")) << c.name;
        EXPECT_FALSE(read.Changed()) << c.name << ": what was written counts as read";
        const std::string written = ReadWholeFile("form.dat");
        // Taken from the input: true for the editor's form, false for kFile. The written file has
        // to use the same line ends.
        const bool crlf = std::string(c.file).find("\r\n") != std::string::npos;
        EXPECT_EQ(written.find("\r\n") != std::string::npos, crlf) << c.name;
        // Both read a decimal comma: it stays, which the reader takes too.
        EXPECT_NE(written.find("set power base \"1,7500\""), std::string::npos) << c.name << "\n" << written;

        // The game's reader gets the same generator back.
        CMonsterGenerator again;
        again.ReadFile("form.dat");
        // Equal texts show that everything the writer puts out survives another reading, beyond
        // the few values checked below.
        EXPECT_EQ(again.Text(), read.Text()) << c.name;
        ASSERT_EQ(again.regions.size(), 1u) << c.name;
        EXPECT_EQ(again.regions[0].monsterAmount, 21) << c.name;
        EXPECT_DOUBLE_EQ(again.regions[0].powerBase, 1.75) << c.name;
        ASSERT_EQ(again.groups.size(), read.groups.size()) << c.name;
        EXPECT_EQ(again.groups[0].classes.size(), read.groups[0].classes.size()) << c.name;
    }
}

} // namespace
