// The object list window over a small world: the rows of doors and chests,
// keys and levers with their export files, Goto and Edit on the chosen row,
// and the callback when the window goes.
#include "PropertyDialogFixture.h"

#include "editor/EditorMapView.h"
#include "editor/ObjectLists.h"
#include "gui/BMSurface.h"
#include "plates/EditorListBox.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Copies the text of each row in list order, so one comparison checks the rows, their order and
// their count.
std::vector<std::string> Rows(const CEditorListBox& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.Count(); ++i)
        rows.push_back(list.Item(i).text);
    return rows;
}

// Fills the world once for both tests. An object takes its semantic from its type's defaults as it
// is added, so each pair of lines sets the defaults first and adds the object after.
class ObjectListsTest : public PropertyDialogFixture {
protected:
    void SetUp() override
    {
        PropertyDialogFixture::SetUp();
        // A door (7), a chest (3), a door numbered 0, two keys (4, 9) and a lever (2).
        m_door = AddObject(kDoor, 200, 200);
        SetObjectSemantic(Type(kBlock).defaults, kSemChest, 3);
        AddObject(kBlock, 900, 640);
        // Changing the defaults must not touch objects already placed: the first door is still
        // expected as 7 after this.
        SetObjectSemantic(Type(kDoor).defaults, kSemDoor, 0);
        AddObject(kDoor, 1400, 300);
        // Clears the chest semantic from the type only; the chest placed above is still expected
        // to be listed as 3.
        Type(kBlock).defaults = {};
        for (const int32_t key : {4, 9}) {
            SetObjectSemantic(Type(kStep).defaults, kSemKey, key);
            // The keys land at x 556 and 876, so the two do not share a spot.
            AddObject(kStep, 300 + key * 64, 2000);
        }
        SetObjectSemantic(Type(kLamp).defaults, kSemLever, 2);
        AddObject(kLamp, 3000, 3000);
    }
    // Returns a reference, so writing to defaults changes the type in the table itself.
    CParentObject& Type(int32_t n) { return m_objects->Parent(n); }

    int32_t m_door = -1;
};

TEST_F(ObjectListsTest, EachKindListsItsObjectsAndTheDoorsAndKeysAreExported)
{
    CObjLstWindow doors(kObjectListDoorsAndChests, nullptr, nullptr);
    ASSERT_NE(doors.InnerPlate(), nullptr) << "the layout is missing";
    // Rows follow the order in which the objects were added.
    EXPECT_EQ(Rows(*doors.List()), (std::vector<std::string>{"door [7]", "chest [3]"}))
        << "a door numbered 0 is not listed";
    EXPECT_EQ(doors.List()->Item(1).value, 1) << "the entry index";
    // No call asks for the export: building the window has already written it. The title is
    // underlined with as many dashes as it has letters, then comes an empty line and one line per
    // row.
    EXPECT_EQ(ReadWholeFile("editor/dc_export.txt"), "door/chest list\n---------------\n\ndoor [7]\nchest [3]\n");

    CObjLstWindow keys(kObjectListKeys, nullptr, nullptr);
    EXPECT_EQ(Rows(*keys.List()), (std::vector<std::string>{"key [4]", "key [9]"}));
    EXPECT_EQ(ReadWholeFile("editor/k_export.txt"), "key list\n--------\n\nkey [4]\nkey [9]\n");

    CObjLstWindow levers(kObjectListLevers, nullptr, nullptr);
    EXPECT_EQ(Rows(*levers.List()), std::vector<std::string>{"lever [2]"});
    CObjLstWindow children(kObjectListChildren, nullptr, nullptr);
    // A kind without objects still gets a list, an empty one.
    EXPECT_EQ(children.List()->Count(), 0);

    // An export file that cannot be made leaves the list filled.
    std::filesystem::remove_all("editor");
    CObjLstWindow unwritten(kObjectListKeys, nullptr, nullptr);
    EXPECT_EQ(unwritten.List()->Count(), 2);
    EXPECT_FALSE(std::filesystem::exists("editor"));
}

TEST_F(ObjectListsTest, GotoAndEditActOnTheChosenRowAndTheWindowTellsWhenItGoes)
{
    // Receives the window's last call. Take is static so that it fits a plain function pointer,
    // and finds its object through data. Both fields start at 0, which neither expected value can
    // be.
    struct Gone {
        int32_t value = 0;
        intptr_t window = 0;
        static void Take(void* data, int32_t value, intptr_t window)
        {
            static_cast<Gone*>(data)->value = value;
            static_cast<Gone*>(data)->window = window;
        }
    } gone;
    CEditorMapView view(nullptr);
    // The global points at a local object, so it has to be cleared before the test returns.
    g_EditorMapView = &view;
    auto* window = new CObjLstWindow(kObjectListDoorsAndChests, Gone::Take, &gone);
    OpenEditorWindow(window, 4);
    // Counted with the window already open, so a property dialog opened by mistake would raise it.
    const int plates = g_PlateManager->PlateCount(kEditorPlateLayer);
    window->GotoEntry();
    window->EditEntry();
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), plates) << "nothing chosen: nothing done";
    EXPECT_EQ(view.GetOriginX(), 0);

    // A click on the chest's row, hovered by the draw before.
    std::vector<uint16_t> pixels(size_t(400 * 300), 0);
    CBMSurface surface;
    surface.Init(pixels.data(), 0, 0, 400, 300, 800, 1);
    // The second row begins one pitch down; two pixels more is inside it.
    const int rowY = window->List()->RowPitch() + 2;
    window->List()->MouseMove(4, rowY);
    window->List()->DrawToSurface(&surface, 0, 0, 0);
    window->List()->MouseDown(0, 4, rowY);
    ASSERT_EQ(window->Selected(), 1);
    window->GotoEntry();
    // The chest stands at 900, 640, and Goto puts that point in the middle of the screen: a screen
    // 800 wide would give an origin of 500.
    EXPECT_EQ(view.GetOriginX(), 900 - g_ScreenWidth / 2);
    EXPECT_EQ(view.GetOriginY(), 640 - g_ScreenHeight / 2);
    window->EditEntry();
    // The cast gives null both when no such plate is open and when it is of another class.
    auto* dialog = dynamic_cast<CPropertyDialog*>(g_PlateManager->FindPlate(kPropertyDialogLayout, nullptr));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Mode(), EPropertyMode::kTemporaryInstance);
    // The index is the object's type, while the value 3 below is the semantic it was given in
    // SetUp.
    EXPECT_EQ(dialog->Index(), kBlock);
    EXPECT_EQ(dialog->GetNumber("sb_chest_value"), 3);

    // Removing the plate is what makes the window go. From here on its pointer serves only as a
    // number to compare.
    g_PlateManager->RemovePlate(kEditorPlateLayer, window);
    EXPECT_EQ(gone.value, -1);
    EXPECT_EQ(gone.window, reinterpret_cast<intptr_t>(window));
    g_EditorMapView = nullptr;
}

} // namespace
