/*
 * Turns a monster's level, its class percentages and the ten difficulty values into hit points,
 * damage, defense, offense and experience gain. The shared formulas read g_DifficultyValues, which
 * holds zeros until a preset is set, so a preset has to come before any derivation.
 * CAgent::ComputeMonsterStatistics applies them to a living monster together with its egg and
 * strong bonuses, and runs again on a change of difficulty or a class change with reset, rolling
 * new hit points. Two CAgentClass methods use the same formulas without an agent, for a fight
 * estimate and for the log.
 */
#include "agents/MonsterStatistics.h"

#include "agents/AgentManager.h"
#include "agents/AgentMovement.h"
#include "agents/AgentSeams.h"
#include "core/RandomTable.h"
#include "agents/Visualizer.h"
#include "rules/Statistics.h"
#include "rules/SkillSet.h"
#include "world/CellManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

namespace {

// The hero's skill that tells a monster's values.
constexpr int32_t kMonsterIdentificationSkill = 43;

// Written as a bit pattern so that the single-precision value is exact. It is about 0.4246, which
// makes prot 42.46 at level 10.
const float kD10 = std::bit_cast<float>(0x3ED96597u);

// D1 to D9 of the three presets.
constexpr float kPresets[kDifficultyPresetCount][kDifficultyValueCount - 1] = {
    {60, 40, 4, 5, 95, 4, 3, 5, 30},
    {50, 50, 3, 5, 95, 3, 4, 3, 20},
    {40, 60, 10, 5, 95, 10, 6, 10, 15},
};

float D(int n)
{
    // D(1) is element 0, so the formulas can use the numbers of D1 to D10; n has to stay within 1
    // to 10.
    return g_DifficultyValues[n - 1];
}

int32_t Trunc(float value)
{
    // Cuts toward zero: 61.8 gives 61 and -12.4 gives -12. The value has to fit int32_t, or the
    // conversion is undefined.
    return int32_t(value);
}

float Clamp(float chance)
{
    // All three presets bound a chance to 5 and 95 percent, so with one set no attack is certain
    // or hopeless: a raw -10 becomes 5.
    return std::min(std::max(chance, D(4)), D(5));
}

// The terms of the derivation for level L (all single precision).
struct TTerms {
    float L, P, A, B, prot;

