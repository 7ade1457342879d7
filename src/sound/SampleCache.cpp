/*
 * Hands out samples and streams by the index under which their file name was registered. Samples
 * are loaded on first use and kept until the total length passes the budget, when the least
 * recently used go first; streams are opened anew for each request and closed once they have
 * ended. The free functions at the end make the audio system read its files from the sound
 * package.
 */
#include "sound/SampleCache.h"

#include "core/PackFile.h"
#include "platform/audio/AudioSystem.h"
#include "sound/SoundDefinition.h"

#include <algorithm>
#include <cstdio>

namespace {

// Turns a length in frames into seconds: 44100 frames are 2 seconds.
constexpr float kFramesPerSecond = 22050.0f;

// Owned here, and not null exactly while the package is installed.
TPackFile* g_soundPackage = nullptr;

void* OpenPackEntry(const char* name)
{
    return g_soundPackage ? g_soundPackage->OpenEntry(name, "rb") : nullptr;
}

void ClosePackEntry(void* handle)
{
    if (g_soundPackage)
        g_soundPackage->CloseEntry(static_cast<TPackStream*>(handle));
}

size_t ReadPackEntry(void* buffer, size_t size, void* handle)
{
    return PackRead(buffer, 1, size, static_cast<TPackStream*>(handle));
}

int SeekPackEntry(void* handle, long position, int mode)
{
    return PackSeek(static_cast<TPackStream*>(handle), position, mode);
}

long TellPackEntry(void* handle)
{
    return PackTell(static_cast<TPackStream*>(handle));
}

} // namespace

CSampleCache::~CSampleCache()
{
    Clear();
}

// Belongs before the first Register or after Clear: numbering restarts at 0 and the total is
// zeroed, but loaded samples and names stay in the maps.
void CSampleCache::SetBudget(int32_t frames)
{
    m_budget = frames;
    m_total = 0;
    m_next = 0;
}

int32_t CSampleCache::Register(const CSoundDefinition& definition, const char* name)
{
    for (auto& [index, entry] : m_registry)
        if (entry.name == name) {
            // One 3D user makes the shared entry 3D, while looping stays as first registered. A
            // sample already loaded keeps the mode it was loaded with.
            entry.is3D = entry.is3D || definition.is3D;
            return index;
        }
    const int32_t index = m_next++;
    m_registry[index] = TEntry{definition.is3D, definition.loop, !definition.stream, name};
    return index;
}

uint32_t CSampleCache::OpenMode(int32_t index) const
{
    const auto found = m_registry.find(index);
    if (found == m_registry.end())
        return 0;
    return (found->second.is3D ? kAudioHardware3D : kAudio2D) |
           (found->second.loop ? kAudioLoopNormal : kAudioLoopOff);
}

const std::string* CSampleCache::Name(int32_t index) const
{
    const auto found = m_registry.find(index);
    return found == m_registry.end() ? nullptr : &found->second.name;
}

// A hit only renews the time of last use; a miss loads the file and may free other samples to make
// room. A pointer from an earlier call can thus become invalid, so ask again by index.
TAudioSample* CSampleCache::GetSample(int32_t index, bool* is3D, float* seconds)
{
    // Without a clock all times are equal, and eviction goes by index alone.
    const uint32_t now = m_clock ? m_clock() : 0;
    const auto loaded = m_loaded.find(index);
    if (loaded != m_loaded.end()) {
        if (is3D)
            *is3D = loaded->second.is3D;
        if (seconds)
            *seconds = float(loaded->second.length) / kFramesPerSecond;
        loaded->second.lastUse = now;
        return loaded->second.sample;
    }
    const auto entry = m_registry.find(index);
    if (entry == m_registry.end())
        return nullptr;
    const char* name = entry->second.name.c_str();
    if (*name == '\\')
        ++name;
    TAudioSample* sample = g_AudioSystem.LoadSample(name, OpenMode(index));
    if (!sample) {
        char dropped[300];
        std::snprintf(dropped, sizeof dropped, "%s NOT FOUND !!\n", name);
        return nullptr;
    }
    g_AudioSystem.SetMinMaxDistance(sample, 2048.0f, 1.0e9f);
    const int32_t length = g_AudioSystem.SampleLength(sample);
    // The new length is counted before the sample joins the map, so it cannot evict itself. With a
    // budget of 1000, an older 600 and a newer 300 loaded, a new 500 makes 1400; dropping the 600
    // leaves 800. A sample larger than the budget empties the cache and is kept all the same.
    m_total += length;
    while (m_total > m_budget && !m_loaded.empty())
        EvictOldest();
    m_loaded[index] = TLoaded{sample, entry->second.is3D, length, now};
    if (is3D)
        *is3D = entry->second.is3D;
    if (seconds)
        *seconds = float(length) / kFramesPerSecond;
    return sample;
}

