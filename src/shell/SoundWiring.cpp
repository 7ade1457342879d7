/*
 * Feeds the sound subsystem from the running game and answers its questions about regions.
 * StartSoundManager creates the manager; the pulse and music steps do nothing until it exists.
 * Each step works out a position or region part from the player, party and world and hands it on.
 * g_lastMusicRegion carries the music part from step to step until CloseSound resets it.
 */
#include "shell/SoundWiring.h"

#include "agents/AgentManager.h"
#include "core/Config.h"
#include "graphics/DrawCommands.h"
#include "graphics/VorskedBinding.h"
#include "platform/audio/AudioSystem.h"
#include "platform/win32/Win32.h"
#include "rules/PartyManager.h"
#include "shell/LoadingScreen.h"
#include "shell/Player.h"
#include "shell/Startup.h"
#include "sound/SampleCache.h"
#include "sound/SoundManager.h"
#include "sound/SoundWorld.h"
#include "sound/VoicePlayer.h"
#include "world/RegionSet.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <cstdlib>

namespace {

constexpr float kListenerHeight = 115.2f;
// From this map row on the listener counts as inside without a tile lookup: y = 32767 is indoors,
// y = 32766 still asks its tile.
constexpr int32_t kIndoorY = 32767;
// One of these bits is enough to make a tile indoors.
constexpr uint8_t kIndoorTileFlags = kTileInside | kTileHalfCoveredFirst | kTileHalfCoveredSecond;

// The music region part the current member stood in at the last step.
int32_t g_lastMusicRegion = -1;

} // namespace

void StartSoundManager()
{
    // The manager is made before the configuration is tested, so it exists even with sound off.
    if (!g_SoundManager)
        g_SoundManager = new KelSoundManager;
    if (!g_Config || !g_Config->sound)
        return;
    LoadingStep("Loading sound manager");
    const bool device = g_VorskedImplementation == kWindowLibrary && DisplayAvailable();
    g_SoundManager->SetOutput(device ? EAudioOutput::kDevice : EAudioOutput::kSilent);
    if (const char* log = std::getenv(kSoundLogVariable))
        g_AudioSystem.SetPlayLog(log);
    g_SoundManager->LoadConfig();
    g_SoundManager->Init(0);
    InstallFlatSoundCallbacks();
}

void UpdateSoundscape()
{
    if (!g_SoundManager)
        return;
    int32_t x = 0;
    int32_t y = 0;
    if (g_Player)
        g_Player->GameFlowCentre(&x, &y);
    bool inside = y >= kIndoorY;
    if (!inside && g_World)
        if (const TileRecord* tile = g_World->TileAt(x, y))
            inside = (tile->flags & kIndoorTileFlags) != 0;
    int32_t wx = x;
    int32_t wy = y;
    int32_t wz = 0;
    MapToWorld(wx, wy, wz);
    // MapToWorld converts in place; its wy is dropped because the listener keeps a fixed height.
    const float position[3] = {float(wx), kListenerHeight, float(wz)};
    g_SoundManager->SetListener(position, nullptr, inside);
    g_SoundManager->Update();
}

void FollowMusicRegion()
{
    const CRegionSet* regions = g_RegionSets[kRegionMusic];
    CAgent* member = g_PartyManager ? AgentAt(g_PartyManager->CurrentAgent()) : nullptr;
    // Without a member the remembered part stays as it is and no leave is sent.
    if (!regions || !member || !g_SoundManager)
        return;
    const int32_t part = regions->FindPartAt(member->TrueX(), member->TrueY(), member->CurrentMap, 0);
    if (part == g_lastMusicRegion)
        return;
    // The old part is left before the new one is entered; -1 means none, so going from 3 to -1
    // leaves 3 and enters nothing.
    if (g_lastMusicRegion != -1)
        g_SoundManager->LeaveRegion(g_lastMusicRegion, 0);
    if (part != -1)
        g_SoundManager->EnterRegion(part, 0);
    g_lastMusicRegion = part;
}

void UpdateVoices()
{
    g_VoicePlayer.Update();
}

void CloseSound()
{
    g_VoicePlayer.Stop();
    g_VoicePlayer.CloseVoicePackage();
    if (g_SoundManager && g_SoundManager->IsStarted())
        g_SoundManager->Close();
    RemoveFlatSoundCallbacks();
    // Forgetting the part makes the next music step enter it afresh instead of taking it for
    // unchanged.
    g_lastMusicRegion = -1;
}

void InstallSoundWiring()
{
    g_SoundWorldHooks.regionCount = SoundRegionCount;
    g_SoundWorldHooks.regionName = SoundRegionName;
}

int32_t SoundRegionCount(int32_t kind)
{
    const CRegionSet* regions = kind >= 0 && kind < kRegionTypeCount ? g_RegionSets[kind] : nullptr;
    return regions ? regions->Count() : 0;
}

const char* SoundRegionName(int32_t kind, int32_t index)
{
    const CRegionSet* regions = kind >= 0 && kind < kRegionTypeCount ? g_RegionSets[kind] : nullptr;
    // A deleted region keeps its index within Count, so callers must expect a null name below the
    // count.
    if (!regions || index < 0 || index >= regions->Count() || regions->At(index).deleted)
        return nullptr;
    return regions->At(index).name.c_str();
}
