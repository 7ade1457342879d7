/*
 * Runs the diary screen as two plates, the frame with the buttons and the page shown, over a
 * background picture. A button press reaches OnDiaryButton, which calls SetAction; page changes
 * and closing wait there for the next Update, so plates are not destroyed while handling their own
 * input. Input goes to a hosted window when there is one, otherwise to the main plate and then the
 * page. The automap has a page number but opens its own view and leaves the diary closed.
 */
#include "menus/Diary.h"

#include "graphics/Sprite.h"
#include "graphics/VorskedBinding.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BmgLayout.h"
#include "menus/AutomapView.h"
#include "menus/DiaryPages.h"
#include "menus/MonsterLog.h"
#include "menus/QuestLogMan.h"
#include "menus/StatisticsPage.h"
#include "plates/BugReportWindow.h"
#include "plates/FormPlate.h"

#include <string>

CDiary* g_Diary = nullptr;

namespace {

constexpr const char* kDiaryLayout = "diary.bmg";
constexpr int kBackgroundList = 12;
constexpr int kLooksList = 8;
constexpr int kButtonIds[] = {1, 2, 3, 4, 5, 6, 8, 9};
constexpr int kAutomapPage = 5;
constexpr int kDiaryBugReportKey = 0x42;

// Action numbers differ from page numbers: the journal is action 4 but page 2, the statistics are
// action 5 but page 4. Update translates them.
enum : int {
    kActionQuestLog = 1,
    kActionAutomap = 2,
    kActionMonsterLog = 3,
    kActionJournal = 4,
    kActionStatistics = 5,
    kActionClose = 6,
    kActionFilter = 7,
    kActionJump = 8,
};

// Picks the size used in the form's name: a width of 1280 gives 1024, 900 gives 800, and anything
// below 800 gives 640.
int WidthClass()
{
    if (g_ScreenWidth >= 1024)
        return 1024;
    return g_ScreenWidth >= 800 ? 800 : 640;
}

// Null when the plate or form is missing or the named control is of another type, so callers test
// the result.
CBMAnimationControl* FindButton(CFormPlate* plate, const char* name)
{
    CBMControl* form = plate ? plate->GetForm() : nullptr;
    return form ? dynamic_cast<CBMAnimationControl*>(form->MatchName(name)) : nullptr;
}

void OpenAutomap()
{
    if (g_AutomapView && !g_AutomapView->IsOpen())
        g_AutomapView->Open();
}

} // namespace

bool DiaryOpen()
{
    return g_Diary && g_Diary->IsOpen();
}

void OpenDiary()
{
    if (g_Diary && !g_Diary->IsOpen())
        g_Diary->Open(0);
}

// ---- CDiaryMainPlate

CDiaryMainPlate::CDiaryMainPlate(CDiary* diary, int page) : m_diary(diary)
{
    if (g_BMGui)
        for (int id : kButtonIds)
            g_BMGui->RegisterCallback(id, OnDiaryButton, this, id);
    const std::string name = "DiaryMainPlate" + std::to_string(WidthClass());
    m_plate = std::make_unique<CFormPlate>();
    m_plate->SetForm(LoadBmgObject(kDiaryLayout, name.c_str(), 0));
    m_plate->m_closeOnUnhandledRightClick = 0;
    CBMAnimationControl* filter = FindButton(m_plate.get(), "filter_quests");
    CBMAnimationControl* jump = FindButton(m_plate.get(), "jump_to_marker");
    for (CBMAnimationControl* control : {filter, jump})
        if (control)
            control->SetVisible(page == 1);
    // Indexed by page number. The tab of the page shown is disabled; page 2, the journal, belongs
    // to button_4.
    static const char* const kTabs[] = {nullptr, "button_1", "button_4", "button_3", "button_5"};
    if (page >= 1 && page <= 4)
        if (CBMAnimationControl* tab = FindButton(m_plate.get(), kTabs[page]))
            tab->SetEnabled(0);
    if (page == 1) {
        if (jump)
            jump->SetEnabled(g_QuestLogMan.GetMarkedQuest() != -1 ? 1 : 0);
        ShowFilter();
    }
}

CDiaryMainPlate::~CDiaryMainPlate() = default;

void CDiaryMainPlate::ShowFilter()
{
    CBMAnimationControl* filter = FindButton(m_plate.get(), "filter_quests");
    if (!filter)
        return;
    // Four consecutive pictures make up the looks: 618 to 621 with the filter on, 622 to 625 with
    // it off. A width of 640 adds 17, giving 635 to 638 or 639 to 642.
    const int first = (g_QuestLogMan.GetFilter() ? 618 : 622) + (g_ScreenWidth == 640 ? 17 : 0);
    filter->SetImageLooks(kLooksList, first, first + 1, first + 2, first + 3);
}

