// The location editor: the cell-grid snap, picking and dropping a location
// with its save, the list switch closing the window, and the list window's
// new, name and delete on the sample layout.
#include "editor/LocationEditor.h"
#include "editor/UnsavedChanges.h"

#include "EditorBarsFixture.h"
#include "EditorMessages.h"
#include "editor/EditorMapView.h"
#include "gui/BMStringEditControl.h"
#include "plates/EditorListBox.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/LocationList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// The snapped x is the nearest multiple of 32, with the half going up: 40 gives 32 and 48 gives
// 64. The snapped y goes down to the next 16 + 32n: 47 gives 16 and 15 gives -16. The grid applies
// to the sum of the first two pairs: 100 + 40 = 140 snaps to 128, which comes back as 28.
TEST(LocationSnapTest, PointsGoToTheCellGrid)
{
    struct {
        int32_t ox, oy, x, y, snappedX, snappedY;
    } const cases[] = {
        {0, 0, 40, 40, 32, 16},    {0, 0, 48, 48, 64, 48},  {0, 0, 15, 15, 0, -16},
        {0, 0, 16, 47, 32, 16},    {100, 200, 40, 40, 28, 40}, {0, 0, 32, 16, 32, 16},
    };
    for (const auto& c : cases) {
        int32_t x = c.x, y = c.y;
        SnapLocationPoint(c.ox, c.oy, x, y);
        EXPECT_EQ(c.ox + x, c.ox + c.snappedX) << c.x << "," << c.y;
        EXPECT_EQ(c.oy + y, c.oy + c.snappedY) << c.x << "," << c.y;
    }
}

class LocationEditorTest : public EditorBarsFixture {
protected:
    LocationEditorTest()
    {
        std::filesystem::create_directories("dynamic");
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        // The global lists are replaced by the fixture's own, each bound to its own file, and the
        // old pointers are kept so that the destructor can put them back.
        for (int type = 0; type < 3; ++type) {
            m_saved[type] = g_LocationLists[type];
            const std::string path = "dynamic\\location.00" + std::to_string(type);
            m_lists[type] = std::make_unique<CLocationList>(type, path.c_str());
            g_LocationLists[type] = m_lists[type].get();
        }
        Boxes().shown.clear();
        // From (100, 100) Six is 6 units away and Three is 3. The nearest is added last, so a
        // search that stopped at the first location in reach would pick the wrong one.
        m_lists[0]->Add(300, 300, "Far");
        m_lists[0]->Add(106, 100, "Six");
        m_lists[0]->Add(103, 100, "Three");
        m_lists[1]->Add(50, 50, "Pit");
        m_view = std::make_unique<CEditorMapView>(nullptr);
        m_editor = std::make_unique<CLocationEditor>(m_view.get());
    }
    ~LocationEditorTest() override
    {
        // The editor goes first, while its view and lists still exist, and Update then clears away
        // plates that are closing. The globals are restored in the body because the fixture's
        // lists are destroyed right after it and the pointers would dangle.
        m_editor.reset();
        g_PlateManager->Update(0);
        DeleteEditorMessages();
        for (int type = 0; type < 3; ++type)
            g_LocationLists[type] = m_saved[type];
    }
    // Sends one record; in these tests a press alone picks a location up and a release alone drops
    // it at the given point.
    void Mouse(int32_t x, int32_t y, bool pressed, bool released)
    {
        EditorMouseRecord mouse;
        mouse.x = x;
        mouse.y = y;
        mouse.leftPressed = pressed;
        mouse.leftReleased = released;
        m_editor->OnMouse(mouse);
    }

    CLocationList* m_saved[3] = {};
    std::unique_ptr<CLocationList> m_lists[3];
    std::unique_ptr<CEditorMapView> m_view;
    std::unique_ptr<CLocationEditor> m_editor;
};

