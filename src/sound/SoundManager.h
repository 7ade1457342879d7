// The sound manager, as far as the shell and the controls use it yet: mute
// requests are counted, and music and ambience stay stopped while any is
// held. Sound instances are made for defined keys and every play request is
// recorded; nothing is played yet.
#pragma once

#include <cstdint>
#include <vector>

// A reference-counted handle on one sound key's definition.
struct KelSoundInstance {
    int32_t key[3];
    int32_t references;
    // Where it sounds (world coordinates) and whether under a roof.
    float position[3] = {0, 0, 0};
    int32_t covered = 0;
    // Whether the listener's party member sees the source (agents' sounds).
    int32_t muffle = 0;
};

// One request as the manager received it.
struct KelSoundRequest {
    int32_t key[3];
    int32_t variant;
    float position[3] = {0, 0, 0};
    int32_t covered = 0;
};

class KelSoundManager {
public:
    KelSoundManager() = default;
    ~KelSoundManager();
    KelSoundManager(const KelSoundManager&) = delete;
    KelSoundManager& operator=(const KelSoundManager&) = delete;

    // 1 adds a mute request, 0 takes one back.
    void SetMuted(int muted);
    bool IsMuted() const { return m_muteCount > 0; }
    // Per-frame sound work; nothing plays yet.
    void Update() {}

    // Makes the key known (a sound definition exists for it).
    void DefineSound(int32_t part0, int32_t part1, int32_t part2);
    // Sound off: no instances are made.
    void SetSoundOn(int on) { m_soundOn = on; }

    // Null when sound is off or the key has no definition.
    KelSoundInstance* CreateSoundInstance(int32_t part0, int32_t part1, int32_t part2);
    // Drops one reference; freed at 0. Null is ignored.
    void ReleaseSoundInstance(KelSoundInstance* instance);
    void SetInstancePosition(KelSoundInstance* instance, const float position[3], int32_t covered);
    // Where the listener stands (world coordinates).
    void SetListenerPosition(const float position[3]);
    const float* ListenerPosition() const { return m_listener; }
    // Records the request; the channel, -1 as nothing can be played yet.
    int PlayVariant(KelSoundInstance* instance, int32_t variant);
    // An instance for the key, its variant played, the instance released.
    void PlayOnce(int32_t part0, int32_t part1, int32_t part2, int32_t variant);

    const std::vector<KelSoundRequest>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }
    int LiveInstances() const { return m_liveInstances; }

private:
    bool IsDefined(int32_t part0, int32_t part1, int32_t part2) const;

    float m_listener[3] = {0, 0, 0};
    int m_muteCount = 0;
    int m_soundOn = 1;
    int m_liveInstances = 0;
    std::vector<KelSoundRequest> m_definitions;
    std::vector<KelSoundRequest> m_requests;
};

// Created by the loading order; null before.
extern KelSoundManager* g_SoundManager;
