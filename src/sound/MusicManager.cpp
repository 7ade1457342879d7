/*
 * Plays one music track and one ambience loop for the region the player is in, crossfading
 * whenever the region, the time of day or a timer asks for another. Load reads the tracks, loops
 * and regions and ties them to the game's region indices; until it has succeeded, region, menu,
 * voice, mute and Update calls return at once. EnterRegion only notes a wish, which Update turns
 * into event bits, a weighted choice and a pair of fades. The maps own the entries, while the
 * three playing lists hold bare pointers to them. Fades advance only in Update, so it has to run
 * regularly.
 */
#include "sound/MusicManager.h"

#include "core/ByteOrder.h"
#include "core/TimeOfDay.h"
#include "platform/audio/AudioSystem.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundDefinition.h"
#include "sound/SoundManager.h"
#include "sound/SoundFiles.h"
#include "sound/SoundWorld.h"

#include <algorithm>
#include <cstring>

TSoundWorldHooks g_SoundWorldHooks;

namespace {

// Music plays once: its end clears `playing`, the list empties and Update picks another track.
// Ambience loops until it is faded out.
constexpr uint32_t kMusicMode = kAudio2D | kAudioMono | kAudio8Bits | kAudioLoopOff;
constexpr uint32_t kAmbienceMode = kAudio2D | kAudioLoopNormal;
// A longer gap between two steps counts as no time, so a fade does not jump to its end after a
// pause.
constexpr uint32_t kStepGapMs = 5000;
// Only has to exceed kRegionSettleMs; EnterRegion backdates by it to skip the wait.
constexpr uint32_t kAtOnceMs = 10000000;
constexpr int32_t kMaxMusicName = 1024;
constexpr float kRandomScale = 1.0f / 32767.0f;

constexpr uint32_t kEventRegion = 1;
constexpr uint32_t kMusicEventDay = 0x10;
constexpr uint32_t kMusicEventTimer = 0x20;
// The two masks number their bits differently: 0x10 is the day change for music but the timer for
// ambience. Only kEventRegion is common to both.
constexpr uint32_t kAmbienceEventDay = 8;
constexpr uint32_t kAmbienceEventTimer = 0x10;

int32_t GameHour()
{
    // Without a clock it is noon, which counts as day in both tests below.
    return g_TimeOfDay ? g_TimeOfDay->m_hour : 12;
}

} // namespace

bool IsMusicDayHour(int32_t hour)
{
    return hour >= 8 && hour < 20;
}

bool IsMusicDayChangeHour(int32_t hour)
{
    // Hour 8 is still night here but already day for choosing. Going from 7 to 8 raises no event;
    // going from 8 to 9 does, and the choice then falls on the day list.
    return hour > 8 && hour < 20;
}

// --- Entries ---

SMAmbienceEntry::~SMAmbienceEntry()
{
    // The callback holds a bare pointer to this entry, so it is taken off before the stream closes
    // and the entry goes away.
    if (stream) {
        g_AudioSystem.SetEndCallback(stream, nullptr, nullptr);
        g_AudioSystem.CloseStream(stream);
    }
}

bool SMAmbienceEntry::Read(FILE* file, long& left)
{
    // The parameter hides the member of the same name, hence `this->file`.
    return ReadSoundString(file, left, name, kMaxMusicName) && ReadSoundString(file, left, this->file, kMaxMusicName);
}

bool SMAmbienceEntry::OpenPath(const std::string& path, uint32_t mode)
{
    if (stream)
        return true;
    stream = g_AudioSystem.OpenStream(path.c_str(), mode);
    if (!stream) {
        Check();
        return false;
    }
    return true;
}

bool SMAmbienceEntry::Open()
{
    if (stream)
        return true;
    if (!OpenPath("wav\\ambience\\" + file, kAmbienceMode))
        return false;
    // Only a newly opened loop starts from silence; one whose stream is still open returned above
    // and keeps its volume.
    volume = 0.0f;
    return true;
}

void SMAmbienceEntry::Check()
{
    // The trace of a stream that does not open prints nothing.
}

void SMAmbienceEntry::OnEnd(CAudioStream*, void* user)
{
    // The stream stays open, so a later FadeTo can play it again. StepList drops the entry from
    // its list at the next Update.
    static_cast<SMAmbienceEntry*>(user)->playing = false;
}

