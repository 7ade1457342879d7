/*
 * Builds the inventory windows and turns mouse input on their items into requests. Each plate owns
 * its views and a control plate around a loaded form, while the item controls inside that form
 * only point at the views, so the form has to be destroyed first. Plate updates refresh the views,
 * drawing finds the hovered entry from the last cursor position, and presses, drags and clicks act
 * on that entry through the message manager or the magic engine. The free functions at the end
 * open, find and close plates by name and restore their remembered positions.
 */
#include "plates/InventoryPlate.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/ByteOrder.h"
#include "core/GameClock.h"
#include "core/Persist.h"
#include "core/MessageManager.h"
#include "effects/EffectGlow.h"
#include "graphics/Font.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "gui/BMGui.h"
#include "gui/BMListControl.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ObjectManager.h"
#include "plates/ExtendedTooltip.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryView.h"
#include "plates/PlateManager.h"
#include "plates/SplitPlate.h"
#include "rules/PartyManager.h"
#include "spells/MagicSemantic.h"

#include <cstdio>

// Written by the base destructor when a plate with a tab control goes away, and read by Wrap when
// the next form loads, so the chosen page outlives the window.
int32_t g_InventoryPlateTab = 0;

namespace {

constexpr char kInventoryLayout[] = "inventpl.bmg";
constexpr const char* kQuickSlotItemNames[kQuickSlotCount] = {"Quickslot 0", "Quickslot 1", "Quickslot 2"};
constexpr char kTabSheetName[] = "Tabsheet";
constexpr char kTabSheetControlName[] = "Tabsheet control";
constexpr int kInventoryCloseCallback = 99;
constexpr int32_t kAmountFont = 4;
// Pixels by which the hit area extends from the cursor on each side, so near misses still hover an
// item.
constexpr int32_t kHoverReach = 5;
// First part of the key for hover glows; adding, applying and removing must all use the same value
// to reach the same effect.
constexpr int32_t kGlowKey = 103;
// The categories of the five pages' controls, in load order.
constexpr int32_t kPageCategories[kInventoryCategoryCount] = {1, 2, 3, 4, 0};

void CloseInventoryPlate(void* plate, int32_t, intptr_t)
{
    static_cast<CPlate*>(plate)->Close();
}

void ResumeClock()
{
    if (g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
}

// The surface's own rectangle is the clip area, so coordinates are made relative to its corner.
// The last argument is the gap between rows in 16-bit pixels: a pitch of 1280 bytes and a width of
// 300 give 640 - 300 = 340.
void Blit(CBMSurface* surface, const TSprite* sprite, int x, int y)
{
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (!sprite || width <= 0 || height <= 0)
        return;
    BlitSprite16(surface->ClipOrigin(), sprite, width, height, x - surface->left, y - surface->top,
                 surface->pitch / 2 - width);
}

// Rebuilds the name a plate was opened under and looks it up. Index 7 gives "Internal
// InventoryPlate 7" for an ordinary list but "Internal InventoryPlate 100007" for the container
// list, so the two cannot collide at low indices. The cast gives null when the plate found is of
// another kind.
CInventoryPlateBase* OpenPlateOf(const TInventory* inventory)
{
    if (!g_PlateManager || !inventory)
        return nullptr;
    char name[64];
    const int32_t index = InventoryListOf(inventory) == kContainerList ? inventory->Index() + kContainerPlateNameBase
                                                                       : inventory->Index();
    std::snprintf(name, sizeof name, kInventoryPlateNameFormat, index);
    return dynamic_cast<CInventoryPlateBase*>(g_PlateManager->FindPlate(name, nullptr));
}

} // namespace

void DrawTextOnSurface(CBMSurface* surface, CFont* font, int x, int y, const char* text)
{
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    if (!font || width <= 0 || height <= 0)
        return;
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    font->PrintfToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width, x - surface->left,
                          y - surface->top, "%s", text);
}

// ---------------------------------------------------------------- control