void OnDiaryButton(void* data, int32_t, intptr_t id)
{
    auto* plate = static_cast<CDiaryMainPlate*>(data);
    CDiary* diary = plate->Diary();
    if (id >= 1 && id <= 6) {
        diary->SetAction(int(id));
    } else if (id == 8) {
        // On the quest page SetAction has toggled the filter by the time it returns, so ShowFilter
        // reads the new setting.
        diary->SetAction(kActionFilter);
        // The action may have replaced nothing: the plate still stands.
        if (diary->MainPlate())
            diary->MainPlate()->ShowFilter();
    } else if (id == 9) {
        diary->SetAction(kActionJump);
    }
}

// ---- CDiary

CDiary::CDiary()
{
    g_QuestLogMan.LoadTexts();
    g_MonsterLogMan.LoadTexts();
}

CDiary::~CDiary()
{
    Close();
}

void CDiary::Open(int page)
{
    if (m_open)
        return;
    m_justOpened = true;
    if (page != 0)
        m_page = page;
    else if (m_page == 0)
        m_page = kAutomapPage;
    if (m_page == kAutomapPage) {
        // The diary itself stays closed here: m_open is not set, and no plate or background is
        // made.
        OpenAutomap();
        return;
    }
    ShowPage(m_page);
    int32_t width = 0;
    int32_t height = 0;
    const int picture = WidthClass() == 1024 ? 0 : WidthClass() == 800 ? 1 : 2;
    m_background = RequestLookPicture(kLookImage, picture, kBackgroundList, &width, &height);
    m_open = true;
}

void CDiary::ShowPage(int page)
{
    // The old plates go before the new ones are made. A page number outside 1 to 4 leaves the
    // frame without a page plate.
    m_pagePlate.reset();
    m_mainPlate.reset();
    m_mainPlate = std::make_unique<CDiaryMainPlate>(this, page);
    switch (page) {
    case 1:
        m_pagePlate = std::make_unique<CQuestLogPage>();
        break;
    case 2:
        m_pagePlate = std::make_unique<CJournalPage>();
        break;
    case 3:
        m_pagePlate = std::make_unique<CMonsterLogPage>();
        break;
    case 4:
        m_pagePlate = std::make_unique<CStatisticsPage>();
        break;
    default:
        break;
    }
    m_page = page;
}

void CDiary::SetAction(int action)
{
    // The filter and the jump act at once and need the quest page. Their numbers are still stored,
    // but Update has no case for them and drops them. There is one slot, so a later press before
    // the next Update replaces an earlier one.
    if (m_page == 1) {
        auto* questLog = dynamic_cast<CQuestLogPage*>(m_pagePlate.get());
        if (action == kActionFilter) {
            if (questLog)
                questLog->ToggleFilter();
            else
                g_QuestLogMan.ToggleFilter();
        } else if (action == kActionJump && questLog) {
            questLog->JumpToMarker();
        }
    }
    m_pendingAction = action;
}

void CDiary::ClosePlates()
{
    m_pagePlate.reset();
    m_mainPlate.reset();
}

void CDiary::Close()
{
    ClosePlates();
    m_hosted.reset();
    // The -1 keeps a second Close, such as the destructor's, from releasing the picture again.
    // m_page is left alone for the next Open(0).
    if (m_background != -1) {
        ReleaseLookPicture(kLookImage, m_background, kBackgroundList);
        m_background = -1;
    }
    m_open = false;
}

template <class Each>
bool CDiary::Offer(Each&& each)
{
    if (m_mainPlate && m_mainPlate->Plate() && each(m_mainPlate->Plate()))
        return true;
    return m_pagePlate && each(m_pagePlate.get());
}

int CDiary::HostedX() const
{
    // A window 400 wide on a 1024 screen starts at 312. The mouse handlers subtract this corner,
    // so x 500 reaches the window as 188.
    return m_hosted ? (g_ScreenWidth - m_hosted->m_width) / 2 : 0;
}

int CDiary::HostedY() const
{
    return m_hosted ? (g_ScreenHeight - m_hosted->m_height) / 2 : 0;
}

int CDiary::MouseDown(int button, int x, int y)
{
    if (!m_open)
        return 0;
    // The comma operator drops the window's own result: while a window is hosted, the event counts
    // as taken and the plates do not see it.
    if (m_hosted)
        return m_hosted->MouseDown(button, x - HostedX(), y - HostedY()), 1;
    Offer([&](CPlate* plate) { return plate->MouseDown(button, x, y) != 0; });
    return 1;
}

