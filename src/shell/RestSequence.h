// Resting: the view fades to black and back, then the hero's hit points,
// mana and stamina return to their maxima. No game time passes.
#pragma once

#include <cstdint>

class CAgent;

constexpr int32_t kRestFadeFrames = 20;
constexpr int32_t kRestRefusedTextGroup = 10000;
constexpr int32_t kRestRefusedText = 92;

// What the rest reaches of the game; unset ones do nothing (or count none).
struct TRestSeams {
    // Hostile agents near the current party member.
    int32_t (*countHostilesNearHero)() = nullptr;
    // Shows a text of the text table floating above a promoted agent.
    void (*floatText)(CAgent& agent, int32_t group, int32_t text) = nullptr;
    // Starts the screen fade (`CFadeBlack::Start`); unset: the game's fade.
    void (*startFade)(int32_t hours) = nullptr;
};
TRestSeams SetRestSeams(const TRestSeams& seams);

class CRestSequence {
public:
    // Starts resting unless a rest runs or hostiles are near; false when
    // refused.
    static bool Start(int32_t hours);
    // One game frame, before the clock advances.
    static void Update();
    static bool Running() { return fadeOut != -1 || fadeIn != -1; }

    static int32_t fadeOut;
    static int32_t fadeIn;
    static int32_t hours;
};
