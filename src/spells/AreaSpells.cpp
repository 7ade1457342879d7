/*
 * Implements the area spells as sets of Setup, Begin, Update and End handlers that keep their
 * state in the spell instance. Setup fills in source, targets and first timings; Begin usually
 * replaces the timings and spawns the opening effects. Update counts down a delay, whose end marks
 * the finished cast and often the real strike, and a life, whose end returns kSpellCallEnd. End
 * marks the instance done and reports the cast if the delay was still running. Effects are placed
 * in world coordinates, while bolts and explosions take points converted to map coordinates first.
 */
#include "spells/AreaSpells.h"

#include "agents/Agent.h"
#include "agents/AgentHarm.h"
#include "agents/Visualizer.h"
#include "core/RandomTable.h"
#include "core/StoryEvents.h"
#include "effects/BoltEffect.h"
#include "effects/ExplosionManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "rules/Statistics.h"
#include "spellfx/SpawnPatterns.h"
#include "spells/MagicSemantic.h"
#include "spells/MagicSpikes.h"
#include "spells/SpellTables.h"
#include "spells/SpellTypes.h"
#include "spells/SpellVisualSupport.h"
#include "spells/TransformationSpells.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kAreaList = 2;
constexpr int32_t kAreaDelay = 8;
// From this facing on the caster's picture counts as mirrored, so its hot spot is measured from
// the right edge.
constexpr int32_t kAreaFacingFromRight = 9;
// Request bytes of the poison cloud, whose delay and life change places.
constexpr int32_t kCloudDelayByte = 60;
constexpr int32_t kCloudLifeByte = 64;
constexpr int32_t kWallOfSmokeType = 34;
// Agent flags that spare an agent VoraneDeath: peaceful, dying, dead.
constexpr uint32_t kVoraneSpared = SF_Peaceful | SF_Dying | SF_Dead;
constexpr int32_t kExplosionGasoline = 1;
constexpr int32_t kExplosionPoison = 4;
constexpr int32_t kMostSpikeFields = 256;

int32_t& AreaLife(CSpellInstance& instance)
{
    // This reference points into the instance's own data, as does the one from AreaDelay, so
    // writing through it carries the counter over to the next Update.
    return instance.At(kSpellLifeByte);
}

int32_t& AreaDelay(CSpellInstance& instance)
{
    return instance.At(kSpellDelayByte);
}

// Standard, with life = the total and delay = the cast phase.
bool AreaStandardSetup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    AreaLife(instance) = instance.totalFrames;
    AreaDelay(instance) = instance.cast;
    return true;
}

// Source, one target and the handlers; no phases.
bool AreaShortSetup(CMagicSemantic& engine, CSpellInstance& instance, int32_t life)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    engine.SetTypeHandlers(instance);
    // The callers pass a life one longer than this delay. With 8 and 9 the eighth Update reports
    // the cast and the ninth ends the spell.
    AreaDelay(instance) = kAreaDelay;
    AreaLife(instance) = life;
    instance.totalFrames = life;
    return true;
}

// Lowers a running delay; true when it ran out in this call.
bool AreaDelayRunsOut(int32_t& delay)
{
    // A delay that is already zero stays there, so the caller's action happens once: a delay of 2
    // answers false, then true, then false from there on.
    if (delay == 0)
        return false;
    return --delay == 0;
}

// Lowers the life: 1 when it was 1, else 0.
int32_t AreaLifeStep(int32_t& life)
{
    // Callers must turn away a life of 0 first. It would drop to -1 here and miss the end.
    return --life == 0 ? kSpellCallEnd : kSpellKeepRunning;
}

void AreaSound(CSpellInstance& instance, int32_t variant, const CSpellTarget& at)
{
    if (instance.owner)
        instance.owner->PlaySpellSound(instance, variant, at);
}

const CSpellTarget& AreaTargetOrSource(CSpellInstance& instance)
{
    return instance.targets.empty() ? instance.source : instance.targets[0];
}

void AreaEndReport(CSpellInstance& instance, int32_t delay)
{
    // A delay that is not zero means the countdown in Update did not run out, so the report is
    // made up for here. At zero the report is skipped, which avoids a second one.
    if (delay != 0)
        SpellCastingFinished(instance);
}

