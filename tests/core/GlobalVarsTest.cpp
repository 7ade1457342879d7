/*
 * Checks how TGlobalVars fills its categories from the text files in dat, from the global pack and
 * from a save file, and how skill data can stand in for stored values. A typical test writes small
 * data files into the fixture's temporary folder, calls LoadAll or a single loader, and reads the
 * outcome through ValueOf, the counters and the recorded message boxes. The skill tests add a
 * second fixture that installs finder functions over two maps, so that reads and writes through a
 * variable reach live skill levels and property lists. The pack, the save stream, the
 * configuration and the finders are global state, which the tests put back when they are done.
 */
#include "core/Config.h"
#include "core/GlobalVars.h"
#include "core/PackBuilder.h"
#include "core/PackFile.h"
#include "core/SaveStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// A failed lookup leaves the value as it was, so the result is then the preset one. -99 appears in
// none of the data files, which lets it stand for "not found".
int32_t ValueOf(const TVars& vars, const char* name, const char* category, int32_t missing = -99)
{
    int32_t value = missing;
    vars.GetValue(name, category, &value);
    return value;
}

// The temporary folder is a member, so it exists before SetUp creates the dat folders and lasts
// until the test is over.
class GlobalVarsTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories("dat/monologues/german"); }
    // The stream is global and works on a file it is lent. It is detached before fclose so that it
    // does not keep a closed handle.
    void SaveTo(TGlobalVars& vars)
    {
        FILE* file = std::fopen("save.bin", "wb");
        g_SaveStream.SetFile(file);
        vars.Save();
        g_SaveStream.SetFile(nullptr);
        std::fclose(file);
    }
    // Reads the save.bin that SaveTo left in the same folder, so SaveTo has to run first.
    void LoadFrom(TGlobalVars& vars)
    {
        FILE* file = std::fopen("save.bin", "rb");
        g_SaveStream.SetFile(file);
        vars.Load();
        g_SaveStream.SetFile(nullptr);
        std::fclose(file);
    }
    TempDir dir;
};

// The data mixes both kinds of line end, quoted and plain names, comments, and a last line without
// a line end, so one load covers these forms together.
void WriteDataFiles()
{
    WriteTextFile("dat/global.dat",
                  "// the game's global variables\r\n"
                  "var Weather,Gate,3\r\n"
                  "var \"Town State\",\"Old Mill\",-12\r\n"
                  "\r\n"
                  "not a var line\r\n");
    // The include stands between two messages, so the numbering shows whether it is read in place:
    // Intro 0, Middle 1, Outro 2.
    WriteTextFile("dat/mono.dat",
                  "new message Intro\n"
                  "set event Door\n"
                  "// new message Commented\n"
                  "include dat\\more.dat\n"
                  "new message Outro\n");
    WriteTextFile("dat/more.dat", "new message Middle\nset event Bell\n");
    // Intro is a monologue name as well; the two do not clash because they belong to different
    // categories.
    WriteTextFile("dat/camera.dat", "new movement Pan\nevent Shake\nnew movement Intro\n");
    WriteTextFile("dat/npclist.dat", "script frame Walk\ninclude \"dat\\frames.dat\"\nscript frame Run");
    WriteTextFile("dat/frames.dat", "script frame Sit\n");
}

} // namespace

TEST_F(GlobalVarsTest, LoadAllReadsTheFourFiles)
{
    WriteDataFiles();
    TGlobalVars vars;
    vars.LoadAll();
    struct Expect {
        const char* category;
        const char* name;
        int32_t value;
    };
    // Names from the three script files are numbered from 0 within their category, in reading
    // order. Names from global.dat keep the value written there, which may be negative.
    const Expect expected[] = {
        {"Monologues", "Intro", 0},     {"Monologues", "Middle", 1},    {"Monologues", "Outro", 2},
        {"MonologueEvents", "Door", 0}, {"MonologueEvents", "Bell", 1}, {"Cameras", "Pan", 0},
        {"Cameras", "Intro", 1},        {"CameraEvents", "Shake", 0},   {"NpcScriptFrames", "Walk", 0},
        {"NpcScriptFrames", "Sit", 1},  {"NpcScriptFrames", "Run", 2},  {"Weather", "Gate", 3},
        {"Town State", "Old Mill", -12},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.category) + "/" + e.name);
        EXPECT_EQ(ValueOf(vars, e.name, e.category), e.value);
    }
    EXPECT_EQ(ValueOf(vars, "Commented", "Monologues"), -99);
    EXPECT_STREQ(vars.GetName("NpcScriptFrames", 2), "Run");
    // A counter holds the next free number, so after 0, 1 and 2 it stands at 3.
    EXPECT_EQ(vars.Counter(kCounterMonologues), 3);
    EXPECT_EQ(vars.Counter(kCounterScriptFrames), 3);
    // Lines that fit no known form, such as "not a var line", are passed over without a message
    // box.
    EXPECT_TRUE(Boxes().shown.empty());
}

