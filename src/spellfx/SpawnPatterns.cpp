/*
 * Lays out effects, and pain points to go with them, along lines, arcs, rings, walls, waves and
 * sprite outlines. A pattern works in world coordinates with floats, truncates each position and
 * converts it to map coordinates just before placing; the patterns that start from a sprite
 * convert once at the start. Most staggered patterns return the next unused start delay, so that
 * one pattern can be chained after another. The loops over distances, angles and radii draw on a
 * shared step budget, which bounds them whatever the input.
 */
#include "spellfx/SpawnPatterns.h"

#include "core/RandomTable.h"
#include "effects/AnimEffects.h"
#include "effects/PainPoints.h"
#include "graphics/AnimationManager.h"
#include "graphics/DrawCommands.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kSpawnEffectFlags = 3;
constexpr int32_t kSpawnLoopFlags = 8;
constexpr int32_t kSpawnKindSorted = 4;
constexpr int32_t kSpawnKindDirect = 5;
constexpr float kSpawnArcRadius = 50.0f;
constexpr float kSpawnArcStraightStart = 1.5729632f;
// About three quarters of a turn, in radians.
constexpr float kSpawnArcSweep = 4.7188897f;
constexpr float kSpawnArcAngleStep = 0.5f;
constexpr float kSpawnArcTailSpacing = 64.0f;
// Slightly more than two pi, so a step that divides the circle exactly can lay one more effect
// close to the first.
constexpr float kSpawnRingFullTurn = 6.291853f;
constexpr float kSpawnArchHalfTurn = 3.1459265f;
// The first number is the hard cap on points; the second ends the scan between rows once the list
// is nearly full.
constexpr size_t kSpawnEdgePointsKept = 512;
constexpr size_t kSpawnEdgeRowStop = 510;

// What a pattern may still lay: every step of its loops (an effect, a pain
// point, a ring, a column) takes one, so that steps too small to change a
// float and lengths of billions of units end within the bound.
class TSpawnRoom {
public:
    bool Take()
    {
        // Once used up the budget stays used up, so nested loops sharing one object all stop.
        if (m_left <= 0)
            return false;
        --m_left;
        return true;
    }

private:
    int32_t m_left = kSpawnMostSteps;
};

// trunc within the int32 range; NaN counts 0.
int32_t SpawnTrunc(float value)
{
    // Written as a negation so that NaN lands here as well; casting NaN or an out-of-range float
    // to an integer is undefined.
    if (!(value > -2147483648.0f))
        return std::isnan(value) ? 0 : INT32_MIN;
    // The literal rounds to 2147483648 as a float, so the test catches exactly the values that no
    // longer fit.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    return int32_t(value);
}

