/*
 * Turns a sound file held in memory into 16-bit stereo at kAudioRate, a piece at a time.
 * libsndfile pulls bytes through the Memory callbacks, which work on the state object handed over
 * in Open. Refill decodes a block of floats into a sliding window of source frames, and Read steps
 * a fractional cursor over that window, interpolating between neighbours. Open has to succeed
 * before Read gives frames; Rewind clears the window so that decoding starts again from the first
 * frame.
 */
#include "platform/audio/AudioDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

// libsndfile reads the bytes through its virtual I/O.
struct TAudioDecoderState {
    // libsndfile keeps reading from these bytes while decoding goes on, so they have to live as
    // long as the open file.
    std::vector<uint8_t> bytes;
    sf_count_t position = 0;
    SNDFILE* file = nullptr;
    SF_INFO info{};
    // Decoded source frames (stereo floats) and the resampling position.
    std::vector<float> source;
    size_t sourceFrames = 0;
    // Counted in source frames from the start of the window, not of the file, so Refill lowers it
    // whenever it drops frames.
    double cursor = 0.0;
    bool ended = false;
};

namespace {

sf_count_t MemoryLength(void* user)
{
    return sf_count_t(static_cast<TAudioDecoderState*>(user)->bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user)
{
    auto* state = static_cast<TAudioDecoderState*>(user);
    const sf_count_t size = sf_count_t(state->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR)
        target = state->position + offset;
    else if (whence == SEEK_END)
        target = size + offset;
    // A target outside the file lands on its nearest end, which keeps the position between 0 and
    // size and the remaining count in MemoryRead from going negative.
    state->position = std::clamp<sf_count_t>(target, 0, size);
    return state->position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user)
{
    auto* state = static_cast<TAudioDecoderState*>(user);
    const sf_count_t left = sf_count_t(state->bytes.size()) - state->position;
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0)
        std::memcpy(out, state->bytes.data() + state->position, size_t(n));
    state->position += n;
    return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t MemoryTell(void* user)
{
    return static_cast<TAudioDecoderState*>(user)->position;
}

SF_VIRTUAL_IO g_memoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

constexpr int kBlockFrames = 1024;
// A file of more channels than this is not a sound effect.
constexpr int kMaxChannels = 8;

int16_t ToSample(float value)
{
    // Clamping comes before the cast because converting a float outside the range of int16_t is
    // undefined. A value of 1.0 gives 32767 and 2.0 gives 32767 as well.
    return int16_t(std::clamp(value * 32767.0f, -32768.0f, 32767.0f));
}

} // namespace

CAudioDecoder::CAudioDecoder() = default;

CAudioDecoder::~CAudioDecoder()
{
    // The file is closed while the state still exists, since libsndfile holds a pointer to it.
    if (m_state && m_state->file)
        sf_close(m_state->file);
}

bool CAudioDecoder::Open(std::vector<uint8_t> bytes)
{
    if (m_state && m_state->file)
        sf_close(m_state->file);
    m_state = std::make_unique<TAudioDecoderState>();
    m_state->bytes = std::move(bytes);
    // The state sits on the heap, so the pointer given to libsndfile stays valid. If opening
    // fails, the file stays null and Read returns 0.
    m_state->file = sf_open_virtual(&g_memoryIo, SFM_READ, &m_state->info, m_state.get());
    if (!m_state->file)
        return false;
    if (m_state->info.channels < 1 || m_state->info.channels > kMaxChannels || m_state->info.samplerate < 1000 ||
        m_state->info.samplerate > 192000) {
        sf_close(m_state->file);
        m_state->file = nullptr;
        return false;
    }
    return true;
}

int CAudioDecoder::SourceRate() const
{
    return m_state && m_state->file ? m_state->info.samplerate : 0;
}

void CAudioDecoder::Rewind()
{
    if (!m_state || !m_state->file)
        return;
    sf_seek(m_state->file, 0, SEEK_SET);
    m_state->sourceFrames = 0;
    m_state->source.clear();
    m_state->cursor = 0.0;
    // Without this, a decoder that had reached its end would refuse to refill after the seek.
    m_state->ended = false;
}

// Keeps the last source frame (for interpolation) and appends a block.
bool CAudioDecoder::Refill()
{
    TAudioDecoderState& s = *m_state;
    if (s.ended)
        return false;
    const int channels = s.info.channels;
    float block[kBlockFrames * kMaxChannels];
    // The channel limit checked in Open is what makes the block large enough for kBlockFrames
    // frames of any accepted file.
    const sf_count_t got = sf_readf_float(s.file, block, kBlockFrames);
    if (got <= 0) {
        s.ended = true;
        return false;
    }
    // Drop the frames already passed, keeping the one under the cursor.
    const size_t keep = std::min(s.sourceFrames, size_t(s.cursor));
    // With 1024 frames held and the cursor at 1023.5, 1023 frames go, one stays and the cursor
    // becomes 0.5. If a large step put the cursor at 1025.0, all 1024 go and the cursor becomes
    // 1.0, so the overshoot carries into the new block.
    if (keep > 0) {
        s.source.erase(s.source.begin(), s.source.begin() + ptrdiff_t(keep * 2));
        s.sourceFrames -= keep;
        s.cursor -= double(keep);
    }
    for (sf_count_t i = 0; i < got; ++i) {
        const float* frame = block + i * channels;
        const float left = frame[0];
        // Mono is doubled to both sides; channels beyond the second are ignored.
        const float right = channels > 1 ? frame[1] : frame[0];
        s.source.push_back(left);
        s.source.push_back(right);
    }
    s.sourceFrames += size_t(got);
    return true;
}

int CAudioDecoder::Read(int16_t* out, int frames)
{
    if (!m_state || !m_state->file || frames <= 0)
        return 0;
    TAudioDecoderState& s = *m_state;
    // Source frames passed for each output frame: 2.0 for a 44100 Hz file, 0.5 for 11025 Hz.
    const double step = double(s.info.samplerate) / double(kAudioRate);
    int written = 0;
    while (written < frames) {
        // Worked out again on each turn, because a successful Refill moves the cursor.
        const size_t index = size_t(s.cursor);
        // Interpolation needs the frame after the cursor, except at the end.
        if (index + 1 >= s.sourceFrames && Refill())
            continue;
        if (index >= s.sourceFrames)
            break;
        const double fraction = s.cursor - double(index);
        // The last frame of the file has no successor and is blended with itself.
        const size_t next = index + 1 < s.sourceFrames ? index + 1 : index;
        for (int c = 0; c < 2; ++c) {
            const float a = s.source[index * 2 + size_t(c)];
            const float b = s.source[next * 2 + size_t(c)];
            out[written * 2 + c] = ToSample(float(a + (b - a) * fraction));
        }
        ++written;
        s.cursor += step;
    }
    return written;
}

bool DecodeAudio(std::vector<uint8_t> bytes, std::vector<int16_t>& stereo)
{
    CAudioDecoder decoder;
    stereo.clear();
    if (!decoder.Open(std::move(bytes)))
        return false;
    int16_t block[kBlockFrames * 2];
    int got = 0;
    // A file that opens but holds no frames ends the loop at once and still counts as decoded,
    // with empty output.
    while ((got = decoder.Read(block, kBlockFrames)) > 0)
        stereo.insert(stereo.end(), block, block + got * 2);
    return true;
}