    // Level 10 under preset 1 gives P = 30, A = 40, B = 40 and prot = 42.46.
    explicit TTerms(float level)
        : L(level), P(2.5f * level + 5.0f), A((D(3) + 1.0f) * level), B((D(6) + 1.0f) * level),
          prot(kD10 * level * 10.0f)
    {
    }
    // The parameter is the opponent's level, L the monster's own. For L = 10 and preset 1 an
    // opponent of level 10 gives 50 + 40 - 40 - 10 = 40; one of level 50 gives 0, raised to 5.
    float Hit(float level) const { return Clamp(D(2) + A - B - level); }
    float Hit2(float level) const { return Clamp(D(1) + A - B + level); }
    // The expected damage of one attack, taken D7 times. Level 10 with preset 1 and hit2 = 60
    // gives (30 - 4.246) * 0.6 * 4, about 61.8.
    float HitPoints(float hit2) const { return (P - 0.1f * prot) * hit2 * 0.01f * D(7); }
    float Damage(float hit, int32_t flat) const
    {
        // The damage that uses up D8 * L + 10 hit points in D9 attacks at this chance. Level 10
        // with preset 1 and hit = 40 gives 40 / (20 * 0.4) = 5.
        return (D(8) * L + 10.0f) / (D(9) * (hit * 0.01f)) + float(flat);
    }
};

// A worth computed wide, held to int32 (a level or percentage far past the
// class files' bounds, from a script or a save, cannot wrap it).
int32_t ClampWorth(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The experience gain of a level with the class's gain percentage; never
// below 0, so that no death takes experience (level 0 would give -50).
int32_t ExperienceGain(int32_t level, int32_t percentage)
{
    // Gives 50 at level 1 and 110 * 9 + 50 = 1040 at level 10; a percentage of 20 raises the
    // latter to 1248.
    const int64_t g = (int64_t(level) + 100) * (int64_t(level) - 1) + 50;
    // Past int32 the product with the percentage could overflow even int64_t, so this branch
    // multiplies in double and clamps before converting back.
    if (g < INT32_MIN || g > INT32_MAX)
        return std::max(ClampWorth(int64_t(std::clamp(double(g) + double(g) * percentage / 100.0,
                                                      double(INT32_MIN), double(INT32_MAX)))),
                        0);
    return std::max(ClampWorth(g + g * percentage / 100), 0);
}

} // namespace

float g_DifficultyValues[kDifficultyValueCount];

TMonsterTerms ComputeMonsterTerms(int32_t level, int32_t flatDamage)
{
    const TTerms t{float(level)};
    const float hit = t.Hit(t.L);
    const float hit2 = t.Hit2(t.L);
    return {t.A, t.B, t.P, t.prot, hit, hit2, t.HitPoints(hit2), t.Damage(hit, flatDamage)};
}

void SetDifficultyPreset(int32_t preset)
{
    if (preset < 0 || preset >= kDifficultyPresetCount)
        return;
    for (int i = 0; i < kDifficultyValueCount - 1; ++i)
        g_DifficultyValues[i] = kPresets[preset][i];
    g_DifficultyValues[kDifficultyValueCount - 1] = kD10;
}

void ResetDifficultyValues()
{
    SetDifficultyPreset(1);
}

void CAgentManager::SetDifficulty(int32_t level)
{
    // Choosing the current level again must do nothing, since every derivation rolls new hit
    // points.
    if (level == m_difficulty || level < 0 || level >= kDifficultyPresetCount)
        return;
    SetDifficultyPreset(level);
    m_difficulty = level;
    // The preset is already switched here, as the derivation reads it. Agents that are not
    // monsters return from the call unchanged.
    for (int32_t i = 0; i < m_agentCount; ++i)
        if (CAgent* agent = m_agents[size_t(i)].get())
            agent->ComputeMonsterStatistics();
}

void ApplyClassFlags(CAgent& agent, const CAgentClass& agentClass, bool withStrong)
{
    agent.Walkspeed = ClampedWalkspeed(agentClass.walkSpeed);
    // Clears as well as sets, so that an agent changing class loses the flags its new class lacks.
    auto set = [&](bool on, uint32_t flag) {
        agent.ExtraFlags = on ? agent.ExtraFlags | flag : agent.ExtraFlags & ~flag;
    };
    set(agentClass.HasAction(kActionSecondFight), XF_SecondFight);
    set(agentClass.classFlags & kClassPowerHit, XF_PowerHit);
    set(agentClass.classFlags & kClassFlying, XF_Flying);
    // Only raised, never cleared: the script statement "set strong" sets the same mark, and it has
    // to survive a class change.
    if (withStrong && (agentClass.classFlags & kClassStrong))
        agent.ExtraFlags |= XF_ClassMark;
    agent.Tactic1 = agentClass.tactics[0];
    agent.Tactic2 = agentClass.tactics[1];
}

void CAgent::ComputeMonsterStatistics()
{
    // ApplyMonsterClassStatistics sets isMonster to 0, so an agent it has converted is left alone
    // here.
    if (!ClassValues.isMonster || !m_class || !m_class->agentTemplate.isMonster || Index == 0 || !m_statistics)
        return;
    const TClassValues& C = m_class->agentTemplate;
    const auto* templateStats = dynamic_cast<const CMonsterStatistics*>(m_class->statistics.get());
    auto* own = dynamic_cast<CMonsterStatistics*>(m_statistics.get());
    if (!templateStats || !own)
        return;
    // T and C are the class's untouched values and S the agent's own. Deriving from the class each
    // time keeps repeated calls from piling bonus on bonus.
    const CMonsterStatistics& T = *templateStats;
    CMonsterStatistics& S = *own;
    const bool egg = ExtraFlags & XF_EggAgent;
    const bool strong = ExtraFlags & XF_ClassMark;
    const int32_t level = S.Level;
    const TTerms t{float(level)};
    const TMonsterTerms terms = ComputeMonsterTerms(level, C.DamageSecond);
    float Y = terms.Y;
    const float Q = terms.Q;

    // The spread is twice what is missing from q, so first plus half the spread comes back to
    // about q. With Q = 50 and 80 percent, first is 40 and spread 20.
    auto derive = [&](int32_t percentage, float q, float scale, int32_t& first, int32_t& spread) {
        first = Trunc(float(percentage) * Q * scale);
        spread = Trunc(q - float(first)) * 2;
    };
    derive(C.DamageFirst, Q, 0.01f, ClassValues.DamageFirst, ClassValues.DamageSpread);
    if (egg) {
        ClassValues.DamageFirst *= 2;
        ClassValues.DamageSpread *= 2;
    }
    // The factors multiply: for a strong egg a first damage of 40 becomes 80, then 120. Second and
    // arrow damage, derived below, get neither.
    if (strong) {
        ClassValues.DamageFirst = ClassValues.DamageFirst * 3 / 2;
        ClassValues.DamageSpread = ClassValues.DamageSpread * 3 / 2;
    }
    if ((C.Damage2First || C.Damage2Second) && C.Damage2Chance)
        derive(C.Damage2First, Q, 0.01f, ClassValues.Damage2First, ClassValues.Damage2Spread);
    if (C.ArrowDamageFirst || C.ArrowDamageSecond)
        derive(C.Damage2First, 0.5f * Q, 0.005f, ClassValues.ArrowDamageFirst, ClassValues.ArrowDamageSpread);

    Y += float(C.HitPoints[1]);
    const int32_t K = Trunc(Y);
    // The class's percentage of Y is the width of the roll. Y = 61.8 and 20 percent give K = 61
    // and J = 12, so Rand() % J adds at most 11; a J of 0 skips the remainder, which would divide
    // by zero.
    const int32_t J = Trunc(float(C.HitPoints[0]) * Y * 0.01f);
    int64_t most = J != 0 ? int64_t(K) + Rand() % J : K;
    if (egg)
        most *= 3;
    if (strong)
        most *= 2;
    int32_t maximum = std::max(ClampWorth(most), 1);
    // Comes after the egg and strong factors, so it leaves a fifth of the multiplied value, but at
    // least 1.
    if (m_class->bonusGiven)
        maximum = std::max(maximum * 20 / 100, 1);
    S.BaseHp = S.BaseMaxHitpoints = maximum;

    S.Armor = Trunc(t.prot) + T.Armor;
    if (egg || strong) {
        const float add = egg ? 4.0f : 2.0f;
        // Equals (D6 + 1) * (L + add), the defense of a monster add levels higher. At level 10 and
        // preset 1 an egg gets 4 * 14 = 56 instead of 40; offense works the same with D3.
        S.BaseDefense = Trunc(t.L + D(6) * (t.L + add) + add) + T.BaseDefense;
        S.BaseOffense = Trunc(t.L + D(3) * (t.L + add) + add) + T.BaseOffense;
    } else {
        S.BaseDefense = Trunc(t.B) + T.BaseDefense;
        S.BaseOffense = Trunc(t.A) + T.BaseOffense;
    }

    const int32_t g = ExperienceGain(level, T.InternalGain);
    S.Gain = S.InternalGain = g;
    // K of 0 (a level too low for any hit points) keeps the plain gain.
    if (maximum != 0 && K != 0) {
        // Scales the gain by the hit points really rolled, bonuses included: twice K gives twice
        // the gain.
        int64_t gain = ClampWorth(int64_t(maximum) * g / K);
        int64_t internal = gain;
        if (egg) {
            gain *= 2;
            internal *= 2;
        }
        if (strong) {
            // The public gain is built on the raised internal one. From 100, a strong monster gets
            // 150 internal and 225 public, a strong egg 300 and 450.
            internal = internal * 3 / 2;
            gain = internal * 3 / 2;
        }
        S.Gain = ClampWorth(gain);
        S.InternalGain = ClampWorth(internal);
    }
    // The gain is what the monster's death is worth to its killer.
    m_statistics->Reset();
}

void CAgent::ApplyMonsterClassStatistics(const CAgentClass& agentClass)
{
    if (!agentClass.agentTemplate.isMonster || !agentClass.statistics)
        return;
    const auto* templateStats = dynamic_cast<const CMonsterStatistics*>(agentClass.statistics.get());
    if (!templateStats)
        return;
    // A copy, because the class's statistics are shared by its agents. The egg, strong and bonus
    // factors of ComputeMonsterStatistics are not applied on this path.
    CMonsterStatistics temporary = *templateStats;
    const TClassValues& C = agentClass.agentTemplate;
    CMonsterStatistics& S = temporary;
    const TTerms t{float(S.Level)};
    const float Q = ComputeMonsterTerms(S.Level, C.DamageSecond).Q;
    ClassValues.DamageFirst = Trunc(float(C.DamageFirst) * Q * 0.01f);
    ClassValues.DamageSpread = Trunc(Q - float(ClassValues.DamageFirst)) * 2;
    if ((C.Damage2First || C.Damage2Second) && C.Damage2Chance) {
        ClassValues.Damage2First = Trunc(float(C.Damage2First) * Q * 0.01f);
        ClassValues.Damage2Spread = Trunc(Q - float(ClassValues.Damage2First)) * 2;
    }
    if (C.ArrowDamageFirst || C.ArrowDamageSecond) {
        ClassValues.ArrowDamageFirst = Trunc(float(C.Damage2First) * Q * 0.005f);
        ClassValues.ArrowDamageSpread = Trunc(0.5f * Q - float(ClassValues.ArrowDamageFirst)) * 2;
    }
    const float Y = ComputeMonsterTerms(S.Level, 0).Y + float(C.HitPoints[1]);
    const int32_t K = Trunc(Y);
    const int32_t J = Trunc(float(C.HitPoints[0]) * Y * 0.01f);
    S.BaseHp = S.BaseMaxHitpoints = std::max(J != 0 ? K + Rand() % J : K, 1);
    const CMonsterStatistics& T = *templateStats;
    S.Armor = Trunc(t.prot) + T.Armor;
    S.BaseDefense = Trunc(t.B) + T.BaseDefense;
    S.BaseOffense = Trunc(t.A) + T.BaseOffense;
    if (auto* held = dynamic_cast<CMonsterStatistics*>(m_statistics.get())) {
        const int32_t g = ExperienceGain(S.Level, T.InternalGain);
        held->Gain = held->InternalGain = g;
    }
    temporary.Recompute();
    // The agent holds character statistics from here on, so isMonster is cleared with them; later
    // difficulty and class changes then pass it by.
    m_statistics = temporary.ToCharacterStatistics();
    m_statistics->Backreference = Index;
    ClassValues.isMonster = 0;
}

int32_t CAgentClass::EstimateFightLength(int32_t level, int32_t* clicks, int32_t* hits) const
{
    // Returns 0 without touching the outputs when the class is no monster; 1 means that both were
    // written.
    if (!agentTemplate.isMonster || !statistics)
        return 0;
    const auto* templateStats = dynamic_cast<const CMonsterStatistics*>(statistics.get());
    if (!templateStats)
        return 0;
    const CMonsterStatistics& T = *templateStats;
    const float c = float(T.Level);
    const float l = float(level);
    const TTerms t{c};
    const float hit = t.Hit(l);
    const float Q = t.Damage(hit, agentTemplate.DamageSecond);
    const float Y = t.HitPoints(t.Hit2(l)) + float(agentTemplate.HitPoints[1]);
    // The average hit points: the base plus half the roll's width. Y = 61.8 and 20 percent give 61
    // + 12 / 2 = 67.
    const float O = float(Trunc(Y) - Trunc(-Y * float(agentTemplate.HitPoints[0]) * 0.01f) / 2);
    // The opponent's chance to hit. With both at level 10 and preset 1 it is 50, each click takes
    // 30 * 0.5 = 15, and 67 hit points last 4 clicks.
    const float U = Clamp(l + D(3) * l + D(1) - t.B);
    *clicks = std::max(1, Trunc(O / (U * (2.5f * l + 5.0f) * 0.01f)));
    const float V = Clamp(float(Trunc(c + float(Trunc(t.A)) + float(T.BaseOffense))) + D(2) - l * (D(6) + 1.0f) - l);
    const float damage = D(8) * l + 10.0f;
    *hits = V * Q == 0.0f ? Trunc(damage) : Trunc(damage / (V * Q * 0.01f));
    return 1;
}

void CAgentClass::GetMonsterLogValues(int32_t out[16]) const
{
    for (int i = 0; i < 16; ++i)
        out[i] = 0;
    if (!agentTemplate.isMonster || !statistics)
        return;
    const auto* templateStats = dynamic_cast<const CMonsterStatistics*>(statistics.get());
    if (!templateStats)
        return;
    const CMonsterStatistics& T = *templateStats;
    const TTerms t{float(T.Level)};
    const float Y = t.HitPoints(t.Hit2(t.L)) + float(agentTemplate.HitPoints[1]);
    const int32_t J = Trunc(float(agentTemplate.HitPoints[0]) * Y * 0.01f);
    // Marks the record as filled; a class without monster statistics leaves all 16 values 0.
    out[0] = 1;
    out[1] = Trunc(Y);
    out[2] = Trunc(Y) + J;
    out[3] = Trunc(t.A) + T.BaseOffense;
    out[4] = Trunc(t.B) + T.BaseDefense;
    out[5] = Trunc(t.prot) + T.Armor;
    out[6] = T.Level;
    out[7] = T.BaseResistanceToLightning;
    out[8] = T.BaseResistanceToPoison;
    out[9] = T.BaseResistanceToFire;
    out[10] = T.BaseResistanceToSpirit;
    out[11] = bonusGiven;
    out[12] = ExperienceGain(T.Level, T.InternalGain);
    out[13] = T.BaseSight;
    out[14] = T.BaseHearing;
    // The hero's monster identification skill, -1 when not learnt.
    const CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kMonsterIdentificationSkill) : nullptr;
    const int32_t known = skill ? skill->level : -1;
    // The flags build up with the skill: 8 when not learnt, 9 when learnt, 13 from level 20, 15
    // from 40, 47 from 60 and 63 from 80.
    int32_t flags = known < 0 ? 8 : 9;
    if (known >= 20)
        flags = 13;
    if (known >= 40)
        flags += 2;
    if (known >= 60)
        flags |= 0x20;
    if (known >= 80)
        flags |= 0x10;
    out[15] = flags;
}