int32_t SpawnHeld(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A point at a distance from an integer one, held within the int32 range.
int32_t SpawnOffset(int32_t at, float distance)
{
    // The distance is subtracted, so 100 with a distance of 50 gives 50. Truncation comes first: a
    // distance of -2.7 counts as -2 and gives 102.
    return SpawnHeld(int64_t(at) - SpawnTrunc(distance));
}

void SpawnNextDelay(int32_t& delay)
{
    // Stops at the largest value instead of overflowing into a negative delay.
    if (delay < INT32_MAX)
        ++delay;
}

struct TSpawnFrames {
    int32_t count = 0;
    int32_t width = 0, height = 0;
    int32_t offsetX = 0, offsetY = 0;
};

TSpawnFrames SpawnFramesOf(int32_t animation, int32_t list)
{
    // Stays all zero when the animation can't be had, so callers must be ready for a count of 0.
    TSpawnFrames frames;
    CAnimationManager* manager = g_AnimationManager;
    if (!manager || list < 0 || list >= manager->ListCount() || animation < 0 ||
        animation >= manager->GetAnimationCount(list))
        return frames;
    // The animation is requested only to read its measures; these are copied out before the slot
    // is released, and the record is not used after that.
    const int32_t slot = manager->RequestAnimation(animation, list, 0);
    if (slot < 0)
        return frames;
    if (const TAnimationRecord* record = manager->GetAnimation(slot, list)) {
        frames.count = record->frameCount;
        if (record->frameCount > 0 && record->frames) {
            frames.width = record->frames[0].width;
            frames.height = record->frames[0].height;
            frames.offsetX = record->frames[0].offset1;
            frames.offsetY = record->frames[0].offset2;
        }
    }
    manager->ReleaseAnimation(slot, list, 0);
    return frames;
}

struct TSpawned {
    CSimpleAnimEffect* effect = nullptr;
    int32_t frames = 0;
};

// An effect at a map point.
TSpawned SpawnAtMap(int32_t mx, int32_t my, int32_t h, int32_t animation, int32_t list, int32_t delay,
                    int32_t kind = kSpawnKindSorted, int32_t flags = kSpawnEffectFlags)
{
    TSpawned made;
    // The pointer goes back to the caller, which may still set repeats, offsets or velocity on the
    // new effect.
    made.effect = new CSimpleAnimEffect(float(mx), float(my), float(h), animation, list, 0, 0, flags, -1);
    made.effect->SetKind(kind);
    made.effect->m_startDelay = delay;
    // Looked up apart from the effect, so an animation that can't be had still yields an effect,
    // with a count of 0.
    made.frames = SpawnFramesOf(animation, list).count;
    return made;
}

// The pain point of a descriptor: kinds 0 to 3 make the repeating, damage,
// poison and freeze points.
CPainPoint* SpawnPain(const CPainPointInfo& info, int32_t mx, int32_t my, int32_t h, int32_t ticksPerPass,
                      int32_t actingTick, int32_t delay)
{
    CPainPoint* point = nullptr;
    switch (info.kind) {
    case 0: {
        auto* repeating = new CRepeatingPainPoint(mx, my, h, info.amount, info.damageType, info.source,
                                                  info.alignment, info.radius, ticksPerPass);
        // This kind takes a cooldown instead of an acting tick; the actingTick argument is not
        // used for it here.
        repeating->m_cooldown = info.cooldown;
        point = repeating;
        break;
    }
    case 1:
        point = new CDamagePainPoint(mx, my, h, info.amount, info.damageType, info.source, info.alignment,
                                     info.radius, ticksPerPass, actingTick);
        break;
    case 2:
        point = new CPoisonPainPoint(mx, my, h, info.amount, info.damageType, info.source, info.alignment,
                                     info.radius, ticksPerPass, actingTick);
        break;
    case 3:
        point = new CFreezePainPoint(mx, my, h, info.amount, info.damageType, info.source, info.alignment,
                                     info.radius, ticksPerPass, actingTick);
        break;
    default:
        // An unknown kind makes no point, so a caller that wants to change the result must test it
        // for null.
        return nullptr;
    }
    point->m_startDelay = delay;
    point->m_painAnimation = info.reaction;
    return point;
}

// An effect at a world point, with its pain point; its frame count.
int32_t SpawnPlace(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, int32_t delay,
                   const CPainPointInfo* info, int32_t repeats = 0, int32_t kind = kSpawnKindSorted)
{
    // Converts the three values in place, so the effect and its pain point below share the same
    // map point.
    WorldToMap(x, y, z);
    const TSpawned made = SpawnAtMap(x, y, z, animation, list, delay, kind);
    made.effect->m_repeats = repeats;
    // The animation's frame count serves as the pain point's ticks per pass, and both start after
    // the same delay.
    if (info)
        SpawnPain(*info, x, y, z, made.frames, 0, delay);
    return made.frames;
}

float SpawnGroundLength(int32_t x0, int32_t z0, int32_t x1, int32_t z1)
{
    // Subtracted in 64 bits, because two int32 coordinates can lie further apart than an int32
    // holds. Height plays no part in this length.
    const float dx = float(int64_t(x1) - x0);
    const float dz = float(int64_t(z1) - z0);
    return std::sqrt(dx * dx + dz * dz);
}

// The steps of a line: how many effects, and the step each one adds. A
// spacing that is not positive makes none.
struct TSpawnLine {
    // Kept as a fraction; the loops count it down by 1 and so drop the incomplete last step.
    float count = 0;
    float dx = 0, dy = 0, dz = 0;
};

TSpawnLine SpawnLineSteps(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, float spacing)
{
    TSpawnLine line;
    // The negated test also turns away a NaN spacing.
    if (!(spacing > 0))
        return line;
    const float length = SpawnGroundLength(x0, z0, x1, z1);
    line.count = length / spacing;
    // With no ground distance the line is vertical and is measured by height: from y 0 to 100 at
    // spacing 20 it has 5 steps of 20. Going on would divide by a length of zero.
    if (line.count == 0) {
        line.count = float(std::abs(int64_t(y1) - y0)) / spacing;
        line.dy = y1 > y0 ? spacing : -spacing;
        return line;
    }
    // From (0, 0) to (300, 400) on the ground the length is 500; spacing 100 gives 5 steps of 60
    // and 80. A rise of 50 is spread over them as 10 each.
    line.dx = float(int64_t(x1) - x0) * spacing / length;
    line.dz = float(int64_t(z1) - z0) * spacing / length;
    line.dy = float(int64_t(y1) - y0) / line.count;
    return line;
}

// The line's effects, one step apart from p0 on; the next delay.
int32_t SpawnLineEffects(TSpawnRoom& room, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                         int32_t animation, int32_t list, float spacing, int32_t delay, bool stagger,
                         const CPainPointInfo* info, int32_t repeats, int32_t kind)
{
    TSpawnLine line = SpawnLineSteps(x0, y0, z0, x1, y1, z1, spacing);
    float x = float(x0), y = float(y0), z = float(z0);
    for (; line.count >= 1 && room.Take(); line.count -= 1) {
        // Stepping comes before placing, so nothing is laid on the start point. With a count of 5
        // the last effect falls on the end point, with 5.5 half a spacing short of it.
        x += line.dx;
        y += line.dy;
        z += line.dz;
        SpawnPlace(SpawnTrunc(x), SpawnTrunc(y), SpawnTrunc(z), animation, list, delay, info, repeats, kind);
        // Staggered effects start one delay unit apart; otherwise all share the delay passed in.
        if (stagger)
            SpawnNextDelay(delay);
    }
    return delay;
}

int32_t SpawnRing(TSpawnRoom& room, int32_t x, int32_t y, int32_t z, float radius, float angleStep,
                  int32_t animation, int32_t list, int32_t delay, const CPainPointInfo* info, int32_t repeats,
                  int32_t kind)
{
    // A zero, negative or NaN step would never carry the angle round, so it lays nothing.
    if (!(angleStep > 0))
        return 0;
    int32_t made = 0;
    // A step of 0.5 runs from 0 to 6.0 and lays 13 effects, all with the same delay.
    for (float a = 0; a < kSpawnRingFullTurn && room.Take(); a += angleStep, ++made)
        SpawnPlace(SpawnOffset(x, radius * std::cos(a)), y, SpawnOffset(z, radius * std::sin(a)), animation, list,
                   delay, info, repeats, kind);
    return made;
}

int32_t SpawnRingsInward(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                         int32_t delay, int32_t outer, int32_t inner, float angleStep, const CPainPointInfo* info,
                         int32_t kind)
{
    TSpawnRoom room;
    // Radii 100 to 20 with a step of 40 lay rings at 100, 60 and 20, each starting one delay unit
    // after the one before. A ring takes one step from the budget and each of its effects another.
    for (float r = float(outer); r >= float(inner) && room.Take(); r -= radiusStep) {
        SpawnRing(room, x, y, z, r, angleStep, animation, list, delay, info, 0, kind);
        SpawnNextDelay(delay);
        // A step that does not shrink the ring lays it once.
        if (!(radiusStep > 0))
            break;
    }
    return delay;
}

struct TSpawnPoint {
    int32_t x, y;
};

// The left and right edge points of the sprite's rows whose map y is a
// multiple of the row spacing (rows `scale` apart from `top`); `left0` is
// added to each span's start.
void SpawnEdgePoints(const TImageRecord& image, int32_t top, int32_t left0, int32_t scale, int32_t rowSpacing,
                     std::vector<TSpawnPoint>& points, bool limited)
{
    const TSprite* sprite = image.Sprite();
    // An image without sprite data has no rows to walk and adds no points.
    if (!sprite || sprite->size == 0)
        return;
    // A spacing of zero or less means every row, and keeps the remainder below from dividing by
    // zero.
    const int32_t spacing = rowSpacing > 0 ? rowSpacing : 1;
    const uint8_t* row = SpriteFirstRow(sprite);
    for (int32_t r = 0; r < sprite->height; ++r, row = NextSpriteRow(row)) {
        const int32_t y = top + r * scale;
        // The map position is tested, not the row number: from top 103 at scale 2 with spacing 5,
        // rows 1, 6 and 11 match at y 105, 115 and 125.
        if (y % spacing != 0)
            continue;
        for (int i = 0; i < RowSpanCount(row); ++i) {
            const int32_t left = RowSpanStart(row, i) + left0;
            const int32_t length = RowSpanLength(row, i);
            // A span of 5 pixels starting at 40 with scale 2 gives points at 40 and 48.
            for (int32_t x : {left, left + (length - 1) * scale}) {
                if (!limited || points.size() < kSpawnEdgePointsKept)
                    points.push_back({x, y});
                // A span of one or two pixels gives only its left point, as both ends would nearly
                // coincide.
                if (length <= 2)
                    break;
            }
        }
        // Tested only between rows; within a row the cap above holds the list to its limit.
        if (limited && points.size() >= kSpawnEdgeRowStop)
            break;
    }
}

// The outline pattern's points around a map point.
void SpawnCentredEdges(const TImageRecord& image, int32_t mx, int32_t my, int32_t scale, int32_t rowSpacing,
                       std::vector<TSpawnPoint>& points, bool limited)
{
    // Half the scaled size is taken off to centre the image: 100 rows at scale 2 around y 500
    // start at 400.
    SpawnEdgePoints(image, my - image.height * scale / 2, mx - image.width * scale / 2 + scale, scale, rowSpacing,
                    points, limited);
}

} // namespace

