/*
 * Edits the record of an object type and, depending on the mode, the semantics of that type, of
 * one placed object or of one inventory item. The constructors fix the mode and a key for what is
 * edited; Create then builds the controls and LoadRecord fills them. The controls are the working
 * copy: StoreRecord carries them back on a type change, on a save and at destruction unless the
 * dialog was cancelled. Objects and items are looked up again by key for each use, since they can
 * move or vanish while the dialog is open. Child windows report back through static callbacks that
 * carry the dialog as data.
 */
#include "editor/PropertyDialog.h"

#include "editor/EditorImageView.h"
#include "editor/EditorServices.h"
#include "editor/EditorShell.h"
#include "editor/LookupWindows.h"
#include "editor/ObjectTypeFiles.h"
#include "graphics/ImageManager.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMListControl.h"
#include "gui/BMStaticControl.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "platform/win32/WinUser.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "world/MapManager.h"
#include "world/ObjectInstance.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr char kEditorLayoutFile[] = "editpl.bmg";
constexpr int32_t kItemClassSemanticValue = kSemItemClass;
constexpr int kVirtualUp = 0x26;
constexpr int kVirtualDown = 0x28;
// The button slot AskQuestion gives the caller's callback, for the save question as well as for
// the removal.
constexpr int kConfirmRemoveButton = 2;
constexpr int kQuestionWidth = 320;
constexpr int kQuestionX = 20;
constexpr int kQuestionY = 20;
constexpr char kNoStoryName[] = "<no name found>";
constexpr char kStoryNamePrompt[] = "specify the new zandre name";
constexpr int kPickWindowX = 50;
constexpr int kPickWindowY = 50;
constexpr int kNameInputX = 320;
constexpr int kNameInputY = 200;

// Written by the destructor and read by Create, so the next dialog opens on the tab the last one
// was closed on.
int32_t g_RememberedTab = 0;
// Null until the first Copy and shared by all dialogs, so properties can be carried from one to
// the next.
std::unique_ptr<CParentObject> g_PropertyClipboard;

// The type's number fields and their controls.
struct TPropertyNumberField {
    // The control's name in the layout. A field whose control the layout lacks is skipped when
    // storing.
    const char* control;
    int32_t CParentObject::*field;
};
// LoadStatic and StoreStatic both walk this table, so a new row is loaded and stored without
// further code. ClearFields names its fields by hand and does not follow it.
constexpr TPropertyNumberField kPropertyNumberFields[] = {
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

// The flag check boxes in bit order.
constexpr const char* kPropertyFlagBoxes[kParentFlagCount] = {
    "sb_sleep",          "sb_transparent",      "sb_shadow",          "sb_use_class",
    "sb_real_black",     "sb_force_backwall",   "sb_force_leftwall",  "sb_force_floor",
    "sb_no_look_through", "sb_twinkle",         "sb_bow",             "sb_direct_move",
    "sb_ambient_sound",  "sb_light_blocker",    "sb_light_bridge",    "sb_dont_loop_animation",
    "sb_make_floating",  "sb_walk_on",          "sb_additive",        "sb_need_perfect_match",
    "sb_show_in_object_box", "sb_put_on",       "sb_repulsive",       "sb_shoot_through",
    "sb_ignore_object_in_can_reach_check",
};
// Flags the clear leaves alone: put on and the three above it.
constexpr int kFlagsClearedBelow = 21;

// How a semantic's value field is stored.
enum class EStore {
    kHighLow,   // (v / 256, v)
    kByte,      // (v, 0)
    kSigned,    // (h, v), h taking a negative v as its 16-bit pattern
    kPresent,   // no value
    kWhole,     // SetSemantic (bit, v)
    kStory,     // the story flag: names only
    kItemClass, // the item class list
    kShown,     // never stored
};

// Ties a semantic to its controls. The bit is the semantic's number, not a mask, and value is null
// where there is a box but no edit field.
struct TSemanticControl {
    int bit;
    const char* box;
    const char* value;
    EStore store;
};
// Storing finds its row by bit, so the gap at 20 is allowed. A row is loaded from here, but it is
// stored only if its bit also stands in the store order; 22 does not and is display only.
constexpr TSemanticControl kSemanticControls[] = {
    {0, "sb_function_parameter", "sb_function_parameter_value", EStore::kHighLow},
    {1, "sb_slot", "sb_slot_value", EStore::kByte},
    {2, "sb_treasure", "sb_treasure_value", EStore::kByte},
    {3, "sb_count", "sb_count_value", EStore::kHighLow},
    {4, "sb_key", "sb_key_value", EStore::kHighLow},
    {5, "sb_door", "sb_door_value", EStore::kHighLow},
    {6, "sb_lever", "sb_lever_value", EStore::kHighLow},
    {7, "sb_inside", nullptr, EStore::kPresent},
    {8, "sb_zandre", "sb_zandre_value", EStore::kStory},
    {9, "sb_disappears", nullptr, EStore::kPresent},
    {10, "sb_chest", "sb_chest_value", EStore::kHighLow},
    {11, "sb_light", "sb_light_value", EStore::kByte},
    {12, "sb_transforms", "sb_transforms_value", EStore::kHighLow},
    {13, "sb_wt_use", nullptr, EStore::kPresent},
    {14, "sb_use_on", "sb_use_on_value", EStore::kSigned},
    {15, "sb_generated", nullptr, EStore::kPresent},
    {16, "sb_value", "sb_value_value", EStore::kHighLow},
    {17, "sb_function", "sb_function_value", EStore::kByte},
    {18, "sb_move", nullptr, EStore::kPresent},
    {19, "sb_item_class", nullptr, EStore::kItemClass},
    {21, "sb_locked", nullptr, EStore::kPresent},
    {22, "sb_broken", nullptr, EStore::kShown},
    {23, "sb_can_carry", "sb_can_carry_value", EStore::kHighLow},
    {24, "sb_walk_through", nullptr, EStore::kPresent},
    {25, "sb_closed", nullptr, EStore::kPresent},
    {26, "sb_property", "sb_property_value", EStore::kHighLow},
    {27, "sb_stolen", nullptr, EStore::kPresent},
    {28, "sb_player_block", nullptr, EStore::kPresent},
    {29, "sb_invisible", nullptr, EStore::kPresent},
    {30, "sb_inventory", "sb_inventory_value", EStore::kWhole},
    {31, "sb_strength", "sb_strength_value", EStore::kSigned},
};
// The order in which the semantics are stored, before 19 and 20.
constexpr int kSemanticStoreOrder[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                       16, 17, 18, 30, 31, 21, 23, 24, 25, 26, 27, 28, 29, 0};

// Null for a bit without a row, such as 20.
const TSemanticControl* SemanticControl(int bit)
{
    for (const TSemanticControl& control : kSemanticControls)
        if (control.bit == bit)
            return &control;
    return nullptr;
}

CObjectManager* Objects()
{
    return g_ObjectManager;
}

bool ShiftAndCtrlHeld()
{
    // The high bit of GetAsyncKeyState tells whether the key is down at the moment of the call, so
    // this must be asked while the click is being handled, not later from a question's callback.
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) && (GetAsyncKeyState(VK_CONTROL) & 0x8000);
}

