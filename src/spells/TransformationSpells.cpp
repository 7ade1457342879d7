/*
 * Changes the caster's class, or moves the player onto a spawned Eye, at one pulse of a cast that
 * fades the caster out and back in. Setup copies the cast's frame counts into the life and delay
 * kept in the instance, and Begin replaces both with values taken from the flourish it spawns.
 * Update counts the two down: the change comes when the delay reaches 0, and the last pulse of
 * life asks for End. Whether a cast changes or turns back depends on state outside the instance:
 * the member's transformation record and the flags in the party entry.
 */
#include "spells/TransformationSpells.h"

#include "agents/Agent.h"
#include "agents/AgentClass.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/GameMessages.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/MessageManager.h"
#include "core/StoryEvents.h"
#include "rules/PartyManager.h"
#include "rules/Statistics.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SummonSpells.h"
#include "world/MapManager.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int32_t kShiftDelayByte = kSpellDelayByte;
constexpr int32_t kShiftFirstDelay = 8;
constexpr int32_t kShiftFadeStep = 10;
constexpr int32_t kShiftFadeWindow = 8;
constexpr int32_t kFlourishList = 2;
constexpr int32_t kFlourishDelayAfterArc3 = 8;
constexpr int32_t kNecroShiftAnimation = 222;
constexpr int32_t kShapeshiftAnimation = 199;
constexpr int32_t kGhostAnimation = 220;
constexpr int32_t kVoraneEyeAnimation = 199;
// A party member's shapeshift closes with a flourish this many pulses
// before it ends.
constexpr int32_t kShapeshiftClosingLife = 8;
constexpr const char* kGhostClass = "ghost";
constexpr const char* kEyeClass = "Eye";

// Both ends are offsets, so the same table serves the caster, a NecroShift target and a landing
// point.
struct TFlourishArc {
    int32_t from[3];
    int32_t to[3];
};

// Offsets (x, height, z) from the record's point.
constexpr TFlourishArc kFlourishArcs[5] = {
    {{0, 32, 0}, {-40, 32, 40}}, {{0, 32, 0}, {-40, 32, -40}}, {{0, 64, 0}, {0, 64, 0}},
    {{0, 32, 0}, {40, 32, 40}},  {{0, 64, 0}, {40, 64, -40}},
};
// Entry n - 1 belongs to arc n, here and in the two tables below, so a loop over arcs must stay
// within the length of its table.
constexpr int32_t kOpeningDelays[5] = {8, 16, 16, 24, 32};
constexpr int32_t kClosingDelays[5] = {0, 8, 8, 16, 24};
constexpr int32_t kLandingDelays[3] = {0, 4, 8};

// Returns a reference into the instance's own bytes, so the decrement in CountDownSpellLife
// changes the stored counter itself.
int32_t& ShiftLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& ShiftDelay(CSpellInstance& instance)
{
    return instance.At(kShiftDelayByte);
}

CAgent* ShiftCaster(CSpellInstance& instance)
{
    return SpellRecordAgent(instance.source);
}

// Follows the party manager's current slot, not the spell's source, so the answer changes when
// another member is selected.
TPartyMemberEntry* CurrentMemberEntry()
{
    return g_PartyManager ? g_PartyManager->Member(g_PartyManager->currentSlot) : nullptr;
}

// Does nothing without a current entry. Other bits survive: flags 0x18 with 0x10 switched off
// become 0x8.
void SetCurrentMemberFlag(int32_t flag, bool on)
{
    if (TPartyMemberEntry* entry = CurrentMemberEntry())
        entry->flags = on ? entry->flags | flag : entry->flags & ~flag;
}

bool IsMember(const CAgent& agent)
{
    return (agent.StateFlags & SF_PartyMember) != 0;
}

// An agent without a class gives -1, which NecroShift's Update tests for before it uses the index.
int32_t ClassIndexOf(const CAgent& agent)
{
    return agent.GetClass() ? agent.GetClass()->classIndex : -1;
}

// Lets each spell choose its own follow-up. Other is a caster outside the party; Nothing covers a
// missing caster, a class the member could not take, and a NecroShift aimed at a class the changed
// member does not wear.
enum class EShiftChange { Nothing, Other, Changed, Undone };