int32_t SpawnFrameCount(int32_t animation, int32_t list)
{
    return SpawnFramesOf(animation, list).count;
}

int32_t SpawnArcPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                        int32_t list, int32_t delay, const CPainPointInfo* info)
{
    (void)y1;
    TSpawnRoom room;
    // The slope in integer division, as the pattern is defined.
    const float start =
        x1 == x0 ? kSpawnArcStraightStart : std::atan(float((int64_t(z1) - z0) / (int64_t(x1) - x0)));
    // The start angle is the arctangent of the whole-number slope: 150 over 100 counts as 1 and
    // gives about 0.785, while 99 over 100 counts as 0. The separate value for equal x avoids a
    // division by zero.
    const float end = start + kSpawnArcSweep;
    float last = start;
    // The sweep of about 4.72 at 0.5 a step lays 10 effects, each one delay unit later, all at
    // height y0.
    for (float a = start; a < end && room.Take(); a += kSpawnArcAngleStep) {
        // Remembers the last angle really used, because the loop can stop short of the end angle
        // and the tail has to go on from there.
        last = a;
        SpawnPlace(SpawnOffset(x0, kSpawnArcRadius * std::cos(a)), y0, SpawnOffset(z0, kSpawnArcRadius * std::sin(a)),
                   animation, list, delay, info);
        SpawnNextDelay(delay);
    }
    float x = float(SpawnOffset(x0, kSpawnArcRadius * std::cos(last)));
    float z = float(SpawnOffset(z0, kSpawnArcRadius * std::sin(last)));
    // The tail aims at a point set off from the far end by the same radius at the end angle, not
    // at the far end itself.
    const float bx = float(SpawnTrunc(float(x1) - kSpawnArcRadius * std::cos(end)));
    const float bz = float(SpawnTrunc(float(z1) - kSpawnArcRadius * std::sin(end)));
    const float length = std::sqrt((bx - x) * (bx - x) + (bz - z) * (bz - z));
    // Less than one spacing leaves no room for a tail effect. This also keeps a zero length out of
    // the divisions below.
    if (length < kSpawnArcTailSpacing)
        return delay;
    const float dx = (bx - x) * kSpawnArcTailSpacing / length;
    const float dz = (bz - z) * kSpawnArcTailSpacing / length;
    // A tail of 200 gives a count of 3.125, so 3 effects 64 apart, which carry on the arc's
    // delays.
    for (float count = length / kSpawnArcTailSpacing; count >= 1 && room.Take(); count -= 1) {
        x += dx;
        z += dz;
        SpawnPlace(SpawnTrunc(x), y0, SpawnTrunc(z), animation, list, delay, info);
        SpawnNextDelay(delay);
    }
    return delay;
}

