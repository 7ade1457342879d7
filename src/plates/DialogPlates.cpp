/*
 * Runs the dialogue windows: the conversation with its questions, the log of spoken lines, and the
 * monologue. Conversation and log are one class, split by its mode. The conversation reads its
 * texts live from g_DialogWrapper and appends what is said to g_ConversationLines, which the log
 * then lists. Each plate registers its callbacks and controls with the GUI, loads its form from
 * the layout, and locks the story input until its destructor puts the earlier lock back. The
 * conversation and log plates work out their own place on the screen, while the monologue is
 * placed by the plate manager.
 */
#include "plates/DialogPlates.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentPlateSeams.h"
#include "agents/AgentRecord.h"
#include "core/ShellState.h"
#include "core/StoryEvents.h"
#include "core/Translator.h"
#include "graphics/TextString.h"
#include "gui/AgentIconTable.h"
#include "gui/BMAnimationControl.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMScrollBarControl.h"
#include "gui/BmgLayout.h"
#include "plates/ControlPlate.h"
#include "plates/PlateManager.h"
#include "platform/win32/WinUser.h"
#include "rules/PartyManager.h"
#include "story/ConversationHooks.h"
#include "story/DialogWrapper.h"
#include "story/Monologues.h"

// Outlives the plates: AppendLine adds to it, the log plate reads it by index, and it empties only
// through ClearConversationLines.
std::vector<TConversationLine> g_ConversationLines;

namespace {

constexpr int32_t kAnswerFontOn = 51;
constexpr int32_t kAnswerFontOff = 50;
constexpr int32_t kQuestionFont = 49;
constexpr int32_t kDialogTextGroup = 10000;
constexpr int32_t kDialogHeaderText = 655;
constexpr int32_t kMonologueNextCaption = 249;
constexpr int32_t kMonologueNextList = 8;
constexpr int32_t kMonologueNextLooks[4] = {241, 243, 242, 244};
constexpr int32_t kDialogPortraitList = 3;
constexpr char kDialogTradeButtonName[] = "trade_button";
constexpr char kDialogCloseButtonName[] = "close_button";
constexpr char kDialogScrollWidget[] = "scroll_widget";
constexpr char kMonologueNextButton[] = "NextLine";
constexpr char kDialogSpeakerName[] = "dialog_speaker";
constexpr int kDialogRightButton = 1;
// The name stands this far below the portrait.
constexpr int kDialogSpeakerGap = 4;

CFont* DialogGuiFont(int32_t value)
{
    return g_BMGui ? g_BMGui->GetFont(value) : nullptr;
}

int32_t DialogFontIfBuilt(int32_t value)
{
    // A font value is usable only when the GUI has more records than that value, so font 49 needs
    // at least 50 of them. Otherwise font 0 is used.
    return g_BMGui && g_BMGui->FontRecordCount() > value ? value : 0;
}

std::u16string DialogWiden(const char* text)
{
    std::u16string wide;
    // Going through uint8_t keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9. A null text gives an empty string.
    for (const char* p = text; p && *p; ++p)
        wide += char16_t(uint8_t(*p));
    return wide;
}

int DialogPlaceX()
{
    return (g_ScreenWidth - kDialogPlateWidth) / 2;
}

int DialogPlaceY()
{
    return g_ScreenHeight - kDialogPlateHeight;
}

void RegisterDialogCallback(int32_t id, TBMCallback callback, void* data)
{
    if (g_BMGui)
        g_BMGui->RegisterCallback(id, callback, data, 0);
}

void RegisterDialogObject(int32_t id, void* object)
{
    if (g_BMGui)
        g_BMGui->RegisterObject(id, object);
}

CBMAnimationControl* FindDialogButton(CControlPlate* control, const char* name)
{
    // Null when the control, the form or the name is missing, or when the named control is of
    // another type, so callers test the result and skip the button.
    CBMControl* form = control ? control->GetForm() : nullptr;
    return form ? dynamic_cast<CBMAnimationControl*>(form->MatchName(name)) : nullptr;
}

// The form from the layout, which takes the list and the portrait; without
// the form they are deleted.
CBMControl* LoadDialogForm(const char* name, CBMControl* list, CBMControl* portrait, int32_t listId,
                           int32_t portraitId)
{
    // The layout finds the two controls by these ids while it loads. Clearing the ids afterwards
    // keeps the next form that uses them from taking over controls that already have an owner.
    RegisterDialogObject(listId, list);
    RegisterDialogObject(portraitId, portrait);
    CBMControl* form = LoadBmgObject(kDialogPlateLayout, name, 0);
    RegisterDialogObject(listId, nullptr);
    RegisterDialogObject(portraitId, nullptr);
    if (!form) {
        delete list;
        delete portrait;
    }
    return form;
}

int32_t SaveAndLockDialogInput()
{
    // The caller keeps the returned value and restores it when it closes. A log opened over a
    // conversation thus saves the conversation's lock and puts that back, not the unlocked state.
    const int32_t saved = g_StoryPlayerHooks.inputLock();
    g_StoryPlayerHooks.setInputLock(kStoryInputPlatesServed);
    return saved;
}

bool IsUnnamedDialogSpeaker(int32_t agent)
{
    return IsUnnamedAgent(agent);
}

} // namespace