// The caster's pain point: its index and alignment when its agent exists.
CPainPointInfo CasterPainPoint(CSpellInstance& instance, bool* found = nullptr)
{
    // Without a caster the record keeps its default source and alignment, and callers that must
    // know ask through found.
    CPainPointInfo info;
    const CAgent* caster = SpellCaster(instance);
    if (caster) {
        info.source = caster->Index;
        info.alignment = caster->m_alignment;
    }
    if (found)
        *found = caster != nullptr;
    return info;
}

CVisualizer* AreaVisualizer(CAgent* agent)
{
    // The cast to CNpc is valid only for promoted agents, so the test has to come first. Other
    // agents and null give null.
    return agent && agent->IsPromoted() ? static_cast<CNpc*>(agent)->m_visualizer.get() : nullptr;
}

int32_t AreaRoll(const char* randomTable, const char* table, int32_t level)
{
    return SpellRandomPlus(SpellTable(randomTable).At(level), SpellTable(table).At(level));
}

void WorldPointToMap(const CSpellTarget& record, int32_t out[3])
{
    // WorldToMap converts in place, so the point is copied first and the spell's record stays in
    // world coordinates.
    out[0] = record.x;
    out[1] = record.y;
    out[2] = record.z;
    WorldToMap(out[0], out[1], out[2]);
}

} // namespace

int32_t SmokeBoltColour()
{
    // Green is capped at 15 and sits at bit 5 in both layouts, while red moves by one bit. With a
    // green of 15 the result is 0x79FF for 565 and 0x3DFF otherwise: full blue with red at 15.
    const int32_t green = std::min(15, g_EffectGreenMax);
    return (green << 5) + (g_EffectIs565 ? 0x781F : 0x3C1F);
}

// ---- the elemental bolt

bool SpellElementalBolt::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaStandardSetup(engine, instance);
}

void SpellElementalBolt::Begin(CSpellInstance& instance)
{
    CAgent* caster = SpellCaster(instance);
    if (caster && !instance.targets.empty()) {
        CPainPointInfo info = CasterPainPoint(instance);
        info.radius = 64;
        info.amount = 2 * instance.Level();
        info.damageType = kDamageLightning;
        int32_t animation = 244;
        // The element chooses only the pain kind and the animation; amount, radius and damage type
        // are the same for each.
        switch (instance.At(kBoltElementByte)) {
        case 1:
            info.kind = 3;
            animation = 209;
            break;
        case 0:
            info.kind = 2;
            animation = 212;
            break;
        default:
            info.kind = 1;
            break;
        }
        const CVisualizer* visualizer = AreaVisualizer(caster);
        const CSpellTarget& source = instance.source;
        if (source.imageIndex != -1 && visualizer && visualizer->imageData) {
            const TImageRecord& picture = *visualizer->imageData;
            const int32_t hotX = picture.box[0], hotY = picture.box[1];
            // The bolt leaves from the picture's hot spot. In a picture 100 wide with the spot at
            // 30, a mirrored caster uses 70.
            int32_t hand[3] = {visualizer->spriteX +
                                   (visualizer->targetFacing >= kAreaFacingFromRight ? picture.width - hotX : hotX),
                               visualizer->spriteY + hotY, 0};
            // The hand was worked out from the sprite's place on the map, but the line pattern is
            // given world points like the target's.
            MapToWorld(hand[0], hand[1], hand[2]);
            const CSpellTarget& target = instance.targets[0];
            SpawnLinePattern(hand[0], hand[1], hand[2], target.x, target.y + 64, target.z, animation, kAreaList,
                             32.0f, AreaDelay(instance), &info, 0);
        }
    }
    // Replaces the life from Setup, even if no bolt was spawned. The extra pulse puts the end one
    // Update after the cast report.
    AreaLife(instance) = AreaDelay(instance) + 1;
}

int32_t SpellElementalBolt::Update(CSpellInstance& instance)
{
    if (AreaLife(instance) == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(AreaDelay(instance)))
        SpellCastingFinished(instance);
    return AreaLifeStep(AreaLife(instance));
}

void SpellElementalBolt::End(CSpellInstance& instance)
{
    // A life of 0 makes a later Update return kSpellFinished without counting any further.
    AreaLife(instance) = 0;
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}

