/*
 * Ties the dialog library to the running game. Start stores who talks in which dialog and then
 * enters the library's start node; each flag a node switches comes back through
 * OnDialogSystemEvent, which reads the stored values from g_DialogWrapper and raises story events.
 * End raises the closing events with the same values before it clears them, then undoes Start's
 * change of the input lock.
 */
#include "story/DialogWrapper.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/Config.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "sound/VoicePlayer.h"
#include "story/ConversationHooks.h"

#include <cstdio>
#include <iterator>

CDialogWrapper g_DialogWrapper;
TStoryPlayerHooks g_StoryPlayerHooks;
TMonologuePlateHooks g_MonologuePlateHooks;
TDialogLogHooks g_DialogLogHooks;
TScryingHooks g_ScryingHooks;

namespace {

constexpr const char* kDialogFolders[] = {"storyeditor", "localizations\\english", "localizations\\german\\male",
                                          "localizations\\french\\male"};
constexpr size_t kAnswerVoicePathSize = 1024;

} // namespace

const char* DialogFolder(int32_t language)
{
    if (language < 0 || language >= int32_t(std::size(kDialogFolders)))
        language = 0;
    return kDialogFolders[language];
}

void LoadDialogs()
{
    g_DialogWrapper.LoadDialogSystem(DialogFolder(g_Config ? g_Config->language : 0), OnDialogSystemEvent);
}

bool CDialogWrapper::LoadDialogSystem(const char* folder, CKelDialogSystem::FlagCallback callback)
{
    return m_library.LoadDialogSystem(folder, callback);
}

bool CDialogWrapper::Start(int32_t dialog, int32_t hero, int32_t character)
{
    // Stored before StartDialog, because the start node may already switch flags, and the callback
    // takes dialog, hero and character from here.
    m_currentDialog = dialog;
    m_hero = hero;
    m_character = character;
    m_inputLockedHere = 0;
    // Only the locked mode is changed and remembered. In any other mode m_inputLockedHere stays 0
    // and End leaves the lock as it finds it.
    if (g_StoryPlayerHooks.inputLock() == kStoryInputLocked) {
        m_inputLockedHere = 1;
        g_StoryPlayerHooks.setInputLock(kStoryInputPlatesServed);
    }
    return m_library.StartDialog(dialog);
}

void CDialogWrapper::PlayAnswerVoice()
{
    const char* name = m_library.GetAnswerSoundName();
    if (!m_voice || !name)
        return;
    char path[kAnswerVoicePathSize];
    // The name "d12_a" gives "voice\d12_a.mp2"; a path longer than the buffer is cut, not overrun.
    std::snprintf(path, sizeof path, kAnswerVoiceFormat, name);
    g_VoicePlayer.Play(path, nullptr, nullptr);
}

void CDialogWrapper::End()
{
    // Must come first: the lines below set the three values to -1.
    RaiseDialogEndEvents(m_currentDialog, m_hero, m_character);
    if (m_character != -1 && g_AgentManager)
        if (CAgent* character = g_AgentManager->GetAgent(m_character))
            character->TalkingTo = -1;
    m_hero = -1;
    m_character = -1;
    m_currentDialog = -1;
    if (g_PartyManager)
        g_PartyManager->SetAllPeaceful(0);
    if (m_inputLockedHere)
        g_StoryPlayerHooks.setInputLock(kStoryInputLocked);
    m_inputLockedHere = 0;
    // Voices stay on for the next conversation.
    g_VoicePlayer.Stop();
}

void OnDialogSystemEvent(int32_t flag, int32_t on)
{
    const CDialogWrapper& wrapper = g_DialogWrapper;
    if (on)
        RaiseDialogFlagSetEvents(wrapper.m_currentDialog, flag, wrapper.m_hero, wrapper.m_character);
    else
        RaiseDialogFlagClearedEvents(wrapper.m_currentDialog, flag, wrapper.m_hero, wrapper.m_character);
}
