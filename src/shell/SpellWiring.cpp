/*
 * Joins the spell engine and the spell visuals to the rest of the program. InstallSpellWiring
 * fills the hook tables through which other code casts, delays, finds and ends spells, and
 * registers the save block's handlers. The hooks look up the engine when called, so they can be
 * installed before it exists and then give a neutral answer. The remaining functions are thin
 * pulse, frame and loading steps; the prerender step sets the view and runs the visuals that the
 * postrender step draws.
 */
#include "shell/SpellWiring.h"

#include "agents/Agent.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/AgentManagerHooks.h"
#include "agents/FightSeams.h"
#include "agents/PartyMovement.h"
#include "core/Config.h"
#include "core/SpellRequest.h"
#include "graphics/VorskedBinding.h"
#include "rules/CombatSkills.h"
#include "rules/SkillSet.h"
#include "rules/ThiefSkills.h"
#include "shell/ArmedActionWiring.h"
#include "shell/Mouse.h"
#include "shell/Player.h"
#include "shell/SaveManager.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptRuntime.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "world/MapManager.h"

#include <algorithm>

namespace {

constexpr int32_t kPolymorphType = 23;
constexpr int32_t kAnimalClassWord = 18;
constexpr int32_t kFirstParameterWord = 15;
// What the leader says when the lock pick cannot be cast.
constexpr int32_t kNoLockPickText = 453;
constexpr int32_t kLockPickUnlearntText = 454;

// An index from outside is checked against the pool, and an inactive slot counts as no spell, so a
// stale index yields null.
CSpellInstance* EngineInstance(int32_t index)
{
    if (!g_MagicSemantic || index < 0 || index >= kSpellPoolSize)
        return nullptr;
    CSpellInstance& instance = g_MagicSemantic->Instance(index);
    return instance.active ? &instance : nullptr;
}

// The object and trap code's request as the engine takes it.
CSpellRequest EngineRequest(const TSpellRequest& sent)
{
    // The size is rounded up to whole 4-byte words and then held within the request's limits; 61
    // bytes become 64 before the limits apply.
    const int32_t size = std::clamp((sent.size + 3) / 4 * 4, kSpellRequestMinBytes, kSpellRequestMaxBytes);
    CSpellRequest request(size);
    request.Type() = sent.type;
    request.SourceId() = sent.sourceId;
    request.TargetId() = sent.targetId;
    request.Flags() = sent.flags;
    request.Level() = sent.level;
    // Parameters that do not fit the size are dropped: 68 bytes are 17 words, so only words 15 and
    // 16 are filled.
    for (int32_t i = 0; i < kSpellRequestParameters && kFirstParameterWord + i < size / 4; ++i)
        request.words[kFirstParameterWord + i] = sent.parameters[i];
    // The class word needs a request of at least 76 bytes. It is written after the parameters, so
    // it wins should they reach word 18.
    if (sent.type == kPolymorphType && kAnimalClassWord < size / 4)
        request.words[kAnimalClassWord] = sent.classIndex;
    return request;
}

// The result is the instance's index in the engine, or -1 when there is no engine or the cast
// gives no instance.
int32_t CastSentRequest(const TSpellRequest& sent)
{
    if (!g_MagicSemantic)
        return -1;
    CSpellInstance* instance = g_MagicSemantic->CastSpell(EngineRequest(sent));
    if (!instance)
        return -1;
    // A deferred type keeps the pass its world change needs.
    const TSpellTypeRules* rules = SpellTypeRules(sent.type);
    // A type without rules also keeps the delay the engine gave it.
    if (rules && !rules->deferred)
        instance->startDelay = sent.startDelay;
    return g_MagicSemantic->IndexOf(*instance);
}

// The agents' request is already in the engine's form, so it goes in unchanged and its start delay
// is left alone.
int32_t CastAgentRequest(const CSpellRequest& request)
{
    CSpellInstance* instance = g_MagicSemantic ? g_MagicSemantic->CastSpell(request) : nullptr;
    return instance ? g_MagicSemantic->IndexOf(*instance) : -1;
}

void InstallEngineHooks()
{
    TSpellEngineHooks& hooks = g_SpellEngineHooks;
    hooks.castRequest = CastSentRequest;
    hooks.castAgentSpell = CastAgentRequest;
    hooks.addStartDelay = [](int32_t index, int32_t pulses) {
        // A negative delay is left untouched. Otherwise the sum stops at 0, so a delay of 5 with
        // -8 added becomes 0 and never turns negative.
        if (CSpellInstance* instance = EngineInstance(index); instance && instance->startDelay >= 0)
            instance->startDelay = std::max(instance->startDelay + pulses, 0);
    };
    // The hook takes the type first, the engine the agent first; the two are swapped here.
    hooks.findSpellOnTarget = [](int32_t type, int32_t agent) {
        return g_MagicSemantic ? g_MagicSemantic->FindSpellOnTarget(agent, type, 0) : -1;
    };
    hooks.isNpcInvolved = [](int32_t agent) { return g_MagicSemantic && g_MagicSemantic->IsNpcInvolved(agent) != 0; };
    hooks.cost = [](int32_t type) { return g_MagicSemantic ? g_MagicSemantic->ManaCost(type) : 0; };
    hooks.cancelOnTarget = [](int32_t agent, int32_t type) {
        if (!g_MagicSemantic)
            return;
        // Only these two types can be cancelled this way; another type is ignored.
        if (type == kSpellInvisibility)
            g_MagicSemantic->CancelInvisibility(agent);
        else if (type == kSpellShadows)
            g_MagicSemantic->CancelShadows(agent);
    };
    hooks.addSpecialCounter = [](int32_t delta) {
        if (g_MagicSemantic)
            g_MagicSemantic->specialEffectCount += delta;
    };
}

void InstallShellHooks()
{
    TSpellEngineShellHooks& hooks = g_SpellEngineShellHooks;
    hooks.mousePoint = [](int32_t* x, int32_t* y) {
        // On false the outputs are not written, so the caller must test the result before using
        // them.
        if (!g_Mouse || !g_Player)
            return false;
        *x = g_Mouse->m_x + g_Player->ViewX();
        *y = g_Mouse->m_y + g_Player->ViewY();
        return true;
    };
    hooks.cursorPicture = [](int32_t* image, int32_t* list, int32_t* hotX, int32_t* hotY) {
        // A negative block means the cursor has no picture to hand out.
        if (!g_Mouse || g_Mouse->m_lastBlock < 0)
            return false;
        *image = g_Mouse->m_lastBlock;
        *list = g_Mouse->m_lastList;
        *hotX = *hotY = 0;
        return true;
    };
    hooks.leader = [] {
        const CAgent* leader = g_Player ? g_Player->Leader() : nullptr;
        return leader ? int32_t(leader->Index) : -1;
    };
}

// What the agents and the world ask of the engine.
void InstallServedHooks()
{
    g_MapManagerSeams.endVisitorSpells = [] {
        if (!g_MagicSemantic || !g_AgentManager || CSaveManager::loading)
            return;
        // Agents from ListAgentCount up to Count are the visitors here; those below keep their
        // spells.
        for (int32_t agent = g_AgentManager->ListAgentCount; agent < g_AgentManager->Count(); ++agent)
            g_MagicSemantic->EndSpellsOnTarget(agent);
    };
    g_PartyMovementHooks.endSpellsOnTarget = [](int32_t agent) {
        if (g_MagicSemantic)
            g_MagicSemantic->EndSpellsOnTarget(agent);
    };
    g_AgentManagerHooks.relationChanged = [](int32_t victim, int32_t attacker) {
        if (g_MagicSemantic)
            g_MagicSemantic->NotifyRelationChange(victim, attacker);
    };
    // The flags go with the spells; the rules of the two types clear them
    // too.
    g_FightSeams.cancelInvisibility = [](CAgent& agent) {
        // The engine is optional but the flag is not: the bit is cleared even when there is no
        // engine to cancel the spell.
        if (g_MagicSemantic)
            g_MagicSemantic->CancelInvisibility(agent.Index);
        agent.ExtraFlags &= ~uint32_t(XF_Invisible);
    };
    g_FightSeams.cancelShadows = [](CAgent& agent) {
        if (g_MagicSemantic)
            g_MagicSemantic->CancelShadows(agent.Index);
        agent.ExtraFlags &= ~uint32_t(XF_InShadows);
    };
}

void SaveMagicBlock(TSaveStream& stream)
{
    if (g_MagicSemantic) {
        g_MagicSemantic->Save(stream);
        return;
    }
    // Without an engine an empty one is saved, so the block is still written in the engine's own
    // format.
    CMagicSemantic empty;
    empty.Save(stream);
}

void LoadMagicBlock(TSaveStream& stream)
{
    // Without an engine the block still goes through Check, the same function that serves as the
    // block's check handler.
    if (g_MagicSemantic)
        g_MagicSemantic->Load(stream);
    else
        CMagicSemantic::Check(stream);
}

} // namespace

