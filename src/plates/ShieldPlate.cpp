/*
 * Shows the items of an inventory in fixed boxes over a background picture and turns mouse input
 * on them into inventory messages. Rebuild assigns entries to boxes and requests their pictures,
 * at construction and from Update when the inventory's change counter has moved. A left press on a
 * picture starts a tick count that Update or MouseMove can turn into a drag; a release drops,
 * applies an armed spell, opens the charm plate or takes the item. Draw paints the plain pictures
 * and notes whether a second pass is needed, which DrawShieldPlateOverlays then paints from tinted
 * copies.
 */
#include "plates/ShieldPlate.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/MessageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemDescription.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "plates/CharmPlate.h"
#include "plates/ExtendedTooltip.h"
#include "plates/InventoryMouse.h"
#include "plates/InventoryPlate.h"
#include "plates/InventoryView.h"
#include "plates/PlateManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillSet.h"
#include "spells/MagicSemantic.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// Position and size relative to the plate's corner, indexed by the item's slot number. Hit testing
// and both drawing passes use the same table, so a changed box moves the picture and its mouse
// area together.
const TShieldSlotBox kShieldSlotBoxes[kShieldSlotCount] = {
    {83, 16, kShieldSlotWidth, 56},   {83, 81, kShieldSlotWidth, 37},   {83, 127, kShieldSlotWidth, 92},
    {16, 16, kShieldSlotWidth, 175},  {150, 16, kShieldSlotWidth, 175}, {16, 200, kShieldSlotWidth, 37},
    {150, 200, kShieldSlotWidth, 37}, {83, 284, kShieldSlotWidth, 66},  {83, 228, kShieldSlotWidth, 47},
    {150, 246, kShieldSlotWidth, 66}, {16, 246, kShieldSlotWidth, 66},
};

namespace {

constexpr char kShieldLayout[] = "shieldpl.bmg";
constexpr int32_t kGuiList = 8;
constexpr int32_t kShieldBackground = 2;
constexpr int32_t kObjectList = 0;
// Pictures in this list are numbered by the value of kSemCanCarry, those in kObjectList by the
// object type; Rebuild picks one of the two per item.
constexpr int32_t kOwnPictureList = 5;
constexpr int32_t kShieldSlot = 4;
constexpr int kShieldCloseCallback = 99;
constexpr int32_t kCharmPlateLayer = 1;
constexpr int32_t kCharmPlateX = 50;
constexpr int32_t kCharmPlateY = 50;
constexpr int32_t kDescriptionSize = 1024;

// The second pass: set by the draw of a plate with an unusable item.
struct TShieldOverlay {
    bool pending = false;
    int32_t x = 0, y = 0, depth = 0;
    // Not owned. The plate's destructor resets the overlay when it points to that plate, so the
    // second pass never reaches a deleted one.
    const CShieldPlate* plate = nullptr;
};
TShieldOverlay g_ShieldOverlay;

void CloseShieldPlate(void* plate, int32_t, intptr_t)
{
    static_cast<CPlate*>(plate)->Close();
}

const TSprite* Picture(int32_t block, int32_t list)
{
    // A negative block stands for no picture and gives null, which the callers test. The position
    // that comes back with the sprite is not used.
    int32_t x = 0, y = 0;
    return block >= 0 ? LookPictureSprite(kLookImage, block, 0, list, &x, &y) : nullptr;
}

// The tinted copies of the frame; the renderer draws them at the scene's
// end, so they live until the next frame's second pass.
struct TTintedCopies {
    std::vector<std::vector<uint16_t>> pixels;
    std::vector<TSprite*> sprites;
    void Clear()
    {
        for (TSprite*& sprite : sprites) {
            // The texture is released while its sprite still exists, and the pixel buffers go
            // after the sprites.
            ReleaseSpriteTexture(sprite, 0);
            FreeSprite(&sprite);
        }
        sprites.clear();
        pixels.clear();
    }
    ~TTintedCopies() { Clear(); }
};
TTintedCopies g_TintedCopies;

// Draws the sprite with its channels scaled by the factors.
void DrawTinted(VorskedRenderer* renderer, const TSprite* sprite, int32_t x, int32_t y, int32_t depth, float red,
                float green, float blue)
{
    if (!sprite || sprite->width <= 0 || sprite->height <= 0)
        return;
    // The buffer starts as zeros, so places the sprite does not cover stay zero and the loop below
    // passes over them.
    g_TintedCopies.pixels.emplace_back(size_t(sprite->width) * size_t(sprite->height), 0);
    std::vector<uint16_t>& pixels = g_TintedCopies.pixels.back();
    BlitSprite16(pixels.data(), sprite, sprite->width, sprite->height, 0, 0, 0);
    // The cap keeps a brightened channel inside its own bits: red 20 at factor 2.0 gives 40 and
    // becomes 31, while green 63 at 0.4 gives 25.
    auto scale = [](int value, float factor, int top) { return std::min(top, int(float(value) * factor)); };
    for (uint16_t& pixel : pixels) {
        if (!pixel)
            continue;
        const int r = scale(pixel >> 11, red, 31), g = scale((pixel >> 5) & 63, green, 63);
        const int b = scale(pixel & 31, blue, 31);
        pixel = uint16_t(r << 11 | g << 5 | b);
        // A dark pixel can scale down to zero, such as a lone blue 1 at factor 0.2. The lowest
        // green bit keeps it distinct from the uncovered places.
        if (!pixel)
            pixel = 1 << 5;
    }
    TSprite* tinted = MakeRectShapeSprite(pixels.data(), sprite->width, sprite->height, 0);
    g_TintedCopies.sprites.push_back(tinted);
    renderer->DrawSprite(tinted, x, y, depth, 0, 0, 0, 0);
}

} // namespace

