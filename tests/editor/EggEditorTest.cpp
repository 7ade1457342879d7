// The egg editor: its colours, the egg pick's radius, manual eggs placed,
// deleted one by one and by rectangle and marked as boss monsters, boss
// points, the monster region window's checks and group moves, and the files
// "Save Eggs" writes, read back by the game's readers.
#include "EditorBarsFixture.h"
#include "EditorMessages.h"

#include "agents/EggManager.h"
#include "agents/MonsterGenerator.h"
#include "core/Config.h"
#include "editor/EditorMapView.h"
#include "editor/EditorServices.h"
#include "editor/EggEditor.h"
#include "editor/RegionEditor.h"
#include "editor/UnsavedChanges.h"
#include "gui/BMEditControl.h"
#include "support/TestSupport.h"
#include "plates/EditorListBox.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/LocationList.h"
#include "world/MapManager.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace {

// The same channel values run through both layouts. With rgb565 set, green has six bits, so white
// gives 0xFFFF; without it each channel has five bits, so white gives 0x7FFF and full green lands
// at 0x03E0.
TEST(MakeColour16Test, ChannelsAreMaskedToTheirFields)
{
    CConfig config;
    // MakeColour16 takes its layout from g_Config, so a config on the stack stands in for the
    // global one while the table runs. The checks in the loop are EXPECTs, so a failed row still
    // reaches the line that puts the old pointer back.
    CConfig* const old = std::exchange(g_Config, &config);
    struct Case {
        int32_t rgb565, red, green, blue, colour;
    } cases[] = {
        {1, 255, 0, 0, 0xF800},   {1, 255, 0, 255, 0xF81F}, {1, 255, 255, 255, 0xFFFF},
        {1, 0, 0, 0, 0},          {0, 255, 255, 255, 0x7FFF}, {0, 0, 255, 0, 0x03E0},
    };
    for (const Case& c : cases) {
        config.rgb565 = c.rgb565;
        EXPECT_EQ(MakeColour16(c.red, c.green, c.blue), c.colour) << c.rgb565 << " " << c.red << "," << c.green
                                                                 << "," << c.blue;
    }
    // The local config dies with this test, so the global must stop pointing at it here.
    g_Config = old;
}

// Puts an egg manager and a boss point list of its own behind the globals, then builds an editor
// over a view without a parent. Tests drive m_editor and read the outcome from m_eggs, m_points
// and the view's texts, so what the editor does through the globals shows up in the members.
class EggEditorTest : public EditorBarsFixture {
protected:
    EggEditorTest()
    {
        std::filesystem::create_directories("editor");
        std::filesystem::create_directories("dat");
        std::filesystem::create_directories("bmg");
        // This is an EXPECT because the fatal ASSERT form returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        std::ofstream("editor/view_prop.dat") << "";
        // The stream is a temporary, so the empty file is closed by the end of the statement. It
        // has to be there before the location list below is built, because that list reads its
        // file on construction.
        std::ofstream("dat/location.002") << "";
        // Region sets and the monster generator are shared by the whole process. They are emptied
        // here and again in the destructor, so that region 0 and group 0 mean the ones a test
        // adds.
        FreeRegionSets();
        g_MonsterGenerator.Clear();
        m_oldEggs = std::exchange(g_EggManager, &m_eggs);
        m_points = std::make_unique<CLocationList>(kLocationGeneration, "dat\\location.002");
        m_oldPoints = std::exchange(g_LocationLists[kLocationGeneration], m_points.get());
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<CEggEditor>(m_view.get());
    }
    // The editor goes first because it was given a raw pointer to the view. The globals are put
    // back in the body, while m_eggs and m_points still live, since members are destroyed after
    // it.
    ~EggEditorTest() override
    {
        m_editor.reset();
        if (g_PlateManager)
            g_PlateManager->Update(0);
        m_view.reset();
        g_LocationLists[kLocationGeneration] = m_oldPoints;
        g_EggManager = m_oldEggs;
        g_MonsterGenerator.Clear();
        FreeRegionSets();
    }
    // A press implies that the button is down, so pressed alone starts a drag and held alone
    // continues it. With neither set, the record is a plain move, which the tests use for
    // hovering.
    void Mouse(int32_t x, int32_t y, bool pressed, bool held = false, bool ctrl = false)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = pressed;
        mouse.leftDown = pressed || held;
        mouse.ctrl = ctrl;
        m_editor->OnMouse(mouse);
    }
    // Adds to the manager directly, so no submode or chosen class is needed. Tests rely on eggs
    // being numbered from 0 in the order they are added.
    int32_t Egg(int32_t x, int32_t y) { return m_eggs.AddEgg(x, y, 2, -1, -1, -1, -1, false); }

    CEggManager m_eggs;
    CEggManager* m_oldEggs = nullptr;
    std::unique_ptr<CLocationList> m_points;
    CLocationList* m_oldPoints = nullptr;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CEggEditor> m_editor;
};

