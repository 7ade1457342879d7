// The windows of conversations and monologues, forms of "dialogpl.bmg"
// drawn at the bottom centre of the screen: the conversation plate (the
// answer, the questions, the character's portrait, trade, log and close
// buttons), its log mode (the lines of the conversations held so far) and
// the monologue plate (the line spoken and the speaker).
#pragma once

#include "gui/BMStaticControl.h"
#include "gui/BMTextViewControl.h"
#include "plates/Plate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBMAnimationControl;
class CBMControl;
class CControlPlate;

constexpr char kDialogPlateLayout[] = "dialogpl.bmg";
constexpr int32_t kDialogPlateWidth = 580;
constexpr int32_t kDialogPlateHeight = 230;
constexpr int32_t kConversationLayer = 4;
constexpr char kDualDialogPlateName[] = "DualDialogPlate";
constexpr char kMonologuePlateName[] = "MonologuePlate";
// The GUI ids the forms name.
enum : int32_t {
    kDialogListObject = 3,
    kDialogPortraitObject = 4,
    kMonologuePortraitObject = 0,
    kMonologueTextObject = 1,
    kDialogTradeCallback = 0,
    kDialogLogCallback = 1,
    kDialogCloseCallback = 2,
    kDialogEscapeCallback = 99,
    kMonologueNextCallback = 0,
};

// One line of the conversations held: its font value, text and speaker
// (-1 none).
struct TConversationLine {
    int32_t font = 0;
    std::u16string text;
    int32_t speaker = -1;
};
extern std::vector<TConversationLine> g_ConversationLines;
// A new game and a load start without the lines of the game before.
void ClearConversationLines();

// The GUI font of a value, null when the GUI has none.
class CDialogAnswerSource : public CBMTextSource {
public:
    explicit CDialogAnswerSource(int32_t fontFlag) : m_fontFlag(fontFlag) {}
    int GetCount() override;
    void GetText(CTextString& text, int index) override;
    int GetHeaderId(int) override { return -1; }
    CFont* GetFont(int index) override;
    CFont* GetHighlightFont(int index) override { return GetFont(index); }
    int32_t FontValue() const;

private:
    int32_t m_fontFlag;
};

class CDialogQuestionSource : public CBMTextSource {
public:
    int GetCount() override;
    void GetText(CTextString& text, int index) override;
    int GetHeaderId(int) override { return -1; }
    CFont* GetFont(int index) override;
    CFont* GetHighlightFont(int index) override { return GetFont(index); }
    int32_t FontValue() const;
};

class CConversationLineSource : public CBMTextSource {
public:
    int GetCount() override;
    // Out of range: an empty text.
    void GetText(CTextString& text, int index) override;
    int GetHeaderId(int) override { return -1; }
    CFont* GetFont(int index) override;
    CFont* GetHighlightFont(int index) override { return GetFont(index); }
    // Out of range: -1 and 0.
    int32_t Speaker(int index) const;
    int32_t FontValue(int index) const;
};

// The log's speaker: the portrait of the speaker of the line under the
// mouse and its name beneath.
class CDialogSpeakerControl : public CBMStaticControl {
public:
    CDialogSpeakerControl();
    ~CDialogSpeakerControl() override;

    // -1 shows nobody; the unnamed speakers show their portrait only.
    void SetSpeaker(int32_t agent);
    int32_t Speaker() const { return m_speaker; }
    CBMAnimationControl* Portrait() const { return m_portrait.get(); }

    void Draw(VorskedRenderer* renderer, int x, int y, int* depth, int state, int last) override;
    void DrawToSurface(CBMSurface* surface, int x, int y, int state) override;

private:
    int NameTop();

    int32_t m_speaker = -1;
    std::unique_ptr<CBMAnimationControl> m_portrait;
};

class CDualDialogPlate : public CPlate {
public:
    // Mode 0 is the conversation, any other the log. The unused value is
    // kept for the callers' sake.
    CDualDialogPlate(int32_t mode, int32_t answerFontFlag, int32_t unused, int32_t character,
                     int32_t classPortrait);
    // Gives back the input lock and, for a conversation, ends it.
    ~CDualDialogPlate() override;

    void OnQuestionSelected(int32_t question);
    void AppendAnswer(int32_t speaker);
    void ShowCloseButton(int32_t show);
    void SetTradeButton(int32_t on);
    void OnTrade();
    void OnClose() { Close(); }
    void CloseIfAllowed();
    bool IsLog() const { return m_mode != 0; }
    // The input lock given back when the plate closes.
    void SetSavedLock(int32_t mode) { m_savedLock = mode; }
    int32_t SavedLock() const { return m_savedLock; }
    int32_t Character() const { return m_character; }
    CControlPlate* Control() const { return m_control.get(); }
    // The log's speaker control, null in a conversation or when the form
    // has no place for it.
    CDialogSpeakerControl* SpeakerControl() const { return m_speaker; }
    CBMListViewControl* List() const { return m_list; }
    // The named button of the form, null when it has none.
    CBMAnimationControl* Button(const char* name) const;

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseWheel(int step) override;
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    // A conversation that offers neither question nor answer closes.
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    void OpeningSteps();
    void AppendLine(int32_t font, const char16_t* text, int32_t speaker);
    int32_t LogAnswer(int32_t taken) const { return IsLog() ? 1 : taken; }

    int32_t m_mode;
    int32_t m_character;
    int32_t m_classPortrait;
    CDialogAnswerSource* m_answers = nullptr;
    CDialogQuestionSource* m_questions = nullptr;
    CBMListViewControl* m_list = nullptr;
    CDialogSpeakerControl* m_speaker = nullptr;
    std::unique_ptr<CControlPlate> m_control;
    int32_t m_savedLock = 0;
};

// A log plate on the conversation layer.
void OpenDialogLogPlate();
// Closes the first plate named "DualDialogPlate" when it is a log.
void CloseDialogLogPlate();
CDualDialogPlate* FindDualDialogPlate();
// The conversation plate of a character, named `name`, with its close
// button forced by `forceClose`, on `layer`.
void ShowConversationPlate(int32_t character, const char* name, bool forceClose, int32_t layer);

class CMonologuePlate : public CPlate {
public:
    explicit CMonologuePlate(int32_t speaker);
    ~CMonologuePlate() override;

    void SetText(const char* text);
    void SetSpeaker(int32_t speaker);
    void ShowNextButton();
    void OnNextLine();
    // The input lock given back when the plate closes.
    void SetSavedLock(int32_t mode) { m_savedLock = mode; }
    int32_t SavedLock() const { return m_savedLock; }
    const std::u16string& Text() const { return m_text; }
    int32_t Speaker() const { return m_speaker; }
    const std::string& SpeakerName() const { return m_name; }
    CControlPlate* Control() const { return m_control.get(); }

    int GetResizeDirection(int, int) override { return 0; }
    int HitTest(int x, int y) override;
    int IsDragArea(int, int) override { return 0; }
    int MouseMove(int x, int y) override;
    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int held, int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t lParam) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Resize(int*, int*) override {}
    void RestoreSize() override {}
    void Update(int ticked) override;
    void Draw(VorskedRenderer* renderer, int x, int y, int* depth) override;

private:
    class CTextSource;
    std::u16string m_text;
    int32_t m_speaker = -1;
    std::string m_name;
    CBMAnimationControl* m_portrait = nullptr;
    CBMListViewControl* m_list = nullptr;
    std::unique_ptr<CControlPlate> m_control;
    int32_t m_savedLock = 0;
};

CMonologuePlate* FindMonologuePlate();
void OpenMonologuePlate(int32_t speaker);