int32_t ParseNumber(const char* text)
{
    // strtol sets errno on overflow but does not reset it on success, so an old error would
    // otherwise be taken for one of this call.
    errno = 0;
    const long value = std::strtol(text ? text : "", nullptr, 10);
    // Where long has 32 bits an overflow shows only in errno, where it has 64 only in the
    // comparison, so both are tested. The result is clamped by sign: 3000000000 gives INT32_MAX.
    if (errno != 0 || value > INT32_MAX || value < INT32_MIN)
        return value < 0 ? INT32_MIN : INT32_MAX;
    return int32_t(value);
}

void StoreSemanticValue(ObjectSemantics& semantics, const TSemanticControl& control, int32_t v)
{
    switch (control.store) {
    case EStore::kHighLow:
        // A value of 300 is handed over as 1 and 300; the second number is not cut to a byte here.
        SetSemanticBytes(semantics.values, semantics.mask, control.bit, v / 256, v);
        break;
    case EStore::kByte:
        SetSemanticBytes(semantics.values, semantics.mask, control.bit, v, 0);
        break;
    case EStore::kSigned: {
        // Plain division would lose the sign of small negative values, as -2 / 256 is 0. Adding
        // 65536 first gives 65534 / 256 = 255, the high byte of the 16-bit pattern 0xFFFE; 300
        // simply gives 1.
        const int32_t high = v < 0 ? (v + 65536) / 256 : v / 256;
        SetSemanticBytes(semantics.values, semantics.mask, control.bit, high, v);
        break;
    }
    case EStore::kPresent:
        SetSemanticBytes(semantics.values, semantics.mask, control.bit, 0, 0);
        break;
    case EStore::kWhole:
        SetSemantic(semantics.values, semantics.mask, control.bit, v);
        break;
    // The story flag changes through its own methods and the item class is stored at the end of
    // StoreSemantics, so nothing may be written for them here.
    case EStore::kStory:
    case EStore::kItemClass:
    case EStore::kShown:
        break;
    }
}

} // namespace

// ---- Building

CPropertyDialog::CPropertyDialog(CObjectInstance* instance, TBMCallback close, void* data, bool withParent)
    : m_withParent(withParent), m_close(close), m_closeData(data)
{
    // The templates are applied by the control key combinations in OnKeyDown.
    m_templates.Load(kPropertyTemplatesFile);
    if (instance)
        m_index = instance->parent;
    if (instance && withParent) {
        // This mode is opened from an object but edits the type: m_editsObject is not set here, so
        // the semantics shown are the type's defaults.
        m_mode = EPropertyMode::kInstanceAndParent;
    } else if (instance) {
        m_mode = EPropertyMode::kObjectInstance;
        // An instance's position is relative to the view origin, while the key holds world
        // coordinates, so that scrolling does not lose the object. With the origin at 1000 and x
        // at 40 the key gets 1040.
        const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
        const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
        m_object = {originX + instance->x, originY + instance->y, instance->tileSlot, instance->externalIndex,
                    instance->parent};
        // Must be set before Create, whose LoadRecord asks EditsInstance which semantics to show.
        m_editsObject = true;
    }
    Create();
}

// With an item, its own semantics are edited; without one the dialog falls back to editing a type.
CPropertyDialog::CPropertyDialog(TInventory* inventory, TInventoryItem* item, TBMCallback close, void* data)
    : m_inventory(inventory), m_close(close), m_closeData(data)
{
    m_mode = item ? EPropertyMode::kInventoryItem : EPropertyMode::kParentObject;
    if (item) {
        m_index = item->objectType;
        // The key is a copy of the item's identifying fields. The entry number starts at -1 and is
        // only a hint for FindItem, which can do without it.
        m_item = {-1, item->objectType, item->x, item->y, item->slot};
        for (int32_t n = 0; inventory && n < inventory->EntryCount(); ++n)
            if (&inventory->Item(n) == item)
                m_item.entry = n;
    }
    Create();
}

// Takes world coordinates, unlike the positions inside an instance, so they go into the key
// unchanged.
CPropertyDialog::CPropertyDialog(int32_t x, int32_t y, int32_t slot, TBMCallback close, void* data)
    : m_close(close), m_closeData(data)
{
    m_templates.Load(kPropertyTemplatesFile);
    // The dialog owns the instance. It comes back null when the slot has no usable entry, and then
    // no object is edited.
    m_temporary.reset(MakeTemporaryInstance(x, y, slot));
    if (m_temporary) {
        m_index = m_temporary->parent;
        m_mode = EPropertyMode::kTemporaryInstance;
        m_object = {x, y, slot, m_temporary->externalIndex, m_temporary->parent};
        m_editsObject = true;
    }
    Create();
}

// Shared end of the constructors. Mode, index and key must be set before it runs, because it ends
// by loading and showing the record.
void CPropertyDialog::Create()
{
    SetName(kPropertyDialogLayout);
    CObjectManager* objects = Objects();
    // An index without a type falls back to type 0. Record still returns null if there are no
    // types at all.
    if (m_index < 0 || !objects || m_index >= objects->ParentCount())
        m_index = 0;
    m_itemClasses = new CEditorListBox;
    m_itemClasses->SetName("item_class_list");
    // The editor's scaled pictures; the game's where no editor shell made them.
    m_image = new CEditorImageView(g_ScaledImageManager ? g_ScaledImageManager : g_ImageManager);
    m_image->SetName("object_image");
    // The two widgets are made here and registered by id before Assemble, so that the layout can
    // place them.
    RegisterWidget(kPropertyItemClassObject, m_itemClasses);
    // Each button gets the same handler with its own id as the value, which is what OnButton
    // switches on.
    for (const int id : std::initializer_list<int>{kPropertySaveCallback, kPropertyPreviousCallback, kPropertyNextCallback, 6, 7,
                         kPropertyPickLightCallback, kPropertyPickFunctionCallback, kPropertyPickParameterCallback,
                         kPropertyPickTreasureCallback, kPropertyAdoptCallback, kPropertyCopyCallback,
                         kPropertyPasteCallback, kPropertyCancelCallback})
        RegisterHandler(id, OnButton, this, id);
    RegisterWidget(kPropertyImageObject, m_image);
    Assemble(kEditorLayoutFile, kPropertyDialogLayout, kPropertyDialogWidth, kPropertyDialogHeight);
    // If the layout did not take the widget into the form, the form will not delete it, so the
    // dialog keeps ownership itself.
    if (!FormHolds(m_itemClasses))
        m_ownItemClasses.reset(m_itemClasses);
    if (!FormHolds(m_image))
        m_ownImage.reset(m_image);
    SetPersistKeys(kEditorWindowPersistKey, kPropertyDialogWindowId, 1, 0);

    // The remembered number may come from outside through SetRememberedTab, so it is checked
    // against the pages there are.
    if (auto* tab = Find<CBMTabControl>("tab_control"))
        if (g_RememberedTab >= 0 && g_RememberedTab < tab->PageCount())
            tab->SetCurrent(g_RememberedTab);
    for (const char* name : {"sb_zandre", "sb_broken", "sb_generated", "sb_light_blocker", "sb_light_bridge",
                             "sb_inventory", "sb_item_class", "automap"})
        if (auto* box = Find<CBMCheckBoxControl>(name))
            box->SetCallback(OnCheck, reinterpret_cast<intptr_t>(this));
    if (auto* index = Find<CBMEditControl>("object_index"))
        index->SetEnterCallback(OnIndexEnter, this);
    // The user cannot type this value; OnCheck sets it to 0 when the box is clicked.
    SetReadOnly("sb_inventory_value", true);
    // The mode is already set. This call is for the labels, which exist only once the form is
    // assembled.
    SetMode(m_mode);
    LoadRecord();
    ShowImage();
}

