// First-play latency of a one-second WAV and of an MP2 voice (read, decoded,
// started), and the mixer's cost with 19 channels and 4 streams playing, per
// second of output (a second of output at 22,050 Hz is the budget).
#include "platform/audio/AudioSystem.h"
#include "sound/SoundFiles.h"
#include "tests/support/SilentSound.h"
#include "tests/support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Makes the two sample files once and remembers the outcome. `ready` is kept apart from `ok` so
// that a failure is remembered too and not tried again by each benchmark. It also changes the
// working directory, which the bare file names used below depend on.
bool PrepareFiles()
{
    static bool ready = false;
    static bool ok = false;
    if (ready)
        return ok;
    ready = true;
    std::filesystem::create_directories("/tmp/kel_sound_bench");
    std::filesystem::current_path("/tmp/kel_sound_bench");
    // The MP2 needs ffmpeg on the path and is attempted only if the WAV was written. The folder
    // has a fixed name, so -y lets ffmpeg replace a file from an earlier run.
    ok = WriteTestWav("one.wav", 22050, 1000) &&
         std::system("ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=300:duration=1 -ar 22050 -ac 1 "
                     "-c:a mp2 -b:a 32k -y voice.mp2") == 0;
    return ok;
}

void BM_FirstPlayOfAWav(benchmark::State& state)
{
    if (!PrepareFiles())
        state.SkipWithError("no sample files");
    CAudioSystem audio;
    audio.Init(EAudioOutput::kSilent, 19);
    for (auto _ : state) {
        TAudioSample* sample = audio.LoadSample("one.wav", kAudio2D | kAudioLoopOff);
        benchmark::DoNotOptimize(audio.PlaySound(-1, sample, false));
        state.PauseTiming();
        // Stopping and freeing are untimed, and the sample is freed so that the next iteration
        // loads it again.
        audio.StopSound(0);
        audio.FreeSample(sample);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPlayOfAWav)->Unit(benchmark::kMillisecond);

void BM_FirstPlayOfAnMp2Voice(benchmark::State& state)
{
    if (!PrepareFiles())
        state.SkipWithError("no sample files");
    CAudioSystem audio;
    audio.Init(EAudioOutput::kSilent, 19);
    std::vector<uint8_t> bytes;
    for (auto _ : state) {
        audio.ReadFile("voice.mp2", bytes);
        CAudioStream* stream = audio.OpenStreamFromMemory(bytes.data(), bytes.size(), kAudio2D | kAudioLoadMemory);
        audio.PlayStream(-1, stream);
        // The first block the device asks for is decoded here.
        int16_t block[512 * 2];
        // The mixer is called by hand to bring the first decode into the timed part. The block
        // holds 512 stereo frames, about 23 ms at 22,050 Hz.
        audio.Mixer().Mix(block, 512);
        state.PauseTiming();
        audio.CloseStream(stream);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPlayOfAnMp2Voice)->Unit(benchmark::kMillisecond);

void BM_MixOneSecondOf19ChannelsAnd4Streams(benchmark::State& state)
{
    if (!PrepareFiles())
        state.SkipWithError("no sample files");
    CAudioSystem audio;
    // 19 sounds on channels 0 to 18 and four streams on 19 to 22 make 23.
    audio.Init(EAudioOutput::kSilent, 23);
    // Samples and streams both loop, because the sources last one second and would otherwise run
    // out while the benchmark goes on.
    TAudioSample* sample = audio.LoadSample("one.wav", kAudio2D | kAudioLoopNormal);
    for (int n = 0; n < 19; ++n)
        audio.PlaySound(n, sample, false);
    std::vector<uint8_t> bytes;
    audio.ReadFile("voice.mp2", bytes);
    // The four streams are opened on the same bytes, which stay in place and unchanged through the
    // loop.
    for (int n = 0; n < 4; ++n)
        audio.PlayStream(19 + n, audio.OpenStreamFromMemory(bytes.data(), bytes.size(), kAudio2D | kAudioLoopNormal));
    std::vector<int16_t> out(512 * 2);
    for (auto _ : state) {
        // Whole blocks only: at 22,050 Hz the division gives 43 blocks, or 22,016 frames, 34 short
        // of a full second.
        for (int block = 0; block < kAudioRate / 512; ++block)
            audio.Mixer().Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixOneSecondOf19ChannelsAnd4Streams)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
