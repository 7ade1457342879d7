/*
 * Animates flames and sparks as small records that Tick steps and Execute draws. The flame visual
 * moves while the instance's execute is -1 and the spark visual once it is anything else, so they
 * cover the two halves of one flight. In both, word 3 picks the animation and word 4 the frame,
 * counted from 1, with 0 for not shown. Only the ids are saved, so Load releases the old
 * animations and requests new ones. The third visual just emits a light by name.
 */
#include "spells/FireballVisuals.h"

#include "core/RandomTable.h"
#include "graphics/ImageManager.h"
#include "spells/ProjectileIo.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <cstdlib>

using namespace ProjectileIo;

namespace {

constexpr int32_t kMaxFlames = 4096;
constexpr int32_t kMaxFlameAnimations = 64;

// trunc((2 × rand()/32767 − 1) × range)
int32_t Spread(int32_t range)
{
    // The result lies between -range and range: for range 10, a Rand() of 0 gives -10 and kRandMax
    // gives 10. The cast cuts toward zero, so small offsets gather at 0.
    return int32_t((2.0f * float(Rand()) / float(kRandMax) - 1.0f) * float(range));
}

// Keeps the order of ids, so an index into ids is also the index of its animation. What is
// requested here must go back through ReleaseAll.
std::vector<TSpriteAnimation> RequestAll(const std::vector<int32_t>& ids, int32_t list)
{
    std::vector<TSpriteAnimation> animations(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        animations[i].Request(ids[i], list);
    return animations;
}

void ReleaseAll(std::vector<TSpriteAnimation>& animations)
{
    for (TSpriteAnimation& animation : animations)
        animation.Release();
}

// Null for word 3 at 0, which means no animation, and for a number past the list; callers skip
// such a record.
const TSpriteAnimation* AnimationOf(const std::vector<TSpriteAnimation>& animations, const TFlameRecord& flame)
{
    const int32_t index = flame.words[3] - 1;
    return index >= 0 && index < int32_t(animations.size()) ? &animations[size_t(index)] : nullptr;
}

bool Flying(const CSpellInstance* instance)
{
    return instance && instance->execute == -1;
}

const CSpellTarget* FirstTarget(const CSpellInstance* instance)
{
    return instance && !instance->targets.empty() ? &instance->targets[0] : nullptr;
}

void DrawFlameImage(const TImageRecord* image, int32_t x, int32_t y, int32_t depth, int32_t flags)
{
    if (!image || !image->Sprite())
        return;
    // Subtracting the image's first point puts that point, not the image's corner, on x, y.
    g_ScriptRuntime.Target().DrawEffect(image->Sprite(), x - image->points[0], y - image->points[1], depth, 0, 0,
                                        flags, 255, 0);
}

// LoadFlames reads the same fields in the same order; a change to one needs the same change in the
// other, and older saves would no longer fit.
void SaveFlames(TSaveStream& stream, const std::vector<TFlameRecord>& flames, const std::vector<int32_t>& ids,
                const int32_t reserved[3], int32_t spread, int32_t list)
{
    PutInt(stream, int32_t(flames.size()));
    for (const TFlameRecord& flame : flames)
        for (int32_t word : flame.words)
            PutInt(stream, word);
    PutInt(stream, int32_t(ids.size()));
    for (int32_t id : ids)
        PutInt(stream, id);
    for (int i = 0; i < 3; ++i)
        PutInt(stream, reserved[i]);
    PutInt(stream, spread);
    PutInt(stream, list);
}

void LoadFlames(TSaveStream& stream, std::vector<TFlameRecord>& flames, std::vector<int32_t>& ids,
                int32_t reserved[3], int32_t& spread, int32_t& list)
{
    // The count is checked before it sizes the vector, so a damaged save cannot ask for a huge
    // allocation.
    flames.assign(size_t(GetBounded(stream, 0, kMaxFlames, "a fire visual's flame count")), TFlameRecord{});
    for (TFlameRecord& flame : flames)
        for (int32_t& word : flame.words)
            word = GetInt(stream);
    ids.assign(size_t(GetBounded(stream, 0, kMaxFlameAnimations, "a fire visual's animation count")), 0);
    for (int32_t& id : ids)
        id = GetInt(stream);
    for (int i = 0; i < 3; ++i)
        reserved[i] = GetInt(stream);
    spread = GetInt(stream);
    list = GetInt(stream);
    // A saved animation number outside the ids shows nothing.
    for (TFlameRecord& flame : flames)
        if (flame.words[3] < 0 || flame.words[3] > int32_t(ids.size()))
            flame.words[3] = 0;
}

// A saved frame past its animation's end is not shown.
void DropFramesPastTheEnd(std::vector<TFlameRecord>& flames, const std::vector<TSpriteAnimation>& animations)
{
    for (TFlameRecord& flame : flames) {
        // Frame counts come from the requested animations, so Load must call RequestAll first.
        // With 8 frames, a saved 8 stays and a 9 becomes 0.
        const TSpriteAnimation* animation = AnimationOf(animations, flame);
        if (flame.words[4] < 0 || flame.words[4] > (animation ? animation->frames : 0))
            flame.words[4] = 0;
    }
}

// Positions and velocities of a saved record may hold any value: they wrap.
int32_t Wrapped(int32_t value, int32_t change)
{
    // Unsigned addition wraps by definition, where signed overflow would be undefined: 2147483647
    // plus 1 gives -2147483648.
    return int32_t(uint32_t(value) + uint32_t(change));
}

} // namespace

CFireBallSpell::CFireBallSpell(int32_t flameCount, int32_t spreadValue, int32_t animationCount, const int32_t* idList,
                               int32_t imageList)
    : ids(idList, idList + (animationCount > 0 ? animationCount : 0)), spread(spreadValue), list(imageList)
{
    animations = RequestAll(ids, list);
    flames.resize(size_t(flameCount > 0 ? flameCount : 0));
    // Without ids the records keep word 3 at 0 and are never drawn; the test also ensures that
    // AnimationOf below finds an animation.
    for (size_t j = 0; j < flames.size() && !ids.empty(); ++j) {
        TFlameRecord& flame = flames[j];
        // Shares the animations out in even runs: with 3 ids and 10 flames, flames 0 to 3 get
        // number 1, 4 to 6 get 2 and 7 to 9 get 3. The product is taken in 64 bits before the
        // division.
        flame.words[3] = int32_t(int64_t(ids.size()) * int64_t(j) / int64_t(flames.size())) + 1;
        flame.words[0] = Spread(spread);
        flame.words[1] = Spread(spread);
        // A random first frame keeps the flames from flickering in step.
        flame.words[4] = 1 + Rand() % AnimationOf(animations, flame)->frames;
    }
}

CFireBallSpell::~CFireBallSpell()
{
    ReleaseAll(animations);
}

// Starts a burnt-out flame again at a new spot from its first frame; it keeps its animation.
void CFireBallSpell::Place(TFlameRecord& flame)
{
    flame.words[0] = Spread(spread);
    flame.words[1] = Spread(spread);
    flame.words[4] = 1;
}

int32_t CFireBallSpell::Tick()
{
    if (Flying(instance))
        for (TFlameRecord& flame : flames) {
            const TSpriteAnimation* animation = AnimationOf(animations, flame);
            if (!animation)
                continue;
            // With 8 frames, a flame on frame 8 steps to 9 and is placed anew. A flame that Load
            // set to 0 steps to 1 here and so comes back.
            if (++flame.words[4] > animation->frames)
                Place(flame);
        }
    return CMagicVisual::Tick();
}

void CFireBallSpell::Execute()
{
    const CSpellTarget* target = FirstTarget(instance);
    g_ScriptRuntime.BeginDraw(this, instance ? instance->source.height : 0);
    if (target && Flying(instance) && target->picture) {
        int32_t bx = 0, by = 0;
        // The target is projected once and words 0 and 1 are added afterwards, so a flame's
        // offsets are in screen units and follow the projectile.
        g_ScriptRuntime.ScreenPoint(float(target->x), float(target->y), float(target->z), bx, by);
        for (const TFlameRecord& flame : flames) {
            const TSpriteAnimation* animation = AnimationOf(animations, flame);
            if (flame.words[4] != 0 && animation)
                DrawFlameImage(animation->Frame(flame.words[4] - 1), bx + flame.words[0], by + flame.words[1],
                               target->height + 1, kFlameDrawFlags);
        }
    }
    // The light needs only a target: it is emitted even when the flight is over or the picture is
    // missing and no flame is drawn.
    if (!target)
        return;
    static const char* const kLight[] = {"Fireball 1 Light"};
    const float values[5] = {float(target->x), float(target->y), float(target->z), 1.0f, float(frameCounter)};
    g_ScriptRuntime.EmitLight(kLight, values);
}

void CFireBallSpell::Save(TSaveStream& stream)
{
    CMagicVisual::Save(stream);
    SaveFlames(stream, flames, ids, reserved, spread, list);
}

void CFireBallSpell::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    // Must come before RequestAll replaces the vector, while the old animations can still be
    // released.
    ReleaseAll(animations);
    LoadFlames(stream, flames, ids, reserved, spread, list);
    animations = RequestAll(ids, list);
    DropFramesPastTheEnd(flames, animations);
}

