// The editor's NPC list: the file cut into blocks and written back as it
// was, the NPC lines it understands, NPCs added, deleted and their names
// refused when the file could not take them back; the pick distance; the
// NPC editor's picking, moving, deleting and script checks.
#include "editor/NpcEditor.h"
#include "editor/NpcList.h"

#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "editor/EditorMapView.h"
#include "editor/LookupWindows.h"
#include "editor/UnsavedChanges.h"
#include "plates/EditorListBox.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/CharIndex.h"
#include "plates/EditorTextEdit.h"
#include "tools/datawriters/SampleAgents.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/LocationList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The path handed to Load and Save. The checks read the same file as "dat/npclist.dat", so the two
// spellings have to change together.
constexpr char kNpcTestFile[] = "dat\\npclist.dat";

// A story location list of the test's own in the loader's slot.
class NpcStoryLocations {
public:
    // Remembers the slot's pointer before anything replaces it, so that the destructor can put it
    // back.
    NpcStoryLocations() : m_saved(g_LocationLists[kLocationStory])
    {
        // The list's file lies in this directory; without it a test that saves locations would
        // have nowhere to write.
        std::filesystem::create_directories("dynamic");
        m_list = std::make_unique<CLocationList>(kLocationStory, "dynamic\\location.000");
        // Drops the boxes the construction may have shown, so that a test starts with none.
        Boxes().shown.clear();
        g_LocationLists[kLocationStory] = m_list.get();
    }
    // The body runs before m_list is destroyed, so the global slot does not point at a freed list
    // at any moment.
    ~NpcStoryLocations() { g_LocationLists[kLocationStory] = m_saved; }
    CLocationList& List() { return *m_list; }

private:
    // Not owned: the loader's own list, or null, as it was found.
    CLocationList* m_saved;
    std::unique_ptr<CLocationList> m_list;
};

// The tests of the list alone, without an editor. The members are built in their order: the
// temporary directory first, then the locations, whose constructor creates "dynamic"; the
// constructor's body adds "dat" last. Swapping the members would put "dynamic" down before m_dir
// exists.
class NpcListTest : public testing::Test {
protected:
    NpcListTest() { std::filesystem::create_directories("dat"); }
    // Copies a block line by line into a vector, so that one EXPECT_EQ compares the whole block,
    // its line count included, and prints both sides when they differ.
    std::vector<std::string> BlockLines(const CNpcList& list, int32_t block)
    {
        std::vector<std::string> lines;
        for (int32_t n = 0; n < list.GetBlock(block).GetLineCount(); ++n)
            lines.push_back(list.GetBlock(block).GetLine(n));
        return lines;
    }

    TempDir m_dir;
    NpcStoryLocations m_locations;
};

