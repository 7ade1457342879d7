// The editor windows no module opens, on the sample tree's layouts: the
// object property form's controls and their round trip into a semantics
// record and a type record, the tool box, the general commands and the
// file open dialog.
#include "SampleGuiFixture.h"
#include "support/RenderTestSupport.h"
#include "support/SampleTree.h"
#include "support/TestSupport.h"

#include "core/Hook.h"
#include "core/Persist.h"
#include "editor/FileOpenDialog.h"
#include "editor/OlderEditorWindows.h"
#include "graphics/GoldenPng.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "graphics/Font.h"
#include "gui/BMChooserControl.h"
#include "gui/BMCustomControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMStaticControl.h"
#include "gui/BMGui.h"
#include "gui/BMStringEditControl.h"
#include "plates/EditorWindow.h"
#include "plates/PlateManager.h"
#include "tools/datawriters/SampleOlderEditorLayouts.h"
#include "world/ObjectSemantics.h"
#include "world/ParentObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class OlderEditorWindows : public SampleGuiFixture {
protected:
    OlderEditorWindows() : SampleGuiFixture(9) {}
    void SetUp() override
    {
        SampleGuiFixture::SetUp();
        // Forgets the message boxes recorded so far, because the file dialog's test checks exactly
        // which ones were shown.
        Boxes() = {};
    }

    // Sets the value directly, without a click on the chooser's buttons. ASSERT needs a void
    // function and leaves only this helper: with a missing control the test is marked as failed
    // but goes on.
    static void SetChooser(CObjectPropertyDialog& dialog, const char* name, int value)
    {
        auto* chooser = dialog.Find<CBMChooserControl>(name);
        ASSERT_NE(chooser, nullptr) << name;
        chooser->m_current = value;
    }
    // A missing chooser gives -1, which matches neither No (0) nor Yes (1), so the comparison
    // fails instead of the test crashing.
    static int Chooser(CObjectPropertyDialog& dialog, const char* name)
    {
        auto* chooser = dialog.Find<CBMChooserControl>(name);
        return chooser ? chooser->Current() : -1;
    }
    static void SetField(CObjectPropertyDialog& dialog, const char* name, const char* text)
    {
        auto* field = dialog.Find<CBMStringEditControl>(name);
        ASSERT_NE(field, nullptr) << name;
        field->SetText(text);
    }
    // The text for a missing control keeps it apart from a field that is there but empty, which
    // several tests expect.
    static std::string Field(CObjectPropertyDialog& dialog, const char* name)
    {
        auto* field = dialog.Find<CBMStringEditControl>(name);
        return field ? field->GetText() : "<missing>";
    }
};

TEST_F(OlderEditorWindows, TheFormTakesEveryNamedControlAndChainsItsFields)
{
    // The constructor alone builds the form; Show is not called here, so the texts checked below
    // are the ones the fields start with.
    CObjectPropertyDialog dialog;
    ASSERT_NE(dialog.InnerPlate(), nullptr);
    for (const char* name : {"IsLight", "LightType", "IsTreasure", "CanMove", "LightBlocker", "Disappears", "IsSlot",
                             "IsFunction", "DontLoopAnimation", "WTUse", "PutOn", "Weapon", "Armor", "Locked",
                             "Carry", "Walkthrough", "FunctionIndex"})
        EXPECT_NE(dialog.Find<CBMChooserControl>(name), nullptr) << name;
    EXPECT_EQ(Field(dialog, "treasureValue"), "0");
    EXPECT_EQ(Field(dialog, "AnimationValue"), "-1");
    // The Tab ring: treasureValue has the keys, its successor is Name, and
    // the last field leads back to the first.
    auto* first = dialog.Find<CBMStringEditControl>("treasureValue");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsEditing());
    EXPECT_EQ(first->m_nextEditor, dialog.Find<CBMStringEditControl>("Name"));
    EXPECT_EQ(dialog.Find<CBMStringEditControl>("UsageClassValue")->m_nextEditor, first);
    // Fifteen characters is also where a longer name ends once it is in the type record.
    EXPECT_EQ(dialog.Find<CBMStringEditControl>("Name")->m_maxLength, 15);
    EXPECT_EQ(dialog.Find<CBMStringEditControl>("KeyValue")->m_numeric, 1);
    // The clothing code is made of letters, so its field must not be limited to numbers.
    EXPECT_EQ(dialog.Find<CBMStringEditControl>("ClothingCodeValue")->m_numeric, 0);
}

