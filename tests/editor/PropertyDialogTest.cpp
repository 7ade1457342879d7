// The property dialog on the sample's layout: every control against its
// field, flag or semantic, the modes and what each one changes, browsing,
// the clipboard, the templates, the story flag and the pick buttons.
#include "PropertyDialogFixture.h"

#include "editor/EditorImageView.h"
#include "editor/EditorShell.h"
#include "editor/LookupWindows.h"
#include "editor/ObjectTypeFiles.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMListControl.h"
#include "gui/BMStaticControl.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatisticTable.h"
#include "platform/win32/WinUser.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "plates/MessagePlate.h"
#include "world/TileRecord.h"

#include <string>
#include <vector>

namespace {

// Drives the property dialog through its controls, keys and buttons and checks what reaches the
// types, the object records and the inventory items. Most tests follow one path: put a value into
// a record, open a dialog on it, change controls by name, then store directly or let the dialog
// go, and read the record back. The types belong to the fixture's object manager and are edited in
// place, while placed objects are checked through their external record, because an instance can
// be freed while its dialog is open. Dialogs opened as editor windows are closed and followed by a
// plate manager update before their results are read. Later fixtures add item classes and
// inventories on top of the same base and take them down before it.
constexpr int kCtrl = kHotkeyCtrl;
// These are the Windows virtual key codes for the up and down arrows, which the dialog uses to
// browse types.
constexpr int kUpKey = 0x26;
constexpr int kDownKey = 0x28;

// Records what the dialog's close callback delivers. The test passes its address as the callback
// data, so it must outlive the dialog.
struct Closed {
    int calls = 0;
    // Starts at -1 because the test expects 0, so a callback that did not run cannot look like a
    // correct one.
    int32_t argument = -1;
    intptr_t dialog = 0;
    static void Take(void* data, int32_t argument, intptr_t value)
    {
        auto* closed = static_cast<Closed*>(data);
        ++closed->calls;
        closed->argument = argument;
        closed->dialog = value;
    }
};

std::string Label(const CPropertyDialog& dialog, const char* name)
{
    const auto* label = dialog.Find<CBMStaticControl>(name);
    return label && label->Text() ? label->Text() : "<none>";
}

class PropertyDialogTest : public PropertyDialogFixture {
protected:
    // Returns the live type record, not a copy. A test that writes through it has to call
    // LoadRecord or go to the type before the dialog's controls show the change.
    CParentObject& Type(int32_t n) { return m_objects->Parent(n); }
    // A click on the named check box, as the mouse gives it.
    static void Click(CPropertyDialog& dialog, const char* name)
    {
        auto* box = dialog.Find<CBMCheckBoxControl>(name);
        // This assertion leaves Click alone, not the calling test, so the test continues after a
        // missing box and reports further failures.
        ASSERT_NE(box, nullptr) << name;
        // Press and release land on the same point inside the box, which makes it a full click and
        // runs the dialog's click handling. SetChecked changes the tick without that handling, and
        // some tests depend on the contrast.
        box->MouseDown(0, 1, 1);
        box->MouseUp(0, 1, 1);
    }
    // Sets the key state that the dialog reads for Shift and Ctrl. The key stays down until it is
    // set again, so a test must release what it holds or later clicks would count as guarded ones.
    static void Hold(int key, bool down) { GetModuleHandleA(nullptr)->windowSystem->setKeyDown(key, down); }
};

// Joins a control's name to a pointer to member, so one loop can write and read the matching field
// of a type.
struct TNumberCase {
    const char* control;
    int32_t CParentObject::*field;
};

// One semantic with its bit, its check box and its number field. The value name is null for a
// semantic that is a bare tick. The typed and stored numbers differ where storing narrows or drops
// the input: 300 in the slot field keeps its low byte, 44, and -2 as strength comes back as 65534,
// the same 16 bits read unsigned.
struct TSemanticCase {
    int bit;
    const char* box;
    const char* value;
    int32_t typed;
    int32_t stored;
};

TEST_F(PropertyDialogTest, EveryControlMapsToItsFieldFlagOrSemantic)
{
    // With no object given, the dialog opens on type 0 itself, so StoreRecord writes straight into
    // that type.
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    ASSERT_NE(dialog.InnerPlate(), nullptr) << "the layout is missing";
    ASSERT_EQ(dialog.Mode(), EPropertyMode::kParentObject);
    ASSERT_EQ(dialog.Index(), 0);

    const TNumberCase numbers[] = {
        {"Weight", &CParentObject::weight},
        {"AnimationIndex", &CParentObject::animation},
        {"BreakAnimationIndex", &CParentObject::breakForm},
        {"WeaponAnimation", &CParentObject::weaponAnimation},
        {"Trade Priority", &CParentObject::tradePriority},
        {"object_class_value", &CParentObject::objectClass},
        {"f_image_nor", &CParentObject::floatingImage},
        {"f_image_list", &CParentObject::floatingList},
        {"f_image_high", &CParentObject::floatingHighlight},
        {"f_image_press", &CParentObject::floatingPressed},
        {"f_image_dis", &CParentObject::floatingDisabled},
    };
    // The number grows by 7 for each row, so the eleven rows load 11 to 81 and store 1011 to 1081.
    // No value repeats, so a control wired to another row's field shows a wrong number instead of
    // passing by chance.
    int32_t value = 11;
    for (const TNumberCase& c : numbers) {
        SCOPED_TRACE(c.control);
        Type(0).*c.field = value;
        // The record was changed behind the dialog's back, so it has to be loaded again before the
        // control can show it.
        dialog.LoadRecord();
        EXPECT_EQ(dialog.GetNumber(c.control), value);
        dialog.SetNumber(c.control, value + 1000);
        dialog.StoreRecord();
        EXPECT_EQ(Type(0).*c.field, value + 1000);
        value += 7;
    }
    // A negative start value shows that the height difference keeps its sign on the way into the
    // control.
    Type(0).maxHeightDiff = -12;
    Type(0).automapEntry = 1;
    dialog.LoadRecord();
    EXPECT_EQ(dialog.GetNumber("MaxHeightDiff_value"), -12);
    EXPECT_TRUE(dialog.IsChecked("automap"));
    EXPECT_EQ(dialog.GetText("object_name"), "Block");
    dialog.SetNumber("MaxHeightDiff_value", 40);
    dialog.SetChecked("automap", false);
    // The text has 23 characters. A name that is too long is cut to 15 and stored, unlike a
    // clothing code, which is refused as a whole.
    dialog.SetText("object_name", "A very long name indeed");
    dialog.SetText("Clothing Code", "HELM");
    dialog.StoreRecord();
    EXPECT_EQ(Type(0).maxHeightDiff, 40);
    EXPECT_EQ(Type(0).automapEntry, 0);
    EXPECT_STREQ(Type(0).name, "A very long nam") << "at most 15 characters";
    EXPECT_STREQ(Type(0).clothingCode, "HELM");

    // The position in this list is the bit number in the type's flags, so the order matters:
    // "sb_shadow" at index 2 stands for the value 4. Moving or inserting a name shifts the
    // expected bit of those after it.
    const char* const flags[kParentFlagCount] = {
        "sb_sleep",         "sb_transparent",        "sb_shadow",         "sb_use_class",
        "sb_real_black",    "sb_force_backwall",     "sb_force_leftwall", "sb_force_floor",
        "sb_no_look_through", "sb_twinkle",          "sb_bow",            "sb_direct_move",
        "sb_ambient_sound", "sb_light_blocker",      "sb_light_bridge",   "sb_dont_loop_animation",
        "sb_make_floating", "sb_walk_on",            "sb_additive",       "sb_need_perfect_match",
        "sb_show_in_object_box", "sb_put_on",        "sb_repulsive",      "sb_shoot_through",
        "sb_ignore_object_in_can_reach_check",
    };
    for (int bit = 0; bit < kParentFlagCount; ++bit) {
        SCOPED_TRACE(flags[bit]);
        ASSERT_NE(dialog.Find<CBMCheckBoxControl>(flags[bit]), nullptr);
        // Exactly one bit is set, so the inner loop can prove both that its own box is ticked and
        // that no other box reacts to it.
        Type(0).flags = int32_t(1u << bit);
        dialog.LoadRecord();
        for (int other = 0; other < kParentFlagCount; ++other)
            EXPECT_EQ(dialog.IsChecked(flags[other]), other == bit) << flags[other];
        dialog.SetChecked(flags[bit], false);
        // Moving the tick to the next box tests clearing and setting in one store. For bit 2 the
        // flags go from 4 to 8, and the last bit wraps round to bit 0.
        dialog.SetChecked(flags[(bit + 1) % kParentFlagCount], true);
        dialog.StoreRecord();
        EXPECT_EQ(Type(0).flags, int32_t(1u << ((bit + 1) % kParentFlagCount)));
    }

    // Typed values and what the record holds after storing them, by the
    // semantic's width and the way the dialog stores it.
    const TSemanticCase semantics[] = {
        {0, "sb_function_parameter", "sb_function_parameter_value", 1000, 1000},
        {1, "sb_slot", "sb_slot_value", 300, 300 & 0xFF},
        {2, "sb_treasure", "sb_treasure_value", 7, 7},
        {3, "sb_count", "sb_count_value", 513, 513},
        {4, "sb_key", "sb_key_value", 1234, 1234},
        {5, "sb_door", "sb_door_value", 700, 700},
        {6, "sb_lever", "sb_lever_value", 3, 3},
        {7, "sb_inside", nullptr, 0, 0},
        {9, "sb_disappears", nullptr, 0, 0},
        {10, "sb_chest", "sb_chest_value", 65, 65},
        {11, "sb_light", "sb_light_value", 12, 12},
        {12, "sb_transforms", "sb_transforms_value", 258, 258},
        {13, "sb_wt_use", nullptr, 0, 0},
        {14, "sb_use_on", "sb_use_on_value", 9, 0},
        {15, "sb_generated", nullptr, 0, 0},
        {16, "sb_value", "sb_value_value", 2000, 2000},
        {17, "sb_function", "sb_function_value", 10, 10},
        {18, "sb_move", nullptr, 0, 0},
        {21, "sb_locked", nullptr, 0, 0},
        {23, "sb_can_carry", "sb_can_carry_value", 40, 40},
        {24, "sb_walk_through", nullptr, 0, 0},
        {25, "sb_closed", nullptr, 0, 0},
        {26, "sb_property", "sb_property_value", 3, 3},
        {27, "sb_stolen", nullptr, 0, 0},
        {28, "sb_player_block", nullptr, 0, 0},
        {29, "sb_invisible", nullptr, 0, 0},
        {30, "sb_inventory", "sb_inventory_value", 17, 17},
        {31, "sb_strength", "sb_strength_value", -2, 0xFFFE},
    };
    // Each semantic makes a full round on an empty record: absent, ticked and stored, loaded
    // again, then unticked and stored.
    for (const TSemanticCase& c : semantics) {
        SCOPED_TRACE(c.box);
        ASSERT_NE(dialog.Find<CBMCheckBoxControl>(c.box), nullptr);
        if (c.value) {
            ASSERT_NE(dialog.Find<CBMEditControl>(c.value), nullptr);
        }
        // Emptying the defaults removes what the previous row left, so the mask check below can
        // demand one single bit.
        Type(0).defaults = {};
        dialog.LoadRecord();
        EXPECT_FALSE(dialog.IsChecked(c.box));
        dialog.SetChecked(c.box, true);
        if (c.value)
            dialog.SetNumber(c.value, c.typed);
        dialog.StoreRecord();
        // The shift is done on an unsigned one because the last row uses bit 31, which a signed
        // shift could not hold. The comparison covers the whole mask, so a store that also set a
        // neighbouring semantic would fail.
        EXPECT_EQ(Type(0).defaults.mask, int32_t(1u << c.bit)) << "only this semantic";
        EXPECT_EQ(GetObjectSemantic(Type(0).defaults, c.bit), c.stored);

        // Loading shows it; unticking removes it.
        dialog.ClearFields();
        // The controls have just been cleared, so a tick or number seen after this call comes from
        // the record and is not left over from typing.
        dialog.LoadRecord();
        EXPECT_TRUE(dialog.IsChecked(c.box));
        if (c.value) {
            // The field shows the stored form and not the typed one, so the slot row reads 44 here
            // although 300 was entered.
            EXPECT_EQ(dialog.GetNumber(c.value), c.stored);
        }
        dialog.SetChecked(c.box, false);
        dialog.StoreRecord();
        EXPECT_EQ(Type(0).defaults.mask, 0);
    }
}

// The refused code is eight characters long and would need a ninth byte for its terminator, while
// seven characters and the terminator take eight. A refusal keeps the old code and posts a
// message.
TEST_F(PropertyDialogTest, AClothingCodeOfEightCharactersIsRefusedAndOneOfSevenStored)
{
    std::snprintf(Type(2).clothingCode, kClothingCodeSize, "OLD");
    // Kept as a guard value: an overlong code copied without a limit would show up as a change in
    // this field.
    const uint8_t transformation = uint8_t(Type(2).transformation);
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    dialog.GoToType(2);
    dialog.SetText("Clothing Code", "ABCDEFGH");
    dialog.StoreRecord();
    EXPECT_STREQ(Type(2).clothingCode, "OLD");
    EXPECT_EQ(uint8_t(Type(2).transformation), transformation) << "nothing written past the field";
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Illegal clothing code - not stored"});
    dialog.SetText("Clothing Code", "ABCDEFG");
    dialog.StoreRecord();
    EXPECT_STREQ(Type(2).clothingCode, "ABCDEFG");
    // The message list still holds the one refusal, so storing the shorter code added no second
    // message.
    EXPECT_EQ(EditorMessageTexts().size(), 1u);
}

// Going to another type stores the one being left. If loading a blank name kept the previous text
// in the field, leaving type 3 would write "Step" into it.
TEST_F(PropertyDialogTest, AnUnnamedTypeDoesNotTakeTheNameShownBefore)
{
    Type(3).name[0] = 0;
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    // Type 2 is shown first so that the name field holds text which the blank name of type 3 has
    // to replace.
    dialog.GoToType(2);
    EXPECT_EQ(dialog.GetText("object_name"), "Step");
    dialog.GoToType(3);
    EXPECT_EQ(dialog.GetText("object_name"), "");
    // Leaving type 3 is the step that stores it, so the record's name is checked after this move
    // and not before.
    dialog.GoToType(4);
    EXPECT_STREQ(Type(3).name, "");
}

// The constructor's last argument decides where the semantics go. With false they belong to the
// placed object, with true the same door opens its type's defaults.
TEST_F(PropertyDialogTest, AnInstanceIsEditedOnItsRecordAndTheTypeStaysAsItWas)
{
    CObjectInstance* door = PlaceLive(kDoor, 200, 300);
    // This is a copy, so the later comparison sees a change the dialog might make to the type's
    // defaults.
    const ObjectSemantics typeDefaults = Type(kDoor).defaults;
    {
        // The braces matter: the dialog stores its controls when it is destroyed, so the record is
        // read after the block ends.
        CPropertyDialog dialog(door, nullptr, nullptr, false);
        EXPECT_EQ(dialog.Mode(), EPropertyMode::kObjectInstance);
        EXPECT_EQ(Label(dialog, "type_control"), "object instance");
        EXPECT_EQ(Label(dialog, "scope_note_control"),
                  "Type and Flags: the type's (every object of it) - Semantics and More: this object's");
        EXPECT_EQ(Label(dialog, "external_info_index_control"), "EII " + std::to_string(door->externalIndex));
        EXPECT_EQ(dialog.Index(), kDoor);
        EXPECT_EQ(dialog.GetNumber("sb_door_value"), 7);
        dialog.SetNumber("sb_door_value", 42);
        dialog.SetChecked("sb_locked", true);
    }
    // Read by external index, since the record is where the object's semantics are kept and the
    // live instance follows it.
    const ExternalObjectInfo record = RecordOf(door->externalIndex);
    EXPECT_EQ(GetObjectSemantic(record.semantics, kSemDoor), 42);
    EXPECT_TRUE(HasSemantic(record.semantics, kSemLocked));
    EXPECT_EQ(record.x, 200);
    EXPECT_EQ(door->semantics.mask, record.semantics.mask) << "read back into the instance";
    uint32_t a = 0, b = 0;
    // The tile's entry is looked up by tile coordinates, hence the division by kTileUnits. It must
    // still name the door type after the semantics were rewritten.
    ASSERT_TRUE(m_world->GetObjectEntry(200 / kTileUnits, 300 / kTileUnits, door->tileSlot, &a, &b));
    EXPECT_EQ(EntryParent(b), kDoor);
    EXPECT_EQ(Type(kDoor).defaults.mask, typeDefaults.mask) << "the type's defaults are not the instance's";

    // With parent the type's defaults change and the instance does not.
    {
        CPropertyDialog dialog(door, nullptr, nullptr, true);
        EXPECT_EQ(dialog.Mode(), EPropertyMode::kInstanceAndParent);
        // No external record is tied to the dialog in this mode, which keeps the instance out of
        // what it stores.
        EXPECT_EQ(dialog.ExternalIndex(), -1);
        EXPECT_EQ(Label(dialog, "type_control"), "instance and parent");
        EXPECT_EQ(Label(dialog, "scope_note_control"), "Every page is the type's: every object of it changes");
        EXPECT_EQ(Label(dialog, "external_info_index_control"), "");
        // The door's own record holds 42 by now, so reading 7 proves that the field was filled
        // from the type.
        EXPECT_EQ(dialog.GetNumber("sb_door_value"), 7) << "the type's value";
        dialog.SetNumber("sb_door_value", 9);
    }
    EXPECT_EQ(GetObjectSemantic(Type(kDoor).defaults, kSemDoor), 9);
    // The type now says 9 and the object still says 42, so neither edit reached the other's
    // record.
    EXPECT_EQ(GetObjectSemantic(RecordOf(door->externalIndex).semantics, kSemDoor), 42);
}

// Opened by position and slot, the dialog works on an instance of its own. Browsing would separate
// it from that object, so the keys and jump functions leave the index alone.
TEST_F(PropertyDialogTest, ATileSlotIsEditedThroughATemporaryInstanceThatCannotBrowse)
{
    const int32_t slot = AddObject(kLamp, 500, 600);
    int32_t external = -1;
    {
        CPropertyDialog dialog(500, 600, slot, nullptr, nullptr);
        ASSERT_EQ(dialog.Mode(), EPropertyMode::kTemporaryInstance);
        EXPECT_EQ(Label(dialog, "type_control"), "object instance");
        // The index is copied out because the dialog is gone by the time the record is checked.
        external = dialog.ExternalIndex();
        ASSERT_NE(external, -1);
        EXPECT_EQ(dialog.Index(), kLamp);
        EXPECT_TRUE(dialog.IsChecked("sb_light"));
        dialog.SetNumber("sb_light_value", 5);
        // The key counts as handled and returns 1, yet the type shown does not change.
        EXPECT_EQ(dialog.OnKeyDown(kDownKey, 0), 1);
        dialog.NextType();
        dialog.JumpToTypedType();
        EXPECT_EQ(dialog.Index(), kLamp) << "an owned instance stays";
        EXPECT_EQ(dialog.Mode(), EPropertyMode::kTemporaryInstance);
    }
    EXPECT_EQ(GetObjectSemantic(RecordOf(external).semantics, kSemLight), 5);
    // A slot that holds no object gives no instance to edit, and the dialog falls back to showing
    // a type.
    EXPECT_EQ(CPropertyDialog(500, 600, 9, nullptr, nullptr).Mode(), EPropertyMode::kParentObject)
        << "an empty slot";
}

// The dialog keeps where its object stands, not the instance: scrolling
// the view releases the window and frees its instances (and moves the
// origin the instance's place is counted from), so the object is found
// again by its place, tile slot and record whenever the dialog stores.
TEST_F(PropertyDialogTest, AnOpenDialogStoresIntoItsObjectWhereverTheViewWentMeanwhile)
{
    // Describes how far the view moves while the dialog is open, whether it returns, and which
    // constructor opened the dialog.
    struct Case {
        const char* how;
        int32_t awayX, awayY;
        bool back;
        bool fromSlot; // opened on the tile slot, as the object list's Edit does
    };
    const Case cases[] = {
        {"away", 20000, 20000, false, false},
        {"away and back", 20000, 20000, true, false},
        {"the window shifted", 1000, 0, false, false},
        {"a slot, the window shifted", 1000, 0, false, true},
        {"a slot, away and back", 20000, 20000, true, true},
    };
    // Serves as both the door's offset and the number typed, from 40 to 44. The first case puts a
    // door at x 240 with 40 and the last one at x 244 with 44, so a store into an earlier case's
    // door is noticed.
    int32_t value = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The previous case may have left the view elsewhere, and the door has to be placed with
        // the window around the origin.
        m_world->CenterOn(0, 0);
        CObjectInstance* door = PlaceLive(kDoor, 200 + value, 300);
        // Taken now because moving the view can free the instance, after which the door pointer
        // must not be used.
        const int32_t external = door->externalIndex;
        auto* dialog = c.fromSlot ? new CPropertyDialog(200 + value, 300, door->tileSlot, nullptr, nullptr)
                                  : new CPropertyDialog(door, nullptr, nullptr, false);
        OpenEditorWindow(dialog, kPropertyDialogWindowId);
        dialog->SetNumber("sb_door_value", value);
        m_world->CenterOn(c.awayX, c.awayY);
        if (c.back)
            m_world->CenterOn(0, 0);
        // One control is changed before the move and this one after it, so the final store has to
        // carry both edits to the object.
        dialog->SetChecked("sb_locked", true);
        dialog->Close();
        // Lets the closed dialog go through the plate manager before the record is read.
        g_PlateManager->Update(0);
        const ExternalObjectInfo record = RecordOf(external);
        EXPECT_EQ(GetObjectSemantic(record.semantics, kSemDoor), value);
        EXPECT_TRUE(HasSemantic(record.semantics, kSemLocked));
        EXPECT_EQ(record.x, 200 + value) << "stored where the door stands";
        EXPECT_EQ(record.y, 300);
        EXPECT_EQ(record.parent, kDoor);
        EXPECT_TRUE(EditorMessageTexts().empty());
        if (c.back) {
            // The door's new instance reads what was stored.
            const int32_t slot = m_world->FindSlotOfExternal(200 + value, 300, external);
            // The slot was looked up again through the external index, because the instance that
            // came back with the view is a new one and the old pointer cannot be compared.
            const CObjectInstance* live = m_objects->FindObject(200 + value, 300, slot);
            ASSERT_NE(live, nullptr);
            EXPECT_EQ(GetObjectSemantic(live->semantics, kSemDoor), value);
        }
        ++value;
    }
}

