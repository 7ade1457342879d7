/*
 * Checks the lists that a lookup offers and the windows in which a value is looked up, edited or
 * typed. The list tests fill a list box from fixed tables or from global stores and compare text
 * and value row by row. The window tests work on sample layouts, drive the controls much as a user
 * would and record what the callbacks receive. A window reports a choice or input through its
 * callback and sends -1 when it is destroyed, so the record must outlive it. The stores are
 * global, so tests empty or restore them.
 */
#include "editor/LookupWindows.h"

#include "editor/EdgeRules.h"
#include "editor/EditorBarsFixture.h"
#include "editor/TemplateStore.h"

#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMStaticControl.h"
#include "objects/BookContent.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleEditorLayouts.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using LookupItems = std::vector<std::pair<std::string, int32_t>>;

LookupItems LookupListItems(const CEditorListBox& list)
{
    LookupItems items;
    for (int n = 0; n < list.Count(); ++n)
        items.emplace_back(list.Item(n).text, list.Item(n).value);
    return items;
}

// The row put in beforehand must be gone after FillLookupList, so the tests that use this also
// check that old rows are cleared; an empty result means cleared, not untouched.
LookupItems LookupFilled(int32_t type)
{
    CEditorListBox list;
    list.AddItem("left over", 99);
    FillLookupList(list, type);
    return LookupListItems(list);
}

TEST(LookupListTest, FixedListsAndUnknownTypes)
{
    const LookupItems kinds = LookupFilled(kLookupObjectKinds);
    // Text and value are not unique: OBJECT_BOOK with value 10 stands in the first row and again
    // in the eighth. A row number therefore says nothing about the value.
    ASSERT_EQ(kinds.size(), 34u);
    EXPECT_EQ(kinds.front(), (std::pair<std::string, int32_t>{"OBJECT_BOOK", 10}));
    EXPECT_EQ(kinds[7], (std::pair<std::string, int32_t>{"OBJECT_BOOK", 10}));
    EXPECT_EQ(kinds[17], (std::pair<std::string, int32_t>{"OBJECT_NUTRITION", 6}));
    EXPECT_EQ(kinds.back(), (std::pair<std::string, int32_t>{"OBJECT_SHAPESHIFT_CAT", 36}));

    // The values are not in row order: treasure is 3 and comes after monster, 4. Code that stored
    // the row would store the wrong type.
    EXPECT_EQ(LookupFilled(kLookupRegionTypes), (LookupItems{{"normal", 0},
                                                 {"music", 1},
                                                 {"monster", 4},
                                                 {"treasure", 3},
                                                 {"reverb", 2},
                                                 {"dungeon", 6},
                                                 {"trap", 7}}));
    EXPECT_TRUE(LookupFilled(8).empty());
    EXPECT_TRUE(LookupFilled(0).empty());
    EXPECT_TRUE(LookupFilled(99).empty());
}

TEST(LookupListTest, WallTypesAreTheEdgeRulesNamesByIndex)
{
    // The wall types are global; the reset makes the indexes start at 0 whatever ran before.
    g_EdgeRules.Reset();
    ASSERT_EQ(g_EdgeRules.AppendWallType("stone"), 0);
    ASSERT_EQ(g_EdgeRules.AppendWallType("timber"), 1);
    EXPECT_EQ(LookupFilled(kLookupWallTypes), (LookupItems{{"stone", 0}, {"timber", 1}}));
    g_EdgeRules.Reset();
    EXPECT_TRUE(LookupFilled(kLookupWallTypes).empty());
}

