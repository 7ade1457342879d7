// The world effects' blocks of the main save file: the first byte picks the
// block, the rest is its bytes. 0: the explosions; 1: the pain points; 2:
// the animated effects. Each is checked, then loaded and saved again.
#include "fuzz/FuzzSupport.h"

#include "effects/AnimEffects.h"
#include "effects/ExplosionManager.h"
#include "effects/PainPoints.h"

#include <cstdio>

namespace {

// Check, then Load from the start again, then Save.
template <typename TCheck, typename TLoad, typename TSave>
void ReadEffectBlock(const uint8_t* data, size_t size, TCheck check, TLoad load, TSave save)
{
    {
        TFuzzStream input(data, size);
        if (FuzzGuarded([&] { check(input.Stream()); }))
            return;
    }
    TFuzzStream input(data, size);
    load(input.Stream());
    FILE* file = std::tmpfile();
    TSaveStream output;
    output.SetFile(file);
    save(output);
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t block = data[0] % 3;
    ++data;
    --size;
    FuzzGuarded([&] {
        if (block == 0) {
            CExplosionManager explosions;
            ReadEffectBlock(
                data, size, [](TSaveStream& s) { CExplosionManager::Check(s); },
                [&](TSaveStream& s) { explosions.Load(s); }, [&](TSaveStream& s) { explosions.Save(s); });
        } else if (block == 1) {
            ReadEffectBlock(
                data, size, [](TSaveStream& s) { CPainPointList::Check(s); },
                [](TSaveStream& s) { CPainPointList::Load(s); }, [](TSaveStream& s) { CPainPointList::Save(s); });
        } else {
            ReadEffectBlock(
                data, size, [](TSaveStream& s) { CAnimEffectList::Check(s); },
                [](TSaveStream& s) { CAnimEffectList::Load(s); }, [](TSaveStream& s) { CAnimEffectList::Save(s); });
        }
    });
    FuzzGuarded([] { CPainPointList::Clear(); });
    FuzzGuarded([] { CAnimEffectList::Clear(); });
    return 0;
}
