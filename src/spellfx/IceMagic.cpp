/*
 * Runs the freeze visual: two strands of crystals from caster to target, an ice block in two
 * halves around the target, and rising sparkles. Start lays out the crystals and picks the block,
 * Tick moves the fade and the sparkles, and Execute draws what the current frame calls for. The
 * timeline is shared by all of them: crystals from the end of cast, the block and sparkles after
 * cast plus connect. Crystal and sparkle positions are stored with the view scroll added and have
 * the current scroll taken off when drawn, so they stay put on the map as the view moves.
 */
#include "spellfx/IceMagic.h"

#include "agents/Agent.h"
#include "agents/AgentManager.h"
#include "agents/Visualizer.h"
#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/AnimationManager.h"
#include "graphics/GlowSprites.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SimpleIceMagic.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>
#include <cmath>

// Shared by all freeze visuals; each constructor writes the same values again. DrawSparkles
// indexes it by the remaining life less one.
int32_t g_IceGreyTints[CIceMagic::kGreyTints] = {};

namespace {

constexpr int32_t kIceMode = 4;
constexpr int32_t kIceAdditiveFlags = 0x200000;
constexpr int32_t kIceSparkleFlags = 0x8000;
constexpr int32_t kIceCrystalShow = 12;
constexpr int32_t kIceBlockFade = 7;
constexpr float kIceBlockIntensity = 0.64f;
constexpr int32_t kIceSparkleSize = 14;
constexpr int32_t kIceSparkleEvery = 24;
constexpr int32_t kIceSparklesAdded = 5;
constexpr int32_t kIceSparkleGrowth = 4;
constexpr int32_t kIceSparkleDepth = -10000;
constexpr int32_t kIceSparkleIds = 1000;
// Special point 3 of the target's image: where the sparkles rise from.
constexpr int32_t kIceSparklePoint = 3;
// More crystals than this in a saved record mean a damaged file.
constexpr int32_t kIceMostSaved = 1 << 16;
constexpr int32_t kIceBlockImages[3][2] = {{329, 330}, {331, 332}, {333, 334}};

void IcePutInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t IceGetInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a freeze visual cut short");
    return GetLE32(bytes);
}

void IcePutArray(TSaveStream& stream, const std::vector<int32_t>& values)
{
    for (int32_t value : values)
        IcePutInt(stream, value);
}

void IceGetArray(TSaveStream& stream, std::vector<int32_t>& values, int32_t count)
{
    values.assign(size_t(count), 0);
    for (int32_t& value : values)
        value = IceGetInt(stream);
}

int32_t IceCount(TSaveStream& stream)
{
    const int32_t count = IceGetInt(stream);
    // The count sizes the vectors that follow, so a damaged one has to be stopped before anything
    // is allocated.
    if (count < 0 || count > kIceMostSaved)
        FatalError("Damaged save file: a freeze visual with %d entries", int(count));
    return count;
}

// A stored position less the view scroll; saved positions may hold any
// value, so the difference wraps.
int32_t IceOnScreen(int32_t stored, int32_t scroll)
{
    // Unsigned arithmetic wraps where signed overflow would be undefined; ordinary values are
    // unaffected, as in 5 less 8 giving -3.
    return int32_t(uint32_t(stored) - uint32_t(scroll));
}

// A Catmull-Rom curve through five points, its ends held.
void IceCurvePoint(const float points[5][3], float t, float out[3])
{
    // Four segments span t from 0 to 1. For t = 0.5, u is 2, so the curve is at the start of
    // segment 2, which is points[2]. For t = 1, u is 4 but the segment is held at 3 with s = 1,
    // which gives points[4] without reading past the array.
    const float u = std::clamp(t, 0.0f, 1.0f) * 4.0f;
    const int32_t segment = std::min(int32_t(u), 3);
    const float s = u - float(segment);
    // At the ends the missing neighbour is replaced by the end point itself.
    const float* p0 = points[std::max(segment - 1, 0)];
    const float* p1 = points[segment];
    const float* p2 = points[segment + 1];
    const float* p3 = points[std::min(segment + 2, 4)];
    for (int i = 0; i < 3; ++i)
        out[i] = 0.5f * (2.0f * p1[i] + (p2[i] - p0[i]) * s + (2.0f * p0[i] - 5.0f * p1[i] + 4.0f * p2[i] - p3[i]) * s * s +
                         (3.0f * p1[i] - p0[i] - 3.0f * p2[i] + p3[i]) * s * s * s);
}