// Opens and starts the stream when needed, then sets up a fade that Step carries out. False means
// that no stream or no channel was to be had, and no fade is left running.
bool SMAmbienceEntry::FadeTo(float newTarget, int32_t ms)
{
    fading = false;
    if (!stream && !Open())
        return false;
    if (!playing) {
        channel = g_AudioSystem.PlayStream(-1, stream);
        if (channel == -1)
            return false;
        // The mixer takes 0 to 255, so a volume of 0.5 becomes 127.
        g_AudioSystem.SetVolume(channel, int(volume * 255.0f));
        g_AudioSystem.SetEndCallback(stream, OnEnd, this);
        playing = true;
    }
    if (newTarget == volume)
        return true;
    fading = true;
    target = newTarget;
    // Step divides by this time, so it must not be zero.
    fadeTime = std::max(ms, 1);
    lastTime = SoundNow();
    return true;
}

// Moves the volume by elapsed time over fadeTime, which is therefore the time for the whole range
// from 0 to 1. With 3000 ms, a step of 300 ms changes it by 0.1, and a fade from 1.0 to 0.5 ends
// after 1500 ms.
void SMAmbienceEntry::Step()
{
    const uint32_t now = SoundNow();
    if (now - lastTime > kStepGapMs)
        lastTime = now;
    if (fading) {
        const float step = float(now - lastTime) / float(fadeTime);
        // The clamp makes the last step land exactly on the target, which the comparison of floats
        // below relies on.
        volume = volume < target ? std::min(target, volume + step) : std::max(target, volume - step);
        if (stream) {
            g_AudioSystem.SetVolume(channel, int(volume * 255.0f));
            if (volume != target) {
                lastTime = now;
                return;
            }
            // A fade to silence gives up the stream, so the entry leaves its list and the next
            // FadeTo opens the file afresh.
            if (target == 0.0f) {
                g_AudioSystem.SetEndCallback(stream, nullptr, nullptr);
                g_AudioSystem.CloseStream(stream);
                stream = nullptr;
                playing = false;
            }
        }
        fading = false;
    }
    lastTime = now;
}

bool SMMusicEntry::Read(FILE* file, long& left)
{
    int32_t count = 0;
    // A pair takes 8 bytes, so 80 bytes left allow at most 10 pairs. This keeps a damaged count
    // from causing a huge allocation.
    if (!SMAmbienceEntry::Read(file, left) || !ReadSoundInt(file, left, count) || count < 0 || count > left / 8)
        return false;
    pairs.resize(size_t(count));
    for (auto& [a, b] : pairs)
        if (!ReadSoundInt(file, left, a) || !ReadSoundInt(file, left, b))
            return false;
    return true;
}

bool SMMusicEntry::Open()
{
    // Unlike the base class this leaves the volume alone: a track that was faded out stands at 0,
    // one that played to its end at its last level.
    return stream != nullptr || OpenPath("wav\\music\\" + file, kMusicMode);
}

void SMMusicEntry::Check()
{
}

// --- The manager ---

SMMusicManager::~SMMusicManager() = default;

SMMusicRegion* SMMusicManager::FindRegion(const std::string& name) const
{
    // The index operator would add a null region for an unknown name; find leaves the map as it
    // is.
    const auto found = m_regions.find(name);
    return found == m_regions.end() ? nullptr : found->second.get();
}

SMAmbienceEntry* SMMusicManager::FindMusic(const std::string& name) const
{
    const auto found = m_music.find(name);
    return found == m_music.end() ? nullptr : found->second.get();
}

SMAmbienceEntry* SMMusicManager::FindAmbience(const std::string& name) const
{
    const auto found = m_ambience.find(name);
    return found == m_ambience.end() ? nullptr : found->second.get();
}

