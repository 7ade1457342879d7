/*
 * Keeps the quick bar's icons in step with the current party member's inventory. A page refresh
 * opens that inventory, filters its entries by class or link, adds an icon to the global form for
 * each key that has none, and then sets the counts from sums over the stacks. A key is the object
 * type or the link value plus a base, so stacks of one key share an icon. A single item can also
 * be routed to its page, to the lockpick skill or to an icon of its own. Without the form no icon
 * is touched.
 */
#include "plates/QuickItemBar.h"

#include "agents/Agent.h"
#include "agents/AgentInventory.h"
#include "agents/AgentManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMLookPictures.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemDescription.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"
#include "world/ObjectSemantics.h"
#include "world/ParentObject.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kQuickQuickItemFlag = 0x10000;
constexpr int kQuickClassBit = 17;
constexpr int kQuickCentralGridBit = 19;
constexpr int kQuickLinkBit = 20;
constexpr int32_t kQuickChosenItemSkill = kSkillLockpick;
constexpr int32_t kQuickChosenItemClass = 20;
constexpr int kQuickFixedEntry = 6;
constexpr int32_t kQuickFixedList = 3;
constexpr char kQuickFixedTooltip[] = "Frog";
constexpr int kQuickGridColumns = 4;
constexpr int kQuickGridPitch = 48;
constexpr int kQuickOtherPlace = 10;

// Icons given a cell in the central grid so far; the next one takes the cell of this number.
int32_t g_centralGridCount = 0;

const CParentObject* QuickTypeOf(int32_t objectType)
{
    if (!g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return nullptr;
    return &g_ObjectManager->Parent(objectType);
}

bool QuickQualifies(const CParentObject* type)
{
    // The flag alone isn't enough: -1 marks a missing normal picture, and such a type gets no
    // icon.
    return type && (type->flags & kQuickQuickItemFlag) && type->floatingImage != -1;
}

int32_t QuickItemClass(const ObjectSemantics& semantics)
{
    // -1 for an item without a class lies below every class range used here, so it matches none of
    // them.
    return HasSemantic(semantics, kQuickClassBit) ? GetObjectSemantic(semantics, kQuickClassBit) : -1;
}

void QuickTypeLooks(const CParentObject& type, int32_t looks[12])
{
    const int32_t pictures[4] = {type.floatingImage, type.floatingHighlight, type.floatingPressed,
                                 type.floatingDisabled};
    // Each look is a triple of kind, picture and list. A type without a highlight picture gets
    // kLookNone in looks[3] and -1 in looks[4].
    for (int i = 0; i < 4; ++i) {
        looks[3 * i] = pictures[i] == -1 ? kLookNone : kLookImage;
        looks[3 * i + 1] = pictures[i];
        looks[3 * i + 2] = type.floatingList;
    }
}

CAgent* QuickMember()
{
    return g_PartyManager ? AgentAt(g_PartyManager->CurrentAgent()) : nullptr;
}

// The member's inventory for the duration of `visit`, released after.
bool VisitQuickInventory(CAgent& member, const std::function<void(TInventory&)>& visit)
{
    CAgentInventory holder;
    holder.Attach(member.Index);
    if (holder.list < 0 || holder.list >= kInventoryListCount || !g_InventoryManagers[holder.list] ||
        holder.inventory < 0)
        return false;
    TInventory* inventory = g_InventoryManagers[holder.list]->GetInventory(holder.inventory);
    if (!inventory)
        return false;
    visit(*inventory);
    // Release tells whether the inventory is to be deleted here, so `visit` must not keep the
    // reference beyond its call.
    if (inventory->Release(false))
        delete inventory;
    return true;
}

using TQuickKeyOf = int32_t (*)(const TInventoryItem& item);

// No description: the icon's tooltip is its type's name.
constexpr int kQuickTypeNameTooltip = -1;
constexpr size_t kQuickDescriptionSize = 1024;

// The entry's description as the member sees it (full 0 or 1), or the
// type's name.
std::string QuickIconTooltip(TInventory& inventory, int32_t entry, const CAgent& member, int full,
                             const CParentObject& type)
{
    if (full == kQuickTypeNameTooltip)
        return type.name;
    // The description is built from a temporary instance, which must be deleted through the
    // inventory's own object manager once the text is written.
    CObjectInstance* instance = inventory.CreateInstanceOfEntry(entry);
    if (!instance)
        return type.name;
    char text[kQuickDescriptionSize] = "";
    BuildItemDescription(member.Index, instance, text, sizeof text, full, -1, -1, -1);
    inventory.Manager()->Objects()->DeleteInstance(instance);
    return text;
}

int32_t QuickTypeKey(const TInventoryItem& item)
{
    return item.objectType + kQuickItemKeyBase;
}

int32_t QuickLinkKey(const TInventoryItem& item)
{
    // A link of -1 gives the key -1, which the page refresh treats as no key and skips.
    const int32_t link = GetObjectSemantic(item.semantics, kQuickLinkBit);
    return link == -1 ? -1 : kQuickLinkKeyBase + link;
}

// One page: the icons already there keep their places, new ones follow;
// each icon's count is the usable amount of that key.
int RefreshQuickPage(int entry, const std::function<bool(const TInventoryItem&)>& belongs, TQuickKeyOf keyOf, bool clearFirst,
                     int describe)
{
    CAgent* member = QuickMember();
    CBMFloatFormControl* form = g_QuickBarForm;
    if (!member || !form)
        return -1;
    if (clearFirst)
        form->RemoveIconsOfEntry(entry);
    // Must come before the counting: the totals below cover only keys found in the inventory, so
    // an icon whose items are gone gets no new count after this reset.
    form->ResetIconCount(entry);
    VisitQuickInventory(*member, [&](TInventory& inventory) {
        auto qualifies = [&](const TInventoryItem& item) {
            return QuickQualifies(QuickTypeOf(item.objectType)) && belongs(item) && keyOf(item) != -1;
        };
        int placed = 0;
        for (int32_t i = 0; i < inventory.EntryCount(); ++i) {
            const TInventoryItem& item = inventory.Item(i);
            if (qualifies(item) && form->FindIcon(keyOf(item)) >= 0)
                ++placed;
        }
        // The counts sum every stack of a key.
        std::vector<std::pair<int32_t, int32_t>> totals;
        for (int32_t i = 0; i < inventory.EntryCount(); ++i) {
            TInventoryItem& item = inventory.Item(i);
            if (!qualifies(item))
                continue;
            const int32_t key = keyOf(item);
            // Looks and tooltip are set only when the icon is added; further stacks of the key
            // just raise its count.
            if (form->FindIcon(key) < 0) {
                const CParentObject& type = *QuickTypeOf(item.objectType);
                int32_t looks[12];
                QuickTypeLooks(type, looks);
                int x = 0;
                int y = 0;
                QuickItemPosition(placed++, &x, &y);
                const std::string tooltip = QuickIconTooltip(inventory, i, *member, describe, type);
                form->AddIcon(key, x, y, looks, tooltip.c_str(), 1, entry);
            }
            // Items the member can't equip still get an icon but add 0. Usable stacks of 3 and 4
            // under one key show 7.
            const int32_t amount = member->CanEquip(item.semantics) ? item.GetAmount() : 0;
            auto total = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == key; });
            if (total == totals.end())
                totals.emplace_back(key, amount);
            else
                total->second += amount;
        }
        for (const auto& [key, amount] : totals)
            form->SetIconCount(key, amount);
    });
    return 0;
}