TEST(ApproxDistanceTest, LargerDifferenceAndAShareOfTheSmaller)
{
    // The result is an approximation in whole numbers: a straight 100 gives 103, and 100 by 100
    // gives 141. Cases with the ends swapped and with the longer axis swapped show that neither
    // direction nor axis counts: (10, 3) and (3, 10) both give 10.
    struct {
        int32_t x1, y1, x2, y2, expected;
    } const cases[] = {
        {0, 0, 100, 0, 103}, {0, 0, 100, 100, 141}, {100, 100, 0, 0, 141}, {0, 0, 0, -100, 103},
        {5, 5, 5, 5, 0},     {0, 0, 7, 0, 7},       {0, 0, 10, 3, 10},     {0, 0, 3, 10, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApproxDistance(c.x1, c.y1, c.x2, c.y2), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << ","
                                                                      << c.y2;
}

TEST_F(NpcListTest, TheSampleFileIsWrittenBackByteForByte)
{
    ASSERT_TRUE(WriteSampleAgents("."));
    const std::string before = ReadWholeFile("dat/npclist.dat");
    ASSERT_FALSE(before.empty());
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    // Shows that NPCs were really recognised: a list that kept the file as one block would also
    // write it back unchanged.
    EXPECT_GE(list.GetCount(), 4);
    // With the old file gone, the bytes compared below can only come from Save.
    std::filesystem::remove("dat/npclist.dat");
    ASSERT_TRUE(list.Save(kNpcTestFile));
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"), before);
}

// The game's NPC file is replaced whole: a second name of the old file
// keeps the old bytes, and no temporary file is left.
TEST_F(NpcListTest, SavingReplacesTheFileWhole)
{
    ASSERT_TRUE(WriteSampleAgents("."));
    const std::string before = ReadWholeFile("dat/npclist.dat");
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    // The list has to differ from the file on disk, otherwise old and new bytes could not be told
    // apart after the save.
    ASSERT_GE(list.AddNpc("Smith", "villager", "Well"), 0);
    // Both names now lead to the same file on disk. Writing into that file would change what the
    // second name shows; putting a new file in its place leaves the second name with the old
    // bytes.
    std::filesystem::create_hard_link("dat/npclist.dat", "dat/old_npclist.dat");
    ASSERT_TRUE(list.Save(kNpcTestFile));
    EXPECT_EQ(ReadWholeFile("dat/old_npclist.dat"), before);
    EXPECT_NE(ReadWholeFile("dat/npclist.dat").find("new npc \"Smith\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("dat/npclist.dat.tmp"));
}

TEST_F(NpcListTest, BlocksEntriesAndTheLinesThatOpenAndCloseAnNpc)
{
    // Far longer than an ordinary script line; it stands between two NPCs, so a reader that cut it
    // would also upset the blocks around it.
    const std::string longLine(5000, 'x');
    m_locations.List().Add(300, 400, "Market");
    // One file with the awkward cases together: text before the first NPC, a quoted location in
    // other case than the list's "Market", a blank line between NPCs, an NPC opened twice without
    // an end, a cloth NPC with a quoted name of two words, a location the list does not know, and
    // an opening line at the end of the file.
    WriteTextFile("dat/npclist.dat", "// people\n"
                                     "new class Villager\nend class\n"
                                     "new npc Bob from Villager\n"
                                     "set location \"market\"\n"
                                     "end npc\n"
                                     "\n"
                                     "new npc Lost from Villager\n"
                                     "new cloth npc \"Ann Lee\" from Villager using clothing red\n"
                                     "  // set location Market\n"
                                     "end npc\n" +
                                         longLine + "\n" +
                                         "new npc Cy from Villager\nset location Nowhere\nend npc\n"
                                         "new npc Open from Villager\n");
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    // Bob, Ann Lee and Cy. Lost and Open have no "end npc" of their own and make no entry, though
    // their lines are kept.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetNpc(0).name, "Bob");
    // The file says "market" and the list "Market": the name is matched without regard to case,
    // and the entry takes its point (300, 400) from that location.
    EXPECT_EQ(list.GetNpc(0).location, 0);
    EXPECT_EQ(list.GetNpc(0).x, 300);
    EXPECT_EQ(list.GetNpc(0).y, 400);
    // Only the second of two opened NPCs is closed; the cloth NPC's name is
    // token 3, and a commented location line places nothing.
    EXPECT_EQ(list.GetNpc(1).name, "Ann Lee");
    EXPECT_EQ(list.GetNpc(1).location, -1);
    EXPECT_EQ(list.GetNpc(1).x, 0);
    EXPECT_EQ(list.GetNpc(2).name, "Cy");
    // An unknown location does not cost the NPC its entry; it is listed with -1 as its location.
    EXPECT_EQ(list.GetNpc(2).location, -1);
    // What stands before the first NPC is a block of its own, so the first NPC is not in block 0
    // here.
    EXPECT_EQ(BlockLines(list, 0), (std::vector<std::string>{"// people", "new class Villager", "end class"}));
    // An NPC's block runs from its opening line to its "end npc", both included.
    EXPECT_EQ(BlockLines(list, list.GetNpc(0).block),
              (std::vector<std::string>{"new npc Bob from Villager", "set location \"market\"", "end npc"}));
    EXPECT_EQ(BlockLines(list, list.GetNpc(0).block + 1), (std::vector<std::string>{""}));
    // The unclosed NPC's lines stay in its own block, before Ann's.
    EXPECT_EQ(BlockLines(list, list.GetNpc(1).block - 1), (std::vector<std::string>{"new npc Lost from Villager"}));
    // A line longer than the reader's buffer is kept whole.
    EXPECT_EQ(BlockLines(list, list.GetNpc(1).block + 1), (std::vector<std::string>{longLine}));
    // The round trip again, now with the unclosed NPCs, the blank line and the long line in it:
    // what the list does not understand still has to come back unchanged.
    const std::string before = ReadWholeFile("dat/npclist.dat");
    ASSERT_TRUE(list.Save(kNpcTestFile));
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"), before);
}

TEST_F(NpcListTest, AFileWithoutNpcsIsOneBlockAndAMissingFileNone)
{
    WriteTextFile("dat/npclist.dat", "new class Villager\nend class\n");
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetBlockCount(), 1);
    // A failed load also empties the list: the block read before is gone, so a later save could
    // not write the old content under a new name.
    EXPECT_FALSE(list.Load("dat\\missing.dat"));
    EXPECT_EQ(list.GetBlockCount(), 0);
}

TEST_F(NpcListTest, DeletingTheFirstOfThreeKeepsTheOthersOnTheirBlocks)
{
    m_locations.List().Add(10, 20, "A");
    // Three NPCs and two stretches of plain text. Deleting A has to take its three lines and leave
    // both "head" and "// between", which are blocks of their own.
    WriteTextFile("dat/npclist.dat", "head\nnew npc A from V\nset location A\nend npc\n// between\n"
                                     "new npc B from V\nend npc\nnew npc C from V\nsay hi\nend npc\n");
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    ASSERT_EQ(list.GetCount(), 3);
    // B and C move from entries 1 and 2 to 0 and 1, while their blocks move up too. An entry that
    // kept its old block number would now show another NPC's lines.
    list.DeleteNpc(0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetNpcText(0).GetLine(0), "new npc B from V");
    EXPECT_EQ(list.GetNpcText(1).GetLine(1), "say hi");
    // The location's name is freed in memory.
    EXPECT_FALSE(m_locations.List().At(0).named);
    ASSERT_TRUE(list.Save(kNpcTestFile));
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"),
              "head\n// between\nnew npc B from V\nend npc\nnew npc C from V\nsay hi\nend npc\n");
    // An index outside the list is ignored; with two entries left, 5 deletes nothing.
    list.DeleteNpc(5);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(NpcListTest, AddedNpcsReadBackAsTheSameEntries)
{
    m_locations.List().Add(64, 96, "Gate");
    WriteTextFile("dat/npclist.dat", "new class V\nend class\n");
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    // The return value is the index of the new entry, counted from 0; the class block before it
    // does not count.
    EXPECT_EQ(list.AddNpc("Guard", "V", "Gate"), 0);
    // A bare NPC gets its opening and closing line and no location, where AddNpc also writes the
    // location and a waiting loop.
    EXPECT_EQ(list.AddBareNpc("Ghost", "V"), 1);
    EXPECT_EQ(list.GetNpc(0).x, 64);
    EXPECT_EQ(list.GetNpc(0).location, 0);
    ASSERT_TRUE(list.Save(kNpcTestFile));
    // The whole file is compared, so the names have to be in quotes and the new blocks have to
    // follow the existing text in the order they were added.
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"),
              "new class V\nend class\n"
              "new npc \"Guard\" from \"V\"\nset location \"Gate\"\nend preprocess\nset loop point\n"
              "jump to loop point\nend npc\n"
              "new npc \"Ghost\" from \"V\"\nend npc\n");
    // A second list reads what the first one wrote: the entries made in memory have to match those
    // the parser makes from the same lines, the point of the location included.
    CNpcList again;
    ASSERT_TRUE(again.Load(kNpcTestFile));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetNpc(0).name, "Guard");
    EXPECT_EQ(again.GetNpc(0).y, 96);
    EXPECT_EQ(again.GetNpc(1).name, "Ghost");
}

TEST_F(NpcListTest, TheGamesReaderTakesTheNpcsTheEditorAdded)
{
    m_locations.List().Add(64, 96, "Gate");
    // The class V below names the animation "man" and the action "still"; this index defines both
    // for the game's reader.
    WriteTextFile("animidx.dat", "character man\nanimation still 9 100\n");
    CCharIndex index;
    ASSERT_TRUE(index.Load("animidx.dat"));
    CCharIndex* savedIndex = g_CharIndex;
    // The slot holds the test's local index until the game's reader has run; the old pointer goes
    // back right after it.
    g_CharIndex = &index;
    // The file has CRLF line ends, so that the lines the editor adds can be checked for the same
    // ends.
    WriteTextFile("dat/npclist.dat", "new class V\r\nset animation name man\r\nhas action still\r\nend class\r\n");
    // Serves the editor's list alone: AddNpcAt takes its class by number, and class 0 has to carry
    // the name "V" that the file defines. The game's reading further down uses a manager of its
    // own.
    CAgentManager classes;
    classes.AddClass(std::make_unique<CAgentClass>());
    classes.GetClass(0)->name = "V";
    CAgentManager* saved = g_AgentManager;
    g_AgentManager = &classes;
    CNpcList list;
    ASSERT_TRUE(list.Load(kNpcTestFile));
    EXPECT_EQ(list.AddNpcAt("Old Tom", 0, 100, 200), 0);
    // A comma and spaces inside the quotes: the game's reader has to take the whole text as one
    // name.
    EXPECT_EQ(list.AddNpc("Guard, the tall", "V", "Gate"), 1);
    EXPECT_EQ(list.AddBareNpc("Ghost", "V"), 2);
    // Put back before the first ASSERT after the additions, so that leaving the test early does
    // not keep the local manager in the slot.
    g_AgentManager = saved;
    ASSERT_TRUE(list.Save(kNpcTestFile));
    EXPECT_NE(ReadWholeFile("dat/npclist.dat").find("end class\r\nnew npc \"Old Tom\" from \"V\"\r\n"),
              std::string::npos);

    CAgentManager game;
    // A fatal error of the reader is caught as a result, so the test can report its text instead
    // of ending the run.
    const FatalResult fatal = CatchFatal([&] { game.readnpclist(kNpcTestFile); });
    // Restored before the ASSERT below, which leaves the test at once on failure and would
    // otherwise keep the slot pointing at a local object.
    g_CharIndex = savedIndex;
    ASSERT_FALSE(fatal.raised) << fatal.text;
    EXPECT_GE(game.FindAgentByName("Old Tom"), 0);
    EXPECT_GE(game.FindAgentByName("Guard, the tall"), 0);
    EXPECT_GE(game.FindAgentByName("Ghost"), 0);
    // The exact number: the three added NPCs and nothing besides, so the class block makes no
    // agent.
    EXPECT_EQ(game.CountAgents(), 3);
}

TEST_F(NpcListTest, TheLookupListsTheNpcsSortedWithTheirIndexes)
{
    // Zed comes first in the file and Abe first in the alphabet, so the sorted position and the
    // NPC's index differ and cannot be mixed up.
    WriteTextFile("dat/npclist.dat", "new npc Zed from V\nend npc\nnew npc Abe from V\nend npc\n");
    // The shared list may still be there from elsewhere; freed, it is made anew from this test's
    // file when the lookup asks for it.
    FreeNpcList();
    CEditorListBox lookup;
    FillLookupList(lookup, kLookupNpcs);
    ASSERT_EQ(lookup.Count(), 2);
    EXPECT_EQ(lookup.Item(0).text, "Abe");
    // The row's value is the index in the NPC list, not the row: Abe is row 0 and entry 1.
    EXPECT_EQ(lookup.Item(0).value, 1);
    EXPECT_EQ(lookup.Item(1).text, "Zed");
    EXPECT_EQ(lookup.Item(1).value, 0);
    // The list stays as it was made: it is not read again.
    WriteTextFile("dat/npclist.dat", "");
    FillLookupList(lookup, kLookupNpcs);
    EXPECT_EQ(lookup.Count(), 2);
    // Leaves no list behind, since a later user of the shared list would see Zed and Abe instead
    // of its own file.
    FreeNpcList();
}

TEST_F(NpcListTest, NamesTheFileCannotTakeBackAreRefused)
{
    // Quotes, line breaks and tabs inside a name are refused, as are an empty name, null, and a
    // name that begins with a digit or a minus. A space is allowed because the name is written in
    // quotes.
    struct {
        const char* name;
        bool writable;
    } const cases[] = {
        {"Guard", true},   {"Old Tom", true},    {"", false},      {"say \"hi\"", false}, {"two\nlines", false},
        {"tab\there", false}, {"7th", false},    {"-x", false},    {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNpcNameWritable(c.name), c.writable) << (c.name ? c.name : "null");
    // Length counts too: 300 harmless letters are refused.
    EXPECT_FALSE(IsNpcNameWritable(std::string(300, 'n').c_str()));
    CNpcList list;
    EXPECT_EQ(list.AddNpc("bad\"name", "V", "Gate"), -1);
    // The class name goes through a check as well. Written out, this one would put an "end npc"
    // line into the middle of the opening line.
    EXPECT_EQ(list.AddBareNpc("Fine", "V\nend npc"), -1);
    // The names are refused before anything is added: neither an entry nor a block is left over.
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetBlockCount(), 0);
}

TEST(NpcScriptCheckTest, AnEditedScriptMustStayOneNpc)
{
    using Lines = std::vector<std::string>;
    // A script is kept when it opens with one NPC line and has one matching end; text after the
    // end is allowed, text before the opening is not. Refused are a missing end, a second NPC, a
    // second end, a quote left open, a line of 2000 characters and an empty script.
    struct {
        Lines lines;
        bool kept;
    } const cases[] = {
        {{"new npc A from V", "say \"hi\"", "end npc"}, true},
        {{"new cloth npc A from V using clothing red", "end npc", "// after"}, true},
        {{"say hi", "new npc A from V", "end npc"}, false},
        {{"new npc A from V", "say hi"}, false},
        {{"new npc A from V", "end npc", "new npc B from V", "end npc"}, false},
        {{"new npc A from V", "end npc", "end npc"}, false},
        {{"new npc A from V", "say \"hi", "end npc"}, false},
        {{"new npc A from V", std::string(2000, 'x'), "end npc"}, false},
        {{}, false},
    };
    for (const auto& c : cases) {
        std::string why;
        // The message shows the script's second line, where most of the cases differ. 1 % size
        // gives 1 for two lines or more and 0 for a single line, so the index stays inside the
        // script; the empty script is handled before it.
        EXPECT_EQ(CheckNpcScript(c.lines, &why), c.kept) << (c.lines.empty() ? "" : c.lines[1 % c.lines.size()]);
        // The reason is filled exactly when the script is refused, so a caller can show it without
        // a further test.
        EXPECT_EQ(why.empty(), c.kept);
    }
}

// The NPC editor on the editor's bars, with a view and one agent class.
class NpcEditorTest : public EditorBarsFixture {
protected:
    // The order counts: files and locations first, then the shared list is freed so that it is
    // made from them, then the agent class goes into its slot, and the editor comes last, when the
    // view it is given exists.
    NpcEditorTest()
    {
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        // Near is entry 0 and Nearer entry 1. Their locations are added in the same order below,
        // so NPC index and location index agree in these tests.
        WriteTextFile("dat/npclist.dat", "new class V\nend class\n"
                                         "new npc Near from V\nset location Near\nend npc\n"
                                         "new npc Nearer from V\nset location Nearer\nend npc\n");
        m_locations.List().Add(107, 100, "Near");
        m_locations.List().Add(104, 100, "Nearer");
        FreeNpcList();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_agents.AddClass(std::make_unique<CAgentClass>());
        m_agents.GetClass(0)->name = "V";
        m_savedAgents = g_AgentManager;
        g_AgentManager = &m_agents;
        m_editor = std::make_unique<CNpcEditor>(m_view.get());
    }
    // The editor goes first because it was given a bare pointer to the view. The agent slot is
    // restored while m_agents still exists, as the members are destroyed after this body.
    ~NpcEditorTest() override
    {
        m_editor.reset();
        FreeNpcList();
        g_AgentManager = m_savedAgents;
        DeleteEditorMessages();
    }
    // Sends one mouse record. The point is passed without the view's origin, so here a screen
    // point and a world point have the same numbers: a press at (104, 100) hits the NPC standing
    // there.
    void Mouse(int32_t x, int32_t y, bool pressed, bool released = false)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = pressed;
        mouse.leftReleased = released;
        m_editor->OnMouse(mouse);
    }

    NpcStoryLocations m_locations;
    CAgentManager m_agents;
    CAgentManager* m_savedAgents = nullptr;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CNpcEditor> m_editor;
};

