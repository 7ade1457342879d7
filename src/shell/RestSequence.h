// Resting: the view fades to black and back, then the hero's hit points,
// mana and stamina return to their maxima. No game time passes. Object use
// starts it; the game frame's "Rest sequence" step carries it.
#pragma once

#include <cstdint>

constexpr int32_t kRestFadeFrames = 20;
constexpr int32_t kRestRefusedTextGroup = 10000;
constexpr int32_t kRestRefusedText = 92;

class CRestSequence {
public:
    // Starts resting unless a rest runs or hostiles are near the current
    // party member (the hero then says why over its head); false when
    // refused.
    static bool Start(int32_t hours);
    // One game frame, before the clock advances.
    static void Update();
    static bool Running() { return fadeOut != -1 || fadeIn != -1; }

    static int32_t fadeOut;
    static int32_t fadeIn;
    static int32_t hours;
};
