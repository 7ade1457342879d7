/*
 * Runs the screen on which the player picks one of six hero types, a name, a portrait and a
 * difficulty, then starts the game with that choice. Build creates the controls and puts them in
 * m_entries, the list through which drawing, refreshing, input and deletion all go. A click comes
 * back through the static callbacks to OnButton or SelectHeroType, which change m_selectedType and
 * m_portraitIndex and rebuild the info panel or the portrait from them. Closing is only requested
 * by the buttons; Tick carries it out, so controls are not deleted while one of them is still
 * handling an event. Picture handles are held by number, with -1 for none.
 */
#include "menus/CharacterSelection.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/HeroStart.h"
#include "core/Config.h"
#include "core/ShellState.h"
#include "core/Translator.h"
#include "graphics/Font.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMEditControl.h"
#include "gui/BMGui.h"
#include "gui/BMStaticControl.h"
#include "menus/FullScreen.h"
#include "menus/MenuHooks.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "sound/SoundManager.h"
#include "sound/VoicePlayer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstring>
#include <strings.h>

CCharacterSelection* g_CharacterSelection = nullptr;
// Stays -1 until Start stores the chosen portrait's picture number here.
int32_t g_HeroPortrait = -1;

namespace {

// Ids used from this group: 198 to 203 type names, 210 to 215 descriptions, 216 to 221 panel
// labels, 304 to 306 difficulty names.
constexpr int32_t kHeroTextGroup = 10000;
constexpr int32_t kHeroButtonList = 8;
constexpr int32_t kHeroBackgroundList = 12;
constexpr int32_t kHeroPortraitList = 3;
constexpr int32_t kHeroAnimationList = 6;
// The agent's portrait picture (image list 3) among its class values.
constexpr int kHeroPortraitSlot = 0;
constexpr int kHeroEscape = 27;
// Compared with differences of FullScreenNow; controls are refreshed once more than this much has
// passed.
constexpr uint32_t kHeroUpdatePeriod = 50;
constexpr int kHeroNameLength = 22;
constexpr int kHeroNameFieldWidth = 105;
// The index is the hero type used by all the tables here. The two halves list the classes in the
// same order, so type % 3 gives the class: types 1 and 4 are both class 1. The strings also serve
// as control names and as fallback text.
constexpr const char* kHeroTypeNames[kHeroTypeCount] = {"mwar", "mwiz", "msur", "fwar", "fwiz", "fsur"};

// The two strings are looked up by name in g_SkillSet, so they must match its skill names. One
// that isn't found gets icon -1 and appears as its own tooltip.
const THeroStartValues kHeroStartValues[kHeroTypeCount] = {
    {15, 10, 10, 10, "IncreasedDamage", "Sword"},  {10, 10, 15, 10, "Summonrats", "Meteorstrike"},
    {10, 15, 10, 10, "Backstabbing", "Merchant"},  {15, 10, 10, 10, "IncreasedRange", "Repair"},
    {10, 10, 15, 10, "Meteorstrike", "Bless"},     {10, 15, 10, 10, "Identify", "Lockpick"},
};

// A run of consecutive picture numbers: {4, 1056} stands for 1056, 1057, 1058 and 1059.
struct THeroPortraits {
    int32_t count;
    int32_t first;
};
// The six runs fill 1047 to 1072 without overlapping, so a longer run would reach into another
// type's pictures.
const THeroPortraits kHeroPortraits[kHeroTypeCount] = {{5, 1051}, {4, 1056}, {4, 1047}, {5, 1064}, {4, 1069}, {4, 1060}};
const char* const kHeroVoices[kHeroTypeCount] = {"voice\\i1.mp2", "voice\\i5.mp2", "voice\\i3.mp2",
                                                 "voice\\i2.mp2", "voice\\i6.mp2", "voice\\i4.mp2"};

// By width column: 640, 800, 1024.
const THeroButtonLayout kHeroLayouts[kHeroTypeCount][3] = {
    {{154, 142, 71, 72, 73, 74, 75}, {157, 200, 66, 67, 68, 69, 70}, {210, 254, 61, 62, 63, 64, 65}},
    {{258, 143, 76, 77, 78, 79, 80}, {282, 197, 81, 82, 83, 84, 85}, {371, 252, 86, 87, 88, 89, 90}},
    {{30, 101, 56, 57, 58, 59, 60}, {0, 142, 51, 52, 53, 54, 55}, {0, 182, 46, 47, 48, 49, 50}},
    {{443, 143, 5, 6, 7, 8, 41}, {521, 202, 17, 18, 19, 20, 42}, {677, 252, 29, 30, 31, 32, 40}},
    {{559, 144, 9, 10, 11, 12, 44}, {660, 203, 21, 22, 23, 24, 45}, {854, 259, 33, 34, 35, 36, 43}},
    {{359, 153, 1, 2, 3, 4, 38}, {410, 207, 13, 14, 15, 16, 39}, {535, 264, 25, 26, 27, 28, 37}},
};

struct THeroPoint {
    int32_t x;
    int32_t y;
};

// A button of the screen: its looks by width column (640, then 800 and
// 1024), its number, click sound and position by column.
struct THeroButtonDef {
    // The 800 and 1024 columns share one set of looks and differ only in position.
    int32_t looks640[4];
    int32_t looks[4];
    int button;
    int32_t sound[4];
    THeroPoint at[3];
    const char* name;
};
// Build picks these rows by index, both for the member pointers and for the positions, so a row
// that is moved or inserted needs the same change there.
const THeroButtonDef kHeroButtons[] = {
    {{480, 481, 482, 483}, {472, 473, 474, 475}, kHeroButtonStart, {2, 0, 0, 14}, {{564, 433}, {715, 543}, {935, 705}}, nullptr},
    {{476, 477, 478, 479}, {241, 243, 242, 244}, kHeroButtonCancel, {2, 0, 0, 15}, {{23, 433}, {25, 543}, {30, 705}}, nullptr},
    {{484, 485, 486, 487}, {201, 203, 202, 204}, kHeroButtonDifficultyDown, {2, 2, 0, 7}, {{234, 433}, {298, 544}, {409, 706}}, nullptr},
    {{488, 489, 490, 491}, {205, 207, 206, 208}, kHeroButtonDifficultyUp, {2, 2, 0, 7}, {{375, 433}, {465, 544}, {576, 706}}, nullptr},
    {{492, 493, 494, 495}, {492, 493, 494, 495}, kHeroButtonPreviousPortrait, {2, 2, 0, 7}, {{261, 319}, {343, 428}, {454, 570}}, "prev_portrait"},
    {{496, 497, 498, 499}, {496, 497, 498, 499}, kHeroButtonNextPortrait, {2, 2, 0, 7}, {{351, 319}, {433, 428}, {544, 570}}, "next_portrait"},
};
constexpr THeroPoint kHeroNameAt[3] = {{267, 397}, {350, 502}, {461, 664}};
constexpr THeroPoint kHeroDifficultyAt[3] = {{282, 441}, {355, 553}, {467, 715}};
// Indexed by skill first and then by width column, unlike the one-dimensional position tables
// around it.
constexpr THeroPoint kHeroSkillAt[2][3] = {{{563, 313}, {719, 421}, {944, 555}}, {{563, 372}, {719, 478}, {944, 641}}};
constexpr THeroPoint kHeroPanelAt[3] = {{8, 300}, {17, 398}, {14, 534}};
constexpr THeroPoint kHeroPortraitAt[3] = {{290, 319}, {372, 428}, {483, 570}};

// The panel's layout by column.
struct THeroPanelLayout {
    // Every coordinate here is an offset from kHeroPanelAt of the same column.
    THeroPoint description;
    THeroPoint name;
    int32_t labelX;
    // Values are centred on this x, while labels start at labelX.
    int32_t valueCentreX;
    // Line heights in the order of the values in RenderInfoPanel: hit points, mana, strength,
    // dexterity, intelligence, stamina.
    int32_t lines[6];
};
const THeroPanelLayout kHeroPanels[3] = {
    {{24, 11}, {24, 26}, 419, 506, {16, 33, 60, 77, 94, 111}},
    {{17, 24}, {17, 40}, 496, 643, {25, 42, 69, 86, 103, 120}},
    {{31, 29}, {31, 53}, 645, 862, {34, 54, 84, 104, 124, 144}},
};
// Hit points and mana per stamina and intelligence point, by class.
constexpr int32_t kHeroHitPointFactor[3] = {6, 4, 5};
constexpr int32_t kHeroManaFactor[3] = {3, 6, 4};

// An empty translation counts as missing, so the fallback is used for it as well as for a null
// result.
std::string HeroText(int32_t id, const char* fallback)
{
    const char* text = g_Translator.GetText(kHeroTextGroup, id);
    return text && *text ? text : fallback;
}

// Gives -1 when there is no image manager or when the list or number is past the end. DrawPicture
// and ReleasePicture both skip such a handle, so callers needn't test the result.
int32_t RequestPicture(int32_t number, int32_t list)
{
    if (!g_ImageManager || list >= g_ImageManager->ListCount() || number >= g_ImageManager->GetImageCount(list))
        return -1;
    return g_ImageManager->RequestImage(number, list);
}

// Sets the handle to -1 after the release, so a second call doesn't give the same picture back
// twice.
void ReleasePicture(int32_t& handle, int32_t list)
{
    if (handle >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(handle, list);
    handle = -1;
}

// Takes one depth step once the handle and the globals are present, even if the picture has no
// sprite to draw. With a handle of -1 the depth stays as it was.
void DrawPicture(int32_t handle, int32_t list, int x, int y, int* depth)
{
    if (handle < 0 || !g_ImageManager || !g_VorskedRenderer)
        return;
    if (const TImageRecord* record = g_ImageManager->GetImage(handle, list))
        if (const TSprite* sprite = record->Sprite())
            g_VorskedRenderer->DrawSprite(sprite, x, y, *depth, 0, 0, 0, 0);
    --*depth;
}

} // namespace

// The type is used as an index without a check, so it must be 0 to 5; -1 for no selection is not
// allowed.
const THeroStartValues& HeroStartValues(int type)
{
    return kHeroStartValues[type];
}

const THeroButtonLayout& HeroButtonLayout(int type, int screenWidth)
{
    // Widths between the steps use the lower column: 1280 takes the 1024 layout and 799 the 640
    // one. WidthColumn has the same limits and the two must agree, or the hero buttons would
    // follow another column than the rest of the screen.
    return kHeroLayouts[type][screenWidth >= 1024 ? 2 : screenWidth >= 800 ? 1 : 0];
}

// Type 0 draws its name in the base font, or the next one for language 2; the other types use the
// font ten places on. With base font 1 that gives 1, 2 or 11.
int HeroNameFont(int type, int baseFont, int language)
{
    if (type != 0)
        return baseFont + 10;
    return language == 2 ? baseFont + 1 : baseFont;
}

// Names and descriptions are fetched once, here, so the translator must have its texts before this
// object is made; otherwise the short type names and empty descriptions remain.
CCharacterSelection::CCharacterSelection()
{
    for (int type = 0; type < kHeroTypeCount; ++type) {
        THeroTypeInfo& info = m_types[type];
        info.name = HeroText(198 + type, kHeroTypeNames[type]);
        info.description = HeroText(210 + type, "");
        info.portraitCount = kHeroPortraits[type].count;
        for (int i = 0; i < info.portraitCount; ++i)
            info.portraits[i] = kHeroPortraits[type].first + i;
        info.selectSound[0] = 2;
        info.selectSound[1] = 2;
        info.selectSound[2] = 0;
        // Runs from 6 for type 0 down to 1 for type 5.
        info.selectSound[3] = 6 - type;
        info.voice = kHeroVoices[type];
    }
}

CCharacterSelection::~CCharacterSelection()
{
    if (m_open)
        Teardown();
}

int CCharacterSelection::WidthColumn() const
{
    return g_ScreenWidth >= 1024 ? 2 : g_ScreenWidth >= 800 ? 1 : 0;
}

// The list takes ownership: Teardown deletes the control. The name is kept as a pointer, so it
// must outlive the entry; the callers pass literals and table strings. List order is also the
// order of drawing and of input.
int CCharacterSelection::AddEntry(CBMControl* control, int32_t x, int32_t y, const char* name)
{
    m_entries.push_back({control, name, x, y, true});
    return int(m_entries.size()) - 1;
}

// Ignores case and returns the first match, or null. The result points into m_entries, so it goes
// stale when an entry is added or the screen is torn down.
TSelectionEntry* CCharacterSelection::FindEntryByName(const char* name)
{
    if (!name)
        return nullptr;
    for (TSelectionEntry& entry : m_entries)
        if (entry.name && strcasecmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

// The screen pointer is the one given to SetCallback in Build, and button is the number from the
// kHeroButtons row.
void CCharacterSelection::ButtonCallback(void* screen, int32_t button, intptr_t)
{
    static_cast<CCharacterSelection*>(screen)->OnButton(button);
}

void CCharacterSelection::HeroTypeCallback(void* screen, int32_t type, intptr_t)
{
    static_cast<CCharacterSelection*>(screen)->SelectHeroType(type);
}

void CCharacterSelection::Build()
{
    // A second call while the screen is open creates nothing and only sets the menu state of the
    // sound manager again.
    if (!m_open) {
        // The column is read once for all positions, so controls keep their places if the screen
        // width changes while the screen is open.
        const int column = WidthColumn();
        // Picture numbers fall as the column rises: 640 wide takes 5 and 8, 800 takes 4 and 7,
        // 1024 takes 3 and 6.
        m_background = RequestPicture(5 - column, kHeroBackgroundList);
        m_backgroundSecond = RequestPicture(8 - column, kHeroBackgroundList);
        m_open = true;
        CBMAnimationControl* made[std::size(kHeroButtons)] = {};
        for (size_t i = 0; i < std::size(kHeroButtons); ++i) {
            const THeroButtonDef& def = kHeroButtons[i];
            const int32_t* looks = column == 0 ? def.looks640 : def.looks;
            auto* button = new CBMAnimationControl(kLookImage, looks[0], kHeroButtonList, kLookImage, looks[1],
                                                   kHeroButtonList, kLookImage, looks[2], kHeroButtonList,
                                                   kLookImage, looks[3], kHeroButtonList);
            button->SetCallback(ButtonCallback, this, def.button, 0);
            button->SetClickSound(def.sound[0], def.sound[1], def.sound[2], def.sound[3]);
            if (def.name)
                button->SetName(def.name);
            made[i] = button;
        }
        m_start = made[0];
        m_cancel = made[1];
        m_difficultyDown = made[2];
        m_difficultyUp = made[3];
        m_previousPortrait = made[4];
        m_nextPortrait = made[5];
        // Stays disabled until SelectHeroType gets a valid type.
        m_start->SetEnabled(0);
        m_nameField = new CBMEditControl(kHeroNameFieldWidth);
        m_nameField->SetBackground(kHeroButtonList, 500, 4);
        m_nameField->SetMaxLength(kHeroNameLength);
        m_nameField->SetText(g_HeroName);
        m_nameField->SetName("name_control");
        m_difficultyText = new CBMStaticControl("");
        const int32_t difficulty = g_MenuHooks.difficulty();
        // Must come after the two arrows and the text control are created, because ShowDifficulty
        // passes over those that are still null.
        ShowDifficulty(difficulty, true);

        auto add = [&](CBMControl* control, const THeroPoint* at, const char* name) {
            AddEntry(control, at[column].x, at[column].y, name);
        };
        add(m_start, kHeroButtons[0].at, nullptr);
        add(m_cancel, kHeroButtons[1].at, nullptr);
        add(m_nameField, kHeroNameAt, "name_control");
        add(m_difficultyDown, kHeroButtons[2].at, nullptr);
        add(m_difficultyUp, kHeroButtons[3].at, nullptr);
        add(m_previousPortrait, kHeroButtons[4].at, kHeroButtons[4].name);
        add(m_nextPortrait, kHeroButtons[5].at, kHeroButtons[5].name);
        add(m_difficultyText, kHeroDifficultyAt, nullptr);
        // The hero button pointers are null at this point, so these calls create the buttons and
        // add their entries.
        for (int type = 0; type < kHeroTypeCount; ++type)
            UpdateHeroButton(type, false);
        for (int i = 0; i < 2; ++i) {
            m_skillIcons[i] = new CBMAnimationControl(kLookNone, -1, 0, kLookNone, -1, 0, kLookNone, -1, 0,
                                                      kLookNone, -1, 0);
            add(m_skillIcons[i], kHeroSkillAt[i], nullptr);
        }
        // Needs the entries to be in the list already, since visibility is stored there and not in
        // the control.
        SetSelectionControlsVisible(false);
        m_selectedType = -1;
        RenderInfoPanel();
    }
    if (g_SoundManager)
        g_SoundManager->SetMenuActive(true);
}

// Gives back the pictures, deletes the controls and stops the voice. It must not run from inside a
// control's callback, because that control would be deleted under its own call; Tick is the place
// for it.
void CCharacterSelection::Teardown()
{
    ReleasePicture(m_background, kHeroBackgroundList);
    ReleasePicture(m_backgroundSecond, kHeroBackgroundList);
    ReleasePortrait();
    m_panelTexts.clear();
    std::vector<TSelectionEntry> entries;
    // Empties m_entries before the first delete, so nothing can reach a half-deleted control
    // through the list.
    entries.swap(m_entries);
    for (TSelectionEntry& entry : entries)
        delete entry.control;
    // These pointers referred to controls owned by the entries. The hero buttons in particular
    // must be null again, because UpdateHeroButton creates a button only where it finds null.
    m_start = m_cancel = m_difficultyDown = m_difficultyUp = m_previousPortrait = m_nextPortrait = nullptr;
    m_skillIcons[0] = m_skillIcons[1] = nullptr;
    for (CBMAnimationControl*& button : m_heroButtons)
        button = nullptr;
    m_nameField = nullptr;
    m_difficultyText = nullptr;
    m_open = false;
    if (g_SoundManager)
        g_SoundManager->SetMenuActive(false);
    g_VoicePlayer.Stop();
}

// A hidden entry is skipped by drawing, refreshing and all input. A control that isn't in the list
// changes nothing.
void CCharacterSelection::SetEntryVisible(CBMControl* control, bool visible)
{
    for (TSelectionEntry& entry : m_entries)
        if (entry.control == control)
            entry.visible = visible;
}

// The name field and portrait arrows make sense only with a type selected, so they appear and
// vanish together.
void CCharacterSelection::SetSelectionControlsVisible(bool visible)
{
    SetEntryVisible(m_nameField, visible);
    SetEntryVisible(m_previousPortrait, visible);
    SetEntryVisible(m_nextPortrait, visible);
}

// Creates the button on the first call for a type; later calls switch its looks and queue the
// transition animation. An out-of-range type is ignored, which lets SelectHeroType pass the old
// selection even when it is -1.
void CCharacterSelection::UpdateHeroButton(int type, bool selected)
{
    if (type < 0 || type >= kHeroTypeCount)
        return;
    const THeroButtonLayout& layout = HeroButtonLayout(type, g_ScreenWidth);
    CBMAnimationControl*& button = m_heroButtons[type];
    if (!button) {
        button = new CBMAnimationControl(kLookNone, -1, 0, kLookNone, -1, 0, kLookNone, -1, 0, kLookNone, -1, 0);
        if (selected) {
            button->SetLook(kLookNormal, kLookAnimation, layout.selected, kHeroAnimationList, 10);
            // The four -1 values stand where the later selection passes the type's select sound,
            // so creation queues the animation without one.
            button->QueueAnimation(layout.select, kHeroAnimationList, 50, -1, -1, -1, -1);
        } else {
            button->SetLook(kLookNormal, kLookAnimation, layout.normal, kHeroAnimationList, 10);
            button->SetLook(kLookHighlight, kLookAnimation, layout.highlight, kHeroAnimationList, 10);
        }
        button->SetName(kHeroTypeNames[type]);
        button->SetCallback(HeroTypeCallback, this, type, 0);
        // Starts ten pixels left of and above the button, so the pointer needn't be exactly on the
        // picture.
        button->SetHotArea(-10, -10, button->Width() + 10, button->Height() + 10);
        AddEntry(button, layout.x, layout.y, kHeroTypeNames[type]);
        return;
    }
    const THeroTypeInfo& info = m_types[type];
    if (selected) {
        // Clears the highlight look as well, so a selected button has only its selected look.
        button->SetLooks(kLookAnimation, layout.selected, kHeroAnimationList, kLookNone, -1, 0, kLookNone, -1, 0,
                         kLookNone, -1, 0);
        button->SetLook(kLookNormal, kLookAnimation, layout.selected, kHeroAnimationList, 10);
        button->QueueAnimation(layout.select, kHeroAnimationList, 50, info.selectSound[0], info.selectSound[1],
                               info.selectSound[2], info.selectSound[3]);
    } else {
        button->SetLooks(kLookAnimation, layout.normal, kHeroAnimationList, kLookAnimation, layout.highlight,
                         kHeroAnimationList, kLookNone, -1, 0, kLookNone, -1, 0);
        button->SetLook(kLookNormal, kLookAnimation, layout.normal, kHeroAnimationList, 10);
        button->SetLook(kLookHighlight, kLookAnimation, layout.highlight, kHeroAnimationList, 10);
        button->QueueAnimation(layout.deselect, kHeroAnimationList, 50, -1, -1, -1, -1);
    }
}

void CCharacterSelection::ReleasePortrait()
{
    ReleasePicture(m_portrait, kHeroPortraitList);
}

// Any invalid type means no selection. Choosing the type already selected doesn't replay the
// button animation, but it does go back to the first portrait and play the voice again.
void CCharacterSelection::SelectHeroType(int type)
{
    ReleasePortrait();
    if (type < 0 || type >= kHeroTypeCount)
        type = -1;
    if (type >= 0 && type != m_selectedType) {
        // m_selectedType still holds the previous type here; it is changed only after both buttons
        // have been updated.
        UpdateHeroButton(m_selectedType, false);
        UpdateHeroButton(type, true);
    } else if (type < 0) {
        UpdateHeroButton(m_selectedType, false);
    }
    m_selectedType = type;
    SetSelectionControlsVisible(type >= 0);
    m_portraitIndex = 0;
    if (m_start)
        m_start->SetEnabled(type >= 0 ? 1 : 0);
    // Must run before the icons are set below, because it fills skill1Icon and skill2Icon from the
    // skill set.
    RenderInfoPanel();
    if (type >= 0) {
        const THeroTypeInfo& info = m_types[type];
        const int32_t* icons[2] = {info.skill1Icon, info.skill2Icon};
        for (int i = 0; i < 2; ++i) {
            CBMAnimationControl* icon = m_skillIcons[i];
            if (!icon)
                continue;
            icon->SetLooks(kLookAnimation, icons[i][0], icons[i][1], kLookNone, -1, -1, kLookNone, -1, -1,
                           kLookNone, -1, -1);
            const char* skillName = i == 0 ? kHeroStartValues[type].skill1 : kHeroStartValues[type].skill2;
            const CSkill* skill = g_SkillSet ? g_SkillSet->GetSkillByName(skillName) : nullptr;
            icon->SetTooltipText(skill ? skill->GetDescription(2).c_str() : skillName);
        }
    }
    UpdatePortrait();
    if (type >= 0)
        g_VoicePlayer.Play(m_types[type].voice, nullptr, nullptr);
}

// Releases the old picture before asking for the new one, since the request overwrites the handle.
// An arrow is disabled at its end of the run: with 5 portraits, previous is off at index 0 and
// next is off at index 4.
void CCharacterSelection::UpdatePortrait()
{
    ReleasePortrait();
    const bool chosen = m_selectedType >= 0;
    const THeroTypeInfo* info = chosen ? &m_types[m_selectedType] : nullptr;
    if (info)
        m_portrait = RequestPicture(info->portraits[m_portraitIndex], kHeroPortraitList);
    if (m_previousPortrait)
        m_previousPortrait->SetEnabled(info && m_portraitIndex > 0 ? 1 : 0);
    if (m_nextPortrait)
        m_nextPortrait->SetEnabled(info && m_portraitIndex < info->portraitCount - 1 ? 1 : 0);
}

// Levels run from 0 to 2 and the buttons move one step at a time, so going from one end to the
// other passes level 1, where both arrows are enabled again. Setting upLimit lets level 2 disable
// the up arrow; Build and the up button pass it.
void CCharacterSelection::ShowDifficulty(int level, bool upLimit)
{
    if (m_difficultyDown && level <= 0)
        m_difficultyDown->SetEnabled(0);
    if (level == 1) {
        if (m_difficultyDown)
            m_difficultyDown->SetEnabled(1);
        if (m_difficultyUp)
            m_difficultyUp->SetEnabled(1);
    }
    if (upLimit && m_difficultyUp && level >= 2)
        m_difficultyUp->SetEnabled(0);
    if (m_difficultyText) {
        // Level 2 gives id 306 and fallback index 2, HARD. The clamp keeps both within range for
        // any other level.
        const int32_t text = 304 + std::clamp(level, 0, 2);
        static const char* const kFallback[] = {"EASY", "NORMAL", "HARD"};
        m_difficultyText->SetText(HeroText(text, kFallback[text - 304]).c_str());
    }
}

void CCharacterSelection::OnButton(int button)
{
    switch (button) {
    case kHeroButtonCancel:
        if (g_MainMenu && !g_MainMenu->IsActive())
            g_MainMenu->Open();
        // Only a request: this code can be running inside a control's callback, and Teardown would
        // delete that control. The next Tick closes the screen.
        m_closeRequested = true;
        g_VoicePlayer.Stop();
        break;
    case kHeroButtonStart:
        // Without this test the index -1 would reach m_types below.
        if (m_selectedType < 0)
            break;
        g_MenuHooks.showLoadingScreen();
        g_VoicePlayer.Stop();
        StartThroughHero(m_selectedType);
        g_MenuHooks.startPlaying();
        // The portrait is stored after the hero has been started, so that it goes into agent 0 as
        // it stands then. The numbers, at most 1072, fit the 16-bit slot.
        g_HeroPortrait = m_types[m_selectedType].portraits[m_portraitIndex];
        if (CAgent* hero = g_AgentManager ? g_AgentManager->GetAgent(0) : nullptr)
            hero->ClassValues.ImageIndices[kHeroPortraitSlot] = int16_t(g_HeroPortrait);
        if (g_AgentManager)
            g_AgentManager->RaiseHeroTypeEvent(true);
        g_MenuHooks.freeLoadingScreen();
        m_closeRequested = true;
        break;
    case kHeroButtonPreviousPortrait:
        if (m_selectedType >= 0 && m_portraitIndex > 0) {
            --m_portraitIndex;
            UpdatePortrait();
        }
        break;
    case kHeroButtonNextPortrait:
        if (m_selectedType >= 0 && m_portraitIndex < m_types[m_selectedType].portraitCount - 1) {
            ++m_portraitIndex;
            UpdatePortrait();
        }
        break;
    case kHeroButtonDifficultyDown:
    case kHeroButtonDifficultyUp: {
        const int32_t level =
            std::clamp(g_MenuHooks.difficulty() + (button == kHeroButtonDifficultyUp ? 1 : -1), 0, 2);
        g_MenuHooks.setDifficulty(level);
        ShowDifficulty(level, button == kHeroButtonDifficultyUp);
        break;
    }
    default:
        break;
    }
}

// Fills m_panelTexts with nothing, or with exactly 14 strings: name, description, then six pairs
// of label and value. Draw relies on that layout. It also copies the start values and skill icons
// into m_types, where SelectHeroType reads them.
void CCharacterSelection::RenderInfoPanel()
{
    m_panelTexts.clear();
    if (m_selectedType < 0)
        return;
    THeroTypeInfo& info = m_types[m_selectedType];
    const THeroStartValues& values = kHeroStartValues[m_selectedType];
    info.strength = values.strength;
    info.dexterity = values.dexterity;
    info.intelligence = values.intelligence;
    info.stamina = values.stamina;
    info.skillNames[0] = values.skill1;
    info.skillNames[1] = values.skill2;
    int32_t* icons[2] = {info.skill1Icon, info.skill2Icon};
    for (int i = 0; i < 2; ++i) {
        const CSkill* skill = g_SkillSet ? g_SkillSet->GetSkillByName(info.skillNames[i]) : nullptr;
        // An icon of -1 means the skill set is absent or doesn't know the name.
        icons[i][0] = skill ? skill->icon1 : -1;
        icons[i][1] = skill ? skill->icon3 : -1;
    }
    // Types 0 to 2 and 3 to 5 share the class factors: type 4 is class 1.
    const int heroClass = m_selectedType % 3;
    char number[16];
    m_panelTexts.push_back(info.name);
    m_panelTexts.push_back(info.description);
    // Hit points and mana are derived, not stored: stamina 10 gives 60, 40 or 50 hit points for
    // classes 0, 1 and 2, and intelligence 10 gives 30, 60 or 40 mana.
    const int32_t shown[6] = {info.stamina * kHeroHitPointFactor[heroClass],
                              info.intelligence * kHeroManaFactor[heroClass],
                              info.strength,
                              info.dexterity,
                              info.intelligence,
                              info.stamina};
    static const char* const kLabels[6] = {"HIT POINTS", "MANA", "STRENGTH", "DEXTERITY", "INTELLIGENCE", "STAMINA"};
    for (int line = 0; line < 6; ++line) {
        m_panelTexts.push_back(HeroText(216 + line, kLabels[line]));
        std::snprintf(number, sizeof number, "%d", shown[line]);
        // The string is copied into the list, so the one buffer can be used again for the next
        // line.
        m_panelTexts.push_back(number);
    }
}

void CCharacterSelection::Draw()
{
    if (!m_open)
        return;
    const int column = WidthColumn();
    // Depth starts at -1 and counts down as things are drawn: background, controls, panel texts,
    // portrait. Each step must pass on the same variable to keep that order.
    int depth = -1;
    DrawPicture(m_background, kHeroBackgroundList, 0, 0, &depth);
    for (TSelectionEntry& entry : m_entries)
        if (entry.visible)
            entry.control->Draw(g_VorskedRenderer, entry.x, entry.y, &depth, 0, 0);
    // Base font by column: 0 at 1024, 1 at 800, 3 at 640. At 800 the three fonts are therefore 1,
    // 11 and 16.
    const int n = column == 2 ? 0 : column == 1 ? 1 : 3;
    CFont* nameFont = g_BMGui ? g_BMGui->GetFont(n) : nullptr;
    CFont* valueFont = g_BMGui ? g_BMGui->GetFont(n + 10) : nullptr;
    CFont* textFont = g_BMGui ? g_BMGui->GetFont(n + 15) : nullptr;
    // The count is 14 only while a type is selected, so this also skips the panel when there is no
    // selection and keeps the indexes below in range.
    if (m_panelTexts.size() == 14 && nameFont && valueFont && textFont && g_VorskedRenderer) {
        const THeroPanelLayout& layout = kHeroPanels[column];
        const THeroPoint origin = kHeroPanelAt[column];
        textFont->Printf(origin.x + layout.description.x, origin.y + layout.description.y, depth, 0, "%s",
                         m_panelTexts[1].c_str());
        CFont* typeFont = g_BMGui->GetFont(HeroNameFont(m_selectedType, n, g_Config ? g_Config->language : 0));
        if (typeFont)
            typeFont->Printf(origin.x + layout.name.x, origin.y + layout.name.y, depth, 0, "%s",
                             m_panelTexts[0].c_str());
        for (int line = 0; line < 6; ++line) {
            CFont* font = line == 0 ? valueFont : line == 1 ? textFont : nameFont;
            const std::string& value = m_panelTexts[size_t(3 + 2 * line)];
            const char* cursor = nullptr;
            const int width = font->GetWordWidth(value.c_str(), &cursor, nullptr);
            const int y = origin.y + layout.lines[line];
            font->Printf(origin.x + layout.labelX, y, depth, 0, "%s", m_panelTexts[size_t(2 + 2 * line)].c_str());
            // Half the measured width is taken off to centre the number: at 640, a value 20 wide
            // starts at 8 + 506 - 10 = 504.
            font->Printf(origin.x + layout.valueCentreX - width / 2, y, depth, 0, "%s", value.c_str());
        }
        // All panel texts share one depth, and this single step puts the portrait on the next.
        --depth;
    }
    DrawPicture(m_portrait, kHeroPortraitList, kHeroPortraitAt[column].x, kHeroPortraitAt[column].y, &depth);
}

void CCharacterSelection::Tick(int)
{
    const uint32_t now = FullScreenNow();
    // The first tick only sets the starting time, so no refresh is triggered by an unset stamp.
    if (!m_stamped) {
        m_stamped = true;
        m_stamp = now;
    } else if (now - m_stamp > kHeroUpdatePeriod) {
        for (TSelectionEntry& entry : m_entries)
            if (entry.visible)
                entry.control->Refresh();
        // Counts from now and not from the planned time, so a long pause leads to one refresh and
        // not a burst of them.
        m_stamp = now;
    }
    // Runs after the refresh loop, outside any control's event, so the controls can be deleted
    // here.
    if (m_closeRequested) {
        Teardown();
        m_closeRequested = false;
    }
}

// Each visible control gets the press in its own coordinates and decides itself whether it was
// hit. The result is 1 even if no control wanted it, so an open screen takes all mouse input.
int CCharacterSelection::MouseDown(int button, int x, int y)
{
    if (!m_open)
        return 0;
    // Goes by index and reads the size each round, because a control's callback can change the
    // entries. A control shown by such a callback gets the same press only if it stands later in
    // the list.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].visible)
            m_entries[i].control->MouseDown(button, x - m_entries[i].x, y - m_entries[i].y);
    return 1;
}

int CCharacterSelection::MouseUp(int button, int x, int y)
{
    if (!m_open)
        return 0;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].visible)
            m_entries[i].control->MouseUp(button, x - m_entries[i].x, y - m_entries[i].y);
    return 1;
}

int CCharacterSelection::MouseMove(int x, int y)
{
    if (!m_open)
        return 0;
    for (TSelectionEntry& entry : m_entries)
        if (entry.visible)
            entry.control->MouseMove(x - entry.x, y - entry.y);
    return 1;
}

int CCharacterSelection::KeyDown(int virtualKey, int modifiers)
{
    if (!m_open)
        return 0;
    for (TSelectionEntry& entry : m_entries)
        if (entry.visible)
            entry.control->HotkeyTest(virtualKey, modifiers);
    // Escape does the same as the Cancel button, after the controls have had the key.
    if (virtualKey == kHeroEscape)
        OnButton(kHeroButtonCancel);
    return 1;
}

int CCharacterSelection::Char(int character, intptr_t keyData)
{
    if (!m_open)
        return 0;
    for (TSelectionEntry& entry : m_entries)
        if (entry.visible)
            entry.control->KeyChar(character, int(keyData));
    // Copied after the controls have taken the character, so g_HeroName follows the field as the
    // player types. An empty field gives the name Hero, while the field itself stays empty.
    if (m_nameField) {
        const char* text = m_nameField->GetText();
        if (text && *text)
            std::snprintf(g_HeroName, 32, "%s", text);
        else
            std::snprintf(g_HeroName, sizeof g_HeroName, "%s", "Hero");
    }
    RenderInfoPanel();
    return 1;
}

int CCharacterSelection::KeyUp(int virtualKey, int modifiers)
{
    if (!m_open)
        return 0;
    // Goes to visible controls only, as with the other events, and counts as taken whatever they
    // do with it.
    for (TSelectionEntry& entry : m_entries)
        if (entry.visible)
            entry.control->KeyBindingInput(virtualKey, modifiers);
    return 1;
}
