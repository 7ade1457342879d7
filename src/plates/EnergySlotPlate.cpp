/*
 * Runs the HUD bar at the bottom of the screen and two overlays that take no input: a text with a
 * gauge, and a pool of small value bars. The bar holds a full form and a strip; m_current selects
 * the one that is drawn and gets mouse and keys, and button clicks arrive in the static Action
 * with their action value. The constructor registers the callback, buttons and gauges by id before
 * it loads the form that uses them, then clears the ids. Each Update copies the current party
 * member's statistics into the gauges of both forms.
 */
#include "plates/EnergySlotPlate.h"

#include "agents/Agent.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "core/GameClock.h"
#include "core/Translator.h"
#include "effects/EffectEnergyBar.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMClipButtonControl.h"
#include "gui/BMFloatFormControl.h"
#include "gui/BMGui.h"
#include "gui/BMValueBarControl.h"
#include "gui/BmgLayout.h"
#include "objects/ObjectManager.h"
#include "plates/PlateManager.h"
#include "plates/QuickItemBar.h"
#include "plates/ResearchPlate.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "world/ParentObject.h"

#include <cstring>
#include <iterator>

TEnergySlotHooks g_EnergySlotHooks;

namespace {

constexpr int kEnergySlotCallback = 0;
constexpr int32_t kEnergyMaskImage = 121;
constexpr int32_t kEnergyClipImage = 311;
constexpr int kEnergyTextGroup = 10000;
// Gauges below this index in m_gauges belong to the full form, the rest to the strip.
constexpr int kEnergyStripGaugeFirst = 5;
constexpr int32_t kEnergyMemberBusyFlag = 8;
// Counter units per point of MaxStamina: a MaxStamina of 10 gives the gauge a range of 0 to 3000.
constexpr int32_t kEnergyStaminaFactor = 300;
constexpr int kEnergyPageFirst = 2;
constexpr int kEnergyPageLast = 5;

// Ties an action value to its layout object and to the name the button gets, by which it is found
// again later. The position in the table is the GUI object id, not the action: kHudShield has the
// value 1 but stands at id 0.
struct THudButton {
    int32_t action;
    const char* object;
    const char* name;
};

// Registered as GUI objects 0 to 11 in this order.
constexpr THudButton kEnergySlotButtons[kEnergySlotCount] = {
    {kHudShield, "Energy Slot Plate Inventory Button", "Inventory Button"},
    {kHudInventory, "Energy Slot Plate Chest Button", "Chest Button"},
    {kHudStatus, "Energy Slot Plate Statistics Button", "Statistics Button"},
    {kHudWeapons, "Energy Slot Plate Weapons Button", "Weapons Button"},
    {kHudSpells, "Energy Slot Plate Spells Button", "Spells Button"},
    {kHudPotions, "Energy Slot Plate Potions Button", "Potions Button"},
    {kHudMinimap, "Energy Slot Plate Automap Button", "Automap Button"},
    {kHudMenu, "Energy Slot Plate Options Button", "Options Button"},
    {kHudPause, "Energy Slot Plate Pause Button", "Pause Button"},
    {kHudResearch, "Energy Slot Plate Skills Button", "Skills Button"},
    {kHudDiary, "Energy Slot Plate Diary Button", "Diary Button"},
    {kHudFight, "Energy Slot Plate Fight Button", "Combat Button"},
};

// The strip's gauges reuse the ids 1 to 3, which buttons hold while the full form loads, so they
// may be registered only after that load.
struct THudGauge {
    int objectId;
    int32_t image;
    int32_t tooltip;
};

// The full form's five, then the strip's three.
constexpr THudGauge kEnergyGauges[kEnergySlotGaugeCount] = {
    {12, 137, 656}, {13, 138, 657}, {14, 182, 658}, {15, 183, 659}, {16, 184, 660},
    {1, 607, 661},  {2, 608, 662},  {3, 609, 663},
};

const char* HudButtonName(int32_t action)
{
    for (const THudButton& button : kEnergySlotButtons)
        if (button.action == action)
            return button.name;
    return nullptr;
}

CAgent* HudMember()
{
    return g_PartyManager ? AgentAt(g_PartyManager->CurrentAgent()) : nullptr;
}

bool HudMemberBusy(const CAgent& agent)
{
    // Needs g_PartyManager. Action gets its member from HudMember, which returns null without a
    // manager, so the pointer is set by then. An agent outside the party counts as not busy.
    const int32_t slot = g_PartyManager->FindMember(agent.Index);
    const TPartyMemberEntry* entry = slot >= 0 ? g_PartyManager->Member(slot) : nullptr;
    return entry && (entry->flags & kEnergyMemberBusyFlag);
}

CBMValueBarControl* MakeHudGauge(const THudGauge& gauge, int width)
{
    auto* bar = new CBMValueBarControl(gauge.image, kEnergySlotList, width, 512);
    bar->SetTooltipText(g_Translator.GetText(kEnergyTextGroup, gauge.tooltip));
    if (g_BMGui)
        g_BMGui->RegisterObject(gauge.objectId, bar);
    return bar;
}

// Callers subtract and multiply in 64 bits; the narrowing to int happens here alone.
void SetHudGauge(CBMValueBarControl* gauge, int64_t maximum, int64_t value)
{
    if (!gauge)
        return;
    gauge->SetRange(0, int(maximum));
    gauge->SetValue(int(value));
}

// What the member says over its head when a page it opens holds nothing.
constexpr const char* kEmptyPotionsText = "I carry no potions.";
constexpr const char* kEmptyWeaponsText = "I carry no weapons.";
constexpr int32_t kEmptyPageColour = 32;

bool QuickPageHoldsIcons(const CBMFloatFormControl& form, int page)
{
    for (int i = 0; i < form.IconCount(); ++i)
        if (form.IconEntry(i) == page)
            return true;
    return false;
}

// Page 2 or 3 of the quick bar shown or hidden; the others of 2 to 5 hidden.
// A page that opens empty would show nothing: the member says why.
void ToggleQuickPage(CAgent& member, int page)
{
    if (!g_QuickBarForm)
        return;
    // The page is refreshed before its icons are counted, so the member speaks up according to
    // what it carries now, not according to the page's last showing.
    if (g_QuickBarForm->GetEntryValue(page) == 0) {
        RefreshQuickItemPage(page);
        g_QuickBarForm->SetEntryValue(page, 1);
        if (!QuickPageHoldsIcons(*g_QuickBarForm, page))
            AgentAct::FloatText(member, page == 2 ? kEmptyPotionsText : kEmptyWeaponsText, kEmptyPageColour);
    } else {
        g_QuickBarForm->SetEntryValue(page, 0);
    }
    // Runs after opening and after closing alike, so at most one page stays visible. Toggling page
    // 3, for example, sets 2, 4 and 5 to 0.
    if (g_SkillSet)
        g_SkillSet->HideSkillPages();
    for (int other = kEnergyPageFirst; other <= kEnergyPageLast; ++other)
        if (other != page)
            g_QuickBarForm->SetEntryValue(other, 0);
}

} // namespace

