/*
 * Plays a list of timed action steps for one agent against a pulse clock. AddStep fills the list,
 * and Start then turns the steps' relative times into clock times, so steps have to be added
 * before it. Advance works on the current step and returns 1 while the sequence runs and 0 once
 * the last step is over; Finish frees the quick bar entry and lets go of the agent. Pulses spent
 * frozen or holding collect in PausedTotal and are taken off the clock, which moves the remaining
 * steps back by as much.
 */
#include "agents/ActionSequence.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "gui/BMFloatFormControl.h"
#include "graphics/AnimationManager.h"

#include <algorithm>

namespace {

// Null for an agent that is not a CNpc and for a null agent, so callers need only test the result.
// The agent keeps ownership.
CVisualizer* VisualizerOf(CAgent* agent)
{
    auto* npc = dynamic_cast<CNpc*>(agent);
    return npc ? npc->m_visualizer.get() : nullptr;
}

// Frames of the class's animation for an action, read from the animation
// list; 0 when it cannot be had.
int32_t ClassAnimationFrames(const CAgent& agent, int32_t action)
{
    const CAgentClass* agentClass = agent.GetClass();
    if (!agentClass || !agentClass->HasAction(action) || !g_AnimationManager)
        return 0;
    const std::vector<int32_t>& animations = agentClass->actions[action].animations;
    const auto found = std::find_if(animations.begin(), animations.end(), [](int32_t n) { return n >= 0; });
    if (found == animations.end() || *found >= g_AnimationManager->GetAnimationCount(0))
        return 0;
    const int32_t slot = g_AnimationManager->RequestAnimation(*found, 0, 0);
    if (slot < 0)
        return 0;
    const TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, 0);
    // Read before the slot is released, as the record may not outlive the request.
    const int32_t frames = record ? record->frameCount : 0;
    g_AnimationManager->ReleaseAnimation(slot, 0, 0);
    return frames;
}

// A party member's sequence disables entry 3 of the quick bar while it plays.
void SetQuickBarBusy(const CAgent* owner, int32_t state)
{
    if (owner && (owner->StateFlags & SF_PartyMember) && g_QuickBarForm)
        g_QuickBarForm->SetEntryState(3, state);
}

} // namespace

CActionSequence::CActionSequence() = default;

bool CActionSequence::AddStep(const TActionStep& step)
{
    if (StepCount >= kMaxActionSteps)
        return false;
    steps[StepCount++] = step;
    return true;
}

CAgent* CActionSequence::Agent() const
{
    // The index is looked up on each call; the pointer kept by Start serves only when that finds
    // nothing.
    CAgent* found = g_AgentManager && AgentIndex >= 0 ? g_AgentManager->GetAgent(AgentIndex) : nullptr;
    return found ? found : agent;
}

// Start, End and CallbackAt come in as offsets and leave as clock times, while t moves on to where
// the next step begins. With t at 100, Start 5, End 0, a middle callback and ten frames of class
// animation, the step starts at 105, calls back at 110 and ends at 115.
void CActionSequence::TimeStep(TActionStep& step, CAgent& owner, int32_t* t, int32_t* direction)
{
    // Turning to the step's direction takes time and delays its start. A negative direction means
    // the facing is unknown, and no turn is counted.
    if (*direction >= 0 && step.Direction != *direction) {
        step.Start += CAgent::TurnDistance(step.Direction, *direction);
        *direction = step.Direction;
    }
    *t += step.Start;
    step.Start = *t;
    CVisualizer* visualizer = owner.IsPromoted() ? VisualizerOf(&owner) : nullptr;
    const TVisualAction* entry = visualizer ? visualizer->Action(step.Action) : nullptr;
    if (entry) {
        const TAnimationRecord* animation = visualizer->GetCurrentAnimation(step.Action, step.Direction);
        // Smooth animation spends two pulses on a frame, except for entries with 20 directions:
        // ten frames take 20 pulses, with the middle callback at 10 and the last at 18.
        const int32_t n = animation ? animation->frameCount : 0;
        const bool smooth = g_Config && g_Config->smooth && entry->directionCount != 20;
        *t += smooth ? 2 * n : n;
        if (entry->parameter & kActionPingPong)
            *t += smooth ? 2 * n : n;
        if (step.CallbackAt == kCallbackMiddle)
            step.CallbackAt = smooth ? n : n / 2;
        else if (step.CallbackAt == kCallbackLast)
            step.CallbackAt = smooth ? 2 * n - 2 : n - 1;
        step.Frames = n;
        // Slower actions need extra pulses, and the callback offset is stretched to match. This
        // has to happen before Start is added, or the start time would be multiplied too.
        if (entry->parameter & kActionEverySecond) {
            *t += smooth ? 2 * n : n;
            step.CallbackAt *= 2;
        } else if (entry->parameter & kActionEveryFourth) {
            *t += smooth ? 4 * n : 3 * n;
            step.CallbackAt *= 4;
        }
        step.CallbackAt += step.Start;
    } else if (const int32_t n = ClassAnimationFrames(owner, step.Action); n > 0) {
        *t += n;
        if (step.CallbackAt == kCallbackMiddle)
            step.CallbackAt = n / 2;
        else if (step.CallbackAt == kCallbackLast)
            step.CallbackAt = n - 1;
        step.CallbackAt += step.Start;
        step.Frames = n;
    }
    step.End += *t;
    // The callback comes at least one pulse after the start. Without frames, a step starting at
    // 100 with CallbackAt and End 0 calls back at 101, and its end is moved to 102 below.
    step.CallbackAt = std::max(step.CallbackAt, step.Start + 1);
    // A step without frames still runs its callback.
    if (step.callback && step.End <= step.CallbackAt) {
        step.End = step.CallbackAt + 1;
        *t = std::max(*t, step.End);
    }
}

