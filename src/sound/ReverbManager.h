// Which reverb preset belongs to each reverb region, and the regions the
// listener is in, highest priority first. Bookkeeping only: the output
// applies no reverb.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>

struct TReverbPreset {
    std::string name;
    std::array<uint32_t, 13> values{};
};

struct TActiveReverb {
    int32_t region = -1;
    int32_t priority = 0;
    const TReverbPreset* preset = nullptr;
};

class SMReverbManager {
public:
    virtual ~SMReverbManager() = default;

    void Load();
    void EnterRegion(int32_t index);
    void LeaveRegion(int32_t index);
    // The reverb that applies, null when none.
    const TActiveReverb* Current() const { return m_active.empty() ? nullptr : &m_active.front(); }
    const std::list<TActiveReverb>& Active() const { return m_active; }
    bool IsLoaded() const { return m_loaded; }

private:
    std::map<int32_t, const TReverbPreset*> m_presets;
    std::map<int32_t, int32_t> m_priorities;
    std::list<TReverbPreset> m_presetStore;
    std::list<TActiveReverb> m_active;
    bool m_loaded = false;
};

// The decimal number a region name ends with; 0 without a final digit.
int32_t ReverbPriority(const char* name);
