// Lightning (1): one strike of lightning damage on the first target, also
// the single link of a chain lightning; Meteor strike (16): rings of fire at
// the caster's hands in the spell's seventh pulse, then a fire projectile
// thrown at each target in its eighth.
#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/Visualizer.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "rules/Statistics.h"
#include "sound/SoundManager.h"
#include "spellfx/LightningSpell.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/SpellLaunch.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"

#include <algorithm>

namespace {

// Lightning's request bytes.
constexpr int32_t kLightningStruckByte = 60;
constexpr int32_t kLightningLifeByte = 64;
constexpr int32_t kLightningDelayByte = 68;
// Zero means that the damage is rolled from the tables at the strike; any other value is used as
// it is.
constexpr int32_t kLightningDamageByte = 72;
constexpr int32_t kLightningStrikesByte = 76;
// Nonzero marks a link of a chain, which does not turn the caster, raise the special-effect count
// or report the cast as finished.
constexpr int32_t kLightningChainByte = 80;
// 1 while this cast holds the leader's look (the special-effect count).
constexpr int32_t kLightningCountedByte = 84;
// The meteor strike's.
constexpr int32_t kMeteorDamageByte = 64;
constexpr int32_t kMeteorLifeByte = 68;
constexpr int32_t kMeteorThrowByte = 72;
constexpr int32_t kMeteorSoundByte = 76;
constexpr int32_t kMeteorCountedByte = 80;
constexpr int32_t kMeteorSoundKind = 101;
constexpr int32_t kMeteorType = 16;
// Begin sets the throw counter to 8 and the life to 9, so the throw falls in the eighth update and
// End is called for in the ninth.
constexpr int32_t kMeteorThrowPulse = 8;
constexpr int32_t kMeteorPulses = 9;
constexpr int32_t kMeteorLauncher = 3;
constexpr int32_t kMeteorThrowVariant = 2;
constexpr int32_t kMeteorDamageKind = 2;
// The rings of fire at the caster's hands the pulse before the throw.
constexpr int32_t kMeteorRingPulse = 1;
constexpr int32_t kMeteorRingAnimation = 50;
constexpr int32_t kMeteorRingList = 2;
constexpr float kMeteorRingStep = 32.0f;
constexpr int32_t kMeteorRingRadius = 16;
constexpr float kMeteorRingAngleStep = 0.75f;
constexpr int32_t kMeteorRingPoints = 2;

bool IsChainLink(CSpellInstance& instance)
{
    return instance.At(kLightningChainByte) != 0;
}

bool HasVisualizer(const CAgent* agent)
{
    // The promotion test must come before the cast, since the visualizer is read as a member of
    // CNpc.
    return agent && agent->IsPromoted() && static_cast<const CNpc*>(agent)->m_visualizer;
}

// Life at the byte: 0 is finished; else one pulse less, End at the last.
int32_t CountDownAt(CSpellInstance& instance, int32_t byte)
{
    // The byte is a parameter because the two spells keep their life in different places,
    // lightning at 64 and the meteor strike at 68.
    int32_t& life = instance.At(byte);
    if (life == 0)
        return kSpellFinished;
    --life;
    return life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

// A ring at each of the first two special points of the caster's picture,
// laid on the ground. The record's projected position is the picture's
// corner, view origin included.
void SpawnMeteorRings(const CSpellTarget& caster)
{
    // Without a picture to take the hand points from, the rings are left out; the throw does not
    // depend on them.
    if (!caster.picture || caster.imageIndex == -1 || !g_ImageManager)
        return;
    const TImageRecord* image = g_ImageManager->GetImage(caster.imageIndex, caster.imageList);
    if (!image)
        return;
    int32_t cornerX = caster.projX, cornerY = caster.projY, height = caster.projZ;
    WorldToMap(cornerX, cornerY, height);
    for (int32_t k = 0; k < kMeteorRingPoints; ++k) {
        // The points are x, y pairs in picture pixels, so they are added to the corner in map
        // space: k = 1 reads points[2] and points[3]. A height of 0 going back to world space puts
        // the ring on the ground.
        int32_t x = cornerX + image->points[2 * k], y = cornerY + image->points[2 * k + 1], z = 0;
        MapToWorld(x, y, z);
        SpawnRingPattern2(x, y, z, kMeteorRingAnimation, kMeteorRingList, kMeteorRingStep, 0, kMeteorRingRadius,
                          kMeteorRingRadius, kMeteorRingAngleStep, nullptr);
    }
}

} // namespace

// ---- Lightning

bool SpellLightning::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    instance.At(kLightningLifeByte) = std::max(instance.totalFrames, 1);
    instance.At(kLightningStruckByte) = instance.TargetCount();
    // The strike waits for the cast and connect phases: with 10 and 5 it falls in the fifteenth
    // update.
    instance.At(kLightningDelayByte) = instance.cast + instance.connect;
    instance.At(kLightningStrikesByte) = 1;
    return true;
}