TEST_F(OlderEditorWindows, ShowFillsTheControlsFromTheSemanticsAndApplyWritesThemBack)
{
    ObjectSemantics semantics{};
    SetObjectSemantic(semantics, kSemKey, 300);
    SetObjectSemantic(semantics, kSemSlot, 7);
    // Stored with the value 0 on purpose: a chooser shows whether the record has the semantic, not
    // whether its value is other than 0, so IsInside must still stand at Yes.
    SetObjectSemantic(semantics, kSemInside, 0);
    SetObjectSemantic(semantics, kSemLocked, 0);
    CParentObject object = NewParentRecord(1);
    std::strcpy(object.name, "Barrel");

    CObjectPropertyDialog dialog;
    // The dialog keeps the pointers given here, and Apply writes through them later, so the record
    // must live until then. Null for the type record leaves the name, flags, animation and
    // clothing code out of both directions.
    dialog.Show(&semantics, nullptr);
    // PutOn is expected at Yes though only kSemLocked was set: it and Locked are both shown from
    // that one semantic.
    struct Row {
        const char* chooser;
        int shown;
    } rows[] = {{"IsKey", 1}, {"IsSlot", 1}, {"IsInside", 1}, {"Locked", 1}, {"PutOn", 1},
                {"IsDoor", 0}, {"IsLight", 0}, {"CanMove", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(Chooser(dialog, row.chooser), row.shown) << row.chooser;
    EXPECT_EQ(Field(dialog, "KeyValue"), "300");
    EXPECT_EQ(Field(dialog, "SlotValue"), "7");
    EXPECT_EQ(Field(dialog, "Name"), "") << "without a type record the name stays";

    // A door with a number, a key set to No though its field holds one, a
    // count at Yes with an empty field, and light type 2.
    SetChooser(dialog, "IsDoor", 1);
    SetField(dialog, "DoorValue", "513");
    SetChooser(dialog, "IsKey", 0);
    SetChooser(dialog, "IsCount", 1);
    // At Yes with no text the semantic is still stored, with the value 0, as the checks on
    // kSemCount below show.
    SetField(dialog, "CountValue", "");
    SetChooser(dialog, "IsLight", 1);
    SetChooser(dialog, "LightType", 0);
    // PutOn still stands at Yes from Show and would set the same semantic. Locked is applied after
    // it, so its No wins; with the two steps swapped in Apply the lock would stay.
    SetChooser(dialog, "Locked", 0);
    dialog.Apply();
    EXPECT_EQ(GetObjectSemantic(semantics, kSemDoor), 513);
    EXPECT_FALSE(HasSemantic(semantics, kSemKey)) << "a chooser at No removes the value";
    EXPECT_TRUE(HasSemantic(semantics, kSemCount));
    EXPECT_EQ(GetObjectSemantic(semantics, kSemCount), 0);
    EXPECT_EQ(GetObjectSemantic(semantics, kSemSlot), 7);
    EXPECT_TRUE(HasSemantic(semantics, kSemLight));
    // Its chooser was not touched after Show, so a semantic with the value 0 survives the round
    // trip.
    EXPECT_TRUE(HasSemantic(semantics, kSemInside));
    EXPECT_FALSE(HasSemantic(semantics, kSemLocked)) << "Locked decides after PutOn";
    EXPECT_EQ(std::string(object.name), "Barrel") << "no type record shown, none changed";
}

TEST_F(OlderEditorWindows, LockedSetsTheLockAndClosedBits)
{
    ObjectSemantics semantics{};
    CObjectPropertyDialog dialog;
    dialog.Show(&semantics, nullptr);
    // PutOn stays at No here, the reverse of the test above: Locked decides again, and its Yes
    // sets two semantics at once.
    SetChooser(dialog, "Locked", 1);
    dialog.Apply();
    EXPECT_TRUE(HasSemantic(semantics, kSemLocked));
    EXPECT_TRUE(HasSemantic(semantics, kSemClosed));
    dialog.Show(&semantics, nullptr);
    EXPECT_EQ(Chooser(dialog, "Locked"), 1) << "shown from the lock bit";
}

TEST_F(OlderEditorWindows, TheTypeRecordsFlagsNameAnimationAndClothingCode)
{
    CParentObject object = NewParentRecord(1);
    // kSbSleep has no chooser on the form. It is here to show that Apply changes only the bits it
    // has a chooser for and does not build the flags anew.
    object.flags = kSbShadow | kSbTwinkle | kSbSleep;
    object.animation = 12;
    std::memcpy(object.clothingCode, "ABCDEFGH", 8); // eight characters: not terminated
    CObjectPropertyDialog dialog;
    // Only the type record is shown this time; the semantics pointer is null, and Apply must cope
    // with that as well.
    dialog.Show(nullptr, &object);
    EXPECT_EQ(Chooser(dialog, "HasShadow"), 1);
    EXPECT_EQ(Chooser(dialog, "Twinkle"), 1);
    EXPECT_EQ(Chooser(dialog, "ForceFloor"), 0);
    EXPECT_EQ(Field(dialog, "AnimationValue"), "12");
    EXPECT_EQ(Field(dialog, "ClothingCodeValue"), "") << "a full code is not shown";

    SetChooser(dialog, "HasShadow", 0);
    SetChooser(dialog, "MakeFloating", 1);
    // Twenty characters, of which fifteen reach the record.
    SetField(dialog, "Name", "TwentyCharactersLong");
    SetField(dialog, "AnimationValue", "-1");
    // Nine characters, of which seven are kept, so the eighth byte stays free for the terminator,
    // unlike the full code the record started with.
    SetField(dialog, "ClothingCodeValue", "LONGCODE9");
    dialog.Apply();
    // Shadow is taken out by its chooser, MakeFloating is added, and Twinkle and Sleep are carried
    // over.
    EXPECT_EQ(object.flags, kSbTwinkle | kSbSleep | kSbMakeFloating) << "bits without a chooser stay";
    EXPECT_EQ(std::string(object.name), "TwentyCharacter");
    EXPECT_EQ(object.animation, -1);
    EXPECT_EQ(std::string(object.clothingCode), "LONGCOD");
}

TEST_F(OlderEditorWindows, OkAppliesAndClosesTheCloseButtonOnlyCloses)
{
    ObjectSemantics semantics{};
    CObjectPropertyDialog dialog;
    dialog.Show(&semantics, nullptr);
    SetChooser(dialog, "CanMove", 1);
    // Close comes first, with a changed chooser waiting, to show that nothing is written. It only
    // marks the dialog as closing, so the same object can then take OnOk, which writes the waiting
    // change.
    CObjectPropertyDialog::OnClose(&dialog, 1, 0);
    EXPECT_TRUE(dialog.IsClosing());
    EXPECT_FALSE(HasSemantic(semantics, kSemMove));
    CObjectPropertyDialog::OnOk(&dialog, 0, 0);
    EXPECT_TRUE(HasSemantic(semantics, kSemMove));
}

TEST_F(OlderEditorWindows, TheToolBoxReportsItsButtonsAndTheCommandsWindowClearsItsOpener)
{
    // Stands outside the box's scope because the callback writes into it through the plain data
    // pointer and must find it alive as long as the box exists.
    struct Seen {
        std::vector<int> ids;
    } seen;
    {
        CEditorToolBox box(&seen, [](void* data, int id, intptr_t) { static_cast<Seen*>(data)->ids.push_back(id); });
        ASSERT_NE(box.InnerPlate(), nullptr);
        for (const char* name : {"tool_1", "tool_4"}) {
            CBMControl* button = box.FindControl(name);
            ASSERT_NE(button, nullptr) << name;
            // A button reports on a press and a release, here both at the same point inside it.
            // The number reported is the one in its name: tool_1 gives 1, tool_4 gives 4.
            button->MouseDown(0, 1, 1);
            button->MouseUp(0, 1, 1);
        }
    }
    EXPECT_EQ(seen.ids, (std::vector<int>{1, 4}));

    // The opener's flag that the window is open. It is read again only after the scope below has
    // ended, when the window's destructor has run.
    int open = 1;
    {
        CGeneralEditCommandsDlg commands(&open);
        ASSERT_NE(commands.InnerPlate(), nullptr);
        CGeneralEditCommandsDlg::OnRefreshItemSemantics(&commands, 3, 0);
        CGeneralEditCommandsDlg::OnUpdateMap(&commands, 1, 0);
        EXPECT_FALSE(commands.IsClosing()) << "the commands leave the window open";
    }
    EXPECT_EQ(open, 0);
    // A window without an opener has no flag to clear; creating and destroying it must work all
    // the same.
    CGeneralEditCommandsDlg withoutOpener(nullptr);
}

TEST_F(OlderEditorWindows, TheFileOpenDialogNamesTheChosenLine)
{
    CFileOpenDialog dialog;
    CBMTextListControl* list = dialog.List();
    ASSERT_NE(list, nullptr);
    // With no line chosen, Open does nothing: no box is shown and the dialog stays.
    CFileOpenDialog::OnOpen(&dialog, 0, 0);
    EXPECT_FALSE(dialog.IsClosing()) << "nothing chosen";
    EXPECT_TRUE(Boxes().shown.empty());

    list->SetItems("any");
    // The fourth line, index 3, is used below, so the list must have at least four.
    ASSERT_GT(list->ItemCount(), 3);
    // Choose the fourth line with the mouse.
    bool chosen = false;
    // Clicks down the list pixel by pixel until index 3 is chosen, so the test needs no row
    // height. The lines above it are chosen on the way, which is why the boxes are cleared
    // afterwards.
    for (int y = 0; y < 400 && !chosen; ++y) {
        list->MouseDown(0, 4, y);
        list->MouseUp(0, 4, y);
        chosen = list->ChosenItem() == 3;
    }
    ASSERT_TRUE(chosen);
    Boxes().shown.clear(); // the list's own box on each choice
    CFileOpenDialog::OnOpen(&dialog, 0, 0);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, std::string("You want to open file ") + list->Item(3));
    EXPECT_EQ(Boxes().shown[0].caption, "Yo");
    EXPECT_TRUE(dialog.IsClosing());
}

// What a form's control shows, as a box in the form.
struct TShownBox {
    // Right and bottom lie just outside the box, as the overlap check compares with "<": a box
    // ending at 100 and one starting at 100 only touch.
    int left, top, right, bottom;
    // The label, text or field name. It names the box in failure messages, and the tests also use
    // it to find "Type" and to leave out "OK" and "Close".
    std::string what;
};

// The limit of 100000 is far wider than any text here, so FitLine measures the whole text instead
// of cutting it. It also reports where the text ended, which is not needed.
int ShownWidth(const char* text)
{
    const char* end = nullptr;
    return GetEditorFont()->FitLine(text, 100000, &end);
}

// The texts, values and buttons of the form's controls; a field is as wide
// as the longest text it is made for.
std::vector<TShownBox> ShownBoxes(const CObjectPropertyDialog& dialog)
{
    std::vector<TShownBox> boxes;
    // Without a form the list stays empty, and each test that uses it first asserts that it found
    // something, so a missing form cannot pass unnoticed.
    auto* form = dynamic_cast<CBMFormControl*>(dialog.GetForm());
    if (!form)
        return boxes;
    const int row = GetEditorRowHeight();
    for (int n = 0; n < form->Count(); ++n) {
        const int x = form->ChildX(n);
        const int y = form->ChildY(n);
        CBMControl* control = form->Child(n);
        // A custom control is only a wrapper, so the control inside it is measured. The position
        // was read before this step, since it belongs to the wrapper's entry in the form.
        if (auto* custom = dynamic_cast<CBMCustomControl*>(control))
            control = custom->Child();
        if (auto* chooser = dynamic_cast<CBMChooserControl*>(control)) {
            // Caption, value and both buttons.
            const int side = kSampleOlderArrowSide;
            boxes.push_back({x + chooser->m_labelX, y + chooser->m_labelY,
                             x + chooser->m_labelX + ShownWidth(chooser->Label().c_str()), y + chooser->m_labelY + row,
                             chooser->Label()});
            boxes.push_back({x + chooser->m_valueX, y + chooser->m_valueY, x + chooser->m_valueX + ShownWidth("Yes"),
                             y + chooser->m_valueY + row, chooser->Label() + " value"});
            boxes.push_back({x + chooser->m_previousX, y + chooser->m_previousY, x + chooser->m_previousX + side,
                             y + chooser->m_previousY + side, chooser->Label() + " <"});
            boxes.push_back({x + chooser->m_nextX, y + chooser->m_nextY, x + chooser->m_nextX + side,
                             y + chooser->m_nextY + side, chooser->Label() + " >"});
        } else if (auto* caption = dynamic_cast<CBMStaticControl*>(control)) {
            const char* text = caption->Text() ? caption->Text() : "";
            boxes.push_back({x, y, x + ShownWidth(text), y + row, text});
        } else if (auto* field = dynamic_cast<CBMStringEditControl*>(control)) {
            const char* name = field->Name() ? field->Name() : "";
            // Fields are measured by what they may have to hold, not by their present text:
            // "-32768" is the lowest 16-bit number, the name takes 15 characters and the clothing
            // code 7. A change to those limits must be made here too.
            const char* longest = field->m_numeric ? "-32768"
                                  : std::strcmp(name, "Name") == 0 ? "nnnnnnnnnnnnnnn"
                                                                    : "nnnnnnn";
            boxes.push_back({x, y, x + ShownWidth(longest), y + row, std::string("field ") + name});
        }
    }
    return boxes;
}

TEST_F(OlderEditorWindows, TheFormsTextsValuesAndButtonsStandClearOfEachOther)
{
    CObjectPropertyDialog dialog;
    const std::vector<TShownBox> boxes = ShownBoxes(dialog);
    // A chooser counts as four boxes, so there must be more boxes than controls. Without this
    // check an empty list would pass every loop below.
    ASSERT_GT(boxes.size(), size_t(kObjectPropertyControlCount));
    for (const TShownBox& box : boxes) {
        // These two stand in the button row, below the limit checked here. They still take part in
        // the overlap check.
        if (box.what == "OK" || box.what == "Close")
            continue;
        EXPECT_TRUE(box.left >= 0 && box.right <= kObjectPropertyWidth && box.top >= 0 &&
                    box.bottom <= kSampleOlderButtonY)
            << box.what << " at " << box.left << "," << box.top << " - " << box.right << "," << box.bottom;
    }
    int overlaps = 0;
    // Starting b after a compares each pair once and never a box with itself.
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size(); ++b) {
            const TShownBox& p = boxes[a];
            const TShownBox& q = boxes[b];
            // The count comes last in the condition, so it goes up only for pairs that do overlap.
            // The first eight are reported one by one and the rest only counted: twelve overlaps
            // give eight messages and a final count of 12.
            if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom && overlaps++ < 8)
                ADD_FAILURE() << p.what << " (" << p.left << "," << p.top << ") overlaps " << q.what << " ("
                              << q.left << "," << q.top << ")";
        }
    EXPECT_EQ(overlaps, 0);
}