// Reads names with weights and turns the weights into running sums. Weights 1 and 3 give three
// records, the last without an entry and with the total 4.
bool SMMusicManager::ReadList(FILE* file, long& left, TWeightedList& list, bool music)
{
    int32_t count = 0;
    if (!ReadSoundInt(file, left, count) || count < 0 || count > left / 8)
        return false;
    std::vector<TSoundVariant> weights(size_t(count) + 1);
    list.assign(size_t(count) + 1, TWeightedEntry{});
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        int32_t bits = 0;
        if (!ReadSoundString(file, left, name, kMaxMusicName) || !ReadSoundInt(file, left, bits))
            return false;
        float weight = 0.0f;
        // The file holds the bits of a float, read as an integer and copied over unchanged.
        std::memcpy(&weight, &bits, sizeof weight);
        // An unknown name gives a null entry but keeps its weight, so Choose can draw nothing.
        list[size_t(i)].entry = music ? FindMusic(name) : FindAmbience(name);
        weights[size_t(i)].weight = weight;
        total += weight;
    }
    MakeWeightsCumulative(weights);
    for (size_t i = 0; i < list.size(); ++i)
        list[i].weight = weights[i].weight;
    list.back().weight = total;
    return true;
}

// Music and ambience must come before the regions, whose lists look up their entries by name. Each
// item is stored only once it is read in full, so a cut file leaves no half-read one behind.
bool SMMusicManager::ReadFile(FILE* file, long left)
{
    int32_t count = 0;
    if (!ReadSoundInt(file, left, count) || count < 0 || count > left / 12)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<SMMusicEntry>();
        if (!entry->Read(file, left))
            return false;
        const std::string name = entry->name;
        // A repeated name replaces the earlier entry.
        m_music[name] = std::move(entry);
    }
    if (!ReadSoundInt(file, left, count) || count < 0 || count > left / 8)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<SMAmbienceEntry>();
        if (!entry->Read(file, left))
            return false;
        const std::string name = entry->name;
        m_ambience[name] = std::move(entry);
    }
    // The smallest region takes 28 bytes: the length of its name, five list counts and the flag, 4
    // bytes each.
    if (!ReadSoundInt(file, left, count) || count < 0 || count > left / 28)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto region = std::make_unique<SMMusicRegion>();
        int32_t atOnce = 0;
        if (!ReadSoundString(file, left, region->name, kMaxMusicName) || !ReadList(file, left, region->dayMusic, true) ||
            !ReadList(file, left, region->nightMusic, true) || !ReadList(file, left, region->thirdMusic, true) ||
            !ReadList(file, left, region->dayAmbience, false) ||
            !ReadList(file, left, region->nightAmbience, false) || !ReadSoundInt(file, left, atOnce))
            return false;
        region->switchAtOnce = atOnce == 1;
        const std::string name = region->name;
        m_regions[name] = std::move(region);
    }
    return true;
}

void SMMusicManager::BindRegions()
{
    const int32_t count = g_SoundWorldHooks.regionCount(kMusicRegionKind);
    // A region the file does not know is bound to null, which EnterRegion ignores.
    for (int32_t i = 0; i < count; ++i)
        if (const char* name = g_SoundWorldHooks.regionName(kMusicRegionKind, i))
            m_binding[i] = FindRegion(name);
    // Index -1 stands for the default region, which is also current until another one is entered.
    m_binding[-1] = FindRegion("Default");
    m_current = m_binding[-1];
}

void SMMusicManager::Load()
{
    m_current = m_pending = nullptr;
    m_menuCounter = m_voiceCounter = m_muteCounter = 0;
    m_switchAtOnce = false;
    m_musicEvents = m_ambienceEvents = 0;
    m_titleRestart = -1;
    m_hour = GameHour();
    m_now = SoundNow();
    FILE* file = GameFopen("sound\\music.dat", "rb");
    if (!file)
        return;
    // If the size cannot be found it stays 0 and ReadFile stops at the first count, leaving the
    // tables as they were.
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A file cut short keeps what was read before the cut.
    ReadFile(file, std::max(size, 0L));
    std::fclose(file);
    BindRegions();
    m_loaded = true;
}

void SMMusicManager::FadeList(std::list<SMAmbienceEntry*>& list, float volume)
{
    for (SMAmbienceEntry* entry : list)
        entry->FadeTo(volume, kMusicFadeMs);
}

void SMMusicManager::Append(std::list<SMAmbienceEntry*>& list, SMAmbienceEntry* entry)
{
    list.push_back(entry);
    // Removes only neighbouring duplicates, so choosing the last track again does not list it
    // twice.
    list.unique();
}

void SMMusicManager::StepList(std::list<SMAmbienceEntry*>& list)
{
    for (SMAmbienceEntry* entry : list)
        entry->Step();
    list.remove_if([](const SMAmbienceEntry* entry) { return !entry->IsPlaying(); });
}

