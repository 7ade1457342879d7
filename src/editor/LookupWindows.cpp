/*
 * Fills a list box with the names of one kind of game data, reports the entry the user picks to a
 * callback, and separately prompts for a line of text. FillLookupList chooses a filler by list
 * type, and the fillers pair each label with a value. CLookupWindow stores the selected row's
 * value in m_chosen, which Choose, Edit and Rename then act on. Callbacks run only while both the
 * function and its data pointer are non-null, and the destructors send a last call with -1, after
 * any choice or answer already reported.
 */
#include "editor/LookupWindows.h"

#include "editor/EdgeRules.h"
#include "editor/NpcList.h"
#include "editor/TemplateStore.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/GlobalVars.h"
#include "graphics/LightLibrary.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BMStaticControl.h"
#include "objects/BookContent.h"
#include "objects/ItemLinkManager.h"
#include "objects/ObjectManager.h"
#include "objects/TreasureManager.h"
#include "objects/TreasureTable.h"
#include "plates/EditorListBox.h"
#include "plates/EditorTextEdit.h"
#include "plates/PlateManager.h"
#include "world/LocationList.h"
#include "world/RegionSet.h"
#include "world/TrapManager.h"

#include <cstdio>
#include <cstring>
#include <string>

// Rows are listed in table order and hand their number, not their position, to the callback. The
// walk in FillLookupList stops at the null name, so new rows must go before it.
const TLookupObjectKind kLookupObjectKindTable[] = {
    {"OBJECT_BOOK", 10},
    {"OBJECT_MAGIC_POTION", 0},
    {"OBJECT_HEALTH_POTION", 1},
    {"OBJECT_STRENGTH_POTION", 2},
    {"OBJECT_INVISIBILITY_POTION", 3},
    {"OBJECT_RESTORATION_POTION", 4},
    {"OBJECT_STAMINA_POTION", 5},
    {"OBJECT_BOOK", 10},
    {"OBJECT_SPIDERMINE", 11},
    {"OBJECT_FLASHBOMB", 12},
    {"OBJECT_EXPLOSIVE", 13},
    {"OBJECT_TRAILBOMB", 14},
    {"OBJECT_DEATHSCORPION", 15},
    {"OBJECT_POISON", 17},
    {"OBJECT_DRUG", 7},
    {"OBJECT_ALCOHOL", 8},
    {"OBJECT_ELIXER", 9},
    {"OBJECT_NUTRITION", 6},
    {"OBJECT_LOCKPICK", 20},
    {"OBJECT_POISON_BARREL", 22},
    {"OBJECT_TRAP_POISON", 23},
    {"OBJECT_TRAP_FIRE", 24},
    {"OBJECT_TRAP_LIGHTNING", 25},
    {"OBJECT_TRAP_SPIRIT", 26},
    {"OBJECT_TRAP_POLYMORPH", 27},
    {"OBJECT_TRAP_MELEE_DAMAGE", 28},
    {"OBJECT_MAGIC_CHEST", 29},
    {"OBJECT_CHARM", 30},
    {"OBJECT_GEN_BOOK", 31},
    {"OBJECT_UNIQUE_ITEM", 32},
    {"OBJECT_SHAPESHIFT_FROG", 33},
    {"OBJECT_SHAPESHIFT_BEETLE", 34},
    {"OBJECT_SHAPESHIFT_SPIDER", 35},
    {"OBJECT_SHAPESHIFT_CAT", 36},
    {nullptr, 0},
};

