// The everyday visual operations of an agent: its visualizer, turning,
// playing actions as action sequences and its sprite height.
#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentEffect.h"
#include "agents/ClothingVisualizer.h"
#include "agents/Visualizer.h"
#include "graphics/AnimationManager.h"
#include "core/TimeOfDay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Upper limit on the steps PlayRepeated queues in one call, however high the entry's looping value
// is.
constexpr int32_t kMaxPlayedSteps = 7;
constexpr int32_t kAppearSound = 31;
constexpr int32_t kSpecialSound = 32;

int32_t g_fallbackClock = 0;

// Whether an action can be played now; its visual entry when it can.
const TVisualAction* PlayableEntry(CAgent& agent, int32_t action)
{
    // Refused while the agent walks, is frozen or locked, or still has a sequence, so a new action
    // never replaces one in progress.
    auto* npc = dynamic_cast<CNpc*>(&agent);
    if (!npc || !npc->m_visualizer || agent.Walkcount > 0 || (agent.ExtraFlags & XF_Frozen) || agent.Locked ||
        npc->m_actionSequence)
        return nullptr;
    // Both sides must know the action: the class has to list it and the visualizer has to hold
    // animations for it.
    const CAgentClass* agentClass = agent.GetClass();
    if (!agentClass || !agentClass->HasAction(action))
        return nullptr;
    const TVisualAction* entry = npc->m_visualizer->Action(action);
    return entry && entry->HasAnimations() ? entry : nullptr;
}

TActionStep StepFor(int32_t action, int32_t direction, bool backwards)
{
    TActionStep step;
    step.Action = action;
    step.Direction = direction;
    step.CallbackAt = kCallbackMiddle;
    step.StepFlags = backwards ? kStepBackwards : 0;
    return step;
}

int32_t StartSequence(CNpc& npc, std::unique_ptr<CActionSequence> sequence, int32_t standStill)
{
    sequence->SequenceFlags = standStill ? kSequenceStandStill : 0;
    // The pointer is taken before the move empties the unique_ptr. The agent already owns the
    // sequence when Start runs.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    started->Start(&npc, ActionClock());
    return 1;
}

int32_t PlayRepeated(CAgent& agent, int32_t action, int32_t standStill, bool reversed)
{
    const TVisualAction* entry = PlayableEntry(agent, action);
    if (!entry)
        return 0;
    // The reference cast cannot throw here, because PlayableEntry has returned an entry only for a
    // CNpc with a visualizer.
    auto& npc = dynamic_cast<CNpc&>(agent);
    CVisualizer& v = *npc.m_visualizer;
    auto sequence = std::make_unique<CActionSequence>();
    // looping counts the repeats after the first play: 0 gives one step, 2 gives three, and 6 or
    // more gives seven.
    const int32_t count = std::min(int32_t(entry->looping) + 1, kMaxPlayedSteps);
    for (int32_t i = 0; i < count; ++i)
        sequence->AddStep(StepFor(action, v.facing, reversed));
    StartSequence(npc, std::move(sequence), standStill);
    if (action == kActionSpecial)
        v.PlaySound(kSpecialSound);
    return 1;
}

} // namespace

const int32_t* g_ActionClock = nullptr;

const int32_t* ActionClock()
{
    // An explicitly set clock wins over the pulse count of g_TimeOfDay. The fallback keeps the
    // result non-null when neither exists.
    if (g_ActionClock)
        return g_ActionClock;
    return g_TimeOfDay ? &g_TimeOfDay->m_pulseCount : &g_fallbackClock;
}

void CAgent::CreateVisualizer()
{
    // An agent that already has a visualizer is left as it is, so UpdateVisual can call this on
    // every update.
    auto* npc = dynamic_cast<CNpc*>(this);
    if (!npc || npc->m_visualizer)
        return;
    // A clothed figure is composed from its key image.
    if (m_keyImage)
        npc->m_visualizer = std::make_unique<CClothingVisualizer>(m_keyImage);
    else
        npc->m_visualizer = std::make_unique<CVisualizer>();
    CVisualizer& v = *npc->m_visualizer;
    v.agent = this;
    if (m_class)
        v.SetupFromClass(*m_class);
    SnapToCellMidpoint();
    if (!(ExtraFlags & XF_Appeared) && m_class) {
        const TVisualAction* appear = v.Action(kActionAppear);
        // A summoned agent appears through a reversed effect instead of a played action, and
        // XF_Appeared is not set on this path.
        if (ClassValues.SummonedBy != -1) {
            if (appear->HasAnimations() && !m_class->actions[kActionAppear].animations.empty()) {
                auto* effect = new CAgentEffect(&v, kEffectReversed);
                effect->InitAnchored(m_class->actions[kActionAppear].animations[0], v.animationList, kEffectForever,
                                     0, Height);
                effect->translucent = 1;
                v.PlaySound(kAppearSound);
            }
        } else if (!(appear->parameter & kActionNoAppear) && !(StateFlags & (SF_Dying | SF_Dead))) {
            // Set before playing, so the appearance is not tried again even when PlayActionPair
            // refuses.
            ExtraFlags |= XF_Appeared;
            PlayActionPair(kActionAppear, kActionStill, 1);
            v.PlaySound(kAppearSound);
        }
    }
    v.UpdateVisibility(1);
    Height = 0;
    UpdateHeight();
    if (StateFlags & SF_PartyMember)
        v.SetLight(1.0f, 0.8f, 0.6f);
    // An agent already dying or dead at this point is marked as remains if it died a special death
    // or its class has a deathEffectChance of 100.
    if ((StateFlags & (SF_Dying | SF_Dead)) &&
        ((StateFlags & SF_SpecialDeath) || (m_class && m_class->deathEffectChance == 100)))
        StateFlags |= SF_Remains;
}