// The agent of a character target is drawn: promoted, with a visualizer
// whose sprite was shown.
bool IceTargetShown(const CSpellTarget& record)
{
    // Targets that are not characters count as shown.
    if (!record.IsNpc())
        return true;
    CAgent* agent = g_AgentManager ? g_AgentManager->GetAgent(record.id) : nullptr;
    if (!agent || !agent->IsPromoted())
        return false;
    const CVisualizer* visualizer = static_cast<CNpc*>(agent)->m_visualizer.get();
    return visualizer && visualizer->Drawn();
}

} // namespace

CIceMagic::CIceMagic(bool scripts) : CInterpreterSpell(scripts ? "Freeze" : nullptr, "freeze.mgc")
{
    // The numbers are checked before the request. Each slot makes its own request, which the
    // destructor matches with a release of its own.
    if (g_AnimationManager && kCrystalList < g_AnimationManager->ListCount() &&
        kCrystalAnimation < g_AnimationManager->GetAnimationCount(kCrystalList))
        for (int32_t& slot : m_crystalSlots)
            slot = g_AnimationManager->RequestAnimation(kCrystalAnimation, kCrystalList, 1);
    for (int32_t k = 0; k < kGreyTints; ++k)
        g_IceGreyTints[k] = 0x030303 + k * 0x040404;
}

CIceMagic::~CIceMagic()
{
    if (g_AnimationManager)
        for (int32_t slot : m_crystalSlots) {
            if (slot < 0)
                continue;
            // The images are released while the record can still be found; the slot itself
            // follows.
            if (TAnimationRecord* record = g_AnimationManager->GetAnimation(slot, kCrystalList))
                g_AnimationManager->ReleaseAnimationImages(record, 0);
            g_AnimationManager->ReleaseAnimation(slot, kCrystalList, 0);
        }
    ReleaseBlockImages();
}

void CIceMagic::RequestBlockImages()
{
    // Start and Load both come through here, so slots from an earlier call are given back before
    // they are overwritten.
    ReleaseBlockImages();
    // Keeps the table index in range; variant 1, for example, takes images 331 and 332.
    const int32_t variant = std::clamp(blockVariant, 0, 2);
    for (int32_t i = 0; i < 2; ++i) {
        m_blockImages[i] = kIceBlockImages[variant][i];
        // Numbers the cache would refuse end the program: the block is left out.
        if (g_ImageManager && kBlockList < g_ImageManager->ListCount() &&
            m_blockImages[i] < g_ImageManager->GetImageCount(kBlockList))
            m_blockSlots[i] = g_ImageManager->RequestImage(m_blockImages[i], kBlockList);
    }
}

void CIceMagic::ReleaseBlockImages()
{
    for (int32_t& slot : m_blockSlots) {
        if (slot >= 0 && g_ImageManager)
            g_ImageManager->ReleaseImage(slot, kBlockList);
        // Cleared so that a second release does nothing and DrawBlock skips the half.
        slot = -1;
    }
}

// The crystal arrays are sized from the distance first, then the base Start runs, and the paths
// are filled in last. If there is no path to draw, the arrays are emptied again so that Execute
// has no crystals to go through.
void CIceMagic::Start(int32_t argument)
{
    blockVariant = Rand() % 3;
    RequestBlockImages();
    int32_t n = 0;
    if (instance && !instance->targets.empty()) {
        // The distance is measured on x and z alone, leaving out the height. A distance of 125
        // gives 30 crystals.
        const double dx = double(instance->source.x) - instance->targets[0].x;
        const double dz = double(instance->source.z) - instance->targets[0].z;
        n = int32_t(std::sqrt(dx * dx + dz * dz) * 0.24);
        // An odd count is raised by one so that both strands get the same number: a distance of
        // 121 gives 29, which becomes 30.
        n += n & 1;
    }
    crystalX.assign(size_t(n), 0);
    crystalY.assign(size_t(n), 0);
    crystalSlot.assign(size_t(n), m_crystalSlots[3]);
    crystalFrame.assign(size_t(n), 0);
    crystalFlags.assign(size_t(n), kIceAdditiveFlags);
    CInterpreterSpell::Start(argument);
    if (n > 0 && instance->connect != 0 && instance->source.picture) {
        const CSpellTarget& source = instance->source;
        // Both strands run between the same two points, but each call draws its own random bends,
        // so they part on the way.
        BuildCrystalPath(source.projX, source.projY, source.projZ, 0, n / 2);
        BuildCrystalPath(source.projX, source.projY, source.projZ, n / 2, n / 2);
    } else {
        crystalX.clear();
        crystalY.clear();
        crystalSlot.clear();
        crystalFrame.clear();
        crystalFlags.clear();
    }
    crystalFade = 0;
}