int64_t ExperienceThreshold(int32_t level)
{
    // Level 1 gives 0, level 2 gives 3000 * 2 / 3 = 2000 and level 3 gives 8000 * 3 / 3 = 8000.
    // The division leaves no remainder, since (L - 1) L (L + 1) is a multiple of 3. The cast comes
    // first because the product no longer fits 32 bits from level 130 on.
    return (1000 * int64_t(level) * level - 1000) * level / 3;
}

CEnergySlotPlate::CEnergySlotPlate()
{
    if (g_BMGui)
        g_BMGui->RegisterCallback(kEnergySlotCallback, Action, this, 0);
    for (int id = 0; id < kEnergySlotCount; ++id) {
        const THudButton& slot = kEnergySlotButtons[id];
        CBMControl* button = LoadBmgObject(kEnergySlotLayout, slot.object, 0);
        if (!button)
            continue;
        button->SetCallbackById(kEnergySlotCallback, slot.action);
        button->SetName(slot.name);
        // Potions, weapons and spells have the neighbouring values 3 to 5. The test relies on that
        // order of the enum.
        if (slot.action >= kHudPotions && slot.action <= kHudSpells)
            if (auto* clip = dynamic_cast<CBMClipButtonControl*>(button))
                clip->SetImage(kEnergyClipImage, kEnergySlotList);
        if (g_BMGui)
            g_BMGui->RegisterObject(id, button);
    }
    // These must be registered before SetForm below, because loading the layout places them by
    // their ids.
    for (int i = 0; i < kEnergyStripGaugeFirst; ++i)
        m_gauges[i] = MakeHudGauge(kEnergyGauges[i], -1);
    m_full.SetForm(LoadBmgObject(kEnergySlotLayout, "Energy Slot Plate Slot Form", 0));
    m_full.m_closeOnUnhandledRightClick = 0;
    // From here the ids 1 to 3 stand for gauges instead of buttons. The full form has already been
    // loaded with its buttons, so replacing the entries does not affect it.
    for (int i = kEnergyStripGaugeFirst; i < kEnergySlotGaugeCount; ++i)
        m_gauges[i] = MakeHudGauge(kEnergyGauges[i], g_ScreenWidth);
    m_strip.SetForm(LoadBmgObject(kEnergySlotLayout, "Energy Slot Plate Minimized Form", 0));
    m_strip.m_closeOnUnhandledRightClick = 0;
    // The forms own what they placed; the registries must not keep them.
    if (g_BMGui) {
        // Covers the buttons 0 to 11 and the gauges 12 to 16; the strip's ids 1 to 3 lie within
        // that range.
        for (int id = 0; id <= 16; ++id)
            g_BMGui->RegisterObject(id, nullptr);
        g_BMGui->RegisterCallback(kEnergySlotCallback, nullptr, nullptr, 0);
    }
    SetName(kEnergySlotPlateName);
    m_mask.Set(kEnergyMaskImage, kEnergySlotList);
    m_width = kEnergySlotWidth;
    m_height = kEnergySlotHeight;
}