// Moves the agent to the middle of its row and to the nearest multiple of 32 across, less the
// midpoint offset. For X 50 and Y 70, cy is 64 and cx is 32; the remainder 18 is above 16, so cx
// becomes 64. The result is X = 64 - Mx and Y = 80 - My.
void CAgent::SnapToCellMidpoint()
{
    const int32_t cy = Y / 32 * 32;
    int32_t cx = (X + cy) / 32 * 32 - cy;
    if (X % 32 > 16)
        cx += 32;
    X = cx - Mx;
    Y = cy + 16 - My;
    Fx = float(X);
    Fy = float(Y);
    MidpointValid = 1;
}

void CNpc::UpdateVisual(int32_t originX, int32_t originY)
{
    CreateVisualizer();
    if (!m_visualizer)
        return;
    CVisualizer& v = *m_visualizer;
    v.UpdateVisibility(0);
    TurnStep();
    if (m_actionSequence && !(ExtraFlags & XF_Frozen)) {
        // A false result ends the sequence: Finish runs while the object still exists, then it is
        // released, and the visualizer gets its ordinary update in the same call. While an
        // unlocked sequence goes on, Update is not called here.
        if (!m_actionSequence->Advance(Locked)) {
            m_actionSequence->Finish();
            m_actionSequence.reset();
            v.Update(0);
        } else if (Locked) {
            v.Update(0);
        }
    } else {
        v.Update(0);
    }
    v.SetCubePosition(originX, originY);
}

void CAgent::FacePoint(int32_t x, int32_t y)
{
    const auto* npc = dynamic_cast<const CNpc*>(this);
    if (!npc || !npc->m_visualizer)
        return;
    // The agent's own point is its position with the midpoint offset added back, raised by its
    // height.
    const int32_t ax = X + Mx;
    const int32_t ay = Y + My - Height;
    const double dx = double(ax - x);
    const double dy = double(ay - y);
    const double length = std::sqrt(dx * dx + dy * dy);
    // A point on the agent itself gives no direction.
    if (length == 0.0)
        return;
    // acos covers only 0 to 180 degrees. A target lower on the screen (larger y) is mirrored into
    // 180 to 360, so angles run counterclockwise from the right.
    int32_t angle = int32_t(std::acos(double(x - ax) / length) * 180.0 / std::numbers::pi);
    if (ay < y)
        angle = 360 - angle;
    const int32_t q = angle / 90;
    const int32_t r = angle % 90;
    // Rounds the rest of the quadrant to one of 16 directions, where 0 is up, 4 left, 8 down and
    // 12 right. At 45 degrees q is 0 and k is 14, giving 14; straight up is 90, so q is 1, k is 12
    // and the sum wraps to 0.
    const int32_t k = r < 13 ? 12 : r < 36 ? 13 : r < 58 ? 14 : r < 82 ? 15 : 16;
    SetDirection((4 * q + k) % 16);
}

void CAgent::FaceAgent(const CAgent& other)
{
    // An agent with a path left, or still offset between cells, keeps its walking direction.
    const auto* npc = dynamic_cast<const CNpc*>(this);
    if (!npc || !npc->m_visualizer || !npc->m_path.empty() || CellDx != 0.0f || CellDy != 0.0f)
        return;
    FacePoint(other.TrueX(), other.TrueY() - other.Height);
}

int32_t CAgent::PlayAction(int32_t action, int32_t standStill)
{
    return PlayRepeated(*this, action, standStill, false);
}

int32_t CAgent::PlayActionReversed(int32_t action, int32_t standStill)
{
    return PlayRepeated(*this, action, standStill, true);
}

int32_t CAgent::PlayActionPair(int32_t first, int32_t second, int32_t standStill)
{
    // Both actions are checked before anything starts, so the pair is queued whole or not at all.
    if (!PlayableEntry(*this, first) || !PlayableEntry(*this, second))
        return 0;
    auto& npc = dynamic_cast<CNpc&>(*this);
    const int32_t direction = npc.m_visualizer->facing;
    auto sequence = std::make_unique<CActionSequence>();
    sequence->AddStep(StepFor(first, direction, false));
    sequence->AddStep(StepFor(second, direction, false));
    return StartSequence(npc, std::move(sequence), standStill);
}

bool CAgent::IsActionFree() const
{
    const auto* npc = dynamic_cast<const CNpc*>(this);
    return !npc || !npc->m_actionSequence;
}

int32_t CNpc::GetHeight() const
{
    // 64 is the height used whenever no current frame can be found.
    if (!m_visualizer)
        return 64;
    CVisualizer& v = *m_visualizer;
    const TVisualAction* record = v.Action(CurrentAction);
    if (!record || !record->HasAnimations())
        return 64;
    const TAnimationRecord* animation = v.GetCurrentAnimation();
    if (!animation || animation->frameCount <= 0)
        return 64;
    // A frame number past the end of the animation reads the last frame.
    return animation->frames[std::min<int32_t>(v.frame, animation->frameCount - 1)].height;
}