CFireBallExplosionSpell::CFireBallExplosionSpell(int32_t sparkCount, int32_t spreadValue, int32_t animationCount,
                                                 const int32_t* idList, int32_t imageList, int32_t speedValue,
                                                 int32_t flags)
    : ids(idList, idList + (animationCount > 0 ? animationCount : 0)), spread(spreadValue), list(imageList),
      speed(speedValue), drawFlags(flags)
{
    animations = RequestAll(ids, list);
    // The sparks stay zeroed, with frame 0, until the first Tick after the flight gives them a
    // place; the target's position is not known here.
    sparks.resize(size_t(sparkCount > 0 ? sparkCount : 0));
}

CFireBallExplosionSpell::~CFireBallExplosionSpell()
{
    ReleaseAll(animations);
}

int32_t CFireBallExplosionSpell::Tick()
{
    const CSpellTarget* target = FirstTarget(instance);
    // A target implies an instance, since FirstTarget returns null without one, so execute can be
    // read.
    if (target && target->picture && instance->execute != -1 && !ids.empty()) {
        // The first pulse after the flight only places the sparks; moving starts with the next
        // one.
        if (!started) {
            started = 1;
            for (size_t j = 0; j < sparks.size(); ++j) {
                TFlameRecord& spark = sparks[j];
                spark.words[3] = int32_t(int64_t(ids.size()) * int64_t(j) / int64_t(sparks.size())) + 1;
                spark.words[0] = target->x + Spread(spread);
                spark.words[1] = target->y + Spread(spread);
                spark.words[2] = target->z + Spread(spread);
                // Words 6 to 8 are the velocity along x, y and z, added to words 0 to 2 on each
                // later pulse.
                spark.words[6] = Spread(speed);
                spark.words[7] = Spread(speed);
                spark.words[8] = Spread(speed);
                // Sparks that start further into their animation go out sooner, so the burst thins
                // out bit by bit. With 8 frames, one that starts at 5 shows frames 5 to 8 and is
                // gone.
                spark.words[4] = 1 + Rand() % AnimationOf(animations, spark)->frames;
            }
        } else {
            for (TFlameRecord& spark : sparks) {
                const TSpriteAnimation* animation = AnimationOf(animations, spark);
                if (spark.words[4] == 0 || !animation)
                    continue;
                if (++spark.words[4] <= animation->frames) {
                    for (int i = 0; i < 3; ++i)
                        spark.words[i] = Wrapped(spark.words[i], spark.words[6 + i]);
                    // On every eighth pulse, at frameCounter 7, 15, 23 and so on, the y velocity
                    // drops by one, which bends the paths.
                    if ((frameCounter & 7) == 7)
                        spark.words[7] = Wrapped(spark.words[7], -1);
                } else {
                    // Final: the test above skips frame 0, so unlike a flame a spark does not
                    // start again.
                    spark.words[4] = 0;
                }
            }
        }
    }
    return CMagicVisual::Tick();
}

