/*
 * Runs the main menu: pages of text labels built from static row tables, and the message box,
 * load/save plate and hosted plate that can stand over them. A clicked label only stores its id in
 * m_pendingCommand; the next Tick hands it to OnCommand, which switches pages, steps a value,
 * opens a plate or applies a page. Settings are edited in m_values, a working copy that ReadValues
 * fills before ShowPage and that is carried out to the game only by an APPLY entry. Input is
 * offered to an open plate through Route before it reaches the page.
 */
#include "menus/MainMenu.h"

#include "core/Config.h"
#include "core/Error.h"
#include "core/ShellState.h"
#include "core/Translator.h"
#include "graphics/ImageManager.h"
#include "graphics/RenderSettings.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMGui.h"
#include "gui/BMTextLabelControl.h"
#include "menus/CharacterSelection.h"
#include "menus/MenuHooks.h"
#include "plates/BugReportWindow.h"
#include "plates/ControlPlate.h"
#include "plates/KeyBindingPlate.h"
#include "plates/LoadSavePlate.h"
#include "plates/MessagePlate.h"
#include "plates/OptionsScreen.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <set>

TMenuHooks g_MenuHooks;

namespace {

constexpr int32_t kMenuTextGroup = 10000;
constexpr int32_t kMenuBackgroundList = 12;
constexpr int kMenuEscape = 27;
constexpr int kMenuBugReportKey = 0x42;
constexpr int kMenuBoxWidth = 320;
constexpr int kMenuBoxFont = 21;
constexpr int kMenuKeysWidth = 415;
constexpr int kMenuKeysHeight = 381;
constexpr int32_t kMenuTextOn = 693;
constexpr int32_t kMenuTextOff = 694;
constexpr int32_t kMenuTextDifficulty = 685;
constexpr int32_t kMenuAskNewGame = 340;
constexpr int32_t kMenuAskQuit = 341;
constexpr int32_t kMenuTextCancel = 330;
// The configuration keys the pages write, by their number.
constexpr int kKeyRgb565 = 12;
constexpr int kKeyExplain = 35;
constexpr int kKeyZTunnel = 42;
constexpr int kKeyContrast = 44;
constexpr int kKeyNoFog = 47;
constexpr int kKeyVoiceComments = 65;
// The video page's entry that opens the options screen.
constexpr int32_t kMenuDisplayId = 100;

// The positions in the rows are for a screen 800 wide; AddEntry scales them to the real one.
#define MENU_ROW(text, textId, id, y, escape) {text, textId, id, 400, y, true, true, escape}
// One setting makes four entries: its label, its value and the two that step it, of which only the
// last two are interactive. The placeholder is replaced as soon as AddEntry has entered the
// value's label in the map.
#define MENU_VALUE_ROW(label, labelTextId, labelId, placeholder, valueId, decreaseId, increaseId, y)                 \
    {label, labelTextId, labelId, 20, y, false, false, false}, {placeholder, -1, valueId, 600, y, true, false, false}, \
        {"]", -1, decreaseId, 425, y, true, true, false}, {"[", -1, increaseId, 775, y, true, true, false}
// This carries the null row that stops the loops over a table, so it must come last in a page.
// Escape is the hotkey of APPLY and not of CANCEL; while APPLY is disabled, KeyUp looks for CANCEL
// by its text id 330 instead.
#define MENU_CANCEL_APPLY(cancelId, applyId)                                                                           \
    {"CANCEL", 330, cancelId, 200, 530, true, true, false}, {"APPLY", 331, applyId, 600, 530, true, true, true},     \
        {nullptr, -1, 0, 0, 0, false, false, false}

const TMenuEntryDef kMainPage[] = {
    MENU_ROW("RESUME", 312, 1, 250, false), MENU_ROW("NEW", 313, 2, 290, false),
    MENU_ROW("LOAD", 314, 3, 330, false),   MENU_ROW("SAVE", 315, 4, 370, false),
    MENU_ROW("OPTIONS", 316, 5, 410, false), MENU_ROW("VIEW INTRO", 317, 6, 450, false),
    MENU_ROW("CREDITS", 318, 7, 490, false), MENU_ROW("QUIT", 319, 8, 530, false),
    {nullptr, -1, 0, 0, 0, false, false, false},
};
const TMenuEntryDef kOptionsPage[] = {
    MENU_ROW("VIDEO", 320, 9, 250, false), MENU_ROW("SOUND", 321, 10, 290, false),
    MENU_ROW("GAME", 322, 11, 330, false), MENU_ROW("KEYS", 720, 91, 370, false),
    MENU_ROW("BACK", 323, 12, 530, true),  {nullptr, -1, 0, 0, 0, false, false, false},
};
const TMenuEntryDef kVideoPage[] = {
    MENU_ROW("VISUAL", 324, 13, 250, false), MENU_ROW("PERFORMANCE", 325, 14, 290, false),
    MENU_ROW("LOW LEVEL", 326, 15, 330, false), MENU_ROW("Display", -1, kMenuDisplayId, 370, false),
    MENU_ROW("BACK", 323, 16, 530, true),
    {nullptr, -1, 0, 0, 0, false, false, false},
};
const TMenuEntryDef kVisualPage[] = {
    MENU_VALUE_ROW("GAMMA", 327, 17, "GAMMA VALUE", 18, 19, 20, 250),
    MENU_VALUE_ROW("CONTRAST", 328, 21, "CONTRAST VALUE", 22, 23, 24, 290),
    MENU_VALUE_ROW("DARKNESS", 329, 25, "DARKNESS VALUE", 26, 27, 28, 330),
    MENU_CANCEL_APPLY(29, 30),
};
const TMenuEntryDef kPerformancePage[] = {
    MENU_VALUE_ROW("QUALITY", 375, 31, "QUALITY VALUE", 32, 33, 34, 250),
    MENU_VALUE_ROW("ZTUNNEL", 376, 35, "ZTUNNEL VALUE", 36, 37, 38, 290),
    MENU_VALUE_ROW("3D SHADOWS", 377, 39, "DARKNESS VALUE", 40, 41, 42, 330),
    MENU_VALUE_ROW("FOG", 378, 43, "DARKNESS VALUE", 44, 45, 46, 370),
    MENU_CANCEL_APPLY(47, 48),
};
const TMenuEntryDef kLowLevelPage[] = {
    MENU_VALUE_ROW("TX UPLOAD", 333, 53, "TX UPLOAD VALUE", 54, 55, 56, 250),
    MENU_VALUE_ROW("MASK", 334, 57, "MASK VALUE", 58, 59, 60, 290),
    MENU_CANCEL_APPLY(61, 62),
};
const TMenuEntryDef kSoundPage[] = {
    MENU_VALUE_ROW("AMBIENT", 374, 63, "AMBIENT VALUE", 64, 65, 66, 250),
    MENU_VALUE_ROW("NORMAL", 336, 67, "NORMAL VALUE", 68, 69, 70, 290),
    MENU_VALUE_ROW("MUSIC", 337, 71, "MUSIC VALUE", 72, 73, 74, 330),
    MENU_VALUE_ROW("VOICE", 752, 92, "VOICE VALUE", 93, 94, 95, 370),
    MENU_VALUE_ROW("COMMENTS", 753, 96, "COMMENTS VALUE", 97, 98, 99, 410),
    MENU_CANCEL_APPLY(76, 75),
};
const TMenuEntryDef kGamePage[] = {
    MENU_VALUE_ROW("VERBOSE", 338, 77, "VERBOSE VALUE", 78, 79, 80, 250),
    MENU_VALUE_ROW("DIFFICULTY", 339, 81, "DIFFICULTY VALUE", 82, 83, 84, 290),
    MENU_CANCEL_APPLY(86, 85),
};

// Indexed by page number, so the order must follow the page constants. The visual, performance and
// low level pages must stay next to each other, because OnCommand reaches them by adding id - 13.
const TMenuEntryDef* const kMenuPages[kMenuPageCount] = {kMainPage,   kOptionsPage,     kVideoPage,
                                                         kVisualPage, kPerformancePage, kLowLevelPage,
                                                         kSoundPage,  kGamePage};

// StepValue moves a value by 5 for hundredths, by 1 for kStepOne and by 10 for a volume in
// percent.
enum EMenuStep : int { kStepHundredths, kStepOne, kStepVolume };

// A value row: its entries, the APPLY of its page, the range and the step.
struct TMenuValueSlot {
    int32_t valueId;
    int32_t decreaseId;
    int32_t increaseId;
    int32_t applyId;
    // At the minimum the decrease entry is disabled, at the maximum the increase entry.
    int32_t minimum;
    int32_t maximum;
    EMenuStep step;
};
// A slot's place here is also the value's index in m_values, so the order must match the kMenu
// value constants. The ids must agree with those in the page tables.
const TMenuValueSlot kMenuValueSlots[kMenuValueCount] = {
    {18, 19, 20, 30, 50, 150, kStepHundredths}, // gamma
    {22, 23, 24, 30, 50, 150, kStepHundredths}, // contrast
    {26, 27, 28, 30, 0, 1, kStepOne},           // darkness
    {32, 33, 34, 48, 0, 4, kStepOne},           // quality
    {36, 37, 38, 48, 0, 1, kStepOne},           // z-tunnel
    {40, 41, 42, 48, 0, 1, kStepOne},           // 3D shadows
    {44, 45, 46, 48, 0, 1, kStepOne},           // fog
    {88, 89, 90, 48, 0, 4, kStepOne},           // fog speed
    {50, 51, 52, 62, 0, 1, kStepOne},           // buffering
    {54, 55, 56, 62, 0, 1, kStepOne},           // texture upload
    {58, 59, 60, 62, 0, 1, kStepOne},           // mask
    {64, 65, 66, 75, 0, 100, kStepVolume},      // ambient
    {68, 69, 70, 75, 0, 100, kStepVolume},      // normal
    {72, 73, 74, 75, 0, 100, kStepVolume},      // music
    {93, 94, 95, 75, 0, 100, kStepVolume},      // voice
    {97, 98, 99, 75, 0, 1, kStepOne},           // voice comments
    {78, 79, 80, 85, 0, 1, kStepOne},           // verbose
    {82, 83, 84, 85, 0, 2, kStepOne},           // difficulty
};

// Finds the setting an entry id belongs to, and its role there: 0 shows the value, 1 decreases it,
// 2 increases it. Id 27 gives value 2 (darkness) and role 1. For an id outside the slots the
// result is null and the two outputs are left as they were.
const TMenuValueSlot* SlotOf(int32_t id, int* value, int* role)
{
    for (int i = 0; i < kMenuValueCount; ++i) {
        const TMenuValueSlot& slot = kMenuValueSlots[i];
        const int found = id == slot.valueId ? 0 : id == slot.decreaseId ? 1 : id == slot.increaseId ? 2 : -1;
        if (found >= 0) {
            *value = i;
            *role = found;
            return &slot;
        }
    }
    return nullptr;
}

// The fallback stands in for an empty translation as well as for a null one.
const char* MenuText(int32_t id, const char* fallback)
{
    const char* text = g_Translator.GetText(kMenuTextGroup, id);
    return text && *text ? text : fallback;
}

CFont* MenuFont(int n)
{
    return g_BMGui ? g_BMGui->GetFont(n) : nullptr;
}

// A row at y 250 goes to 320 on a screen 1024 or wider, to 200 below 800, and stays at 250 in
// between. The factor depends on the width alone, for x and y alike.
int32_t MenuScale(int32_t value)
{
    if (g_ScreenWidth >= 1024)
        return value * 1024 / 800;
    if (g_ScreenWidth < 800)
        return value * 640 / 800;
    return value;
}

// The 0.9 makes up for the cut to a whole number: a volume that scales to 56.99 becomes 57.89 and
// so 57, not 56.
int32_t VolumeOf(float volume)
{
    return int32_t(volume * 100.0f + 0.9f);
}

} // namespace