// With "flat files" the files come from the global pack; a file the pack
// lacks is still read from the folder. Includes follow the same rule.
TEST_F(GlobalVarsTest, GlobalPackHoldsTheFilesItHas)
{
    WriteTextFile("dat/global.dat", "var Weather,Gate,7\r\n");
    WriteTextFile("dat/camera.dat", "new movement Crane\n");
    WriteTextFile("dat/more.dat", "new message Packed\n");
    TPackBuilder builder;
    for (const char* packed : {"dat\\global.dat", "dat\\camera.dat", "dat\\more.dat"})
        ASSERT_EQ(builder.AddFile(packed), 1);
    // The pack has to be built before WriteDataFiles rewrites the folder. From then on Gate is 7
    // in the pack and 3 in the folder, which tells the sources apart.
    ASSERT_EQ(builder.Build("dat/global.cmp", 0, nullptr, 0), 1);
    WriteDataFiles(); // the folder's copies now differ from the pack's

    OpenGlobalPack();
    TGlobalVars vars;
    vars.LoadAll();
    CloseGlobalPack();
    EXPECT_EQ(ValueOf(vars, "Gate", "Weather"), 7);
    // A file found in the pack replaces the folder's copy and is not merged with it: Old Mill
    // exists in the folder's global.dat alone and stays unknown.
    EXPECT_EQ(ValueOf(vars, "Old Mill", "Town State"), -99);
    EXPECT_EQ(ValueOf(vars, "Crane", "Cameras"), 0);
    EXPECT_EQ(ValueOf(vars, "Pan", "Cameras"), -99);
    // mono.dat and npclist.dat are not in the pack; mono.dat's include is.
    EXPECT_EQ(ValueOf(vars, "Intro", "Monologues"), 0);
    // The outer file comes from the folder and gives Intro number 0; its include comes from the
    // pack and continues with 1.
    EXPECT_EQ(ValueOf(vars, "Packed", "Monologues"), 1);
    EXPECT_EQ(ValueOf(vars, "Middle", "Monologues"), -99);
    EXPECT_EQ(ValueOf(vars, "Run", "NpcScriptFrames"), 2);

    TGlobalVars unpacked; // without the pack, the folder's files
    unpacked.LoadAll();
    EXPECT_EQ(ValueOf(unpacked, "Gate", "Weather"), 3);
    EXPECT_EQ(ValueOf(unpacked, "Middle", "Monologues"), 1);
}

TEST_F(GlobalVarsTest, RepeatedNamesWarnAndKeepTheFirst)
{
    WriteTextFile("dat/mono.dat", "new message Hello\nnew message hello\nnew message World\n");
    WriteTextFile("dat/camera.dat", "event Boom\nevent BOOM\nnew movement Hello\nnew movement Hello\n");
    WriteTextFile("dat/npclist.dat", "script frame Idle\nscript frame Idle\n");
    TGlobalVars vars;
    vars.LoadAll();
    // Names are compared without regard to case, so "hello" repeats "Hello". The repeat uses up no
    // number: World gets 1, not 2.
    EXPECT_EQ(ValueOf(vars, "Hello", "Monologues"), 0);
    EXPECT_EQ(ValueOf(vars, "World", "Monologues"), 1);
    EXPECT_EQ(ValueOf(vars, "Hello", "Cameras"), 0) << "each category counts on its own";
    EXPECT_EQ(ValueOf(vars, "Idle", "NpcScriptFrames"), 0);
    // The box shows the repeated spelling, not the first one. The order also shows that the
    // monologues are read before the cameras, and those before the script frames.
    EXPECT_EQ(ShownBoxTexts(), (std::vector<std::string>{
                              "Monologue names must be unique !!! (hello)\nProceed ?",
                              "Camera event names must be unique !!! (BOOM)\nProceed ?",
                              "Camera movement names must be unique !!! (Hello)\nProceed ?",
                              "Script frame name must be unique !!! (Idle)\nProceed ?",
                          }));
}