std::function<bool(const TInventoryItem&)> QuickClassIn(int32_t low, int32_t high)
{
    // The bounds are captured by value because the returned function outlives this call; both ends
    // belong to the range.
    return [low, high](const TInventoryItem& item) {
        const int32_t itemClass = QuickItemClass(item.semantics);
        return itemClass >= low && itemClass <= high;
    };
}

} // namespace

// Places run from right to left along the bottom row, then upwards: 0 lies one pitch from the
// right edge, and kQuickItemRow starts the next row, one pitch above it.
void QuickItemPosition(int n, int* x, int* y)
{
    *x = g_ScreenWidth - kQuickItemPitch - kQuickItemPitch * (n % kQuickItemRow);
    *y = g_ScreenHeight - kQuickItemBottom - kQuickItemPitch * (n / kQuickItemRow);
}

int RefreshQuickItemPage2()
{
    return RefreshQuickPage(2, QuickClassIn(0, 5), QuickTypeKey, false, 0);
}

int RefreshQuickItemPage3()
{
    auto linked = [](const TInventoryItem& item) { return HasSemantic(item.semantics, kQuickLinkBit); };
    // Icons here are keyed by link, not type, so a different item with the same link would find
    // the old icon and keep its looks. Clearing the page first has them rebuilt from the items now
    // held.
    return RefreshQuickPage(3, linked, QuickLinkKey, true, 1);
}

int RefreshQuickItemPage4()
{
    return RefreshQuickPage(4, QuickClassIn(11, 15), QuickTypeKey, false, kQuickTypeNameTooltip);
}

int RefreshQuickItemPage5()
{
    return RefreshQuickPage(5, QuickClassIn(17, 17), QuickTypeKey, false, kQuickTypeNameTooltip);
}