// The order matters: storing needs the controls, the inventory and the object key, so all of these
// are let go after it, and the form goes last.
CPropertyDialog::~CPropertyDialog()
{
    // The open children go at once: their callbacks name this dialog.
    for (CPlate* child : {m_confirmation, m_nameInput})
        RemoveChild(child);
    ClosePickWindow();
    m_confirmation = nullptr;
    m_nameInput = nullptr;
    // Closing without Cancel therefore keeps the edits in memory; writing the types to the file is
    // left to SaveParents.
    if (!m_cancelled)
        StoreRecord();
    m_temporary.reset();
    m_editsObject = false;
    // Released after StoreRecord, which may still write into one of the inventory's items.
    if (m_inventory)
        ReleaseInventory(m_inventory, true);
    m_inventory = nullptr;
    // Centres on the origin the view already has, after the store, so that the world works with
    // the new light flags.
    if (m_lightChanged && g_World)
        g_World->CenterOn(g_World->ViewOriginX(), g_World->ViewOriginY());
    // The receiver gets the dialog's address while the destructor is still running, so it should
    // use it to recognise the dialog and not keep it.
    if (m_close)
        m_close(m_closeData, 0, reinterpret_cast<intptr_t>(this));
    // Read before the form is deleted, as the tab control goes with it.
    if (auto* tab = Find<CBMTabControl>("tab_control"))
        g_RememberedTab = tab->Current();
    DeleteInnerPlate();
}

void CPropertyDialog::SetMode(EPropertyMode mode)
{
    m_mode = mode;
    // Indexed by the mode's number, like the notes below. A new mode needs an entry in both tables
    // at its place in the enum.
    static constexpr const char* kLabels[] = {"parent object", "object instance", "instance and parent",
                                              "inventory item", "object instance"};
    if (auto* label = Find<CBMStaticControl>("type_control"))
        label->SetText(kLabels[int(mode)]);
    // The fixed fields are always the type's; the semantics are the
    // object's or the item's where one is edited.
    static constexpr const char* kTypePages = "Every page is the type's: every object of it changes";
    static constexpr const char* kObjectPages =
        "Type and Flags: the type's (every object of it) - Semantics and More: this object's";
    static constexpr const char* kItemPages =
        "Type and Flags: the type's (every object of it) - Semantics and More: this item's";
    static constexpr const char* kNotes[] = {kTypePages, kObjectPages, kTypePages, kItemPages, kObjectPages};
    if (auto* note = Find<CBMStaticControl>("scope_note_control"))
        note->SetText(kNotes[int(mode)]);
}

// Returns a pointer into the object manager's own table, or null if the index has no type. Callers
// fetch it anew for each use and do not keep it.
CParentObject* CPropertyDialog::Record() const
{
    CObjectManager* objects = Objects();
    if (!objects || m_index < 0 || m_index >= objects->ParentCount())
        return nullptr;
    return &objects->Parent(m_index);
}

// Both the flag and the mode must agree. GoToType resets the two together, after which the dialog
// edits types only.
bool CPropertyDialog::EditsInstance() const
{
    return m_editsObject &&
           (m_mode == EPropertyMode::kObjectInstance || m_mode == EPropertyMode::kTemporaryInstance);
}

// A dialog on an inventory item or a temporary instance stays on its type. One on a placed object
// may browse, but loses the object by doing so.
bool CPropertyDialog::CanBrowse() const
{
    return m_mode != EPropertyMode::kInventoryItem && m_mode != EPropertyMode::kTemporaryInstance;
}

// Finds the edited object again from its key. Null if no object is edited, the world is missing or
// the tile no longer holds the same object.
CObjectInstance* CPropertyDialog::FindObject()
{
    CObjectManager* objects = Objects();
    if (!EditsInstance() || !objects || !g_World || !InWorld(m_object.x, m_object.y))
        return nullptr;
    const int32_t column = m_object.x / kTileUnits;
    const int32_t row = m_object.y / kTileUnits;
    // The slot in a tile can change as other entries come and go, so the object is found by its
    // external index. Type and exact position are compared as well, so that another object under
    // that index is not taken for it.
    const int32_t slot = g_World->FindSlotOfExternal(m_object.x, m_object.y, m_object.external);
    uint32_t a = 0;
    uint32_t b = 0;
    // Overflow slots have bit 31 set; -1 is none.
    if (slot == -1 || !g_World->GetObjectEntry(column, row, slot, &a, &b) || EntryParent(b) != m_object.type ||
        column * kTileUnits + EntryX(a) != m_object.x || row * kTileUnits + EntryY(a) != m_object.y)
        return nullptr;
    m_object.slot = slot;
    // A live object is preferred, so that the edit reaches the instance the world is using. The
    // external index is compared again because the slot alone does not prove it is the same one.
    CObjectInstance* live = objects->FindObject(m_object.x, m_object.y, slot);
    if (live && live->externalIndex == m_object.external)
        return live;
    m_temporary.reset(MakeTemporaryInstance(m_object.x, m_object.y, slot));
    return m_temporary.get();
}

// Finds the edited item again from its key, or null if it has left the inventory.
TInventoryItem* CPropertyDialog::FindItem()
{
    if (m_mode != EPropertyMode::kInventoryItem || !m_inventory)
        return nullptr;
    const auto same = [this](const TInventoryItem& item) {
        return item.objectType == m_item.type && item.x == m_item.x && item.y == m_item.y &&
               item.slot == m_item.slot;
    };
    const int32_t count = m_inventory->EntryCount();
    // The remembered entry is tried first, but counts only if the item there still has the key's
    // type, position and slot.
    if (m_item.entry >= 0 && m_item.entry < count && same(m_inventory->Item(m_item.entry)))
        return &m_inventory->Item(m_item.entry);
    // The entries have shifted, so all are searched and the new place is remembered for the next
    // call.
    for (int32_t n = 0; n < count; ++n)
        if (same(m_inventory->Item(n))) {
            m_item.entry = n;
            return &m_inventory->Item(n);
        }
    return nullptr;
}

// Reports a lost object only where one is being edited; in the other modes null is the normal
// answer and stays silent.
CObjectInstance* CPropertyDialog::FindObjectOrSay()
{
    CObjectInstance* object = FindObject();
    if (!object && EditsInstance())
        ShowEditorMessage("%s", "Could not find object back in tile");
    return object;
}