int CDiary::MouseUp(int button, int x, int y)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->MouseUp(button, 0, x - HostedX(), y - HostedY()), 1;
    Offer([&](CPlate* plate) { return plate->MouseUp(button, 0, x, y) != 0; });
    return 1;
}

int CDiary::MouseMove(int x, int y)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->MouseMove(x - HostedX(), y - HostedY()), 1;
    Offer([&](CPlate* plate) { return plate->MouseMove(x, y) != 0; });
    return 1;
}

int CDiary::MouseWheel(int direction)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->MouseWheel(direction), 1;
    // Unlike the other events, the wheel goes to both plates, whether or not the first one used
    // it.
    if (m_mainPlate && m_mainPlate->Plate())
        m_mainPlate->Plate()->MouseWheel(direction);
    if (m_pagePlate)
        m_pagePlate->MouseWheel(direction);
    return 1;
}

int CDiary::KeyDown(int virtualKey, int modifiers)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->KeyDown(virtualKey, modifiers), 1;
    const bool taken = Offer([&](CPlate* plate) { return plate->KeyDown(virtualKey, modifiers) != 0; });
    // A plate that takes the key keeps the window from opening. Once open, the window gets the
    // input until Update finds it closing.
    if (!taken && virtualKey == kDiaryBugReportKey)
        m_hosted = std::make_unique<CBugReportWindow>(-1);
    return 1;
}

int CDiary::Char(int character, intptr_t keyData)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->Char(character, keyData), 1;
    const bool taken = Offer([&](CPlate* plate) { return plate->Char(character, keyData) != 0; });
    // Escape can close at once because Offer has returned and no plate is still handling the key.
    // The pending action is cleared too, or the next Update could build a page in the closed
    // diary.
    if (!taken && character == 27) {
        Close();
        m_pendingAction = 0;
    }
    return 1;
}

int CDiary::KeyUp(int virtualKey, int modifiers)
{
    if (!m_open)
        return 0;
    if (m_hosted)
        return m_hosted->KeyUp(virtualKey, modifiers), 1;
    Offer([&](CPlate* plate) { return plate->KeyUp(virtualKey, modifiers) != 0; });
    return 1;
}

void CDiary::Draw(VorskedSurface*)
{
    if (!m_open || !g_VorskedRenderer)
        return;
    // The depth falls as things are drawn: the background sprite takes -1 and the plates go on
    // from -2. Without a background they start at 0.
    int depth = 0;
    if (m_background != -1) {
        depth = -1;
        int32_t dx = 0, dy = 0;
        if (const TSprite* sprite = LookPictureSprite(kLookImage, m_background, 0, kBackgroundList, &dx, &dy))
            g_VorskedRenderer->DrawSprite(sprite, 0, 0, depth--, 0, 0, 0, 0);
    }
    if (m_mainPlate && m_mainPlate->Plate())
        m_mainPlate->Plate()->Draw(g_VorskedRenderer, 0, 0, &depth);
    if (m_pagePlate)
        m_pagePlate->Draw(g_VorskedRenderer, 0, 0, &depth);
    if (m_hosted)
        m_hosted->Draw(g_VorskedRenderer, HostedX(), HostedY(), &depth);
}

void CDiary::Update(int arg)
{
    if (m_justOpened) {
        if (g_BMGui)
            g_BMGui->Tooltip().ClearIfCurrent(nullptr, 1);
        m_justOpened = false;
    }
    if (m_mainPlate && m_mainPlate->Plate())
        m_mainPlate->Plate()->Update(arg);
    if (m_pagePlate)
        m_pagePlate->Update(arg);
    if (m_hosted) {
        m_hosted->Update(arg);
        // The window is destroyed here, after its Update has returned, and not inside one of its
        // own handlers.
        if (m_hosted->IsClosing())
            m_hosted.reset();
    }
    // The slot is emptied before the action runs, so it runs once. Both plates have finished their
    // Update by now and may be replaced.
    const int action = m_pendingAction;
    m_pendingAction = 0;
    switch (action) {
    case kActionQuestLog:
        ShowPage(1);
        break;
    case kActionAutomap:
        OpenAutomap();
        m_page = kAutomapPage;
        Close();
        break;
    case kActionMonsterLog:
        ShowPage(3);
        break;
    case kActionJournal:
        ShowPage(2);
        break;
    case kActionStatistics:
        ShowPage(4);
        break;
    case kActionClose:
        Close();
        break;
    default:
        break;
    }
}
