/*
 * Keeps the buttons of the skill bar in step with the skill set. RefreshIcon adds a skill's
 * button, RebuildSkillButtons then gives the learnt skills their places in group columns, and the
 * page functions show or hide whole groups at once. All drawing goes through the shared
 * g_SkillBar, which may be null: drawing is then skipped, while column positions and button states
 * are still recorded. A tool button looks up an item in the hero's inventory and hands it to the
 * tool hooks, or sets it down in the world first.
 */
#include "rules/SkillBar.h"
#include "core/ShellState.h"
#include "core/TextUtils.h"
#include "gui/BMFloatFormControl.h"
#include "objects/Inventory.h"
#include "objects/InventoryItem.h"
#include "objects/ObjectManager.h"
#include "rules/PartyManager.h"
#include "rules/SkillHooks.h"
#include "rules/SkillSet.h"
#include "world/CellManager.h"
#include "world/ObjectInstance.h"
#include "world/World.h"

#include <vector>

CSkillBarControl* g_SkillBar = nullptr;
TSkillToolHooks g_SkillToolHooks;

namespace {

constexpr int32_t kSkillTooltipWrap = 40;

// One fixed button: tooltipText is an id for SkillText, not a string, and pictures follow the
// order of the four looks.
struct TBarButton {
    int32_t key;
    int32_t tooltipText;
    int32_t pictures[4];
};

constexpr TBarButton kArmedButton = {kArmedSkillButton, 194, {915, 916, 917, 918}};
constexpr TBarButton kToolButtons[3] = {
    {8759, 195, {1034, 1036, 1038, 1040}},
    {8760, 196, {1033, 1035, 1037, 1039}},
    {8761, 197, {1073, 1074, 1075, 1076}},
};
constexpr int32_t kBarButtonFrames = 3;
constexpr int32_t kToolsBlockedText = 107;
// A tool is set down on a cell neither blocked nor taken by an agent.
constexpr uint32_t kToolCellMask = kCellBlocked | kCellBusy;

// Sets the entry's item down on a free cell near the hero; the hero goes to
// use it when asked. False when there is no place for it.
bool SetToolDown(TInventory& inventory, int32_t entry, int32_t hero, bool use)
{
    int32_t x = 0, y = 0, z = 0;
    if (!g_SkillHooks.heroPosition(&x, &y, &z) || !g_CellManager || !g_ObjectManager || !g_World)
        return false;
    const TInventoryItem item = inventory.Item(entry);
    // An item to be used starts the search at height 0 and keeps the height the search leaves. An
    // item only set down starts at the hero's z and gets that z back afterwards, whatever the
    // search wrote.
    int32_t height = use ? 0 : z;
    // Both searches may move x and y, and they run before anything is created or removed, so a
    // failed search leaves the inventory as it was.
    if (!g_CellManager->FindNearbyFreeCell(&x, &y, kToolCellMask) ||
        !g_ObjectManager->FindPlaceForObject(&x, &y, &height, item.objectType))
        return false;
    if (!use)
        height = z;
    const int32_t index = g_ObjectManager->CreateObject(item.objectType, x, y, height, item.semantics.mask,
                                                        item.semantics.values, false);
    g_SkillToolHooks.removeItem(inventory, entry);
    // The hook wants a world point, so the view origin is added to the instance's position: x 100
    // with an origin of 2000 gives 2100.
    if (use && index >= 0) {
        const CObjectInstance& object = *g_ObjectManager->Instance(index);
        g_SkillToolHooks.useObject(hero, object.x + g_World->ViewOriginX(), object.y + g_World->ViewOriginY(),
                                   object.tileSlot);
    }
    return true;
}

std::string SkillTooltip(const CSkill& skill)
{
    std::string text = skill.GetDescription(1);
    // WrapText works in place on a character buffer, so the text is copied out of the string and
    // given its own terminating zero.
    std::vector<char> wrapped(text.begin(), text.end());
    wrapped.push_back(0);
    WrapText(wrapped.data(), kSkillTooltipWrap);
    return wrapped.data();
}

// Adds a fixed button of the bar when it is not there, and places it.
void ShowBarButton(const TBarButton& button, int32_t page, int32_t x, int32_t y)
{
    if (!g_SkillBar)
        return;
    // An existing button is only moved. Its looks, tooltip and page stay as they were when it was
    // added.
    if (!g_SkillBar->HasButton(button.key)) {
        TSkillButtonLook looks[4];
        for (int i = 0; i < 4; ++i)
            looks[i] = {1, button.pictures[i], kBarButtonFrames};
        g_SkillBar->AddButton(button.key, looks, SkillText(button.tooltipText), page);
    }
    g_SkillBar->PlaceButton(button.key, x, y);
}

} // namespace

