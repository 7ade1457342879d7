/*
 * Drives several attack spells pulse by pulse, with their counters kept in the spell instance
 * itself and reached by byte offset through At. Setup gives the counters first values, Begin may
 * replace them and starts sounds and patterns, Update counts them down, and End marks the instance
 * done. The discs, sparks and spear share one countdown that launches a projectile at the targets
 * when the delay runs out. The prayer instead waits for its boomerang, the sidekick hurts through
 * a line of images, and the chain casts a separate lightning per link. Where End tests a delay, a
 * value above 0 means the casting has not yet been reported finished.
 */
#include "spells/ProjectileAttackSpells.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/AgentRecord.h"
#include "agents/Visualizer.h"
#include "core/IndMemMan.h"
#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "objects/ItemStatistic.h"
#include "rules/Statistics.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/ProjectileLaunch.h"
#include "spells/ProjectileManager.h"
#include "spells/SpellLaunch.h"
#include "spells/SpellTables.h"
#include "spells/SpellVisualSupport.h"

#include <algorithm>

namespace {

// Discs of death: life, the pulses until the throw.
constexpr int32_t kDiscsLifeByte = 64;
constexpr int32_t kDiscsThrowByte = 68;
constexpr int32_t kDiscsLineAnimation = 86;
constexpr int32_t kAttackEffectList = 2;
constexpr float kDiscsLineSpacing = 32.0f;
constexpr int32_t kDiscsLineDelay = 8;
// Sparks and spear: life, the pulses until the shot.
constexpr int32_t kSparksLifeByte = 60;
constexpr int32_t kSparksDelayByte = 64;
constexpr int32_t kSparksDelay = 8;
constexpr int32_t kSparksLife = 9;
constexpr int32_t kSparksDamageKind = 3;
constexpr int32_t kSpearDamage = 10;
// The prayer: the pulses until the shot, the end flag (2 while the
// boomerang is out, 1 once it is done, 0 after End).
constexpr int32_t kPrayerDelayByte = 60;
constexpr int32_t kPrayerEndByte = 64;
constexpr int32_t kPrayerSetupDelay = 4;
constexpr int32_t kPrayerFrames = 1000;
constexpr int32_t kPrayerDelay = 11;
constexpr int32_t kPrayerOut = 2;
// The sidekick: the pulses until the cast is over, life.
constexpr int32_t kSidekickDelayByte = 60;
constexpr int32_t kSidekickLifeByte = 64;
constexpr int32_t kSidekickDelay = 8;
constexpr int32_t kSidekickLife = 9;
constexpr int32_t kSidekickFightAction = 2;
constexpr int32_t kSidekickRaise = 32;
constexpr float kSidekickSpacing = 32.0f;
constexpr int32_t kSidekickLineDelay = 8;
constexpr int32_t kSidekickArcAnimation = 209;
constexpr int32_t kSidekickArcDelay = 4;
constexpr int32_t kSidekickArcReach = 40;
// The dragon's breath: the pulses until the cast is over, life.
constexpr int32_t kChainDelayByte = 60;
constexpr int32_t kChainLifeByte = 64;
constexpr int32_t kChainPulsesPerTarget = 8;
constexpr int32_t kChainFirstBolt = 8;
constexpr int32_t kChainBoltGap = 2;
// Each link is a lightning of its own.
constexpr int32_t kChainLinkType = 1;
constexpr int32_t kChainLinkBytes = 84;
constexpr int32_t kChainLinkStruckByte = 60;
constexpr int32_t kChainLinkDamageByte = 72;
constexpr int32_t kChainLinkFlagByte = 80;

// Silent when the instance has no owner, since the owner is what plays the sound.
void AttackPlayAt(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, at);
}

