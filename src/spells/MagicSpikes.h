// The spike field: `CMagicSpikesVis`, the spike a "Spike Element"
// projectile shows (it rises, stands while the element lives and sinks once
// it ended), and `CMagicSpikes`, the spike field spell's visual, which on its
// first frame raises three waves of spikes with pain points under every
// target and then plays its own animation once at the caster.
#pragma once

#include "spellfx/MagicVisual.h"
#include "spells/ProjectileSprite.h"
#include "spells/ProjectileTypes.h"

#include <cstdint>

constexpr char kSpikeElementType[] = "Spike Element";

class CMagicSpikesVis : public CMagicVisual {
public:
    ~CMagicSpikesVis() override;
    // Picks one of the three spikes at random.
    void Start(int32_t argument) override;
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CMagicSpikesVis"; }
    // The frame counter, then the sink start frame.
    void Save(TSaveStream& stream) override;
    // Reads both and picks its animation again.
    void Load(TSaveStream& stream) override;

    // The frame shown at this frame count; -1 nothing.
    int32_t ShownFrame();

    TSpriteAnimation spike;
    int32_t sinkStart = 0;
};

class CMagicSpikes : public CMagicVisual {
public:
    CMagicSpikes();
    ~CMagicSpikes() override;
    void Start(int32_t) override {}
    void Execute() override;
    void Draw() override {}
    const char* GetClassName() const override { return "CMagicSpikes"; }
    int32_t Tick() override;

    TProjectileCreator creator = nullptr;
    TSpriteAnimation field;
};

// The spikes' waves: three, this many pulses apart, each standing as long.
constexpr int32_t kSpikeWaves = 3;
constexpr int32_t kSpikeWaveGap = 13;