// ---- the wall of smoke

bool SpellWallOfSmoke::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    AreaStandardSetup(engine, instance);
    // A caster walls itself in once: its running wall ends first.
    if (!instance.targets.empty() && instance.targets[0].IsNpc() && instance.source.IsNpc()) {
        // Looks for walls that lie on this caster. Each search resumes one past the last hit,
        // because an instance that was skipped or ended could otherwise be found again without
        // end.
        for (int32_t at = engine.FindSpellOnTarget(instance.source.id, kWallOfSmokeType, 0); at >= 0;
             at = engine.FindSpellOnTarget(instance.source.id, kWallOfSmokeType, at + 1)) {
            CSpellInstance& other = engine.Instance(at);
            // The search may come upon the instance being set up, which must not end itself.
            if (&other == &instance || other.done)
                continue;
            if (other.end)
                other.end(other);
        }
    }
    return true;
}

void SpellWallOfSmoke::Begin(CSpellInstance& instance)
{
    // The trail is one flat array with a group of words for each post: x, y, z and the remaining
    // life. A life of zero marks a post that no longer burns.
    instance.trail.assign(size_t(kSmokeTrailGrowth * kSmokeTrailWords), 0);
    instance.At(kSmokeTrailCountByte) = 0;
    instance.At(kSmokeTrailCapacityByte) = kSmokeTrailGrowth;
    // The start position counts as the last point, so the first post is laid only after the caster
    // has moved.
    instance.At(kSmokeLastPointByte) = instance.source.x;
    instance.At(kSmokeLastPointByte + 4) = instance.source.y;
    instance.At(kSmokeLastPointByte + 8) = instance.source.z;
    AreaDelay(instance) = kAreaDelay;
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
    // The wall lasts as long as its own table says for the level, not for the total frames stored
    // by Setup.
    AreaLife(instance) = SpellTableSeconds("WallOfSmokeDuration", instance.Level());
    instance.At(kSmokeCheckByte) = 0;
}

namespace {

int32_t* SmokePoint(CSpellInstance& instance, int32_t i)
{
    // The pointer is valid only until the trail is resized, so fetch it again after the trail has
    // grown.
    return &instance.trail[size_t(i * kSmokeTrailWords)];
}

void StoreSmokePoint(int32_t* point, const CSpellTarget& at)
{
    point[0] = at.x;
    point[1] = at.y;
    point[2] = at.z;
    point[3] = kSmokePointLife;
}

// Every 16 pulses a caster that moved leaves a post where it stands.
void CheckSmokeTrail(CSpellInstance& instance)
{
    int32_t& check = instance.At(kSmokeCheckByte);
    // After a check sets the counter to 16, the next 16 calls only count down and the one after
    // them looks again.
    if (check != 0) {
        --check;
        return;
    }
    check = 16;
    const CSpellTarget& source = instance.source;
    int32_t* last = &instance.At(kSmokeLastPointByte);
    if (source.x == last[0] && source.y == last[1] && source.z == last[2])
        return;
    AreaSound(instance, 1, source);
    int32_t& count = instance.At(kSmokeTrailCountByte);
    int32_t& capacity = instance.At(kSmokeTrailCapacityByte);
    for (int32_t i = 0; i < capacity; ++i) {
        if (SmokePoint(instance, i)[3] == 0) {
            StoreSmokePoint(SmokePoint(instance, i), source);
            break;
        }
    }
    if (count >= capacity) {
        // Capacity and trail must grow together before the store below: the new post would
        // otherwise lie past the end, and Update compares the two before it uses the trail.
        capacity += kSmokeTrailGrowth;
        instance.trail.resize(size_t(capacity * kSmokeTrailWords), 0);
    }
    StoreSmokePoint(SmokePoint(instance, count), source);
    ++count;
    // The last point changes only when a post is laid, so a caster standing still adds none.
    last[0] = source.x;
    last[1] = source.y;
    last[2] = source.z;
}

void SmokeBolt(const int32_t from[3], const int32_t to[3], int32_t raise)
{
    new CBoltEffect(from[0], from[1], from[2] + raise, to[0], to[1], to[2] + raise, SmokeBoltColour(), 8, 16);
}

// Pain, three bolts and two posts between trail points i and i + 1.
void SmokeFence(CSpellInstance& instance, int32_t i, const CPainPointInfo& info)
{
    const int32_t* a = SmokePoint(instance, i);
    const int32_t* b = SmokePoint(instance, i + 1);
    SpawnPainPointLine(a[0], a[1], a[2], b[0], b[1], b[2], 16.0f, 0, &info, 8);
    // The pain line above takes world points and the bolts take map points. Converting copies
    // keeps the trail itself in world coordinates.
    int32_t from[3] = {a[0], a[1], a[2]}, to[3] = {b[0], b[1], b[2]};
    WorldToMap(from[0], from[1], from[2]);
    WorldToMap(to[0], to[1], to[2]);
    // The three bolts run at heights 0, 32 and 64, one above the other, between the same two
    // posts.
    for (int32_t raise : {0, 32, 64})
        SmokeBolt(from, to, raise);
    for (const int32_t* post : {a, b})
        SpawnLinePattern(post[0], post[1] - 16, post[2], post[0], post[1] + 64, post[2], 211, kAreaList, 16.0f, 0,
                         nullptr, 0);
}

} // namespace

