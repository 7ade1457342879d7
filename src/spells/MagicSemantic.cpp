/*
 * Runs spells in a fixed pool of instances, with the behaviour of each type taken from its
 * SpellTypeRules entry. CastSpell fills the lowest free slot and calls the type's setup. Update
 * then runs the queued deferred calls and takes each active instance through its delay, begin and
 * update, until Release empties the slot. m_firstFree is shared by these steps: it names the
 * lowest free slot, or kSpellPoolSize when the pool is full. The cancelling methods call a spell's
 * end handler but leave the release to a later Update.
 */
#include "spells/MagicSemantic.h"

#include "agents/Agent.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AlignmentManager.h"
#include "agents/HeroVoice.h"
#include "agents/Visualizer.h"
#include "core/Config.h"
#include "core/Error.h"
#include "graphics/DrawCommands.h"
#include "graphics/ScreenText.h"
#include "platform/win32/GamePath.h"
#include "sound/SoundManager.h"
#include "spellfx/MagicVisual.h"
#include "spellfx/MagicVisualManager.h"
#include "spells/ArmedActions.h"
#include "spells/SpellTypes.h"
#include "world/RegionSet.h"
#include "world/TileRecord.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

CMagicSemantic* g_MagicSemantic = nullptr;
TSpellEngineShellHooks g_SpellEngineShellHooks;

namespace {

constexpr size_t kDeferredGrowth = 16;
constexpr int32_t kSpellSoundKind = 7;
constexpr int32_t kInvisibilityType = 13;
constexpr int32_t kShadowsType = 39;
constexpr int32_t kShieldImpactType = 35;
// 68 bytes are 17 words, so words[16], which CastShieldImpact fills, is the last one.
constexpr int32_t kShieldImpactBytes = 68;
constexpr int32_t kCharmType = 49;
constexpr int32_t kCharmAlignmentByte = 68;
// A byte offset into the shield's request, not the impact's: 76 / 4 is word 19.
constexpr int32_t kShieldImpactByte = 76;
constexpr int32_t kInvisibilityEndedVoice = 6;
constexpr int32_t kLeaderLight = 15;
// Any one of these three bits counts as inside.
constexpr int32_t kInsideTileFlags = 0x04 | 0x10 | 0x20;
constexpr int32_t kDebugLineHeight = 10;

CAgentManager* Agents()
{
    return g_AgentManager;
}

} // namespace

// ---- helpers of the handlers

bool SpellHasNpcTarget(const CSpellInstance& instance, int32_t npc)
{
    // The first target decides the kind of the whole list: if it is not an NPC the answer is no,
    // whatever follows it.
    if (instance.targets.empty() || !instance.targets[0].IsNpc())
        return false;
    for (const CSpellTarget& target : instance.targets)
        if (target.id == npc)
            return true;
    return false;
}

// Gives null for a record that is not an NPC or when there is no agent manager, so callers test
// the result before use.
CAgent* SpellRecordAgent(const CSpellTarget& record)
{
    if (!record.IsNpc() || !Agents())
        return nullptr;
    return Agents()->GetAgent(record.id);
}

void SpellCastingFinished(CSpellInstance& instance)
{
    CAgent* caster = SpellRecordAgent(instance.source);
    if (caster && caster->m_magic)
        caster->m_magic->CastingFinished();
}

void CreateSpellSound(CSpellInstance& instance)
{
    // A second call keeps the sound already made; Release or the engine's destructor gives it
    // back.
    if (!instance.sound && g_SoundManager)
        instance.sound = g_SoundManager->CreateSoundInstance(kSpellSoundKind, instance.Type(), 0);
}

// ---- the engine

CMagicSemantic::CMagicSemantic()
    : m_teleportRegions(std::make_unique<CRegionSet>(kRegionTeleport)), m_pool(size_t(kSpellPoolSize))
{
}

// Lets go of sounds only. Visuals bound to the instances need ReleaseAll before this.
CMagicSemantic::~CMagicSemantic()
{
    for (CSpellInstance& instance : m_pool)
        if (instance.active && instance.sound && g_SoundManager)
            g_SoundManager->ReleaseSoundInstance(instance.sound);
}