// The change at the end of the delay: another caster takes the class; a
// changed party member turns back (NecroShift only into the class it wears),
// an unchanged one takes the class. Then variant 1 at the source.
EShiftChange ChangeCaster(CSpellInstance& instance, int32_t classIndex, int32_t memberFlag, bool undoSameClassOnly)
{
    CAgent* caster = ShiftCaster(instance);
    if (!caster)
        return EShiftChange::Nothing;
    EShiftChange result = EShiftChange::Nothing;
    if (!IsMember(*caster)) {
        caster->ChangeClass(classIndex, false);
        result = EShiftChange::Other;
    } else if (IsChangedMember(*caster)) {
        // With undoSameClassOnly set, a member wearing class 12 turns back when the target is of
        // class 12, while a target of class 15 leaves it as it is.
        if (!undoSameClassOnly || ClassIndexOf(*caster) == classIndex) {
            caster->ChangeClass(-1, false);
            SetCurrentMemberFlag(memberFlag, false);
            result = EShiftChange::Undone;
        }
    } else {
        caster->ChangeClass(classIndex, false);
        // A class the member cannot take leaves it as it was.
        if (IsChangedMember(*caster)) {
            SetCurrentMemberFlag(memberFlag, true);
            result = EShiftChange::Changed;
        }
    }
    // The sound plays for any caster that was found, even when the result is Nothing.
    PlaySpellVariant(instance, 1, instance.source);
    return result;
}

// Makes the component on first need and sets its owner, so callers can write to it without a null
// test.
CAgentMagic& CastingComponent(CAgent& agent)
{
    if (!agent.m_magic) {
        agent.m_magic = std::make_unique<CAgentMagic>();
        agent.m_magic->SetOwner(&agent);
    }
    return *agent.m_magic;
}

// The changed member's next cast of the spell turns it back: the spell is
// selected, and the component stays busy until this instance ends.
void HoldForUndo(CSpellInstance& instance, CAgent& agent, int32_t type)
{
    CAgentMagic& magic = CastingComponent(agent);
    magic.selectedSpell = type;
    CMagicSemantic::RefreshTarget(instance.source);
    magic.state |= 1;
}

// One update of the delay and the fade: true at the update in which the
// delay runs out.
bool ShiftDelayRunsOut(CSpellInstance& instance)
{
    // A delay of 9 shows the whole course: eight updates leave 8 down to 1 and take 10 each, so
    // 100 falls to 20; the ninth leaves 0 and returns true without a fade; later ones add 10 each
    // until the clamp at 100. A delay that is already 0 at the start never returns true.
    int32_t& delay = ShiftDelay(instance);
    if (delay == 0) {
        FadeSpellCaster(instance, kShiftFadeStep);
        return false;
    }
    --delay;
    if (delay >= 1 && delay <= kShiftFadeWindow)
        FadeSpellCaster(instance, -kShiftFadeStep);
    return delay == 0;
}

// The flourish assigns both counters outright, so anything a spell adds to its life has to come
// after this call.
void BeginShift(CSpellInstance& instance, int32_t animation)
{
    ShiftDelay(instance) = kShiftFirstDelay;
    OpenCastingFlourish(instance, instance.source, animation);
}

void PlayOpening(CSpellInstance& instance)
{
    CreateSpellSound(instance);
    PlaySpellVariant(instance, 0, instance.source);
}

// For the spells that hold their casting until the instance ends. Shapeshift releases its casting
// at the change and therefore has an End of its own.
void EndShift(CSpellInstance& instance)
{
    SpellCastingFinished(instance);
    instance.done = 1;
}

// The Eye goes back to the party member in slot 0.
void ReturnFromEye(CSpellInstance& instance, CAgent& eye)
{
    // Kept as a number because the Eye is still needed by index after it has left the party, when
    // the reference is no longer used.
    const int32_t eyeIndex = eye.Index;
    g_AgentManager->RemoveFromParty(eyeIndex);
    const int32_t body = g_PartyManager ? g_PartyManager->GetMemberAgent(0) : -1;
    if (CAgent* agent = g_AgentManager->GetAgent(body)) {
        // Clears both bits that SendOutEye set on the body.
        agent->ExtraFlags &= ~kHeldBodyFlags;
        g_PartyManager->SelectMember(body, 1);
        if (g_GameMessageHooks.selectLeader)
            g_GameMessageHooks.selectLeader(body);
    }
    // The Eye is deleted only after the selection has moved to the body, and the body is then
    // looked up afresh instead of reusing the earlier pointer.
    g_AgentManager->RemoveAgent(eyeIndex);
    CAgent* agent = g_AgentManager->GetAgent(body);
    if (!agent)
        return;
    // From here the instance's source is the body: the id is the agent's index and the first key
    // is one more, so body 7 gives 7 and 8. End then works with this record.
    instance.source.id = body;
    instance.source.key[0] = body + 1;
    CMagicSemantic::RefreshTarget(instance.source);
    CastingComponent(*agent).state |= 1;
}

