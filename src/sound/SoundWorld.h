// What the sound subsystem asks of the world: the music and reverb regions.
#pragma once

#include "core/Hook.h"

#include <cstdint>

// Regions and names the manager binds come from the world.
struct TSoundWorldHooks {
    static constexpr char kHookTable[] = "sound world";
    // The number of region slots of a kind (1 music, 2 reverb).
    KEL_HOOK(regionCount, int32_t(int32_t kind));
    // A live region's name, null for a deleted or missing one.
    KEL_HOOK(regionName, const char*(int32_t kind, int32_t index));
};
extern TSoundWorldHooks g_SoundWorldHooks;

constexpr int32_t kMusicRegionKind = 1;
constexpr int32_t kReverbRegionKind = 2;
