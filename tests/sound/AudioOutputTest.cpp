#include "SoundTestSupport.h"


#include <chrono>
#include <thread>

namespace {

std::shared_ptr<const TAudioPcm> Constant(int16_t value, int32_t frames)
{
    auto pcm = std::make_shared<TAudioPcm>();
    pcm->stereo.assign(size_t(frames) * 2, value);
    return pcm;
}

} // namespace

TEST(AudioMixerTest, ChannelsMixWithVolumeAndPan)
{
    CAudioMixer mixer;
    mixer.SetChannelCount(4);
    const int a = mixer.Play(-1, Constant(1000, 8), false, false);
    const int b = mixer.Play(-1, Constant(2000, 8), false, false);
    mixer.SetPan(b, 1.0f);
    mixer.SetVolume(a, 128);
    int16_t out[8 * 2];
    mixer.Mix(out, 8);
    // a at half volume in both ears; b only on the right.
    EXPECT_NEAR(out[0], 502, 2);
    EXPECT_NEAR(out[1], 502 + 2000, 2);
    mixer.Mix(out, 8);
    EXPECT_EQ(out[0], 0) << "both ended";
    EXPECT_FALSE(mixer.IsPlaying(a));
}

TEST(AudioMixerTest, ReservedChannelsAreKeptAndTheLowestPriorityIsTaken)
{
    CAudioMixer mixer;
    mixer.SetChannelCount(3);
    mixer.SetReserved(1, true);
    EXPECT_EQ(mixer.Play(-1, Constant(1, 100), false, false), 0);
    EXPECT_EQ(mixer.Play(-1, Constant(1, 100), false, false), 2);
    mixer.SetPriority(0, 200);
    EXPECT_EQ(mixer.Play(-1, Constant(1, 100), false, false), 2) << "the lower priority goes";
    EXPECT_EQ(mixer.Play(1, Constant(1, 100), true, false), 1) << "a given channel is replaced";
    mixer.SetPaused(1, true);
    int16_t out[200 * 2];
    mixer.Mix(out, 200);
    EXPECT_TRUE(mixer.IsPlaying(1)) << "paused, it waits";
    mixer.Stop(1);
    EXPECT_FALSE(mixer.IsPlaying(1));
}

// Through SDL's own audio device, with its disk driver writing the output.
TEST(AudioDeviceTest, TheDeviceWritesTheMixedSamples)
{
    TempDir dir;
    ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    ScopedEnvironment output("SDL_DISKAUDIOFILE", "out.raw");
    ScopedEnvironment delay("SDL_DISKAUDIODELAY", "1");
    ASSERT_TRUE(WriteTestWav("tone.wav", 22050, 3000));
    CAudioSystem audio;
    if (!audio.Init(EAudioOutput::kDevice, 4))
        GTEST_SKIP() << "SDL has no disk audio driver";
    TAudioSample* sample = audio.LoadSample("tone.wav", kAudio2D | kAudioLoopOff);
    ASSERT_NE(sample, nullptr);
    const int channel = audio.PlaySound(-1, sample, false);
    ASSERT_NE(channel, -1);
    audio.SetVolume(channel, 255);
    for (int n = 0; n < 200 && audio.IsPlaying(channel); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    audio.Close();
    // The driver writes faster than real time: silence from before the tone
    // started may come first, so the whole file is searched.
    const Bytes raw = ReadBinaryFile("out.raw");
    const size_t got = raw.size() / 2;
    int heard = 0;
    for (size_t i = 0; i < got; ++i)
        heard += std::abs(int16_t(raw[2 * i] | raw[2 * i + 1] << 8) - 3000) <= 2 ? 1 : 0;
    EXPECT_GE(heard, 22050 * 2 * 9 / 10) << "the tone on both sides; " << got << " samples written";
    EXPECT_LE(heard, 22050 * 2) << "the tone plays once";
}

// The silent output's play log: the sounds started in order with their
// channel and name, then what each update mixed and its loudest sample.
TEST(AudioPlayLogTest, StartsAndMixedStretchesAreWrittenInOrder)
{
    TempDir dir;
    ASSERT_TRUE(WriteTestWav("tone.wav", 2205, 3000));
    ASSERT_TRUE(WriteTestWav("quiet.wav", 22050, 0));
    CAudioSystem audio;
    ASSERT_TRUE(audio.Init(EAudioOutput::kSilent, 4));
    ASSERT_TRUE(audio.SetPlayLog("play.log"));
    TAudioSample* tone = audio.LoadSample("tone.wav", kAudio2D | kAudioLoopOff);
    CAudioStream* quiet = audio.OpenStream("quiet.wav", kAudioLoopOff);
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(quiet, nullptr);
    audio.Update(1000);
    ASSERT_EQ(audio.PlayStream(2, quiet), 2);
    audio.Update(1050);
    ASSERT_EQ(audio.PlaySound(-1, tone, false), 0);
    audio.SetVolume(0, 255);
    // 100 ms is the whole tone (3000, through gains just under one); the next
    // 100 ms hold only the quiet stream.
    audio.Update(1150);
    audio.Update(1250);
    EXPECT_EQ(audio.PlaySound(-1, nullptr, false), -1);
    ASSERT_TRUE(audio.SetPlayLog(nullptr));
    audio.Update(1300);
    EXPECT_EQ(ReadWholeFile("play.log"), "stream 2 quiet.wav\n"
                                         "mix 1050 1102 0\n"
                                         "sample 0 tone.wav\n"
                                         "mix 1150 2205 2998\n"
                                         "mix 1250 2205 0\n");
    EXPECT_FALSE(audio.SetPlayLog("no/such/folder/play.log"));
}