namespace {

// A text of up to 100 characters is shown whole. A longer one is cut to 96 characters plus "...",
// which makes 99, so a shortened row stays within the same limit.
constexpr size_t kLookupBookWhole = 100;
constexpr size_t kLookupBookCut = 96;
constexpr char kLookupEditField[] = "edit_field";
constexpr char kLookupScrollBar[] = "scroll_widget";
constexpr int kLookupEscapeKey = 0x1B;

// `which` indexes g_LocationLists without a range check; FillLookupList passes 0, 1 or 2. Unused
// locations are listed too, so the row position and the location index stay the same.
void LookupLocations(CEditorListBox& list, int which)
{
    const CLocationList* locations = g_LocationLists[which];
    if (!locations)
        return;
    char text[512];
    for (int32_t n = 0; n < locations->Count(); ++n) {
        const TLocation& location = locations->At(n);
        if (location.named)
            std::snprintf(text, sizeof text, "[%3d](map %d) %s", n, location.map, location.name.c_str());
        else
            std::snprintf(text, sizeof text, "[%3d](no map) <unused location>", n);
        list.AddItem(text, n);
    }
}

// The value is the region's index in its set. Deleted and unnamed regions keep a row with
// placeholder text, so no index is left out, and the number in brackets tells equal labels apart.
void LookupRegions(CEditorListBox& list, int32_t setType)
{
    const CRegionSet* set = g_RegionSets[setType];
    if (!set)
        return;
    char text[512];
    for (int32_t n = 0; n < set->Count(); ++n) {
        const CRegion& region = set->At(n);
        if (region.deleted)
            std::snprintf(text, sizeof text, "<unused region>  (%d)", n);
        else if (!region.name.empty())
            std::snprintf(text, sizeof text, "%s  (%d)", region.name.c_str(), n);
        else
            std::snprintf(text, sizeof text, "<unnamed region>  (%d)", n);
        list.AddItem(text, n);
    }
}

void LookupTraps(CEditorListBox& list)
{
    if (!g_TrapManager)
        return;
    char text[32];
    for (int32_t n = 0; n < g_TrapManager->Count(); ++n) {
        const CTrap* trap = g_TrapManager->Trap(n);
        // The first null trap ends the listing, whereas a trap without effects is only passed
        // over. Because of the gaps, row 3 may stand for trap 5; the value keeps the real index.
        if (!trap)
            break;
        if (trap->effects.empty())
            continue;
        std::snprintf(text, sizeof text, "Trap %d", n);
        list.AddItem(text, n);
    }
}

void LookupBooks(CEditorListBox& list)
{
    for (int32_t n = 0; n < g_BookContent.GetCount(); ++n) {
        const char* text = g_BookContent.GetText(n);
        if (!text) {
            // An entry without text still gets a row, so the row position equals the entry index
            // that Edit later hands to the text panel.
            list.AddItem("(entry no used)", n);
            continue;
        }
        if (std::strlen(text) <= kLookupBookWhole)
            list.AddItem(text, n);
        else
            list.AddItem((std::string(text, kLookupBookCut) + "...").c_str(), n);
    }
}

void LookupLights(CEditorListBox& list)
{
    if (!g_LightLibrary)
        return;
    for (int32_t n = 0; n < g_LightLibrary->EntryCount(); ++n) {
        const char* name = g_LightLibrary->Name(n);
        // The null test must come first, since the second test reads the name's first character.
        list.AddItem(name && *name ? name : "(unknown)", n);
    }
}

// Unlike most fillers, the value here is the number stored in the entry, not its index. A missing
// category leaves the list empty.
void LookupCameraEvents(CEditorListBox& list)
{
    const TVarsCategory* events = g_GlobalVars.FindCategory("CameraEvents");
    if (!events)
        return;
    for (int32_t n = 0; n < events->Count(); ++n)
        list.AddItem(events->Entry(n)->Name(), events->Entry(n)->value);
}

void LookupAgents(CEditorListBox& list)
{
    if (!g_AgentManager)
        return;
    for (int32_t n = 0; n < g_AgentManager->Count(); ++n)
        if (const CAgent* agent = g_AgentManager->GetAgent(n))
            list.AddItem(agent->m_name.c_str(), n);
    // Sorting comes after the values are attached. From here on a row's position says nothing
    // about the agent; only its value, the manager index, does.
    list.Sort();
}

void LookupNpcs(CEditorListBox& list)
{
    const CNpcList* npcs = GetNpcList();
    for (int32_t n = 0; n < npcs->GetCount(); ++n)
        list.AddItem(npcs->GetNpc(n).name.c_str(), n);
    list.Sort();
}

void LookupTreasureTables(CEditorListBox& list)
{
    char text[512];
    for (int32_t n = 0; n < g_TreasureManager.GetTableCount(); ++n) {
        const CTreasureTable* table = g_TreasureManager.GetTable(n);
        // A missing table is listed with its number alone, for instance "[07] ", because %s must
        // not be given a null pointer.
        std::snprintf(text, sizeof text, "[%02d] %s", n, table ? table->name.c_str() : "");
        list.AddItem(text, n);
    }
}

// The label shows the story id but the value is the index in the object manager's story list, so a
// caller must not take the chosen value for the id seen on screen.
void LookupStoryObjects(CEditorListBox& list)
{
    if (!g_ObjectManager)
        return;
    char text[128];
    for (int32_t n = 0; n < g_ObjectManager->GetStoryObjectCount(); ++n) {
        const int32_t id = g_ObjectManager->GetStoryObject(n).storyId;
        const char* name = g_ObjectManager->FindObjectName(id);
        // The name is limited to 32 characters so that the id after it always fits into the
        // 128-byte buffer.
        if (name)
            std::snprintf(text, sizeof text, "%.32s [%d]", name, id);
        else
            std::snprintf(text, sizeof text, "(unknown) [%d]", id);
        list.AddItem(text, n);
    }
    list.Sort();
}

// Link 0 is left out, since the loop runs from the last link down to 1. The value comes from
// looking the name up again, not from n, so links that share a name also share a value.
void LookupItemLinks(CEditorListBox& list)
{
    for (int32_t n = g_ItemLinkManager.LinkCount() - 1; n >= 1; --n) {
        const std::string& name = g_ItemLinkManager.LinkName(n);
        list.AddItem(name.c_str(), g_ItemLinkManager.FindLink(name.c_str()));
    }
    list.Sort();
}

// The list is left unsorted and the value is the index in g_TemplateStore, which Edit and Rename
// use directly to reach the type.
void LookupTemplateTypes(CEditorListBox& list)
{
    for (int32_t n = 0; n < g_TemplateStore.GetTypeCount(); ++n)
        list.AddItem(g_TemplateStore.GetType(n).name.c_str(), n);
}

void LookupRegionTypes(CEditorListBox& list)
{
    // The values do not follow the list order: "monster" is 4 and stands before "treasure" with 3.
    // Code that receives a choice must use the value, not the row.
    static const TLookupObjectKind kTypes[] = {{"normal", 0}, {"music", 1},   {"monster", 4}, {"treasure", 3},
                                               {"reverb", 2}, {"dungeon", 6}, {"trap", 7}};
    for (const TLookupObjectKind& type : kTypes)
        list.AddItem(type.name, type.value);
}

} // namespace