int32_t SpawnLinePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                         int32_t list, float spacing, int32_t firstDelay, const CPainPointInfo* info,
                         int32_t repeats)
{
    // With a first delay of 10 and 5 effects, they start at 10 to 14 and 15 is returned.
    TSpawnRoom room;
    return SpawnLineEffects(room, x0, y0, z0, x1, y1, z1, animation, list, spacing, firstDelay, true, info, repeats,
                            kSpawnKindSorted);
}

int32_t SpawnLinePattern2(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                          int32_t list, float spacing, int32_t firstDelay, const CPainPointInfo* info,
                          int32_t repeats)
{
    // Differs from the pattern above only in the kind given to the effects.
    TSpawnRoom room;
    return SpawnLineEffects(room, x0, y0, z0, x1, y1, z1, animation, list, spacing, firstDelay, true, info, repeats,
                            kSpawnKindDirect);
}

int32_t SpawnLinePatternAtOnce(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                               int32_t animation, int32_t list, float spacing, int32_t delay,
                               const CPainPointInfo* info, int32_t repeats)
{
    // Without staggering the returned delay is the one passed in.
    TSpawnRoom room;
    return SpawnLineEffects(room, x0, y0, z0, x1, y1, z1, animation, list, spacing, delay, false, info, repeats,
                            kSpawnKindSorted);
}

