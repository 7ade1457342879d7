/*
 * Carries out what the special arrows and the boomerang do when they strike. The handlers read the
 * struck agent from the projectile's result, and the arrow handlers take their strength from skill
 * tables when the hero shot with the skill learnt. Other shooters get fixed values or the damage
 * the projectile already carries. Poison and explosion are applied directly, while piercing arrows
 * and the boomerang go on to CProjectile::HitTarget. A boomerang hit also launches a second
 * projectile back to the thrower, and the catch handler then resets the count in the thrower's
 * spell.
 */
#include "spells/ArrowHits.h"

#include "agents/AgentManager.h"
#include "effects/ExplosionManager.h"
#include "graphics/DrawCommands.h"
#include "rules/PartyManager.h"
#include "rules/Skill.h"
#include "rules/SkillSet.h"
#include "rules/Statistics.h"
#include "effects/MotionPath.h"
#include "spells/MagicSemantic.h"
#include "spells/Projectile.h"
#include "spells/ProjectileLaunch.h"
#include "spells/SpellTables.h"

#include "core/RandomTable.h"

namespace {

constexpr int32_t kArrowPoisonLevel = 20;
constexpr int32_t kArrowPoisonStrength = 20;
constexpr int32_t kArrowExplosionDamage = 20;
constexpr int32_t kGasolineExplosion = 1;
constexpr int32_t kBoomerangSpell = 68;
constexpr int32_t kBoomerangCountByte = 64;
constexpr int32_t kBoomerangGone = -20;
constexpr int32_t kPierceKinds = 75;

// The result is an agent index only when it is neither of these two markers, so test this before
// looking the agent up.
bool ArrowHitAnAgent(const CProjectile& projectile)
{
    return projectile.result != kHitNothing && projectile.result != kHitGround;
}

// The agent hit when it is promoted, else null.
CAgent* ArrowPromotedHit(const CProjectile& projectile)
{
    CAgent* agent = ArrowHitAnAgent(projectile) ? AgentAt(projectile.result) : nullptr;
    return agent && agent->IsPromoted() ? agent : nullptr;
}

// The float position is cut to whole numbers, dropping the fraction.
void ArrowWorldPoint(const CAgent& agent, int32_t out[3])
{
    float point[3];
    MapToWorldPosition(agent.TrueX(), agent.TrueY(), agent.Height, point);
    for (int i = 0; i < 3; ++i)
        out[i] = int32_t(point[i]);
}

} // namespace

bool ShooterIsHero(int32_t shooter)
{
    if (shooter == -1 || !g_PartyManager)
        return false;
    const CAgent* agent = AgentAt(shooter);
    // Both must hold: the agent carries the party flag and sits in slot 0. Other party members do
    // not count as the hero.
    return agent && (agent->StateFlags & SF_PartyMember) && g_PartyManager->GetMemberAgent(0) == shooter;
}

// -1 covers both a shooter who is not the hero and a skill not learnt. Level 0 is valid, so
// callers compare with >= 0.
int32_t HeroSkillLevel(int32_t shooter, int32_t skillId)
{
    if (!ShooterIsHero(shooter) || !g_SkillSet)
        return -1;
    const CSkill* skill = g_SkillSet->FindLearntSkill(skillId);
    return skill ? skill->level : -1;
}

int32_t RollTableDamage(const char* randomTable, const char* baseTable, int32_t level)
{
    const int32_t range = SpellTable(randomTable).At(level);
    // A range of 0 skips the roll, as a remainder by zero is undefined. Range 10 with base 5 gives
    // 5 to 14.
    const int32_t roll = range != 0 ? Rand() % range : 0;
    // Both tables come from a file: the sum stays within 32 bits.
    return AddToStatistic(roll, SpellTable(baseTable).At(level));
}

void PoisonArrowHit(CProjectile& projectile)
{
    CAgent* victim = ArrowPromotedHit(projectile);
    if (!victim)
        return;
    int32_t level = kArrowPoisonLevel;
    int32_t strength = kArrowPoisonStrength;
    // For the hero both defaults are replaced together: the level by the skill's, the strength by
    // a roll.
    if (const int32_t skill = HeroSkillLevel(projectile.shooter, kSkillPoisonedArrows); skill >= 0) {
        level = skill;
        strength = RollTableDamage("PoisonedArrowsRandomDamage", "PoisonedArrowsDamage", skill);
    }
    victim->Poison(level, strength, -1);
    projectile.PlaySound(1);
}