void ClearConversationLines()
{
    // Swapping with an empty vector also gives the memory back, which clear() need not do.
    std::vector<TConversationLine>().swap(g_ConversationLines);
}

// ---- Text sources

int32_t CDialogAnswerSource::FontValue() const
{
    // The flag given at construction picks font 51 or 50. The same value is stored with logged
    // answers, so the log shows them in the font of the conversation.
    return DialogFontIfBuilt(m_fontFlag ? kAnswerFontOn : kAnswerFontOff);
}

int CDialogAnswerSource::GetCount()
{
    // The answer is a single entry, and the list has none while the wrapper has no answer.
    return g_DialogWrapper.GetAnswerText() ? 1 : 0;
}

void CDialogAnswerSource::GetText(CTextString& text, int)
{
    const char16_t* answer = g_DialogWrapper.GetAnswerText();
    text.AssignWide(answer ? answer : u"");
}

CFont* CDialogAnswerSource::GetFont(int)
{
    return DialogGuiFont(FontValue());
}

int32_t CDialogQuestionSource::FontValue() const
{
    return DialogFontIfBuilt(kQuestionFont);
}

int CDialogQuestionSource::GetCount()
{
    return g_DialogWrapper.GetNumQuestions();
}

void CDialogQuestionSource::GetText(CTextString& text, int index)
{
    const char16_t* question = g_DialogWrapper.GetQuestion(index);
    text.AssignWide(question ? question : u"");
}

CFont* CDialogQuestionSource::GetFont(int)
{
    return DialogGuiFont(FontValue());
}

int CConversationLineSource::GetCount()
{
    return int(g_ConversationLines.size());
}

void CConversationLineSource::GetText(CTextString& text, int index)
{
    // An index outside the lines gives an empty text here, speaker -1 and font 0 in the two
    // methods below, so a stale index does no harm to the reader.
    const bool inside = index >= 0 && size_t(index) < g_ConversationLines.size();
    text.AssignWide(inside ? g_ConversationLines[size_t(index)].text.c_str() : u"");
}

CFont* CConversationLineSource::GetFont(int index)
{
    return DialogGuiFont(FontValue(index));
}

int32_t CConversationLineSource::Speaker(int index) const
{
    return index >= 0 && size_t(index) < g_ConversationLines.size() ? g_ConversationLines[size_t(index)].speaker
                                                                     : -1;
}

int32_t CConversationLineSource::FontValue(int index) const
{
    return index >= 0 && size_t(index) < g_ConversationLines.size() ? g_ConversationLines[size_t(index)].font : 0;
}

// ---- The log's speaker

CDialogSpeakerControl::CDialogSpeakerControl() : CBMStaticControl("")
{
    // The conversation plate looks for this name to learn whether the layout really placed the
    // control in the form.
    SetName(kDialogSpeakerName);
}

CDialogSpeakerControl::~CDialogSpeakerControl() = default;

void CDialogSpeakerControl::SetSpeaker(int32_t agent)
{
    // The log calls this on mouse moves, so an unchanged speaker returns before the portrait is
    // built again.
    if (agent == m_speaker)
        return;
    m_speaker = agent;
    // Speaker -1 clears both portrait and name. An unnamed speaker, or one the agent manager does
    // not know, keeps the portrait but gets an empty name.
    m_portrait.reset(agent == -1 ? nullptr : CreateAgentIconButton(agent, false));
    std::string name;
    if (agent != -1 && !IsUnnamedDialogSpeaker(agent))
        if (const CAgent* speaker = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr)
            name = speaker->GetDisplayName();
    SetText(name.c_str());
}

