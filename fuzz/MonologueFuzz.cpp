// The monologues: the first byte picks the form, the rest is its bytes.
// 0: a monologue text file; 1: a female text file read over a small male
// one; 2: the compiled binary form. What was read is saved in binary form
// and read back, and its first monologue run for a few ticks.
#include "fuzz/FuzzSupport.h"

#include "core/GlobalVars.h"
#include "story/Monologues.h"

#include <cstring>

namespace {

constexpr char kMonologueTextPath[] = "dat\\mono.dat";
constexpr char kFemaleTextPath[] = "dat\\monof.dat";
constexpr char kMonologueBinaryPath[] = "dat\\mono.bin";
constexpr char kFuzzMaleMonologues[] = "new message FuzzOne\nsay time 40 text \"One\"\nsay time 40 text \"Two\"\n"
                                       "new message FuzzTwo\nsay time 10 text \"Three\"\n";

void RunMonologues(CMonologues& monologues)
{
    if (monologues.SaveBinary(kMonologueBinaryPath) && !monologues.LoadBinary(kMonologueBinaryPath))
        std::abort();
    if (!monologues.Count())
        return;
    monologues.Start(0);
    for (int tick = 0; tick < 4; ++tick)
        monologues.Update();
    monologues.NextLine(-1, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t form = data[0] % 3;
    FuzzGuarded([&] {
        CMonologues monologues;
        if (form == 0) {
            FuzzWriteFile(kMonologueTextPath, data + 1, size - 1);
            monologues.Load(kMonologueTextPath, false);
        } else if (form == 1) {
            FuzzWriteFile(kMonologueTextPath, reinterpret_cast<const uint8_t*>(kFuzzMaleMonologues),
                          std::strlen(kFuzzMaleMonologues));
            // The female file names its monologues as the global list does.
            static const bool named = g_GlobalVars.LoadMonologueFile(kMonologueTextPath) >= 0;
            (void)named;
            FuzzWriteFile(kFemaleTextPath, data + 1, size - 1);
            monologues.Load(kMonologueTextPath, false);
            monologues.Load(kFemaleTextPath, true);
        } else {
            FuzzWriteFile(kMonologueBinaryPath, data + 1, size - 1);
            if (!monologues.LoadBinary(kMonologueBinaryPath))
                return;
        }
        RunMonologues(monologues);
    });
    return 0;
}