TEST_F(GlobalVarsTest, CommentsAndEmptyLinesChangeNothing)
{
    // Commented-out commands are included with and without a space after the slashes, and so is a
    // line of blanks.
    const char* noise = "\n// new message X\n//var A,B,1\n  \n";
    const char* files[] = {"dat/global.dat", "dat/mono.dat", "dat/camera.dat", "dat/npclist.dat"};
    for (const char* file : files)
        WriteTextFile(file, noise);
    TGlobalVars vars;
    vars.LoadAll();
    // A category comes into being with its first name, so files without names leave none behind.
    EXPECT_EQ(vars.CategoryCount(), 0);
    for (int counter = 0; counter < kGlobalCounterCount; ++counter)
        EXPECT_EQ(vars.Counter(counter), 0);
}

TEST_F(GlobalVarsTest, TheLanguagePicksTheMonologueList)
{
    WriteTextFile("dat/mono.dat", "new message Default\n");
    WriteTextFile("dat/monologues/german/mono.dat", "new message Deutsch\n");
    CConfig config;
    // Language 2 reads the German list in place of dat\mono.dat, not in addition to it.
    config.language = 2;
    g_Config = &config;
    TGlobalVars german;
    german.LoadAll();
    // The language is looked up at load time, so changing it here affects the next LoadAll. No
    // list belongs to 9, and as no other data file exists, no category appears.
    config.language = 9;
    TGlobalVars none;
    none.LoadAll();
    // The configuration is a local object; the global pointer must be cleared before it goes out
    // of scope.
    g_Config = nullptr;
    EXPECT_EQ(ValueOf(german, "Deutsch", "Monologues"), 0);
    EXPECT_EQ(ValueOf(german, "Default", "Monologues"), -99);
    EXPECT_EQ(none.CategoryCount(), 0);
    EXPECT_STREQ(MonologueListPath(1), "dat\\monologues\\english\\mono.dat");
    EXPECT_EQ(MonologueListPath(4), nullptr);
}

TEST_F(GlobalVarsTest, SaveAndLoadRoundTripAndCameraEventsGoOn)
{
    WriteDataFiles();
    TGlobalVars vars;
    vars.LoadAll();
    // Shake already has number 0 from camera.dat, so the new event gets 1.
    EXPECT_EQ(vars.AddCameraEvent("Quake"), 1);
    SaveTo(vars);

    TGlobalVars loaded;
    // Loading must replace the contents, not add to them, so this entry has to be gone afterwards.
    loaded.Add("stale", "Monologues", 40);
    LoadFrom(loaded);
    EXPECT_EQ(ValueOf(loaded, "stale", "Monologues"), -99);
    EXPECT_EQ(ValueOf(loaded, "Quake", "CameraEvents"), 1);
    EXPECT_EQ(ValueOf(loaded, "Old Mill", "Town State"), -12);
    for (int counter = 0; counter < kGlobalCounterCount; ++counter)
        EXPECT_EQ(loaded.Counter(counter), vars.Counter(counter));
    // The counter was restored along with the names. Had it started again at 0, Tremor would share
    // a number with Shake.
    EXPECT_EQ(loaded.AddCameraEvent("Tremor"), 2);
    EXPECT_EQ(loaded.AddCameraEvent("Tremor"), 3) << "no check for repeated names";
    // The five counters lead the saved form, then the set's category count.
    std::vector<unsigned char> bytes = ReadBinaryFile("save.bin");
    // Six numbers of four bytes each make 24 bytes.
    ASSERT_GE(bytes.size(), 24u);
    // Monologues and script frames stand at 3. Monologue events, cameras and camera events stand
    // at 2, the last because of Quake. The seven categories are these five plus Weather and Town
    // State.
    const unsigned char head[] = {3, 2, 2, 2, 3, 7};
    // Compares the lowest byte of each number, which comes first and is enough for values this
    // small.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bytes[size_t(i) * 4], head[i]) << i;
}