CEnergySlotPlate::~CEnergySlotPlate()
{
    SetPersistKeys(1, 12, 1, 0);
}

int CEnergySlotPlate::HitTest(int x, int y)
{
    const TSprite* mask = m_mask.Sprite();
    // The form is asked only when the mask has no sprite; otherwise the mask alone decides.
    if (!mask)
        return m_current->HitTest(x, y);
    return SpriteHitTest(mask, x, y) ? 1 : 0;
}

int CEnergySlotPlate::MouseMove(int x, int y)
{
    // An object let go over the bar goes into the current member's bag.
    if (HitTest(x, y))
        m_partyView.Drop(1, 1, -1);
    return m_current->MouseMove(x, y);
}

int CEnergySlotPlate::MouseDown(int button, int x, int y)
{
    // The switch comes first, so the press is passed on to the form that has just become current,
    // not to the one that was showing when the button went down.
    if (button == 1) {
        Switch();
        if (g_BMGui)
            g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
    }
    return m_current->MouseDown(button, x, y);
}

int CEnergySlotPlate::MouseUp(int button, int held, int x, int y)
{
    return m_current->MouseUp(button, held, x, y);
}

int CEnergySlotPlate::KeyDown(int virtualKey, int modifiers)
{
    return m_current->KeyDown(virtualKey, modifiers);
}

int CEnergySlotPlate::Char(int character, intptr_t lParam)
{
    return m_current->Char(character, lParam);
}

int CEnergySlotPlate::KeyUp(int virtualKey, int modifiers)
{
    return m_current->KeyUp(virtualKey, modifiers);
}