void SpellLightning::Begin(CSpellInstance& instance)
{
    if (instance.targets.empty())
        return;
    int32_t& struck = instance.At(kLightningStruckByte);
    // However many targets the cast has, at most one is struck: a count of 3 becomes 1.
    struck = std::min({struck, instance.TargetCount(), 1});
    CAgent* caster = SpellCaster(instance);
    CAgent* target = SpellFirstTarget(instance);
    // The caster turns only for a main cast with a target, and only when both agents have a
    // visualizer.
    if (!IsChainLink(instance) && struck == 1 && HasVisualizer(caster) && HasVisualizer(target))
        caster->FaceAgent(*target);
    StartSpellVisual(instance, new CLightningSpell);
    if (!IsChainLink(instance) && SpellCasterInParty(instance) && instance.owner)
        RaiseSpecialEffects(instance, kLightningCountedByte);
    CreateSpellSound(instance);
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, 0, instance.source);
}

int32_t SpellLightning::Update(CSpellInstance& instance)
{
    if (instance.At(kLightningLifeByte) == 0)
        return kSpellFinished;
    int32_t& delay = instance.At(kLightningDelayByte);
    if (delay > 0)
        --delay;
    // The delay stays at 0 once it is reached, so the strikes counter is what limits the spell to
    // a single strike. A delay of 0 from the start strikes in the first update.
    if (delay == 0 && instance.source.IsNpc() && instance.At(kLightningStrikesByte) > 0) {
        --instance.At(kLightningStrikesByte);
        int32_t damage = instance.At(kLightningDamageByte);
        if (damage == 0)
            damage = SpellRandomPlus(SpellTable("LightningRandomDamage").At(instance.Level()),
                                     SpellTable("LightningDamage").At(instance.Level()));
        // If the caster's agent is gone no damage is dealt, but a main cast is still reported as
        // finished below.
        if (CAgent* caster = SpellCaster(instance)) {
            // The count is checked against the targets again, so the loop stays inside the list
            // even if it has shrunk since Begin.
            const int32_t struck = std::min(instance.At(kLightningStruckByte), instance.TargetCount());
            for (int32_t i = 0; i < struck; ++i)
                if (CAgent* target = SpellRecordAgent(instance.targets[size_t(i)]))
                    AgentHitByEffect(*target, caster, damage, kDamageLightning, 0, 0);
        }
        if (!IsChainLink(instance))
            SpellCastingFinished(instance);
    }
    // Life is counted after the strike, so a strike due in the last pulse still happens.
    return CountDownAt(instance, kLightningLifeByte);
}

void SpellLightning::End(CSpellInstance& instance)
{
    // Gives back the special-effect count if this cast raised it; the counted byte makes this a
    // no-op for chain links and for casters outside the party.
    LowerSpecialEffects(instance, kLightningCountedByte);
    if (!IsChainLink(instance))
        SpellCastingFinished(instance);
    instance.At(kLightningLifeByte) = 0;
    // A visual that is still held is not cut short here; the instance is marked done at once only
    // when there is none left.
    if (!HeldSpellVisual(instance))
        instance.done = 1;
}

// ---- Meteor strike

bool SpellMeteorStrike::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // This life and the throw counter below hold only until Begin, which replaces them with the
    // fixed 9 and 8.
    instance.At(kMeteorLifeByte) = std::max(instance.totalFrames, 1);
    instance.At(kMeteorThrowByte) = instance.cast;
    instance.At(kMeteorSoundByte) = 0;
    return true;
}

