// The spells' per-level tables as read from the property lists file
// "dat\props.dat": every start-up table fetched and read at the levels the
// handlers pass, in range or not.
#include "fuzz/FuzzSupport.h"

#include "spells/SpellTables.h"
#include "world/PropertyLists.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile(kPropertyListsFile, data, size);
    g_PropertyLists.Reset();
    ForgetSpellTables();
    FuzzGuarded([] {
        FetchStartupSpellTables();
        int32_t count = 0;
        const char* const* names = StartupSpellTableNames(&count);
        for (int32_t i = 0; i < count; ++i)
            for (int32_t level : {INT_MIN, -1, 0, 19, 20, 80, 99, 100, INT_MAX})
                SpellTable(names[i]).At(level);
        g_PropertyLists.ValueAt(names[0], INT_MAX);
        g_PropertyLists.ValueAt(names[0], -1);
    });
    g_PropertyLists.Reset();
    ForgetSpellTables();
    return 0;
}