int32_t SpellWallOfSmoke::Update(CSpellInstance& instance)
{
    if (AreaLife(instance) == 0)
        return kSpellFinished;
    int32_t& delay = AreaDelay(instance);
    if (AreaDelayRunsOut(delay))
        SpellCastingFinished(instance);
    const int32_t capacity = instance.At(kSmokeTrailCapacityByte);
    // The wall works only after the cast delay. The size test keeps SmokePoint inside the trail,
    // and the zero capacity left by End also stops the block here.
    if (delay == 0 && capacity > 0 && int64_t(instance.trail.size()) >= int64_t(capacity) * kSmokeTrailWords) {
        // The source has to be refreshed before the trail check, which compares its position with
        // the last post.
        CMagicSemantic::RefreshTarget(instance.source);
        if (instance.At(kSmokeTrailCountByte) < kSmokeMostPosts)
            CheckSmokeTrail(instance);
        bool found = false;
        CPainPointInfo info = CasterPainPoint(instance, &found);
        if (found) {
            // The damage is rolled anew in each pulse, and all fences raised in that pulse share
            // the roll. Without a caster the fields keep their defaults.
            info.amount = AreaRoll("WallOfSmokeRandomDamage", "WallOfSmokeDamage", instance.Level());
            info.damageType = kDamageLightning;
            info.radius = 8;
            info.kind = 0;
            info.reaction = 2;
            info.cooldown = 64;
        }
        const int32_t count = instance.At(kSmokeTrailCountByte);
        // A section needs two posts and lives by the first one's counter. The newest post
        // therefore does not age until another follows it.
        for (int32_t i = 0; i + 1 < count; ++i) {
            int32_t& life = SmokePoint(instance, i)[3];
            if (life == 0)
                continue;
            // The fence is renewed on multiples of 8 only: a life of 16 raises it at 16 and again
            // at 8, and the section is over at 0.
            if (life % 8 == 0)
                SmokeFence(instance, i, info);
            --life;
        }
        // While more posts can still be laid, a loose bolt joins the newest post to the caster in
        // each pulse.
        if (count < kSmokeMostPosts && instance.source.IsNpc() && SpellCaster(instance)) {
            int32_t caster[3];
            WorldPointToMap(instance.source, caster);
            int32_t from[3], to[3] = {caster[0], caster[1], caster[2]};
            if (count == 0) {
                std::copy(caster, caster + 3, from);
                // With no post yet, the bolt starts at the caster and ends at a random point, up
                // to 16 to either side in x and 16 to 47 lower in y.
                to[0] = caster[0] + Rand() % 32 - 16;
                to[1] = caster[1] - Rand() % 32 - 16;
            } else {
                CSpellTarget last;
                const int32_t* point = SmokePoint(instance, count - 1);
                last.x = point[0];
                last.y = point[1];
                last.z = point[2];
                WorldPointToMap(last, from);
                if (count == 1) {
                    // With a single post, the caster's end of the bolt jitters by -16 to 15 on
                    // both axes. From two posts on it meets the caster exactly.
                    to[0] += Rand() % 32 - 16;
                    to[1] += Rand() % 32 - 16;
                }
            }
            new CBoltEffect(from[0], from[1], from[2], to[0], to[1], to[2], SmokeBoltColour(), 8, 16);
        }
    }
    return AreaLifeStep(AreaLife(instance));
}

