// Strength (7): one boost for a while under a flame aura; the body and magic
// shields (14, 15): hit points that absorb blows until they are used up or
// the bearer dies; the shield impact (35): the flash of an absorbed blow.
#include "agents/Agent.h"
#include "agents/AgentRecord.h"
#include "rules/Statistics.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/StrengthSpell.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"

#include <algorithm>

namespace {

// Holds what AddBoost stores for the boost, so that a later refresh can pass it to ChangeBoost and
// alter the same boost.
constexpr int32_t kStrengthBoostByte = 72;
constexpr int32_t kPartyStrengthBoost = 10;
constexpr int32_t kOtherStrengthBoost = 15;
constexpr int32_t kBodyShieldType = 14;
// A phase so long that time does not end a shield: at 24 pulses a second it is about 48 days. Lost
// points or the bearer's death end it instead.
constexpr int32_t kShieldExecute = 100000000;
constexpr int32_t kImpactLookByte = 64;

int32_t& StrengthLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& StrengthDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

bool StrengthRefresh(CSpellInstance& instance)
{
    return instance.At(kSpellRefreshByte) != 0;
}

// Shields keep their refresh flag at byte 80, because byte 68, where strength has its flag, holds
// the shield's points.
bool ShieldRefresh(CSpellInstance& instance)
{
    return instance.At(kShieldRefreshByte) != 0;
}

const char* ShieldTable(int32_t type)
{
    return type == kBodyShieldType ? "ShieldHitpoints" : "MagicShieldHitpoints";
}

CMagicVisual* MakeShieldVisual(int32_t type, int32_t look, bool scripts)
{
    return MakeSpellVisual(type == kBodyShieldType ? "CShieldMagic" : "CMagicShield", look, scripts);
}

// Life 0 is finished; else one pulse less, End at the last.
int32_t CountDownShieldLife(CSpellInstance& instance)
{
    // A life of 3 gives keep running, keep running, call End, and finished on any update after
    // that.
    int32_t& life = instance.At(kSpellLifeByte);
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

} // namespace

// ---- Strength

bool SpellStrength::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.execute = SpellTableSeconds("StrengthDuration", instance.Level());
    // The total is summed again because the table's duration has just replaced the standard
    // execute phase. With cast 10, connect 5, execute 720 and after 0, life starts at 735.
    instance.totalFrames = instance.cast + instance.connect + instance.execute + instance.after;
    StrengthLife(instance) = instance.totalFrames;
    // The caster gives the pulses until it lands; without them it lands at
    // the first update rather than never.
    if (StrengthDelay(instance) <= 0)
        StrengthDelay(instance) = 1;
    // A target that is already boosted keeps its one running instance. That instance gets a full
    // new life at once, and its aura is set back to the start of the execute phase; this cast is
    // marked as a refresh and takes over the boost's handle.
    if (CSpellInstance* running = FindRefreshedSpell(engine, instance, kSpellRefreshByte)) {
        running->execute = SpellTableSeconds("StrengthDuration", instance.Level());
        StrengthLife(*running) = running->execute;
        if (!running->done)
            if (auto* visual = dynamic_cast<CInterpreterSpell*>(HeldSpellVisual(*running)))
                visual->SetFrame(running->cast + running->connect);
        instance.At(kSpellRefreshByte) = 1;
        instance.At(kStrengthBoostByte) = running->At(kStrengthBoostByte);
    }
    return true;
}

void SpellStrength::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    if (StrengthRefresh(instance))
        StrengthLife(instance) = StrengthDelay(instance);
    else
        StartSpellVisual(instance, new CStrengthSpell);
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
}

int32_t SpellStrength::Update(CSpellInstance& instance)
{
    int32_t& life = StrengthLife(instance);
    int32_t& delay = StrengthDelay(instance);
    CAgent* target = SpellFirstTarget(instance);
    // Landing comes before the countdown below, so the life set here is the one counted. The delay
    // then stays at 0, which keeps the boost from being applied again.
    if (delay > 0 && --delay == 0) {
        SpellCastingFinished(instance);
        if (target && target->m_statistics) {
            // Monsters keep the boost without effect: its type is one only
            // characters apply.
            const int32_t type = (target->StateFlags & SF_PartyMember) ? kPartyStrengthBoost : kOtherStrengthBoost;
            const int32_t size = SpellTable("StrengthBoost").At(instance.Level());
            const int32_t duration = SpellTableSeconds("StrengthDuration", instance.Level());
            if (StrengthRefresh(instance)) {
                target->m_statistics->ChangeBoost(type, size, duration, instance.At(kStrengthBoostByte));
                // The countdown below takes this to 0 in the same update, so a refresh goes to End
                // as soon as it has landed.
                life = 1;
            } else {
                target->m_statistics->AddBoost(type, size, duration, &instance.At(kStrengthBoostByte));
                // At least 1, because a life of 0 would return finished without a call to End.
                life = std::max(duration, 1);
            }
        }
    }
    // A dying or dead target cuts life to 1, so End follows in this update. The test for more than
    // 1 keeps a life of 0 from being revived.
    if (target && SpellAgentDown(*target) && life > 1)
        life = 1;
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellStrength::End(CSpellInstance& instance)
{
    StrengthLife(instance) = 0;
    // A delay still running means the spell ended before it landed, so Update has not yet reported
    // the cast as finished.
    if (StrengthDelay(instance) > 0)
        SpellCastingFinished(instance);
    if (StrengthRefresh(instance)) {
        instance.done = 1;
        return;
    }
    if (!instance.done)
        EndSpellVisual(instance);
}

void SpellStrength::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellStrength::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CStrengthSpell(false), "a strength spell");
}