void SMMusicManager::SetVolumes(float music, float ambience, float title)
{
    // Stored even before loading, so that volumes set early apply to the first track.
    m_musicVolume = music;
    m_ambienceVolume = ambience;
    m_titleVolume = title;
    if (!m_loaded)
        return;
    FadeList(m_ambienceList, m_ambienceVolume);
    FadeList(m_musicList, m_musicVolume);
    FadeList(m_titleList, m_titleVolume);
}

void SMMusicManager::EnterRegion(int32_t index)
{
    if (!m_loaded)
        return;
    const auto bound = m_binding.find(index);
    if (bound == m_binding.end() || !bound->second)
        return;
    // A newer region replaces the waiting one and restarts the wait, so crossing a region quickly
    // does not change the music.
    m_pending = bound->second;
    m_pendingTime = m_now;
    if (m_pending->switchAtOnce || m_switchAtOnce) {
        // Makes the wait look long over, so the next Update switches. The unsigned difference
        // taken there holds even if this wraps below zero.
        m_pendingTime = m_now - kAtOnceMs;
        m_switchAtOnce = false;
    }
}

void SMMusicManager::LeaveRegion(int32_t index)
{
    if (!m_loaded)
        return;
    const auto bound = m_binding.find(index);
    // Leaving changes no music by itself; the flag lets the next region entered skip its wait.
    if (bound != m_binding.end() && bound->second && bound->second->switchAtOnce)
        m_switchAtOnce = true;
}

void SMMusicManager::SetMenuActive(bool on)
{
    if (!m_loaded)
        return;
    m_menuCounter += on ? 1 : -1;
    ApplyCounters();
}

void SMMusicManager::SetVoiceActive(bool on)
{
    if (!m_loaded)
        return;
    // Voices may overlap, and the volume returns when the last one ends. A surplus end is ignored.
    if (on)
        ++m_voiceCounter;
    else if (m_voiceCounter > 0)
        --m_voiceCounter;
    ApplyCounters();
}

void SMMusicManager::SetMuted(bool on)
{
    if (!m_loaded)
        return;
    m_muteCounter += on ? 1 : -1;
    ApplyCounters();
}

void SMMusicManager::StartTitle()
{
    SMAmbienceEntry* title = FindMusic("Title");
    if (title && title->FadeTo(m_titleVolume, kMusicFadeMs))
        Append(m_titleList, title);
}

// Mute outranks the menu, and the menu outranks a voice. Each case fades the lists to the level it
// wants, so overlapping states settle correctly when one of them ends.
void SMMusicManager::ApplyCounters()
{
    m_now = SoundNow();
    if (m_muteCounter > 0) {
        FadeList(m_ambienceList, 0.0f);
        FadeList(m_musicList, 0.0f);
        FadeList(m_titleList, 0.0f);
        return;
    }
    if (m_menuCounter > 0) {
        FadeList(m_ambienceList, 0.0f);
        FadeList(m_musicList, 0.0f);
        FadeList(m_titleList, m_titleVolume);
        // A title still fading out was turned up again just above; only an empty list needs a new
        // start.
        if (m_titleList.empty())
            StartTitle();
        return;
    }
    const float share = m_voiceCounter > 0 ? 0.5f : 1.0f;
    FadeList(m_ambienceList, m_ambienceVolume * share);
    FadeList(m_musicList, m_musicVolume * share);
    FadeList(m_titleList, 0.0f);
    if (!m_current)
        return;
    // The loops may have faded out and closed during a menu or mute, leaving nothing to turn up. A
    // remainder by 1 is 0, so the timer is due as soon as the clock moves on.
    if (m_ambienceList.empty()) {
        m_current->ambienceTimer = m_now + uint32_t(SoundRand() % 1);
        m_current->ambienceArmed = true;
    }
    if (m_musicList.empty()) {
        m_current->musicTimer = m_now + uint32_t(SoundRand() % 10);
        m_current->musicArmed = true;
    }
}

