/*
 * Draws lightning from the caster to each target as laser strips through jittered nodes, in
 * addition to running the spell's scripts. Start sizes node arrays shared by all targets, where
 * each target's nodes follow those of the targets before it. Execute has MakeArc place a target's
 * nodes the first time its bolt is drawn, then keeps them and redraws the strips with new random
 * colours and widths. The bolt's two ends are read from the records at each draw. Save and Load
 * carry the arrays after the base record, so a loaded arc keeps its shape.
 */
#include "spellfx/LightningSpell.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <cmath>

namespace {

// One arc node per 90 units of distance.
constexpr double kNodesPerUnit = 0.011111111;
// Height of the sine curve added to y, reached at the middle of an arc.
constexpr double kArcRise = 40.0;
// Largest random shift of a node, in either direction on each axis.
constexpr double kNodeJitter = 31.0;
constexpr int32_t kBoltStartPoint = 2;
constexpr int32_t kBoltEndPoint = 0;
// A saved record may hold at most this many targets and nodes.
constexpr int32_t kMostSavedTargets = 4096;
// Start also uses this as the cap for a single arc.
constexpr int64_t kMostSavedNodes = 1 << 20;

float Uniform()
{
    return float(Rand()) / float(kRandMax);
}

float SignedUniform()
{
    return 2.0f * float(Rand()) / float(kRandMax) - 1.0f;
}

void PutValue(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

int32_t GetValue(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a lightning cut short");
    return GetLE32(bytes);
}

// The record's anchor moved by special point `point` of its image.
void AnchorWithPoint(const CSpellTarget& record, int32_t point, int32_t out[3])
{
    // The plain anchor is the answer when the record has no picture or image.
    out[0] = record.projX;
    out[1] = record.projY;
    out[2] = record.projZ;
    if (!record.picture || record.imageIndex == -1 || !g_ImageManager)
        return;
    const TImageRecord* image = g_ImageManager->GetImage(record.imageIndex, record.imageList);
    if (!image)
        return;
    const int32_t x = image->points[2 * point], y = image->points[2 * point + 1];
    // With the anchor at x 500, a picture 80 wide and a point at x 20, the result is 520, or 560
    // when mirrored. The point's y is subtracted, the same change of sign that the scripts get.
    out[0] += (record.kind & kTargetKindMirrored) ? record.picture->width - x : x;
    out[1] -= y;
}

void StripStart(int32_t style, const int32_t at[3], float red, float green, float blue, float width, float depth)
{
    // The runtime takes these as a bare array, so their order must not change.
    const float values[9] = {float(style), float(at[0]), float(at[1]), float(at[2]), red, green, blue, width, depth};
    g_ScriptRuntime.StartLaser(nullptr, values);
}

void StripNode(const int32_t at[3], bool last)
{
    const float values[3] = {float(at[0]), float(at[1]), float(at[2])};
    if (last)
        g_ScriptRuntime.EndLaser(nullptr, values);
    else
        g_ScriptRuntime.LaserNode(nullptr, values);
}

} // namespace

CLightningSpell::CLightningSpell(bool scripts) : CInterpreterSpell(scripts ? "Lightning" : nullptr, "lightning.mgc")
{
}

void CLightningSpell::Start(int32_t argument)
{
    CInterpreterSpell::Start(argument);
    const int32_t count = instance ? instance->TargetCount() : 0;
    nodeCounts.assign(size_t(count), 0);
    // 0 marks an arc whose nodes have not been placed yet; Execute looks for it.
    drawn.assign(size_t(count), 0);
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CSpellTarget& from = instance->source;
        const CSpellTarget& to = instance->targets[size_t(i)];
        const double dx = double(to.projX) - from.projX, dy = double(to.projY) - from.projY,
                     dz = double(to.projZ) - from.projZ;
        // The count is cut to a whole number: a distance of 500 gives 5 nodes, and one below 90
        // gives none, which leaves a straight strip. The differences are taken in double so that
        // far coordinates cannot overflow.
        const double nodes = std::sqrt(dx * dx + dy * dy + dz * dz) * kNodesPerUnit;
        nodeCounts[size_t(i)] = int32_t(std::min(nodes, double(kMostSavedNodes)));
        total += nodeCounts[size_t(i)];
    }
    nodeX.assign(size_t(total), 0);
    nodeY.assign(size_t(total), 0);
    nodeZ.assign(size_t(total), 0);
}

// Needs `instance`, as BoltEnd does; Execute returns earlier without one.
void CLightningSpell::BoltStart(int32_t point[3]) const
{
    AnchorWithPoint(instance->source, kBoltStartPoint, point);
}

void CLightningSpell::BoltEnd(int32_t target, int32_t point[3]) const
{
    AnchorWithPoint(instance->targets[size_t(target)], kBoltEndPoint, point);
}

void CLightningSpell::MakeArc(int32_t target, int32_t first, const int32_t start[3], const int32_t end[3])
{
    const int32_t count = nodeCounts[size_t(target)];
    // Gives 4 to 14. Execute only tests whether it is 0, so any of these marks the arc as placed.
    drawn[size_t(target)] = int32_t(Uniform() * 10.0f + 4.0f);
    // The nodes lie between the ends, so there is one step more than there are nodes: 4 nodes over
    // 500 units stand at 100, 200, 300 and 400.
    const double k = 1.0 / (count + 1);
    const double step = k * 3.14159265358979;
    // Steps are cut to whole numbers and the last segment takes up the rest: over 503 units the 5
    // steps are 100 each, and the strip's final piece covers 103.
    const int32_t dx = int32_t(k * (double(end[0]) - start[0]));
    const int32_t dy = int32_t(k * (double(end[1]) - start[1]));
    const int32_t dz = int32_t(k * (double(end[2]) - start[2]));
    double angle = 0.0;
    int64_t x = start[0], y = start[1], z = start[2];
    for (int32_t j = 0; j < count; ++j) {
        angle += step;
        x += dx;
        y += dy;
        z += dz;
        // The shifts are applied to the stored node and not to the running x, y and z, so they do
        // not add up along the arc.
        const float s1 = SignedUniform(), s2 = SignedUniform(), s3 = SignedUniform();
        const size_t node = size_t(first + j);
        nodeX[node] = int32_t(x + int32_t(kNodeJitter * s1));
        nodeY[node] = int32_t(y + int32_t(std::sin(angle) * kArcRise) + int32_t(kNodeJitter * s2));
        nodeZ[node] = int32_t(z + int32_t(kNodeJitter * s3));
    }
}

