// The voice player: one spoken line at a time. Nothing is heard yet; each
// line asked for is recorded and counts as playing until it is finished
// (by the sound device later, by tests now) or stopped.
#pragma once

#include <string>
#include <vector>

class CVoicePlayer {
public:
    using EndCallback = void (*)(void* owner);

    // Nonzero when the line started; a line still playing is cut off.
    int Play(const char* file, EndCallback onEnd, void* owner);
    void Stop();
    // The playing line ends: its callback runs.
    void FinishLine();
    bool IsPlaying() const { return m_playing; }
    const std::vector<std::string>& Played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }

private:
    std::vector<std::string> m_played;
    EndCallback m_onEnd = nullptr;
    void* m_owner = nullptr;
    bool m_playing = false;
};

extern CVoicePlayer g_VoicePlayer;
