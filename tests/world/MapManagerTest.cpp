/*
 * Checks the two modes of the map manager: the file names each gives, switching maps, and loading,
 * extracting and copying map files. The state lives in the global g_MapManager; a switch reports
 * through the callbacks in g_MapManagerSeams and the events in g_ZandreEvents, which the fixture
 * logs or clears. For merged game files a test first writes its sources to build\, packs them into
 * the user's game.sav and then loads that. Contents are derived from file names, so a file that
 * lands under another name fails its comparison.
 */
#include "support/TestSupport.h"

#include "core/Archive.h"
#include "core/StoryEvents.h"
#include "platform/win32/GamePath.h"
#include "world/GameFile.h"
#include "world/MapManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kShared[] = {
    "books.000",    "inventb.000",  "inventi.000",  "minventb.000", "minventi.000", "items.000",
    "oinventi.000", "oinventb.000", "zannames.000", "zanobjects.000", "region.000",  "region.001",
    "region.002",   "region.003",   "region.004",   "region.005",   "region.006",   "location.000",
    "location.001", "location.002", "eggs.000",
};
// These exist once for each map and carry its number in the extension.
const char* const kMapBases[] = {"world", "objects", "extfree", "height", "shroud"};

Bytes MapContent(const std::string& name)
{
    Bytes bytes(200);
    // The XOR changes the repeated name every 16 bytes: for "world" byte 0 is 'w', while byte 20
    // is 'w' ^ 1 = 'v'.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(name[i % name.size()] ^ (i / 16));
    return bytes;
}

std::string MapFile(const char* base, int map)
{
    // MapFile("world", 2) gives "world.x2".
    return std::string(base) + ".x" + std::to_string(map);
}

// entered keeps the order of the calls as well as their map numbers; ended only counts.
struct SwitchLog {
    std::vector<std::string> entered;
    int ended = 0;
};
// Global because the callbacks set in SetUp capture nothing and need a place to write to.
SwitchLog g_log;

class MapManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Manager, log and events are all global, so each has to be reset before a test can trust
        // their starting values.
        g_MapManager = CMapManager();
        g_log = {};
        g_ZandreEvents.Clear();
        g_MapManagerSeams.refreshMinimap = [](int32_t map) { g_log.entered.push_back("minimap " + std::to_string(map)); };
        g_MapManagerSeams.setBirdsMap = [](int32_t map) { g_log.entered.push_back("birds " + std::to_string(map)); };
        g_MapManagerSeams.heroEnteredMap = [](int32_t map) { g_log.entered.push_back("hero " + std::to_string(map)); };
        g_MapManagerSeams.endVisitorSpells = [] { ++g_log.ended; };
        for (const char* folder : {"dynamic", "local", "local/Anybody", "build"})
            std::filesystem::create_directory(folder);
    }
    void TearDown() override
    {
        // Puts the manager back into single-map mode, so that later tests do not get multi-map
        // file names.
        g_MapManager = CMapManager();
        g_ZandreEvents.Clear();
    }

    // The shared files and the files of `maps` maps in "build\", written
    // into the user's merged game file.
    void WriteMergedSet(int maps)
    {
        for (const char* name : kShared)
            WriteBinaryFile(std::string("build/") + name, MapContent(name));
        for (int map = 0; map < maps; ++map)
            for (const char* base : kMapBases)
                WriteBinaryFile("build/" + MapFile(base, map), MapContent(MapFile(base, map)));
        // A failed ASSERT here leaves only this helper, not the test that called it; the test
        // would go on without a game file.
        ASSERT_EQ(WriteMergedGameFile("build", maps, "local\\Anybody\\game.sav"), 1);
    }

    TempDir m_dir;
    // Constructed before SetUp runs, and so before the callbacks are replaced there.
    CHookSnapshot m_hooks;
};

} // namespace