// Lays count crystals along a randomly bent curve from the given point to the first target,
// filling the entries from first onwards. The arrays must already have their size, as entries past
// CrystalCount are not written.
void CIceMagic::BuildCrystalPath(int32_t sx, int32_t sy, int32_t sz, int32_t first, int32_t count)
{
    if (!instance || instance->targets.empty() || count <= 0)
        return;
    const CSpellTarget& target = instance->targets[0];
    const int32_t t[3] = {target.projX, target.projY, target.projZ};
    const int32_t s[3] = {sx, sy, sz};
    float points[5][3];
    for (int i = 0; i < 3; ++i) {
        points[0][i] = float(s[i]);
        points[4][i] = float(t[i]);
    }
    for (int i = 0; i < 3; ++i)
        points[2][i] = float((s[i] + t[i]) / 2 + Rand() % 63 - 31);
    for (int i = 0; i < 3; ++i)
        points[1][i] = (points[0][i] + points[2][i]) * 0.5f + float(Rand() % 63) / 2.0f - 15.0f;
    for (int i = 0; i < 3; ++i)
        points[3][i] = (points[4][i] + points[2][i]) * 0.5f + float(Rand() % 63) / 2.0f - 15.0f;
    // BeginDraw comes before the view and the screen points are read, the same order that Tick and
    // Execute keep.
    g_ScriptRuntime.BeginDraw(this, 0);
    const int32_t* view = g_ScriptRuntime.View();
    const int32_t last = std::min(first + count, CrystalCount());
    // The curve's first point is the start: the crystals take the next ones.
    for (int32_t d = first, step = 1; d < last; ++d, ++step) {
        float at[3];
        // With a count of 4 the steps fall at 0.2, 0.4, 0.6 and 0.8, so no crystal sits exactly on
        // the source or the target.
        IceCurvePoint(points, float(step) / float(count + 1), at);
        int32_t x = 0, y = 0;
        g_ScriptRuntime.ScreenPoint(at[0], at[1], at[2], x, y);
        // Adds the scroll that Execute takes off again, and a scatter of -3 to 4 pixels.
        crystalX[size_t(d)] = view[0] + (Rand() & 7) + x - 3;
        crystalY[size_t(d)] = view[1] + (Rand() & 7) + y - 3;
        crystalFlags[size_t(d)] = kIceAdditiveFlags;
        crystalFrame[size_t(d)] = Rand() % 10;
    }
}

// Takes the first entry whose timer has run out, or grows the arrays when there is none. The three
// arrays grow together, so one index serves them all.
void CIceMagic::AddSparkle(int32_t x, int32_t y)
{
    const int32_t* view = g_ScriptRuntime.View();
    auto free = std::find(sparkleTimer.begin(), sparkleTimer.end(), 0);
    size_t slot = size_t(free - sparkleTimer.begin());
    if (free == sparkleTimer.end()) {
        // An index is used because resizing makes the iterator invalid. The first sparkle grows
        // the arrays from 0 to 4 and takes entry 0; the next three find the remaining zero timers.
        slot = sparkleTimer.size();
        sparkleX.resize(slot + kIceSparkleGrowth, 0);
        sparkleY.resize(slot + kIceSparkleGrowth, 0);
        sparkleTimer.resize(slot + kIceSparkleGrowth, 0);
    }
    sparkleX[slot] = x + view[0];
    sparkleY[slot] = y + view[1];
    sparkleTimer[slot] = kSparkleLife;
}

