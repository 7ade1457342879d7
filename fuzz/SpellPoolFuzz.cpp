// The spell pool's block of a save game ("Magic"): read by the engine's
// check of a save, then loaded into a running engine, whose spells run a few
// pulses.
#include "fuzz/FuzzSupport.h"

#include "spellfx/MagicVisualManager.h"
#include "spells/MagicSemantic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static CMagicVisualManager* visuals = nullptr;
    static CMagicSemantic* engine = nullptr;
    if (!visuals) {
        visuals = new CMagicVisualManager;
        engine = new CMagicSemantic;
        g_MagicVisualManager = visuals;
        g_MagicSemantic = engine;
    }
    const bool refused = FuzzGuarded([&] {
        TFuzzStream input(data, size);
        CMagicSemantic::Check(input.Stream());
    });
    if (!refused) {
        FuzzGuarded([&] {
            TFuzzStream input(data, size);
            engine->Load(input.Stream());
            for (int pulse = 0; pulse < 3; ++pulse) {
                engine->Update();
                visuals->Update();
            }
        });
    }
    FuzzGuarded([] { engine->ReleaseAll(); });
    visuals->ClearAll();
    return 0;
}
