// The click and hover sounds of the picture controls.
#pragma once

#include <cstdint>

struct KelSoundInstance;

// Gives back the old instance, keeps the sound's key (three sound numbers
// and the variant) and makes a new instance of it; null without a sound
// manager.
KelSoundInstance* RemakeControlSound(KelSoundInstance* old, int32_t* key, int s0, int s1, int s2, int variant);
