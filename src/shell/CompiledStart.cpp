#include "shell/CompiledStart.h"

#include "core/Error.h"
#include "objects/ItemGenerator.h"
#include "objects/TreasureManager.h"
#include "platform/win32/Win32Files.h"
#include "shell/SaveManager.h"

#include <string>

namespace {

// Makes every folder of the path.
void MakeFolders(const char* path)
{
    std::string sofar;
    for (const char* c = path; *c; ++c) {
        if ((*c == '\\' || *c == '/') && !sofar.empty())
            CreateDirectoryA(sofar.c_str(), nullptr);
        sofar += *c;
    }
    CreateDirectoryA(sofar.c_str(), nullptr);
}

} // namespace

int WriteCompiledStart(const char* folder)
{
    MakeFolders(folder);
    bool ok = CSaveManager::Save(folder, "dynamic", kDefaultSavePicture);
    ok = g_TreasureManager.SaveCache(kTreasureCache) && ok;
    // The item generator writes the compiled file of the configured language.
    ok = g_ItemGenerator.SaveState() && ok;
    if (!ok)
        DebugPrint("The compiled start %s is not complete", folder);
    return ok ? 1 : 0;
}

bool StartFromCompiledStart(const char* folder)
{
    return CSaveManager::Load(folder, "dynamic");
}