// The caster's body is held and an Eye joins the party as its leader.
void SendOutEye(CSpellInstance& instance, CAgent& caster)
{
    caster.RecomputeStatistics();
    caster.ExtraFlags |= kHeldBodyFlags;
    const int32_t eyeClass = g_AgentManager->FindClass(kEyeClass);
    if (eyeClass < 0 || !g_MessageManager)
        return;
    const int32_t eye = g_MessageManager->SpawnAgent(eyeClass, caster.TrueX(), caster.TrueY(), -1, -1, -1, -1, -1, false);
    CAgent* agent = g_AgentManager->GetAgent(eye);
    if (!agent)
        return;
    agent->CurrentMap = g_MapManager.GetCurrentMap();
    g_AgentManager->AddToParty(eye);
    if (g_PartyManager)
        g_PartyManager->SelectMember(eye, 1);
    // Has to follow SelectMember, because the flag goes to the entry of the slot selected at that
    // moment. The next cast reads it from the current entry to choose the way back.
    SetCurrentMemberFlag(kMemberShapeshifted, true);
    if (g_GameMessageHooks.selectLeader)
        g_GameMessageHooks.selectLeader(eye);
    // Joining remade the agent object.
    agent = g_AgentManager->GetAgent(eye);
    if (!agent)
        return;
    // With the same spell selected on the Eye, its next cast is the return. The source record
    // moves to the Eye as well, so the rest of this instance runs with the Eye as its caster.
    CastingComponent(*agent).selectedSpell = kVoraneEyeType;
    instance.source.id = eye;
    instance.source.key[0] = eye + 1;
    CMagicSemantic::RefreshTarget(instance.source);
    // CastingComponent has just made sure that the Eye has a component, so the pointer is used
    // directly.
    agent->m_magic->state |= 1;
}

// The transformation types refuse a cast whose creature class is missing.
bool ClassPresent(const char* name, const char* spell)
{
    // A negative index means that no class has this name; a missing agent manager counts as a
    // missing class too.
    if (g_AgentManager && g_AgentManager->FindClass(name) >= 0)
        return true;
    Warning("%s spell doesn't find totem animal %s", spell, name);
    return false;
}

} // namespace

// ---- The flourish and the fade

int32_t SpawnFlourishArc(int32_t arc, const CSpellTarget& at, int32_t animation, int32_t firstDelay)
{
    // An arc number out of range is clamped, so 0 draws arc 1 and 9 draws arc 5. At the point
    // (100, 0, 100), arc 1 runs from (100, 32, 100) to (60, 32, 140).
    const TFlourishArc& a = kFlourishArcs[std::clamp(arc, 1, 5) - 1];
    return SpawnArcPattern(at.x + a.from[0], at.y + a.from[1], at.z + a.from[2], at.x + a.to[0], at.y + a.to[1],
                           at.z + a.to[2], animation, kFlourishList, firstDelay, nullptr);
}

// The counters come from the pulses that the arcs report. If arc 3 reports 20 and arcs 4 and 5
// report 30 and 40, the delay is 20 + 8 = 28 and the life 28 + 30 + 40 = 98, which leaves 70
// pulses after the change for the fade back in.
void OpenCastingFlourish(CSpellInstance& instance, const CSpellTarget& at, int32_t animation)
{
    SpawnFlourishArc(1, at, animation, kOpeningDelays[0]);
    SpawnFlourishArc(2, at, animation, kOpeningDelays[1]);
    const int32_t delay = SpawnFlourishArc(3, at, animation, kOpeningDelays[2]) + kFlourishDelayAfterArc3;
    ShiftDelay(instance) = delay;
    ShiftLife(instance) = delay + SpawnFlourishArc(4, at, animation, kOpeningDelays[3]) +
                          SpawnFlourishArc(5, at, animation, kOpeningDelays[4]);
}

// Touches no life or delay, so it needs only a point and no instance.
void LandingFlourish(const CSpellTarget& at, int32_t animation)
{
    for (int32_t arc = 1; arc <= 3; ++arc)
        SpawnFlourishArc(arc, at, animation, kLandingDelays[arc - 1]);
}

void FadeSpellCaster(CSpellInstance& instance, int32_t step)
{
    // The cast yields null both for a missing caster and for one that is no CNpc, and either is
    // left unfaded.
    auto* npc = dynamic_cast<CNpc*>(ShiftCaster(instance));
    if (npc && npc->m_visualizer)
        npc->m_visualizer->visibility = std::clamp(npc->m_visualizer->visibility + step, 0, 100);
}

