// The statistics records of a save game: the first byte picks a monster's
// or a character's record, the rest is read as it; what loads recomputes and
// converts to the other kind.
#include "fuzz/FuzzSupport.h"

#include "rules/Statistics.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size < 1)
        return 0;
    FuzzGuarded([&] {
        TFuzzStream input(data + 1, size - 1);
        CSkillBonusHold hold;
        std::unique_ptr<CStatistics> statistics;
        if (data[0] & 1)
            statistics = std::make_unique<CCharacterStatistics>();
        else
            statistics = std::make_unique<CMonsterStatistics>();
        statistics->Load(input.Stream());
        statistics->Recompute();
        FILE* sink = std::fopen("/dev/null", "w");
        statistics->Dump(sink);
        std::fclose(sink);
        if (statistics->IsCharacter())
            statistics->ToMonsterStatistics()->Recompute();
        else
            statistics->ToCharacterStatistics()->Recompute();
    });
    return 0;
}
