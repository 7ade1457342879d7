/*
 * Swaps one control sound for another; the key is stored even without a manager, and the variant
 * plays no part in creating the instance.
 */
#include "gui/ControlSounds.h"

#include "sound/SoundManager.h"

KelSoundInstance* RemakeControlSound(KelSoundInstance* old, int32_t* key, int s0, int s1, int s2, int variant)
{
    if (g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(old);
    key[0] = s0;
    key[1] = s1;
    key[2] = s2;
    key[3] = variant;
    return g_SoundManager ? g_SoundManager->CreateSoundInstance(s0, s1, s2) : nullptr;
}
