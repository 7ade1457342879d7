/*
 * Burns a flame around the first target's picture and draws it as a sprite beside the spell's
 * scripts. Each Tick feeds the picture's shape to the fire, sets the palette for the current
 * phase, steps the fire and turns its heat into the pixels of the aura. Execute then places that
 * sprite at the target's screen point. Both use AuraOffset, so the place where the shape is burnt
 * and the place where the aura is drawn agree.
 */
#include "spellfx/StrengthSpell.h"

#include "core/RandomTable.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteShape.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>

namespace {

// Every 16th entry of the fire palette (the last one is entry 255).
constexpr int32_t kFireStops[17][3] = {
    {0, 0, 0},       {72, 0, 20},     {156, 0, 0},     {216, 20, 0},    {252, 52, 0},    {252, 84, 0},
    {252, 116, 0},   {252, 152, 0},   {252, 184, 0},   {252, 212, 0},   {252, 224, 0},   {252, 240, 0},
    {252, 252, 20},  {252, 252, 80},  {252, 252, 136}, {252, 252, 196}, {252, 252, 252},
};
constexpr int32_t kFireDarkBlue[3][3] = {{0, 0, 24}, {0, 0, 24}, {0, 0, 28}};
constexpr int32_t kAuraDrawFlags = 0x200000;
constexpr int32_t kAuraDrawMode = 4;
constexpr int32_t kFadeFrames = 10;

// Integer division drops the low bits of each channel. For 252, 116, 0 the 565 form is 31 * 2048 +
// 29 * 32 = 64416, the 555 form 31 * 1024 + 14 * 32 = 32192.
uint16_t DisplayColour(const int32_t rgb[3])
{
    if (g_EffectIs565)
        return uint16_t(rgb[0] / 8 * 2048 + rgb[1] / 4 * 32 + rgb[2] / 8);
    return uint16_t(rgb[0] / 8 * 1024 + rgb[1] / 8 * 32 + rgb[2] / 8);
}

// A display colour with each channel scaled by scale / 256.
uint16_t ScaledColour(uint16_t colour, int32_t scale)
{
    // A scale of 256 returns the colour unchanged. The scale must lie within 0 to 256, since a
    // larger one could push a channel into its neighbour's bits.
    const bool wide = g_EffectIs565 != 0;
    const int32_t red = colour >> (wide ? 11 : 10) & 31;
    const int32_t green = colour >> 5 & (wide ? 63 : 31);
    const int32_t blue = colour & 31;
    return uint16_t((red * scale / 256) << (wide ? 11 : 10) | (green * scale / 256) << 5 | blue * scale / 256);
}

} // namespace

void StrengthFireColour(int32_t i, int32_t rgb[3])
{
    i = std::clamp(i, 0, 255);
    if (i >= 1 && i <= 3) {
        std::copy(kFireDarkBlue[i - 1], kFireDarkBlue[i - 1] + 3, rgb);
        return;
    }
    // The last segment runs from 240 to 255, so it is divided by 15 and entry 255 meets the final
    // stop exactly. Entry 40 lies 8 of 16 steps past stop 2: red 156 + 60 * 8 / 16 = 186, green
    // 10, blue 0.
    const int32_t stop = std::min(i / 16, 15);
    const int32_t from = stop * 16, to = stop == 15 ? 255 : from + 16;
    for (int c = 0; c < 3; ++c)
        rgb[c] = kFireStops[stop][c] + (kFireStops[stop + 1][c] - kFireStops[stop][c]) * (i - from) / (to - from);
}

// ---- the fire buffer

void RenderFire(const CFireBuffer& fire, TSprite* sprite, const uint16_t* palette)
{
    // The sizes must match, as the loops below take both the rows and the columns from the fire.
    if (!sprite || sprite->width != fire.Width() || sprite->height != fire.Height())
        return;
    uint8_t* base = SpritePixelBase(sprite);
    const uint8_t* heat = fire.Heat();
    for (int32_t y = 0; y < fire.Height(); ++y) {
        const uint8_t* row = SpriteRowAt(sprite, y);
        if (!row || RowSpanCount(row) == 0)
            continue;
        uint8_t* pixels = base + RowPixelField(row);
        // Writes a full width of 16-bit pixels from the row's first one, so a row that has pixels
        // must hold them for its whole width, as in a solid rectangle.
        for (int32_t x = 0; x < fire.Width(); ++x)
            SpriteWrite16(pixels + 2 * x, palette[heat[size_t(y) * size_t(fire.Width()) + size_t(x)]]);
    }
}

// ---- the visual