// A dialog whose object was removed, or whose slot another object took,
// stores the type's fields and nothing into any object's record.
TEST_F(PropertyDialogTest, ADialogWhoseObjectWentStoresIntoNoOtherObject)
{
    // Both rounds delete the door under an open dialog. The second also puts a lamp into the freed
    // slot, which a lookup by place and slot alone would mistake for the door.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "removed");
        // Each round ends with a message of its own, so the list is emptied for the comparison
        // with exactly one entry.
        DeleteEditorMessages();
        m_world->CenterOn(0, 0);
        CObjectInstance* door = PlaceLive(kDoor, 200, 300);
        const int32_t slot = door->tileSlot;
        auto* dialog = new CPropertyDialog(door, nullptr, nullptr, false);
        OpenEditorWindow(dialog, kPropertyDialogWindowId);
        // The two edits have different targets: the door value belongs to the object and is
        // dropped with it, while the weight belongs to the type and is still stored.
        dialog->SetNumber("sb_door_value", 77);
        dialog->SetNumber("Weight", 61);
        m_objects->DeleteObject(200, 300, slot);
        ExternalObjectInfo before{};
        int32_t lampExternal = -1;
        if (replaced) {
            CObjectInstance* lamp = PlaceLive(kLamp, 200, 300);
            // This is the premise of the round. If the lamp landed in another slot, the test would
            // pass without trying the confusion it is meant to try.
            ASSERT_EQ(lamp->tileSlot, slot) << "the lamp takes the door's slot";
            lampExternal = lamp->externalIndex;
            // The lamp's record is taken before the dialog closes, so the comparison afterwards
            // covers the dialog's store alone.
            before = RecordOf(lampExternal);
        }
        dialog->Close();
        g_PlateManager->Update(0);
        EXPECT_EQ(Type(kDoor).weight, 61) << "the type's fields are stored";
        EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Could not find object back in tile"});
        if (replaced) {
            const ExternalObjectInfo after = RecordOf(lampExternal);
            EXPECT_EQ(after.semantics.mask, before.semantics.mask);
            EXPECT_FALSE(HasSemantic(after.semantics, kSemDoor));
        }
    }
}