int32_t CMagicSemantic::ActiveCount() const
{
    return int32_t(std::count_if(m_pool.begin(), m_pool.end(), [](const CSpellInstance& i) { return i.active; }));
}

int32_t CMagicSemantic::ManaCost(int32_t type) const
{
    // A type outside the table costs 0.
    return type >= 0 && type < kSpellManaCostCount ? heroManaCost[type] : 0;
}

// Fills the four phases from the visual manager, or from the defaults when there is none, and
// returns their sum. The limits are applied before the sum, so it cannot pass four times
// kSpellLongestPhase.
int32_t CMagicSemantic::TakeTiming(CSpellInstance& instance) const
{
    if (g_MagicVisualManager) {
        g_MagicVisualManager->GetSpellTiming(instance.Type(), instance.Level(), instance.cast, instance.connect,
                                             instance.execute, instance.after);
    } else {
        instance.cast = kDefaultSpellTiming[0];
        instance.connect = kDefaultSpellTiming[1];
        instance.execute = kDefaultSpellTiming[2];
        instance.after = kDefaultSpellTiming[3];
    }
    // -1 is endless; anything else below it or past the longest phase is a
    // damaged table.
    for (int32_t* phase : {&instance.cast, &instance.connect, &instance.execute, &instance.after})
        *phase = std::clamp(*phase, -1, kSpellLongestPhase);
    return instance.cast + instance.connect + instance.execute + instance.after;
}

bool CMagicSemantic::SetTypeHandlers(CSpellInstance& instance) const
{
    // Cleared before the lookup, so an unknown type is left without a save handler, and
    // CMagicSemantic::Save treats such a spell as one to drop.
    instance.load = nullptr;
    instance.save = nullptr;
    const TSpellTypeRules* rules = SpellTypeRules(instance.Type());
    if (!rules)
        return false;
    instance.begin = rules->begin;
    instance.update = rules->update;
    instance.end = rules->end;
    instance.save = rules->save;
    instance.load = rules->load;
    return true;
}

// Every slot below from must be taken already, or a free one there would be missed. CastSpell
// passes the slot it has just filled, which was the lowest free one.
void CMagicSemantic::AdvanceFirstFree(int32_t from)
{
    m_firstFree = kSpellPoolSize;
    for (int32_t i = from; i < kSpellPoolSize; ++i) {
        if (!m_pool[size_t(i)].active) {
            m_firstFree = i;
            return;
        }
    }
}

// Returns null when the pool is full, the type is unknown or the setup refuses. The pointer names
// a pool slot that is reused after the spell's release, so it should not be kept beyond that.
CSpellInstance* CMagicSemantic::CastSpell(const CSpellRequest& request)
{
    if (m_firstFree >= kSpellPoolSize)
        return nullptr;
    const int32_t type = request.words[1];
    const TSpellTypeRules* rules = SpellTypeRules(type);
    if (!rules) {
        Warning("Using default for %d (%s, line %d)", int(type), __FILE__, __LINE__);
        return nullptr;
    }
    const int32_t index = m_firstFree;
    CSpellInstance& instance = m_pool[size_t(index)];
    instance = CSpellInstance{};
    // The whole buffer: words past the size the caller gave stay zero.
    const int32_t words = std::clamp(request.words[0] / 4, 0, kSpellRequestMaxBytes / 4);
    // words[0] is the size in bytes: 68 copies 17 words. The clamp keeps a negative or oversized
    // value from running outside the buffer.
    std::copy(request.words, request.words + words, instance.request.words);
    instance.request.words[5] = std::clamp(instance.request.words[5], 0, 99);
    // Whatever the caller put here is dropped; Leadership has its refusal mark at this byte.
    instance.At(56) = 0;
    instance.active = 1;
    instance.notify = MarkDone;
    instance.owner = this;
    // A set-up that looks for a running spell of the type must not find
    // this one.
    instance.active = 0;
    // m_firstFree still names this slot while the setup runs, so a setup must not cast another
    // spell; a deferred call can, because by then the slot is taken.
    const bool accepted = rules->setup(*this, instance);
    instance.active = 1;
    if (!accepted) {
        // m_firstFree has not moved yet, so emptying the slot is enough to undo the cast.
        instance = CSpellInstance{};
        return nullptr;
    }
    if (rules->deferred) {
        PushDeferredCall(rules->deferred, index);
        // The delay uses up the first Update, in which the deferred call runs, and begin follows
        // in the second.
        instance.startDelay = 1;
    }
    AdvanceFirstFree(index);
    return &instance;
}