TEST_F(EggEditorTest, TheNearestEggWithinFifteenIsPickedTheLastOfEquals)
{
    const int32_t map = g_MapManager.GetCurrentMap();
    // The egg is exactly 15 units from x = 100 and is picked, so the limit is inclusive. From x =
    // 99 the distance is 16 and the answer is -1.
    Egg(115, 100);
    EXPECT_EQ(FindNearestEgg(100, 100, map, kEggPickLimit), 0);
    EXPECT_EQ(FindNearestEgg(99, 100, map, kEggPickLimit), -1) << "16 away";
    // Now eggs 0 and 1 are both 15 units away, on opposite sides, and the tie goes to the later
    // index.
    Egg(85, 100);
    EXPECT_EQ(FindNearestEgg(100, 100, map, kEggPickLimit), 1);
    // At 5 units this egg beats both earlier ones by distance, not by the tie rule.
    Egg(105, 100);
    EXPECT_EQ(FindNearestEgg(100, 100, map, kEggPickLimit), 2);
}

TEST_F(EggEditorTest, ManualEggsArePlacedDeletedAndMarked)
{
    // Without a chosen class nothing is placed.
    m_editor->OnCommand(kEggCmdAddManual);
    // The submode is entered even though no class is chosen; it is the click that is refused.
    EXPECT_EQ(m_view->ModeText(), "monster editing / add manual eggs");
    Mouse(300, 200, true);
    EXPECT_EQ(m_eggs.Count(), 0);
    m_editor->SetChosenClass(4);
    Mouse(300, 200, true);
    Mouse(340, 200, true);
    ASSERT_EQ(m_eggs.Count(), 2);
    // Index 0 names this egg only until the deletion below. After that the egg at x = 340 has
    // moved down to 0, so the reference is not read again.
    const TEgg& egg = m_eggs.Egg(0);
    EXPECT_EQ(egg.x, 300);
    EXPECT_EQ(egg.classIndex, 4);
    EXPECT_EQ(egg.group, -1);
    EXPECT_EQ(egg.behaviourAlt, -1);
    EXPECT_EQ(egg.flags & kEggGenerated, 0u);

    m_editor->OnKey({'D', 0, 0, 1});
    EXPECT_EQ(m_editor->Submode(), kEggDeleteSingle);
    // A move without a press is enough to find the egg under the cursor, here 5 units from the one
    // at x = 300.
    Mouse(305, 200, false);
    EXPECT_EQ(m_editor->EggUnderCursor(), 0);
    Mouse(305, 200, true);
    ASSERT_EQ(m_eggs.Count(), 1);
    EXPECT_EQ(m_eggs.Egg(0).x, 340);
    // The hover index is reset by the deletion. Had it stayed 0, it would now name the remaining
    // egg, which the cursor is nowhere near.
    EXPECT_EQ(m_editor->EggUnderCursor(), -1);

    // Clicking in this submode toggles the flag: the first press sets kEggMarksAgent and the
    // second clears it. The move in between refreshes the hover text, so that the prefix can be
    // read.
    m_editor->OnCommand(kEggCmdMarkBoss);
    Mouse(340, 200, true);
    EXPECT_NE(m_eggs.Egg(0).flags & kEggMarksAgent, 0u);
    Mouse(340, 200, false);
    // rfind with start 0 matches at the front of the string alone, so this tests the prefix and
    // leaves the class name after it open.
    EXPECT_EQ(m_view->MessageText().rfind("(BOSSMONSTER)class name = ", 0), 0u) << m_view->MessageText();
    Mouse(340, 200, true);
    EXPECT_EQ(m_eggs.Egg(0).flags & kEggMarksAgent, 0u);
}

