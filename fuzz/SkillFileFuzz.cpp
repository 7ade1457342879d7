// The skill files: the definitions of "dat\skills.dat" and the skill texts
// read from the same bytes; the set that comes of them saved and loaded
// into another.
#include "fuzz/FuzzSupport.h"

#include "rules/SkillSet.h"

#include <cstdio>

namespace {

constexpr char kSkillFile[] = "dat\\skills.dat";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile(kSkillFile, data, size);
    FuzzGuarded([] {
        CSkillSet set(kSkillFile);
        set.ReadSkillTexts(kSkillFile);
        for (int32_t i = 0; i < set.SkillCount(); ++i)
            for (int kind = 0; kind < 3; ++kind)
                set.SkillAt(i)->GetDescription(kind);
        FILE* file = std::tmpfile();
        TSaveStream stream;
        stream.SetFile(file);
        set.Save(stream);
        std::rewind(file);
        CSkillSet again;
        const bool refused = FuzzGuarded([&] { again.Load(stream); });
        std::fclose(file);
        // A set the reader made always loads again.
        if (refused)
            std::abort();
    });
    return 0;
}