CInventoryItemsControl::CInventoryItemsControl(CInventoryView* view, int32_t category, CPlate* plate)
    : m_view(view), m_category(category), m_plate(plate)
{
    m_width = m_extentW;
    m_height = m_extentH;
}

CInventoryItemsControl::~CInventoryItemsControl()
{
    ClearHover();
}

// Removes the glow under the keys stored when it was added, not under the present hover or panel,
// since either may have changed by then. The held pointer is dropped even when no processor
// exists.
void CInventoryItemsControl::RemoveGlow()
{
    if (m_glow && g_EffectProcessor)
        g_EffectProcessor->RemoveEffect(kGlowKey, m_glowKey[0], m_glowKey[1], 0, m_glow.Get());
    m_glow = nullptr;
}

int32_t CInventoryItemsControl::Panel() const
{
    const TInventory* inventory = m_view->Inventory();
    return inventory ? inventory->InventoryId() : -1;
}

void CInventoryItemsControl::ClearHover()
{
    RemoveGlow();
    if (m_hovered != -1)
        ExtendedTooltip()->Clear(this);
    m_hovered = -1;
}

// Does nothing while the same entry stays hovered, so the glow is not restarted at each draw. On a
// change the old glow goes first, because m_glowKey is overwritten below and is needed to remove
// it.
void CInventoryItemsControl::SetHovered(int32_t entry, const TSprite* picture)
{
    if (entry == m_hovered)
        return;
    RemoveGlow();
    m_hovered = entry;
    char text[1024];
    m_view->Describe(entry, text, int32_t(sizeof text));
    ExtendedTooltip()->SetText(this, text);
    if (g_EffectProcessor && picture) {
        const TGlowParameters parameters = ItemHoverGlow();
        auto* glow = new CEffectGlow;
        glow->Init(picture, 0, 0, -1, 1, &parameters);
        m_glow = glow;
        // Keyed on the entry and its panel, apart from every other panel's glow.
        m_glowKey[0] = entry;
        m_glowKey[1] = Panel();
        g_EffectProcessor->AddEffect(glow, kGlowKey, m_glowKey[0], m_glowKey[1], 0);
    }
}

// Applies the same amount and category filter as DrawToSurface, so an item that is not drawn
// cannot be hovered. The loop does not stop at a hit: the last match wins, which is the item drawn
// on top.
void CInventoryItemsControl::FindHovered()
{
    int32_t found = -1;
    const TSprite* foundPicture = nullptr;
    const int32_t count = m_view->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TSprite* picture = nullptr;
        int32_t x = 0, y = 0, category = 0, amount = 0;
        if (!m_view->GetItem(i, &picture, &x, &y, &category, &amount) || amount <= 0)
            continue;
        if (m_category != -1 && category != m_category)
            continue;
        // Negative coordinates mean the cursor is outside. Otherwise the area around it is tested
        // in the picture's own coordinates: with the cursor at x 50 and the item at x 40, the
        // range runs from 5 to 16.
        if (m_lastX >= 0 && m_lastY >= 0 &&
            SpriteRectHitTest(picture, m_lastX - kHoverReach - x, m_lastY - kHoverReach - y,
                              m_lastX + kHoverReach + 1 - x, m_lastY + kHoverReach + 1 - y)) {
            found = i;
            foundPicture = picture;
        }
    }
    if (found == -1)
        ClearHover();
    else
        SetHovered(found, foundPicture);
}

