/*
 * Shows the columns of a smoke wall and leaves them behind a moving source. The wall visual draws
 * nothing itself: its Tick drops stationary element projectiles, and a column's visual works out
 * its frame from the frame counter and its instance's execute phase. Execute draws the frame
 * ShownFrame chose through DrawElementFrame. ShownFrame also notes when sinking began, so asking
 * for the frame changes state that Save writes.
 */
#include "spells/MagicSmokeWall.h"

#include "agents/AgentManager.h"
#include "graphics/ImageManager.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"
#include "spells/MagicSemantic.h"
#include "spells/ProjectileIo.h"
#include "spells/ProjectileManager.h"
#include "core/RandomTable.h"

using namespace ProjectileIo;

namespace {

constexpr int32_t kSmokeList = 2;
constexpr int32_t kSmokeFirstAnimation = 154;
constexpr int32_t kSmokeRaise = 35;
constexpr int32_t kElementDrawFlags = 0x200000;
constexpr int32_t kElementDepthStep = 9;
constexpr int32_t kSmokeDropEvery = 8;
constexpr int32_t kSmokeElementLife = 40;
constexpr int32_t kSmokeElementDamage = 10;

} // namespace

// A negative slot counts as no frames, so a caller's "counter below length" test fails at once and
// nothing is indexed.
int32_t ElementFrameCount(const TSpriteAnimation& animation)
{
    return animation.slot >= 0 ? animation.frames : 0;
}

void DrawElementFrame(const CMagicVisual& visual, const TSpriteAnimation& animation, int32_t frame, int32_t raise)
{
    if (!visual.instance || visual.instance->targets.empty())
        return;
    const TImageRecord* image = animation.Frame(frame);
    if (!image || !image->Sprite())
        return;
    const CSpellTarget& target = visual.instance->targets[0];
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(float(target.projX), float(target.projY), float(target.projZ), x, y);
    // Subtracting the picture's point 0 puts that point on the anchor, and the raise lifts it
    // further. With the anchor at y 300, a point y of 40 and a raise of 35, the y passed on is
    // 225.
    g_ScriptRuntime.Target().DrawEffect(image->Sprite(), x - image->points[0], y - (image->points[1] + raise),
                                        target.height - kElementDepthStep, 0, 0, kElementDrawFlags, 255, 0);
}

void ArmAreaProjectile(CProjectile& projectile, const CSpellTarget& source, int32_t damage)
{
    projectile.shooter = source.id;
    const CAgent* agent = SpellRecordAgent(source);
    // -1 stands for a source that is no agent or whose agent has vanished.
    projectile.alignment = agent ? agent->m_alignment : -1;
    projectile.damage = damage;
    projectile.onHit = TCallbackHolder{CProjectile::HitTarget, nullptr, InvokeCallback, nullptr};
}

// ---- the smoke element

CMagicSmokeWallVis::~CMagicSmokeWallVis()
{
    rising.Release();
    lingering.Release();
}

void CMagicSmokeWallVis::Start(int32_t)
{
    rising.Release();
    lingering.Release();
    const int32_t pair = Rand() % 3;
    // The two animations of a pair are neighbours: pair 1 gives 156 for rising and 157 for
    // lingering.
    rising.Request(kSmokeFirstAnimation + 2 * pair, kSmokeList);
    lingering.Request(kSmokeFirstAnimation + 2 * pair + 1, kSmokeList);
}

int32_t CMagicSmokeWallVis::ShownFrame(bool& lingers)
{
    lingers = false;
    if (!instance)
        return -1;
    const int32_t c = frameCounter;
    const int32_t r = ElementFrameCount(rising);
    if (c < r)
        return c;
    if (instance->execute == -1) {
        const int32_t l = ElementFrameCount(lingering);
        lingers = true;
        return l > 0 ? (c - r) % l : -1;
    }
    // 0 can mean "not sinking yet" because a rise of at least one frame puts the counter above 0
    // here. The rise then plays backwards: with 10 frames and a sink start of 50, count 50 shows
    // frame 9, count 59 frame 0, and count 60 nothing.
    if (sinkStart == 0)
        sinkStart = c;
    // A saved sink start may hold any value.
    const int64_t frame = int64_t(r) + sinkStart - c - 1;
    return frame >= 0 && frame < r ? int32_t(frame) : -1;
}

void CMagicSmokeWallVis::Execute()
{
    bool lingers = false;
    const int32_t frame = ShownFrame(lingers);
    if (frame >= 0)
        DrawElementFrame(*this, lingers ? lingering : rising, frame, kSmokeRaise);
}

void CMagicSmokeWallVis::Save(TSaveStream& stream)
{
    PutInt(stream, frameCounter);
    PutInt(stream, sinkStart);
}

void CMagicSmokeWallVis::Load(TSaveStream& stream)
{
    frameCounter = GetInt(stream);
    sinkStart = GetInt(stream);
    // The pair's number is not saved, so a loaded column may show another pair, with other
    // lengths; ShownFrame's range check covers that.
    Start(0);
}

// ---- the wall

CMagicSmokeWall::CMagicSmokeWall() : creator(FindProjectileCreator(kSmokeElementType)) {}

int32_t CMagicSmokeWall::Tick()
{
    // The sum is taken in 64 bits so that large phases cannot overflow. With phases 10, 5 and 20
    // the checks fall at counts 0, 8, 16, 24 and 32; 40 is past the end at 35.
    if (creator && instance && frameCounter % kSmokeDropEvery == 0 &&
        int64_t(frameCounter) <= int64_t(instance->cast) + instance->connect + instance->execute) {
        const CSpellTarget& source = instance->source;
        const float at[3] = {float(source.x), float(source.y), float(source.z)};
        if (at[0] != lastDrop[0] || at[1] != lastDrop[1] || at[2] != lastDrop[2]) {
            // Start and destination are the same point, so the element has no path to travel.
            if (CProjectile* element = creator(source.x, source.y, source.z, source.x, source.y, source.z,
                                               kSmokeElementLife)) {
                element->typeName = kSmokeElementType;
                ArmAreaProjectile(*element, source, kSmokeElementDamage);
                Projectiles().Add(element);
            }
            // The position is noted even when the creator gave no element, so a source at rest
            // does not try again at the next check.
            for (int i = 0; i < 3; ++i)
                lastDrop[i] = at[i];
        }
    }
    return CMagicVisual::Tick();
}

void CMagicSmokeWall::Save(TSaveStream& stream)
{
    PutInt(stream, frameCounter);
    for (float value : lastDrop)
        PutFloat(stream, value);
}

void CMagicSmokeWall::Load(TSaveStream& stream)
{
    frameCounter = GetInt(stream);
    for (float& value : lastDrop)
        value = GetFloat(stream);
}
