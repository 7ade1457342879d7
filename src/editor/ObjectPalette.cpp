/*
 * Shows meta objects as a column of pictures on two levels, groups and then the entries of one
 * group, and reports a clicked entry as a single number. A change of level empties the rows with
 * Release and refills them with Load, which keeps m_slots and m_images equally long; drawing and
 * hit testing both measure the rows with RowHeight, so they agree. The thin window merely wraps a
 * palette. The overview window adds a list of names that drives ShowEntries, and it stands between
 * palette and owner to turn choices among locations into choices among groups.
 */
#include "editor/ObjectPalette.h"

#include "editor/EditorServices.h"
#include "editor/MetaObject.h"
#include "editor/MetaObjectGroups.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "gui/BMGui.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "plates/ControlPlate.h"
#include "plates/EditorListBox.h"

#include <algorithm>

namespace {

constexpr int32_t kPaletteImageList = 0;

// Gives -1 both without a meta object list and for an unknown meta object; Load shows that as a
// row without a picture, not as an error.
int32_t PaletteFirstType(int32_t meta)
{
    const CMetaObject* object = g_MetaObjectList ? g_MetaObjectList->GetMetaObject(meta) : nullptr;
    return object ? object->GetFirstType() : -1;
}

// A group is pictured by its entry 0. One value is added per group, so that a row's number is also
// the group's index, which MouseDown relies on.
std::vector<int32_t> PaletteGroupMetas(const CObjectGroupList* list)
{
    std::vector<int32_t> metas;
    if (list)
        for (int32_t g = 0; g < list->GetCount(); ++g)
            metas.push_back(list->GetEntryValue(g, 0));
    return metas;
}

std::vector<int32_t> PaletteEntryMetas(const CObjectGroupList* list, int32_t group)
{
    std::vector<int32_t> metas;
    if (list)
        for (int32_t e = 0; e < list->GetEntryCount(group); ++e)
            metas.push_back(list->GetEntryValue(group, e));
    return metas;
}

} // namespace

CObjectPalette::CObjectPalette(void* owner) : m_owner(owner)
{
    m_width = kObjectPaletteWidth;
    ShowGroups();
}

CObjectPalette::~CObjectPalette()
{
    // A choice is at least 1, since ObjectPaletteChoice adds 1, so group 0, entry 0 cannot be
    // mistaken for this 0.
    if (m_callback)
        m_callback(m_callbackData, 0, reinterpret_cast<intptr_t>(this));
    Release();
}

void CObjectPalette::SetCallback(TBMCallback function, void* data)
{
    m_callback = function;
    m_callbackData = data;
}

// Gives back the images requested by Load; rows with slot -1 never requested one. With the height
// at 0, MouseMove finds no point inside the palette.
void CObjectPalette::Release()
{
    if (g_ImageManager)
        for (const int32_t slot : m_slots)
            if (slot != -1)
                g_ImageManager->ReleaseImage(slot, kPaletteImageList);
    m_slots.clear();
    m_images.clear();
    m_height = 0;
}

const CObjectGroupList* CObjectPalette::ShownList() const
{
    return m_locations ? NatureLocations : NatureGroups;
}

// Appends to the rows, so the callers run Release first.
void CObjectPalette::Load(const std::vector<int32_t>& metas)
{
    // Without an image manager or the list this is 0, so that the range check below refuses every
    // type before g_ImageManager is used.
    const int32_t listSize = g_ImageManager && kPaletteImageList < g_ImageManager->ListCount()
                                 ? g_ImageManager->GetImageCount(kPaletteImageList)
                                 : 0;
    for (const int32_t meta : metas) {
        const int32_t type = PaletteFirstType(meta);
        // The empty row has to stay: leaving it out would shift the rows after it away from their
        // group or entry indices.
        if (type == -1) {
            m_slots.push_back(-1);
            m_images.push_back(-1);
            continue;
        }
        if (type < 0 || type >= listSize) {
            ShowEditorMessage("EDITOR.DAT error!\n\nIndex %d out of bounds", type);
            // Also gives back the images requested for the rows before the bad one.
            Release();
            return;
        }
        m_slots.push_back(g_ImageManager->RequestImage(type, kPaletteImageList));
        m_images.push_back(type);
    }
    m_height = 0;
    for (size_t i = 0; i < m_slots.size(); ++i)
        m_height += RowHeight(i);
}

// A sprite 40 high still gets a row of 64, one 100 high a row of 100; a row without a sprite gets
// 64.
int32_t CObjectPalette::RowHeight(size_t i) const
{
    const TImageRecord* record =
        m_slots[i] != -1 && g_ImageManager ? g_ImageManager->GetImage(m_slots[i], kPaletteImageList) : nullptr;
    const TSprite* sprite = record ? record->Sprite() : nullptr;
    return sprite ? std::max<int32_t>(kObjectPaletteRowHeight, sprite->height) : kObjectPaletteRowHeight;
}

