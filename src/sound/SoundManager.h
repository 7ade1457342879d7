// The one sound manager: the sound configuration ("sound.cfg"), the sound
// definitions ("sound\nsound.dat"), the four category volumes, the reserved
// channels, and the sub-objects: the sample cache, the music and reverb
// managers, the delayed plays and the instances the listener refreshes.
// Every subsystem plays sound through its instance operations.
#pragma once

#include "sound/SoundDefinition.h"
#include "sound/SoundInstance.h"

#include <cstdint>
#include <list>
#include <set>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSampleCache;
struct TAudioSample;
class SMMusicManager;
class SMReverbManager;
enum class EAudioOutput;

constexpr int32_t kSoundCfgBytes = 32;
// PlayVariant's answer for a play that waits for its start delay.
constexpr int kSoundQueued = 0xFFFF;
constexpr float kDefaultDistanceFactor = 12.8f;
constexpr float kMuffleDivisor = 12.0f;
// Start-up error bits.
constexpr int32_t kSoundErrorMinChannels = 1;
constexpr int32_t kSoundErrorMaxChannels = 2;
constexpr int32_t kSoundErrorDriver = 4;
constexpr int32_t kSoundErrorInit = 8;

// The eight values of "sound.cfg", in file order.
struct TSoundConfig {
    int32_t driver = 0;
    int32_t softwareChannels = 16;
    int32_t maxHardwareChannels = 31;
    float effectsVolume = 1.0f;
    float speechVolume = 1.0f;
    float musicVolume = 1.0f;
    bool reverbEnabled = true;
    float ambienceVolume = 1.0f;
};

// One play request as the manager received it, in order: the game's sound
// bookkeeping (the last kSoundRequestLog are kept).
struct KelSoundRequest {
    int32_t key[3];
    int32_t variant;
    float position[3] = {0, 0, 0};
    int32_t covered = 0;
    int32_t channel = -1;
};
constexpr size_t kSoundRequestLog = 4096;

class KelSoundManager {
public:
    KelSoundManager();
    virtual ~KelSoundManager();
    KelSoundManager(const KelSoundManager&) = delete;
    KelSoundManager& operator=(const KelSoundManager&) = delete;

    // --- Configuration and start ---
    void LoadConfig();
    void SaveConfig() const;
    // The output Init opens: the silent one unless told otherwise.
    void SetOutput(EAudioOutput output);
    bool Init(int ignored);
    int Close();
    void LoadDefinitions();
    bool IsStarted() const { return m_started; }
    int32_t StartupErrors() const { return m_startupErrors; }
    // A definition made in code (tools and tests): one variant that plays
    // nothing, category 4, placement fixed.
    void DefineSound(int32_t k0, int32_t k1, int32_t k2);
    // Starts on the silent output without reading any file.
    bool StartSilent();

    bool SetVolumeA(float v);
    bool SetVolumeB(float v);
    bool SetVolumeC(float v);
    bool SetVolumeD(float v);
    int GetDriverCount() const;
    // The name as a new 16-bit string the caller frees with delete[]; null
    // without a name.
    wchar_t* GetDriverName(int index) const;
    int GetDriverCaps(int index) const;
    bool SetDriver(int32_t index);
    bool SetSoftwareChannels(int32_t n);
    bool SetMaxHardwareChannels(int32_t n);
    bool SetDistanceFactor(float f);
    bool SetReverbEnabled(bool on);

    // --- Instances ---
    KelSoundInstance* CreateSoundInstance(int32_t k0, int32_t k1, int32_t k2);
    int ReleaseSoundInstance(KelSoundInstance* instance);
    int PlayVariant(KelSoundInstance* instance, int32_t subKey);
    void PlayOnce(int32_t k0, int32_t k1, int32_t k2, int32_t subKey);
    void PlayOnceAt(int32_t k0, int32_t k1, int32_t k2, int32_t subKey, int32_t x, int32_t height, int32_t z,
                    bool inside);
    void StopChannel(int channel);
    void StopInstance(KelSoundInstance* instance);
    void SetListener(const float position[3], const float* velocity, bool inside);
    void GetListener(float position[3], float* velocity, bool* inside) const;
    const float* ListenerPosition() const { return m_listenerPosition; }
    void SetInstancePosition(KelSoundInstance* instance, const float position[3], const float* velocity,
                             bool inside);
    // The callers' form: no velocity.
    void SetInstancePosition(KelSoundInstance* instance, const float position[3], int32_t inside)
    {
        SetInstancePosition(instance, position, nullptr, inside != 0);
    }
    void SetInstanceMuffled(KelSoundInstance* instance, int32_t audible);