TEST_F(MapManagerTest, NamesByMode)
{
    // single is the name expected in single-map mode.
    struct Case {
        TMapFile file;
        const char* single;
        const char* multi; // with map 0
    };
    const Case cases[] = {
        {kMapWorld, "dynamic\\world.000", "dynamic\\world.x0"},
        {kMapObjects, "dynamic\\objects.000", "dynamic\\objects.x0"},
        {kMapExtFree, "dynamic\\extfree.000", "dynamic\\extfree.x0"},
        {kMapHeight, "dynamic\\height.000", "dynamic\\height.x0"},
        {kMapShroud, "dynamic\\shroud.000", "dynamic\\shroud.x0"},
        {kMapItems, "dynamic\\items.000", "dynamic\\items.000"},
        {kMapBooks, "dynamic\\books.000", "dynamic\\books.000"},
        {kMapOInventB, "dynamic\\oinventb.000", "dynamic\\oinventb.000"},
        {kMapZanNames, "dynamic\\zannames.000", "dynamic\\zannames.000"},
        {kMapEggs, "dat\\eggs.000", "global\\eggs.000"},
        {kMapMInventPrefix, "dynamic\\minvent", "dynamic\\minvent"},
    };
    // A new manager has no current map, shown by -1, and no maps counted.
    EXPECT_EQ(g_MapManager.GetCurrentMap(), -1);
    EXPECT_EQ(g_MapManager.MapCount(), 0);
    EXPECT_STREQ(g_MapManager.LocationFolder(), "dat\\");
    EXPECT_STREQ(g_MapManager.WorkFolder(), "dynamic\\");
    for (const Case& c : cases)
        EXPECT_STREQ(g_MapManager.FileName(c.file), c.single) << c.file;

    g_MapManager.SetMultiMap(1);
    // Switching the mode on moves the map number from -1 to 0, so the names below end in x0.
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 0);
    EXPECT_STREQ(g_MapManager.RegionFolder(), "global\\");
    for (const Case& c : cases)
        EXPECT_STREQ(g_MapManager.FileName(c.file), c.multi) << c.file;

    // Back to single-map names; the map number stays.
    g_MapManager.SetMultiMap(0);
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 0);
    EXPECT_STREQ(g_MapManager.FileName(kMapWorld), "dynamic\\world.000");
}

TEST_F(MapManagerTest, SwitchingMaps)
{
    // Single-map mode: nothing happens.
    g_MapManager.SwitchMap(1);
    // Still -1: outside multi-map mode the call must neither change the number nor reach the
    // callbacks.
    EXPECT_EQ(g_MapManager.GetCurrentMap(), -1);
    EXPECT_TRUE(g_log.entered.empty());

    g_MapManager.SetMultiMap(1);
    // The current map: no world rewrite.
    g_MapManager.SwitchMap(0);
    // Map 0 became current with the mode, so this call finds nothing to do.
    EXPECT_TRUE(g_log.entered.empty());
    // No digit beyond 9.
    g_MapManager.SwitchMap(10);
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 0);

    g_MapManager.SwitchMap(2);
    // No map file was written in this test; the switch changes names and calls back without
    // needing one.
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 2);
    // The order is part of the check: minimap, then birds, then hero.
    EXPECT_EQ(g_log.entered, (std::vector<std::string>{"minimap 2", "birds 2", "hero 2"}));
    // Exactly one event, so the ignored calls above must not have left any. The same holds for the
    // count of ended spells below.
    EXPECT_EQ(g_ZandreEvents.Events(), (std::vector<TStoryEvent>{{EStoryEvent::kMapEntered, 2}}));
    EXPECT_EQ(g_log.ended, 1);
    for (TMapFile file : {kMapWorld, kMapObjects, kMapExtFree, kMapHeight, kMapShroud})
        EXPECT_EQ(g_MapManager.FileName(file)[std::strlen(g_MapManager.FileName(file)) - 1], '2');
    EXPECT_STREQ(g_MapManager.FileName(kMapItems), "dynamic\\items.000");

    // ReopenMap also moves to another map, here from 2 to 1, and the names follow.
    g_MapManager.ReopenMap(1);
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 1);
    EXPECT_STREQ(g_MapManager.FileName(kMapShroud), "dynamic\\shroud.x1");
}