void CPropertyDialog::ShowImage()
{
    if (m_image)
        m_image->SetImage(m_index, 0);
}

// ---- Plate slots

int CPropertyDialog::HitTest(int x, int y)
{
    // While a modal child is open the dialog itself refuses input. Each input method below makes
    // the same test, so a new one needs it too.
    return HasModalChild() ? 0 : CEditorWindow::HitTest(x, y);
}

int CPropertyDialog::IsDragArea(int, int)
{
    // The position is ignored: any point counts as a drag area as long as no modal child is open.
    return HasModalChild() ? 0 : 1;
}

int CPropertyDialog::MouseMove(int x, int y)
{
    return HasModalChild() ? 0 : CEditorWindow::MouseMove(x, y);
}

int CPropertyDialog::MouseDown(int button, int x, int y)
{
    return HasModalChild() ? 0 : CEditorWindow::MouseDown(button, x, y);
}

int CPropertyDialog::MouseUp(int button, int held, int x, int y)
{
    return HasModalChild() ? 0 : CEditorWindow::MouseUp(button, held, x, y);
}

int CPropertyDialog::KeyDown(int virtualKey, int modifiers)
{
    return OnKeyDown(virtualKey, modifiers);
}

int CPropertyDialog::Char(int character, intptr_t lParam)
{
    return HasModalChild() ? 0 : CEditorWindow::Char(character, lParam);
}

int CPropertyDialog::KeyUp(int virtualKey, int modifiers)
{
    return HasModalChild() ? 0 : CEditorWindow::KeyUp(virtualKey, modifiers);
}

void CPropertyDialog::Update(int ticked)
{
    if (!m_inner)
        return;
    m_inner->Update(ticked);
    // The form's wish to close is passed on only when no question, input or pick window is open,
    // so it waits until they are gone.
    if (!IsClosing() && m_inner->IsClosing() && !HasModalChild() && !m_pickWindow)
        Close();
}

int CPropertyDialog::OnKeyDown(int virtualKey, int modifiers)
{
    if (HasModalChild())
        return 0;
    // The arrow keys count as handled even where browsing is not allowed or the list is at its
    // end.
    if (virtualKey == kVirtualUp || virtualKey == kVirtualDown) {
        if (virtualKey == kVirtualUp)
            PreviousType();
        else
            NextType();
        return 1;
    }
    // Templates fill the controls through SetCheckBox and SetValueText. The key counts as handled
    // whether or not a template belongs to it.
    if ((modifiers & kHotkeyCtrl) && m_mode != EPropertyMode::kInventoryItem) {
        m_templates.Apply(virtualKey, *this);
        return 1;
    }
    return CEditorWindow::KeyDown(virtualKey, modifiers);
}

// ---- Controls

bool CPropertyDialog::IsChecked(const char* name) const
{
    // A missing box reads as unchecked. Storing code must therefore look for the box first, or it
    // would clear a flag the layout does not show.
    const auto* box = Find<CBMCheckBoxControl>(name);
    return box && box->IsChecked();
}

void CPropertyDialog::SetChecked(const char* name, bool on)
{
    if (auto* box = Find<CBMCheckBoxControl>(name))
        box->SetChecked(on ? 1 : 0);
}

int32_t CPropertyDialog::GetNumber(const char* name) const
{
    // -1 for a missing field cannot be told from a typed -1, so StoreStatic tests for the control
    // before it reads the number.
    const auto* edit = Find<CBMEditControl>(name);
    return edit ? ParseNumber(edit->GetText()) : -1;
}

std::string CPropertyDialog::GetText(const char* name) const
{
    const auto* edit = Find<CBMEditControl>(name);
    return edit ? edit->GetText() : "";
}

void CPropertyDialog::SetNumber(const char* name, int32_t n)
{
    // The longest number, -2147483648, takes 11 characters and the end mark, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    SetText(name, text);
}

void CPropertyDialog::SetText(const char* name, const char* text)
{
    if (auto* edit = Find<CBMEditControl>(name))
        edit->SetText(text ? text : "");
}

void CPropertyDialog::SetReadOnly(const char* name, bool on)
{
    if (auto* edit = Find<CBMEditControl>(name))
        edit->SetReadOnly(on ? 1 : 0);
}

bool CPropertyDialog::SetCheckBox(const char* name, bool checked)
{
    // Unlike SetChecked, this tells the caller whether the layout has such a box.
    auto* box = Find<CBMCheckBoxControl>(name);
    if (box)
        box->SetChecked(checked ? 1 : 0);
    return box != nullptr;
}

bool CPropertyDialog::SetValueText(const char* name, const char* text)
{
    // Unlike SetText, this passes the text on as it is, without turning null into an empty one.
    auto* edit = Find<CBMEditControl>(name);
    if (edit)
        edit->SetText(text);
    return edit != nullptr;
}

// ---- Records

void CPropertyDialog::LoadRecord()
{
    // The fixed fields come from the type in all modes; only the source of the semantics differs.
    const CParentObject* record = Record();
    if (record) {
        LoadStatic(*record);
        if (EditsInstance()) {
            CObjectInstance* object = FindObject();
            CObjectManager* objects = Objects();
            // The semantics of a placed object live in its external record, so they are read in
            // before they are shown.
            if (object && objects)
                objects->ReadExternalInfo(object);
            // If the object cannot be found, the type's defaults are shown in its place.
            // StoreRecord looks for the object again and does not write them to the type.
            LoadSemantics(object ? object->semantics : record->defaults);
        } else if (m_mode == EPropertyMode::kInventoryItem) {
            const TInventoryItem* item = FindItem();
            LoadSemantics(item ? item->semantics : record->defaults);
        } else {
            LoadSemantics(record->defaults);
        }
    }
    SetNumber("object_index", m_index);
    // Stays empty where no object is edited, which also wipes the old label after browsing away
    // from an object.
    char text[32] = "";
    if (EditsInstance())
        std::snprintf(text, sizeof text, "EII %d", m_object.external);
    if (auto* label = Find<CBMStaticControl>("external_info_index_control"))
        label->SetText(text);
}

void CPropertyDialog::StoreRecord()
{
    // A pick window fills fields of the record being left. Left open, it could write its choice
    // into the next one.
    ClosePickWindow();
    CParentObject* record = Record();
    if (!record)
        return;
    // emplace leaves an existing entry alone, so after several stores the map still holds the type
    // as it was before the first change since the last save. SaveParents goes back to that.
    m_unsaved.emplace(m_index, *record);
    // Done before the item or object is looked up, so the type's fields are stored even if that
    // search fails.
    StoreStatic(*record);
    if (m_mode == EPropertyMode::kInventoryItem) {
        if (TInventoryItem* item = FindItem())
            StoreSemantics(item->semantics, true, true);
        else
            ShowEditorMessage("%s", "Could not find item back in inventory");
    } else if (EditsInstance()) {
        CObjectInstance* object = FindObjectOrSay();
        if (!object)
            return;
        // StoreSemantics changes only what has a control. Reading first lets the remaining
        // semantics go back with their current values.
        if (CObjectManager* objects = Objects())
            objects->ReadExternalInfo(object);
        StoreSemantics(object->semantics, false, true);
        WriteInstance(object);
    } else {
        StoreSemantics(record->defaults, false, true);
    }
}

