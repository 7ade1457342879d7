// A running effect script's saved state (local time and the name tree of
// its variables and images), read into a copy of a compiled program and run
// once more.
#include "fuzz/FuzzDrawTarget.h"
#include "fuzz/FuzzSupport.h"

#include "graphics/SymbolImages.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"

#include <cstring>

namespace {

constexpr char kProgram[] = "x := (x + 1);\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static CFuzzDrawTarget target;
    static bool ready = false;
    if (!ready) {
        ready = true;
        InstallSymbolImageHooks();
        g_ScriptRuntime.SetDrawTarget(&target);
        FuzzWriteFile(ScriptFilePath("saved.mgc").c_str(), reinterpret_cast<const uint8_t*>(kProgram),
                      std::strlen(kProgram));
    }
    FuzzGuarded([&] {
        std::unique_ptr<CScriptInstance> instance = g_ScriptRuntime.CreateInstance("saved.mgc", nullptr);
        if (!instance)
            std::abort();
        TFuzzStream input(data, size);
        if (instance->Load(input.Stream()))
            g_ScriptRuntime.RunInstance(*instance, nullptr, nullptr, 0, 0, 0);
        g_ScriptRuntime.ResetFrame();
    });
    return 0;
}