const TMenuEntryDef* MenuPageRows(int page)
{
    return page >= 0 && page < kMenuPageCount ? kMenuPages[page] : nullptr;
}

CMainMenu::CMainMenu()
{
    LoadTexts();
}

CMainMenu::~CMainMenu()
{
    // The entries hold plain pointers, so an open menu must be torn down here or its controls
    // would leak. A menu closed by Tick has been torn down already.
    if (m_active)
        Teardown();
}

// Fills m_texts in step with the page tables: text i of a page belongs to its row i, which
// ShowPage relies on. Rows with a text id of -1 keep their literal text.
void CMainMenu::LoadTexts()
{
    for (int page = 0; page < kMenuPageCount; ++page) {
        m_texts[page].clear();
        for (const TMenuEntryDef* row = kMenuPages[page]; row->text; ++row)
            m_texts[page].push_back(row->textId >= 0 ? MenuText(row->textId, row->text) : row->text);
    }
}

void CMainMenu::Build()
{
    // One background picture for each screen width class: below 800, below 1024, and from 1024 up.
    const int32_t picture = g_ScreenWidth < 800 ? 1336 : g_ScreenWidth < 1024 ? 1337 : 1338;
    // A tree without the picture shows the entries on black.
    if (g_ImageManager && kMenuBackgroundList < g_ImageManager->ListCount() &&
        picture < g_ImageManager->GetImageCount(kMenuBackgroundList))
        m_background = g_ImageManager->RequestImage(picture, kMenuBackgroundList);
    ShowPage(kMenuPageMain);
    if (g_SoundManager)
        g_SoundManager->SetMenuActive(true);
}

