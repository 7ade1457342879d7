// The bird editor: the kind chosen with Page Up and Page Down, flocks added
// at the pointer and removed with Ctrl within 10 units, and the bird file
// written after each change and read back by the game's reader.
#include "editor/BirdEditor.h"

#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "editor/EditorMapView.h"
#include "editor/UnsavedChanges.h"
#include "effects/BirdManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

class BirdEditorTest : public EditorBarsFixture {
protected:
    BirdEditorTest()
    {
        std::filesystem::create_directories("dat");
        const int32_t walk[kBirdKindCount] = {1, 2, 3, 4};
        EXPECT_TRUE(WriteBirdConfiguration(kBirdConfigFile, walk));
        m_saved = g_BirdManager;
        m_birds = std::make_unique<CBirdManager>();
        m_birds->SetMap(0);
        g_BirdManager = m_birds.get();
        Boxes().shown.clear();
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<CBirdEditor>(m_view.get());
    }
    ~BirdEditorTest() override
    {
        m_editor.reset();
        g_BirdManager = m_saved;
    }
    void Key(uint8_t key) { m_editor->OnKey(EditorKeyRecord{key, 0, 0, 1}); }
    void Click(int32_t x, int32_t y, bool ctrl)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = true;
        mouse.ctrl = ctrl;
        m_editor->OnMouse(mouse);
    }
    static TBirdMapTable SavedBirds()
    {
        std::ifstream file("dat/birds.000", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        TBirdMapTable maps;
        EXPECT_TRUE(ParseBirdFile(bytes, maps));
        return maps;
    }

    CBirdManager* m_saved = nullptr;
    std::unique_ptr<CBirdManager> m_birds;
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CBirdEditor> m_editor;
};

TEST_F(BirdEditorTest, PageKeysChooseTheKindAndWrapAround)
{
    EXPECT_EQ(m_view->ModeText(), "bird editing mode");
    Key('A');
    EXPECT_EQ(m_editor->Kind(), -1);
    EXPECT_EQ(m_view->MessageText().rfind("unknown bird - please add in birdedit:", 0), 0u) << m_view->MessageText();
    Key(0x22);
    EXPECT_EQ(m_editor->Kind(), 0);
    EXPECT_EQ(m_view->MessageText(), "eagle selected");
    Key(0x21);
    EXPECT_EQ(m_editor->Kind(), 3);
    EXPECT_EQ(m_view->MessageText(), "regular bird selected");
    Key(0x22);
    EXPECT_EQ(m_editor->Kind(), 0);
    Key(0x22);
    EXPECT_EQ(m_view->MessageText(), "butterfly 1 selected");
}

TEST_F(BirdEditorTest, FlocksAreAddedRemovedAndTheFileReadsBack)
{
    // Without a kind nothing is added, and the file is left as it is.
    WriteTextFile("dat/birds.000", "as it was");
    Click(200, 300, false);
    EXPECT_EQ(m_birds->GetCount(), 0);
    EXPECT_EQ(ReadWholeFile("dat/birds.000"), "as it was");

    Key(0x22);
    Key(0x22);
    Click(200, 300, false);
    Key(0x21);
    Click(400, 100, false);
    ASSERT_EQ(m_birds->GetCount(), 2);
    TBirdMapTable maps = SavedBirds();
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_EQ(maps[0].size(), 2u);
    EXPECT_EQ(maps[0][0].x, 200);
    EXPECT_EQ(maps[0][0].y, 300);
    EXPECT_EQ(maps[0][0].kind, 1);
    EXPECT_EQ(maps[0][1].kind, 0);

    // The game's reader takes the file as the editor left it.
    CBirdManager reread;
    ASSERT_TRUE(reread.Load(kBirdFile));
    reread.SetMap(0);
    EXPECT_EQ(reread.GetCount(), 2);

    // Ctrl-click 10 units away removes nothing; 9 units away the flock goes.
    EXPECT_EQ(FindBirdNear(210, 300, kBirdPickRadius), -1);
    Click(210, 300, true);
    EXPECT_EQ(m_birds->GetCount(), 2);
    Click(209, 300, true);
    ASSERT_EQ(m_birds->GetCount(), 1);
    maps = SavedBirds();
    ASSERT_EQ(maps[0].size(), 1u);
    EXPECT_EQ(maps[0][0].x, 400);
}

TEST_F(BirdEditorTest, TheFlockUnderThePointerIsMarkedOnlyOnTheScreen)
{
    Key(0x22);
    Click(200, 300, false);
    EditorMouseRecord mouse;
    mouse.x = 209;
    mouse.y = 300;
    m_editor->OnMouse(mouse);
    m_editor->OnFrame();
    EXPECT_EQ(m_editor->Hovered(), 0);
    mouse.x = 210;
    m_editor->OnMouse(mouse);
    m_editor->OnFrame();
    EXPECT_EQ(m_editor->Hovered(), -1);
    // Off the screen it is neither marked, though Ctrl-click still finds it.
    m_view->SetOrigin(1000, 1000);
    mouse.x = 200 - 1000;
    mouse.y = 300 - 1000;
    m_editor->OnMouse(mouse);
    m_editor->OnFrame();
    EXPECT_EQ(m_editor->Hovered(), -1);
    EXPECT_EQ(FindBirdNear(200, 300, kBirdPickRadius), 0);
}

} // namespace

namespace {

// A bird file that cannot be written is said; the flocks stay in the
// editor as unsaved work, and leaving saves them once the way is free.
TEST_F(BirdEditorTest, ABirdFileThatCannotBeWrittenIsSaidAndKeptUnsaved)
{
    g_UnsavedChanges.Start();
    std::filesystem::create_directory("dat/birds.000.tmp");
    Key(0x22);
    const std::vector<std::string> before = EditorMessageTexts();
    DeleteEditorMessages();
    Click(200, 300, false);
    EXPECT_EQ(m_birds->GetCount(), 1);
    ASSERT_EQ(EditorMessageTexts().size(), 1u) << (before.empty() ? "" : before[0]);
    EXPECT_NE(EditorMessageTexts()[0].find("Can't write dat\\birds.000"), std::string::npos);
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"dat\\birds.000"});
    std::filesystem::remove("dat/birds.000.tmp");
    std::string failed;
    EXPECT_TRUE(g_UnsavedChanges.SaveAll(&failed)) << failed;
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());
    ASSERT_EQ(SavedBirds().size(), 1u);
    EXPECT_EQ(SavedBirds()[0].size(), 1u);
    DeleteEditorMessages();
}

} // namespace
