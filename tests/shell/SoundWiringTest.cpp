#include "ShellTestSupport.h"

#include "core/Config.h"
#include "graphics/VorskedBinding.h"
#include "shell/Startup.h"
#include "platform/audio/AudioSystem.h"
#include "shell/GameWiring.h"
#include "shell/SoundWiring.h"
#include "sound/MusicManager.h"
#include "sound/SoundManager.h"
#include "sound/VoicePlayer.h"
#include "support/SampleTree.h"

namespace {

class SoundWiringTest : public ShellTest {
protected:
    SoundWiringTest()
    {
        InstallGameWiring();
        // The headless library: the silent output, display or not.
        m_implementation = std::exchange(g_VorskedImplementation, kHeadlessLibrary);
    }
    ~SoundWiringTest() override
    {
        g_VorskedImplementation = m_implementation;
        CloseSound();
        delete g_SoundManager;
        g_SoundManager = nullptr;
        g_Config = nullptr;
    }
    CConfig m_config;
    int32_t m_implementation = 0;
};

} // namespace

// The sample tree's sound as the loading step starts it: the silent output
// (the headless library), the footsteps' definitions, the Default region's
// ambience and the hero's voice lines from the voice package.
TEST_F(SoundWiringTest, TheSampleTreesSoundStartsPlaysFootstepsAmbienceAndAVoice)
{
    ASSERT_TRUE(PlaceSampleTree("."));
    g_Config = &m_config;
    StartSoundManager();
    ASSERT_NE(g_SoundManager, nullptr);
    ASSERT_TRUE(g_SoundManager->IsStarted());
    EXPECT_TRUE(g_AudioSystem.IsSilent());
    KelSoundInstance* steps = g_SoundManager->CreateSoundInstance(1, 0, 0);
    ASSERT_NE(steps, nullptr);
    const float at[3] = {100, 0, 200};
    g_SoundManager->SetListener(at, nullptr, false);
    g_SoundManager->SetInstancePosition(steps, at, 0);
    EXPECT_NE(g_SoundManager->PlayVariant(steps, 1), -1) << "grass";
    EXPECT_NE(g_SoundManager->PlayVariant(steps, 2), -1) << "stone";
    g_SoundManager->ReleaseSoundInstance(steps);
    // The ambience starts within the first updates.
    for (int n = 0; n < 3; ++n) {
        FakeTimer::Now() += 20;
        UpdateSoundscape();
    }
    const SMMusicManager* music = g_SoundManager->MusicManager();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->IsLoaded());
    EXPECT_EQ(music->CurrentRegion()->name, "Default");
    EXPECT_EQ(music->MusicList().size(), 1u);
    g_VoicePlayer.OpenVoicePackage();
    ASSERT_TRUE(g_VoicePlayer.HasPackage());
    EXPECT_EQ(g_VoicePlayer.Play("voice\\ac1_6.mp2", nullptr, nullptr), 1);
    EXPECT_EQ(music->VoiceCounter(), 1) << "the music drops while it speaks";
    for (int n = 0; n < 40 && g_VoicePlayer.IsPlaying(); ++n) {
        FakeTimer::Now() += 50;
        UpdateSoundscape();
        UpdateVoices();
    }
    EXPECT_FALSE(g_VoicePlayer.IsPlaying()) << "the line ended";
    EXPECT_EQ(music->VoiceCounter(), 0);
}