void CEnergySlotPlate::Switch()
{
    if (m_current == &m_full) {
        m_current = &m_strip;
        // Draw works out the bar's place from m_width and m_height, so they have to change
        // together with m_current.
        m_width = g_ScreenWidth;
        m_height = kEnergySlotStripHeight;
    } else {
        m_current = &m_full;
        m_width = kEnergySlotWidth;
        m_height = kEnergySlotHeight;
    }
}

void CEnergySlotPlate::Update(int ticked)
{
    m_partyView.GetInventory();
    m_full.Update(ticked);
    SetGauges();
}

void CEnergySlotPlate::SetGauges()
{
    const CAgent* member = HudMember();
    // Without a member or its statistics the gauges keep their last values.
    if (!member || !member->m_statistics)
        return;
    const CStatistics& stats = *member->m_statistics;
    // Null when the statistics are not a character's; experience and MaxStamina then count as 0.
    const auto* character = dynamic_cast<const CCharacterStatistics*>(&stats);
    // With a maximum of 0 the value is forced to 0 as well, so it cannot lie outside the gauge's
    // range.
    const int32_t hp = stats.MaxHitpoints ? stats.Hp : 0;
    const int32_t mana = stats.MaxMana ? stats.Mana : 0;
    SetHudGauge(m_gauges[0], stats.MaxHitpoints, hp);
    SetHudGauge(m_gauges[1], stats.MaxMana, mana);
    const int32_t level = stats.Level;
    // The gauge shows progress within the level, not total experience. At level 2 with 3500
    // experience, reached is 2000 and the next threshold 8000, so the range is 6000 and the value
    // 1500.
    const int64_t reached = ExperienceThreshold(level);
    SetHudGauge(m_gauges[2], ExperienceThreshold(level + 1) - reached, (character ? character->Experience : 0) - reached);
    const CSkill* skill = g_SkillSet ? g_SkillSet->currentSkill : nullptr;
    // Progress already trained and the points still in hand are added up and measured against the
    // price of the next level. No selected skill empties the gauge.
    if (skill)
        SetHudGauge(m_gauges[3], skill->ComputeLevelPrice(), int64_t(skill->trainingProgress) + g_SkillSet->skillPoints);
    else
        SetHudGauge(m_gauges[3], 0, 0);
    const int64_t staminaMax = int64_t(character ? character->MaxStamina : 0) * kEnergyStaminaFactor;
    const auto* partyMember = dynamic_cast<const CPartyMember*>(member);
    // The counter exists only in CPartyMember, so another kind of agent shows 0.
    const int32_t stamina = staminaMax && partyMember ? partyMember->StaminaCounter : 0;
    SetHudGauge(m_gauges[4], staminaMax, stamina);
    // The strip repeats hitpoints, mana and stamina in gauges of its own. Both sets are filled on
    // each call, so a switch between the forms shows current values at once.
    SetHudGauge(m_gauges[5], stats.MaxHitpoints, hp);
    SetHudGauge(m_gauges[6], stats.MaxMana, mana);
    SetHudGauge(m_gauges[7], staminaMax, stamina);
}

void CEnergySlotPlate::Draw(VorskedRenderer* renderer, int, int, int* depth)
{
    // The coordinates passed in are ignored and the bar is centred at the bottom edge. On a 1024
    // by 768 screen the full bar stands at (182, 667) and the strip at (0, 760).
    m_current->Draw(renderer, (g_ScreenWidth - m_width) / 2, g_ScreenHeight - m_height, depth);
}

CBMControl* CEnergySlotPlate::GetSlotButton(int32_t action) const
{
    const char* name = HudButtonName(action);
    // The full form is searched even while the strip is showing, so states and icons can be
    // changed on a minimized bar.
    CBMControl* form = m_full.GetForm();
    return name && form ? form->MatchName(name) : nullptr;
}