TEST_F(MapManagerTest, MergedGameFileOfThreeMaps)
{
    WriteMergedSet(3);
    const Bytes merged = ReadBinaryFile("local/Anybody/game.sav");
    // A merged file starts with the length of its tag, then the tag. With 25 bytes of tag the
    // member count sits at 4 + 25 = 29 and the directory starts at 33.
    EXPECT_EQ(Int32At(merged, 0), 25);
    EXPECT_EQ(std::memcmp(&merged[4], kMergedMapTag, 25), 0);
    // Three maps give four groups, one more than there are maps, because the shared files have a
    // group of their own.
    ASSERT_EQ(Int32At(merged, 29), 4);
    for (int i = 0; i < 4; ++i) {
        const size_t entry = 33 + size_t(i) * kArchiveEntrySize;
        EXPECT_STREQ(reinterpret_cast<const char*>(&merged[entry + 8]), ("group.c" + std::to_string(i)).c_str());
    }
    // Neither the temporary output nor the intermediate groups in the source folder may remain.
    EXPECT_FALSE(std::filesystem::exists("local/Anybody/game.sav.tmp"));
    EXPECT_FALSE(std::filesystem::exists("build/group.c0"));

    // A location file already in global\ stays as it is.
    std::filesystem::create_directory("global");
    WriteBinaryFile("global/location.000", MapContent("kept"));

    ASSERT_EQ(g_MapManager.LoadMap("game.sav"), 1);
    // Loading a merged file switches the manager to multi-map mode by itself and starts on map 0.
    EXPECT_EQ(g_MapManager.IsMultiMap(), 1);
    EXPECT_EQ(g_MapManager.MapCount(), 3);
    EXPECT_EQ(g_MapManager.GetCurrentMap(), 0);
    for (int map = 0; map < 3; ++map)
        for (const char* base : kMapBases)
            EXPECT_EQ(ReadBinaryFile("dynamic/" + MapFile(base, map)), MapContent(MapFile(base, map)));
    for (const char* name : kShared)
        EXPECT_EQ(ReadBinaryFile(std::string("dynamic/") + name), MapContent(name)) << name;
    EXPECT_EQ(ReadBinaryFile("global/location.000"), MapContent("kept"));
    EXPECT_EQ(ReadBinaryFile("global/region.006"), MapContent("region.006"));
    EXPECT_EQ(ReadBinaryFile("global/eggs.000"), MapContent("eggs.000"));
    EXPECT_FALSE(std::filesystem::exists("global/books.000"));
    // Checks the first and the last group under both spellings; the working folder must hold no
    // group file after loading.
    for (const char* leftover : {"dynamic/group.c0", "dynamic/group.0", "dynamic/group.c3", "dynamic/group.3"})
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;
}

TEST_F(MapManagerTest, OnlyTheHeaderBytesMakeAFileMerged)
{
    // A plain game file of 25 members: its first word is 25.
    std::vector<FILE*> files;
    // The strings must outlive the WriteArchive call, since plain only points at them.
    std::vector<std::string> names;
    WriteBinaryFile("plain.world", MapContent("world"));
    PackFile("plain.world", "packed.world");
    // 25 members make the first word equal to the tag length of a merged file, so only the bytes
    // after it can tell the two kinds apart.
    for (int i = 0; i < 25; ++i) {
        // A handle of its own for each member, because handles carry their read position.
        files.push_back(GameFopen("packed.world", "rb"));
        names.push_back(i == 0 ? "world.sav" : "extra" + std::to_string(i) + ".sav");
    }
    // Filled only after names is complete: growing that vector may move its strings and leave
    // earlier pointers dangling.
    std::vector<const char*> plain;
    for (const std::string& name : names)
        plain.push_back(name.c_str());
    WriteArchive("local\\Anybody\\game.sav", files.data(), plain.data(), 25, nullptr, 0);
    for (FILE* file : files)
        std::fclose(file);
    ASSERT_EQ(Int32At(ReadBinaryFile("local/Anybody/game.sav"), 0), 25);

    ASSERT_EQ(g_MapManager.LoadMap("game.sav"), 1);
    // A plain game file leaves the manager in single-map mode: one map is counted, but the current
    // map stays -1.
    EXPECT_EQ(g_MapManager.IsMultiMap(), 0);
    EXPECT_EQ(g_MapManager.MapCount(), 1);
    EXPECT_EQ(g_MapManager.GetCurrentMap(), -1);
    EXPECT_EQ(ReadBinaryFile("dynamic/world.000"), MapContent("world"));
}