void CMainMenu::ReleaseBackground()
{
    if (m_background >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_background, kMenuBackgroundList);
    // -1 means that no picture is held, so a second release does nothing and Draw skips the
    // background.
    m_background = -1;
}

// Undoes Build and drops whatever plates are still open. It runs from Tick when a close was
// requested and from the destructor of an open menu.
void CMainMenu::Teardown()
{
    m_loadSave.reset();
    ReleaseBackground();
    m_messageBox.reset();
    m_hosted.reset();
    m_closeHostedPlate = false;
    DestroyEntries();
    m_entryMap.clear();
    if (g_SoundManager)
        g_SoundManager->SetMenuActive(false);
}

// Replaces the entries of the shown page with those of `page`, which must be a valid page number.
// It deletes the old labels, so it must not run from inside a label's own callback; that is why
// clicks wait in m_pendingCommand. For a settings page m_values must be filled first, since the
// value texts and the enabled state are taken from it here.
void CMainMenu::ShowPage(int page)
{
    DestroyEntries();
    m_entryMap.clear();
    m_page = page;
    const TMenuEntryDef* rows = kMenuPages[page];
    for (int i = 0; rows[i].text; ++i) {
        const TMenuEntryDef& row = rows[i];
        AddEntry(m_texts[page][size_t(i)].c_str(), row.id, row.x, row.y, row.centred, row.interactive,
                 IsEntryEnabled(row.id), row.escape);
    }
}

