// Our mixer: numbered channels, each playing a decoded sample or a stream,
// with volume 0-255, pan, pause, loop and priority. The output thread calls
// Mix; every other call comes from the program's thread. One lock guards the
// channels.
#pragma once

#include "platform/audio/AudioDecoder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// A decoded sample: stereo frames at the mixer's rate.
struct TAudioPcm {
    std::vector<int16_t> stereo;
    int32_t FrameCount() const { return int32_t(stereo.size() / 2); }
};

// A stream: decoded while it plays. The mixer sets `ended` when the decoder
// runs dry; the program's thread reads and clears it.
struct TAudioStreamSource {
    CAudioDecoder decoder;
    bool loop = false;
    std::atomic<bool> ended{false};
    // The channel it plays on, -1 when it does not play.
    std::atomic<int> channel{-1};
};

// A sound that starts without a priority of its own; streams start above.
constexpr int kAudioDefaultPriority = 128;
constexpr int kAudioStreamPriority = 255;

class CAudioMixer {
public:
    void SetChannelCount(int count);
    int ChannelCount() const;
    // A reserved channel is never chosen for channel -1.
    bool SetReserved(int channel, bool reserved);

    // Channel -1 takes a free unreserved channel, or the unreserved one of
    // lowest priority (the oldest among equals) when none is free; a given
    // channel is cut and replaced. The channel used, -1 when none.
    int Play(int channel, std::shared_ptr<const TAudioPcm> pcm, bool loop, bool paused);
    int PlayStream(int channel, std::shared_ptr<TAudioStreamSource> stream, bool paused);

    void Stop(int channel);
    // Stops the stream wherever it plays; its end flag is not set.
    void StopStream(const TAudioStreamSource* stream);
    bool SetVolume(int channel, int volume);
    // -1 all left, 0 centre, 1 all right.
    bool SetPan(int channel, float pan);
    bool SetPaused(int channel, bool paused);
    bool SetPriority(int channel, int priority);
    bool IsPlaying(int channel) const;
    int Volume(int channel) const;
    float Pan(int channel) const;
    int PlayingCount() const;

    // Adds every playing channel into `frames` stereo frames (overwritten).
    void Mix(int16_t* out, int frames);

private:
    struct TChannel {
        std::shared_ptr<const TAudioPcm> pcm;
        std::shared_ptr<TAudioStreamSource> stream;
        int32_t position = 0;
        int volume = 255;
        float pan = 0.0f;
        int priority = kAudioDefaultPriority;
        uint32_t started = 0;
        bool loop = false;
        bool paused = false;
        bool reserved = false;
        bool Playing() const { return pcm || stream; }
    };

    int ChooseChannel(int channel) const;
    void Release(TChannel& channel);
    // Frees the channel and sets it up for a new play; the caller adds the source.
    TChannel& Start(int channel, bool loop, bool paused, int priority);
    bool Valid(int channel) const { return channel >= 0 && channel < int(m_channels.size()); }

    mutable std::mutex m_lock;
    std::vector<TChannel> m_channels;
    std::vector<int32_t> m_accumulator;
    std::vector<int16_t> m_streamBlock;
    uint32_t m_startCounter = 0;
};
