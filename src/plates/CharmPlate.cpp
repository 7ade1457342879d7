/*
 * Shows one inventory item with its charm slots and lets a carried charm be dropped into it.
 * SetItem ties the plate to an inventory and an item statistic, works out how many charms are
 * allowed and requests the pictures; MouseUp hands a dropped charm to AddCharm, which changes the
 * item and reads its charms again. The item's entry index can shift, so it is looked up again by
 * statistic when needed. m_version holds the last inventory change counter the plate has accepted,
 * and Update compares against it to notice changes made elsewhere.
 */
#include "plates/CharmPlate.h"

#include "graphics/Font.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemGenerator.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ObjectManager.h"
#include "plates/InventoryMouse.h"
#include "rules/SkillSet.h"

#include <algorithm>

namespace {

constexpr char kShieldLayout[] = "shieldpl.bmg";
constexpr int32_t kGuiList = 8;
constexpr int32_t kCharmPictureList = 5;
constexpr int32_t kSlotPictureBase = 563;
constexpr int32_t kSlotPictureX = 18;
constexpr int32_t kSlotPictureY = 19;
constexpr int32_t kCharmNameFont = 21;
constexpr int kCharmCloseCallback = 0;
// The charm positions for 1 to 5 charms, the pairs for n from n(n-1)/2.
constexpr int32_t kCharmPositions[15][2] = {
    {77, 75},
    {77, 35}, {77, 115},
    {77, 45}, {40, 110}, {117, 110},
    {50, 50}, {60, 60}, {70, 70}, {80, 80},
    {50, 50}, {60, 60}, {70, 70}, {80, 80}, {90, 90},
};

void CloseCharmPlate(void* plate, int32_t, intptr_t)
{
    static_cast<CPlate*>(plate)->Close();
}

// A negative block stands for a picture that was not requested, and gives null so that Draw skips
// it.
const TSprite* Picture(int32_t block, int32_t list)
{
    int32_t x = 0, y = 0;
    return block >= 0 ? LookPictureSprite(kLookImage, block, 0, list, &x, &y) : nullptr;
}

} // namespace

// One charm from level 0 and one more for each 20 levels, capped by kMaxCharms and the item's own
// slots. Level 45 gives 45 / 20 + 1 = 3, but an item with 2 slots allows 2. A negative level means
// the skill is not learnt and allows none.
int32_t AllowedCharms(int32_t skillLevel, int32_t charmSlots)
{
    if (skillLevel < 0)
        return 0;
    return std::max(0, std::min({skillLevel / 20 + 1, kMaxCharms, charmSlots}));
}

void CCharmPlate::CharmPosition(int32_t n, int32_t i, int32_t* x, int32_t* y)
{
    // For n = 3 and i = 1 the pair is 3 * 2 / 2 + 1 = 4, which is {40, 110}. The clamp keeps odd
    // arguments inside the table, so n = 0 uses the first pair.
    const int32_t pair = std::clamp(n * (n - 1) / 2 + i, 0, 14);
    *x = kCharmPositions[pair][0];
    *y = kCharmPositions[pair][1];
}

CCharmPlate::CCharmPlate()
{
    if (g_BMGui)
        g_BMGui->RegisterCallback(kCharmCloseCallback, CloseCharmPlate, this, 0);
    m_control = std::make_unique<CControlPlate>(LoadBmgObject(kShieldLayout, "CharmPlate", 0), kCharmPlateWidth,
                                                kCharmPlateHeight);
    m_width = kCharmPlateWidth;
    m_height = kCharmPlateHeight;
}

CCharmPlate::~CCharmPlate()
{
    ReleaseAll();
}

// Gives back what SetItem took, and runs both before a new item is set and on destruction. Handles
// are reset as they are released, so a repeated call releases nothing twice. Each picture must be
// released from the list it was requested in.
void CCharmPlate::ReleaseAll()
{
    if (m_slotPicture >= 0)
        ReleaseLookPicture(kLookImage, m_slotPicture, kGuiList);
    m_slotPicture = -1;
    for (Charm& charm : m_charms)
        if (charm.picture >= 0)
            ReleaseLookPicture(kLookImage, charm.picture, kCharmPictureList);
    m_charms.clear();
    if (m_inventory)
        ReleaseInventory(m_inventory, false);
    m_inventory = nullptr;
}

// Looks the item up anew on each call instead of keeping a pointer. Null without an inventory or
// when m_entry is out of range, as after a failed search.
CItemStatistic* CCharmPlate::Statistic()
{
    if (!m_inventory || m_entry < 0 || m_entry >= m_inventory->EntryCount())
        return nullptr;
    return g_ItemLinkManager.GetStatistic(m_inventory->Item(m_entry).semantics, false);
}

void CCharmPlate::SetItem(int32_t list, int32_t inventoryId, int32_t statistic)
{
    ReleaseAll();
    TInventoryManager* manager = list >= 0 && list < kInventoryListCount ? g_InventoryManagers[list] : nullptr;
    if (!manager)
        return;
    // Only the low 30 bits select the inventory; the two highest are masked off.
    m_inventory = manager->GetInventory(inventoryId & 0x3FFFFFFF);
    m_version = m_inventory->ChangeCounter();
    // The statistic is kept because it identifies the item even after its entry index has changed.
    m_statistic = statistic;
    m_entry = m_inventory->FindByStatistic(statistic);
    CItemStatistic* item = Statistic();
    if (!item)
        return;
    ReadCharms();
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kWeaponCharmingSkill) : nullptr;
    // An unlearnt skill is passed as -1, which allows no charms and so requests no slot picture.
    m_allowed = AllowedCharms(skill ? skill->level : -1, item->charmQuality);
    if (m_allowed >= 1 && m_allowed <= kMaxCharms) {
        int32_t w = 0, h = 0;
        // The slot picture depends on the number allowed: three charms ask for picture 563 + 3 =
        // 566.
        m_slotPicture = RequestLookPicture(kLookImage, kSlotPictureBase + m_allowed, kGuiList, &w, &h);
    }
    m_name = item->prototype ? item->prototype->name : std::string();
}