// Draws by weight from the day or night list for m_hour, which GatherEvents has just refreshed. A
// night draw without result falls back to the day list, but not the other way round. The timer is
// disarmed whatever the reason for the choice.
SMAmbienceEntry* SMMusicManager::Choose(SMMusicRegion* region, bool music)
{
    if (!region)
        return nullptr;
    auto pick = [](const TWeightedList& list) -> SMAmbienceEntry* {
        std::vector<float> running;
        for (const TWeightedEntry& record : list)
            running.push_back(record.weight);
        const int32_t index = PickWeighted(running, float(SoundRand()) * kRandomScale);
        return index < 0 ? nullptr : list[size_t(index)].entry;
    };
    const bool day = IsMusicDayHour(m_hour);
    SMAmbienceEntry* chosen = nullptr;
    if (music) {
        chosen = pick(day ? region->dayMusic : region->nightMusic);
        if (!chosen && !day)
            chosen = pick(region->dayMusic);
        region->musicArmed = false;
    } else {
        chosen = pick(day ? region->dayAmbience : region->nightAmbience);
        if (!chosen && !day)
            chosen = pick(region->dayAmbience);
        region->ambienceArmed = false;
    }
    return chosen;
}

void SMMusicManager::GatherEvents()
{
    if (m_pending && m_now - m_pendingTime > kRegionSettleMs) {
        // Coming back to the current region before the wait is over leaves its track playing.
        if (m_pending == m_current) {
            m_pending = nullptr;
        } else {
            m_musicEvents |= kEventRegion;
            m_ambienceEvents |= kEventRegion;
        }
    }
    const int32_t hour = GameHour();
    if (IsMusicDayChangeHour(hour) != IsMusicDayChangeHour(m_hour)) {
        m_musicEvents |= kMusicEventDay;
        m_ambienceEvents |= kAmbienceEventDay;
    }
    // Stored only after the comparison, which needs the hour of the previous Update.
    m_hour = hour;
    if (!m_current)
        return;
    if (m_current->musicArmed && m_current->musicTimer < m_now) {
        m_musicEvents |= kMusicEventTimer;
        m_current->musicArmed = false;
    }
    if (m_current->ambienceArmed && m_current->ambienceTimer < m_now)
        m_ambienceEvents |= kAmbienceEventTimer;
}

void SMMusicManager::Update()
{
    if (!m_loaded)
        return;
    m_now = SoundNow();
    GatherEvents();
    // The region changes before anything is chosen, so the new track comes from the new region's
    // lists.
    if (m_musicEvents & kEventRegion) {
        m_current = m_pending;
        m_pending = nullptr;
    }
    if (m_musicEvents) {
        SMAmbienceEntry* track = Choose(m_current, true);
        // Everything playing is sent to silence first. If the same track is chosen again, the
        // FadeTo below turns it back up and it plays on without a break.
        FadeList(m_musicList, 0.0f);
        if (track && m_menuCounter <= 0 && track->FadeTo(m_musicVolume, kMusicFadeMs))
            Append(m_musicList, track);
        // Cleared even when no track started; the empty list arms the timer again below.
        m_musicEvents = 0;
    }
    if (m_ambienceEvents) {
        SMAmbienceEntry* loop = Choose(m_current, false);
        FadeList(m_ambienceList, 0.0f);
        if (loop && m_menuCounter <= 0 && loop->FadeTo(m_ambienceVolume, kMusicFadeMs))
            Append(m_ambienceList, loop);
        m_ambienceEvents = 0;
    }
    // Stepping comes before the mute test, as the fades to silence must go on while muted.
    StepList(m_ambienceList);
    StepList(m_musicList);
    StepList(m_titleList);
    if (m_muteCounter > 0)
        return;
    if (m_menuCounter > 0) {
        if (!m_titleList.empty())
            return;
        if (m_titleRestart == -1) {
            // Plans the title's return 5000 to 9999 ms ahead: at 20000 it falls between 25000 and
            // 29999. The wider type leaves room for -1 as "none planned".
            m_titleRestart = int64_t(m_now) + 5000 + SoundRand() % 5000;
        } else if (int64_t(m_now) > m_titleRestart) {
            FadeList(m_titleList, 0.0f);
            StartTitle();
        }
        return;
    }
    if (!m_current)
        return;
    if (m_ambienceList.empty()) {
        m_current->ambienceTimer = m_now + uint32_t(SoundRand() % 60000);
        m_current->ambienceArmed = true;
    }
    // A finished track leaves the list empty. The timer is due at once, so the next Update with a
    // later clock picks another.
    if (m_musicList.empty()) {
        m_current->musicTimer = m_now + uint32_t(SoundRand() % 1);
        m_current->musicArmed = true;
    }
}
