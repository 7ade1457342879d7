/*
 * Takes an agent's wish to cast, checks it, and turns it into a request for the spell engine.
 * CastSpell passes the caster through its gates (busy, hidden, known, enough mana), sizes a
 * CSpellRequest from MagicShape and lets MagicBuild apply the target rules and fill in the words
 * of the type; the engine is called once that has succeeded. The helpers share one TMagicCast,
 * which holds references and lives for that one call. An accepted cast sets bit 0 of `state`, and
 * CastSpell refuses while it is set, so CastingFinished has to follow before the next cast. Mana
 * is taken after the engine has accepted, so a refusal costs none.
 */
#include "agents/ActionSequence.h"
#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentActions.h"
#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "agents/AlignmentManager.h"
#include "agents/HeroVoice.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/SaveStream.h"
#include "core/Translator.h"
#include "graphics/DrawCommands.h"
#include "objects/ItemStatistic.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "core/GameClock.h"
#include "core/SpellRequest.h"
#include "core/StoryEvents.h"
#include "world/CellManager.h"

#include <algorithm>

namespace {

// The highest type accepted, itself included: CastSpell refuses 82 but lets 81 through. A type
// inside the range can still be refused because MagicShape gives it size 0, as with 12 or 17.
constexpr int32_t kMagicTypeLimit = 81;
constexpr int32_t kMagicNoMana = 3;
// Inclusive limits in map-plane pixels for type 10. The minimum serves both axes: x or y of 1600
// passes, 1599 does not.
constexpr int32_t kMagicWizardeyeMin = 1600;
constexpr int32_t kMagicWizardeyeMaxX = 31168;
constexpr int32_t kMagicWizardeyeMaxY = 63936;
constexpr int32_t kMagicOtherVariantClass = 76;

enum : int32_t {
    kMagicAgentFlags = kSpellSourceAgent | kSpellTargetAgent,
    kMagicPointFlags = kSpellSourceAgent | kSpellTargetPoint,
    kMagicMouseFlags = kSpellSourceAgent | kSpellTargetMouse,
    kMagicNoTargetFlags = kSpellSourceAgent | kSpellTargetNone,
};

// Request size and default flags of each type the agents may cast (size 0:
// the engine makes the type itself).
struct TMagicTypeShape {
    int16_t size;
    // Starting flags. MagicSetAgent and MagicSetPoint replace them, so a type listed with an agent
    // target can still leave aimed at a point, as type 29 does when its descriptor has just the
    // point bit.
    int16_t flags;
};

constexpr TMagicTypeShape MagicShape(int32_t type)
{
    switch (type) {
    case 0: return {88, kMagicAgentFlags};
    case 1: return {84, kMagicAgentFlags};
    case 2: return {88, kSpellSourceAgent};
    case 3: return {88, kMagicAgentFlags};
    case 4: return {76, kMagicAgentFlags};
    case 5: return {64, kMagicAgentFlags};
    case 6: return {72, kMagicAgentFlags};
    case 7: return {76, kMagicAgentFlags};
    // MagicBuild accepts 8, 40, 41, 45, 66 and 69 without writing a target, so the mouse flags
    // given here are what the engine receives.
    case 8: return {64, kMagicMouseFlags};
    case 9: return {76, kMagicPointFlags};
    case 10: return {68, kMagicPointFlags};
    case 11: return {84, kMagicAgentFlags};
    case 13: return {72, kMagicAgentFlags};
    case 14: case 15: return {84, kMagicAgentFlags};
    case 16: return {80, kSpellSourceAgent};
    case 18: return {84, kMagicAgentFlags};
    // Only the source bit is set, because MagicBuild passes the point of these types in P(3) to
    // P(5) and leaves the request's target alone.
    case 19: case 20: case 21: case 60: return {80, kSpellSourceAgent};
    case 23: return {80, kMagicAgentFlags};
    case 24: return {76, kMagicAgentFlags};
    case 29: case 31: return {72, kMagicAgentFlags};
    case 32: case 33: return {68, kMagicAgentFlags};
    case 34: return {96, kMagicAgentFlags};
    case 36: return {68, kSpellSourceAgent};
    case 37: case 39: return {68, kMagicAgentFlags};
    case 40: case 41: case 45: case 66: case 69: return {64, kMagicMouseFlags};
    case 44: case 46: case 47: case 48: return {68, kMagicAgentFlags};
    case 49: case 50: return {72, kMagicAgentFlags};
    case 51: return {68, kMagicPointFlags};
    case 52: return {68, kMagicAgentFlags};
    case 53: return {72, kMagicAgentFlags};
    case 54: return {68, kSpellSourceAgent};
    case 55: return {104, kMagicAgentFlags};
    case 56: case 58: case 61: case 62: return {68, kMagicAgentFlags};
    case 63: return {76, kMagicAgentFlags};
    case 64: case 67: case 68: case 70: case 76: return {68, kMagicAgentFlags};
    case 80: return {72, kMagicNoTargetFlags};
    case 81: return {120, kMagicAgentFlags};
    default: return {0, 0};
    }
}

// One cast being built.
struct TMagicCast {
    CAgent& caster;
    int32_t type;
    // May be null. HasAgent and HasPoint answer false then, but code that reads `d` directly has
    // to test it first.
    const CCastTarget* d;
    bool forced;
    CSpellRequest& request;