int32_t CIceMagic::Tick()
{
    const int32_t r = CInterpreterSpell::Tick();
    // Timers count down before new sparkles are added, so a new one keeps its full life until the
    // next Tick.
    for (int32_t& timer : sparkleTimer)
        if (timer > 0)
            --timer;
    // Comes before the early return, so it also runs on a Tick where the base reports a nonzero
    // result.
    TickFreezeImage(instance, phaseCounter, effect, attached);
    if (r || !instance)
        return r;
    const CSpellInstance& spell = *instance;
    const int32_t f = phaseCounter;
    // The fade falls from 234 on the first frame after the cast to 22 on the eleventh, and then
    // keeps that value. The division truncates towards zero: -255 / 12 is -21, and 255 less 21 is
    // 234.
    if (f > spell.cast && f < spell.cast + kIceCrystalShow)
        crystalFade = (spell.cast - f) * 255 / kIceCrystalShow + 255;
    // Summed in 64 bits so that long phases cannot overflow.
    const int64_t landed = int64_t(spell.cast) + spell.connect;
    const int64_t end = landed + spell.execute + spell.after;
    // A burst comes on frames divisible by 24 once the spell has landed, with the hardware
    // renderer only. None is started if its sparkles would still be alive when the spell ends.
    if (!g_ScriptRuntime.hardwareRenderer || f <= landed || f % kIceSparkleEvery != 0 || f + kSparkleLife >= end ||
        spell.targets.empty() || !spell.targets[0].picture)
        return 0;
    const CSpellTarget& target = spell.targets[0];
    g_ScriptRuntime.BeginDraw(this, target.height);
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(float(target.projX), float(target.projY), float(target.projZ), x, y);
    const bool mirrored = (target.kind & kTargetKindMirrored) != 0;
    const TImageRecord* image = target.imageIndex >= 0 && g_ImageManager
                                    ? g_ImageManager->GetImage(target.imageIndex, target.imageList)
                                    : nullptr;
    if (image) {
        const int32_t px = image->points[2 * kIceSparklePoint], py = image->points[2 * kIceSparklePoint + 1];
        // A mirrored picture has its point counted from the other edge: with width 60 and point
        // 20, the sparkles start at 40.
        x += mirrored ? target.picture->width - px : px;
        y += py;
    } else if (mirrored)
        x += target.picture->width;
    for (int32_t i = 0; i < kIceSparklesAdded; ++i) {
        // Both shifts range from -6 to 5.
        const int32_t dy = Rand() % 12 - 6;
        const int32_t dx = Rand() % 12 - 6;
        AddSparkle(x + dx, y + dy);
    }
    return 0;
}

// Draws both halves of the block, d frames after the landing. Execute calls it for d from 1 to
// execute - 1 and has already checked that there is an instance with a target.
void CIceMagic::DrawBlock(int32_t d)
{
    const CSpellInstance& spell = *instance;
    const CSpellTarget& target = spell.targets[0];
    float a = kIceBlockIntensity;
    // Rises over seven frames and falls over the last seven. At d = 1 the intensity is 0.64 / 7,
    // or 23 of 255; in between it is 163; one frame before the end it is 23 again. In a short
    // execute phase the rise is tested first and wins.
    if (d < kIceBlockFade)
        a = float(d) * kIceBlockIntensity / float(kIceBlockFade);
    else if (spell.execute - d <= kIceBlockFade)
        a = (1.0f - float(d - spell.execute + kIceBlockFade) / float(kIceBlockFade)) * kIceBlockIntensity;
    const int32_t intensity = int32_t(a * 255.0f);
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(float(target.x), float(target.y), float(target.z), x, y);
    // One half lies on each side of the target's own depth, so the target is enclosed between
    // them.
    const int32_t depths[2] = {target.height + 2, target.height - 2};
    for (int32_t i = 0; i < 2; ++i) {
        if (m_blockSlots[i] < 0)
            continue;
        const TImageRecord* image = g_ImageManager->GetImage(m_blockSlots[i], kBlockList);
        if (!image || !image->Sprite())
            continue;
        // Special point 0 of the image is laid on the target's screen point.
        g_ScriptRuntime.Target().DrawEffect(image->Sprite(), x - image->points[0], y - image->points[1], depths[i],
                                            spriteIdBase + i, kIceMode, kIceAdditiveFlags, intensity, 0);
    }
}

void CIceMagic::Execute()
{
    if (!instance || instance->targets.empty())
        return;
    const CSpellInstance& spell = *instance;
    // A target that is not shown stops the base Execute as well, so none of this visual is drawn
    // for that frame.
    if (!IceTargetShown(spell.targets[0]))
        return;
    CInterpreterSpell::Execute();
    const int32_t f = phaseCounter;
    g_ScriptRuntime.BeginDraw(this, spell.targets[0].height);
    const int32_t* view = g_ScriptRuntime.View();
    // The crystals are drawn for twelve frames, starting with the frame on which the cast ends.
    if (f - spell.cast >= 0 && f - spell.cast < kIceCrystalShow && g_AnimationManager)
        for (int32_t i = 0; i < CrystalCount(); ++i) {
            const int32_t slot = crystalSlot[size_t(i)];
            const TAnimationRecord* record = slot >= 0 ? g_AnimationManager->GetAnimation(slot, kCrystalList) : nullptr;
            // The crystals pick from ten frames; an animation with fewer shows only those it has.
            const int32_t shown = crystalFrame[size_t(i)];
            const TImageRecord* frame = record && shown >= 0 && shown < record->frameCount
                                            ? g_AnimationManager->GetFrame(slot, shown, kCrystalList)
                                            : nullptr;
            if (!frame || !frame->Sprite())
                continue;
            // Each crystal gets its own depth and its own id. The block halves use ids 0 and 1
            // above the base, so crystals begin at 2; sparkles begin at 1000.
            g_ScriptRuntime.Target().DrawEffect(frame->Sprite(), IceOnScreen(crystalX[size_t(i)], view[0]),
                                                IceOnScreen(crystalY[size_t(i)], view[1]), spell.source.height - 100 - i,
                                                spriteIdBase + i + 2, kIceMode, crystalFlags[size_t(i)], crystalFade, 0);
        }
    // Both bounds are strict, so the block is absent on the landing frame itself and from the end
    // of the execute phase on.
    const int64_t d = int64_t(f) - (int64_t(spell.cast) + spell.connect);
    if (d > 0 && d < spell.execute)
        DrawBlock(int32_t(d));
    DrawSparkles();
}

