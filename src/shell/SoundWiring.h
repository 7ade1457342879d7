// The shell's side of the sound subsystem: its start in the loading order,
// the listener and update of the pulse, the music region of the game flow,
// the voices of the frames, and its close at the end.
#pragma once

#include <cstdint>

// Names the file of the sound output's play log (CAudioSystem::SetPlayLog)
// for a recorded run.
constexpr const char* kSoundLogVariable = "KEL_SOUND_LOG";

// The loading step: the manager always; with sound on, its configuration,
// the output (the audio device under the window library, the silent one
// otherwise), the play log KEL_SOUND_LOG names, its start and the sound
// package.
void StartSoundManager();
// The pulse's sound step: the listener at the followed agent (else the
// view's middle), then the manager's update.
void UpdateSoundscape();
// The game flow's step: the music region under the current member.
void FollowMusicRegion();
// The frames' step: a voice that ended calls back.
void UpdateVoices();
// The program's end: the voice stops and the manager closes.
void CloseSound();
// The world's regions as the sound subsystem asks for them.
void InstallSoundWiring();
int32_t SoundRegionCount(int32_t kind);
const char* SoundRegionName(int32_t kind, int32_t index);