TEST_F(NpcEditorTest, TheNearerNpcWithinTenUnitsIsPicked)
{
    EXPECT_EQ(m_view->ModeText(), "npc editing mode");
    m_editor->OnCommand(kNpcCommandModify);
    EXPECT_EQ(m_view->ModeText(), "npc editing mode / modify npc script");
    // Near at 107 is 7 units away and Nearer at 104 is 4. Both are in reach, and the later entry
    // wins because it is closer, not because of its place in the list.
    m_editor->PickNpcAt(100, 100);
    EXPECT_EQ(m_editor->Selected(), 1);
    // From 93 to 104 are 11 units, one too many. A miss also clears the earlier selection. From 94
    // it is exactly 10, which still counts.
    m_editor->PickNpcAt(93, 100);
    EXPECT_EQ(m_editor->Selected(), -1);
    m_editor->PickNpcAt(94, 100);
    EXPECT_EQ(m_editor->Selected(), 1);
}

TEST_F(NpcEditorTest, MovingAnNpcMovesAndSavesItsLocation)
{
    m_editor->OnCommand(kNpcCommandMove);
    Mouse(104, 100, true);
    ASSERT_TRUE(m_editor->Moving());
    // A movement without the button's release already changes the point in memory, so the NPC
    // follows the pointer; the release below sets the final point and saves.
    Mouse(200, 250, false);
    EXPECT_EQ(GetNpcList()->GetNpc(1).x, 200);
    Mouse(210, 260, false, true);
    EXPECT_FALSE(m_editor->Moving());
    EXPECT_EQ(m_locations.List().At(1).x, 210);
    EXPECT_EQ(m_locations.List().At(1).y, 260);
    // A second list reads the file from disk, which tells a saved location from one changed in
    // memory alone.
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    EXPECT_EQ(saved.At(1).x, 210);
    // The NPC file names the location, not the point: it is not rewritten.
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat").find("210"), std::string::npos);
}

