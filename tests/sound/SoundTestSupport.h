// The sound tests' folder: a temporary working folder, the silent output,
// the game clock's timer faked, definitions written through the writer.
#pragma once

#include "core/GameClock.h"
#include "core/RandomTable.h"
#include "platform/audio/AudioSystem.h"
#include "sound/SoundFiles.h"
#include "sound/SoundManager.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

struct TSoundClock {
    static DWORD& Now()
    {
        static DWORD now = 1000;
        return now;
    }
    static DWORD Read() { return Now(); }
    static void Wait(DWORD ms) { Now() += ms; }
};

inline bool WriteDefinitionFile(const std::vector<TSoundFileRecord>& records)
{
    std::filesystem::create_directories("sound");
    FILE* file = std::fopen("sound/nsound.dat", "wb");
    bool ok = file != nullptr;
    for (const TSoundFileRecord& record : records)
        ok = ok && WriteSoundRecord(file, record);
    return file && std::fclose(file) == 0 && ok;
}

class SoundTest : public testing::Test {
protected:
    SoundTest()
    {
        TSoundClock::Now() = 1000;
        SetClockTimeSource(TSoundClock::Read, TSoundClock::Wait);
    }
    ~SoundTest() override
    {
        m_manager.reset();
        g_AudioSystem.Close();
        SetClockTimeSource(nullptr, nullptr);
    }
    // A started manager on the silent output over the files written so far.
    KelSoundManager& Start()
    {
        m_manager = std::make_unique<KelSoundManager>();
        m_manager->LoadConfig();
        EXPECT_TRUE(m_manager->Init(0));
        return *m_manager;
    }
    // Time passes and the manager updates once.
    void Advance(DWORD ms)
    {
        TSoundClock::Now() += ms;
        m_manager->Update();
    }

    TempDir m_dir;
    std::unique_ptr<KelSoundManager> m_manager;
};