void CMainMenu::AddEntry(const char* text, int32_t id, int32_t x, int32_t y, bool centred, bool interactive,
                         bool enabled, bool escape)
{
    const bool wide = g_ScreenWidth >= 1024;
    // The font numbers come in two sets, 45 to 47 for wide screens and 42 to 44 for others:
    // normal, hovered, disabled. An entry that is not interactive gets no pressed or hovered font.
    CFont* normal = MenuFont(wide ? 45 : 42);
    CFont* pressed = interactive ? normal : nullptr;
    CFont* hovered = interactive ? MenuFont(wide ? 46 : 43) : nullptr;
    auto* label = new CBMTextLabelControl(text, normal, pressed, hovered, MenuFont(wide ? 47 : 44));
    const int32_t scaledX = MenuScale(x);
    const int32_t scaledY = MenuScale(y);
    label->SetCallback(SetPendingCommand, this, 0, id);
    label->SetClickSound(2, 1, 0, 2);
    if (centred)
        label->SetValues(scaledX, -1);
    label->SetEnabled(enabled ? 1 : 0);
    // The map must know the label before RefreshValue, which finds it there to replace the
    // placeholder text.
    m_entryMap[id] = label;
    RefreshValue(id);
    if (escape)
        label->SetHotkey(kMenuEscape, 0, 0);
    // A centred label has received its x through SetValues, so it is placed at 0; adding the x
    // here as well would shift it twice.
    AddControl(label, centred ? 0 : scaledX, scaledY, nullptr);
}

// True when a new game begins from the start set: with a quick start configured, or after the game
// has ended if the hook agrees. The hook is asked only in the second case.
bool CMainMenu::NewGameFromStartSet()
{
    const bool quickStart = g_Config && g_Config->quickStart && *g_Config->quickStart;
    return quickStart || (g_GameEnded && g_MenuHooks.startSetAfterEnd());
}

// Decides an entry's state from the game and from m_values. ShowPage asks it for a new label,
// RefreshEntryEnabled after a value changed, and StepValue once more before it steps.
bool CMainMenu::IsEntryEnabled(int32_t id) const
{
    switch (id) {
    case 1:
        return g_GameRunning && !g_GameEnded;
    case 2:
        return !g_GameRunning || NewGameFromStartSet();
    case 4:
        return g_GameRunning && !g_MenuHooks.saveBlocked();
    case 7:
    // The APPLY entries start disabled on a fresh page; UpdateRow enables the page's own one after
    // the first step.
    case 30:
    case 48:
    case 62:
    case 75:
    case 85:
        return false;
    default:
        break;
    }
    // The rows for gamma, contrast (17 to 24) and mask (57 to 60) are shown but cannot be changed.
    if ((id >= 17 && id <= 24) || (id >= 57 && id <= 60))
        return false;
    int value = 0;
    int role = 0;
    const TMenuValueSlot* slot = SlotOf(id, &value, &role);
    if (!slot || role == 0)
        return true;
    // With darkness at 0, its decrease entry 27 is disabled and its increase entry 28 enabled.
    return role == 1 ? m_values[value] > slot->minimum : m_values[value] < slot->maximum;
}

std::string CMainMenu::ValueText(int value) const
{
    const int32_t v = m_values[value];
    char text[32];
    switch (value) {
    case kMenuGamma:
    case kMenuContrast:
        // A stored 105 reads "1.05".
        std::snprintf(text, sizeof text, "%.2f", double(v) / 100.0);
        return text;
    case kMenuDarkness:
        return std::to_string(RenderDarknessPercent(v));
    case kMenuQuality:
        return RenderQualityText(v);
    case kMenuBuffering:
        return v ? "DOUBLE BUFFER" : "NORMAL";
    case kMenuTextureUpload:
        return v ? "SYSMEM" : "NORMAL";
    case kMenuMask:
        return v ? "ALPHABIT" : "COLORKEY";
    case kMenuZTunnel:
    case kMenuShadows:
    case kMenuFog:
    case kMenuComments:
    case kMenuVerbose:
        return v ? MenuText(kMenuTextOn, "ON") : MenuText(kMenuTextOff, "OFF");
    case kMenuDifficulty:
        // The names of the difficulties have consecutive text ids, so 0 to 2 give 685 to 687.
        return MenuText(kMenuTextDifficulty + v, "");
    default:
        std::snprintf(text, sizeof text, "%d", v);
        return text;
    }
}

// Rewrites the label that shows a value. Ids of other roles, and values whose label is not on the
// shown page, are passed over.
void CMainMenu::RefreshValue(int32_t id)
{
    int value = 0;
    int role = 0;
    if (!SlotOf(id, &value, &role) || role != 0)
        return;
    if (CBMTextLabelControl* label = FindEntryControl(id))
        label->SetText(ValueText(value).c_str());
}

CBMTextLabelControl* CMainMenu::FindEntryControl(int32_t id) const
{
    const auto found = m_entryMap.find(id);
    return found == m_entryMap.end() ? nullptr : found->second;
}

void CMainMenu::SetEntryEnabled(int32_t id, bool enabled)
{
    if (CBMTextLabelControl* label = FindEntryControl(id))
        label->SetEnabled(enabled ? 1 : 0);
}

void CMainMenu::RefreshEntryEnabled(int32_t id)
{
    SetEntryEnabled(id, IsEntryEnabled(id));
}

// Brings a row up to date after a step. Both step entries are checked again, since one step can
// reach a limit or leave it: darkness going from 0 to 1 disables 28 and enables 27.
void CMainMenu::UpdateRow(int32_t applyId, int32_t valueId, int32_t decreaseId, int32_t increaseId)
{
    SetEntryEnabled(applyId, true);
    RefreshValue(valueId);
    RefreshEntryEnabled(decreaseId);
    RefreshEntryEnabled(increaseId);
}