int32_t CountDownSpellLife(CSpellInstance& instance)
{
    // The life is tested before it drops: 2 becomes 1 and runs on, 1 becomes 0 and asks for End. A
    // life of 0 would fall to -1 and keep running, which is why each Update returns early on 0.
    return ShiftLife(instance)-- == 1 ? kSpellCallEnd : kSpellKeepRunning;
}

void PlaySpellVariant(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, at);
}

bool IsChangedMember(const CAgent& agent)
{
    // Looks at the object's type and not at SF_PartyMember; an agent of another type is never a
    // changed member, whatever class it has taken.
    const auto* member = dynamic_cast<const CPartyMember*>(&agent);
    return member && member->Transformation.Transformed != 0;
}

// ---- NecroShift, type 44

bool SpellNecroShift::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    ShiftLife(instance) = instance.totalFrames;
    ShiftDelay(instance) = instance.cast;
    return true;
}

void SpellNecroShift::Begin(CSpellInstance& instance)
{
    BeginShift(instance, kNecroShiftAnimation);
    if (!instance.targets.empty()) {
        const CSpellTarget& target = instance.targets[0];
        // The target's two arcs lengthen the life but not the delay, so the change still falls at
        // the pulse set by the caster's flourish.
        ShiftLife(instance) += SpawnFlourishArc(4, target, kNecroShiftAnimation, kOpeningDelays[3]) +
                               SpawnFlourishArc(5, target, kNecroShiftAnimation, kOpeningDelays[4]);
    }
    PlayOpening(instance);
}

int32_t SpellNecroShift::Update(CSpellInstance& instance)
{
    if (ShiftLife(instance) == 0)
        return kSpellFinished;
    if (ShiftDelayRunsOut(instance)) {
        // A target that is no agent has no class to give.
        const CAgent* target = instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
        // Only a fresh change leads to the hold. After a turn back, or for a caster outside the
        // party, the selected spell stays as it is.
        if (target && ClassIndexOf(*target) >= 0 &&
            ChangeCaster(instance, ClassIndexOf(*target), kMemberNecroShifted, true) == EShiftChange::Changed)
            HoldForUndo(instance, *ShiftCaster(instance), kNecroShiftType);
    }
    return CountDownSpellLife(instance);
}

void SpellNecroShift::End(CSpellInstance& instance)
{
    EndShift(instance);
}

void SpellNecroShift::Save(CSpellInstance&, TSaveStream&) {}

void SpellNecroShift::Load(CSpellInstance& instance, TSaveStream&)
{
    // Save writes nothing, so nothing may be read from the stream here; the sound is simply
    // created again.
    CreateSpellSound(instance);
}

// ---- Shapeshift, type 50

bool SpellShapeshift::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    // Only the default shape is looked up here; a class named by the request is not checked. The
    // refusal comes before any setup of the instance.
    if (instance.At(kShapeshiftClassByte) == -1 && !ClassPresent(kFrogClass, "Shapeshift"))
        return false;
    StandardSpellSetup(engine, instance);
    ShiftLife(instance) = instance.totalFrames;
    ShiftDelay(instance) = instance.cast;
    return true;
}

void SpellShapeshift::Begin(CSpellInstance& instance)
{
    BeginShift(instance, kShapeshiftAnimation);
    CreateSpellSound(instance);
    // The level's duration comes on top of the flourish: a life of 98 and a table value of 400
    // make 498.
    ShiftLife(instance) += SpellTableSeconds("ShapeShiftDuration", instance.Level());
    PlaySpellVariant(instance, 0, instance.source);
}

int32_t SpellShapeshift::Update(CSpellInstance& instance)
{
    if (ShiftLife(instance) == 0)
        return kSpellFinished;
    if (ShiftDelayRunsOut(instance)) {
        // Casting is released at the change and not in End, so it does not stay open for as long
        // as the shape lasts.
        SpellCastingFinished(instance);
        int32_t classIndex = instance.At(kShapeshiftClassByte);
        if (classIndex == -1 && g_AgentManager)
            classIndex = g_AgentManager->FindClass(kFrogClass);
        if (ChangeCaster(instance, classIndex, kMemberShapeshifted, false) == EShiftChange::Changed) {
            // No spell stays selected, unlike after NecroShift or Ghost, since this shape ends by
            // itself when the life runs out.
            if (CAgent* caster = ShiftCaster(instance); caster && caster->m_magic)
                caster->m_magic->selectedSpell = -1;
            CMagicSemantic::RefreshTarget(instance.source);
        }
    }
    CAgent* caster = ShiftCaster(instance);
    // The life drops by one each update, so this equality holds once and the closing plays once.
    // End is asked for seven updates later.
    if (ShiftLife(instance) == kShapeshiftClosingLife && caster && IsMember(*caster)) {
        PlaySpellVariant(instance, 1, instance.source);
        for (int32_t arc = 1; arc <= 5; ++arc)
            SpawnFlourishArc(arc, instance.source, kShapeshiftAnimation, kClosingDelays[arc - 1]);
    }
    return CountDownSpellLife(instance);
}

