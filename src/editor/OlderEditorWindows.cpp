/*
 * Builds three editor windows from one layout file and carries their button presses to the code
 * that does the work. The property dialog is driven by tables: one lists the controls by id, the
 * others tie control names to semantic numbers or to flag bits of the type record. Show fills the
 * controls from two records and keeps the pointers; Apply, run by the OK button, reads the
 * controls back into those same records, so they must still be alive then. The tool box passes its
 * presses to its owner's function, and the maintenance window acts on the global world and
 * inventory managers.
 */
#include "editor/OlderEditorWindows.h"

#include "graphics/LightLibrary.h"
#include "gui/BMChooserControl.h"
#include "gui/BMCustomControl.h"
#include "gui/BMFormControl.h"
#include "gui/BMStaticControl.h"
#include "gui/BMStringEditControl.h"
#include "gui/BmgLayout.h"
#include "objects/InventoryManager.h"
#include "world/ObjectSemantics.h"
#include "world/ParentObject.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kOlderWindowsLayoutFile[] = "editpl.bmg";
// These two are handler ids, given to RegisterHandler. The controls use 0 and 1 as well, but as
// widget ids given to RegisterWidget, so the numbers must not be merged into one list.
constexpr int kOlderOkCallback = 0;
constexpr int kOlderCloseCallback = 1;
// The most characters Apply copies into the type record. The name limit also caps typing in the
// "Name" field, while the clothing code is cut only when Apply copies it.
constexpr int kObjectNameLimit = 15;
constexpr int kClothingCodeLimit = 7;

// One program-built control of the dialog, by GUI object id.
enum class EOlderControl { kChooser, kCaption, kNumber, kText, kLight };
// Which members count depends on the kind: captions have text but no name, so they can't be found
// by name later; fields have a name and a starting text but no text of their own.
struct TOlderControl {
    EOlderControl kind;
    const char* text; // chooser caption or caption text
    const char* name; // control name (chooser, field)
    const char* initial;
};