int32_t SpawnArchedLinePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                               int32_t animation, int32_t list, float spacing, int32_t delay, float amplitude,
                               float phase, const CPainPointInfo* info)
{
    if (!(spacing > 0))
        return delay;
    // The length comes from the ground distance alone; y1 matters only when that distance is zero.
    const float length = SpawnGroundLength(x0, z0, x1, z1);
    float count = length / spacing;
    float dx = 0, dz = 0;
    if (count == 0) {
        count = float(int64_t(y1) - y0) / spacing;
    } else {
        dx = float(int64_t(x1) - x0) * spacing / length;
        dz = float(int64_t(z1) - z0) * spacing / length;
    }
    if (count < 1)
        return delay;
    // Spreads half a turn of the sine over the line. With phase 0, count 4 and amplitude 40 the
    // heights above y0 are about 0, 28, 40 and 28.
    const float phaseStep = kSpawnArchHalfTurn / count;
    float x = float(x0), z = float(z0);
    TSpawnRoom room;
    for (; count >= 1 && room.Take(); count -= 1) {
        x += dx;
        z += dz;
        SpawnPlace(SpawnTrunc(x), SpawnTrunc(float(y0) + amplitude * std::sin(phase)), SpawnTrunc(z), animation,
                   list, delay, info);
        SpawnNextDelay(delay);
        // Advanced after placing, so the first effect uses the caller's phase unchanged.
        phase += phaseStep;
    }
    return delay;
}

