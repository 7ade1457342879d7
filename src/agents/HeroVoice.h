// The hero's spoken comments: a random recorded line of the hero's voice set
// for an event number, never the same event twice at once.
#pragma once

#include <cstdint>

class CHeroVoice {
public:
    CHeroVoice() : m_owner(this) {}
    CHeroVoice(const CHeroVoice&) = delete;
    CHeroVoice& operator=(const CHeroVoice&) = delete;

    void SetVoiceSet(int32_t set) { VoiceSet = set; }
    // Nonzero when a line started.
    int32_t Say(int32_t event);
    void Stop();

    int32_t PlayingEvent = -1;
    int32_t VoiceSet = 1;
    int32_t LastEvent = -1;

private:
    static void OnLineEnd(void* owner);
    CHeroVoice* m_owner;
};

extern CHeroVoice g_HeroVoice;

// The voice set of a hero class (0 warrior, 1 wizard, 2 survivor) and sex
// (0 male, 1 female).
int32_t HeroVoiceSet(int32_t heroClass, int32_t female);