TEST_F(EggEditorTest, TheRectangleDeletesOnlyAsDragged)
{
    for (int32_t x : {100, 150, 200, 400})
        Egg(x, 100);
    m_editor->OnCommand(kEggCmdSelectMultiple);
    // From lower right to upper left: nothing.
    Mouse(250, 150, true);
    // Both corners enclose the eggs at 100, 150 and 200, yet the reversed direction selects none,
    // so Delete leaves all four.
    Mouse(90, 50, false, true);
    m_editor->OnKey({VK_DELETE, 0, 0, 1});
    EXPECT_EQ(m_eggs.Count(), 4);
    // The same rectangle, dragged from upper left to lower right, covers x 90 to 250 and so takes
    // three eggs. The one at 400 lies outside.
    Mouse(90, 50, true);
    Mouse(250, 150, false, true);
    m_editor->OnCommand(kEggCmdDeleteSelected);
    ASSERT_EQ(m_eggs.Count(), 1);
    EXPECT_EQ(m_eggs.Egg(0).x, 400);
    // The survivor was added fourth. Its position must follow its new index, or the field and its
    // place in the manager would disagree.
    EXPECT_EQ(m_eggs.Egg(0).position, 0);
}

TEST_F(EggEditorTest, BossPointsAreAddedAndFreedByCtrl)
{
    m_editor->OnKey({'B', 0, 0, 1});
    EXPECT_EQ(m_editor->Submode(), kEggBossPoints);
    Mouse(500, 500, true);
    ASSERT_EQ(m_points->Count(), 1);
    EXPECT_EQ(m_points->At(0).name, "BossPoint0");
    // Ctrl beside every point frees nothing and adds nothing.
    Mouse(600, 600, true, false, true);
    EXPECT_EQ(m_points->Count(), 1);
    EXPECT_TRUE(m_points->At(0).named);
    // Five units away is close enough to free the point. Freeing clears its named mark, and the
    // entry can still be read at index 0.
    Mouse(505, 500, true, false, true);
    EXPECT_FALSE(m_points->At(0).named);
}

TEST_F(EggEditorTest, RegionCommandsNeedAMonsterRegion)
{
    for (int32_t command : {kEggCmdGenerate, kEggCmdRegenerate, kEggCmdClearGenerated}) {
        m_editor->OnCommand(command);
        EXPECT_EQ(EditorMessageTexts().back(), "You want to select a region first!") << command;
    }
    m_editor->OnCommand(kEggCmdRegionProperties);
    EXPECT_EQ(EditorMessageTexts().back(), "Please select a monster region first");
    EXPECT_EQ(m_editor->RegionWindow(), nullptr);

    CRegionSet& monsters = EditorRegionSet(kRegionMonster);
    // The corners are flat x, y pairs, so the eight numbers make the four points passed as the
    // count below.
    const double square[] = {0, 0, 400, 0, 400, 400, 0, 400};
    monsters.AddRegion(square, 4, 0, 0, g_MapManager.GetCurrentMap());
    monsters.SetName(0, "Meadow");
    m_editor->OnKey({'S', 0, 0, 1});
    // The click lies inside the square, which selects region 0 and puts its name in the view's
    // message.
    Mouse(200, 200, true);
    EXPECT_EQ(m_editor->SelectedRegion(), 0);
    EXPECT_EQ(m_view->MessageText(), "region name = Meadow");
}