TEST(LookupListTest, BooksAreCutAfterOneHundredCharacters)
{
    g_BookContent.Clear();
    const std::string hundred(100, 'a');
    // 101 characters, one past the limit: the text is cut to its first 96 and three dots are
    // added, 99 in all. The text of exactly 100 stays whole.
    const std::string longer = std::string(96, 'b') + "xyzzy";
    g_BookContent.AddEntry(hundred.c_str(), -1);
    g_BookContent.AddEntry(longer.c_str(), -1);
    g_BookContent.AddEntry("gone", -1);
    g_BookContent.ClearText(2);
    const LookupItems books = LookupFilled(kLookupBooks);
    g_BookContent.Clear();
    EXPECT_EQ(books, (LookupItems{{hundred, 0}, {std::string(96, 'b') + "...", 1}, {"(entry no used)", 2}}));
}

TEST(LookupListTest, RegionsAndLocationsNameEveryEntry)
{
    TempDir dir;
    CRegionSet music(kRegionMusic);
    const double square[] = {0, 0, 10, 0, 10, 10};
    music.AddRegion(square, 3, 0, 0, 0);
    music.AddRegion(square, 3, 0, 0, 0);
    music.AddRegion(square, 3, 0, 0, 0);
    // One region has a name, one has an empty name and one is deleted. Each gives its own text and
    // none is left out, so row and index agree.
    music.SetName(0, "Harbour");
    music.SetName(1, "");
    music.DeleteRegion(2);
    // The set lives on the stack, so the global pointer is put back before the checks and well
    // before the set is destroyed. The story list is filled during the exchange and again after
    // it, which shows that the music set does not reach it.
    CRegionSet* const oldMusic = std::exchange(g_RegionSets[kRegionMusic], &music);
    const LookupItems regions = LookupFilled(kLookupMusicRegions);
    const LookupItems story = LookupFilled(kLookupRegions);
    g_RegionSets[kRegionMusic] = oldMusic;
    EXPECT_EQ(regions, (LookupItems{{"Harbour  (0)", 0}, {"<unnamed region>  (1)", 1}, {"<unused region>  (2)", 2}}));
    EXPECT_EQ(story, LookupFilled(kLookupRegions)) << "another set is not listed";

    CLocationList traps(1, "location.001");
    traps.Add(100, 200, "Pit");
    traps.Add(300, 400, "Gate");
    traps.ClearName(0);
    CLocationList* const oldTraps = std::exchange(g_LocationLists[1], &traps);
    const LookupItems locations = LookupFilled(kLookupTrapLocations);
    g_LocationLists[1] = oldTraps;
    ASSERT_EQ(locations.size(), 2u);
    EXPECT_EQ(locations[0], (std::pair<std::string, int32_t>{"[  0](no map) <unused location>", 0}));
    EXPECT_EQ(locations[1].second, 1);
    // The map number comes from Add and is not fixed by the test, so only the ten characters
    // before it and the name after it are compared.
    EXPECT_EQ(locations[1].first.substr(0, 10), "[  1](map ");
    EXPECT_EQ(locations[1].first.substr(locations[1].first.size() - 5), " Gate");
}

// The windows on the sample layouts of "editpl.bmg".
class LookupWindowTest : public EditorBarsFixture {
protected:
    // The layouts must be on disk before a window is built, because the window takes its controls
    // from them. The store starts with trees at index 0 and rocks at index 1.
    LookupWindowTest()
    {
        std::filesystem::create_directories("bmg");
        EXPECT_TRUE(WriteSampleEditorLayouts("."));
        g_TemplateStore.Clear();
        g_TemplateStore.AddType("trees");
        g_TemplateStore.AddType("rocks");
    }
    ~LookupWindowTest() override { g_TemplateStore.Clear(); }

