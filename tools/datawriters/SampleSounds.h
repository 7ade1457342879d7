// The sample tree's sound: "sound.cfg", the definitions of the footsteps,
// the music and ambience of the "Default" region, short WAV files and the
// hero's voice lines (MPEG layer II, in "voice\voice.cmp"), made with
// ffmpeg when it is there.
#pragma once

bool WriteSampleSounds(const char* folder);
