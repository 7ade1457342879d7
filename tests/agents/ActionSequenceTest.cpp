/*
 * Plays action sequences on the fixture's agent and checks when steps start and end, when
 * callbacks run and what the agent is left doing. Play hands a sequence to the agent and starts it
 * on m_clock, which the tests push forward by hand, one tick per pulse, so expected times can be
 * exact; they count from 1000. The later tests start sequences through PlayAction and let
 * UpdateVisual drive them, up to the effect on the quick bar.
 */
#include "VisualFixture.h"

#include "agents/AgentMovement.h"
#include "gui/BMFloatFormControl.h"
#include "core/EventKeyTable.h"

#include <utility>

namespace {

// Play returns a sequence that is started but not yet pulsed. Tests use that gap to set flags and
// callbacks, which still take effect because they are read while the sequence advances.
class ActionSequenceTest : public VisualFixture {
protected:
    // A sequence of one step per action (all in the given directions).
    CActionSequence& Play(std::vector<std::pair<int32_t, int32_t>> actionsAndDirections, int32_t callbackAt = -1)
    {
        auto sequence = std::make_unique<CActionSequence>();
        for (auto [action, direction] : actionsAndDirections) {
            TActionStep step;
            step.Action = action;
            step.Direction = direction;
            step.CallbackAt = callbackAt;
            sequence->AddStep(step);
        }
        // Moving the unique_ptr changes the owner and not the object's address, so this reference
        // stays valid for as long as the agent keeps the sequence.
        CActionSequence& played = *sequence;
        m_npc->m_actionSequence = std::move(sequence);
        played.Start(m_npc.get(), &m_clock);
        return played;
    }
    // Runs pulses until the sequence ends; the clock at its end.
    int32_t RunToEnd(int32_t frozenUntil = 0)
    {
        // The bound turns a sequence that never ends into a result of -1 instead of a hang.
        for (int guard = 0; guard < 1000; ++guard) {
            // The clock is not moved after the final pulse, so the result is the tick on which
            // Advance first returned 0. Pulses below frozenUntil pass 1, which marks the agent as
            // frozen.
            if (!m_npc->m_actionSequence->Advance(m_clock < frozenUntil ? 1 : 0))
                return m_clock;
            ++m_clock;
        }
        return -1;
    }
};

TEST_F(ActionSequenceTest, StepsAreTimedFromTheAnimationAndTheTurn)
{
    SetAction(kActionStill, 9, AddAnimation(10));
    SetAction(kActionFight, 9, AddAnimation(6));
    MakeAgent(500, 500, 0);
    // Same direction: back to back; a turn from 0 to 4 takes 4 ticks.
    CActionSequence& s = Play({{kActionStill, 0}, {kActionFight, 0}, {kActionStill, 4}});
    EXPECT_EQ(s.steps[0].Start, 1000);
    EXPECT_EQ(s.steps[0].End, 1010);
    // Without an explicit callback tick the middle of the step is taken: 1000 + 10 / 2.
    EXPECT_EQ(s.steps[0].CallbackAt, 1005);
    EXPECT_EQ(s.steps[0].Frames, 10);
    EXPECT_EQ(s.steps[1].Start, 1010);
    EXPECT_EQ(s.steps[1].End, 1016);
    // The second step ends at 1016 and the turn adds 4 ticks, so the third starts at 1020 rather
    // than back to back.
    EXPECT_EQ(s.steps[2].Start, 1020);
    EXPECT_EQ(s.steps[2].End, 1030);
}

TEST_F(ActionSequenceTest, SmoothLongDoubleAndQuadrupleTiming)
{
    // For the 10-frame animation, callbackAt -1 means the middle and -2 the start of the last
    // frame: 5 and 9, or 10 and 18 when smooth doubles the length. Smooth has no effect with 20
    // directions. Ping-pong doubles the length but leaves the callback in the first pass. Smooth
    // with every fourth gives 60, not 80. An explicit callback tick is stretched too: 3 becomes 6
    // with every second.
    struct Case {
        int smooth;
        uint32_t parameter;
        int directions;
        int32_t callbackAt;
        int32_t end;      // after Start
        int32_t callback; // after Start
    } cases[] = {
        {0, 0, 9, -1, 10, 5},
        {0, 0, 9, -2, 10, 9},
        {1, 0, 9, -1, 20, 10},
        {1, 0, 9, -2, 20, 18},
        {1, 0, 20, -1, 10, 5},
        {0, kActionPingPong, 9, -1, 20, 5},
        {1, kActionPingPong, 9, -1, 40, 10},
        {0, kActionEverySecond, 9, -1, 20, 10},
        {1, kActionEverySecond, 9, -1, 40, 20},
        {0, kActionEveryFourth, 9, -1, 40, 20},
        {1, kActionEveryFourth, 9, -1, 60, 40},
        {0, kActionEverySecond, 9, 3, 20, 6},
    };
    const int32_t animation = AddAnimation(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " parameter " << c.parameter << " callback "
                                        << c.callbackAt);
        m_config.smooth = c.smooth;
        SetAction(kActionStill, c.directions, animation, c.parameter);
        MakeAgent();
        CActionSequence& s = Play({{kActionStill, 0}}, c.callbackAt);
        // Both times are compared relative to Start, so the table does not depend on the clock's
        // value.
        EXPECT_EQ(s.steps[0].End - s.steps[0].Start, c.end);
        EXPECT_EQ(s.steps[0].CallbackAt - s.steps[0].Start, c.callback);
    }
}