// Browsing away from a placed object turns the dialog into a type editor: the mode changes, the
// external index becomes -1 and the object is no longer attached.
TEST_F(PropertyDialogTest, BrowsingStoresTheTypeShownAndStaysInRange)
{
    CObjectInstance* lamp = PlaceLive(kLamp, 100, 100);
    CPropertyDialog dialog(lamp, nullptr, nullptr, false);
    dialog.SetNumber("Weight", 77);
    EXPECT_EQ(dialog.OnKeyDown(kDownKey, 0), 1);
    // The weight was only typed, so finding it in the record shows that the arrow key stored the
    // lamp before moving on.
    EXPECT_EQ(Type(kLamp).weight, 77) << "stored before going on";
    EXPECT_EQ(dialog.Index(), kLamp + 1);
    EXPECT_EQ(dialog.Mode(), EPropertyMode::kParentObject);
    EXPECT_EQ(dialog.ExternalIndex(), -1);
    EXPECT_EQ(Label(dialog, "type_control"), "parent object");
    EXPECT_EQ(dialog.GetNumber("object_index"), kLamp + 1);
    // The picture follows the type through its image number, which equals the type's index here.
    EXPECT_EQ(dialog.ImageView()->Image(), kLamp + 1);

    dialog.NextType();
    EXPECT_EQ(dialog.Index(), kDefaultTypes - 1) << "down on the last type does nothing";
    const struct {
        int32_t typed;
        int32_t shown;
    } jumps[] = {{2, 2}, {kDefaultTypes, 0}, {-3, 0}, {kDefaultTypes - 1, kDefaultTypes - 1}};
    // A typed index outside the range leads to type 0 and is not clamped to the nearest end:
    // kDefaultTypes, one past the last type, shows 0, and so does -3.
    for (const auto& jump : jumps) {
        dialog.SetNumber("object_index", jump.typed);
        dialog.JumpToTypedType();
        EXPECT_EQ(dialog.Index(), jump.shown) << jump.typed;
    }
    dialog.GoToType(0);
    // The key and the function are both tried at the lower end, so neither path may step to -1.
    dialog.OnKeyDown(kUpKey, 0);
    dialog.PreviousType();
    EXPECT_EQ(dialog.Index(), 0) << "up on type 0 does nothing";
}