    // --- Regions, music counters, update ---
    void EnterRegion(int32_t index, int32_t kind);
    void LeaveRegion(int32_t index, int32_t kind);
    void SetMenuActive(bool on);
    void SetVoiceActive(bool on);
    // 1 adds a mute request, 0 takes one back.
    void SetMuted(int muted);
    bool IsMuted() const { return m_muteCount > 0; }
    void Update();

    // --- Reading ---
    const TSoundConfig& Config() const { return m_config; }
    TSoundConfig& Config() { return m_config; }
    float SpeechVolume() const { return m_config.speechVolume; }
    int32_t ReservedChannel(int n) const { return m_reserved[n - 1]; }
    float DistanceFactor() const { return m_distanceFactor; }
    CSampleCache* SampleCache() const { return m_cache.get(); }
    SMMusicManager* MusicManager() const { return m_music.get(); }
    SMReverbManager* ReverbManager() const { return m_reverb.get(); }
    const CSoundInstanceGroup* TrackedGroup() const { return m_group.get(); }
    const CDelayedSoundQueue* DelayedQueue() const { return m_delayed.get(); }
    const TSoundDefinitionMap* Definitions(int32_t k0, int32_t k1, int32_t k2) const;
    int LiveInstances() const { return int(m_instances.size()); }
    const std::vector<KelSoundRequest>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

    // The attenuation of a play at `position` (converted) for minimum
    // distance m: 1 near, 1 / ((d - m) * 0.8333) further, 0 beyond 1024 units.
    float Attenuation(const float position[3], float minDistance) const;
    // Converts world (x, height, z) into (map x, height, map y).
    static void ToSoundSpace(const float world[3], float out[3]);

    // Random numbers 0..32767 for the variant choice (SoundRand).
    using Random = int (*)();
    void SetRandom(Random random) { m_random = random; }
    int NextRandom() const;

private:
    bool ReadDefinition(FILE* file, long& left);
    void StoreDefinition(std::unique_ptr<CSoundDefinition> definition);
    bool Muffled(const KelSoundInstance& instance) const;
    void ApplyMuffling(KelSoundInstance& instance);
    bool RefreshVolumes(KelSoundInstance& instance);
    int NextRandomIfWeighted(const CSoundDefinition& definition) const;
    int Play3D(KelSoundInstance& instance, const CSoundDefinition& definition, TAudioSample* sample, int channel,
               int32_t volume, bool& loops);
    void UpdateDelayed();
    void FreeEverything();
    void LogRequest(const KelSoundInstance& instance, int32_t subKey);
    bool Restart();

    TSoundConfig m_config;
    int32_t m_reserved[3] = {-1, -1, -1};
    float m_distanceFactor = kDefaultDistanceFactor;
    int32_t m_startupErrors = 0;
    bool m_started = false;
    std::map<uint32_t, TSoundDefinitionMap> m_definitions;
    std::set<KelSoundInstance*> m_instances;
    std::unique_ptr<CSoundInstanceGroup> m_group;
    std::unique_ptr<CDelayedSoundQueue> m_delayed;
    std::unique_ptr<CSampleCache> m_cache;
    std::unique_ptr<SMMusicManager> m_music;
    std::unique_ptr<SMReverbManager> m_reverb;
    float m_listenerPosition[3] = {0, 0, 0};
    float m_listenerVelocity[3] = {0, 0, 0};
    bool m_listenerInside = false;
    int m_muteCount = 0;
    std::vector<KelSoundRequest> m_requests;
    Random m_random = nullptr;
    // Which output Init opens (0 silent, 1 device).
    int m_outputKind = 0;
};

// Created by the loading order; null before.
extern KelSoundManager* g_SoundManager;

// Milliseconds of the sound subsystem: the game clock's timer.
uint32_t SoundNow();
// The sound subsystem's random numbers, 0..32767: the game's generator
// (the same sequence, a state of its own), so that what sounds never shifts
// the game's own draws.
int SoundRand();
void SeedSoundRand(uint32_t seed);
