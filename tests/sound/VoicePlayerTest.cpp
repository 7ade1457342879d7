/*
 * Tests the player of spoken lines together with the manager, the music and the language packages.
 * A play opens a stream and replaces the line before it; the end is found when the manager has
 * mixed past the last frame and the player is then updated, and at that point the callback runs.
 * The tests therefore move time with Advance first and call the player's own Update after it.
 */
#include "SoundTestSupport.h"

#include "core/Config.h"
#include "core/PackBuilder.h"
#include "sound/MusicManager.h"
#include "sound/VoicePlayer.h"

namespace {

int g_voiceEnds = 0;
// Adds the owner's number instead of 1, so the total shows both that the callback ran and that it
// received the right pointer.
void CountVoiceEnd(void* owner)
{
    g_voiceEnds += *static_cast<int*>(owner);
}

// The player, the configuration and the manager are reached through globals. They are set here
// after the base fixture has set the clock, and cleared before the base destroys the manager and
// the configuration member goes away.
class VoiceTest : public SoundTest {
protected:
    VoiceTest()
    {
        g_voiceEnds = 0;
        g_Config = &m_config;
        g_SoundManager = &Start();
    }
    ~VoiceTest() override
    {
        // Stopped while the manager still exists, because the base destructor, which runs next,
        // destroys it.
        g_VoicePlayer.Stop();
        g_VoicePlayer.CloseVoicePackage();
        g_SoundManager = nullptr;
        g_Config = nullptr;
    }
    CConfig m_config;
};

} // namespace

TEST_F(VoiceTest, ALineEndsOnTheUpdateAfterItsLastFrameAndCallsBack)
{
    // 2205 frames at 22050 per second last 100 ms: two steps of 50 ms mix the last frame, and a
    // further 10 ms is needed to find the end.
    ASSERT_TRUE(WriteTestWav("voice/a.mp2", 2205, 1000));
    int value = 7;
    ASSERT_EQ(g_VoicePlayer.Play("voice\\a.mp2", CountVoiceEnd, &value), 1);
    EXPECT_TRUE(g_VoicePlayer.IsPlaying());
    Advance(50);
    g_VoicePlayer.Update();
    EXPECT_EQ(g_voiceEnds, 0);
    Advance(50);
    g_VoicePlayer.Update();
    EXPECT_EQ(g_voiceEnds, 0) << "its last frame is mixed";
    Advance(10);
    g_VoicePlayer.Update();
    EXPECT_EQ(g_voiceEnds, 7) << "the next mix finds its end";
    EXPECT_FALSE(g_VoicePlayer.IsPlaying());
    EXPECT_EQ(g_AudioSystem.OpenStreamCount(), 0);
}

TEST_F(VoiceTest, ANewLineCutsTheOldOneWithoutItsCallbackAndEmptyFilesPlayNothing)
{
    ASSERT_TRUE(WriteTestWav("voice/a.mp2", 22050, 1000));
    ASSERT_TRUE(WriteTestWav("voice/b.mp2", 22050, 1000));
    std::filesystem::create_directories("voice");
    std::fclose(std::fopen("voice/empty.mp2", "wb"));
    int value = 1;
    ASSERT_EQ(g_VoicePlayer.Play("voice\\a.mp2", CountVoiceEnd, &value), 1);
    // Starting b closes the stream of a, so one stream stays open. An ending by replacement is no
    // ending for the callback, and neither is Stop below.
    ASSERT_EQ(g_VoicePlayer.Play("voice\\b.mp2", CountVoiceEnd, &value), 1);
    EXPECT_EQ(g_voiceEnds, 0);
    EXPECT_EQ(g_AudioSystem.OpenStreamCount(), 1);
    g_VoicePlayer.Stop();
    EXPECT_EQ(g_VoicePlayer.Play("voice\\empty.mp2", CountVoiceEnd, &value), 0);
    EXPECT_EQ(g_VoicePlayer.Play("voice\\missing.mp2", CountVoiceEnd, &value), 0);
    // The same file played at the start of the test, so this refusal comes from the setting.
    m_config.sound = 0;
    EXPECT_EQ(g_VoicePlayer.Play("voice\\a.mp2", CountVoiceEnd, &value), 0) << "sound off";
    EXPECT_EQ(g_voiceEnds, 0);
}