void CEnergySlotPlate::SetSlotState(int32_t action, int32_t state)
{
    // A missing button, or one that is not a clip button, makes the cast null and the call does
    // nothing.
    if (auto* button = dynamic_cast<CBMClipButtonControl*>(GetSlotButton(action)))
        button->SetEnabled(state);
}

void CEnergySlotPlate::SetSlotIcon(int32_t action, int32_t image1, int32_t list1, int32_t image2, int32_t list2,
                                   int32_t image3, int32_t list3, int32_t image4, int32_t list4)
{
    if (auto* button = dynamic_cast<CBMClipButtonControl*>(GetSlotButton(action)))
        button->SetLooks(image1, list1, image2, list2, image3, list3, image4, list4);
}

void CEnergySlotPlate::Action(void*, int32_t value, intptr_t)
{
    // A current member is required for every action, including those that do not use it, such as
    // the pause.
    CAgent* member = HudMember();
    if (!member)
        return;
    // The enum places the member's own windows and pages at 0 to 5. A busy member blocks those,
    // while the minimap, menu, pause and the other values from 6 up still work.
    if (value >= kHudInventory && value <= kHudSpells && HudMemberBusy(*member))
        return;
    switch (value) {
    case kHudInventory: member->ShowInventory(); break;
    case kHudShield: member->ShowTogglePlate(0); break;
    case kHudStatus: member->ShowTogglePlate(1); break;
    case kHudPotions: ToggleQuickPage(*member, 2); break;
    case kHudWeapons: ToggleQuickPage(*member, 3); break;
    case kHudSpells:
        if (g_SkillSet)
            g_SkillSet->ToggleSkillPages();
        // The counterpart of ToggleQuickPage, which hides the skill pages: here the quick pages 2
        // to 5 are closed so that both kinds do not show together.
        if (g_QuickBarForm)
            for (int page = kEnergyPageFirst; page <= kEnergyPageLast; ++page)
                g_QuickBarForm->SetEntryValue(page, 0);
        break;
    case kHudMinimap: g_EnergySlotHooks.toggleMinimap(); break;
    case kHudMenu: g_EnergySlotHooks.openMainMenu(); break;
    case kHudPause:
        if (g_GameClock) {
            if (g_GameClock->IsPaused())
                g_GameClock->Resume();
            else
                g_GameClock->Pause();
        }
        break;
    case kHudResearch: OpenResearchPlate(0); break;
    case kHudDiary: g_EnergySlotHooks.openDiary(); break;
    case kHudFight:
        // Fight mode is set on agent 0, whichever member is current.
        if (CAgent* hero = AgentAt(0))
            hero->SetFightMode(-1);
        break;
    default: break;
    }
}

CEnergySlotPlate* FindEnergySlotPlate()
{
    return g_PlateManager ? dynamic_cast<CEnergySlotPlate*>(g_PlateManager->FindPlate(kEnergySlotPlateName, nullptr))
                          : nullptr;
}

void OpenEnergySlotPlate()
{
    // FindEnergySlotPlate looks the bar up by name, which makes a second call harmless while one
    // is open.
    if (!g_PlateManager || FindEnergySlotPlate())
        return;
    g_PlateManager->AddPlate(kEnergySlotPlateLayer, new CEnergySlotPlate, (g_ScreenWidth - kEnergySlotWidth) / 2,
                             g_ScreenHeight - kEnergySlotHeight, 1);
}

void SetEnergySlotIcon(int32_t action, int32_t image1, int32_t list, int32_t image2, int32_t image3, int32_t image4)
{
    // Without an open bar the icon is dropped and not kept for a later one.
    if (CEnergySlotPlate* plate = FindEnergySlotPlate())
        plate->SetSlotIcon(action, image1, list, image2, list, image3, list, image4, list);
}

