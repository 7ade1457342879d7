// The compiled spell timing table, "dat\magic.cmp": what it reads writes
// back to the bytes of its count and records, which read the same again.
#include "fuzz/FuzzSupport.h"

#include "spellfx/MagicVisualManager.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::vector<uint8_t> bytes(data, data + size);
    FuzzGuarded([&] {
        std::vector<CSpellTiming> timings;
        int32_t count = 0;
        const bool whole = CMagicVisualManager::ReadTimingBytes(bytes, timings, &count);
        const std::vector<uint8_t> written = CMagicVisualManager::TimingBytes(timings);
        // A whole table is the first bytes of what was read.
        if (whole && (written.size() > bytes.size() || !std::equal(written.begin(), written.end(), bytes.begin())))
            std::abort();
        std::vector<CSpellTiming> again;
        if (!CMagicVisualManager::ReadTimingBytes(written, again, &count) ||
            CMagicVisualManager::TimingBytes(again) != written)
            std::abort();
    });
    return 0;
}