int32_t CMagicSemantic::PushDeferredCall(TSpellHandler function, int32_t index)
{
    // Grows the queue 16 places at a time instead of by the vector's own rule.
    if (m_deferred.size() == m_deferred.capacity())
        m_deferred.reserve(m_deferred.capacity() + kDeferredGrowth);
    m_deferred.push_back({function, index});
    return int32_t(m_deferred.size());
}

void CMagicSemantic::RunDeferredCalls()
{
    // A call may queue another: it runs in the same pass.
    for (size_t i = 0; i < m_deferred.size(); ++i) {
        // Copied, not referenced, since a call that queues another may move the vector's storage.
        const TDeferredCall call = m_deferred[i];
        // The spell may have been released since it queued the call, leaving its slot empty.
        if (call.index >= 0 && call.index < kSpellPoolSize && m_pool[size_t(call.index)].active)
            call.function(m_pool[size_t(call.index)]);
    }
    m_deferred.clear();
}

void CMagicSemantic::Update()
{
    RunDeferredCalls();
    // Slots run upwards, so a spell cast from a handler into a higher slot is updated in this same
    // pass, while one in a lower slot waits for the next.
    for (int32_t i = 0; i < kSpellPoolSize; ++i) {
        CSpellInstance& instance = m_pool[size_t(i)];
        if (!instance.active)
            continue;
        UpdateInstance(instance);
        // Release does not touch m_firstFree, so it is lowered here when a slot below it comes
        // free.
        if (!instance.active && i < m_firstFree)
            m_firstFree = i;
    }
}