int32_t SpawnWallPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t animation,
                         int32_t list, float spacing, int32_t delay, const CPainPointInfo* info, int32_t repeats)
{
    if (!(spacing > 0))
        return delay;
    const float length = SpawnGroundLength(x0, z0, x1, z1);
    // A base shorter than one spacing has no column; this also covers a length of zero, which is a
    // divisor below.
    if (length < spacing)
        return delay;
    const float dx = float(int64_t(x1) - x0) * spacing / length;
    const float dz = float(int64_t(z1) - z0) * spacing / length;
    float x = float(x0), z = float(z0);
    // One room for the whole wall, its columns and their effects.
    TSpawnRoom room;
    for (float count = length / spacing; count >= 1 && room.Take(); count -= 1) {
        x += dx;
        z += dz;
        // Start and end share x and z, so this is a vertical line from y0 to y1. The returned
        // delay is dropped on purpose of the loop: every column starts at the same delay and they
        // grow together. A base of 300 and a height of 200 at spacing 100 make 3 columns of 2
        // effects.
        SpawnLineEffects(room, SpawnTrunc(x), y0, SpawnTrunc(z), SpawnTrunc(x), y1, SpawnTrunc(z), animation, list,
                         spacing, delay, true, info, repeats, kSpawnKindDirect);
    }
    return delay;
}

int32_t SpawnRingsOutward(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                          int32_t delay, int32_t inner, int32_t outer, float angleStep, const CPainPointInfo* info,
                          int32_t repeats)
{
    TSpawnRoom room;
    // Inner 20, outer 100 and step 40 lay rings at 20, 60 and 100 with rising delays. If inner is
    // above outer nothing is laid and the delay comes back unchanged.
    for (float r = float(inner); r <= float(outer) && room.Take(); r += radiusStep) {
        SpawnRing(room, x, y, z, r, angleStep, animation, list, delay, info, repeats, kSpawnKindSorted);
        SpawnNextDelay(delay);
        // Without growth the radius would never pass the outer one, so a single ring is laid.
        if (!(radiusStep > 0))
            break;
    }
    return delay;
}

int32_t SpawnRingPattern(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                         int32_t delay, int32_t outer, int32_t inner, float angleStep, const CPainPointInfo* info)
{
    return SpawnRingsInward(x, y, z, animation, list, radiusStep, delay, outer, inner, angleStep, info,
                            kSpawnKindSorted);
}

int32_t SpawnRingPattern2(int32_t x, int32_t y, int32_t z, int32_t animation, int32_t list, float radiusStep,
                          int32_t delay, int32_t outer, int32_t inner, float angleStep, const CPainPointInfo* info)
{
    // Same rings as the pattern above, with the other effect kind.
    return SpawnRingsInward(x, y, z, animation, list, radiusStep, delay, outer, inner, angleStep, info,
                            kSpawnKindDirect);
}

int32_t SpawnSineWavePattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                             int32_t animation, int32_t list, float spacing, int32_t delay, float phaseStep,
                             float amplitude, const CPainPointInfo* info, int32_t repeats)
{
    if (!(spacing > 0))
        return 0;
    const float length = SpawnGroundLength(x0, z0, x1, z1);
    float count = length / spacing;
    // Points straight above each other have no ground direction for the wave to follow, so nothing
    // is laid and 0 comes back, not the delay.
    if (count == 0)
        return 0;
    const float dx = float(int64_t(x1) - x0) * spacing / length;
    const float dz = float(int64_t(z1) - z0) * spacing / length;
    // The base line climbs from y0 to y1 in equal parts, and the sine is added on top of it.
    const float dy = y1 != y0 ? float(int64_t(y1) - y0) / count : 0.0f;
    float x = float(x0), z = float(z0), base = float(y0), phase = 0;
    float height = float(y0);
    TSpawnRoom room;
    for (; count >= 1 && room.Take(); count -= 1) {
        x += dx;
        z += dz;
        base += dy;
        // Kept outside the loop because the closing column starts from the last height the wave
        // reached.
        height = float(SpawnTrunc(base + amplitude * std::sin(phase)));
        SpawnPlace(SpawnTrunc(x), SpawnTrunc(height), SpawnTrunc(z), animation, list, delay, info, repeats);
        SpawnNextDelay(delay);
        phase += phaseStep;
    }
    // Joins the end of the wave to y1 with a vertical column: from height 30 to 100 at spacing 20
    // it adds effects at 50, 70 and 90. These use the default of no repeats.
    const float step = float(y1) > height ? spacing : -spacing;
    for (float column = std::abs(float(y1) - height) / spacing; column >= 1 && room.Take(); column -= 1) {
        height += step;
        SpawnPlace(SpawnTrunc(x), SpawnTrunc(height), SpawnTrunc(z), animation, list, delay, info);
        SpawnNextDelay(delay);
    }
    return delay;
}