TEST_F(MapManagerTest, LoadMapFailures)
{
    // No game file.
    EXPECT_EQ(g_MapManager.LoadMap("game.sav"), 0);
    // An empty plain game file is not reported as loaded.
    WriteBinaryFile("local/Anybody/game.sav", {});
    // Unpacking an empty plain file fails, and LoadMap has to pass that on.
    EXPECT_EQ(g_MapManager.LoadMap("game.sav"), 0);
    // A merged file that lacks its permanent group.
    WriteBinaryFile("build/group.c1", MapContent("x"));
    // The tag is valid and marks the file as merged, but group.c1 is its only member, so loading
    // fails later than in the cases above.
    FILE* member = GameFopen("build\\group.c1", "rb");
    const char* name = "group.c1";
    WriteArchive("local\\Anybody\\game.sav", &member, &name, 1, kMergedMapTag, kMergedMapTagSize);
    std::fclose(member);
    EXPECT_EQ(g_MapManager.LoadMap("game.sav"), 0);
}

TEST_F(MapManagerTest, ExtractingTheMergedSetForTheCompiledStart)
{
    WriteMergedSet(2);
    std::filesystem::create_directories("compile/static");
    std::filesystem::create_directories("compile/global");
    // Older files with names from the set are placed beforehand, to see which of them the
    // extraction clears away.
    for (const char* name : {"region.003", "items.000", "world.x1", "height.x0"})
        WriteBinaryFile(std::string("compile/global/") + name, MapContent(name));

    // The result goes to the given folder, not to dynamic\.
    g_MapManager.ExtractMergedMap("game.sav", "compile\\static");
    EXPECT_EQ(g_MapManager.MapCount(), 2);
    // With two maps, x1 is the highest map number to be found.
    EXPECT_EQ(ReadBinaryFile("compile/static/world.x1"), MapContent("world.x1"));
    EXPECT_EQ(ReadBinaryFile("compile/static/location.002"), MapContent("location.002"));
    for (const char* gone : {"region.003", "items.000", "world.x1"})
        EXPECT_FALSE(std::filesystem::exists(std::string("compile/global/") + gone)) << gone;
    // height.x0 is in the merged set too, yet its old copy is left alone.
    EXPECT_TRUE(std::filesystem::exists("compile/global/height.x0"));

    // A plain game file cannot give the permanent files.
    WriteBinaryFile("local/Anybody/game.sav", Bytes(40, 0));
    // The first word is 0 and not the tag length, so these 40 bytes count as a plain game file.
    // Here that is fatal, whereas LoadMap accepts plain files.
    const FatalResult result = CatchFatal([] { g_MapManager.ExtractMergedMap("game.sav", "compile\\static"); });
    EXPECT_EQ(result.text, "Cannot extract permanent files from single map mode (editor wise)");
}

TEST_F(MapManagerTest, CopyingMapFilesOutAndIn)
{
    std::filesystem::create_directory("save");
    for (const char* base : kMapBases)
        WriteBinaryFile("dynamic/" + MapFile(base, 1), MapContent(MapFile(base, 1)));
    // Needed for the names: in single-map mode they would end in .000 instead of .x1.
    g_MapManager.SetMultiMap(1);
    g_MapManager.CopyMapFilesOut(1, "save", 0);
    for (const char* base : {"world", "objects", "extfree", "shroud"})
        EXPECT_EQ(ReadBinaryFile("save/" + MapFile(base, 1)), MapContent(MapFile(base, 1))) << base;
    // Heights do not change in play.
    EXPECT_FALSE(std::filesystem::exists("save/height.x1"));

    WriteBinaryFile("save/objects.x1", MapContent("changed"));
    g_MapManager.CopyMapFilesIn(1, "save");
    EXPECT_EQ(ReadBinaryFile("dynamic/objects.x1"), MapContent("changed"));

    std::filesystem::remove("save/objects.x1");
    const FatalResult result = CatchFatal([] { g_MapManager.CopyMapFilesIn(1, "save"); });
    // rfind from position 0 tests only the beginning of the text, because the reason at its end
    // depends on the system.
    EXPECT_EQ(result.text.rfind("Can't copy save\\objects.x1 to dynamic\\objects.x1 (Reason ", 0), 0u) << result.text;
    std::filesystem::remove("dynamic/shroud.x1");
    const FatalResult shroud = CatchFatal([] { g_MapManager.CopyMapFilesOut(1, "save", 1); });
    // The missing shroud is fatal on the way out too, and this text is compared whole because it
    // ends without a reason.
    EXPECT_EQ(shroud.text, "Can't copy dynamic\\shroud.x1 to save\\shroud.x1");
}