// Frees what the instance holds before blanking it, as the reset wipes the pointers. The caller
// must bring m_firstFree up to date, as Update and ReleaseAll do.
void CMagicSemantic::Release(CSpellInstance& instance)
{
    // A wizard eye let go without its End (a load) closes its roofs.
    if (instance.Type() == kSpellWizardEye)
        SpellWizardEye::Release(instance);
    // A visual that ended by itself is gone already; every one still bound
    // to the instance goes with it.
    if (g_MagicVisualManager)
        g_MagicVisualManager->RemoveSpellsOf(&instance);
    if (instance.sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(instance.sound);
    instance = CSpellInstance{};
}

void CMagicSemantic::UpdateInstance(CSpellInstance& instance)
{
    // Source and targets are refreshed first so that the handlers work with current records.
    RefreshTarget(instance.source);
    for (size_t t = instance.targets.size(); t-- > 0;)
        RefreshTarget(instance.targets[t]);
    // A delay of 1 skips one pass. At 0 the value becomes -1 before begin is called, so begin runs
    // once, and update follows in the same pass.
    if (instance.startDelay > 0) {
        --instance.startDelay;
        return;
    }
    if (instance.startDelay == 0) {
        instance.startDelay = -1;
        if (instance.begin)
            instance.begin(instance);
    }
    const int32_t result = instance.update ? instance.update(instance) : kSpellFinished;
    if (result == kSpellFinished) {
        // A finished spell keeps its slot until done is set; until then its update is called again
        // on each pass.
        if (instance.done)
            Release(instance);
        return;
    }
    if (result == kSpellCallEnd) {
        if (instance.end)
            instance.end(instance);
    } else if (result != kSpellKeepRunning) {
        return;
    }
    // The end handler may have released the instance, so active is tested again.
    if (instance.active)
        RefreshPictures(instance);
}

void CMagicSemantic::RefreshPictures(CSpellInstance& instance)
{
    RefreshPicture(instance.source);
    for (size_t t = instance.targets.size(); t-- > 0;)
        RefreshPicture(instance.targets[t]);
}

void CMagicSemantic::RefreshSprites()
{
    for (CSpellInstance& instance : m_pool)
        if (instance.active)
            RefreshPictures(instance);
}

// Brings the records up to date without calling any update handler, but it does run the deferred
// calls, just as Update does.
void CMagicSemantic::RefreshTargets()
{
    RunDeferredCalls();
    for (CSpellInstance& instance : m_pool) {
        if (!instance.active)
            continue;
        RefreshTarget(instance.source);
        for (CSpellTarget& target : instance.targets)
            RefreshTarget(target);
    }
    const int32_t leader = g_SpellEngineShellHooks.leader ? g_SpellEngineShellHooks.leader() : -1;
    CAgent* agent = leader >= 0 && Agents() ? Agents()->GetAgent(leader) : nullptr;
    // The test for a promoted agent guards the cast to CNpc below.
    if (agent && agent->IsPromoted()) {
        // The leader's light fades at -15 while any special effect is counted and at +15
        // otherwise.
        if (CVisualizer* visualizer = static_cast<CNpc*>(agent)->m_visualizer.get())
            visualizer->SetLightFadeSpeed(specialEffectCount != 0 ? -kLeaderLight : kLeaderLight);
    }
}

void CMagicSemantic::PlaySpellSound(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (!instance.sound || !g_SoundManager)
        return;
    // WorldToMap turns these copies into map coordinates in place; the sound itself is placed at
    // the untouched world point. Without a world or a tile the sound counts as outside.
    int32_t x = at.x, y = at.y, z = at.z;
    WorldToMap(x, y, z);
    const TileRecord* tile = g_World ? g_World->TileAt(x, y) : nullptr;
    const int32_t inside = tile && (tile->flags & kInsideTileFlags) ? 1 : 0;
    const float position[3] = {float(at.x), float(at.y), float(at.z)};
    g_SoundManager->SetInstancePosition(instance.sound, position, inside);
    g_SoundManager->PlayVariant(instance.sound, variant);
}

// ---- queries

int32_t CMagicSemantic::FindSpellOnTarget(int32_t npc, int32_t type, int32_t from) const
{
    // Returns a slot number, or -1 when there is none. Passing the last result plus one as from
    // finds the next match.
    for (int32_t i = std::max(from, 0); i < kSpellPoolSize; ++i) {
        const CSpellInstance& instance = m_pool[size_t(i)];
        if (instance.active && instance.Type() == type && SpellHasNpcTarget(instance, npc))
            return i;
    }
    return -1;
}

int32_t CMagicSemantic::FindSpellBySource(int32_t npc, int32_t type, int32_t from) const
{
    for (int32_t i = std::max(from, 0); i < kSpellPoolSize; ++i) {
        const CSpellInstance& instance = m_pool[size_t(i)];
        if (instance.active && instance.Type() == type && instance.source.IsNpc() && instance.source.id == npc)
            return i;
    }
    return -1;
}

// Being the source or one of the targets is enough.
int32_t CMagicSemantic::IsNpcInvolved(int32_t npc) const
{
    for (const CSpellInstance& instance : m_pool) {
        if (!instance.active)
            continue;
        if (SpellHasNpcTarget(instance, npc) || (instance.source.IsNpc() && instance.source.id == npc))
            return 1;
    }
    return 0;
}

// Ends the visual first, then calls the end handler. Creatures summoned by the NPC are killed even
// if no spell was on it.
void CMagicSemantic::EndSpellsOnTarget(int32_t npc)
{
    for (CSpellInstance& instance : m_pool) {
        if (!instance.active || !SpellHasNpcTarget(instance, npc))
            continue;
        if (CMagicVisual* visual = instance.visual)
            visual->EndNow();
        if (instance.end)
            instance.end(instance);
    }
    if (Agents())
        Agents()->KillSummonedBy(npc);
}

void CMagicSemantic::CancelType(int32_t npc, int32_t type, bool clearLife)
{
    for (CSpellInstance& instance : m_pool) {
        // Spells already marked done are passed over, so their end handler is not called again
        // from here.
        if (!instance.active || instance.done || instance.Type() != type || !SpellHasNpcTarget(instance, npc))
            continue;
        if (clearLife)
            instance.At(kSpellLifeByte) = 0;
        if (CMagicVisual* visual = instance.visual)
            visual->EndNow();
        if (instance.end)
            instance.end(instance);
        const CAgent* agent = Agents() ? Agents()->GetAgent(npc) : nullptr;
        // clearLife also decides whether the voice line is spoken: CancelInvisibility passes true,
        // while CancelShadows passes false and stays silent.
        if (clearLife && agent && (agent->StateFlags & SF_PartyMember))
            g_HeroVoice.Say(kInvisibilityEndedVoice);
    }
}

void CMagicSemantic::CancelInvisibility(int32_t npc)
{
    CancelType(npc, kInvisibilityType, true);
}

void CMagicSemantic::CancelShadows(int32_t npc)
{
    CancelType(npc, kShadowsType, false);
}

// The NPC is both source and target of the impact. One word is carried over from the shield, from
// its word 19 to word 16 here.
void CMagicSemantic::CastShieldImpact(int32_t npc, int32_t, const CSpellInstance& shield)
{
    CSpellRequest request(kShieldImpactBytes);
    request.Type() = kShieldImpactType;
    request.SourceId() = npc;
    request.TargetId() = npc;
    request.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    request.Level() = 99;
    request.words[16] = shield.request.words[kShieldImpactByte / 4];
    // A delay of 0 lets the impact begin at its next update; the cast itself may fail and is then
    // simply left out.
    if (CSpellInstance* instance = CastSpell(request))
        instance->startDelay = 0;
}

void CMagicSemantic::NotifyRelationChange(int32_t agentA, int32_t agentB)
{
    const CAgent* a = Agents() ? Agents()->GetAgent(agentA) : nullptr;
    const CAgent* b = Agents() ? Agents()->GetAgent(agentB) : nullptr;
    // Only a change between two agents of the same alignment matters here.
    if (!a || !b || a->m_alignment != b->m_alignment || !g_AlignmentManager)
        return;
    for (CSpellInstance& instance : m_pool) {
        if (!instance.active || instance.Type() != kCharmType || !SpellHasNpcTarget(instance, agentA))
            continue;
        // A charm on agentA whose stored alignment is hostile to agentB's is cut to a life of 1;
        // its end handler is not called here.
        if (g_AlignmentManager->IsHostileById(instance.At(kCharmAlignmentByte), b->m_alignment))
            instance.At(kSpellLifeByte) = 1;
    }
}

void CMagicSemantic::DrawDebugOverlay() const
{
    int y = 0;
    for (int32_t i = 0; i < kSpellPoolSize; ++i) {
        const CSpellInstance& instance = m_pool[size_t(i)];
        if (!instance.active)
            continue;
        ScreenPrintf(0, y, "Spell %d active", int(i));
        y += kDebugLineHeight;
        for (const CSpellTarget& target : instance.targets) {
            if (!target.IsNpc())
                continue;
            ScreenPrintf(0, y, "Spell %d(type %d) on npc %d", int(i), int(instance.Type()), int(target.id));
            y += kDebugLineHeight;
        }
    }
}

// Reads lines such as "spell 3 cost 20", which sets entry 3 to 20. Other lines and numbers outside
// the table are skipped, a later line for the same spell wins, and a missing file leaves the costs
// as they were.
void CMagicSemantic::LoadManaCosts(const char* path)
{
    FILE* file = GameFopen(path, "rt");
    if (!file)
        return;
    char line[1025];
    while (std::fgets(line, sizeof line, file)) {
        int spell = 0, cost = 0;
        if (std::sscanf(line, " spell %d cost %d", &spell, &cost) == 2 && spell >= 0 && spell < kSpellManaCostCount)
            heroManaCost[spell] = cost;
    }
    std::fclose(file);
}