// These two boxes display state that the dialog does not own. A click is reversed at once, and
// StoreRecord leaves the broken semantic as the record has it, whatever the box says.
TEST_F(PropertyDialogTest, TheBrokenAndGeneratedBoxesOnlyShowTheRecord)
{
    SetObjectSemantic(Type(1).defaults, kSemBroken, 0);
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    dialog.GoToType(1);
    EXPECT_TRUE(dialog.IsChecked("sb_broken"));
    Click(dialog, "sb_broken");
    Click(dialog, "sb_generated");
    EXPECT_TRUE(dialog.IsChecked("sb_broken")) << "a click is undone";
    EXPECT_FALSE(dialog.IsChecked("sb_generated"));
    // SetChecked goes round the click handling and really leaves the box unticked, so the store
    // below is tested with a box that disagrees with the record.
    dialog.SetChecked("sb_broken", false);
    dialog.StoreRecord();
    EXPECT_TRUE(HasSemantic(Type(1).defaults, kSemBroken)) << "never stored";

    // The inventory box resets its number; the light flags mark the view.
    dialog.SetNumber("sb_inventory_value", 12);
    // The click ticks the box and also sets its number back to 0, so the 12 typed before does not
    // survive.
    Click(dialog, "sb_inventory");
    EXPECT_EQ(dialog.GetNumber("sb_inventory_value"), 0);
    EXPECT_FALSE(dialog.LightChanged());
    // Clicking this flag marks the lighting as changed, while the inventory click before it did
    // not.
    Click(dialog, "sb_light_bridge");
    EXPECT_TRUE(dialog.LightChanged());
}

// Adds two item classes to the base fixture. The link manager and statistics table are shared by
// the process, so they are emptied before loading and again afterwards, or other tests would see a
// filled class list.
class PropertyDialogItemClasses : public PropertyDialogTest {
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        GetItemStatisticTable().Clear();
        g_ItemLinkManager.Clear();
        std::filesystem::create_directories("itemstat");
        // The links name their items, and the statistics file written next defines the same two
        // names, Sword and Axe. Both files must exist before Load reads them.
        WriteTextFile("itemstat/itemlink.dat", "set link item \"Sword\" handle 0\nset link item \"Axe\" handle 1\n");
        WriteTextFile("itemstat/itemstat.txt",
                      "begin enemies end enemies begin spells end spells begin skills end skills "
                      "begin visuals end visuals begin item name \"Sword\" numdice 2 dicetype 6 end item "
                      "begin item name \"Axe\" numdice 1 dicetype 8 end item\n");
        ASSERT_TRUE(g_ItemLinkManager.Load(kItemLinksFile, kItemStatisticsFile));
    }
    void TearDown() override
    {
        g_ItemLinkManager.Clear();
        GetItemStatisticTable().Clear();
        PropertyDialogTest::TearDown();
    }
};

// Semantic 19 holds the item class and 20 the item statistic. Choosing a class writes 19 and
// removes 20, while storing without a choice leaves both untouched.
TEST_F(PropertyDialogItemClasses, TheItemClassListSetsSemantic19AndLeavesItWithoutAChoice)
{
    const int32_t sword = g_ItemLinkManager.FindLink("Sword");
    const int32_t axe = g_ItemLinkManager.FindLink("Axe");
    ASSERT_GE(sword, 0);
    ASSERT_NE(sword, axe);
    // The record starts with both semantics, so the test can tell an untouched pair from one that
    // the dialog rewrote.
    SetObjectSemantic(Type(1).defaults, kSemItemClass, sword);
    SetObjectSemantic(Type(1).defaults, kSemItemStatistic, 4);
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    dialog.GoToType(1);
    CEditorListBox* list = dialog.ItemClassList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    // Sword comes first in the file, so Axe at the top shows that the list orders itself and that
    // a row number is not a link number.
    EXPECT_EQ(list->Item(0).text, "Axe") << "sorted by text";
    EXPECT_EQ(list->GetSelectedValue(), sword);

    // Ticked without a choice: 19 and 20 stay as they were.
    list->SelectValue(-99);
    dialog.StoreRecord();
    EXPECT_EQ(GetObjectSemantic(Type(1).defaults, kSemItemClass), sword);
    EXPECT_TRUE(HasSemantic(Type(1).defaults, kSemItemStatistic));

    // The selection is made by link number, which is also the value that semantic 19 stores.
    list->SelectValue(axe);
    dialog.StoreRecord();
    EXPECT_EQ(GetObjectSemantic(Type(1).defaults, kSemItemClass), axe);
    EXPECT_FALSE(HasSemantic(Type(1).defaults, kSemItemStatistic));

    // Unticking empties the list at once, but the record keeps its class until the next store.
    Click(dialog, "sb_item_class");
    EXPECT_EQ(list->Count(), 0) << "unticked: the list is cleared";
    dialog.StoreRecord();
    EXPECT_FALSE(HasSemantic(Type(1).defaults, kSemItemClass));
    // Ticking again fills the list anew from the link manager, without a load of the record.
    Click(dialog, "sb_item_class");
    EXPECT_EQ(list->Count(), 2);
}

