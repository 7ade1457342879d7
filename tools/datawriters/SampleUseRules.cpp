/*
 * Writes a fixed rule text to the objects' data file under the given folder: properties of three
 * object types, and one use rule with the transform code it calls.
 */
#include "tools/datawriters/SampleUseRules.h"

#include "objects/ObjectTransformations.h"
#include "platform/win32/GamePath.h"

#include <cstdio>
#include <string>

namespace {

const char kRules[] = "object 0 name Tree\n"
                      "object 1 name Barrel\n"
                      "object 1 weight 30\n"
                      "object 2 name Chest\n"
                      "object 2 value 25\n"
                      "use object 1 on object 2 with transform code 1 parameters 0,0,0,0\n"
                      "start transform code 1\n"
                      "with used object do\n"
                      "set value 40\n"
                      "use used object\n"
                      "end transform code\n";

} // namespace

bool WriteSampleUseRules(const char* folder)
{
    const std::string path = std::string(folder) + "\\" + kObjectsDataFile;
    FILE* file = GameFopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fputs(kRules, file) >= 0;
    // fclose stands first so that the file is closed even after a failed fputs; a failed close
    // counts too, as buffered text may be lost there.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
