// Background music and ambience loops by music region, day and night, with
// crossfades, the title track while a menu is open, half volume while a
// voice speaks and silence while muted.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAudioStream;

constexpr int32_t kMusicFadeMs = 3000;
constexpr uint32_t kRegionSettleMs = 5000;

// One named stream; the base of music entries.
class SMAmbienceEntry {
public:
    virtual ~SMAmbienceEntry();
    // False when the file is cut short.
    virtual bool Read(FILE* file, long& left);
    virtual bool Open();
    virtual void Check();

    bool FadeTo(float target, int32_t ms);
    void Step();
    bool IsPlaying() const { return playing; }
    // The library's end callback: only clears `playing`.
    static void OnEnd(CAudioStream* stream, void* user);

    std::string name;
    std::string file;
    CAudioStream* stream = nullptr;
    bool fading = false;
    bool playing = false;
    float volume = 0.0f;
    float target = 1.0f;
    int32_t fadeTime = 1000;
    uint32_t lastTime = 0;
    int32_t channel = -1;

protected:
    bool OpenPath(const std::string& path, uint32_t mode);
};

class SMMusicEntry : public SMAmbienceEntry {
public:
    bool Read(FILE* file, long& left) override;
    bool Open() override;
    void Check() override;

    std::vector<std::pair<int32_t, int32_t>> pairs;
};

struct TWeightedEntry {
    SMAmbienceEntry* entry = nullptr;
    float weight = 0.0f;
};

// A count and count + 1 records; the last has no entry and the total.
using TWeightedList = std::vector<TWeightedEntry>;

class SMMusicRegion {
public:
    virtual ~SMMusicRegion() = default;

    std::string name;
    TWeightedList dayMusic, nightMusic, thirdMusic, dayAmbience, nightAmbience;
    uint32_t musicTimer = 0;
    bool musicArmed = false;
    uint32_t ambienceTimer = 0;
    bool ambienceArmed = false;
    bool switchAtOnce = false;
};


class SMMusicManager {
public:
    virtual ~SMMusicManager();

    void Load();
    void SetVolumes(float music, float ambience, float title);
    void EnterRegion(int32_t index);
    void LeaveRegion(int32_t index);
    void SetMenuActive(bool on);
    void SetVoiceActive(bool on);
    void SetMuted(bool on);
    void Update();

    bool IsLoaded() const { return m_loaded; }
    const std::list<SMAmbienceEntry*>& MusicList() const { return m_musicList; }
    const std::list<SMAmbienceEntry*>& AmbienceList() const { return m_ambienceList; }
    const std::list<SMAmbienceEntry*>& TitleList() const { return m_titleList; }
    SMMusicRegion* CurrentRegion() const { return m_current; }
    SMMusicRegion* FindRegion(const std::string& name) const;
    SMAmbienceEntry* FindMusic(const std::string& name) const;
    SMAmbienceEntry* FindAmbience(const std::string& name) const;
    int32_t VoiceCounter() const { return m_voiceCounter; }
    float MusicVolume() const { return m_musicVolume; }
    float AmbienceVolume() const { return m_ambienceVolume; }

private:
    bool ReadFile(FILE* file, long size);
    bool ReadList(FILE* file, long& left, TWeightedList& list, bool music);
    void BindRegions();
    void GatherEvents();
    SMAmbienceEntry* Choose(SMMusicRegion* region, bool music);
    void FadeList(std::list<SMAmbienceEntry*>& list, float volume);
    void Append(std::list<SMAmbienceEntry*>& list, SMAmbienceEntry* entry);
    void StepList(std::list<SMAmbienceEntry*>& list);
    void ApplyCounters();
    void StartTitle();

    std::map<std::string, std::unique_ptr<SMMusicEntry>> m_music;
    std::map<std::string, std::unique_ptr<SMAmbienceEntry>> m_ambience;
    std::map<std::string, std::unique_ptr<SMMusicRegion>> m_regions;
    std::map<int32_t, SMMusicRegion*> m_binding;
    bool m_loaded = false;
    std::list<SMAmbienceEntry*> m_ambienceList, m_musicList, m_titleList;
    int32_t m_menuCounter = 0, m_voiceCounter = 0, m_muteCounter = 0;
    int64_t m_titleRestart = -1;
    float m_musicVolume = 1.0f, m_ambienceVolume = 1.0f, m_titleVolume = 1.0f;
    SMMusicRegion* m_current = nullptr;
    SMMusicRegion* m_pending = nullptr;
    uint32_t m_pendingTime = 0;
    bool m_switchAtOnce = false;
    uint32_t m_now = 0;
    int32_t m_hour = 0;
    uint32_t m_musicEvents = 0, m_ambienceEvents = 0;
};

// Day for choosing a track: hours 8 to 19.
bool IsMusicDayHour(int32_t hour);
// Day for noticing that day and night changed: hours 9 to 19, so the change
// shows between 8 and 9 and between 19 and 20.
bool IsMusicDayChangeHour(int32_t hour);