void SpellWallOfSmoke::End(CSpellInstance& instance)
{
    instance.trail.clear();
    // Clearing alone would keep the memory allocated, so the storage is given back as well.
    instance.trail.shrink_to_fit();
    instance.At(kSmokeTrailCountByte) = 0;
    instance.At(kSmokeTrailCapacityByte) = 0;
    instance.done = 1;
    AreaLife(instance) = 0;
    AreaEndReport(instance, AreaDelay(instance));
}

// ---- the meteor shower

bool SpellMeteorShower::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaStandardSetup(engine, instance);
}

void SpellMeteorShower::Begin(CSpellInstance& instance)
{
    bool found = false;
    CPainPointInfo info = CasterPainPoint(instance, &found);
    if (found) {
        // One roll serves the whole shower: every meteor carries the same pain record.
        info.amount = AreaRoll("MeteorShowerRandomDamage", "MeteorShowerDamage", instance.Level());
        info.damageType = kDamageLightning | kDamageFire;
        info.radius = 8;
        info.kind = 0;
        info.cooldown = 64;
    }
    const CSpellTarget& target = AreaTargetOrSource(instance);
    int32_t x = target.x, y = target.y, z = target.z;
    const int32_t e = g_ScreenHeight;
    int32_t a = AreaDelay(instance);
    // The first meteor falls on the target itself, from one screen height above it and a quarter
    // of that to the side.
    SpawnLinePattern(x + e / 4, y + e, z + e / 4, x, y, z, 244, kAreaList, 16.0f, a, &info, 0);
    z -= 64;
    float angle = 0.0f;
    // The angles 0 to 3.0 in steps of 0.5 give seven more meteors. Each step goes 32 units in a
    // turning direction, so the impacts bend in a half circle from z - 64 to about z + 58. Each
    // meteor is passed a delay two pulses longer than the one before.
    do {
        SpawnLinePattern(x + e / 4, y + e, z + e / 4, x, y, z, 244, kAreaList, 24.0f, a, &info, 0);
        x = int32_t(float(x) + 32.0f * std::cos(angle));
        z = int32_t(float(z) + 32.0f * std::sin(angle));
        y += 8;
        angle += 0.5f;
        a += 2;
    } while (angle < 3.1459265f);
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
}

int32_t SpellMeteorShower::Update(CSpellInstance& instance)
{
    if (AreaLife(instance) == 0)
        return kSpellFinished;
    // Only an NPC source reports the cast and plays the second sound here; the countdown itself
    // runs for any source.
    if (AreaDelayRunsOut(AreaDelay(instance)) && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        AreaSound(instance, 1, AreaTargetOrSource(instance));
    }
    return AreaLifeStep(AreaLife(instance));
}

void SpellMeteorShower::End(CSpellInstance& instance)
{
    AreaLife(instance) = 0;
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}

// ---- the spike field

bool SpellSpikes::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    engine.FillInSource(instance);
    engine.FillInTarget(instance);
    // The count comes from the data file: a sane bound keeps a wrong entry
    // from making a ring without end.
    const int32_t more = std::clamp(SpellTable("SpikesAmount").At(instance.Level()), 0, kMostSpikeFields) - 1;
    // The first target is already filled in, so the ring adds one fewer than the table's amount: 5
    // builds 4 more, while 0 and 1 build none.
    if (more > 0)
        engine.BuildRingTargets(instance, more, 64);
    engine.SetTypeHandlers(instance);
    instance.totalFrames = engine.TakeTiming(instance);
    AreaLife(instance) = instance.totalFrames;
    AreaDelay(instance) = instance.cast;
    return true;
}

void SpellSpikes::Begin(CSpellInstance& instance)
{
    StartSpellVisual(instance, new CMagicSpikes);
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
    // Delay and life are equal, so both run out in the twentieth Update. It handles the delay
    // first, so the cast is reported before the end is asked for and End finds nothing left to
    // report.
    AreaDelay(instance) = 20;
    AreaLife(instance) = 20;
}

