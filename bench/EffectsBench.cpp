// The image effects (glow, freeze, green tint, scorch, water circles) on a
// 128 × 192 sprite in both pixel layouts, the processor's cache (ten
// applies a tick cost one computation), and a tick and a frame of 300
// animated effects.
#include "effects/AnimEffects.h"
#include "effects/EffectGlow.h"
#include "effects/EffectProcessor.h"
#include "effects/FreezeImageEffect.h"
#include "effects/FurtherImageEffects.h"
#include "effects/GreenTintImageEffect.h"
#include "graphics/EffectPixelFormat.h"
#include "graphics/Sprite.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBenchWidth = 128;
constexpr int kBenchHeight = 192;

TSprite* BenchSprite()
{
    std::vector<uint16_t> pixels(size_t(kBenchWidth) * kBenchHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint16_t((i * 37 + 11) | 1);
    return CreateSprite16(pixels.data(), kBenchWidth, kBenchHeight);
}

CEffect* MakeKind(int kind, const TSprite* sprite)
{
    static const TGlowParameters glow{100, 0, 0, 9.0f, 0.4f, 0.1f, 0.1f, 20.0f};
    CEffect* effect = nullptr;
    const void* parameters = nullptr;
    switch (kind) {
    case 0:
        effect = new CEffectGlow;
        parameters = &glow;
        break;
    case 1:
        // A fade-in that never ends: every tick blends by the mask.
        static const int32_t kEndlessFadeIn[2] = {1 << 30, 8};
        effect = new CFreezeImageEffect;
        parameters = kEndlessFadeIn;
        break;
    case 3: {
        // A scorch of a radius over half the sprite that never fades out.
        static TFireballCrashParameters scorch{320, 240, 2, 0, 80.0f, 1 << 30, 1, {64.0f, -96.0f, 0.0f}};
        effect = new CEffectFireballCrash;
        parameters = &scorch;
        break;
    }
    case 4:
        effect = new CEffectWaterCircles;
        break;
    default:
        effect = new CGreenTintImageEffect;
        break;
    }
    effect->Init(sprite, kBenchWidth, kBenchHeight, -1, g_EffectIs565, parameters);
    return effect;
}

// Every Apply recomputes: the tick clears the cache first.
void BM_EffectApply(benchmark::State& state)
{
    SetEffectPixelFormat(int32_t(state.range(1)));
    TSprite* sprite = BenchSprite();
    std::unique_ptr<CEffect> effect(MakeKind(int(state.range(0)), sprite));
    for (auto _ : state) {
        effect->Update(g_EffectIs565);
        int32_t changed = 1;
        benchmark::DoNotOptimize(effect->Apply(sprite, &changed));
    }
    effect->Release();
    effect.reset();
    FreeSprite(&sprite);
    SetEffectPixelFormat(1);
    state.SetLabel(state.range(1) ? "5-6-5" : "5-5-5");
}
BENCHMARK(BM_EffectApply)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})->ArgNames({"kind", "565"});

// Ten draws of the highlighted sprite per tick through the processor.
void BM_ProcessorTenAppliesATick(benchmark::State& state)
{
    TSprite* sprite = BenchSprite();
    CEffectProcessor processor;
    processor.AddEffect(MakeKind(0, sprite), kEffectKeyAgent, 1, -1, -1);
    for (auto _ : state) {
        processor.Tick(1);
        for (int i = 0; i < 10; ++i)
            benchmark::DoNotOptimize(processor.Apply(sprite, kEffectKeyAgent, 1, 0, 0));
    }
    processor.Destroy();
    FreeSprite(&sprite);
}
BENCHMARK(BM_ProcessorTenAppliesATick);

// 300 effects stepped and drawn (no animation manager: the list's own work).
void BM_AnimEffectsTickAndFrame(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CAnimEffectList::Clear();
        for (int i = 0; i < 300; ++i) {
            auto* effect = new CSimpleAnimEffect(float(i), float(i), 0, -1, 2, 0, 0, 3, 1000);
            effect->m_vx = 0.5f;
        }
        state.ResumeTiming();
        CAnimEffectList::Update();
        CAnimEffectList::DrawBelow();
        CAnimEffectList::DrawAbove();
    }
    CAnimEffectList::Clear();
}
BENCHMARK(BM_AnimEffectsTickAndFrame);

} // namespace

BENCHMARK_MAIN();
