// The script-driven visuals that add a little of their own to the scripts:
// a drawn animation, the target's own picture faded or pulsing, a tinted
// picture, a script variable, a sound, or the thief skills' cursor overlay.
// Each takes `scripts` false when it is made for a saved visual to load.
#pragma once

#include "effects/EffectProcessor.h"
#include "spellfx/AnimOrImageHandle.h"
#include "spellfx/InterpreterSpell.h"

#include <cstdint>

class CEffect;

constexpr int32_t kVisualLoopSound = 15;

// "Mimic": the sound plays as long as the visual lives.
class CDoubleMagic : public CInterpreterSpell {
public:
    explicit CDoubleMagic(bool scripts = true);
    const char* GetClassName() const override { return "CDoubleMagic"; }
};

// The healing sparkle drawn over the caster, frame by frame, then the scripts.
class CHealingMagic : public CInterpreterSpell {
public:
    static constexpr int32_t kAnimation = 79;
    static constexpr int32_t kList = 2;
    explicit CHealingMagic(bool scripts = true);
    const char* GetClassName() const override { return "CHealingMagic"; }
    void Execute() override;

    CAnimOrImageHandle sparkle;
};

// The first target's own picture, pulsing, once cast and connect are over.
class CInvisibilityMagic : public CInterpreterSpell {
public:
    explicit CInvisibilityMagic(bool scripts = true);
    const char* GetClassName() const override { return "CInvisibilityMagic"; }
    // The scripts never run.
    void Execute() override;

protected:
    CInvisibilityMagic(const char* name, const char* file) : CInterpreterSpell(name, file) {}
    void DrawPulsingTarget();
};

// As the invisibility's picture, then the scripts.
class CMagicShadows : public CInvisibilityMagic {
public:
    explicit CMagicShadows(bool scripts = true) : CInvisibilityMagic(scripts ? "Shadows" : nullptr, "survivor.mgc") {}
    const char* GetClassName() const override { return "CMagicShadows"; }
    void Execute() override;
};

// The poisoned target's picture tinted green through the execute phase.
class CMagicPoisoned2 : public CInterpreterSpell {
public:
    explicit CMagicPoisoned2(bool scripts = true) : CInterpreterSpell(scripts ? "Poisoned2" : nullptr, "mdamage.mgc") {}
    const char* GetClassName() const override { return "CMagicPoisoned2"; }
    int32_t Tick() override;

    CHeldEffect effect;
    // Never reset: an effect is attached once.
    bool attached = false;
};

// The shield's scripts read "ImpactDuration", pulses since the last impact.
class CShieldMagic : public CInterpreterSpell {
public:
    explicit CShieldMagic(int32_t flag, bool scripts = true);
    const char* GetClassName() const override { return "CShieldMagic"; }
    void Execute() override;

    int32_t lastImpact = -999999;
};

class CMagicShield : public CInterpreterSpell {
public:
    explicit CMagicShield(int32_t flag, bool scripts = true);
    const char* GetClassName() const override { return "CMagicShield"; }
};

class CShieldImpactMagic : public CInterpreterSpell {
public:
    explicit CShieldImpactMagic(int32_t flag, bool scripts = true);
    const char* GetClassName() const override { return "CShieldImpactMagic"; }
};

class CMagicResurrect : public CInterpreterSpell {
public:
    explicit CMagicResurrect(int32_t flag, bool scripts = true);
    const char* GetClassName() const override { return "CMagicResurrect"; }
};

// The portal's passenger fading out, or in, through the execute phase.
class CTeleportFadeMagic : public CInterpreterSpell {
public:
    CTeleportFadeMagic(const char* name, bool appear, bool scripts);
    void Execute() override;

private:
    bool m_appear;
};

class CTeleportDisappearMagic : public CTeleportFadeMagic {
public:
    explicit CTeleportDisappearMagic(bool scripts = true) : CTeleportFadeMagic("Portal Disappear", false, scripts) {}
    const char* GetClassName() const override { return "CTeleportDisappearMagic"; }
};

class CTeleportAppearMagic : public CTeleportFadeMagic {
public:
    explicit CTeleportAppearMagic(bool scripts = true) : CTeleportFadeMagic("Portal Appear", true, scripts) {}
    const char* GetClassName() const override { return "CTeleportAppearMagic"; }
};

// A thief skill's visual: it owns the cursor overlay from its making until
// it is deleted (unless another takes the overlay over) and plays it while
// it ticks.
struct TSkillOverlayLayer {
    int32_t animation;
    int32_t parameter0, parameter1, flags;
};

class CSkillOverlayVisual : public CInterpreterSpell {
public:
    CSkillOverlayVisual(const char* name, const char* file, const char* className, TSkillOverlayLayer first,
                        const TSkillOverlayLayer* second, bool scripts);
    ~CSkillOverlayVisual() override;
    const char* GetClassName() const override { return m_className; }
    int32_t Tick() override;

private:
    const char* m_className;
};

class CMagicPickPocket : public CSkillOverlayVisual {
public:
    explicit CMagicPickPocket(bool scripts = true);
};
class CMagicLockPick : public CSkillOverlayVisual {
public:
    explicit CMagicLockPick(bool scripts = true);
};
// Not known to the class-name factory.
class CMagicRepair : public CSkillOverlayVisual {
public:
    explicit CMagicRepair(bool scripts = true);
};
// Saved as a plain script visual.
class CStealSpell : public CSkillOverlayVisual {
public:
    explicit CStealSpell(bool scripts = true);
};
// Saved as a plain script visual.
class CUnlockSpell : public CSkillOverlayVisual {
public:
    explicit CUnlockSpell(bool scripts = true);
};
