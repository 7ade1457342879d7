// The telekinesis orbit: one image-particle emitter of 1,920 slots, two
// updates a pulse, and its draw pass into a target that only counts the
// submissions. Per pulse in the steady state the swirl reaches on its own,
// and the draw with that swirl and with every slot alive. The goal: a
// pulse under 1 ms and a draw pass under 2 ms.
#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/ParticleEmitter.h"
#include "support/ManagerTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kBenchOrbitList = 2;
constexpr int32_t kBenchAnimations = 62;
constexpr int32_t kBenchFrames = 4;

class CCountingParticleTarget : public CParticleDrawTarget {
public:
    void ScreenBox(int32_t, int32_t, int32_t, int32_t) override {}
    void DrawImage(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override
    {
        ++submissions;
    }
    void PlotPixel(int32_t, int32_t, uint16_t) override {}
    void DrawGlow(const TSprite*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { ++submissions; }
    int64_t submissions = 0;
};

// In-memory animations 0 to 61 of list 2, four frames of 16 × 16 each.
struct TOrbitBenchScene {
    TOrbitBenchScene()
    {
        SeedRand(11);
        images = std::make_unique<CImageManager>("", "", kTestImageLists, 0xFFFFu, 0, 0);
        animations = std::make_unique<CAnimationManager>("", "", images.get(), kTestAnimationLists, 0x3FFu);
        g_AnimationManager = animations.get();
        std::vector<uint16_t> pixels(16 * 16, 0x7BEF);
        for (int32_t a = 0; a < kBenchAnimations; ++a) {
            TSprite* frames[kBenchFrames];
            for (TSprite*& frame : frames)
                frame = CreateSprite16(pixels.data(), 16, 16);
            animations->AddGeneratedAnimation(frames, kBenchFrames, nullptr, nullptr, kBenchOrbitList,
                                              kBenchOrbitList, nullptr, nullptr, nullptr);
            for (TSprite*& frame : frames)
                FreeSprite(&frame);
        }
        path = std::make_unique<CBallisticPath>(0.0f, 0.0f, 131072.0f, 0.5f, 0.0f, 0.0f);
        TEmitterSettings s;
        s.count = 1920;
        s.burstMin = 2;
        s.burstMax = 3;
        s.lifeMin = s.lifeMax = 60;
        s.jitter = 10.0f;
        s.source = path.get();
        s.inherit = 0.39f;
        s.damping = 0.975f;
        s.acceleration[1] = -0.1f;
        emitter = new CImageParticleEmitter(s);
        TImageEmitterParams d;
        d.animations = {44, 45, 61};
        d.animationList = kBenchOrbitList;
        d.drawFlags = 0x8200;
        d.depthOffset = -32765;
        d.offsetX = d.offsetY = -8;
        d.framePeriod = 2;
        for (int32_t i = 0; i < 64; ++i)
            d.tints.push_back(Rand());
        emitter->SetImageParameters(d);
        handle = list.Add(emitter, 2);
        // Past one particle life: the swirl is as full as it gets.
        for (int32_t pulse = 0; pulse < 40; ++pulse)
            list.UpdateAll();
    }
    ~TOrbitBenchScene()
    {
        list.RemoveAt(handle);
        g_AnimationManager = nullptr;
    }
    void FillEverySlot()
    {
        for (int32_t i = 0; i < emitter->Count(); ++i)
            if (emitter->Particle(i).life <= 0) {
                emitter->Particle(i).life = int16_t(1 + i % 60);
                ++emitter->liveCount;
            }
    }

    std::unique_ptr<CImageManager> images;
    std::unique_ptr<CAnimationManager> animations;
    std::unique_ptr<CBallisticPath> path;
    CParticleSystemList list;
    CImageParticleEmitter* emitter = nullptr;
    int32_t handle = -1;
};

void BM_TelekinesisOrbitPulse(benchmark::State& state)
{
    TOrbitBenchScene scene;
    for (auto _ : state)
        scene.list.UpdateAll();
    state.counters["updates/s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["live"] = double(scene.emitter->liveCount);
}
BENCHMARK(BM_TelekinesisOrbitPulse)->Unit(benchmark::kMicrosecond);

void BM_TelekinesisOrbitDraw(benchmark::State& state)
{
    TOrbitBenchScene scene;
    if (state.range(0))
        scene.FillEverySlot();
    CCountingParticleTarget target;
    for (auto _ : state)
        scene.list.DrawSprites(target, 0, 0, 0);
    state.counters["submissions"] = double(target.submissions) / double(state.iterations());
    state.SetLabel(state.range(0) ? "every slot alive" : "steady swirl");
}
BENCHMARK(BM_TelekinesisOrbitDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