// The callback of the labels. It runs while the label is still handling input, so it only notes
// the id; carrying the command out here could delete that label. A second click before the next
// tick replaces the first.
void CMainMenu::SetPendingCommand(void* menu, int32_t, intptr_t id)
{
    static_cast<CMainMenu*>(menu)->m_pendingCommand = int32_t(id);
}

// The plate is only marked here and destroyed by the next Tick, so a caller running inside it may
// go on using it until then. The result is null when nothing is hosted.
CPlate* CMainMenu::CloseHostedPlate()
{
    if (m_hosted)
        m_closeHostedPlate = true;
    return m_hosted.get();
}

// Offers input to the plates over the menu and returns 1 when one was there to take it, whatever
// it did with it. The message box comes first and works in screen coordinates; the other two are
// centred, and `send` gets their left and top corner. `hostedFirst` puts the hosted plate ahead of
// the load/save plate.
template <typename Send>
int CMainMenu::Route(bool hostedFirst, Send send)
{
    if (m_messageBox)
        return send(*m_messageBox, 0, 0), 1;
    const auto sendLoadSave = [&] {
        send(*m_loadSave, (g_ScreenWidth - kLoadSavePlateWidth) / 2, (g_ScreenHeight - kLoadSavePlateHeight) / 2);
    };
    const auto sendHosted = [&] {
        send(*m_hosted, (g_ScreenWidth - m_hosted->m_width) / 2, (g_ScreenHeight - m_hosted->m_height) / 2);
    };
    if (hostedFirst && m_hosted)
        return sendHosted(), 1;
    // The load/save plate takes input only while the menu is open; the message box and the hosted
    // plate do so in either state.
    if (m_loadSave && m_active)
        return sendLoadSave(), 1;
    if (m_hosted)
        return sendHosted(), 1;
    return 0;
}

int CMainMenu::MouseDown(int button, int x, int y)
{
    // Unlike the other input, a press goes to the hosted plate before the load/save plate.
    if (Route(true, [&](CPlate& plate, int left, int top) { plate.MouseDown(button, x - left, y - top); }))
        return 1;
    return CFullScreen::MouseDown(button, x, y);
}

int CMainMenu::MouseUp(int button, int x, int y)
{
    if (Route(false, [&](CPlate& plate, int left, int top) { plate.MouseUp(button, 0, x - left, y - top); }))
        return 1;
    return CFullScreen::MouseUp(button, x, y);
}

int CMainMenu::MouseMove(int x, int y)
{
    if (Route(false, [&](CPlate& plate, int left, int top) { plate.MouseMove(x - left, y - top); }))
        return 1;
    return CFullScreen::MouseMove(x, y);
}

int CMainMenu::KeyDown(int virtualKey, int modifiers)
{
    // The options screen over the menu takes no keys, and the menu under it
    // none either.
    if (m_active && g_OptionsScreen)
        return 1;
    if (Route(false, [&](CPlate& plate, int, int) { plate.KeyDown(virtualKey, modifiers); }))
        return 1;
    // Escape closes the menu only when there is a game to return to. Without one the press is
    // swallowed, and going back a page is left to the release in KeyUp.
    if (m_active && virtualKey == kMenuEscape) {
        if (g_GameRunning)
            RequestClose();
        return 1;
    }
    // This comes after Route, so the key still reaches a plate that is open.
    if (m_active && virtualKey == kMenuBugReportKey) {
        HostBugReport();
        return 1;
    }
    return CFullScreen::KeyDown(virtualKey, modifiers);
}

int CMainMenu::Char(int character, intptr_t keyData)
{
    if (m_active && g_OptionsScreen)
        return 1;
    // The box answers Enter on its release; the character the key typed
    // would close it unanswered first.
    if (m_messageBox)
        return 1;
    if (Route(false, [&](CPlate& plate, int, int) { plate.Char(character, keyData); }))
        return 1;
    return CFullScreen::Char(character, keyData);
}

int CMainMenu::KeyUp(int virtualKey, int modifiers)
{
    if (m_active && g_OptionsScreen)
        return 1;
    if (Route(false, [&](CPlate& plate, int, int) { plate.KeyUp(virtualKey, modifiers); }))
        return 1;
    if (!m_active)
        return 0;
    // A disabled entry does not answer its hotkey; Escape then goes back
    // as CANCEL does.
    bool taken = false;
    // The callbacks of these labels only store a command, so the entry list does not change during
    // the walk. The cast holds because AddEntry places nothing but text labels.
    for (const TFullScreenEntry& entry : m_entries) {
        auto* label = static_cast<CBMTextLabelControl*>(entry.control);
        if (label->Enabled() && label->KeyBindingInput(virtualKey, modifiers) >= 0)
            taken = true;
    }
    // On the sound page with nothing changed, APPLY (75) is disabled and Escape issues CANCEL
    // (76); after a step APPLY answers it itself. A page without a CANCEL row is left as it is.
    if (!taken && virtualKey == kMenuEscape && modifiers == 0)
        for (const TMenuEntryDef* row = kMenuPages[m_page]; row->text; ++row)
            if (row->textId == kMenuTextCancel)
                m_pendingCommand = row->id;
    return 1;
}