// The light chooser's caption "Type" reads as the light's type: "Light"
// stands before it on its row.
TEST_F(OlderEditorWindows, TheLightTypeIsNamedAsTheLights)
{
    CObjectPropertyDialog dialog;
    const std::vector<TShownBox> boxes = ShownBoxes(dialog);
    const TShownBox* type = nullptr;
    for (const TShownBox& box : boxes)
        if (box.what == "Type")
            type = &box;
    ASSERT_NE(type, nullptr);
    const TShownBox* before = nullptr;
    // Looks for the nearest box to the left: on the same top, ending at or before the start of
    // "Type", and with the largest right edge. With "Type" at 100 and boxes ending at 40 and 90,
    // the one at 90 is taken.
    for (const TShownBox& box : boxes)
        if (box.top == type->top && box.right <= type->left && (!before || box.right > before->right))
            before = &box;
    ASSERT_NE(before, nullptr) << "nothing before \"Type\" on its row";
    EXPECT_EQ(before->what, "Light");
}

TEST_F(OlderEditorWindows, TheFormOnScreen)
{
    // Made with new because it is handed to the plate manager below; the test does not delete it
    // itself.
    auto* dialog = new CObjectPropertyDialog;
    ObjectSemantics semantics{};
    SetObjectSemantic(semantics, kSemDoor, 5);
    CParentObject object = NewParentRecord(1);
    std::strcpy(object.name, "Barrel");
    // Both records are given, so the picture covers the semantics as well as the type's name and
    // flags.
    dialog->Show(&semantics, &object);
    g_PlateManager->AddPlate(kEditorPlateLayer, dialog, 0, 0, 0);
    const std::vector<uint16_t> screen = DrawTestFrame(640, 480, [] {
        int depth = -1000;
        g_PlateManager->Draw(g_VorskedRenderer, &depth);
    });
    // Checked first, so that the comparison gets a full 640 by 480 frame.
    ASSERT_EQ(screen.size(), size_t(640 * 480));
    EXPECT_TRUE(MatchesGolden("object_property_form.png", screen, 640, 480));
}

} // namespace
