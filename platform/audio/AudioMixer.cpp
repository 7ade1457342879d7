/*
 * Sums samples and streams from numbered channels into one block of 16-bit stereo. Play and
 * PlayStream pick a channel, cut what it was playing and attach a new source; Mix then advances
 * that source and frees the channel once it runs out. Public methods take the lock, while
 * ChooseChannel, Start, Release and Valid expect it to be held already, since the mutex cannot be
 * locked twice by one thread. A stream's channel number and end flag are atomics, so they can be
 * read without the lock.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

void CAudioMixer::SetChannelCount(int count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Channels about to be cut off are released first, so that their streams learn they no longer
    // play. Resizing alone would leave a stale channel number in them. A negative count is treated
    // as 0.
    for (size_t i = size_t(std::max(count, 0)); i < m_channels.size(); ++i)
        Release(m_channels[i]);
    m_channels.resize(size_t(std::max(count, 0)));
}

int CAudioMixer::ChannelCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return int(m_channels.size());
}

bool CAudioMixer::SetReserved(int channel, bool reserved)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[size_t(channel)].reserved = reserved;
    return true;
}

int CAudioMixer::ChooseChannel(int channel) const
{
    // A channel asked for by number may be reserved or busy; only the automatic choice below
    // avoids reserved ones.
    if (channel != -1)
        return Valid(channel) ? channel : -1;
    int lowest = -1;
    for (int i = 0; i < int(m_channels.size()); ++i) {
        const TChannel& c = m_channels[size_t(i)];
        if (c.reserved)
            continue;
        if (!c.Playing())
            return i;
        if (lowest == -1)
            lowest = i;
        const TChannel& best = m_channels[size_t(lowest)];
        // Among busy channels the lowest priority loses, then the earliest start. With priorities
        // 128, 128 and 255 started as 7, 4 and 2, the second is taken. If every channel is
        // reserved, the result stays -1.
        if (c.priority < best.priority || (c.priority == best.priority && c.started < best.started))
            lowest = i;
    }
    return lowest;
}

void CAudioMixer::Release(TChannel& channel)
{
    // The stream is told before the reference is dropped, because this may be the last one.
    if (channel.stream)
        channel.stream->channel = -1;
    channel.pcm.reset();
    channel.stream.reset();
    channel.position = 0;
}

CAudioMixer::TChannel& CAudioMixer::Start(int channel, bool loop, bool paused, int priority)
{
    TChannel& c = m_channels[size_t(channel)];
    Release(c);
    // The reserved flag is left alone: it belongs to the channel, not to the sound. Volume, pan
    // and priority start afresh, so settings made before a play do not carry over.
    c.loop = loop;
    c.paused = paused;
    c.volume = 255;
    c.pan = 0.0f;
    c.priority = priority;
    c.started = ++m_startCounter;
    return c;
}

int CAudioMixer::Play(int channel, std::shared_ptr<const TAudioPcm> pcm, bool loop, bool paused)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const int chosen = ChooseChannel(channel);
    // A missing sample is refused before Start, so the chosen channel keeps playing what it had.
    if (chosen == -1 || !pcm)
        return -1;
    Start(chosen, loop, paused, kAudioDefaultPriority).pcm = std::move(pcm);
    return chosen;
}

int CAudioMixer::PlayStream(int channel, std::shared_ptr<TAudioStreamSource> stream, bool paused)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!stream)
        return -1;
    // One stream plays on one channel at a time.
    if (const int playing = stream->channel.load(); Valid(playing))
        Release(m_channels[size_t(playing)]);
    // The choice comes after the release above, so the channel the stream just left can be picked
    // again.
    const int chosen = ChooseChannel(channel);
    if (chosen == -1)
        return -1;
    TChannel& c = Start(chosen, false, paused, kAudioStreamPriority);
    // An end left over from an earlier play must not be reported for this one.
    stream->ended.store(false);
    stream->channel = chosen;
    c.stream = std::move(stream);
    return chosen;
}

void CAudioMixer::Stop(int channel)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (Valid(channel))
        Release(m_channels[size_t(channel)]);
}

void CAudioMixer::StopStream(const TAudioStreamSource* stream)
{
    std::lock_guard<std::mutex> hold(m_lock);
    for (TChannel& c : m_channels)
        if (c.stream.get() == stream)
            Release(c);
}

bool CAudioMixer::SetVolume(int channel, int volume)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[size_t(channel)].volume = std::clamp(volume, 0, 255);
    return true;
}

bool CAudioMixer::SetPan(int channel, float pan)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[size_t(channel)].pan = std::clamp(pan, -1.0f, 1.0f);
    return true;
}

bool CAudioMixer::SetPaused(int channel, bool paused)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[size_t(channel)].paused = paused;
    return true;
}

bool CAudioMixer::SetPriority(int channel, int priority)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!Valid(channel))
        return false;
    m_channels[size_t(channel)].priority = std::clamp(priority, 0, 255);
    return true;
}

bool CAudioMixer::IsPlaying(int channel) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Valid(channel) && m_channels[size_t(channel)].Playing();
}

int CAudioMixer::Volume(int channel) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Valid(channel) ? m_channels[size_t(channel)].volume : 0;
}

float CAudioMixer::Pan(int channel) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Valid(channel) ? m_channels[size_t(channel)].pan : 0.0f;
}

int CAudioMixer::PlayingCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Paused channels count as playing, since they still hold their source.
    return int(std::count_if(m_channels.begin(), m_channels.end(), [](const TChannel& c) { return c.Playing(); }));
}

void CAudioMixer::Mix(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    // The sums are 32 bits wide so that loud channels can exceed the 16-bit range here and be
    // clamped once at the end.
    m_accumulator.assign(size_t(frames) * 2, 0);
    m_streamBlock.resize(size_t(frames) * 2);
    for (TChannel& c : m_channels) {
        if (!c.Playing() || c.paused)
            continue;
        // Gains in 1/65536: volume, then the pan taken from the far side.
        const int32_t gain = c.volume * 257;
        // Volume 255 gives 65535, just under unity. At pan 0.5 the left gain halves to 32767 and
        // the right stays at 65535. A full-scale sample times this gain still fits 32 bits.
        const int32_t left = int32_t(float(gain) * std::min(1.0f, 1.0f - c.pan));
        const int32_t right = int32_t(float(gain) * std::min(1.0f, 1.0f + c.pan));
        const int16_t* source = nullptr;
        int count = 0;
        if (c.stream) {
            count = c.stream->decoder.Read(m_streamBlock.data(), frames);
            // If 200 of 512 frames were left, the decoder goes back to the start and the other 312
            // follow on within the same block.
            if (count < frames && c.stream->loop) {
                c.stream->decoder.Rewind();
                count += c.stream->decoder.Read(m_streamBlock.data() + count * 2, frames - count);
            }
            source = m_streamBlock.data();
            for (int i = 0; i < count; ++i) {
                m_accumulator[size_t(i) * 2] += (source[i * 2] * left) >> 16;
                m_accumulator[size_t(i) * 2 + 1] += (source[i * 2 + 1] * right) >> 16;
            }
            if (count < frames) {
                // The flag is set before Release, which clears the channel's pointer to the
                // stream.
                c.stream->ended.store(true);
                Release(c);
            }
            continue;
        }
        const int32_t length = c.pcm->FrameCount();
        const int16_t* pcm = c.pcm->stereo.data();
        for (int i = 0; i < frames; ++i) {
            // The wrap is checked before reading, so the position is always inside the sample. An
            // empty sample leaves the loop even when looping, as there is nothing to read.
            if (c.position >= length) {
                if (!c.loop || length == 0)
                    break;
                c.position = 0;
            }
            m_accumulator[size_t(i) * 2] += (pcm[c.position * 2] * left) >> 16;
            m_accumulator[size_t(i) * 2 + 1] += (pcm[c.position * 2 + 1] * right) >> 16;
            ++c.position;
        }
        // A sound ending exactly with the block is freed now, not on the next call.
        if (c.position >= length && !c.loop)
            Release(c);
    }
    for (size_t i = 0; i < m_accumulator.size(); ++i)
        out[i] = int16_t(std::clamp<int32_t>(m_accumulator[i], -32768, 32767));
}