void CFireBallExplosionSpell::Execute()
{
    const CSpellTarget* target = FirstTarget(instance);
    if (!started || !target || !target->picture)
        return;
    g_ScriptRuntime.BeginDraw(this, instance->source.height);
    for (const TFlameRecord& spark : sparks) {
        const TSpriteAnimation* animation = AnimationOf(animations, spark);
        if (spark.words[4] == 0 || !animation)
            continue;
        int32_t x = 0, y = 0;
        // Sparks hold map positions, so each is projected by itself and stays where it flew even
        // if the target moves.
        g_ScriptRuntime.ScreenPoint(float(spark.words[0]), float(spark.words[1]), float(spark.words[2]), x, y);
        DrawFlameImage(animation->Frame(spark.words[4] - 1), x, y, target->height + 1, drawFlags);
    }
}

void CFireBallExplosionSpell::Save(TSaveStream& stream)
{
    CMagicVisual::Save(stream);
    SaveFlames(stream, sparks, ids, reserved, spread, list);
    PutInt(stream, speed);
    PutInt(stream, drawFlags);
    PutInt(stream, started);
}

void CFireBallExplosionSpell::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    ReleaseAll(animations);
    LoadFlames(stream, sparks, ids, reserved, spread, list);
    speed = GetInt(stream);
    drawFlags = GetInt(stream);
    // Saved so that a loaded explosion goes on from its sparks' positions and does not scatter
    // them anew.
    started = GetInt(stream);
    animations = RequestAll(ids, list);
    DropFramesPastTheEnd(sparks, animations);
}

void CDummyLightSpell::Execute()
{
    const CSpellTarget* target = FirstTarget(instance);
    if (!target)
        return;
    g_ScriptRuntime.BeginDraw(this, 0);
    // The pointer is into name, so it is valid only while this visual lives and name is unchanged.
    const char* const light[] = {name.c_str()};
    const float values[5] = {float(target->x), float(target->y), float(target->z), 1.0f, float(frameCounter)};
    g_ScriptRuntime.EmitLight(light, values);
}

void CDummyLightSpell::Save(TSaveStream& stream)
{
    CMagicVisual::Save(stream);
    // The length goes first and no terminator is written; Load needs it to know how many bytes
    // follow.
    PutInt(stream, int32_t(name.size()));
    stream.Write(name.data(), name.size());
}

void CDummyLightSpell::Load(TSaveStream& stream)
{
    CMagicVisual::Load(stream);
    const int32_t length = GetBounded(stream, 0, 4096, "a light name's length");
    // Checks that the bytes are there before the string is sized. An empty name skips the read
    // below, so it is not taken for a failed one.
    stream.RequireBytes(length, "a light name");
    name.assign(size_t(length), '\0');
    if (length > 0 && stream.Read(name.data(), size_t(length)) != 1)
        FatalError("Damaged save file: a light name cut short");
}
