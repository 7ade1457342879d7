/*
 * Draws a portal at the projected position of the spell's first target and fades it with the
 * spell's phases. The constructor lays out the stars and the swirl and looks up the ground image,
 * the animation and the light; a number left at -1 leaves that part out. Tick works out the
 * brightness and moves the swirl, then Execute draws. The stars and swirl use that brightness,
 * while the pictures take an alpha that Execute derives itself. Both methods measure phaseCounter
 * against cast plus connect, and both finish with the base class's method, whether or not a portal
 * is shown.
 */
#include "spellfx/TeleportMagic.h"

#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/GlowSprites.h"
#include "graphics/ImageManager.h"
#include "graphics/LightLibrary.h"
#include "graphics/Sprite.h"
#include "spellfx/PortalImages.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kGroundImage = 289;
constexpr int32_t kGroundList = 7;
constexpr int32_t kPortalAnimation = 25;
constexpr int32_t kPortalAnimationList = 2;
constexpr char kPortalLight[] = "Portal Crack Light";
constexpr int32_t kEffectMode = 4;
constexpr int32_t kTintedFlags = 0x8000;
constexpr int32_t kAdditiveFlags = 0x200000;
// The stars and swirl show this many pulses after the cast and connect.
constexpr int32_t kShowDelay = 11;
constexpr float kSwirlVisible = 50.0f;

float PortalUniform()
{
    return float(Rand()) / float(kRandMax);
}

// Copies four raw bytes, so the same helper writes an int32_t or a float and the record's address
// needs no alignment.
void SetRecordValue(uint8_t* record, int32_t offset, const void* value)
{
    std::memcpy(record + offset, value, 4);
}

} // namespace

CTeleportMagic::CTeleportMagic(bool scripts) : CInterpreterSpell(scripts ? "Portal" : nullptr, "portal.mgc")
{
    // Stars 0 to 7 form the left post, 8 to 15 the right post and 16 to 26 the arch. Star y counts
    // upwards, because drawing subtracts it. Star 1 gets 12.5 - 5 = 7.5, cut to 7.
    for (int32_t i = 0; i < kStars; ++i) {
        TStar& star = stars[i];
        if (i <= 7) {
            star.x = -70;
            star.y = int32_t(12.5 * i - 5);
        } else if (i <= 15) {
            star.x = 50;
            star.y = int32_t(12.5 * (i - 8) - 5);
        } else {
            // Eleven stars share a half circle of radius 60 around (-10, 95). Star 16 has angle 0
            // and lands at (50, 95), above the right post.
            const double theta = (i - 16) * 0.1 * 3.141;
            star.x = int32_t(std::cos(theta) * 60 - 10);
            star.y = int32_t(std::sin(theta) * 60 + 95);
        }
        // Each star draws its own rates, c for the size and a and b for the drift, so the stars do
        // not move in step.
        star.c = PortalUniform() * 0.2f + 0.1f;
        star.a = PortalUniform() * 0.1f + 0.01f;
        star.b = PortalUniform() * 0.1f + 0.01f;
    }
    for (int32_t i = 0; i < kParticles; ++i) {
        TParticle& particle = particles[i];
        // The radii are spread from 50 to about 148, so the particles come into view one after
        // another and not as a single ring.
        particle.radius = float(i) / 45.0f * 100.0f + 50.0f;
        particle.angle = PortalUniform() * 6.282f;
        particle.size = int32_t(PortalUniform() * 4.0f + 2.0f);
    }
    // Numbers the caches would refuse end the program: the picture is left out.
    if (g_ImageManager && kGroundList < g_ImageManager->ListCount() &&
        kGroundImage < g_ImageManager->GetImageCount(kGroundList))
        m_groundSlot = g_ImageManager->RequestImage(kGroundImage, kGroundList);
    if (g_AnimationManager && kPortalAnimationList < g_AnimationManager->ListCount() &&
        kPortalAnimation < g_AnimationManager->GetAnimationCount(kPortalAnimationList))
        m_animationSlot = g_AnimationManager->RequestAnimation(kPortalAnimation, kPortalAnimationList, 1);
    m_light = g_LightLibrary ? g_LightLibrary->FindLight(kPortalLight) : -1;
}

