/*
 * Holds the sound settings and definitions and runs the start, the per-frame update and the close
 * of the sound subsystem. LoadConfig fills the settings, and Init opens the output from them,
 * creates the sample cache and then reads the definitions, whose sample names are registered in
 * that cache. Definitions are kept by packed key and sub key, and Choose picks one of a
 * definition's variants. A driver or channel setting changed after the start closes and starts
 * everything again. Region, menu, voice and mute calls are passed on to the music and reverb
 * managers.
 */
#include "sound/SoundManager.h"

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/GameClock.h"
#include "platform/audio/AudioSystem.h"
#include "platform/win32/GamePath.h"
#include "sound/MusicManager.h"
#include "sound/ReverbManager.h"
#include "sound/SampleCache.h"
#include "sound/SoundFiles.h"

#include <algorithm>
#include <cstring>

KelSoundManager* g_SoundManager = nullptr;

// The sample cache and g_AudioSystem.Update both get this clock, so they measure time on one
// scale.
uint32_t SoundNow()
{
    return ClockNow();
}

namespace {
uint32_t g_soundRandState = 1;
} // namespace

int SoundRand()
{
    // The product wraps modulo 2^32, and bits 16 to 30 become the result. From the starting state
    // 1 the next state is 2745024, which gives 41.
    g_soundRandState = g_soundRandState * 214013u + 2531011u;
    return int((g_soundRandState >> 16) & 0x7FFF);
}

void SeedSoundRand(uint32_t seed)
{
    g_soundRandState = seed;
}