// ---- The bar over a float form

bool CFormSkillBar::HasButton(int32_t key) const
{
    // The form is asked for anew on each call instead of being kept, so the bar copes with a form
    // that is absent for a while: the call then finds or changes nothing.
    CBMFloatFormControl* form = m_form();
    return form && form->FindIcon(key) >= 0;
}

void CFormSkillBar::AddButton(int32_t key, const TSkillButtonLook looks[4], const char* tooltip, int32_t page)
{
    CBMFloatFormControl* form = m_form();
    if (!form)
        return;
    // The form takes the four looks as one flat array of flag, picture and frames; look 2 fills
    // values[6] to values[8].
    int32_t values[12];
    for (int i = 0; i < 4; ++i) {
        values[3 * i] = looks[i].flag;
        values[3 * i + 1] = looks[i].picture;
        values[3 * i + 2] = looks[i].frames;
    }
    // The icon starts at 0, 0 and stays there until PlaceButton moves it.
    form->AddIcon(key, 0, 0, values, tooltip, 1, page);
}

void CFormSkillBar::PlaceButton(int32_t key, int32_t x, int32_t y)
{
    if (CBMFloatFormControl* form = m_form())
        form->MoveIcon(key, x, y);
}

void CFormSkillBar::SetButtonCount(int32_t key, int32_t count)
{
    if (CBMFloatFormControl* form = m_form())
        form->SetIconCount(key, count);
}

void CFormSkillBar::SetTooltip(int32_t key, const char* tooltip)
{
    CBMFloatFormControl* form = m_form();
    const int index = form ? form->FindIcon(key) : -1;
    if (index >= 0)
        form->IconControl(index)->SetTooltipText(tooltip);
}

void CFormSkillBar::RemoveButton(int32_t key)
{
    CBMFloatFormControl* form = m_form();
    if (!form)
        return;
    // A counted icon goes when its count is -1.
    form->SetIconCount(key, -1);
    form->RemoveIcon(key);
}

int32_t CFormSkillBar::PageValue(int32_t page)
{
    CBMFloatFormControl* form = m_form();
    // A missing form and a missing entry both give -1, which keeps them apart from a hidden page's
    // 0.
    if (!form || form->FindEntry(page) < 0)
        return -1;
    return form->GetEntryValue(page);
}

void CFormSkillBar::SetPageValue(int32_t page, int32_t value)
{
    if (CBMFloatFormControl* form = m_form())
        form->SetEntryValue(page, value);
}

int32_t CFormSkillBar::ScreenWidth() const
{
    return g_ScreenWidth;
}

int32_t CFormSkillBar::ScreenHeight() const
{
    return g_ScreenHeight;
}

// ---- A skill's button

void CSkill::RefreshIcon()
{
    if (!g_SkillBar)
        return;
    const std::string tooltip = SkillTooltip(*this);
    // For a button already on the bar only the tooltip is renewed; changed pictures or a changed
    // group show only after RemoveIcon and a new RefreshIcon.
    if (g_SkillBar->HasButton(ButtonKey())) {
        g_SkillBar->SetTooltip(ButtonKey(), tooltip.c_str());
        return;
    }
    TSkillButtonLook looks[4] = {
        {1, icon1, iconFrames}, {1, icon2, iconFrames}, {1, icon3, iconFrames}, {1, icon4, iconFrames}};
    // A passive skill cannot be armed by default, so its button shows icon4 in every look, and the
    // third look carries the flag -1.
    if (passive) {
        looks[0] = {1, icon4, iconFrames};
        looks[1] = {1, icon4, iconFrames};
        looks[2] = {-1, icon4, iconFrames};
    }
    // Group 3 lands on page 13, since the groups' pages start at 10.
    g_SkillBar->AddButton(ButtonKey(), looks, tooltip.c_str(), group + kSkillPageBase);
}

