/*
 * Ties a spell instance to its visual and keeps the two in step, although the visual manager owns
 * the visual and may delete it on its own. Starting links both sides and hands the visual over;
 * ending and saving first ask through HeldSpellVisual whether it still exists; loading rebuilds
 * the link from a flag and the visual's state. The rest are helpers for casters, targets, the
 * special-effect count and table arithmetic, which is done in 64 bits and clamped.
 */
#include "spells/SpellVisualSupport.h"

#include "agents/Agent.h"
#include "agents/AgentRecord.h"
#include "core/ByteOrder.h"
#include "core/Config.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "spellfx/InterpreterSpell.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptedMembers.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"

#include <algorithm>
#include <cstring>

namespace {

void PutVisualFlag(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

} // namespace

CMagicVisual* HeldSpellVisual(CSpellInstance& instance)
{
    // The pointer can outlive the visual, so the manager is asked about it before anything reads
    // through it.
    if (!instance.visual || !g_MagicVisualManager || !g_MagicVisualManager->Holds(instance.visual))
        return nullptr;
    return instance.visual;
}

void StartSpellVisual(CSpellInstance& instance, CMagicVisual* visual)
{
    if (!visual)
        return;
    // Both links are in place before the manager starts the visual.
    visual->instance = &instance;
    instance.visual = visual;
    if (g_MagicVisualManager) {
        g_MagicVisualManager->AddSpell(visual, 0, true);
        return;
    }
    delete visual;
    instance.visual = nullptr;
}

void EndSpellVisual(CSpellInstance& instance)
{
    if (CMagicVisual* visual = HeldSpellVisual(instance))
        visual->EndNow();
    else
        instance.done = 1;
}

void SaveSpellVisual(CSpellInstance& instance, TSaveStream& stream)
{
    CMagicVisual* visual = HeldSpellVisual(instance);
    PutVisualFlag(stream, visual ? 1 : 0);
    if (visual)
        visual->Save(stream);
}

void LoadSpellVisual(CSpellInstance& instance, TSaveStream& stream, CMagicVisual* fresh, const char* what)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1) {
        delete fresh;
        FatalError("Damaged save file: %s cut short", what);
    }
    if (GetLE32(bytes) != 1 || !fresh) {
        delete fresh;
        return;
    }
    fresh->instance = &instance;
    instance.visual = fresh;
    if (g_MagicVisualManager) {
        g_MagicVisualManager->LoadSpell(stream, fresh, &instance);
        return;
    }
    // Without a manager the state is still read, so that the stream stands behind it for the next
    // reader; the visual is then dropped.
    fresh->Load(stream);
    delete fresh;
    instance.visual = nullptr;
}

CMagicVisual* MakeSpellVisual(const char* className, int32_t flag, bool scripts)
{
    if (std::strcmp(className, "CHealingMagic") == 0)
        return new CHealingMagic(scripts);
    if (std::strcmp(className, "CShieldMagic") == 0)
        return new CShieldMagic(flag, scripts);
    if (std::strcmp(className, "CMagicShield") == 0)
        return new CMagicShield(flag, scripts);
    if (std::strcmp(className, "CShieldImpactMagic") == 0)
        return new CShieldImpactMagic(flag, scripts);
    if (std::strcmp(className, "CMagicResurrect") == 0)
        return new CMagicResurrect(flag, scripts);
    if (const TScriptedVisualKind* kind = FindScriptedVisualKind(className))
        return new CScriptedVisual(*kind, scripts);
    return nullptr;
}

CAgent* SpellCaster(CSpellInstance& instance)
{
    return SpellRecordAgent(instance.source);
}

CAgent* SpellFirstTarget(CSpellInstance& instance)
{
    return instance.targets.empty() ? nullptr : SpellRecordAgent(instance.targets[0]);
}

bool SpellCasterInParty(CSpellInstance& instance)
{
    const CAgent* caster = SpellCaster(instance);
    return caster && (caster->StateFlags & SF_PartyMember);
}

bool SpellAgentDown(const CAgent& agent)
{
    return (agent.StateFlags & (SF_Dying | SF_Dead)) != 0;
}

void RaiseSpecialEffects(CSpellInstance& instance, int32_t countedByte)
{
    // A second raise by the same instance changes nothing, since the byte is already 1 until
    // LowerSpecialEffects clears it.
    if (!instance.owner || instance.At(countedByte) != 0)
        return;
    ++instance.owner->specialEffectCount;
    instance.At(countedByte) = 1;
}

void LowerSpecialEffects(CSpellInstance& instance, int32_t countedByte)
{
    if (!instance.owner || instance.At(countedByte) == 0)
        return;
    --instance.owner->specialEffectCount;
    instance.At(countedByte) = 0;
}

int32_t SpellTableSeconds(const char* table, int32_t level)
{
    const int32_t rate = g_Config ? g_Config->gameRate : 24;
    // An entry of 30 at the default rate of 24 gives 720 pulses.
    const int64_t pulses = int64_t(SpellTable(table).At(level)) * rate;
    return int32_t(std::clamp<int64_t>(pulses, -kSpellLongestPhase, kSpellLongestPhase));
}

int32_t SpellRandom(int32_t n)
{
    // An n of zero or less returns before the modulo and draws no random number.
    return n > 0 ? Rand() % n : 0;
}

int32_t SpellPercentOf(int64_t percent, int64_t value)
{
    // The division truncates toward zero: 15 percent of 7 is 105 / 100, which gives 1.
    return int32_t(std::clamp<int64_t>(percent * value / 100, INT32_MIN, INT32_MAX));
}

int32_t SpellRandomPlus(int32_t range, int32_t base)
{
    return int32_t(std::clamp<int64_t>(int64_t(SpellRandom(range)) + base, INT32_MIN, INT32_MAX));
}