int CDialogSpeakerControl::NameTop()
{
    // A portrait 60 pixels high puts the name at 64; without a portrait the name moves up to the
    // top.
    return m_portrait ? m_portrait->Height() + kDialogSpeakerGap : 0;
}

void CDialogSpeakerControl::Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last)
{
    if (m_portrait)
        m_portrait->Draw(renderer, x, y, depth, state, last);
    CBMStaticControl::Draw(renderer, x, y + NameTop(), depth, state, last);
}

void CDialogSpeakerControl::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    if (m_portrait)
        m_portrait->DrawToSurface(surface, x, y, state);
    CBMStaticControl::DrawToSurface(surface, x, y + NameTop(), state);
}

// ---- The conversation plate

CDualDialogPlate::CDualDialogPlate(int32_t mode, int32_t answerFontFlag, int32_t, int32_t character,
                                   int32_t classPortrait)
    : m_mode(mode), m_character(character), m_classPortrait(classPortrait)
{
    CBMControl* form = nullptr;
    // The conversation needs answers, questions, a portrait and callbacks; the log needs only the
    // recorded lines and a speaker control.
    if (!IsLog()) {
        m_answers = new CDialogAnswerSource(answerFontFlag);
        m_questions = new CDialogQuestionSource;
        m_list = new CBMListViewControl(m_answers, 0, m_questions, 1);
        m_list->m_gap = 6;
        m_list->m_spacing[0] = 2;
        m_list->m_spacing[1] = 8;
        m_list->m_numbering = 1;
        // The function gets the plate through the data pointer of the same slot, so the two must
        // be set together.
        m_list->m_callbacks[1] = [](CBMControl*, int index, void* data) {
            static_cast<CDualDialogPlate*>(data)->OnQuestionSelected(index);
        };
        m_list->m_callbackData[1] = this;
        // A character's own portrait wins over the class portrait, and with neither the id is
        // registered as null.
        CBMControl* portrait = nullptr;
        if (character != -1)
            portrait = CreateAgentIconButton(character, false);
        else if (classPortrait != -1)
            portrait = CreateAgentClassIconButton(classPortrait, false);
        if (character != -1)
            RegisterDialogCallback(kDialogTradeCallback,
                                   [](void* data, int32_t, intptr_t) { static_cast<CDualDialogPlate*>(data)->OnTrade(); },
                                   this);
        RegisterDialogCallback(kDialogLogCallback, [](void*, int32_t, intptr_t) { OpenDialogLogPlate(); }, nullptr);
        const TBMCallback close = [](void* data, int32_t, intptr_t) { static_cast<CDualDialogPlate*>(data)->OnClose(); };
        // The close button and the Escape entry share one function, so both leave the conversation
        // in the same way.
        RegisterDialogCallback(kDialogCloseCallback, close, this);
        RegisterDialogCallback(kDialogEscapeCallback, close, this);
        form = LoadDialogForm("DualDialog", m_list, portrait, kDialogListObject, kDialogPortraitObject);
    } else {
        m_list = new CBMListViewControl(new CConversationLineSource, 0, nullptr, 0);
        m_list->m_spacing[0] = 10;
        RegisterDialogCallback(kDialogEscapeCallback,
                               [](void* data, int32_t, intptr_t) { static_cast<CDualDialogPlate*>(data)->CloseIfAllowed(); },
                               this);
        // Three outcomes decide the owner. A form that shows the control owns it, and m_speaker
        // only refers to it; a form without it leaves it to the unique_ptr; and when loading
        // failed LoadDialogForm has already deleted it, so releasing the pointer prevents a second
        // delete.
        auto speaker = std::make_unique<CDialogSpeakerControl>();
        if (character != -1 && classPortrait == -1)
            speaker->SetSpeaker(character);
        form = LoadDialogForm("DialogLog", m_list, speaker.get(), kDialogListObject, kDialogPortraitObject);
        // The form's custom control owns it when the form shows it.
        if (form && form->MatchName(kDialogSpeakerName) == speaker.get())
            m_speaker = speaker.release();
        else if (!form)
            speaker.release();
    }
    m_control = std::make_unique<CControlPlate>(form, kDialogPlateWidth, kDialogPlateHeight);
    m_width = kDialogPlateWidth;
    m_height = kDialogPlateHeight;
    if (!IsLog()) {
        // The conversation has to be begun before OpeningSteps, which already adds its first lines
        // to that log.
        g_DialogLogHooks.beginConversation();
        if (character != -1)
            OpeningSteps();
        const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(character) : nullptr;
        // Trading is offered only when the agent exists and is not flagged as spawned. The button
        // is both disabled and hidden otherwise.
        SetTradeButton(agent && !(agent->StateFlags & SF_Spawned) ? 1 : 0);
        if (CBMAnimationControl* trade = Button(kDialogTradeButtonName))
            trade->SetVisible(agent && !(agent->StateFlags & SF_Spawned) ? 1 : 0);
    }
    if (CBMControl* scroll = m_control->GetForm() ? m_control->GetForm()->MatchName(kDialogScrollWidget) : nullptr)
        if (auto* bar = dynamic_cast<CBMScrollBarControl*>(scroll))
            bar->SetScrollOffset(0);
    // Taken last, after the form and opening lines are ready; the destructor restores this value.
    m_savedLock = SaveAndLockDialogInput();
    SetName(kDualDialogPlateName);
}

