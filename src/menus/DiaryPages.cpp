/*
 * Builds the quest log and the journal as diary pages: the base class makes the title, the list
 * and the form, and the derived class fills the list from its log. A click comes back as the value
 * given to the item, is decoded to an entry or a conversation, changes its expanded or state field
 * and calls Rebuild, which writes the list anew. What is unfolded is thus kept in the logs, not in
 * the page, and outlives it.
 */
#include "menus/DiaryPages.h"

#include "core/Translator.h"
#include "graphics/PreparedString.h"
#include "graphics/VorskedBinding.h"
#include "gui/AgentIconTable.h"
#include "gui/BMGui.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BmgLayout.h"
#include "menus/DiaryList.h"
#include "menus/DialogLogMan.h"
#include "menus/QuestLogMan.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDiaryTextGroup = 10000;
constexpr const char* kPageLayout = "diary.bmg";
constexpr int kListObject = 0;
constexpr int kActiveFont = 41;
constexpr int kState2Font = 59;
constexpr int kState3Font = 57;
constexpr int kDescriptionFont = 40;
constexpr int kHoverTitleFont = 53;
constexpr int kMarkerList = 8;
constexpr int kMarkerPicture = 634;
constexpr int kPortraitList = 3;

// The speaker's portrait of image list 3; -1 for none.
int32_t JournalPortrait(int32_t speaker)
{
    if (speaker < 0)
        return -1;
    TAgentIcon own;
    const TAgentIcon* icon = FindAgentIcon(speaker, own);
    return icon ? icon->image : -1;
}

const char* DiaryText(int id)
{
    return g_Translator.GetText(kDiaryTextGroup, id);
}

// 640, 800 or 1024: the form and sizes of the screen width.
int DiaryWidthClass()
{
    if (g_ScreenWidth >= 1024)
        return 1024;
    return g_ScreenWidth >= 800 ? 800 : 640;
}

int TitleFont()
{
    switch (DiaryWidthClass()) {
    case 640:
        return 56;
    case 800:
        return 55;
    default:
        return 54;
    }
}

int PlateHeight()
{
    switch (DiaryWidthClass()) {
    case 640:
        return 350;
    case 800:
        return 432;
    default:
        return 600;
    }
}

} // namespace

int DiaryPlateHeight()
{
    return PlateHeight();
}

CFont* DiaryFont(int n)
{
    return g_BMGui ? g_BMGui->GetFont(n) : nullptr;
}

// The caller owns the result; here it passes to the list or to the title's smart pointer.
CPreparedString* PrepareDiaryText(const char* text, int font, int width)
{
    auto* prepared = new CPreparedString;
    prepared->PrepareBitmapText(text, width, DiaryFont(font));
    return prepared;
}

// ---- CDiaryPage

CDiaryPage::CDiaryPage(int titleText, void (*callback)(void*, int32_t, int32_t), const char* formBase)
{
    m_title.reset(PrepareDiaryText(DiaryText(titleText), TitleFont(), g_ScreenWidth));
    // m_ownList holds the list until the form proves to have taken it. Ownership is then released,
    // or the list would be deleted twice; otherwise m_ownList still frees it. m_list serves for
    // access in both cases.
    m_ownList = std::make_unique<CDiaryList>(callback, this);
    m_list = m_ownList.get();
    m_list->SetName("diary_list");
    // The list is registered just while the form loads, so that the form's custom control can pick
    // it up. Clearing the slot afterwards keeps a later form from finding this list.
    if (g_BMGui)
        g_BMGui->RegisterObject(kListObject, m_list);
    const std::string name = std::string(formBase) + std::to_string(DiaryWidthClass());
    CBMControl* form = LoadBmgObject(kPageLayout, name.c_str(), 0);
    if (g_BMGui)
        g_BMGui->RegisterObject(kListObject, nullptr);
    // The form's custom control took the list when it shows it.
    if (form && form->MatchName("diary_list") == m_list)
        m_ownList.release();
    // Fallback widths, for a form without a scroll bar or one that reports no view width.
    m_listWidth = DiaryWidthClass() == 1024 ? 520 : 470;
    if (form)
        if (auto* scroll = dynamic_cast<CBMScrollBarControl*>(form->MatchName("scroll_widget")))
            m_listWidth = scroll->ViewWidth() > 0 ? scroll->ViewWidth() : m_listWidth;
    m_form = form;
    m_closeOnUnhandledRightClick = 0;
}