int RefreshQuickItemPage(int page)
{
    switch (page) {
    case 2: return RefreshQuickItemPage2();
    case 3: return RefreshQuickItemPage3();
    case 4: return RefreshQuickItemPage4();
    case 5: return RefreshQuickItemPage5();
    default: return -1;
    }
}

void RefreshQuickItemPages()
{
    RefreshQuickItemPage3();
    RefreshQuickItemPage4();
    RefreshQuickItemPage5();
    RefreshQuickItemPage2();
}

// Routes one item: a link wins over any class, then the class picks page 4, 5 or 2, and class 20
// hands the type to the lockpick skill. Whatever is left, including class 20 when that skill isn't
// found, gets an icon of its own.
void RefreshQuickItemPageForItem(int32_t objectType, const ObjectSemantics& semantics)
{
    const CParentObject* type = QuickTypeOf(objectType);
    if (!type || !(type->flags & kQuickQuickItemFlag))
        return;
    if (HasSemantic(semantics, kQuickLinkBit)) {
        RefreshQuickItemPage3();
        return;
    }
    const int32_t itemClass = QuickItemClass(semantics);
    if (itemClass >= 11 && itemClass <= 15) {
        RefreshQuickItemPage4();
        return;
    }
    if (itemClass == 17) {
        RefreshQuickItemPage5();
        return;
    }
    if (itemClass >= 0 && itemClass <= 5) {
        RefreshQuickItemPage2();
        return;
    }
    if (itemClass == kQuickChosenItemClass) {
        CSkill* skill = g_SkillSet ? g_SkillSet->GetSkill(kQuickChosenItemSkill) : nullptr;
        if (auto* lockpick = dynamic_cast<CLockpickSkill*>(skill)) {
            lockpick->lockPickItem = objectType;
            return;
        }
    }
    CBMFloatFormControl* form = g_QuickBarForm;
    // Tested only now because the lockpick route above needs neither the form nor a picture.
    if (!form || type->floatingImage == -1)
        return;
    const int32_t key = objectType + kQuickItemKeyBase;
    if (form->FindIcon(key) < 0) {
        int x = kQuickOtherPlace;
        int y = kQuickOtherPlace;
        if (HasSemantic(semantics, kQuickCentralGridBit)) {
            x = y = 0;
            if (QuickMember()) {
                // Cells fill four to a row, rightwards from the middle of the screen and then
                // upwards. On a screen of 800 by 600, n = 5 is column 1 of row 1: x = 48 + 400 =
                // 448, y = 150 + 300 - 48 = 402.
                const int n = g_centralGridCount++;
                x = (n % kQuickGridColumns) * kQuickGridPitch + g_ScreenWidth / 2;
                y = g_ScreenHeight / 4 + g_ScreenHeight / 2 - (n / kQuickGridColumns) * kQuickGridPitch;
            }
        }
        int32_t looks[12];
        QuickTypeLooks(*type, looks);
        form->AddIcon(key, x, y, looks, type->name, 1, type->floatingGroup);
    }
    // Counts by type with no CanEquip test, unlike the pages. Without a member the icon stays but
    // its count isn't set.
    if (CAgent* member = QuickMember())
        VisitQuickInventory(*member,
                       [&](TInventory& inventory) { form->SetIconCount(key, inventory.CountItemsOfType(objectType)); });
}

void CreateQuickItemButtons()
{
    CBMFloatFormControl* form = g_QuickBarForm;
    if (!form)
        return;
    // Each button uses four consecutive pictures for its four looks: the first 1077 to 1080, the
    // second 1081 to 1084.
    auto add = [form](int32_t key, int x, int32_t firstImage) {
        int32_t looks[12];
        for (int i = 0; i < 4; ++i) {
            looks[3 * i] = kLookImage;
            looks[3 * i + 1] = firstImage + i;
            looks[3 * i + 2] = kQuickFixedList;
        }
        form->AddIcon(key, x, g_ScreenHeight - kQuickItemBottom, looks, kQuickFixedTooltip, -1, kQuickFixedEntry);
    };
    for (int i = 0; i < 3; ++i)
        add(8763 + i, g_ScreenWidth - kQuickItemPitch - kQuickItemPitch * i, 1077 + 4 * i);
    // Carries on the series of keys and pictures (1089 = 1077 + 4 * 3), but its x is a fixed
    // distance from the right edge instead of following the pitch.
    add(8766, g_ScreenWidth - 196, 1089);
}

void ResetQuickItemPages()
{
    RefreshQuickItemPage3();
    CreateQuickItemButtons();
    // Runs up to and including the fixed buttons' entry, so entries 0 to 6 all get the value 0.
    if (g_QuickBarForm)
        for (int entry = 0; entry <= kQuickFixedEntry; ++entry)
            g_QuickBarForm->SetEntryValue(entry, 0);
}