void CSampleCache::EvictOldest()
{
    if (m_loaded.empty())
        return;
    // Among equal times the lowest index, which the map's order gives.
    auto oldest = m_loaded.begin();
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it)
        if (it->second.lastUse < oldest->second.lastUse)
            oldest = it;
    g_AudioSystem.FreeSample(oldest->second.sample);
    m_total -= oldest->second.length;
    m_loaded.erase(oldest);
}

// Each call opens a separate stream, which the cache closes in CloseEnded or Clear.
CAudioStream* CSampleCache::GetStream(int32_t index)
{
    const auto entry = m_registry.find(index);
    if (entry == m_registry.end())
        return nullptr;
    CAudioStream* stream = g_AudioSystem.OpenStream(entry->second.name.c_str(), OpenMode(index));
    if (stream)
        m_streams.push_back(stream);
    return stream;
}

void CSampleCache::CloseEnded()
{
    std::erase_if(m_streams, [](CAudioStream* stream) {
        // Ownership is tested first, so the source of a stream that the audio system no longer
        // holds is not read. A channel of -1 counts as ended.
        if (g_AudioSystem.Owns(stream) && stream->source->channel != -1)
            return false;
        g_AudioSystem.CloseStream(stream);
        return true;
    });
}

void CSampleCache::Clear()
{
    for (auto& [index, loaded] : m_loaded)
        g_AudioSystem.FreeSample(loaded.sample);
    for (CAudioStream* stream : m_streams)
        g_AudioSystem.CloseStream(stream);
    m_loaded.clear();
    m_streams.clear();
    // Indices given out before are unknown from here on. The counter runs on, so new names do not
    // reuse them until SetBudget resets it.
    m_registry.clear();
    m_total = 0;
}

// Returns 1 if the package is installed, also when it already was, and 0 if it does not open,
// which leaves the audio system's callbacks as they were.
int InstallFlatSoundCallbacks()
{
    if (g_soundPackage)
        return 1;
    auto* package = new TPackFile;
    if (!package->Open("dat\\sound.cmp")) {
        package->Close();
        delete package;
        return 0;
    }
    // Set before the callbacks are handed over, because OpenPackEntry finds the package through
    // it.
    g_soundPackage = package;
    TAudioFileCallbacks callbacks;
    callbacks.open = OpenPackEntry;
    callbacks.close = ClosePackEntry;
    callbacks.read = ReadPackEntry;
    callbacks.seek = SeekPackEntry;
    callbacks.tell = TellPackEntry;
    g_AudioSystem.SetFileCallbacks(&callbacks);
    return 1;
}

// Streams read from the package should be closed before this, as ClosePackEntry does nothing once
// the pointer is null.
void RemoveFlatSoundCallbacks()
{
    if (!g_soundPackage)
        return;
    g_soundPackage->Close();
    delete g_soundPackage;
    g_soundPackage = nullptr;
    g_AudioSystem.SetFileCallbacks(nullptr);
}