TEST_F(EggEditorTest, BalancingInfoNeedsASelectedRegionForOneAndNoneForAll)
{
    CRegionSet& monsters = EditorRegionSet(kRegionMonster);
    const double square[] = {0, 0, 400, 0, 400, 400, 0, 400};
    monsters.AddRegion(square, 4, 0, 0, g_MapManager.GetCurrentMap());
    monsters.SetName(0, "Meadow");
    m_editor->OnKey({'V', 0, 0, 1});
    // Without a selected region nothing is written, and not even the folder is made.
    EXPECT_FALSE(std::filesystem::exists("stats"));
    m_editor->SetSelectedRegion(0);
    m_editor->OnKey({'V', 0, 0, 1});
    EXPECT_TRUE(std::filesystem::exists("stats/Meadow.txt"));
    EXPECT_FALSE(std::filesystem::exists("stats/totals.txt"));
    m_editor->OnCommand(kEggCmdWorldStats);
    // The expected line is 28 characters long with its line break. The rest of the file is left
    // unchecked, and substr on a shorter file would simply fail the comparison.
    EXPECT_EQ(ReadWholeFile("stats/totals.txt").substr(0, 28), "Amount of generated eggs: 0\n");
}

TEST_F(EggEditorTest, RefusedValuesKeepTheWindowOpenAndStoreNothing)
{
    g_MonsterGenerator.groups.resize(3);
    g_MonsterGenerator.groups[0].name = "Wolves";
    g_MonsterGenerator.groups[1].name = "Bandits";
    g_MonsterGenerator.groups[2].name = "Bats";
    CMonsterRegion record;
    record.region = 0;
    record.monsterAmount = 10;
    record.clusterFactor = 3;
    record.minDistance = 20;
    record.powerBase = 2.0;
    record.groups.push_back(g_MonsterGenerator.groups[0]);
    // push_back copied the group, so the weight of 60 belongs to this region's copy and not to the
    // generator's own Wolves.
    record.groups.back().weight = 60;
    g_MonsterGenerator.regions.push_back(record);
    m_editor->SetSelectedRegion(0);
    m_editor->OnKey({'P', 0, 0, 1});
    CMRegionWindow* window = m_editor->RegionWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->Members()->Count(), 1);
    EXPECT_EQ(window->Members()->Item(0).text, "Wolves");
    // The three groups are split between the two lists: Wolves is a member, which leaves Bandits
    // and Bats on the other side.
    ASSERT_EQ(window->Others()->Count(), 2);
    EXPECT_EQ(window->Others()->Item(0).text, "Bandits");

    // Each row has a single bad value, so the refusal does not depend on the order of the checks.
    // A power base of 1 is refused just as 0 and -2 are, while 1.5 passes in the other rows.
    struct Case {
        const char* count;
        const char* size;
        const char* distance;
        const char* power;
        const char* refusal;
    } cases[] = {
        {"0", "2", "2", "1.5", "Amount of monsters has to be LARGER than 0"},
        {"5", "1", "2", "1.5", "Maximum cluster size has to be LARGER than 1"},
        {"5", "2", "1", "1.5", "Minimum cluster distance has to be LARGER than 1"},
        {"5", "2", "2", "1", "Power base has to be positive and not null"},
        {"5", "2", "2", "0", "Power base has to be positive and not null"},
        {"5", "2", "2", "-2", "Power base has to be positive and not null"},
    };
    for (const Case& c : cases) {
        window->SetField("monster_count", c.count);
        window->SetField("cluster_size", c.size);
        window->SetField("cluster_distance", c.distance);
        window->SetField("power_base", c.power);
        EXPECT_FALSE(window->Ok()) << c.refusal;
        EXPECT_EQ(EditorMessageTexts().back(), c.refusal);
        // In the later rows the count of 5 is valid in itself, yet 10 stays stored. The window
        // must therefore finish its checks before it writes any field.
        EXPECT_EQ(g_MonsterGenerator.regions[0].monsterAmount, 10) << c.refusal;
        EXPECT_EQ(g_MonsterGenerator.regions[0].powerBase, 2.0) << c.refusal;
        EXPECT_EQ(m_editor->RegionWindow(), window) << "still open";
    }

    // Bats join, Wolves stay with their probability.
    window->MoveToMembers(2);
    // The argument is the group's index in the generator, where Bats is 2, and not a list row,
    // since the other list had just two rows. Moving it back and forth must leave a single entry.
    window->MoveToOthers(2);
    window->MoveToMembers(2);
    window->SetField("monster_count", "12");
    window->SetField("cluster_size", "2");
    window->SetField("cluster_distance", "2");
    window->SetField("power_base", "1.5");
    EXPECT_TRUE(window->Ok());
    // A successful Ok closes the window, so the local pointer is not used after this.
    EXPECT_EQ(m_editor->RegionWindow(), nullptr);
    const CMonsterRegion& stored = g_MonsterGenerator.regions[0];
    EXPECT_EQ(stored.monsterAmount, 12);
    EXPECT_EQ(stored.clusterFactor, 2);
    EXPECT_EQ(stored.minDistance, 2);
    EXPECT_DOUBLE_EQ(stored.powerBase, 1.5);
    ASSERT_EQ(stored.groups.size(), 2u);
    // Bats comes first although it joined last and stands behind Wolves in the generator, so
    // neither of those orders decides how groups are stored.
    EXPECT_EQ(stored.groups[0].name, "Bats");
    EXPECT_EQ(stored.groups[1].name, "Wolves");
    EXPECT_EQ(stored.groups[1].weight, 60.0f);
    g_PlateManager->Update(0);
}