void CSkill::RemoveIcon()
{
    if (g_SkillBar && g_SkillBar->HasButton(ButtonKey()))
        g_SkillBar->RemoveButton(ButtonKey());
    // Runs even without a bar or button, so a removed skill does not stay armed.
    DisarmIfArmed();
}

void CSkill::SetIconPosition(int32_t x, int32_t y)
{
    if (!g_SkillBar)
        return;
    g_SkillBar->PlaceButton(ButtonKey(), x, y);
    // The count shown is the level step plus one: level 45 gives 45 / 20 + 1 = 3, and level 0
    // gives 1.
    g_SkillBar->SetButtonCount(ButtonKey(), Step() + 1);
}

// ---- The set's bar

void CSkillSet::RebuildSkillButtons()
{
    // Old columns are cleared before the resize, which zeroes only the entries it adds. The vector
    // is never shortened here.
    std::fill(groupColumns.begin(), groupColumns.end(), TSkillColumn{0, 0});
    if (groupColumns.size() < groupLearntCounts.size())
        groupColumns.resize(groupLearntCounts.size(), {0, 0});
    // Only groups with a learnt skill take a column, so empty groups leave no gap: the first used
    // group gets x 50, the next 99. These are distances leftwards from the armed button's column.
    int32_t x = 50;
    for (size_t g = 0; g < groupLearntCounts.size(); ++g) {
        if (groupLearntCounts[g] != 0 && groupColumns[g].x == 0) {
            groupColumns[g] = {x, 1};
            x += kSkillBarPitch;
        }
    }
    if (!g_SkillBar)
        return;
    const int32_t w = g_SkillBar->ScreenWidth();
    const int32_t h = g_SkillBar->ScreenHeight();
    for (const auto& skill : m_skills) {
        if (!skill->learnt || skill->group < 0 || skill->group >= GroupCount())
            continue;
        TSkillColumn& column = groupColumns[size_t(skill->group)];
        // Offsets are subtracted, so columns run left and buttons stack upwards. On a screen 1024
        // wide, the first column is at 1024 - 49 - 50 = 925 and the second at 876.
        skill->SetIconPosition(w - kSkillBarPitch - column.x, h - kSkillBarBottom - column.y);
        column.y += kSkillBarPitch;
    }
    if (!g_SkillBar->HasButton(kArmedSkillButton))
        ShowArmedSkillButton();
}

void CSkillSet::ShowArmedSkillButton()
{
    if (g_SkillBar)
        ShowBarButton(kArmedButton, GroupCount() + kSkillPageBase, g_SkillBar->ScreenWidth() - kSkillBarPitch,
                      g_SkillBar->ScreenHeight() - kSkillBarBottom);
}

int CSkillSet::BuildSkillBar()
{
    // The tool buttons stack above the armed-skill button in the same column, each one pitch of 49
    // higher than the last.
    for (int i = 0; i < 3 && g_SkillBar; ++i)
        ShowBarButton(kToolButtons[i], GroupCount() + kSkillPageBase, g_SkillBar->ScreenWidth() - kSkillBarPitch,
                      g_SkillBar->ScreenHeight() - kSkillBarBottom - kSkillBarPitch * (i + 1));
    // States hold the value plus one, so 1 stands for value 0. Entry 0 belongs to the armed-skill
    // button and is left alone.
    for (int i = 1; i < kHudButtonCount; ++i)
        hudButtonState[i] = 1;
    return 1;
}

void CSkillSet::SetHudButton(int32_t key, int32_t value)
{
    if (key < kArmedSkillButton || key > kLastToolButton)
        return;
    if (g_SkillBar && g_SkillBar->HasButton(key))
        g_SkillBar->SetButtonCount(key, value);
    // The index is the key's distance from 8758, so key 8760 writes entry 2; the range test above
    // keeps it within 0 to 3. The state is stored even when no button is drawn.
    hudButtonState[key - kArmedSkillButton] = value + 1;
}