TEST_F(LocationEditorTest, TheNearestLocationIsDraggedSnappedAndSaved)
{
    EXPECT_EQ(m_view->ModeText(), "Location Editor");
    Mouse(100, 100, true, false);
    EXPECT_EQ(m_editor->Dragged(), 2);
    Mouse(40, 40, false, true);
    EXPECT_EQ(m_editor->Dragged(), -1);
    EXPECT_EQ(m_lists[0]->At(2).x, 32);
    EXPECT_EQ(m_lists[0]->At(2).y, 16);
    // A second list reads the file afresh, so the values below show that the drop itself saved it.
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.At(2).x, 32);
    EXPECT_EQ(saved.At(2).y, 16);

    // 'G' turns the snap off: the point is taken as it is.
    m_editor->OnKey(EditorKeyRecord{'G', 0, 0, 1});
    EXPECT_FALSE(m_editor->Snapping());
    EXPECT_EQ(m_view->MessageText(), "snap to cell grid deactivated");
    Mouse(106, 100, true, false);
    EXPECT_EQ(m_editor->Dragged(), 1);
    // With the snap on, this point would have gone to (32, 16).
    Mouse(41, 43, false, true);
    EXPECT_EQ(m_lists[0]->At(1).x, 41);
    EXPECT_EQ(m_lists[0]->At(1).y, 43);
    // Nothing within 10 units: nothing is dragged.
    Mouse(500, 500, true, false);
    // The closest is Far at (300, 300), 200 units off on both axes.
    EXPECT_EQ(m_editor->Dragged(), -1);
}

TEST_F(LocationEditorTest, TheListWindowCreatesNamesAndDeletes)
{
    m_editor->OnCommand(kLocationCommandList);
    CLocationDialog* window = m_editor->Window();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->InnerPlate(), nullptr) << "the sample layout has the window";
    ASSERT_EQ(window->List()->Count(), 3);
    EXPECT_EQ(window->List()->Item(0).text, "[  0](map " + std::to_string(m_lists[0]->At(0).map) + ") Far");

    // The name field is empty, so New adds the entry under a placeholder name and opens a naming
    // step. Naming holds the index being named, here 3, and returns to -1 when Rename ends the
    // step.
    window->New();
    ASSERT_EQ(m_lists[0]->Count(), 4);
    EXPECT_EQ(m_lists[0]->At(3).name, kNewLocationName);
    EXPECT_EQ(m_lists[0]->At(3).x, 320);
    EXPECT_EQ(window->Naming(), 3);
    EXPECT_TRUE(window->NameField()->IsEditing());
    window->NameField()->SetText("Well");
    window->Rename();
    EXPECT_EQ(m_lists[0]->At(3).name, "Well");
    EXPECT_EQ(window->Naming(), -1);
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    EXPECT_EQ(saved.Find("Well"), 3);

    // A name the NPC scripts could not quote is refused.
    const size_t messages = EditorMessageTexts().size();
    // Rows carry the location's index as their value. Name acts on the selected row, so the
    // selection must come first.
    window->List()->SelectValue(3);
    window->Name();
    window->NameField()->SetText("say \"x\"");
    window->Rename();
    EXPECT_EQ(m_lists[0]->At(3).name, "Well");
    EXPECT_EQ(EditorMessageTexts().size(), messages + 1);

    window->List()->SelectValue(0);
    // Delete clears the entry but keeps its slot, so the locations after it keep their indexes.
    window->Delete();
    EXPECT_FALSE(m_lists[0]->At(0).named);
    EXPECT_STREQ(window->List()->Item(0).text.c_str(), "[  0](no map) <unused location>");
    CLocationList afterDelete(kLocationStory, "dynamic\\location.000");
    EXPECT_FALSE(afterDelete.At(0).named);

    // Choosing the trap list closes the window; reopened it lists the traps.
    m_editor->OnCommand(kLocationCommandTraps);
    EXPECT_EQ(m_editor->Window(), nullptr);
    EXPECT_EQ(m_editor->List(), m_lists[1].get());
    m_editor->OnKey(EditorKeyRecord{' ', 0, 0, 1});
    ASSERT_NE(m_editor->Window(), nullptr);
    ASSERT_EQ(m_editor->Window()->List()->Count(), 1);
    EXPECT_EQ(m_editor->Window()->List()->Item(0).text, "[  0](map " + std::to_string(m_lists[1]->At(0).map) + ") Pit");
}