TEST_F(ActionSequenceTest, CallbackRunsOnceAtItsTickAndTheIdleActionFollows)
{
    SetAction(kActionStill, 9, AddAnimation(4));
    SetAction(kActionFight, 9, AddAnimation(10));
    MakeAgent();
    CActionSequence& s = Play({{kActionFight, 0}});
    // Setting this after Start is early enough, because the flag matters when the sequence ends.
    s.SequenceFlags = kSequenceStandStill;
    // The callback captures nothing, so the record and the clock it reads reach it through the
    // step's argument. Both are locals that outlive the run.
    struct Seen {
        std::vector<int32_t> ticks;
        int32_t* clock;
    } seen{{}, &m_clock};
    int data = 42;
    s.steps[0].callback = [](void* argument, void* d) {
        auto* record = static_cast<Seen*>(argument);
        record->ticks.push_back(*record->clock);
        EXPECT_EQ(*static_cast<int*>(d), 42);
    };
    s.steps[0].argument = &seen;
    s.steps[0].data = &data;
    // Start alone does not change the action; the first pulse switches to the step's action.
    EXPECT_EQ(m_npc->CurrentAction, kActionStill);
    EXPECT_EQ(s.Advance(0), 1);
    EXPECT_EQ(m_npc->CurrentAction, kActionFight);
    EXPECT_EQ(RunToEnd(), 1010);
    // One entry proves that the callback ran once, and its value that it ran at the middle of 1000
    // to 1010.
    EXPECT_EQ(seen.ticks, std::vector<int32_t>{1005});
    EXPECT_EQ(m_npc->CurrentAction, kActionStill) << "the idle action at the end";
}

TEST_F(ActionSequenceTest, FinishedSequenceTakesTheAgentsOwnIdleAction)
{
    SetAction(kActionStill, 9, AddAnimation(4));
    SetAction(kActionWalk, 9, AddAnimation(4));
    SetAction(kMoveFightStill, 9, AddAnimation(4));
    struct Case {
        const char* name;
        uint32_t stateFlags;
        uint32_t sequenceFlags;
        int32_t action;
        float cellDx;
    };
    // With the idle flag the agent is put on its still action, or the fight one in fight mode, and
    // CellDx is cleared. Without it the walk action and CellDx stay as the step left them.
    const Case cases[] = {
        {"idle flag", 0, kSequenceStandStill, kActionStill, 0.0f},
        {"idle flag in fight mode", SF_FightMode, kSequenceStandStill, kMoveFightStill, 0.0f},
        {"no idle flag", 0, 0, kActionWalk, 2.0f},
    };
    for (const Case& c : cases) {
        MakeAgent();
        m_npc->StateFlags |= c.stateFlags;
        CActionSequence& s = Play({{kActionWalk, 0}});
        s.SequenceFlags = c.sequenceFlags;
        EXPECT_EQ(s.Advance(0), 1) << c.name;
        // Set once the step is under way, so the check after the run shows whether finishing the
        // sequence cleared it.
        m_npc->CellDx = 2.0f;
        RunToEnd();
        EXPECT_EQ(m_npc->CurrentAction, c.action) << c.name;
        EXPECT_EQ(m_npc->CellDx, c.cellDx) << c.name << ": the agent's own idle rule";
    }
}