// The index of a row is the widget id its control is registered under, so id 4 is "treasureValue"
// and id 7 is the "Name" field. Inserting or moving a row shifts every later id away from the
// layout's numbering. The size is fixed by kObjectPropertyControlCount: too many rows fail to
// compile, but too few leave zeroed rows, which would be built as choosers without a caption or
// name.
constexpr TOlderControl kOlderControls[kObjectPropertyControlCount] = {
    {EOlderControl::kChooser, "Is Light", "IsLight", nullptr},
    {EOlderControl::kLight, "Type", "LightType", nullptr},
    {EOlderControl::kChooser, "Is Treasure", "IsTreasure", nullptr},
    {EOlderControl::kCaption, "Points", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "treasureValue", "0"},
    {EOlderControl::kChooser, "Can Move", "CanMove", nullptr},
    {EOlderControl::kCaption, "Name", nullptr, nullptr},
    {EOlderControl::kText, nullptr, "Name", ""},
    {EOlderControl::kChooser, "Block light", "LightBlocker", nullptr},
    {EOlderControl::kChooser, "Light Bridge", "LightBridge", nullptr},
    {EOlderControl::kChooser, "Cast shadow", "HasShadow", nullptr},
    {EOlderControl::kChooser, "Is Invisible", "IsInvisible", nullptr},
    {EOlderControl::kChooser, "Force Left", "ForceLeft", nullptr},
    {EOlderControl::kChooser, "Force Back", "ForceBack", nullptr},
    {EOlderControl::kChooser, "Force Floor", "ForceFloor", nullptr},
    {EOlderControl::kChooser, "Is Inside", "IsInside", nullptr},
    {EOlderControl::kChooser, "Disappears", "Disappears", nullptr},
    {EOlderControl::kChooser, "Is Slot", "IsSlot", nullptr},
    {EOlderControl::kCaption, "Slot Index", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "SlotValue", ""},
    {EOlderControl::kChooser, "Is Count", "IsCount", nullptr},
    {EOlderControl::kCaption, "Count Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "CountValue", ""},
    {EOlderControl::kChooser, "Is Key", "IsKey", nullptr},
    {EOlderControl::kCaption, "Key Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "KeyValue", ""},
    {EOlderControl::kChooser, "Is Door", "IsDoor", nullptr},
    {EOlderControl::kCaption, "Door Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "DoorValue", ""},
    {EOlderControl::kChooser, "Is Lever", "IsLever", nullptr},
    {EOlderControl::kCaption, "Lever Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "LeverValue", ""},
    {EOlderControl::kChooser, "Is Chest", "IsChest", nullptr},
    {EOlderControl::kCaption, "Chest Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "ChestValue", ""},
    {EOlderControl::kChooser, "Transforms", "Transforms", nullptr},
    {EOlderControl::kCaption, "Transform Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "TransformValue", ""},
    {EOlderControl::kChooser, "Is Function", "IsFunction", nullptr},
    {EOlderControl::kCaption, "Param1", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "Param1Value", ""},
    {EOlderControl::kCaption, "Param2", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "Param2Value", ""},
    {EOlderControl::kChooser, "Is Roof", "IsRoof", nullptr},
    {EOlderControl::kChooser, "DontLoopAnim", "DontLoopAnimation", nullptr},
    {EOlderControl::kCaption, "Animation", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "AnimationValue", "-1"},
    {EOlderControl::kChooser, "Is RealBlack", "IsRealBlack", nullptr},
    {EOlderControl::kChooser, "No LookThrough", "NoLookThrough", nullptr},
    {EOlderControl::kChooser, "Twinkle", "Twinkle", nullptr},
    {EOlderControl::kChooser, "Bow", "Bow", nullptr},
    {EOlderControl::kCaption, "Bow Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "BowValue", ""},
    {EOlderControl::kChooser, "DirectMove", "DirectMove", nullptr},
    {EOlderControl::kChooser, "MakeFloating", "MakeFloating", nullptr},
    {EOlderControl::kChooser, "WT/Use", "WTUse", nullptr},
    {EOlderControl::kChooser, "UseOn", "UseOn", nullptr},
    {EOlderControl::kCaption, "UseOn Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "UseOnValue", ""},
    {EOlderControl::kChooser, "PutOn", "PutOn", nullptr},
    {EOlderControl::kChooser, "Value", "Value", nullptr},
    {EOlderControl::kCaption, "Actual Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "ValueValue", ""},
    {EOlderControl::kChooser, "Weapon", "Weapon", nullptr},
    {EOlderControl::kCaption, "Damage", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "WeaponDamage", ""},
    {EOlderControl::kCaption, "Shape", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "WeaponShape", ""},
    {EOlderControl::kCaption, "Dice", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "WeaponDice", ""},
    {EOlderControl::kChooser, "Armor", "Armor", nullptr},
    {EOlderControl::kCaption, "Class", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "ArmorClass", ""},
    {EOlderControl::kCaption, "Shape", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "ArmorShape", ""},
    {EOlderControl::kChooser, "Locked", "Locked", nullptr},
    {EOlderControl::kChooser, "Carry", "Carry", nullptr},
    {EOlderControl::kChooser, "Walkthrough", "Walkthrough", nullptr},
    {EOlderControl::kChooser, "Property", "Property", nullptr},
    {EOlderControl::kCaption, "Property Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "PropertyValue", ""},
    {EOlderControl::kChooser, "Inventory", "Inventory", nullptr},
    {EOlderControl::kCaption, "Inventory Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "InventoryValue", ""},
    {EOlderControl::kChooser, "Strength", "Strength", nullptr},
    {EOlderControl::kCaption, "Strength Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "StrengthValue", ""},
    {EOlderControl::kChooser, "Breakable", "Breakable", nullptr},
    {EOlderControl::kCaption, "Breakable Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "BreakableValue", ""},
    {EOlderControl::kChooser, "CanCarry", "CanCarry", nullptr},
    {EOlderControl::kCaption, "CanCarry Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "CanCarryValue", ""},
    {EOlderControl::kChooser, "FunctionIndex", "FunctionIndex", nullptr},
    {EOlderControl::kCaption, "FunctionIndex Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "FunctionIndexValue", ""},
    {EOlderControl::kCaption, "ClothingCode Value", nullptr, nullptr},
    {EOlderControl::kText, nullptr, "ClothingCodeValue", ""},
    {EOlderControl::kCaption, "Weight Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "WeightValue", ""},
    {EOlderControl::kCaption, "UsageClass Value", nullptr, nullptr},
    {EOlderControl::kNumber, nullptr, "UsageClassValue", ""},
};

// The Tab ring of the fields, starting with the one that has the keys.
constexpr const char* kOlderTabRing[] = {
    "treasureValue",  "Name",           "SlotValue",      "CountValue",         "KeyValue",
    "DoorValue",      "LeverValue",     "ChestValue",     "TransformValue",     "Param1Value",
    "Param2Value",    "AnimationValue", "BowValue",       "UseOnValue",         "ValueValue",
    "WeaponDamage",   "WeaponShape",    "WeaponDice",     "ArmorClass",         "ArmorShape",
    "PropertyValue",  "InventoryValue", "StrengthValue",  "BreakableValue",     "CanCarryValue",
    "FunctionIndexValue", "ClothingCodeValue", "WeightValue", "UsageClassValue",
};

// A semantic with a value: chooser and field.
struct TOlderValueRow {
    int semantic;
    const char* chooser;
    const char* field;
};
// Show walks this table to fill both controls of a row; Apply looks rows up by semantic through
// OlderValueRow. A semantic added here is shown at once but is written back only when
// kOlderApplySteps also has a step for it.
constexpr TOlderValueRow kOlderValueRows[] = {
    {kSemTreasure, "IsTreasure", "TreasureValue"},  {kSemSlot, "IsSlot", "SlotValue"},
    {kSemCount, "IsCount", "CountValue"},           {kSemKey, "IsKey", "KeyValue"},
    {kSemDoor, "IsDoor", "DoorValue"},              {kSemLever, "IsLever", "LeverValue"},
    {kSemChest, "IsChest", "ChestValue"},           {kSemTransforms, "Transforms", "TransformValue"},
    {kSemUseOn, "UseOn", "UseOnValue"},             {kSemValue, "Value", "ValueValue"},
    {kSemProperty, "Property", "PropertyValue"},    {kSemInventory, "Inventory", "InventoryValue"},
    {kSemStrength, "Strength", "StrengthValue"},    {kSemCanCarry, "CanCarry", "CanCarryValue"},
    {kSemFunction, "FunctionIndex", "FunctionIndexValue"},
};
// A semantic without a value: its chooser.
struct TOlderFlagRow {
    int semantic;
    const char* chooser;
};
// A semantic may have more than one row here. Show sets the chooser of each row, whereas
// OlderFlagRow finds only the first, so the order of rows with the same semantic matters.
constexpr TOlderFlagRow kOlderFlagRows[] = {
    {kSemInvisible, "IsInvisible"}, {kSemInside, "IsInside"}, {kSemDisappears, "Disappears"},
    {kSemWithUse, "WTUse"},         {kSemLocked, "PutOn"},    {kSemLocked, "Locked"},
    {kSemWalkThrough, "Walkthrough"}, {kSemMove, "CanMove"},
};
// The type record's flag choosers.
struct TOlderTypeFlag {
    int32_t bit;
    const char* chooser;
};
// Show and Apply both run over this table, so one new row is enough to show and store another
// flag. Bits without a row are left as they are in the record.
constexpr TOlderTypeFlag kOlderTypeFlags[] = {
    {kSbLightBlocker, "LightBlocker"}, {kSbLightBridge, "LightBridge"},
    {kSbShadow, "HasShadow"},          {kSbForceLeftwall, "ForceLeft"},
    {kSbForceBackwall, "ForceBack"},   {kSbForceFloor, "ForceFloor"},
    {kSbDontLoopAnimation, "DontLoopAnimation"}, {kSbRealBlack, "IsRealBlack"},
    {kSbNoLookThrough, "NoLookThrough"}, {kSbTwinkle, "Twinkle"},
    {kSbDirectMove, "DirectMove"},     {kSbMakeFloating, "MakeFloating"},
};

// The steps of Apply, in order.
enum class EOlderStep { kValue, kFlag, kLight, kLocked };
// The kind picks the branch in Apply. The kLight and kLocked branches name their semantics
// themselves and don't read the semantic given here; the other two branches depend on it.
struct TOlderApplyStep {
    EOlderStep kind;
    int semantic;
};
// Apply uses the looked-up row without a null check, so a kValue step needs a row in
// kOlderValueRows and a kFlag step one in kOlderFlagRows.
constexpr TOlderApplyStep kOlderApplySteps[] = {
    {EOlderStep::kValue, kSemTreasure},  {EOlderStep::kFlag, kSemInvisible}, {EOlderStep::kFlag, kSemInside},
    {EOlderStep::kValue, kSemSlot},      {EOlderStep::kValue, kSemCount},    {EOlderStep::kValue, kSemKey},
    {EOlderStep::kValue, kSemDoor},      {EOlderStep::kValue, kSemLever},    {EOlderStep::kFlag, kSemInside},
    {EOlderStep::kFlag, kSemDisappears}, {EOlderStep::kValue, kSemChest},    {EOlderStep::kLight, kSemLight},
    {EOlderStep::kValue, kSemTransforms}, {EOlderStep::kFlag, kSemWithUse},  {EOlderStep::kValue, kSemUseOn},
    {EOlderStep::kFlag, kSemLocked},     {EOlderStep::kValue, kSemValue},    {EOlderStep::kLocked, kSemLocked},
    {EOlderStep::kFlag, kSemWalkThrough}, {EOlderStep::kFlag, kSemMove},     {EOlderStep::kValue, kSemProperty},
    {EOlderStep::kValue, kSemInventory}, {EOlderStep::kValue, kSemStrength}, {EOlderStep::kValue, kSemCanCarry},
    {EOlderStep::kValue, kSemFunction},
};

// Whether the form (or a form or custom control inside it) holds the control.
bool OlderFormHolds(CBMControl* holder, const CBMControl* control)
{
    // A null holder is an ordinary case: the window may have no form, and a custom control or form
    // may have an empty child.
    if (!holder)
        return false;
    if (holder == control)
        return true;
    if (auto* custom = dynamic_cast<CBMCustomControl*>(holder))
        return OlderFormHolds(custom->Child(), control);
    if (auto* form = dynamic_cast<CBMFormControl*>(holder)) {
        for (int i = 0; i < form->Count(); ++i)
            if (OlderFormHolds(form->Child(i), control))
                return true;
    }
    return false;
}

// Gives the first row of the semantic, or null. For kSemLocked that is the "PutOn" row; the
// "Locked" chooser is read by the kLocked step instead.
const TOlderFlagRow* OlderFlagRow(int semantic)
{
    for (const TOlderFlagRow& row : kOlderFlagRows)
        if (row.semantic == semantic)
            return &row;
    return nullptr;
}

const TOlderValueRow* OlderValueRow(int semantic)
{
    for (const TOlderValueRow& row : kOlderValueRows)
        if (row.semantic == semantic)
            return &row;
    return nullptr;
}

} // namespace

// The order of the steps counts. The light names must be complete before a chooser is given their
// table, the controls and handlers are registered before Assemble builds the form, and only after
// that can it be known which controls the form took and which fields can be linked.
CObjectPropertyDialog::CObjectPropertyDialog()
{
    SetName(kObjectPropertyLayout);
    if (g_LightLibrary) {
        for (int32_t i = 0; i < g_LightLibrary->NameCount(); ++i) {
            const std::string& name = g_LightLibrary->NameListEntry(i);
            // Only the pointer is kept, not a copy of the text, so the library's strings have to
            // stay in place for as long as the chooser may read them. An empty name becomes a null
            // entry, which keeps the index equal to the light's number in the library.
            m_lightNames.push_back(name.empty() ? nullptr : name.c_str());
        }
    }
    // Taken after the last push_back, because a growing vector moves its array and would leave
    // this pointer stale. With no library the count is 0.
    m_lightTable = m_lightNames.data();
    m_lightCount = int32_t(m_lightNames.size());

    std::vector<CBMStringEditControl*> fields;
    for (int id = 0; id < kObjectPropertyControlCount; ++id) {
        const TOlderControl& row = kOlderControls[id];
        CBMControl* control = nullptr;
        switch (row.kind) {
        case EOlderControl::kChooser: {
            // The choosers built here have two values, and Show and Apply take 1 as yes and 0 as
            // no. Each starts at 0, so a dialog that has not been shown a record reads as all no.
            CBMChooserControl* chooser = CreateYesNoChooser(kOlderWindowsLayoutFile);
            chooser->m_nextX = 180;
            chooser->m_previousX = 160;
            chooser->m_valueX = 100;
            chooser->m_valueY = 3;
            chooser->SetLabel(row.text);
            chooser->m_labelX = 0;
            chooser->m_labelY = 3;
            chooser->m_current = 0;
            control = chooser;
            break;
        }
        case EOlderControl::kLight: {
            // This chooser receives the addresses of the two members, not their values. They must
            // therefore stay valid as long as the chooser does, and the dialog object can't be
            // moved in memory after this.
            auto* chooser =
                new CBMChooserControl(LoadBmgObject(kOlderWindowsLayoutFile, "Next Button", 0),
                                      LoadBmgObject(kOlderWindowsLayoutFile, "Previous Button", 0), &m_lightCount,
                                      &m_lightTable);
            chooser->m_nextX = 320;
            chooser->m_previousX = 300;
            chooser->m_valueX = 100;
            chooser->m_valueY = 3;
            chooser->SetLabel(row.text);
            chooser->m_labelY = 3;
            control = chooser;
            break;
        }
        case EOlderControl::kCaption:
            control = new CBMStaticControl(row.text);
            break;
        case EOlderControl::kNumber:
        case EOlderControl::kText: {
            auto* field = new CBMStringEditControl(row.initial, 0);
            field->m_multiLine = 0;
            field->m_fieldWidth = 100;
            // Number fields are marked numeric. Of the text fields only "Name" gets a length limit
            // here; "ClothingCodeValue" can hold a longer text than Apply will store.
            if (row.kind == EOlderControl::kNumber)
                field->m_numeric = 1;
            else if (std::strcmp(row.name, "Name") == 0)
                field->m_maxLength = kObjectNameLimit;
            fields.push_back(field);
            control = field;
            break;
        }
        }
        if (row.name)
            control->SetName(row.name);
        // Kept in id order, so that after Assemble each control can be checked against the
        // finished form.
        m_widgets.push_back(control);
        RegisterWidget(id, control);
    }
    RegisterHandler(kOlderOkCallback, OnOk, this, 0);
    RegisterHandler(kOlderCloseCallback, OnClose, this, 0);
    Assemble(kOlderWindowsLayoutFile, kObjectPropertyLayout, kObjectPropertyWidth, kObjectPropertyHeight);

    // Widgets the layout did not take stay ours.
    CBMControl* form = GetForm();
    // The loop takes the entries by reference so that a deleted control's entry becomes null in
    // m_widgets itself. Controls found in the form are left alone, since the form holds them now.
    // If there is no form at all, every control built above is deleted here.
    for (CBMControl*& widget : m_widgets) {
        if (!OlderFormHolds(form, widget)) {
            delete widget;
            widget = nullptr;
        }
    }
    // Each field points to the next one in the list, and the remainder closes the ring: of the 29
    // names the last has index 28, and 29 % 29 leads back to index 0. A field missing from the
    // form is skipped, and the field before it gets a null successor.
    constexpr int ringSize = int(sizeof kOlderTabRing / sizeof kOlderTabRing[0]);
    for (int i = 0; i < ringSize; ++i) {
        auto* field = Find<CBMStringEditControl>(kOlderTabRing[i]);
        if (field)
            field->m_nextEditor = Find<CBMStringEditControl>(kOlderTabRing[(i + 1) % ringSize]);
    }
    if (auto* first = Find<CBMStringEditControl>(kOlderTabRing[0]))
        first->SetEditing(1);
}

CObjectPropertyDialog::~CObjectPropertyDialog()
{
    // Done here and not left to the base class, because the light chooser points into members of
    // this class, and those are already destroyed when the base destructor runs.
    DeleteInnerPlate();
}

// Remembers both pointers, including null ones, and Apply skips a record that is null. No copy is
// taken, so the caller's records must outlast the dialog or be replaced by another call.
void CObjectPropertyDialog::Show(ObjectSemantics* semantics, CParentObject* object)
{
    m_semantics = semantics;
    m_object = object;
    auto setChooser = [this](const char* name, bool yes) {
        if (auto* chooser = Find<CBMChooserControl>(name))
            chooser->m_current = yes ? 1 : 0;
    };
    auto setField = [this](const char* name, const char* text) {
        if (auto* field = Find<CBMStringEditControl>(name))
            field->SetText(text);
    };
    char text[32];
    if (semantics) {
        for (const TOlderValueRow& row : kOlderValueRows) {
            const bool present = HasSemantic(semantics->mask, row.semantic);
            // A value field is written only when the semantic is present, so the number of an
            // earlier record may stay visible beside a chooser at no. It does no harm: with the
            // chooser at no, Apply removes the semantic without reading the field.
            if (present) {
                std::snprintf(text, sizeof text, "%d", GetSemantic(semantics->values, semantics->mask, row.semantic));
                setField(row.field, text);
            }
            setChooser(row.chooser, present);
        }
        for (const TOlderFlagRow& row : kOlderFlagRows)
            setChooser(row.chooser, HasSemantic(semantics->mask, row.semantic));
        const bool light = HasSemantic(semantics->mask, kSemLight);
        setChooser("IsLight", light);
        if (light) {
            // The stored light value is used directly as the index into the list of names, the
            // reverse of what Apply does with it.
            if (auto* chooser = Find<CBMChooserControl>("LightType"))
                chooser->m_current = GetSemantic(semantics->values, semantics->mask, kSemLight);
        }
    }
    if (object) {
        for (const TOlderTypeFlag& flag : kOlderTypeFlags)
            setChooser(flag.chooser, (object->flags & flag.bit) != 0);
        std::snprintf(text, sizeof text, "%d", object->animation);
        setField("AnimationValue", text);
        // The extra zero byte ends the text even when the name fills its whole field and has no
        // terminator of its own.
        char name[kParentNameSize + 1] = {};
        std::memcpy(name, object->name, kParentNameSize);
        setField("Name", name);
        const size_t codeLength = strnlen(object->clothingCode, kClothingCodeSize);
        char code[kClothingCodeSize + 1] = {};
        // strnlen gives the full field size when there is no terminator. Such a code is shown as
        // empty instead of being read as text; a shorter one is copied up to its terminator.
        if (codeLength < size_t(kClothingCodeSize))
            std::memcpy(code, object->clothingCode, codeLength);
        setField("ClothingCodeValue", code);
    }
}

// Writes the controls into the records last given to Show. The state of the choosers decides
// everything: yes sets a semantic or flag, no takes it away, whatever it was before.
void CObjectPropertyDialog::Apply()
{
    auto chosen = [this](const char* name) {
        auto* chooser = Find<CBMChooserControl>(name);
        // A chooser that the layout left out counts as no, so Apply clears the semantic or flag
        // behind it.
        return chooser && chooser->Current() == 1;
    };
    auto fieldText = [this](const char* name) -> const char* {
        const auto* field = Find<CBMStringEditControl>(name);
        // A missing field reads as empty text. For a number that means 0, since atoi gives 0 when
        // there are no digits.
        return field ? field->GetText() : "";
    };
    if (ObjectSemantics* semantics = m_semantics) {
        for (const TOlderApplyStep& step : kOlderApplySteps) {
            switch (step.kind) {
            case EOlderStep::kValue: {
                const TOlderValueRow* row = OlderValueRow(step.semantic);
                if (!chosen(row->chooser)) {
                    RemoveSemantic(semantics->values, semantics->mask, step.semantic);
                    break;
                }
                const int value = std::atoi(fieldText(row->field));
                // These three semantics hand the whole number over as the first byte value, with 0
                // as the second. The others split it: 300 goes in as 300 / 256 = 1 and 300 & 0xFF
                // = 44.
                if (step.semantic == kSemTreasure || step.semantic == kSemSlot || step.semantic == kSemFunction)
                    SetSemanticBytes(semantics->values, semantics->mask, step.semantic, value, 0);
                else
                    SetSemanticBytes(semantics->values, semantics->mask, step.semantic, value / 256, value & 0xFF);
                break;
            }
            case EOlderStep::kFlag: {
                const TOlderFlagRow* row = OlderFlagRow(step.semantic);
                // Setting a flag touches only its mask bit, with no value stored. Taking it away
                // goes through RemoveSemantic, which is given the values as well as the mask.
                if (chosen(row->chooser))
                    semantics->mask |= int32_t(1u << step.semantic);
                else
                    RemoveSemantic(semantics->values, semantics->mask, step.semantic);
                break;
            }
            case EOlderStep::kLight:
                if (chosen("IsLight")) {
                    auto* light = Find<CBMChooserControl>("LightType");
                    SetSemanticBytes(semantics->values, semantics->mask, kSemLight, light ? light->Current() : 0, 0);
                } else {
                    RemoveSemantic(semantics->values, semantics->mask, kSemLight);
                }
                break;
            case EOlderStep::kLocked:
                // Locking also marks the object closed. Unlocking removes kSemLocked only, so a
                // kSemClosed bit that is already set stays set.
                if (chosen("Locked"))
                    semantics->mask |= int32_t((1u << kSemLocked) | (1u << kSemClosed));
                else
                    RemoveSemantic(semantics->values, semantics->mask, kSemLocked);
                break;
            }
        }
    }
    if (CParentObject* object = m_object) {
        for (const TOlderTypeFlag& flag : kOlderTypeFlags) {
            if (chosen(flag.chooser))
                object->flags |= flag.bit;
            else
                object->flags &= ~flag.bit;
        }
        object->animation = std::atoi(fieldText("AnimationValue"));
        // Both text fields are zeroed first, because strncpy writes no more than its limit and
        // would leave the tail of a longer old text behind. When the typed text reaches the limit,
        // strncpy adds no terminator either, and the zeroing has to supply it.
        std::memset(object->name, 0, kParentNameSize);
        std::strncpy(object->name, fieldText("Name"), kObjectNameLimit);
        std::memset(object->clothingCode, 0, kClothingCodeSize);
        std::strncpy(object->clothingCode, fieldText("ClothingCodeValue"), kClothingCodeLimit);
    }
}

// The data pointer is the dialog that registered itself in the constructor. Apply runs before
// Close because it still needs the window's controls.
void CObjectPropertyDialog::OnOk(void* data, int, intptr_t)
{
    auto* dialog = static_cast<CObjectPropertyDialog*>(data);
    dialog->Apply();
    dialog->Close();
}

void CObjectPropertyDialog::OnClose(void* data, int, intptr_t)
{
    static_cast<CObjectPropertyDialog*>(data)->Close();
}

// The window neither reads nor owns the data pointer; it only passes it along with each press, so
// it must stay valid while the tool box is open.
CEditorToolBox::CEditorToolBox(void* data, TBMCallback function)
{
    SetName(kEditorToolBoxLayout);
    for (int id = 1; id <= 4; ++id)
        RegisterHandler(id, function, data, 0);
    Assemble(kOlderWindowsLayoutFile, kEditorToolBoxLayout, kEditorToolBoxWidth, kEditorToolBoxHeight);
}

CEditorToolBox::~CEditorToolBox()
{
    DeleteInnerPlate();
}

// The flag is only remembered here, not set: the opener marks the window as open itself. The int
// must outlive the window, because the destructor writes to it.
CGeneralEditCommandsDlg::CGeneralEditCommandsDlg(int* open) : m_open(open)
{
    SetName(kGeneralEditCommandsLayout);
    RegisterHandler(1, OnUpdateMap, this, 0);
    RegisterHandler(2, OnCompressWorld, this, 0);
    RegisterHandler(3, OnRefreshItemSemantics, this, 0);
    Assemble(kOlderWindowsLayoutFile, kGeneralEditCommandsLayout, kGeneralEditCommandsWidth,
             kGeneralEditCommandsHeight);
}

CGeneralEditCommandsDlg::~CGeneralEditCommandsDlg()
{
    if (m_open)
        *m_open = 0;
    DeleteInnerPlate();
}

// Like the other two maintenance handlers, this ignores its arguments and works on global state.
// Without a loaded world the button does nothing.
void CGeneralEditCommandsDlg::OnUpdateMap(void*, int, intptr_t)
{
    if (g_World)
        g_World->UpdateMap();
}

void CGeneralEditCommandsDlg::OnCompressWorld(void*, int, intptr_t)
{
    if (g_World)
        g_World->CompressWorld();
}

void CGeneralEditCommandsDlg::OnRefreshItemSemantics(void*, int, intptr_t)
{
    // The list may have empty places, so each manager is tested before its items are refreshed.
    for (TInventoryManager* manager : g_InventoryManagers)
        if (manager)
            manager->RefreshItemSemantics();
}

void CGeneralEditCommandsDlg::OnClose(void* data, int, intptr_t)
{
    static_cast<CGeneralEditCommandsDlg*>(data)->Close();
}