void CLightningSpell::DrawBolt(int32_t first, int32_t count, const int32_t start[3], const int32_t end[3])
{
    const CSpellTarget& source = instance->source;
    // Each strip runs from the start through the same nodes to the end, so the passes lie on one
    // path. With a count of 0 it goes straight from start to end.
    auto strip = [&](int32_t style, float red, float green, float blue, float width, float depth) {
        StripStart(style, start, red, green, blue, width, depth);
        for (int32_t j = 0; j < count; ++j) {
            const int32_t node[3] = {nodeX[size_t(first + j)], nodeY[size_t(first + j)], nodeZ[size_t(first + j)]};
            StripNode(node, false);
        }
        StripNode(end, true);
    };
    // The hardware renderer gets one extra, wide strip of style 0 before the two narrow ones.
    if (g_ScriptRuntime.hardwareRenderer) {
        const float red = (Uniform() * 0.13452f + 0.2775f) * source.red;
        const float green = (Uniform() * 0.09175f + 0.3122f) * source.green;
        const float blue = (Uniform() * 0.13452f + 0.47375f) * source.blue;
        strip(0, red, green, blue, 50.0f, -90.0f);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const float red = (Uniform() * 0.13452f + 0.2275f) * source.red;
        const float green = (Uniform() * 0.09175f + 0.2622f) * source.green;
        const float blue = (Uniform() * 0.13452f + 0.42375f) * source.blue;
        // Between 4 and 8, drawn anew for each pass and frame.
        const float width = (Uniform() + 1.0f) * 4.0f;
        strip(1, red, green, blue, width, -100.0f);
    }
}

void CLightningSpell::Execute()
{
    CInterpreterSpell::Execute();
    if (!instance)
        return;
    const CSpellInstance& spell = *instance;
    g_ScriptRuntime.BeginDraw(this, spell.source.height);
    if (spell.cast < 0 || frameCounter < spell.cast)
        return;
    // With cast 10, connect 5 and execute 20, bolts are drawn for frames 10 to 34. A negative
    // connect or execute sets no end. The 64-bit sum cannot overflow.
    const int64_t shown = int64_t(spell.cast) + spell.connect + spell.execute;
    if (spell.connect >= 0 && spell.execute >= 0 && frameCounter >= shown)
        return;
    int32_t start[3];
    BoltStart(start);
    // Targets added after the start have no arc of their own.
    const int32_t count = std::min(int32_t(nodeCounts.size()), spell.TargetCount());
    int32_t first = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t end[3];
        BoltEnd(i, end);
        const int32_t nodes = nodeCounts[size_t(i)];
        if (drawn[size_t(i)] == 0 && nodes != 0)
            MakeArc(i, first, start, end);
        DrawBolt(first, nodes, start, end);
        // Moves on to the next target's nodes. It must use the stored count for every target, or
        // later arcs would read their neighbours' nodes.
        first += nodes;
    }
}

void CLightningSpell::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    // Both sizes come first, so that Load can check them before it allocates anything.
    PutValue(stream, int32_t(nodeCounts.size()));
    PutValue(stream, int32_t(nodeX.size()));
    for (int32_t count : nodeCounts)
        PutValue(stream, count);
    for (int32_t flag : drawn)
        PutValue(stream, flag);
    for (const std::vector<int32_t>* nodes : {&nodeX, &nodeY, &nodeZ})
        for (int32_t value : *nodes)
            PutValue(stream, value);
}

void CLightningSpell::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    const int32_t targets = GetValue(stream);
    const int32_t total = GetValue(stream);
    if (targets < 0 || targets > kMostSavedTargets || total < 0 || total > kMostSavedNodes)
        FatalError("Damaged save file: a lightning of %d targets and %d nodes", int(targets), int(total));
    // Checks that the stream holds the whole rest before the arrays are made: 2 targets and 9
    // nodes need (4 + 27) × 4 = 124 bytes.
    stream.RequireBytes((2 * int64_t(targets) + 3 * int64_t(total)) * 4, "a lightning");
    nodeCounts.assign(size_t(targets), 0);
    drawn.assign(size_t(targets), 0);
    int64_t sum = 0;
    for (int32_t& count : nodeCounts) {
        count = GetValue(stream);
        // A negative count could be evened out by a larger one and still give the right sum, so
        // each is checked by itself.
        if (count < 0)
            FatalError("Damaged save file: a lightning's arc of %d nodes", int(count));
        sum += count;
    }
    for (int32_t& flag : drawn)
        flag = GetValue(stream);
    // Execute walks the node arrays by these counts, so a sum above the total would take it past
    // their end.
    if (sum != total)
        FatalError("Damaged save file: a lightning's arcs hold %lld nodes, not %d", static_cast<long long>(sum),
                   int(total));
    for (std::vector<int32_t>* nodes : {&nodeX, &nodeY, &nodeZ}) {
        nodes->assign(size_t(total), 0);
        for (int32_t& value : *nodes)
            value = GetValue(stream);
    }
}