// The clipboard is a static record shared by dialogs. Copy fills it from the controls and Paste
// writes it back to the controls, so a record changes only with a later store.
TEST_F(PropertyDialogTest, CopyKeepsTheControlsAndPasteFillsThemOnly)
{
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    dialog.Paste();
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"First copy some properties!"});

    dialog.GoToType(kDoor);
    dialog.SetNumber("Weight", 55);
    // The weight of 55 has been typed but not stored when this runs, so the clipboard value shows
    // that the controls are the source.
    dialog.Copy();
    ASSERT_NE(CPropertyDialog::Clipboard(), nullptr);
    EXPECT_EQ(CPropertyDialog::Clipboard()->weight, 55);
    EXPECT_EQ(GetObjectSemantic(CPropertyDialog::Clipboard()->defaults, kSemDoor), 7);
    // An edit after the copy must not reach the clipboard, which holds values and does not follow
    // the controls.
    dialog.SetNumber("Weight", 1);
    EXPECT_EQ(CPropertyDialog::Clipboard()->weight, 55) << "the state at the time of the copy";

    dialog.GoToType(kStep);
    const int32_t stepWeight = Type(kStep).weight;
    // Paste covers the name and the semantics as well as the numbers, so the step's controls now
    // read "Door" with its door value.
    dialog.Paste();
    EXPECT_EQ(dialog.GetNumber("Weight"), 55);
    EXPECT_TRUE(dialog.IsChecked("sb_door"));
    EXPECT_EQ(dialog.GetText("object_name"), "Door");
    // Compared with the weight saved before the paste, which shows that the type is unchanged
    // until StoreRecord runs.
    EXPECT_EQ(Type(kStep).weight, stepWeight) << "not yet in the record";
    dialog.StoreRecord();
    EXPECT_EQ(Type(kStep).weight, 55);
    EXPECT_EQ(GetObjectSemantic(Type(kStep).defaults, kSemDoor), 7);
}

// Templates under the same key run in the order of the file. For W the clear comes first and the
// weight second, so 12 remains; the other way round the clear would wipe it.
TEST_F(PropertyDialogTest, CtrlWithAKeyAppliesItsTemplatesInFileOrder)
{
    WriteTextFile("editor/prop_tmpl.dat", "set key W clear\n"
                                          "set key W value \"Weight\" 12\n"
                                          "set key L checkbox \"sb_light\" 1 value \"sb_light_value\" 3\n"
                                          "set key a value \"Weight\" 99\n");
    // Gives the door a second semantic before it is placed, so the clear has more than one to work
    // on.
    SetObjectSemantic(Type(kDoor).defaults, kSemKey, 4);
    CObjectInstance* door = PlaceLive(kDoor, 100, 100);
    CPropertyDialog dialog(door, nullptr, nullptr, false);
    // The count is per action and not per line: the four lines hold a clear, three values and a
    // check box, five in all.
    ASSERT_EQ(dialog.Templates().GetCount(), 5);
    dialog.SetNumber("Weight", 40);
    dialog.SetChecked("sb_shadow", true);
    dialog.SetChecked("sb_put_on", true);
    EXPECT_EQ(dialog.OnKeyDown('W', kCtrl), 1);
    EXPECT_EQ(dialog.GetNumber("Weight"), 12);
    // A cleared animation reads -1 and not 0, since 0 is a valid index.
    EXPECT_EQ(dialog.GetNumber("AnimationIndex"), -1);
    EXPECT_FALSE(dialog.IsChecked("sb_shadow"));
    EXPECT_FALSE(dialog.IsChecked("sb_door"));
    EXPECT_EQ(dialog.GetText("sb_door_value"), "");
    EXPECT_TRUE(dialog.IsChecked("sb_put_on")) << "the clear leaves put on";
    EXPECT_EQ(dialog.GetText("object_name"), "Door");

    dialog.OnKeyDown('L', kCtrl);
    EXPECT_TRUE(dialog.IsChecked("sb_light"));
    EXPECT_EQ(dialog.GetNumber("sb_light_value"), 3);
    dialog.OnKeyDown('A', kCtrl);
    // The file's last line is bound to a small a, so the capital key code finds no template and
    // the weight stays 12 instead of becoming 99.
    EXPECT_EQ(dialog.GetNumber("Weight"), 12) << "a lower-case key is not Ctrl+A";
}

