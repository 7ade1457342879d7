/*
 * Reads a voice file into memory, plays it as a stream and follows that one stream until it ends
 * or is stopped. The end takes two steps: the library's callback sets m_ended, and the next Update
 * closes the stream and calls the owner. Play, Stop and FinishLine also tell the sound manager
 * when a voice starts or stops, if there is one.
 */
#include "sound/VoicePlayer.h"

#include "core/Config.h"
#include "core/PackFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundManager.h"

#include <cstdio>

CVoicePlayer g_VoicePlayer;

namespace {

constexpr uint32_t kVoiceMode = kAudioLoadMemory | kAudio2D;
constexpr size_t kPlayedLog = 256;

// The configuration's language number is the index here, so the order matters: 0 is the default
// package and 3 the French one.
const char* const kVoicePackages[] = {
    "voice\\voice.cmp",
    "localizations\\english\\voice.cmp",
    "localizations\\german\\voice.cmp",
    "localizations\\french\\voice.cmp",
};

// Without a configuration nothing switched sound off.
bool SoundOn()
{
    return !g_Config || g_Config->sound;
}

} // namespace

CVoicePlayer::~CVoicePlayer()
{
    // The library may be gone by now: the stream is left to it.
    m_stream = nullptr;
    CloseVoicePackage();
}

void CVoicePlayer::OpenVoicePackage()
{
    CloseVoicePackage();
    const int32_t language = g_Config ? g_Config->language : 0;
    if (language < 0 || language >= int32_t(std::size(kVoicePackages)))
        return;
    auto* package = new TPackFile;
    if (package->Open(kVoicePackages[language])) {
        // Set only after a successful open, so a non-null m_package can be read from.
        m_package = package;
        return;
    }
    package->Close();
    delete package;
}

void CVoicePlayer::CloseVoicePackage()
{
    if (!m_package)
        return;
    m_package->Close();
    delete m_package;
    m_package = nullptr;
}

// False for a file that is missing, empty, too large or cut short; data may then hold unusable
// bytes. With a package open, a missing entry is not looked for on disk.
bool CVoicePlayer::ReadVoice(const char* file, std::vector<uint8_t>& data) const
{
    data.clear();
    if (!m_package) {
        // Without a voice package, from disk (not through the sound package).
        FILE* disk = GameFopen(file, "rb");
        if (!disk)
            return false;
        std::fseek(disk, 0, SEEK_END);
        const long size = std::ftell(disk);
        std::fseek(disk, 0, SEEK_SET);
        bool ok = size > 0 && size_t(size) <= kAudioMaxFileBytes;
        if (ok) {
            data.resize(size_t(size));
            ok = std::fread(data.data(), 1, data.size(), disk) == data.size();
        }
        std::fclose(disk);
        return ok;
    }
    TPackStream* entry = m_package->OpenEntry(file, "rb");
    if (!entry)
        return false;
    PackSeek(entry, 0, SEEK_END);
    const long size = PackTell(entry);
    PackSeek(entry, 0, SEEK_SET);
    bool ok = size > 0 && size_t(size) <= kAudioMaxFileBytes;
    if (ok) {
        data.resize(size_t(size));
        ok = PackRead(data.data(), 1, data.size(), entry) == data.size();
    }
    m_package->CloseEntry(entry);
    return ok;
}

void CVoicePlayer::EndLine(bool callBack)
{
    if (m_stream) {
        // The callback is detached first, so closing the stream cannot report an end to this
        // player.
        g_AudioSystem.SetEndCallback(m_stream, nullptr, nullptr);
        g_AudioSystem.CloseStream(m_stream);
        m_stream = nullptr;
    }
    // Copied and cleared before the call because onEnd may start the next line through Play;
    // clearing afterwards would wipe that line's callback and owner.
    const EndCallback onEnd = m_onEnd;
    void* owner = m_owner;
    m_onEnd = nullptr;
    m_owner = nullptr;
    m_ended = false;
    if (callBack && onEnd)
        onEnd(owner);
}

int CVoicePlayer::Play(const char* file, EndCallback onEnd, void* owner)
{
    if (!SoundOn() || !file || !*file)
        return 0;
    if (g_SoundManager)
        g_SoundManager->SetVoiceActive(false);
    // The old line is cut off before the new file is read, so a failed read leaves nothing
    // playing.
    Stop();
    std::vector<uint8_t> data;
    if (!ReadVoice(file, data))
        return 0;
    CAudioStream* stream = g_AudioSystem.OpenStreamFromMemory(data.data(), data.size(), kVoiceMode);
    if (stream)
        stream->name = file;
    const int channel = stream ? g_AudioSystem.PlayStream(-1, stream) : -1;
    // A stream that did not open also has channel -1, so both failures end here and the new
    // callback is never stored.
    if (channel == -1) {
        g_AudioSystem.CloseStream(stream);
        return 0;
    }
    m_stream = stream;
    m_onEnd = onEnd;
    m_owner = owner;
    // Cleared before the callback is installed, or an end reported in between would be lost.
    m_ended = false;
    g_AudioSystem.SetEndCallback(stream, OnStreamEnd, this);
    // A speech volume of 0.5 gives 127; without a sound manager the line plays at 255.
    g_AudioSystem.SetVolume(channel, g_SoundManager ? int(g_SoundManager->SpeechVolume() * 255.0f) : 255);
    if (g_SoundManager)
        g_SoundManager->SetVoiceActive(true);
    if (m_played.size() >= kPlayedLog)
        m_played.erase(m_played.begin(), m_played.begin() + ptrdiff_t(kPlayedLog / 2));
    m_played.emplace_back(file);
    return 1;
}

void CVoicePlayer::Stop()
{
    if (!SoundOn())
        return;
    if (g_SoundManager)
        g_SoundManager->SetVoiceActive(false);
    EndLine(false);
}

void CVoicePlayer::OnStreamEnd(CAudioStream*, void* user)
{
    // The rest waits for Update, so the owner's callback does not run inside the library's.
    static_cast<CVoicePlayer*>(user)->m_ended = true;
}

void CVoicePlayer::Update()
{
    if (m_ended)
        FinishLine();
}

// The ended line gives its voice count back before its callback, which may
// start the next line and count that one.
void CVoicePlayer::FinishLine()
{
    // Without a line there is no owner to call, so a repeated call does nothing.
    if (!m_stream)
        return;
    if (g_SoundManager)
        g_SoundManager->SetVoiceActive(false);
    EndLine(true);
}
