// The voice player: one spoken line at a time, read whole (from the voice
// package of the language when there is one), played as a stream at the
// speech volume while music and ambience drop to half, and its caller called
// back when it ends by itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CAudioStream;
class TPackFile;

class CVoicePlayer {
public:
    using EndCallback = void (*)(void* owner);

    CVoicePlayer() = default;
    ~CVoicePlayer();
    CVoicePlayer(const CVoicePlayer&) = delete;
    CVoicePlayer& operator=(const CVoicePlayer&) = delete;

    // The package of the configuration's language; none for other numbers
    // or a package that does not open (voices then come from disk).
    void OpenVoicePackage();
    void CloseVoicePackage();
    // Nonzero when the line started; a line still playing is cut off
    // without its callback.
    int Play(const char* file, EndCallback onEnd, void* owner);
    void Stop();
    // Every frame: a line that ended calls its callback.
    void Update();
    // Ends the line now, as if it had ended by itself.
    void FinishLine();
    bool IsPlaying() const { return m_stream != nullptr; }
    bool HasPackage() const { return m_package != nullptr; }
    // The lines started, oldest first (the last few hundred).
    const std::vector<std::string>& Played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }
    // The library's end callback: only sets the flag Update reads.
    static void OnStreamEnd(CAudioStream* stream, void* user);

private:
    bool ReadVoice(const char* file, std::vector<uint8_t>& data) const;
    void EndLine(bool callBack);

    CAudioStream* m_stream = nullptr;
    EndCallback m_onEnd = nullptr;
    void* m_owner = nullptr;
    bool m_ended = false;
    TPackFile* m_package = nullptr;
    std::vector<std::string> m_played;
};

extern CVoicePlayer g_VoicePlayer;
