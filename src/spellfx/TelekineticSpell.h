// The telekinesis visual: its scripts, a short burst that spirals up around
// the caster when it starts, and a swirl that follows the cursor from frame
// 8 for as long as the visual lives. Both are image-particle emitters of the
// particle system list, which draws them.
#pragma once

#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

class CTelekineticSpell : public CInterpreterSpell {
public:
    static constexpr int32_t kOrbitStartFrame = 8;
    static constexpr int32_t kTints = 64;

    // With `scripts` false, for a visual about to be loaded.
    explicit CTelekineticSpell(bool scripts = true);
    ~CTelekineticSpell() override;
    const char* GetClassName() const override { return "CTelekineticSpell"; }
    void Start(int32_t argument) override;
    int32_t Tick() override;
    void Load(TSaveStream& stream) override;

    void StartFollowEmitter();
    void StartOrbitEmitter();
    // Runs the emitters' updates for the frames already past.
    void CatchUp(int32_t frames);

    int32_t followEmitter = -1;
    int32_t orbitEmitter = -1;
    std::vector<int32_t> orbitTints;
};