// A blow's step on an action without frames, or with a single frame, must
// still run its callback before the sequence ends.
TEST_F(ActionSequenceTest, CallbackOfAStepWithoutFramesStillRuns)
{
    struct Case {
        int32_t frames; // 0: the action has no animation
    } cases[] = {{0}, {1}, {2}};
    // The case without frames has to come first: later rounds give kActionFight an animation, and
    // nothing here takes it away again.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.frames);
        SetAction(kActionStill, 9, AddAnimation(4));
        if (c.frames > 0)
            SetAction(kActionFight, 9, AddAnimation(c.frames));
        MakeAgent();
        int calls = 0;
        // Built by hand instead of through Play, so that the callback is already in the step when
        // Start computes the times.
        auto sequence = std::make_unique<CActionSequence>();
        TActionStep step;
        step.Action = kActionFight;
        step.CallbackAt = kCallbackMiddle;
        step.callback = [](void* argument, void*) { ++*static_cast<int*>(argument); };
        step.argument = &calls;
        sequence->AddStep(step);
        CActionSequence& played = *sequence;
        m_npc->m_actionSequence = std::move(sequence);
        played.Start(m_npc.get(), &m_clock);
        // RunToEnd gives -1 when the sequence never ends, so this also checks that a step without
        // frames finishes.
        EXPECT_GT(RunToEnd(), 0);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(ActionSequenceTest, LockedAgentShiftsLaterSteps)
{
    SetAction(kActionStill, 9, AddAnimation(5));
    SetAction(kActionFight, 9, AddAnimation(5));
    MakeAgent();
    // Unfrozen, the two 5-tick steps would end at 1010; the shift of 6 gives 1016.
    Play({{kActionFight, 0}, {kActionStill, 0}});
    // Frozen from 1000 to 1006: the 6 ticks between shift both steps.
    EXPECT_EQ(RunToEnd(1007), 1016);
}

TEST_F(ActionSequenceTest, HeldStepWaitsOnItsLastFrameUntilReleased)
{
    SetAction(kActionStill, 9, AddAnimation(3));
    SetAction(kActionFight, 9, AddAnimation(4));
    MakeAgent();
    CActionSequence& s = Play({{kActionFight, 0}});
    s.steps[0].StepFlags |= kStepHold;
    // Pulses at 1000 to 1019, far past the normal end at 1004, must each report the sequence as
    // running. The clock stands at 1020 afterwards.
    for (int i = 0; i < 20; ++i, ++m_clock)
        ASSERT_EQ(s.Advance(0), 1);
    EXPECT_EQ(Visual().frame, 3);
    EXPECT_TRUE(m_npc->StateFlags & SF_Looping);
    EXPECT_TRUE(s.steps[0].StepFlags & kStepHolding);
    s.StopLooping();
    EXPECT_FALSE(m_npc->StateFlags & SF_Looping);
    // Held from the tick the last frame showed (1003) to 1019: the end
    // (1004) moves by those 16 ticks.
    EXPECT_EQ(RunToEnd(), 1004 + 16);
}

TEST_F(ActionSequenceTest, BackwardsStepStartsOnTheLastFrame)
{
    SetAction(kActionStill, 9, AddAnimation(3));
    SetAction(kActionFight, 9, AddAnimation(6));
    MakeAgent();
    CActionSequence& s = Play({{kActionFight, 0}});
    // Must be set before the first pulse, which puts the visual on its starting frame.
    s.steps[0].StepFlags |= kStepBackwards;
    s.Advance(0);
    EXPECT_TRUE(Visual().playFlags & kPlayBackwards);
    EXPECT_EQ(Visual().frame, 4) << "started on 5 and stepped once";
    RunToEnd();
    // The flag belongs to the visual and outlives the step unless cleared, and the idle action
    // would then play backwards too.
    EXPECT_FALSE(Visual().playFlags & kPlayBackwards);
}

TEST_F(ActionSequenceTest, PlayActionRepeatsUpToSevenSteps)
{
    SetAction(kActionStill, 9, AddAnimation(3));
    SetAction(kActionFight, 9, AddAnimation(4), 0, 9);
    MakeAgent();
    EXPECT_TRUE(m_npc->IsActionFree());
    ASSERT_EQ(m_npc->PlayAction(kActionFight, 1), 1);
    EXPECT_FALSE(m_npc->IsActionFree());
    // The action is set up with 9 as the last argument, yet the sequence stops at seven steps.
    EXPECT_EQ(m_npc->m_actionSequence->StepCount, 7);
    EXPECT_EQ(m_npc->m_actionSequence->SequenceFlags, kSequenceStandStill);
    EXPECT_EQ(m_npc->PlayAction(kActionStill, 0), 0) << "busy";
    m_npc->m_actionSequence.reset();
    // Not while walking, locked, frozen, or for an action the class lacks.
    const auto refused = [&](auto change) {
        // Each refusal is tried on an agent made anew, so that only the one change can be its
        // cause.
        MakeAgent();
        change(*m_npc);
        return m_npc->PlayAction(kActionFight, 0) == 0;
    };
    EXPECT_TRUE(refused([](CNpc& a) { a.Walkcount = 2; }));
    EXPECT_TRUE(refused([](CNpc& a) { a.Locked = 1; }));
    EXPECT_TRUE(refused([](CNpc& a) { a.ExtraFlags |= XF_Frozen; }));
    MakeAgent();
    EXPECT_EQ(m_npc->PlayAction(kActionDie, 0), 0);
    // This succeeds on the agent that has just refused kActionDie, so a refused call leaves it
    // free.
    ASSERT_EQ(m_npc->PlayActionPair(kActionFight, kActionStill, 0), 1);
    EXPECT_EQ(m_npc->m_actionSequence->StepCount, 2);
    EXPECT_EQ(m_npc->m_actionSequence->steps[1].Start, m_npc->m_actionSequence->steps[0].End);
}

TEST_F(ActionSequenceTest, UpdateVisualFinishesTheEndedSequence)
{
    SetAction(kActionStill, 9, AddAnimation(3));
    SetAction(kActionFight, 9, AddAnimation(2));
    MakeAgent();
    ASSERT_EQ(m_npc->PlayAction(kActionFight, 1), 1);
    // UpdateVisual advances the sequence itself here, and five pulses outlast the two-frame
    // action. It must also release the finished sequence, or the agent would stay busy.
    for (int i = 0; i < 5; ++i, ++m_clock)
        m_npc->UpdateVisual(0, 0);
    EXPECT_FALSE(m_npc->m_actionSequence);
    EXPECT_EQ(m_npc->CurrentAction, kActionStill);
}

// An inert control: it draws nothing and only gives the form an icon whose disabled state can be
// queried.
class QuickBarIcon : public CBMControl {
public:
    void Draw(VorskedRenderer*, int, int, int*, int, int) override {}
    void DrawToSurface(CBMSurface*, int, int, int) override {}
    int Refresh() override { return 0; }
    int HitTest(int, int) override { return 1; }
};

TEST_F(ActionSequenceTest, PartyMembersSequenceDisablesQuickBarEntryThreeWhileItPlays)
{
    CBMFloatFormControl form;
    for (int id = 0; id < 4; ++id)
        form.SetEntryValue(id, 1);
    // As the form's only control it has index 0, which IsIconDisabled takes, while the last
    // argument ties it to entry 3.
    form.AddControl(new QuickBarIcon, 0, 0, 0, 0, 3);
    g_QuickBarForm = &form;
    SetAction(kActionStill, 9, AddAnimation(3));
    SetAction(kActionFight, 9, AddAnimation(2));
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "party member" : "other agent");
        MakeAgent();
        if (member)
            m_npc->StateFlags |= SF_PartyMember;
        ASSERT_EQ(m_npc->PlayAction(kActionFight, 1), 1);
        // The icon is disabled for the party member alone; another agent's sequence must leave it
        // enabled.
        EXPECT_EQ(form.IsIconDisabled(0) != 0, member);
        for (int i = 0; i < 5; ++i, ++m_clock)
            m_npc->UpdateVisual(0, 0);
        ASSERT_FALSE(m_npc->m_actionSequence);
        EXPECT_EQ(form.IsIconDisabled(0), 0) << "enabled again at the end";
    }
    // The form is a local, so the global pointer must not outlast this function.
    g_QuickBarForm = nullptr;
    delete g_IconKeyList;
    g_IconKeyList = nullptr;
}

} // namespace