int32_t SpellSpikes::Update(CSpellInstance& instance)
{
    // The spikes keep life and delay in the same bytes as the meteor shower, so its countdown and
    // its end serve here too. A change there changes both spells.
    return SpellMeteorShower::Update(instance);
}

void SpellSpikes::End(CSpellInstance& instance)
{
    SpellMeteorShower::End(instance);
}

// ---- VoraneDeath

bool SpellVoraneDeath::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaStandardSetup(engine, instance);
}

void SpellVoraneDeath::Begin(CSpellInstance& instance)
{
    const CSpellTarget& source = instance.source;
    SpawnFlourishArc(1, source, 214, 8);
    SpawnFlourishArc(2, source, 214, 16);
    const int32_t third = SpawnFlourishArc(3, source, 214, 16);
    // The cast phase is read before it is overwritten. With a cast of 10 and 30 returned for the
    // third arc, both counters become 40; the last two arcs then lengthen the life only, so the
    // deaths come before the end.
    AreaDelay(instance) = AreaLife(instance) = third + AreaDelay(instance);
    AreaLife(instance) += SpawnFlourishArc(4, source, 214, 24);
    AreaLife(instance) += SpawnFlourishArc(5, source, 214, 32);
    if (!instance.targets.empty()) {
        const CSpellTarget& target = instance.targets[0];
        const int32_t delays[5] = {8, 16, 16, 24, 32};
        for (int32_t arc = 1; arc <= 5; ++arc)
            SpawnFlourishArc(arc, target, 214, delays[arc - 1]);
        // The target is locked for as many pulses as the delay has, up to the moment of the
        // strike.
        if (CAgent* agent = SpellFirstTarget(instance))
            agent->Lock(AreaDelay(instance));
    }
    StartSpellVisual(instance, MakeSpellVisual("CDeathEffect3Magic"));
    CreateSpellSound(instance);
    AreaSound(instance, 0, source);
}

int32_t SpellVoraneDeath::Update(CSpellInstance& instance)
{
    if (AreaLife(instance) == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(AreaDelay(instance)) && instance.source.IsNpc()) {
        // If the caster is gone by now, nobody dies and no cast is reported, because the death
        // event needs the caster's index.
        if (CAgent* caster = SpellCaster(instance)) {
            SpellCastingFinished(instance);
            for (const CSpellTarget& record : instance.targets) {
                CAgent* target = SpellRecordAgent(record);
                // Spares targets whose agent no longer exists, those with one of the sparing state
                // flags and those that cannot die. The others die outright, with no damage roll.
                if (!target || (target->StateFlags & kVoraneSpared) || (target->ExtraFlags & XF_CannotDie))
                    continue;
                AgentDie(*target, 0);
                RaiseNpcDiedEvents(target->Index, caster->Index);
            }
            AreaSound(instance, 1, AreaTargetOrSource(instance));
        }
    }
    return AreaLifeStep(AreaLife(instance));
}

void SpellVoraneDeath::End(CSpellInstance& instance)
{
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}

// ---- the burning columns

bool SpellBurningColumns::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaStandardSetup(engine, instance);
}

void SpellBurningColumns::Begin(CSpellInstance& instance)
{
    AreaDelay(instance) = kAreaDelay;
    // The life ends one pulse after the columns appear. They are spawned as effects of their own,
    // and the instance keeps no hold on them.
    AreaLife(instance) = kAreaDelay + 1;
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
}

int32_t SpellBurningColumns::Update(CSpellInstance& instance)
{
    if (AreaLife(instance) == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(AreaDelay(instance)) && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        CPainPointInfo info = CasterPainPoint(instance);
        // The damage is rolled once, so all six columns burn with the same amount.
        info.amount = AreaRoll("BurnRandomDamage", "BurnDamage", instance.Level());
        info.damageType = kDamageFire;
        info.radius = 96;
        info.kind = 0;
        info.cooldown = 4;
        const CSpellTarget& target = AreaTargetOrSource(instance);
        // Offsets from the target and a start delay for each column. The different delays light
        // them one by one: the column at (60, 30) has delay 0 and the one at (0, 60) has 6.
        const struct {
            int32_t dx, dy, dz, delay;
        } columns[6] = {{-40, 0, 0, 4}, {40, 0, 0, 5}, {-60, 30, 0, 3}, {60, 30, 0, 0}, {0, 30, 0, 2}, {0, 60, 0, 6}};
        for (const auto& column : columns)
            SpawnLoopedEffect(259, 260, 261, kAreaList, target.x + column.dx, target.y + column.dy,
                              target.z + column.dz, 128, &info, column.delay);
        AreaSound(instance, 1, target);
    }
    return AreaLifeStep(AreaLife(instance));
}