// Writes an edited object to its tile entry and to its external record, then reads the record back
// so that the instance agrees with it.
void CPropertyDialog::WriteInstance(CObjectInstance* object)
{
    CObjectManager* objects = Objects();
    if (!object || !objects)
        return;
    const int32_t originX = g_World ? g_World->ViewOriginX() : 0;
    const int32_t originY = g_World ? g_World->ViewOriginY() : 0;
    if (g_World)
        g_World->UpdateObject(kUpdateRewrite, originX, originY, object, false);
    // The external record takes world coordinates: origin 1000 and x 40 are stored as 1040.
    // UpdateObject above is given the origin separately.
    objects->StoreExternalInfo(object->externalIndex, object->semantics, originX + object->x, originY + object->y,
                               object->height, object->parent);
    objects->ReadExternalInfo(object);
}

void CPropertyDialog::LoadStatic(const CParentObject& record)
{
    // An unnamed type shows an empty name, so that storing it does not
    // give it the name of the type shown before.
    char name[kParentNameSize];
    std::memcpy(name, record.name, sizeof name);
    // A stored name may fill the whole array without an end mark, so the copy gets one before it
    // is used as text.
    name[kParentNameSize - 1] = 0;
    SetText("object_name", name);
    for (const TPropertyNumberField& field : kPropertyNumberFields)
        SetNumber(field.control, record.*field.field);
    char clothing[kClothingCodeSize];
    std::memcpy(clothing, record.clothingCode, sizeof clothing);
    clothing[kClothingCodeSize - 1] = 0;
    SetText("Clothing Code", clothing);
    SetNumber("MaxHeightDiff_value", record.maxHeightDiff);
    SetChecked("automap", record.automapEntry != 0);
    // Shifted as unsigned, so that a set sign bit does no harm. Flags of 10 check boxes 1 and 3,
    // sb_transparent and sb_use_class.
    for (int bit = 0; bit < kParentFlagCount; ++bit)
        SetChecked(kPropertyFlagBoxes[bit], (uint32_t(record.flags) >> bit) & 1u);
}

void CPropertyDialog::StoreStatic(CParentObject& record)
{
    // Each field is stored only if its control exists; otherwise the fallback of the read methods
    // would overwrite the record.
    if (Find<CBMEditControl>("object_name")) {
        const std::string name = GetText("object_name");
        // Clearing first leaves no tail of a longer old name. A name that is too long is cut to
        // leave room for the end mark.
        std::memset(record.name, 0, sizeof record.name);
        std::memcpy(record.name, name.data(), std::min(name.size(), size_t(kParentNameSize - 1)));
    }
    for (const TPropertyNumberField& field : kPropertyNumberFields)
        if (Find<CBMEditControl>(field.control))
            record.*field.field = GetNumber(field.control);
    if (Find<CBMEditControl>("Clothing Code")) {
        const std::string code = GetText("Clothing Code");
        // Unlike the name, a code that is too long is refused and not cut, since a shortened code
        // would be a different one. The record keeps its old code.
        if (code.size() < size_t(kClothingCodeSize)) {
            std::memset(record.clothingCode, 0, sizeof record.clothingCode);
            std::memcpy(record.clothingCode, code.data(), code.size());
        } else {
            ShowEditorMessage("%s", "Illegal clothing code - not stored");
        }
    }
    if (Find<CBMEditControl>("MaxHeightDiff_value"))
        record.maxHeightDiff = int16_t(GetNumber("MaxHeightDiff_value"));
    if (Find<CBMCheckBoxControl>("automap"))
        record.automapEntry = IsChecked("automap") ? 1 : 0;
    // Bits without a box, and bits above the table, keep what the record had.
    for (int bit = 0; bit < kParentFlagCount; ++bit) {
        if (!Find<CBMCheckBoxControl>(kPropertyFlagBoxes[bit]))
            continue;
        const int32_t mask = int32_t(1u << bit);
        record.flags = IsChecked(kPropertyFlagBoxes[bit]) ? record.flags | mask : record.flags & ~mask;
    }
}

void CPropertyDialog::LoadSemantics(const ObjectSemantics& semantics)
{
    for (const TSemanticControl& control : kSemanticControls) {
        // These two need more than a number: a name and a list, both handled after the loop.
        if (control.store == EStore::kStory || control.store == EStore::kItemClass)
            continue;
        const bool present = HasSemantic(semantics, control.bit);
        SetChecked(control.box, present);
        if (!control.value)
            continue;
        // A missing semantic shows an empty field, so that it can be told from one that is present
        // with the value 0.
        if (present)
            SetNumber(control.value, GetObjectSemantic(semantics, control.bit));
        else
            SetText(control.value, "");
    }
    LoadStoryFlag(semantics);
    const bool itemClass = HasSemantic(semantics, kSemItemClass);
    SetChecked("sb_item_class", itemClass);
    // For an inventory item the class shows only as a check mark and the list stays empty,
    // matching StoreSemantics, which does not store an item's class.
    if (itemClass && m_mode != EPropertyMode::kInventoryItem)
        FillItemClasses(GetObjectSemantic(semantics, kSemItemClass));
    else if (m_itemClasses)
        m_itemClasses->Clear();
}

void CPropertyDialog::LoadStoryFlag(const ObjectSemantics& semantics)
{
    if (HasSemantic(semantics, kSemStoryId)) {
        const CObjectManager* objects = Objects();
        const char* name = objects ? objects->FindObjectName(GetObjectSemantic(semantics, kSemStoryId)) : nullptr;
        SetChecked("sb_zandre", true);
        SetText("sb_zandre_value", name ? name : kNoStoryName);
        // The name can be typed only while the flag is set, since only then does StoreSemantics
        // have a story id to give it to.
        SetReadOnly("sb_zandre_value", false);
    } else {
        SetChecked("sb_zandre", false);
        SetText("sb_zandre_value", "");
        SetReadOnly("sb_zandre_value", true);
    }
}

// Carries the boxes and value fields into the given semantics. Semantics without a box in the
// layout are left as they are.
void CPropertyDialog::StoreSemantics(ObjectSemantics& semantics, bool inventoryItem, bool storyNames)
{
    for (const int bit : kSemanticStoreOrder) {
        const TSemanticControl* control = SemanticControl(bit);
        if (!control || !Find<CBMCheckBoxControl>(control->box))
            continue;
        // The flag itself is not changed here, only the name behind an id the semantics already
        // carry. Copy passes false for storyNames, so that copying renames nothing.
        if (control->store == EStore::kStory) {
            CObjectManager* objects = Objects();
            if (storyNames && objects && IsChecked(control->box) && HasSemantic(semantics, kSemStoryId))
                objects->SetObjectName(GetObjectSemantic(semantics, kSemStoryId),
                                       GetText(control->value).c_str());
            continue;
        }
        // The box decides: when it is unchecked the semantic is removed, whatever its value field
        // still says.
        if (!IsChecked(control->box))
            RemoveSemantic(semantics.values, semantics.mask, bit);
        else
            StoreSemanticValue(semantics, *control, control->value ? GetNumber(control->value) : 0);
    }
    if (inventoryItem || !Find<CBMCheckBoxControl>("sb_item_class"))
        return;
    if (IsChecked("sb_item_class")) {
        // Checked with nothing selected keeps the old class, and its item statistic too, because
        // the removal at the end is not reached.
        if (!m_itemClasses || m_itemClasses->SelectedIndex() < 0)
            return;
        SetSemantic(semantics.values, semantics.mask, kItemClassSemanticValue, m_itemClasses->GetSelectedValue());
    } else {
        RemoveSemantic(semantics.values, semantics.mask, kSemItemClass);
    }
    // Reached after a class was set as well as after it was removed, so the item statistic goes in
    // both cases, even if the chosen class is the one it had.
    RemoveSemantic(semantics.values, semantics.mask, kSemItemStatistic);
}

