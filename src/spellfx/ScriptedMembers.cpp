/*
 * Gives spell visuals built on CInterpreterSpell the parts they add to their script: an extra
 * sprite, a tint on the target's picture, a script variable or overlay layers. The constructors
 * here name a script file and an object in it, or pass null for the object when scripts are off.
 * Execute overrides draw through g_ScriptRuntime or set variables before the base class runs,
 * while Tick overrides keep up state that outlasts one frame. The skill visuals share a single
 * overlay, which they ask for on construction and give up on destruction.
 */
#include "spellfx/ScriptedMembers.h"

#include "effects/EffectProcessor.h"
#include "effects/GreenTintImageEffect.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SkillOverlay.h"
#include "spellfx/SpellInstance.h"

#include <cmath>

namespace {

constexpr int32_t kOwnPictureMode = 4;
constexpr int32_t kAlphaDrawFlags = 0x200000;
constexpr int32_t kPulseDepth = -999999;
constexpr int32_t kSkillOverlayList = 2;

// Packs the factors as 0xRRGGBB, so (1.0, 0.5, 0) gives 0xFF7F00. The mask keeps a factor above 1
// out of the next channel but wraps it: 1.5 becomes 382, then 126.
int32_t MemberTint(const CSpellTarget& record)
{
    const auto channel = [](float value) { return int32_t(value * 255.0f) & 0xFF; };
    return channel(record.red) << 16 | channel(record.green) << 8 | channel(record.blue);
}

// A non-null result also proves that the instance is set; callers read instance-> on the strength
// of it.
const CSpellTarget* FirstTargetOf(const CSpellInstance* instance)
{
    return instance && !instance->targets.empty() ? &instance->targets[0] : nullptr;
}

} // namespace

CDoubleMagic::CDoubleMagic(bool scripts) : CInterpreterSpell(scripts ? "Mimic" : nullptr, "mimic.mgc")
{
    PlaySound(kVisualLoopSound);
}

// --- Healing ---

CHealingMagic::CHealingMagic(bool scripts) : CInterpreterSpell(scripts ? "Healing" : nullptr, "healing.mgc")
{
    sparkle.Request(true, kAnimation, kList);
}

void CHealingMagic::Execute()
{
    // The phase counter is the frame number itself, so the sparkle plays through once, one frame
    // per count, and is no longer drawn from FrameCount() on. The base Execute runs in either
    // case.
    if (instance && sparkle.slot >= 0 && phaseCounter >= 0 && phaseCounter < sparkle.FrameCount()) {
        sparkle.frame = phaseCounter;
        const TImageRecord* image = sparkle.Image();
        if (image && image->Sprite()) {
            const CSpellTarget& source = instance->source;
            int32_t x = 0, y = 0;
            g_ScriptRuntime.ScreenPoint(float(source.x), float(source.y), float(source.z + 48), x, y);
            // The image's own offsets and the fixed ones are both taken off the projected point:
            // (400, 300) with points 10 and 20 draws at (362, 240).
            g_ScriptRuntime.Target().DrawEffect(image->Sprite(), x - (image->points[0] + 28),
                                                y - (image->points[1] + 40), source.height - 5, 0, 0,
                                                kAlphaDrawFlags, 255, MemberTint(source));
        }
    }
    CInterpreterSpell::Execute();
}

// --- Invisibility and shadows ---

CInvisibilityMagic::CInvisibilityMagic(bool scripts)
    : CInterpreterSpell(scripts ? "Invisibility" : nullptr, "invisibility.mgc")
{
    PlaySound(kVisualLoopSound);
}

void CInvisibilityMagic::DrawPulsingTarget()
{
    const CSpellTarget* target = FirstTargetOf(instance);
    // Nothing is drawn until the phase reaches cast + connect. The sum is made in 64 bits so that
    // large values cannot overflow.
    if (!target || !target->picture || int64_t(phaseCounter) < int64_t(instance->cast) + instance->connect)
        return;
    int32_t x = 0, y = 0;
    g_ScriptRuntime.ScreenPoint(float(target->projX), float(target->projY), float(target->projZ), x, y);
    // Swings between 70 and 100 around 85 and is passed as the alpha. One full pulse takes about
    // 126 frames (2 pi / 0.05).
    const int32_t intensity = int32_t(std::sin(frameCounter * 0.05) * 15 + 85);
    g_ScriptRuntime.Target().DrawEffect(target->picture, x, y, kPulseDepth, spriteIdBase + 1, kOwnPictureMode,
                                        (target->kind & kTargetKindMirrored) ? 0x20 : 0, intensity, 0);
}