// Treats the owner as the name of the next line and starts it from inside the end callback. The
// next line gets a null owner, so the chain stops after it and its end is just counted.
void PlayNextVoiceLine(void* owner)
{
    ++g_voiceEnds;
    if (owner)
        g_VoicePlayer.Play(static_cast<const char*>(owner), PlayNextVoiceLine, nullptr);
}

TEST_F(VoiceTest, ALineStartedByTheEndOfTheLastKeepsTheMusicHalved)
{
    ASSERT_TRUE(WriteTestWav("wav/music/day.wav", 22050 * 60, 1000));
    std::filesystem::create_directories("sound");
    TMusicFileRegion region;
    region.name = "Default";
    FILE* file = std::fopen("sound/music.dat", "wb");
    ASSERT_NE(file, nullptr);
    const bool written = WriteMusicFile(file, {{"Day", "day.wav", {}}}, {}, {region});
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_TRUE(written);
    // The fixture's manager started before music.dat existed. Start destroys that manager, so the
    // global has to be pointed at the new one.
    g_SoundManager = &Start();
    const SMMusicManager& music = *m_manager->MusicManager();
    ASSERT_TRUE(music.IsLoaded());

    ASSERT_TRUE(WriteTestWav("voice/a.mp2", 2205, 1000));
    ASSERT_TRUE(WriteTestWav("voice/b.mp2", 22050, 1000));
    // An array and not a literal, since the owner is passed as a plain void pointer; it has to
    // live until the first line ends.
    char next[] = "voice\\b.mp2";
    ASSERT_EQ(g_VoicePlayer.Play("voice\\a.mp2", PlayNextVoiceLine, next), 1);
    EXPECT_EQ(music.VoiceCounter(), 1);
    // 150 ms covers the 100 ms line plus the step that finds its end.
    for (int n = 0; n < 3; ++n) {
        Advance(50);
        g_VoicePlayer.Update();
    }
    ASSERT_EQ(g_voiceEnds, 1) << "the first line ended and started the second";
    EXPECT_TRUE(g_VoicePlayer.IsPlaying());
    // The ending line gives up its hold and the new one takes its own, so the counter must end at
    // 1, neither 0 nor 2.
    EXPECT_EQ(music.VoiceCounter(), 1) << "the second line still holds the music down";
    // 1200 ms runs past the second line's full second, after which nothing holds the music down.
    for (int n = 0; n < 12; ++n) {
        Advance(100);
        g_VoicePlayer.Update();
    }
    EXPECT_EQ(g_voiceEnds, 2);
    EXPECT_FALSE(g_VoicePlayer.IsPlaying());
    EXPECT_EQ(music.VoiceCounter(), 0);
}

TEST_F(VoiceTest, AnMp2LineFromTheLanguagesPackage)
{
    // Made by the sample data's tools when ffmpeg is there.
    if (std::system("ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=300:duration=0.2 -ar 22050 "
                    "-ac 1 -c:a mp2 -y line.mp2") != 0)
        GTEST_SKIP() << "no ffmpeg";
    std::filesystem::create_directories("voice");
    std::filesystem::rename("line.mp2", "voice/mv_3.mp2");
    TPackBuilder builder;
    ASSERT_EQ(builder.AddFile("voice\\mv_3.mp2"), 1);
    std::filesystem::create_directories("localizations/german");
    ASSERT_EQ(builder.Build("localizations/german/voice.cmp", 0, nullptr, 0), 1);
    std::filesystem::remove("voice/mv_3.mp2");
    // No package exists for this language, so opening finds none, and with the loose file removed
    // the line cannot play.
    m_config.language = 7;
    g_VoicePlayer.OpenVoicePackage();
    EXPECT_FALSE(g_VoicePlayer.HasPackage());
    EXPECT_EQ(g_VoicePlayer.Play("voice\\mv_3.mp2", nullptr, nullptr), 0) << "not on disk";
    m_config.language = 2;
    g_VoicePlayer.OpenVoicePackage();
    ASSERT_TRUE(g_VoicePlayer.HasPackage());
    ASSERT_EQ(g_VoicePlayer.Play("voice\\mv_3.mp2", nullptr, nullptr), 1);
    // Keeps the mixed samples for inspection; 100 ms is half of the 0.2 second tone, so the line
    // is still sounding throughout.
    g_AudioSystem.KeepMixed(22050);
    Advance(100);
    int loud = 0;
    for (int16_t sample : g_AudioSystem.Mixed())
        loud = std::max(loud, std::abs(int(sample)));
    EXPECT_GT(loud, 1000) << "the decoded tone is heard";
    g_AudioSystem.KeepMixed(0);
}