void CAgent::ChangeClass(int32_t classIndex, bool reset)
{
    if (!ClassValues.isMonster || !g_AgentManager)
        return;
    CAgentClass* agentClass = g_AgentManager->GetClass(classIndex);
    if (!agentClass)
        return;
    // Set before the derivation below, which reads the template and statistics through m_class.
    m_class = agentClass;
    if (reset) {
        ClassValues = agentClass->agentTemplate;
        const auto* templateStats = dynamic_cast<const CMonsterStatistics*>(agentClass->statistics.get());
        if (auto* own = dynamic_cast<CMonsterStatistics*>(m_statistics.get()); own && templateStats)
            own->AssignValues(*templateStats);
        if (m_statistics)
            m_statistics->Backreference = Index;
        ComputeMonsterStatistics();
    }
    ApplyClassFlags(*this, *agentClass, false);
    // Magic is only added; an agent that already has it keeps it even if the new class has none.
    if (agentClass->HasMagic() && !m_magic) {
        m_magic = std::make_unique<CAgentMagic>();
        m_magic->agent = this;
    }
    m_fight.reset();
}

void CNpc::ChangeClass(int32_t classIndex, bool reset)
{
    if (auto* member = dynamic_cast<CPartyMember*>(this)) {
        member->Transform(classIndex);
        return;
    }
    // Position and facing are read while the old figure still exists, because it is dropped before
    // the class changes.
    const int32_t x = TrueX(), y = TrueY();
    const int32_t facing = m_visualizer ? m_visualizer->facing : 0;
    m_visualizer.reset();
    CAgent::ChangeClass(classIndex, reset);
    // The figure of the new class, facing the same way, on the same cell.
    CreateVisualizer();
    if (m_visualizer)
        m_visualizer->facing = m_visualizer->targetFacing = facing;
    SetPosition(CellU(x, y), CellV(y), -1);
}
