// The game pulse: at most one game tick per game frame, in fixed steps.
#pragma once

#include <span>

class CGameClock;

// One step of a tick. `trace` is the "Strong debug" name, if any. A step
// whose subsystem is not built yet runs nothing and names the subsystem it
// waits for.
struct TPulseStep {
    const char* name;
    const char* trace;
    int profileSlot; // -1: not measured
    void (*run)();
    const char* waitsFor;
};

// The steps of one tick, in order; "Game flow" runs only while the clock is
// not paused.
std::span<TPulseStep> PulseTickSteps();
// Runs the tick step of that name alone, untraced (the monologue frame's
// monologues); a name no step has is a fatal error, a waiting step runs
// nothing.
void RunPulseTickStep(const char* name);

// The message exchange and the idle updates, by name: "Send messages",
// "Receive messages", "Extended tooltip update", "Plates update".
std::span<TPulseStep> PulseMessageSteps();

// Frame profiler slots of the pulse.
constexpr int kProfileTick = 0;
constexpr int kProfileProjectiles = 1;
constexpr int kProfileSpellEngine = 2;
constexpr int kProfileSpellVisuals = 3;
constexpr int kProfileGameFlow = 4;
constexpr int kProfileScriptClock = 5;

void GamePulse(CGameClock* clock);

// Runs the steps in order, each traced and measured.
void RunPulseSteps(std::span<const TPulseStep> steps);