void CInventoryItemsControl::DrawToSurface(CBMSurface* surface, int x, int y, int)
{
    m_drawX = x;
    m_drawY = y;
    // Hover is worked out before the items are drawn, so the glow below belongs to the entry under
    // the cursor in this very draw.
    FindHovered();
    CFont* font = g_BMGui && g_BMGui->BuiltFontCount() > kAmountFont ? g_BMGui->GetFont(kAmountFont) : nullptr;
    const int32_t count = m_view->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const TSprite* picture = nullptr;
        int32_t itemX = 0, itemY = 0, category = 0, amount = 0;
        if (!m_view->GetItem(i, &picture, &itemX, &itemY, &category, &amount) || amount <= 0)
            continue;
        if (m_category != -1 && category != m_category)
            continue;
        const TSprite* shown = picture;
        // The plain picture stays in use when the processor returns none for the glow.
        if (i == m_hovered && m_glow && g_EffectProcessor)
            if (const TSprite* glowing =
                    g_EffectProcessor->Apply(const_cast<TSprite*>(picture), kGlowKey, m_glowKey[0], m_glowKey[1], 0))
                shown = glowing;
        Blit(surface, shown, x + itemX, y + itemY);
        // The extents only grow and are measured from the control's corner: an item at x 40 that
        // is 32 wide raises the width to at least 72. Width and Height report them.
        m_extentW = std::max(m_extentW, itemX + picture->width);
        m_extentH = std::max(m_extentH, itemY + picture->height);
        if (amount > 1 && font) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", amount);
            DrawTextOnSurface(surface, font, x + itemX, y + itemY, text);
        }
    }
    m_width = m_extentW;
    m_height = m_extentH;
}

// Arms a possible drag by setting the tick counter to 0; nothing is taken yet. A press with Ctrl
// held is left out because Click reads Ctrl as a request to split a stack.
int CInventoryItemsControl::MouseDown(int button, int x, int y)
{
    m_pressX = x;
    m_pressY = y;
    if (button == 0 && !PlateMouse::CtrlHeld() && m_hovered != -1) {
        m_pressTicks = 0;
        m_pressed = m_hovered;
    }
    return 0;
}

// Decides when an armed press becomes a drag. A cursor shift of one pixel is tolerated, so a press
// at x 50 still waits at 51 and starts at 52; without movement the seventh refresh starts it. A
// counter below 0 means no press is pending.
int CInventoryItemsControl::Refresh()
{
    if (m_pressTicks < 0)
        return 0;
    ++m_pressTicks;
    if (PlateMouse::Carrying() || !PlateMouse::LeftHeld())
        return 0;
    const bool moved = std::abs(m_lastX - m_pressX) > 1 || std::abs(m_lastY - m_pressY) > 1;
    if (moved || m_pressTicks >= kInventoryDragTicks)
        BeginDrag();
    return 0;
}

void CInventoryItemsControl::BeginDrag()
{
    // Returning here leaves the press armed, so the next Refresh tries again once the member is
    // free.
    if (PlateMemberBusy())
        return;
    TInventory* inventory = m_view->GetInventory();
    // The inventory may have changed since the press, so the stored index is checked again before
    // use.
    if (inventory && m_pressed >= 0 && m_pressed < inventory->EntryCount()) {
        const TInventoryItem& item = inventory->Item(m_pressed);
        // The offset runs from the press point to the item's corner, so an item at x 40 pressed at
        // 50 gives -10. It is set before the take request, while the item reference still
        // describes the entry.
        g_InventoryMouseHooks.setGrabOffset(item.x - m_pressX, item.y - m_pressY);
        if (g_MessageManager)
            g_MessageManager->TakeFromInventory(inventory, m_pressed, 0);
        ResumeClock();
    }
    m_pressTicks = -1;
    m_pressed = -1;
}

// Ends any pending press, then treats the release as a drop when the mouse carries something and
// as a click otherwise. It returns -1 when the button is another one or no entry is hovered.
int CInventoryItemsControl::MouseUp(int button, int x, int y)
{
    if (button != 0)
        return -1;
    m_pressTicks = -1;
    m_pressed = -1;
    if (PlateMouse::Carrying()) {
        // MouseMove passes the release point to the view's Drop along with the hovered entry.
        MouseMove(x, y);
        return 0;
    }
    if (m_hovered == -1)
        return -1;
    if (PlateMemberBusy())
        return 0;
    Click();
    ResumeClock();
    // After the click the same index may stand for another item. Forgetting it makes the next
    // FindHovered build the text and glow anew instead of returning early.
    m_hovered = -1;
    return 0;
}

