/*
 * Puts a freeze effect on the first target's picture while the frame counter is in the execute
 * phase and takes it off afterwards. The visual's Tick lets the base class go first and then
 * passes its counter, held effect and attached flag to the free function, which keeps no state
 * itself.
 */
#include "spellfx/SimpleIceMagic.h"

#include "effects/EffectProcessor.h"
#include "effects/FreezeImageEffect.h"
#include "graphics/EffectPixelFormat.h"
#include "spellfx/SpellInstance.h"

void TickFreezeImage(const CSpellInstance* instance, int32_t counter, CHeldEffect& effect, bool& attached)
{
    if (!instance || instance->targets.empty())
        return;
    const CSpellInstance& spell = *instance;
    const CSpellTarget& target = spell.targets[0];
    // Widened to 64 bits so that adding phase lengths cannot overflow.
    const int64_t start = int64_t(spell.cast) + spell.connect;
    const int64_t end = start + spell.execute;
    if (spell.cast != -1 && !attached && counter >= start && counter < end && target.picture && g_EffectProcessor) {
        auto* ice = new CFreezeImageEffect;
        ice->Init(target.picture, 0, 0, spell.execute, g_EffectIs565, kFreezeFadeTicks);
        g_EffectProcessor->AddEffect(ice, target.code, target.key[0], target.key[1], target.key[2]);
        effect = ice;
        attached = true;
        // Attached at counter 130 with a start of 100, the effect needs 30 ticks to catch up. The
        // processor's own Tick does this, so its other effects advance too.
        for (int64_t i = start; i < counter; ++i)
            g_EffectProcessor->Tick(g_EffectIs565);
    }
    if (effect && counter >= end) {
        if (g_EffectProcessor)
            g_EffectProcessor->RemoveEffect(target.code, target.key[0], target.key[1], target.key[2], effect.Get());
        // The flag stays set, so the effect is not attached a second time.
        effect = nullptr;
    }
}

CSimpleIceMagic::~CSimpleIceMagic() = default;

int32_t CSimpleIceMagic::Tick()
{
    const int32_t result = CMagicVisual::Tick();
    TickFreezeImage(instance, frameCounter, effect, attached);
    return result;
}