void SpellBurningColumns::End(CSpellInstance& instance)
{
    AreaLife(instance) = 0;
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}

// ---- the poison cloud

bool SpellPoisonCloud::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    StandardSpellSetup(engine, instance);
    // The shared setup does not fit here, since it would write life and delay into each other's
    // bytes. Every handler of this spell has to use the cloud's own constants.
    instance.At(kCloudLifeByte) = instance.totalFrames;
    instance.At(kCloudDelayByte) = instance.cast;
    return true;
}

void SpellPoisonCloud::Begin(CSpellInstance& instance)
{
    instance.At(kCloudDelayByte) = kAreaDelay;
    // Stands in for the flight time when there is no target, so the life below still gets a valid
    // length of 16.
    int32_t flight = kAreaDelay;
    if (!instance.targets.empty()) {
        const CSpellTarget& source = instance.source;
        const CSpellTarget& target = instance.targets[0];
        flight = SpawnLinePattern(source.x, source.y + 64, source.z, target.x, target.y + 64, target.z, 212,
                                  kAreaList, 48.0f, kAreaDelay, nullptr, 0);
    }
    instance.At(kCloudLifeByte) = flight + kAreaDelay;
    if (!instance.targets.empty() && g_ExplosionManager) {
        int32_t at[3];
        WorldPointToMap(instance.targets[0], at);
        const int32_t level = instance.Level();
        const int32_t damage = AreaRoll("PoisonCloudRandomDamage", "PoisonCloudDamage", level);
        const CAgent* caster = instance.source.IsNpc() ? SpellCaster(instance) : nullptr;
        const int32_t cloud = g_ExplosionManager->CreateExplosion(
            -1, at[0], at[1], at[2], kExplosionPoison, damage, SpellTable("PoisonCloudAmount").At(level), level,
            caster ? caster->Index : -1);
        // The cloud waits for 80 percent of the spell's life, 40 pulses for a life of 50.
        // Multiplying first matters, as 8 / 10 alone would be 0 in integers.
        g_ExplosionManager->SetStartDelay(cloud, instance.At(kCloudLifeByte) * 8 / 10);
    }
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
}

int32_t SpellPoisonCloud::Update(CSpellInstance& instance)
{
    if (instance.At(kCloudLifeByte) == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(instance.At(kCloudDelayByte)) && instance.source.IsNpc()) {
        SpellCastingFinished(instance);
        AreaSound(instance, 1, AreaTargetOrSource(instance));
    }
    return AreaLifeStep(instance.At(kCloudLifeByte));
}

void SpellPoisonCloud::End(CSpellInstance& instance)
{
    instance.done = 1;
    AreaEndReport(instance, instance.At(kCloudDelayByte));
}

// ---- the elemental strike

bool SpellElementalStrike::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaShortSetup(engine, instance, kAreaDelay + 1);
}

void SpellElementalStrike::Begin(CSpellInstance& instance)
{
    AreaDelay(instance) = kAreaDelay;
    AreaLife(instance) = kAreaDelay + 1;
    // The counters are already set at this point, so a spell without a caster still runs out
    // normally.
    if (!SpellCaster(instance))
        return;
    const auto arc = [](const CSpellTarget& at) {
        SpawnArcPattern(at.x, at.y + 32, at.z, at.x - 40, at.y + 32, at.z + 40, 254, kAreaList, 4, nullptr);
    };
    arc(instance.source);
    if (!instance.targets.empty())
        arc(instance.targets[0]);
    if (CAgent* target = SpellFirstTarget(instance)) {
        const CSpellTarget& record = instance.targets[0];
        // The sparks are scattered over the target's own picture, so they need a visualizer, a
        // valid image number and a loaded image. The lock below does not depend on them.
        if (AreaVisualizer(target) && record.picture && record.imageIndex != -1 && g_ImageManager) {
            if (const TImageRecord* image = g_ImageManager->GetImage(record.imageIndex, record.imageList))
                SpawnScatterOnSprite(record.projX, record.projY, record.projZ, image, 102, kAreaList, 3, 5);
        }
        target->Lock(AreaLife(instance));
    }
    CreateSpellSound(instance);
    AreaSound(instance, 0, AreaTargetOrSource(instance));
}

