// The sound library the game's sound manager calls: samples loaded by name,
// streams opened by name or from memory, numbered channels, a listener, and
// an output that is either SDL2's audio device or the silent one. The silent
// output mixes the same channels when the program's thread advances it, so
// the bookkeeping (what plays, what ended) is the same without a device.
#pragma once

#include "platform/audio/AudioMixer.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class EAudioOutput {
    kSilent,
    kDevice,
};

// Open modes of samples and streams.
constexpr uint32_t kAudioLoopOff = 0x1;
constexpr uint32_t kAudioLoopNormal = 0x2;
constexpr uint32_t kAudio8Bits = 0x8;
constexpr uint32_t kAudioMono = 0x20;
constexpr uint32_t kAudioHardware3D = 0x1000;
constexpr uint32_t kAudio2D = 0x2000;
constexpr uint32_t kAudioLoadMemory = 0x8000;

// Where named files are read from; without callbacks, from disk through the
// game-path mapping. The handle is the callbacks' own.
struct TAudioFileCallbacks {
    void* (*open)(const char* name) = nullptr;
    void (*close)(void* handle) = nullptr;
    size_t (*read)(void* buffer, size_t size, void* handle) = nullptr;
    int (*seek)(void* handle, long position, int mode) = nullptr;
    long (*tell)(void* handle) = nullptr;
};

struct TAudioSample {
    std::shared_ptr<const TAudioPcm> pcm;
    uint32_t mode = 0;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    std::string name;
};

class CAudioStream;
using AudioEndCallback = void (*)(CAudioStream* stream, void* user);

class CAudioStream {
public:
    std::shared_ptr<TAudioStreamSource> source;
    uint32_t mode = 0;
    AudioEndCallback onEnd = nullptr;
    void* user = nullptr;
    // The file's name; a stream opened from memory gets its name from the
    // caller.
    std::string name;
};

// A file larger than this is not read as a sound.
constexpr size_t kAudioMaxFileBytes = size_t(256) << 20;

class CAudioSystem {
public:
    CAudioSystem() = default;
    ~CAudioSystem();
    CAudioSystem(const CAudioSystem&) = delete;
    CAudioSystem& operator=(const CAudioSystem&) = delete;

    // Opens the output with `channels` numbered channels; the device output
    // falls back to false when no device opens. `Close` frees every sample
    // and stream still open.
    bool Init(EAudioOutput output, int channels);
    void Close();
    bool IsOpen() const { return m_open; }
    bool IsSilent() const { return m_output == EAudioOutput::kSilent; }
    int ChannelCount() const { return m_mixer.ChannelCount(); }
    bool SetReserved(int channel, bool reserved) { return m_mixer.SetReserved(channel, reserved); }
    int DriverCount() const;
    std::string DriverName(int index) const;

    void SetFileCallbacks(const TAudioFileCallbacks* callbacks);
    // The whole file through the callbacks or from disk; false when missing,
    // empty or too large.
    bool ReadFile(const char* name, std::vector<uint8_t>& bytes) const;

    // Null when not open, missing or not decodable.
    TAudioSample* LoadSample(const char* name, uint32_t mode);
    void FreeSample(TAudioSample* sample);
    int32_t SampleLength(const TAudioSample* sample) const;
    uint32_t SampleMode(const TAudioSample* sample) const;
    void SetMinMaxDistance(TAudioSample* sample, float minimum, float maximum);

    // The channel used, -1 when nothing plays.
    int PlaySound(int channel, TAudioSample* sample, bool paused);
    void SetVolume(int channel, int volume) { m_mixer.SetVolume(channel, volume); }
    void SetPriority(int channel, int priority) { m_mixer.SetPriority(channel, priority); }
    void SetPaused(int channel, bool paused) { m_mixer.SetPaused(channel, paused); }
    // Pans the channel by the source's x relative to the listener's.
    void SetPosition(int channel, const float position[3], const float velocity[3]);
    void SetListener(const float position[3]);
    void StopSound(int channel) { m_mixer.Stop(channel); }
    bool IsPlaying(int channel) const { return m_mixer.IsPlaying(channel); }

    CAudioStream* OpenStream(const char* name, uint32_t mode);
    CAudioStream* OpenStreamFromMemory(const void* data, size_t size, uint32_t mode);
    int PlayStream(int channel, CAudioStream* stream);
    // Called on the program's thread by `Update` once the stream ends.
    void SetEndCallback(CAudioStream* stream, AudioEndCallback callback, void* user);
    void StopStream(CAudioStream* stream);
    void CloseStream(CAudioStream* stream);
    int OpenStreamCount() const { return int(m_streams.size()); }
    // Whether the stream is open here: a stream closed with the output is
    // not touched again.
    bool Owns(const CAudioStream* stream) const;
    bool OwnsSample(const TAudioSample* sample) const;

    // On the program's thread: the silent output mixes up to `now`; ended
    // streams call their end callbacks.
    void Update(uint32_t now);

    CAudioMixer& Mixer() { return m_mixer; }
    // The silent output keeps what it mixed (at most `frames` stereo frames)
    // for tests; 0 keeps nothing.
    void KeepMixed(size_t frames);
    const std::vector<int16_t>& Mixed() const { return m_mixed; }
    // While a log is open, every sound started writes a line ("sample" or
    // "stream", the channel, the name) and every stretch the silent output
    // mixes writes "mix", the time, the frames and their loudest sample.
    // Null closes the log; false when the file cannot be made.
    bool SetPlayLog(const char* path);

private:
    CAudioStream* AddStream(std::vector<uint8_t> bytes, uint32_t mode);
    void LogStart(const char* kind, int channel, const std::string& name);

    CAudioMixer m_mixer;
    EAudioOutput m_output = EAudioOutput::kSilent;
    bool m_open = false;
    uint32_t m_deviceId = 0;
    TAudioFileCallbacks m_callbacks;
    bool m_hasCallbacks = false;
    float m_listener[3] = {0, 0, 0};
    std::vector<std::unique_ptr<TAudioSample>> m_samples;
    std::vector<std::unique_ptr<CAudioStream>> m_streams;
    // The silent output's time and the frames it owes.
    bool m_clockStarted = false;
    uint32_t m_lastUpdate = 0;
    uint64_t m_owedMilliFrames = 0;
    std::vector<int16_t> m_scratch;
    std::vector<int16_t> m_mixed;
    size_t m_keepFrames = 0;
    FILE* m_playLog = nullptr;
};

// The one sound library of the program.
extern CAudioSystem g_AudioSystem;

// Map units of source x from the listener that pan a channel fully aside.
constexpr float kAudioPanRange = 640.0f;