void ExplosiveArrowHit(CProjectile& projectile)
{
    const CAgent* victim = ArrowPromotedHit(projectile);
    if (!victim)
        return;
    int32_t at[3];
    ArrowWorldPoint(*victim, at);
    WorldToMap(at[0], at[1], at[2]);
    const CAgent* shooter = projectile.shooter == -1 ? nullptr : AgentAt(projectile.shooter);
    if (!shooter)
        return;
    int32_t damage = kArrowExplosionDamage;
    if (const int32_t skill = HeroSkillLevel(projectile.shooter, kSkillExplosiveArrows); skill >= 0)
        damage = SpellTable("ExplodeDamage").At(skill);
    if (g_ExplosionManager) {
        // The blast is centred on the victim but carries the shooter's alignment and index, which
        // is why an arrow without a shooter makes none.
        const int32_t explosion = g_ExplosionManager->CreateExplosion(
            shooter->m_alignment, at[0], at[1], at[2], kGasolineExplosion, damage, 0, 0, projectile.shooter);
        g_ExplosionManager->SetTrigger(explosion, 1);
    }
    projectile.PlaySound(1);
}

void PiercingArrowHit(CProjectile& projectile)
{
    if (!ArrowHitAnAgent(projectile))
        return;
    // An unpromoted target, or a shooter without the skill, keeps the damage the projectile came
    // with.
    if (const int32_t skill = HeroSkillLevel(projectile.shooter, kSkillPiercingArrows);
        skill >= 0 && ArrowPromotedHit(projectile))
        projectile.damage = RollTableDamage("PiercingArrowsRandomDamage", "PiercingArrowsDamage", skill);
    const int32_t r = Rand() % kPierceKinds;
    // Three bands of 25 make the kinds equally wide: 10 gives 1, 30 gives 2 and 60 gives 8. It is
    // set before HitTarget receives the projectile.
    projectile.damageKind = r < 25 ? 1 : r < 50 ? 2 : 8;
    CProjectile::HitTarget(projectile);
}

void BoomerangHit(CProjectile& projectile)
{
    const CAgent* shooter = projectile.shooter == -1 ? nullptr : AgentAt(projectile.shooter);
    if (!shooter)
        return;
    CProjectile::HitTarget(projectile);
    projectile.endArmed = 0;
    TProjectileLaunch back;
    // The thrower is both shooter and forced result of the return flight, and the damage is 0
    // because it comes back to its owner.
    back.shooter = back.forcedResult = projectile.shooter;
    back.alignment = shooter->m_alignment;
    back.damage = 0;
    back.launcherKind = kLauncherBoomerangBack;
    // A hit on the first pulse has no previous position yet.
    const float* from = projectile.previous[0] == kPositionUnset ? projectile.position : projectile.previous;
    for (int i = 0; i < 3; ++i)
        back.source[i] = int32_t(from[i]);
    ArrowWorldPoint(*shooter, back.target);
    LaunchProjectile(back);
    projectile.life = kBoomerangGone;
}

// Does nothing while the projectile still has life or when the thrower is gone.
void BoomerangCatch(CProjectile& projectile)
{
    const CAgent* shooter = projectile.shooter == -1 ? nullptr : AgentAt(projectile.shooter);
    if (!shooter || projectile.life >= 1)
        return;
    if (shooter->m_magic && g_MagicSemantic) {
        // Each search resumes one past the last match. The first spell with a count above 1 is set
        // back to 1 and the loop stops, so one catch changes one spell at most.
        for (int32_t at = g_MagicSemantic->FindSpellBySource(projectile.shooter, kBoomerangSpell, 0); at != -1;
             at = g_MagicSemantic->FindSpellBySource(projectile.shooter, kBoomerangSpell, at + 1)) {
            CSpellInstance& spell = g_MagicSemantic->Instance(at);
            if (spell.At(kBoomerangCountByte) > 1) {
                spell.At(kBoomerangCountByte) = 1;
                projectile.endArmed = 0;
                break;
            }
        }
    }
    projectile.life = kBoomerangGone;
}