void CIceMagic::DrawSparkles()
{
    const TSprite* disc = g_ScriptRuntime.Discs().Get(kIceSparkleSize);
    if (!disc)
        return;
    const int32_t* view = g_ScriptRuntime.View();
    int32_t k = 0;
    for (size_t slot = 0; slot < sparkleTimer.size(); ++slot) {
        const int32_t t = sparkleTimer[slot];
        if (t <= 0)
            continue;
        // The timer t counts down, so a sparkle climbs two pixels a tick: at t = 16 it is level
        // with its stored height, at t = 1 it is 30 pixels above. Its tint darkens along with it,
        // ending at the first and darkest grey.
        g_ScriptRuntime.Target().DrawEffect(disc, IceOnScreen(sparkleX[slot], view[0] + disc->width / 2),
                                            IceOnScreen(sparkleY[slot], view[1] + disc->height / 2 - 2 * t + 32),
                                            kIceSparkleDepth, spriteIdBase + kIceSparkleIds + k, kIceMode,
                                            kIceSparkleFlags, crystalFade, g_IceGreyTints[t - 1]);
        // Only living sparkles take a number, so their ids stay consecutive.
        ++k;
    }
}

// The block is saved as its variant and not as image slots, which Load requests afresh. The order
// of the fields must match Load exactly, as nothing in the stream marks them.
void CIceMagic::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    IcePutInt(stream, CrystalCount());
    IcePutArray(stream, crystalX);
    IcePutArray(stream, crystalY);
    IcePutArray(stream, crystalSlot);
    IcePutArray(stream, crystalFrame);
    IcePutArray(stream, crystalFlags);
    IcePutInt(stream, crystalFade);
    IcePutInt(stream, int32_t(sparkleTimer.size()));
    IcePutArray(stream, sparkleX);
    IcePutArray(stream, sparkleY);
    IcePutArray(stream, sparkleTimer);
    IcePutInt(stream, blockVariant);
}

void CIceMagic::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    const int32_t n = IceCount(stream);
    IceGetArray(stream, crystalX, n);
    IceGetArray(stream, crystalY, n);
    IceGetArray(stream, crystalSlot, n);
    IceGetArray(stream, crystalFrame, n);
    // The crystal slots just read are thrown away, but they have to be read to keep the stream in
    // step.
    IceGetArray(stream, crystalFlags, n);
    // The slots of the saving run mean nothing now: this visual's own.
    std::fill(crystalSlot.begin(), crystalSlot.end(), m_crystalSlots[3]);
    // Start picks from ten frames, so a stored frame is held to 0 to 9.
    for (int32_t& frame : crystalFrame)
        frame = std::clamp(frame, 0, 9);
    crystalFade = IceGetInt(stream);
    const int32_t sparkles = IceCount(stream);
    IceGetArray(stream, sparkleX, sparkles);
    IceGetArray(stream, sparkleY, sparkles);
    IceGetArray(stream, sparkleTimer, sparkles);
    // The timers index the grey tints in DrawSparkles, so a damaged value is brought back to the
    // range that AddSparkle and Tick keep.
    for (int32_t& timer : sparkleTimer)
        timer = std::clamp(timer, 0, int32_t(kSparkleLife));
    blockVariant = IceGetInt(stream);
    if (blockVariant < 0 || blockVariant > 2)
        FatalError("Damaged save file: a freeze visual's block %d", int(blockVariant));
    // Must follow the reading of blockVariant, which decides the two images.
    RequestBlockImages();
}
