// The sound manager, as far as the shell uses it yet: mute requests are
// counted, and music and ambience stay stopped while any is held.
#pragma once

class KelSoundManager {
public:
    // 1 adds a mute request, 0 takes one back.
    void SetMuted(int muted);
    bool IsMuted() const { return m_muteCount > 0; }
    // Per-frame sound work; nothing plays yet.
    void Update() {}

private:
    int m_muteCount = 0;
};

// Created by the loading order; null before.
extern KelSoundManager* g_SoundManager;