CDualDialogPlate::~CDualDialogPlate()
{
    g_StoryPlayerHooks.setInputLock(m_savedLock);
    // The controls go while the dialog they read from is still running. Only then is it ended, and
    // only by a conversation: closing the log must leave the dialog beneath it alive.
    m_control.reset();
    if (!IsLog())
        g_DialogWrapper.End();
}

CBMAnimationControl* CDualDialogPlate::Button(const char* name) const
{
    return FindDialogButton(m_control.get(), name);
}

void CDualDialogPlate::AppendLine(int32_t font, const char16_t* text, int32_t speaker)
{
    // The text is copied into the line, so the caller's buffer may change afterwards. Null is
    // stored as an empty text.
    g_ConversationLines.push_back({font, text ? text : u"", speaker});
}

void CDualDialogPlate::OpeningSteps()
{
    // The voice plays for every character, but only a named speaker gets log lines. For an unnamed
    // one just the close button is looked after.
    g_DialogWrapper.PlayAnswerVoice();
    if (!IsUnnamedDialogSpeaker(m_character)) {
        if (const char16_t* answer = g_DialogWrapper.GetAnswerText())
            g_DialogLogHooks.addLine(answer, m_character);
        // The header is the translated text, a space and the speaker's name. If the translation or
        // the agent is missing, that part is left empty.
        std::string header = g_Translator.GetText(kDialogTextGroup, kDialogHeaderText)
                                 ? g_Translator.GetText(kDialogTextGroup, kDialogHeaderText)
                                 : "";
        header += ' ';
        if (const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(m_character) : nullptr)
            header += agent->GetDisplayName();
        // Only this header line carries the speaker. The answer after it is stored with -1, so in
        // the log it is the header that switches the portrait under the mouse.
        AppendLine(m_answers->FontValue(), DialogWiden(header.c_str()).c_str(), m_character);
        AppendAnswer(-1);
    } else if (g_DialogWrapper.GetNumQuestions() == 0) {
        ShowCloseButton(1);
    }
}

void CDualDialogPlate::AppendAnswer(int32_t speaker)
{
    if (const char16_t* answer = g_DialogWrapper.GetAnswerText())
        AppendLine(m_answers ? m_answers->FontValue() : 0, answer, speaker);
    // Without questions left the player can only close the plate, so the button is enabled, and
    // the global flag records that closing is now offered.
    if (g_DialogWrapper.GetNumQuestions() == 0) {
        if (CBMAnimationControl* close = Button(kDialogCloseButtonName))
            close->SetEnabled(1);
        g_DialogPlateCloseButton = true;
    }
}