namespace {

constexpr float kRolloff = 7.0f;
constexpr int32_t kMinHardwareChannels = 8;
// Beyond the software channels: the reserved ones the manager names.
constexpr int32_t kExtraChannels = 3;
// The extra channels count too, so Init accepts at most 1021 software channels.
constexpr int32_t kMaxChannels = 1024;
// Longest file name of a variant.
constexpr int32_t kMaxSoundName = 1024;
// Smallest variant record: length, no name, three floats.
constexpr long kMinVariantBytes = 16;

// Measures by seeking to the end and back, so reading goes on where it was. A failed tell or seek
// gives 0.
long RemainingBytes(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return end > here ? end - here : 0;
}

// The four bytes are read as an integer and copied bit for bit, since a cast would convert the
// number: 0x3F800000 has to come out as 1.0. On failure value stays as it was.
bool ReadFloat(FILE* file, long& left, float& value)
{
    int32_t bits = 0;
    if (!ReadSoundInt(file, left, bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// Volumes and priorities are 0.0 to 1.0 before they are scaled to 0 to 255;
// a file's wild value (or NaN) is brought into that range.
float SoundUnitRange(float value)
{
    // NaN fails the comparison and so becomes 0.0, as a negative number does; 1.7 becomes 1.0.
    return value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
}

bool WriteFloat(FILE* file, float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteLE32(file, bits);
}

void StartupWarning(const char* text)
{
    if (g_Config && g_Config->debug)
        Warning("%s", text);
}

} // namespace

// --- Definitions ---

void MakeWeightsCumulative(std::vector<TSoundVariant>& variants)
{
    // Each entry ends up with the sum of the weights before it, without its own: 2, 3, 1 becomes
    // 0, 2, 5. These are the lower bounds PickWeighted searches.
    float sum = 0.0f;
    for (TSoundVariant& variant : variants) {
        const float weight = variant.weight;
        variant.weight = sum;
        sum += weight;
    }
}

int32_t PickWeighted(const std::vector<float>& runningWeights, float r)
{
    // Going from the end finds the last lower bound that r has reached. With 0, 2, 5 and the total
    // 6, r = 3 gives 1 and r = 6 gives 3; an r below the first bound gives -1.
    for (int32_t i = int32_t(runningWeights.size()) - 1; i >= 0; --i)
        if (runningWeights[size_t(i)] <= r)
            return i;
    return -1;
}

int32_t CSoundDefinition::Choose(const KelSoundInstance* instance, float r)
{
    if (selection == kSelectWeighted) {
        std::vector<float> running;
        for (const TSoundVariant& variant : variants)
            running.push_back(variant.weight);
        const int32_t index = PickWeighted(running, r);
        // The entry after the real variants holds the total weight, so an r that reaches the total
        // lands there and means no variant.
        return index >= variantCount ? -1 : index;
    }
    if (selection == kSelectCycle) {
        // Every instance has its own place in the cycle, created as 0 on first use. Three variants
        // come out as 0, 1, 2, 0.
        int32_t& position = cyclePositions[instance];
        const int32_t index = position;
        position = variantCount > 0 ? (position + 1) % variantCount : 0;
        return index;
    }
    return 0;
}

// --- The manager ---

KelSoundManager::KelSoundManager() = default;

KelSoundManager::~KelSoundManager()
{
    if (m_started)
        Close();
    // DefineSound can store definitions without a start, so they are freed here as well; after
    // Close nothing is left to free.
    FreeEverything();
}

void KelSoundManager::SetOutput(EAudioOutput output)
{
    // Only noted here; the choice takes effect at the next Init.
    m_outputKind = output == EAudioOutput::kDevice ? 1 : 0;
}

int KelSoundManager::NextRandom() const
{
    // A function given to SetRandom replaces the built-in sequence, which then does not advance.
    return m_random ? m_random() : SoundRand();
}

void KelSoundManager::LoadConfig()
{
    // Without the file the current settings stay.
    FILE* file = GameFopen("sound.cfg", "rb");
    if (!file)
        return;
    long left = RemainingBytes(file);
    int32_t value = 0;
    if (ReadSoundInt(file, left, value))
        m_config.driver = value;
    if (ReadSoundInt(file, left, value))
        m_config.softwareChannels = value;
    if (ReadSoundInt(file, left, value))
        m_config.maxHardwareChannels = value;
    // A volume that cannot be read becomes 0.0, while the integers and the ambience volume keep
    // their earlier value.
    float* volumes[3] = {&m_config.effectsVolume, &m_config.speechVolume, &m_config.musicVolume};
    for (float* volume : volumes)
        if (!ReadFloat(file, left, *volume))
            *volume = 0.0f;
    if (ReadSoundInt(file, left, value))
        m_config.reverbEnabled = value == 1;
    float ambience = 0.0f;
    if (ReadFloat(file, left, ambience))
        m_config.ambienceVolume = ambience;
    std::fclose(file);
}

void KelSoundManager::SaveConfig() const
{
    FILE* file = GameFopen("sound.cfg", "wb");
    if (!file)
        return;
    // The order and the four-byte size must match LoadConfig, which finds each value only by its
    // place.
    WriteLE32(file, m_config.driver);
    WriteLE32(file, m_config.softwareChannels);
    WriteLE32(file, m_config.maxHardwareChannels);
    WriteFloat(file, m_config.effectsVolume);
    WriteFloat(file, m_config.speechVolume);
    WriteFloat(file, m_config.musicVolume);
    // Written as exactly 1 for on, because LoadConfig takes any other number as off.
    WriteLE32(file, m_config.reverbEnabled ? 1 : 0);
    WriteFloat(file, m_config.ambienceVolume);
    std::fclose(file);
}

// Works from m_config as it stands, so LoadConfig has to come first if the file is to count. Each
// failed check adds its own bit: a bad driver together with 4 hardware channels gives 4 | 2 = 6.
bool KelSoundManager::Init(int)
{
    m_startupErrors = 0;
    // The default 16 asks for 19 channels.
    const int32_t channels = m_config.softwareChannels + kExtraChannels;
    const EAudioOutput output = m_outputKind == 1 ? EAudioOutput::kDevice : EAudioOutput::kSilent;
    bool opened = channels > 0 && channels <= kMaxChannels && g_AudioSystem.Init(output, channels);
    // Without a device the game runs on the silent output.
    if (!opened && output == EAudioOutput::kDevice && channels > 0 && channels <= kMaxChannels)
        opened = g_AudioSystem.Init(EAudioOutput::kSilent, channels);
    // The driver count is asked only of an open output. A number outside it is not corrected but
    // stops the start.
    if (opened && (m_config.driver < 0 || m_config.driver >= g_AudioSystem.DriverCount())) {
        StartupWarning("SM_Listener_SetDriverFactorFAILED");
        m_startupErrors |= kSoundErrorDriver;
    }
    if (m_config.maxHardwareChannels < kMinHardwareChannels) {
        StartupWarning("SM_SetMaxHardwareChannelsFAILED");
        m_startupErrors |= kSoundErrorMaxChannels;
    }
    if (!opened) {
        StartupWarning("SM_InitFAILED");
        m_startupErrors |= kSoundErrorInit;
    }
    (void)kRolloff;
    // One error bit is enough to give up, and the output is closed before any sub-object is built.
    if (m_startupErrors) {
        g_AudioSystem.Close();
        return false;
    }
    // The cache has to exist before LoadDefinitions; without it ReadDefinition gives every variant
    // the sample -1.
    m_cache = std::make_unique<CSampleCache>();
    m_cache->SetBudget(kSampleBudget);
    m_cache->SetClock(SoundNow);
    LoadDefinitions();
    m_reserved[0] = 3;
    m_reserved[1] = 4;
    // This number moves with the software channel setting, while the first two are fixed.
    // ReservedChannel counts the three from 1.
    m_reserved[2] = m_config.softwareChannels;
    for (int32_t channel : m_reserved)
        if (!g_AudioSystem.SetReserved(channel, true))
            DebugPrint("Reserved Failed\n");
    m_group = std::make_unique<CSoundInstanceGroup>();
    m_reverb = std::make_unique<SMReverbManager>();
    m_reverb->Load();
    if (!m_music)
        m_music = std::make_unique<SMMusicManager>();
    m_music->Load();
    // Close swaps in a new music manager, so the volumes are handed over at every Init.
    m_music->SetVolumes(m_config.musicVolume, m_config.ambienceVolume, m_config.musicVolume);
    m_delayed = std::make_unique<CDelayedSoundQueue>();
    m_started = true;
    // The silent output's time starts now.
    g_AudioSystem.Update(SoundNow());
    return true;
}

// Unlike Init it checks no driver or hardware channel setting, records no error bits, loads no
// definitions and creates no music manager. On a started manager it does nothing.
bool KelSoundManager::StartSilent()
{
    if (m_started)
        return true;
    // An output already open (another manager's, the voices') is kept.
    if (!g_AudioSystem.IsOpen() && !g_AudioSystem.Init(EAudioOutput::kSilent, m_config.softwareChannels + kExtraChannels))
        return false;
    m_cache = std::make_unique<CSampleCache>();
    m_cache->SetBudget(kSampleBudget);
    m_cache->SetClock(SoundNow);
    m_reserved[0] = 3;
    m_reserved[1] = 4;
    m_reserved[2] = m_config.softwareChannels;
    for (int32_t channel : m_reserved)
        g_AudioSystem.SetReserved(channel, true);
    m_group = std::make_unique<CSoundInstanceGroup>();
    m_reverb = std::make_unique<SMReverbManager>();
    m_delayed = std::make_unique<CDelayedSoundQueue>();
    m_started = true;
    g_AudioSystem.Update(SoundNow());
    return true;
}

void KelSoundManager::FreeEverything()
{
    // Register was given the definitions by reference, so the cache is emptied while they still
    // exist.
    if (m_cache)
        m_cache->Clear();
    for (auto& [key, bySubKey] : m_definitions)
        for (auto& [subKey, definition] : bySubKey)
            delete definition;
    m_definitions.clear();
    // The manager owns the instances: a pointer a caller still holds is invalid from here on.
    for (KelSoundInstance* instance : m_instances)
        delete instance;
    m_instances.clear();
    m_group.reset();
    m_reverb.reset();
    m_delayed.reset();
}

int KelSoundManager::Close()
{
    // This also drops what DefineSound made; a later Init brings back only the definitions in the
    // file.
    FreeEverything();
    m_cache.reset();
    // The music manager stays; its streams go with the library.
    if (m_music)
        m_music = std::make_unique<SMMusicManager>();
    g_AudioSystem.Close();
    m_started = false;
    return 1;
}

// Stores a definition with sub key 0 for a key that has none. A key that already has definitions
// keeps them unchanged.
void KelSoundManager::DefineSound(int32_t k0, int32_t k1, int32_t k2)
{
    auto definition = std::make_unique<CSoundDefinition>();
    definition->k0 = k0;
    definition->k1 = k1;
    definition->k2 = k2;
    definition->variantCount = 1;
    definition->variants.resize(1);
    const TSoundDefinitionMap* existing = Definitions(k0, k1, k2);
    definition->subKey = existing ? existing->rbegin()->first + 1 : 0;
    if (!existing)
        StoreDefinition(std::move(definition));
}

bool KelSoundManager::ReadDefinition(FILE* file, long& left)
{
    // Until StoreDefinition takes it over, the record belongs to d, so each early return frees it.
    auto d = std::make_unique<CSoundDefinition>();
    int32_t value[12] = {};
    // The first field meeting the end ends the file.
    if (!ReadSoundInt(file, left, d->k0))
        return false;
    bool ok = ReadSoundInt(file, left, d->k1) && ReadSoundInt(file, left, d->k2) && ReadSoundInt(file, left, d->subKey) &&
              ReadSoundInt(file, left, d->category) && ReadSoundInt(file, left, d->placement);
    if (ok && !ReadFloat(file, left, d->priority))
        ok = false;
    d->priority = SoundUnitRange(d->priority);
    for (int i = 0; ok && i < 9; ++i)
        ok = ReadSoundInt(file, left, value[i]);
    if (!ok)
        return false;
    // The true value differs by field: 1 for the loop and the two flag bits, 2 for 3D and
    // streaming.
    d->loop = value[0] == 1;
    d->flags = (value[1] == 1 ? 1u : 0u) | (value[2] == 1 ? 2u : 0u);
    d->reserved = value[3];
    d->selection = value[4];
    d->is3D = value[5] == 2;
    d->stream = value[6] == 2;
    d->startDelay = value[7];
    const int32_t count = value[8];
    // The count is checked against the bytes left before memory is taken for it. A weighted
    // variant needs at least 20 bytes, so with 100 left a count of 5 passes and 6 is refused.
    const long perVariant = kMinVariantBytes + (d->selection == kSelectWeighted ? 4 : 0);
    if (count < 0 || count > left / perVariant)
        return false;
    d->variantCount = count;
    // A weighted definition has one entry more than variantCount, so loops over the real variants
    // must stop at variantCount, not at the vector's size.
    d->variants.resize(size_t(count) + (d->selection == kSelectWeighted ? 1 : 0));
    for (int32_t i = 0; i < count; ++i) {
        TSoundVariant& variant = d->variants[size_t(i)];
        std::string name;
        if (!ReadSoundString(file, left, name, kMaxSoundName))
            return false;
        variant.sample = m_cache ? m_cache->Register(*d, name.c_str()) : -1;
        float volume = 0.0f;
        if (!ReadFloat(file, left, variant.minDistance) || !ReadFloat(file, left, variant.secondDistance) ||
            !ReadFloat(file, left, volume))
            return false;
        // The fraction is cut off: 0.5 becomes 127.
        variant.volume = int32_t(SoundUnitRange(volume) * 255.0f);
        if (d->selection == kSelectWeighted && !ReadFloat(file, left, variant.weight))
            return false;
    }
    if (d->selection == kSelectWeighted) {
        // The total has to be summed before MakeWeightsCumulative overwrites the single weights.
        // The weights 2, 3, 1 end as 0, 2, 5, with 6 in the extra entry.
        float total = 0.0f;
        for (int32_t i = 0; i < count; ++i)
            total += d->variants[size_t(i)].weight;
        MakeWeightsCumulative(d->variants);
        d->variants.back() = TSoundVariant{};
        d->variants.back().weight = total;
    }
    // StoreDefinition packs the three parts into one 32-bit key, so their limits are checked
    // first.
    if (d->k0 > kSoundKeyPartLimit || d->k1 > kSoundKeyPartLimit || d->k2 > kSoundKeyLastLimit)
        FatalError("Sound key out of range (%ld,%ld,%ld)", long(d->k0), long(d->k1), long(d->k2));
    StoreDefinition(std::move(d));
    return true;
}

void KelSoundManager::StoreDefinition(std::unique_ptr<CSoundDefinition> definition)
{
    // A later record with the same key and sub key replaces the earlier one. A new slot starts as
    // null, where the delete does nothing; the map then owns the raw pointer.
    TSoundDefinitionMap& bySubKey = m_definitions[PackSoundKey(definition->k0, definition->k1, definition->k2)];
    CSoundDefinition*& slot = bySubKey[definition->subKey];
    delete slot;
    slot = definition.release();
}

void KelSoundManager::LoadDefinitions()
{
    FILE* file = GameFopen("sound\\nsound.dat", "rb");
    if (!file)
        return;
    long left = RemainingBytes(file);
    // Each record is stored as soon as it is read, so one that is cut short ends the loading but
    // keeps those before it.
    while (ReadDefinition(file, left)) {
    }
    std::fclose(file);
}

const TSoundDefinitionMap* KelSoundManager::Definitions(int32_t k0, int32_t k1, int32_t k2) const
{
    // The lookup uses find because operator[] would add an empty entry for every unknown key asked
    // for.
    const auto found = m_definitions.find(PackSoundKey(k0, k1, k2));
    return found == m_definitions.end() || found->second.empty() ? nullptr : &found->second;
}

// --- Volumes and drivers ---

bool KelSoundManager::SetVolumeA(float v)
{
    m_config.effectsVolume = v;
    return true;
}

bool KelSoundManager::SetVolumeB(float v)
{
    // The voice player reads this when it starts a line, so a line already playing keeps its
    // volume.
    m_config.speechVolume = v;
    return true;
}

bool KelSoundManager::SetVolumeC(float v)
{
    // An existing music manager hears of the change at once; otherwise the value waits for Init to
    // hand it over.
    m_config.musicVolume = v;
    if (m_music)
        m_music->SetVolumes(m_config.musicVolume, m_config.ambienceVolume, m_config.musicVolume);
    return true;
}

bool KelSoundManager::SetVolumeD(float v)
{
    m_config.ambienceVolume = v;
    if (m_music)
        m_music->SetVolumes(m_config.musicVolume, m_config.ambienceVolume, m_config.musicVolume);
    return true;
}

int KelSoundManager::GetDriverCount() const
{
    return g_AudioSystem.DriverCount();
}

wchar_t* KelSoundManager::GetDriverName(int index) const
{
    const std::string name = g_AudioSystem.DriverName(index);
    if (name.empty())
        return nullptr;
    auto* wide = new wchar_t[name.size() + 1];
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9 and is not
    // sign-extended.
    for (size_t i = 0; i < name.size(); ++i)
        wide[i] = wchar_t(static_cast<unsigned char>(name[i]));
    wide[name.size()] = 0;
    return wide;
}

int KelSoundManager::GetDriverCaps(int index) const
{
    return index >= 0 && index < g_AudioSystem.DriverCount() && !g_AudioSystem.IsSilent() ? 3 : 0;
}

bool KelSoundManager::Restart()
{
    Close();
    return Init(0);
}

bool KelSoundManager::SetDriver(int32_t index)
{
    // After the start, the new value is tried with a full restart. If that fails, the old value is
    // put back and started again, and the answer is false. Before the start the value is stored
    // unchecked.
    const int32_t old = m_config.driver;
    m_config.driver = index;
    if (!m_started || Restart())
        return true;
    m_config.driver = old;
    Restart();
    return false;
}

bool KelSoundManager::SetSoftwareChannels(int32_t n)
{
    const int32_t old = m_config.softwareChannels;
    m_config.softwareChannels = n + 3;
    if (!m_started || Restart())
        return true;
    m_config.softwareChannels = old;
    Restart();
    return false;
}

bool KelSoundManager::SetMaxHardwareChannels(int32_t n)
{
    const int32_t old = m_config.maxHardwareChannels;
    // On a started manager a value below 8 makes Init fail, so asking for 4 brings the old value
    // back.
    m_config.maxHardwareChannels = n;
    if (!m_started || Restart())
        return true;
    m_config.maxHardwareChannels = old;
    Restart();
    return false;
}

bool KelSoundManager::SetDistanceFactor(float f)
{
    m_distanceFactor = f;
    return true;
}

bool KelSoundManager::SetReverbEnabled(bool on)
{
    // Only the flag changes; EnterRegion and LeaveRegion look at it for reverb regions.
    m_config.reverbEnabled = on;
    return true;
}

// --- Regions, counters, update ---

void KelSoundManager::EnterRegion(int32_t index, int32_t kind)
{
    // Here 0 means music and 1 reverb, unlike kMusicRegionKind and kReverbRegionKind, which are 1
    // and 2. Music regions are passed on even before the start.
    if (kind == 0 && m_music)
        m_music->EnterRegion(index);
    else if (kind == 1 && m_started && m_config.reverbEnabled && m_reverb)
        m_reverb->EnterRegion(index);
}

void KelSoundManager::LeaveRegion(int32_t index, int32_t kind)
{
    if (kind == 0 && m_music)
        m_music->LeaveRegion(index);
    else if (kind == 1 && m_started && m_config.reverbEnabled && m_reverb)
        m_reverb->LeaveRegion(index);
}

void KelSoundManager::SetMenuActive(bool on)
{
    if (m_music)
        m_music->SetMenuActive(on);
}

void KelSoundManager::SetVoiceActive(bool on)
{
    if (m_music)
        m_music->SetVoiceActive(on);
}

void KelSoundManager::SetMuted(int muted)
{
    // Requests are counted, so the calls 1, 1, 0 still leave the manager muted. A 0 without an
    // open request is dropped and does not reach the music manager.
    if (muted)
        ++m_muteCount;
    else if (m_muteCount > 0)
        --m_muteCount;
    else
        return;
    if (m_music)
        m_music->SetMuted(muted != 0);
}

void KelSoundManager::Update()
{
    if (m_music)
        m_music->Update();
    // Delayed plays are handled before the output is updated, and the cache closes ended samples
    // after it.
    if (m_started)
        UpdateDelayed();
    g_AudioSystem.Update(SoundNow());
    if (m_cache)
        m_cache->CloseEnded();
}

void KelSoundManager::LogRequest(const KelSoundInstance& instance, int32_t subKey)
{
    // Dropping the older half at once avoids moving the whole log on every request. A full log
    // goes from 4096 entries to 2048 before the new one is added.
    if (m_requests.size() >= kSoundRequestLog)
        m_requests.erase(m_requests.begin(), m_requests.begin() + ptrdiff_t(kSoundRequestLog / 2));
    KelSoundRequest request{{instance.key[0], instance.key[1], instance.key[2]}, subKey};
    std::copy(instance.worldPosition, instance.worldPosition + 3, request.position);
    request.covered = instance.inside ? 1 : 0;
    m_requests.push_back(request);
}
