/*
 * Keeps the regions the listener is in sorted by priority, each with the reverb preset the data
 * file gives it. Load must run first, since it records the priorities without which entering and
 * leaving a region do nothing. The active list points into the preset store, which owns the
 * presets.
 */
#include "sound/ReverbManager.h"

#include "core/ByteOrder.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundFiles.h"
#include "sound/SoundWorld.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMaxReverbName = 1024;
constexpr size_t kSkippedPrefix = 7;
// A priority of more digits than this is not a number the data uses.
constexpr size_t kMaxPriorityDigits = 9;

} // namespace

// Walks back from the end over at most nine digits, so the result always fits: "hall25" gives 25,
// and of a longer run only the last nine count.
int32_t ReverbPriority(const char* name)
{
    if (!name)
        return 0;
    const size_t length = std::strlen(name);
    size_t first = length;
    while (first > 0 && length - first < kMaxPriorityDigits && std::isdigit(static_cast<unsigned char>(name[first - 1])))
        --first;
    return first == length ? 0 : int32_t(std::atol(name + first));
}

void SMReverbManager::Load()
{
    FILE* file = GameFopen("sound\\reverbs.dat", "rb");
    if (!file)
        return;
    std::map<std::string, int32_t> byName;
    const int32_t regions = g_SoundWorldHooks.regionCount(kReverbRegionKind);
    for (int32_t i = 0; i < regions; ++i)
        if (const char* name = g_SoundWorldHooks.regionName(kReverbRegionKind, i)) {
            m_priorities[i] = ReverbPriority(name);
            // If two regions share a name, the first index keeps it.
            byName.emplace(name, i);
        }
    long left = 0;
    if (std::fseek(file, 0, SEEK_END) == 0)
        left = std::max(0L, std::ftell(file));
    std::fseek(file, 0, SEEK_SET);
    int32_t count = 0;
    // A preset takes at least 60 bytes: 4 for the name's length, 52 for its 13 values and 4 for
    // the count of names.
    bool ok = ReadSoundInt(file, left, count) && count >= 0 && count <= left / 60;
    for (int32_t p = 0; ok && p < count; ++p) {
        TReverbPreset preset;
        ok = ReadSoundString(file, left, preset.name, kMaxReverbName);
        for (uint32_t& value : preset.values) {
            int32_t raw = 0;
            ok = ok && ReadSoundInt(file, left, raw);
            value = uint32_t(raw);
        }
        int32_t names = 0;
        ok = ok && ReadSoundInt(file, left, names) && names >= 0 && names <= left / 4;
        if (!ok)
            break;
        m_presetStore.push_back(preset);
        // A list does not move its elements, so this pointer stays good while more presets are
        // added.
        const TReverbPreset* stored = &m_presetStore.back();
        for (int32_t n = 0; ok && n < names; ++n) {
            std::string name;
            ok = ReadSoundString(file, left, name, kMaxReverbName);
            if (!ok)
                break;
            // A name too short to hold the prefix names no region.
            const std::string region = name.size() > kSkippedPrefix ? name.substr(kSkippedPrefix) : std::string();
            const auto found = byName.find(region);
            // A name that matches no region goes to index 0, and a later preset for the same index
            // replaces the earlier one.
            m_presets[found == byName.end() ? 0 : found->second] = stored;
        }
    }
    m_loaded = true;
    std::fclose(file);
}

void SMReverbManager::EnterRegion(int32_t index)
{
    const auto known = m_priorities.find(index);
    if (known == m_priorities.end())
        return;
    const auto preset = m_presets.find(index);
    // A region without a preset is still entered, with null, and can hide the ones below it.
    const TActiveReverb entry{index, known->second, preset == m_presets.end() ? nullptr : preset->second};
    if (m_active.empty() || entry.priority >= m_active.front().priority) {
        m_active.push_front(entry);
        return;
    }
    auto it = m_active.begin();
    // Goes behind its equals, except that a tie with the front takes the front. With 5 and 3
    // active, a new 5 comes first and a new 3 last.
    while (it != m_active.end() && it->priority >= entry.priority)
        ++it;
    m_active.insert(it, entry);
}

void SMReverbManager::LeaveRegion(int32_t index)
{
    if (m_priorities.count(index) == 0)
        return;
    // Removes one entry only, so a region entered twice must be left twice.
    for (auto it = m_active.begin(); it != m_active.end(); ++it)
        if (it->region == index) {
            m_active.erase(it);
            return;
        }
}