void CDualDialogPlate::OnQuestionSelected(int32_t question)
{
    // A click can come in when no dialog is current; nothing may be selected or logged then.
    if (g_DialogWrapper.m_currentDialog == -1 || IsLog())
        return;
    const char16_t* text = g_DialogWrapper.GetQuestion(question);
    if (!text)
        return;
    const std::u16string asked = text;
    // The question is recorded before the answer, so the log reads in the order of the talk.
    AppendLine(m_questions->FontValue(), asked.c_str(), -1);
    const bool named = !IsUnnamedDialogSpeaker(m_character);
    if (named)
        g_DialogLogHooks.addLine(asked.c_str(), 0);
    // From here the wrapper is asked anew for answer and questions, so everything that concerns
    // the chosen question has to be done above this line.
    g_DialogWrapper.SelectQuestion(question);
    // The list holds entries built from the previous step; the flag has them made again from the
    // new texts, and the scroll bar returns to the top so that the new answer is seen from its
    // start.
    m_list->m_rebuild = 1;
    if (CBMControl* form = m_control->GetForm())
        if (auto* bar = dynamic_cast<CBMScrollBarControl*>(form->MatchName(kDialogScrollWidget)))
            bar->SetScrollOffset(0);
    // A conversation shown with a class portrait stops here: no voice is played, and neither the
    // answer is logged nor the close button changed.
    if (m_classPortrait != -1)
        return;
    g_DialogWrapper.PlayAnswerVoice();
    if (named) {
        if (const char16_t* answer = g_DialogWrapper.GetAnswerText())
            g_DialogLogHooks.addLine(answer, m_character);
        AppendAnswer(-1);
    } else if (g_DialogWrapper.GetNumQuestions() == 0) {
        if (CBMAnimationControl* close = Button(kDialogCloseButtonName))
            close->SetEnabled(1);
    }
}

void CDualDialogPlate::ShowCloseButton(int32_t show)
{
    // Hiding is refused once no question is left, since the player would then have nothing to
    // choose and no button to leave with. ShowConversationPlate depends on this when it passes 0
    // after the constructor has already enabled the button.
    if (!show && g_DialogWrapper.GetNumQuestions() == 0)
        return;
    if (CBMAnimationControl* close = Button(kDialogCloseButtonName))
        close->SetEnabled(show);
    g_DialogPlateCloseButton = show != 0;
}

void CDualDialogPlate::SetTradeButton(int32_t on)
{
    if (CBMAnimationControl* trade = Button(kDialogTradeButtonName))
        trade->SetEnabled(on);
}

void CDualDialogPlate::OnTrade()
{
    if (m_character == -1)
        return;
    // The story decides whether a trade follows.
    RaiseGameEvent9(g_PartyManager ? g_PartyManager->CurrentAgent() : 0, m_character);
}

void CDualDialogPlate::CloseIfAllowed()
{
    // In a conversation this does nothing, so the shortcuts for leaving the log cannot end a
    // dialog that is still running.
    if (IsLog())
        Close();
}

int CDualDialogPlate::HitTest(int x, int y)
{
    // The plate is added at (0, 0) and draws itself at its own place, so that place has to be
    // subtracted from every mouse position before the control sees it.
    return m_control->HitTest(x - DialogPlaceX(), y - DialogPlaceY());
}

int CDualDialogPlate::MouseWheel(int step)
{
    return LogAnswer(m_control->MouseWheel(step));
}

int CDualDialogPlate::MouseMove(int x, int y)
{
    // The control gets the move first, and only then is the list asked for the entry under the
    // pointer.
    const int taken = m_control->MouseMove(x - DialogPlaceX(), y - DialogPlaceY());
    // The log shows who spoke the line under the mouse.
    if (IsLog() && m_speaker && m_list) {
        // The entry index is used directly as an index into g_ConversationLines, so the list must
        // show exactly one entry for each line. Lines with speaker -1 leave the portrait as it
        // was.
        const int line = m_list->EntryAtPointer(0);
        if (line >= 0 && size_t(line) < g_ConversationLines.size() && g_ConversationLines[size_t(line)].speaker != -1)
            m_speaker->SetSpeaker(g_ConversationLines[size_t(line)].speaker);
    }
    return LogAnswer(taken);
}

int CDualDialogPlate::MouseDown(int button, int x, int y)
{
    return LogAnswer(m_control->MouseDown(button, x - DialogPlaceX(), y - DialogPlaceY()));
}

int CDualDialogPlate::MouseUp(int button, int held, int x, int y)
{
    // The control sees the release before the log is closed. The plate is still used after
    // CloseIfAllowed, so Close must not delete it on the spot.
    const int taken = m_control->MouseUp(button, held, x - DialogPlaceX(), y - DialogPlaceY());
    // The log is left by a right click too (nothing in it takes one).
    if (IsLog() && button == kDialogRightButton)
        CloseIfAllowed();
    return LogAnswer(taken);
}

int CDualDialogPlate::KeyDown(int virtualKey, int modifiers)
{
    // Escape closes the log here only when the form did not take the key itself.
    const int taken = m_control->KeyDown(virtualKey, modifiers);
    if (IsLog() && !taken && virtualKey == VK_ESCAPE)
        CloseIfAllowed();
    return LogAnswer(taken);
}