int32_t ShieldSlotAt(int32_t x, int32_t y)
{
    for (int32_t slot = 0; slot < kShieldSlotCount; ++slot) {
        const TShieldSlotBox& box = kShieldSlotBoxes[slot];
        // The right and bottom edges are outside: the first box starts at y 16 with height 56, so
        // it takes y 16 to 71 and not 72.
        if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height)
            return slot;
    }
    return -1;
}

CShieldPlate::CShieldPlate(TInventory* inventory, int32_t inventoryId, int32_t agent, int32_t list)
    : m_inventory(inventory), m_inventoryId(inventoryId), m_agent(agent), m_list(list)
{
    int32_t width = 0, height = 0;
    // The plate is as large as its background picture.
    m_background = RequestLookPicture(kLookImage, kShieldBackground, kGuiList, &width, &height);
    m_width = width;
    m_height = height;
    Rebuild();
    if (g_BMGui)
        g_BMGui->RegisterCallback(kShieldCloseCallback, CloseShieldPlate, this, 0);
    m_layout.reset(LoadBmgObject(kShieldLayout, nullptr, 0));
}

CShieldPlate::~CShieldPlate()
{
    ExtendedTooltip()->Clear(this);
    // A draw may have left this plate noted for the second pass, which runs later.
    if (g_ShieldOverlay.plate == this)
        g_ShieldOverlay = {};
    for (Slot& slot : m_slots)
        if (slot.picture >= 0)
            ReleaseLookPicture(kLookImage, slot.picture, slot.list);
    m_layout.reset();
    if (m_background >= 0)
        ReleaseLookPicture(kLookImage, m_background, kGuiList);
    // The constructor acquires no hold of its own on the inventory, so the one released here is
    // the one the caller handed over.
    if (m_inventory)
        ReleaseInventory(m_inventory, false);
}

// The slots store entry indices into the inventory, which are good only as long as its contents
// stay the same. The change counter saved here lets Update notice a difference and assign
// everything anew.
void CShieldPlate::Rebuild()
{
    if (!m_inventory)
        return;
    m_version = m_inventory->ChangeCounter();
    Slot fresh[kShieldSlotCount];
    for (int32_t entry = 0; entry < m_inventory->EntryCount(); ++entry) {
        const TInventoryItem& item = m_inventory->Item(entry);
        // Entries with a slot number outside the boxes are left out, and of two entries with the
        // same slot the first keeps the box.
        if (item.slot < 0 || item.slot >= kShieldSlotCount || fresh[item.slot].entry >= 0)
            continue;
        Slot& slot = fresh[item.slot];
        slot.entry = entry;
        int32_t number = item.objectType, list = kObjectList;
        if (g_ObjectManager && item.objectType >= 0 && item.objectType < g_ObjectManager->ParentCount()) {
            const ObjectSemantics& defaults = g_ObjectManager->Parent(item.objectType).defaults;
            if (HasSemantic(defaults, kSemCanCarry)) {
                number = GetObjectSemantic(defaults, kSemCanCarry);
                list = kOwnPictureList;
            }
        }
        int32_t w = 0, h = 0;
        slot.picture = RequestLookPicture(kLookImage, number, list, &w, &h);
        // The list is remembered with the block because the release needs the same pair as the
        // request.
        slot.list = list;
    }
    // The old blocks go after the new ones were requested.
    for (int32_t s = 0; s < kShieldSlotCount; ++s) {
        if (m_slots[s].picture >= 0)
            ReleaseLookPicture(kLookImage, m_slots[s].picture, m_slots[s].list);
        m_slots[s] = fresh[s];
    }
}