int32_t CObjectPalette::RowAt(int32_t y) const
{
    // After the addition top is the lower edge of row i, which belongs to the next row. With rows
    // of 64 and 100, y = 63 is row 0, y = 64 is row 1 and y = 164 is -1. A negative y must not
    // reach the unsigned comparison, where it would turn into a huge number.
    for (size_t i = 0, top = 0; y >= 0 && i < m_slots.size(); ++i) {
        top += size_t(RowHeight(i));
        if (size_t(y) < top)
            return int32_t(i);
    }
    return -1;
}

void CObjectPalette::ShowGroups()
{
    m_locations = false;
    m_dirty = true;
    Release();
    Load(PaletteGroupMetas(NatureGroups));
    // -1 marks the group level, on which MouseDown opens a group instead of reporting a choice.
    m_currentGroup = -1;
}

void CObjectPalette::ShowEntries(int32_t index, bool fromLocations)
{
    // Set before ShownList is called, which picks the list by this flag.
    m_locations = fromLocations;
    m_dirty = true;
    Release();
    const CObjectGroupList* list = ShownList();
    // An index outside the list leaves the palette without rows, so RowAt answers -1 to every
    // click.
    if (index == -1 || !list || index < 0 || index >= list->GetCount())
        return;
    m_currentGroup = index;
    Load(PaletteEntryMetas(list, index));
}

int CObjectPalette::MouseDown(int, int, int y)
{
    const int32_t row = RowAt(y);
    m_dirty = true;
    const CObjectGroupList* list = ShownList();
    if (!list || row < 0)
        return -1;
    if (m_currentGroup == -1) {
        if (row < list->GetCount())
            ShowEntries(row, m_locations);
    } else if (m_callback && row < list->GetEntryCount(m_currentGroup)) {
        // The row is the entry's index here: entry 3 of group 2 is reported as 2 * 65536 + 1 + 3 =
        // 131076.
        m_callback(m_callbackData, ObjectPaletteChoice(m_currentGroup, row), 0);
    }
    return -1;
}

int CObjectPalette::MouseMove(int x, int y)
{
    // A repeated position gives -1 even when it lies inside the palette.
    if (x == m_lastMouseX && y == m_lastMouseY)
        return -1;
    m_lastMouseX = x;
    m_lastMouseY = y;
    return x >= 0 && x < m_width && y >= 0 && y < m_height ? 0 : -1;
}

// Each picture at the top of its row, where a click chooses it.
void CObjectPalette::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    m_dirty = false;
    if (!surface || !g_ImageManager)
        return;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (width <= 0 || height <= 0)
        return;
    int top = y;
    // The step adds the height of the row just handled before i moves on, and it runs after a
    // continue too, so a row without a picture still takes up its space.
    for (size_t i = 0; i < m_slots.size(); top += RowHeight(i), ++i) {
        if (m_slots[i] == -1)
            continue;
        TImageRecord* record = g_ImageManager->GetImage(m_slots[i], kPaletteImageList);
        const TSprite* sprite = record ? record->Sprite() : nullptr;
        // Positions are made relative to the surface's own corner. The last argument is the gap
        // between lines in 16-bit pixels: a pitch of 1280 bytes and a width of 600 give 640 - 600
        // = 40.
        if (sprite)
            BlitSprite16(surface->ClipOrigin(), sprite, width, height, x - surface->left, top - surface->top,
                         surface->pitch / 2 - width);
    }
}

void CObjectPalette::OnShowGroups(void* data, int32_t, intptr_t)
{
    static_cast<CObjectPalette*>(data)->ShowGroups();
}

CControlPlate* CObjectGroupWindow2(void* owner, TBMCallback callback, void* data, CObjectPalette** palette)
{
    auto* window = new CControlPlate;
    auto* control = new CObjectPalette(owner);
    // The name has to be set before the layout is loaded, as the check below finds the palette in
    // the form by it.
    control->SetName("object_palette");
    control->SetCallback(callback, data);
    if (palette)
        *palette = control;
    CBMControl* form = nullptr;
    if (g_BMGui) {
        g_BMGui->RegisterCallback(CObjectPalette::kShowGroupsButton, CObjectPalette::OnShowGroups, control, 0);
        g_BMGui->RegisterObject(CObjectPalette::kPaletteObject, control);
        form = LoadBmgObject("editpl.bmg", kObjectGroupWindowLayout, 0);
        // The registrations sit in the shared g_BMGui; clearing them keeps a layout loaded later
        // from picking up this palette.
        g_BMGui->RegisterCallback(CObjectPalette::kShowGroupsButton, nullptr, nullptr, 0);
        g_BMGui->RegisterObject(CObjectPalette::kPaletteObject, nullptr);
    }
    // A layout that did not take the palette leaves it as the whole form.
    if (form && form->MatchName(control->Name()) != control) {
        delete form;
        form = nullptr;
    }
    window->Init(form ? form : control, kObjectGroupWindowWidth, kObjectGroupWindowHeight);
    window->m_wholeDrag = 1;
    window->SetPersistKeys(kEditorWindowPersistKey, kObjectGroupWindowId, 1, 0);
    return window;
}

