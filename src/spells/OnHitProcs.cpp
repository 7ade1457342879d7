/*
 * Turns a proc type into a spell request and casts it. The type's row in a fixed table decides
 * whether a chance is rolled and how large the request is; the switch on the type then fills the
 * extra words that some spells need. A type without a row is refused before any random number is
 * drawn.
 */
#include "spells/OnHitProcs.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "core/RandomTable.h"
#include "rules/Statistics.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellTables.h"

namespace {

constexpr int32_t kProcFlags = kSpellSourceAgent | kSpellTargetAgent;
// Request sizes in bytes, four to a word: 68 reaches words[16], 72 words[17] and 76 words[18],
// which are the highest words CastOnHitProcs writes for each size. A type that needs a further
// word needs a larger size in its row.
constexpr int32_t kProcPlainBytes = 68;
constexpr int32_t kProcWordBytes = 72;
constexpr int32_t kProcPoisonBytes = 76;

enum class EProcRoll { kNone, kChance, kDeathblow };

struct TOnHitProc {
    int32_t type;
    EProcRoll roll;
    const char* chance;
    int32_t bytes;
};

constexpr TOnHitProc kOnHitProcs[] = {
    {25, EProcRoll::kChance, "FireDamageChance", kProcPlainBytes},
    {26, EProcRoll::kChance, "LightningDamageChance", kProcPlainBytes},
    {27, EProcRoll::kChance, "PoisonDamageChance", kProcPlainBytes},
    {28, EProcRoll::kNone, nullptr, kProcPlainBytes},
    {29, EProcRoll::kNone, nullptr, kProcWordBytes},
    {30, EProcRoll::kNone, nullptr, kProcPlainBytes},
    {42, EProcRoll::kNone, nullptr, kProcPlainBytes},
    {43, EProcRoll::kNone, nullptr, kProcPoisonBytes},
    {59, EProcRoll::kNone, nullptr, kProcPlainBytes},
    {65, EProcRoll::kNone, nullptr, kProcWordBytes},
    {71, EProcRoll::kDeathblow, "DeathblowChance", kProcPlainBytes},
};

const TOnHitProc* FindProc(int32_t type)
{
    for (const TOnHitProc& proc : kOnHitProcs)
        if (proc.type == type)
            return &proc;
    return nullptr;
}

// The struck agent's spiritual resistance holds against a deathblow.
bool ResistsDeathblow(int32_t target, int32_t level)
{
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(target) : nullptr;
    // A target that cannot be found counts as resisting, so no deathblow is cast on it; one
    // without statistics counts as having resistance 0.
    if (!agent)
        return true;
    const int32_t resistance = agent->m_statistics ? agent->m_statistics->ResistanceToSpirit : 0;
    return resistance >= SpellTable("DeathblowSpiritualResistance").At(level);
}

} // namespace

int32_t CastOnHitProcs(int32_t attacker, int32_t target, int32_t type, int32_t level, int32_t extra)
{
    const TOnHitProc* proc = FindProc(type);
    if (!proc)
        return 0;
    if (proc->roll == EProcRoll::kDeathblow)
        SpellTable("DeathblowSpiritualResistance");
    if (proc->roll != EProcRoll::kNone) {
        // The table value is a percentage: 30 lets rolls 0 to 29 through and stops 30 to 99.
        const bool cast = Rand() % 100 < SpellTable(proc->chance).At(level);
        if (proc->roll == EProcRoll::kChance && !cast)
            return 0;
        if (proc->roll == EProcRoll::kDeathblow && (!cast || ResistsDeathblow(target, level)))
            return 1;
    }
    CSpellRequest request(proc->bytes);
    request.Type() = type;
    request.SourceId() = attacker;
    request.TargetId() = target;
    request.Flags() = kProcFlags;
    request.Level() = level;
    switch (type) {
    case 29:
        request.words[15] = level;
        break;
    case 43:
        request.words[16] = 0;
        request.words[17] = kOnHitPoisonInterval;
        // One of 1, 2 or 3, drawn anew for each cast.
        request.words[18] = Rand() % 3 + 1;
        // Left open by the rules: a poison that ends after a few ticks.
        request.words[15] = kOnHitPoisonTicks * kOnHitPoisonInterval;
        break;
    case 59:
        request.words[15] = 1;
        request.words[16] = 1;
        break;
    case 65:
        request.words[17] = extra;
        break;
    default:
        break;
    }
    // Without a magic semantic nothing is cast, yet the type still counts as handled.
    if (!g_MagicSemantic)
        return 1;
    // The delay lives on the instance that CastSpell returns, so it can only be cleared after the
    // cast; a null return is passed over.
    if (CSpellInstance* instance = g_MagicSemantic->CastSpell(request))
        instance->startDelay = 0;
    return 1;
}