    // Both callbacks get a pointer to this as their data. The tests declare it before the window,
    // since destroying the window still calls back.
    struct Calls {
        std::vector<int32_t> values;
        std::vector<std::pair<int32_t, std::string>> inputs;
    };
    static void Looked(void* data, int32_t value, CLookupWindow*) { static_cast<Calls*>(data)->values.push_back(value); }
    static void Typed(void* data, int32_t result, const char* text)
    {
        // A null text is recorded as a visible word, because a std::string cannot be made from a
        // null pointer.
        static_cast<Calls*>(data)->inputs.emplace_back(result, text ? text : "(null)");
    }
    // Runs the button's callback directly if the button is enabled and has one, so a press on a
    // disabled button does nothing. The assertion leaves just this helper; the test goes on after
    // a missing button.
    static void Press(CEditorWindow* window, const char* name)
    {
        auto* button = window->Find<CBMAnimationControl>(name);
        ASSERT_NE(button, nullptr) << name;
        if (button->Enabled() && button->Callback())
            button->Callback()(button->CallbackData(), button->CallbackArgument(), button->CallbackValue());
    }
    static void Select(CLookupWindow* window, int row)
    {
        // A click selects the row under the pointer and calls the window.
        CEditorListBox* list = window->List();
        BarsSurface surface(480, 400);
        list->DrawToSurface(&surface.surface, 0, 0, 0);
        list->MouseMove(4, row * list->RowPitch() + 2);
        list->DrawToSurface(&surface.surface, 0, 0, 0);
        list->MouseDown(0, 4, row * list->RowPitch() + 2);
    }
    // Types into the field and ends with 13, the Enter key. Text already in the field is not
    // removed here, so a test that needs a clean start empties it first.
    static void Enter(CEditorWindow* window, const char* text)
    {
        auto* field = window->Find<CBMEditControl>("edit_field");
        ASSERT_NE(field, nullptr);
        field->SetFocus(1);
        for (const char* c = text; *c; ++c)
            field->KeyChar(*c, 0);
        field->KeyBindingInput(13, 0);
    }

    // The names of the store's types in order.
    static std::vector<std::string> TypeNames()
    {
        std::vector<std::string> names;
        for (int32_t n = 0; n < g_TemplateStore.GetTypeCount(); ++n)
            names.push_back(g_TemplateStore.GetType(n).name);
        return names;
    }
};

TEST_F(LookupWindowTest, ChooseNeedsASelectionThenCallsTwiceAndCloses)
{
    Calls calls;
    auto* window = new CLookupWindow(kLookupRegionTypes, Looked, &calls);
    ASSERT_NE(window->InnerPlate(), nullptr) << "the layout \"LookupWindow\"";
    ASSERT_EQ(window->List()->Count(), 7);
    Press(window, "choose_button");
    EXPECT_TRUE(calls.values.empty());
    EXPECT_FALSE(window->IsClosing());

    Select(window, 2);
    EXPECT_EQ(window->ChosenValue(), 4);
    Press(window, "choose_button");
    EXPECT_EQ(calls.values, (std::vector<int32_t>{4}));
    EXPECT_TRUE(window->IsClosing());
    // The test deletes the window itself because it was not given to the plate manager. The
    // callback then gets -1 after the 4, so a receiver must take -1 as the end and not as a
    // choice.
    delete window;
    EXPECT_EQ(calls.values, (std::vector<int32_t>{4, -1}));
}

TEST_F(LookupWindowTest, OnlyTemplateTypesCanBeEditedOrAdded)
{
    Calls calls;
    auto* window = new CLookupWindow(kLookupObjectKinds, Looked, &calls);
    ASSERT_NE(window->InnerPlate(), nullptr);
    for (const char* name : {"edit_button", "add_button"})
        EXPECT_EQ(window->Find<CBMAnimationControl>(name)->Enabled(), 0) << name;
    EXPECT_EQ(window->Find<CBMAnimationControl>("choose_button")->Enabled(), 1);
    Enter(window, "typed");
    EXPECT_STREQ(window->Find<CBMEditControl>("edit_field")->GetText(), "") << "read-only";
    // Called directly, past the disabled buttons: Add and Rename must refuse by themselves for a
    // list that cannot be edited.
    window->Add();
    Select(window, 0);
    window->Rename();
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"trees", "rocks"}));
    delete window;
    EXPECT_EQ(calls.values, (std::vector<int32_t>{-1}));
}