// Follows one lamp through the whole life of its story flag. The steps build on one another: the
// id given at naming is the one that is renamed, removed and finally adopted again.
TEST_F(PropertyDialogTest, TheStoryFlagIsGuardedAndNamedRemovedAndAdopted)
{
    CPropertyDialog parentDialog(nullptr, nullptr, nullptr, false);
    // A type is not a single object and cannot carry a story flag, so the click is refused before
    // the keys are considered.
    Click(parentDialog, "sb_zandre");
    EXPECT_FALSE(parentDialog.IsChecked("sb_zandre"));
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Get real! No q-story flags for parent objects"});

    CObjectInstance* lamp = PlaceLive(kLamp, 300, 300);
    CPropertyDialog dialog(lamp, nullptr, nullptr, false);
    EXPECT_TRUE(dialog.Find<CBMEditControl>("sb_zandre_value") != nullptr);
    // Neither Shift nor Ctrl is held, so the click is undone and a message explains the guard.
    Click(dialog, "sb_zandre");
    EXPECT_FALSE(dialog.IsChecked("sb_zandre"));
    EXPECT_EQ(EditorMessageTexts().back(),
              "Q-Story security\n----------------\nHold shift + control to modify on q-story object");

    // Naming: with Shift and Ctrl the name is asked for, and a name in use
    // is refused.
    m_objects->SetObjectName(m_objects->SetStoryObject(9999, 1, -1), "gate");
    Hold(VK_SHIFT, true);
    Hold(VK_CONTROL, true);
    Click(dialog, "sb_zandre");
    Hold(VK_SHIFT, false);
    Hold(VK_CONTROL, false);
    // The flag is not set by the click itself. It waits for a name, and until then the box stays
    // unticked and the dialog turns input away.
    auto* input = dynamic_cast<CInputWindow*>(dialog.NameInput());
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(dialog.IsChecked("sb_zandre"));
    EXPECT_EQ(dialog.OnKeyDown(kDownKey, 0), 0) << "no input while the name is asked for";
    // The capital letter is deliberate: the entry is called "gate", so the refusal shows that
    // names are compared without regard to case.
    input->SetText("Gate");
    input->Confirm();
    EXPECT_EQ(EditorMessageTexts().back(), "This name is already being used");
    EXPECT_FALSE(dialog.IsChecked("sb_zandre"));
    g_PlateManager->Update(0);
    EXPECT_EQ(dialog.NameInput(), nullptr);
    // Called directly with a free name, in place of a second trip through the input window.
    ASSERT_TRUE(dialog.NameStoryObject("lamp of the tower"));
    EXPECT_TRUE(dialog.IsChecked("sb_zandre"));
    EXPECT_EQ(dialog.GetText("sb_zandre_value"), "lamp of the tower");
    // The id is already in the object's record although StoreRecord has not been called, so naming
    // takes effect at once.
    const int32_t id = GetObjectSemantic(RecordOf(lamp->externalIndex).semantics, kSemStoryId);
    EXPECT_EQ(m_objects->FindObjectNameIndex("lamp of the tower"), id);
    // An object's present name counts as free for that object itself, otherwise storing it
    // unchanged would be refused as a duplicate.
    EXPECT_TRUE(CPropertyDialog::IsStoryNameFree(id, "lamp of the tower"));
    EXPECT_FALSE(CPropertyDialog::IsStoryNameFree(id, "gate"));
    // Counted with the lamp's entry in the table, so the removal can be checked as exactly one
    // fewer.
    const int32_t stories = m_objects->GetStoryObjectCount();

    // Storing renames the story object through the field.
    dialog.SetText("sb_zandre_value", "old lamp");
    // Storing finds the story object by its id and gives it the text in the field, so the id
    // survives the new name.
    dialog.StoreRecord();
    EXPECT_EQ(m_objects->FindObjectNameIndex("old lamp"), id);

    // Removal asks first; the dialog takes no input meanwhile.
    Hold(VK_SHIFT, true);
    Hold(VK_CONTROL, true);
    Click(dialog, "sb_zandre");
    Hold(VK_SHIFT, false);
    Hold(VK_CONTROL, false);
    ASSERT_NE(dialog.Confirmation(), nullptr);
    auto* question = dynamic_cast<CMessagePlate*>(dialog.Confirmation());
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->Text(), "Sure you want to remove the zandre flag?");
    EXPECT_TRUE(dialog.IsChecked("sb_zandre")) << "the click is undone until confirmed";
    // While the question is open, keys, mouse presses and dragging each return 0, so the dialog
    // cannot move to another type beneath it.
    EXPECT_EQ(dialog.OnKeyDown(kDownKey, 0), 0);
    EXPECT_EQ(dialog.MouseDown(0, 5, 5), 0);
    EXPECT_EQ(dialog.IsDragArea(5, 5), 0);
    dialog.InnerPlate()->Close();
    // The inner plate has been closed and an update would normally let the dialog follow. The open
    // question holds it back, because its answer still needs the dialog.
    dialog.Update(1);
    EXPECT_FALSE(dialog.IsClosing()) << "stays open while the question is open";

    ASSERT_TRUE(question->HasButton(2));
    // Stands in for the answer to the question. It unticks the box, empties the name, and takes
    // the semantic out of the record without a store.
    dialog.RemoveStoryFlag();
    EXPECT_FALSE(dialog.IsChecked("sb_zandre"));
    EXPECT_EQ(dialog.GetText("sb_zandre_value"), "");
    EXPECT_FALSE(HasSemantic(RecordOf(lamp->externalIndex).semantics, kSemStoryId));
    EXPECT_EQ(m_objects->GetStoryObjectCount(), stories - 1) << "the table entry goes with the flag";
    // Removing the question's plate also clears the dialog's pointer to it, which would otherwise
    // dangle and keep the dialog blocked.
    g_PlateManager->RemovePlate(kEditorPlateLayer, question);
    EXPECT_EQ(dialog.Confirmation(), nullptr);
    EXPECT_FALSE(dialog.HasModalChild());

    // Adopting takes the story object of the record back.
    m_objects->SetStoryObject(lamp->externalIndex, 1, id);
    // The argument says whether the guard is satisfied, so false is refused with a message and
    // true goes through.
    dialog.AdoptStoryObject(false);
    EXPECT_EQ(EditorMessageTexts().back(), "Q-Story security\n----------------\nYou know the drill...");
    EXPECT_FALSE(dialog.IsChecked("sb_zandre"));
    dialog.AdoptStoryObject(true);
    EXPECT_TRUE(dialog.IsChecked("sb_zandre"));
    EXPECT_EQ(dialog.GetText("sb_zandre_value"), "old lamp");
    // Adopting writes the existing id back into the record and creates no new one.
    EXPECT_EQ(GetObjectSemantic(RecordOf(lamp->externalIndex).semantics, kSemStoryId), id);
}

// A pick button opens a list window and notes which check box the result belongs to.
// TakePickedValue later ticks that box and fills its number field.
TEST_F(PropertyDialogTest, ThePickButtonsChooseTheirListAndAPickedValueTicksTheBox)
{
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    const struct {
        int button;
        int32_t function;
        int32_t list;
        const char* box;
    } cases[] = {
        {kPropertyPickLightCallback, 0, CPropertyDialog::kPickLights, "sb_light"},
        {kPropertyPickFunctionCallback, 0, CPropertyDialog::kPickFunctions, "sb_function"},
        {kPropertyPickTreasureCallback, 0, CPropertyDialog::kPickTreasures, "sb_treasure"},
        {kPropertyPickParameterCallback, 10, CPropertyDialog::kPickBooks, "sb_function_parameter"},
        {kPropertyPickParameterCallback, 30, CPropertyDialog::kPickGeneratedBooks, "sb_function_parameter"},
        {kPropertyPickParameterCallback, 11, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The parameter button chooses its list by the function typed here: 10 gives the books, 30
        // the generated books, and 11 has no list, so no window opens. The other buttons ignore
        // the number.
        dialog.SetNumber("sb_function_value", c.function);
        dialog.OnPickButton(c.button);
        auto* window = dynamic_cast<CLookupWindow*>(dialog.PickWindow());
        if (c.list == -1) {
            EXPECT_EQ(window, nullptr);
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->ListType(), c.list);
        EXPECT_EQ(dialog.PickBox(), c.box);
        // The user closes it: the dialog forgets it.
        g_PlateManager->RemovePlate(kEditorPlateLayer, window);
        EXPECT_EQ(dialog.PickWindow(), nullptr);
        EXPECT_EQ(dialog.PickBox(), "");
    }
    dialog.OnPickButton(kPropertyPickTreasureCallback);
    // The second button replaces the window of the first, so the value taken below belongs to the
    // light and not to the treasure.
    dialog.OnPickButton(kPropertyPickLightCallback);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 1) << "one pick window at a time";
    ASSERT_NE(dynamic_cast<CLookupWindow*>(dialog.PickWindow()), nullptr);
    EXPECT_EQ(dynamic_cast<CLookupWindow*>(dialog.PickWindow())->ListType(), CPropertyDialog::kPickLights);
    dialog.TakePickedValue(6);
    EXPECT_TRUE(dialog.IsChecked("sb_light"));
    EXPECT_EQ(dialog.GetNumber("sb_light_value"), 6);
    dialog.InnerPlate()->Close();
    // As with the question, an open pick window delays the closing that the inner plate has begun.
    dialog.Update(1);
    EXPECT_FALSE(dialog.IsClosing()) << "stays open while a pick window is open";
    dialog.StoreRecord();
    EXPECT_EQ(dialog.PickWindow(), nullptr) << "storing closes the pick window";
    // The picked 6 went through the check box and number field and reached the type by the
    // ordinary store.
    EXPECT_EQ(GetObjectSemantic(Type(0).defaults, kSemLight), 6);
}

// The dialog is removed without a Close, and its pick window sits on the same layer as a plate of
// its own. Left behind, that window would point at a dialog that no longer exists.
TEST_F(PropertyDialogTest, ADialogThatGoesTakesItsOpenWindowsWithIt)
{
    auto* dialog = new CPropertyDialog(nullptr, nullptr, nullptr, false);
    OpenEditorWindow(dialog, kPropertyDialogWindowId);
    dialog->OnPickButton(kPropertyPickFunctionCallback);
    ASSERT_NE(dialog->PickWindow(), nullptr);
    ASSERT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 2);
    g_PlateManager->RemovePlate(kEditorPlateLayer, dialog);
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->PlateCount(kEditorPlateLayer), 0) << "no window left on the layer";
}