void SpawnPainPointLine(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, float spacing,
                        int32_t delay, const CPainPointInfo* info, int32_t lifetime)
{
    if (!info)
        return;
    TSpawnLine line = SpawnLineSteps(x0, y0, z0, x1, y1, z1, spacing);
    float x = float(x0), y = float(y0), z = float(z0);
    TSpawnRoom room;
    // Counts down to 0 rather than 1 and steps after placing, so the start point gets a pain point
    // too: a count of 5 lays 6. A spacing that is not positive leaves the count at 0 and lays one,
    // at the start.
    for (; line.count >= 0 && room.Take(); line.count -= 1) {
        int32_t mx = SpawnTrunc(x), my = SpawnTrunc(y), h = SpawnTrunc(z);
        WorldToMap(mx, my, h);
        // With no animation here, the lifetime stands in for the ticks per pass; all points share
        // one delay.
        SpawnPain(*info, mx, my, h, lifetime, 0, delay);
        x += line.dx;
        y += line.dy;
        z += line.dz;
    }
}

int32_t SpawnLoopedEffect(int32_t startAnimation, int32_t loopAnimation, int32_t endAnimation, int32_t list, int32_t x,
                          int32_t y, int32_t z, int32_t totalDuration, const CPainPointInfo* info,
                          int32_t firstDelay)
{
    // Done before the lambda runs, since it captures the coordinates by reference and all three
    // effects must share the map point.
    WorldToMap(x, y, z);
    auto make = [&](int32_t animation, int32_t delay) {
        const TSpawnFrames frames = SpawnFramesOf(animation, list);
        const TSpawned made = SpawnAtMap(x, y, z, animation, list, delay, kSpawnKindSorted, kSpawnLoopFlags);
        {
            // Shifts the effect by half the first frame's size less that frame's own offset: width
            // 40 and offset 15 add 5.
            made.effect->m_offsetX += frames.width / 2 - frames.offsetX;
            made.effect->m_offsetY += frames.height / 2 - frames.offsetY;
        }
        return made;
    };
    const int32_t d0 = firstDelay;
    const TSpawned a = make(startAnimation, d0);
    // With delay 0, a start of 10 frames, a loop of 8, an end of 6 and a total of 60, the loop
    // begins at 10 and repeats (60 - 18) / 8 = 5 times. The end begins at 10 + 8 * 6 = 58 and 64
    // is returned.
    const int32_t d1 = SpawnHeld(int64_t(d0) + a.frames);
    const TSpawned b = make(loopAnimation, d1);
    // A loop of no frames repeats nothing rather than dividing by zero.
    const int32_t r =
        b.frames > 0 ? SpawnHeld((int64_t(totalDuration) - (int64_t(d1) + b.frames)) / b.frames) : 0;
    if (r > 0)
        b.effect->m_repeats = r;
    const int32_t d2 = SpawnHeld(int64_t(d1) + int64_t(b.frames) * (1 + int64_t(r)));
    const TSpawned c = make(endAnimation, d2);
    if (info && info->kind >= 0 && info->kind <= 3) {
        // The point begins with the loop, not with the start animation, and its pass is one run of
        // the loop.
        if (CPainPoint* point = SpawnPain(*info, x, y, z, b.frames, b.frames / 2, d1)) {
            // Set again here because the repeating kind is built without an acting tick.
            point->m_actingTick = b.frames / 2;
            // Follows the loop's repeats, so damage and picture last equally long.
            point->m_repeats = r > 0 ? r : 0;
        }
    }
    return SpawnHeld(int64_t(d2) + c.frames);
}