void CCharmPlate::ReadCharms()
{
    // Pictures from an earlier reading are released first, since AddCharm calls this again for the
    // same item.
    for (Charm& charm : m_charms)
        if (charm.picture >= 0)
            ReleaseLookPicture(kLookImage, charm.picture, kCharmPictureList);
    m_charms.clear();
    CItemStatistic* item = Statistic();
    if (!item)
        return;
    for (const CharmRef& ref : item->removableCharms) {
        if (int32_t(m_charms.size()) >= kMaxCharms)
            break;
        Charm charm;
        // A reference without a charm still gets an entry, with an empty name, so the charms after
        // it keep their positions.
        charm.name = ref.charm ? ref.charm->name : std::string();
        if (ref.charm && ref.charm->picture >= 0) {
            int32_t w = 0, h = 0;
            charm.picture = RequestLookPicture(kLookImage, ref.charm->picture, kCharmPictureList, &w, &h);
        }
        m_charms.push_back(std::move(charm));
    }
}

bool CCharmPlate::AddCharm(int32_t charmId)
{
    if (!m_inventory)
        return false;
    // The entry is searched for again because the inventory may have changed since the last
    // update. A missing item or a full set of charms refuses the new one.
    m_entry = m_inventory->FindByStatistic(m_statistic);
    m_version = m_inventory->ChangeCounter();
    CItemStatistic* item = Statistic();
    if (!item || CharmCount() >= m_allowed)
        return false;
    if (item->prototype)
        g_ItemGenerator.FindDescription(*item, *item->prototype, charmId);
    int32_t id = charmId;
    // An id that names no charm fails, so the charm object goes back
    // instead of being used up for nothing.
    if (!item->AddCharmByName(g_ItemLinkManager.NameOfId(id), 2, 0))
        return false;
    // Changed tells others that the inventory was altered. The counter is read again after it, so
    // Update does not mistake this plate's own change for an outside one.
    m_inventory->Changed();
    m_version = m_inventory->ChangeCounter();
    ReadCharms();
    return true;
}

int CCharmPlate::MouseUp(int button, int held, int x, int y)
{
    // The inner control gets the release first; a drop is considered only if the control did not
    // take it, the button is 0 and something is being carried.
    const int taken = m_control ? m_control->MouseUp(button, held, x, y) : 0;
    TCarriedObject carried;
    if (taken || button != 0 || !PlateMouse::Carried(&carried))
        return taken;
    const bool charm = HasSemantic(carried.semantics, kSemFunction) &&
                       GetObjectSemantic(carried.semantics, kSemFunction) == kCharmFunction;
    const int32_t id = HasSemantic(carried.semantics, kSemFunctionParameter)
                           ? GetObjectSemantic(carried.semantics, kSemFunctionParameter)
                           : -1;
    // AddCharm is tried only for an object with the charm function and a charm id. Whatever fails
    // here, including a refused charm, goes back through returnObject, so the carried object is
    // either used or returned.
    if (charm && id != -1 && AddCharm(id)) {
        if (g_ObjectManager)
            g_ObjectManager->PlayObjectSound(carried.parent, 0, 0, 5, true);
        g_InventoryMouseHooks.takenCorrectly();
        g_InventoryMouseHooks.clear();
    } else {
        g_InventoryMouseHooks.returnObject();
    }
    return 1;
}

void CCharmPlate::Update(int ticked)
{
    if (m_control) {
        m_control->Update(ticked);
        if (m_control->IsClosing())
            Close();
    }
    // A differing counter means the inventory changed elsewhere. The plate closes if its item is
    // gone; otherwise it takes over the new entry index and counter.
    if (m_inventory && m_inventory->ChangeCounter() != m_version) {
        m_entry = m_inventory->FindByStatistic(m_statistic);
        if (m_entry < 0)
            Close();
        else
            m_version = m_inventory->ChangeCounter();
    }
}

void CCharmPlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // The control is drawn first, then slots, name and charms, each taking the current depth and
    // lowering it by one for the next.
    if (m_control)
        m_control->Draw(renderer, x, y, depth);
    if (!renderer)
        return;
    if (const TSprite* slots = Picture(m_slotPicture, kGuiList))
        renderer->DrawSprite(slots, x + kSlotPictureX, y + kSlotPictureY, (*depth)--, 0, 0, 0, 0);
    if (CFont* font = g_BMGui && g_BMGui->BuiltFontCount() > kCharmNameFont ? g_BMGui->GetFont(kCharmNameFont)
                                                                           : nullptr)
        font->Printf(x, y, (*depth)--, 0, "%s", m_name.c_str());
    for (int32_t i = 0; i < CharmCount() && i < kMaxCharms; ++i) {
        const TSprite* picture = Picture(m_charms[size_t(i)].picture, kCharmPictureList);
        if (!picture)
            continue;
        int32_t cx = 0, cy = 0;
        // Positions follow the number of charms allowed, not the number set, so they match the
        // slot picture. With three allowed, a single charm sits at {77, 45}.
        CharmPosition(m_allowed, i, &cx, &cy);
        renderer->DrawSprite(picture, x + cx, y + cy, (*depth)--, 0, 0, 0, 0);
    }
}
