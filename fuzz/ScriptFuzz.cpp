// The effect scripts of the .mgc files: the whole file compiled, its first
// object run twice through the run time (slots on and off), and the running
// copy's state saved and read back.
#include "fuzz/FuzzDrawTarget.h"
#include "fuzz/FuzzSupport.h"

#include "core/SaveStream.h"
#include "spellfx/ScriptRegistry.h"
#include "spellfx/ScriptRuntime.h"

#include <cstdio>

namespace {

constexpr char kScriptFile[] = "fuzz.mgc";

void RunFirstObject(bool useSlots)
{
    g_ScriptRegistry.Free();
    g_ScriptRegistry.useSlots = useSlots;
    std::unique_ptr<CScriptInstance> instance = g_ScriptRuntime.CreateInstance(kScriptFile, nullptr);
    if (!instance)
        return;
    for (int pulse = 0; pulse < 2; ++pulse) {
        g_ScriptRuntime.RunInstance(*instance, nullptr, nullptr, 0, 0, 0);
        ++instance->localTime;
    }
    g_ScriptRuntime.ResetFrame();
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    if (instance->Save(stream)) {
        std::rewind(file);
        instance->Load(stream);
        g_ScriptRuntime.RunInstance(*instance, nullptr, nullptr, 0, 0, 0);
        g_ScriptRuntime.ResetFrame();
    }
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static CFuzzDrawTarget target;
    g_ScriptRuntime.SetDrawTarget(&target);
    g_ScriptRuntime.SetView(0, 0, 640, 480);
    FuzzWriteFile(ScriptFilePath(kScriptFile).c_str(), data, size);
    FuzzGuarded([] {
        g_ScriptRuntime.RegisterBuiltins();
        // No object has this name: every object of the file is compiled.
        CompileScriptObject(ScriptFilePath(kScriptFile).c_str(), "\x01", g_ScriptRegistry, true);
        RunFirstObject(true);
        RunFirstObject(false);
    });
    g_ScriptRegistry.Free();
    g_ScriptRegistry.useSlots = true;
    g_ScriptRuntime.ResetFrame();
    return 0;
}