// Life 0 is finished; else the delay counts down, `onRunOut` runs on the
// pulse it runs out, and the life one pulse less ends the spell at its last.
template <typename OnRunOut>
int32_t AttackCountDown(CSpellInstance& instance, int32_t lifeByte, int32_t delayByte, OnRunOut&& onRunOut)
{
    // Both counters are references into the instance, so the decrements below carry over to the
    // next pulse. With life 9 and delay 8, the callback runs on the 8th call, the 9th returns
    // kSpellCallEnd and a 10th would return kSpellFinished.
    int32_t& life = instance.At(lifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(delayByte);
    // The delay is already 0 when the callback runs, which is how End later knows that the casting
    // needs no second finish. A delay that starts at 0 never runs the callback.
    if (delay != 0 && delay-- == 1)
        onRunOut();
    return life-- == 1 ? kSpellCallEnd : kSpellKeepRunning;
}

// The shot at every target: agents at their agent, points at the point.
void AttackShootAtTargets(CSpellInstance& instance, int32_t caster, int32_t launcherKind, int32_t damage,
                          int32_t damageKind)
{
    // The agent test comes first, so a record that is an agent and also has a position is shot at
    // as an agent. A record that is neither is skipped.
    for (const CSpellTarget& record : instance.targets) {
        if (record.IsNpc())
            LaunchSpellProjectileAtAgent(caster, record.id, launcherKind, damage, damageKind);
        else if (record.kind & kTargetKindPosition)
            LaunchSpellProjectileAtPoint(caster, record.x, record.y, record.z, launcherKind, damage, damageKind);
    }
}

// The animation number of the visualizer's action in its current facing,
// -1 when it has none.
int32_t AttackActionAnimation(CVisualizer& visualizer, int32_t action)
{
    // GetCurrentAnimation yields a handle into the cache of the visualizer's animation list, not
    // an animation number. The number is the key of the cache entry behind that handle, and a
    // failure at any step gives -1.
    const TVisualAction* record = visualizer.Action(action);
    int32_t handle = -1;
    if (!record || !record->HasAnimations() || !g_AnimationManager ||
        !visualizer.GetCurrentAnimation(action, -1, &handle) || handle < 0)
        return -1;
    const TIndMemMan* cache = g_AnimationManager->GetCache(visualizer.animationList);
    const TIndMemEntry* entry = cache ? cache->Entry(handle) : nullptr;
    return entry ? entry->key : -1;
}

// Whether a boomerang the agent threw, going out or coming back, still flies.
bool PrayerBoomerangFlies(int32_t shooter)
{
    // The list may not have been made yet; a null list ends the loop at once and counts as no
    // boomerang. Slots can be empty, so each pointer is tested before use.
    const CProjectileManager* list = ProjectilesIfMade();
    for (int32_t slot = 0; list && slot < list->Count(); ++slot) {
        const CProjectile* p = list->At(slot);
        if (p && p->shooter == shooter && p->life > 0 &&
            (p->launcherKind == kLauncherBoomerang || p->launcherKind == kLauncherBoomerangBack))
            return true;
    }
    return false;
}

} // namespace

// ---- Discs of death

bool SpellDiscs::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // Taken from the instance after the standard setup. Begin later replaces the throw delay but
    // leaves this life as it is.
    instance.At(kDiscsLifeByte) = instance.totalFrames;
    instance.At(kDiscsThrowByte) = instance.cast;
    return true;
}

void SpellDiscs::Begin(CSpellInstance& instance)
{
    // Without targets the delay from Setup stays in place, so Update still counts down and
    // finishes the casting, with nothing to launch at.
    if (instance.targets.empty())
        return;
    CreateSpellSound(instance);
    const CSpellTarget& s = instance.source;
    // Three upright lines: one up the middle, two down either side.
    SpawnLinePattern(s.x, s.y - 32, s.z, s.x, s.y + 96, s.z, kDiscsLineAnimation, kAttackEffectList,
                     kDiscsLineSpacing, kDiscsLineDelay, nullptr, 0);
    SpawnLinePattern(s.x - 64, s.y + 96, s.z, s.x - 64, s.y - 32, s.z, kDiscsLineAnimation, kAttackEffectList,
                     kDiscsLineSpacing, kDiscsLineDelay, nullptr, 0);
    // The throw waits for the value returned by the last line. The lines are equally long, 128
    // units from -32 to +96, with the same spacing and delay, so one return value serves for the
    // three.
    instance.At(kDiscsThrowByte) =
        SpawnLinePattern(s.x + 64, s.y + 96, s.z, s.x + 64, s.y - 32, s.z, kDiscsLineAnimation, kAttackEffectList,
                         kDiscsLineSpacing, kDiscsLineDelay, nullptr, 0);
    AttackPlayAt(instance, 0, instance.source);
}

int32_t SpellDiscs::Update(CSpellInstance& instance)
{
    return AttackCountDown(instance, kDiscsLifeByte, kDiscsThrowByte, [&instance] {
        // The caster is looked up again on the pulse of the throw, because it may have gone since
        // the cast began. Without it no disc is launched.
        const CAgent* caster = SpellCaster(instance);
        if (!caster)
            return;
        AttackShootAtTargets(instance, caster->Index, kLauncherSpiralDisc, SpellTable("DiscsDamage").At(instance.Level()),
                             0);
        SpellCastingFinished(instance);
    });
}