int CShieldPlate::HitTest(int x, int y)
{
    // The picture's sprite decides the hit, not the plate's rectangle; without a picture nothing
    // is hit.
    const TSprite* background = Picture(m_background, kGuiList);
    return background ? SpriteHitTest(background, x, y) : 0;
}

int CShieldPlate::KeyDown(int key, int modifiers)
{
    // The layout answers -1 for an event it did not take. Any other answer, 0 included, becomes 1
    // here.
    return m_layout && m_layout->HotkeyTest(key, modifiers) != -1 ? 1 : 0;
}

int CShieldPlate::Char(int character, intptr_t)
{
    return m_layout && m_layout->KeyChar(character, 0) != -1 ? 1 : 0;
}

int CShieldPlate::KeyUp(int, int)
{
    return 0;
}

void CShieldPlate::BeginDrag()
{
    // The press is cleared before the checks, so a drag that is refused, for instance while the
    // member is busy, is not tried again on the next tick. The slot is copied first because
    // clearing loses it.
    const int32_t slot = m_pressedSlot;
    m_pressTicks = -1;
    m_pressedSlot = -1;
    if (PlateMemberBusy() || slot < 0 || m_slots[slot].entry < 0 || !g_MessageManager)
        return;
    g_MessageManager->TakeFromInventory(m_inventory, m_slots[slot].entry, 0);
}

void CShieldPlate::Update(int ticked)
{
    // A count of -1 means no press. A press sets it to 0, so holding still starts the drag on tick
    // kShieldDragTicks + 1.
    if (ticked && m_pressTicks >= 0 && ++m_pressTicks > kShieldDragTicks)
        BeginDrag();
    if (m_inventory && m_inventory->ChangeCounter() != m_version)
        Rebuild();
}

int CShieldPlate::MouseDown(int button, int x, int y)
{
    if (button != 0)
        return m_layout && m_layout->MouseDown(button, x, y) != -1 ? 1 : 0;
    m_pressX = x;
    m_pressY = y;
    const int taken = m_layout && m_layout->MouseDown(button, x, y) != -1 ? 1 : 0;
    const int32_t slot = ShieldSlotAt(x, y);
    // A box without a picture still counts as hit in the return value, but starts no press and so
    // no drag.
    if (slot >= 0 && m_slots[slot].picture >= 0) {
        m_pressTicks = 0;
        m_pressedSlot = slot;
    }
    return taken | (slot >= 0 ? 1 : 0);
}

int CShieldPlate::MouseMove(int x, int y)
{
    if (m_layout)
        m_layout->MouseMove(x, y);
    const bool carrying = PlateMouse::Carrying();
    // While a pressed item waits to become a drag, the move ends here and the tooltip is left
    // alone.
    if (!carrying && PlateMouse::LeftHeld() && m_pressTicks >= 0) {
        if (std::abs(x - m_pressX) > 1 || y != m_pressY || m_pressTicks > kShieldDragTicks)
            BeginDrag();
        return 1;
    }
    if (carrying && !PlateMouse::LeftHeld()) {
        // A drop that arrives as a move: the slot under the cursor.
        const int32_t slot = ShieldSlotAt(x, y);
        return slot >= 0 && DropCarried(slot) ? 1 : 0;
    }
    const int32_t slot = ShieldSlotAt(x, y);
    if (slot >= 0 && m_slots[slot].entry >= 0 && m_inventory) {
        char text[kDescriptionSize];
        text[0] = 0;
        // The instance exists just for its description and goes back to the object manager of the
        // same inventory. If none can be made, the tooltip gets the empty text set above.
        if (CObjectInstance* instance = m_inventory->CreateInstanceOfEntry(m_slots[slot].entry)) {
            BuildItemDescription(PlateCurrentMember(), instance, text, sizeof text, 1, -1, -1, -1);
            m_inventory->Manager()->Objects()->DeleteInstance(instance);
        }
        ExtendedTooltip()->SetText(this, text);
    } else {
        ExtendedTooltip()->Clear(this);
    }
    return 0;
}

