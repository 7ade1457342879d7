/*
 * Manages loaded samples and open streams and drives the mixer, either from SDL's audio callback
 * or from the caller's clock. Files are read whole into memory; samples are decoded at load,
 * streams while they play. The mixer shares ownership of what it plays, so a sample can be freed
 * while it still sounds. Init has to succeed before anything loads or plays, and Update must be
 * called regularly, because it advances the silent output and delivers the end callbacks for both
 * outputs.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/win32/GamePath.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CAudioSystem g_AudioSystem;

namespace {

// Frames the silent output mixes at most in one update: a long stall plays
// no more than this.
constexpr uint32_t kSilentMaxStepMs = 1000;
// About 23 ms of sound at 22050 Hz.
constexpr int kDeviceBufferFrames = 512;

void MixIntoDevice(void* user, Uint8* stream, int length)
{
    // SDL counts bytes, and a stereo frame of 16-bit samples takes four: 2048 bytes are 512
    // frames.
    static_cast<CAudioMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

bool ReadWhole(FILE* file, std::vector<uint8_t>& bytes)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    // A failed ftell gives -1 and is refused here together with empty files, before the size is
    // cast to unsigned.
    if (size <= 0 || size_t(size) > kAudioMaxFileBytes || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

} // namespace

CAudioSystem::~CAudioSystem()
{
    // The device has to stop before the members go, since its callback mixes through m_mixer.
    Close();
    SetPlayLog(nullptr);
}

bool CAudioSystem::SetPlayLog(const char* path)
{
    if (m_playLog)
        std::fclose(m_playLog);
    m_playLog = path && *path ? GameFopen(path, "w") : nullptr;
    // Asking for no log counts as success; only a named file that could not be opened gives false.
    return m_playLog || !path || !*path;
}

void CAudioSystem::LogStart(const char* kind, int channel, const std::string& name)
{
    if (!m_playLog || channel == -1)
        return;
    std::fprintf(m_playLog, "%s %d %s\n", kind, channel, name.c_str());
    std::fflush(m_playLog);
}

bool CAudioSystem::Init(EAudioOutput output, int channels)
{
    // A second Init starts from nothing: the old device, channels, samples and streams go first,
    // and pointers to them become stale.
    Close();
    m_mixer.SetChannelCount(std::clamp(channels, 0, 1024));
    m_output = output;
    m_clockStarted = false;
    m_owedMilliFrames = 0;
    if (output == EAudioOutput::kDevice) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec wanted{};
        wanted.freq = kAudioRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = 2;
        wanted.samples = kDeviceBufferFrames;
        wanted.callback = MixIntoDevice;
        wanted.userdata = &m_mixer;
        SDL_AudioSpec got{};
        // Allowing no changes makes SDL convert to the hardware's format itself, so the callback
        // gets 16-bit stereo at kAudioRate as asked.
        m_deviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
        if (m_deviceId == 0) {
            // Undone here because Close shuts the subsystem down only when a device is open.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        // SDL opens devices paused; the callback starts running after this call.
        SDL_PauseAudioDevice(m_deviceId, 0);
    }
    m_open = true;
    return true;
}

void CAudioSystem::Close()
{
    if (m_deviceId != 0) {
        // Closing the device ends the callback, so no mixing goes on while channels, streams and
        // samples are cleared below.
        SDL_CloseAudioDevice(m_deviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_deviceId = 0;
    }
    m_mixer.SetChannelCount(0);
    m_streams.clear();
    m_samples.clear();
    m_open = false;
}

int CAudioSystem::DriverCount() const
{
    if (m_output == EAudioOutput::kSilent || m_deviceId == 0)
        return 1;
    return std::max(1, SDL_GetNumAudioDevices(0));
}

std::string CAudioSystem::DriverName(int index) const
{
    if (m_output == EAudioOutput::kSilent || m_deviceId == 0)
        return index == 0 ? "No sound" : "";
    const char* name = SDL_GetAudioDeviceName(index, 0);
    return name ? name : "";
}

void CAudioSystem::SetFileCallbacks(const TAudioFileCallbacks* callbacks)
{
    // The table is taken only when all five functions are present. Null or an incomplete table
    // brings back reading from disk.
    m_hasCallbacks = callbacks && callbacks->open && callbacks->close && callbacks->read && callbacks->seek &&
                     callbacks->tell;
    m_callbacks = m_hasCallbacks ? *callbacks : TAudioFileCallbacks{};
}

bool CAudioSystem::ReadFile(const char* name, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (!name || !*name)
        return false;
    if (!m_hasCallbacks) {
        FILE* file = GameFopen(name, "rb");
        if (!file)
            return false;
        const bool ok = ReadWhole(file, bytes);
        std::fclose(file);
        return ok;
    }
    void* handle = m_callbacks.open(name);
    if (!handle)
        return false;
    // Each step runs only if those before it succeeded, and the handle is closed whatever the
    // outcome.
    bool ok = m_callbacks.seek(handle, 0, SEEK_END) == 0;
    const long size = ok ? m_callbacks.tell(handle) : -1;
    ok = ok && size > 0 && size_t(size) <= kAudioMaxFileBytes && m_callbacks.seek(handle, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = m_callbacks.read(bytes.data(), bytes.size(), handle) == bytes.size();
    }
    m_callbacks.close(handle);
    return ok;
}

TAudioSample* CAudioSystem::LoadSample(const char* name, uint32_t mode)
{
    std::vector<uint8_t> bytes;
    if (!m_open || !ReadFile(name, bytes))
        return nullptr;
    auto pcm = std::make_shared<TAudioPcm>();
    if (!DecodeAudio(std::move(bytes), pcm->stereo))
        return nullptr;
    auto sample = std::make_unique<TAudioSample>();
    sample->pcm = std::move(pcm);
    sample->mode = mode;
    sample->name = name;
    m_samples.push_back(std::move(sample));
    // The vector holds pointers, so the address handed out stays valid as more samples load, until
    // the sample is freed or the output closed.
    return m_samples.back().get();
}

void CAudioSystem::FreeSample(TAudioSample* sample)
{
    // Channels playing it keep their own reference to the frames.
    std::erase_if(m_samples, [sample](const std::unique_ptr<TAudioSample>& s) { return s.get() == sample; });
}

bool CAudioSystem::OwnsSample(const TAudioSample* sample) const
{
    // The address is compared with those in the list and never read through, so a pointer to a
    // sample already freed can be asked about.
    return sample && std::any_of(m_samples.begin(), m_samples.end(),
                                 [sample](const std::unique_ptr<TAudioSample>& s) { return s.get() == sample; });
}

int32_t CAudioSystem::SampleLength(const TAudioSample* sample) const
{
    return OwnsSample(sample) && sample->pcm ? sample->pcm->FrameCount() : 0;
}

uint32_t CAudioSystem::SampleMode(const TAudioSample* sample) const
{
    return OwnsSample(sample) ? sample->mode : 0;
}

void CAudioSystem::SetMinMaxDistance(TAudioSample* sample, float minimum, float maximum)
{
    if (!OwnsSample(sample))
        return;
    sample->minDistance = minimum;
    sample->maxDistance = maximum;
}

int CAudioSystem::PlaySound(int channel, TAudioSample* sample, bool paused)
{
    if (!m_open || !OwnsSample(sample))
        return -1;
    // The mixer resets volume, pan and priority on each start, so they have to be set after this
    // call. Starting paused leaves time for that before the first frame is heard.
    const int used = m_mixer.Play(channel, sample->pcm, (sample->mode & kAudioLoopNormal) != 0, paused);
    LogStart("sample", used, sample->name);
    return used;
}

void CAudioSystem::SetPosition(int channel, const float position[3], const float*)
{
    // A source 320 units to the right of the listener gives 0.5; from 640 units on, the mixer
    // clamps it to one side. The pan is worked out once, so moving the listener later does not
    // change it until the position is set again.
    if (position)
        m_mixer.SetPan(channel, (position[0] - m_listener[0]) / kAudioPanRange);
}

void CAudioSystem::SetListener(const float position[3])
{
    if (position)
        std::copy(position, position + 3, m_listener);
}

CAudioStream* CAudioSystem::AddStream(std::vector<uint8_t> bytes, uint32_t mode)
{
    auto source = std::make_shared<TAudioStreamSource>();
    // Nothing is added to the list unless the decoder accepts the bytes.
    if (!source->decoder.Open(std::move(bytes)))
        return nullptr;
    source->loop = (mode & kAudioLoopNormal) != 0;
    auto stream = std::make_unique<CAudioStream>();
    stream->source = std::move(source);
    stream->mode = mode;
    m_streams.push_back(std::move(stream));
    return m_streams.back().get();
}

CAudioStream* CAudioSystem::OpenStream(const char* name, uint32_t mode)
{
    std::vector<uint8_t> bytes;
    if (!m_open || !ReadFile(name, bytes))
        return nullptr;
    CAudioStream* stream = AddStream(std::move(bytes), mode);
    if (stream)
        stream->name = name;
    return stream;
}

CAudioStream* CAudioSystem::OpenStreamFromMemory(const void* data, size_t size, uint32_t mode)
{
    if (!m_open || !data || size == 0 || size > kAudioMaxFileBytes)
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller may free its buffer once this returns.
    return AddStream(std::vector<uint8_t>(bytes, bytes + size), mode);
}

bool CAudioSystem::Owns(const CAudioStream* stream) const
{
    return stream && std::any_of(m_streams.begin(), m_streams.end(),
                                 [stream](const std::unique_ptr<CAudioStream>& s) { return s.get() == stream; });
}

int CAudioSystem::PlayStream(int channel, CAudioStream* stream)
{
    if (!m_open || !Owns(stream))
        return -1;
    // The decoder is not rewound, so a stream stopped midway goes on from about where it was when
    // played again.
    const int used = m_mixer.PlayStream(channel, stream->source, false);
    LogStart("stream", used, stream->name);
    return used;
}

void CAudioSystem::SetEndCallback(CAudioStream* stream, AudioEndCallback callback, void* user)
{
    if (!Owns(stream))
        return;
    stream->onEnd = callback;
    stream->user = user;
}

void CAudioSystem::StopStream(CAudioStream* stream)
{
    if (Owns(stream))
        m_mixer.StopStream(stream->source.get());
}

void CAudioSystem::CloseStream(CAudioStream* stream)
{
    if (!Owns(stream))
        return;
    // The mixer has its own reference to the source and would go on playing it if the stream were
    // only taken off the list.
    m_mixer.StopStream(stream->source.get());
    std::erase_if(m_streams, [stream](const std::unique_ptr<CAudioStream>& s) { return s.get() == stream; });
}

void CAudioSystem::KeepMixed(size_t frames)
{
    m_keepFrames = frames;
    m_mixed.clear();
}

void CAudioSystem::Update(uint32_t now)
{
    if (!m_open)
        return;
    if (m_output == EAudioOutput::kSilent) {
        // The first update only sets the starting time and mixes nothing.
        if (!m_clockStarted) {
            m_clockStarted = true;
            m_lastUpdate = now;
        }
        // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to
        // 10 is 16 ms.
        const uint32_t elapsed = std::min(now - m_lastUpdate, kSilentMaxStepMs);
        m_lastUpdate = now;
        // Keeping thousandths of a frame stops rounding from slowing the output. A step of 16 ms
        // owes 352800, so 352 frames are mixed and 800 is carried; the next 16 ms then make
        // 353600, which is 353 frames.
        m_owedMilliFrames += uint64_t(elapsed) * kAudioRate;
        const int frames = int(m_owedMilliFrames / 1000);
        m_owedMilliFrames %= 1000;
        if (frames > 0) {
            m_scratch.resize(size_t(frames) * 2);
            m_mixer.Mix(m_scratch.data(), frames);
            // Counted in samples, two for each frame. The earliest sound is kept, and once the
            // room is used up later blocks are not stored.
            const size_t room = m_keepFrames * 2 > m_mixed.size() ? m_keepFrames * 2 - m_mixed.size() : 0;
            m_mixed.insert(m_mixed.end(), m_scratch.begin(), m_scratch.begin() + ptrdiff_t(std::min(room, m_scratch.size())));
            if (m_playLog) {
                int peak = 0;
                // Widened to int first, because 32768, the size of the lowest sample, does not fit
                // 16 bits.
                for (const int16_t value : m_scratch)
                    peak = std::max(peak, std::abs(int(value)));
                std::fprintf(m_playLog, "mix %u %d %d\n", unsigned(now), frames, peak);
                std::fflush(m_playLog);
            }
        }
    }
    // A callback may close its stream (or others): walk a copy.
    std::vector<CAudioStream*> ended;
    // The exchange reads and clears the flag in one step, so an end set meanwhile by the output
    // thread is not lost and each is reported once.
    for (const std::unique_ptr<CAudioStream>& stream : m_streams)
        if (stream->source->ended.exchange(false))
            ended.push_back(stream.get());
    for (CAudioStream* stream : ended) {
        // Ownership is checked again just before each call, since an earlier callback in this loop
        // may have closed this stream.
        if (Owns(stream) && stream->onEnd)
            stream->onEnd(stream, stream->user);
    }
}