void SpellDiscs::End(CSpellInstance& instance)
{
    // A delay above 0 means the spell ended before the throw, so the callback in Update never
    // finished the casting and it has to be done here.
    if (instance.At(kDiscsThrowByte) > 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// ---- Sparks and spear

bool SpellSparks::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    // Source and target are filled in step by step here, and the counters are fixed numbers
    // instead of the frames and cast time the other spells take from the instance. A life one
    // pulse longer than the delay lets the shot happen before the spell ends.
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    instance.At(kSparksDelayByte) = kSparksDelay;
    instance.At(kSparksLifeByte) = kSparksLife;
    instance.totalFrames = kSparksLife;
    return true;
}

void SpellSparks::Begin(CSpellInstance& instance)
{
    CreateSpellSound(instance);
}

int32_t SpellSparks::Update(CSpellInstance& instance)
{
    return AttackCountDown(instance, kSparksLifeByte, kSparksDelayByte, [&instance] {
        // A source that is no agent launches nothing and plays no sound; the life still runs out
        // as usual.
        if (!instance.source.IsNpc())
            return;
        AttackPlayAt(instance, 0, instance.source);
        // The type decides damage, launcher and damage kind together: sparks roll from their
        // tables by level and home in, while the spear has a fixed damage of 10 and damage kind 0.
        const bool sparks = instance.Type() == kSparksType;
        // One roll for every target of the cast.
        const int32_t damage = sparks ? SpellRandomPlus(SpellTable("SparksRandomDamage").At(instance.Level()),
                                                        SpellTable("SparksDamage").At(instance.Level()))
                                      : kSpearDamage;
        if (const CAgent* caster = SpellCaster(instance))
            AttackShootAtTargets(instance, caster->Index, sparks ? kLauncherHoming : kLauncherSpear, damage,
                                 sparks ? kSparksDamageKind : 0);
        // Reached even when the caster lookup failed, so a missing caster loses the shots but does
        // not leave the casting open.
        SpellCastingFinished(instance);
    });
}

void SpellSparks::End(CSpellInstance& instance)
{
    if (instance.At(kSparksDelayByte) > 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// ---- Warrior's prayer

int32_t PrayerWeaponDamage(const CAgent& caster)
{
    if (!caster.m_statistics)
        return 0;
    // The character test also guards the cast below: only statistics that say they are a
    // character's may be read as CCharacterStatistics.
    if (!(caster.StateFlags & SF_PartyMember) || !caster.m_statistics->IsCharacter())
        return caster.m_statistics->Offense;
    const auto& character = static_cast<const CCharacterStatistics&>(*caster.m_statistics);
    const CItemStatistic* weapon = character.Equipment[kStatisticsWeaponSlot];
    if (!weapon)
        return 0;
    int32_t damage = weapon->diceAdd;
    // A dice type of 0 would divide by zero in the remainder, so such a weapon gives just its
    // fixed part. The number of rolls is capped at kMaxDiceRolls. Two dice of type 6 with 3 added
    // give 5 to 15.
    if (weapon->diceType != 0)
        for (int32_t i = 0; i < weapon->numDice && i < kMaxDiceRolls; ++i)
            damage = AddToStatistic(damage, Rand() % weapon->diceType + 1);
    return damage;
}

bool SpellPrayer::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.At(kPrayerDelayByte) = kPrayerSetupDelay;
    instance.totalFrames = kPrayerFrames;
    return true;
}

void SpellPrayer::Begin(CSpellInstance& instance)
{
    // Replaces the delay from Setup. The end flag must leave 0 here, because Update takes 0 as
    // already finished.
    instance.At(kPrayerDelayByte) = kPrayerDelay;
    instance.At(kPrayerEndByte) = kPrayerOut;
}

int32_t SpellPrayer::Update(CSpellInstance& instance)
{
    int32_t& end = instance.At(kPrayerEndByte);
    if (end == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kPrayerDelayByte);
    // The decrement stands before the source and target tests, so the delay runs out even for a
    // cast that can't throw. The wait for the boomerang below depends on it reaching 0.
    if (delay != 0 && delay-- == 1 && instance.source.IsNpc() && !instance.targets.empty() &&
        instance.targets[0].IsNpc()) {
        CAgent* caster = SpellCaster(instance);
        CAgent* target = SpellFirstTarget(instance);
        // Both agents are looked up afresh and the caster must be promoted. If this fails nothing
        // is thrown, yet the sounds below still play, and the check after them ends the prayer.
        if (caster && target && caster->IsPromoted())
            caster->ShootAt(kLauncherBoomerang, target, PrayerWeaponDamage(*caster), 0);
        CreateSpellSound(instance);
        AttackPlayAt(instance, 0, instance.source);
    }
    // The catch of the returning boomerang sets the flag to 1; a boomerang
    // never thrown or lost on its way ends the prayer as well, or it would
    // hold its pool slot for good.
    if (delay == 0 && end > 1 && !(instance.source.IsNpc() && PrayerBoomerangFlies(instance.source.id)))
        end = 1;
    if (end == 1) {
        // Cleared before End is asked for, so a further Update returns kSpellFinished and End is
        // not requested twice.
        end = 0;
        return kSpellCallEnd;
    }
    return kSpellKeepRunning;
}

void SpellPrayer::End(CSpellInstance& instance)
{
    // The casting stays open for the whole flight and is finished here, not when the delay runs
    // out as in the other spells.
    if (instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        AttackPlayAt(instance, 1, instance.source);
    }
    instance.done = 1;
}

// ---- Warrior's sidekick

bool SpellSidekick::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.At(kSidekickLifeByte) = instance.totalFrames;
    instance.At(kSidekickDelayByte) = instance.cast;
    return true;
}

void SpellSidekick::Begin(CSpellInstance& instance)
{
    // Set before the early returns below, so the spell counts down and ends normally even when no
    // image can be sent.
    instance.At(kSidekickDelayByte) = kSidekickDelay;
    instance.At(kSidekickLifeByte) = kSidekickLife;
    CAgent* caster = SpellCaster(instance);
    if (!caster || !caster->IsPromoted() || instance.targets.empty())
        return;
    // The cast to CNpc relies on the IsPromoted test above; keep that test in front of it.
    CVisualizer* visualizer = static_cast<CNpc*>(caster)->m_visualizer.get();
    if (!visualizer)
        return;
    // Goes along with the line of images, which makes them hurt what they pass. The caster's index
    // and alignment tell whose attack it is. The arc further down gets no such record and is only
    // for show.
    CPainPointInfo pain;
    pain.source = caster->Index;
    pain.amount = 10;
    pain.damageType = 1;
    pain.alignment = caster->m_alignment;
    pain.radius = 64;
    pain.kind = 0;
    pain.cooldown = 4;
    const CSpellTarget& s = instance.source;
    const CSpellTarget& t = instance.targets[0];
    // A class without a fighting pose sends no image.
    const int32_t pose = AttackActionAnimation(*visualizer, kSidekickFightAction);
    // Both ends are raised by the same 32 units, so the line keeps the slope between source and
    // target. The pose number is only valid together with the visualizer's own animation list.
    if (pose >= 0)
        SpawnLinePattern(s.x, s.y + kSidekickRaise, s.z, t.x, t.y + kSidekickRaise, t.z, pose,
                         visualizer->animationList, kSidekickSpacing, kSidekickLineDelay, &pain, 0);
    SpawnArcPattern(s.x, s.y + kSidekickRaise, s.z, s.x - kSidekickArcReach, s.y + kSidekickRaise,
                    s.z + kSidekickArcReach, kSidekickArcAnimation, kAttackEffectList, kSidekickArcDelay, nullptr);
    CreateSpellSound(instance);
    AttackPlayAt(instance, 0, t);
}

int32_t SpellSidekick::Update(CSpellInstance& instance)
{
    // Has to come before the countdown, which takes the life from 1 to 0 in this same call. It
    // plays variant 1 on the spell's last pulse, and only if a sound was created.
    if (instance.At(kSidekickLifeByte) == 1 && instance.sound && !instance.targets.empty())
        AttackPlayAt(instance, 1, instance.targets[0]);
    return AttackCountDown(instance, kSidekickLifeByte, kSidekickDelayByte,
                           [&instance] { SpellCastingFinished(instance); });
}

void SpellSidekick::End(CSpellInstance& instance)
{
    if (instance.At(kSidekickDelayByte) > 0)
        SpellCastingFinished(instance);
    instance.done = 1;
}

// ---- Dragon's breath

bool SpellChainLightning::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // Provisional values: Begin overwrites life and delay once it knows how many creatures the
    // chain will reach.
    instance.At(kChainLifeByte) = instance.totalFrames;
    instance.At(kChainDelayByte) = instance.cast;
    return true;
}