void CPropertyDialog::FillItemClasses(int32_t selected)
{
    if (!m_itemClasses)
        return;
    m_itemClasses->Clear();
    for (int32_t n = 0; n < g_ItemLinkManager.LinkCount(); ++n) {
        const std::string& name = g_ItemLinkManager.LinkName(n);
        // A row's value is the link's number, not its place in the list, so sorting does not
        // disturb the later selection by value.
        m_itemClasses->AddItem(name.c_str(), g_ItemLinkManager.FindLink(name.c_str()));
    }
    m_itemClasses->Sort();
    m_itemClasses->SelectValue(selected);
}

void CPropertyDialog::ClearFields()
{
    // Only the controls are cleared; the record follows with the next StoreRecord. Object class,
    // floating images, name and clothing code keep what they show.
    SetNumber("Weight", 0);
    SetNumber("AnimationIndex", -1);
    SetNumber("BreakAnimationIndex", -1);
    SetNumber("WeaponAnimation", -1);
    SetNumber("Trade Priority", 0);
    // Clears boxes 0 to 20.
    for (int bit = 0; bit < kFlagsClearedBelow; ++bit)
        SetChecked(kPropertyFlagBoxes[bit], false);
    for (const TSemanticControl& control : kSemanticControls) {
        SetChecked(control.box, false);
        if (control.value)
            SetText(control.value, "");
    }
    SetReadOnly("sb_zandre_value", true);
    if (m_itemClasses)
        m_itemClasses->Clear();
}

// ---- Types, files, clipboard

bool CPropertyDialog::SaveParents()
{
    // Brings the visible record up to date first, as the save works on the object manager's types
    // and not on the controls.
    StoreRecord();
    CObjectManager* objects = Objects();
    if (!objects)
        return false;
    // Once the file is written, the copies of the old types are no longer needed to go back to.
    if (SaveObjectTypes(*objects)) {
        m_unsaved.clear();
        return true;
    }
    // Not written: the types keep what the file has.
    for (const auto& [index, before] : m_unsaved)
        if (index < objects->ParentCount())
            objects->Parent(index) = before;
    m_unsaved.clear();
    // The controls must show the restored type again. Otherwise the next StoreRecord would put the
    // refused changes straight back.
    LoadRecord();
    return false;
}

void CPropertyDialog::AskSave()
{
    AskQuestion(kRewriteObjectTypesQuestion, OnConfirmSave);
}

void CPropertyDialog::ConfirmSave()
{
    SaveParents();
}

// Opens a question whose answer arrives later through the callback; the return value says only
// whether the question could be laid out.
bool CPropertyDialog::AskQuestion(const char* text, TBMCallback ok)
{
    auto* question = new CMessagePlate(kQuestionWidth, text, GetEditorFont());
    question->SetButton(kConfirmRemoveButton, ok, this);
    // The second button has no callback, so choosing it changes nothing.
    question->SetButton(3, nullptr, nullptr);
    // Clears m_confirmation when the plate goes, so that the dialog does not hold on to a deleted
    // one.
    question->SetCloseCallback(OnChildGone, this);
    if (!question->Layout()) {
        delete question;
        return false;
    }
    // Set only after the layout has succeeded, so a question deleted above is not left behind in
    // the member.
    m_confirmation = question;
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, question, kQuestionX, kQuestionY, 0);
    return true;
}

void CPropertyDialog::GoToType(int32_t index)
{
    // Must come first: index, mode and object key still belong to the record being left, and
    // StoreRecord works from all three.
    StoreRecord();
    m_index = index;
    // Browsing gives up the object for good. From here on the dialog edits the types themselves,
    // even on return to the first one.
    m_temporary.reset();
    m_editsObject = false;
    SetMode(EPropertyMode::kParentObject);
    LoadRecord();
    ShowImage();
}

void CPropertyDialog::PreviousType()
{
    // Type 0 is the lower end; there is no wrapping round.
    if (CanBrowse() && m_index >= 1)
        GoToType(m_index - 1);
}

void CPropertyDialog::NextType()
{
    const CObjectManager* objects = Objects();
    // With 5 types the last index is 4, and from there the call does nothing.
    if (CanBrowse() && objects && m_index < objects->ParentCount() - 1)
        GoToType(m_index + 1);
}

void CPropertyDialog::JumpToTypedType()
{
    if (!CanBrowse())
        return;
    const CObjectManager* objects = Objects();
    // Read before GoToType, which loads the new record and writes its number into this field.
    const int32_t typed = GetNumber("object_index");
    // Zero, negative and too large numbers all lead to type 0.
    GoToType(objects && typed > 0 && typed < objects->ParentCount() ? typed : 0);
}

void CPropertyDialog::Copy()
{
    if (!g_PropertyClipboard) {
        g_PropertyClipboard = std::make_unique<CParentObject>();
        std::memset(g_PropertyClipboard.get(), 0, sizeof(CParentObject));
    }
    // The record supplies the fields that have no control; what the controls show is laid over it
    // afterwards.
    if (const CParentObject* record = Record())
        *g_PropertyClipboard = *record;
    // The type's defaults are dropped, since the semantics on show may be an object's or an
    // item's. Only what the boxes say goes into the copy.
    g_PropertyClipboard->defaults.mask = 0;
    std::memset(g_PropertyClipboard->defaults.values, 0, sizeof g_PropertyClipboard->defaults.values);
    // Taken from the controls, so edits that have not been stored yet are copied too.
    StoreStatic(*g_PropertyClipboard);
    StoreSemantics(g_PropertyClipboard->defaults, false, false);
}

void CPropertyDialog::Paste()
{
    if (!g_PropertyClipboard) {
        ShowEditorMessage("%s", "First copy some properties!");
        return;
    }
    // Fills the controls only. The record takes the values at the next StoreRecord, and Cancel
    // still drops them.
    LoadStatic(*g_PropertyClipboard);
    LoadSemantics(g_PropertyClipboard->defaults);
}

void CPropertyDialog::Cancel()
{
    // Makes the destructor skip its StoreRecord. What an earlier type change or save has stored is
    // not undone.
    m_cancelled = true;
    Close();
}

// ---- Story flag