// Asks for the carried object to be moved into the slot and tells the inventory mouse that it was
// taken. The plate's own slots are not touched: the new picture appears when the change counter
// moves and Update rebuilds. Returns false, with nothing sent, when nothing is carried or the
// member is busy.
bool CShieldPlate::DropCarried(int32_t slot)
{
    TCarriedObject carried;
    if (!PlateMouse::Carried(&carried) || PlateMemberBusy())
        return false;
    if (g_ObjectManager)
        g_ObjectManager->PlayObjectSound(carried.parent, 0, 0, 5, true);
    if (g_MessageManager)
        g_MessageManager->MoveBetweenInventories(m_inventory, carried.parent, carried.semantics.mask,
                                                 carried.semantics.values, 0, 0, slot, 0);
    g_InventoryMouseHooks.takenCorrectly();
    return true;
}

int CShieldPlate::MouseUp(int button, int held, int x, int y)
{
    if (m_layout && m_layout->MouseUp(button, x, y) != -1)
        return 1;
    if (button == 1) {
        if (!held)
            Close();
        return 1;
    }
    if (button != 0)
        return 0;
    // The release ends the press, so no later tick can start a drag from it.
    m_pressTicks = -1;
    m_pressedSlot = -1;
    const int32_t slot = ShieldSlotAt(x, y);
    if (PlateMouse::Carrying()) {
        if (slot < 0)
            return 0;
        // The release counts as taken even when the drop is refused, so it does not fall through
        // to the click actions below.
        DropCarried(slot);
        return 1;
    }
    if (slot < 0)
        return 0;
    const int32_t entry = m_slots[slot].entry;
    CMagicSemantic* engine = g_MagicSemantic;
    // The armed levels are tested in a fixed order and the first one above zero uses up the click,
    // ahead of the charm plate and of taking the item.
    if (engine && engine->armedIdentifyLevel > 0) {
        engine->ApplyIdentifyToInventoryItem(m_list, m_inventoryId, entry);
        return 1;
    }
    if (engine && engine->armedRepairLevel > 0) {
        engine->ApplyRepairToInventoryItem(m_list, m_inventoryId, entry);
        return 1;
    }
    if (engine && engine->armedLightningCharmLevel > 0) {
        engine->ApplyLightningCharmToInventoryItem(m_list, m_inventoryId, entry);
        return 1;
    }
    if (entry < 0) {
        if (!held)
            Close();
        return 1;
    }
    const int32_t member = PlateCurrentMember();
    if (m_agent == member) {
        // Only Rebuild sets an entry, and it does so after its own null check, so a non-negative
        // entry means m_inventory is set.
        TInventoryItem& item = m_inventory->Item(entry);
        CItemStatistic* statistic = HasSemantic(item.semantics, kSemItemStatistic)
                                        ? g_ItemLinkManager.GetStatistic(item.semantics, false)
                                        : nullptr;
        const bool learnt = g_SkillSet && g_SkillSet->FindLearntSkill(kWeaponCharmingSkill);
        // The charm plate needs the learnt skill and a charmQuality from 1 to kMaxCharms. With a
        // quality of 0 nothing opens, yet the click still counts as taken.
        if (learnt && statistic && statistic->charmQuality >= 1 && statistic->charmQuality <= kMaxCharms &&
            g_PlateManager) {
            auto* charm = new CCharmPlate;
            charm->SetItem(m_list, m_inventoryId, GetObjectSemantic(item.semantics, kSemItemStatistic));
            AddPlateWhereRemembered(charm, kCharmPlateLayer, 15, 1, kCharmPlateX, kCharmPlateY);
        }
        return 1;
    }
    // The plate belongs to another agent than the current member, so the click asks for the item
    // on that member's behalf. The member goes out with the top bit set, 3 as 0x80000003; the OR
    // is done unsigned and the result is a negative int32_t.
    if (!PlateMemberBusy() && g_MessageManager)
        g_MessageManager->TakeFromInventoryById(m_inventoryId, entry, int32_t(uint32_t(member) | 0x80000000u), m_list,
                                                0);
    return 1;
}

