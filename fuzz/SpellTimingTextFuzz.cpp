// The spell timing table's text form, "dat\magic.dat": what it reads writes
// back as text that reads the same again.
#include "fuzz/FuzzSupport.h"

#include "spellfx/MagicVisualManager.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const std::string text = FuzzText(data, size);
    FuzzGuarded([&] {
        const std::vector<CSpellTiming> timings = CMagicVisualManager::ParseTimingText(text.c_str(), kSpellTimingText);
        const std::string again = CMagicVisualManager::TimingText(timings, "again");
        const std::vector<CSpellTiming> reread = CMagicVisualManager::ParseTimingText(again.c_str(), "again");
        if (CMagicVisualManager::TimingBytes(reread) != CMagicVisualManager::TimingBytes(timings))
            std::abort();
    });
    return 0;
}