void SpellChainLightning::Begin(CSpellInstance& instance)
{
    instance.At(kChainNextByte) = 0;
    int32_t& count = instance.At(kChainCountByte);
    count = 0;
    const CAgent* caster = SpellCaster(instance);
    // Creatures are taken in the order of the agent list, not by distance, until ten are found.
    // The limit protects the layout: ten indices of 4 bytes from byte 68 end at 108, where the
    // next-link counter begins, so an eleventh would overwrite it. Without a caster the list stays
    // empty.
    for (int32_t i = 0; caster && g_AgentManager && i < g_AgentManager->Count() && count < kChainMaxTargets; ++i) {
        const CAgent* agent = g_AgentManager->GetAgent(i);
        if (!agent || !agent->IsPromoted() || (agent->StateFlags & SF_Dead) || !g_AlignmentManager ||
            !g_AlignmentManager->IsHostileById(caster->m_alignment, agent->m_alignment))
            continue;
        // The comparison is exclusive: a creature exactly 640 away is left out.
        if (OctagonalDistance(agent->TrueX() - caster->TrueX(), agent->TrueY() - caster->TrueY()) >=
            uint32_t(kChainRange))
            continue;
        // Agent indices are stored rather than pointers, so a creature that disappears before its
        // bolt can be noticed when the link is cast.
        instance.At(kChainTargetsByte + 4 * count++) = agent->Index;
    }
    instance.At(kChainDelayByte) = kChainFirstBolt;
    // Eight pulses per target plus eight more: three targets give 32. The bolts need less, falling
    // on pulses 9, 12 and 15, so the life does not cut the chain short. With no target the life is
    // 8 and the spell just finishes its casting and ends.
    instance.At(kChainLifeByte) = kChainPulsesPerTarget * count + kChainPulsesPerTarget;
    instance.At(kChainCountdownByte) = kChainFirstBolt;
    CreateSpellSound(instance);
    if (!instance.targets.empty())
        AttackPlayAt(instance, 0, instance.targets[0]);
}