CStrengthSpell::CStrengthSpell(bool scripts)
    : CInterpreterSpell(scripts ? "Strength" : nullptr, "strength.mgc"), fire(kStrengthAuraWidth, kStrengthAuraHeight)
{
    fire.m_decay = kStrengthFireCooling;
    const std::vector<uint16_t> blank(size_t(kStrengthAuraWidth) * kStrengthAuraHeight, 0);
    aura = MakeRectSprite(blank.data(), kStrengthAuraWidth, kStrengthAuraHeight, 0);
    for (int32_t i = 0; i < 256; ++i) {
        int32_t rgb[3];
        StrengthFireColour(i, rgb);
        fullPalette[i] = DisplayColour(rgb);
    }
    fullPalette[0] = 0;
}

CStrengthSpell::~CStrengthSpell()
{
    if (aura) {
        ReleaseSpriteTexture(aura, 0);
        FreeSprite(&aura);
    }
}

void CStrengthSpell::AuraOffset(int32_t& dx, int32_t& dy) const
{
    dx = kStrengthAuraWidth / 2;
    dy = 128;
    if (!instance || instance->targets.empty() || !instance->targets[0].picture)
        return;
    const CSpellTarget& target = instance->targets[0];
    const int32_t w = target.picture->width;
    const bool mirrored = (target.kind & kTargetKindMirrored) != 0;
    const TImageRecord* image =
        target.imageList >= 0 && g_ImageManager ? g_ImageManager->GetImage(target.imageIndex, target.imageList) : nullptr;
    if (!image) {
        // Without an image record the sprite is placed as if its point 0 were its top left corner.
        dx = mirrored ? 64 - w : 64;
        return;
    }
    const int32_t px = image->points[0], py = image->points[1];
    // Puts the image's point 0 at 64, 128 of the aura whichever way the sprite faces. With w = 40
    // and px = 15, dx is 49 unmirrored and 39 mirrored, where the point sits at 40 - 15 = 25; both
    // sums are 64.
    dx = mirrored ? px - w + 64 : 64 - px;
    dy = 128 - py;
}

// Needs an instance; Tick checks for one before calling.
void CStrengthSpell::FadePalette(int32_t f)
{
    const CSpellInstance& spell = *instance;
    const int32_t c = spell.cast, k = spell.connect, e = spell.execute, a = spell.after;
    int32_t scale = -1;
    bool copy = false;
    if (k > 0 && f < c + k) {
        // Zero or negative until the last ten connect frames, which leaves the palette untouched.
        // Five frames before the end the scale is 5 * 256 / 10 = 128, half brightness.
        scale = (f - c - k + kFadeFrames) * 256 / kFadeFrames;
    } else if (a > 0 && f >= c + k + e) {
        // Starts at 256 and falls to 0 over the after phase: with a = 20, five frames in, it is
        // -64 + 256 = 192.
        scale = (c + k + e - f) * 256 / a + 256;
    } else if (k > 0) {
        copy = true;
    }
    // Otherwise (no connect phase) the palette stays as it was: black until
    // the after phase.
    if (copy)
        std::copy(std::begin(fullPalette), std::end(fullPalette), workingPalette);
    else if (scale > 0)
        for (int32_t i = 1; i < 256; ++i)
            workingPalette[i] = ScaledColour(fullPalette[i], scale);
    workingPalette[0] = 0;
}

int32_t CStrengthSpell::Tick()
{
    const int32_t f = phaseCounter;
    if (instance && instance->cast != -1 && f >= instance->cast) {
        if (!instance->targets.empty() && instance->targets[0].picture) {
            int32_t dx = 0, dy = 0;
            AuraOffset(dx, dy);
            DrawFireOnSprite(&fire, instance->targets[0].picture, dx, dy,
                             (instance->targets[0].kind & kTargetKindMirrored) ? 1 : 0, 0, 256, 0);
        }
        FadePalette(f);
    }
    // The fire also steps before the cast frame, but without a shape fed to it.
    fire.Step();
    RenderFire(fire, aura, workingPalette);
    // The pixels have just been rewritten, so a texture made from the old ones must not be used
    // again.
    ReleaseSpriteTexture(aura, 0);
    return CInterpreterSpell::Tick();
}

void CStrengthSpell::Execute()
{
    // The same conditions as in Tick, so the aura is drawn only while the target's shape feeds the
    // fire.
    if (instance && instance->cast != -1 && phaseCounter >= instance->cast && !instance->targets.empty() &&
        instance->targets[0].picture) {
        const CSpellTarget& target = instance->targets[0];
        int32_t dx = 0, dy = 0, x = 0, y = 0;
        AuraOffset(dx, dy);
        g_ScriptRuntime.BeginDraw(this, target.height);
        g_ScriptRuntime.ScreenPoint(float(target.projX), float(target.projY), float(target.projZ), x, y);
        g_ScriptRuntime.Target().DrawEffect(aura, x - dx, y - dy, target.height + 1, 0, kAuraDrawMode,
                                            kAuraDrawFlags, 255, 0);
    }
    CInterpreterSpell::Execute();
}