TEST_F(EggEditorTest, SaveEggsWritesTheFilesTheGameReads)
{
    Egg(100, 200);
    Egg(300, 400);
    m_eggs.Egg(1).flags |= kEggMarksAgent;
    m_points->Add(50, 60, "BossPoint0");
    m_editor->OnCommand(kEggCmdSave);

    // A second manager loads the file, so the checks see what reached the disk and not the eggs in
    // memory.
    CEggManager read;
    ASSERT_TRUE(read.Load(kEggsFile, false, false));
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.Egg(0).x, 100);
    EXPECT_EQ(read.Egg(1).y, 400);
    EXPECT_NE(read.Egg(1).flags & kEggMarksAgent, 0u);
    EXPECT_FALSE(std::filesystem::exists("dat/monstergen.dat")) << "an unchanged generator is not written";
    // No load call is needed: constructing the list with its file name reads the points.
    CLocationList points(kLocationGeneration, "dat\\location.002");
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(points.At(0).name, "BossPoint0");
}

} // namespace

namespace {

// "Save Eggs" says what it saved, leaves an unchanged generator file as it
// was, and names a file it could not write, which stays unsaved work that
// leaving the editor saves once the way is free.
TEST_F(EggEditorTest, SaveEggsSaysWhatItSavedAndWhatItCouldNot)
{
    // Changes are measured from this call, so it has to come before the eggs are added.
    g_UnsavedChanges.Start();
    WriteTextFile("dat/monstergen.dat", "as it was\r\n");
    Egg(100, 200);
    m_points->Add(50, 60, "BossPoint0");
    DeleteEditorMessages();
    m_editor->OnCommand(kEggCmdSave);
    EXPECT_EQ(EditorMessageTexts(),
              std::vector<std::string>{"Saved dat\\eggs.000 (1 eggs), dat\\location.002 (boss points).\n"
                                       "dat\\monstergen.dat unchanged: left as it was."});
    EXPECT_EQ(ReadWholeFile("dat/monstergen.dat"), "as it was\r\n");

    // A folder with the temporary file's name makes the egg file impossible to write, while the
    // other files stay writable.
    std::filesystem::create_directory("dat/eggs.000.tmp");
    Egg(300, 400);
    DeleteEditorMessages();
    m_editor->OnCommand(kEggCmdSave);
    ASSERT_EQ(EditorMessageTexts().size(), 1u);
    EXPECT_NE(EditorMessageTexts()[0].find("Can't write dat\\eggs.000: NOT saved"), std::string::npos)
        << EditorMessageTexts()[0];
    // After a failed save the part is listed under its file name, whereas eggs merely edited are
    // listed as "the eggs".
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"dat\\eggs.000"});
    CEggManager before;
    ASSERT_TRUE(before.Load(kEggsFile, false, false));
    EXPECT_EQ(before.Count(), 1) << "the old file stays whole";

    std::filesystem::remove("dat/eggs.000.tmp");
    std::string failed;
    // SaveAll retries the part that failed. Both eggs now reach the file, where the blocked
    // attempt had left the old single one.
    EXPECT_TRUE(g_UnsavedChanges.SaveAll(&failed)) << failed;
    CEggManager after;
    ASSERT_TRUE(after.Load(kEggsFile, false, false));
    EXPECT_EQ(after.Count(), 2);
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());
    DeleteEditorMessages();
}

} // namespace

