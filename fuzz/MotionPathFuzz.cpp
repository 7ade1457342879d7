// A motion path's saved form (inside the saved projectiles and visuals):
// what loads steps, tells its position, clones, saves and loads again as
// the same kind.
#include "fuzz/FuzzSupport.h"

#include "core/SaveStream.h"
#include "effects/MotionPath.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::unique_ptr<CMotionPath> path;
    {
        TFuzzStream input(data, size);
        if (FuzzGuarded([&] { path = CreateMotionPath(input.Stream()); }) || !path)
            return 0;
    }
    for (int step = 0; step < 4; ++step) {
        path->Step();
        float x = 0, y = 0, z = 0;
        path->GetPosition(x, y, z);
    }
    const std::unique_ptr<CMotionPath> clone = path->Clone();
    if (!clone || clone->Type() != path->Type())
        std::abort();
    clone->Step();

    FILE* file = std::tmpfile();
    if (!file)
        std::abort();
    TSaveStream output;
    output.SetFile(file);
    path->Save(output);
    std::rewind(file);
    TSaveStream again;
    again.SetFile(file);
    const std::unique_ptr<CMotionPath> reloaded = CreateMotionPath(again);
    if (!reloaded || reloaded->Type() != path->Type())
        std::abort();
    std::fclose(file);
    return 0;
}