void FillLookupList(CEditorListBox& list, int32_t type)
{
    // Clearing first lets the same list be filled again after a change without doubling its rows;
    // an unknown type therefore leaves it empty.
    list.Clear();
    switch (type) {
    // The location lists share one filler and differ by index: 0 here, 1 for trap locations and 2
    // for generation locations. The region lists likewise share LookupRegions and differ by set
    // type.
    case kLookupLocations: LookupLocations(list, 0); break;
    case kLookupTraps: LookupTraps(list); break;
    case kLookupBooks: LookupBooks(list); break;
    case kLookupLights: LookupLights(list); break;
    case kLookupObjectKinds:
        for (const TLookupObjectKind* kind = kLookupObjectKindTable; kind->name; ++kind)
            list.AddItem(kind->name, kind->value);
        break;
    case kLookupRegions: LookupRegions(list, kRegionStory); break;
    case kLookupWallTypes:
        for (int32_t t = 0; t < g_EdgeRules.GetCount(); ++t)
            list.AddItem(g_EdgeRules.GetName(t), t);
        break;
    case kLookupCameraEvents: LookupCameraEvents(list); break;
    case kLookupTemplateTypes: LookupTemplateTypes(list); break;
    case kLookupAgents: LookupAgents(list); break;
    case kLookupMusicRegions: LookupRegions(list, kRegionMusic); break;
    case kLookupMonsterRegions: LookupRegions(list, kRegionMonster); break;
    case kLookupTrapLocations: LookupLocations(list, 1); break;
    case kLookupTreasureRegions: LookupRegions(list, kRegionTreasure); break;
    case kLookupRegionTypes: LookupRegionTypes(list); break;
    case kLookupNpcs: LookupNpcs(list); break;
    case kLookupReverbRegions: LookupRegions(list, kRegionReverb); break;
    case kLookupTreasureTables: LookupTreasureTables(list); break;
    case kLookupStoryObjects: LookupStoryObjects(list); break;
    case kLookupItemLinks: LookupItemLinks(list); break;
    case kLookupGenerationLocations: LookupLocations(list, 2); break;
    default: break;
    }
}