// ---- Body shield and magic shield

CSpellInstance* FindRunningShield(CMagicSemantic& engine, int32_t agent, int32_t type)
{
    // Each search resumes one slot past the last match, until -1 says there are no more. Refresh
    // casts and used-up shields are passed over.
    for (int32_t i = engine.FindSpellOnTarget(agent, type, 0); i != -1; i = engine.FindSpellOnTarget(agent, type, i + 1)) {
        CSpellInstance& shield = engine.Instance(i);
        if (!ShieldRefresh(shield) && shield.At(kSpellLifeByte) > 0)
            return &shield;
    }
    return nullptr;
}

bool SpellShield::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.execute = kShieldExecute;
    instance.totalFrames = instance.cast + instance.connect + instance.execute + instance.after;
    // For a real shield this life is not counted down; it stays above 0 as the sign that the
    // shield is up. Only a refresh cast counts it.
    instance.At(kSpellLifeByte) = std::max(instance.cast + instance.connect + instance.after, 1);
    instance.At(kSpellDelayByte) = instance.cast + instance.connect;
    const int32_t points = SpellTable(ShieldTable(instance.Type())).At(instance.Level());
    instance.At(kShieldPointsByte) = instance.At(kShieldStartPointsByte) = points;
    // A shielded target: its shield is recharged, this cast only plays.
    if (CSpellInstance* running = FindRefreshedSpell(engine, instance, kShieldRefreshByte)) {
        // The recharge takes effect at set-up, before this cast lands, and replaces the points
        // rather than adding to them: 3 left of 20 becomes 30 of 30 when the new level gives 30.
        running->At(kShieldPointsByte) = running->At(kShieldStartPointsByte) = points;
        instance.At(kShieldRefreshByte) = 1;
    }
    return true;
}

void SpellShield::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    if (ShieldRefresh(instance))
        instance.At(kSpellLifeByte) = std::max(instance.At(kSpellDelayByte), 1);
    else
        StartSpellVisual(instance, MakeShieldVisual(instance.Type(), instance.At(kShieldLookByte), true));
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.targets[0]);
}

int32_t SpellShield::Update(CSpellInstance& instance)
{
    int32_t& life = instance.At(kSpellLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kSpellDelayByte);
    if (delay > 0 && --delay == 0)
        SpellCastingFinished(instance);
    const CAgent* target = SpellFirstTarget(instance);
    // Only the dead state ends a shield; a bearer who is still dying keeps it, unlike the strength
    // boost.
    if (target && (target->StateFlags & SF_Dead)) {
        // The bearer died: it finishes without its End.
        life = 0;
        instance.execute = 0;
        if (!instance.done)
            EndSpellVisual(instance);
        // With life now 0, the next update returns finished.
        return kSpellKeepRunning;
    }
    if (ShieldRefresh(instance))
        return CountDownShieldLife(instance);
    // Nothing in this handler takes points away; it watches for the moment they are used up.
    if (instance.At(kShieldPointsByte) > 0)
        return kSpellKeepRunning;
    life = 0;
    instance.execute = 0;
    // Only a visual that is still held is ended here. Marking the instance done when there is none
    // is left to End, which the return value asks for.
    if (!instance.done)
        if (CMagicVisual* visual = HeldSpellVisual(instance))
            visual->EndNow();
    if (delay > 0) {
        SpellCastingFinished(instance);
        // Cleared so that End does not report the cast as finished a second time.
        delay = 0;
    }
    return kSpellCallEnd;
}

void SpellShield::End(CSpellInstance& instance)
{
    // A refresh has neither a visual nor a closing sound, so it is simply done.
    if (ShieldRefresh(instance)) {
        instance.done = 1;
        return;
    }
    instance.At(kSpellLifeByte) = 0;
    if (instance.owner && !instance.targets.empty())
        instance.owner->PlaySpellSound(instance, 1, instance.targets[0]);
    EndSpellVisual(instance);
    if (instance.At(kSpellDelayByte) > 0)
        SpellCastingFinished(instance);
}

void SpellShield::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellShield::Load(CSpellInstance& instance, TSaveStream& stream)
{
    // The visual is rebuilt from the instance's type and look byte, so both must be restored
    // before this runs.
    LoadSpellVisual(instance, stream, MakeShieldVisual(instance.Type(), instance.At(kShieldLookByte), false),
                    "a shield");
    // Save writes no sound, so it is created anew here, ready for the closing sound in End.
    CreateSpellSound(instance);
}

// ---- Shield impact

bool SpellShieldImpact::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // At least 1, so that even an empty timing table leads through End, which releases the visual.
    instance.At(kSpellLifeByte) = std::max(instance.totalFrames, 1);
    return true;
}

void SpellShieldImpact::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, MakeSpellVisual("CShieldImpactMagic", instance.At(kImpactLookByte)));
}

int32_t SpellShieldImpact::Update(CSpellInstance& instance)
{
    return CountDownShieldLife(instance);
}

void SpellShieldImpact::End(CSpellInstance& instance)
{
    instance.At(kSpellLifeByte) = 0;
    EndSpellVisual(instance);
}
