#include "sound/SoundManager.h"

KelSoundManager* g_SoundManager = nullptr;

void KelSoundManager::SetMuted(int muted)
{
    if (muted)
        ++m_muteCount;
    else if (m_muteCount > 0)
        --m_muteCount;
}