// Chooses between using the item, splitting its stack and taking it. The result is true when one
// of these paths was followed, and false when the entry no longer exists or the member cannot
// carry it.
bool CInventoryItemsControl::Click()
{
    TInventory* inventory = m_view->GetInventory();
    if (!inventory || m_hovered < 0 || m_hovered >= inventory->EntryCount())
        return false;
    const int32_t entry = m_hovered;
    const TInventoryItem& item = inventory->Item(entry);
    const int32_t list = InventoryListOf(inventory);
    const int32_t id = inventory->InventoryId();
    const int32_t member = PlateCurrentMember();
    // The top bit marks the number passed as the acting agent: member 3 becomes 0x80000003, which
    // is negative as a signed value.
    const int32_t agent = int32_t(uint32_t(member) | 0x80000000u);
    const bool victim = IsPickPocketInventory(inventory);
    bool directMove = false;
    if (g_ObjectManager && item.objectType >= 0 && item.objectType < g_ObjectManager->ParentCount())
        directMove = (g_ObjectManager->Parent(item.objectType).flags & kSbDirectMove) != 0;
    CMagicSemantic* engine = g_MagicSemantic;
    // Items in an inventory whose owner is 0, and items without the direct move flag outside a
    // pick-pocket target, are used in place. An armed identify goes before repair and repair
    // before the lightning charm; a plain use is sent only when none is armed.
    if (inventory->GetOwnerAgent() == 0 || (!directMove && !victim)) {
        if (engine && engine->armedIdentifyLevel > 0)
            engine->ApplyIdentifyToInventoryItem(list, id, entry);
        else if (engine && engine->armedRepairLevel > 0)
            engine->ApplyRepairToInventoryItem(list, id, entry);
        else if (engine && engine->armedLightningCharmLevel > 0)
            engine->ApplyLightningCharmToInventoryItem(list, id, entry);
        else if (g_MessageManager)
            g_MessageManager->UseInventoryItem(list, id, entry, agent, 0, 0);
        return true;
    }
    // Past this point the item is to be moved. Ctrl on a stack of two or more opens the split
    // window aimed at the member's own inventory, or at -1 when the member has no agent.
    if (PlateMouse::CtrlHeld() && item.GetAmount() > 1) {
        CAgent* holder = AgentAt(member);
        const int32_t targetList = holder ? holder->InventoryList : 0;
        const int32_t target = holder ? MakeInventoryId(targetList, holder->Inventory) : -1;
        AddSplitPlateAtCursor(OpenInventorySplitPlate(item.semantics, id, list, item.objectType, item.GetAmount(),
                                                      target, targetList, 1, 1, item.x, item.y, entry));
        return true;
    }
    const int32_t slot = g_PartyManager ? g_PartyManager->FindMember(member) : -1;
    if (g_PartyManager && slot >= 0 && !g_PartyManager->CanCarryItem(slot, item.objectType, item.semantics))
        return false;
    // The type is copied because item refers into the inventory, and it is needed again after the
    // take request.
    const int32_t parent = item.objectType;
    if (g_ObjectManager)
        g_ObjectManager->PlayObjectSound(parent, 0, 0, 5, true);
    if (g_MessageManager)
        g_MessageManager->TakeFromInventoryById(id, entry, agent, list, 0);
    // A theft ends with the first item taken, and the engine is told its type; closing the window
    // without taking anything passes -1 instead.
    if (victim && engine)
        engine->EndPickPocket(parent, 1);
    return true;
}

int CInventoryItemsControl::MouseMove(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    // Leaving the control cancels an armed press as well as the hover. The stored negative
    // position also keeps later draws from finding an entry.
    if (x < 0 || y < 0) {
        ClearHover();
        m_pressTicks = -1;
        m_pressed = -1;
        // ClearHover leaves the tooltip alone when no entry is hovered, as right after a click, so
        // it is cleared here in any case.
        ExtendedTooltip()->Clear(this);
        return -1;
    }
    return m_view->Drop(x, y, m_hovered) ? 0 : -1;
}