void CMainMenu::Draw()
{
    if (!m_active)
        return;
    int depth = 0;
    if (m_background >= 0 && g_ImageManager && g_VorskedRenderer) {
        if (const TImageRecord* record = g_ImageManager->GetImage(m_background, kMenuBackgroundList))
            if (const TSprite* sprite = record->Sprite())
                g_VorskedRenderer->DrawSprite(sprite, 0, 0, depth, 0, 0, 0, 0);
        // The picture is drawn at depth 0, and the entries over it start at -1. The same running
        // depth then goes on to the plates.
        depth = -1;
    }
    DrawEntries(&depth);
    if (m_loadSave)
        m_loadSave->Draw(g_VorskedRenderer, (g_ScreenWidth - kLoadSavePlateWidth) / 2,
                         (g_ScreenHeight - kLoadSavePlateHeight) / 2, &depth);
    if (m_messageBox)
        m_messageBox->Draw(g_VorskedRenderer, 0, 0, &depth);
    if (m_hosted)
        m_hosted->Draw(g_VorskedRenderer, (g_ScreenWidth - m_hosted->m_width) / 2,
                       (g_ScreenHeight - m_hosted->m_height) / 2, &depth);
}

// Updates the plates, carries out the waiting command and ends with the base tick. In that order a
// close asked for by a plate or a command takes effect within the same tick.
void CMainMenu::Tick(int arg)
{
    if (m_justOpened) {
        if (g_BMGui)
            g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
        m_justOpened = false;
    }
    if (m_messageBox) {
        m_messageBox->Update(arg);
        // The pointer is tested again because the update may run a callback that removes the box.
        if (m_messageBox && m_messageBox->IsClosing())
            m_messageBox.reset();
    }
    if (m_loadSave) {
        m_loadSave->Update(arg);
        if (m_loadSave && m_loadSave->IsClosing())
            m_loadSave.reset();
    }
    if (m_hosted) {
        m_hosted->Update(arg);
        if (m_hosted->IsClosing() || m_closeHostedPlate)
            m_hosted.reset();
    }
    // Cleared even when no plate was open, so that an old request cannot close a plate hosted
    // later in this tick.
    m_closeHostedPlate = false;
    const int32_t command = m_pendingCommand;
    // Cleared before the command runs, so that it is carried out once.
    m_pendingCommand = 0;
    OnCommand(command);
    CFullScreen::Tick(arg);
}

// Loads the working values of one page from the renderer, configuration, sound manager or hooks.
// Opening a page calls it again, which is how CANCEL drops changes without restoring anything.
void CMainMenu::ReadValues(int page)
{
    VorskedConfiguration render{};
    const bool haveRender = VorskedCopyConfiguration(&render);
    switch (page) {
    case kMenuPageVisual:
        // Gamma and contrast are kept in hundredths, so 100 stands for 1.00 and is also the value
        // when there is nothing to read.
        m_values[kMenuGamma] = haveRender ? int32_t(std::lround(RenderGamma(render) * 100.0f)) : 100;
        m_values[kMenuContrast] = g_Config ? int32_t(std::lround(g_Config->contrast * 100.0f)) : 100;
        m_values[kMenuDarkness] = haveRender && render.setting28 ? 1 : 0;
        break;
    case kMenuPagePerformance:
        m_values[kMenuQuality] = RenderQualityIndex(haveRender ? render.step : 8);
        m_values[kMenuZTunnel] = g_Config && g_Config->zTunnel ? 1 : 0;
        m_values[kMenuShadows] = haveRender && render.setting36 ? 1 : 0;
        // The configuration stores the absence of fog while the page shows its presence, so the
        // value is turned round here and again in ApplyRender.
        m_values[kMenuFog] = g_Config && g_Config->noFog ? 0 : 1;
        m_values[kMenuFogSpeed] = g_Config ? std::clamp(g_Config->fogSpeed, 0, 4) : 0;
        break;
    case kMenuPageLowLevel:
        m_values[kMenuBuffering] = haveRender && render.setting40 ? 1 : 0;
        m_values[kMenuTextureUpload] = haveRender && render.setting44 ? 1 : 0;
        m_values[kMenuMask] = haveRender && render.pixels555 ? 1 : 0;
        break;
    case kMenuPageSound:
        if (g_SoundManager) {
            const TSoundConfig& sound = g_SoundManager->Config();
            m_values[kMenuAmbient] = VolumeOf(sound.ambienceVolume);
            m_values[kMenuNormal] = VolumeOf(sound.effectsVolume);
            m_values[kMenuMusic] = VolumeOf(sound.musicVolume);
            m_values[kMenuVoice] = VolumeOf(sound.speechVolume);
        }
        m_values[kMenuComments] = g_Config && g_Config->voiceComments ? 1 : 0;
        break;
    case kMenuPageGame:
        m_values[kMenuVerbose] = g_Config && g_Config->explain ? 1 : 0;
        // The clamp keeps the value within the range of its slot and of the three difficulty
        // texts.
        m_values[kMenuDifficulty] = std::clamp(g_MenuHooks.difficulty(), 0, 2);
        break;
    default:
        break;
    }
}