CObjectOverviewDialog::CObjectOverviewDialog(void* owner, TBMCallback callback, void* data)
    : m_callback(callback), m_data(data), m_palette(new CObjectPalette(owner)), m_list(new CEditorListBox)
{
    SetName(kObjectOverviewLayout);
    m_palette->SetName("object_palette");
    // The palette reports to this window and not to the owner, so that PaletteChose can translate
    // the choice first.
    m_palette->SetCallback(PaletteChose, this);
    RegisterWidget(CObjectPalette::kPaletteObject, m_palette);
    SetPersistKeys(kEditorWindowPersistKey, kObjectOverviewWindowId, 1, 0);
    m_list->SetName("group_list");
    FillList(NatureGroups, "<unnamed group>");
    m_list->SetCallback(ListSelected, this);
    RegisterWidget(kListObject, m_list);
    RegisterHandler(kLocationsButton, LocationsPressed, this, 0);
    RegisterHandler(kGroupsButton, GroupsPressed, this, 0);
    RegisterHandler(kUnusedButton, nullptr, nullptr, 0);
    RegisterHandler(kCloseButton, ClosePressed, this, 0);
    Assemble("editpl.bmg", kObjectOverviewLayout, kObjectOverviewWidth, kObjectOverviewHeight);
    // Controls the layout did not take are owned here, which keeps m_palette and m_list valid
    // through the destructor's body.
    if (!FormHolds(m_palette))
        m_ownPalette.reset(m_palette);
    if (!FormHolds(m_list))
        m_ownList.reset(m_list);
}

CObjectOverviewDialog::~CObjectOverviewDialog()
{
    if (m_callback)
        m_callback(m_data, 0, reinterpret_cast<intptr_t>(this));
    // The palette tells the same callback with itself as the sender; the
    // window has reported already.
    m_palette->SetCallback(nullptr, nullptr);
    // The palette may be part of the form, so m_palette is not to be used after this.
    DeleteInnerPlate();
}

// Each row's value is the group's index, which OnListSelect hands to ShowEntries; a null list
// leaves the box empty.
void CObjectOverviewDialog::FillList(const CObjectGroupList* groups, const char* unnamed)
{
    m_list->Clear();
    if (!groups)
        return;
    for (int32_t g = 0; g < groups->GetCount(); ++g) {
        const char* name = groups->GetName(g);
        m_list->AddItem(name ? name : unnamed, g);
    }
}

void CObjectOverviewDialog::OnListSelect(int32_t value)
{
    m_palette->ShowEntries(value, m_listsLocations);
}

// Changes the names only: the palette keeps its pictures until a row is chosen.
void CObjectOverviewDialog::ShowLocations()
{
    FillList(NatureLocations, "<unnamed location>");
    m_listsLocations = true;
}

void CObjectOverviewDialog::ShowGroups()
{
    FillList(NatureGroups, "<unnamed group>");
    m_listsLocations = false;
}

void CObjectOverviewDialog::OnClose()
{
    Close();
}

void CObjectOverviewDialog::ListSelected(void* data, int32_t value, const char*)
{
    static_cast<CObjectOverviewDialog*>(data)->OnListSelect(value);
}

void CObjectOverviewDialog::PaletteChose(void* data, int32_t value, intptr_t sender)
{
    auto* window = static_cast<CObjectOverviewDialog*>(data);
    // 0: the palette goes with the window, which reports for both.
    if (!window->m_callback || value == 0)
        return;
    // The palette's own flag decides, not m_listsLocations, because the list may already show the
    // other kind while the palette still shows entries of the previous one.
    if (window->m_palette->FromLocations()) {
        // Undoes ObjectPaletteChoice: 131076 less 1 is 131075, which splits into location 2 and
        // entry 3.
        const int32_t meta = NatureLocations ? NatureLocations->GetEntryValue((value - 1) >> 16, (value - 1) & 0xFFFF)
                                             : -1;
        int32_t group = -1;
        int32_t entry = -1;
        // A meta object that is in no group has no choice value the owner could read, so the click
        // is dropped.
        if (meta == -1 || !NatureGroups || !NatureGroups->FindValue(meta, &group, &entry))
            return;
        value = ObjectPaletteChoice(group, entry);
    }
    window->m_callback(window->m_data, value, sender);
}

void CObjectOverviewDialog::LocationsPressed(void* data, int32_t, intptr_t)
{
    static_cast<CObjectOverviewDialog*>(data)->ShowLocations();
}

void CObjectOverviewDialog::GroupsPressed(void* data, int32_t, intptr_t)
{
    static_cast<CObjectOverviewDialog*>(data)->ShowGroups();
}

void CObjectOverviewDialog::ClosePressed(void* data, int32_t, intptr_t)
{
    static_cast<CObjectOverviewDialog*>(data)->OnClose();
}
