// The skill set's block of a save game, loaded into a fresh set.
#include "fuzz/FuzzSupport.h"

#include "rules/SkillSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzGuarded([&] {
        TFuzzStream input(data, size);
        CSkillSet set;
        set.Load(input.Stream());
        set.RefreshLockedFlags();
        for (int32_t i = 0; i < set.SkillCount(); ++i)
            for (int kind = 0; kind < 3; ++kind)
                set.SkillAt(i)->GetDescription(kind);
    });
    return 0;
}
