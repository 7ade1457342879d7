// The game's side of conversations: the dialog library, who talks to whom in
// which dialog, the player's input lock while a conversation runs, the
// answers' voices and the story events of the flags the library switches.
// The dialog state goes with a save ("dialogs.000").
#pragma once

#include "story/DialogSystem.h"

#include <cstdint>

class CDialogWrapper {
public:
    // Reads the dialogs of the language folder; false when none are read.
    bool LoadDialogSystem(const char* folder, CKelDialogSystem::FlagCallback callback);
    void EnableVoice() { m_voice = 1; }
    // Stores the three and takes the input lock from mode 1 to 2 (End gives
    // it back); whether the library started the dialog.
    bool Start(int32_t dialog, int32_t hero, int32_t character);
    void EventChanged(int32_t flag, int32_t on) { m_library.EventChanged(flag, on); }
    int32_t GetNumQuestions() const { return m_library.GetNumQuestions(); }
    const char16_t* GetQuestion(int32_t index) const { return m_library.GetQuestion(index); }
    void SelectQuestion(int32_t index) { m_library.SelectQuestion(index); }
    const char16_t* GetAnswerText() const { return m_library.GetAnswerText(); }
    // "voice\<name>.mp2" of the current answer, while voices are on.
    void PlayAnswerVoice();
    // 6:2 and 6:5, the partner's partner cleared, the party peaceful no
    // more, the lock given back, the voice stopped.
    void End();
    // False when the file cannot be written whole.
    bool Save(const char* file) const { return m_library.Save(file); }
    // False, the state untouched, when the file is missing or damaged.
    bool Load(const char* file) { return m_library.Load(file); }

    const CKelDialogSystem& Library() const { return m_library; }

    int32_t m_hero = -1;
    int32_t m_character = -1;
    // The running conversation, -1 none.
    int32_t m_currentDialog = -1;
    int32_t m_inputLockedHere = 0;
    int32_t m_voice = 1;

private:
    CKelDialogSystem m_library;
};

extern CDialogWrapper g_DialogWrapper;

// The library's flag callback: 6:1 and 6:4 for a flag on, 6:3 and 6:6 off,
// with the running conversation's dialog, hero and character.
void OnDialogSystemEvent(int32_t flag, int32_t on);

// The dialog folder of a language setting (0 to 3); the first for others.
const char* DialogFolder(int32_t language);
// The loader's step: the folder of the configured language.
void LoadDialogs();

// Voices of answers are played as this, with the library's name.
constexpr char kAnswerVoiceFormat[] = "voice\\%s.mp2";