CTeleportMagic::~CTeleportMagic()
{
    if (m_groundSlot >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(m_groundSlot, kGroundList);
    if (m_animationSlot >= 0 && g_AnimationManager) {
        // The frames' images are released through the record, so this has to come before the
        // animation slot is given up.
        if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animationSlot, kPortalAnimationList))
            g_AnimationManager->ReleaseAnimationImages(record, 0);
        g_AnimationManager->ReleaseAnimation(m_animationSlot, kPortalAnimationList, 0);
    }
}

int32_t CTeleportMagic::Tick()
{
    if (instance) {
        const CSpellInstance& spell = *instance;
        const int32_t f = phaseCounter;
        const int64_t c = int64_t(spell.cast) + spell.connect;
        // The fade in starts at c + 12 with 0, reaches 0.5 at c + 17 and 0.9 at c + 21, and gives
        // way to full brightness at c + 22.
        if (f < c)
            brightness = 1.0f;
        else if (f >= c + 12 && f < c + 22)
            brightness = float(f - c - 12) * 0.1f;
        else if (f >= c + 22) {
            // An execute phase of -1 has no end, so the portal stays fully lit. Otherwise it fades
            // over the after phase: with c = 30, execute = 100 and after = 20, frame 140 gives 1 -
            // 10 / 20 = 0.5.
            if (spell.execute == -1 || f <= c + spell.execute)
                brightness = 1.0f;
            else
                // A zero after phase has nothing to fade through.
                brightness = spell.after > 0 ? 1.0f - float(f - c - spell.execute) / float(spell.after) : 0.0f;
            // Frames beyond the after phase would give a negative brightness, which would spoil
            // the packed tints.
            brightness = std::clamp(brightness, 0.0f, 1.0f);
        }
    }
    for (TParticle& particle : particles) {
        // The swirl moves even without an instance. A particle that reaches the centre restarts at
        // radius 100 to 120, outside the visible 50, so it spends at least a hundred ticks unseen.
        particle.radius -= 0.5f;
        if (particle.radius < 0.0f) {
            particle.radius = PortalUniform() * 20.0f + 100.0f;
            particle.angle = PortalUniform() * 6.282f;
            particle.size = int32_t(PortalUniform() * 4.0f + 2.0f);
        } else
            particle.angle -= 0.12217f;
    }
    return CInterpreterSpell::Tick();
}

void CTeleportMagic::TargetPoint(int32_t& x, int32_t& y) const
{
    // Reads the first target unchecked: callers need an instance with at least one target, which
    // Execute makes sure of.
    const CSpellTarget& target = instance->targets[0];
    g_ScriptRuntime.ScreenPoint(float(target.x), float(target.y), float(target.z), x, y);
}

void CTeleportMagic::DrawFrameStars(int32_t depth)
{
    const int32_t f = phaseCounter;
    int32_t x = 0, y = 0;
    TargetPoint(x, y);
    // Full brightness gives 76, 76 and 153, a bluish tint. The fade is in the tint, as the alpha
    // passed below stays 255.
    const int32_t rg = int32_t(0.3f * brightness * 255.0f), b = int32_t(0.6f * brightness * 255.0f);
    const int32_t tint = rg << 16 | rg << 8 | b;
    for (const TStar& star : stars) {
        const int32_t dx = int32_t(-4.0 * std::sin(f * double(star.a)));
        const int32_t dy = int32_t(-4.0 * std::sin(f * double(star.b)));
        // The size swings between 30 and 50, and taking off half of it keeps the star centred
        // while it pulses.
        const int32_t size = int32_t(10.0 * std::sin(f * double(star.c)) + 40.0);
        g_ScriptRuntime.Target().DrawEffect(g_ScriptRuntime.Discs().Get(size), x + star.x - dx - size / 2,
                                            y - (star.y - dy) - size / 2, depth - 1, 0, kEffectMode, kTintedFlags,
                                            255, tint);
    }
}