// Closing does three things: it stores the controls, calls the owner once and saves the current
// tab for the next dialog.
TEST_F(PropertyDialogTest, ClosingStoresCallsBackAndRemembersTheTab)
{
    Closed closed;
    auto* dialog = new CPropertyDialog(nullptr, Closed::Take, &closed, false);
    OpenEditorWindow(dialog, kPropertyDialogWindowId);
    dialog->GoToType(2);
    dialog->SetNumber("Weight", 321);
    auto* tab = dialog->Find<CBMTabControl>("tab_control");
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->PageCount(), 4);
    tab->SetCurrent(2);
    // Type 2 has not been stored by browsing since the weight was typed, so the value found below
    // comes from closing.
    dialog->Close();
    g_PlateManager->Update(0);
    EXPECT_EQ(closed.calls, 1);
    EXPECT_EQ(closed.argument, 0);
    // The pointer is compared as a number and must not be followed, because the dialog has gone by
    // now.
    EXPECT_EQ(closed.dialog, reinterpret_cast<intptr_t>(dialog));
    EXPECT_EQ(Type(2).weight, 321);
    EXPECT_EQ(CPropertyDialog::RememberedTab(), 2);

    // A separate dialog opens on the third page, which shows that the tab is remembered outside
    // the dialog object.
    CPropertyDialog next(nullptr, nullptr, nullptr, false);
    EXPECT_EQ(next.Find<CBMTabControl>("tab_control")->Current(), 2);
}

// The layout's Cancel closes the dialog as closing does, but stores none
// of its controls: not the type's fields, not the object's semantics.
TEST_F(PropertyDialogTest, CancelClosesWithoutStoringTheControls)
{
    CObjectInstance* door = PlaceLive(kDoor, 200, 300);
    SetObjectSemantic(door->semantics, kSemDoor, 7);
    // Writes the instance's door value into its record, so the 7 expected at the end is a known
    // state and not an accident of the placement.
    m_objects->StoreInstanceInfo(door, 200, 300, 0, kDoor);
    const int32_t weight = Type(kDoor).weight;
    Closed closed;
    auto* dialog = new CPropertyDialog(door, Closed::Take, &closed, false);
    OpenEditorWindow(dialog, kPropertyDialogWindowId);
    // One edit aims at the type and one at the object, since Cancel has to discard both kinds.
    dialog->SetNumber("Weight", weight + 50);
    dialog->SetNumber("sb_door_value", 99);
    dialog->Find<CBMTabControl>("tab_control")->SetCurrent(3);
    auto* cancel = dialog->Find<CBMAnimationControl>("cancel_button");
    ASSERT_NE(cancel, nullptr) << "the layout has Cancel";
    ASSERT_NE(cancel->Callback(), nullptr);
    // Invokes the button's callback with its own stored data, argument and value, which is what a
    // press would pass.
    cancel->Callback()(cancel->CallbackData(), cancel->CallbackArgument(), cancel->CallbackValue());
    g_PlateManager->Update(0);
    EXPECT_EQ(g_PlateManager->FindPlate(kPropertyDialogLayout, nullptr), nullptr) << "closed";
    EXPECT_EQ(closed.calls, 1) << "the owner hears it";
    // Cancel discards the controls but not the choice of tab, which is remembered as with an
    // ordinary close.
    EXPECT_EQ(CPropertyDialog::RememberedTab(), 3);
    EXPECT_EQ(Type(kDoor).weight, weight);
    EXPECT_EQ(GetObjectSemantic(RecordOf(door->externalIndex).semantics, kSemDoor), 7);
}

// The type's picture comes from the scaled lists the editor shell makes;
// without them (no shell) from the game's lists.
TEST_F(PropertyDialogTest, ThePictureComesFromTheEditorsScaledImageLists)
{
    {
        CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
        EXPECT_EQ(dialog.ImageView()->Images(), m_images.get());
    }
    std::unique_ptr<CImageManager> scaled = ImagesWithCounts({kDefaultTypes});
    // The global has to be set before the dialog is built, since the test checks the view's images
    // on a dialog made afterwards. It is cleared again before the scaled lists are destroyed.
    g_ScaledImageManager = scaled.get();
    {
        CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
        dialog.GoToType(kLamp);
        EXPECT_EQ(dialog.ImageView()->Images(), scaled.get());
        EXPECT_EQ(dialog.ImageView()->Image(), kLamp);
        EXPECT_NE(dialog.ImageView()->Slot(), -1);
    }
    g_ScaledImageManager = nullptr;
}

// Two records of filler are appended to the file first. A save that overwrote the start without
// shortening the file would leave them there.
TEST_F(PropertyDialogTest, SaveWritesTheTypesWithTheControlsStored)
{
    Bytes stale = ReadBinaryFile("static/objects.000");
    stale.resize(stale.size() + 2 * kParentRecordSize, 0x55);
    WriteBinaryFile("static/objects.000", stale);
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    dialog.GoToType(kStep);
    dialog.SetNumber("Weight", 64);
    // The new weight is only in the control at this point, so SaveParents has to store the
    // controls before it writes.
    ASSERT_TRUE(dialog.SaveParents());
    const Bytes saved = ReadBinaryFile("static/objects.000");
    ASSERT_EQ(saved.size(), size_t(kDefaultTypes * kParentRecordSize)) << "no stale tail";
    // Records lie one after another at a fixed size, so the step's record starts at its index
    // times that size.
    EXPECT_EQ(ReadParentRecord(saved.data() + kStep * kParentRecordSize).weight, 64);
}

// Save rewrites the master file only once the question is answered; a
// write that fails leaves the types as the file has them, and the dialog
// shows that.
TEST_F(PropertyDialogTest, SaveAsksFirstAndAFailedWriteTakesTheChangeBack)
{
    const Bytes before = ReadBinaryFile("static/objects.000");
    const int32_t stepWeight = Type(kStep).weight;
    const int32_t lampWeight = Type(kLamp).weight;
    CPropertyDialog dialog(nullptr, nullptr, nullptr, false);
    // The two edits reach the failed save in different states: the lamp's weight is already in its
    // type because of the move to the step, while the step's is still in the control. Both have to
    // be taken back.
    dialog.GoToType(kLamp);
    dialog.SetNumber("Weight", lampWeight + 1);
    dialog.GoToType(kStep);
    dialog.SetNumber("Weight", stepWeight + 64);
    auto* save = dialog.Find<CBMAnimationControl>("save_button");
    ASSERT_NE(save, nullptr);
    // Pressing Save goes through the button's callback and opens the question; the write itself is
    // done by ConfirmSave.
    save->Callback()(save->CallbackData(), save->CallbackArgument(), save->CallbackValue());
    auto* question = dynamic_cast<CMessagePlate*>(dialog.Confirmation());
    ASSERT_NE(question, nullptr) << "Save asks first";
    EXPECT_STREQ(question->Text(), "Sure you want to rewrite static\\objects.000?");
    EXPECT_TRUE(question->HasButton(2));
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before) << "nothing written before the answer";
    // Cancel writes nothing and keeps what is typed.
    g_PlateManager->RemovePlate(kEditorPlateLayer, question);
    EXPECT_EQ(dialog.Confirmation(), nullptr);
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before);
    EXPECT_EQ(dialog.GetNumber("Weight"), stepWeight + 64);

    // Ok on a file that cannot be written: both types the dialog changed go
    // back, and the field shows the type's weight again.
    std::filesystem::create_directories("static/objects.000.tmp");
    dialog.ConfirmSave();
    EXPECT_EQ(ReadBinaryFile("static/objects.000"), before);
    EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{kObjectTypesNotSaved});
    DeleteEditorMessages();
    // The types in memory go back to what the file holds, including the lamp, which is not the
    // type on show.
    EXPECT_EQ(Type(kStep).weight, stepWeight);
    EXPECT_EQ(Type(kLamp).weight, lampWeight);
    EXPECT_EQ(dialog.GetNumber("Weight"), stepWeight);

    // With the obstacle removed, the same edit is typed again, because the failure had reset the
    // field.
    std::filesystem::remove("static/objects.000.tmp");
    dialog.SetNumber("Weight", stepWeight + 64);
    dialog.ConfirmSave();
    const Bytes saved = ReadBinaryFile("static/objects.000");
    EXPECT_EQ(ReadParentRecord(saved.data() + kStep * kParentRecordSize).weight, stepWeight + 64);
    EXPECT_TRUE(EditorMessageTexts().empty());
}

} // namespace

