// A held sound: a reference-counted handle on one key's definitions, with
// its position, muffling and the channels the manager keeps refreshing.
#pragma once

#include "sound/SoundDefinition.h"

#include <cstdint>
#include <iterator>
#include <set>
#include <vector>

struct TSoundChannelRecord {
    int32_t channel = -1;
    int32_t baseVolume = 0;
    int32_t currentVolume = 0;
    float minDistance = 0.0f;
    bool loops = false;
};

struct KelSoundInstance {
    int32_t key[3] = {0, 0, 0};
    bool hasPosition = false;
    // 1: heard plainly; 0 muffles every play (named as the sight test that
    // sets it names it: 1 when the listener's member sees the source).
    int32_t muffle = 1;
    bool muffled = false;
    int32_t placement = kPlacementFixed;
    const float* categoryVolume = nullptr;
    // Converted: (map x, height, map y).
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    // As last given (world coordinates), and whether under a roof.
    float worldPosition[3] = {0, 0, 0};
    bool inside = false;
    std::vector<TSoundChannelRecord> records;
    // Loops that queued plays started without a record: their caller was
    // told "queued", not a channel, so stopping the instance stops them.
    std::vector<int32_t> queuedLoops;
    int32_t references = 1;
    TSoundDefinitionMap* definitions = nullptr;
};

// The instances the manager refreshes when the listener moves.
class CSoundInstanceGroup {
public:
    void Add(KelSoundInstance* instance) { m_members.insert(instance); }
    void Remove(KelSoundInstance* instance) { m_members.erase(instance); }
    bool Contains(const KelSoundInstance* instance) const
    {
        return m_members.count(const_cast<KelSoundInstance*>(instance)) != 0;
    }
    size_t Size() const { return m_members.size(); }
    // Calls `keep` for each member and drops those it answers false for.
    template <typename F>
    void ApplyToAll(F keep)
    {
        for (auto it = m_members.begin(); it != m_members.end();)
            it = keep(*it) ? std::next(it) : m_members.erase(it);
    }

private:
    std::set<KelSoundInstance*> m_members;
};

// Plays that wait a number of sound updates.
struct TDelayedSound {
    KelSoundInstance* instance = nullptr;
    CSoundDefinition* definition = nullptr;
    int32_t sampleIndex = -1; // asked of the cache again when it plays
    int32_t channel = -1;
    int32_t variant = 0;
    int32_t volume = 0;
    int32_t delay = 0;
};

class CDelayedSoundQueue {
public:

    std::vector<TDelayedSound> entries;
    bool skip = false;
};
