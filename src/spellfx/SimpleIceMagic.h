// The ice block's visual: it draws nothing of its own and lives for the
// spell's four phases, so the instance's End and the save follow it; the
// target's picture is frozen through the execute phase.
#pragma once

#include "effects/EffectProcessor.h"
#include "spellfx/MagicVisual.h"

#include <cstdint>

struct CSpellInstance;

// The ice picture on the spell's first target for the execute phase:
// attached once while `counter` lies in it and the target has a picture
// (caught up by the frames already passed), removed when the phase ends.
// Neither is saved: a loaded visual attaches it again.
void TickFreezeImage(const CSpellInstance* instance, int32_t counter, CHeldEffect& effect, bool& attached);

class CSimpleIceMagic : public CMagicVisual {
public:
    CSimpleIceMagic() = default;
    ~CSimpleIceMagic() override;
    void Start(int32_t) override {}
    void Execute() override {}
    void Draw() override {}
    int32_t Tick() override;
    const char* GetClassName() const override { return "CSimpleIceMagic"; }

    CHeldEffect effect;
    bool attached = false;
};