void CPropertyDialog::ClickStoryFlag(bool shiftAndCtrl)
{
    // The box's state is the flag's: every click is undone here.
    SetChecked("sb_zandre", !IsChecked("sb_zandre"));
    if (g_MapManager.IsMultiMap()) {
        ShowEditorMessage("%s", "Nope, can't do. No Zandre objects in multi map mode");
        return;
    }
    if (!EditsInstance()) {
        ShowEditorMessage("%s", "Get real! No q-story flags for parent objects");
        return;
    }
    if (!shiftAndCtrl) {
        ShowEditorMessage("%s", "Q-Story security\n----------------\nHold shift + control to modify on q-story object");
        return;
    }
    // The click has been undone above, so the box again shows whether the object has the flag:
    // checked leads to the removal question, unchecked to the name input. The box changes only
    // once either one succeeds.
    if (IsChecked("sb_zandre")) {
        AskQuestion("Sure you want to remove the zandre flag?", OnConfirmRemove);
        return;
    }
    OpenNameInput();
}

void CPropertyDialog::RemoveStoryFlag()
{
    CObjectManager* objects = Objects();
    // Looked up afresh, since the object may have gone while the question was open.
    CObjectInstance* object = FindObjectOrSay();
    if (!object || !objects)
        return;
    objects->ReadExternalInfo(object);
    // The story object goes with its flag, so that no entry of the table
    // names a record that no longer carries the id.
    if (HasSemantic(object->semantics, kSemStoryId))
        objects->SetStoryObject(object->externalIndex, 0, GetObjectSemantic(object->semantics, kSemStoryId));
    RemoveObjectSemantic(object->semantics, kSemStoryId);
    WriteInstance(object);
    // The controls are set one by one; a LoadRecord here would throw away edits in the other
    // fields that are not stored yet.
    SetText("sb_zandre_value", "");
    SetChecked("sb_zandre", false);
    SetReadOnly("sb_zandre_value", true);
}

// A name is free if nobody has it or if the object with this id has it itself, so keeping one's
// own name is allowed. Without an object manager each name counts as free.
bool CPropertyDialog::IsStoryNameFree(int32_t id, const char* name)
{
    const CObjectManager* objects = Objects();
    const int32_t found = objects ? objects->FindObjectNameIndex(name) : -1;
    return found == -1 || found == id;
}

bool CPropertyDialog::NameStoryObject(const char* name)
{
    CObjectManager* objects = Objects();
    if (!EditsInstance() || !objects || !name)
        return false;
    // Checked before an id is taken, so a refused name leaves neither a story entry nor a flag
    // behind.
    if (objects->FindObjectNameIndex(name) != -1) {
        ShowEditorMessage("%s", "This name is already being used");
        return false;
    }
    CObjectInstance* object = FindObjectOrSay();
    if (!object)
        return false;
    objects->ReadExternalInfo(object);
    // Registers the object in the story table and returns its id. The removal makes the same call
    // with 0 and the existing id.
    const int32_t id = objects->SetStoryObject(object->externalIndex, 1, -1);
    // The id is split like the other two-byte values: 300 is passed as 1 and 300.
    SetSemanticBytes(object->semantics.values, object->semantics.mask, kSemStoryId, id / 256, id);
    WriteInstance(object);
    objects->SetObjectName(id, name);
    SetText("sb_zandre_value", name);
    SetChecked("sb_zandre", true);
    SetReadOnly("sb_zandre_value", false);
    return true;
}

void CPropertyDialog::AdoptStoryObject(bool shiftAndCtrl)
{
    if (!shiftAndCtrl) {
        ShowEditorMessage("%s", "Q-Story security\n----------------\nYou know the drill...");
        return;
    }
    CObjectManager* objects = Objects();
    if (!EditsInstance() || !objects)
        return;
    // Looks for a story entry that already names this object and gives the object the entry's id
    // back. The first match is used; without one nothing changes and no message appears.
    for (int32_t n = 0; n < objects->GetStoryObjectCount(); ++n) {
        const CObjectManager::TStoryObject entry = objects->GetStoryObject(n);
        if (entry.externalIndex != m_object.external)
            continue;
        CObjectInstance* object = FindObjectOrSay();
        if (!object)
            return;
        objects->ReadExternalInfo(object);
        // The table already has the entry, so only the object's side is set and no new id is
        // taken.
        SetObjectSemantic(object->semantics, kSemStoryId, entry.storyId);
        WriteInstance(object);
        const char* name = objects->FindObjectName(entry.storyId);
        SetText("sb_zandre_value", name ? name : kNoStoryName);
        SetChecked("sb_zandre", true);
        SetReadOnly("sb_zandre_value", false);
        return;
    }
}

// ---- Callbacks

void CPropertyDialog::OnButton(void* data, int32_t, intptr_t value)
{
    auto* dialog = static_cast<CPropertyDialog*>(data);
    // Buttons are ignored while a question or the name input is open, so a record cannot change
    // beneath it.
    if (!dialog || dialog->HasModalChild())
        return;
    switch (int(value)) {
    case kPropertySaveCallback: dialog->AskSave(); break;
    case kPropertyPreviousCallback: dialog->PreviousType(); break;
    case kPropertyNextCallback: dialog->NextType(); break;
    case kPropertyAdoptCallback: dialog->AdoptStoryObject(ShiftAndCtrlHeld()); break;
    case kPropertyCopyCallback: dialog->Copy(); break;
    case kPropertyPasteCallback: dialog->Paste(); break;
    case kPropertyCancelCallback: dialog->Cancel(); break;
    // The remaining ids belong to the pick buttons; OnPickButton ignores those it does not know.
    default: dialog->OnPickButton(int(value)); break;
    }
}

void CPropertyDialog::OnCheck(intptr_t data, int checked, const char* name)
{
    auto* dialog = reinterpret_cast<CPropertyDialog*>(data);
    if (!dialog || !name)
        return;
    const std::string control = name;
    if (control == "sb_zandre") {
        dialog->ClickStoryFlag(ShiftAndCtrlHeld());
    } else if (control == "sb_broken" || control == "sb_generated") {
        // These two boxes are for display: a click is turned back to the state before it.
        dialog->SetChecked(name, !checked);
    } else if (control == "sb_light_blocker" || control == "sb_light_bridge") {
        // Only noted here; the world is refreshed once, when the dialog closes.
        dialog->m_lightChanged = true;
    } else if (control == "sb_inventory") {
        dialog->SetNumber("sb_inventory_value", 0);
    } else if (control == "sb_item_class") {
        if (checked) {
            const CParentObject* record = dialog->Record();
            // A newly checked class starts with the type's default selected, even when an object
            // is edited, or with 0 if there is no type.
            dialog->FillItemClasses(record ? GetObjectSemantic(record->defaults, kSemItemClass) : 0);
        } else if (dialog->m_itemClasses) {
            dialog->m_itemClasses->Clear();
        }
    }
}