void SetEnergySlotItemIcon(int32_t action, int32_t objectType)
{
    // An object type outside the manager's table leaves the button's icon as it was.
    if (!g_ObjectManager || objectType < 0 || objectType >= g_ObjectManager->ParentCount())
        return;
    const CParentObject& type = g_ObjectManager->Parent(objectType);
    SetEnergySlotIcon(action, type.floatingImage, type.floatingList, type.floatingHighlight, type.floatingPressed,
                      type.floatingDisabled);
}

// ---- The creature under the mouse

namespace {

constexpr int32_t kEnergyMonsterGaugeImage = 187;
constexpr int kEnergyMonsterBoxTop = 29;
constexpr int kEnergyMonsterTextY = 34;

} // namespace

CMonsterInfoPlate::CMonsterInfoPlate()
    : m_gauge(std::make_unique<CBMValueBarControl>(kEnergyMonsterGaugeImage, kEnergySlotList, -1, 2097152))
{
    m_gauge->SetRange(0, 100);
    m_gauge->SetValue(m_value);
    SetName(kMonsterInfoPlateName);
}

CMonsterInfoPlate::~CMonsterInfoPlate() = default;

void CMonsterInfoPlate::Show(const char* text, int32_t value)
{
    if (!text) {
        m_text.reset();
    } else if (!m_text || std::strcmp(m_text.get(), text) != 0) {
        const size_t length = std::strlen(text);
        m_text = std::make_unique<char[]>(length + 1);
        std::memcpy(m_text.get(), text, length + 1);
        m_prepared.PrepareBitmapText(m_text.get(), m_gauge->Width(), nullptr);
    }
    // For example -5 becomes 0, 42 stays 42 and 250 becomes 100.
    m_value = value < 1 ? 0 : value > 99 ? 100 : value;
    m_gauge->SetValue(m_value);
}

void CMonsterInfoPlate::Update(int)
{
    m_gauge->SetValue(m_value);
    m_gauge->Refresh();
}

void CMonsterInfoPlate::Draw(VorskedRenderer* renderer, int, int, int* depth)
{
    if (!m_text)
        return;
    const int width = m_gauge->Width();
    const int height = m_gauge->Height();
    const int centre = g_ScreenWidth / 2;
    // The box extends one pixel beyond the gauge on each side: a gauge 120 wide gets a box 122
    // wide that starts 61 left of the centre. Every piece takes its own depth and counts it down,
    // so the order of these calls sets the layering.
    renderer->FillBox(centre - width / 2 - 1, kEnergyMonsterBoxTop, (*depth)--, width + 2, height + 2, 76, 127, 229);
    // At 0 the gauge is skipped and the bare box stands for an empty bar.
    if (m_value != 0)
        m_gauge->Draw(renderer, centre - width / 2, kEnergyMonsterBoxTop + 1, depth, 0, 0);
    m_prepared.Draw(centre - m_prepared.Width() / 2, kEnergyMonsterTextY, (*depth)--, 0, 0);
}

CMonsterInfoPlate* FindMonsterInfoPlate()
{
    return g_PlateManager ? dynamic_cast<CMonsterInfoPlate*>(g_PlateManager->FindPlate(kMonsterInfoPlateName, nullptr))
                          : nullptr;
}

void ShowMonsterInfo(const char* text, int32_t value)
{
    if (!g_PlateManager)
        return;
    CMonsterInfoPlate* plate = FindMonsterInfoPlate();
    // The plate is created at the first call and reused afterwards. A null text at that point
    // still creates it, but Draw shows nothing until a text is set.
    if (!plate) {
        plate = new CMonsterInfoPlate;
        g_PlateManager->AddPlate(3, plate, 0, 0, 1);
    }
    plate->Show(text, value);
}

// ---- CEnergyPlate

namespace {

constexpr int32_t kEnergyBarList = 3;
constexpr int32_t kEnergyBarImage = 38;
constexpr int32_t kEnergyBarAlternateImage = 45;
constexpr size_t kEnergyBarGrowth = 4;

} // namespace