TEST_F(GlobalVarsTest, IncludesStopFifteenDeepAndNeverRepeatAFile)
{
    // Builds a chain in which npclist.dat includes n1.dat and each further file includes the next.
    // n15.dat is fifteen levels down and still read; n16.dat is refused, so its own include of
    // n17.dat is not reached.
    WriteTextFile("dat/npclist.dat", "script frame F0\ninclude dat\\n1.dat\n");
    for (int i = 1; i <= 16; ++i)
        WriteTextFile("dat/n" + std::to_string(i) + ".dat",
                      "script frame F" + std::to_string(i) + "\ninclude dat\\n" + std::to_string(i + 1) + ".dat\n");
    TGlobalVars vars;
    vars.LoadNpcListFile("dat\\npclist.dat");
    EXPECT_EQ(ValueOf(vars, "F15", "NpcScriptFrames"), 15);
    EXPECT_EQ(ValueOf(vars, "F16", "NpcScriptFrames"), -99);
    EXPECT_EQ(ShownBoxTexts(), std::vector<std::string>{
                              "Too many nested include files: dat\\n16.dat not read\nProceed ?"});

    // Drops the nesting message, so the check below sees the messages of the loop alone.
    Boxes().shown.clear();
    WriteTextFile("dat/mono.dat", "new message A\ninclude dat\\loop.dat\nnew message D\n");
    // Here loop.dat includes both the file that included it, in another letter case, and itself.
    // Both are refused, yet reading goes on after the refused lines: C still gets 2, and D in the
    // outer file gets 3.
    WriteTextFile("dat/loop.dat", "new message B\ninclude DAT\\Mono.dat\ninclude dat\\loop.dat\nnew message C\n");
    vars.LoadMonologueFile("dat\\mono.dat");
    EXPECT_EQ(ValueOf(vars, "A", "Monologues"), 0);
    EXPECT_EQ(ValueOf(vars, "B", "Monologues"), 1);
    EXPECT_EQ(ValueOf(vars, "C", "Monologues"), 2);
    EXPECT_EQ(ValueOf(vars, "D", "Monologues"), 3);
    EXPECT_EQ(ShownBoxTexts(), (std::vector<std::string>{"File DAT\\Mono.dat includes itself: not read again\nProceed ?",
                                                    "File dat\\loop.dat includes itself: not read again\nProceed ?"}));
}

TEST_F(GlobalVarsTest, ReadLinesWithHandsOverLinesUntilTheHandlerStops)
{
    WriteTextFile("lines.txt", "one\r\ntwo\nstop\nnever\n");
    std::vector<std::string> seen;
    // The lambda captures nothing, so the list reaches it through the context pointer. Returning 0
    // stops the reading, any other value asks for the next line.
    auto handler = [](char* line, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(line);
        return std::string(line) == "stop" ? 0 : 1;
    };
    // Stopping early still counts as success; 0 is returned when the file cannot be opened.
    EXPECT_EQ(ReadLinesWith(&seen, "lines.txt", handler), 1);
    // Lines arrive without their line ends, and the line that stops the reading has been handed
    // over too.
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "stop"}));
    EXPECT_EQ(ReadLinesWith(&seen, "missing.txt", handler), 0);

    // The last line keeps its last character when no line end follows.
    seen.clear();
    WriteTextFile("lines.txt", "var a,b,42");
    EXPECT_EQ(ReadLinesWith(&seen, "lines.txt", handler), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"var a,b,42"});
    TGlobalVars vars;
    vars.LoadGlobalFile("lines.txt");
    // Losing the last character would turn 42 into 4.
    EXPECT_EQ(ValueOf(vars, "b", "a"), 42);
}