namespace {

// One link of the chain: a lightning from the caster or the creature struck
// last to the next one. A link whose ends are gone is skipped.
void ChainCastLink(CSpellInstance& instance, int32_t next)
{
    // The first link starts at the caster, later ones at the previous entry. For link 2 the start
    // is read from byte 72 and the end from byte 76.
    const int32_t from = next == 0 ? instance.source.id : instance.At(kChainTargetsByte + 4 * (next - 1));
    const int32_t to = instance.At(kChainTargetsByte + 4 * next);
    // A creature that is gone breaks two links, the one to it and the one from it; the chain goes
    // on with the link after those.
    if (!instance.owner || !AgentAt(from) || !AgentAt(to))
        return;
    // The request must reach its highest word: 84 bytes are 21 words, and the flag at byte 80 is
    // word 20, the last.
    CSpellRequest link(kChainLinkBytes);
    link.Type() = kChainLinkType;
    link.SourceId() = from;
    link.TargetId() = to;
    link.Flags() = kSpellSourceAgent | kSpellTargetAgent;
    link.Level() = instance.Level();
    link.words[kChainLinkStruckByte / 4] = 1;
    link.words[kChainLinkFlagByte / 4] = 1;
    // Rolled anew for each link, unlike the sparks, whose one roll serves the whole cast.
    link.words[kChainLinkDamageByte / 4] = SpellRandomPlus(SpellTable("ChainLightningRandomDamage").At(instance.Level()),
                                                           SpellTable("ChainLightningDamage").At(instance.Level()));
    if (CSpellInstance* bolt = instance.owner->CastSpell(link))
        bolt->startDelay = 0;
}

} // namespace

int32_t SpellChainLightning::Update(CSpellInstance& instance)
{
    int32_t& life = instance.At(kChainLifeByte);
    if (life == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kChainDelayByte);
    // The casting finishes on the 8th pulse, one before the first bolt, so the caster is not held
    // while the chain is still jumping.
    if (delay != 0 && delay-- == 1 && instance.source.IsNpc())
        SpellCastingFinished(instance);
    int32_t& next = instance.At(kChainNextByte);
    // The count comes from the instance's stored words; capping it keeps the index within the ten
    // target slots.
    const int32_t count = std::min(instance.At(kChainCountByte), kChainMaxTargets);
    if (next < count) {
        int32_t& countdown = instance.At(kChainCountdownByte);
        // The pulse that finds 0 casts, and the pulses that count down do not, so a gap of 2 puts
        // bolts three pulses apart. The first countdown of 8 puts the first bolt on pulse 9.
        if (countdown <= 0) {
            countdown = kChainBoltGap;
            ChainCastLink(instance, next);
            // Advances whether or not the link was cast, so a missing creature can't stall the
            // chain.
            ++next;
        } else {
            --countdown;
        }
    }
    return life-- == 1 ? kSpellCallEnd : kSpellKeepRunning;
}

void SpellChainLightning::End(CSpellInstance& instance)
{
    instance.done = 1;
    // Covers an end within the first eight pulses, before Update has finished the casting.
    if (instance.At(kChainDelayByte) > 0)
        SpellCastingFinished(instance);
}
