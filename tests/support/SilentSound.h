// Sound for the tests of its callers: sound switched on in a configuration,
// the manager started on the silent output, and short WAV files on disk.
#pragma once

#include "core/ByteOrder.h"
#include "core/Config.h"
#include "platform/audio/AudioSystem.h"
#include "sound/SoundManager.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// A 16-bit mono WAV of `frames` frames, every sample `value`.
inline bool WriteTestWav(const std::string& path, int32_t frames, int16_t value, int32_t rate = 22050)
{
    std::vector<uint8_t> bytes(44 + size_t(frames) * 2);
    uint8_t* p = bytes.data();
    std::copy_n("RIFF", 4, p);
    PutLE32(p + 4, int32_t(bytes.size() - 8));
    std::copy_n("WAVEfmt ", 8, p + 8);
    PutLE32(p + 16, 16);
    PutLE16(p + 20, 1);
    PutLE16(p + 22, 1);
    PutLE32(p + 24, rate);
    PutLE32(p + 28, rate * 2);
    PutLE16(p + 32, 2);
    PutLE16(p + 34, 16);
    std::copy_n("data", 4, p + 36);
    PutLE32(p + 40, frames * 2);
    for (int32_t i = 0; i < frames; ++i)
        PutLE16(p + 44 + i * 2, value);
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// The hero's voice lines of a set ("voice\\ac<set>_<line>.mp2") as short
// sounds in the current folder, and the silent output open to play them.
inline void WriteVoiceLines(int32_t set)
{
    for (int32_t line = 0; line < 100; ++line)
        WriteTestWav("voice/ac" + std::to_string(set) + "_" + std::to_string(line) + ".mp2", 2205, 1000);
    if (!g_AudioSystem.IsOpen())
        g_AudioSystem.Init(EAudioOutput::kSilent, 19);
}

// Sound on (in the configuration when there is one), and a manager started
// on the silent output as g_SoundManager; both put back when it goes.
class TSilentSound {
public:
    TSilentSound() : m_config(g_Config), m_previousManager(g_SoundManager)
    {
        if (m_config) {
            m_previousSound = m_config->sound;
            m_config->sound = 3;
        }
        m_manager.StartSilent();
        g_SoundManager = &m_manager;
    }
    ~TSilentSound()
    {
        g_SoundManager = m_previousManager;
        if (m_config)
            m_config->sound = m_previousSound;
    }
    TSilentSound(const TSilentSound&) = delete;
    TSilentSound& operator=(const TSilentSound&) = delete;

    KelSoundManager& Manager() { return m_manager; }

private:
    CConfig* m_config;
    int32_t m_previousSound = 0;
    KelSoundManager* m_previousManager;
    KelSoundManager m_manager;
};
