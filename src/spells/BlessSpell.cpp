// The blessing, type 0: four boosts on one creature for a while, shown by
// the blessing's effect scripts.
#include "agents/Agent.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/SaveStream.h"
#include "rules/Statistics.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellVisualSupport.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"

#include <algorithm>

namespace {

constexpr int32_t kBlessRefreshByte = 68;
// The four boost ids fill consecutive four-byte slots at bytes 72, 76, 80 and 84. A refreshing
// cast keeps copies of the running blessing's ids in the same slots.
constexpr int32_t kBlessFirstBoostByte = 72;
constexpr int32_t kBlessBoosts = 4;
// The boosts use four statistic types in a row, 10 to 13, so the loop index serves both the type
// and the id slot.
constexpr int32_t kBlessFirstBoostType = 10;
constexpr int32_t kBlessOverlay = 224;
constexpr int32_t kBlessOverlayList = 2;
constexpr int32_t kBlessOverlayKey = 0;
// Pulses a refreshing cast lives past its casting.
constexpr int32_t kBlessRefreshTail = 24;

int32_t& BlessLife(CSpellInstance& instance)
{
    return instance.At(kSpellLifeByte);
}

int32_t& BlessDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// Setup raises the flag when it finds a running blessing. Such a cast only alters that blessing's
// boosts; the overlay and the closing work stay with the running one.
bool IsRefresh(CSpellInstance& instance)
{
    return instance.At(kBlessRefreshByte) != 0;
}

int32_t BlessDuration(const CSpellInstance& instance)
{
    return SpellTableSeconds("BlessBoostDuration", instance.Level());
}

CAgent* BlessTarget(CSpellInstance& instance)
{
    return instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
}

CVisualizer* BlessVisualizer(CAgent* agent)
{
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

} // namespace

// Walks the spells of the instance's type on its first target and returns the first one that still
// has life and is no refresh itself. Flagged casts are skipped because they die shortly after
// casting and must not receive the prolonged life. Null when there is no target or it is no NPC.
CSpellInstance* FindRefreshedSpell(CMagicSemantic& engine, CSpellInstance& instance, int32_t flagByte)
{
    if (instance.targets.empty() || !instance.targets[0].IsNpc())
        return nullptr;
    const int32_t npc = instance.targets[0].id;
    for (int32_t i = engine.FindSpellOnTarget(npc, instance.Type(), 0); i != -1;
         i = engine.FindSpellOnTarget(npc, instance.Type(), i + 1)) {
        CSpellInstance& running = engine.Instance(i);
        // One whose life ran out only waits for its visual to fade.
        if (running.At(flagByte) == 0 && running.At(kSpellLifeByte) != 0)
            return &running;
    }
    return nullptr;
}

bool SpellBless::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.execute = BlessDuration(instance);
    instance.totalFrames = instance.cast + instance.connect + instance.execute + instance.after;
    BlessLife(instance) = instance.totalFrames;
    BlessDelay(instance) = instance.cast;
    // A blessed target: the running blessing is prolonged, its visual runs
    // out, and this cast changes its boosts instead of adding four more.
    if (CSpellInstance* running = FindRefreshedSpell(engine, instance, kBlessRefreshByte)) {
        // The life is restarted, not added to: with 50 pulses left and a new duration of 200, the
        // running blessing has 200 afterwards.
        running->execute = BlessDuration(instance);
        BlessLife(*running) = running->execute;
        if (!running->done)
            if (auto* visual = dynamic_cast<CInterpreterSpell*>(HeldSpellVisual(*running)))
                visual->SetFrame(running->cast + running->connect + running->execute + running->after);
        instance.At(kBlessRefreshByte) = 1;
        // Begin hands these ids to ChangeBoost, so they must be copied before this cast begins.
        for (int32_t i = 0; i < kBlessBoosts; ++i)
            instance.At(kBlessFirstBoostByte + 4 * i) = running->At(kBlessFirstBoostByte + 4 * i);
    }
    return true;
}

void SpellBless::Begin(CSpellInstance& instance)
{
    if (instance.TargetCount() != 1)
        return;
    auto* visual = new CBlessMagic;
    visual->instance = &instance;
    instance.visual = visual;
    // Without a manager the visual is dropped and the pointer cleared, which End reads as the sign
    // that it must set done itself.
    if (g_MagicVisualManager)
        g_MagicVisualManager->AddSpell(visual, 0, true);
    else {
        delete visual;
        instance.visual = nullptr;
    }
    if (CAgent* agent = BlessTarget(instance); agent && agent->m_statistics) {
        const int32_t duration = BlessDuration(instance);
        const int32_t size = SpellTable("BlessBoostSize").At(instance.Level());
        for (int32_t i = 0; i < kBlessBoosts; ++i) {
            // A reference into the instance: AddBoost gets the slot's address, ChangeBoost the id
            // a refresh copied there.
            int32_t& id = instance.At(kBlessFirstBoostByte + 4 * i);
            if (IsRefresh(instance))
                agent->m_statistics->ChangeBoost(kBlessFirstBoostType + i, size, duration, id);
            else
                agent->m_statistics->AddBoost(kBlessFirstBoostType + i, size, duration, &id);
        }
        // At least one pulse: a life of 0 would finish the spell without the
        // End that lets the caster go.
        BlessLife(instance) = std::max(IsRefresh(instance) ? BlessDelay(instance) + kBlessRefreshTail : duration, 1);
    }
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.targets[0]);
}

// The casting delay runs inside the life. A refresh with a cast of 10 lives 34 pulses: the tenth
// reports the casting finished, 24 more follow, and the last asks for End. A first cast instead
// renews its overlay on each pulse after the delay has run out.
int32_t SpellBless::Update(CSpellInstance& instance)
{
    int32_t& life = BlessLife(instance);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = BlessDelay(instance);
    if (delay > 0) {
        if (--delay == 0)
            SpellCastingFinished(instance);
    } else if (!IsRefresh(instance)) {
        if (CVisualizer* visualizer = BlessVisualizer(BlessTarget(instance)))
            visualizer->AddSpellEffect(kBlessOverlay, kBlessOverlayList, -1, 0, kBlessOverlayKey);
    }
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellBless::End(CSpellInstance& instance)
{
    BlessLife(instance) = 0;
    // A blessing ended during its delay has not yet let the caster go, so that is made up for
    // here.
    if (BlessDelay(instance) > 0)
        SpellCastingFinished(instance);
    // A refresh leaves before the overlay is removed, since the prolonged blessing still shows it.
    if (IsRefresh(instance)) {
        instance.done = 1;
        return;
    }
    // Without a visual nothing else would end the instance.
    if (!instance.visual)
        instance.done = 1;
    CAgent* agent = BlessTarget(instance);
    if (!agent)
        return;
    if (agent->m_statistics)
        agent->m_statistics->Recompute();
    if (CVisualizer* visualizer = BlessVisualizer(agent)) {
        visualizer->RemoveEffects(kBlessOverlayKey);
        if (instance.owner)
            instance.owner->PlaySpellSound(instance, 1, instance.targets[0]);
    }
}

void SpellBless::Save(CSpellInstance& instance, TSaveStream& stream)
{
    SaveSpellVisual(instance, stream);
}

void SpellBless::Load(CSpellInstance& instance, TSaveStream& stream)
{
    LoadSpellVisual(instance, stream, new CBlessMagic(false), "a blessing");
    CreateSpellSound(instance);
}