// Unlike the other Execute overrides in this file, this one does not go on to
// CInterpreterSpell::Execute; the pulsing picture is all it draws.
void CInvisibilityMagic::Execute()
{
    DrawPulsingTarget();
}

void CMagicShadows::Execute()
{
    DrawPulsingTarget();
    CInterpreterSpell::Execute();
}

// --- Poisoned ---

int32_t CMagicPoisoned2::Tick()
{
    // The base tick always runs first, and its result is returned unchanged whatever happens to
    // the tint.
    const int32_t result = CInterpreterSpell::Tick();
    if (!instance)
        return result;
    const CSpellInstance& spell = *instance;
    const CSpellTarget* target = FirstTargetOf(instance);
    const int64_t start = int64_t(spell.cast) + spell.connect;
    // The tint is put on within a half-open span: cast 10, connect 5 and execute 30 allow frames
    // 15 to 44. A cast of -1 rules it out, and `attached` stays set after the removal, so it is
    // put on only once.
    if (spell.cast != -1 && !attached && frameCounter >= start && frameCounter < start + spell.execute && target &&
        target->picture && g_EffectProcessor) {
        auto* tint = new CGreenTintImageEffect;
        tint->Init(target->picture, 0, 0, spell.execute, g_EffectIs565, nullptr);
        g_EffectProcessor->AddEffect(tint, target->code, target->key[0], target->key[1], target->key[2]);
        effect = tint;
        attached = true;
        // A load in the middle of the phase catches the effect up.
        for (int64_t i = start; i < frameCounter; ++i)
            g_EffectProcessor->Tick(g_EffectIs565);
    }
    // From the first frame past the span the effect is removed under the same code and key it was
    // added with. Clearing the handle keeps this from running again on later ticks.
    if (effect && target && frameCounter >= start + spell.execute) {
        if (g_EffectProcessor)
            g_EffectProcessor->RemoveEffect(target->code, target->key[0], target->key[1], target->key[2], effect.Get());
        effect = nullptr;
    }
    return result;
}

// --- Shields, impacts and the resurrection ---

CShieldMagic::CShieldMagic(int32_t flag, bool scripts)
    : CInterpreterSpell(scripts ? "Shield" : nullptr, flag ? "newshield.mgc" : "shield.mgc")
{
}

void CShieldMagic::Execute()
{
    // Set before the base Execute so that the value is in place when it runs. It is the number of
    // frames since the last impact: frame 120 after an impact at 100 gives 20. Empty target slots
    // are skipped.
    if (interpreter)
        for (int32_t slot = 0; slot < kMaxScriptTargets && slot < interpreter->targetCount; ++slot)
            if (CScriptInstance* target = interpreter->targets[slot].get())
                target->SetVariable("ImpactDuration", float(int64_t(frameCounter) - lastImpact));
    CInterpreterSpell::Execute();
}

CMagicShield::CMagicShield(int32_t flag, bool scripts)
    : CInterpreterSpell(scripts ? "Magicshield" : nullptr, flag ? "newmagicshield.mgc" : "magicshield.mgc")
{
}

// Uses the same two script files as CShieldMagic; only the object name differs.
CShieldImpactMagic::CShieldImpactMagic(int32_t flag, bool scripts)
    : CInterpreterSpell(scripts ? "Shield Impact" : nullptr, flag ? "newshield.mgc" : "shield.mgc")
{
}

CMagicResurrect::CMagicResurrect(int32_t flag, bool scripts)
    : CInterpreterSpell(scripts ? (flag ? "Resurrect2" : "Resurrect") : nullptr, "msummon.mgc")
{
}

// --- The portal's passenger ---

CTeleportFadeMagic::CTeleportFadeMagic(const char* name, bool appear, bool scripts)
    : CInterpreterSpell(scripts ? name : nullptr, "portal.mgc"), m_appear(appear)
{
}