void CActionSequence::Start(CAgent* owner, const int32_t* pulseClock)
{
    agent = owner;
    clock = pulseClock;
    AgentIndex = owner ? owner->Index : -1;
    int32_t t = clock ? *clock : 0;
    LastSeen = t;
    CVisualizer* visualizer = VisualizerOf(owner);
    int32_t direction = visualizer ? visualizer->facing : -1;
    // Time and direction carry over from step to step, so the steps must be timed in playing
    // order.
    if (owner)
        for (int32_t i = 0; i < StepCount; ++i)
            TimeStep(steps[i], *owner, &t, &direction);
    SetQuickBarBusy(owner, 1);
}

// Returns 1 while the step still occupies the sequence and 0 once the clock has passed its end.
int32_t CActionSequence::AdvanceStep(TActionStep& step, int32_t frozen)
{
    const int32_t now = clock ? *clock : 0;
    CAgent* owner = Agent();
    if (frozen || (step.StepFlags & kStepHolding)) {
        // Being frozen from pulse 110 to 130 adds 20, so a step due to end at 115 ends at 135.
        PausedTotal += now - LastSeen;
        LastSeen = now;
        return 1;
    }
    LastSeen = now;
    const int32_t elapsed = now - PausedTotal;
    CVisualizer* visualizer = VisualizerOf(owner);
    if (elapsed < step.Start) {
        if (visualizer)
            visualizer->Update(0);
        return 1;
    }
    if (owner) {
        owner->CurrentAction = uint8_t(step.Action);
        owner->StateFlags &= ~uint32_t(SF_Looping);
    }
    if (elapsed < step.End) {
        if (visualizer) {
            // Runs once per step; a backwards step begins on its last frame.
            if (!(step.StepFlags & kStepStarted)) {
                const bool backwards = (step.StepFlags & kStepBackwards) != 0;
                visualizer->playFlags = uint8_t(backwards ? visualizer->playFlags | kPlayBackwards
                                                          : visualizer->playFlags & ~kPlayBackwards);
                visualizer->frame = uint8_t(backwards && step.Frames > 0 ? step.Frames - 1 : 0);
                step.StepFlags |= kStepStarted;
                visualizer->advanceCount = 0;
            }
            // At the last frame the step starts holding, and later calls take the pause branch
            // above until StopLooping clears the flag.
            if ((step.StepFlags & kStepHold) && visualizer->frame >= step.Frames - 1) {
                if (owner)
                    owner->StateFlags |= SF_Looping;
                step.StepFlags |= kStepHolding;
            }
            visualizer->Update(0);
        } else {
            step.StepFlags |= kStepStarted;
        }
        // The match is exact, so Advance has to see this very pulse for the callback to run.
        if (elapsed == step.CallbackAt && step.callback) {
            const ActionCallback callback = step.callback;
            // Cleared before the call, so a second Advance on the same pulse, or one from inside
            // the callback, does not run it again.
            step.callback = nullptr;
            callback(step.argument, step.data);
        }
        return 1;
    }
    // The visualizer outlives the step, so the flag is taken back before later actions play.
    if ((step.StepFlags & kStepBackwards) && visualizer)
        visualizer->playFlags &= uint8_t(~kPlayBackwards);
    if (step.StepFlags & kStepHold) {
        step.StepFlags &= ~kStepHolding;
        if (owner)
            owner->StateFlags &= ~uint32_t(SF_Looping);
    }
    return 0;
}

int32_t CActionSequence::Advance(int32_t frozen)
{
    // A finished step hands over within the same call, so no pulse is lost between steps.
    while (CurrentStep < StepCount) {
        if (AdvanceStep(steps[CurrentStep], frozen))
            return 1;
        ++CurrentStep;
    }
    // The agent's own idle action; it never starts a sequence, so this does
    // not recurse.
    if (SequenceFlags & kSequenceStandStill)
        if (CAgent* owner = Agent())
            owner->StandStill();
    return 0;
}

void CActionSequence::StopLooping()
{
    // With both flags gone the clock runs on from where it stood, and the step plays out its
    // remaining pulses.
    if (CurrentStep < StepCount)
        steps[CurrentStep].StepFlags &= ~(kStepHold | kStepHolding);
    if (CAgent* owner = Agent())
        owner->StateFlags &= ~uint32_t(SF_Looping);
}

void CActionSequence::Finish()
{
    CAgent* owner = Agent();
    if (!owner)
        return;
    // Needs the owner, so it comes before the link is cut; afterwards Agent() gives null.
    SetQuickBarBusy(owner, 0);
    if (g_Config && g_Config->debug && (owner->StateFlags & SF_Dying))
        Warning("Actor %s is still in its dying state", owner->m_name.c_str());
    // The owner's member is cleared by the caller, which frees the object.
    agent = nullptr;
    AgentIndex = -1;
}