// ------------------------------------------------------------------ plates

CInventoryPlateBase::~CInventoryPlateBase()
{
    TInventory* inventory = m_view ? m_view->Inventory() : nullptr;
    if (IsPickPocketInventory(inventory) && inventory->GetOwnerAgent() >= 0 && g_MagicSemantic)
        g_MagicSemantic->EndPickPocket(-1, -1);
    // The page is read while the form still exists. A window without tabs gives -1 and leaves the
    // remembered page as it was.
    const int32_t page = CurrentPage();
    if (page >= 0)
        g_InventoryPlateTab = page;
    // The item controls in the form hold plain pointers to the view, so they have to go before it
    // does.
    m_control.reset();
    m_view.reset();
}

// Loads the form and puts it in the control plate. The close callback and the GUI objects the form
// refers to must be registered before this load. The remembered tab is applied only when this form
// has that many pages.
void CInventoryPlateBase::Wrap(const char* form, int width, int height)
{
    if (g_BMGui)
        g_BMGui->RegisterCallback(kInventoryCloseCallback, CloseInventoryPlate, this, 0);
    CBMControl* loaded = LoadBmgObject(kInventoryLayout, form, 0);
    m_width = width;
    m_height = height;
    m_control = std::make_unique<CControlPlate>(loaded, width, height);
    if (auto* tab = dynamic_cast<CBMTabControl*>(loaded ? loaded->MatchName(kTabSheetName) : nullptr))
        if (g_InventoryPlateTab < tab->PageCount())
            tab->SetCurrent(g_InventoryPlateTab);
}

int32_t CInventoryPlateBase::CurrentPage() const
{
    CBMControl* form = m_control ? m_control->GetForm() : nullptr;
    auto* tab = dynamic_cast<CBMTabControl*>(form ? form->MatchName(kTabSheetName) : nullptr);
    return tab ? tab->Current() : -1;
}

// Moves the tab control and the list that goes with it together, so the marked entry matches the
// visible page. Either may be absent from the form.
void CInventoryPlateBase::ShowPage(int32_t page)
{
    CBMControl* form = m_control ? m_control->GetForm() : nullptr;
    if (!form)
        return;
    if (auto* tab = dynamic_cast<CBMTabControl*>(form->MatchName(kTabSheetName)); tab && page < tab->PageCount())
        tab->SetCurrent(page);
    if (auto* list = dynamic_cast<CBMListControl*>(form->MatchName(kTabSheetControlName)))
        list->SetSelected(page);
}

void CInventoryPlateBase::Update(int ticked)
{
    if (m_view) {
        m_view->GetInventory();
        m_view->Refresh();
    }
    if (m_control) {
        m_control->Update(ticked);
        // The form's closing state is passed on to the plate once. A pick-pocket window closed
        // this way also ends the attempt, and the destructor makes the same check for plates that
        // go away by another route.
        if (m_control->IsClosing() && !IsClosing()) {
            Close();
            TInventory* inventory = m_view ? m_view->Inventory() : nullptr;
            if (IsPickPocketInventory(inventory) && inventory->GetOwnerAgent() >= 0 && g_MagicSemantic)
                g_MagicSemantic->EndPickPocket(-1, -1);
        }
    }
}

void CInventoryPlateBase::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (m_control)
        m_control->Draw(renderer, x, y, depth);
}

