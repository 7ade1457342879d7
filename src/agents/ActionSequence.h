// Up to eight timed animation steps played on one agent against the pulse
// count of the time of day, with an optional callback at a chosen tick of a
// step. While an agent holds a sequence it is busy.
#pragma once

#include <cstdint>

class CAgent;

constexpr int32_t kMaxActionSteps = 8;

// Step flags.
enum : int32_t {
    kStepBackwards = 0x1,
    kStepHold = 0x2,
    kStepStarted = 0x4,
    kStepHolding = 0x8,
};

// `CallbackAt` values resolved by Start.
constexpr int32_t kCallbackMiddle = -1;
constexpr int32_t kCallbackLast = -2;

// Sequence flags: the agent chooses its idle action at the end.
constexpr int32_t kSequenceStandStill = 0x1;

using ActionCallback = void (*)(void* argument, void* data);

struct TActionStep {
    int32_t Action = 0;
    int32_t Direction = 0;
    int32_t Start = 0;
    int32_t End = 0;
    int32_t StepFlags = 0;
    int32_t CallbackAt = kCallbackMiddle;
    ActionCallback callback = nullptr;
    void* data = nullptr;
    void* argument = nullptr;
    int32_t Frames = 0;
};

class CActionSequence {
public:
    CActionSequence();
    virtual ~CActionSequence() = default;

    // Appends a step (up to eight); false when full.
    bool AddStep(const TActionStep& step);
    // Times every step and binds the sequence to the agent.
    void Start(CAgent* agent, const int32_t* clock);
    // 1 while playing, 0 once the last step ended.
    int32_t Advance(int32_t frozen);
    // Releases the hold of the current step.
    void StopLooping();
    // Detaches the sequence from its agent; the caller frees it.
    virtual void Finish();

    // The agent, fetched again from the manager by index (the object may
    // have been replaced).
    CAgent* Agent() const;

    TActionStep steps[kMaxActionSteps];
    int32_t StepCount = 0;
    int32_t CurrentStep = 0;
    int32_t SequenceFlags = 0;
    int32_t LastSeen = 0;
    int32_t PausedTotal = 0;
    CAgent* agent = nullptr;
    int32_t AgentIndex = -1;
    const int32_t* clock = nullptr;

private:
    // 1 while the step goes on, 0 when it ended.
    int32_t AdvanceStep(TActionStep& step, int32_t frozen);
    void TimeStep(TActionStep& step, CAgent& owner, int32_t* t, int32_t* direction);
};

// The clock sequences are played against: the time of day's pulse count,
// or g_ActionClock when set (tests and tools).
extern const int32_t* g_ActionClock;
const int32_t* ActionClock();