// Moves a value by one click and refreshes its row. False, with nothing changed, for an id that is
// no step entry or whose entry is disabled.
bool CMainMenu::StepValue(int32_t id)
{
    int value = 0;
    int role = 0;
    const TMenuValueSlot* slot = SlotOf(id, &value, &role);
    if (!slot || role == 0 || !IsEntryEnabled(id))
        return false;
    int32_t& v = m_values[value];
    switch (slot->step) {
    case kStepHundredths:
        if (role == 1 && v > slot->minimum)
            v -= 5;
        else if (role == 2 && v < slot->maximum)
            v += 5;
        break;
    case kStepVolume:
        // Volumes snap to the ends: 8 goes down to 0 and 95 up to 100, while 57 goes to 47 or 67.
        v = role == 1 ? (v < 11 ? 0 : v - 10) : (v > 90 ? 100 : v + 10);
        break;
    case kStepOne:
        v = std::clamp(v + (role == 1 ? -1 : 1), slot->minimum, slot->maximum);
        break;
    }
    UpdateRow(slot->applyId, slot->valueId, slot->decreaseId, slot->increaseId);
    return true;
}

// Tries the page's values on the renderer. On success it returns to the video page and writes the
// configuration; on refusal it puts everything back and stays on the page. Without a configuration
// on either side it does nothing.
void CMainMenu::ApplyRender(int page)
{
    VorskedConfiguration old{};
    if (!g_Config || !VorskedCopyConfiguration(&old))
        return;
    // Starting from a full copy keeps the fields that this page does not edit.
    VorskedConfiguration next = old;
    // The keys as they were, for a configuration the library refuses.
    const float contrast = g_Config->contrast;
    const int32_t zTunnel = g_Config->zTunnel;
    const int32_t noFog = g_Config->noFog;
    const int32_t fogSpeed = g_Config->fogSpeed;
    const int32_t rgb565 = g_Config->rgb565;
    // MarkKey is called before the outcome is known, so the set of marked keys has to be restored
    // along with the values.
    const std::set<int32_t> marked = g_Config->keysSeen;
    switch (page) {
    case kMenuPageVisual:
        // The field is an integer that carries the bits of a float: 105 is stored as the bit
        // pattern of 1.05, not as the number 1.
        next.setting24 = std::bit_cast<int32_t>(float(m_values[kMenuGamma]) / 100.0f);
        next.setting28 = m_values[kMenuDarkness];
        g_Config->contrast = float(m_values[kMenuContrast]) / 100.0f;
        g_Config->MarkKey(kKeyContrast);
        break;
    case kMenuPagePerformance:
        // The quality is an index from 0 to 4 into the table of steps, as its slot bounds it.
        next.step = kRenderQualitySteps[m_values[kMenuQuality]];
        next.setting36 = m_values[kMenuShadows];
        g_Config->zTunnel = m_values[kMenuZTunnel];
        g_Config->MarkKey(kKeyZTunnel);
        g_Config->noFog = m_values[kMenuFog] ? 0 : 1;
        g_Config->MarkKey(kKeyNoFog);
        g_Config->fogSpeed = m_values[kMenuFogSpeed];
        break;
    case kMenuPageLowLevel:
        next.setting40 = m_values[kMenuBuffering];
        next.setting44 = m_values[kMenuTextureUpload];
        next.pixels555 = m_values[kMenuMask];
        // The configuration key is the opposite of the renderer's field, so both must be set
        // together.
        g_Config->rgb565 = m_values[kMenuMask] ? 0 : 1;
        g_Config->MarkKey(kKeyRgb565);
        break;
    default:
        return;
    }
    // The hook reads the new configuration keys, if at all, only after they have been set above.
    if (g_MenuHooks.applyRender(&next)) {
        if (page == kMenuPagePerformance && g_VorskedRenderer)
            g_VorskedRenderer->SetFogSpeed(g_Config->fogSpeed);
        ShowPage(kMenuPageVideo);
        g_Config->Write();
        return;
    }
    DebugPrint("New Configuration fails, restoring");
    // The renderer gets its former configuration back first, then the keys follow; nothing is
    // written to the file.
    g_MenuHooks.applyRender(&old);
    g_Config->contrast = contrast;
    g_Config->zTunnel = zTunnel;
    g_Config->noFog = noFog;
    g_Config->fogSpeed = fogSpeed;
    g_Config->rgb565 = rgb565;
    g_Config->keysSeen = marked;
}

// Hands the volumes to the sound manager as fractions, 57 becoming 0.57, and saves both the sound
// settings and the configuration. Either part is skipped when its object does not exist.
void CMainMenu::ApplySound()
{
    if (g_SoundManager) {
        g_SoundManager->SetVolumeA(float(m_values[kMenuNormal]) * 0.01f);
        g_SoundManager->SetVolumeD(float(m_values[kMenuAmbient]) * 0.01f);
        g_SoundManager->SetVolumeC(float(m_values[kMenuMusic]) * 0.01f);
        g_SoundManager->SetVolumeB(float(m_values[kMenuVoice]) * 0.01f);
    }
    const bool comments = m_values[kMenuComments] != 0;
    // The key is marked only when the setting really changed.
    if (g_Config && g_Config->voiceComments != comments) {
        g_Config->voiceComments = comments;
        g_Config->MarkKey(kKeyVoiceComments);
    }
    ShowPage(kMenuPageOptions);
    if (g_SoundManager)
        g_SoundManager->SaveConfig();
    if (g_Config)
        g_Config->Write();
}