void CTeleportFadeMagic::Execute()
{
    const CSpellTarget* target = FirstTargetOf(instance);
    const int32_t a = phaseCounter;
    // An execute of 0 would divide by zero below. The end is included, so the last step reaches
    // the full 255 or 0.
    if (target && target->picture && instance->execute > 0 && a <= instance->execute) {
        int32_t x = 0, y = 0;
        g_ScriptRuntime.ScreenPoint(float(target->projX), float(target->projY), float(target->projZ), x, y);
        // With execute 20 and a phase of 5 this is 1275 / 20 = 63, so an appearing target is drawn
        // at alpha 63 and a vanishing one at 192. The product is made in 64 bits.
        const int32_t faded = int32_t(int64_t(a) * 255 / instance->execute);
        // 288 is 256 plus 0x20, the bit DrawPulsingTarget also passes for a mirrored target.
        g_ScriptRuntime.Target().DrawEffect(target->picture, x, y, target->height - 1, spriteIdBase + 1,
                                            kOwnPictureMode, (target->kind & kTargetKindMirrored) ? 288 : 256,
                                            m_appear ? faded : 255 - faded, 0);
    }
    CInterpreterSpell::Execute();
}

// --- The thief skills ---

CSkillOverlayVisual::CSkillOverlayVisual(const char* name, const char* file, const char* className,
                                         TSkillOverlayLayer first, const TSkillOverlayLayer* second, bool scripts)
    : CInterpreterSpell(scripts ? name : nullptr, file), m_className(className)
{
    CMagicSkillOverlay& overlay = MagicSkillOverlay();
    overlay.StartFirst(this, first.animation, kSkillOverlayList, 0);
    // The overlay is shared, so the layer is written only if this visual owns it after the start;
    // otherwise another owner's settings would be overwritten.
    if (overlay.Owns(this)) {
        overlay.first.parameter[0] = first.parameter0;
        overlay.first.parameter[1] = first.parameter1;
        overlay.first.flags = first.flags;
    }
    if (!second)
        return;
    overlay.StartSecond(this, second->animation, kSkillOverlayList, 0);
    // Ownership is asked again after the second start, for the same reason.
    if (overlay.Owns(this)) {
        overlay.second.parameter[0] = second->parameter0;
        overlay.second.parameter[1] = second->parameter1;
        overlay.second.flags = second->flags;
    }
}

CSkillOverlayVisual::~CSkillOverlayVisual()
{
    // The overlay was handed this pointer in the constructor, so it must be told to let go before
    // the object is gone.
    MagicSkillOverlay().Stop(this);
}

int32_t CSkillOverlayVisual::Tick()
{
    // Renewed on every tick, ahead of the base tick.
    MagicSkillOverlay().SetPlaying(this, true);
    return CInterpreterSpell::Tick();
}

namespace {

constexpr TSkillOverlayLayer kHandOverlay = {51, 0x200000, 0, 0};
constexpr TSkillOverlayLayer kHandShadow = {37, 0, 0, 1};
constexpr TSkillOverlayLayer kPickOverlay = {52, 0x200000, 0, 0};
constexpr TSkillOverlayLayer kPickShadow = {38, 0, 0, 1};
constexpr TSkillOverlayLayer kRepairOverlay = {275, 0, 0, 1};

} // namespace

// The second layer goes in by address but is read only during construction.
CMagicPickPocket::CMagicPickPocket(bool scripts)
    : CSkillOverlayVisual("PickPocket", "survivor.mgc", "CMagicPickPocket", kHandOverlay, &kHandShadow, scripts)
{
}

// With null as the second layer, the base constructor returns after setting up the first.
CMagicLockPick::CMagicLockPick(bool scripts)
    : CSkillOverlayVisual("LockPick", "survivor.mgc", "CMagicLockPick", kPickShadow, nullptr, scripts)
{
}

CMagicRepair::CMagicRepair(bool scripts)
    : CSkillOverlayVisual("Repair", "survivor.mgc", "CMagicRepair", kRepairOverlay, nullptr, scripts)
{
}

// Shows the same two layers as CMagicPickPocket but runs its script from another file.
CStealSpell::CStealSpell(bool scripts)
    : CSkillOverlayVisual("Steal", "steal.mgc", "CInterpreterSpell", kHandOverlay, &kHandShadow, scripts)
{
}

CUnlockSpell::CUnlockSpell(bool scripts)
    : CSkillOverlayVisual("Unlock", "unlock.mgc", "CInterpreterSpell", kPickOverlay, &kPickShadow, scripts)
{
}
