// The compiled spell timing table, "dat\magic.cmp": a table it accepts
// writes back to the same bytes.
#include "fuzz/FuzzSupport.h"

#include "spellfx/MagicVisualManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::vector<uint8_t> bytes(data, data + size);
    FuzzGuarded([&] {
        std::vector<CSpellTiming> timings;
        if (CMagicVisualManager::ReadTimingBytes(bytes, timings) && CMagicVisualManager::TimingBytes(timings) != bytes)
            std::abort();
    });
    return 0;
}