namespace {

// Skill levels and property lists for the skill views.
std::map<std::string, int32_t> g_levels;
// Keys in both maps are lower case, because the finders convert a name before they look it up.
std::map<std::string, std::vector<int32_t>> g_lists;

// The cast to unsigned char is needed since tolower is undefined for negative values other than
// EOF.
std::string Lower(const char* text)
{
    std::string lower = text;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Returns a pointer into the map, so a write through it changes the level itself. Null means there
// is no such skill.
int32_t* FindLevel(const char* skill)
{
    auto found = g_levels.find(Lower(skill));
    return found == g_levels.end() ? nullptr : &found->second;
}

// Like FindLevel, but hands out the first element of a list; the caller must stay below the count,
// which may be passed as null. The pointer holds until the list is resized or replaced.
int32_t* FindList(const char* list, int32_t* count)
{
    auto found = g_lists.find(Lower(list));
    if (found == g_lists.end())
        return nullptr;
    if (count)
        *count = int32_t(found->second.size());
    return found->second.data();
}

class SkillViewTest : public GlobalVarsTest {
protected:
    void SetUp() override
    {
        // The base class creates the dat folders, and without them the data files would have no
        // place to go.
        GlobalVarsTest::SetUp();
        // Both maps are filled anew for each test because the tests write to them.
        g_levels = {{"sword", 60}, {"bow", 99}};
        g_lists = {{"swordrecuperationtime", {50, 40, 30, 20, 10}}, {"short", {1, 2}}};
        SetSkillLevelFinder(FindLevel);
        SetPropertyListFinder(FindList);
    }
    void TearDown() override
    {
        // The finders outlive the fixture. Left in place they would also serve tests that expect
        // no skill data.
        SetSkillLevelFinder(nullptr);
        SetPropertyListFinder(nullptr);
    }
};

} // namespace

TEST_F(SkillViewTest, SkillLevelIsLiveOnlyWhenDeclared)
{
    WriteTextFile("dat/global.dat", "var SkillLevel,Sword,0\nvar SkillLevel,Magic,7\n");
    TGlobalVars vars;
    vars.LoadAll();
    // The stored 0 is hidden by the live level: 60 / 20 = 3.
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 3);
    EXPECT_EQ(ValueOf(vars, "SWORD", "skilllevel"), 3);
    // Bow does have a level, but a live value shows up only for a variable that exists in the set.
    EXPECT_EQ(ValueOf(vars, "Bow", "SkillLevel"), -99) << "not declared";
    EXPECT_EQ(ValueOf(vars, "Magic", "SkillLevel"), 7) << "no such skill: the stored value";
    vars.SetValue("sword", "SKILLLEVEL", 2);
    // Writing goes the other way: 2 * 20 = 40.
    EXPECT_EQ(g_levels["sword"], 40);
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 2);
}

TEST_F(SkillViewTest, PropertyViewsReadWithUpperAndWriteWithLowerP)
{
    // One category: its name is compared without regard to case, but the
    // views look at the category as the caller writes it.
    WriteTextFile("dat/global.dat",
                  "var SP_Sword,SwordRecuperationTime,-1\n"
                  "var SP_Sword,Short,-3\n"
                  "var SP_Nothing,SwordRecuperationTime,-5\n");
    TGlobalVars vars;
    vars.LoadAll();
    // Read through "SP_": element 60 / 20 = 3; through "Sp_" or "sp_" the stored value.
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "SP_Sword"), 20);
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "Sp_Sword"), -1);
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "sp_Sword"), -1);
    // Set through "Sp_": the list and the stored value.
    vars.SetValue("SwordRecuperationTime", "Sp_Sword", 25);
    // Sword's level of 60 selects index 3, so the fourth element changes from 20 to 25.
    EXPECT_EQ(g_lists["swordrecuperationtime"], (std::vector<int32_t>{50, 40, 30, 25, 10}));
    // Read through "sp_" to bypass the list, which shows that the stored value was written as
    // well.
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "sp_sword"), 25);
    // Set through "SP_" or "sp_": the stored value only.
    vars.SetValue("SwordRecuperationTime", "SP_Sword", 99);
    vars.SetValue("SwordRecuperationTime", "sp_Sword", 98);
    EXPECT_EQ(g_lists["swordrecuperationtime"][3], 25);
    // The last write, through "sp_", left 98 as the stored value, while "SP_" below still reads 25
    // from the list.
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "Sp_Sword"), 98);
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "SP_Sword"), 25);
    // A list too short for the level index and a missing skill keep the stored value.
    EXPECT_EQ(ValueOf(vars, "Short", "SP_Sword"), -3);
    vars.SetValue("Short", "Sp_Sword", 5);
    // Index 3 lies outside this list of two, so the write must not touch it.
    EXPECT_EQ(g_lists["short"], (std::vector<int32_t>{1, 2}));
    // There is no level for "Nothing", hence no index into the list, although the list itself
    // exists.
    EXPECT_EQ(ValueOf(vars, "SwordRecuperationTime", "SP_Nothing"), -5);
}