// A name typed into the field before "New" or "Set name" is the name
// those buttons give; with the field empty they start the naming, which
// Enter ends.
TEST_F(LocationEditorTest, TheButtonsTakeTheNameTypedIntoTheField)
{
    m_editor->OnCommand(kLocationCommandList);
    CLocationDialog* window = m_editor->Window();
    ASSERT_NE(window, nullptr);
    window->NameField()->SetText("Mill");
    // New takes the typed name at once, so no naming step stays open. The field is emptied
    // afterwards; left full, its text would become the name given by the next button press.
    window->New();
    ASSERT_EQ(m_lists[0]->Count(), 4);
    EXPECT_EQ(m_lists[0]->At(3).name, "Mill");
    EXPECT_EQ(window->Naming(), -1);
    EXPECT_STREQ(window->NameField()->GetText(), "");
    EXPECT_EQ(CLocationList(kLocationStory, "dynamic\\location.000").Find("Mill"), 3) << "saved";

    window->List()->SelectValue(0);
    window->NameField()->SetText("Far field");
    window->Name();
    EXPECT_EQ(m_lists[0]->At(0).name, "Far field");
    EXPECT_EQ(window->Naming(), -1);
    EXPECT_EQ(CLocationList(kLocationStory, "dynamic\\location.000").Find("Far field"), 0) << "saved";

    // An empty field: the button shows the name to edit, and Enter stores it.
    window->List()->SelectValue(0);
    window->Name();
    EXPECT_STREQ(window->NameField()->GetText(), "Far field");
    // Unlike the call with a typed name above, this one leaves the naming open, on index 0.
    EXPECT_EQ(window->Naming(), 0);
    EXPECT_FALSE(m_editor->View()->MessageText().empty()) << "the state bar says how the naming ends";
}

} // namespace

namespace {

// A location list whose file cannot be written loses nothing: the drop is
// said, the list stays unsaved work, and leaving saves it once the way is
// free.
TEST_F(LocationEditorTest, ADropThatCannotBeSavedIsSaidAndKeptUnsaved)
{
    g_UnsavedChanges.Start();
    // A directory that bears the temporary file's name keeps that file from being opened for
    // writing, so the save after the drop fails.
    std::filesystem::create_directory("dynamic/location.000.tmp");
    DeleteEditorMessages();
    Mouse(100, 100, true, false);
    Mouse(40, 40, false, true);
    // The drop holds in memory although the file was not written, and the list is then reported as
    // unsaved under its file name.
    EXPECT_EQ(m_lists[0]->At(2).x, 32);
    ASSERT_EQ(EditorMessageTexts().size(), 1u);
    EXPECT_NE(EditorMessageTexts()[0].find("Can't write dynamic\\location.000"), std::string::npos)
        << EditorMessageTexts()[0];
    EXPECT_EQ(g_UnsavedChanges.Parts(), std::vector<std::string>{"dynamic\\location.000"});

    // This call also deletes an empty directory, which frees the name; SaveAll then writes the
    // list without another drop.
    std::filesystem::remove("dynamic/location.000.tmp");
    std::string failed;
    EXPECT_TRUE(g_UnsavedChanges.SaveAll(&failed)) << failed;
    CLocationList saved(kLocationStory, "dynamic\\location.000");
    ASSERT_EQ(saved.Count(), 3);
    EXPECT_EQ(saved.At(2).x, 32);
    EXPECT_TRUE(g_UnsavedChanges.Parts().empty());
}

} // namespace