int32_t SpawnScatterOnSprite(int32_t x, int32_t y, int32_t z, const TImageRecord* image, int32_t animation,
                             int32_t list, int32_t count, int32_t maximumDelay)
{
    if (!image)
        return 0;
    WorldToMap(x, y, z);
    // The box is used as an offset from the map point followed by a width and a height.
    const int32_t originX = x + image->box[0];
    const int32_t originY = y + image->box[1];
    const int32_t width = image->box[2];
    const int32_t height = image->box[3];
    // The value is a divisor below, so it must be at least 1; delays then run from 0 to one less
    // than it.
    if (maximumDelay <= 0)
        maximumDelay = 1;
    int32_t frames = 0;
    TSpawnRoom room;
    for (int32_t i = 0; i < count && room.Take(); ++i) {
        // An empty box scatters nothing sideways and draws nothing for it.
        const int32_t my = originY + (height > 0 ? Rand() % height : 0);
        const int32_t mx = originX + (width > 0 ? Rand() % width : 0);
        const TSpawned made = SpawnAtMap(mx, my, z, animation, list, 0);
        made.effect->m_startDelay = Rand() % maximumDelay;
        frames = made.frames;
    }
    // An upper bound for when the last effect is over: 12 frames and a maximum delay of 30 give
    // 42.
    return SpawnHeld(int64_t(frames) + maximumDelay);
}

int32_t SpawnOutlinePattern(int32_t x, int32_t y, int32_t z, const TImageRecord* image, int32_t animation,
                            int32_t list, int32_t scale, int32_t rowSpacing, int32_t delay)
{
    if (!image)
        return 0;
    WorldToMap(x, y, z);
    std::vector<TSpawnPoint> points;
    // Unlimited, so the number of effects grows with the sprite's rows and spans; a larger row
    // spacing thins them out.
    SpawnCentredEdges(*image, x, y, scale, rowSpacing, points, false);
    int32_t frames = 0;
    for (const TSpawnPoint& point : points)
        frames = SpawnAtMap(point.x, point.y, z, animation, list, delay).frames;
    // All effects share one delay and animation, so the last frame count stands for all. An
    // outline without points returns just the delay.
    return SpawnHeld(int64_t(delay) + frames);
}

int32_t SpawnSpriteSweepPattern(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
                                const TImageRecord* from, const TImageRecord* to, int32_t animation, int32_t list,
                                int32_t scale, int32_t rowSpacing, int32_t duration)
{
    if (!from || !to)
        return 0;
    WorldToMap(x0, y0, z0);
    WorldToMap(x1, y1, z1);
    std::vector<TSpawnPoint> a, b;
    // The source image is placed by its corner at the first point, while the target image is
    // centred on the second. Both lists are capped, which bounds the effects made.
    SpawnEdgePoints(*from, y0, x0 + scale, scale, rowSpacing, a, true);
    SpawnCentredEdges(*to, x1, y1, scale, rowSpacing, b, true);
    int32_t travel = 0;
    // Without source points the remainder below would divide by zero.
    if (a.empty() || b.empty())
        return travel;
    for (size_t k = 0; k < b.size(); ++k) {
        // One effect is made for each target point. Source points are taken two apart and wrap:
        // with 5 of them the order is 0, 2, 4, 1, 3.
        const TSpawnPoint& start = a[(2 * k) % a.size()];
        const TSpawned made = SpawnAtMap(start.x, start.y, z0, animation, list, 0);
        // A duration of -1 makes the flight last as long as the animation.
        travel = duration == -1 ? made.frames : duration;
        // An animation without frames can give 0 here; the effect then stays where it was made.
        if (travel != 0) {
            // The distance is spread evenly over the travel time: 120 across in 30 gives a
            // velocity of 4.
            made.effect->m_vx = float(b[k].x - start.x) / float(travel);
            made.effect->m_vy = float(b[k].y - start.y) / float(travel);
            made.effect->m_vz = float(z1 - z0) / float(travel);
        }
    }
    return travel;
}