int32_t SpellElementalStrike::Update(CSpellInstance& instance)
{
    int32_t& life = AreaLife(instance);
    if (life == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(AreaDelay(instance)))
        SpellCastingFinished(instance);
    // The life is tested before it is lowered, so starting from 9 it strikes at 9, 6 and 3: three
    // hits, each with its own damage and element.
    if (life > 0 && life % 3 == 0) {
        if (CAgent* target = SpellFirstTarget(instance)) {
            CAgent* caster = instance.source.IsNpc() ? SpellCaster(instance) : nullptr;
            const int32_t damage = AreaRoll("ElementalStrikeRandomDamage", "ElementalStrikeDamage", instance.Level());
            const int32_t r = Rand() % 100;
            // Of the hundred values, 0 to 32 give fire, 33 to 65 poison and 66 to 99 lightning.
            const int32_t kind = r <= 32 ? kDamageFire : r > 65 ? kDamageLightning : kDamagePoison;
            AgentHitByEffect(*target, caster, damage, kind, 0, 0);
        }
    }
    return AreaLifeStep(life);
}

void SpellElementalStrike::End(CSpellInstance& instance)
{
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}

// ---- the explosion wave

bool SpellExplode::Setup(CMagicSemantic& engine, CSpellInstance& instance)
{
    return AreaShortSetup(engine, instance, kAreaDelay + 1);
}

void SpellExplode::Begin(CSpellInstance& instance)
{
    AreaDelay(instance) = kAreaDelay;
    int32_t wave = kAreaDelay;
    if (!instance.targets.empty()) {
        const CSpellTarget& source = instance.source;
        const CSpellTarget& target = instance.targets[0];
        wave = SpawnSineWavePattern(source.x, source.y + 64, source.z, target.x, target.y, target.z, 189, kAreaList,
                                    8.0f, kAreaDelay, 0.4f, 16.0f, nullptr, 0);
    }
    // Overrides the short life from Setup so that the spell outlasts the wave, because the blast
    // comes only when this life runs out.
    AreaLife(instance) = wave + kAreaDelay;
    CreateSpellSound(instance);
    AreaSound(instance, 0, instance.source);
}

int32_t SpellExplode::Update(CSpellInstance& instance)
{
    int32_t& life = AreaLife(instance);
    if (life == 0)
        return kSpellFinished;
    if (AreaDelayRunsOut(AreaDelay(instance)))
        SpellCastingFinished(instance);
    // Lowers the life itself, without AreaLifeStep, because the blast belongs to the last pulse. A
    // spell ended early through End does not explode.
    if (--life != 0)
        return kSpellKeepRunning;
    if (!instance.targets.empty() && g_ExplosionManager) {
        int32_t at[3];
        WorldPointToMap(instance.targets[0], at);
        const CAgent* caster = instance.source.IsNpc() ? SpellCaster(instance) : nullptr;
        const int32_t level = instance.Level();
        // Without a caster the blast gets -1 for both alignment and owner. The target's position
        // is read now, at the end of the life, and not when the wave set out.
        const int32_t blast = g_ExplosionManager->CreateExplosion(
            caster ? caster->m_alignment : -1, at[0], at[1], at[2], kExplosionGasoline,
            SpellTable("ExplodeDamage").At(level), 0, level, caster ? caster->Index : -1);
        g_ExplosionManager->SetTrigger(blast, 1);
    }
    return kSpellCallEnd;
}

void SpellExplode::End(CSpellInstance& instance)
{
    AreaEndReport(instance, AreaDelay(instance));
    instance.done = 1;
}
