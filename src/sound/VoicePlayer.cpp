#include "sound/VoicePlayer.h"

CVoicePlayer g_VoicePlayer;

int CVoicePlayer::Play(const char* file, EndCallback onEnd, void* owner)
{
    if (!file || !*file)
        return 0;
    m_played.emplace_back(file);
    m_onEnd = onEnd;
    m_owner = owner;
    m_playing = true;
    return 1;
}

void CVoicePlayer::Stop()
{
    m_playing = false;
    m_onEnd = nullptr;
    m_owner = nullptr;
}

void CVoicePlayer::FinishLine()
{
    if (!m_playing)
        return;
    m_playing = false;
    EndCallback onEnd = m_onEnd;
    void* owner = m_owner;
    m_onEnd = nullptr;
    m_owner = nullptr;
    if (onEnd)
        onEnd(owner);
}