CEnergyPlate::CEnergyPlate()
{
    m_images[0].Set(kEnergyBarImage, kEnergyBarList);
    m_images[1].Set(kEnergyBarAlternateImage, kEnergyBarList);
}

CEnergyPlate::~CEnergyPlate()
{
    // Goes through RemoveBar because destroying the entries alone would free the effects without
    // releasing their sprite textures.
    for (int32_t i = 0; i < Capacity(); ++i)
        RemoveBar(i);
}

CEnergyPlate::TBar* CEnergyPlate::UsedBar(int32_t index)
{
    // The shared check for the setters, RemoveBar and Bar: an index counts only while it is in
    // range and its entry is in use.
    if (index < 0 || index >= Capacity() || !m_bars[size_t(index)]->used)
        return nullptr;
    return m_bars[size_t(index)].get();
}

const CEnergyPlate::TBar* CEnergyPlate::Bar(int32_t index) const
{
    return const_cast<CEnergyPlate*>(this)->UsedBar(index);
}

int32_t CEnergyPlate::AddBar(int32_t alternate)
{
    int32_t index = 0;
    while (index < Capacity() && m_bars[size_t(index)]->used)
        ++index;
    // When no entry is free, index equals the old capacity, which is the first entry added here.
    // With 4 bars in use the new one gets index 4 and the pool grows to 8.
    if (index == Capacity())
        for (size_t i = 0; i < kEnergyBarGrowth; ++i)
            m_bars.push_back(std::make_unique<TBar>());
    TBar& bar = *m_bars[size_t(index)];
    bar.x = 0;
    bar.y = 0;
    bar.value = 100;
    bar.visible = 1;
    bar.used = 1;
    bar.effect = std::make_unique<CEffectEnergyBar>();
    // The effect receives the address of bar.value, so SetBarValue needs no call to the effect.
    // The TBar must therefore outlive its effect and must not move.
    const intptr_t params[6] = {reinterpret_cast<intptr_t>(&bar.value), 0, 2, 56, 10, 0};
    bar.effect->Init(m_images[alternate ? 1 : 0].Sprite(), 0, 0, -1, 0, params);
    return index;
}

void CEnergyPlate::SetBarPosition(int32_t index, int32_t x, int32_t y)
{
    if (TBar* bar = UsedBar(index)) {
        bar->x = x;
        bar->y = y;
    }
}

void CEnergyPlate::SetBarValue(int32_t index, int32_t value)
{
    if (TBar* bar = UsedBar(index))
        bar->value = value;
}

void CEnergyPlate::SetBarVisible(int32_t index, int32_t visible)
{
    if (TBar* bar = UsedBar(index))
        bar->visible = visible;
}

void CEnergyPlate::RemoveBar(int32_t index)
{
    TBar* bar = UsedBar(index);
    if (!bar)
        return;
    if (bar->effect) {
        // The sprite is obtained from the effect, so its texture has to be released before the
        // effect is destroyed.
        if (const TSprite* current = bar->effect->Produce(nullptr, nullptr))
            ReleaseSpriteTexture(current, 0);
        bar->effect.reset();
    }
    // The entry stays in the vector, which keeps the indices of other bars valid; AddBar may hand
    // this index out again.
    bar->used = 0;
}

void CEnergyPlate::Draw(VorskedRenderer* renderer, int, int, int* depth)
{
    for (const auto& bar : m_bars) {
        if (!bar->used || !bar->visible || !bar->effect)
            continue;
        int32_t rebuild = 1;
        if (const TSprite* picture = bar->effect->Produce(nullptr, &rebuild)) {
            // The texture is released before drawing so that the renderer does not go on using one
            // made from an earlier picture.
            ReleaseSpriteTexture(picture, 0);
            renderer->DrawSprite(picture, bar->x, bar->y, (*depth)--, 0, 0, 0, 0);
        }
        // Update is empty, so the effect moves on here, once per drawn frame. Hidden bars are
        // skipped above and stand still until they are shown again.
        bar->effect->Advance(1);
    }
}