void CMainMenu::ApplyGame()
{
    if (g_Config) {
        g_Config->explain = m_values[kMenuVerbose];
        g_Config->MarkKey(kKeyExplain);
    }
    g_MenuHooks.setDifficulty(m_values[kMenuDifficulty]);
    ShowPage(kMenuPageOptions);
    if (g_Config)
        g_Config->Write();
}

// Opens a question in the message box, replacing one that is already there. `ok` runs with the
// menu as its first argument; the menu owns the box and so outlives it.
void CMainMenu::AskConfirmation(int32_t text, const char* fallback, void (*ok)(void*, int32_t, intptr_t))
{
    // The font is asked for only when the GUI has at least 22 font records, since 21 is an index;
    // otherwise the box gets null.
    CFont* font = g_BMGui && g_BMGui->FontRecordCount() >= kMenuBoxFont + 1 ? MenuFont(kMenuBoxFont) : nullptr;
    m_messageBox = std::make_unique<CMessagePlate>(kMenuBoxWidth, MenuText(text, fallback), font);
    m_messageBox->SetButton(2, ok, this);
    // The other answer has no callback, so declining does nothing to the menu.
    m_messageBox->SetButton(3, nullptr, nullptr);
    m_messageBox->Layout();
}

void CMainMenu::HostLoadSave()
{
    // A plate that is already open is kept together with its state.
    if (!m_loadSave)
        m_loadSave = std::make_unique<CLoadSavePlate>(kLoadSaveLoad);
}

// Only one plate can be hosted: this one replaces whatever stood in m_hosted, as HostBugReport
// does too.
void CMainMenu::HostKeyBindings()
{
    auto plate = std::make_unique<CControlPlate>(new CKeyBindingPlate, kMenuKeysWidth, kMenuKeysHeight);
    plate->SetName("Key bindings");
    m_hosted = std::move(plate);
}

void CMainMenu::HostBugReport()
{
    m_hosted = std::make_unique<CBugReportWindow>(-1);
}

// Carries out a command by entry id, once a tick. The numbers are the ids of the page tables, so a
// changed id must be changed here and in IsEntryEnabled as well.
void CMainMenu::OnCommand(int32_t id)
{
    switch (id) {
    case 1:
        RequestClose();
        return;
    case 2:
        if (!g_CharacterSelection)
            return;
        // Only a game in progress is worth a question. Otherwise the character selection opens at
        // once, unless it is open already.
        if (g_GameRunning && NewGameFromStartSet()) {
            AskConfirmation(kMenuAskNewGame, "Start a new game?", OnConfirmNewGame);
        } else if (!g_CharacterSelection->IsActive()) {
            // This only requests the close, so the selection is built while the menu still stands;
            // the base tick tears the menu down right after.
            RequestClose();
            g_CharacterSelection->Build();
        }
        return;
    case 3:
        HostLoadSave();
        return;
    case 4:
        // Asked again because the entry's enabled state dates from when the page was shown.
        if (!g_MenuHooks.saveBlocked()) {
            g_MenuHooks.requestSave();
            RequestClose();
        }
        return;
    case 5:
    case 16:
    case 76:
    case 86:
        ShowPage(kMenuPageOptions);
        return;
    case 6:
        g_PendingCutScene = 0;
        return;
    case 8:
        AskConfirmation(kMenuAskQuit, "Quit the game?", OnConfirmQuit);
        return;
    case 9:
    case 29:
    case 47:
    case 61:
        ShowPage(kMenuPageVideo);
        return;
    case 10:
        // The values must be read before the page is shown, or its labels would show the old ones.
        ReadValues(kMenuPageSound);
        ShowPage(kMenuPageSound);
        return;
    case 11:
        ReadValues(kMenuPageGame);
        ShowPage(kMenuPageGame);
        return;
    case 12:
        ShowPage(kMenuPageMain);
        return;
    case 13:
    case 14:
    case 15:
        // Id 14 gives the visual page's number plus 1, the performance page.
        ReadValues(kMenuPageVisual + (id - 13));
        ShowPage(kMenuPageVisual + (id - 13));
        return;
    case 30:
        ApplyRender(kMenuPageVisual);
        return;
    case 48:
        ApplyRender(kMenuPagePerformance);
        return;
    case 62:
        ApplyRender(kMenuPageLowLevel);
        return;
    case 75:
        ApplySound();
        return;
    case 85:
        ApplyGame();
        return;
    case 91:
        HostKeyBindings();
        return;
    case kMenuDisplayId:
        // The screen runs its own frame over the menu until it closes.
        if (!g_OptionsScreen)
            g_OptionsScreen = new COptionsScreen;
        return;
    default:
        // Command 0, which means that nothing was clicked, ends here too; no slot has that id, so
        // nothing happens.
        StepValue(id);
        return;
    }
}

// Runs from the message box. The close is only requested, so the box is not destroyed while its
// callback is still running.
void OnConfirmNewGame(void* menu, int32_t, intptr_t)
{
    static_cast<CMainMenu*>(menu)->RequestClose();
    g_MenuHooks.newGameFromStart();
}

void OnConfirmQuit(void*, int32_t, intptr_t)
{
    g_MenuHooks.quit();
}