CDiaryPage::~CDiaryPage() = default;

void CDiaryPage::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    CControlPlate::Draw(renderer, x, y, depth);
    if (m_title)
        m_title->Draw(g_ScreenWidth / 2, DiaryWidthClass() == 640 ? 30 : 65, (*depth)--, 0, kAlignCentre);
}

// ---- CQuestLogPage

CQuestLogPage::CQuestLogPage() : CDiaryPage(344, OnQuestClick, "QuestLogPlate")
{
    // The base constructor leaves the form in m_form; the list is filled first, then the form is
    // taken out and handed to Init.
    Rebuild();
    CBMControl* form = m_form;
    m_form = nullptr;
    Init(form, m_listWidth, PlateHeight());
}

void CQuestLogPage::AddEntry(const TQuestEntry& entry, int x, int width, int32_t value, int& y)
{
    std::string line = entry.started.Format();
    if (entry.state == 2)
        line += DiaryText(358);
    else if (entry.state == 3)
        line += DiaryText(359);
    line += '\n';
    line += entry.title;
    const int font = entry.state == 2 ? kState2Font : entry.state == 3 ? kState3Font : kActiveFont;
    CPreparedString* text = PrepareDiaryText(line.c_str(), font, width);
    // y follows the list's own cursor, so it must add the same 10 that AddText gets as yStep. From
    // 0, a text 32 high gives 42, where the list ends that text too. If the two drifted apart,
    // JumpToMarker would scroll to the wrong place.
    y += text->Height() + 10;
    m_list->AddText(text, x, 10, value);
    if (entry.id == g_QuestLogMan.GetMarkedQuest()) {
        // The step of -20 starts the marker 20 above the end of the title text; being a picture,
        // it does not shift the description below.
        m_list->AddPicture(kMarkerList, kMarkerPicture, x - 40, -20, value);
        m_markerY = y;
    }
    if (!entry.description.empty()) {
        CPreparedString* description = PrepareDiaryText(entry.description.c_str(), kDescriptionFont, width);
        y += description->Height();
        m_list->AddText(description, x, 0, value);
    }
}

void CQuestLogPage::Rebuild()
{
    m_list->Clear();
    const bool filter = g_QuestLogMan.GetFilter() != 0;
    std::vector<TQuestEntry*> quests;
    for (int n = 0; n < g_QuestLogMan.CountQuests(); ++n) {
        TQuestEntry* quest = g_QuestLogMan.GetQuest(n);
        if (quest->state != 0 && (!filter || quest->state == 1))
            quests.push_back(quest);
    }
    // Latest change first; quests changed at the same minute by id.
    std::stable_sort(quests.begin(), quests.end(), [](const TQuestEntry* a, const TQuestEntry* b) {
        if (a->changed.IsLaterThan(b->changed) || b->changed.IsLaterThan(a->changed))
            return a->changed.IsLaterThan(b->changed);
        return a->id < b->id;
    });
    int y = 0;
    for (const TQuestEntry* quest : quests) {
        AddEntry(*quest, 30, m_listWidth - 70, quest->id, y);
        if (!quest->expanded)
            continue;
        for (int n = 0; n < g_QuestLogMan.CountSubEntries(quest->id); ++n) {
            const TQuestEntry* sub = g_QuestLogMan.GetSubEntry(quest->id, n);
            // The value carries both ids: sub-entry 3 of quest 7 gives 3 * 65536 + 7 = 196615.
            // Quest ids therefore have to stay below 65536.
            if (sub->state != 0)
                AddEntry(*sub, 60, m_listWidth - 100, sub->id * 65536 + quest->id, y);
        }
    }
    if (m_list->GetCount() == 0)
        m_list->AddText(PrepareDiaryText(DiaryText(355), kActiveFont, m_listWidth - 40), 0, 0, 0);
}