TEST_F(SkillViewTest, StandAloneViews)
{
    int32_t value = -1;
    GetSkillLevel("Bow", &value);
    // The division drops the remainder: 99 / 20 = 4.
    EXPECT_EQ(value, 4);
    SetSkillLevel("Bow", 1);
    EXPECT_EQ(g_levels["bow"], 20);
    GetSkillProperty("Bow", "SwordRecuperationTime", &value);
    // Level 20 now gives index 20 / 20 = 1, the second element.
    EXPECT_EQ(value, 40);
    SetSkillProperty("Bow", "SwordRecuperationTime", 41);
    EXPECT_EQ(g_lists["swordrecuperationtime"][1], 41);
    // One preset serves three misses: an unknown skill, an unknown list, and an unknown skill with
    // a known list. None of them may write to it.
    value = -1;
    GetSkillLevel("None", &value);
    GetSkillProperty("Bow", "None", &value);
    GetSkillProperty("None", "Short", &value);
    EXPECT_EQ(value, -1);
    SetSkillLevel("None", 3);
    SetSkillProperty("None", "Short", 3);
    // Multiplying by 20 would overflow here; the level ends at the largest value instead of
    // wrapping round.
    SetSkillLevel("Bow", INT32_MAX);
    EXPECT_EQ(g_levels["bow"], INT32_MAX);
}

// Runs on the base fixture, which installs no finders, so SkillLevel acts like an ordinary
// category for reading and writing.
TEST_F(GlobalVarsTest, WithoutSkillDataTheViewsKeepTheStoredValues)
{
    WriteTextFile("dat/global.dat", "var SkillLevel,Sword,5\n");
    TGlobalVars vars;
    vars.LoadAll();
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 5);
    vars.SetValue("Sword", "SkillLevel", 6);
    EXPECT_EQ(ValueOf(vars, "Sword", "SkillLevel"), 6);
}

TEST_F(GlobalVarsTest, GlobalPackOpensAndCloses)
{
    OpenGlobalPack();
    ASSERT_NE(g_GlobalPack, nullptr) << "set even without a readable pack";
    // With no pack file on disk the object is there but holds no entries.
    EXPECT_EQ(g_GlobalPack->EntryCount(), 0);
    CloseGlobalPack();
    EXPECT_EQ(g_GlobalPack, nullptr);

    WriteTextFile("dat/items.txt", "item\n");
    TPackBuilder builder;
    ASSERT_EQ(builder.AddFile("dat\\items.txt"), 1);
    ASSERT_EQ(builder.Build("dat/global.cmp", 0, nullptr, 0), 1);
    OpenGlobalPack();
    ASSERT_NE(g_GlobalPack, nullptr);
    // Entries are found without regard to case: the file was added as dat\items.txt.
    TPackStream* stream = g_GlobalPack->OpenEntry("DAT\\ITEMS.TXT", "rt");
    ASSERT_NE(stream, nullptr);
    char line[16];
    // The line end stays in the buffer, as with fgets.
    EXPECT_STREQ(PackGets(line, sizeof line, stream), "item\n");
    CloseGlobalPack();
    EXPECT_EQ(g_GlobalPack, nullptr);
}