// The list and the button handlers are registered before Assemble builds the plate from the
// layout. The lookups by name and the ownership test come after it, because they need the finished
// plate. A null `data` means the callback is not called at all, not even with -1.
CLookupWindow::CLookupWindow(int32_t listType, TLookupCallback callback, void* data)
    : m_list(new CEditorListBox), m_callback(callback), m_data(data), m_type(listType)
{
    SetName(kLookupWindowObject);
    m_list->SetName("lookup_list");
    m_list->SetCallback(OnSelect, this);
    RegisterWidget(kListObject, m_list);
    RegisterHandler(kChooseButton, OnChoose, this, 0);
    RegisterHandler(kEditButton, OnEdit, this, 0);
    RegisterHandler(kAddButton, OnAdd, this, 0);
    Assemble(kEditorPlateLayout, kLookupWindowObject, kLookupWindowWidth, kLookupWindowHeight);
    // If the form did not take the list, the window must delete it. Otherwise m_ownList stays null
    // and the delete in the destructor does nothing, so the list is not freed twice.
    if (!FormHolds(m_list))
        m_ownList = m_list;
    const bool templates = m_type == kLookupTemplateTypes;
    // Controls are looked up by name and may be absent from the layout, so each result is tested
    // before use. The field can be typed into only for template types, the one list Rename
    // accepts.
    if (auto* field = Find<CBMEditControl>(kLookupEditField)) {
        field->SetEnterCallback(OnRename, this);
        field->SetText("");
        if (!templates)
            field->SetReadOnly(1);
    }
    m_list->SetScrollBar(Find<CBMScrollBarControl>(kLookupScrollBar));
    // The book texts are edited in a text panel: their edit button stays.
    for (const char* name : {"edit_button", "add_button"})
        if (auto* button = Find<CBMAnimationControl>(name))
            if (!templates && !(m_type == kLookupBooks && std::strcmp(name, "edit_button") == 0))
                button->SetEnabled(0);
    Fill();
}

// The caller hears -1 on every way out, also after a choice: picking value 7 gives 7 and later -1.
// The call comes before the plate is torn down, so the window's controls still exist while it
// runs. A caller that goes first must call Detach, or its stale data pointer would be used here.
CLookupWindow::~CLookupWindow()
{
    if (m_callback && m_data)
        m_callback(m_data, -1, this);
    DeleteInnerPlate();
    delete m_ownList;
}

// Escape is consumed by returning 1 and is not passed to the base class. No value is reported at
// this point; the caller gets only the -1 from the destructor.
int CLookupWindow::KeyDown(int virtualKey, int modifiers)
{
    if (virtualKey != kLookupEscapeKey)
        return CEditorWindow::KeyDown(virtualKey, modifiers);
    Close();
    return 1;
}

void CLookupWindow::Fill()
{
    // m_chosen is left as it was, so after Add or Rename the same template type is still the one
    // Edit and Rename act on, even though the rows are new.
    FillLookupList(*m_list, m_type);
}

void CLookupWindow::SetField(const char* text)
{
    if (auto* field = Find<CBMEditControl>(kLookupEditField))
        field->SetText(text);
}

const char* CLookupWindow::FieldText() const
{
    const auto* field = Find<CBMEditControl>(kLookupEditField);
    // Null means that the layout has no field, which differs from an empty text; Rename turns both
    // into an empty name.
    return field ? field->GetText() : nullptr;
}

void CLookupWindow::Choose()
{
    // -1 stands for "nothing selected yet", and the window then stays open. An item whose own
    // value is -1 is treated the same way.
    if (m_chosen == -1)
        return;
    // The callback runs before Close, so the window it receives is still open and can be queried
    // for its list and type.
    if (m_callback && m_data)
        m_callback(m_data, m_chosen, this);
    Close();
}

// For books this opens a text panel on the chosen entry. For template types it only copies the
// name into the field; the change is made by Rename when Enter is pressed there. Other list types
// do nothing.
void CLookupWindow::Edit()
{
    if (m_type == kLookupBooks) {
        // The panel writes the text back to its entry when it closes.
        if (m_chosen >= 0 && m_chosen < g_BookContent.GetCount() && g_PlateManager)
            g_PlateManager->AddPlate(kEditorPlateLayer, new CTextEditPanel(nullptr, nullptr, m_chosen, 1), 0, 0, 0);
        return;
    }
    if (m_type != kLookupTemplateTypes || m_chosen < 0 || m_chosen >= g_TemplateStore.GetTypeCount())
        return;
    SetField(g_TemplateStore.GetType(m_chosen).name.c_str());
}