void CSkillSet::UpdateArmedSkillButton(int32_t value)
{
    if (g_SkillBar && g_SkillBar->HasButton(kArmedSkillButton))
        g_SkillBar->SetButtonCount(kArmedSkillButton, value);
    // A hook that is not set counts as -1, nothing armed or pending.
    const int32_t armed = g_SkillHooks.armedSkill ? g_SkillHooks.armedSkill() : -1;
    const int32_t pending = g_SkillHooks.pendingSpell ? g_SkillHooks.pendingSpell() : -1;
    // The slot's picture is changed only while it is empty, so an armed skill or pending spell
    // keeps its own icon.
    if (armed == -1 && pending == -1) {
        static constexpr int32_t kEmpty[4] = {918, 918, 918, 918};
        g_SkillHooks.setSlotIcon(kArmedSlot, value ? kArmedSlotPictures : kEmpty, kBarButtonFrames);
    }
    armedButtonState = value + 1;
}

void CSkillSet::SetSkillPages(int32_t value)
{
    if (!g_SkillBar)
        return;
    // The upper bound is inclusive because the fixed buttons live on the page after the last
    // group: with 5 groups, pages 10 to 14 are the groups' and 15 is theirs.
    for (int32_t page = kSkillPageBase; page <= kSkillPageBase + GroupCount(); ++page)
        g_SkillBar->SetPageValue(page, value);
}

int32_t CSkillSet::HideSkillPages()
{
    SetSkillPages(0);
    return GroupCount();
}

void CSkillSet::ShowAllSkillPages()
{
    SetSkillPages(1);
}

void CSkillSet::ToggleSkillPages()
{
    // One page that is not hidden is enough to hide them all, so a mixed state becomes uniform
    // after one toggle.
    bool anyShown = false;
    for (int32_t page = kSkillPageBase; page <= kSkillPageBase + GroupCount() && g_SkillBar; ++page)
        anyShown = anyShown || g_SkillBar->PageValue(page) != 0;
    SetSkillPages(anyShown ? 0 : 1);
}

void CSkillSet::ResetQuickBar()
{
    g_SkillHooks.setSlotIcon(kArmedSlot, kArmedSlotPictures, kBarButtonFrames);
    HideSkillPages();
    g_SkillHooks.setArmedSkill(-1);
}

void CSkillSet::ForgetAllSkills()
{
    for (const auto& skill : m_skills) {
        skill->RemoveIcon();
        // Forgotten runs before the level and learnt flag are cleared, so an override can still
        // read what it has to give back.
        if (skill->learnt)
            skill->Forgotten();
        skill->level = 0;
        skill->learnt = 0;
    }
    std::fill(groupLearntCounts.begin(), groupLearntCounts.end(), 0);
}

void CSkillSet::UseToolButton(int32_t key)
{
    // A refusal returns here, before the pages are hidden, so the bar stays open under the
    // message.
    if (g_SkillToolHooks.regionBlocked()) {
        g_SkillHooks.floatText(SkillText(kToolsBlockedText));
        return;
    }
    if (TInventory* inventory = g_SkillHooks.heroInventory()) {
        const int32_t entry = inventory->FindItemOfType(kToolItemClass);
        const int32_t hero = g_PartyManager ? g_PartyManager->GetMemberAgent(0) : -1;
        // The middle key, 8760, uses the item straight from the inventory. Key 8759 sets it down
        // and sends the hero to use it, and 8761 only sets it down. Without such an item nothing
        // happens.
        if (entry >= 0 && key == kFirstToolButton + 1)
            g_SkillToolHooks.useItem(*inventory, entry, hero);
        else if (entry >= 0 && (key == kFirstToolButton || key == kLastToolButton))
            SetToolDown(*inventory, entry, hero, key == kFirstToolButton);
        // Reached whether or not an item was found, so each inventory obtained above is released
        // once.
        ReleaseInventory(inventory, false);
    }
    HideSkillPages();
}