int CDualDialogPlate::Char(int character, intptr_t lParam)
{
    return LogAnswer(m_control->Char(character, lParam));
}

int CDualDialogPlate::KeyUp(int virtualKey, int modifiers)
{
    return LogAnswer(m_control->KeyUp(virtualKey, modifiers));
}

void CDualDialogPlate::Update(int ticked)
{
    m_control->Update(ticked);
    // Rebuilding on each tick picks up texts that changed without a click in this plate.
    if (m_list && ticked)
        m_list->m_rebuild = 1;
    // With neither an answer nor a question the dialog has nothing more to show, for instance
    // after it was ended elsewhere, and the plate closes itself.
    if (!IsLog() && g_DialogWrapper.GetNumQuestions() == 0 && !g_DialogWrapper.GetAnswerText())
        Close();
}

void CDualDialogPlate::Draw(VorskedRenderer* renderer, int, int, int* depth)
{
    // The given position is ignored. A plate added anywhere but (0, 0) would be drawn here all the
    // same, while its input would be shifted.
    m_control->Draw(renderer, DialogPlaceX(), DialogPlaceY(), depth);
}

void OpenDialogLogPlate()
{
    if (g_PlateManager)
        // It draws itself at the bottom centre and takes input there: not
        // moved aside from the conversation plate beneath it.
        g_PlateManager->AddPlate(kConversationLayer, new CDualDialogPlate(1, 0, 0, -1, -1), 0, 0, 1);
}

CDualDialogPlate* FindDualDialogPlate()
{
    // Conversation and log get the same name from the constructor, so either may be returned. A
    // conversation renamed by ShowConversationPlate is found only while its new name is still this
    // one.
    return g_PlateManager ? dynamic_cast<CDualDialogPlate*>(g_PlateManager->FindPlate(kDualDialogPlateName, nullptr))
                          : nullptr;
}

void CloseDialogLogPlate()
{
    if (CDualDialogPlate* plate = FindDualDialogPlate())
        plate->CloseIfAllowed();
}

void ShowConversationPlate(int32_t character, const char* name, bool forceClose, int32_t layer)
{
    if (!g_PlateManager)
        return;
    auto* plate = new CDualDialogPlate(0, 0, 0, character, -1);
    // Replaces the name set by the constructor, so the caller can search for this conversation
    // under a name of its own.
    plate->SetName(name);
    // With forceClose the button is offered from the start, even while questions remain; without
    // it the button waits until they run out.
    plate->ShowCloseButton(forceClose ? 1 : 0);
    g_PlateManager->AddPlate(layer, plate, 0, 0, 0);
}

// ---- The monologue plate

class CMonologuePlate::CTextSource : public CBMTextSource {
public:
    // Keeps a reference to the plate's text, not a copy: SetText on the plate reaches the list
    // without a new source, but the string has to outlive the list.
    explicit CTextSource(const std::u16string& text) : m_text(text) {}
    int GetCount() override { return m_text.empty() ? 0 : 1; }
    void GetText(CTextString& text, int) override { text.AssignWide(m_text.c_str()); }
    int GetHeaderId(int) override { return -1; }
    CFont* GetFont(int) override { return nullptr; }
    CFont* GetHighlightFont(int) override { return nullptr; }

private:
    const std::u16string& m_text;
};

CMonologuePlate::CMonologuePlate(int32_t speaker)
{
    m_portrait = CreateAgentIconButton(speaker, false);
    m_list = new CBMListViewControl(new CTextSource(m_text), 0, nullptr, 0);
    RegisterDialogCallback(kMonologueNextCallback,
                           [](void* data, int32_t, intptr_t) { static_cast<CMonologuePlate*>(data)->OnNextLine(); },
                           this);
    CBMControl* form = LoadDialogForm("Monologue", m_list, m_portrait, kMonologueTextObject, kMonologuePortraitObject);
    m_control = std::make_unique<CControlPlate>(form, kDialogPlateWidth, kDialogPlateHeight);
    m_width = kDialogPlateWidth;
    m_height = kDialogPlateHeight;
    m_savedLock = SaveAndLockDialogInput();
    SetName(kMonologuePlateName);
    // Runs after the portrait exists, because SetSpeaker also changes its picture.
    SetSpeaker(speaker);
}