void CQuestLogPage::ToggleFilter()
{
    g_QuestLogMan.ToggleFilter();
    Rebuild();
}

void CQuestLogPage::JumpToMarker()
{
    if (!m_form)
        return;
    if (auto* scroll = dynamic_cast<CBMScrollBarControl*>(m_form->MatchName("scroll_widget")))
        scroll->ContentMoved(m_markerY, 128);
}

void OnQuestClick(void* owner, int32_t value, int32_t)
{
    auto* page = static_cast<CQuestLogPage*>(owner);
    // A value below 65536 is a quest id. Otherwise the division leaves the sub-entry's id, 196615
    // / 65536 = 3, and drops the quest's.
    const int32_t id = value < 65536 ? value : value / 65536;
    if (TQuestEntry* entry = g_QuestLogMan.FindEntry(id))
        entry->expanded = entry->expanded ? 0 : 1;
    page->Rebuild();
}

// ---- CJournalPage

CJournalPage::CJournalPage() : CDiaryPage(345, OnJournalClick, "JournalPlate")
{
    Rebuild();
    CBMControl* form = m_form;
    m_form = nullptr;
    Init(form, m_listWidth, PlateHeight());
}

void CJournalPage::Rebuild()
{
    m_list->Clear();
    int gap = 0;
    const int count = g_DialogLogMan.GetCount();
    for (int i = 0; i < count; ++i) {
        const TConversation* conversation = g_DialogLogMan.GetConversation(i);
        if (conversation->GetLineCount() == 0)
            continue;
        const std::string title = conversation->TitleText();
        // The value is the index plus one, so that the 0 on portraits, lines and the empty log's
        // notice means no conversation.
        m_list->AddTextPair(PrepareDiaryText(title.c_str(), kActiveFont, m_listWidth - 40),
                            PrepareDiaryText(title.c_str(), kHoverTitleFont, m_listWidth - 40), 0,
                            gap > 0 ? gap : 0, i + 1);
        gap = 15;
        // A conversation still at state 0 is open while it is the last in the log and folds up
        // once another follows.
        const bool open = conversation->state == 1 || (conversation->state == 0 && i == count - 1);
        if (!open)
            continue;
        const int32_t speaker = conversation->GetFirstSpeaker();
        const int32_t portrait = JournalPortrait(speaker);
        if (portrait >= 0) {
            m_list->AddPicture(kPortraitList, portrait, 0, 10, 0);
            gap = 80;
        } else {
            gap = 15;
        }
        for (int n = 0; n < conversation->GetLineCount(); ++n) {
            CPreparedString* line = conversation->GetLine(n)->MakeText(DiaryFont(kDescriptionFont), m_listWidth - 100);
            gap -= line->Height() + 10;
            m_list->AddText(line, 70, 10, 0);
        }
    }
    if (m_list->GetCount() == 0)
        m_list->AddText(PrepareDiaryText(DiaryText(360), kActiveFont, m_listWidth - 40), 0, 0, 0);
}

void OnJournalClick(void* owner, int32_t value, int32_t)
{
    auto* page = static_cast<CJournalPage*>(owner);
    const int index = value - 1;
    // A value of 0 gives index -1, for which GetConversation returns null, so a click on a line or
    // a portrait changes nothing.
    TConversation* conversation = g_DialogLogMan.GetConversation(index);
    if (!conversation)
        return;
    switch (conversation->state) {
    case 0:
        // Must match the rule in Rebuild: at state 0 the last conversation is shown open, so the
        // click closes it with 2; an earlier one is shown closed and opens with 1.
        conversation->state = index == g_DialogLogMan.GetCount() - 1 ? 2 : 1;
        break;
    case 1:
        conversation->state = 2;
        break;
    default:
        conversation->state = 1;
        break;
    }
    page->Rebuild();
}