TEST_F(LookupWindowTest, TemplateTypesAreRenamedAndAdded)
{
    Calls calls;
    auto* window = new CLookupWindow(kLookupTemplateTypes, Looked, &calls);
    ASSERT_NE(window->InnerPlate(), nullptr);
    EXPECT_EQ(LookupListItems(*window->List()), (LookupItems{{"trees", 0}, {"rocks", 1}}));
    EXPECT_EQ(window->Find<CBMAnimationControl>("add_button")->Enabled(), 1);

    // Enter before any choice renames nothing.
    Enter(window, "bushes");
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"trees", "rocks"}));

    Select(window, 1);
    EXPECT_STREQ(window->Find<CBMEditControl>("edit_field")->GetText(), "") << "a selection empties the field";
    Press(window, "edit_button");
    EXPECT_STREQ(window->Find<CBMEditControl>("edit_field")->GetText(), "rocks");
    window->Find<CBMEditControl>("edit_field")->SetText("");
    Enter(window, "stones");
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"trees", "stones"}));
    // An empty name is taken as it is.
    window->Find<CBMEditControl>("edit_field")->SetText("");
    // The rename still aims at row 1 after the first one, so the edit button need not be pressed
    // again.
    window->Rename();
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"trees", ""}));

    Press(window, "add_button");
    // Two types existed, so the new one is named with 3, its place counted from 1, while its index
    // is 2.
    EXPECT_EQ(TypeNames(), (std::vector<std::string>{"trees", "", "new type 3"}));
    EXPECT_EQ(window->List()->Count(), 3);
    delete window;
    EXPECT_EQ(calls.values, (std::vector<int32_t>{-1}));
}