CMonologuePlate::~CMonologuePlate()
{
    g_StoryPlayerHooks.setInputLock(m_savedLock);
    // Clears the peaceful state of the whole party however the monologue ends. The plate does not
    // set it itself.
    if (g_PartyManager)
        g_PartyManager->SetAllPeaceful(0);
    // The list goes here, while m_text, which its source refers to, still exists.
    m_control.reset();
}

void CMonologuePlate::SetText(const char* text)
{
    m_text = DialogWiden(text);
    // The source already sees the new text through its reference; the flag is what makes the list
    // lay it out again.
    m_list->m_rebuild = 1;
}

void CMonologuePlate::SetSpeaker(int32_t speaker)
{
    m_speaker = speaker;
    m_name.clear();
    if (speaker == -1)
        return;
    // Handed to FindAgentIcon together with the speaker, and kept in scope for as long as the
    // returned icon is read.
    TAgentIcon own;
    const TAgentIcon* icon = FindAgentIcon(speaker, own);
    if (m_portrait && icon)
        m_portrait->SetNormalLook(kLookImage, icon->image, kDialogPortraitList);
    // The name comes from the first source that fits: none for an unnamed speaker, the hero's name
    // for 0, then the translated text, then the agent's own name. If nothing fits it stays empty.
    if (IsUnnamedAgent(speaker))
        return;
    if (speaker == 0) {
        m_name = g_HeroName;
    } else if (const TTextEntry* entry = g_Translator.FindEntry(kTextGroupNpcs, speaker); entry && entry->text) {
        m_name = entry->text;
    } else if (const CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(speaker) : nullptr) {
        m_name = agent->m_name;
    }
}

void CMonologuePlate::ShowNextButton()
{
    CBMAnimationControl* next = FindDialogButton(m_control.get(), kMonologueNextButton);
    if (!next)
        return;
    // The looks are set before the caption is asked for, so a missing translation costs only the
    // tooltip.
    next->SetImageLooks(kMonologueNextList, kMonologueNextLooks[0], kMonologueNextLooks[1], kMonologueNextLooks[2],
                        kMonologueNextLooks[3]);
    if (const char* caption = g_Translator.GetText(kDialogTextGroup, kMonologueNextCaption))
        next->SetTooltipText(caption);
}

void CMonologuePlate::OnNextLine()
{
    // The list is used after this call, so NextLine must not delete the plate while it runs.
    if (g_Monologues)
        g_Monologues->NextLine(-1, -1);
    m_list->m_rebuild = 1;
}

int CMonologuePlate::HitTest(int x, int y)
{
    // Positions pass through unchanged, unlike in the conversation plate, because
    // OpenMonologuePlate gives the manager the real place on the screen.
    return m_control->HitTest(x, y);
}

int CMonologuePlate::MouseMove(int x, int y)
{
    return m_control->MouseMove(x, y);
}

int CMonologuePlate::MouseDown(int button, int x, int y)
{
    return m_control->MouseDown(button, x, y);
}

int CMonologuePlate::MouseUp(int button, int held, int x, int y)
{
    return m_control->MouseUp(button, held, x, y);
}

int CMonologuePlate::KeyDown(int virtualKey, int modifiers)
{
    return m_control->KeyDown(virtualKey, modifiers);
}

int CMonologuePlate::Char(int character, intptr_t lParam)
{
    return m_control->Char(character, lParam);
}

int CMonologuePlate::KeyUp(int virtualKey, int modifiers)
{
    return m_control->KeyUp(virtualKey, modifiers);
}

void CMonologuePlate::Update(int ticked)
{
    m_control->Update(ticked);
}

void CMonologuePlate::Draw(VorskedRenderer* renderer, int x, int y, int* depth)
{
    // Draws at the place handed in, which keeps the picture and the unshifted mouse input
    // together.
    m_control->Draw(renderer, x, y, depth);
}

CMonologuePlate* FindMonologuePlate()
{
    return g_PlateManager ? dynamic_cast<CMonologuePlate*>(g_PlateManager->FindPlate(kMonologuePlateName, nullptr))
                          : nullptr;
}

void OpenMonologuePlate(int32_t speaker)
{
    // One monologue at a time: while a plate is open, a second call is dropped, even for another
    // speaker.
    if (!g_PlateManager || FindMonologuePlate())
        return;
    g_PlateManager->AddPlate(kConversationLayer, new CMonologuePlate(speaker), DialogPlaceX(), DialogPlaceY(), 1);
}