namespace {

// Eggs changed in the editor and not saved are named when leaving, and
// leaving with saving writes them.
TEST_F(EggEditorTest, UnsavedEggsAreNamedAndSavedWhenLeaving)
{
    g_UnsavedChanges.Start();
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());
    Egg(100, 200);
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"the eggs"});
    std::string failed;
    EXPECT_TRUE(g_UnsavedChanges.SaveAll(&failed)) << failed;
    CEggManager written;
    ASSERT_TRUE(written.Load(kEggsFile, false, false));
    EXPECT_EQ(written.Count(), 1);
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());

    // The field is set directly, with no call that could report a change, and the egg count stays
    // 1. The tracker must notice the difference in the contents.
    m_eggs.Egg(0).group = 3;
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"the eggs"}) << "a changed egg";
    DeleteEditorMessages();
    m_editor->OnCommand(kEggCmdSave);
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty()) << "Save Eggs saved them";

    std::filesystem::create_directory("dat/eggs.000.tmp");
    m_eggs.DeleteEgg(0, true);
    // A blocked save returns false, names the part in the string and keeps it listed, so the work
    // can still be saved later.
    EXPECT_FALSE(g_UnsavedChanges.SaveAll(&failed));
    EXPECT_EQ(failed, "the eggs");
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"the eggs"});
    std::filesystem::remove("dat/eggs.000.tmp");
    DeleteEditorMessages();
}

// While a gather lives, the messages go into its text, not onto plates.
TEST_F(EggEditorTest, AGatherTakesTheMessagesInsteadOfPlates)
{
    DeleteEditorMessages();
    std::string text;
    {
        const TEditorMessageGather gather;
        ShowEditorMessage("first %d", 1);
        {
            // The inner gather takes over until its scope ends and then hands back to the outer
            // one. Its text is not passed on, which is why "inner" is absent from the outer
            // result.
            const TEditorMessageGather inner;
            ShowEditorMessage("inner");
            EXPECT_EQ(inner.Text(), "inner");
        }
        ShowEditorMessage("second");
        // The text is copied out here because the gather ends with the scope. Messages within it
        // are joined by a blank line.
        text = gather.Text();
    }
    EXPECT_EQ(text, "first 1\n\nsecond");
    EXPECT_TRUE(EditorMessageTexts().empty());
    ShowEditorMessage("after");
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"after"});
    DeleteEditorMessages();
}

} // namespace