// The book texts' lookup edits the chosen entry in a text panel, which
// writes it back when it closes.
TEST_F(LookupWindowTest, TheBookLookupEditsTheChosenTextInATextPanel)
{
    g_BookContent.Clear();
    g_BookContent.AddEntry("The first book.", -1);
    g_BookContent.AddEntry("Second line one\nline two", -1);
    Calls calls;
    auto* window = new CLookupWindow(kLookupBooks, Looked, &calls);
    // The plate manager takes the window over here: there is no delete below, and Update destroys
    // it once it is closing.
    g_PlateManager->AddPlate(kEditorPlateLayer, window, 50, 50, 0);
    ASSERT_NE(window->InnerPlate(), nullptr);
    EXPECT_EQ(window->Find<CBMAnimationControl>("edit_button")->Enabled(), 1);
    EXPECT_EQ(window->Find<CBMAnimationControl>("add_button")->Enabled(), 0);
    Press(window, "edit_button");
    EXPECT_EQ(g_PlateManager->FindPlate("TextEditPanel", nullptr), nullptr) << "nothing chosen, no panel";

    Select(window, 1);
    Press(window, "edit_button");
    auto* panel = dynamic_cast<CTextEditPanel*>(g_PlateManager->FindPlate("TextEditPanel", nullptr));
    ASSERT_NE(panel, nullptr);
    int32_t x = -1, y = -1;
    EXPECT_TRUE(g_PlateManager->GetPlatePosition(panel, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(panel->GetLineCount(), 2);
    EXPECT_STREQ(panel->GetLine(1), "line two");
    EXPECT_EQ(panel->Find<CBMAnimationControl>("ok_button")->Enabled(), 1) << "OK closes the panel";
    CEditorTextEdit* edit = panel->TextEdit();
    edit->m_active = 1;
    edit->SetCursor(1, 8);
    for (const char c : std::string(" and three"))
        edit->KeyChar(c, 0);
    // A save while the panel is open (File, "Save") takes what is typed.
    EXPECT_STREQ(g_BookContent.GetText(1), "Second line one\nline two and three");
    // 0x0D is Enter and starts a new line, which the store sees at once as a trailing line break.
    // 0x08 is Backspace and joins the lines again, so the text kept at the end has no break after
    // it.
    edit->HotkeyTest(0x0D, 0);
    EXPECT_STREQ(g_BookContent.GetText(1), "Second line one\nline two and three\n");
    edit->HotkeyTest(0x08, 0);
    Press(panel, "ok_button");
    EXPECT_TRUE(panel->IsClosing()) << "OK closes the panel";
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->FindPlate("TextEditPanel", nullptr), nullptr);
    EXPECT_STREQ(g_BookContent.GetText(1), "Second line one\nline two and three");
    EXPECT_STREQ(g_BookContent.GetText(0), "The first book.");

    // Escape closes a panel too, and keeps its text.
    Press(window, "edit_button");
    panel = dynamic_cast<CTextEditPanel*>(g_PlateManager->FindPlate("TextEditPanel", nullptr));
    ASSERT_NE(panel, nullptr);
    panel->TextEdit()->m_active = 1;
    panel->TextEdit()->KeyChar('!', 0);
    // The key goes to the manager, not to a window: the panel takes it and the lookup stays open.
    // The second Escape then reaches the lookup.
    EXPECT_EQ(g_PlateManager->KeyDown(0x1B, 0), 1);
    EXPECT_TRUE(panel->IsClosing()) << "Escape closes the panel";
    g_PlateManager->Update(0);
    EXPECT_STREQ(g_BookContent.GetText(1), "!Second line one\nline two and three");
    EXPECT_FALSE(window->IsClosing()) << "the lookup stays for the next choice";
    EXPECT_TRUE(calls.values.empty());
    // Escape closes the lookup without a choice.
    EXPECT_EQ(g_PlateManager->KeyDown(0x1B, 0), 1);
    EXPECT_TRUE(window->IsClosing());
    g_PlateManager->Update(0);
    EXPECT_EQ(calls.values, (std::vector<int32_t>{-1}));
    g_BookContent.Clear();
}

TEST_F(LookupWindowTest, InputWindowConfirmsCancelsAndPromptsByDefault)
{
    Calls calls;
    auto* window = new CInputWindow(Typed, &calls, nullptr);
    ASSERT_NE(window->InnerPlate(), nullptr) << "the layout \"InputWindow\"";
    EXPECT_STREQ(window->Find<CBMStaticControl>("title_field_control")->Text(), kInputDefaultPrompt);
    Enter(window, "1000 2000");
    EXPECT_TRUE(window->IsClosing());
    delete window;

    window = new CInputWindow(Typed, &calls, "Teleport position");
    EXPECT_STREQ(window->Find<CBMStaticControl>("title_field_control")->Text(), "Teleport position");
    // Cancel sends 0 with a null text, so the text set here does not reach the callback.
    window->SetText("ignored");
    Press(window, "cancel_button");
    EXPECT_TRUE(window->IsClosing());
    delete window;

    window = new CInputWindow(Typed, &calls, "");
    window->SetText("given");
    Press(window, "ok_button");
    delete window;
    // Escape cancels.
    window = new CInputWindow(Typed, &calls, "");
    EXPECT_EQ(window->KeyDown(0x1B, 0), 1);
    EXPECT_TRUE(window->IsClosing());
    delete window;
    // Four windows make eight calls: each sends its answer, 1 with the text or 0 without, and then
    // -1 when it is deleted.
    EXPECT_EQ(calls.inputs, (std::vector<std::pair<int32_t, std::string>>{{1, "1000 2000"},
                                                                          {-1, "(null)"},
                                                                          {0, "(null)"},
                                                                          {-1, "(null)"},
                                                                          {1, "given"},
                                                                          {-1, "(null)"},
                                                                          {0, "(null)"},
                                                                          {-1, "(null)"}}));
}

} // namespace
