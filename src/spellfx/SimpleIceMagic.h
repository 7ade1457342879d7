// The ice block's visual: it draws nothing of its own and lives for the
// spell's four phases, so the instance's End and the save follow it.
#pragma once

#include "spellfx/MagicVisual.h"

class CSimpleIceMagic : public CMagicVisual {
public:
    CSimpleIceMagic() = default;
    ~CSimpleIceMagic() override;
    void Start(int32_t) override {}
    void Execute() override {}
    void Draw() override {}
    int32_t Tick() override;
    const char* GetClassName() const override { return "CSimpleIceMagic"; }
};