    bool HasAgent() const { return d && (d->flags & kCastTargetAgent); }
    bool HasPoint() const { return d && (d->flags & kCastTargetPoint); }
    CAgent* Agent(int32_t index) const { return g_AgentManager ? g_AgentManager->GetAgent(index) : nullptr; }
};

// Both bit sets must hold the type, 32 types to a word: type 70 is bit 6 of word 2. The type must
// already be in range, which CastSpell tests earlier in the same condition.
bool MagicKnows(const CAgent& caster, int32_t type)
{
    const uint32_t bit = 1u << (type % 32);
    const int32_t word = type / 32;
    return (caster.ClassValues.SpellKnowledge[word] & bit) && (caster.ClassValues.SpellLearned[word] & bit);
}

// Adds the two heights of the cell and multiplies by 4, so a surface of 5 on a floor of 2 gives
// 28. Without a cell manager or outside the valid cells the height is 0.
int32_t MagicGroundHeight(int32_t x, int32_t y)
{
    const int32_t u = CellU(x, y);
    const int32_t v = CellV(y);
    if (!g_CellManager || !ValidCell(u, v))
        return 0;
    const CellRecord& cell = g_CellManager->CellAt(u, v);
    return 4 * (int32_t(cell.surfaceHeight) + int32_t(cell.floorHeight));
}

// The line starts at the caster's position including the Mx and My offsets. Without a cell manager
// it counts as clear, so the cast is not refused for that.
bool MagicLineClear(const CAgent& caster, int32_t x, int32_t y)
{
    return !g_CellManager || g_CellManager->IsSightLineClear(caster.X + caster.Mx, caster.Y + caster.My, x, y);
}

void MagicWorld(int32_t x, int32_t y, int32_t z, int32_t out[3])
{
    MapToWorld(x, y, z);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The target point, converted, with the caster's map (or `map`).
void MagicSetPoint(TMagicCast& c, int32_t x, int32_t y, int32_t z, int32_t map)
{
    // The target is three converted words followed by the map in word 3. Type 9 fills the same
    // four words by hand, relying on the point flags MagicShape gave it.
    MagicWorld(x, y, z, c.request.Target());
    c.request.Target()[3] = map;
    c.request.Flags() = kMagicPointFlags;
}

// Replaces the whole flag word, so a point target set before is dropped. The index is not checked
// here; type 16 passes -1 on purpose.
void MagicSetAgent(TMagicCast& c, int32_t agent)
{
    c.request.TargetId() = agent;
    c.request.Flags() = kMagicAgentFlags;
}

// A point of the descriptor: `ground` takes the ground height, else the
// caster's height; `los` asks a clear line unless forced.
bool MagicDescriptorPoint(TMagicCast& c, bool ground, bool los)
{
    // The descriptor must not be null. The line is tested before anything is written, and a
    // refusal leaves the request as it was.
    const int32_t x = c.d->x, y = c.d->y;
    if (los && !c.forced && !MagicLineClear(c.caster, x, y))
        return false;
    MagicSetPoint(c, x, y, ground ? MagicGroundHeight(x, y) : c.caster.Height, c.caster.CurrentMap);
    return true;
}

// The hostile-cast rule's parts: (a) a peaceful target refuses; (b) a
// party member declares hostility; (c) the story hears of the attack.
bool MagicRuleA(const TMagicCast& c, int32_t target)
{
    // An index that finds no agent passes as not peaceful, so types that need a living entry in
    // the table, such as 18 and 23, look it up themselves.
    if (c.forced)
        return true;
    const CAgent* agent = c.Agent(target);
    return !agent || !(agent->StateFlags & SF_Peaceful);
}

// These are effects, not a test. They happen while the request is being built, so the hostility
// stays declared even if the engine then refuses the cast. A forced cast causes neither.
void MagicRuleBC(const TMagicCast& c, int32_t target)
{
    if (c.forced)
        return;
    if ((c.caster.StateFlags & SF_PartyMember) && g_AgentManager)
        g_AgentManager->DeclareHostility(c.caster.Index, target);
    if (g_AgentManager && target <= g_AgentManager->ListAgentCount)
        RaiseNpcAttackedEvent(target, c.caster.Index);
}

// The refusal comes first, so casting at a peaceful target neither declares hostility nor raises
// the event.
bool MagicHostile(const TMagicCast& c, int32_t target)
{
    if (!MagicRuleA(c, target))
        return false;
    MagicRuleBC(c, target);
    return true;
}

// With `hostile` false the rules are left to the calling case: 49 and 50 test MagicRuleA
// themselves and pass false, so they refuse peaceful targets but declare no hostility. The target
// is written even if the rule then refuses, which does no harm because CastSpell drops the
// request.
bool MagicAgentRequired(TMagicCast& c, bool hostile)
{
    if (!c.HasAgent())
        return false;
    MagicSetAgent(c, c.d->agent);
    return !hostile || MagicHostile(c, c.d->agent);
}

// Without an agent in the descriptor the caster becomes the target and the hostile rules are
// skipped, so type 3 with a null descriptor is cast on the caster itself.
bool MagicAgentOrSelf(TMagicCast& c, bool hostile)
{
    MagicSetAgent(c, c.HasAgent() ? c.d->agent : c.caster.Index);
    return !hostile || !c.HasAgent() || MagicHostile(c, c.d->agent);
}

// The agent bit wins when both bits are set. `ground` and `los` matter just for the point; an
// agent target gets the hostile rules but no line check.
bool MagicAgentOrPoint(TMagicCast& c, bool ground, bool los)
{
    if (c.HasAgent())
        return MagicAgentRequired(c, true);
    if (c.HasPoint())
        return MagicDescriptorPoint(c, ground, los);
    return false;
}

// A hostile target does not refuse the cast but turns it back on the caster. An index without an
// agent refuses, except for type 7, which falls back to the caster too.
bool MagicFriendly(TMagicCast& c)
{
    int32_t target = c.caster.Index;
    if (c.HasAgent()) {
        const CAgent* agent = c.Agent(c.d->agent);
        if (!agent && c.type != 7)
            return false;
        if (agent && !AlignmentsHostile(c.caster.m_alignment, agent->m_alignment))
            target = c.d->agent;
    }
    MagicSetAgent(c, target);
    return true;
}

bool MagicDeadAgent(TMagicCast& c)
{
    if (!c.HasAgent())
        return false;
    const CAgent* agent = c.Agent(c.d->agent);
    // SF_Dying is a separate flag, so an agent that is still dying is refused until SF_Dead is
    // set.
    if (!agent || !(agent->StateFlags & SF_Dead))
        return false;
    MagicSetAgent(c, c.d->agent);
    return true;
}

// Types 18 and 23 use this to refuse the caster's own summoned agents. An unknown index answers
// false.
bool MagicSummonedByCaster(const TMagicCast& c, int32_t target)
{
    const CAgent* agent = c.Agent(target);
    return agent && agent->ClassValues.SummonedBy == c.caster.Index;
}

void MagicCasterPoint(const CAgent& caster, int32_t out[3])
{
    MagicWorld(caster.X + caster.Mx, caster.Y + caster.My, caster.Height, out);
}

// Whether the item a party member wears in the slot carries a charm naming
// the spell type, as the character rules answer it.
bool MagicItemGrants(const CAgent& caster, int32_t slot, int32_t type)
{
    // The cast gives null for monster statistics and for an agent without statistics, and both
    // answer false.
    const auto* character = dynamic_cast<const CCharacterStatistics*>(caster.m_statistics.get());
    return character && character->ItemHasSpellCharm(slot, type);
}

// The IsPromoted test is what makes the static_cast to CNpc valid. Null means either a base agent
// or a promoted one without a visualizer.
CVisualizer* MagicVisual(CAgent& agent)
{
    auto* npc = agent.IsPromoted() ? static_cast<CNpc*>(&agent) : nullptr;
    return npc ? npc->m_visualizer.get() : nullptr;
}

// The target rules and per-type words; false refuses the cast.
bool MagicBuild(TMagicCast& c)
{
    CSpellRequest& r = c.request;
    CAgent& caster = c.caster;
    switch (c.type) {
    case 0: case 4: case 13: case 39: case 55:
        return MagicAgentOrSelf(c, false);
    case 3: case 24:
        return MagicAgentOrSelf(c, true);
    case 6: case 11: case 34: case 53: case 56:
        MagicSetAgent(c, caster.Index);
        // Type 11 targets the caster and carries its descriptor in the P words, whatever the
        // descriptor's flags say. Without a descriptor these words are not written and the cast
        // still goes on.
        if (c.type == 11 && c.d) {
            r.P(1) = c.d->x;
            r.P(2) = c.d->y;
            r.P(3) = c.d->value;
            r.P(6) = c.d->agent;
        }
        return true;
    case 1: case 63:
        r.P(4) = 0;
        return MagicAgentRequired(c, true);
    case 33: case 46: case 47: case 52: case 61: case 67: case 68: case 70: case 81:
        return MagicAgentRequired(c, true);
    case 5:
        // The caster is ruled out before MagicAgentRequired runs, so no hostility is declared
        // against itself.
        return c.HasAgent() && c.d->agent != caster.Index && MagicAgentRequired(c, true);
    case 48:
        return MagicAgentRequired(c, false);
    case 49:
        return c.HasAgent() && MagicRuleA(c, c.d->agent) && MagicAgentRequired(c, false);
    case 32: case 44:
        return MagicDeadAgent(c);
    case 7:
        r.P(2) = 8;
        return MagicFriendly(c);
    case 14:
        return MagicFriendly(c);
    case 15:
        r.P(5) = !c.forced && (caster.StateFlags & SF_PartyMember) ? 1 : 0;
        return MagicFriendly(c);
    case 8: case 40: case 41: case 45: case 66: case 69:
        return true;
    case 80:
        r.TargetId() = -1;
        return true;
    case 2: {
        int32_t point[3];
        // Any descriptor supplies the point here, whatever its flags; without one the caster's own
        // place is used. The result travels in P(5) to P(7), not in the request's target.
        if (c.d)
            MagicWorld(c.d->x, c.d->y, MagicGroundHeight(c.d->x, c.d->y), point);
        else
            MagicCasterPoint(caster, point);
        const CAgentClass* agentClass = caster.GetClass();
        r.P(1) = 1;
        // Class 76 gets 97; other classes, and a caster without a class, get 13.
        r.P(4) = agentClass && agentClass->classIndex == kMagicOtherVariantClass ? 97 : 13;
        r.P(5) = point[0];
        r.P(6) = point[1];
        r.P(7) = point[2];
        return true;
    }
    case 9:
        MagicCasterPoint(caster, r.Target());
        r.Target()[3] = caster.CurrentMap;
        r.P(2) = 4;
        r.P(4) = caster.Index;
        return true;
    case 10: {
        const int32_t x = c.d ? c.d->x : caster.X + caster.Mx;
        const int32_t y = c.d ? c.d->y : caster.Y + caster.My;
        // Tested on map-plane values, before MagicSetPoint converts them, and for forced casts as
        // well. The caster's own position is held to the same limits when there is no descriptor.
        if (x < kMagicWizardeyeMin || x > kMagicWizardeyeMaxX || y < kMagicWizardeyeMin || y > kMagicWizardeyeMaxY)
            return false;
        if (c.d)
            MagicSetPoint(c, x, y, 0, caster.CurrentMap);
        else
            MagicSetPoint(c, x, y, caster.Height, caster.CurrentMap);
        return true;
    }
    case 16:
        r.P(2) = 50;
        if (c.HasAgent()) {
            r.P(1) = 1;
            MagicSetAgent(c, c.d->agent);
            MagicRuleBC(c, c.d->agent);
            return MagicRuleA(c, c.d->agent);
        }
        if (c.HasPoint()) {
            r.P(1) = 1;
            return MagicDescriptorPoint(c, true, false);
        }
        // With neither agent nor point the cast needs a sight component with a count above zero.
        // The request then names agent -1, which also leaves castTarget at -1.
        if (!caster.m_sight || caster.m_sight->SeenCount <= 0)
            return false;
        MagicSetAgent(c, -1);
        return true;
    case 18:
        r.P(6) = 0;
        // All the refusals come before MagicRuleBC, so an unknown, peaceful or self-summoned
        // target causes no hostility and no event.
        if (!c.HasAgent() || !c.Agent(c.d->agent) || !MagicRuleA(c, c.d->agent) ||
            MagicSummonedByCaster(c, c.d->agent))
            return false;
        MagicSetAgent(c, c.d->agent);
        MagicRuleBC(c, c.d->agent);
        return true;
    case 19: case 20: case 21: case 60: {
        int32_t point[3];
        // The point goes first here, the reverse of MagicAgentOrPoint. It needs a clear line
        // unless forced and takes the ground height; an agent gives its own position and height
        // without a line check. The hostile rules are not applied in either branch.
        if (c.HasPoint()) {
            if (!c.forced && !MagicLineClear(caster, c.d->x, c.d->y))
                return false;
            MagicWorld(c.d->x, c.d->y, MagicGroundHeight(c.d->x, c.d->y), point);
        } else if (c.HasAgent() && c.Agent(c.d->agent)) {
            const CAgent& at = *c.Agent(c.d->agent);
            MagicWorld(at.X + at.Mx, at.Y + at.My, at.Height, point);
        } else {
            return false;
        }
        r.P(3) = point[0];
        r.P(4) = point[1];
        r.P(5) = point[2];
        return true;
    }
    case 23: {
        r.P(4) = -1;
        r.P(5) = 0;
        if (!c.d || c.d->agent == caster.Index || !c.Agent(c.d->agent))
            return false;
        MagicSetAgent(c, c.d->agent);
        if (!MagicRuleA(c, c.d->agent) || MagicSummonedByCaster(c, c.d->agent))
            return false;
        MagicRuleBC(c, c.d->agent);
        return true;
    }
    case 29:
        r.P(1) = 50;
        return MagicAgentOrPoint(c, true, false);
    case 31:
        r.P(3) = c.d ? c.d->extra : 0;
        return MagicAgentOrPoint(c, false, false);
    case 36:
        return MagicAgentOrPoint(c, false, true);
    case 54: case 58: case 62:
        return MagicAgentOrPoint(c, true, true);
    case 37:
        if (!c.d)
            return false;
        if (c.HasAgent())
            return MagicAgentRequired(c, true);
        // A descriptor without the agent bit is read as a point here, without asking for the point
        // bit.
        return MagicDescriptorPoint(c, false, true);
    case 50:
        r.P(3) = c.d ? c.d->extra : 0;
        if (!c.d)
            return false;
        if (c.HasAgent())
            return MagicRuleA(c, c.d->agent) && MagicAgentRequired(c, false);
        // Without the agent bit type 50 goes out untargeted, so the agent flags from MagicShape
        // have to be replaced.
        r.TargetId() = -1;
        r.Flags() = kMagicNoTargetFlags;
        return true;
    case 51:
        return c.d && MagicDescriptorPoint(c, true, true);
    case 64:
        if (c.HasAgent()) {
            MagicRuleBC(c, c.d->agent);
            const CAgent* at = c.Agent(c.d->agent);
            if (!at) {
                MagicSetAgent(c, c.d->agent);
                return true;
            }
            if (!MagicRuleA(c, c.d->agent))
                return false;
            const int32_t x = at->X + at->Mx, y = at->Y + at->My;
            if (!c.forced && !MagicLineClear(caster, x, y))
                return false;
            // The agent is turned into the point where it stands, on its own map. As the request
            // no longer names an agent, castTarget stays -1 and the cast does not depend on that
            // agent still being there.
            MagicSetPoint(c, x, y, at->Height, at->CurrentMap);
            return true;
        }
        return c.HasPoint() && MagicDescriptorPoint(c, true, true);
    case 76:
        // A party member needs the charm on the item in slot 3, even for a forced cast. Other
        // casters go straight to the target rules.
        if ((caster.StateFlags & SF_PartyMember) && !MagicItemGrants(caster, 3, 76)) {
            if (CVisualizer* v = MagicVisual(caster))
                v->FloatText("%s", g_Translator.GetText(kTextGroupGame, kSpearRefusalText));
            return false;
        }
        return MagicAgentRequired(c, true);
    default:
        return false;
    }
}

int32_t MagicCastingAction(int32_t type)
{
    if (type == 68 || type == 76)
        return 18;
    return type == 70 ? kActionFight : kActionMagic;
}

// An action may have an entry without animations, so both are asked before it is played.
bool MagicHasAnimation(CVisualizer& v, int32_t action)
{
    const TVisualAction* entry = v.Action(action);
    return entry && entry->HasAnimations();
}

// The raised gesture held until the engine releases it, then lowered.
void MagicPlayCasting(CNpc& npc, int32_t type, int32_t instance)
{
    CVisualizer& v = *npc.m_visualizer;
    int32_t action = MagicCastingAction(type);
    // Fallbacks in order: the action of the type, fight, action 9, walk. If even walk has no
    // animations the function returns, and the cast goes on without gesture, sound or start delay.
    if (!MagicHasAnimation(v, action))
        action = MagicHasAnimation(v, kActionFight) ? kActionFight : MagicHasAnimation(v, 9) ? 9 : kActionWalk;
    if (!MagicHasAnimation(v, action))
        return;
    // The running sequence is told to finish before it is destroyed, because the new one takes its
    // place in the agent.
    if (npc.m_actionSequence) {
        npc.m_actionSequence->Finish();
        npc.m_actionSequence.reset();
    }
    auto sequence = std::make_unique<CActionSequence>();
    TActionStep raise;
    raise.Action = action;
    raise.Direction = v.facing;
    raise.CallbackAt = kCallbackLast;
    // Type 76 plays this one step to its end. The other types hold it until CastingFinished stops
    // the looping, and then play the same action backwards.
    raise.StepFlags = type == 76 ? 0 : kStepHold;
    sequence->AddStep(raise);
    if (type != 76) {
        TActionStep lower;
        lower.Action = action;
        lower.Direction = v.facing;
        lower.CallbackAt = kCallbackMiddle;
        lower.StepFlags = kStepBackwards;
        sequence->AddStep(lower);
    }
    sequence->SequenceFlags = kSequenceStandStill;
    // The raw pointer is taken before the move, which leaves `sequence` empty. The agent already
    // owns the sequence when Start is called with it.
    CActionSequence* started = sequence.get();
    npc.m_actionSequence = std::move(sequence);
    const int32_t* clock = ActionClock();
    started->Start(&npc, clock);
    v.PlaySound(kCastingSound);
    // Hands the engine the time left until the first step begins: with a step start of 1200 and a
    // clock of 1000 the delay is 200. It has to be read after Start.
    g_SpellEngineHooks.addStartDelay(instance, started->steps[0].Start - *clock);
}

// Whether a party member casts the type without paying when short of mana.
bool MagicFreeByTransformation(const CAgent& caster, int32_t type)
{
    // Each member flag frees one type: 0x8 frees 44, 0x10 frees 50 and 0x20 frees 53, so flags
    // 0x18 free 44 and 50 but not 53. CastSpell asks just when mana is short; with enough mana the
    // cost is still taken.
    if (!g_PartyManager)
        return false;
    const int32_t slot = g_PartyManager->FindMember(caster.Index);
    const TPartyMemberEntry* entry = slot < 0 ? nullptr : g_PartyManager->Member(slot);
    const uint32_t flags = entry ? entry->flags : 0;
    return ((flags & 0x8) && type == 44) || ((flags & 0x10) && type == 50) || ((flags & 0x20) && type == 53);
}

} // namespace

// Some steps act before the later refusals: ending invisibility or hiding, turning to the target
// and resuming a paused clock all stay done even if the cast is then refused.
int32_t CAgentMagic::CastSpell(int32_t type, const CCastTarget* target, int32_t level, int32_t forced)
{
    if (!agent)
        return 0;
    CAgent& caster = *agent;
    // A cast whose target went away cannot finish: it no longer holds the
    // caster.
    if (IsBusy() && castTarget != -1 && !(g_AgentManager && g_AgentManager->GetAgent(castTarget)))
        CastingFinished();
    // `forced` gets past SF_CastBusy but not past this component's own busy bit.
    if (IsBusy() || (!forced && (caster.StateFlags & SF_CastBusy)))
        return 0;
    // Casting anything ends invisibility. If the type is 13 itself, ending it was the whole
    // effect: the result is 1, with no mana paid and no busy bit set. The shadows below work the
    // same way with type 39.
    if (caster.ExtraFlags & XF_Invisible) {
        g_SpellEngineHooks.cancelOnTarget(caster.Index, kSpellInvisibility);
        caster.ExtraFlags &= ~uint32_t(XF_Invisible);
        if (type == 13)
            return 1;
    }
    if (caster.ExtraFlags & XF_InShadows) {
        g_SpellEngineHooks.cancelOnTarget(caster.Index, kSpellShadows);
        caster.ExtraFlags &= ~uint32_t(XF_InShadows);
        if (type == 39)
            return 1;
    }
    // Only a promoted caster turns. An agent target must be promoted too, and if it is not, the
    // caster keeps its facing even when the point bit is also set.
    if (caster.IsPromoted() && target) {
        const CAgent* other =
            (target->flags & kCastTargetAgent) && g_AgentManager ? g_AgentManager->GetAgent(target->agent) : nullptr;
        if (other && other->IsPromoted())
            caster.FaceAgent(*other);
        else if (!(target->flags & kCastTargetAgent) && (target->flags & kCastTargetPoint))
            caster.FacePoint(target->x, target->y);
    }
    const bool party = (caster.StateFlags & SF_PartyMember) != 0;
    // The range test stands first because MagicKnows and SpellLevels index by type. Knowledge is
    // asked only of casters outside the party whose cast is not forced.
    if (type < 0 || type > kMagicTypeLimit || (!forced && !party && !MagicKnows(caster, type)))
        return 0;
    if (party && g_GameClock && g_GameClock->IsPaused())
        g_GameClock->Resume();
    if (caster.m_statistics)
        caster.RecomputeStatistics();
    const int32_t cost = g_SpellEngineHooks.cost(type);
    // Only party members pay, and only when not forced. The comparison below is strict: a cost of
    // 10 with 10 mana passes and leaves 0, while 8 mana is refused unless the transformation frees
    // the type.
    bool pays = !forced && party;
    if (pays && caster.m_statistics && cost > caster.m_statistics->Mana) {
        if (!MagicFreeByTransformation(caster, type)) {
            if (caster.IsPromoted())
                g_HeroVoice.Say(kMagicNoMana);
            return 0;
        }
        // Without this the subtraction after the cast would take 8 mana to -2 for a cost of 10.
        pays = false;
    }
    // A forced cast of a type the caster has at level 0 is raised to 99. A 0 passed in by the
    // caller is kept as it is.
    if (level == -1) {
        level = int8_t(caster.ClassValues.SpellLevels[type]);
        if (level == 0 && forced)
            level = 99;
    }
    const TMagicTypeShape shape = MagicShape(type);
    if (shape.size == 0 || !g_SpellEngineHooks.castAgentSpell)
        return 0;
    CSpellRequest request(shape.size);
    request.Type() = type;
    request.SourceId() = caster.Index;
    request.Flags() = shape.flags;
    request.Level() = level;
    TMagicCast cast{caster, type, target, forced != 0, request};
    // A refusal here comes before the mana and the busy bit are touched, so the caster can try
    // again at once.
    if (!MagicBuild(cast))
        return 0;
    const int32_t instance = g_SpellEngineHooks.castAgentSpell(request);
    CVisualizer* visual = MagicVisual(caster);
    if (type == 31 && visual)
        caster.PlayActionPair(kActionMagic, kActionWalk, 1);
    if (instance < 0)
        return 0;
    state |= 1;
    // Remembers just a target other than the caster. The next CastSpell looks this index up and,
    // if the agent is gone, ends the old cast instead of staying busy.
    castTarget = (request.Flags() & kSpellTargetAgent) && request.TargetId() != caster.Index ? request.TargetId() : -1;
    if (pays && caster.m_statistics)
        caster.m_statistics->Mana -= cost;
    // Type 11 makes the caster busy but plays no gesture. A visualizer implies a promoted agent,
    // which makes the cast to CNpc valid.
    if (type != 11 && visual)
        MagicPlayCasting(static_cast<CNpc&>(caster), type, instance);
    return 1;
}

// The busy bit is cleared whether or not there is a gesture, so an agent demoted during its cast
// is freed as well. The result is 1 only when a sequence was there to release.
int32_t CAgentMagic::CastingFinished()
{
    state &= ~1u;
    castTarget = -1;
    auto* npc = agent && agent->IsPromoted() ? static_cast<CNpc*>(agent) : nullptr;
    if (!npc || !npc->m_actionSequence)
        return 0;
    npc->m_actionSequence->StopLooping();
    return 1;
}

void CAgentMagic::Save(TSaveStream& stream) const
{
    uint8_t bytes[kMagicSaveBytes];
    // The owner word is only a slot; the loading agent owns the component.
    PutLE32(bytes, 0);
    // The busy bit is written as it stands and masked out by Load, so a saved state of 5 comes
    // back as 4. castTarget is not saved.
    PutLE32(bytes + 4, int32_t(state));
    PutLE32(bytes + 8, selectedSpell);
    stream.Write(bytes, sizeof bytes);
}

void CAgentMagic::Load(TSaveStream& stream)
{
    // Zeroed first, so bytes that Read does not fill count as 0.
    uint8_t bytes[kMagicSaveBytes] = {};
    stream.Read(bytes, sizeof bytes);
    state = uint32_t(GetLE32(bytes + 4)) & ~1u;
    selectedSpell = GetLE32(bytes + 8);
    castTarget = -1;
}
