// The sprite lists of the effect scripts' folder: every object of the file
// parsed.
#include "fuzz/FuzzSupport.h"

#include "spellfx/ScriptRegistry.h"
#include "spellfx/SpriteList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile(ScriptFilePath("fuzz.sl").c_str(), data, size);
    FuzzGuarded([] {
        ParseSpriteList("fuzz.sl", nullptr);
        ParseSpriteList("fuzz.sl", "\x01");
    });
    return 0;
}