void InstallSpellWiring()
{
    InstallEngineHooks();
    InstallShellHooks();
    InstallServedHooks();
    // The handlers are given in the order save, load, check.
    SetSaveBlockHandlers(kBlockMagic, {SaveMagicBlock, LoadMagicBlock, CMagicSemantic::Check});
}

void UpdateSpellEngine()
{
    if (g_MagicSemantic)
        g_MagicSemantic->Update();
}

void UpdateSpellVisuals()
{
    if (g_MagicVisualManager)
        g_MagicVisualManager->Update();
}

void AdvanceScriptClock()
{
    g_ScriptRuntime.AdvanceClock();
}

void DrawSpellDebugOverlay()
{
    if (g_MagicSemantic && g_Config && g_Config->debug)
        g_MagicSemantic->DrawDebugOverlay();
}

void RefreshSpellTargets()
{
    if (g_MagicSemantic)
        g_MagicSemantic->RefreshTargets();
}

void PrerenderSpellVisuals()
{
    if (g_MagicSemantic)
        g_MagicSemantic->RefreshSprites();
    if (g_MagicVisualManager) {
        // Without a player both views keep their last values. They are set before ExecuteAll so
        // that the visuals run against this frame's view and not the one before.
        if (g_Player) {
            g_MagicVisualManager->SetView(g_Player->ViewX(), g_Player->ViewY(), g_ScreenWidth, g_ScreenHeight);
            g_ScriptRuntime.SetView(g_Player->ViewX(), g_Player->ViewY(), g_ScreenWidth, g_ScreenHeight);
        }
        g_MagicVisualManager->ExecuteAll();
    }
    // The emitters the visuals made or moved this frame draw in it.
    DrawParticleSprites();
}

void PostrenderSpellVisuals()
{
    // The order is the drawing order: particle pixels, then the visuals, then what the scripts
    // deferred.
    DrawParticlePixels();
    if (g_MagicVisualManager)
        g_MagicVisualManager->DrawAll();
    g_ScriptRuntime.DrawDeferred();
}

void ResetScriptFrame()
{
    g_ScriptRuntime.ResetFrame();
}

void CreateMagicVisualManager()
{
    // A second call keeps the existing manager.
    if (!g_MagicVisualManager)
        g_MagicVisualManager = new CMagicVisualManager;
}

void FetchSpellTables()
{
    FetchStartupSpellTables();
    FetchCombatStartupTables();
}