void SpellShapeshift::End(CSpellInstance& instance)
{
    CAgent* caster = ShiftCaster(instance);
    // Checks the state as it is now: a member already turned back by a second cast is left alone,
    // and a caster outside the party keeps the class it took.
    if (caster && IsChangedMember(*caster)) {
        caster->ChangeClass(-1, false);
        SetCurrentMemberFlag(kMemberShapeshifted, false);
    }
    instance.done = 1;
}

void SpellShapeshift::Save(CSpellInstance&, TSaveStream&) {}

void SpellShapeshift::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- Ghost, type 53

bool SpellGhost::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    if (!ClassPresent(kGhostClass, "Ghost"))
        return false;
    StandardSpellSetup(engine, instance);
    ShiftLife(instance) = instance.totalFrames;
    ShiftDelay(instance) = instance.cast;
    return true;
}

void SpellGhost::Begin(CSpellInstance& instance)
{
    BeginShift(instance, kGhostAnimation);
    PlayOpening(instance);
}

int32_t SpellGhost::Update(CSpellInstance& instance)
{
    if (ShiftLife(instance) == 0)
        return kSpellFinished;
    if (ShiftDelayRunsOut(instance) && g_AgentManager) {
        const int32_t ghost = g_AgentManager->FindClass(kGhostClass);
        // Passing false lets a changed member turn back whatever shape it wears, not just out of
        // the ghost.
        const EShiftChange change = ChangeCaster(instance, ghost, kMemberGhost, false);
        // The event carries 0 for turning back and 1 for becoming a ghost; a caster outside the
        // party raises neither.
        if (change == EShiftChange::Undone)
            RaiseNpcEvent33(instance.source.id, 0);
        if (change == EShiftChange::Changed) {
            RaiseNpcEvent33(instance.source.id, 1);
            HoldForUndo(instance, *ShiftCaster(instance), kGhostType);
        }
    }
    return CountDownSpellLife(instance);
}

void SpellGhost::End(CSpellInstance& instance)
{
    EndShift(instance);
}

void SpellGhost::Save(CSpellInstance&, TSaveStream&) {}

void SpellGhost::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- VoraneEye, type 56

bool SpellVoraneEye::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    if (!ClassPresent(kEyeClass, "Shapeshift"))
        return false;
    StandardSpellSetup(engine, instance);
    ShiftLife(instance) = instance.totalFrames;
    ShiftDelay(instance) = instance.cast;
    return true;
}

void SpellVoraneEye::Begin(CSpellInstance& instance)
{
    BeginShift(instance, kVoraneEyeAnimation);
    PlayOpening(instance);
}

int32_t SpellVoraneEye::Update(CSpellInstance& instance)
{
    if (ShiftLife(instance) == 0)
        return kSpellFinished;
    if (ShiftDelayRunsOut(instance) && g_AgentManager) {
        CAgent* caster = ShiftCaster(instance);
        // Read before either helper runs, because both move the selection to another member.
        const TPartyMemberEntry* current = CurrentMemberEntry();
        if (caster && IsMember(*caster)) {
            // On the way back the caster is the Eye itself; on the way out it is the member whose
            // body will be held.
            if (current && (current->flags & kMemberShapeshifted))
                ReturnFromEye(instance, *caster);
            else
                SendOutEye(instance, *caster);
        }
    }
    return CountDownSpellLife(instance);
}

void SpellVoraneEye::End(CSpellInstance& instance)
{
    EndShift(instance);
}

void SpellVoraneEye::Save(CSpellInstance&, TSaveStream&) {}

void SpellVoraneEye::Load(CSpellInstance& instance, TSaveStream&)
{
    CreateSpellSound(instance);
}

// ---- The transformation items

bool CastTransformationOn(int32_t agent, int32_t classIndex, int32_t level)
{
    // An agent without a casting component is refused here, not given one as CastingComponent
    // would do.
    CAgent* user = g_AgentManager ? g_AgentManager->GetAgent(agent) : nullptr;
    if (!user || !user->m_magic)
        return false;
    CCastTarget target;
    target.flags = kCastTargetAgent;
    target.agent = agent;
    target.extra = classIndex;
    return user->m_magic->CastSpell(kShapeshiftType, &target, level, 1) != 0;
}