CInventoryPlate::CInventoryPlate()
{
    m_view = std::make_unique<CPartyInventoryView>();
    if (g_BMGui)
        g_BMGui->RegisterCallback(kInventoryCloseCallback, CloseInventoryPlate, this, 0);
    // GUI object 0 serves as the slot from which each page picks up its item control, while the
    // finished page is registered under its category. Category 0 must therefore come last: its
    // page replaces the control in slot 0, and an earlier one would be overwritten by the next
    // control.
    for (int32_t i = 0; i < kInventoryCategoryCount; ++i) {
        const int32_t category = kPageCategories[i];
        m_items[i] = new CInventoryItemsControl(m_view.get(), category, this);
        if (g_BMGui)
            g_BMGui->RegisterObject(0, m_items[i]);
        CBMControl* page = LoadBmgObject(kInventoryLayout, "NPC Inventory Items", 0);
        if (g_BMGui)
            g_BMGui->RegisterObject(category, page);
    }
    Wrap("NPC Inventory Plate", kInventoryPlateWidth, kInventoryPlateHeight);
    // The ids are shared by all forms, so they are emptied once this form is built; otherwise a
    // later load could pick up this plate's pages.
    if (g_BMGui)
        for (int32_t id = 0; id < kInventoryCategoryCount; ++id)
            g_BMGui->RegisterObject(id, nullptr);
    m_view->GetInventory();
    m_view->Refresh();
}

CObjectInventoryPlate::CObjectInventoryPlate(TInventory* inventory)
{
    m_view = std::make_unique<CFixedInventoryView>(inventory);
    // Category -1 turns the filter off, so one page shows the whole inventory.
    m_items[0] = new CInventoryItemsControl(m_view.get(), -1, this);
    if (g_BMGui)
        g_BMGui->RegisterObject(0, m_items[0]);
    // The page is loaded while id 0 holds the item control, then takes over id 0 itself for the
    // outer form loaded by Wrap.
    CBMControl* page = LoadBmgObject(kInventoryLayout, "Object Inventory Items", 0);
    if (g_BMGui)
        g_BMGui->RegisterObject(0, page);
    Wrap("Object Inventory Plate", kInventoryPlateWidth, kObjectInventoryPlateHeight);
    if (g_BMGui)
        g_BMGui->RegisterObject(0, nullptr);
    m_view->GetInventory();
    m_view->Refresh();
}

// Uses one view and one control for each slot and leaves m_view empty, so the base class skips its
// own view handling. With firstSlot 4 the views show slots 4, 5 and 6.
CQuickSlotPlate::CQuickSlotPlate(int32_t firstSlot)
{
    for (int32_t i = 0; i < kQuickSlotCount; ++i) {
        m_slots[i] = std::make_unique<CQuickSlotView>(firstSlot + i);
        m_items[i] = new CInventoryItemsControl(m_slots[i].get(), -1, this);
        m_items[i]->SetName(kQuickSlotItemNames[i]);
        if (g_BMGui)
            g_BMGui->RegisterObject(i, m_items[i]);
    }
    Wrap("Quickslot Plate", kQuickSlotPlateWidth, kQuickSlotPlateHeight);
    if (g_BMGui)
        for (int32_t i = 0; i < kQuickSlotCount; ++i)
            g_BMGui->RegisterObject(i, nullptr);
    // A form that did not take a control leaves it here.
    CBMControl* form = m_control ? m_control->GetForm() : nullptr;
    // The name lookup tells whether the form really holds this control. One it does not hold has
    // no other owner and is deleted here, and its pointer is nulled so that Items does not return
    // a dead object.
    for (int32_t i = 0; i < kQuickSlotCount; ++i)
        if (!form || form->MatchName(kQuickSlotItemNames[i]) != m_items[i]) {
            delete m_items[i];
            m_items[i] = nullptr;
        }
    for (auto& slot : m_slots) {
        slot->GetInventory();
        slot->Refresh();
    }
}

// Members of this class are destroyed before the base destructor runs, so leaving the form to the
// base would let its controls outlive their views.
CQuickSlotPlate::~CQuickSlotPlate()
{
    // The controls the form holds point at the views.
    m_control.reset();
}

void CQuickSlotPlate::Update(int ticked)
{
    for (auto& slot : m_slots) {
        slot->GetInventory();
        slot->Refresh();
    }
    CInventoryPlateBase::Update(ticked);
}