void SpellMeteorStrike::Begin(CSpellInstance& instance)
{
    // The throw's sound is the instance's own: the release frees it.
    if (!instance.sound && g_SoundManager)
        instance.sound = g_SoundManager->CreateSoundInstance(kMeteorSoundKind, kMeteorType, 0);
    if (instance.sound && g_SoundManager) {
        // The sound is placed where the caster stood in the source record, before Update plays it.
        const float at[3] = {float(instance.source.x), float(instance.source.y), float(instance.source.z)};
        g_SoundManager->SetInstancePosition(instance.sound, at, 0);
    }
    instance.At(kMeteorSoundByte) = instance.sound ? 1 : 0;
    instance.At(kMeteorThrowByte) = kMeteorThrowPulse;
    instance.At(kMeteorLifeByte) = kMeteorPulses;
    if (!instance.targets.empty() && SpellCasterInParty(instance) && instance.owner)
        RaiseSpecialEffects(instance, kMeteorCountedByte);
}

int32_t SpellMeteorStrike::Update(CSpellInstance& instance)
{
    if (instance.At(kMeteorLifeByte) == 0)
        return kSpellFinished;
    int32_t& throwIn = instance.At(kMeteorThrowByte);
    // Taken before the decrement, so that the tests below are true only in the update that reaches
    // their value. Without it, a counter resting at 0 would throw again in the ninth update.
    const bool counting = throwIn > 0;
    if (counting)
        --throwIn;
    // Counting down from 8, the counter stands at 1 after the seventh update, one pulse before the
    // throw.
    if (counting && throwIn == kMeteorRingPulse)
        SpawnMeteorRings(instance.source);
    if (counting && throwIn == 0 && instance.source.IsNpc()) {
        // One roll serves the whole throw, so every target's projectile carries the same damage.
        const int32_t damage = SpellRandomPlus(SpellTable("MeteorStrikeRandomDamage").At(instance.Level()),
                                               SpellTable("MeteorStrikeDamage").At(instance.Level()));
        instance.At(kMeteorDamageByte) = damage;
        if (const CAgent* caster = SpellCaster(instance)) {
            for (const CSpellTarget& record : instance.targets) {
                // An agent is aimed at by its id and a bare position by its coordinates; a record
                // that is neither gets no projectile.
                if (record.IsNpc())
                    LaunchSpellProjectileAtAgent(caster->Index, record.id, kMeteorLauncher, damage,
                                                 kMeteorDamageKind);
                else if (record.kind & kTargetKindPosition)
                    LaunchSpellProjectileAtPoint(caster->Index, record.x, record.y, record.z, kMeteorLauncher,
                                                 damage, kMeteorDamageKind);
            }
        }
        // The cast is reported and the sound played even when the caster's agent is gone and
        // nothing was thrown.
        SpellCastingFinished(instance);
        if (instance.sound && g_SoundManager)
            g_SoundManager->PlayVariant(instance.sound, kMeteorThrowVariant);
    }
    return CountDownAt(instance, kMeteorLifeByte);
}

void SpellMeteorStrike::End(CSpellInstance& instance)
{
    LowerSpecialEffects(instance, kMeteorCountedByte);
    instance.done = 1;
    instance.At(kMeteorLifeByte) = 0;
    // A counter above 0 means the spell ended before the throw, so Update has not reported the
    // cast yet.
    if (instance.At(kMeteorThrowByte) > 0)
        SpellCastingFinished(instance);
    // The throw's sound is not needed past the strike.
    if (instance.sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(instance.sound);
    // Cleared so that the released sound is not played or released again through this instance.
    instance.sound = nullptr;
    instance.At(kMeteorSoundByte) = 0;
}

void SpellHeld::Lightning(CSpellInstance& instance, TSpellHeld& held)
{
    // Adds to the total instead of setting it, so one record can gather several instances. The
    // counted byte is 1 only between the raise in Begin and the lowering in End.
    held.specialEffects += instance.At(kLightningCountedByte) != 0 ? 1 : 0;
}

void SpellHeld::MeteorStrike(CSpellInstance& instance, TSpellHeld& held)
{
    // Counts the same way as lightning, from the meteor strike's own byte.
    held.specialEffects += instance.At(kMeteorCountedByte) != 0 ? 1 : 0;
}