void CTeleportMagic::DrawInnerSwirl(int32_t depth)
{
    int32_t x = 0, y = 0;
    TargetPoint(x, y);
    x -= 10;
    y -= 60;
    // The multiplication copies one level into all three colour bytes: 128 becomes 0x808080.
    const int32_t grey = int32_t(brightness * 255.0f) * 0x010101;
    for (const TParticle& particle : particles) {
        if (particle.radius >= kSwirlVisible)
            continue;
        const int32_t px = x + int32_t(particle.radius * std::cos(particle.angle)) - particle.size / 2;
        const int32_t py = y - int32_t(particle.radius * std::sin(particle.angle)) - particle.size / 2;
        g_ScriptRuntime.Target().DrawEffect(g_ScriptRuntime.Discs().Get(particle.size), px, py, depth - 1, 0,
                                            kEffectMode, kTintedFlags, 255, grey);
    }
}

void CTeleportMagic::DrawPictures(int32_t alpha)
{
    const CSpellTarget& target = instance->targets[0];
    const int32_t f = phaseCounter;
    int32_t x = 0, y = 0;
    TargetPoint(x, y);
    CScriptDrawTarget& draw = g_ScriptRuntime.Target();
    if (m_groundSlot >= 0)
        if (const TImageRecord* ground = g_ImageManager->GetImage(m_groundSlot, kGroundList))
            draw.DrawEffect(ground->Sprite(), x - 112, y - 40, 10000, 0, kEffectMode, 0, alpha, 0);
    if (m_animationSlot >= 0) {
        const TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animationSlot, kPortalAnimationList);
        if (record && record->frameCount > 0) {
            // A saved counter may be negative: the frame still lies in the loop.
            const int32_t frame = (f % record->frameCount + record->frameCount) % record->frameCount;
            const TAnimationFrame& shown = record->frames[frame];
            if (const TImageRecord* image = g_AnimationManager->GetFrame(m_animationSlot, frame, kPortalAnimationList))
                draw.DrawEffect(image->Sprite(), x + shown.offset1 - 90, y + shown.offset2 - 169, target.height + 2,
                                0, kEffectMode, kAdditiveFlags, alpha, 0);
        }
    }
    // The arch fades through the lowest tint byte, not through its alpha: alpha 255 gives 255 *
    // 153 / 256 = 152.
    if (const TSprite* arch = PortalFrameGenerator(kPortalArch).GetImage(f))
        draw.DrawEffect(arch, x - arch->width / 2 - 2, y - (arch->height - 5), target.height + 4, 0, kEffectMode,
                        kTintedFlags, 255, alpha * 153 / 256);
    if (m_light >= 0 && g_LightLibrary) {
        auto* record = static_cast<uint8_t*>(g_LightLibrary->Definition(m_light));
        if (record) {
            const int32_t zero = 0;
            const float one = 1.0f;
            // Both values are written into the library's definition before each EmitLight, so the
            // light does not depend on what the record held before.
            SetRecordValue(record, kLightScriptValue, &zero);
            SetRecordValue(record, kLightScriptFactor, &one);
            const int32_t* camera = g_ScriptRuntime.Camera();
            draw.EmitLight(m_light, target.x - camera[0], target.y - camera[1], target.z - camera[2], f);
        }
    }
}

void CTeleportMagic::Execute()
{
    if (instance && !instance->targets.empty() && instance->targets[0].picture) {
        const CSpellInstance& spell = *instance;
        const int32_t f = phaseCounter;
        const int64_t c = int64_t(spell.cast) + spell.connect;
        if (f >= c + kShowDelay) {
            g_ScriptRuntime.BeginDraw(this, spell.targets[0].height);
            DrawFrameStars(spell.targets[0].height);
            DrawInnerSwirl(spell.targets[0].height);
            int32_t alpha = 255;
            if (spell.execute != -1 && spell.after != -1 && f > c + spell.execute) {
                // A zero after phase has nothing to fade through.
                const int64_t faded = spell.after > 0 ? 255 - 255 * (f - c - spell.execute) / spell.after : 0;
                // Alpha falls from 255 over the after phase and stays at 0 beyond it. Ten frames
                // into an after phase of 20 it is 255 - 127 = 128.
                alpha = int32_t(std::max<int64_t>(faded, 0));
            }
            DrawPictures(alpha);
        }
    }
    CInterpreterSpell::Execute();
}