void CPropertyDialog::OnPickButton(int id)
{
    switch (id) {
    case kPropertyPickLightCallback: OpenPickWindow(kPickLights, "sb_light", "sb_light_value"); break;
    case kPropertyPickFunctionCallback: OpenPickWindow(kPickFunctions, "sb_function", "sb_function_value"); break;
    case kPropertyPickParameterCallback: {
        // The function number now in the field decides which list fits the parameter, stored or
        // not. For other functions no window opens.
        const int32_t function = GetNumber("sb_function_value");
        if (function == kFunctionBook)
            OpenPickWindow(kPickBooks, "sb_function_parameter", "sb_function_parameter_value");
        else if (function == kFunctionGeneratedBook)
            OpenPickWindow(kPickGeneratedBooks, "sb_function_parameter", "sb_function_parameter_value");
        break;
    }
    case kPropertyPickTreasureCallback: OpenPickWindow(kPickTreasures, "sb_treasure", "sb_treasure_value"); break;
    default: break;
    }
}

void CPropertyDialog::RemoveChild(CPlate* child)
{
    if (!child)
        return;
    // A child shown by the plate manager must leave through the layer it was added to. Without a
    // manager it was not added anywhere and is deleted directly.
    if (g_PlateManager)
        g_PlateManager->RemovePlate(kEditorPlateLayer, child);
    else
        delete child;
}

void CPropertyDialog::OpenPickWindow(int32_t listType, const char* box, const char* value)
{
    // Only one pick window is open at a time. The call also empties the members set below, so it
    // has to come before them.
    ClosePickWindow();
    m_pickList = listType;
    m_pickBox = box;
    m_pickValue = value;
    auto* window = new CLookupWindow(listType, OnPicked, this);
    m_pickWindow = window;
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, window, kPickWindowX, kPickWindowY, 0);
}

void CPropertyDialog::ClosePickWindow()
{
    // The members are cleared before the window is removed. If the removal calls OnPicked with -1,
    // the comparison there finds nothing left to clear.
    CPlate* window = m_pickWindow;
    m_pickWindow = nullptr;
    m_pickList = -1;
    m_pickBox.clear();
    m_pickValue.clear();
    RemoveChild(window);
}

void CPropertyDialog::OnPicked(void* data, int32_t value, CLookupWindow* window)
{
    auto* dialog = static_cast<CPropertyDialog*>(data);
    if (!dialog)
        return;
    // -1 means the window is going. It is compared with the current one, so that the end of an old
    // window does not wipe the targets of a newer one.
    if (value == -1) {
        if (window == dialog->m_pickWindow) {
            dialog->m_pickWindow = nullptr;
            dialog->m_pickList = -1;
            dialog->m_pickBox.clear();
            dialog->m_pickValue.clear();
        }
        return;
    }
    dialog->TakePickedValue(value);
}

void CPropertyDialog::OnNameInput(void* data, int32_t result, const char* text)
{
    auto* dialog = static_cast<CPropertyDialog*>(data);
    if (!dialog)
        return;
    // -1 means the input is going, so the pointer is dropped without touching the plate.
    if (result == -1) {
        dialog->m_nameInput = nullptr;
        return;
    }
    if (result == 1 && text) {
        // The copy keeps the name valid even if the input window and its text go while the object
        // is being named.
        const std::string name = text;
        dialog->NameStoryObject(name.c_str());
    }
}

void CPropertyDialog::TakePickedValue(int32_t value)
{
    if (value == -1 || m_pickBox.empty())
        return;
    // The box has to be checked as well, because StoreSemantics removes a semantic whose box is
    // unchecked and would lose the picked value.
    SetChecked(m_pickBox.c_str(), true);
    SetNumber(m_pickValue.c_str(), value);
}

void CPropertyDialog::OpenNameInput()
{
    auto* input = new CInputWindow(OnNameInput, this, kStoryNamePrompt);
    m_nameInput = input;
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, input, kNameInputX, kNameInputY, 0);
}

void CPropertyDialog::OnIndexEnter(void* data, int32_t, intptr_t)
{
    if (auto* dialog = static_cast<CPropertyDialog*>(data))
        dialog->JumpToTypedType();
}

void CPropertyDialog::OnConfirmRemove(void* data, int32_t button, intptr_t)
{
    auto* dialog = static_cast<CPropertyDialog*>(data);
    if (dialog && button == kConfirmRemoveButton)
        dialog->RemoveStoryFlag();
}

void CPropertyDialog::OnConfirmSave(void* data, int32_t, intptr_t)
{
    // The button is not looked at: AskQuestion attaches this callback to the confirming button
    // only.
    if (auto* dialog = static_cast<CPropertyDialog*>(data))
        dialog->ConfirmSave();
}

void CPropertyDialog::OnChildGone(void* data, int32_t, intptr_t plate)
{
    auto* dialog = static_cast<CPropertyDialog*>(data);
    if (!dialog)
        return;
    // The plate is compared by address alone and not used, as it may already be on its way out.
    if (reinterpret_cast<CPlate*>(plate) == dialog->m_confirmation)
        dialog->m_confirmation = nullptr;
    if (reinterpret_cast<CPlate*>(plate) == dialog->m_nameInput)
        dialog->m_nameInput = nullptr;
}

// ---- Globals

int32_t CPropertyDialog::RememberedTab()
{
    return g_RememberedTab;
}

void CPropertyDialog::SetRememberedTab(int32_t tab)
{
    // Taken without a check; Create tests the range against the tabs that exist.
    g_RememberedTab = tab;
}

const CParentObject* CPropertyDialog::Clipboard()
{
    // The clipboard stays the owner, so the pointer ends with ForgetClipboard. Null before the
    // first Copy.
    return g_PropertyClipboard.get();
}

void CPropertyDialog::ForgetClipboard()
{
    g_PropertyClipboard.reset();
}

// Builds an instance from the tile entry at a world position, without placing it in the world.
// Null if the position, the entry or its type does not exist. The caller owns the result.
CObjectInstance* MakeTemporaryInstance(int32_t x, int32_t y, int32_t slot)
{
    CObjectManager* objects = Objects();
    if (!g_World || !objects || !InWorld(x, y))
        return nullptr;
    uint32_t a = 0;
    uint32_t b = 0;
    // A deleted entry can still be present in its slot, so it is turned away here.
    if (!g_World->GetObjectEntry(x / kTileUnits, y / kTileUnits, slot, &a, &b) || EntryDeleted(b))
        return nullptr;
    const int32_t parent = EntryParent(b);
    // The type number comes from the map and serves as an index into the types, so one beyond the
    // table is refused.
    if (parent >= objects->ParentCount())
        return nullptr;
    auto* instance = new CObjectInstance;
    instance->externalIndex = EntryExternal(a);
    ExternalObjectInfo record{};
    // If the record cannot be read, the instance keeps the semantics it was created with.
    if (objects->ReadExternalRecords(instance->externalIndex, 1, &record))
        instance->semantics = record.semantics;
    instance->flags |= kInstanceExternalRead;
    // Back from world to view coordinates: 1040 with the origin at 1000 gives 40, and
    // WriteInstance adds the origin again. The result holds only while the view stays where it is.
    instance->x = x - g_World->ViewOriginX();
    instance->y = y - g_World->ViewOriginY();
    instance->height = int16_t(EntryHeight(b));
    instance->parent = parent;
    instance->tileSlot = slot;
    return instance;
}