namespace {

// The inventory managers are built on the object manager, so they are created after the base setup
// and destroyed before the base teardown releases the types.
class PropertyDialogInventory : public PropertyDialogTest {
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        CreateInventoryManagers(m_objects.get());
    }
    void TearDown() override
    {
        DestroyInventoryManagers();
        PropertyDialogTest::TearDown();
    }
};

// An item is edited in the inventory's own entry. Its item class is shown but not editable, and
// the type's defaults keep their values.
TEST_F(PropertyDialogInventory, AnItemsSemanticsAreEditedAndItsTypeAndItemClassStay)
{
    // This call takes a reference that the test must release itself at the end.
    TInventory* inventory = g_InventoryManagers[0]->GetInventory(0);
    ASSERT_NE(inventory, nullptr);
    ObjectSemantics semantics{};
    SetObjectSemantic(semantics, kSemDoor, 7);
    SetObjectSemantic(semantics, kSemItemClass, 3);
    const int32_t entry = inventory->AddItem(0, 0, kDoor, semantics, -1, 0, true);
    // The dialog holds a reference of its own and releases it when it goes.
    TInventory* held = g_InventoryManagers[0]->GetInventory(0);
    ASSERT_EQ(held, inventory);
    const ObjectSemantics typeDefaults = Type(kDoor).defaults;
    {
        CPropertyDialog dialog(held, &inventory->Item(entry), nullptr, nullptr);
        EXPECT_EQ(dialog.Mode(), EPropertyMode::kInventoryItem);
        EXPECT_EQ(Label(dialog, "type_control"), "inventory item");
        EXPECT_EQ(Label(dialog, "scope_note_control"),
                  "Type and Flags: the type's (every object of it) - Semantics and More: this item's");
        EXPECT_EQ(dialog.Index(), kDoor);
        EXPECT_EQ(dialog.Templates().GetCount(), 0) << "no templates for an item";
        EXPECT_TRUE(dialog.IsChecked("sb_item_class"));
        EXPECT_EQ(dialog.ItemClassList()->Count(), 0) << "no list for an item";
        dialog.SetNumber("sb_door_value", 11);
        // The box is unticked on purpose, so the class value of 3 found later shows that storing
        // passed over semantic 19.
        dialog.SetChecked("sb_item_class", false);
        dialog.NextType();
        EXPECT_EQ(dialog.Index(), kDoor) << "an item does not browse";
    }
    EXPECT_EQ(GetObjectSemantic(inventory->Item(entry).semantics, kSemDoor), 11);
    EXPECT_EQ(GetObjectSemantic(inventory->Item(entry).semantics, kSemItemClass), 3) << "19 is left alone";
    EXPECT_EQ(Type(kDoor).defaults.mask, typeDefaults.mask);
    EXPECT_EQ(GetObjectSemantic(Type(kDoor).defaults, kSemDoor), 7);
    // The dialog has given back its reference and the inventory is still loaded, so it released
    // one and not both.
    ASSERT_TRUE(g_InventoryManagers[0]->IsLoaded(0)) << "our own reference is left";
    ReleaseInventory(inventory, false);
    EXPECT_FALSE(g_InventoryManagers[0]->IsLoaded(0)) << "the dialog released its reference";
}

// The item's inventory changes while the dialog is open: a Save's container
// pass drops generated items before it, items are added after it, or the
// item itself goes. The dialog stores into its own item or into none.
TEST_F(PropertyDialogInventory, AnItemWhoseInventoryChangedIsFoundAgainOrLeftAlone)
{
    enum class EChange { kPassDropsOneBefore, kManyAdded, kItselfRemoved };
    const EChange changes[] = {EChange::kPassDropsOneBefore, EChange::kManyAdded, EChange::kItselfRemoved};
    for (const EChange change : changes) {
        SCOPED_TRACE(int(change));
        DeleteEditorMessages();
        TInventory* inventory = g_InventoryManagers[0]->GetInventory(0);
        ASSERT_NE(inventory, nullptr);
        // Entries from the previous round are taken off the front until none remain, so the
        // indexes used below start from 0.
        while (inventory->EntryCount() > 0)
            inventory->RemoveItem(0);
        // Counted items added with no stacking keep entries of their own.
        ObjectSemantics counted{};
        SetObjectSemantic(counted, kSemCount, 1);
        ObjectSemantics generated = counted;
        SetObjectSemantic(generated, kSemGenerated, 0);
        ObjectSemantics door = counted;
        SetObjectSemantic(door, kSemDoor, 7);
        // Three entries result: a generated lamp at index 0 and two doors at 1 and 2. The doors
        // carry equal semantics and differ only in their place, 40 against 80.
        inventory->AddItem(0, 0, kLamp, generated, -1, 0, true);
        inventory->AddItem(40, 0, kDoor, door, -1, 0, true);
        inventory->AddItem(80, 0, kDoor, door, -1, 0, true);
        TInventory* held = g_InventoryManagers[0]->GetInventory(0);
        // The dialog gets the middle entry, which has a neighbour on both sides that could be
        // mistaken for it.
        auto* dialog = new CPropertyDialog(held, &inventory->Item(1), nullptr, nullptr);
        OpenEditorWindow(dialog, kPropertyDialogWindowId);
        dialog->SetNumber("sb_door_value", 11);
        dialog->SetNumber("Weight", 62);
        switch (change) {
        // The pass drops the generated lamp, so the edited door moves from index 1 to 0 and the
        // other door takes index 1.
        case EChange::kPassDropsOneBefore: g_InventoryManagers[0]->AssignContainerInventories(); break;
        case EChange::kManyAdded:
            // The 64 lamps go in at 120 to 2640, clear of the doors, and carry a count so that
            // they do not merge into one entry.
            for (int n = 0; n < 64; ++n)
                inventory->AddItem(120 + 40 * n, 0, kLamp, counted, -1, 0, true);
            break;
        // The second door slides into index 1, so a store by the old index would overwrite the
        // wrong item.
        case EChange::kItselfRemoved: inventory->RemoveItem(1); break;
        }
        dialog->Close();
        g_PlateManager->Update(0);
        EXPECT_EQ(Type(kDoor).weight, 62) << "the type's fields are stored";
        std::vector<int32_t> doors;
        // Collects the doors' values in entry order, so the result shows which of the two was
        // edited as well as the number stored.
        for (int32_t n = 0; n < inventory->EntryCount(); ++n)
            if (inventory->Item(n).objectType == kDoor)
                doors.push_back(GetObjectSemantic(inventory->Item(n).semantics, kSemDoor));
        if (change == EChange::kItselfRemoved) {
            EXPECT_EQ(doors, std::vector<int32_t>{7}) << "the other door is left alone";
            EXPECT_EQ(EditorMessageTexts(), std::vector<std::string>{"Could not find item back in inventory"});
        } else {
            // The first door has the typed 11 and the second keeps 7, whatever index they ended up
            // at.
            EXPECT_EQ(doors, (std::vector<int32_t>{11, 7}));
            EXPECT_TRUE(EditorMessageTexts().empty());
        }
        ReleaseInventory(inventory, false);
        // The inventory unloads with the test's own release, so the dialog gave its reference back
        // even when its item was gone.
        EXPECT_FALSE(g_InventoryManagers[0]->IsLoaded(0));
    }
}

} // namespace
