/*
 * Keeps the last screen points of a flying spell in a ring and draws them as a glowing ribbon.
 * Tick writes one entry at the ring's current slot and steps that slot back, so the newest entry
 * sits just after it. Execute queues a deferred call, which comes back through DrawRibbonOf to
 * DrawRibbon and joins neighbouring entries. Points are stored with the view's scroll added and
 * drawn with it taken off, so the ribbon stays put while the view moves.
 */
#include "spells/LaserRibbon.h"

#include "graphics/EffectPixelFormat.h"
#include "spellfx/SpellInstance.h"

#include <cmath>

namespace {

constexpr uint16_t kLaserColours565[kLaserRibbonColours] = {0x8002, 0x7003, 0x6804, 0x5807, 0x480A, 0x380A,
                                                            0x280A, 0x1807, 0x0805, 0x0003, 0x0000};

void DrawRibbonOf(const void* object)
{
    static_cast<const CLaserRibbonSpell*>(object)->DrawRibbon();
}

} // namespace

const uint16_t* LaserRibbonColours()
{
    static uint16_t colours565[kLaserRibbonColours];
    static uint16_t colours555[kLaserRibbonColours];
    for (int32_t i = 0; i < kLaserRibbonColours; ++i) {
        const uint16_t c = kLaserColours565[i];
        // For example 0x480A has red 9, green 0 and blue 10, which packs to 0x240A in the 5-5-5
        // table.
        colours565[i] = c;
        // Red and blue kept, the upper five bits of green.
        colours555[i] = uint16_t(((c >> 11) << 10) | (((c >> 6) & 31) << 5) | (c & 31));
    }
    return g_EffectIs565 ? colours565 : colours555;
}

CLaserRibbonSpell::CLaserRibbonSpell(const char* name, const char* file, int32_t count, int32_t width,
                                     const uint16_t* colourTable)
    : CInterpreterSpell(name, file), halfWidth(float(width) * 0.5f), colours(colourTable),
      entries(size_t(count > 0 ? count : 0))
{
    // The call holds a bare pointer to this object, so a copy of the visual would still draw the
    // original.
    m_call = {DrawRibbonOf, this};
}

CLaserRibbonSpell::CLaserRibbonSpell()
    : halfWidth(float(kLaserRibbonWidth) * 0.5f), colours(LaserRibbonColours()), entries(size_t(kLaserRibbonColours))
{
    m_call = {DrawRibbonOf, this};
}

void CLaserRibbonSpell::StepBack()
{
    if (--ring < 0)
        ring = int32_t(entries.size()) - 1;
}

int32_t CLaserRibbonSpell::Tick()
{
    const CSpellTarget* target = instance && !instance->targets.empty() ? &instance->targets[0] : nullptr;
    if (!target || !target->picture || entries.empty())
        return CInterpreterSpell::Tick();
    // Once execute is no longer -1, empty entries replace the old ones, and the ribbon is gone
    // after as many ticks as it has entries.
    if (instance->execute != -1) {
        entries[size_t(ring)] = TEntry{};
        StepBack();
        return CInterpreterSpell::Tick();
    }
    int32_t sx = 0, sy = 0;
    g_ScriptRuntime.ScreenPoint(float(target->x), float(target->y), float(target->z), sx, sy);
    sx += g_ScriptRuntime.View()[0];
    sy += g_ScriptRuntime.View()[1];
    TEntry entry{sx, sy, sx, sy};
    if (g_ScriptRuntime.hardwareRenderer) {
        // The first point and an unmoved one have no direction, and a zero length would divide by
        // zero below.
        if (lastX == kEmpty || (lastX == sx && lastY == sy)) {
            lastX = sx;
            lastY = sy;
            return CInterpreterSpell::Tick();
        }
        const double dx = sx - lastX, dy = sy - lastY;
        // The offset is the travel vector turned by a right angle and scaled to halfWidth. With
        // halfWidth 5 and a move of (3, 4), k is 1 and the edges lie at (-4, +3) and (+4, -3) from
        // the point.
        const double k = halfWidth / std::sqrt(dx * dx + dy * dy);
        entry = {sx - int32_t(dy * k), sy + int32_t(dx * k), sx + int32_t(dy * k), sy - int32_t(dx * k)};
    }
    entries[size_t(ring)] = entry;
    StepBack();
    lastX = sx;
    lastY = sy;
    return CInterpreterSpell::Tick();
}

void CLaserRibbonSpell::Execute()
{
    const int32_t depth = instance ? instance->source.height + 1 : 1;
    g_ScriptRuntime.Target().Defer(depth, TScriptDeferred::kCall, &m_call);
    CInterpreterSpell::Execute();
}

void CLaserRibbonSpell::DrawRibbon() const
{
    const int32_t n = int32_t(entries.size());
    if (n < 2 || !colours)
        return;
    const int32_t scrollX = g_ScriptRuntime.View()[0], scrollY = g_ScriptRuntime.View()[1];
    for (int32_t i = 0; i + 1 < n; ++i) {
        // ring + 1 is the newest entry; the last pass ends on ring itself, the oldest, which the
        // next tick overwrites.
        const TEntry& a = entries[size_t((ring + 1 + i) % n)];
        const TEntry& b = entries[size_t((ring + 2 + i) % n)];
        if (a.leftX == kEmpty || b.leftX == kEmpty)
            continue;
        if (g_ScriptRuntime.hardwareRenderer) {
            TQuadRecord quad{};
            const int32_t corners[4][3] = {{a.leftX, a.leftY, colours[i]},
                                           {a.rightX, a.rightY, colours[i]},
                                           {b.rightX, b.rightY, colours[i + 1]},
                                           {b.leftX, b.leftY, colours[i + 1]}};
            for (int c = 0; c < 4; ++c) {
                quad.corners[c][0] = corners[c][0] - scrollX;
                quad.corners[c][1] = corners[c][1] - scrollY;
                quad.corners[c][2] = corners[c][2];
            }
            g_ScriptRuntime.Target().GlowQuad(quad);
        } else {
            // Software entries hold the bare centre point on both sides, so the width comes from
            // the line's thickness.
            const int32_t thickness = 2 * int32_t(halfWidth);
            g_ScriptRuntime.Target().GlowLine(a.leftX - scrollX, a.leftY - scrollY, b.leftX - scrollX,
                                              b.leftY - scrollY, colours[i], thickness, thickness);
        }
    }
}