// Returns 0 for no tint, 1 for the red one and 2 for the dark one. Empty slots and agents outside
// the party give 0.
int32_t CShieldPlate::SlotTint(int32_t slot) const
{
    const int32_t entry = m_slots[slot].entry;
    CAgent* agent = AgentAt(m_agent);
    if (entry < 0 || !agent || !m_inventory || !g_PartyManager || g_PartyManager->FindMember(m_agent) < 0)
        return 0;
    TInventoryItem& item = m_inventory->Item(entry);
    CItemStatistic* statistic = HasSemantic(item.semantics, kSemItemClass) &&
                                        HasSemantic(item.semantics, kSemItemStatistic)
                                    ? g_ItemLinkManager.GetStatistic(item.semantics, false)
                                    : nullptr;
    const bool broken = statistic && statistic->currentShape < 1;
    // Being broken outranks the shield rule: an unbroken item in this slot gives 2 when the agent
    // cannot use shields, while one with currentShape 0 gives 1.
    if (slot == kShieldSlot && !agent->CanUseShield() && !broken)
        return 2;
    if (broken || !agent->CanEquip(item.semantics))
        return 1;
    return 0;
}

void CShieldPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    if (!renderer)
        return;
    // The background takes the highest depth and each picture the next lower one; the caller's
    // counter moves along, so whatever is drawn next continues below.
    if (const TSprite* background = Picture(m_background, kGuiList))
        renderer->DrawSprite(background, x, y, (*depth)--, 0, 0, 0, 0);
    bool unusable = false;
    for (int32_t slot = 0; slot < kShieldSlotCount; ++slot) {
        const TSprite* picture = Picture(m_slots[slot].picture, m_slots[slot].list);
        if (!picture)
            continue;
        renderer->DrawSprite(picture, x + kShieldSlotBoxes[slot].x, y + kShieldSlotBoxes[slot].y, (*depth)--, 0, 0,
                             0, 0);
        unusable = unusable || SlotTint(slot) != 0;
    }
    if (unusable) {
        g_ShieldOverlay.pending = true;
        g_ShieldOverlay.x = x;
        g_ShieldOverlay.y = y;
        // Noted after the pictures and before the layout. With the background at 100 and three
        // pictures at 99 to 97, the tinted copies start at 96.
        g_ShieldOverlay.depth = *depth;
        g_ShieldOverlay.plate = this;
    }
    if (m_layout)
        m_layout->Draw(renderer, x, y, depth, kDrawNormal, 0);
}

void DrawShieldPlateOverlays(VorskedRenderer* renderer)
{
    // Runs even when no overlay is pending, so the copies of the previous frame are freed once no
    // item needs a tint any more.
    g_TintedCopies.Clear();
    if (!g_ShieldOverlay.pending)
        return;
    // Cleared before drawing, so a plate has to be drawn again to get another second pass.
    g_ShieldOverlay.pending = false;
    const CShieldPlate* plate = g_ShieldOverlay.plate;
    if (!plate || !renderer)
        return;
    plate->DrawUnusable(renderer, g_ShieldOverlay.x, g_ShieldOverlay.y, g_ShieldOverlay.depth);
}

// Works out the tints again instead of taking them from Draw. The depth is a copy, so counting it
// down here does not reach the caller.
void CShieldPlate::DrawUnusable(VorskedRenderer* renderer, int x, int y, int depth) const
{
    for (int32_t slot = 0; slot < kShieldSlotCount; ++slot) {
        const int32_t tint = SlotTint(slot);
        const TSprite* picture = Picture(m_slots[slot].picture, m_slots[slot].list);
        if (!tint || !picture)
            continue;
        // Tint 1 doubles red and cuts green and blue to 0.4, which turns the picture red. Tint 2
        // scales all three to 0.2, so a full red of 31 becomes 6 and the picture goes dark.
        const float red = tint == 1 ? 2.0f : 0.2f;
        const float other = tint == 1 ? 0.4f : 0.2f;
        DrawTinted(renderer, picture, x + kShieldSlotBoxes[slot].x, y + kShieldSlotBoxes[slot].y, depth--, red,
                   other, other);
    }
}