// ------------------------------------------------------------ page switch

void ShowInventoryPlatePage(TInventory* inventory, int32_t parent)
{
    CInventoryPlateBase* plate = OpenPlateOf(inventory);
    if (!plate || !g_ObjectManager || parent < 0 || parent >= g_ObjectManager->ParentCount())
        return;
    const int32_t itemClass = g_ObjectManager->Parent(parent).objectClass;
    // This is the inverse of kPageCategories: class 3 is on page 2, and class 0 is on the last
    // page, 4.
    plate->ShowPage(itemClass == 0 ? 4 : itemClass - 1);
}

// ------------------------------------------------------------ openings

void AddPlateWhereRemembered(CPlate* plate, int32_t layer, int32_t key1, int32_t key2, int32_t x, int32_t y)
{
    // The stored position is two little-endian 32-bit numbers, x then y. The size is checked
    // before reading so that a record of another length cannot overrun the buffer, and in that
    // case the caller's x and y stand.
    plate->SetPersistKeys(1, key1, key2, 0);
    uint8_t position[8];
    if (GetPersist()->GetSize(1, key1, key2, 0) == int32_t(sizeof position) &&
        GetPersist()->GetData(1, key1, key2, 0, position) == int(sizeof position)) {
        x = GetLE32(position);
        y = GetLE32(position + 4);
    }
    g_PlateManager->AddPlate(layer, plate, x, y, 0);
}

namespace {

void AddRemembered(CPlate* plate, const char* name, int32_t key1, int32_t key2)
{
    // The name is what later FindPlate calls search for, so it is set before the plate is added.
    plate->SetName(name);
    AddPlateWhereRemembered(plate, kInventoryPlateLayer, key1, key2, kInventoryPlateX, kInventoryPlateY);
}

// Gives null for a list out of range, a list without a manager or a negative index, so callers
// test the result before they build a plate.
TInventory* TakeInventory(int32_t list, int32_t index)
{
    TInventoryManager* manager = list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
    return manager && index >= 0 ? manager->GetInventory(index) : nullptr;
}

} // namespace

// Returns 1 when a plate was opened or closed, and 0 when there is no agent, no plate manager or
// no inventory. The persist keys 10 and 0 differ from those of container and pick-pocket windows,
// so each kind keeps its own place.
int32_t ToggleAgentInventoryPlate(int32_t agentIndex)
{
    CAgent* agent = AgentAt(agentIndex);
    if (!agent || !g_PlateManager || agent->Inventory < 0)
        return 0;
    char name[64];
    std::snprintf(name, sizeof name, kInventoryPlateNameFormat, int(agent->Inventory));
    if (CPlate* open = g_PlateManager->FindPlate(name, nullptr)) {
        open->Close();
        return 1;
    }
    AddRemembered(new CInventoryPlate, name, 10, 0);
    return 1;
}

void OpenContainerPlate(int32_t inventory, const char* name)
{
    if (!g_PlateManager || !name)
        return;
    TInventory* contents = TakeInventory(kContainerList, inventory);
    if (!contents)
        return;
    AddRemembered(new CObjectInventoryPlate(contents), name, 10, 1);
}

void CloseNamedPlate(const char* name)
{
    if (CPlate* plate = g_PlateManager && name ? g_PlateManager->FindPlate(name, nullptr) : nullptr)
        plate->Close();
}

// Returns 1 once the window is added and -1 when there is no manager or inventory. The fixed name
// lets ClosePickPocketPlate find it without knowing the victim.
int32_t OpenPickPocketPlate(int32_t inventory)
{
    if (!g_PlateManager)
        return -1;
    TInventory* contents = TakeInventory(0, inventory);
    if (!contents)
        return -1;
    AddRemembered(new CObjectInventoryPlate(contents), kPickPocketPlateName, 1, 1);
    return 1;
}

void ClosePickPocketPlate()
{
    CloseNamedPlate(kPickPocketPlateName);
}