TEST_F(NpcEditorTest, ALocationSaveSaysWhenItFailsAndTheLocationsStayUnsaved)
{
    g_UnsavedChanges.Start();
    DeleteEditorMessages();
    m_editor->OnCommand(kNpcCommandMove);
    // A directory under the temporary file's name: the save cannot open that file for writing, so
    // it fails without touching the old location file.
    std::filesystem::create_directories("dynamic/location.000.tmp");
    Mouse(104, 100, true);
    Mouse(210, 260, false, true);
    ASSERT_EQ(EditorMessageTexts().size(), 1u);
    // find giving 0 means the message begins with this text; what follows it is left open.
    EXPECT_EQ(EditorMessageTexts()[0].find("Can't write dynamic\\location.000: the locations are NOT saved"), 0u)
        << EditorMessageTexts()[0];
    // After the failed save the file is still on the list of unsaved parts, so the change is not
    // forgotten.
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"dynamic\\location.000"});

    std::filesystem::remove("dynamic/location.000.tmp");
    DeleteEditorMessages();
    // The failed save did not take the move back: in memory the NPC already stands at (210, 260),
    // and it has to be picked up there.
    Mouse(210, 260, true);
    Mouse(220, 270, false, true);
    EXPECT_TRUE(EditorMessageTexts().empty());
    EXPECT_EQ(m_view->MessageText(), "Nearer: location saved to dynamic\\location.000");
    // A successful save takes the location file off the list again.
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    EXPECT_EQ(saved.At(1).x, 220);

    // Deleting the NPC frees its location: a failed save is said too.
    std::filesystem::create_directories("dynamic/location.000.tmp");
    DeleteEditorMessages();
    m_editor->OnCommand(kNpcCommandDelete);
    // The press goes to the point of the second move. One message is expected: the blocked
    // temporary file belongs to the locations, not to the NPC file.
    Mouse(220, 270, true);
    ASSERT_EQ(EditorMessageTexts().size(), 1u);
    EXPECT_EQ(EditorMessageTexts()[0].find("Can't write dynamic\\location.000"), 0u);
    std::filesystem::remove("dynamic/location.000.tmp");
}