void CLookupWindow::Add()
{
    if (m_type != kLookupTemplateTypes)
        return;
    char name[32];
    // The number is the count plus one, so with 3 types present the new one is called "new type
    // 4". Names already in use are not looked at.
    std::snprintf(name, sizeof name, "new type %d", g_TemplateStore.GetTypeCount() + 1);
    g_TemplateStore.AddType(name);
    Fill();
}

void CLookupWindow::Rename()
{
    // The range is tested again because m_chosen starts at -1 and the store may have changed since
    // the row was selected.
    if (m_type != kLookupTemplateTypes || m_chosen < 0 || m_chosen >= g_TemplateStore.GetTypeCount())
        return;
    const char* text = FieldText();
    // Assigning a null pointer to a std::string is undefined, hence the empty text. The refill
    // afterwards makes the new name visible in the list.
    g_TemplateStore.GetType(m_chosen).name = text ? text : "";
    Fill();
}

void CLookupWindow::OnSelect(void* data, int32_t value, const char*)
{
    auto* window = static_cast<CLookupWindow*>(data);
    window->m_chosen = value;
    // Emptying the field drops a name that Edit loaded for the previous row, so Enter cannot give
    // that name to the newly selected one.
    window->SetField("");
}

// The handlers are static because the form takes plain function pointers; `data` is the window
// given at registration. Choose may close the window, so nothing touches it afterwards.
void CLookupWindow::OnChoose(void* data, int32_t, intptr_t)
{
    static_cast<CLookupWindow*>(data)->Choose();
}

void CLookupWindow::OnEdit(void* data, int32_t, intptr_t)
{
    static_cast<CLookupWindow*>(data)->Edit();
}

void CLookupWindow::OnAdd(void* data, int32_t, intptr_t)
{
    static_cast<CLookupWindow*>(data)->Add();
}

void CLookupWindow::OnRename(void* data, int32_t, intptr_t)
{
    static_cast<CLookupWindow*>(data)->Rename();
}

// As in the lookup window, handlers are registered before Assemble and controls are searched after
// it. Enter in the field shares OnConfirm with the confirm button, so both ways report the same
// result.
CInputWindow::CInputWindow(TInputCallback callback, void* data, const char* prompt)
    : m_callback(callback), m_data(data)
{
    SetName(kInputWindowObject);
    RegisterHandler(kConfirmButton, OnConfirm, this, 0);
    RegisterHandler(kCancelButton, OnCancel, this, 0);
    Assemble(kEditorPlateLayout, kInputWindowObject, kInputWindowWidth, kInputWindowHeight);
    if (auto* title = Find<CBMStaticControl>("title_field_control"))
        title->SetText(prompt ? prompt : kInputDefaultPrompt);
    if (auto* field = Find<CBMEditControl>(kLookupEditField)) {
        field->SetEnterCallback(OnConfirm, this);
        field->SetText("");
    }
}

// This -1 comes in addition to the 1 or 0 sent earlier. Its text is null, so a callback must look
// at the result before it reads the text.
CInputWindow::~CInputWindow()
{
    if (m_callback && m_data)
        m_callback(m_data, -1, nullptr);
    DeleteInnerPlate();
}

void CInputWindow::SetText(const char* text)
{
    if (auto* field = Find<CBMEditControl>(kLookupEditField))
        field->SetText(text ? text : "");
}

// An empty text still counts as confirmed and is reported with 1. Only a layout without the field
// reports 0, as a cancel does. The callback runs before Close because the text belongs to the
// field.
void CInputWindow::Confirm()
{
    if (m_callback && m_data) {
        if (const auto* field = Find<CBMEditControl>(kLookupEditField))
            m_callback(m_data, 1, field->GetText());
        else
            m_callback(m_data, 0, nullptr);
    }
    Close();
}

int CInputWindow::KeyDown(int virtualKey, int modifiers)
{
    if (virtualKey != kLookupEscapeKey)
        return CEditorWindow::KeyDown(virtualKey, modifiers);
    // Without this test, Escape pressed after a confirm or cancel, while the window is still
    // closing, would send the caller another 0. The key is consumed either way.
    if (!IsClosing())
        Cancel();
    return 1;
}

void CInputWindow::Cancel()
{
    if (m_callback && m_data)
        m_callback(m_data, 0, nullptr);
    Close();
}

void CInputWindow::OnConfirm(void* data, int32_t, intptr_t)
{
    static_cast<CInputWindow*>(data)->Confirm();
}

void CInputWindow::OnCancel(void* data, int32_t, intptr_t)
{
    static_cast<CInputWindow*>(data)->Cancel();
}
