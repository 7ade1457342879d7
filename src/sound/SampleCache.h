// File names of the sound definitions as small sample indices; samples
// loaded on first play and kept within a length budget (least recently used
// go first); streams opened per play. And the sound package the library
// reads its named files from.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSoundDefinition;
struct TAudioSample;
class CAudioStream;

// Frames of loaded samples kept at most (about 90 seconds at 22,050 Hz).
constexpr int32_t kSampleBudget = 2000000;

class CSampleCache {
public:
    virtual ~CSampleCache();

    void SetBudget(int32_t frames);
    // The name's index; the same name (case-sensitive) gives the same index
    // and becomes 3D when any definition naming it is.
    int32_t Register(const CSoundDefinition& definition, const char* name);
    // Null when missing; reports whether it loaded as 3D and its length in
    // seconds.
    TAudioSample* GetSample(int32_t index, bool* is3D, float* seconds);
    // A stream of its own for each play; the cache closes it when it ended
    // (`CloseEnded`) or at `Clear`. Null when it cannot be opened.
    CAudioStream* GetStream(int32_t index);
    void CloseEnded();
    void Clear();
    // Frees the least recently used sample once.
    void EvictOldest();

    // The open mode of a registered name.
    uint32_t OpenMode(int32_t index) const;
    const std::string* Name(int32_t index) const;
    int32_t Total() const { return m_total; }
    int32_t LoadedCount() const { return int32_t(m_loaded.size()); }
    bool IsLoaded(int32_t index) const { return m_loaded.count(index) != 0; }
    int32_t OpenStreamCount() const { return int32_t(m_streams.size()); }

    // Milliseconds for the last-use stamps.
    using Clock = uint32_t (*)();
    void SetClock(Clock clock) { m_clock = clock; }

private:
    struct TEntry {
        bool is3D = false;
        bool loop = false;
        bool notStream = true;
        std::string name;
    };
    struct TLoaded {
        TAudioSample* sample = nullptr;
        bool is3D = false;
        int32_t length = 0;
        uint32_t lastUse = 0;
    };

    std::map<int32_t, TEntry> m_registry;
    std::map<int32_t, TLoaded> m_loaded;
    std::vector<CAudioStream*> m_streams;
    int32_t m_budget = kSampleBudget;
    int32_t m_total = 0;
    int32_t m_next = 0;
    Clock m_clock = nullptr;
};

// The library reads its named files from "dat\sound.cmp" when it opens;
// without it, from disk. 1 when the package is in use.
int InstallFlatSoundCallbacks();
void RemoveFlatSoundCallbacks();