TEST_F(NpcEditorTest, DeletingAnNpcSavesTheListAndItsFreedLocation)
{
    m_editor->OnCommand(kNpcCommandDelete);
    // In the delete mode the press alone is enough; the NPC file is written at once, without a
    // separate save.
    Mouse(104, 100, true);
    EXPECT_EQ(GetNpcList()->GetCount(), 1);
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat"), "new class V\nend class\nnew npc Near from V\nset location Near\nend npc\n");
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    // The deleted NPC's location keeps its record and loses its name. The count stays 2, so the
    // indexes of other locations do not shift.
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_FALSE(saved.At(1).named);
}

TEST_F(NpcEditorTest, AnAddedNpcGetsItsLocationAndItsScriptIsCheckedBeforeSaving)
{
    const int32_t n = GetNpcList()->AddNpcAt("Smith", 0, 300, 310);
    ASSERT_EQ(n, 2);
    // There is one agent class, number 0, so class 5 is refused and nothing is added.
    EXPECT_EQ(GetNpcList()->AddNpcAt("Smith", 5, 1, 1), -1);
    const int32_t location = GetNpcList()->GetNpc(n).location;
    ASSERT_GE(location, 0);
    // AddNpcAt makes the location itself, named after the NPC with "stps_" in front, and writes
    // the location file at once. The NPC file is not written yet: "Smith" is still missing from it
    // further down.
    EXPECT_EQ(m_locations.List().At(location).name, "stps_Smith");
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    EXPECT_EQ(saved.Find("stps_Smith"), location);

    m_editor->OpenScriptEditor(n);
    ASSERT_NE(m_editor->ScriptPanel(), nullptr);
    CTextEditPanel* panel = m_editor->ScriptPanel();
    // The opening line, the location, "end preprocess", a blank line, the two loop lines, another
    // blank line and "end npc".
    ASSERT_EQ(panel->GetLineCount(), 8);
    EXPECT_STREQ(panel->GetLine(0), "new npc \"Smith\" from \"V\"");
    // A second opening line is refused with a message; the panel stays.
    panel->AppendLine("new npc Other from V");
    // The panel's callback is called directly, with the editor as its context and 1 for a
    // confirmed script.
    CNpcEditor::OnScript(m_editor.get(), 1, 0);
    EXPECT_EQ(m_editor->ScriptPanel(), panel);
    EXPECT_FALSE(panel->IsClosing());
    ASSERT_FALSE(EditorMessageTexts().empty());
    EXPECT_NE(EditorMessageTexts().back().find("opens a second npc"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("dat/npclist.dat").find("Smith"), std::string::npos);

    // A fresh panel with the script as it was is confirmed and saved.
    panel->Close();
    // Close only marks the panel; the plate manager's update takes it away, and after that the
    // editor no longer reports it.
    g_PlateManager->Update(0);
    EXPECT_EQ(m_editor->ScriptPanel(), nullptr);
    // The panel is filled from the list, which the refused text did not reach, so the added
    // "Other" line is gone.
    m_editor->OpenScriptEditor(n);
    ASSERT_NE(m_editor->ScriptPanel(), nullptr);
    CNpcEditor::OnScript(m_editor.get(), 1, 0);
    const std::string written = ReadWholeFile("dat/npclist.dat");
    EXPECT_NE(written.find("new npc \"Smith\" from \"V\"\nset location \"stps_Smith\"\nend preprocess\n\n"
                           "set loop point\njump to loop point\n\nend npc\n"),
              std::string::npos)
        << written;
    g_PlateManager->Update(0);
    EXPECT_EQ(m_editor->ScriptPanel(), nullptr);
}

} // namespace
